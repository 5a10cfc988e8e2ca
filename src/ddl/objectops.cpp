/*
 * Builds the SQL that drops, renames, reindexes, pastes and revokes on database objects, and makes
 * the catalog reads this SQL depends on. For a drop or rename, readObjectForm first asks the
 * server what the name alone does not tell, and objectDropSQL and objectRenameSQL then turn that
 * answer into text without a connection. For a paste, separate calls test the new name, write the
 * head of the CREATE, list the indexes, pick sequence names and copy the rows. Most functions only
 * return text for the caller to run; advanceSequence is the one whose purpose is a change on the
 * server. An empty string from the drop and rename builders means there is no statement to run.
 */
#include "ddl/objectops.h"

#include "ddl/acl.h"
#include "ddl/catalogpath.h"
#include "ddl/constraint.h"
#include "ddl/function.h"
#include "ddl/index.h"
#include "ddl/openwith.h"
#include "ddl/rule.h"
#include "ddl/sequence.h"
#include "ddl/table.h"
#include "ddl/trigger.h"
#include "ddl/type.h"
#include "ddl/view.h"
#include "platform/pg/pgquery.h"
#include "sqltext/sqlrename.h"

#include <QSet>

#include <algorithm>

namespace ddl {

namespace {

QString qi(const QString &name, sqltext::NameCase nc)
{
    return sqltext::quoteCatalogIdent(name, nc);
}

// Quotes the two parts separately, so a dot inside a name stays part of that name.
QString qn(const QString &schema, const QString &name, sqltext::NameCase nc)
{
    return qi(schema, nc) + QLatin1Char('.') + qi(name, nc);
}

// Maps pg_class.relkind to the keyword that DROP and ALTER want. A partitioned table ('p') is
// still a TABLE to both, while 'm' and 'f' need their longer words. A null character, or a kind
// without a case, gives the fallback, so a failed lookup still yields a usable word.
QString relationWord(QChar relkind, const QString &fallback)
{
    switch (relkind.unicode()) {
    case 'f': return QStringLiteral("FOREIGN TABLE");
    case 'm': return QStringLiteral("MATERIALIZED VIEW");
    case 'v': return QStringLiteral("VIEW");
    case 'r':
    case 'p':
    case 't': return QStringLiteral("TABLE");
    default: return fallback;
    }
}

// A writer's definition of the object named by `ref` (schema and name).
template <class Def>
Def named(const TableObjectRef &ref)
{
    // Only the names are filled in and every other field keeps its default. That suits the drop
    // builders, but the result is no description of the real object.
    Def d;
    d.schema = ref.schema;
    d.name = ref.name;
    return d;
}

// The same for an object of a table.
template <class Def>
Def namedOnTable(const TableObjectRef &ref)
{
    Def d = named<Def>(ref);
    d.table = ref.table;
    return d;
}

// The statement alone of a writer's script (statement, ";").
QString first(const QStringList &script)
{
    // value(0) gives an empty string for an empty script, where at(0) would not be allowed.
    return script.value(0);
}

// A relation dropped by what the catalog says it is; the list's kind
// decides only when the catalog said nothing.
QString relationDrop(
    QChar relkind, bool listedAsTable, const TableObjectRef &ref, bool cascade, sqltext::NameCase nameCase)
{
    // The word chosen here steers the rest: relkind 'm' on an object listed as a view gives
    // "MATERIALIZED VIEW", passes both tests below and reaches viewDropStatement with true as its
    // second argument.
    const QString word = relationWord(relkind, listedAsTable ? QStringLiteral("TABLE") : QStringLiteral("VIEW"));
    if (word == QLatin1String("TABLE"))
        return first(dropSQL(named<TableDef>(ref), nameCase, cascade));
    const QString name = qn(ref.schema, ref.name, nameCase);
    if (word == QLatin1String("FOREIGN TABLE"))
        return foreignTableDropStatement(name, cascade);
    return viewDropStatement(name, word != QLatin1String("VIEW"), cascade);
}

} // namespace

// Reads at most one fact per kind: the domain of a constraint without a table, the relkind of a
// table or view, or the argument types of a function. For any other kind the form comes back as
// constructed. Call it with the same code and ref that go to objectDropSQL or objectRenameSQL
// afterwards, since those trust the form to describe that object.
ObjectForm readObjectForm(pg::Connection &conn, ObjectKind::Code code, const TableObjectRef &ref, quint32 oid)
{
    ObjectForm f;
    pg::Query q(&conn);
    // Without a table the constraint is looked for among those of domains, where contypid is not
    // 0.
    if (code == ObjectKind::Constraint && ref.table.isEmpty()) {
        openWith(q,
                 QStringLiteral("SELECT tn.nspname, t.typname FROM pg_constraint c "
                                "JOIN pg_namespace cn ON cn.oid = c.connamespace JOIN pg_type t ON t.oid = c.contypid "
                                "JOIN pg_namespace tn ON tn.oid = t.typnamespace "
                                "WHERE c.contypid <> 0 AND cn.nspname = :SCHEMA AND c.conname = :NAME"),
                 {{"SCHEMA", ref.schema}, {"NAME", ref.name}});
        // Two domains of a schema may each have a constraint of this name. The count tells the
        // caller so; the names kept are those of the last row, and the rows come in no set order,
        // so they identify the domain only when the count is 1.
        for (; !q.eof(); q.next(), ++f.domains) {
            f.domainSchema = q.fields(0).asString();
            f.domain = q.fields(1).asString();
        }
        return f;
    }
    if (code == ObjectKind::Table || code == ObjectKind::View) {
        openWith(q,
                 QStringLiteral("SELECT c.relkind FROM pg_class c JOIN pg_namespace n "
                                "ON n.oid = c.relnamespace WHERE n.nspname = :SCHEMA "
                                "AND c.relname = :NAME"),
                 {{"SCHEMA", ref.schema}, {"NAME", ref.name}});
        // When no row is found, relkind keeps its default and relationWord falls back on the
        // listed kind.
        const QString v = q.eof() ? QString() : q.fields(0).asString();
        if (!v.isEmpty())
            f.relkind = v[0];
    } else if (code == ObjectKind::Function && oid != 0) {
        // Overloads share a name, so only the OID can tell which argument types are meant; with
        // OID 0 this read is skipped.
        f.routine = routineArgumentTypes(conn, oid);
    }
    return f;
}


// The cascade argument is passed on only for tables, functions and types. The text is empty for a
// kind without a case and for a routine whose identity was not found.
QString objectDropSQL(ObjectKind::Code code, const TableObjectRef &ref, const ObjectForm &form, bool cascade,
                      sqltext::NameCase nameCase)
{
    switch (code) {
    case ObjectKind::Table: return relationDrop(form.relkind, true, ref, cascade, nameCase);
    // The relkind still decides the statement here, and cascade is false whatever the caller asked
    // for.
    case ObjectKind::View: return relationDrop(form.relkind, false, ref, false, nameCase);
    case ObjectKind::Index: return first(dropIndexSQL(named<IndexDef>(ref), nameCase));
    case ObjectKind::Function: {
        // A routine is dropped by its identity, argument types included. When that is not known
        // nothing is returned, because a drop by bare name could be ambiguous between overloads or
        // hit the wrong one.
        const RoutineIdentity routine = routineIdentity(form.routine, nameCase);
        return routine.found ? functionDropSQL(identityDef(routine), cascade, nameCase) : QString();
    }
    case ObjectKind::Type: return typeDropSQL(named<TypeDef>(ref), cascade, nameCase);
    case ObjectKind::Trigger: return dropTriggerSQL(namedOnTable<TriggerDef>(ref), nameCase, false);
    case ObjectKind::Sequence: return first(sequenceDropSQL(named<SequenceDef>(ref), nameCase));
    case ObjectKind::Constraint:
        // A domain's constraint has no table: the domain drops it.
        if (ref.table.isEmpty() && !form.domain.isEmpty())
            return constraintDropStatement(qn(form.domainSchema, form.domain, nameCase), ref.name, nameCase, true);
        return first(dropConstraintSQL(namedOnTable<ConstraintDef>(ref), nameCase));
    case ObjectKind::Rule: return first(dropRuleSQL(namedOnTable<RuleDef>(ref), nameCase, false));
    default:
        return QString();
    }
}

// Uses the form just as objectDropSQL does, so a materialized view listed as a view becomes ALTER
// MATERIALIZED VIEW. The result is empty for a rule or any other kind without a case, and for a
// routine that was not found.
QString objectRenameSQL(ObjectKind::Code code, const TableObjectRef &ref, const ObjectForm &form,
                        const QString &newName, sqltext::NameCase nameCase)
{
    const QString name = qn(ref.schema, ref.name, nameCase);
    // The new name stands without a schema because RENAME TO accepts none; the object stays in the
    // schema it is in.
    const QString to = QStringLiteral(" RENAME TO ") + qi(newName, nameCase);
    switch (code) {
    case ObjectKind::Table:
        return QStringLiteral("ALTER ") + relationWord(form.relkind, QStringLiteral("TABLE")) + QLatin1Char(' ') + name
            + to;
    case ObjectKind::Index:
        return QStringLiteral("ALTER INDEX ") + name + to;
    case ObjectKind::View:
        return QStringLiteral("ALTER ") + relationWord(form.relkind, QStringLiteral("VIEW")) + QLatin1Char(' ') + name
            + to;
    case ObjectKind::Function: {
        const RoutineIdentity routine = routineIdentity(form.routine, nameCase);
        if (!routine.found)
            return QString();
        // The signature carries the argument types, so exactly one overload is renamed. The schema
        // is handed over as a ready prefix, dot included.
        const FunctionDef d = identityDef(routine);
        return QStringLiteral("ALTER ") + routineKeyword(d) + QLatin1Char(' ')
            + routineSignature(d, qi(d.schema, nameCase) + QLatin1Char('.'), nameCase) + to;
    }
    case ObjectKind::Type:
        return QStringLiteral("ALTER TYPE ") + name + to;
    case ObjectKind::Trigger:
        // The trigger's table is named with its schema: the search path need
        // not hold it.
        return QStringLiteral("ALTER TRIGGER ") + qi(ref.name, nameCase) + QStringLiteral(" ON ")
            + qn(ref.schema, ref.table, nameCase) + to;
    case ObjectKind::Sequence:
        return QStringLiteral("ALTER SEQUENCE ") + name + to;
    case ObjectKind::Constraint: {
        // PostgreSQL renames a constraint only through its owner, so one clause serves both ALTER
        // DOMAIN and ALTER TABLE. The domain is taken only when there is no table and
        // readObjectForm found a domain.
        const QString rename = QStringLiteral(" RENAME CONSTRAINT ") + qi(ref.name, nameCase) + QStringLiteral(" TO ")
            + qi(newName, nameCase);
        if (ref.table.isEmpty() && !form.domain.isEmpty())
            return QStringLiteral("ALTER DOMAIN ") + qn(form.domainSchema, form.domain, nameCase) + rename;
        return QStringLiteral("ALTER TABLE ") + qn(ref.schema, ref.table, nameCase) + rename;
    }
    default:
        return QString();
    }
}

QString reindexSQL(const ObjectRef &index, sqltext::NameCase nameCase)
{
    return QStringLiteral("REINDEX INDEX ") + qn(index.schema, index.name, nameCase);
}

// ---- paste ----------------------------------------------------------------------------------

bool objectNameTaken(pg::Connection &conn, ObjectKind::Code code, const TableObjectRef &ref)
{
    pg::Query q(&conn);
    switch (code) {
    // Relations of a schema share one set of names in pg_class. There is therefore no filter on
    // relkind: an index or a sequence called "x" blocks a new table "x" just as another table
    // would.
    case ObjectKind::Table:
    case ObjectKind::View:
    case ObjectKind::Sequence:
        openWith(q,
                 QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = :SCHEMA AND c.relname = :NAME"),
                 {{"SCHEMA", ref.schema}, {"NAME", ref.name}});
        break;
    // A trigger's name need only be unique on its table, so ref.table must be set here; the same
    // holds for rules below.
    case ObjectKind::Trigger:
        openWith(q,
                 QStringLiteral("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = :SCHEMA AND c.relname = :TABLE AND t.tgname = :NAME"),
                 {{"SCHEMA", ref.schema}, {"TABLE", ref.table}, {"NAME", ref.name}});
        break;
    case ObjectKind::Rule:
        openWith(q,
                 QStringLiteral("SELECT 1 FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
                                "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = :SCHEMA AND c.relname = :TABLE AND r.rulename = :NAME"),
                 {{"SCHEMA", ref.schema}, {"TABLE", ref.table}, {"NAME", ref.name}});
        break;
    default:
        // For the remaining kinds, functions and types among them, false means that nothing was
        // asked, not that the name is free.
        return false;
    }
    return !q.eof();
}

// A rule's name takes no schema, as the rule belongs to its table; kindName is not used for it.
// For other kinds the head ends right after the name, without a space, and the caller supplies
// what follows.
QString pasteHeadSQL(ObjectKind::Code code, const QString &kindName, const ObjectRef &target,
                     sqltext::NameCase nameCase)
{
    if (code == ObjectKind::Rule)
        return QStringLiteral("CREATE RULE ") + qi(target.name, nameCase) + QStringLiteral(" AS ");
    return QStringLiteral("CREATE ") + kindName + QLatin1Char(' ') + qn(target.schema, target.name, nameCase);
}

// Returns pairs of index name and complete CREATE INDEX statement. pg_indexes also lists the
// indexes behind primary key and unique constraints, so these are among the pairs.
QVector<QPair<QString, QString>> tableIndexDefinitions(pg::Connection &conn, const ObjectRef &table)
{
    pg::Query q(&conn);
    openWith(q,
             QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = :SCHEMA "
                            "AND tablename = :TABLE ORDER BY indexname"),
             {{"SCHEMA", table.schema}, {"TABLE", table.name}});
    QVector<QPair<QString, QString>> out;
    for (; !q.eof(); q.next())
        out << qMakePair(q.fields(0).asString(), q.fields(1).asString());
    return out;
}

