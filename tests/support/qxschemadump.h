#pragma once
// The schema of a test database as pg_dump writes it (run as a process, as
// the user's own tool would be), for comparing a catalog before and after:
// the dump's own header lines and its random restrict key, which differ
// from run to run, are left out.

#include "qxtest.h"

#include <QProcess>

namespace qxtest {

// `--schema-only` of `database`, narrowed by `options` (e.g. {"-t", "s.t"});
// "<pg_dump failed> ..." when the dump did not succeed.
inline QString schemaDump(const QString &database, const QStringList &options = {})
{
    const ServerParams p = server();
    QProcess pr;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    pr.setProcessEnvironment(env);
    pr.start(QStringLiteral("pg_dump"), QStringList{QStringLiteral("--schema-only")} + options
                                            + QStringList{QStringLiteral("-h"), p.host, QStringLiteral("-p"), p.port,
                                                          QStringLiteral("-U"), p.user, database});
    if (!pr.waitForFinished(60000) || pr.exitStatus() != QProcess::NormalExit || pr.exitCode() != 0)
        return QStringLiteral("<pg_dump failed> ") + QString::fromUtf8(pr.readAllStandardError());
    QStringList lines;
    for (const QString &l : QString::fromUtf8(pr.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!l.startsWith(QLatin1String("-- Dumped")) && !l.startsWith(QLatin1String("\\restrict"))
            && !l.startsWith(QLatin1String("\\unrestrict")))
            lines << l;
    return lines.join(QLatin1Char('\n'));
}

} // namespace qxtest
