/*
 * Compares argument lists, statement lines, file names and version numbers built by the datatools,
 * ddl and loader functions with expected values written out by hand. Most tests are a pair of
 * slots: Qt Test runs the one ending in _data first to fill a table, then runs its partner once
 * per row, where QFETCH reads the columns by name and type, so both slots must agree on them. The
 * dump and restore tests start from the same context() and change single fields for a row, so
 * nothing carries over from one row to the next. Lists are compared element by element, which
 * makes the order of switches part of what is checked.
 */
#include "qxtest.h"

#include "datatools/common/toolargs.h"
#include "datatools/loader/copyfiles.h"
#include "ddl/datatools.h"
#include "core/qxsub.h"

#include <QDir>

// The argument lists of the dump and restore programs and the COPY
// statements of the loader, from their options: every name stays one
// argument or one quoted identifier, every path one literal, whatever it
// holds; version-bound switches come and go with the versions.
class TestToolArgs : public QObject
{
    Q_OBJECT

    static datatools::TToolContext context(int mode, const QVector<datatools::TToolTarget> &targets)
    {
        // A fresh baseline per call: release 15 on both the server and the tool side, and a DBVer
        // high enough that no version limit applies. Versions are plain integers, so 150004 is
        // 15.4 and 90015 is 9.0.15. Rows that need an older release lower single fields
        // afterwards.
        datatools::TToolContext c;
        // Filled by position: host, port, user, database. The first three come back in logon(),
        // the last in the dbname part of the expected lists.
        c.Conn = {QStringLiteral("db.example"), QStringLiteral("5433"), QStringLiteral("alice"),
                  QStringLiteral("sales")};
        c.Mode = mode;
        c.Targets = targets;
        c.DBVer = 999999;
        c.ServerVersion = 150004;
        c.ToolVersion = 150004;
        return c;
    }
    static QStringList logon()
    {
        // Switch and value are separate arguments, so a value with blanks needs no shell quoting.
        return {"-h", "db.example", "-p", "5433", "-U", "alice"};
    }
    // After the database: the link watched as the session's own is, so a
    // stalled peer ends the tool instead of leaving it waiting.
    static QString watch()
    {
        // The leading blank matters: the text is appended to dbname='sales' and both travel as one
        // connection string in the single argument after -d. With these numbers a silent peer is
        // given up after 30 + 3 * 10 = 60 seconds, which is also what tcp_user_timeout says in
        // milliseconds.
        return QStringLiteral(" connect_timeout=30 keepalives=1 keepalives_idle=30 keepalives_interval=10 "
                              "keepalives_count=3 tcp_user_timeout=60000");
    }

private slots:
    // Qt Test calls this slot once before the first test and cleanupTestCase once after the last,
    // so the library is set up for the whole run and not per row.
    void initTestCase() { qxsubInitialize(); }
    void cleanupTestCase() { qxsubFinalize(); }

    // Format 0, 1, 2 and 3 are expected as -F p, c, t and d. Mode 0 dumps the whole database, 1
    // the listed schemas, 2 the listed tables. The tweak column holds comma-separated words that
    // dumpArguments() turns into option or version changes.
    void dumpArguments_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("targets");   // schema|table
        QTest::addColumn<QString>("tweak");
        QTest::addColumn<QStringList>("expected");

