/*
 * Reads PostgreSQL types from the system catalogs into TypeDef values and writes those values back
 * as SQL. loadTypeDefs takes a whole batch of names and runs one statement per aspect (main row,
 * attributes, labels, domain, checks, ranges); the ordinal the server returns ties each row to its
 * slot in the result. The SQL writers need no connection: they work from a filled TypeDef,
 * branching on its kind where the syntax differs. typeCreateSQL joins their pieces into a script,
 * while typeKeepSQL compares two loaded definitions to restore what a drop and re-create would
 * lose.
 */
#include "ddl/type.h"

#include "ddl/ddlscript.h"
#include "ddl/function.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"

namespace ddl {

namespace {

// Turns a one-letter catalog code read as text into a QChar. An empty text has no character to
// index, so it yields the fallback.
QChar firstOf(const QString &s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.at(0);
}

// Gives an SQL expression to paste into a select list, not a value. The writers below omit a
// function's clause when its text came back empty.
QString fn(const QString &col)
{
    return regprocTextExpr(col);
}

// Builds an SQL expression, so the quoting is done by the server and the result is a finished
// "schema.name" text. Both arguments are pasted in as column references: cn.nspname and
// co.collname give quote_ident(cn.nspname) || '.' || quote_ident(co.collname). Names supplied by a
// caller must go through parameters instead.
QString qualifiedName(const QString &nspCol, const QString &nameCol)
{
    return QStringLiteral("quote_ident(%1) || '.' || quote_ident(%2)").arg(nspCol, nameCol);
}

} // namespace

// The test is whether a row comes back at all, so a type that does not exist gives false just as a
// fully defined one does.
bool isShellType(pg::Connection &conn, const QString &schema, const QString &name)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                            "WHERE n.nspname = :SCHEMA AND t.typname = :NAME AND NOT t.typisdefined"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    return !q.eof();
}

TypeDef loadTypeDef(pg::Connection &conn, const QString &schema, const QString &name)
{
    // The batch loader returns one entry per name asked, found or not, so constFirst has an
    // element even when the type is missing.
    return loadTypeDefs(conn, {ObjectRef{schema, name}}).constFirst();
}

