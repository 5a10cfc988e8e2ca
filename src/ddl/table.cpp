#include "ddl/table.h"

#include "ddl/catalogpath.h"
#include "ddl/constraint.h"
#include "ddl/ddlscript.h"
#include "ddl/sequence.h"
#include "ddl/view.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "platform/pg/pgquerygroup.h"
#include "ddl/ddlquote.h"
#include "ddl/readgroup.h"
#include "sqltext/sqllex.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>

namespace ddl {

namespace {

QString qi(const QString &name, sqltext::NameCase nameCase)
{
    return sqltext::quoteCatalogIdent(name, nameCase);
}

QString qualified(const QString &schema, const QString &name, sqltext::NameCase nameCase)
{
    return qi(schema, nameCase) + QLatin1Char('.') + qi(name, nameCase);
}

QString granteeText(const QString &grantee, sqltext::NameCase nameCase)
{
    return grantee == QLatin1String("public") ? QStringLiteral("PUBLIC") : qi(grantee, nameCase);
}

// The schema as tableText names the table's ("schema." or nothing), for
// the relations that live in the table's schema by being its own.
QString tableSchemaPrefix(const TableDef &def, sqltext::NameCase nameCase, bool schemaPrefix)
{
    if (def.storage.persistence == QLatin1Char('t') || !schemaPrefix)
        return QString();
    return qi(def.schema, nameCase) + QLatin1Char('.');
}

// The relation kinds the table loader reads as tables.
QString tableKinds()
{
    return QStringLiteral("'r', 't', 'f', 'p'");
}

// "grantee|grantor|KEYWORD|g" items of an exploded access list, queued
// into `group`; `out` is filled when the group has run.
void queueExplodedAcl(ReadGroup &group, const QString &aclExpression, const QString &from, quint32 oid, QStringList *out)
{
    pg::GroupQuery &q = group.add(QStringLiteral("SELECT CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
                                                 "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
                                                 "FROM %1, aclexplode(%2) a WHERE x.oid = :OID")
                                      .arg(from, aclExpression));
    q.paramByName(QStringLiteral("OID")).setAsOid(oid);
    group.then([&q, out] {
        for (q.first(); !q.eof(); q.next())
            *out << q.fields(0).asString() + QLatin1Char('|') + q.fields(1).asString() + QLatin1Char('|')
                        + q.fields(2).asString() + QLatin1Char('|') + (q.fields(3).asBoolean() ? QStringLiteral("g") : QString());
    });
}

// GRANT statements for exploded items, one per grantee, grant option and
// grantor, the privileges in the order the list holds them. A privilege
// given by another role than the owner is given in that role's name again
// (the servers take GRANTED BY only for the current user, so it is SET ROLE
// around the statement); a grantor in `lost` cannot be become, and its
// grants are given in the owner's name.
QStringList grantStatementsFor(const QStringList &items, const QString &objectText, const QString &owner,
    sqltext::NameCase nameCase, const QString &columns = QString(), const QStringList &lost = QStringList())
{
    QStringList out;
    QStringList order;
    QHash<QString, QStringList> privs;
    for (const QString &it : items) {
        const QStringList p = it.split(QLatin1Char('|'));
        if (p.size() < 4)
            continue;
        const QString grantor = owner.isEmpty() || p.at(1) == owner || lost.contains(p.at(1)) ? QString() : p.at(1);
        const QString key = p.at(0) + QLatin1Char('|') + p.at(3) + QLatin1Char('|') + grantor;
        if (!privs.contains(key))
            order << key;
        QStringList &l = privs[key];
        const QString kw = p.at(2) + (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns + QLatin1Char(')'));
        if (!l.contains(kw))
            l << kw;
    }
    for (const QString &key : order) {
        const QString grantee = key.section(QLatin1Char('|'), 0, 0);
        const bool grantable = !key.section(QLatin1Char('|'), 1, 1).isEmpty();
        const QString grantor = key.section(QLatin1Char('|'), 2);
        if (!grantor.isEmpty())
            addStatement(out, setRoleSQL(grantor, nameCase));
        addStatement(out,
            QStringLiteral("GRANT ") + privs.value(key).join(QStringLiteral(", ")) + QStringLiteral(" ON ") + objectText
                + QStringLiteral(" TO ") + granteeText(grantee, nameCase)
                + (grantable ? QStringLiteral(" WITH GRANT OPTION") : QString()));
        if (!grantor.isEmpty())
            addStatement(out, resetRoleSQL());
    }
    return out;
}

// A constraint the rows could break, added after them: a foreign key
// (rows may reference rows written after them, of their own table or
// another's) or one never checked against the rows (NOT VALID).
bool followsRows(const TableConstraint &k)
{
    return !k.validated || k.type == QLatin1Char('f');
}

QString padded(const QString &quotedName)
{
    QString s = quotedName;
    const int w = GetDisplayWidth(s);
    if (w < 31)
        s += QString(31 - w, QLatin1Char(' '));
    return s;
}

// The identity's sequence is named in the column's identity options when
// the server would give it another name (one renamed, or one that found its
// name taken): the grants written with the table name it, so the table the
// script makes must have it under that name. In the table's schema, named
// as the table is (`schemaPrefix`).
QString identitySequenceOption(const TableColumn &c, const QString &table, const QString &schemaPrefix,
    sqltext::NameCase nameCase)
{
    if (c.sequenceName.isEmpty() || c.sequenceName == serialSequenceName(table, c.name))
        return QString();
    return QStringLiteral("SEQUENCE NAME ") + schemaPrefix + qi(c.sequenceName, nameCase);
}

// The column's type, collation, generation, default, identity and NOT NULL
// (in `table`: a NOT NULL constraint named as the server would name it there
// is written plainly; one not validated is added after the rows).
QString columnTail(const TableColumn &c, const QString &table, const QString &schemaPrefix, sqltext::NameCase nameCase)
{
    QString s = c.typeText;
    if (!c.collation.isEmpty())
        s += QStringLiteral(" COLLATE ") + c.collation;
    if (!c.generated.isEmpty())
        s += QStringLiteral(" GENERATED ALWAYS AS (") + c.generated
           + (c.generatedVirtual ? QStringLiteral(") VIRTUAL") : QStringLiteral(") STORED"));
    else if (!c.defaultExpr.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.defaultExpr;
    if (c.identity == QLatin1Char('a'))
        s += QStringLiteral(" GENERATED ALWAYS AS IDENTITY");
    else if (c.identity == QLatin1Char('d'))
        s += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    if (!c.identity.isNull()) {
        QStringList options;
        const QString named = identitySequenceOption(c, table, schemaPrefix, nameCase);
        if (!named.isEmpty())
            options << named;
        if (!c.identityOptions.isEmpty())
            options << c.identityOptions;
        if (!options.isEmpty())
            s += QStringLiteral(" (") + options.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (c.notNull && c.notNullValidated && !c.notNullInherited) {
        if (!c.notNullName.isEmpty() && c.notNullName != defaultNotNullName(table, c.name))
            s += QStringLiteral(" CONSTRAINT ") + qi(c.notNullName, nameCase);
        s += QStringLiteral(" NOT NULL");
        if (c.notNullNoInherit)
            s += QStringLiteral(" NO INHERIT");
    }
    return s;
}

// A column line of CREATE TABLE: the name in a field 31 columns wide, a
// blank, the rest.
QString columnLine(const TableColumn &c, const QString &table, const QString &schemaPrefix, sqltext::NameCase nameCase)
{
    return QStringLiteral("    ") + padded(qi(c.name, nameCase)) + QLatin1Char(' ')
         + columnTail(c, table, schemaPrefix, nameCase);
}

// The ADD COLUMN line: the name in a field 31 wide, a blank only when the
// name fills it.
QString addColumnLine(const TableColumn &c, const QString &table, const QString &schemaPrefix, sqltext::NameCase nameCase)
{
    const QString n = qi(c.name, nameCase);
    return QStringLiteral("    ADD COLUMN ") + padded(n) + (GetDisplayWidth(n) >= 31 ? QStringLiteral(" ") : QString())
         + columnTail(c, table, schemaPrefix, nameCase);
}

} // namespace

namespace {

// Where the column list of a key definition ends ("PRIMARY KEY (a, "b)")"
// INCLUDE (c)"): the first closing bracket outside double quotes; -1 when
// there is none.
int keyListEnd(const QString &definition, int open)
{
    bool inQuotes = false;
    for (int i = open + 1; open >= 0 && i < definition.size(); ++i) {
        if (definition.at(i) == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (definition.at(i) == QLatin1Char(')') && !inQuotes)
            return i;
    }
    return -1;
}

} // namespace

int TableDef::columnIndex(const QString &n) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == n)
            return i;
    return -1;
}

int TableDef::columnByAttnum(int attnum) const
{
    if (attnum <= 0)
        return -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).attnum == attnum)
            return i;
    return -1;
}

const TableConstraint *TableDef::primaryKey() const
{
    for (const TableConstraint &c : constraints)
        if (c.type == QLatin1Char('p'))
            return &c;
    return nullptr;
}