// Returns the statements that copy the rows, each followed by its ";" entry; none of them is run
// here. With `positions` given, the statement that sets the copy's sequences goes into that list
// instead, so the caller can choose when to run it.
QStringList copyRowsSQL(pg::Connection &conn, const ObjectRef &from, const ObjectRef &to, sqltext::NameCase nameCase,
                        QStringList *positions)
{
    const int ver = conn.serverVersion();
    pg::Query q(&conn);
    // attidentity exists from server 10 on and attgenerated from 12 on. An older server gets '' in
    // the identity's place, which keeps the three columns at the same positions: version 110000
    // reads attidentity but has no filter on generated columns. Generated columns are left out
    // because an INSERT may not give them values. pg_get_serial_sequence parses its first argument
    // as an identifier, hence format with %I, but takes the column name as it is.
    openWith(q,
             QStringLiteral("SELECT a.attname, %1, pg_get_serial_sequence(format('%I.%I', n.nspname, c.relname), "
                            "a.attname) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = :SCHEMA "
                            "AND c.relname = :TABLE AND a.attnum > 0 AND NOT a.attisdropped%2 ORDER BY a.attnum")
                 .arg(ver >= 100000 ? QStringLiteral("a.attidentity") : QStringLiteral("''"),
                      ver >= 120000 ? QStringLiteral(" AND a.attgenerated = ''") : QString()),
             {{"SCHEMA", from.schema}, {"TABLE", from.name}});
    QStringList columns;
    // the columns that own a sequence (an identity's or a serial's) and it
    QStringList sequenceColumns, sequences;
    bool always = false;
    for (; !q.eof(); q.next()) {
        columns << qi(q.fields(0).asString(), nameCase);
        const QString identity = q.fields(1).asString();
        // "a" marks GENERATED ALWAYS. One such column is enough for the server to refuse the
        // INSERT unless it says OVERRIDING SYSTEM VALUE.
        always = always || identity == QLatin1String("a");
        // These two lists run in step, one entry each per sequence. The column name is kept
        // unquoted here, unlike in `columns`, because it serves as a value and not as an
        // identifier.
        if (!q.fields(2).isNull()) {
            sequenceColumns << q.fields(0).asString();
            sequences << q.fields(2).asString();
        }
    }
    q.close();
    const QString copy = qn(to.schema, to.name, nameCase);
    const QString original = qn(from.schema, from.name, nameCase);
    // The same list names the INSERT's target columns and the SELECT's output, so values are
    // matched by column name even if the two tables order their columns differently. FROM ONLY
    // leaves out the rows of child tables.
    const QString list = columns.join(QStringLiteral(", "));
    // Every row or none: the server refuses a table whose policies would
    // hide rows from the role logged on, instead of copying the part it
    // shows.
    QStringList out = wholeRowsStatements(
        conn, {QStringLiteral("INSERT INTO ") + copy + QStringLiteral(" (") + list + QStringLiteral(")")
                   + (always ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString()) + QStringLiteral(" SELECT ")
                   + list + QStringLiteral(" FROM ONLY ") + original,
               QStringLiteral(";")});
    // Without owned sequences `positions` is left untouched.
    if (sequences.isEmpty())
        return out;
    // The copy's sequences go on where the original's stand when the rows
    // are copied. A sequence this role may not read is read all the same,
    // so the server refuses the paste rather than leave the copy's at its
    // start.
    QStringList reads;
    // One entry per sequence, in the order of `sequences`; the loop relies on that.
    const QVector<SequenceRead> rights = sequenceReads(conn, sequences);
    for (int i = 0; i < sequences.size(); ++i)
        reads << sequencePositionSQL(sequenceColumns.at(i), sequences.at(i),
                                     rights.at(i) == SequenceRead::None ? SequenceRead::Whole : rights.at(i));
    QStringList &settings = positions ? *positions : out;
    // The reads are joined into one set with a row per sequence, and setval runs once for each
    // row. The copy's sequence is looked up when the statement runs, so the copy must exist with
    // its sequences by then. is_called is carried over because it decides the next value: with
    // increment 1, a last value of 41 that was called goes on with 42, one not yet called gives 41
    // itself.
    settings << QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(%1, p.col), p.last_value, "
                               "p.is_called) FROM (%2) AS p")
                    .arg(sqltext::quoteLiteral(copy), reads.join(QStringLiteral(" UNION ALL ")))
             << QStringLiteral(";");
    return out;
}

