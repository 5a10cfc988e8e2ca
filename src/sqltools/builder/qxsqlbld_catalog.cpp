// How a table box learns its columns from the session.

#include "sqltools/builder/qxsqlbld_model.h"

#include "ddl/sqltools.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgerror.h"

QString TqxPgBuildCatalog::DefaultSchema() const
{
    return FConnection ? FConnection->param(QStringLiteral("MetaDefSchema")) : QString();
}

void TqxPgBuildCatalog::LoadTable(TqxBuildTable &table)
{
    if (!FConnection)
        return;
    const ddl::BuilderRelation rel = ddl::builderRelation(*FConnection, table.TableSchema, table.TableName);
    if (!rel.found) {
        table.Note = QStringLiteral("この名前の表またはビューはありません。");
        return;
    }
    if (!rel.readable) {
        table.Note = QStringLiteral("この表の列を参照する権限がないため、列を表示できません。");
        return;
    }
    for (const ddl::BuilderColumn &c : ddl::builderColumns(*FConnection, rel.oid)) {
        table.Items.append(c.name);
        table.PrimaryKey.append(c.primaryKey);
    }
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
