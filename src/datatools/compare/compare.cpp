/*
 * Compares the database objects of two places by the text of their definitions. Compare drives the
 * run: it reads one catalog list per side, pairs entries whose entryKey is equal, has SideScripts
 * load both sides of a slice of pairs in bulk, and compares the two resulting strings. Entries
 * that found no partner are listed afterwards as existing on one side. A single stop state runs
 * through reading, comparing and listing, and once set it stays set. The connections belong to the
 * caller and must be non-null, as they are dereferenced without a test.
 */
#include "datatools/compare/compare.h"


#include "ddl/catalogpath.h"
#include "ddl/datatools.h"
#include "ddl/function.h"
#include "ddl/objscript.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "sqltext/sqllex.h"
#include "sqltext/sqlparse.h"
#include "sqltext/sqlquote.h"
#include "core/sql/qxsub_objtype.h"
#include "core/sql/qxsub_script.h"
#include "core/sql/qxsub_text.h"
#include "ddl/scriptcache.h"
#include "ddl/sequence.h"
#include "platform/base/objectkind.h"

#include <QHash>

#include <algorithm>

namespace compare {

const QString AllSchemasText = QString::fromUtf8(qxwords::All);

namespace {

// MakeObjectSQL hands these words to the list statement, and kindCode, entryKey and supplement
// compare strObjTyp with the same spellings. A word changed here must change there too, or the
// pairing key loses its argument or table part.
const char *kindWord(ObjectKind::Code code)
{
    switch (code) {
    case ObjectKind::Table: return "TABLE";
    case ObjectKind::Index: return "INDEX";
    case ObjectKind::View: return "VIEW";
    case ObjectKind::Function: return "FUNCTION";
    case ObjectKind::Type: return "TYPE";
    case ObjectKind::Trigger: return "TRIGGER";
    case ObjectKind::Sequence: return "SEQUENCE";
    case ObjectKind::Rule: return "RULE";
    default: return "";
    }
}

// The reverse of kindWord, found by trying the codes one after another. The match is exact, so a
// word in other letter case or with a blank around it gives None.
ObjectKind::Code kindCode(const QString &word)
{
    for (ObjectKind::Code code : KindCodes())
        if (word == QLatin1String(kindWord(code)))
            return code;
    return ObjectKind::None;
}

// Two entries pair when these strings are equal. The \x01 between the parts keeps neighbours from
// running together: without it "ab" + "c" and "a" + "bc" would be the same key. Function f in
// schema s gives FUNCTION, f, its argument key, s; schemaFree drops the s. A function's result
// type is no part of the key, so two functions that differ in nothing else still pair.
QString entryKey(const RecSelInf &e, bool schemaFree)
{
    QString key = e.strObjTyp + QLatin1Char('\x01') + e.strObjNm;
    if (e.strObjTyp == QLatin1String("FUNCTION"))
        key += QLatin1Char('\x01') + e.strArgKey;
    else if (e.strObjTyp == QLatin1String("TRIGGER") || e.strObjTyp == QLatin1String("RULE"))
        key += QLatin1Char('\x01') + e.strTblNm;
    // Without the schema in the key, a.t on one side can meet b.t on the other; with it, a.t meets
    // nothing but a.t.
    if (!schemaFree)
        key += QLatin1Char('\x01') + e.strSchemaNm;
    return key;
}

// One privilege as a line of text: ("public", "SELECT", false) gives "PUBLIC SELECT", and ("bob",
// "UPDATE", true) gives "bob UPDATE WITH GRANT OPTION". Table and column privileges share this
// form, so privilegeText can sort them together.
QString aclEntryText(const QString &grantee, const QString &privilege, bool grantable)
{
    return (grantee == QLatin1String("public") ? QStringLiteral("PUBLIC") : grantee) + QLatin1Char(' ') + privilege
        + (grantable ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

// The definitions of one side's paired objects, read in bulk, and the text
// compared for each.
class SideScripts
{
public:
    // `schemaFree`: the two places are compared without their schema.
    SideScripts(const Side &side, const QVector<const RecSelInf *> &objects, const ddl::ObjectScriptOptions &options,
                bool dropEmptyLines, bool schemaFree)
        : m_options(options), m_dropEmptyLines(dropEmptyLines), m_schema(schemaFree ? side.schema.value_or(QString()) : QString())
    {
        // All objects go into the cache request, while functions and types are also collected
        // apart: their privileges come from loadComparisonAcls, by oid and by name, not from the
        // cache.
        QVector<ddl::ScriptObject> wanted;
        QVector<quint32> oids;
        QVector<ddl::ObjectRef> types;
        wanted.reserve(objects.size());
        for (const RecSelInf *o : objects) {
            const ObjectKind::Code code = kindCode(o->strObjTyp);
            wanted.push_back({code, {o->strSchemaNm, o->strObjNm}, o->strTblNm});
            if (code == ObjectKind::Function)
                oids << o->intOID;
            else if (code == ObjectKind::Type)
                types << ddl::ObjectRef{o->strSchemaNm, o->strObjNm};
        }
        // Every name in the server's texts carries its schema, whatever the
        // search path of the session; compared without their schema, the
        // side's own schema is on the path, so its objects name each other
        // without it (a view over its own table, a default's nextval, a
        // trigger's function) as they do in the other place.
        const ddl::SystemSearchPath path(*side.conn, m_schema);
        // (a table's script here never carries its indexes: they are
        // compared as objects of their own)
        m_cache.load(*side.conn, wanted, m_options.nameCase, false);
        // text() hands the writers the cache and no connection, so whatever a script or its
        // privileges need has to be loaded by the end of this constructor.
        m_acls = ddl::loadComparisonAcls(*side.conn, oids, types);
    }

    // A sequence's current value as shown beside the verdict: the last
    // value handed out, "-" for none yet.
    QString sequenceValue(const RecSelInf &o) const
    {
        // A new PostgreSQL sequence already stores its start value as the last value, with
        // isCalled false. Start 1 and no nextval yet therefore shows "-", and after the first
        // nextval "1". A sequence the cache does not hold gives an empty string.
        const ddl::SequenceDef *def = m_cache.sequence(o.strSchemaNm, o.strObjNm);
        return !def ? QString() : def->isCalled ? def->lastValue.trimmed() : QStringLiteral("-");
    }

    // The object's script as the script output writes it (or, for the
    // kinds compared without their header, the part after it) and its
    // privileges. False when the script could not be written.
    bool text(const RecSelInf &o, QString *out) const
    {
        // On failure *out keeps what it held, and Compare turns the false into Verdict::Error for
        // the pair.
        const ObjectKind::Code code = kindCode(o.strObjTyp);
        QStringList lines;
        if (!ddl::objectScriptLines(m_cache, code, o.strSchemaNm, o.strObjNm, o.strTblNm, o.intOID, m_options,
                                           &lines)) {
            return false;
        }
        // a sequence's definition without where it stands now: the value
        // is shown apart
        if (code == ObjectKind::Sequence)
            for (int i = 0; i < lines.size(); ++i)
                if (lines.at(i).startsWith(QLatin1String("SELECT pg_catalog.setval("))) {
                    lines = lines.mid(0, i);
                    break;
                }
        QString text = ScriptFileText(lines, m_dropEmptyLines);
        if (!m_schema.isEmpty())
            text = MapSchema(text, m_schema);
        // Added after MapSchema has run, so a role that bears the schema's name is never replaced
        // by the marker. An object without privileges gets no heading either.
        const QString privileges = privilegeText(code, o);
        if (!privileges.isEmpty())
            text += QStringLiteral("\nPRIVILEGES\n") + privileges;
        *out = text;
        return true;
    }

private:
    // Functions are looked up by oid, types by schema and name, and tables, views and sequences in
    // the cache. Indexes, triggers and rules give an empty text, so privileges never decide their
    // verdict.
    QString privilegeText(ObjectKind::Code code, const RecSelInf &o) const
    {
        if (code == ObjectKind::Function)
            return m_acls.routines.value(o.intOID);
        // The key is schema, \x01, name, and has to be spelled as in the map. A type without an
        // entry yields an empty string.
        if (code == ObjectKind::Type)
            return m_acls.types.value(o.strSchemaNm + QLatin1Char('\x01') + o.strObjNm);
        if (code != ObjectKind::Table && code != ObjectKind::View && code != ObjectKind::Sequence)
            return QString();
        QStringList lines;
        if (const ddl::ObjectAcl *acl = m_cache.acl(code, o.strSchemaNm, o.strObjNm))
            for (const ddl::AclEntry &e : acl->entries)
                lines << aclEntryText(e.grantee, e.keyword, e.grantable);
        if (code == ObjectKind::Table)
            if (const ddl::TableDef *def = m_cache.table(o.strSchemaNm, o.strObjNm))
                for (const ddl::TableColumn &c : def->columns)
                    for (const QString &item : c.acl) {
                        // Part 0 is the grantee, part 2 the privilege, and a part 3 that is not
                        // empty means the grant option. On column c, "bob|x|SELECT|y" becomes "bob
                        // SELECT (c) WITH GRANT OPTION". An item of fewer than four parts is
                        // passed over.
                        const QStringList p = item.split(QLatin1Char('|'));
                        if (p.size() >= 4)
                            lines << aclEntryText(p.at(0), p.at(2) + QStringLiteral(" (") + c.name + QLatin1Char(')'),
                                                  !p.at(3).isEmpty());
                    }
        // Sorted so that the order in which privileges were granted does not count as a
        // difference.
        lines.sort();
        return lines.join(QLatin1Char('\n'));
    }

    // Filled once by the constructor; the const methods just read from it.
    ddl::ScriptCache m_cache;
    ddl::ComparisonAcls m_acls;
    ddl::ObjectScriptOptions m_options;
    bool m_dropEmptyLines = false;
    QString m_schema;   // the schema whose names are mapped; empty: none
};

// Joins the run's options, equal on both sides, with what belongs to one side: its session schema
// and the version of its server. Fields not set here keep their defaults, so a new script option
// has no effect on the comparison until it is copied here.
ddl::ObjectScriptOptions scriptOptions(const TScriptOption &o, const Side &side)
{
    ddl::ObjectScriptOptions s;
    s.owner = o.Owner;
    s.ownSchema = side.ownSchema;
    s.storage = o.Storage;
    s.viewColumns = o.ViewCol;
    s.privileges = o.Grant;
    s.serverVersion = side.conn->serverVersion();
    s.nameCase = qxNameCase();
    return s;
}

// The text of one of the two supplement columns: argument types and result for a function, the
// table and nothing for a trigger or rule. The window reads the table name back from the first
// column to open a trigger or rule, so it has to stay there.
QString supplement(const RecSelInf &e, int which)
{
    if (e.strObjTyp == QLatin1String("FUNCTION"))
        return which == 1 ? e.strParam : e.strResult;
    if (e.strObjTyp == QLatin1String("TRIGGER") || e.strObjTyp == QLatin1String("RULE"))
        return which == 1 ? e.strTblNm : QString();
    return QString();
}

} // namespace

// The order matters beyond this function: MakeObjectSQL numbers the kinds by their position, and
// the window matches its buttons and their hints to it by index. A kind added here also needs its
// word in kindWord.
const QVector<ObjectKind::Code> &KindCodes()
{
    static const QVector<ObjectKind::Code> codes = {ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                       ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Rule};
    return codes;
}

// Walks KindCodes, not `codes`, so order and numbers do not depend on the caller: {View, Table}
// yields TABLE with 1, then VIEW with 3.
QString MakeObjectSQL(const QVector<ObjectKind::Code> &codes, const Place &schema)
{
    QVector<ddl::CompareKind> kinds;
    for (ObjectKind::Code code : KindCodes())
        if (codes.isEmpty() || codes.contains(code))
            kinds.push_back({code, QLatin1String(kindWord(code)), int(KindCodes().indexOf(code)) + 1});
    // The flag is true when no schema is named. ReadObjectList binds :SCHEMA under the opposite
    // condition, and the two have to stay in step.
    return ddl::compareObjectListSQL(kinds, !schema.has_value());
}

// A stopped read and a place without objects both return an empty list, so a caller that must tell
// them apart has to keep its own flag, as Compare does.
ColSelInf ReadObjectList(pg::Connection &conn, const QVector<ObjectKind::Code> &codes, const Place &schema,
                         const std::function<bool()> &stop)
{
    pg::Query q(&conn);
    q.setSQL(MakeObjectSQL(codes, schema));
    if (schema)
        q.paramByName(QStringLiteral("SCHEMA")).setAsString(*schema);
    q.open();
    ColSelInf out;
    out.reserve(int(q.recordCount()));
    for (int row = 0; !q.eof(); q.next(), ++row) {
        // Asked at rows 0, 256, 512 and so on, which keeps the cost of the test small on long
        // lists.
        if ((row & 255) == 0 && stop && stop()) {
            q.close();
            return {};
        }
        // Fields are taken by position, with column 3 left unread; a change to the select list has
        // to be followed here.
        RecSelInf e;
        e.strObjTyp = q.fields(0).asString();
        e.strObjNm = q.fields(1).asString();
        e.strSchemaNm = q.fields(2).asString();
        e.strParam = q.fields(4).asString();
        e.strResult = q.fields(5).asString();
        e.intOID = q.fields(6).asOid();   // the -1 of the other kinds reads as 0
        e.strTblNm = q.fields(7).asString();
        e.strArgKey = q.fields(8).asString();
        out.push_back(e);
    }
    q.close();
    return out;
}

// Builds a key for each entry it passes, from the end of the other list, so one call costs a walk
// through that list. With A, B, A there, a probe for A answers 2. An index out of range answers
// -1.
int FindPair(const ColSelInf &list1, const ColSelInf &list2, int direction, int index, bool schemaFree)
{
    const ColSelInf &probedList = direction == 0 ? list1 : list2;
    const ColSelInf &other = direction == 0 ? list2 : list1;
    if (index < 0 || index >= probedList.size())
        return -1;
    const QString key = entryKey(probedList.at(index), schemaFree);
    for (int i = other.size() - 1; i >= 0; --i)
        if (entryKey(other.at(i), schemaFree) == key)
            return i;
    return -1;
}

// Ignores an index out of range, so the -1 of FindPair can be passed straight in. Entries behind
// the removed one move down by one, which makes indexes taken earlier stale.
void RemoveEntry(ColSelInf &list, int index)
{
    if (index >= 0 && index < list.size())
        list.remove(index);
}

QString MapSchema(const QString &text, const QString &schema)
{
    // Only the names that qualify another name as its schema: a table's
    // alias that happens to be the schema's name ("k.a" in
    // "SELECT k.a FROM s.t k") names the table, in either place alike.
    QString out;
    // Copies the text between the matching tokens and puts the marker in their place. For schema
    // app, "SELECT a FROM app.t" has its token at 14 to 17: the first 14 characters are copied,
    // the marker follows, then ".t". This relies on the tokens coming in ascending order.
    out.reserve(text.size());
    int from = 0;
    for (const pg::SqlTok &t : SchemaQualifiers(text)) {
        const QString name = sqltext::nameAsRead(text, t);
        if (name.isEmpty() || name != schema)
            continue;
        out += QStringView(text).mid(from, t.pos - from);
        out += QStringLiteral("\x01schema\x01");
        from = t.end();
    }
    // The rest after the last match, or the whole text when nothing matched.
    out += QStringView(text).mid(from);
    return out;
}

// The window recognises a row's verdict by comparing its cell with these texts, so no two verdicts
// may share one.
QString VerdictText(Verdict v)
{
    switch (v) {
    case Verdict::Equal: return QString::fromUtf8(qxwords::ContentsEqual);
    case Verdict::Different: return QString::fromUtf8(qxwords::ContentsDiffer);
    case Verdict::Only1: return QStringLiteral("比較先１にのみ存在");
    case Verdict::Only2: return QStringLiteral("比較先２にのみ存在");
    case Verdict::Error: return QStringLiteral("比較エラー");
    }
    return QString();
}

// The window turns the cell back into a number with toUInt, which cannot read "-1" and gives 0, so
// "none" survives the round trip.
QString OidText(quint32 oid)
{
    return oid ? QString::number(oid) : QStringLiteral("-1");
}

bool SchemaFree(const Place &schema1, const Place &schema2)
{
    return schema1.has_value() && schema2.has_value();
}

// Rows come in three runs: pairs, then what side 1 has alone, then side 2. A stop while the lists
// are read returns no rows; a later one returns those found so far. `stop`, `progress` and
// `stopped` may each be empty or null.
QVector<CompRow> Compare(const Request &request, const std::function<bool()> &stop,
                         const std::function<void(const QString &)> &progress, bool *stopped)
{
    QVector<CompRow> rows;
    bool halted = false;
    // Remembers the first true and does not ask `stop` again, so a test that answers true just
    // once still ends every later loop.
    auto halt = [&] {
        if (!halted && stop && stop())
            halted = true;
        return halted;
    };
    auto say = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    const bool schemaFree = SchemaFree(request.side1.schema, request.side2.schema);
    ColSelInf list1 = ReadObjectList(*request.side1.conn, request.codes, request.side1.schema, halt);
    ColSelInf list2 = halted ? ColSelInf() : ReadObjectList(*request.side2.conn, request.codes, request.side2.schema, halt);
    if (halted) {
        if (stopped)
            *stopped = true;
        return rows;
    }

    // The run's own script options: without a schema before the names when
    // the places are compared without their schema; never indexes beside
    // their tables nor rows.
    TScriptOption options = request.options;
    if (schemaFree)
        options.Owner = 2;
    options.Index = false;
    options.Insert = false;

    // Pairs, from the last entry of list 1 to the first, each with the last
    // matching entry of list 2 still unpaired.
    QHash<QString, QVector<int>> byKey;
    // Indexes are appended in ascending order, so takeLast gives the highest one left. If a key
    // stands at 3 and 7 in list 2, the first match from the end of list 1 takes 7, the next 3, and
    // a third stays unpaired and counts as existing on side 1 alone.
    for (int i = 0; i < list2.size(); ++i)
        byKey[entryKey(list2.at(i), schemaFree)] << i;
    QVector<bool> paired1(list1.size(), false), paired2(list2.size(), false);
    QVector<QPair<int, int>> pairs;
    for (int k = int(list1.size()) - 1; k >= 0; --k) {
        auto it = byKey.find(entryKey(list1.at(k), schemaFree));
        if (it == byKey.end() || it->isEmpty())
            continue;
        const int i = it->takeLast();
        pairs.push_back({k, i});
        paired1[k] = paired2[i] = true;
    }

    // The scripts of both sides are read ahead a slice of pairs at a time.
    const ddl::ObjectScriptOptions options1 = scriptOptions(options, request.side1);
    const ddl::ObjectScriptOptions options2 = scriptOptions(options, request.side2);
    // Limits how many definitions are held at once: 1200 pairs are handled as 500, 500 and 200,
    // and both SideScripts of a slice are gone before the next is read.
    constexpr int slice = 500;
    for (int start = 0; start < pairs.size() && !halt(); start += slice) {
        const int end = std::min(int(pairs.size()), start + slice);
        say(QStringLiteral("%1 / %2").arg(start).arg(pairs.size()));
        // These pointers point into list1 and list2, which must not grow or shrink from here on.
        QVector<const RecSelInf *> objects1, objects2;
        for (int p = start; p < end; ++p) {
            objects1 << &list1.at(pairs.at(p).first);
            objects2 << &list2.at(pairs.at(p).second);
        }
        const SideScripts scripts2(request.side2, objects2, options2, options.NullLine, schemaFree);
        const SideScripts scripts1(request.side1, objects1, options1, options.NullLine, schemaFree);
        for (int p = start; p < end; ++p) {
            // The break leaves the inner loop; the outer one ends as well, because halt() goes on
            // answering true.
            if ((p & 63) == 0 && halt())
                break;
            const RecSelInf &e1 = list1.at(pairs.at(p).first);
            const RecSelInf &e2 = list2.at(pairs.at(p).second);
            QString text1, text2;
            const bool written2 = scripts2.text(e2, &text2);
            const bool written1 = scripts1.text(e1, &text1);
            CompRow row;
            // Failure is tested first: two scripts that could not be written are both empty and
            // would otherwise count as equal. An Error row passes the filter below whatever the
            // request asks for.
            row.verdict = !written1 || !written2 ? Verdict::Error
                : text1 == text2                 ? Verdict::Equal
                                                 : Verdict::Different;
            if ((row.verdict == Verdict::Equal && !request.equal) || (row.verdict == Verdict::Different && !request.notEqual))
                continue;
            // Name, schema and supplements are taken from side 1. In a schema-free run the row
            // therefore does not show side 2's schema.
            row.name = e1.strObjNm;
            row.schema = e1.strSchemaNm;
            row.kind = e1.strObjTyp.trimmed();
            row.sup1 = supplement(e1, 1);
            row.sup2 = supplement(e1, 2);
            if (e1.strObjTyp == QLatin1String("SEQUENCE")) {
                // the same definition may stand at another value: shown
                // apart, the verdict is the definition's
                const QString v1 = scripts1.sequenceValue(e1), v2 = scripts2.sequenceValue(e2);
                // Values are compared as text and shown when they differ, such as 41 beside "-".
                // The verdict can still be Equal, since text() leaves the value out.
                if (v1 != v2) {
                    row.sup1 = QStringLiteral("現在値 ") + v1;
                    row.sup2 = QStringLiteral("現在値 ") + v2;
                }
            }
            row.oid1 = e1.intOID;
            row.oid2 = e2.intOID;
            rows << row;
        }
    }

    // What one side has alone.
    auto alone = [&](const ColSelInf &list, const QVector<bool> &paired, const Place &schemaBox, Verdict verdict) {
        for (int k = int(list.size()) - 1; k >= 0; --k) {
            if ((k & 255) == 0 && halt())
                return;
            if (paired.at(k))
                continue;
            const RecSelInf &e = list.at(k);
            CompRow row;
            row.name = e.strObjNm;
            row.schema = schemaFree ? schemaBox.value_or(QString()) : e.strSchemaNm;
            row.kind = e.strObjTyp.trimmed();
            row.sup1 = supplement(e, 1);
            row.sup2 = supplement(e, 2);
            row.verdict = verdict;
            // The side that lacks the object gets 0, which the list shows as "-1".
            row.oid1 = verdict == Verdict::Only1 ? e.intOID : 0;
            row.oid2 = verdict == Verdict::Only2 ? e.intOID : 0;
            rows << row;
        }
    };
    if (request.only1 && !halt())
        alone(list1, paired1, request.side1.schema, Verdict::Only1);
    // If the listing of side 1 was stopped part-way, halt() is still true here and side 2 is left
    // out.
    if (request.only2 && !halt())
        alone(list2, paired2, request.side2.schema, Verdict::Only2);
    if (stopped)
        *stopped = halted;
    return rows;
}

} // namespace compare