// Finds a free sequence name for each serial column of the copy and returns pairs of column and
// name. A serial is a column that owns a sequence, is no identity and has a nextval default. The
// names are only free at the time of the query; nothing reserves them.
QVector<QPair<QString, QString>> copySequenceNames(pg::Connection &conn, const TableDef &table, const ObjectRef &copy)
{
    QVector<QPair<QString, QString>> out;
    QStringList columns;
    for (const TableColumn &c : table.columns)
        if (!c.ownedSequence.isEmpty() && c.identity.isNull() && c.defaultExpr.startsWith(QLatin1String("nextval(")))
            columns << c.name;
    // (the copy's own name is taken by the copy)
    QSet<QString> taken{copy.name};
    constexpr int passes = 10;
    // Each round asks for ten candidates per open column in a single query: three columns make 30
    // names for passes 0 to 9, and a column that finds all of its ten taken goes on with passes 10
    // to 19. The loop ends once each column has a name.
    for (int first = 0; !columns.isEmpty(); first += passes) {
        QStringList asked;
        for (const QString &column : std::as_const(columns))
            for (int pass = first; pass < first + passes; ++pass)
                asked << serialSequenceName(copy.name, column, pass);
        pg::Query q(&conn);
        // Any relation of the schema counts as taken, not just sequences, since they share their
        // names.
        openWith(q,
                 QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = :SCHEMA AND c.relname = ANY (CAST(:NAMES AS text[]))"),
                 {{"SCHEMA", copy.schema}, {"NAMES", textArrayLiteral(asked)}});
        for (; !q.eof(); q.next())
            taken.insert(q.fields(0).asString());
        QStringList left;
        for (const QString &column : std::as_const(columns)) {
            QString name;
            // Takes the lowest free pass. The candidates must be built with the same arguments as
            // in the query above, or a taken name would look free.
            for (int pass = first; pass < first + passes && name.isEmpty(); ++pass)
                if (!taken.contains(serialSequenceName(copy.name, column, pass)))
                    name = serialSequenceName(copy.name, column, pass);
            if (name.isEmpty()) {
                left << column;
                continue;
            }
            // Entered at once, so that a later column with the same candidate moves on to its next
            // pass.
            taken.insert(name);
            out << qMakePair(column, name);
        }
        // Columns settled in a later round are appended after the others, so the pairs need not
        // follow the table's column order.
        columns = left;
    }
    return out;
}

