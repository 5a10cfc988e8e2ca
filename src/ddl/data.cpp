#include "ddl/data.h"
#include "ddl/objecttype.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <QStringList>

namespace ddl {

// --- the table behind an editable result -------------------------------------

EditableTable loadEditableTable(pg::Connection &conn, quint32 table)
{
    EditableTable out;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT n.nspname, c.relname, c.relkind IN ('r', 'p') FROM pg_catalog.pg_class c "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = CAST(:oid AS oid)"));
    q.paramByName(QStringLiteral("oid")).setAsOid(table);
    q.open();
    if (q.eof())
        return out;
    out.found = true;
    out.schema = q.fields(0).asString();
    out.name = q.fields(1).asString();
    out.plainTable = q.fields(2).asBoolean();

    // Column names, and the columns the server fills itself.
    const int version = conn.serverVersion();
    q.setSQL(QStringLiteral("SELECT a.attnum, a.attname, %1 AS generated, %2 AS identity_always "
                            "FROM pg_catalog.pg_attribute a "
                            "WHERE a.attrelid = CAST(:oid AS oid) AND a.attnum > 0 AND NOT a.attisdropped")
                 .arg(version >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false"),
                      version >= 100000 ? QStringLiteral("a.attidentity = 'a'") : QStringLiteral("false")));
    q.paramByName(QStringLiteral("oid")).setAsOid(table);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        EditableColumn c;
        c.attnum = q.fields(0).asInteger();
        c.name = q.fields(1).asString();
        c.generated = q.fields(2).asBoolean();
        c.identityAlways = q.fields(3).asBoolean();
        out.columns << c;
    }

    q.setSQL(QStringLiteral("SELECT CAST(unnest(i.indkey) AS int) FROM pg_catalog.pg_index i "
                            "WHERE i.indrelid = CAST(:oid AS oid) AND i.indisprimary"));
    q.paramByName(QStringLiteral("oid")).setAsOid(table);
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.primaryKey << q.fields(0).asInteger();
    return out;
}

// --- the name table ----------------------------------------------------------

namespace {

// The column list every name table has, in this order.
const char *const kColumns = " SELECT owner,       object_name,       object_type,       script_name";

// One kind of object the initial data lists: its code (for the catalog
// clauses), its type name, and the schema and name expressions.
struct InitKind {
    ObjectKind::Code code;
    const char *type;
    const char *schema;
    const char *name;
};

// Triggers take their schema from their table's namespace, which the
// trigger clauses join for every kind of table.
const InitKind kInitKinds[] = {
    {ObjectKind::Table, "TABLE", "TblNsp.nspname", "TblInf.relname"},
    {ObjectKind::Index, "INDEX", "N.nspname", "C.relname"},
    {ObjectKind::View, "VIEW", "TblNsp.nspname", "TblInf.relname"},
    {ObjectKind::Function, "FUNCTION", "Nms.nspname", "Prc.proname"},
    {ObjectKind::Type, "TYPE", "N.nspname", "T.typname"},
    {ObjectKind::Trigger, "TRIGGER", "Nms.nspname", "TrgInf.tgname"},
    {ObjectKind::Sequence, "SEQUENCE", "N.nspname", "C.relname"},
    {ObjectKind::Constraint, "CONSTRAINT", "ConNsp.nspname", "ConInf.conname"},
    {ObjectKind::Rule, "RULE", "ns.nspname", "r.rulename"},
};

} // namespace

QString nameTableLookupSQL()
{
    // A table or a view of that name: the names are values, never SQL.
    QString sql;
    const struct {
        ObjectKind::Code code;
        const char *kind;
    } kinds[2] = {{ObjectKind::Table, "TABLE"}, {ObjectKind::View, "VIEW"}};
    for (const auto &k : kinds) {
        const auto [from, where] = objectClauses(k.code);
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL");
        sql += QStringLiteral(" SELECT '%1',       TblNsp.nspname,       TblInf.relname").arg(QLatin1String(k.kind))
            + from + where
            + (where.isEmpty() ? QStringLiteral(" WHERE   TblNsp.nspname    =   :SCHEMA")
                               : QStringLiteral(" AND     TblNsp.nspname    =   :SCHEMA"))
            + QStringLiteral(" AND     TblInf.relname    =   :TBLNM");
    }
    return sql;
}

QString nameTableSelectSQL(const QString &table)
{
    return QLatin1String(kColumns) + QStringLiteral(" FROM ") + table;
}

QString nameTableCreateSQL(const QString &table)
{
    return QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral("(  owner       VARCHAR(255),  object_name VARCHAR(255),"
                         "  object_type VARCHAR(255),  script_name VARCHAR(255))");
}

QString nameTableFillSQL(const QString &table, bool allSchemas)
{
    // One row per object; the typed schema is a value of the statement.
    QStringList selects;
    for (const InitKind &k : kInitKinds) {
        const auto [from, where] = objectClauses(k.code);
        QString s = QStringLiteral(" SELECT %1, %2, '%3', %2 || '.SQL'")
                        .arg(QLatin1String(k.schema), QLatin1String(k.name), QLatin1String(k.type))
            + from + where;
        if (!allSchemas)
            s += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND   ")) + QLatin1String(k.schema)
                + QStringLiteral(" = :SCHEMA");
        selects << s;
    }
    return QStringLiteral(" INSERT INTO ") + table + QStringLiteral(" (owner, object_name, object_type, script_name)")
        + selects.join(QStringLiteral(" UNION ALL"));
}

} // namespace ddl