QVector<TypeDef> loadTypeDefs(pg::Connection &conn, const QVector<ObjectRef> &types)
{
    // One slot per request, in request order. Schema and name are filled in before any query, so
    // an entry that no row matches still says what was asked for and keeps found false.
    QVector<TypeDef> out(types.size());
    for (int i = 0; i < types.size(); ++i) {
        out[i].schema = types.at(i).schema;
        out[i].name = types.at(i).name;
    }
    if (types.isEmpty())
        return out;
    // Compared below as a number: 90200 is 9.2 and 140000 is 14.
    const int ver = conn.serverVersion();
    // Composite types made by CREATE TYPE (not a table's row type), enums,
    // ranges, multiranges, domains, shells and base types other than arrays.
    const QString asked = QStringLiteral(
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:NAMES AS text[])) WITH ORDINALITY AS o(nsp, typ, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_type t ON t.typnamespace = n.oid AND t.typname = o.typ "
        "LEFT JOIN pg_class rc ON rc.oid = t.typrelid "
        "WHERE ((t.typtype = 'c' AND rc.relkind = 'c') OR t.typtype IN ('e', 'r', 'p', 'm', 'd') "
        " OR (t.typtype = 'b' AND t.typcategory <> 'A')) ");
    // Two parallel arrays: unnest pairs their elements by position, so both must be built from
    // `types` in the same order. WITH ORDINALITY numbers the pairs from 1, and that number comes
    // back as o.ord.
    const QString schemas = schemaArrayLiteral(types);
    const QString names = nameArrayLiteral(types);
    // Binds the two arrays that `asked` refers to, so a statement passed here has to contain both
    // :SCHEMAS and :NAMES.
    auto run = [&](pg::Query &q, const QString &sql) {
        q.setSQL(sql);
        q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemas);
        q.paramByName(QStringLiteral("NAMES")).setAsString(names);
        q.open();
    };
    // The detail statements put their joins before the WHERE of `asked`.
    auto detail = [&](const QString &select, const QString &joins, const QString &order) {
        // Puts `joins` in front of the first WHERE, where they can use the aliases n, t and rc.
        // `order` lands after the complete condition and may therefore start with AND, as in "AND
        // t.typtype = 'd' ORDER BY o.ord"; that works because the condition in `asked` is wrapped
        // in one outer pair of parentheses, without which the AND would bind to its last OR branch
        // alone.
        QString from = asked;
        const int where = from.indexOf(QStringLiteral("WHERE "));
        from.insert(where, joins + QLatin1Char(' '));
        return select + from + order;
    };

    pg::Query q(&conn);
    // pg_type.typacl exists from 9.2 on. Older servers get two constant true columns in its place,
    // which keeps the later columns at the same positions and reads as default privileges.
    const bool hasAcl = ver >= 90200;
    // The order of this select list is a contract with the loop below, which reads the columns by
    // counting: a column added or moved here must be added or moved there too. A null typacl means
    // the default privileges, under which PUBLIC has USAGE; otherwise PUBLIC is the entry with
    // grantee 0 in the exploded list.
    run(q, QStringLiteral("SELECT o.ord, t.oid, t.typtype::text, d.description, pg_get_userbyid(t.typowner), current_user, ")
               + (hasAcl ? QStringLiteral("t.typacl IS NULL, t.typacl IS NULL OR EXISTS (SELECT 1 FROM "
                                          "aclexplode(t.typacl) x WHERE x.grantee = 0 AND x.privilege_type = 'USAGE'), ")
                         : QStringLiteral("true, true, "))
               + fn(QStringLiteral("t.typinput")) + QStringLiteral(", ") + fn(QStringLiteral("t.typoutput"))
               + QStringLiteral(", ") + fn(QStringLiteral("t.typreceive")) + QStringLiteral(", ")
               + fn(QStringLiteral("t.typsend")) + QStringLiteral(", ") + fn(QStringLiteral("t.typmodin"))
               + QStringLiteral(", ") + fn(QStringLiteral("t.typmodout")) + QStringLiteral(", ")
               + fn(QStringLiteral("t.typanalyze"))
               + QStringLiteral(", t.typlen, t.typbyval, t.typalign::text, t.typstorage::text, t.typcategory::text, "
                                "t.typispreferred, t.typdefault, "
                                "CASE WHEN t.typelem = 0 THEN '' ELSE format_type(t.typelem, NULL) END, "
                                "t.typdelim::text, t.typcollation <> 0 ")
               + detail(QString(),
                        QStringLiteral("LEFT JOIN pg_description d ON d.objoid = t.oid "
                                       "AND d.classoid = 'pg_type'::regclass AND d.objsubid = 0"),
                        QStringLiteral("ORDER BY o.ord")));
    for (q.first(); !q.eof(); q.next()) {
        // Ordinals start at 1 and slots at 0, so ordinal 3 fills out[2]. A type asked for twice
        // has two ordinals, and each slot gets its own row.
        const qint64 i = q.fields(0).asLargeInt() - 1;
        if (i < 0 || i >= out.size())
            continue;
        TypeDef &def = out[int(i)];
        int c = 1;
        // Each call moves on one column, starting at 1 because column 0 is the ordinal. The
        // assignments below therefore depend on their order, and a value needed twice must be kept
        // in a variable.
        auto next = [&] { return q.fields(c++); };
        def.found = true;
        def.oid = next().asOid();
        // The kind decides which parts of the TypeDef mean anything and which branch of
        // typeCreateLines writes it. Base type columns are stored for every kind but used for 'b'
        // alone.
        def.kind = firstOf(next().asString(), QLatin1Char('c'));
        def.comment = next().asString();
        def.owner = next().asString();
        def.currentUser = next().asString();
        def.aclDefault = next().asBoolean();
        def.publicUsage = next().asBoolean();
        BaseTypeParts &b = def.base;
        b.input = next().asString();
        b.output = next().asString();
        b.receive = next().asString();
        b.send = next().asString();
        b.typmodIn = next().asString();
        b.typmodOut = next().asString();
        b.analyze = next().asString();
        b.length = next().asInteger();
        b.byValue = next().asBoolean();
        // The fallbacks for alignment and storage equal the defaults in BaseTypeParts and end up
        // as int4 and plain when written.
        b.align = firstOf(next().asString(), QLatin1Char('i'));
        b.storage = firstOf(next().asString(), QLatin1Char('p'));
        b.category = next().asString();
        b.preferred = next().asBoolean();
        {
            // Taken once because two things are read from it. The null flag separates a type with
            // no default from one whose default is an empty text.
            const pg::Field f = next();
            b.hasDefault = !f.isNull();
            b.defaultValue = f.asString();
        }
        b.element = next().asString();
        b.delimiter = next().asString();
        b.collatable = next().asBoolean();
    }
    q.close();

    // attributes of composite types
    pg::Query a(&conn);
    // Attributes belong to the composite type's pg_class entry, found through typrelid, and so do
    // their comments, with the attribute number as objsubid. Positive numbers leave out system
    // columns, and dropped attributes are skipped. A collation is returned when it differs from
    // the attribute type's own, so the script spells out just the deviations. Sorting by attnum
    // gives the declared order, which the appending loop below preserves.
    run(a, detail(QStringLiteral("SELECT o.ord, at.attname, format_type(at.atttypid, at.atttypmod), "
                                 "CASE WHEN at.attcollation <> 0 AND at.attcollation <> ty.typcollation THEN ")
                      + qualifiedName(QStringLiteral("cn.nspname"), QStringLiteral("co.collname"))
                      + QStringLiteral(" ELSE '' END, ad.description "),
                  QStringLiteral("JOIN pg_attribute at ON at.attrelid = t.typrelid AND at.attnum > 0 AND NOT at.attisdropped "
                                 "JOIN pg_type ty ON ty.oid = at.atttypid "
                                 "LEFT JOIN pg_collation co ON co.oid = at.attcollation "
                                 "LEFT JOIN pg_namespace cn ON cn.oid = co.collnamespace "
                                 "LEFT JOIN pg_description ad ON ad.objoid = t.typrelid "
                                 " AND ad.classoid = 'pg_class'::regclass AND ad.objsubid = at.attnum"),
                  QStringLiteral("AND t.typtype = 'c' ORDER BY o.ord, at.attnum")));
    for (a.first(); !a.eof(); a.next()) {
        const qint64 i = a.fields(0).asLargeInt() - 1;
        if (i < 0 || i >= out.size())
            continue;
        // Filled by position: name, type, collation, comment, in the order TypeAttribute declares
        // them.
        out[int(i)].attributes.push_back(
            {a.fields(1).asString(), a.fields(2).asString(), a.fields(3).asString(), a.fields(4).asString()});
    }
    a.close();

    // enum labels
    pg::Query e(&conn);
    // Sorted by enumsortorder, not by oid or label, because ALTER TYPE ADD VALUE can place a new
    // label before an existing one and the order of labels is how enum values compare.
    run(e, detail(QStringLiteral("SELECT o.ord, en.enumlabel "),
                  QStringLiteral("JOIN pg_enum en ON en.enumtypid = t.oid"),
                  QStringLiteral("ORDER BY o.ord, en.enumsortorder")));
    for (e.first(); !e.eof(); e.next()) {
        const qint64 i = e.fields(0).asLargeInt() - 1;
        if (i >= 0 && i < out.size())
            out[int(i)].labels << e.fields(1).asString();
    }
    e.close();

    // domains: the base type, collation, default and NOT NULL, then the checks
    pg::Query dm(&conn);
    // typbasetype with typtypmod gives the base type including its modifier, for example
    // numeric(10,2). The collation is compared with the base type's, so one that is merely
    // inherited comes back empty.
    run(dm, detail(QStringLiteral("SELECT o.ord, format_type(t.typbasetype, t.typtypmod), "
                                  "CASE WHEN t.typcollation <> 0 AND t.typcollation <> bt.typcollation THEN ")
                       + qualifiedName(QStringLiteral("cn.nspname"), QStringLiteral("co.collname"))
                       + QStringLiteral(" ELSE '' END, t.typdefault, t.typnotnull "),
                   QStringLiteral("JOIN pg_type bt ON bt.oid = t.typbasetype "
                                  "LEFT JOIN pg_collation co ON co.oid = t.typcollation "
                                  "LEFT JOIN pg_namespace cn ON cn.oid = co.collnamespace"),
                   QStringLiteral("AND t.typtype = 'd' ORDER BY o.ord")));
    for (dm.first(); !dm.eof(); dm.next()) {
        const qint64 i = dm.fields(0).asLargeInt() - 1;
        if (i < 0 || i >= out.size())
            continue;
        DomainParts &d = out[int(i)].domain;
        d.baseType = dm.fields(1).asString();
        d.collation = dm.fields(2).asString();
        d.defaultExpr = dm.fields(3).asString();
        d.notNull = dm.fields(4).asBoolean();
    }
    dm.close();
    // Restricted to CHECK constraints, since NOT NULL was already read from typnotnull.
    // convalidated decides later whether a check goes into CREATE DOMAIN or into a separate ALTER
    // DOMAIN.
    run(dm, detail(QStringLiteral("SELECT o.ord, k.conname, pg_get_constraintdef(k.oid), k.convalidated, "
                                  "obj_description(k.oid, 'pg_constraint') "),
                   QStringLiteral("JOIN pg_constraint k ON k.contypid = t.oid AND k.contype = 'c'"),
                   QStringLiteral("AND t.typtype = 'd' ORDER BY o.ord, k.conname")));
    for (dm.first(); !dm.eof(); dm.next()) {
        const qint64 i = dm.fields(0).asLargeInt() - 1;
        if (i >= 0 && i < out.size())
            out[int(i)].domain.checks.push_back(
                {dm.fields(1).asString(), dm.fields(2).asString(), dm.fields(3).asBoolean(), dm.fields(4).asString()});
    }
    dm.close();

    // ranges; and the range of a multirange
    if (ver >= 90200) {
        // Multiranges arrived in 14. From then on the join accepts a pg_range row by either its
        // range or its multirange, so both kinds find it; earlier servers lack rngmultitypid, and
        // an empty constant holds the place of the multirange name.
        const bool multi = ver >= 140000;
        pg::Query r(&conn);
        run(r, detail(QStringLiteral("SELECT o.ord, t.typtype::text, format_type(rg.rngsubtype, NULL), "
                                     "CASE WHEN oc.opcdefault THEN '' ELSE ")
                          + qualifiedName(QStringLiteral("ocn.nspname"), QStringLiteral("oc.opcname"))
                          + QStringLiteral(" END, CASE WHEN rg.rngcollation <> 0 AND rg.rngcollation <> st.typcollation THEN ")
                          + qualifiedName(QStringLiteral("cn.nspname"), QStringLiteral("co.collname"))
                          + QStringLiteral(" ELSE '' END, ") + fn(QStringLiteral("rg.rngcanonical")) + QStringLiteral(", ")
                          + fn(QStringLiteral("rg.rngsubdiff")) + QStringLiteral(", ")
                          + (multi ? qualifiedName(QStringLiteral("mn.nspname"), QStringLiteral("mt.typname"))
                                   : QStringLiteral("''"))
                          + QStringLiteral(", ") + qualifiedName(QStringLiteral("rn.nspname"), QStringLiteral("rt.typname"))
                          + QLatin1Char(' '),
                      QStringLiteral("JOIN pg_range rg ON rg.") + (multi ? QStringLiteral("rngtypid = t.oid OR rg.rngmultitypid = t.oid")
                                                                       : QStringLiteral("rngtypid = t.oid"))
                          + QStringLiteral(" JOIN pg_type st ON st.oid = rg.rngsubtype "
                                           "JOIN pg_type rt ON rt.oid = rg.rngtypid JOIN pg_namespace rn ON rn.oid = rt.typnamespace "
                                           "JOIN pg_opclass oc ON oc.oid = rg.rngsubopc "
                                           "JOIN pg_namespace ocn ON ocn.oid = oc.opcnamespace "
                                           "LEFT JOIN pg_collation co ON co.oid = rg.rngcollation "
                                           "LEFT JOIN pg_namespace cn ON cn.oid = co.collnamespace ")
                          + (multi ? QStringLiteral("LEFT JOIN pg_type mt ON mt.oid = rg.rngmultitypid "
                                                    "LEFT JOIN pg_namespace mn ON mn.oid = mt.typnamespace")
                                   : QString()),
                      QStringLiteral("AND t.typtype IN ('r', 'm') ORDER BY o.ord")));
        for (r.first(); !r.eof(); r.next()) {
            const qint64 i = r.fields(0).asLargeInt() - 1;
            if (i < 0 || i >= out.size())
                continue;
            TypeDef &def = out[int(i)];
            // A multirange shares the pg_range row of its range. It needs just the name of that
            // range, column 8, while columns 2 to 7 describe the range itself and fill RangeParts
            // in the order of its fields.
            if (r.fields(1).asString() == QLatin1String("m")) {
                def.rangeOfMultirange = r.fields(8).asString();
                continue;
            }
            def.range = {r.fields(2).asString(), r.fields(3).asString(), r.fields(4).asString(),
                         r.fields(5).asString(), r.fields(6).asString(), r.fields(7).asString()};
        }
        r.close();
    }
    return out;
}