QStringList TableDef::keyColumns() const
{
    QStringList out;
    const TableConstraint *pk = primaryKey();
    if (!pk)
        return out;
    // "PRIMARY KEY (a, "B c")": the names inside the brackets
    // only the first bracket: INCLUDE (...) and WITH (...) may follow
    const int open = pk->definition.indexOf(QLatin1Char('('));
    const int close = keyListEnd(pk->definition, open);
    if (close < 0)
        return out;
    // A quoted name is kept whole, blanks at either end included; blanks
    // outside quotes only separate.
    const QString list = pk->definition.mid(open + 1, close - open - 1);
    QString cur;
    bool quoted = false, started = false;
    for (int i = 0; i < list.size(); ++i) {
        const QChar ch = list.at(i);
        if (ch == QLatin1Char('"')) {
            started = true;
            if (quoted && i + 1 < list.size() && list.at(i + 1) == QLatin1Char('"')) {
                cur += ch;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (ch == QLatin1Char(',') && !quoted) {
            out << cur;
            cur.clear();
            started = false;
        } else if (ch.isSpace() && !quoted) {
            continue;
        } else {
            cur += ch;
            started = true;
        }
    }
    if (started)
        out << cur;
    return out;
}

TableConstraint primaryKeyFor(
    const TableDef &loaded, const QStringList &columns, const QString &table, sqltext::NameCase nameCase)
{
    TableConstraint pk;
    pk.type = QLatin1Char('p');
    const TableConstraint *old = loaded.primaryKey();
    pk.name = old ? old->name : QStringLiteral("PK_") + table;
    pk.indexTablespace = old ? old->indexTablespace : QString();
    pk.comment = old ? old->comment : QString();
    QStringList q;
    for (const QString &n : columns)
        q << qi(n, nameCase);
    pk.definition = QStringLiteral("PRIMARY KEY (") + q.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (old && columns == loaded.keyColumns()) {
        const int close = keyListEnd(old->definition, int(old->definition.indexOf(QLatin1Char('('))));
        const QString tail = close < 0 ? QString() : old->definition.mid(close + 1).trimmed();
        if (!tail.isEmpty())
            pk.definition += QLatin1Char(' ') + tail;
    }
    return pk;
}

QString composeType(const QString &typeName, const QString &length)
{
    QString t = typeName.trimmed();
    const QString l = length.trimmed();
    if (l.isEmpty())
        return t;
    QString array;
    while (t.endsWith(QLatin1String("[]"))) {
        t.chop(2);
        array += QStringLiteral("[]");
    }
    t = t.trimmed();
    // time and timestamp take their precision after the first word, before
    // "with/without time zone" ("timestamp(6) with time zone"); an
    // interval takes it after its fields ("interval hour to second(3)")
    const int space = t.indexOf(QLatin1Char(' '));
    const QString first = (space < 0 ? t : t.left(space)).toLower();
    if (space > 0 && (first == QLatin1String("timestamp") || first == QLatin1String("time")))
        return t.left(space) + QLatin1Char('(') + l + QLatin1Char(')') + t.mid(space) + array;
    return t + QLatin1Char('(') + l + QLatin1Char(')') + array;
}

QString defaultNotNullName(const QString &table, const QString &column)
{
    const QString name = table + QLatin1Char('_') + column + QStringLiteral("_not_null");
    // the server's names hold 63 bytes; a longer one it shortens its own way
    return name.toUtf8().size() <= 63 ? name : QString();
}

QVector<TableConstraint> notValidNotNulls(const TableDef &def, sqltext::NameCase nameCase)
{
    QVector<TableConstraint> out;
    for (const TableColumn &c : def.columns) {
        if (!c.notNull || c.notNullValidated)
            continue;
        TableConstraint k;
        k.name = c.notNullName.isEmpty() ? defaultNotNullName(def.name, c.name) : c.notNullName;
        k.type = QLatin1Char('n');
        k.definition = QStringLiteral("NOT NULL ") + qi(c.name, nameCase)
                     + (c.notNullNoInherit ? QStringLiteral(" NO INHERIT") : QString()) + QStringLiteral(" NOT VALID");
        k.comment = c.notNullComment;
        k.validated = false;
        out << k;
    }
    return out;
}

QString tableText(const TableDef &def, sqltext::NameCase nameCase, bool schemaPrefix)
{
    if (def.storage.persistence == QLatin1Char('t') || !schemaPrefix)
        return qi(def.name, nameCase);
    return qualified(def.schema, def.name, nameCase);
}

QString backupTableName(const QString &table, const QDateTime &now)
{
    return table.left(19) + QLatin1Char('_') + now.toString(QStringLiteral("MMddhhmmss"));
}

namespace {

// The grantors of `items` other than `owner`, each with the schema it
// must be able to use to give its grant again.
void collectGrantors(const QStringList &items, const QString &owner, const QString &schema, QStringList &roles,
                     QStringList &schemas)
{
    for (const QString &it : items) {
        const QString grantor = it.section(QLatin1Char('|'), 1, 1);
        if (grantor.isEmpty() || grantor == owner)
            continue;
        bool known = false;
        for (int i = 0; i < roles.size() && !known; ++i)
            known = roles.at(i) == grantor && schemas.at(i) == schema;
        if (!known) {
            roles << grantor;
            schemas << schema;
        }
    }
}

// Which grantors of the table's, its columns' and its views' grants the
// loading role cannot give a grant in the name of again: it may not SET
// ROLE to them (membership; from 16 on the membership's SET option), or
// they may not use the object's schema any more.
void queueLostGrantors(ReadGroup &group, TableDef &def)
{
    QStringList roles, schemas;
    collectGrantors(def.acl, def.owner, def.schema, roles, schemas);
    for (const TableColumn &c : def.columns) {
        collectGrantors(c.acl, def.owner, def.schema, roles, schemas);
        collectGrantors(c.sequenceAcl, def.owner, def.schema, roles, schemas);
    }
    for (const DependentView &v : def.views) {
        collectGrantors(v.acl, v.owner, v.schema, roles, schemas);
        for (const auto &column : v.columnAcl)
            collectGrantors(column.second, v.owner, v.schema, roles, schemas);
    }
    if (roles.isEmpty())
        return;
    QVector<ObjectRef> pairs;
    for (int i = 0; i < roles.size(); ++i)
        pairs.push_back(ObjectRef{schemas.at(i), roles.at(i)});
    pg::GroupQuery &q = group.add(
        QStringLiteral("SELECT DISTINCT o.r FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:ROLES AS text[])) AS o(s, r) "
                       "WHERE NOT (pg_has_role(o.r, '%1') AND has_schema_privilege(o.r, o.s, 'USAGE')) ORDER BY 1")
            .arg(group.connection().serverVersion() >= 160000 ? QStringLiteral("SET") : QStringLiteral("MEMBER")));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(pairs));
    q.paramByName(QStringLiteral("ROLES")).setAsString(nameArrayLiteral(pairs));
    group.then([&q, &def] {
        for (q.first(); !q.eof(); q.next())
            def.lostGrantors << q.fields(0).asString();
    });
}

// What depends on a found table from outside: views over it (and over
// those), foreign keys of other tables that point at it, and whatever else
// a DROP TABLE would take along. Read for one table at a time: only the
// table window asks for it, for the table it shows. The statements go into
// `group`; those that read more of the views found (their grants, column
// comments, defaults and triggers) go into `next`.
void queueDependents(ReadGroup &group, ReadGroup &next, const ObjectRef &table,
    const std::function<TableDef *()> &found, sqltext::NameCase nameCase)
{
    // the table, as each statement finds it by its name
    const QString self = QStringLiteral("(SELECT c.oid FROM %1)").arg(namedRelationsFrom(tableKinds()));
    const QVector<ObjectRef> named{table};
    // views over the table (and views over those), in creation order
    pg::GroupQuery &q = group.add(QStringLiteral(
        "WITH RECURSIVE v(oid, depth) AS ("
        "  SELECT DISTINCT r.ev_class, 1 FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid "
        "  WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass "
        "  AND d.refobjid = %1 AND r.ev_class <> %1 "
        "  UNION "
        "  SELECT r.ev_class, v.depth + 1 FROM v JOIN pg_depend d ON d.refobjid = v.oid "
        "  AND d.refclassid = 'pg_class'::regclass AND d.classid = 'pg_rewrite'::regclass "
        "  JOIN pg_rewrite r ON r.oid = d.objid AND r.ev_class <> v.oid WHERE v.depth < 50) "
        "SELECT n.nspname, c.relname, c.relkind::text, pg_get_viewdef(c.oid), "
        "array_to_string(c.reloptions, ','), pg_get_userbyid(c.relowner), obj_description(c.oid, 'pg_class'), "
        "c.relacl IS NULL, c.oid, vd.depth "
        // (each view at its deepest; grouped before the join, as a GROUP BY
        // of pg_class's oid stands for its other columns only from 14 on)
        "FROM (SELECT oid, max(depth) AS depth FROM v GROUP BY oid) AS vd JOIN pg_class c ON c.oid = vd.oid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "ORDER BY vd.depth, c.oid").arg(self));
    bindNames(q, named);
    group.then([&q, &next, found, nameCase] {
        TableDef *at = found();
        if (!at)
            return;
        TableDef &def = *at;
        QVector<quint32> viewOids;
        for (q.first(); !q.eof(); q.next()) {
            const QString kind = q.fields(2).asString();
            const QString described = qualified(q.fields(0).asString(), q.fields(1).asString(), nameCase);
            // a materialized view, or a table with a rule that reads the
            // table or a view over it: nothing here makes those again
            if (kind != QLatin1String("v")) {
                def.blockers << (kind == QLatin1String("m") ? QStringLiteral("MATERIALIZED VIEW ") : QStringLiteral("TABLE "))
                                    + described;
                continue;
            }
            DependentView v;
            v.schema = q.fields(0).asString();
            v.name = q.fields(1).asString();
            v.definition = q.fields(3).asString().trimmed();
            if (v.definition.endsWith(QLatin1Char(';')))
                v.definition.chop(1);
            const QString opts = q.fields(4).asString();
            if (!opts.isEmpty())
                v.options = opts.split(QLatin1Char(','));
            v.owner = q.fields(5).asString();
            v.comment = q.fields(6).asString();
            v.aclDefault = q.fields(7).asBoolean();
            viewOids << q.fields(8).asOid();
            def.views << v;
        }
        for (int i = 0; i < def.views.size(); ++i)
            if (!def.views.at(i).aclDefault)
                queueExplodedAcl(next, QStringLiteral("x.relacl"), QStringLiteral("pg_class x"), viewOids.at(i), &def.views[i].acl);
        if (viewOids.isEmpty())
            return;
        const QString oidList = oidArrayLiteral(viewOids);
        // the views' column privileges, column by column
        pg::GroupQuery &ca = next.add(QStringLiteral(
            "SELECT x.attrelid, x.attname, CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
            "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
            "FROM pg_attribute x, aclexplode(x.attacl) WITH ORDINALITY a "
            "WHERE x.attrelid = ANY (CAST(:OIDS AS oid[])) AND x.attnum > 0 AND NOT x.attisdropped "
            "ORDER BY x.attrelid, x.attnum, a.ordinality"));
        ca.paramByName(QStringLiteral("OIDS")).setAsString(oidList);
        next.then([&ca, &def, viewOids] {
            for (ca.first(); !ca.eof(); ca.next()) {
                const int i = int(viewOids.indexOf(ca.fields(0).asOid()));
                if (i < 0)
                    continue;
                auto &columns = def.views[i].columnAcl;
                const QString column = ca.fields(1).asString();
                if (columns.isEmpty() || columns.constLast().first != column)
                    columns.push_back({column, QStringList()});
                columns.last().second << ca.fields(2).asString() + QLatin1Char('|') + ca.fields(3).asString() + QLatin1Char('|')
                                             + ca.fields(4).asString() + QLatin1Char('|')
                                             + (ca.fields(5).asBoolean() ? QStringLiteral("g") : QString());
            }
        });
        // what else hangs on the views and would go with DROP VIEW, or stop
        // it: a function taking a view's row, a rule or policy elsewhere
        // reading a view... Their own rules, triggers and defaults, and the
        // views over them, are made again with them.
        pg::GroupQuery &vb = next.add(QStringLiteral(
            "SELECT DISTINCT pg_describe_object(d.classid, d.objid, d.objsubid) FROM pg_depend d "
            "WHERE ((d.refclassid = 'pg_class'::regclass AND d.refobjid = ANY (CAST(:OIDS AS oid[]))) "
            "    OR (d.refclassid = 'pg_type'::regclass AND d.refobjid IN ("
            "        SELECT reltype FROM pg_class WHERE oid = ANY (CAST(:OIDS AS oid[]))))) "
            "AND d.deptype IN ('n', 'a') "
            "AND NOT (d.classid = 'pg_rewrite'::regclass AND d.objid IN ("
            "    SELECT r.oid FROM pg_rewrite r WHERE r.ev_class = ANY (CAST(:OIDS AS oid[])))) "
            "AND NOT (d.classid = 'pg_trigger'::regclass AND d.objid IN ("
            "    SELECT t.oid FROM pg_trigger t WHERE t.tgrelid = ANY (CAST(:OIDS AS oid[])))) "
            "AND NOT (d.classid = 'pg_attrdef'::regclass AND d.objid IN ("
            "    SELECT ad.oid FROM pg_attrdef ad WHERE ad.adrelid = ANY (CAST(:OIDS AS oid[])))) "
            "AND NOT (d.classid = 'pg_type'::regclass AND d.objid IN ("
            "    SELECT t.oid FROM pg_type t WHERE t.typrelid = ANY (CAST(:OIDS AS oid[])) "
            "    UNION SELECT t.typarray FROM pg_type t WHERE t.typrelid = ANY (CAST(:OIDS AS oid[])))) "
            "AND NOT (d.classid = 'pg_rewrite'::regclass AND d.objid IN ("
            "    SELECT r.oid FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
            "    WHERE c.relkind = 'm' AND r.rulename = '_RETURN')) "
            "ORDER BY 1"));
        vb.paramByName(QStringLiteral("OIDS")).setAsString(oidList);
        next.then([&vb, &def] {
            for (vb.first(); !vb.eof(); vb.next())
                if (!def.blockers.contains(vb.fields(0).asString()))
                    def.blockers << vb.fields(0).asString();
        });
        // the views' column comments, column defaults, triggers and their
        // comments, as statements (names and texts quoted by the server)
        for (int i = 0; i < def.views.size(); ++i) {
            pg::GroupQuery &e = next.add(QStringLiteral(
                "SELECT 1 AS grp, to_char(a.attnum, 'FM00000') AS k, 0 AS sub, "
                "'COMMENT ON COLUMN ' || CAST(c.oid AS regclass)::text || '.' || quote_ident(a.attname) "
                "|| ' IS ' || quote_literal(d.description) AS stmt "
                "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                "JOIN pg_description d ON d.objoid = c.oid AND d.classoid = 'pg_class'::regclass AND d.objsubid = a.attnum "
                "WHERE c.oid = :OID "
                "UNION ALL "
                "SELECT 2, to_char(a.attnum, 'FM00000'), 0, 'ALTER VIEW ' || CAST(c.oid AS regclass)::text "
                "|| ' ALTER COLUMN ' || quote_ident(a.attname) || ' SET DEFAULT ' || pg_get_expr(ad.adbin, ad.adrelid) "
                "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                "JOIN pg_attrdef ad ON ad.adrelid = c.oid AND ad.adnum = a.attnum "
                "WHERE c.oid = :OID "
                "UNION ALL "
                "SELECT 3, t.tgname, 0, pg_get_triggerdef(t.oid) "
                "FROM pg_trigger t WHERE t.tgrelid = :OID AND NOT t.tgisinternal "
                "UNION ALL "
                "SELECT 3, t.tgname, 1, 'ALTER TABLE ' || CAST(t.tgrelid AS regclass)::text || ' DISABLE TRIGGER ' "
                "|| quote_ident(t.tgname) "
                "FROM pg_trigger t WHERE t.tgrelid = :OID AND NOT t.tgisinternal AND t.tgenabled = 'D' "
                "UNION ALL "
                "SELECT 3, t.tgname, 2, 'COMMENT ON TRIGGER ' || quote_ident(t.tgname) || ' ON ' "
                "|| CAST(t.tgrelid AS regclass)::text || ' IS ' || quote_literal(d.description) "
                "FROM pg_trigger t JOIN pg_description d ON d.objoid = t.oid AND d.classoid = 'pg_trigger'::regclass "
                "WHERE t.tgrelid = :OID AND NOT t.tgisinternal "
                "UNION ALL "
                "SELECT 4, r.rulename, 0, pg_get_ruledef(r.oid) "
                "FROM pg_rewrite r WHERE r.ev_class = :OID AND r.rulename <> '_RETURN' "
                "UNION ALL "
                "SELECT 4, r.rulename, 1, 'COMMENT ON RULE ' || quote_ident(r.rulename) || ' ON ' "
                "|| CAST(r.ev_class AS regclass)::text || ' IS ' || quote_literal(d.description) "
                "FROM pg_rewrite r JOIN pg_description d ON d.objoid = r.oid AND d.classoid = 'pg_rewrite'::regclass "
                "WHERE r.ev_class = :OID AND r.rulename <> '_RETURN' "
                "ORDER BY 1, 2, 3"));
            e.paramByName(QStringLiteral("OID")).setAsOid(viewOids.at(i));
            QStringList *extras = &def.views[i].extras;
            next.then([&e, extras] {
                for (e.first(); !e.eof(); e.next()) {
                    // a rule's text ends with its own ";"
                    QString stmt = e.fields(3).asString().trimmed();
                    if (stmt.endsWith(QLatin1Char(';')))
                        stmt.chop(1);
                    *extras << stmt;
                }
            });
        }
    });

    pg::GroupQuery &in = group.add(QStringLiteral(
        "SELECT n.nspname, c.relname, k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k "
        "JOIN pg_class c ON c.oid = k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE k.contype = 'f' AND k.confrelid = %1 AND k.conrelid <> %1 AND k.conislocal "
        "ORDER BY n.nspname, c.relname, k.conname").arg(self));
    bindNames(in, named);
    group.then([&in, found] {
        TableDef *def = found();
        if (!def)
            return;
        for (in.first(); !in.eof(); in.next())
            def->incomingKeys.push_back({in.fields(0).asString(), in.fields(1).asString(), in.fields(2).asString(),
                                         in.fields(3).asString()});
    });

    // anything else that would go with the table: objects over its row
    // type, views' own triggers and rules, publications, extensions...
    pg::GroupQuery &b = group.add(QStringLiteral(
        "SELECT DISTINCT pg_describe_object(d.classid, d.objid, d.objsubid) FROM pg_depend d "
        "WHERE ((d.refclassid = 'pg_class'::regclass AND d.refobjid = %1) "
        "    OR (d.refclassid = 'pg_type'::regclass AND d.refobjid = (SELECT reltype FROM pg_class WHERE oid = %1))) "
        "AND d.deptype IN ('n', 'a') "
        "AND NOT (d.classid = 'pg_class'::regclass AND d.objid IN ("
        "    SELECT indexrelid FROM pg_index WHERE indrelid = %1 "
        "    UNION SELECT c.oid FROM pg_class c WHERE c.oid = (SELECT reltoastrelid FROM pg_class WHERE oid = %1))) "
        "AND NOT (d.classid = 'pg_type'::regclass AND d.objid = (SELECT reltype FROM pg_class WHERE oid = %1)) "
        "AND NOT (d.classid = 'pg_type'::regclass AND d.objid IN (SELECT typarray FROM pg_type WHERE typrelid = %1)) "
        "AND NOT (d.classid = 'pg_constraint'::regclass AND d.objid IN ("
        "    SELECT oid FROM pg_constraint WHERE conrelid = %1 OR (contype = 'f' AND confrelid = %1))) "
        "AND NOT (d.classid = 'pg_trigger'::regclass AND d.objid IN (SELECT oid FROM pg_trigger WHERE tgrelid = %1)) "
        "AND NOT (d.classid = 'pg_rewrite'::regclass AND d.objid IN ("
        "    SELECT r.oid FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
        "    WHERE r.ev_class = %1 OR (c.relkind IN ('v', 'm') AND r.rulename = '_RETURN'))) "
        // (the table's own columns: before 15 a stored generated column
        // depends on the columns it is computed from, and goes with them)
        "AND NOT (d.classid = 'pg_class'::regclass AND d.objid = %1) "
        "AND NOT (d.classid = 'pg_policy'::regclass) "
        "AND NOT (d.classid = 'pg_attrdef'::regclass) "
        "AND NOT (d.classid = 'pg_class'::regclass AND d.objsubid = 0 AND d.objid IN ("
        "    SELECT c.oid FROM pg_class c WHERE c.relkind = 'S')) "
        "ORDER BY 1").arg(self));
    bindNames(b, named);
    group.then([&b, found, nameCase] {
        TableDef *def = found();
        if (!def)
            return;
        for (b.first(); !b.eof(); b.next())
            def->blockers << b.fields(0).asString();
        // a foreign table's server and options are not read here
        if (def->relkind == QLatin1Char('f'))
            def->blockers << QStringLiteral("foreign table ") + qualified(def->schema, def->name, nameCase);
    });
}

} // namespace

TableDef loadTableDef(pg::Connection &conn, const QString &schema, const QString &name, sqltext::NameCase nameCase)
{
    return loadTableDefs(conn, {ObjectRef{schema, name}}, nameCase, true).value(0);
}

QVector<TableDef> loadTableDefs(pg::Connection &conn, const QVector<ObjectRef> &tables, sqltext::NameCase nameCase,
                                bool dependents, bool indexes)
{
    QVector<TableDef> out(tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        out[i].schema = tables.at(i).schema;
        out[i].name = tables.at(i).name;
    }
    if (tables.isEmpty())
        return out;

    // Every property is one statement over all the tables; rows come back
    // grouped by table and are put in place through the table's oid. A
    // table asked twice is filled once and copied. Each statement finds the
    // tables (or their indexes) by the tables' names itself, so they all go
    // out together, in one exchange; only what needs their answers (more
    // about views over a table, grantors that cannot be become) follows,
    // and only when there is any.
    QHash<quint32, int> at;
    QVector<quint32> oids;
    // A table opened alone is found by name in every statement, so that all
    // the statements go out at once; more are looked up once first, by the
    // first statement.
    const bool byName = tables.size() <= kFoundByNameAtOnce;
    const QString kinds = tableKinds();
    const QString asked = byName ? namedRelationOids(kinds) : QStringLiteral("CAST(:OIDS AS oid[])");
    // The indexes that no constraint stands behind: found through the
    // tables' own rows of pg_index and pg_constraint (both indexed by the
    // table), never by a pass over all constraints. A partition's index
    // made by its parent's index belongs to the parent. When the tables are
    // looked up first, the lookup finds them too, and the later statements
    // take them as a list.
    const auto plainIndexesOf = [indexes](const QString &tablesExpr) {
        if (!indexes)
            return QStringLiteral("CAST('{}' AS oid[])");
        return QStringLiteral(
            "ARRAY(SELECT i.indexrelid FROM pg_index i WHERE i.indrelid = ANY (%1) "
            "AND i.indexrelid <> ALL (ARRAY(SELECT k.conindid FROM pg_constraint k "
            "  WHERE k.conrelid = ANY (%1) AND k.contype IN ('p', 'u', 'x'))) "
            "AND NOT EXISTS (SELECT 1 FROM pg_inherits h WHERE h.inhrelid = i.indexrelid))").arg(tablesExpr);
    };
    const QString plainIndexes = byName ? plainIndexesOf(asked) : QStringLiteral("CAST(:INDEXES AS oid[])");
    QVector<quint32> plainOids;
    ReadGroup group(conn);
    auto bindAsked = [&](pg::GroupQuery &q) {
        if (byName) {
            bindNames(q, tables);
            return;
        }
        if (q.sql().contains(QLatin1String(":OIDS")))
            q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(oids));
        if (q.sql().contains(QLatin1String(":INDEXES")))
            q.paramByName(QStringLiteral("INDEXES")).setAsString(oidArrayLiteral(plainOids));
    };
    auto add = [&](const QString &sql) -> pg::GroupQuery & {
        pg::GroupQuery &q = group.add(sql);
        bindAsked(q);
        return q;
    };
    auto target = [&](quint32 oid) -> TableDef * {
        const auto it = at.constFind(oid);
        return it == at.constEnd() ? nullptr : &out[*it];
    };
    // Hands each row of `q` to `row` with the table it belongs to (the
    // row's first field), once the group has run.
    auto forEachTable = [&](pg::GroupQuery &q, const std::function<void(TableDef *)> &row) {
        group.then([&q, row, target] {
            for (q.first(); !q.eof(); q.next())
                if (TableDef *def = target(q.fields(0).asOid()))
                    row(def);
        });
    };
    auto aclItem = [](const pg::GroupQuery &q, int from) {
        return q.fields(from).asString() + QLatin1Char('|') + q.fields(from + 1).asString() + QLatin1Char('|')
             + q.fields(from + 2).asString() + QLatin1Char('|') + (q.fields(from + 3).asBoolean() ? QStringLiteral("g") : QString());
    };

    pg::GroupQuery &q = group.add(QStringLiteral(
        "SELECT o.ord, c.oid, c.relkind::text, pg_get_userbyid(c.relowner), current_user::text, "
        "%3, "
        "CASE WHEN c.relkind = 'p' THEN pg_get_partkeydef(c.oid) END, "
        "c.relrowsecurity, c.relforcerowsecurity, c.relacl IS NULL, "
        "CASE WHEN c.relispartition THEN (SELECT quote_ident(pn.nspname) || '.' || quote_ident(p.relname) "
        "  FROM pg_inherits i JOIN pg_class p ON p.oid = i.inhparent JOIN pg_namespace pn ON pn.oid = p.relnamespace "
        "  WHERE i.inhrelid = c.oid) END, "
        "CASE WHEN c.relispartition THEN pg_get_expr(c.relpartbound, c.oid) END, "
        "CASE WHEN c.reloftype <> 0 THEN c.reloftype::regtype::text END, "
        "c.relreplident::text, "
        "(SELECT ic.relname FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid "
        "  WHERE x.indrelid = c.oid AND x.indisreplident), "
        "(SELECT ic.relname FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid "
        "  WHERE x.indrelid = c.oid AND x.indisclustered), "
        "c.relispartition AND ARRAY(SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 "
        "  AND NOT a.attisdropped ORDER BY a.attnum) IS DISTINCT FROM ARRAY(SELECT a.attname FROM pg_inherits i "
        "  JOIN pg_attribute a ON a.attrelid = i.inhparent AND a.attnum > 0 AND NOT a.attisdropped "
        "  WHERE i.inhrelid = c.oid ORDER BY a.attnum), "
        "%2 "
        "FROM %1"
        "ORDER BY o.ord").arg(namedRelationsFrom(kinds), byName ? QStringLiteral("NULL") : plainIndexesOf(QStringLiteral("ARRAY[c.oid]")),
                              commentOf(QStringLiteral("c.oid"), "pg_class")));
    bindNames(q, tables);
    group.then([&] {
        for (q.first(); !q.eof(); q.next()) {
            const qint64 ord = q.fields(0).asLargeInt() - 1;
            if (ord < 0 || ord >= out.size())
                continue;
            TableDef &def = out[int(ord)];
            def.found = true;
            def.oid = q.fields(1).asOid();
            if (at.contains(def.oid))
                continue;
            at.insert(def.oid, int(ord));
            oids << def.oid;
            def.relkind = q.fields(2).asString().front();
            def.owner = q.fields(3).asString();
            def.currentUser = q.fields(4).asString();
            def.comment = q.fields(5).asString();
            def.partitionKey = q.fields(6).asString();
            def.rowSecurity = q.fields(7).asBoolean();
            def.forceRowSecurity = q.fields(8).asBoolean();
            def.aclDefault = q.fields(9).asBoolean();
            def.partitionOf = q.fields(10).asString();
            def.partitionBound = q.fields(11).asString();
            def.ofType = q.fields(12).asString();
            const QString replica = q.fields(13).asString();
            def.replicaIdentity = replica.isEmpty() ? QLatin1Char('d') : replica.front();
            def.replicaIndex = q.fields(14).asString();
            def.clusterIndex = q.fields(15).asString();
            def.partitionColumnOrder = q.fields(16).asBoolean();
            if (!byName)
                for (const QString &ix : q.fields(17).asString().mid(1).chopped(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    plainOids << ix.toUInt();
        }
    });

    if (!byName) {
        group.run();
        if (oids.isEmpty())
            return out;
    }

    // access lists, each in the order the list holds its items (a table
    // with the default list has none to explode)
    pg::GroupQuery &acl = add(QStringLiteral(
        "SELECT x.oid, CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
        "FROM pg_class x, aclexplode(x.relacl) WITH ORDINALITY a "
        "WHERE x.oid = ANY (%1) ORDER BY x.oid, a.ordinality").arg(asked));
    forEachTable(acl, [&](TableDef *def) { def->acl << aclItem(acl, 1); });

    // the storage of the tables and of their indexes (below), in one statement
    QHash<quint32, StorageDef> storage;
    bindAsked(queueStorageDefs(group, asked + QStringLiteral(" || ") + plainIndexes, &storage, nameCase));
    group.then([&] {
        for (const quint32 oid : std::as_const(oids))
            target(oid)->storage = storage.value(oid);
    });

    // columns: defaults through pg_get_expr; identity and generated columns
    // read as such (a generation expression is not a default)
    pg::GroupQuery &cols = add(QStringLiteral(
        "SELECT a.attrelid, a.attnum, a.attname, format_type(a.atttypid, NULL), format_type(a.atttypid, a.atttypmod), "
        "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), a.attidentity::text, %4, "
        "%3, "
        "CASE WHEN a.attcollation <> t.typcollation AND a.attcollation <> 0 THEN "
        "  (SELECT quote_ident(cn.nspname) || '.' || quote_ident(co.collname) FROM pg_collation co "
        "   JOIN pg_namespace cn ON cn.oid = co.collnamespace WHERE co.oid = a.attcollation) END, "
        "CASE WHEN ds.seq IS NOT NULL THEN ds.seq || '|' || ds.deptype::text || '|' || format_type(ds.seqtypid, NULL) END, "
        "a.attacl IS NOT NULL, a.attislocal, a.attstattarget, "
        "CASE WHEN a.attstorage <> t.typstorage THEN a.attstorage::text END, %1, "
        "CASE WHEN ds.seq IS NOT NULL THEN concat_ws(' ', "
        "   CASE WHEN ds.seqstart <> CASE WHEN ds.seqincrement > 0 THEN ds.seqmin ELSE ds.seqmax END "
        "     THEN 'START WITH ' || ds.seqstart END, "
        "   CASE WHEN ds.seqincrement <> 1 THEN 'INCREMENT BY ' || ds.seqincrement END, "
        "   CASE WHEN ds.seqmin <> CASE WHEN ds.seqincrement > 0 THEN 1 ELSE ds.low END "
        "     THEN 'MINVALUE ' || ds.seqmin END, "
        "   CASE WHEN ds.seqmax <> CASE WHEN ds.seqincrement > 0 THEN ds.high ELSE -1 END "
        "     THEN 'MAXVALUE ' || ds.seqmax END, "
        "   CASE WHEN ds.seqcache <> 1 THEN 'CACHE ' || ds.seqcache END, "
        "   CASE WHEN ds.seqcycle THEN 'CYCLE' END) END, "
        "ds.seqname, ds.seqacldefault "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        // (the defaults taken by the tables' own rows of pg_attrdef's index)
        "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum AND d.adrelid = ANY (%2) "
        // the sequence a column owns (serial) or is made of (identity), read
        // once for all the tables through pg_depend's index on what is
        // depended on; an identity's own sequence comes first
        "LEFT JOIN (SELECT DISTINCT ON (dp.refobjid, dp.refobjsubid) dp.refobjid, dp.refobjsubid, dp.deptype, "
        "   quote_ident(sn.nspname) || '.' || quote_ident(s.relname) AS seq, s.relname AS seqname, "
        "   s.relacl IS NULL AS seqacldefault, sq.seqtypid, sq.seqstart, "
        "   sq.seqincrement, sq.seqmin, sq.seqmax, sq.seqcache, sq.seqcycle, "
        "   CASE sq.seqtypid WHEN 'int2'::regtype THEN 32767 WHEN 'int4'::regtype THEN 2147483647 "
        "     ELSE 9223372036854775807 END AS high, "
        "   CASE sq.seqtypid WHEN 'int2'::regtype THEN -32768 WHEN 'int4'::regtype THEN -2147483648 "
        "     ELSE -9223372036854775808 END AS low "
        "   FROM pg_depend dp JOIN pg_sequence sq ON sq.seqrelid = dp.objid "
        "   JOIN pg_class s ON s.oid = dp.objid AND s.relkind = 'S' JOIN pg_namespace sn ON sn.oid = s.relnamespace "
        "   WHERE dp.refclassid = 'pg_class'::regclass AND dp.refobjid = ANY (%2) AND dp.refobjsubid > 0 "
        "   AND dp.classid = 'pg_class'::regclass AND dp.deptype IN ('a', 'i') "
        "   ORDER BY dp.refobjid, dp.refobjsubid, dp.deptype DESC) ds "
        "  ON ds.refobjid = a.attrelid AND ds.refobjsubid = a.attnum "
        "WHERE a.attrelid = ANY (%2) AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attrelid, a.attnum")
                 .arg(conn.serverVersion() >= 140000 ? QStringLiteral("a.attcompression::text") : QStringLiteral("''"), asked,
                      commentOf(QStringLiteral("a.attrelid"), "pg_class", QStringLiteral("a.attnum")),
                      // (generated columns from 12 on)
                      conn.serverVersion() >= 120000 ? QStringLiteral("a.attgenerated::text") : QStringLiteral("''")));
    forEachTable(cols, [&q = cols](TableDef *def) {
        TableColumn c;
        c.attnum = q.fields(1).asInteger();
        c.name = q.fields(2).asString();
        c.typeName = q.fields(3).asString();
        c.typeText = q.fields(4).asString();
        // the modifier: what the full type adds in brackets
        if (c.typeText != c.typeName) {
            const int open = c.typeText.indexOf(QLatin1Char('('));
            const int close = c.typeText.indexOf(QLatin1Char(')'), open);
            if (open >= 0 && close > open)
                c.length = c.typeText.mid(open + 1, close - open - 1).remove(QLatin1Char(' '));
            // an interval's fields belong to its type ("interval hour to
            // minute"), not to its modifier: kept, they survive a change
            // of the precision
            if (c.typeName.startsWith(QLatin1String("interval"))) {
                QString fields = c.typeText;
                if (open >= 0 && close > open)
                    fields.remove(open, close - open + 1);
                c.typeName = fields.simplified().replace(QStringLiteral(" []"), QStringLiteral("[]"));
            }
        }
        c.notNull = q.fields(5).asBoolean();
        const QString gen = q.fields(8).asString();
        if (gen == QLatin1String("s") || gen == QLatin1String("v")) {
            c.generated = q.fields(6).asString();
            c.generatedVirtual = gen == QLatin1String("v");
        } else
            c.defaultExpr = q.fields(6).asString();
        const QString ident = q.fields(7).asString();
        if (!ident.isEmpty())
            c.identity = ident.front();
        c.comment = q.fields(9).asString();
        c.collation = q.fields(10).asString();
        const QStringList seq = q.fields(11).asString().split(QLatin1Char('|'));
        if (seq.size() == 3) {
            if (c.identity.isNull()) {
                c.ownedSequence = seq.at(0);
                c.sequenceType = seq.at(2);
            } else {
                c.identitySequence = seq.at(0);
            }
            c.sequenceName = q.fields(18).asString();
            c.sequenceAclDefault = q.fields(19).isNull() || q.fields(19).asBoolean();
        }
        c.local = q.fields(13).asBoolean();
        c.statistics = q.fields(14).isNull() ? -1 : q.fields(14).asInteger();
        static const QHash<QString, QString> storageWords = {
            {QStringLiteral("p"), QStringLiteral("PLAIN")}, {QStringLiteral("e"), QStringLiteral("EXTERNAL")},
            {QStringLiteral("m"), QStringLiteral("MAIN")}, {QStringLiteral("x"), QStringLiteral("EXTENDED")}};
        c.storage = storageWords.value(q.fields(15).asString());
        const QString compression = q.fields(16).asString();
        c.compression = compression == QLatin1String("p") ? QStringLiteral("pglz")
                      : compression == QLatin1String("l") ? QStringLiteral("lz4")
                                                          : QString();
        // (the options of an identity's sequence, or of the serial's it owns)
        if (!c.identity.isNull())
            c.identityOptions = q.fields(17).asString();
        else if (!c.ownedSequence.isEmpty())
            c.sequenceOptions = q.fields(17).asString();
        def->columns << c;
    });

    // the columns' access lists (a column without grants has none to explode)
    pg::GroupQuery &colAcl = add(QStringLiteral(
        "SELECT x.attrelid, x.attnum, CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable "
        "FROM pg_attribute x, aclexplode(x.attacl) WITH ORDINALITY a "
        "WHERE x.attrelid = ANY (%1) AND x.attnum > 0 AND NOT x.attisdropped "
        "ORDER BY x.attrelid, x.attnum, a.ordinality").arg(asked));
    forEachTable(colAcl, [&](TableDef *def) {
        const int c = def->columnByAttnum(colAcl.fields(1).asInteger());
        if (c >= 0)
            def->columns[c].acl << aclItem(colAcl, 2);
    });

    // the access lists of the columns' own sequences (identity and serial),
    // found as the column query finds them; a column that owns more than
    // one takes the list of the one that query kept, named as it names it
    pg::GroupQuery &seqAcl = add(QStringLiteral(
        "SELECT dp.refobjid, dp.refobjsubid, CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END, "
        "pg_get_userbyid(a.grantor), a.privilege_type, a.is_grantable, "
        "quote_ident(sn.nspname) || '.' || quote_ident(s.relname) "
        "FROM pg_depend dp JOIN pg_class s ON s.oid = dp.objid AND s.relkind = 'S' "
        "JOIN pg_namespace sn ON sn.oid = s.relnamespace, "
        "aclexplode(s.relacl) WITH ORDINALITY a "
        "WHERE dp.refclassid = 'pg_class'::regclass AND dp.refobjid = ANY (%1) AND dp.refobjsubid > 0 "
        "AND dp.classid = 'pg_class'::regclass AND dp.deptype IN ('a', 'i') "
        "ORDER BY dp.refobjid, dp.refobjsubid, a.ordinality").arg(asked));
    forEachTable(seqAcl, [&](TableDef *def) {
        const int c = def->columnByAttnum(seqAcl.fields(1).asInteger());
        if (c < 0 || def->columns.at(c).sequenceName.isEmpty())
            return;
        const TableColumn &column = def->columns.at(c);
        const QString kept = column.identity.isNull() ? column.ownedSequence : column.identitySequence;
        if (seqAcl.fields(6).asString() == kept)
            def->columns[c].sequenceAcl << aclItem(seqAcl, 2);
    });

    // the columns' options (n_distinct), where a column has any
    pg::GroupQuery &colOpt = add(QStringLiteral(
        "SELECT a.attrelid, a.attnum, array_to_string(a.attoptions, chr(1)) FROM pg_attribute a "
        "WHERE a.attrelid = ANY (%1) AND a.attnum > 0 AND NOT a.attisdropped AND a.attoptions IS NOT NULL "
        "ORDER BY a.attrelid, a.attnum").arg(asked));
    forEachTable(colOpt, [&](TableDef *def) {
        const int c = def->columnByAttnum(colOpt.fields(1).asInteger());
        if (c >= 0)
            def->columns[c].options = colOpt.fields(2).asString().split(QChar(1));
    });

    // NOT NULL kept as a constraint (from 18): its name, whether it was
    // validated, NO INHERIT and its comment go with the column. One only
    // inherited comes with its parent.
    if (conn.serverVersion() >= 180000) {
        pg::GroupQuery &nn = add(QStringLiteral(
            "SELECT k.conrelid, k.conkey[1], k.conname, k.convalidated, k.connoinherit, %2, k.conislocal "
            "FROM pg_constraint k WHERE k.conrelid = ANY (%1) AND k.contype = 'n' "
            "ORDER BY k.conrelid, k.conkey[1]").arg(asked, commentOf(QStringLiteral("k.oid"), "pg_constraint")));
        forEachTable(nn, [&q = nn](TableDef *def) {
            const int c = def->columnByAttnum(q.fields(1).asInteger());
            if (c < 0)
                return;
            TableColumn &col = def->columns[c];
            if (!q.fields(6).asBoolean()) {
                col.notNullInherited = true;
                return;
            }
            col.notNullName = q.fields(2).asString();
            col.notNullValidated = q.fields(3).asBoolean();
            col.notNullNoInherit = q.fields(4).asBoolean();
            col.notNullComment = q.fields(5).asString();
        });
    }

    // constraints of the table itself (inherited ones come with the parent;
    // a constraint trigger is a trigger, read with the triggers; a NOT NULL
    // the server keeps as a constraint, from 18 on, is the column's NOT NULL)
    pg::GroupQuery &cons = add(QStringLiteral(
        "SELECT c.conrelid, c.conname, c.contype::text, pg_get_constraintdef(c.oid), "
        "COALESCE((SELECT s.spcname FROM pg_class i JOIN pg_tablespace s ON s.oid = i.reltablespace "
        "          WHERE i.oid = c.conindid AND c.contype IN ('p', 'u', 'x')), ''), "
        "%3, c.convalidated, c.contype = 'f' AND c.confrelid = c.conrelid "
        "FROM pg_constraint c WHERE c.conrelid = ANY (%2) AND c.conislocal AND c.contype NOT IN ('t', 'n') %1"
        "ORDER BY c.conrelid, c.contype <> 'p', c.conname")
                 .arg(conn.serverVersion() >= 110000 ? QStringLiteral("AND c.conparentid = 0 ") : QString(), asked,
                      commentOf(QStringLiteral("c.oid"), "pg_constraint")));
    forEachTable(cons, [&q = cons](TableDef *def) {
        def->constraints.push_back({q.fields(1).asString(), q.fields(2).asString().front(), q.fields(3).asString(),
                                    q.fields(4).asString(), q.fields(5).asString(), q.fields(6).asBoolean(),
                                    q.fields(7).asBoolean()});
    });

    // indexes that no constraint stands behind, by table; what they are is
    // the index reader's (below), which asks the server for each once
    // (held here: the statements' rows are put in place when the group has run)
    IndexDefsByName indexDefs;
    if (indexes) {
        pg::GroupQuery &idx = add(QStringLiteral(
            "SELECT i.indrelid, n.nspname, c.relname, i.indisunique "
            "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE i.indexrelid = ANY (%1) "
            "ORDER BY i.indrelid, c.relname").arg(plainIndexes));
        forEachTable(idx, [&q = idx](TableDef *def) {
            TableIndex ix;
            ix.schema = q.fields(1).asString();
            ix.name = q.fields(2).asString();
            ix.unique = q.fields(3).asBoolean();
            def->indexes << ix;
        });
        queueIndexDefs(group, plainIndexes, bindAsked, &indexDefs, &storage);
        group.then([&] {
            for (const quint32 oid : std::as_const(oids))
                for (TableIndex &ix : target(oid)->indexes) {
                    ix.def = indexDefs.value({ix.schema, ix.name});
                    ix.definition = ix.def.definition;
                    ix.columns = ix.def.columnList;
                    ix.tablespace = ix.def.tablespace;
                    ix.comment = ix.def.comment;
                    ix.def.schema = ix.schema;
                    ix.def.name = ix.name;
                }
        });
    }
    // Triggers ('g'), rules ('r') and policies ('p') in one statement, each
    // kind in the order of its names. A partition's trigger made by its
    // parent's trigger belongs to the parent.
    pg::GroupQuery &trg = add(QStringLiteral(
        "SELECT t.tgrelid, 'g'::text, t.tgname, pg_get_triggerdef(t.oid), t.tgenabled::text, "
        "COALESCE(%3, '') FROM pg_trigger t "
        "WHERE t.tgrelid = ANY (%2) AND NOT t.tgisinternal %1"
        "UNION ALL "
        "SELECT r.ev_class, 'r', r.rulename, pg_get_ruledef(r.oid), r.ev_enabled::text, NULL FROM pg_rewrite r "
        "WHERE r.ev_class = ANY (%2) AND r.rulename <> '_RETURN' "
        "UNION ALL "
        "SELECT p.polrelid, 'p', p.polname, 'CREATE POLICY ' || quote_ident(p.polname) || ' ON ' || quote_ident(n.nspname) || '.' || "
        "quote_ident(c.relname) || CASE WHEN p.polpermissive THEN '' ELSE ' AS RESTRICTIVE' END || "
        "' FOR ' || CASE p.polcmd WHEN 'r' THEN 'SELECT' WHEN 'a' THEN 'INSERT' WHEN 'w' THEN 'UPDATE' "
        "WHEN 'd' THEN 'DELETE' ELSE 'ALL' END || ' TO ' || "
        "CASE WHEN p.polroles = '{0}' THEN 'PUBLIC' ELSE (SELECT string_agg(quote_ident(rolname), ', ' ORDER BY rolname) "
        "  FROM pg_roles WHERE oid = ANY (p.polroles)) END || "
        "COALESCE(' USING (' || pg_get_expr(p.polqual, p.polrelid) || ')', '') || "
        "COALESCE(' WITH CHECK (' || pg_get_expr(p.polwithcheck, p.polrelid) || ')', ''), NULL, "
        "'COMMENT ON POLICY ' || quote_ident(p.polname) || ' ON ' || quote_ident(n.nspname) || '.' || "
        "quote_ident(c.relname) || ' IS ' || quote_literal(%4) "
        "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE p.polrelid = ANY (%2) "
        "ORDER BY 1, 2, 3")
                 .arg(conn.serverVersion() >= 130000 ? QStringLiteral("AND t.tgparentid = 0 ") : QString(), asked,
                      commentOf(QStringLiteral("t.oid"), "pg_trigger"), commentOf(QStringLiteral("p.oid"), "pg_policy")));
    forEachTable(trg, [&q = trg](TableDef *def) {
        const QString tag = q.fields(1).asString();
        const QString firing = q.fields(4).asString();
        if (tag == QLatin1String("g")) {
            TableTrigger t;
            t.name = q.fields(2).asString();
            t.definition = q.fields(3).asString();
            t.firing = firing.isEmpty() ? QLatin1Char('O') : firing.front();
            t.enabled = t.firing != QLatin1Char('D');
            t.comment = q.fields(5).asString();
            def->triggers.push_back(t);
        } else if (tag == QLatin1String("r")) {
            QString r = q.fields(3).asString().trimmed();
            if (r.endsWith(QLatin1Char(';')))
                r.chop(1);
            def->rules << r;
            if (firing == QLatin1String("D"))
                def->disabledRules << q.fields(2).asString();
            else if (firing == QLatin1String("R"))
                def->replicaRules << q.fields(2).asString();
            else if (firing == QLatin1String("A"))
                def->alwaysRules << q.fields(2).asString();
        } else {
            def->policies << q.fields(3).asString();
            if (!q.fields(5).isNull())
                def->policyComments << q.fields(5).asString();
        }
    });

    // What depends on the tables, found by their names too; what that finds
    // about views over them is read in a second exchange, and the grantors
    // that cannot be become last, each only when there is any.
    ReadGroup views(conn);
    if (dependents)
        for (int i = 0; i < tables.size(); ++i)
            queueDependents(
                group, views, tables.at(i),
                [&out, &at, i]() -> TableDef * {
                    // a table asked twice is read at its first place
                    return out.at(i).found && at.value(out.at(i).oid, -1) == i ? &out[i] : nullptr;
                },
                nameCase);
    group.run();
    if (oids.isEmpty())
        return out;
    views.run();
    if (dependents) {
        for (const quint32 oid : std::as_const(oids))
            queueLostGrantors(group, *target(oid));
        group.run();
    }

    for (int i = 0; i < out.size(); ++i) {
        if (!out.at(i).found)
            continue;
        const int first = at.value(out.at(i).oid);
        if (first != i)
            out[i] = out.at(first);
    }
    return out;
}

namespace {

// The end of the name (quoted, or bare up to a blank, a dot or a
// parenthesis) that starts at `at` of a text the server wrote.
int serverIdentEnd(const QString &s, int at)
{
    if (at < s.size() && s.at(at) == QLatin1Char('"')) {
        for (int i = at + 1; i < s.size(); ++i) {
            if (s.at(i) != QLatin1Char('"'))
                continue;
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"'))
                ++i;
            else
                return i + 1;
        }
        return int(s.size());
    }
    int i = at;
    while (i < s.size() && s.at(i) != QLatin1Char(' ') && s.at(i) != QLatin1Char('.') && s.at(i) != QLatin1Char('('))
        ++i;
    return i;
}

// The end of the (possibly qualified) name that starts at `at`.
int serverQualifiedEnd(const QString &s, int at)
{
    int end = serverIdentEnd(s, at);
    if (end < s.size() && s.at(end) == QLatin1Char('.'))
        end = serverIdentEnd(s, end + 1);
    return end;
}

} // namespace

QString indexCopyDefinition(
    const QString &definition, const QString &newSchema, const QString &newName, sqltext::NameCase nameCase)
{
    // "CREATE [UNIQUE] INDEX name ON [ONLY] schema.table USING ...": the
    // same index on the copy, without a name of its own (the server names
    // it). The names are read as the server wrote them, quoted only where
    // it must, so the table is found whatever our own quoting would be.
    const QString &s = definition;
    const int name = s.indexOf(QLatin1String("INDEX "));
    if (name < 0)
        return s;
    const int nameEnd = serverIdentEnd(s, name + 6);
    if (s.mid(nameEnd, 4) != QLatin1String(" ON "))
        return s;
    int table = nameEnd + 4;
    const bool only = s.mid(table, 5) == QLatin1String("ONLY ");
    if (only)
        table += 5;
    const int tableEnd = serverQualifiedEnd(s, table);
    return s.left(name + 6) + QStringLiteral("ON ") + (only ? QStringLiteral("ONLY ") : QString())
        + qualified(newSchema, newName, nameCase) + s.mid(tableEnd);
}

QString serialSequenceName(const QString &table, const QString &column, int pass)
{
    const QByteArray label = pass > 0 ? "seq" + QByteArray::number(pass) : QByteArrayLiteral("seq");
    const QByteArray a = table.toUtf8(), b = column.toUtf8();
    // As the server fits the name into 63 bytes: the longer part (the
    // column's where both are as long) gives up one byte at a time, and
    // each is then cut back to a whole character.
    const int room = 63 - int(label.size()) - 2;
    int an = int(a.size()), bn = int(b.size());
    while (an + bn > room) {
        if (an > bn)
            --an;
        else
            --bn;
    }
    const auto whole = [](const QByteArray &text, int n) {
        while (n > 0 && n < text.size() && (uchar(text.at(n)) & 0xC0) == 0x80)
            --n;
        return QString::fromUtf8(text.left(n));
    };
    return whole(a, an) + QLatin1Char('_') + whole(b, bn) + QLatin1Char('_') + QString::fromLatin1(label);
}

TableDef tableCopyDef(const TableDef &def, const QString &newSchema, const QString &newName, bool withIndexes,
    sqltext::NameCase nameCase, const QVector<QPair<QString, QString>> &indexNames,
    const QVector<QPair<QString, QString>> &sequenceNames)
{
    TableDef d = def;
    d.schema = newSchema;
    d.name = newName;
    d.aclDefault = true;
    d.acl.clear();
    // the name confirmed for an index of the original (by its exact name);
    // empty: none
    const auto confirmed = [&indexNames](const QString &old) {
        for (const auto &pair : indexNames)
            if (pair.first == old)
                return pair.second;
        return QString();
    };
    int unique = 0, exclusion = 0;
    for (TableConstraint &k : d.constraints) {
        // an index stands behind these, and its name is one of the schema's
        // relation names: the copy's must be its own
        const QString named = withIndexes ? confirmed(k.name) : QString();
        if (k.type == QLatin1Char('p')) {
            k.name = !named.isEmpty() ? named : withIndexes ? k.name : QStringLiteral("PK_") + newName;
        } else if (k.type == QLatin1Char('u')) {
            ++unique;
            k.name = !named.isEmpty() ? named
                : withIndexes     ? k.name
                                  : QStringLiteral("UK_") + newName + QString::number(unique);
        } else if (k.type == QLatin1Char('x')) {
            ++exclusion;
            k.name = !named.isEmpty() ? named
                : withIndexes     ? k.name
                                  : QStringLiteral("EX_") + newName + QString::number(exclusion);
        } else if (k.type == QLatin1Char('f') && k.selfReference) {
            // the copy's rows refer to the copy's own rows
            const int at = pg::sqlCodeMask(k.definition).indexOf(QLatin1String(" REFERENCES "));
            if (at >= 0) {
                const int from = at + 12;
                k.definition.replace(from, serverQualifiedEnd(k.definition, from) - from,
                                     qualified(newSchema, newName, nameCase));
            }
        }
    }
    for (TableColumn &c : d.columns) {
        // A serial column of the original draws on a sequence of the copy's
        // own (the original's is the original's), made with the original's
        // steps; the column keeps its type and its NOT NULL (a serial
        // dropped, which would be NOT NULL again).
        if (!c.ownedSequence.isEmpty() && c.identity.isNull() && c.defaultExpr.startsWith(QLatin1String("nextval("))) {
            QString name;
            for (const auto &pair : sequenceNames)
                if (pair.first == c.name)
                    name = pair.second;
            if (name.isEmpty())
                name = serialSequenceName(newName, c.name);
            c.ownedSequence = qualified(newSchema, name, nameCase);
            c.defaultExpr = QStringLiteral("nextval(") + QuoteLiteral(c.ownedSequence) + QStringLiteral("::regclass)");
            c.sequenceNew = true;
        } else {
            c.ownedSequence.clear();
        }
        c.acl.clear();
        // an identity's or serial's sequence is the copy's own: named anew,
        // without the original's grants
        c.sequenceName.clear();
        c.sequenceAclDefault = true;
        c.sequenceAcl.clear();
        // a NOT NULL named by the server takes the name it gives the copy's
        if (!c.notNullName.isEmpty() && c.notNullName == defaultNotNullName(def.name, c.name))
            c.notNullName = defaultNotNullName(newName, c.name);
    }
    // a copy of a partition is a table of its own with all the columns;
    // what names the original (policies, rules, an index by name) stays
    // with it
    if (!d.partitionOf.isEmpty()) {
        d.partitionOf.clear();
        d.partitionBound.clear();
        for (TableColumn &c : d.columns) {
            c.local = true;
            // (a NOT NULL the parent gave it is the copy's own)
            c.notNullInherited = false;
        }
    }
    d.policies.clear();
    d.policyComments.clear();
    d.rowSecurity = d.forceRowSecurity = false;
    d.rules.clear();
    d.disabledRules.clear();
    d.replicaRules.clear();
    d.alwaysRules.clear();
    d.triggers.clear();
    if (d.replicaIdentity == QLatin1Char('i'))
        d.replicaIdentity = QLatin1Char('d');
    if (!withIndexes) {
        d.indexes.clear();
        return d;
    }
    for (TableIndex &ix : d.indexes) {
        const QString named = confirmed(ix.name);
        ix.name.clear();
        ix.comment.clear();
        ix.definition = indexCopyDefinition(ix.definition, newSchema, newName, nameCase);
        const int at = ix.definition.indexOf(QLatin1String("INDEX ON "));
        if (!named.isEmpty() && at >= 0)
            ix.definition.insert(at + 6, qi(named, nameCase) + QLatin1Char(' '));
        // the copy's indexes keep the server's one-line text
        ix.def = IndexDef();
    }
    return d;
}

QStringList createSQL(const TableDef &def, sqltext::NameCase nameCase, const TableScriptOptions &o)
{
    QStringList s;
    const QString table = tableText(def, nameCase, o.schemaPrefix);
    const QString prefix = tableSchemaPrefix(def, nameCase, o.schemaPrefix);
    const bool temp = def.storage.persistence == QLatin1Char('t');
    if (o.ownedSequences) {
        for (const TableColumn &c : def.columns)
            if (!c.ownedSequence.isEmpty() && !o.sequencesMadeAhead.contains(c.ownedSequence))
                addStatement(s, QStringLiteral("CREATE SEQUENCE ")
                                    + (c.sequenceNew ? QString() : QStringLiteral("IF NOT EXISTS ")) + c.ownedSequence
                                    + (c.sequenceType.isEmpty() ? QString() : QStringLiteral(" AS ") + c.sequenceType)
                                    + (c.sequenceOptions.isEmpty() ? QString() : QLatin1Char(' ') + c.sequenceOptions));
    }
    QString head = temp ? QStringLiteral("CREATE TEMPORARY TABLE ")
                 : def.storage.persistence == QLatin1Char('u') ? QStringLiteral("CREATE UNLOGGED TABLE ")
                                                               : QStringLiteral("CREATE TABLE ");
    // A partition takes its columns from its parent and a typed table from
    // its type: only what the table adds to them (NOT NULL, a default) is
    // written, as WITH OPTIONS. An inheriting table writes the columns it
    // declares itself; the others come with INHERITS.
    // A partition whose columns stand in an order of their own (a table
    // attached to its parent) is made as a table and then attached.
    const bool attached = !def.partitionOf.isEmpty() && def.partitionColumnOrder;
    const bool partition = !def.partitionOf.isEmpty() && !attached;
    const bool typed = !def.ofType.isEmpty();
    s << head + table
             + (partition ? QStringLiteral(" PARTITION OF ") + def.partitionOf
                : typed   ? QStringLiteral(" OF ") + def.ofType
                          : QString());
    QStringList body;
    for (const TableColumn &c : def.columns) {
        if (partition || typed) {
            // (one its parent gives it comes with PARTITION OF, as the
            // parent's constraint)
            const bool notNull = c.notNull && c.notNullValidated && !c.notNullInherited;
            if (!c.identity.isNull() || !c.generated.isEmpty() || (!notNull && c.defaultExpr.isEmpty()))
                continue;
            body << QStringLiteral("    ") + qi(c.name, nameCase) + QStringLiteral(" WITH OPTIONS")
                    + (c.defaultExpr.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + c.defaultExpr)
                    + (notNull ? QStringLiteral(" NOT NULL") : QString());
        } else if (c.local || attached) {
            body << columnLine(c, def.name, prefix, nameCase);
        }
    }
    for (const TableConstraint &k : def.constraints) {
        if (!k.validated || (!o.afterRows && followsRows(k)))
            continue;
        QString line = QStringLiteral("    CONSTRAINT ") + qi(k.name, nameCase) + QLatin1Char(' ') + k.definition;
        if (o.storage && !k.indexTablespace.isEmpty() && k.type != QLatin1Char('f') && k.type != QLatin1Char('c'))
            line += QStringLiteral(" USING INDEX TABLESPACE ") + qi(k.indexTablespace, nameCase);
        body << line;
    }
    for (int i = 0; i + 1 < body.size(); ++i)
        body[i] += QLatin1Char(',');
    if (!body.isEmpty() || !(partition || typed))
        s << QStringLiteral("(") << body << QStringLiteral(")");
    if (partition)
        s << (def.partitionBound.isEmpty() ? QStringLiteral("DEFAULT") : def.partitionBound);
    if (!def.partitionKey.isEmpty())
        s << QStringLiteral("PARTITION BY ") + def.partitionKey;
    CreateClauseParts parts;
    parts.with = o.storage;
    parts.tablespace = o.storage;
    s << createClauses(def.storage, nameCase, parts) << QStringLiteral(";");
    if (attached)
        addStatement(s, QStringLiteral("ALTER TABLE ") + def.partitionOf + QStringLiteral(" ATTACH PARTITION ") + table
                            + QLatin1Char(' ') + (def.partitionBound.isEmpty() ? QStringLiteral("DEFAULT") : def.partitionBound));
    // a constraint not validated is added after the table: inside CREATE
    // TABLE the server would take it as checked
    // (or, with rows to go in first, after those)
    for (const TableConstraint &k : def.constraints + notValidNotNulls(def, nameCase))
        if (!k.validated && o.afterRows)
            addStatement(s,
                QStringList{QStringLiteral("ALTER TABLE ") + table,
                    QStringLiteral("    ADD CONSTRAINT ") + qi(k.name, nameCase) + QLatin1Char(' ') + k.definition});
    if (!def.comment.isEmpty())
        addLiteralStatement(s, QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS "), def.comment);
    for (const TableColumn &c : def.columns)
        if (!c.comment.isEmpty())
            addLiteralStatement(s,
                QStringLiteral("COMMENT ON COLUMN ") + table + QLatin1Char('.') + qi(c.name, nameCase)
                    + QStringLiteral(" IS "),
                c.comment);
    for (const TableConstraint &k : def.constraints + notValidNotNulls(def, nameCase))
        if (!k.comment.isEmpty() && (!followsRows(k) || o.afterRows))
            addLiteralStatement(s,
                QStringLiteral("COMMENT ON CONSTRAINT ") + qi(k.name, nameCase) + QStringLiteral(" ON ") + table
                    + QStringLiteral(" IS "),
                k.comment);
    for (const TableColumn &c : def.columns) {
        const QString name = c.notNullName.isEmpty() ? defaultNotNullName(def.name, c.name) : c.notNullName;
        // (on a column line of its own, where the name is written)
        if (c.notNull && c.notNullValidated && !c.notNullComment.isEmpty() && !name.isEmpty() && !partition && !typed
            && (c.local || attached))
            addLiteralStatement(s,
                QStringLiteral("COMMENT ON CONSTRAINT ") + qi(name, nameCase) + QStringLiteral(" ON ") + table
                    + QStringLiteral(" IS "),
                c.notNullComment);
    }
    // what the columns keep beyond their type
    for (const TableColumn &c : def.columns) {
        const QString column =
            QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + qi(c.name, nameCase);
        if (c.statistics >= 0)
            addStatement(s, column + QStringLiteral(" SET STATISTICS ") + QString::number(c.statistics));
        if (!c.storage.isEmpty())
            addStatement(s, column + QStringLiteral(" SET STORAGE ") + c.storage);
        if (!c.compression.isEmpty())
            addStatement(s, column + QStringLiteral(" SET COMPRESSION ") + c.compression);
        if (!c.options.isEmpty()) {
            QStringList set;
            for (const QString &opt : c.options)
                set << opt.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + QuoteLiteral(opt.section(QLatin1Char('='), 1));
            addStatement(s, column + QStringLiteral(" SET (") + set.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
    }
    // the owner before the sequences are tied to the table: a sequence can
    // only belong to a table of its own owner
    if (o.privileges && !temp && !def.owner.isEmpty() && !def.currentUser.isEmpty() && def.owner != def.currentUser)
        addStatement(
            s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" OWNER TO ") + qi(def.owner, nameCase));
    if (o.ownedSequences)
        for (const TableColumn &c : def.columns)
            if (!c.ownedSequence.isEmpty())
                addStatement(s,
                    QStringLiteral("ALTER SEQUENCE ") + c.ownedSequence + QStringLiteral(" OWNED BY ") + table
                        + QLatin1Char('.') + qi(c.name, nameCase));
    if (o.indexes) {
        // on the table as this script names it (a copy, a temporary table)
        IndexScriptOptions io;
        io.tablePrefix = temp || !o.schemaPrefix ? QString() : qi(def.schema, nameCase) + QLatin1Char('.');
        io.tablespace = o.storage;
        for (const TableIndex &ix : def.indexes) {
            if (ix.def.found) {
                IndexDef d = ix.def;
                d.schema = def.schema;
                d.table = def.name;
                s << createIndexSQL(d, io, nameCase);
                continue;
            }
            QString text = ix.definition;
            // an index on a partitioned table is made on its partitions too
            // (the header's ON ONLY, not the same words in a literal of the
            // predicate or in a quoted name)
            if (def.relkind == QLatin1Char('p')) {
                const int at = pg::sqlCodeMask(text).indexOf(QLatin1String(" ON ONLY "));
                if (at >= 0)
                    text.replace(at, 9, QStringLiteral(" ON "));
            }
            if (o.storage && !ix.tablespace.isEmpty())
                text += QStringLiteral(" TABLESPACE ") + qi(ix.tablespace, nameCase);
            addStatement(s, text);
            if (!ix.comment.isEmpty())
                addStatement(s,
                    QStringLiteral("COMMENT ON INDEX ") + qualified(ix.schema, ix.name, nameCase)
                        + QStringLiteral(" IS ") + QuoteLiteral(ix.comment));
        }
    }
    if (o.triggers) {
        for (const TableTrigger &t : def.triggers) {
            addStatement(s, t.definition);
            if (!t.enabled)
                addStatement(s,
                    QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DISABLE TRIGGER ")
                        + qi(t.name, nameCase));
            else if (t.firing == QLatin1Char('R'))
                addStatement(s,
                    QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ENABLE REPLICA TRIGGER ")
                        + qi(t.name, nameCase));
            else if (t.firing == QLatin1Char('A'))
                addStatement(s,
                    QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ENABLE ALWAYS TRIGGER ")
                        + qi(t.name, nameCase));
            if (!t.comment.isEmpty())
                addStatement(s,
                    QStringLiteral("COMMENT ON TRIGGER ") + qi(t.name, nameCase) + QStringLiteral(" ON ") + table
                        + QStringLiteral(" IS ") + QuoteLiteral(t.comment));
        }
        for (const QString &r : def.rules)
            addStatement(s, r);
        for (const QString &r : def.disabledRules)
            addStatement(
                s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DISABLE RULE ") + qi(r, nameCase));
        for (const QString &r : def.replicaRules)
            addStatement(
                s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ENABLE REPLICA RULE ") + qi(r, nameCase));
        for (const QString &r : def.alwaysRules)
            addStatement(
                s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ENABLE ALWAYS RULE ") + qi(r, nameCase));
    }
    if (o.replicaIdentity) {
        // an index named here must be there: behind a constraint, or written above
        if (def.replicaIdentity == QLatin1Char('f'))
            addStatement(s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" REPLICA IDENTITY FULL"));
        else if (def.replicaIdentity == QLatin1Char('n'))
            addStatement(s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" REPLICA IDENTITY NOTHING"));
        else if (def.replicaIdentity == QLatin1Char('i') && !def.replicaIndex.isEmpty()) {
            bool there = o.indexes;
            for (const TableConstraint &k : def.constraints)
                there = there || (k.name == def.replicaIndex && k.validated);
            if (there)
                addStatement(s,
                    QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" REPLICA IDENTITY USING INDEX ")
                        + qi(def.replicaIndex, nameCase));
        }
    }
    if (o.policies) {
        if (def.rowSecurity)
            addStatement(s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ENABLE ROW LEVEL SECURITY"));
        if (def.forceRowSecurity)
            addStatement(s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" FORCE ROW LEVEL SECURITY"));
        for (const QString &p : def.policies)
            addStatement(s, p);
        for (const QString &c : def.policyComments)
            addStatement(s, c);
    }
    // clustered on the index behind a constraint (an index of its own says
    // so in its script)
    for (const TableConstraint &k : def.constraints)
        if (!def.clusterIndex.isEmpty() && k.name == def.clusterIndex && k.validated)
            addStatement(
                s, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" CLUSTER ON ") + qi(k.name, nameCase));
    if (o.privileges && !temp) {
        const QString object = QStringLiteral("TABLE ") + table;
        if (!def.aclDefault) {
            if (!def.owner.isEmpty())
                addStatement(
                    s, QStringLiteral("REVOKE ALL ON ") + object + QStringLiteral(" FROM ") + qi(def.owner, nameCase));
            s << grantStatementsFor(def.acl, object, def.owner, nameCase, QString(), def.lostGrantors);
        }
        for (const TableColumn &c : def.columns)
            s << grantStatementsFor(c.acl, object, def.owner, nameCase, qi(c.name, nameCase), def.lostGrantors);
        // the sequences of its identities and the serials' it makes
        for (const TableColumn &c : def.columns) {
            if ((c.identity.isNull() && !o.ownedSequences) || !madeSequenceAcl(def, c, o.sequencesMadeAhead).found)
                continue;
            const QString sequence = madeSequenceText(c, prefix, nameCase);
            // (made anew, it holds every privilege of its owner's, whatever the list says)
            if (!def.owner.isEmpty())
                addStatement(
                    s, QStringLiteral("REVOKE ALL ON ") + sequence + QStringLiteral(" FROM ") + qi(def.owner, nameCase));
            s << grantStatementsFor(c.sequenceAcl, sequence, def.owner, nameCase, QString(), def.lostGrantors);
        }
    }
    return s;
}

ObjectAcl madeSequenceAcl(const TableDef &def, const TableColumn &c, const QStringList &madeAhead)
{
    ObjectAcl acl;
    // a partition's or a typed table's CREATE makes no identity of its own;
    // an owned sequence is made by the table's script unless another
    // script made it first
    const bool made = c.identity.isNull()
        ? !c.ownedSequence.isEmpty() && !madeAhead.contains(c.ownedSequence)
        : def.ofType.isEmpty() && (def.partitionOf.isEmpty() || def.partitionColumnOrder);
    if (!made || c.sequenceName.isEmpty() || c.sequenceAclDefault)
        return acl;
    acl.found = true;
    acl.owner = def.owner;
    acl.currentUser = def.owner;
    acl.isDefault = false;
    for (const QString &item : c.sequenceAcl) {
        const QStringList p = item.split(QLatin1Char('|'));
        if (p.size() >= 4)
            acl.entries.push_back({p.at(0), p.at(1), p.at(2), !p.at(3).isEmpty()});
    }
    return acl;
}

QString madeSequenceText(const TableColumn &c, const QString &schemaPrefix, sqltext::NameCase nameCase)
{
    return QStringLiteral("SEQUENCE ") + schemaPrefix + qi(c.sequenceName, nameCase);
}

QStringList afterRowsSQL(const TableDef &def, sqltext::NameCase nameCase, const TableScriptOptions &o)
{
    QStringList s;
    const QString table = tableText(def, nameCase, o.schemaPrefix);
    for (const TableConstraint &k : def.constraints + notValidNotNulls(def, nameCase)) {
        if (!followsRows(k))
            continue;
        addStatement(s,
            QStringList{QStringLiteral("ALTER TABLE ") + table,
                QStringLiteral("    ADD CONSTRAINT ") + qi(k.name, nameCase) + QLatin1Char(' ') + k.definition});
        if (!k.comment.isEmpty())
            addLiteralStatement(s,
                QStringLiteral("COMMENT ON CONSTRAINT ") + qi(k.name, nameCase) + QStringLiteral(" ON ") + table
                    + QStringLiteral(" IS "),
                k.comment);
    }
    return s;
}

QStringList dropSQL(const TableDef &def, sqltext::NameCase nameCase, bool cascade)
{
    QStringList s;
    addStatement(s, tableDropStatement(tableText(def, nameCase), cascade));
    return s;
}

QString tableDropStatement(const QString &table, bool cascade, bool ifExists)
{
    return dropStatement("TABLE", table, cascade, ifExists);
}

QString foreignTableDropStatement(const QString &table, bool cascade, bool ifExists)
{
    return dropStatement("FOREIGN TABLE", table, cascade, ifExists);
}

bool needsRecreate(const TableDef &before, const TableDef &after)
{
    if (before.storage.persistence != after.storage.persistence)
        return true;
    if (after.storage.persistence == QLatin1Char('t') && before.storage.onCommit != after.storage.onCommit)
        return true;
    int lastAttnum = 0;
    bool added = false;
    for (const TableColumn &c : after.columns) {
        if (c.attnum == 0) {
            added = true;
            continue;
        }
        // an existing column after a new one, or out of its loaded order
        if (added || c.attnum < lastAttnum || before.columnByAttnum(c.attnum) < 0)
            return true;
        lastAttnum = c.attnum;
    }
    return false;
}

TableDef rebaseTableEdit(const TableDef &shown, const TableDef &edited, const TableDef &live, QStringList *differences,
    sqltext::NameCase nameCase)
{
    QStringList diff;
    if (!live.found || live.oid != shown.oid) {
        diff << QStringLiteral("TABLE ") + qualified(shown.schema, shown.name, nameCase);
    } else {
        // the column grid: every column in its place, as shown
        for (int i = 0; i < qMax(shown.columns.size(), live.columns.size()); ++i) {
            const TableColumn *a = i < shown.columns.size() ? &shown.columns.at(i) : nullptr;
            const TableColumn *b = i < live.columns.size() ? &live.columns.at(i) : nullptr;
            const bool same = a && b && a->attnum == b->attnum && a->name == b->name && a->typeText == b->typeText
                           && a->notNull == b->notNull && a->defaultExpr == b->defaultExpr && a->generated == b->generated
                           && a->generatedVirtual == b->generatedVirtual
                           && a->identity == b->identity && a->comment == b->comment;
            if (!same)
                diff << QStringLiteral("COLUMN ") + qi(a ? a->name : b->name, nameCase);
        }
        if (shown.keyColumns() != live.keyColumns())
            diff << QStringLiteral("PRIMARY KEY");
        if (shown.comment != live.comment)
            diff << QStringLiteral("COMMENT");
        const StorageDef &x = shown.storage, &y = live.storage;
        if (x.persistence != y.persistence || x.tablespace != y.tablespace || x.parents != y.parents
            || x.options != y.options || x.toastOptions != y.toastOptions)
            diff << QStringLiteral("STORAGE");
    }
    if (differences)
        *differences = diff;

    TableDef after = live;
    after.comment = edited.comment;
    after.storage = edited.storage;
    after.columns.clear();
    for (const TableColumn &e : edited.columns) {
        const int li = live.columnByAttnum(e.attnum);
        if (li < 0) {
            after.columns << e;   // a column the edit adds
            continue;
        }
        TableColumn c = live.columns.at(li);
        c.name = e.name;
        c.typeName = e.typeName;
        c.length = e.length;
        c.typeText = e.typeText;
        c.notNull = e.notNull;
        c.defaultExpr = e.defaultExpr;
        c.comment = e.comment;
        after.columns << c;
    }
    // the key as edited; the server's own when the edit kept it
    after.constraints.clear();
    const QStringList key = edited.keyColumns();
    if (!key.isEmpty())
        after.constraints << (key == live.keyColumns() && live.primaryKey()
                ? *live.primaryKey()
                : primaryKeyFor(live, key, after.name, nameCase));
    for (const TableConstraint &k : live.constraints)
        if (k.type != QLatin1Char('p'))
            after.constraints << k;
    return after;
}

QStringList alterSQL(const TableDef &before, const TableDef &after, sqltext::NameCase nameCase)
{
    QStringList s;
    const QString table = tableText(after, nameCase);
    const QString alterHead = QStringLiteral("ALTER TABLE ") + table;

    // the key: the old one goes first (a column it names may be dropped or
    // renamed), the new one is added after the columns are as they will be
    const QStringList oldKey = before.keyColumns();
    QStringList newKeyOldNames;   // the new key in the names the columns had
    const TableConstraint *pk = after.primaryKey();
    const QStringList newKey = after.keyColumns();
    const bool keyChanged = [&] {
        if (!before.primaryKey() != !pk)
            return true;
        if (!pk)
            return false;
        if (before.primaryKey()->name != pk->name)
            return true;
        // compare by column identity, so a renamed key column is no change
        if (oldKey.size() != newKey.size())
            return true;
        for (int i = 0; i < newKey.size(); ++i) {
            const int ai = after.columnIndex(newKey.at(i));
            const int bi = before.columnIndex(oldKey.at(i));
            if (ai < 0 || bi < 0 || after.columns.at(ai).attnum != before.columns.at(bi).attnum
                || after.columns.at(ai).attnum == 0)
                return true;
        }
        return false;
    }();
    if (keyChanged && before.primaryKey())
        addStatement(s, constraintDropStatement(table, before.primaryKey()->name, nameCase));

    // columns gone
    for (const TableColumn &b : before.columns)
        if (after.columnByAttnum(b.attnum) < 0)
            addStatement(s, alterHead + QStringLiteral(" DROP COLUMN ") + qi(b.name, nameCase));

    // changed columns, named as loaded
    for (const TableColumn &a : after.columns) {
        const int bi = before.columnByAttnum(a.attnum);
        if (bi < 0)
            continue;
        const TableColumn &b = before.columns.at(bi);
        const QString col = QStringLiteral("    ALTER COLUMN ") + padded(qi(b.name, nameCase));
        if (a.typeText != b.typeText)
            addStatement(s,
                QStringList{alterHead,
                    col + QStringLiteral(" TYPE ") + a.typeText + QStringLiteral(" USING ") + qi(b.name, nameCase)
                        + QStringLiteral("::") + a.typeText});
        if (a.notNull != b.notNull)
            addStatement(s, QStringList{alterHead, col + (a.notNull ? QStringLiteral(" SET NOT NULL") : QStringLiteral(" DROP NOT NULL"))});
        if (a.defaultExpr != b.defaultExpr && a.generated.isEmpty())
            addStatement(s, QStringList{alterHead, col + (a.defaultExpr.isEmpty() ? QStringLiteral(" DROP DEFAULT")
                                                                                  : QStringLiteral(" SET DEFAULT ") + a.defaultExpr)});
    }
    // new columns, at the end
    for (const TableColumn &a : after.columns)
        if (a.attnum == 0)
            addStatement(s, QStringList{alterHead, addColumnLine(a, after.name, tableSchemaPrefix(after, nameCase, true), nameCase)});
    // renames
    for (const TableColumn &a : after.columns) {
        const int bi = before.columnByAttnum(a.attnum);
        if (bi >= 0 && before.columns.at(bi).name != a.name)
            addStatement(s,
                alterHead + QStringLiteral(" RENAME COLUMN ") + qi(before.columns.at(bi).name, nameCase)
                    + QStringLiteral(" TO ") + qi(a.name, nameCase));
    }
    if (keyChanged && pk && !newKey.isEmpty()) {
        QStringList cols;
        for (const QString &n : newKey)
            cols << qi(n, nameCase);
        QString line = QStringLiteral("    ADD CONSTRAINT ") + qi(pk->name, nameCase) + QStringLiteral(" PRIMARY KEY (")
            + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!pk->indexTablespace.isEmpty())
            line += QStringLiteral(" USING INDEX TABLESPACE ") + qi(pk->indexTablespace, nameCase);
        addStatement(s, QStringList{alterHead, line});
    }
    // storage
    if (before.storage.persistence != QLatin1Char('t')) {
        s << alterVacuumStatements(table, before.storage, after.storage);
        s << alterTablespaceStatements(table, before.storage.tablespace, after.storage.tablespace, nameCase);
        QVector<ParentRow> rows;
        for (int i = 0; i < after.storage.parents.size(); ++i) {
            const int tag = before.storage.parents.indexOf(after.storage.parents.at(i)) + 1;
            rows.push_back({tag, after.storage.parents.at(i), tag == 0});
        }
        if (after.storage.parents != before.storage.parents)
            s << alterParentStatements(table, rows, before.storage.parents);
    }
    // comments
    if (after.comment != before.comment)
        addStatement(s, QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS ") + QuoteLiteral(after.comment));
    for (const TableColumn &a : after.columns) {
        const int bi = before.columnByAttnum(a.attnum);
        const QString old = bi >= 0 ? before.columns.at(bi).comment : QString();
        if (a.comment != old)
            addStatement(s,
                QStringLiteral("COMMENT ON COLUMN ") + table + QLatin1Char('.') + qi(a.name, nameCase)
                    + QStringLiteral(" IS ") + QuoteLiteral(a.comment));
    }
    return s;
}

QStringList recreateDependents(const TableDef &before, sqltext::NameCase nameCase)
{
    QStringList out;
    for (const TableIndex &ix : before.indexes)
        out << QStringLiteral("INDEX ") + qualified(ix.schema, ix.name, nameCase);
    for (const TableTrigger &t : before.triggers)
        out << QStringLiteral("TRIGGER ") + qi(t.name, nameCase);
    if (!before.rules.isEmpty())
        out << QStringLiteral("RULE × %1").arg(before.rules.size());
    if (!before.policies.isEmpty())
        out << QStringLiteral("POLICY × %1").arg(before.policies.size());
    for (const TableColumn &c : before.columns)
        if (!c.ownedSequence.isEmpty())
            out << QStringLiteral("SEQUENCE ") + c.ownedSequence;
    for (const DependentView &v : before.views)
        out << QStringLiteral("VIEW ") + qualified(v.schema, v.name, nameCase);
    for (const IncomingForeignKey &k : before.incomingKeys)
        out << QStringLiteral("FOREIGN KEY ") + qi(k.name, nameCase) + QStringLiteral(" ON ")
                + qualified(k.schema, k.table, nameCase);
    if (!before.aclDefault)
        out << QStringLiteral("GRANT (TABLE)");
    for (const TableColumn &c : before.columns)
        if (!c.acl.isEmpty()) {
            out << QStringLiteral("GRANT (COLUMN)");
            break;
        }
    // (a serial's sequence is kept, with its grants)
    for (const TableColumn &c : before.columns)
        if (!c.identity.isNull() && !c.sequenceName.isEmpty() && !c.sequenceAclDefault) {
            out << QStringLiteral("GRANT (SEQUENCE)");
            break;
        }
    // a grant another role gave is given in that role's name again; where
    // the role running the script cannot become it, in the owner's name,
    // which the user must know
    QStringList foreign;
    auto lost = [&](const QStringList &items, const QString &object) {
        for (const QString &item : items) {
            const QStringList p = item.split(QLatin1Char('|'));
            if (p.size() >= 3 && before.lostGrantors.contains(p.at(1))) {
                const QString line = QStringLiteral("GRANT %1 ON %2 TO %3 (付与者 %4 は引き継がれません)")
                                         .arg(p.at(2), object, granteeText(p.at(0), nameCase), qi(p.at(1), nameCase));
                if (!foreign.contains(line))
                    foreign << line;
            }
        }
    };
    lost(before.acl, tableText(before, nameCase));
    for (const TableColumn &c : before.columns) {
        lost(c.acl, tableText(before, nameCase) + QStringLiteral(" (") + qi(c.name, nameCase) + QLatin1Char(')'));
        if (!c.identity.isNull() && !c.sequenceName.isEmpty())
            lost(c.sequenceAcl, QStringLiteral("SEQUENCE ") + qualified(before.schema, c.sequenceName, nameCase));
    }
    for (const DependentView &v : before.views) {
        lost(v.acl, qualified(v.schema, v.name, nameCase));
        for (const auto &column : v.columnAcl)
            lost(column.second,
                qualified(v.schema, v.name, nameCase) + QStringLiteral(" (") + qi(column.first, nameCase)
                    + QLatin1Char(')'));
    }
    out << foreign;
    return out;
}

QStringList recreateSQL(
    const TableDef &before, const TableDef &after, const RecreateOptions &o, sqltext::NameCase nameCase)
{
    QStringList s;
    const QString oldTable = tableText(before, nameCase);
    const QString newTable = tableText(after, nameCase);
    const QString backup = qualified(before.schema, o.backupName, nameCase);
    if (o.keepData) {
        // Every row is copied, also those the table's own policies would
        // hide from its owner (FORCE): the old table goes, and what its
        // copy lacked would be lost with it. The owner reads past the
        // policies once they are no longer forced on it.
        if (before.forceRowSecurity)
            addStatement(s, QStringLiteral("ALTER TABLE ") + oldTable + QStringLiteral(" NO FORCE ROW LEVEL SECURITY"));
        addStatement(s, QStringList{QStringLiteral("CREATE TABLE ") + backup, QStringLiteral("  AS SELECT * FROM ONLY ") + oldTable});
    }
    // identity sequences go with the table: their state is kept beside the copy
    QStringList identityCols;
    for (const TableColumn &c : before.columns)
        if (!c.identity.isNull())
            identityCols << c.name;
    const bool fromSource = !o.sourceText.isEmpty();
    // the rows go back only into a table this writer made itself
    const bool copyBack = o.keepData && !fromSource;
    const QString seqBackup = qualified(before.schema, o.backupName + QStringLiteral("_seq"), nameCase);
    if ((o.keepData || fromSource) && !identityCols.isEmpty()) {
        QStringList parts;
        for (const TableColumn &c : before.columns)
            if (!c.identitySequence.isEmpty())
                // (the table's owner, who re-creates it, reads its sequences whole)
                parts << sequencePositionSQL(c.name, c.identitySequence, SequenceRead::Whole);
        if (!parts.isEmpty())
            addStatement(s, QStringList{QStringLiteral("CREATE TABLE ") + seqBackup, QStringLiteral("  AS ") + parts.join(QStringLiteral(" UNION ALL "))});
        else
            identityCols.clear();
    }
    // serial sequences stay: they are let go of before the DROP. A table of
    // another role is made by the role running the script and gets its owner
    // back only after the text; the text ties the sequences to it before
    // that, so meanwhile they are the running role's too (the table's new
    // owner takes them along, and one the text left alone is given back).
    const bool otherOwner = !before.owner.isEmpty() && !before.currentUser.isEmpty() && before.owner != before.currentUser;
    QStringList handedOver;
    for (const TableColumn &c : before.columns) {
        if (c.ownedSequence.isEmpty())
            continue;
        addStatement(s, QStringLiteral("ALTER SEQUENCE ") + c.ownedSequence + QStringLiteral(" OWNED BY NONE"));
        if (fromSource && otherOwner) {
            addStatement(s,
                QStringLiteral("ALTER SEQUENCE ") + c.ownedSequence + QStringLiteral(" OWNER TO ")
                    + qi(before.currentUser, nameCase));
            handedOver << c.ownedSequence;
        }
    }
    for (int i = before.views.size() - 1; i >= 0; --i) {
        ViewDef v;
        v.schema = before.views.at(i).schema;
        v.name = before.views.at(i).name;
        addStatement(s, viewDropSQL(v, nameCase));
    }
    for (const IncomingForeignKey &k : before.incomingKeys)
        addStatement(s, constraintDropStatement(qualified(k.schema, k.table, nameCase), k.name, nameCase));
    addStatement(s, tableDropStatement(oldTable));

    TableScriptOptions co;
    co.ownedSequences = false;
    co.privileges = false;
    co.indexes = false;
    co.triggers = false;
    co.policies = false;
    co.replicaIdentity = false;
    // Foreign keys and constraints not validated are added once the rows
    // are back, as a dump adds them: a key checked only at the end of the
    // transaction would leave the copy's checks pending, and no index could
    // be made on the table then; a constraint that was never checked
    // against the old rows must not be checked against them now.
    co.afterRows = false;
    if (fromSource) {
        s << o.sourceText;
        // the text's last statement may lack its ";" line
        int last = int(s.size()) - 1;
        while (last >= 0 && s.at(last).trimmed().isEmpty())
            --last;
        if (last >= 0 && s.at(last).trimmed() != QLatin1String(";"))
            s << QStringLiteral(";");
        if (!identityCols.isEmpty()) {
            // only on identity columns of the same name the text made
            addStatement(s, QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, a.attname), b.last_value, b.is_called) "
                                           "FROM %2 b JOIN pg_attribute a ON a.attrelid = %1::regclass "
                                           "AND a.attname = b.col AND a.attidentity <> '' AND NOT a.attisdropped")
                                .arg(QuoteLiteral(newTable), seqBackup));
        }
    } else {
        s << createSQL(after, nameCase, co);
    }

    if (copyBack) {
        QStringList target, source;
        bool identityAlways = false;
        for (const TableColumn &a : after.columns) {
            const int bi = before.columnByAttnum(a.attnum);
            if (bi < 0 || !a.generated.isEmpty())
                continue;
            target << qi(a.name, nameCase);
            source << qi(before.columns.at(bi).name, nameCase);
            identityAlways = identityAlways || a.identity == QLatin1Char('a');
        }
        if (!target.isEmpty())
        {
            QStringList ins{QStringLiteral("INSERT INTO ") + newTable, QStringLiteral("  (") + target.join(QStringLiteral(", ")) + QLatin1Char(')')};
            if (identityAlways)
                ins << QStringLiteral("  OVERRIDING SYSTEM VALUE");
            ins << QStringLiteral("  SELECT ") + source.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + backup;
            addStatement(s, ins);
        }
        if (!identityCols.isEmpty()) {
            for (const TableColumn &a : after.columns) {
                const int bi = before.columnByAttnum(a.attnum);
                if (bi < 0 || a.identity.isNull() || before.columns.at(bi).identity.isNull())
                    continue;
                addStatement(s, QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), b.last_value, b.is_called) FROM %3 b WHERE b.col = %4")
                                    .arg(QuoteLiteral(newTable), QuoteLiteral(a.name), seqBackup, QuoteLiteral(before.columns.at(bi).name)));
            }
        }
    }
    if (!fromSource)
        s << afterRowsSQL(after, nameCase, co);
    // what hung on the table, its owner first (the constraints after the
    // rows are written above)
    TableScriptOptions rest;
    rest.ownedSequences = false;
    rest.afterRows = false;
    TableDef tail = after;
    tail.indexes = before.indexes;
    tail.triggers = before.triggers;
    tail.rules = before.rules;
    tail.disabledRules = before.disabledRules;
    tail.replicaRules = before.replicaRules;
    tail.alwaysRules = before.alwaysRules;
    tail.policies = before.policies;
    tail.policyComments = before.policyComments;
    tail.rowSecurity = before.rowSecurity;
    tail.forceRowSecurity = before.forceRowSecurity;
    tail.owner = before.owner;
    tail.currentUser = before.currentUser;
    tail.aclDefault = before.aclDefault;
    tail.acl = before.acl;
    QStringList all = createSQL(tail, nameCase, rest);
    // keep only what follows the CREATE TABLE and its comments
    QStringList created2 = createSQL(tail, nameCase, co);
    s << all.mid(created2.size());
    // the sequences go back to their columns once the table has its owner
    // (a source text owns its sequences itself, by the columns it names)
    for (const TableColumn &b : before.columns) {
        if (b.ownedSequence.isEmpty() || fromSource)
            continue;
        const int ai = after.columnByAttnum(b.attnum);
        if (ai >= 0)
            addStatement(s,
                QStringLiteral("ALTER SEQUENCE ") + b.ownedSequence + QStringLiteral(" OWNED BY ") + newTable
                    + QLatin1Char('.') + qi(after.columns.at(ai).name, nameCase));
        else
            addStatement(s, sequenceDropStatement(b.ownedSequence));   // as DROP COLUMN would
    }
    // (one the text tied to the table has its owner already)
    for (const QString &seq : handedOver)
        addStatement(
            s, QStringLiteral("ALTER SEQUENCE ") + seq + QStringLiteral(" OWNER TO ") + qi(before.owner, nameCase));
    for (const DependentView &v : before.views) {
        const QString name = qualified(v.schema, v.name, nameCase);
        addStatement(s, QStringList{QStringLiteral("CREATE VIEW ") + name
                                        + (v.options.isEmpty() ? QString() : QStringLiteral(" WITH (") + v.options.join(QStringLiteral(", ")) + QLatin1Char(')'))
                                        + QStringLiteral(" AS"),
                                    v.definition});
        if (!v.comment.isEmpty())
            addStatement(s, QStringLiteral("COMMENT ON VIEW ") + name + QStringLiteral(" IS ") + QuoteLiteral(v.comment));
        if (!v.owner.isEmpty() && v.owner != before.currentUser)
            addStatement(
                s, QStringLiteral("ALTER VIEW ") + name + QStringLiteral(" OWNER TO ") + qi(v.owner, nameCase));
        if (!v.aclDefault) {
            addStatement(
                s, QStringLiteral("REVOKE ALL ON TABLE ") + name + QStringLiteral(" FROM ") + qi(v.owner, nameCase));
            s << grantStatementsFor(
                v.acl, QStringLiteral("TABLE ") + name, v.owner, nameCase, QString(), before.lostGrantors);
        }
        for (const auto &column : v.columnAcl)
            s << grantStatementsFor(column.second, QStringLiteral("TABLE ") + name, v.owner, nameCase,
                qi(column.first, nameCase), before.lostGrantors);
        for (const QString &stmt : v.extras)
            addStatement(s, stmt);
    }
    for (const IncomingForeignKey &k : before.incomingKeys)
        addStatement(s,
            QStringList{QStringLiteral("ALTER TABLE ") + qualified(k.schema, k.table, nameCase),
                QStringLiteral("    ADD CONSTRAINT ") + qi(k.name, nameCase) + QLatin1Char(' ') + k.definition});
    if ((o.keepData || fromSource) && !identityCols.isEmpty())
        addStatement(s, tableDropStatement(seqBackup));
    // after a source compile the copy stays: the rows are the user's to take back
    if (copyBack)
        addStatement(s, tableDropStatement(backup));
    return s;
}

