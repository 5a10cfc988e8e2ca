// How a table box learns its columns from the session.

#include "sqltools/builder/qxsqlbld_model.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

QString TqxPgBuildCatalog::DefaultSchema() const
{
    return FConnection ? FConnection->param(QStringLiteral("MetaDefSchema")) : QString();
}

void TqxPgBuildCatalog::LoadTable(TqxBuildTable &table)
{
    if (!FConnection)
        return;
    // The catalog itself, not the information schema: that one leaves out
    // materialized views, and the key columns of tables someone else owns.
    // Partitioned tables, views, materialized views and foreign tables all
    // have their columns here.
    pg::Query rel(FConnection);
    rel.setSQL(QStringLiteral(
        "SELECT c.oid, has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, REFERENCES') "
        "AS readable FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace WHERE n.nspname = :SCHEMANM AND c.relname = :NAME "
        "AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 't')"));
    rel.paramByName(QStringLiteral("SCHEMANM")).setAsString(table.TableSchema);
    rel.paramByName(QStringLiteral("NAME")).setAsString(table.TableName);
    rel.open();
    if (rel.eof()) {
        table.Note = QStringLiteral("この名前の表またはビューはありません。");
        return;
    }
    const QString oid = rel.fieldByName(QStringLiteral("oid")).asString();
    const bool readable = rel.fieldByName(QStringLiteral("readable")).asBoolean();
    rel.close();
    if (!readable) {
        table.Note = QStringLiteral("この表の列を参照する権限がないため、列を表示できません。");
        return;
    }
    pg::Query cols(FConnection);
    cols.setSQL(QStringLiteral(
        "SELECT a.attname, EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = "
        "a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey)) AS pk FROM "
        "pg_catalog.pg_attribute a WHERE a.attrelid = CAST(:OID AS oid) AND a.attnum > 0 AND NOT "
        "a.attisdropped ORDER BY a.attnum"));
    cols.paramByName(QStringLiteral("OID")).setAsString(oid);
    cols.open();
    for (; !cols.eof(); cols.next()) {
        table.Items.append(cols.fields(0).asString());
        table.PrimaryKey.append(cols.fields(1).asBoolean());
    }
    cols.close();
}

void TqxPgBuildCatalog::LoadSubquery(TqxBuildTable &table, const QString &innerText)
{
    if (!FConnection || !FConnection->connected())
        return;
    // The statement is only prepared and described, never run: a text that
    // changes data (DELETE ... RETURNING) changes nothing here. Inside the
    // user's open transaction it runs under a savepoint of its own, so a
    // failing prepare does not abort it. A table locked elsewhere makes it
    // wait: the window keeps painting, and Esc stops the wait.
    QVector<pg::FieldDef> columns;
    try {
        columns = FConnection->describe(innerText);
    } catch (const pg::Error &e) {
        if (e.isConnectionLost())
            throw;
        // A text the server does not take gives a box without columns.
        if (e.isCancel())
            table.Note = QStringLiteral("列の読み込みを中止しました。");
        return;
    }
    for (const pg::FieldDef &f : std::as_const(columns)) {
        table.Items.append(f.name);
        table.PrimaryKey.append(false);
    }
}
