#pragma once
// The schema of a test database as pg_dump writes it (run as a process, as
// the user's own tool would be), for comparing a catalog before and after:
// the dump's own header lines and its random restrict key, which differ
// from run to run, are left out.
//
// pg_dump refuses a server of a newer major version than its own, and the
// suite's client tools are the system's (15) whatever server it runs
// against (scripts/test.sh, QX_PG_VERSION): a test that compares with
// pg_dump's output starts with QX_SKIP_UNLESS_PG_DUMP_FITS(), which skips it
// there, naming both versions.

#include "qxtest.h"

#include <QProcess>
#include <QRegularExpression>

namespace qxtest {

// The major version of the pg_dump on the PATH ("pg_dump (PostgreSQL) 15.18
// (Debian ...)" gives 15); 0 when it cannot be run.
inline int pgDumpMajor(QString *text = nullptr)
{
    QProcess pr;
    pr.start(QStringLiteral("pg_dump"), {QStringLiteral("--version")});
    if (!pr.waitForFinished(30000) || pr.exitStatus() != QProcess::NormalExit || pr.exitCode() != 0)
        return 0;
    const QString out = QString::fromUtf8(pr.readAllStandardOutput()).trimmed();
    if (text)
        *text = out;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(PostgreSQL\\)\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Why pg_dump's output cannot be had from the test server: the pg_dump on
// the PATH is of an older major version than the server. Empty when it fits.
inline QString pgDumpUnfit()
{
    Peer peer(QStringLiteral("postgres"));
    const int server = peer.number(QStringLiteral("SELECT current_setting('server_version_num')::int"));
    QString text;
    const int dump = pgDumpMajor(&text);
    if (dump <= 0 || server / 10000 <= dump)
        return QString();
    return QStringLiteral("needs pg_dump of PostgreSQL %1 or newer: the one installed (%2) is older than the server %3")
        .arg(server / 10000)
        .arg(text, peer.value(QStringLiteral("SHOW server_version")));
}

#define QX_SKIP_UNLESS_PG_DUMP_FITS()                                                                                 \
    do {                                                                                                              \
        const QString qxDumpUnfit = qxtest::pgDumpUnfit();                                                            \
        if (!qxDumpUnfit.isEmpty())                                                                                   \
            QSKIP(qPrintable(qxDumpUnfit));                                                                           \
    } while (false)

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
