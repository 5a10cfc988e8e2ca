#include "sqltools/sqlcatch/sqlstat.h"

#include "core/sql/qxsub_text.h"

#include "platform/base/qxwords.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

namespace sqlstat {

namespace {

QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

bool isBlankOrBreak(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString qualifiedView(const StatView &view)
{
    return QuoteCatalogIdent(view.schema, true) + QStringLiteral(".pg_stat_statements");
}

} // namespace

StatView FindStatView(pg::Connection &conn)
{
    StatView v;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace"
                            " WHERE e.extname = 'pg_stat_statements'"));
    q.open();
    if (q.eof())
        return v;
    v.schema = q.fields(0).asString();
    q.close();
    q.setSQL(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
                            " JOIN pg_namespace n ON n.oid = c.relnamespace"
                            " WHERE n.nspname = :schema AND c.relname = 'pg_stat_statements'"
                            " AND a.attnum > 0 AND NOT a.attisdropped"));
    q.paramByName(QStringLiteral("schema")).setAsString(v.schema);
    q.open();
    QStringList columns;
    for (; !q.eof(); q.next())
        columns << q.fields(0).asString();
    q.close();
    v.execAndPlanTime = columns.contains(QStringLiteral("total_exec_time"))
                        && columns.contains(QStringLiteral("total_plan_time"));
    q.setSQL(QStringLiteral("SELECT max(p.pronargs) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                            " WHERE n.nspname = :schema AND p.proname = 'pg_stat_statements_reset'"));
    q.paramByName(QStringLiteral("schema")).setAsString(v.schema);
    q.open();
    v.resetPerDatabase = !q.eof() && q.fields(0).asInteger() >= 3;
    return v;
}

QString NotInstalledText()
{
    return QStringLiteral("このデータベースに pg_stat_statements がインストールされていない為、\r\n"
                          "表示する事が出来ません。\r\n\r\n"
                          "サーバーの設定 shared_preload_libraries に pg_stat_statements を加えて再起動し、\r\n"
                          "このデータベースで CREATE EXTENSION pg_stat_statements を実行して下さい。");
}

QVector<StatRow> ReadStatements(pg::Connection &conn, const StatView &view, const QString &database,
                                const QString &exactRole)
{
    // The view keeps milliseconds; the list shows seconds.
    const QString time = view.execAndPlanTime ? QStringLiteral("(s.total_exec_time + s.total_plan_time)")
                                              : QStringLiteral("s.total_time");
    QString sql = QStringLiteral("SELECT coalesce(r.rolname, '') AS rolname, d.datname, s.calls, %1 / 1000.0 AS seconds,"
                                 " s.rows, s.query FROM %2 s"
                                 " LEFT OUTER JOIN pg_roles r ON r.oid = s.userid"
                                 " LEFT OUTER JOIN pg_database d ON d.oid = s.dbid"
                                 " WHERE d.datname = :datname")
                      .arg(time, qualifiedView(view));
    if (!exactRole.isEmpty())
        sql += QStringLiteral(" AND r.rolname = :rolname");
    pg::Query q(&conn);
    q.setSQL(sql);
    q.paramByName(QStringLiteral("datname")).setAsString(database);
    if (!exactRole.isEmpty())
        q.paramByName(QStringLiteral("rolname")).setAsString(exactRole);
    q.open();
    QVector<StatRow> out;
    out.reserve(int(q.recordCount()));
    for (; !q.eof(); q.next()) {
        StatRow r;
        r.rolname = q.fields(0).asString();
        r.datname = q.fields(1).asString();
        r.calls = q.fields(2).asString();
        r.seconds = QString::number(q.fields(3).asFloat(), 'f', 6);
        r.rows = q.fields(4).asString();
        r.query = q.fields(5).asString();
        out << r;
    }
    return out;
}

bool RowMatches(const StatRow &row, const QString &search, const QString &role)
{
    const QString r = role.trimmed();
    if (!r.isEmpty() && r != QString::fromUtf8(qxwords::All) && !row.rolname.contains(r, Qt::CaseInsensitive))
        return false;
    const QString s = search.trimmed();
    if (s.isEmpty())
        return true;
    for (const QString *f : {&row.rolname, &row.datname, &row.calls, &row.seconds, &row.rows, &row.query})
        if (f->contains(s, Qt::CaseInsensitive))
            return true;
    return false;
}

void ResetStatements(pg::Connection &conn, const StatView &view, const QString &database)
{
    pg::Query q(&conn);
    const QString fn = QuoteCatalogIdent(view.schema, true) + QStringLiteral(".pg_stat_statements_reset");
    if (view.resetPerDatabase) {
        q.setSQL(QStringLiteral("SELECT %1(0, d.oid, 0) FROM pg_database d WHERE d.datname = :datname").arg(fn));
        q.paramByName(QStringLiteral("datname")).setAsString(database);
    } else {
        q.setSQL(QStringLiteral("SELECT %1()").arg(fn));
    }
    q.open();
}

bool ResetErrorMeansDone(const QString &errorText)
{
    const QString &e = errorText;
    return e.contains(QStringLiteral("ERROR: 型voidにはバイナリ出力関数がありません"))
           || e.contains(QStringLiteral("ERROR: no binary output function available for type void"))
           || (e.contains(QStringLiteral("ERROR: カーソル")) && e.contains(QStringLiteral("はすでに存在します")))
           || (e.contains(QStringLiteral("ERROR: cursor")) && e.contains(QStringLiteral("already exists")));
}

bool MentionsTable(const QString &statement, const QString &table)
{
    if (table.isEmpty())
        return false;
    const QString s = asciiUpper(statement);
    const QString t = asciiUpper(table);
    for (int at = s.indexOf(t); at >= 0; at = s.indexOf(t, at + 1)) {
        if (at == 0 || at + t.size() >= s.size())
            continue;
        const QChar before = s.at(at - 1);
        const QChar after = s.at(at + t.size());
        if (before == QLatin1Char('"') && after == QLatin1Char('"'))
            return true;
        if ((isBlankOrBreak(before) || before == QLatin1Char('.')) && isBlankOrBreak(after))
            return true;
    }
    return false;
}

CrudMarks StatementMarks(const QString &statement)
{
    const QString s = asciiUpper(statement.trimmed());
    CrudMarks m;
    m.c = s.contains(QLatin1String("INSERT"));
    m.r = s.contains(QLatin1String("SELECT"));
    m.u = s.contains(QLatin1String("UPDATE"));
    m.d = s.contains(QLatin1String("DELETE"));
    return m;
}

} // namespace sqlstat
