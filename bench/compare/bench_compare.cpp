// Compares one schema of two databases object by object (tables, indexes,
// views, functions, types, triggers, sequences, rules) with their privileges
// and prints:
//   wall_ms=<n> rows=<n> equal=<n> different=<n> only1=<n> only2=<n> errors=<n>
// wall_ms runs from the first catalog read to the last verdict, with both
// sessions connected beforehand; rows counts every object of the result.
// The objects found different go to OUTFILE, one "KIND schema.name(args)" a
// line, sorted.
//   bench_compare DB1 DB2 SCHEMA OUTFILE

#include "datatools/compare/compare.h"
#include "platform/pg/pgconnection.h"
#include "core/qxsub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

QString env(const char *name, const char *def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

void open(pg::Connection &c, const QString &db)
{
    c.setParam(QStringLiteral("Server"), env("QX_PGHOST", "localhost"));
    c.setParam(QStringLiteral("Port"), env("QX_PGPORT", "5432"));
    c.setParam(QStringLiteral("Database"), db);
    c.setParam(QStringLiteral("User_Name"), env("QX_PGUSER", "postgres"));
    c.setParam(QStringLiteral("Password"), env("QX_PGPASSWORD", ""));
    c.connect();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_compare DB1 DB2 SCHEMA OUTFILE\n");
        return 2;
    }
    qxsubInitialize();
    const QString schema = QString::fromLocal8Bit(argv[3]);
    pg::Connection c1, c2;
    open(c1, QString::fromLocal8Bit(argv[1]));
    open(c2, QString::fromLocal8Bit(argv[2]));

    compare::Request r;
    r.side1 = {&c1, schema, QStringLiteral("public")};
    r.side2 = {&c2, schema, QStringLiteral("public")};
    r.options.Grant = true;
    QElapsedTimer t;
    t.start();
    bool stopped = false;
    const QVector<compare::CompRow> rows = compare::Compare(r, {}, {}, &stopped);
    const qint64 wall = t.elapsed();

    int counts[5] = {0, 0, 0, 0, 0};
    QStringList different;
    for (const compare::CompRow &row : rows) {
        ++counts[int(row.verdict)];
        if (row.verdict != compare::Verdict::Equal)
            different << row.kind + QLatin1Char(' ') + row.schema + QLatin1Char('.') + row.name + QLatin1Char('(')
                    + row.sup1 + QLatin1Char(')') + QLatin1Char(' ') + compare::VerdictText(row.verdict);
    }
    different.sort();
    QFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    out.write((different.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    std::printf("wall_ms=%lld rows=%d equal=%d different=%d only1=%d only2=%d errors=%d\n", (long long)wall,
                int(rows.size()), counts[0], counts[1], counts[2], counts[3], counts[4]);
    return stopped ? 1 : 0;
}
