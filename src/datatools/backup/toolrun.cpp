#include "datatools/backup/toolrun.h"

#include "datatools/backup/toolargs.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace datatools {

namespace {

QPointer<QProcess> s_running;
bool s_stopped = false;

// Esc anywhere in the program stops the running tool; other input goes on
// as usual, so the windows stay usable while it runs.
class EscFilter : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && s_running) {
            StopRunningTool();
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};

// Cuts the bytes that came in into lines; the rest waits for more.
void takeLines(QByteArray &buffer, bool flush, TToolRunResult &r,
               const std::function<void(const QString &)> &onLine)
{
    for (;;) {
        const qsizetype nl = buffer.indexOf('\n');
        if (nl < 0)
            break;
        QByteArray line = buffer.left(nl);
        buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromLocal8Bit(line);
        r.Lines << text;
        if (onLine)
            onLine(text);
    }
    if (flush && !buffer.isEmpty()) {
        if (buffer.endsWith('\r'))
            buffer.chop(1);
        const QString text = QString::fromLocal8Bit(buffer);
        buffer.clear();
        r.Lines << text;
        if (onLine)
            onLine(text);
    }
}

} // namespace

QStringList TToolRunResult::Tail(int count) const
{
    QStringList out;
    for (int i = int(Lines.size()) - 1; i >= 0 && out.size() < count; --i)
        if (!TrimSpace(Lines.at(i)).isEmpty())
            out.prepend(Lines.at(i));
    return out;
}

void StopRunningTool()
{
    if (!s_running)
        return;
    s_stopped = true;
    s_running->kill();
}

TToolRunResult RunTool(const QString &program, const QStringList &args, const QString &user,
                       const QString &password, const std::function<void(const QString &)> &onLine)
{
    TToolRunResult r;
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setInputChannelMode(QProcess::ManagedInputChannel);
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
    proc.setProcessEnvironment(env);

    QByteArray buffer;
    QEventLoop loop;
    QObject::connect(&proc, &QProcess::readyRead, &loop, [&] {
        buffer += proc.readAll();
        takeLines(buffer, false, r, onLine);
    });
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });

    s_stopped = false;
    s_running = &proc;
    EscFilter esc;
    qApp->installEventFilter(&esc);
    proc.start(program, args);
    proc.closeWriteChannel();
    // The tool ends by itself, fails to start, or is stopped by Esc.
    if (proc.state() != QProcess::NotRunning || proc.error() != QProcess::FailedToStart)
        loop.exec();
    qApp->removeEventFilter(&esc);
    s_running = nullptr;

    r.Started = proc.error() != QProcess::FailedToStart;
    if (r.Started && proc.state() != QProcess::NotRunning)
        proc.waitForFinished(-1);
    buffer += proc.readAll();
    takeLines(buffer, true, r, onLine);
    r.Stopped = s_stopped;
    s_stopped = false;
    r.ExitCode = r.Started && proc.exitStatus() == QProcess::NormalExit && !r.Stopped ? proc.exitCode() : -1;
    return r;
}

int QueryToolVersion(const QString &program)
{
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(program, {QStringLiteral("--version")});
    if (!proc.waitForStarted(10000))
        return 0;
    proc.closeWriteChannel();
    if (!proc.waitForFinished(15000)) {
        proc.kill();
        proc.waitForFinished(5000);
        return 0;
    }
    return ParseToolVersion(QString::fromLocal8Bit(proc.readAll()));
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