QStringList typeCreateLines(const TypeDef &def, const QString &prefix, sqltext::NameCase nameCase)
{
    // `prefix` goes in as given, so it must already be quoted and end in a dot, or be empty.
    const QString head = QStringLiteral("CREATE TYPE ") + prefix + sqltext::quoteCatalogIdent(def.name, nameCase);
    QStringList s;
    // Puts the comma in front of every clause but the first, so optional clauses can be left out
    // without repairing the line before. Both lead-ins are four characters wide: "    INPUT = f"
    // is followed by "  , OUTPUT = g".
    auto clauses = [&s](const QStringList &opts) {
        for (int i = 0; i < opts.size(); ++i)
            s << (i == 0 ? QStringLiteral("    ") : QStringLiteral("  , ")) + opts.at(i);
    };
    switch (def.kind.unicode()) {
    case 'c': {
        s << head + QStringLiteral(" AS (");
        for (int i = 0; i < def.attributes.size(); ++i) {
            const TypeAttribute &a = def.attributes.at(i);
            QString name = sqltext::quoteCatalogIdent(a.name, nameCase);
            // Names shorter than 30 characters are padded so that the types line up in a column.
            // From 30 on the padding would add nothing and the name would run into its type, hence
            // the explicit space.
            if (name.size() < 30)
                name = name.leftJustified(30);
            else
                name += QLatin1Char(' ');
            s << QStringLiteral("    ") + name + a.type
                     + (a.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + a.collation)
                     + (i + 1 < def.attributes.size() ? QStringLiteral(",") : QString());
        }
        s << QStringLiteral(")");
        break;
    }
    case 'e': {
        s << head + QStringLiteral(" AS ENUM (");
        for (int i = 0; i < def.labels.size(); ++i)
            s << QStringLiteral("    ") + QuoteLiteral(def.labels.at(i))
                     + (i + 1 < def.labels.size() ? QStringLiteral(",") : QString());
        s << QStringLiteral(")");
        break;
    }
    case 'r': {
        s << head + QStringLiteral(" AS RANGE (");
        const RangeParts &r = def.range;
        // SUBTYPE is required by CREATE TYPE. The loader leaves the other parts empty where the
        // server's default applies, and an empty part writes no clause.
        QStringList o{QStringLiteral("SUBTYPE = ") + r.subtype};
        if (!r.opclass.isEmpty())
            o << QStringLiteral("SUBTYPE_OPCLASS = ") + r.opclass;
        if (!r.collation.isEmpty())
            o << QStringLiteral("COLLATION = ") + r.collation;
        if (!r.canonical.isEmpty())
            o << QStringLiteral("CANONICAL = ") + r.canonical;
        if (!r.subtypeDiff.isEmpty())
            o << QStringLiteral("SUBTYPE_DIFF = ") + r.subtypeDiff;
        // The server's own name for the multirange is left to it: given
        // explicitly, the name is taken for a type not yet defined.
        QString own = def.name;
        // Works out the name the server would choose: the first "range" in the name becomes
        // "multirange", otherwise "_multirange" is appended. So floatrange gives floatmultirange
        // and period gives period_multirange.
        const int at = int(own.indexOf(QLatin1String("range")));
        own = at >= 0 ? own.replace(at, 5, QStringLiteral("multirange")) : own + QStringLiteral("_multirange");
        // The stored name is qualified and quoted, so it is compared with the derived name both
        // bare and quoted. The leading dot makes the whole last part match: app.floatmultirange
        // for floatrange writes nothing, whereas app.spans is written out.
        if (!r.multirange.isEmpty() && !r.multirange.endsWith(QLatin1Char('.') + own)
            && !r.multirange.endsWith(QLatin1Char('.') + sqltext::quoteCatalogIdent(own, sqltext::NameCase::Lower)))
            o << QStringLiteral("MULTIRANGE_TYPE_NAME = ") + r.multirange;
        clauses(o);
        s << QStringLiteral(")");
        break;
    }
    case 'b': {
        s << head + QStringLiteral(" (");
        const BaseTypeParts &b = def.base;
        // INPUT and OUTPUT are mandatory for a base type and so are written without a test; the
        // support functions after them appear just when the type has them.
        QStringList o{QStringLiteral("INPUT = ") + b.input, QStringLiteral("OUTPUT = ") + b.output};
        if (!b.receive.isEmpty())
            o << QStringLiteral("RECEIVE = ") + b.receive;
        if (!b.send.isEmpty())
            o << QStringLiteral("SEND = ") + b.send;
        if (!b.typmodIn.isEmpty())
            o << QStringLiteral("TYPMOD_IN = ") + b.typmodIn;
        if (!b.typmodOut.isEmpty())
            o << QStringLiteral("TYPMOD_OUT = ") + b.typmodOut;
        if (!b.analyze.isEmpty())
            o << QStringLiteral("ANALYZE = ") + b.analyze;
        // A length of 16 is written as 16, and -1 becomes VARIABLE.
        o << QStringLiteral("INTERNALLENGTH = ") + (b.length < 0 ? QStringLiteral("VARIABLE") : QString::number(b.length));
        if (b.byValue)
            o << QStringLiteral("PASSEDBYVALUE");
        // Translates the catalog's letters into the words CREATE TYPE takes. The default branch
        // covers 'i', and in the storage switch below it covers 'p'.
        switch (b.align.unicode()) {
        case 'c': o << QStringLiteral("ALIGNMENT = char"); break;
        case 's': o << QStringLiteral("ALIGNMENT = int2"); break;
        case 'd': o << QStringLiteral("ALIGNMENT = double"); break;
        default: o << QStringLiteral("ALIGNMENT = int4"); break;
        }
        switch (b.storage.unicode()) {
        case 'e': o << QStringLiteral("STORAGE = external"); break;
        case 'm': o << QStringLiteral("STORAGE = main"); break;
        case 'x': o << QStringLiteral("STORAGE = extended"); break;
        default: o << QStringLiteral("STORAGE = plain"); break;
        }
        o << QStringLiteral("CATEGORY = ") + QuoteLiteral(b.category)
          << QStringLiteral("PREFERRED = ") + (b.preferred ? QStringLiteral("true") : QStringLiteral("false"));
        // Tests the flag, not the text, so a default that is an empty string still gets its
        // clause.
        if (b.hasDefault)
            o << QStringLiteral("DEFAULT = ") + QuoteLiteral(b.defaultValue);
        if (!b.element.isEmpty())
            o << QStringLiteral("ELEMENT = ") + b.element;
        o << QStringLiteral("DELIMITER = ") + QuoteLiteral(b.delimiter)
          << QStringLiteral("COLLATABLE = ") + (b.collatable ? QStringLiteral("true") : QStringLiteral("false"));
        clauses(o);
        s << QStringLiteral(")");
        break;
    }
    case 'd': {
        const DomainParts &d = def.domain;
        // A domain has its own statement and does not use `head`. Its clauses follow the base type
        // without parentheses or commas.
        s << QStringLiteral("CREATE DOMAIN ") + prefix + sqltext::quoteCatalogIdent(def.name, nameCase)
                + QStringLiteral(" AS ") + d.baseType;
        if (!d.collation.isEmpty())
            s << QStringLiteral("    COLLATE ") + d.collation;
        if (!d.defaultExpr.isEmpty())
            s << QStringLiteral("    DEFAULT ") + d.defaultExpr;
        if (d.notNull)
            s << QStringLiteral("    NOT NULL");
        // a check not validated is added after the domain
        for (const DomainCheck &k : d.checks)
            if (k.validated)
                s << QStringLiteral("    CONSTRAINT ") + sqltext::quoteCatalogIdent(k.name, nameCase) + QLatin1Char(' ')
                        + k.definition;
        break;
    }
    // The one line is an SQL comment saying that this type is created together with its range, so
    // running the script does nothing for it.
    case 'm':
        s << QStringLiteral("-- ") + prefix + sqltext::quoteCatalogIdent(def.name, nameCase)
                + QStringLiteral(" は範囲型 ") + def.rangeOfMultirange + QStringLiteral(" とともに作成されます。");
        break;
    // CREATE TYPE with a bare name is the whole statement that makes a shell type.
    default:   // a shell
        s << head;
        break;
    }
    return s;
}

