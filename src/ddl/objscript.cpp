/*
 * Turns one object's definition, looked up in a ScriptCache, into the lines of its CREATE script.
 * objectScriptLines chooses the lookup by object kind, translates the shared options into those of
 * that kind's writer and hands the definition over. Tables first pass through uneditedTableDef, so
 * that key and defaults have one uniform form. foreignKeyLaterSQL and shellTypeSQL write the
 * pieces that must stand apart from the object's own CREATE statement.
 */
#include "ddl/objscript.h"

#include "ddl/scriptcache.h"
#include "ddl/ddlquote.h"
#include "ddl/ddlscript.h"
#include "platform/base/objectkind.h"

namespace ddl {

// The schema is compared as the catalog spells it, before quoting. With owner 1 and ownSchema
// "app", schema "app" gives nothing, while "sales" gives the quoted sales and a dot.
QString objectSchemaPrefix(const QString &schema, const ObjectScriptOptions &options)
{
    if (options.owner == 2 || (options.owner == 1 && schema == options.ownSchema))
        return QString();
    if (schema.isEmpty())
        return QString();
    return sqltext::quoteCatalogIdent(schema, options.nameCase) + QLatin1Char('.');
}

TableDef uneditedTableDef(const TableDef &loaded, sqltext::NameCase nameCase)
{
    TableDef d = loaded;
    const QStringList key = loaded.keyColumns();
    // Runs from the end, since removeAt shifts the later entries down and a forward loop would
    // skip one.
    for (int i = d.constraints.size() - 1; i >= 0; --i)
        if (d.constraints.at(i).type == QLatin1Char('p'))
            d.constraints.removeAt(i);
    // The rebuilt key goes first wherever it stood: a check followed by the key comes out as the
    // key, then the check.
    if (!key.isEmpty())
        d.constraints.prepend(primaryKeyFor(loaded, key, loaded.name, nameCase));
    for (TableColumn &c : d.columns) {
        // Generated and identity columns keep their expression exactly as read, blanks included.
        if (!c.generated.isEmpty() || !c.identity.isNull())
            continue;
        const QString def = c.defaultExpr.trimmed();
        // Only a default that is NULL as a whole is dropped: " null " becomes a null string, but
        // "NULL::text" stays.
        c.defaultExpr = def.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : def;
    }
    return d;
}

// `*lines` is assigned only when the result is true; on false it keeps what the caller had in it.
bool objectScriptLines(const ScriptCache &cache, ObjectKind::Code code, const QString &schema, const QString &name,
                       const QString &table, quint32 oid, const ObjectScriptOptions &options, QStringList *lines)
{
    // Catalog names as read: a name may begin or end with blanks.
    const QString &s = schema, &n = name, &t = table;
    const sqltext::NameCase nameCase = options.nameCase;
    const QString prefix = objectSchemaPrefix(s, options);
    switch (code) {
    case ObjectKind::Table:
        if (const TableDef *def = cache.table(s, n)) {
            TableScriptOptions o;
            // The table writer is told only whether to write a schema, not which text to write.
            o.schemaPrefix = !prefix.isEmpty();
            o.storage = options.storage;
            // Indexes and triggers have cases of their own below, so writing them here too would
            // put them in a script twice.
            o.indexes = false;
            o.triggers = false;
            o.privileges = false;
            *lines = createSQL(uneditedTableDef(*def, nameCase), nameCase, o);
            return true;
        }
        return false;
    case ObjectKind::Index:
        if (const IndexDef *def = cache.index(s, n)) {
            IndexScriptOptions o;
            o.tablePrefix = prefix;
            o.tablespace = options.storage;
            *lines = createIndexSQL(*def, o, nameCase);
            return true;
        }
        return false;
    case ObjectKind::View:
        if (const ViewDef *def = cache.view(s, n)) {
            ViewScriptOptions o;
            o.prefix = prefix;
            o.columnList = options.viewColumns;
            *lines = viewCreateSQL(*def, o, nameCase);
            return true;
        }
        return false;
    case ObjectKind::Function:
        // Looked up by OID because overloaded functions share schema and name.
        if (const FunctionDef *def = cache.function(oid)) {
            *lines = functionCreateSQL(*def, {prefix, options.privileges}, nameCase);
            return true;
        }
        return false;
    case ObjectKind::Type:
        if (const TypeDef *def = cache.type(s, n)) {
            *lines = typeCreateSQL(*def, {prefix, options.privileges}, nameCase);
            return true;
        }
        return false;
    case ObjectKind::Trigger:
        if (const TriggerDef *def = cache.trigger(s, t, n)) {
            TriggerScriptOptions o;
            o.tablePrefix = objectSchemaPrefix(def->schema, options);
            // 90100 is server 9.1, the first with INSTEAD OF triggers. An unset version of 0
            // counts as older.
            o.serverHasInstead = options.serverVersion >= 90100;
            *lines = createTriggerSQL(*def, o, nameCase);
            return true;
        }
        return false;
    case ObjectKind::Sequence:
        if (const SequenceDef *def = cache.sequence(s, n)) {
            *lines = sequenceCreateSQL(*def, prefix, nameCase);
            return true;
        }
        return false;
    case ObjectKind::Rule:
        if (const RuleDef *def = cache.rule(s, t, n)) {
            // For such a rule the stored action text is the whole script, split at its line
            // breaks, with no CREATE RULE around it.
            if (def->viewSelect) {
                *lines = def->actions.split(QLatin1Char('\n'));
            } else {
                RuleScriptOptions o;
                o.tablePrefix = prefix;
                *lines = createRuleSQL(*def, o, nameCase);
            }
            return true;
        }
        return false;
    // A kind without a script gives the same false as an object the cache does not hold.
    default:
        return false;
    }
}

// `key` is matched against the unquoted catalog name, while `table` goes in as given and must
// already be quoted. An unknown key gives an empty list.
QStringList foreignKeyLaterSQL(const TableDef &def, const QString &key, const QString &table,
                               sqltext::NameCase nameCase)
{
    QStringList s;
    for (const TableConstraint &k : def.constraints) {
        if (k.name != key)
            continue;
        addStatement(s, QStringList{QStringLiteral("ALTER TABLE ") + table,
                                    QStringLiteral("    ADD CONSTRAINT ") + sqltext::quoteCatalogIdent(k.name, nameCase)
                                        + QLatin1Char(' ') + k.definition});
        // Comes after the ALTER TABLE, since the constraint must exist before it can take a
        // comment.
        if (!k.comment.isEmpty())
            addLiteralStatement(s, QStringLiteral("COMMENT ON CONSTRAINT ") + sqltext::quoteCatalogIdent(k.name, nameCase)
                                       + QStringLiteral(" ON ") + table + QStringLiteral(" IS "),
                                k.comment);
    }
    return s;
}

// A CREATE TYPE with no definition only declares the name, which lets the functions mention the
// type. The name is not quoted here.
QStringList shellTypeSQL(const QString &type)
{
    return {QStringLiteral("CREATE TYPE ") + type, QStringLiteral(";")};
}

} // namespace ddl