// ---- the header of a text that creates an object ------------------------------------------

namespace {

// The names as the text wrote them, an unqualified one in the schema the
// session makes objects in (as its search path says now).
QVector<ObjectRef> inCurrentSchema(pg::Connection &conn, const QVector<sqltext::QualifiedName> &written)
{
    QVector<ObjectRef> named;
    for (const sqltext::QualifiedName &n : written)
        named << ObjectRef{n.schema, n.name};
    const auto unqualified = [](const ObjectRef &r) { return r.schema.isEmpty(); };
    // The server is asked only when some name lacks a schema, and once for all of them, so that
    // all unqualified names land in the same schema.
    if (std::any_of(named.cbegin(), named.cend(), unqualified)) {
        pg::Query q(&conn);
        q.setSQL(QStringLiteral("SELECT pg_catalog.current_schema()"));
        q.open();
        const QString current = q.eof() ? QString() : q.fields(0).asString();
        for (ObjectRef &r : named)
            if (r.schema.isEmpty())
                r.schema = current;
    }
    return named;
}

} // namespace

// The parsing is done by the sqltext function of the same name; this one adds the schemas. Call it
// while the search path is the one the text will run under, as a later change would make the
// answer stale.
QVector<ObjectRef> namedForReplace(pg::Connection &conn, const QString &text, const QStringList &kinds)
{
    return inCurrentSchema(conn, sqltext::namedForReplace(text, kinds));
}