namespace {

// The comments of a domain's checks and of a composite type's attributes;
// `target` names the type as the statements do.
void addPartComments(QStringList &s, const TypeDef &def, const QString &target, sqltext::NameCase nameCase)
{
    // Checks are guarded by the kind because COMMENT ON CONSTRAINT ... ON DOMAIN is valid for a
    // domain alone. Attributes need no such test after loading, since the loader fills them for
    // composite types only.
    for (const DomainCheck &k : def.domain.checks)
        if (def.kind == QLatin1Char('d') && !k.comment.isEmpty())
            addStatement(s,
                QStringLiteral("COMMENT ON CONSTRAINT ") + sqltext::quoteCatalogIdent(k.name, nameCase)
                    + QStringLiteral(" ON DOMAIN ") + target + QStringLiteral(" IS ") + QuoteLiteral(k.comment));
    for (const TypeAttribute &a : def.attributes)
        if (!a.comment.isEmpty())
            addStatement(s,
                QStringLiteral("COMMENT ON COLUMN ") + target + QLatin1Char('.')
                    + sqltext::quoteCatalogIdent(a.name, nameCase) + QStringLiteral(" IS ") + QuoteLiteral(a.comment));
}

} // namespace

QStringList typeCreateSQL(const TypeDef &def, const TypeScriptOptions &options, sqltext::NameCase nameCase)
{
    QStringList s;
    // Returned without addStatement, as its line is a comment and not a statement. No COMMENT ON
    // or owner statement is written for a multirange either.
    if (def.kind == QLatin1Char('m')) {
        s << typeCreateLines(def, options.prefix, nameCase);
        return s;
    }
    addStatement(s, typeCreateLines(def, options.prefix, nameCase));
    const QString target = options.prefix + sqltext::quoteCatalogIdent(def.name, nameCase);
    const bool domain = def.kind == QLatin1Char('d');
    // Completes what typeCreateLines left out: the definition of such a check ends in NOT VALID,
    // which ALTER DOMAIN ADD CONSTRAINT accepts and CREATE DOMAIN does not. It has to come before
    // addPartComments, whose COMMENT ON CONSTRAINT needs the check to exist.
    for (const DomainCheck &k : def.domain.checks)
        if (domain && !k.validated)
            addStatement(s,
                QStringLiteral("ALTER DOMAIN ") + target + QStringLiteral(" ADD CONSTRAINT ")
                    + sqltext::quoteCatalogIdent(k.name, nameCase) + QLatin1Char(' ') + k.definition);
    s << typeCommentSQL(def, options.prefix, nameCase);
    addPartComments(s, def, target, nameCase);
    // Ownership goes last, so the statements before it run while the creating role still owns the
    // type.
    if (options.privileges)
        s << typeOwnerSQL(def, options.prefix, nameCase);
    return s;
}

