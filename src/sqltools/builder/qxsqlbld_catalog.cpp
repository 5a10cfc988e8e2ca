// How a table box learns its columns from the session.

#include "qxsqlbld_model.h"

#include <libpq-fe.h>

#include "pgconnection.h"
#include "pgquery.h"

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
    // user's open transaction a failing prepare must not abort it, so it
    // runs under a savepoint of its own there.
    PGconn *conn = FConnection->handle();
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (status != PQTRANS_IDLE && status != PQTRANS_INTRANS)
        return;
    const bool inBlock = status == PQTRANS_INTRANS;
    auto run = [conn](const char *sql) { PQclear(PQexec(conn, sql)); };
    if (inBlock)
        run("SAVEPOINT qx_builder_describe");
    const QByteArray text = innerText.toUtf8();
    PGresult *prep = PQprepare(conn, "", text.constData(), 0, nullptr);
    const bool ok = prep && PQresultStatus(prep) == PGRES_COMMAND_OK;
    PQclear(prep);
    if (ok) {
        PGresult *desc = PQdescribePrepared(conn, "");
        if (desc && PQresultStatus(desc) == PGRES_COMMAND_OK) {
            for (int i = 0; i < PQnfields(desc); ++i) {
                table.Items.append(QString::fromUtf8(PQfname(desc, i)));
                table.PrimaryKey.append(false);
            }
        }
        PQclear(desc);
    }
    if (inBlock) {
        if (!ok)
            run("ROLLBACK TO SAVEPOINT qx_builder_describe");
        run("RELEASE SAVEPOINT qx_builder_describe");
    }
}
