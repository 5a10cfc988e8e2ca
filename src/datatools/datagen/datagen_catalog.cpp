/*
 * Turns what the ddl layer reads of one table into the generator's own column and key records.
 * LoadDataGenTable first fills the columns, taking length and scale out of the formatted type
 * text, then goes through the constraints, where a later one replaces an earlier one of its kind.
 * Nothing is kept between calls; the caller supplies the connection each time.
 */
#include "datatools/datagen/datagen_catalog.h"

#include "ddl/datatools.h"
#include "ddl/lookup.h"
#include "platform/pg/pgserverparam.h"

namespace {

// The texts between "(" and the first "," and between that "," and ")" of a
// formatted type ("numeric(10,2)", "character varying(20)").
void typeModifier(const QString &formatted, int &length, int &scale)
{
    // Both start at 0, so a type without parentheses, or with text that is not a number, gives 0.
    // For "numeric(10,2)" inner is "10,2": length 10, scale 2.
    length = scale = 0;
    const int open = formatted.indexOf(QLatin1Char('('));
    if (open < 0)
        return;
    const int close = formatted.indexOf(QLatin1Char(')'), open);
    const QString inner = formatted.mid(open + 1, close < 0 ? -1 : close - open - 1);
    const int comma = inner.indexOf(QLatin1Char(','));
    length = (comma < 0 ? inner : inner.left(comma)).trimmed().toInt();
    if (comma >= 0)
        scale = inner.mid(comma + 1).trimmed().toInt();
}

} // namespace

TDataGenTable LoadDataGenTable(pg::Connection *connection, const QString &schema, const QString &table)
{
    TDataGenTable t;
    for (const ddl::GenColumn &g : ddl::loadGenColumns(*connection, {schema, table})) {
        TColParams c;
        c.ColumnName = g.name;
        c.DataType = g.typeName;
        c.TypeText = g.typeText;
        typeModifier(c.TypeText, c.Length, c.Scale);
        if (IsCharType(c.DataType)) {
            c.CharUsed = true;
            c.Scale = 0;
        } else if (!SizedTypeNames.contains(c.DataType)) {
            // Only the scale is cleared here; Length keeps the number from the parentheses.
            c.Scale = 0;
        }
        c.NotNull = g.notNull;
        c.ServerValue = g.serverValue;
        c.Generated = g.generated;
        // A column the server fills keeps an empty Default.
        if (!c.ServerValue)
            c.Default = g.defaultExpr;
        t.Columns << c;
    }

    // Constraints in name order; the columns of each in key order.
    for (const ddl::GenKeyConstraint &k : ddl::loadGenKeyConstraints(*connection, {schema, table})) {
        if (k.kind == QLatin1Char('p')) {
            t.Keys.Primary = k.columns;
        } else if (k.kind == QLatin1Char('u')) {
            t.Keys.Unique = k.columns;   // the last one by name stays
        } else {
            // The last foreign key by name decides: one of several columns also clears what an
            // earlier single-column key had set.
            if (k.columns.size() == 1 && k.parentColumns.size() == 1) {
                t.Keys.Foreign1 = k.columns;
                t.Keys.Foreign2 = k.parentColumns;
                t.ParentSchema = k.parentSchema;
                t.ParentTable = k.parentTable;
            } else {
                t.Keys.Foreign1.clear();
                t.Keys.Foreign2.clear();
                t.ParentSchema.clear();
                t.ParentTable.clear();
            }
        }
    }
    return t;
}

QStringList LoadColumnNames(pg::Connection *connection, const QString &schema, const QString &table)
{
    return ddl::relationColumnNames(*connection, schema, table);
}

bool DatabaseIsSJIS(pg::Connection *connection)
{
    // the database's encoding, as the server reported it at log-on
    const QString enc = pg::serverParameter(*connection, "server_encoding").toUpper();
    // The name is already in upper case here; the prefix test also takes longer names such as
    // SHIFT_JIS_2004.
    return enc == QLatin1String("SJIS") || enc.startsWith(QLatin1String("SHIFT_JIS"));
}