QStringList typeCommentSQL(const TypeDef &def, const QString &prefix, sqltext::NameCase nameCase)
{
    QStringList s;
    if (!def.comment.isEmpty())
        addStatement(s,
            (def.kind == QLatin1Char('d') ? QStringLiteral("COMMENT ON DOMAIN ") : QStringLiteral("COMMENT ON TYPE "))
                + prefix + sqltext::quoteCatalogIdent(def.name, nameCase) + QStringLiteral(" IS ")
                + QuoteLiteral(def.comment));
    return s;
}

QStringList typeOwnerSQL(const TypeDef &def, const QString &prefix, sqltext::NameCase nameCase)
{
    QStringList s;
    // A shell type takes no privileges, so neither statement is written for it.
    if (def.kind == QLatin1Char('p'))
        return s;
    const QString target = prefix + sqltext::quoteCatalogIdent(def.name, nameCase);
    // An empty owner or current user counts as unknown and writes nothing. With both known, the
    // statement appears when they differ: owner app read by admin gives OWNER TO app.
    if (!def.owner.isEmpty() && !def.currentUser.isEmpty() && def.owner != def.currentUser)
        addStatement(s,
            QStringLiteral("ALTER TYPE ") + target + QStringLiteral(" OWNER TO ")
                + sqltext::quoteCatalogIdent(def.owner, nameCase));
    // Both flags must be false: the type has an access list of its own, and that list gives PUBLIC
    // no USAGE. With a null list the loader sets both to true, and the server's default is left in
    // place.
    if (!def.aclDefault && !def.publicUsage)
        addStatement(s, QStringLiteral("REVOKE ALL ON TYPE ") + target + QStringLiteral(" FROM PUBLIC"));
    return s;
}