QVector<ObjectRef> namedByCreate(pg::Connection &conn, const QString &text, const QStringList &kinds)
{
    return inCurrentSchema(conn, sqltext::namedByCreate(text, kinds));
}

// ---- views ----------------------------------------------------------------------------------

QString newViewText(const ObjectRef &view, sqltext::NameCase nameCase)
{
    // The text stops after SELECT and a line break, ready for the query to be written on.
    return QStringLiteral("CREATE VIEW ") + sqltext::quoteCatalogIdent(view.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(view.name, nameCase) + QStringLiteral(" AS\nSELECT\n");
}

// ---- sequences ------------------------------------------------------------------------------

QString sequenceCurrentValue(pg::Connection &conn, const ObjectRef &sequence, sqltext::NameCase nameCase)
{
    // currval answers for this session only: the server raises an error when nextval has not yet
    // been called here for the sequence. The parameter is text cast to regclass, which parses it
    // as an identifier, so the name has to be quoted even though it is bound as a value.
    pg::Query q(&conn);
    openWith(q, QStringLiteral("SELECT currval(CAST(:SEQ AS regclass))"),
             {{"SEQ", qn(sequence.schema, sequence.name, nameCase)}});
    return q.eof() ? QString() : q.fields(0).asString();
}

void advanceSequence(pg::Connection &conn, const ObjectRef &sequence, sqltext::NameCase nameCase)
{
    // Opening the query is what advances the sequence; the value is not read. A rollback does not
    // take the step back, and afterwards sequenceCurrentValue has a value to show in this session.
    pg::Query q(&conn);
    openWith(q, QStringLiteral("SELECT nextval(CAST(:SEQ AS regclass))"),
             {{"SEQ", qn(sequence.schema, sequence.name, nameCase)}});
}

// Name and value are filled in by one arg call, so a "%2" inside the sequence's name is not
// replaced. `value` goes in as it stands, without quotes. setval with two arguments marks the
// value as used: after 10, with increment 1, the next nextval gives 11.
QString sequenceValueText(const ObjectRef &sequence, const QString &value, sqltext::NameCase nameCase)
{
    // shown as it will be sent: the name goes as a parameter
    return QStringLiteral("SELECT pg_catalog.setval(%1::regclass, %2)")
        .arg(sqltext::quoteLiteral(qn(sequence.schema, sequence.name, nameCase)), value);
}

// ---- privileges -----------------------------------------------------------------------------

QString revokeSQL(const QString &keyword, const QString &objectText, const QString &grantee, bool cascade,
                  sqltext::NameCase nameCase)
{
    // A grant table of one cell, held as loaded and taken away now, gives
    // the plain revoke (no grantor known: none in another's name).
    GrantTable t;
    // The one privilege matches the one entry in each of the row's `loaded` and `current` lists;
    // the three have to stay the same length.
    t.privileges << Privilege{QChar(), keyword, QString()};
    GrantRow row;
    row.name = grantee;
    row.loaded << QStringLiteral("*");
    row.current << QString();
    t.rows << row;
    // Only the first statement is taken; the text is empty if grantStatements gives none.
    return grantStatements(t, objectText, nameCase, cascade).value(0);
}

} // namespace ddl