        // A role is expected between the user and -w, so the row with a role cannot use this list
        // and starts from logon() instead.
        const QStringList head = logon() + QStringList{"-w", "-v"};
        // The target is there to be ignored: in mode 0 no -n or -t may appear even though the list
        // is not empty.
        QTest::newRow("whole database, plain")
            << 0 << 0 << QStringList{"ignored|x"} << QString()
            << head + QStringList{"-F", "p", "-f", "/tmp/out.dmp", "-d", "dbname='sales'" + watch()};
        // pg_dump reads the value of -n as a pattern, so unquoted a*b would match other schemas
        // and Mixed Case would be folded to lower case. Inside double quotes the text is literal,
        // and a quote in the name is doubled: we"ird becomes "we""ird".
        QTest::newRow("schemas whose names would split or match others")
            << 1 << 1 << QStringList{"we\"ird; rm -rf /", "a*b", "Mixed Case"} << QString()
            << head + QStringList{"-F", "c", "-f", "/tmp/out.dmp", "-n", "\"we\"\"ird; rm -rf /\"", "-n", "\"a*b\"",
                                  "-n", "\"Mixed Case\"", "-d", "dbname='sales'" + watch()};
        // The dot between schema and table stays outside the quotes. With one pair of quotes
        // around both, the pattern would name a single table whose name contains a dot.
        QTest::newRow("tables: schema and name each quoted")
            << 2 << 2 << QStringList{"s p|t\"1", "public|-t"} << QString()
            << head + QStringList{"-F", "t", "-f", "/tmp/out.dmp", "-t", "\"s p\".\"t\"\"1\"", "-t",
                                  "\"public\".\"-t\"", "-d", "dbname='sales'" + watch()};
        QTest::newRow("tables: blanks at the ends of names kept")
            << 1 << 2 << QStringList{" ld7| lead", "ld7|trail "} << QString()
            << head + QStringList{"-F", "c", "-f", "/tmp/out.dmp", "-t", "\" ld7\".\" lead\"", "-t",
                                  "\"ld7\".\"trail \"", "-d", "dbname='sales'" + watch()};
        QTest::newRow("role, compression, encoding, blobs in schema mode")
            << 1 << 1 << QStringList{"app"} << QStringLiteral("role,compress,blobs")
            << logon() + QStringList{"--role", "Admin Role", "-w", "-v", "-F", "c", "-Z", "5", "-E", "utf8", "-f",
                                     "/tmp/out.dmp", "-n", "\"app\"", "-b", "-d", "dbname='sales'" + watch()};
        // Of the switches asked for, the tar format keeps only -E and -C. The compression level,
        // -O, --no-tablespaces, -c and --disable-triggers are set in the options and still have to
        // be left out by DumpArguments.
        QTest::newRow("compression and plain-only switches dropped for tar")
            << 2 << 0 << QStringList{} << QStringLiteral("compress,plainonly")
            << head + QStringList{"-F", "t", "-E", "utf8", "-f", "/tmp/out.dmp", "-C", "-d", "dbname='sales'" + watch()};
        QTest::newRow("plain-only switches for plain")
            << 0 << 0 << QStringList{} << QStringLiteral("plainonly")
            << head + QStringList{"-F", "p", "-f", "/tmp/out.dmp", "-a", "-O", "--no-tablespaces", "-C", "-c",
                                  "--disable-triggers", "-d", "dbname='sales'" + watch()};
        // This row and the next ask for the same option and differ only in the server and tool
        // versions: -o is absent at 150004 and present at 110020.
        QTest::newRow("OIDs asked of release 15: not passed")
            << 0 << 0 << QStringList{} << QStringLiteral("oid")
            << head + QStringList{"-F", "p", "-f", "/tmp/out.dmp", "-d", "dbname='sales'" + watch()};
        QTest::newRow("OIDs asked of release 11 with its own tool")
            << 0 << 0 << QStringList{} << QStringLiteral("oid,v11")
            << head + QStringList{"-F", "p", "-f", "/tmp/out.dmp", "-o", "-d", "dbname='sales'" + watch()};
        QTest::newRow("sections and 9.1 switches, timeout")
            << 0 << 0 << QStringList{} << QStringLiteral("sections")
            << head + QStringList{"-F", "p", "-f", "/tmp/out.dmp", "--section", "pre-data", "--section", "post-data",
                                  "--no-unlogged-table-data", "--quote-all-identifiers",
                                  "--lock-wait-timeout=3000", "-d", "dbname='sales'" + watch()};
        // Only DBVer is lowered here, the server and tool versions stay at 15. That alone removes
        // the section switches, --no-unlogged-table-data and --quote-all-identifiers, while the
        // lock timeout stays.
        QTest::newRow("sections and 9.1 switches not passed to 9.0")
            << 0 << 0 << QStringList{} << QStringLiteral("sections,v90")
            << head + QStringList{"-F", "p", "-f", "/tmp/out.dmp", "--lock-wait-timeout=3000", "-d",
                                  "dbname='sales'" + watch()};
        QTest::newRow("database name that reads as connection options")
            << 3 << 0 << QStringList{} << QStringLiteral("hostiledb")
            << head + QStringList{"-F", "d", "-f", "/tmp/out.dmp", "-d", "dbname='d\\' host=evil\\\\'" + watch()};
    }
    void dumpArguments()
    {
        QFETCH(int, format);
        QFETCH(int, mode);
        QFETCH(QStringList, targets);
        QFETCH(QString, tweak);
        QFETCH(QStringList, expected);
        TExpOption o;
        o.Format = format;
        o.ExpFile = QStringLiteral("/tmp/out.dmp");
        // Gives whole words, so the contains() tests below match complete entries and not parts of
        // them. A null tweak gives an empty list and leaves the options untouched.
        const QStringList t = tweak.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QVector<datatools::TToolTarget> rows;
        // The part before the first bar is the schema, everything after it the table. An entry
        // without a bar, as in the schema rows, gets an empty table name. Nothing is trimmed,
        // which the rows with blanks at the ends rely on.
        for (const QString &r : targets)
            rows << datatools::TToolTarget(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1));
        datatools::TToolContext c = context(mode, rows);
        if (t.contains(QLatin1String("role")))
            o.RoleName = QStringLiteral("Admin Role");
        // Sets the encoding along with the compression level, so that the tar row can show one
        // being kept and the other dropped.
        if (t.contains(QLatin1String("compress"))) {
            o.Compres = QStringLiteral("5");
            o.Encoding = QStringLiteral("utf8");
        }
        if (t.contains(QLatin1String("blobs")))
            o.Blobs = true;
        if (t.contains(QLatin1String("plainonly"))) {
            // For formats other than plain only Data is cleared again. The other flags stay true,
            // so their absence from the expected list is the work of DumpArguments.
            o.Data = o.Owner = o.Tablespaces = o.CreateDataBase = o.DropDataBase = o.Trigger = true;
            if (format != 0)
                o.Data = false;   // the window unticks it for the other formats
        }
        if (t.contains(QLatin1String("oid")))
            o.Oid = true;
        if (t.contains(QLatin1String("v11")))
            c.ServerVersion = c.ToolVersion = 110020;
        if (t.contains(QLatin1String("sections"))) {
            o.PreData = o.PostData = o.UnlogTbl = o.Quote = true;
            // The blanks are deliberate: the expected switch is --lock-wait-timeout=3000, so the
            // number has to be trimmed.
            o.TimeOutMil = QStringLiteral(" 3000 ");
        }
        if (t.contains(QLatin1String("v90")))
            c.DBVer = 90015;
        if (t.contains(QLatin1String("hostiledb")))
            c.Conn.Database = QStringLiteral("d' host=evil\\");
        QCOMPARE(datatools::DumpArguments(o, c), expected);
    }

    // The expected column is a list of argument lists, one for each run of the restore tool.
    // Whole-archive rows expect a single run, schema rows one run per schema.
    void restoreArguments_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QList<QStringList>>("expected");

        const QStringList base = logon() + QStringList{"-w", "-v", "-d", "dbname='sales'" + watch()};
        QTest::newRow("whole archive with jobs")
            << 0 << 0 << QStringList{} << QStringLiteral("4") << false
            << QList<QStringList>{base + QStringList{"-j", "4", "--no-tablespaces", "/tmp/in.dmp"}};
        // Unlike in the dump, names go through without quotes, since pg_restore compares -n and -t
        // with the plain name and added quotes would match nothing. A schema called -c is still no
        // switch, because it directly follows -n and is taken as its value.
        QTest::newRow("one run per schema, names as they are")
            << 0 << 1 << QStringList{"a", "b\"; x", "-c"} << QString() << true
            << QList<QStringList>{base + QStringList{"--no-tablespaces", "-1", "-n", "a", "/tmp/in.dmp"},
                                  base + QStringList{"--no-tablespaces", "-1", "-n", "b\"; x", "/tmp/in.dmp"},
                                  base + QStringList{"--no-tablespaces", "-1", "-n", "-c", "/tmp/in.dmp"}};
        QTest::newRow("tables")
            << 0 << 2 << QStringList{"s p|T 1"} << QString() << false
            << QList<QStringList>{base + QStringList{"--no-tablespaces", "-n", "s p", "-t", "T 1", "/tmp/in.dmp"}};
        QTest::newRow("blanks at the ends of names kept")
            << 0 << 2 << QStringList{" ld7e|t "} << QString() << false
            << QList<QStringList>{base + QStringList{"--no-tablespaces", "-n", " ld7e", "-t", "t ", "/tmp/in.dmp"}};
        // pg_restore refuses -j together with -1, so when both are asked for neither is passed and
        // the restore runs with one job and no enclosing transaction.
        QTest::newRow("jobs and one transaction exclude each other")
            << 0 << 0 << QStringList{} << QStringLiteral("2") << true
            << QList<QStringList>{base + QStringList{"--no-tablespaces", "/tmp/in.dmp"}};
        // Format 1 is the directory format here, whereas in the dump rows 1 means custom and 3
        // directory. The two numberings must not be mixed.
        QTest::newRow("directory: no jobs, tablespaces kept")
            << 1 << 0 << QStringList{} << QStringLiteral("2") << false
            << QList<QStringList>{base + QStringList{"-F", "d", "/tmp/in.dmp"}};
    }
    void restoreArguments()
    {
        QFETCH(int, format);
        QFETCH(int, mode);
        QFETCH(QStringList, targets);
        QFETCH(QString, jobs);
        QFETCH(bool, transaction);
        QFETCH(QList<QStringList>, expected);
        TImpOption o;
        o.Format = format;
        // The directory archive is given with a trailing slash while the row expects /tmp/in.dmp,
        // so the slash has to be removed on the way.
        o.ImpFile = format == 1 ? QStringLiteral("/tmp/in.dmp/") : QStringLiteral("/tmp/in.dmp");
        o.JobNo = jobs;
        o.Transaction = transaction;
        // Set for every row, and true means the switch --no-tablespaces is wanted. The directory
        // row expects it to be dropped all the same.
        o.Tablespaces = true;
        QVector<datatools::TToolTarget> rows;
        for (const QString &r : targets)
            rows << datatools::TToolTarget(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1));
        const QVector<QStringList> runs = datatools::RestoreArguments(o, context(mode, rows));
        // QCOMPARE needs the same type on both sides, so the returned vector is copied into the
        // list type of the column.
        QCOMPARE(QList<QStringList>(runs.begin(), runs.end()), expected);
    }

    // The user and the role reach both tools as the names they are: a role
    // picked from the list or a session's user with blanks at an end is
    // another role than its twin without them.
    void logonNamesWhole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("expected");
        const QStringList host{"-h", "db.example", "-p", "5433"};
        QTest::newRow("role with a leading blank")
            << "alice" << " t8rb" << host + QStringList{"-U", "alice", "--role", " t8rb", "-w", "-v"};
        QTest::newRow("role with a trailing blank")
            << "alice" << "t8rb " << host + QStringList{"-U", "alice", "--role", "t8rb ", "-w", "-v"};
        QTest::newRow("role that reads as a switch, quotes and commas")
            << "alice" << "-x \"r\", s" << host + QStringList{"-U", "alice", "--role", "-x \"r\", s", "-w", "-v"};
        // An empty role must leave out --role altogether. An empty value after it would be passed
        // on as a role name.
        QTest::newRow("user with a leading blank, no role")
            << " u" << "" << host + QStringList{"-U", " u", "-w", "-v"};
        QTest::newRow("user with a trailing blank and a role")
            << "u " << "t8rb" << host + QStringList{"-U", "u ", "--role", "t8rb", "-w", "-v"};
    }
    void logonNamesWhole()
    {
        QFETCH(QString, user);
        QFETCH(QString, role);
        QFETCH(QStringList, expected);
        datatools::TToolContext c = context(0, {});
        c.Conn.User = user;
        TExpOption e;
        e.RoleName = role;
        e.ExpFile = QStringLiteral("/tmp/out.dmp");
        // Only the first expected.size() arguments are compared, since what follows the logon part
        // differs between the two tools. The same expected list can therefore serve both.
        QCOMPARE(datatools::DumpArguments(e, c).mid(0, expected.size()), expected);
        TImpOption i;
        i.RoleName = role;
        i.ImpFile = QStringLiteral("/tmp/in.dmp");
        // Mode 0 yields one run even without targets, so first() has an element to return.
        QCOMPARE(datatools::RestoreArguments(i, c).first().mid(0, expected.size()), expected);
    }

    void relativeArchiveIsNoSwitch()
    {
        // A file named like a switch, given relative to the current folder,
        // reaches the tool as a path.
        TImpOption o;
        o.ImpFile = QStringLiteral("-x");
        const QStringList args = datatools::RestoreArguments(o, context(0, {})).first();
        // The expected path is worked out from the current folder at run time, so the test does
        // not depend on where it is started. The file need not exist, as absoluteFilePath only
        // joins names.
        QCOMPARE(args.last(), QDir::current().absoluteFilePath(QStringLiteral("-x")));
    }

    // From release 10 on, the number is major * 10000 + minor: 15.18 gives 150018 and major 15.
    // Before that the first two parts form the major release: 9.6.24 gives 90624 and major 906. A
    // missing minor part counts as 0, and text without a version gives 0 for both.
    void toolVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("major");
        QTest::newRow("15") << "pg_dump (PostgreSQL) 15.18 (Debian 15.18-0+deb12u1)\n" << 150018 << 15;
        QTest::newRow("9.6") << "pg_restore (PostgreSQL) 9.6.24" << 90624 << 906;
        QTest::newRow("development") << "pg_dump (PostgreSQL) 17devel" << 170000 << 17;
        QTest::newRow("nothing") << "command not found" << 0 << 0;
    }
    void toolVersion()
    {
        QFETCH(QString, text);
        QFETCH(int, version);
        QFETCH(int, major);
        QCOMPARE(datatools::ParseToolVersion(text), version);
        QCOMPARE(datatools::MajorOf(version), major);
    }

    void passFileLine()
    {
        // The line has five fields separated by colons: host, port, database, user and password,
        // the first three matching anything. A colon or backslash inside a field needs a backslash
        // in front or the fields would shift, so the password p\w:d is written p\\w\:d.
        QCOMPARE(datatools::PassFileLine(QStringLiteral("a:b"), QStringLiteral("p\\w:d")),
                 QByteArray("*:*:*:a\\:b:p\\\\w\\:d\n"));
    }

    // COPY statements: table, columns and query unloads and loads.
    void copyStatements_data()
    {
        QTest::addColumn<QStringList>("statement");
        QTest::addColumn<QStringList>("expected");
        ddl::CopyOptions csv;
        csv.Format = ddl::CopyCSV;
        csv.Header = csv.ForceQuote = true;
        const QStringList csvTo = ddl::copyOptionLines(csv, true, false, 999999, 150004);
        QTest::newRow("two tables as CSV")
            << ddl::copyTableToStatement({"sales", "orders"}, {}, csvTo) + ddl::copyTableToStatement({"sales", "staff"}, {}, csvTo)
            << QStringList{"COPY \"sales\".\"orders\"", "TO STDOUT", "CSV", "HEADER", "FORCE QUOTE *", ";",
                           "COPY \"sales\".\"staff\"", "TO STDOUT", "CSV", "HEADER", "FORCE QUOTE *", ";"};
        QTest::newRow("names with quotes and blanks")
            << ddl::copyTableToStatement({"Sales", "o\"rd ers"}, {"a b", "c\"d"}, {})
            << QStringList{"COPY \"Sales\".\"o\"\"rd ers\"(\"a b\",\"c\"\"d\")", "TO STDOUT", ";"};
        QTest::newRow("load") << ddl::copyTableFromStatement({"s", "t"}, {}, {})
                              << QStringList{"COPY \"s\".\"t\"", "FROM STDIN", ";"};
        // A server of release 15 refuses a plain COPY TO on a partitioned table, so the rows are
        // read through a SELECT in parentheses. Quoting of names and the option lines are the same
        // as for an ordinary table.
        QTest::newRow("partitioned table as CSV")
            << ddl::copySelectToStatement({"sales", "p\"art ed"}, {}, csvTo)
            << QStringList{"COPY (", "SELECT * FROM \"sales\".\"p\"\"art ed\"", ")", "TO STDOUT", "CSV", "HEADER",
                           "FORCE QUOTE *", ";"};
        QTest::newRow("columns of a partitioned table")
            << ddl::copySelectToStatement({"Sales", "parted"}, {"a b", "c\"d"}, {})
            << QStringList{"COPY (", "SELECT \"a b\",\"c\"\"d\" FROM \"Sales\".\"parted\"", ")", "TO STDOUT", ";"};
        QTest::newRow("query") << ddl::copyQueryToStatement({"select 1", "from t"}, {})
                               << QStringList{"COPY (", "select 1", "from t", ")", "TO STDOUT", ";"};
    }
    void copyStatements()
    {
        QFETCH(QStringList, statement);
        QFETCH(QStringList, expected);
        QCOMPARE(statement, expected);
    }

    // The file name of an unload stays in its folder.
    void unloadFileName()
    {
        // The quote and both slashes are dropped from the table name, the dots stay: o"rd/../ers
        // becomes ord..ers. Without slashes the two dots are ordinary characters and cannot lead
        // to the parent folder.
        QCOMPARE(loader::UnloadFileName("/srv/out/", "Sales", "o\"rd/../ers"), QStringLiteral("/srv/out/Sales.ord..ers.dat"));
    }

    // A typed query loses only its final statement terminator, found as the
    // server reads the text.
    void queryLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The removed semicolon leaves an empty line because a comment still follows it. Empty
        // lines at the very end are dropped.
        QTest::newRow("terminator on its own line, comment after")
            << "SELECT 'a;b' AS x\n;\n-- trailing comment\n\n"
            << QStringList{"SELECT 'a;b' AS x", "", "-- trailing comment"};
        QTest::newRow("terminator at the end of the line") << "select 1;  \r\n" << QStringList{"select 1  "};
        QTest::newRow("semicolon inside a literal at the end") << "select ';'" << QStringList{"select ';'"};
        QTest::newRow("semicolon in a closing comment") << "select 1 /* ; */" << QStringList{"select 1 /* ; */"};
        // The first semicolon belongs to the dollar-quoted text and stays; only the one after the
        // closing $$ is a terminator.
        QTest::newRow("dollar body") << "select $$a;$$;" << QStringList{"select $$a;$$"};
        QTest::newRow("only the last of two") << "select 1;;" << QStringList{"select 1;"};
        // line ends in code are cut; inside a literal they stay byte for byte
        QTest::newRow("CR LF inside a literal") << "select 'a\r\nb'\r\n;\r\n" << QStringList{"select 'a\r", "b'"};
        QTest::newRow("lone CR inside a literal") << "select 'a\rb'\r;" << QStringList{"select 'a\rb'"};
    }
    void queryLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ddl::copyQueryLines(text, true), expected);
    }

    // All rows use the same options, set in copyOptions(), so a line missing from an expected list
    // was left out because of direction, format or version. OIDS, for instance, is expected for
    // server 110020 and not for 150004.
    void copyOptions_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("dbVer");
        QTest::addColumn<int>("server");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text with everything, release 15: no OIDS")
            << true << 0 << 999999 << 150004
            << QStringList{"ENCODING 'utf8'", "DELIMITER '|'", "NULL 'it''s null'"};
        QTest::newRow("text, release 11: OIDS") << false << 0 << 999999 << 110020
                                               << QStringList{"ENCODING 'utf8'", "DELIMITER '|'",
                                                              "NULL 'it''s null'", "OIDS"};
        QTest::newRow("binary before 9.1: no delimiter, no encoding")
            << true << 2 << 90015 << 90015 << QStringList{"BINARY", "NULL 'it''s null'", "OIDS"};
        // Loading and unloading differ in the last line only: FORCE NOT NULL with quoted column
        // names applies to a load, FORCE QUOTE to an unload, although both are switched on in the
        // options. The lone backslash as escape character is written as E'\\'.
        QTest::newRow("CSV load") << false << 1 << 999999 << 150004
                                  << QStringList{"CSV", "ENCODING 'utf8'", "DELIMITER '|'", "NULL 'it''s null'",
                                                 "HEADER", "QUOTE '\"'", "ESCAPE E'\\\\'",
                                                 "FORCE NOT NULL \"a\",\"B c\""};
        QTest::newRow("CSV unload") << true << 1 << 999999 << 150004
                                    << QStringList{"CSV", "ENCODING 'utf8'", "DELIMITER '|'", "NULL 'it''s null'",
                                                   "HEADER", "QUOTE '\"'", "ESCAPE E'\\\\'", "FORCE QUOTE *"};
    }
    void copyOptions()
    {
        QFETCH(bool, unload);
        QFETCH(int, format);
        QFETCH(int, dbVer);
        QFETCH(int, server);
        QFETCH(QStringList, expected);
        ddl::CopyOptions o;
        o.Format = format;
        o.Encoding = QStringLiteral("utf8");
        o.Delimiter = QStringLiteral("|");
        // The apostrophe has to come out doubled, as 'it''s null', or it would end the literal.
        o.Null = QStringLiteral("it's null");
        o.Oids = true;
        o.Header = true;
        o.Quote = QStringLiteral("\"");
        o.Escape = QStringLiteral("\\");
        o.ForceQuote = true;
        o.ForceNotNull = true;
        o.NotNullColumns = {QStringLiteral("a"), QStringLiteral("B c")};
        QCOMPARE(ddl::copyOptionLines(o, unload, false, dbVer, server), expected);
    }

    // The result ends in exactly one separator. Before 9.1 backslashes become forward slashes for
    // either kind of server, because by default those releases treat a backslash in an ordinary
    // literal as an escape. From 9.1 on the path is kept, and a Linux path may hold a backslash as
    // part of a name.
    void completeFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("linuxServer");
        QTest::addColumn<int>("dbVer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows 9.1") << "C:\\out" << false << 90100 << "C:\\out\\";
        QTest::newRow("windows 9.0") << "C:\\out" << false << 90000 << "C:/out/";
        QTest::newRow("linux 15") << "/srv/out" << true << 999999 << "/srv/out/";
        QTest::newRow("linux keeps backslashes") << "/srv/a\\b" << true << 999999 << "/srv/a\\b/";
        QTest::newRow("linux 9.0") << "C:\\out" << true << 90000 << "C:/out/";
        QTest::newRow("already complete") << "/srv/out/" << true << 999999 << "/srv/out/";
    }
    void completeFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, linuxServer);
        QFETCH(int, dbVer);
        QFETCH(QString, expected);
        QCOMPARE(loader::CompleteFolder(folder, linuxServer, dbVer), expected);
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included below
// it, where the class is already complete.
QX_TEST_MAIN(TestToolArgs)
#include "tst_toolargs.moc"
