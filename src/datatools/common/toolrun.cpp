#include "datatools/common/toolrun.h"

#include "datatools/common/toolargs.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxsub_msg.h"
#include "platform/text/qxtextfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace datatools {

QStringList TToolRunResult::Tail(int count) const
{
    QStringList out;
    for (int i = int(Lines.size()) - 1; i >= 0 && out.size() < count; --i)
        if (!TrimSpace(Lines.at(i)).isEmpty())
            out.prepend(Lines.at(i));
    return out;
}

TToolRunResult RunTool(const QString &program, const QStringList &args, const QString &user,
                       const QString &password, const std::function<void(const QString &)> &onLine)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool logs on as the session does, from its arguments (server,
    // port, user, database) and the session's password in the file below.
    // libpq prefers a password from the program's own environment or from a
    // service to that file: a PGPASSWORD left there would send another
    // role's password. Those are taken out.
    for (const char *name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE"})
        env.remove(QString::fromLatin1(name));

    // The password file lives in a private folder for the run only.
    std::unique_ptr<QTemporaryDir> passDir;
    if (!password.isEmpty()) {
        passDir = std::make_unique<QTemporaryDir>();
        if (passDir->isValid()) {
            QFile::setPermissions(passDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner);
            const QString path = passDir->filePath(QStringLiteral("pgpass"));
            try {
                qxtext::writeFileBytes(path, PassFileLine(user, password), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                env.insert(QStringLiteral("PGPASSFILE"), path);
            } catch (const qxtext::FileError &) {
                // without it the tool asks the server with no password and
                // reports the refusal
            }
        }
    }
    TToolRunResult r;
    const TqxToolRun run = RunExternalTool(
        program, args,
        [&](const QString &line) {
            r.Lines << line;
            if (onLine)
                onLine(line);
        },
        &env);
    r.Started = run.Started;
    r.Stopped = run.Stopped;
    r.ExitCode = run.ExitCode;
    return r;
}

int QueryToolVersion(const QString &program)
{
    // A tool that does not answer in time is stopped and tells no version.
    QStringList lines;
    const TqxToolRun run =
        RunExternalTool(program, {QStringLiteral("--version")}, [&](const QString &line) { lines << line; }, nullptr,
                        15000);
    if (!run.Started || run.Stopped)
        return 0;
    return ParseToolVersion(lines.join(QLatin1Char('\n')));
}

bool ToolExists(const QString &path)
{
    const QFileInfo fi(path);
    return !TrimSpace(path).isEmpty() && fi.isFile() && fi.isExecutable();
}

QString FindTool(const QString &configured, const QString &name)
{
    if (!TrimSpace(configured).isEmpty() && QFileInfo(configured).isFile())
        return configured;
    GetClientPath();
    if (!ClientInstallPath.isEmpty()) {
        const QString inClient = QDir(ClientInstallPath).filePath(QStringLiteral("bin/") + name);
        if (ToolExists(inClient))
            return inClient;
    }
    return QStandardPaths::findExecutable(name);
}

} // namespace datatools
