/*
 * Turns option records and connection data into argument lists for the dump and restore programs,
 * and prepares the version numbers, password line and log text that go with running them.
 * DumpArguments and RestoreArguments both begin with addLogon and then append switches one by one;
 * a switch that does not fit the format, mode or server version is left out without a message.
 * Text that a tool would parse again is quoted first, by DumpPatternQuote for patterns and
 * ConnInfoValue for the database name. No state is kept between calls, but relative paths depend
 * on the current folder.
 */
#include "datatools/common/toolargs.h"

#include "core/sql/qxsub_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace datatools {

namespace {

QString absolutePath(const QString &path)
{
    // An empty path stays empty instead of being resolved against the current folder.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The arguments both tools share: where to connect and as whom. The host
// and the port lose the blanks around them; the user and the role are
// names and go as they are (a role picked from the list is the catalog's
// name, blanks at its ends included).
void addLogon(QStringList &a, const TToolConn &c, const QString &role)
{
    // A blank server or port leaves its switch out, and libpq's default then applies.
    if (!TrimSpace(c.Server).isEmpty())
        a << QStringLiteral("-h") << TrimSpace(c.Server);
    if (!TrimSpace(c.Port).isEmpty())
        a << QStringLiteral("-p") << TrimSpace(c.Port);
    a << QStringLiteral("-U") << c.User;
    if (!role.isEmpty())
        a << QStringLiteral("--role") << role;
    // never ask for a password: the tool has no console here
    a << QStringLiteral("-w") << QStringLiteral("-v");
}

void addSections(QStringList &a, int dbVer, bool pre, bool data, bool post)
{
    // The tools know --section from 9.2 (90200) on. The switches add up, and with none of them the
    // tool handles every section, so all three flags off has the same effect as all three on.
    if (dbVer < 90200)
        return;
    if (pre)
        a << QStringLiteral("--section") << QStringLiteral("pre-data");
    if (data)
        a << QStringLiteral("--section") << QStringLiteral("data");
    if (post)
        a << QStringLiteral("--section") << QStringLiteral("post-data");
}

// The database, and the same watch on the link the session keeps: a peer
// that stops answering is noticed and the tool ends with an error instead
// of waiting for ever.
constexpr char kLinkWatch[] = " connect_timeout=30 keepalives=1 keepalives_idle=30 keepalives_interval=10 "
                              "keepalives_count=3 tcp_user_timeout=60000";

QString dbConnInfo(const QString &database)
{
    // The link settings begin with a blank that separates them from the name: database "my db"
    // gives dbname='my db' connect_timeout=30 and so on. The tool reads -d as a connection string
    // because it holds "=".
    return QStringLiteral("dbname=") + ConnInfoValue(database) + QLatin1String(kLinkWatch);
}

} // namespace

QString DumpFormatLetter(int format)
{
    switch (format) {
    case 1: return QStringLiteral("c");
    case 2: return QStringLiteral("t");
    case 3: return QStringLiteral("d");
    default: return QStringLiteral("p");
    }
}

QString DumpPatternQuote(const QString &name)
{
    // The name a"b becomes "a""b". Without the quotes the tool would fold upper case to lower and
    // read * and ? as wildcards.
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString ConnInfoValue(const QString &value)
{
    QString s;
    s.reserve(value.size() + 2);
    s += QLatin1Char('\'');
    for (const QChar c : value) {
        // The backslash has to be escaped as well as the quote, or a value ending in one would
        // swallow the closing quote. The value it's becomes 'it\'s', and an empty value becomes
        // ''.
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            s += QLatin1Char('\\');
        s += c;
    }
    s += QLatin1Char('\'');
    return s;
}

bool DumpKeepsOids(const TToolContext &ctx)
{
    // Tables have had no OIDs since release 12, whose dump program dropped
    // the switch.
    const bool oldTool = ctx.ToolVersion > 0 && ctx.ToolVersion < 120000;
    // Version 0 means unknown and fails the first test. A tool of 110005 with a server of 90624
    // gives true; a tool of 120000 gives false with any server.
    const bool oldServer = ctx.ServerVersion > 0 && ctx.ServerVersion < 120000;
    return oldTool && oldServer;
}

QStringList DumpArguments(const TExpOption &o, const TToolContext &ctx)
{
    QStringList a;
    addLogon(a, ctx.Conn, o.RoleName);
    const bool plain = o.Format == 0;
    // Custom and directory archives take a compression level here; for plain and tar the level is
    // ignored.
    const bool compressible = o.Format == 1 || o.Format == 3;
    a << QStringLiteral("-F") << DumpFormatLetter(o.Format);
    if (compressible && !TrimSpace(o.Compres).isEmpty())
        a << QStringLiteral("-Z") << TrimSpace(o.Compres);
    if (!TrimSpace(o.Encoding).isEmpty())
        a << QStringLiteral("-E") << TrimSpace(o.Encoding);
    a << QStringLiteral("-f") << absolutePath(o.ExpFile);
    // Mode 0 writes no filter, so the whole database is dumped. Modes 1 and 2 rely on Targets
    // being filled, since an empty list writes no filter either. Schema and table are quoted
    // apart, so a dot inside a name is not taken for the separator.
    if (ctx.Mode == 1) {
        for (const TToolTarget &t : ctx.Targets)
            a << QStringLiteral("-n") << DumpPatternQuote(t.first);
    } else if (ctx.Mode == 2) {
        for (const TToolTarget &t : ctx.Targets)
            a << QStringLiteral("-t")
              << DumpPatternQuote(t.first) + QLatin1Char('.') + DumpPatternQuote(t.second);
    }
    addSections(a, ctx.DBVer, o.PreData, o.SecData, o.PostData);
    if (o.Data)
        a << QStringLiteral("-a");
    if (o.Schema)
        a << QStringLiteral("-s");
    // A dump limited by -n or -t leaves large objects out unless -b asks for them; a full dump has
    // them already.
    if (o.Blobs && (ctx.Mode == 1 || ctx.Mode == 2))
        a << QStringLiteral("-b");
    // For archive formats the owner is decided at restore time, so the switch goes out for plain
    // text only.
    if (o.Owner && plain)
        a << QStringLiteral("-O");
    if (o.Grants)
        a << QStringLiteral("-x");
    if (o.Tablespaces && plain)
        a << QStringLiteral("--no-tablespaces");
    if (ctx.DBVer >= 90100) {
        if (o.UnlogTbl)
            a << QStringLiteral("--no-unlogged-table-data");
        if (o.Securitylbl)
            a << QStringLiteral("--no-security-labels");
        if (o.Quote)
            a << QStringLiteral("--quote-all-identifiers");
        if (o.Serializable)
            a << QStringLiteral("--serializable-deferrable");
    }
    if (o.CreateDataBase)
        a << QStringLiteral("-C");
    if (o.DropDataBase && plain)
        a << QStringLiteral("-c");
    if (o.ColumnInserts)
        a << QStringLiteral("--column-inserts");
    if (o.Inserts)
        a << QStringLiteral("--inserts");
    // Disabling triggers matters only in a data-only dump, where the tables and their triggers
    // exist before the rows are loaded.
    if (o.Trigger && o.Data && plain)
        a << QStringLiteral("--disable-triggers");
    if (o.DollarQuoting)
        a << QStringLiteral("--disable-dollar-quoting");
    if (o.Authorization)
        a << QStringLiteral("--use-set-session-authorization");
    // (a newer tool would refuse the whole command line; the window refuses
    // to start such a dump)
    if (o.Oid && DumpKeepsOids(ctx))
        a << QStringLiteral("-o");
    if (!TrimSpace(o.TimeOutMil).isEmpty())
        a << QStringLiteral("--lock-wait-timeout=") + TrimSpace(o.TimeOutMil);
    a << QStringLiteral("-d") << dbConnInfo(ctx.Conn.Database);
    return a;
}

QVector<QStringList> RestoreArguments(const TImpOption &o, const TToolContext &ctx)
{
    // Holds what every run shares; the target filter and the archive are added to a copy for each
    // run.
    QStringList base;
    addLogon(base, ctx.Conn, o.RoleName);
    base << QStringLiteral("-d") << dbConnInfo(ctx.Conn.Database);
    const bool directory = o.Format == 1;
    const bool jobs = !TrimSpace(o.JobNo).isEmpty();
    if (directory)
        base << QStringLiteral("-F") << QStringLiteral("d");
    // pg_restore refuses -j together with -1, so each is written only when the other is not asked
    // for. With both set, neither goes out.
    if (!directory && jobs && !o.Transaction)
        base << QStringLiteral("-j") << TrimSpace(o.JobNo);
    addSections(base, ctx.DBVer, o.PreData, o.SecData, o.PostData);
    if (o.Data)
        base << QStringLiteral("-a");
    if (o.Schema)
        base << QStringLiteral("-s");
    if (o.Owner)
        base << QStringLiteral("-O");
    if (o.Grants)
        base << QStringLiteral("-x");
    if (o.Tablespaces && !directory)
        base << QStringLiteral("--no-tablespaces");
    if (ctx.DBVer >= 90100 && o.Securitylbl)
        base << QStringLiteral("--no-security-labels");
    if (o.CreateDataBase)
        base << QStringLiteral("-C");
    if (o.Clean)
        base << QStringLiteral("-c");
    if (o.Transaction && !jobs)
        base << QStringLiteral("-1");
    if (o.Trigger && o.Data)
        base << QStringLiteral("--disable-triggers");
    if (o.NoData)
        base << QStringLiteral("--no-data-for-failed-tables");
    if (o.Authorization)
        base << QStringLiteral("--use-set-session-authorization");
    if (o.Error)
        base << QStringLiteral("-e");
    // An absolute archive path never reads as a switch, whatever its name.
    QString archive = o.ImpFile;
    if (directory && archive.endsWith(QLatin1Char('/')) && archive.size() > 1)
        archive.chop(1);
    archive = absolutePath(archive);

    QVector<QStringList> runs;
    // Mode 0 ignores Targets and gives one run. In the other modes an empty Targets gives no runs
    // at all.
    if (ctx.Mode == 0) {
        runs << (QStringList(base) << archive);
        return runs;
    }
    // The restore program takes -n and -t as plain names, matched exactly.
    for (const TToolTarget &t : ctx.Targets) {
        // Each target needs its own run because -n and -t are separate filters: s1.t1 and s2.t2 in
        // one run would also select s1.t2. The archive stays last, behind the switches.
        QStringList a = base;
        a << QStringLiteral("-n") << t.first;
        if (ctx.Mode == 2)
            a << QStringLiteral("-t") << t.second;
        a << archive;
        runs << a;
    }
    return runs;
}

int ParseToolVersion(const QString &versionText)
{
    // The number must follow a closing bracket, as in "(PostgreSQL) 9.6.24". Parts that are absent
    // count as 0, so "17beta1" gives 170000.
    static const QRegularExpression re(QStringLiteral("\\)\\s*(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(versionText);
    if (!m.hasMatch())
        return 0;
    const int major = m.captured(1).toInt();
    const int second = m.captured(2).toInt();
    const int third = m.captured(3).toInt();
    // From 10 on the second number is the minor release: 15.4 gives 15 * 10000 + 4 = 150004.
    // Before that it belongs to the major: 9.6.24 gives 90000 + 600 + 24 = 90624.
    if (major >= 10)
        return major * 10000 + second;
    return major * 10000 + second * 100 + third;
}

int MajorOf(int version)
{
    // 100000 is release 10, the first with a one-part major.
    return version >= 100000 ? version / 10000 : version / 100;
}

QByteArray PassFileLine(const QString &user, const QString &password)
{
    auto esc = [](const QString &s) {
        QString out;
        for (const QChar c : s) {
            // A bare colon would end the field early: user a:b is written a\:b.
            if (c == QLatin1Char('\\') || c == QLatin1Char(':'))
                out += QLatin1Char('\\');
            out += c;
        }
        return out.toUtf8();
    };
    return QByteArrayLiteral("*:*:*:") + esc(user) + ':' + esc(password) + '\n';
}

QString DisplayCommandLine(const QString &program, const QStringList &args)
{
    QStringList parts;
    parts << program;
    for (const QString &a : args) {
        // An empty argument is quoted too and shows as '', otherwise it would vanish from the
        // line.
        const bool plain = !a.isEmpty() && !a.contains(QRegularExpression(QStringLiteral("[\\s\"'\\\\]")));
        if (plain) {
            parts << a;
        } else {
            QString q = a;
            // A single quote cannot stand inside single quotes, so the text is closed, an escaped
            // quote added and the text opened again: it's shows as 'it'\''s'.
            q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            parts << QLatin1Char('\'') + q + QLatin1Char('\'');
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace datatools

namespace datatools {

QStringList EncodingItems()
{
    // The empty entry stands for no choice: DumpArguments writes no -E for a blank encoding.
    QStringList items = {QString(), QStringLiteral("big5"), QStringLiteral("euc_cn"), QStringLiteral("euc_jp"),
                         QStringLiteral("euc_jis_2004"), QStringLiteral("euc_kr"), QStringLiteral("euc_tw"),
                         QStringLiteral("gb18030"), QStringLiteral("gbk")};
    for (int i = 5; i <= 8; ++i)
        items << QStringLiteral("iso_8859_%1").arg(i);
    items << QStringLiteral("johab") << QStringLiteral("koi8r") << QStringLiteral("koi8u");
    for (int i = 1; i <= 10; ++i)
        items << QStringLiteral("latin%1").arg(i);
    items << QStringLiteral("mule_internal") << QStringLiteral("sjis") << QStringLiteral("shift_jis_2004")
          << QStringLiteral("sql_ascii") << QStringLiteral("uhc") << QStringLiteral("utf8") << QStringLiteral("win866")
          << QStringLiteral("win874");
    for (int i = 1250; i <= 1258; ++i)
        items << QStringLiteral("win%1").arg(i);
    return items;
}

} // namespace datatools