QStringList typeKeepSQL(const TypeDef &before, const TypeDef &after, const QString &prefix, sqltext::NameCase nameCase)
{
    // `after` with only what the text left out and `before` had
    TypeDef keep = after;
    // Keeps the old comment where the new type has none and clears it where the text supplied one,
    // because an empty comment produces no statement. Old 'a' with new '' gives 'a'; old 'a' with
    // new 'b' gives nothing.
    keep.comment = after.comment.isEmpty() ? before.comment : QString();
    // Walks the attributes of the new type, so those that went away are not mentioned. They are
    // matched by exact name: a renamed or added attribute finds no counterpart and gets no
    // statement.
    for (TypeAttribute &a : keep.attributes) {
        QString was;
        for (const TypeAttribute &b : before.attributes)
            if (b.name == a.name)
                was = b.comment;
        a.comment = a.comment.isEmpty() ? was : QString();
    }
    // The same rule for domain checks, matched by constraint name.
    for (DomainCheck &k : keep.domain.checks) {
        QString was;
        for (const DomainCheck &b : before.domain.checks)
            if (b.name == k.name)
                was = b.comment;
        k.comment = k.comment.isEmpty() ? was : QString();
    }
    QStringList s = typeCommentSQL(keep, prefix, nameCase);
    addPartComments(s, keep, prefix + sqltext::quoteCatalogIdent(keep.name, nameCase), nameCase);
    // the type the text made belongs to whoever ran it
    TypeDef owner = before;
    // Makes typeOwnerSQL compare the old owner with the role that owns the new type. If app owned
    // it before and admin ran the text, the result is OWNER TO app. The access flags stay those of
    // `before`, so a withdrawn PUBLIC usage is withdrawn again; kind and name come from `after`,
    // the type now in the database.
    owner.kind = after.kind;
    owner.name = after.name;
    owner.currentUser = after.owner;
    s << typeOwnerSQL(owner, prefix, nameCase);
    return s;
}

QString typeDropSQL(const TypeDef &def, bool cascade, sqltext::NameCase nameCase)
{
    // Takes the schema from the definition, not from a caller's prefix, so the drop does not
    // depend on the search path. DROP TYPE removes domains as well, so the kind needs no branch.
    // Without CASCADE the server refuses while other objects depend on the type.
    return QStringLiteral("DROP TYPE ") + sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(def.name, nameCase) + (cascade ? QStringLiteral(" CASCADE") : QString());
}

} // namespace ddl
