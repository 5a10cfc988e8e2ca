/*
 * Reads a PostgreSQL tablespace's definition, size and stored objects from the catalogs, and
 * writes the SQL that creates, alters, drops or re-grants it. The loaders only run SELECTs; the
 * writers return text and leave running it to the caller. A definition from loadTablespaceDef
 * serves as the old state that tablespaceAlterSQL compares with an edited one, and as the current
 * state that tablespaceSourceAsAlter checks typed source against. Statement lists are built as
 * lines, with the ";" that ends a statement as an element of its own. One table of relation kinds
 * supplies both the labels of the stored objects and the writers of their DROP statements.
 */
#include "ddl/tablespace.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"
#include "ddl/index.h"
#include "ddl/sequence.h"
#include "ddl/table.h"
#include "ddl/view.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqllex.h"

#include <QRegularExpression>

namespace ddl {

namespace {

// The text has no ";": the callers add it as the next element. Granting WITH GRANT OPTION to a
// role that already holds the plain privilege just adds the option, so the same statement serves
// for a new grant and for an upgrade.
QString grantSQL(const QString &tbs, const QString &role, bool option, sqltext::NameCase nameCase)
{
    return QStringLiteral("GRANT CREATE ON TABLESPACE ") + sqltext::quoteCatalogIdent(tbs, nameCase)
        + QStringLiteral(" TO ") + sqltext::quoteCatalogIdent(role, nameCase)
        + (option ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

// `optionOnly`: the grant option goes, the privilege stays. CASCADE takes
// along what the role passed on with the option.
QString revokeSQL(const QString &tbs, const QString &role, bool optionOnly, bool cascade, sqltext::NameCase nameCase)
{
    // With `optionOnly` and `cascade` both set this gives "REVOKE GRANT OPTION FOR CREATE ON
    // TABLESPACE t FROM r CASCADE". Without CASCADE the server refuses the revoke while grants
    // that the role passed on still depend on its option.
    return QStringLiteral("REVOKE ") + (optionOnly ? QStringLiteral("GRANT OPTION FOR ") : QString())
        + QStringLiteral("CREATE ON TABLESPACE ") + sqltext::quoteCatalogIdent(tbs, nameCase) + QStringLiteral(" FROM ")
        + sqltext::quoteCatalogIdent(role, nameCase) + (cascade ? QStringLiteral(" CASCADE") : QString());
}

// A setting's value as it goes into SET (...): a number stays as typed,
// anything else becomes a literal, so a value cannot add SQL of its own.
QString settingValue(const QString &v)
{
    // Anchored at both ends, so the whole trimmed text must be one number: "4", "4.", ".5" and
    // "-1.5e3" match and go in bare, while "1.1.1" or "2) x" does not and is quoted.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = v.trimmed();
    return number.match(t).hasMatch() ? t : QuoteLiteral(t);
}

// Appends one SET and one RESET statement at most, each as exactly three elements: head, clause,
// ";". tablespaceCreateSQL steps through the result in threes and looks at the second element, so
// this shape must not change without it. An empty value means the setting is not given on the
// tablespace and goes to RESET; with "1.1" and an empty second value the result is " SET
// (random_page_cost = 1.1)" and " RESET (seq_page_cost)", each under its own head.
void settingLines(QStringList &s, const TablespaceDef &def, sqltext::NameCase nameCase)
{
    QStringList set, reset;
    const QPair<const char *, QString> rows[] = {{"random_page_cost", def.randomPageCost},
                                                 {"seq_page_cost", def.seqPageCost}};
    for (const auto &[name, value] : rows) {
        if (value.isEmpty())
            reset << QString::fromLatin1(name);
        else
            set << QString::fromLatin1(name) + QStringLiteral(" = ") + settingValue(value);
    }
    const QString head = QStringLiteral("ALTER TABLESPACE ") + sqltext::quoteCatalogIdent(def.name, nameCase);
    // An empty list would give "SET ()", which is not valid SQL, so each statement is written only
    // when it has something to name.
    if (!set.isEmpty())
        s << head << QStringLiteral(" SET (") + set.join(QStringLiteral(" , ")) + QLatin1Char(')') << QStringLiteral(";");
    if (!reset.isEmpty())
        s << head << QStringLiteral(" RESET (") + reset.join(QStringLiteral(" , ")) + QLatin1Char(')')
          << QStringLiteral(";");
}

QString commentLine(const TablespaceDef &def, sqltext::NameCase nameCase)
{
    // An empty comment is written as NULL, which makes the server remove the comment it holds.
    return QStringLiteral("COMMENT ON TABLESPACE ") + sqltext::quoteCatalogIdent(def.name, nameCase)
        + QStringLiteral(" IS ") + (def.comment.isEmpty() ? QStringLiteral("NULL") : QuoteLiteral(def.comment));
}

// An object of the tablespace dropped if it still exists, by the writer of
// its kind; the name as the statement writes it.
using DropWriter = QString (*)(const QString &name, bool cascade);
// Fits tableDropStatement to the DropWriter signature with IF EXISTS fixed on, so an object that
// went away since the list was loaded, perhaps with another one's CASCADE, does not fail the
// script. The wrappers below do the same for their kinds.
QString dropTable(const QString &name, bool cascade)
{
    return tableDropStatement(name, cascade, true);
}
QString dropIndex(const QString &name, bool cascade)
{
    return indexDropStatement(name, cascade, true);
}
QString dropSequence(const QString &name, bool cascade)
{
    return sequenceDropStatement(name, cascade, true);
}
QString dropForeignTable(const QString &name, bool cascade)
{
    return foreignTableDropStatement(name, cascade, true);
}
QString dropMaterializedView(const QString &name, bool cascade)
{
    return viewDropStatement(name, true, cascade, true);
}

// What is known of one pg_class.relkind: its label, the object kind code and the writer of its
// DROP. `drop` may be null, so test it before calling.
struct Kind {
    QChar relkind;
    const char *text;
    ObjectKind::Code code;
    DropWriter drop;
};
// Holds the same eight relkinds as the IN list in loadStoredObjects; a kind added there needs a
// row here, or it is shown by its bare letter and gets no DROP. Partitioned tables and indexes
// share the writers of the plain ones, since the server drops them with the same statements. A
// TOAST table has no writer: it goes with the table it belongs to.
const Kind kKinds[] = {
    {QLatin1Char('r'), "TABLE", ObjectKind::Table, dropTable},
    {QLatin1Char('p'), "PARTITIONED TABLE", ObjectKind::Table, dropTable},
    {QLatin1Char('f'), "FOREIGN TABLE", ObjectKind::Table, dropForeignTable},
    {QLatin1Char('i'), "INDEX", ObjectKind::Index, dropIndex},
    {QLatin1Char('I'), "PARTITIONED INDEX", ObjectKind::Index, dropIndex},
    {QLatin1Char('S'), "SEQUENCE", ObjectKind::Sequence, dropSequence},
    {QLatin1Char('m'), "MATERIALIZED VIEW", ObjectKind::View, dropMaterializedView},
    {QLatin1Char('t'), "TOAST TABLE", ObjectKind::Unknown, nullptr},
};

} // namespace

QString tablespaceLocationExpr(int serverVersion)
{
    // The column spclocation was replaced by the function pg_tablespace_location in 9.2. Either
    // text expects the query it is put into to name pg_tablespace as `t`.
    return serverVersion >= 90200 ? QStringLiteral("pg_tablespace_location(t.oid)") : QStringLiteral("t.spclocation");
}

QString tablespaceSizeAllowedExpr(int serverVersion)
{
    // A boolean SQL expression that needs no table alias. The role pg_read_all_stats exists from
    // version 10 on, and naming an unknown role in pg_has_role is an error, so older servers are
    // asked for superuser instead.
    return serverVersion >= 100000 ? QStringLiteral("pg_has_role('pg_read_all_stats', 'MEMBER')")
                                   : QStringLiteral("(SELECT rolsuper FROM pg_roles WHERE rolname = current_user)");
}

// Returns a definition with `found` still false and just the name set when there is no such
// tablespace. Cost settings that are not set come back from the subselects as NULL.
TablespaceDef loadTablespaceDef(pg::Connection &conn, const QString &name)
{
    TablespaceDef def;
    def.name = name;
    pg::Query q(&conn);
    const QString location = tablespaceLocationExpr(conn.serverVersion());
    q.setSQL(QStringLiteral("SELECT pg_get_userbyid(t.spcowner), ") + location
             + QStringLiteral(", (SELECT option_value FROM pg_options_to_table(t.spcoptions) WHERE option_name = 'random_page_cost'), "
                              "(SELECT option_value FROM pg_options_to_table(t.spcoptions) WHERE option_name = 'seq_page_cost'), "
                              "shobj_description(t.oid, 'pg_tablespace') "
                              "FROM pg_tablespace t WHERE t.spcname = :NAME"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    if (q.eof())
        return def;
    def.found = true;
    def.owner = q.fields(0).asString();
    def.location = q.fields(1).asString();
    def.randomPageCost = q.fields(2).asString();
    def.seqPageCost = q.fields(3).asString();
    def.comment = q.fields(4).asString();
    q.close();
    // Lists only roles that cannot log in; the inner join also leaves out PUBLIC, whose grantee is
    // 0 and has no pg_roles row. tablespaceUnlistedGrantsSQL covers PUBLIC and the login roles, so
    // the two conditions must be changed together. A role granted by several grantors becomes one
    // row, with the option if one of them gave it.
    q.setSQL(QStringLiteral("SELECT r.rolname, bool_or(a.is_grantable) FROM pg_tablespace t "
                            "CROSS JOIN LATERAL aclexplode(t.spcacl) a "
                            "JOIN pg_roles r ON r.oid = a.grantee AND NOT r.rolcanlogin "
                            "WHERE t.spcname = :NAME AND a.privilege_type = 'CREATE' GROUP BY 1 ORDER BY 1"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    for (q.first(); !q.eof(); q.next())
        def.grants.push_back({q.fields(0).asString(), q.fields(1).asBoolean()});
    return def;
}

// Goes by the platform named in the server's version() text, not the client's, because the
// directory is one on the server's machine.
QString defaultTablespaceLocation(pg::Connection &conn)
{
    pg::Query q(&conn);
    q.setSQL(QStringLiteral("SELECT version()"));
    q.open();
    const QString v = q.fields(0).asString().toLower();
    const bool windows = v.contains(QLatin1String("windows")) || v.contains(QLatin1String("mingw"))
        || v.contains(QLatin1String("visual c++"));
    return windows ? QStringLiteral("C:\\") : QStringLiteral("/");
}

// Writes CREATE first, since the settings, grants and comment all address the tablespace it makes.
// OWNER is left out when empty, and the server then makes the current role the owner.
QStringList tablespaceCreateSQL(const TablespaceDef &def, sqltext::NameCase nameCase)
{
    QStringList s;
    s << QStringLiteral("CREATE TABLESPACE ") + sqltext::quoteCatalogIdent(def.name, nameCase);
    if (!def.owner.isEmpty())
        s << QStringLiteral("  OWNER ") + sqltext::quoteCatalogIdent(def.owner, nameCase);
    s << QStringLiteral("  LOCATION ") + QuoteLiteral(def.location) << QStringLiteral(";");
    if (!def.randomPageCost.isEmpty() || !def.seqPageCost.isEmpty()) {
        TablespaceDef set = def;
        QStringList lines;
        // With one cost given and the other empty, settingLines returns six elements: the SET at 0
        // to 2 is kept, and the RESET at 3 to 5 is skipped because element 4 starts with " RESET".
        settingLines(lines, set, nameCase);
        // a new tablespace has nothing to reset
        for (int i = 0; i < lines.size(); i += 3)
            if (!lines.at(i + 1).startsWith(QLatin1String(" RESET")))
                s << lines.mid(i, 3);
    }
    for (const TablespaceGrant &g : def.grants)
        s << grantSQL(def.name, g.role, g.grantOption, nameCase) << QStringLiteral(";");
    if (!def.comment.isEmpty())
        s << commentLine(def, nameCase) << QStringLiteral(";");
    return s;
}

// The statements call the tablespace by `now.name`, so it must bear that name by the time they
// run. Equal definitions give an empty list. `cascade` only affects revokes that take a grant
// option away; tablespaceRevokesOption tells whether there are such.
QStringList tablespaceAlterSQL(const TablespaceDef &old, const TablespaceDef &now, sqltext::NameCase nameCase,
                               bool cascade)
{
    QStringList s;
    // An empty new owner counts as no change, as there is no role to name.
    if (old.owner != now.owner && !now.owner.isEmpty())
        s << QStringLiteral("ALTER TABLESPACE ") + sqltext::quoteCatalogIdent(now.name, nameCase)
          << QStringLiteral(" OWNER TO ") + sqltext::quoteCatalogIdent(now.owner, nameCase) << QStringLiteral(";");
    // A change to either cost writes both: the unchanged one is set to its present value again, or
    // reset again if empty, which alters nothing.
    if (old.randomPageCost != now.randomPageCost || old.seqPageCost != now.seqPageCost)
        settingLines(s, now, nameCase);
    // Grants are matched by role name. A role with the same option as before is skipped; option
    // lost gives REVOKE GRANT OPTION FOR, which keeps the privilege; a new role or an option
    // gained gives a GRANT.
    for (const TablespaceGrant &g : now.grants) {
        bool had = false, hadOption = false;
        for (const TablespaceGrant &o : old.grants)
            if (o.role == g.role) {
                had = true;
                hadOption = o.grantOption;
            }
        if (had && hadOption == g.grantOption)
            continue;
        if (had && hadOption && !g.grantOption)
            s << revokeSQL(now.name, g.role, true, cascade, nameCase) << QStringLiteral(";");
        else
            s << grantSQL(now.name, g.role, g.grantOption, nameCase) << QStringLiteral(";");
    }
    for (const TablespaceGrant &o : old.grants) {
        bool still = false;
        for (const TablespaceGrant &g : now.grants)
            still = still || g.role == o.role;
        // The role is gone from the list, so the whole privilege is revoked. CASCADE is added only
        // if the role held the option, since without it the role could not have passed anything
        // on.
        if (!still)
            s << revokeSQL(now.name, o.role, false, cascade && o.grantOption, nameCase) << QStringLiteral(";");
    }
    if (old.comment != now.comment)
        s << commentLine(now, nameCase) << QStringLiteral(";");
    return s;
}

// Writes the CREATE grants that loadTablespaceDef does not list: those to PUBLIC and to roles that
// can log in. The owner's own entry is left out, as an owner holds the privilege anyway.
QStringList tablespaceUnlistedGrantsSQL(pg::Connection &conn, const QString &name, sqltext::NameCase nameCase)
{
    pg::Query q(&conn);
    // The LEFT JOIN keeps the PUBLIC row, which has no role, and coalesce gives it an empty name.
    // A grantee other than PUBLIC without a matching role has a NULL rolcanlogin and drops out.
    q.setSQL(QStringLiteral("SELECT a.grantee = 0, coalesce(r.rolname, ''), bool_or(a.is_grantable) FROM pg_tablespace t "
                            "CROSS JOIN LATERAL aclexplode(t.spcacl) a "
                            "LEFT JOIN pg_roles r ON r.oid = a.grantee "
                            "WHERE t.spcname = :NAME AND a.privilege_type = 'CREATE' AND a.grantee <> t.spcowner "
                            "AND (a.grantee = 0 OR r.rolcanlogin) GROUP BY 1, 2 ORDER BY 1, 2"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    QStringList s;
    for (q.first(); !q.eof(); q.next()) {
        // PUBLIC is a keyword here and must not pass through the identifier quoting of grantSQL.
        // It gets no grant option because the server does not allow one for PUBLIC.
        if (q.fields(0).asBoolean())
            s << QStringLiteral("GRANT CREATE ON TABLESPACE ") + sqltext::quoteCatalogIdent(name, nameCase)
                    + QStringLiteral(" TO PUBLIC");
        else
            s << grantSQL(name, q.fields(1).asString(), q.fields(2).asBoolean(), nameCase);
        s << QStringLiteral(";");
    }
    return s;
}

// True when a role that held the grant option loses it, whether it keeps the plain privilege or
// goes altogether. These are the same two cases in which tablespaceAlterSQL makes use of
// `cascade`.
bool tablespaceRevokesOption(const TablespaceDef &old, const TablespaceDef &now)
{
    for (const TablespaceGrant &o : old.grants) {
        if (!o.grantOption)
            continue;
        bool kept = false;
        for (const TablespaceGrant &g : now.grants)
            kept = kept || (g.role == o.role && g.grantOption);
        if (!kept)
            return true;
    }
    return false;
}

QStringList tablespaceDropSQL(const QString &name, sqltext::NameCase nameCase)
{
    return {QStringLiteral("DROP TABLESPACE ") + sqltext::quoteCatalogIdent(name, nameCase), QStringLiteral(";")};
}

namespace {

// A name token as the server reads it: a plain name folded to lower case,
// a quoted one as it stands.
bool nameOf(QStringView text, const pg::SqlTok &t, QString &name)
{
    if (t.kind == pg::SqlToken::Word) {
        name = sqltext::nameAsRead(text.mid(t.pos, t.len).toString());
        return true;
    }
    // The body must begin right after the opening quote, so a token with a prefix before its quote
    // is not read as a name. Doubled quotes are undone: "a""b" is the name a"b.
    if (t.kind == pg::SqlToken::QuotedName && t.closed && t.bodyPos == t.pos + 1) {
        name = text.mid(t.bodyPos, t.bodyEnd() - t.bodyPos).toString().replace(QStringLiteral("\"\""),
                                                                                QStringLiteral("\""));
        return true;
    }
    return false;
}

// Matches only an unquoted word, in upper or lower case; a quoted "owner" is a name and never the
// keyword.
bool isWord(QStringView text, const pg::SqlTok &t, const char *word)
{
    return t.kind == pg::SqlToken::Word && text.mid(t.pos, t.len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The statements one CREATE TABLESPACE of `current` means; false with
// `refusal` set when it asks for more than ALTER can do.
bool createAsAlter(QStringView text, const QVector<pg::SqlTok> &code, const TablespaceDef &current,
                   QStringList &out, QString &refusal, sqltext::NameCase nameCase)
{
    const QString unreadable = QStringLiteral("ソースの CREATE TABLESPACE 文を既存のテーブルスペースへの変更として読み取れません。");
    const QString head = QStringLiteral("ALTER TABLESPACE ") + sqltext::quoteCatalogIdent(current.name, nameCase);
    // Tokens 0 to 2 are CREATE, TABLESPACE and the name, already checked by the caller. With an
    // OWNER clause LOCATION is expected at 5, otherwise at 3. `code` must hold no spaces or
    // comments, or these positions are off.
    int i = 3;
    if (i + 1 < code.size() && isWord(text, code.at(i), "OWNER")) {
        QString owner;
        if (!nameOf(text, code.at(i + 1), owner)) {
            refusal = unreadable;
            return false;
        }
        // The statement goes into `out` before the rest has been checked, so `out` is to be used
        // only when the function returns true.
        if (owner != current.owner)
            out << head + QStringLiteral(" OWNER TO ") + sqltext::quoteCatalogIdent(owner, nameCase);
        i += 2;
    }
    // Takes only a plain, closed '...' literal without backslashes or a prefix. For such a literal
    // undoubling '' is all the decoding needed, so the comparison with the current directory is
    // exact.
    if (i + 1 >= code.size() || !isWord(text, code.at(i), "LOCATION") || code.at(i + 1).kind != pg::SqlToken::String
        || !code.at(i + 1).closed || code.at(i + 1).backslashes
        || code.at(i + 1).bodyPos != code.at(i + 1).pos + 1) {
        refusal = unreadable;
        return false;
    }
    const pg::SqlTok &loc = code.at(i + 1);
    const QString location = text.mid(loc.bodyPos, loc.bodyEnd() - loc.bodyPos).toString().replace(
        QStringLiteral("''"), QStringLiteral("'"));
    // ALTER TABLESPACE has no clause to move the directory, so a different one is refused rather
    // than passed over.
    if (location != current.location) {
        refusal = QStringLiteral("既存のテーブルスペースのディレクトリはソースでは変更できません。\n"
                                 "定義情報ページでディレクトリを変更して下さい。");
        return false;
    }
    i += 2;
    if (i < code.size()) {
        // WITH ( options ): the list as typed
        if (!isWord(text, code.at(i), "WITH") || i + 1 >= code.size() || code.at(i + 1).kind != pg::SqlToken::OpenParen
            || code.last().kind != pg::SqlToken::CloseParen) {
            refusal = unreadable;
            return false;
        }
        // Copies from the opening parenthesis to the end of the last token, so "WITH
        // (seq_page_cost = 2)" becomes "SET (seq_page_cost = 2)" with its spacing and inner
        // comments kept.
        out << head + QStringLiteral(" SET ")
                + text.mid(code.at(i + 1).pos, code.last().end() - code.at(i + 1).pos).toString();
    }
    return true;
}

} // namespace

// Replaces each CREATE TABLESPACE of `current` in the text by the ALTER statements it amounts to
// and copies everything else unchanged. `refusal` must not be null; it is empty on success. One
// refused statement gives back the original lines whole, even if earlier ones had been converted.
QStringList tablespaceSourceAsAlter(const QStringList &lines, const TablespaceDef &current, QString *refusal,
                                    sqltext::NameCase nameCase, bool standardConformingStrings)
{
    refusal->clear();
    const QString text = lines.join(QLatin1Char('\n'));
    QString out;
    int from = 0;
    for (const pg::SqlStatement &st : pg::splitSqlStatements(text, standardConformingStrings)) {
        const QStringView body = QStringView(text).mid(st.pos, st.len);
        QVector<pg::SqlTok> code;
        for (const pg::SqlTok &t : pg::sqlTokens(body, standardConformingStrings))
            if (t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment
                && t.kind != pg::SqlToken::BlockComment)
                code << t;
        QString name;
        // The size test comes first because at(0) to at(2) are read next. A CREATE for another
        // tablespace, or one whose name cannot be read, stays in the text as typed.
        if (code.size() < 3 || !isWord(body, code.at(0), "CREATE") || !isWord(body, code.at(1), "TABLESPACE")
            || !nameOf(body, code.at(2), name) || name != current.name)
            continue;
        QStringList alter;
        if (!createAsAlter(body, code, current, alter, *refusal, nameCase))
            return lines;
        // `from` marks the end of the last part taken over: the text between two replaced
        // statements is copied, then the ALTERs. These are joined with ";" between them and none
        // after the last, as the text that followed the CREATE comes next.
        out += QStringView(text).mid(from, st.pos - from);
        out += alter.join(QStringLiteral("\n;\n"));
        from = st.pos + st.len;
    }
    out += QStringView(text).mid(from);
    return out.split(QLatin1Char('\n'));
}

// The server refuses CREATE and DROP TABLESPACE inside a transaction block; ALTER TABLESPACE may
// run in one and does not match. Each line is tested alone, which suits tablespaceCreateSQL and
// tablespaceDropSQL, as both put the two keywords at the start of one element.
bool needsOutsideTransaction(const QStringList &lines)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|DROP)\\s+TABLESPACE\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (const QString &l : lines)
        if (re.match(l).hasMatch())
            return true;
    return false;
}

QVector<StoredObject> loadStoredObjects(pg::Connection &conn, const QString &tablespace)
{
    QVector<StoredObject> out;
    pg::Query q(&conn);
    // A reltablespace of 0 stands for the database's default tablespace, so it is resolved through
    // pg_database before the name is compared. pg_class covers the connected database only, so
    // objects of other databases in the same tablespace do not appear. The size adds the
    // relation's own four forks; its indexes and TOAST table are rows of their own and are not
    // counted into it.
    q.setSQL(QStringLiteral(
        "SELECT c.relname, n.nspname, pg_get_userbyid(c.relowner), c.relkind::text, "
        "pg_relation_size(c.oid, 'main') + pg_relation_size(c.oid, 'fsm') + pg_relation_size(c.oid, 'vm') "
        "+ pg_relation_size(c.oid, 'init') "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_tablespace t ON t.oid = CASE WHEN c.reltablespace = 0 THEN "
        "(SELECT d.dattablespace FROM pg_database d WHERE d.datname = current_database()) ELSE c.reltablespace END "
        "WHERE t.spcname = :NAME AND c.relkind IN ('r', 'p', 'f', 'i', 'I', 'S', 'm', 't') "
        "ORDER BY c.relname, n.nspname"));
    q.paramByName(QStringLiteral("NAME")).setAsString(tablespace);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        StoredObject o;
        o.name = q.fields(0).asString();
        o.schema = q.fields(1).asString();
        o.owner = q.fields(2).asString();
        { const QString k = q.fields(3).asString(); o.relkind = k.isEmpty() ? QChar() : k.at(0); }
        o.bytes = q.fields(4).asLargeInt();
        // The bare relkind letter is the fallback label, replaced when kKinds has a row for it.
        o.kindText = o.relkind;
        for (const Kind &k : kKinds)
            if (k.relkind == o.relkind) {
                o.kindText = QString::fromLatin1(k.text);
                o.typeCode = k.code;
            }
        out << o;
    }
    return out;
}

qint64 tablespaceSize(pg::Connection &conn, const QString &name)
{
    // asked only where the server would answer: a refused size must not
    // fail the user's open transaction
    const QString allowed = tablespaceSizeAllowedExpr(conn.serverVersion());
    pg::Query q(&conn);
    // CASE keeps pg_tablespace_size from being called unless one of the conditions under which the
    // server allows it holds: the statistics right, CREATE on the tablespace, or its being the
    // current database's default.
    q.setSQL(QStringLiteral("SELECT CASE WHEN ") + allowed
             + QStringLiteral(" OR has_tablespace_privilege(t.oid, 'CREATE') "
                              "OR t.oid = (SELECT d.dattablespace FROM pg_database d WHERE d.datname = current_database()) "
                              "THEN pg_tablespace_size(t.oid) ELSE -1 END FROM pg_tablespace t WHERE t.spcname = :NAME"));
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    // -1 means the size is not known, either because the role may not ask for it or because no
    // tablespace has that name; 0 is a real size.
    return q.eof() ? -1 : q.fields(0).asLargeInt();
}

// Returns an empty string when the kind has no DROP of its own, as for a TOAST table, or is not in
// kKinds; callers must check for that before running the text. The name is always written with its
// schema, so the search path does not matter.
QString storedObjectDropSQL(const StoredObject &o, bool cascade, sqltext::NameCase nameCase)
{
    for (const Kind &k : kKinds)
        if (k.relkind == o.relkind && k.drop)
            return k.drop(sqltext::quoteCatalogIdent(o.schema, nameCase) + QLatin1Char('.')
                    + sqltext::quoteCatalogIdent(o.name, nameCase),
                cascade);
    return QString();
}

} // namespace ddl
