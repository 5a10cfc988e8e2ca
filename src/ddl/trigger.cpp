/*
 * Carries a PostgreSQL trigger from the catalog into a TriggerDef and from there back into SQL
 * text. Loading runs one query for a whole batch, then decodes the packed catalog columns: the
 * type bits, the NUL-separated arguments and the WHEN condition, which is cut out of the server's
 * own trigger definition. The CREATE script is built purely from the TriggerDef and the script
 * options, without a connection. Separate helpers convert the argument list to and from its typed
 * form and upper-case text outside quotes.
 */
#include "ddl/trigger.h"

#include "ddl/ddlscript.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"
#include "ddl/sqlparts.h"
#include "ddl/readgroup.h"

namespace ddl {

// Decodes pg_trigger.tgtype, a bit mask. AFTER and statement level have no bit of their own; they
// are what remains when the others are clear. For example 7 (1+2+4) is BEFORE INSERT for each row,
// and 21 (1+4+16) is AFTER INSERT OR UPDATE for each row.
void applyTriggerType(TriggerDef &def, int t)
{
    def.row = t & 1;
    def.timing = (t & 2) ? TriggerTiming::Before : (t & 64) ? TriggerTiming::InsteadOf : TriggerTiming::After;
    def.onInsert = t & 4;
    def.onDelete = t & 8;
    def.onUpdate = t & 16;
    def.onTruncate = t & 32;
}

// Each argument in tgargs ends with a NUL byte, so the bytes a, NUL, NUL with a count of 2 give
// "a" and an empty string. Empty arguments are kept because their position matters to the trigger
// function. Bytes after the last NUL are not returned, and `count` caps the result.
QStringList splitTriggerArgs(const QByteArray &tgargs, int count)
{
    QStringList out;
    int start = 0;
    for (int i = 0; i < tgargs.size() && out.size() < count; ++i) {
        if (tgargs.at(i) == '\0') {
            out << QString::fromUtf8(tgargs.mid(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Returns the condition without the clause's own parentheses: "FOR EACH ROW WHEN ((new.a > 0))
// EXECUTE ..." gives "(new.a > 0)". createTriggerSQL puts the outer pair back. The result is empty
// when the trigger has no condition.
QString triggerWhen(const QString &triggerdef)
{
    // the server writes "... FOR EACH ROW WHEN (cond) EXECUTE ..."; names that
    // hold WHEN are quoted, so the first WHEN outside quotes is the clause
    int at = findTopLevel(triggerdef, QStringLiteral("FOR EACH"));
    if (at < 0)
        return QString();
    // Searching on from FOR EACH keeps the earlier part of the definition, such as the event list,
    // out of the match.
    at = findTopLevel(triggerdef, QStringLiteral("WHEN"), at);
    if (at < 0)
        return QString();
    const int open = triggerdef.indexOf(QLatin1Char('('), at);
    const int close = matchParen(triggerdef, open);
    if (close < 0)
        return QString();
    return triggerdef.mid(open + 1, close - open - 1).trimmed();
}

// Turns the typed argument list into plain values, the reverse of formatTriggerArgs. A quoted
// piece loses its quotes, while an unquoted one such as 5 is kept as the text "5".
QStringList parseTriggerArgs(const QString &text)
{
    QStringList out;
    // Blank text means no arguments at all, which differs from the single empty argument typed as
    // ''.
    if (text.trimmed().isEmpty())
        return out;
    for (const QString &piece : splitTopLevel(text)) {
        QString p = piece.trimmed();
        // The E prefix has to go first, or the test below would not see the opening quote.
        const bool escape = p.startsWith(QLatin1String("E'"), Qt::CaseInsensitive);
        if (escape)
            p = p.mid(1);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        // The outer quotes come off before doubled ones are halved: '''' becomes '' and then a
        // single quote, whereas halving first would leave nothing.
        if (p.size() >= 2 && p.startsWith(QLatin1Char('\'')) && p.endsWith(QLatin1Char('\''))) {
            p = p.mid(1, p.size() - 2);
            p.replace(QStringLiteral("''"), QStringLiteral("'"));
            if (escape)
                p.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
        out << p;
    }
    return out;
}

QString formatTriggerArgs(const QStringList &args)
{
    QStringList q;
    for (const QString &a : args)
        q << QuoteLiteral(a);
    return q.join(QStringLiteral(", "));
}

// Upper-cases a to z outside single and double quotes, so new.a = 'x' becomes NEW.A = 'x'. A
// doubled quote inside a literal closes and at once reopens it, with no character in between to
// change. Every replacement is one character for one, so the index stays valid while `out` is
// edited.
QString upperOutsideQuotes(const QString &text)
{
    QString out = text;
    QChar quote;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out[i] = QChar(c.unicode() - ('a' - 'A'));   // the server folds no other letter back
    }
    return out;
}

// A batch of one. The result has an entry for each asked trigger, so constFirst() always has
// something to return; `found` stays false when the trigger does not exist.
TriggerDef loadTriggerDef(pg::Connection &conn, const QString &schema, const QString &table, const QString &name)
{
    return loadTriggerDefs(conn, {TableObjectRef{schema, table, name}}).constFirst();
}

// The result has the size and order of `triggers`. The asked names are filled in beforehand, so an
// entry without a catalog row still says what was asked and keeps `found` false.
QVector<TriggerDef> loadTriggerDefs(pg::Connection &conn, const QVector<TableObjectRef> &triggers)
{
    const int n = triggers.size();
    QVector<TriggerDef> out(n);
    for (int i = 0; i < n; ++i) {
        out[i].schema = triggers.at(i).schema;
        out[i].table = triggers.at(i).table;
        out[i].name = triggers.at(i).name;
    }
    if (triggers.isEmpty())
        return out;
    const int ver = conn.serverVersion();
    // The asked names unnested with their position: each row says which
    // asked trigger it fills (one asked twice is filled twice).
    pg::Query q(&conn);
    // Fields are read by position below, so the select list and the reads must change together.
    // The transition table columns exist in pg_trigger only from version 10; older servers get ''
    // in their place, which keeps the later positions the same. The LEFT JOINs keep triggers that
    // name no referenced table. The UPDATE columns come in tgattr order, one per line.
    q.setSQL(QStringLiteral(
                 "SELECT o.ord, tg.oid, tg.tgtype::int, c.relkind::text, tg.tgconstraint <> 0, "
                 "COALESCE(rn.nspname, ''), COALESCE(rc.relname, ''), tg.tgdeferrable, tg.tginitdeferred, "
                 "pg_get_triggerdef(tg.oid), fn.nspname, f.proname, tg.tgargs, tg.tgnargs::int, "
                 "tg.tgenabled::text, %1, %2, "
                 "array_to_string(ARRAY(SELECT a.attname FROM unnest(tg.tgattr) WITH ORDINALITY AS u(n, o) "
                 "JOIN pg_attribute a ON a.attrelid = tg.tgrelid AND a.attnum = u.n ORDER BY u.o), E'\\n'), "
                 "COALESCE(%3, '') "
                 "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:TABLES AS text[]), CAST(:NAMES AS text[])) "
                 "WITH ORDINALITY AS o(nsp, rel, tgn, ord) "
                 "JOIN pg_namespace n ON n.nspname = o.nsp "
                 "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel "
                 "JOIN pg_trigger tg ON tg.tgrelid = c.oid AND tg.tgname = o.tgn AND NOT tg.tgisinternal "
                 "JOIN pg_proc f ON f.oid = tg.tgfoid JOIN pg_namespace fn ON fn.oid = f.pronamespace "
                 "LEFT JOIN pg_class rc ON rc.oid = tg.tgconstrrelid "
                 "LEFT JOIN pg_namespace rn ON rn.oid = rc.relnamespace "
                 "ORDER BY o.ord")
                 .arg(ver >= 100000 ? QStringLiteral("COALESCE(tg.tgoldtable::text, '')") : QStringLiteral("''"),
                      ver >= 100000 ? QStringLiteral("COALESCE(tg.tgnewtable::text, '')") : QStringLiteral("''"),
                      commentOf(QStringLiteral("tg.oid"), "pg_trigger")));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(triggers));
    q.paramByName(QStringLiteral("TABLES")).setAsString(tableArrayLiteral(triggers));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(triggers));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // WITH ORDINALITY counts from 1, the vector from 0.
        const qint64 pos = q.fields(0).asLargeInt() - 1;
        if (pos < 0 || pos >= n)
            continue;
        TriggerDef &def = out[int(pos)];
        def.found = true;
        def.oid = q.fields(1).asOid();
        applyTriggerType(def, q.fields(2).asInteger());
        def.relkind = q.fields(3).asString().front();
        def.constraint = q.fields(4).asBoolean();
        def.refSchema = q.fields(5).asString();
        def.refTable = q.fields(6).asString();
        def.deferrable = q.fields(7).asBoolean();
        def.initiallyDeferred = q.fields(8).asBoolean();
        def.when = triggerWhen(q.fields(9).asString());
        def.funcSchema = q.fields(10).asString();
        def.funcName = q.fields(11).asString();
        // bytea comes as "\x..." hex text
        QByteArray raw = q.fields(12).asString().toLatin1();
        // The hex form \x6100 becomes the bytes a and NUL, the shape splitTriggerArgs expects.
        if (raw.startsWith("\\x"))
            raw = QByteArray::fromHex(raw.mid(2));
        def.args = splitTriggerArgs(raw, q.fields(13).asInteger());
        def.enabled = q.fields(14).asString().front();
        def.oldTable = q.fields(15).asString();
        def.newTable = q.fields(16).asString();
        def.comment = q.fields(18).asString();
        const QString cols = q.fields(17).asString();
        // Splitting an empty string would give one empty column name; skipping it leaves the list
        // empty, which createTriggerSQL writes as a plain UPDATE.
        if (!cols.isEmpty())
            def.updateColumns = cols.split(QLatin1Char('\n'));
    }
    return out;
}

// Returns the script as lines, with the clauses in the order PostgreSQL's CREATE TRIGGER grammar
// demands. The ALTER TABLE and COMMENT statements follow the CREATE, since they need the trigger
// to exist.
QStringList createTriggerSQL(const TriggerDef &def, const TriggerScriptOptions &opts, sqltext::NameCase nameCase)
{
    QStringList s;
    const bool constraint = opts.serverHasInstead && def.constraint;
    s << (constraint ? QStringLiteral("CREATE CONSTRAINT TRIGGER ") : QStringLiteral("CREATE TRIGGER "))
            + sqltext::quoteCatalogIdent(def.name, nameCase);
    QString line;
    switch (def.timing) {
    case TriggerTiming::Before:
        line = QStringLiteral("BEFORE ");
        break;
    case TriggerTiming::After:
        line = QStringLiteral("AFTER ");
        break;
    case TriggerTiming::InsteadOf:
        line = opts.serverHasInstead ? QStringLiteral("INSTEAD OF ") : QStringLiteral("BEFORE ");
        break;
    }
    bool any = false;
    // Each word brings its own trailing space, so OR can be put before every event but the first:
    // "INSERT OR UPDATE OF a, b ".
    auto event = [&](bool on, const QString &word) {
        if (!on)
            return;
        if (any)
            line += QStringLiteral("OR ");
        line += word;
        any = true;
    };
    event(def.onInsert, QStringLiteral("INSERT "));
    event(def.onDelete, QStringLiteral("DELETE "));
    QString update = QStringLiteral("UPDATE ");
    if (!def.updateColumns.isEmpty()) {
        QStringList q;
        for (const QString &c : def.updateColumns)
            q << sqltext::quoteCatalogIdent(c, nameCase);
        update += QStringLiteral("OF ") + q.join(QStringLiteral(", ")) + QLatin1Char(' ');
    }
    event(def.onUpdate, update);
    event(def.onTruncate, QStringLiteral("TRUNCATE "));
    s << line;
    s << QStringLiteral("ON ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase);
    if (constraint && !def.refTable.isEmpty())
        s << QStringLiteral("FROM ") + sqltext::quoteCatalogIdent(def.refSchema, nameCase) + QLatin1Char('.')
                + sqltext::quoteCatalogIdent(def.refTable, nameCase);
    // INITIALLY DEFERRED is written only under DEFERRABLE, since a constraint that is not
    // deferrable cannot start out deferred.
    if (constraint && def.deferrable) {
        s << QStringLiteral("DEFERRABLE ");
        if (def.initiallyDeferred)
            s << QStringLiteral("INITIALLY DEFERRED");
    }
    if (!def.oldTable.isEmpty() || !def.newTable.isEmpty()) {
        QString r = QStringLiteral("REFERENCING");
        if (!def.oldTable.isEmpty())
            r += QStringLiteral(" OLD TABLE AS ") + sqltext::quoteCatalogIdent(def.oldTable, nameCase);
        if (!def.newTable.isEmpty())
            r += QStringLiteral(" NEW TABLE AS ") + sqltext::quoteCatalogIdent(def.newTable, nameCase);
        s << r;
    }
    // Nothing is written for a statement-level trigger, as FOR EACH STATEMENT is the server's
    // default.
    if (def.row)
        s << QStringLiteral("FOR EACH ROW");
    if (!def.when.trimmed().isEmpty())
        s << QStringLiteral("WHEN ") + parenthesise(def.when);
    // PostgreSQL hands trigger arguments to the function as strings, so numbers are quoted as
    // well.
    QStringList args;
    for (const QString &a : def.args)
        args << QuoteLiteral(a);
    // EXECUTE PROCEDURE is the spelling that servers both before and after version 11 accept;
    // EXECUTE FUNCTION came with 11.
    s << QStringLiteral("EXECUTE PROCEDURE ") + sqltext::quoteCatalogIdent(def.funcSchema, nameCase) + QLatin1Char('.')
            + sqltext::quoteCatalogIdent(def.funcName, nameCase) + QLatin1Char('(') + args.join(QStringLiteral(", "))
            + QLatin1Char(')');
    s << QStringLiteral(";");
    // a disabled trigger stays disabled
    if (def.enabled != QLatin1Char('O') && !def.enabled.isNull()) {
        const QString how = def.enabled == QLatin1Char('D') ? QStringLiteral("DISABLE")
            : def.enabled == QLatin1Char('R')               ? QStringLiteral("ENABLE REPLICA")
                                                            : QStringLiteral("ENABLE ALWAYS");
        s << QStringLiteral("ALTER TABLE ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase)
                + QLatin1Char(' ') + how + QStringLiteral(" TRIGGER ") + sqltext::quoteCatalogIdent(def.name, nameCase)
          << QStringLiteral(";");
    }
    if (!def.comment.isEmpty())
        addStatement(s,
            QStringLiteral("COMMENT ON TRIGGER ") + sqltext::quoteCatalogIdent(def.name, nameCase)
                + QStringLiteral(" ON ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase)
                + QStringLiteral(" IS ") + QuoteLiteral(def.comment));
    return s;
}

// The table is qualified with def.schema here, not with the prefix from the script options, and
// the statement comes without a closing semicolon.
QString dropTriggerSQL(const TriggerDef &def, sqltext::NameCase nameCase, bool cascade)
{
    return QStringLiteral("DROP TRIGGER ") + sqltext::quoteCatalogIdent(def.name, nameCase) + QStringLiteral(" ON ")
        + sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(def.table, nameCase) + (cascade ? QStringLiteral(" CASCADE") : QString());
}

} // namespace ddl
