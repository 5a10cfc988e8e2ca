/*
 * Answers the questions of name completion from the catalog: whether a name exists, what a schema
 * holds, and which columns and key columns a table has. A separate lookup finds the objects that
 * bear a given name. For most object kinds the FROM and WHERE parts come from objectClauses, and
 * the select lists and conditions here use the table aliases of those clauses, so both sides must
 * change together. The completion reads go through completionSQL and runLookup, which binds by
 * position, so placeholder order is part of the contract; objectsNamed builds its own statement
 * and binds by name.
 */
#include "ddl/completion.h"

#include "ddl/objecttype.h"
#include "platform/pg/pgquery.h"

#include <iterator>

namespace ddl {

namespace {

// Select list, the code's clauses, then the conditions; the first condition
// opens the WHERE clause when the code has none.
QString lookup(const QStringList &select, ObjectKind::Code code, QStringList conditions)
{
    const ObjectClauses clauses = objectClauses(code);
    const QString &from = clauses.from;
    const QString &where = clauses.where;
    QStringList pieces = select;
    pieces << from.trimmed();
    if (where.trimmed().isEmpty()) {
        // Six characters are overwritten, so a condition must start with AND and at least three
        // blanks: "AND    C.relname" becomes "WHERE  C.relname". Only the first one changes; the
        // rest keep their AND.
        if (!conditions.isEmpty())
            conditions[0].replace(0, 6, QStringLiteral("WHERE "));
    } else {
        // This clause is expected to bring its own WHERE, so the conditions follow it unchanged.
        // An OR at its top level would need brackets, or the added conditions would bind to its
        // last term only.
        pieces << where.trimmed();
    }
    return QLatin1Char(' ') + (pieces + conditions).join(QLatin1Char(' '));
}

// One branch of the schema listing. name and schemaCond are SQL written with the aliases of
// objectClauses(code). typ is returned in the rows and leads completionObjects back to code, so it
// must be unique; no sorts the kinds. distinct is for names that can repeat within a schema, such
// as overloaded functions or triggers of the same name on several tables.
struct ObjBranch {
    int no;
    const char *typ;
    const char *name;
    bool distinct;
    ObjectKind::Code code;
    const char *schemaCond;
};

const ObjBranch kObjBranches[] = {
    {1, "TABLE", "TblInf.relname", false, ObjectKind::Table, "TblNsp.nspname = :OWNER"},
    {2, "VIEW", "TblInf.relname", false, ObjectKind::View, "TblNsp.nspname = :OWNER"},
    {3, "INDEX", "C.relname", false, ObjectKind::Index, "N.nspname = :OWNER"},
    {4, "FUNCTION", "Prc.proname", true, ObjectKind::Function, "Nms.nspname = :OWNER"},
    {5, "TYPE", "T.typname", false, ObjectKind::Type, "N.nspname = :OWNER"},
    // A trigger belongs to the schema of its relation, whatever its kind
    // (foreign and partitioned tables and materialized views included).
    {6, "TRIGGER", "TrgInf.tgname", true, ObjectKind::Trigger, "Nms.nspname = :OWNER"},
    {7, "SEQUENCE", "C.relname", false, ObjectKind::Sequence, "N.nspname = :OWNER"},
    {8, "CONSTRAINT", "ConInf.conname", false, ObjectKind::Constraint, "ConNsp.nspname = :OWNER"},
    {9, "RULE", "r.rulename", true, ObjectKind::Rule, "ns.nspname = :OWNER"},
};

// The statement of one read: kinds 0 to 9 look one name up (":OWNER" or
// ":SCHNM" first, then the name), 10 lists the objects of a schema, 11 the
// columns of a table or view and 12 the primary-key columns of a table.
QString completionSQL(int kind)
{
    const auto L = [](const char *s) { return QString::fromUtf8(s); };
    // completionNameExists casts its CompletionName straight to this number, so the enum's values
    // and the cases 0 to 9 must stay in step.
    switch (kind) {
    case 0:
        return lookup({L("SELECT TblInf.relname")}, ObjectKind::Table,
                      {L("AND    TblNsp.nspname    =   :OWNER"), L("AND    TblInf.relname    =   :TBLNM")});
    case 1:
        return lookup({L("SELECT TblInf.relname")}, ObjectKind::View,
                      {L("AND    TblNsp.nspname    =   :OWNER"), L("AND    TblInf.relname    =   :VIWNM")});
    case 2:
        // "pg\_%": the system schemas, not every name that starts with "pg".
        return L(" SELECT nspname FROM   pg_namespace WHERE  (              NOT(nspname LIKE 'pg!_%' ESCAPE '!')"
                 "          OR  nspname = 'pg_catalog'        ) AND    nspname           =   :SCHNM");
    case 3:
        return lookup({L("SELECT C.relname")}, ObjectKind::Index,
                      {L("AND    N.nspname   =   :OWNER"), L("AND    C.relname   =   :IDXNM")});
    case 4:
        return lookup({L("SELECT DISTINCT"), L("       Prc.proname")}, ObjectKind::Function,
                      {L("AND    Nms.nspname   =   :OWNER"), L("AND    Prc.proname   =   :FNCNM")});
    case 5:
        return lookup({L("SELECT T.typname")}, ObjectKind::Type,
                      {L("AND    N.nspname   =   :OWNER"), L("AND    T.typname   =   :TYPNM")});
    case 6:
        return lookup({L("SELECT DISTINCT"), L("       TrgInf.tgname")}, ObjectKind::Trigger,
                      {L("AND    Nms.nspname   =   :OWNER"), L("AND    TrgInf.tgname   =   :TRGNM")});
    case 7:
        return lookup({L("SELECT C.relname")}, ObjectKind::Sequence,
                      {L("AND    N.nspname   =   :OWNER"), L("AND    C.relname   =   :SEQNM")});
    case 8:
        return lookup({L("SELECT ConInf.conname")}, ObjectKind::Constraint,
                      {L("AND    ConNsp.nspname    =   :OWNER"), L("AND    ConInf.conname    =   :CONNM")});
    case 9:
        return lookup({L("SELECT DISTINCT"), L("       r.rulename")}, ObjectKind::Rule,
                      {L("AND    ns.nspname    =   :OWNER"), L("AND    r.rulename    =   :RULENM")});
    // Each branch becomes one SELECT with the same three columns, as UNION ALL demands, and the
    // ORDER BY applies to the joined result. :OWNER occurs in every branch while completionObjects
    // passes a single value, so the query has to treat the repeated name as one parameter.
    case 10: {
        QStringList branches;
        for (const ObjBranch &b : kObjBranches) {
            QStringList select;
            select << (b.distinct ? L("SELECT DISTINCT") : L("SELECT"));
            select << QStringLiteral("       %1 AS ObjNm,'%2' AS ObjTyp,%3 AS ObjNo")
                          .arg(L(b.name), L(b.typ)).arg(b.no);
            // mid(1) drops the blank that lookup puts in front; a single one is added again before
            // the whole statement.
            branches << lookup(select, b.code, {L("AND    ") + L(b.schemaCond)}).mid(1);
        }
        return QLatin1Char(' ') + branches.join(QStringLiteral(" UNION ALL "))
               + L(" ORDER  BY     ObjNo,       ObjNm");
    }
    // information_schema supplies lengths and defaults, pg_type the internal type name, such as
    // int4 for integer. The conditions on Cls and Att discard rows those outer joins left
    // unmatched, but the description may be missing and is then NULL. information_schema lists
    // only columns the role has some right to, so others do not appear.
    case 11:
        return L(" SELECT Col.column_name,Typ.typname,Col.character_maximum_length,"
                 "Col.numeric_precision,Col.numeric_scale,Col.column_default,Dsc.description"
                 " FROM   information_schema.columns  AS Col"
                 " LEFT JOIN pg_namespace AS Nms ON Nms.nspname = Col.table_schema"
                 " LEFT JOIN pg_class AS Cls ON Cls.relname = Col.table_name AND Cls.relnamespace = Nms.oid"
                 " LEFT JOIN pg_description AS Dsc ON Dsc.objoid = Cls.oid AND Dsc.objsubid = Col.ordinal_position"
                 " LEFT JOIN pg_attribute AS Att ON Att.attrelid = Cls.oid AND Att.attname = Col.column_name"
                 " LEFT JOIN pg_type AS Typ ON Typ.oid = Att.atttypid"
                 " WHERE  (Cls.relkind =   'r' OR Cls.relkind =   'v' OR Cls.relkind =   'p')"
                 " AND    Col.table_schema  =   :OWNER"
                 " AND    Col.table_name    =   :TBLNM"
                 " AND    Att.attnum        >   0"
                 " AND    Att.attisdropped  =   False"
                 " ORDER  BY     Att.attnum");
    // The columns are read from the index behind the constraint (conindid), not from the table, so
    // attnum gives the order within the key: PRIMARY KEY (b, a) on a table with columns a, b
    // yields b, then a.
    case 12:
        return L(" SELECT Att.attname FROM   pg_constraint     AS Con"
                 " LEFT JOIN pg_namespace AS Nms ON Nms.oid = Con.connamespace"
                 " LEFT JOIN pg_class AS Cls ON Cls.oid = Con.conindid"
                 " LEFT JOIN pg_attribute AS Att ON Att.attrelid = Cls.oid"
                 " LEFT JOIN pg_class AS Cls2 ON Cls2.oid = Con.conrelid"
                 " WHERE  Con.contype = 'p'"
                 " AND    Att.attnum        > 0"
                 " AND    Nms.nspname       =   :OWNER"
                 " AND    Cls2.relname      =   :TBLNM"
                 " ORDER  BY     Cls2.relname,       Att.attnum");
    }
    return QString();
}

// The first five fields are SQL pieces pasted into one branch of the name lookup; kind is placed
// between quotes, while the others are expressions over the aliases of objectClauses(code). Only
// functions carry a real oid, as overloads share a name. It is cast to bigint because an oid can
// exceed the range of integer; the plain 0 of the other branches is widened to match.
struct TDefinitionPart {
    const char *schema, *kind, *name, *oid, *table;
    ObjectKind::Code code;
};

// Position matters: DefinitionLookupSQL numbers the entries from 1 and objectsNamed goes back with
// no - 1, so FUNCTION at index 3 is returned as 4. An entry may be moved, but both sides must keep
// reading this same array.
const TDefinitionPart kDefinitionParts[] = {
    {"TblNsp.nspname", "TABLE", "TblInf.relname", "0", "TblInf.relname", ObjectKind::Table},
    {"TblNsp.nspname", "VIEW", "TblInf.relname", "0", "TblInf.relname", ObjectKind::View},
    {"N.nspname", "INDEX", "C.relname", "0", "''", ObjectKind::Index},
    {"Nms.nspname", "FUNCTION", "Prc.proname", "CAST(Prc.oid AS bigint)", "''", ObjectKind::Function},
    {"N.nspname", "TYPE", "T.typname", "0", "''", ObjectKind::Type},
    {"COALESCE(TblShe.schemaname, VieShe.schemaname)", "TRIGGER", "TrgInf.tgname", "0",
     "COALESCE(TblShe.tablename, VieShe.viewname)", ObjectKind::Trigger},
    {"N.nspname", "SEQUENCE", "C.relname", "0", "''", ObjectKind::Sequence},
    {"ConNsp.nspname", "CONSTRAINT", "ConInf.conname", "0", "TblInf.relname", ObjectKind::Constraint},
    {"ns.nspname", "RULE", "r.rulename", "0", "c.relname", ObjectKind::Rule},
};

QString DefinitionLookupSQL()
{
    QStringList parts;
    int no = 0;
    for (const TDefinitionPart &p : kDefinitionParts) {
        ++no;
        const ObjectClauses clauses = objectClauses(p.code);
        const QString &from = clauses.from;
        const QString &where = clauses.where;
        // A trigger's relation is found either as a table or as a view, so the schema may stand on
        // either side. The brackets keep the OR from breaking out of the AND chain, and a trigger
        // with neither side joined fails the test and is left out.
        QString owner = p.code == ObjectKind::Trigger
                            ? QStringLiteral("(TblShe.schemaname = :OWNER OR VieShe.schemaname = :OWNER)")
                            : QLatin1String(p.schema) + QStringLiteral(" = :OWNER");
        // All nine values go in with one arg call, which fills the markers in a single pass, so a
        // percent sign inside a clause, as in a LIKE pattern, is not taken for a marker. An empty
        // clause gives "WHERE name = :OBJNM AND owner"; otherwise the name test follows the
        // clause's own conditions after AND.
        parts << QStringLiteral("SELECT %1 AS SchemaNm, '%2' AS ObjTyp, %3 AS ObjNo, %4 AS ObjNm, %5 AS OID, "
                                "%6 AS TblNm %7 %8 %4 = :OBJNM AND %9")
                     .arg(QLatin1String(p.schema), QLatin1String(p.kind), QString::number(no),
                          QLatin1String(p.name), QLatin1String(p.oid), QLatin1String(p.table), from,
                          where.isEmpty() ? QStringLiteral("WHERE") : where + QStringLiteral(" AND"), owner);
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Runs one read with its parameters bound by position.
void runLookup(pg::Query &q, int kind, const QStringList &values)
{
    // The values must come in the order in which the placeholders first appear in the text. The
    // loop stops at the shorter of the two lists, so a surplus value is ignored.
    q.setSQL(completionSQL(kind));
    for (int i = 0; i < q.paramCount() && i < values.size(); ++i)
        q.param(i).setAsString(values.at(i));
    q.open();
}

} // namespace

bool completionNameExists(pg::Connection &conn, CompletionName kind, const QString &owner, const QString &name)
{
    pg::Query q(&conn);
    // The schema statement has the single parameter :SCHNM, so passing the owner first would look
    // up the owner instead of the name.
    if (kind == CompletionName::Schema)
        runLookup(q, int(kind), {name});
    else
        runLookup(q, int(kind), {owner, name});
    return !q.eof();
}

QVector<CompletionObject> completionObjects(pg::Connection &conn, const QString &schema)
{
    pg::Query q(&conn);
    runLookup(q, 10, {schema});
    QVector<CompletionObject> out;
    for (q.first(); !q.eof(); q.next()) {
        CompletionObject o;
        // The aliases are written ObjNm and ObjTyp without quotes, which the server folds to lower
        // case, hence the spelling here.
        o.name = q.fieldByName(QStringLiteral("objnm")).asString();
        o.type = q.fieldByName(QStringLiteral("objtyp")).asString();
        // Unknown remains only if the type text matches no entry of kObjBranches, the table that
        // also wrote that text.
        o.code = ObjectKind::Unknown;
        for (const ObjBranch &b : kObjBranches)
            if (o.type == QLatin1String(b.typ))
                o.code = b.code;
        out << o;
    }
    return out;
}

QVector<CompletionColumn> completionColumns(pg::Connection &conn, const QString &schema, const QString &table)
{
    pg::Query q(&conn);
    runLookup(q, 11, {schema, table});
    QVector<CompletionColumn> out;
    // Length, precision and scale are handed on as raw values because they can be NULL:
    // varchar(20) has length 20 and no precision, numeric(10,2) has precision 10 and scale 2 and
    // no length.
    for (q.first(); !q.eof(); q.next())
        out << CompletionColumn{q.fields(0).asString(), q.fields(1).asString(), q.fields(2).value(),
                                q.fields(3).value(), q.fields(4).value()};
    return out;
}

// A table without a primary key gives an empty list, and so does a name that does not exist.
QStringList completionKeyColumns(pg::Connection &conn, const QString &schema, const QString &table)
{
    pg::Query q(&conn);
    runLookup(q, 12, {schema, table});
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

// Several objects can come back for one name, for instance a table and a function, or two
// overloads of a function, told apart by their oid. Binding is by name here, as :OBJNM stands
// before :OWNER in the text.
QVector<NamedObject> objectsNamed(pg::Connection &conn, const QString &schema, const QString &name)
{
    pg::Query q(&conn);
    q.setSQL(DefinitionLookupSQL());
    q.paramByName(QStringLiteral("OBJNM")).setAsString(name);
    q.paramByName(QStringLiteral("OWNER")).setAsString(schema);
    q.open();
    QVector<NamedObject> out;
    for (; !q.eof(); q.next()) {
        const int no = q.fields(2).asInteger();
        // The number is used as an array index just below, so anything outside 1 to the size of
        // the table is skipped.
        if (no < 1 || no > int(std::size(kDefinitionParts)))
            continue;
        // The fields follow the select list of DefinitionLookupSQL: 0 is the schema, 5 the table
        // and 4 the oid. The table is empty for kinds such as index or sequence, and the oid is 0
        // except for functions.
        out << NamedObject{kDefinitionParts[no - 1].code, q.fields(0).asString(), q.fields(5).asString(),
                           q.fields(4).asOid()};
    }
    return out;
}

} // namespace ddl