void dataScript(pg::Connection &conn, const TableDef &def, const QString &targetTable, sqltext::NameCase nameCase,
    const std::function<void(const QStringList &)> &write, QStringList *unreadSequences)
{
    // A batch's statements are a few hundred KB of text at most.
    constexpr qint64 batchRows = 1000;
    // Every row or none: a role that row security shows only some rows is
    // refused, not handed a part of the table.
    const WholeRowsRead whole(conn);
    pg::Query q(&conn);
    q.setParamCreation(false);
    // the table's own rows: those of its children and partitions are
    // theirs, written with their own tables (a partitioned table holds none)
    q.setSQL(QStringLiteral("SELECT * FROM ONLY ") + qualified(def.schema, def.name, nameCase));
    bool overriding = false;
    QVector<bool> generated;
    QString head;   // the statement's text up to its first value
    q.openInBatches(batchRows, [&] {
        if (generated.isEmpty()) {
            for (int f = 0; f < q.fieldCount(); ++f) {
                const int ci = def.columnIndex(q.fields(f).fieldName());
                generated << (ci >= 0 && !def.columns.at(ci).generated.isEmpty());
                overriding = overriding || (ci >= 0 && def.columns.at(ci).identity == QLatin1Char('a'));
            }
            head = QStringLiteral("INSERT INTO ") + targetTable
                + (overriding ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString()) + QStringLiteral(" VALUES(");
        }
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList lines{head};
            for (int f = 0; f < q.fieldCount(); ++f) {
                const pg::Field fld = q.fields(f);
                QString v;
                if (generated.at(f))
                    v = QStringLiteral("DEFAULT");
                else if (fld.isNull())
                    v = QStringLiteral("NULL");
                else if (fld.typeOid() == 17)   // bytea: its bytes, as a hex literal
                    v = QuoteLiteral(QStringLiteral("\\x") + QString::fromLatin1(fld.asBytes().toHex())) + QStringLiteral("::bytea");
                else
                    v = QuoteLiteral(fld.asString());
                lines.last() += v;
                if (f + 1 < q.fieldCount())
                    lines.last() += QLatin1Char(',');
                if (lines.last().size() > 70 && f + 1 < q.fieldCount())
                    lines << QString();
            }
            lines.last() += QLatin1Char(')');
            addStatement(out, lines);
        }
        write(out);
    });
    q.close();
    // Where the columns' sequences (serial and identity) stand, set on the
    // target's own after its rows, as a dump's data sets them: the next row
    // added takes the next number, not one of the rows'. The sequence is
    // found through the target's column, so a copy's identity gets it and a
    // copy that has no sequence of the column (pg_get_serial_sequence gives
    // NULL) is left alone. One never used and at its start needs nothing.
    // A role that may read the sequence (SELECT) reads it whole; one that
    // may only use it (USAGE) reads where it stands as pg_sequences shows
    // it (nothing while it was never used); one with neither reads nothing,
    // and its sequence is named to the caller.
    struct Seq {
        QString column, name;
    };
    QVector<Seq> seqs;
    for (const TableColumn &c : def.columns) {
        const QString seq = c.identitySequence.isEmpty() ? c.ownedSequence : c.identitySequence;
        if (!seq.isEmpty())
            seqs.push_back({c.name, seq});
    }
    if (seqs.isEmpty())
        return;
    QStringList names;
    for (const Seq &sq : std::as_const(seqs))
        names << sq.name;
    const QVector<SequenceRead> reads = sequenceReads(conn, names);
    QStringList parts;
    for (int i = 0; i < seqs.size(); ++i) {
        if (reads.at(i) != SequenceRead::None)
            parts << sequencePositionSQL(seqs.at(i).column, seqs.at(i).name, reads.at(i));
        else if (unreadSequences)
            *unreadSequences << seqs.at(i).name;
    }
    if (parts.isEmpty())
        return;
    pg::Query p(&conn);
    p.setParamCreation(false);
    p.setSQL(parts.join(QStringLiteral(" UNION ALL ")));
    p.open();
    QStringList out;
    for (; !p.eof(); p.next())
        addStatement(out,
            QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(%1, %2), %3, %4)")
                .arg(QuoteLiteral(targetTable), QuoteLiteral(p.fields(0).asString()), p.fields(1).asString(),
                    p.fields(2).asBoolean() ? QStringLiteral("true") : QStringLiteral("false")));
    p.close();
    if (!out.isEmpty())
        write(out);
}

QString dataScriptPath(const QString &folder, int insertMode, bool subDir, bool schemaFirst, const QString &schema,
                       const QString &scriptFile)
{
    const QString s = RemoveFileNameChars(schema);
    const QString t = RemoveFileNameChars(scriptFile);
    const QString sep = QStringLiteral("/");
    if (insertMode == 1)
        return schemaFirst ? folder + s + sep + QStringLiteral("DATA") + sep + t
                           : folder + QStringLiteral("DATA") + sep + s + sep + t;
    if (subDir)
        return schemaFirst ? folder + s + sep + QStringLiteral("_DATA.SQL") : folder + QStringLiteral("TABLE/_DATA.SQL");
    return folder + QStringLiteral("_DATA.SQL");
}

} // namespace ddl
