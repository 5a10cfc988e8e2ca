/*
 * Reads rewrite rules from the server's catalog into RuleDef values and turns such values back
 * into scripts. Loading runs one query for the requested rules, cuts the server's text of an
 * ordinary rule into condition and actions, then asks in a second query which of the found rules
 * are switched off. Building a script needs no connection: it works from the value alone and
 * returns lines in which a closing ";" can be an element of its own. Loading strips the keywords
 * and final semicolons that script building puts back, so the two sides must change together.
 */
#include "ddl/rule.h"

#include "ddl/ddlscript.h"

#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"
#include "ddl/ddlquote.h"

#include <QSet>
#include "ddl/sqlparts.h"

namespace ddl {

// '3' has no case of its own: it falls to the default, as does any unknown character, so the
// result is never empty.
QString RuleDef::eventWord(QChar event)
{
    switch (event.toLatin1()) {
    case '1':
        return QStringLiteral("SELECT");
    case '2':
        return QStringLiteral("UPDATE");
    case '4':
        return QStringLiteral("DELETE");
    default:
        return QStringLiteral("INSERT");
    }
}

// Both outputs are cleared first, so a text without DO leaves them empty. For "... ON UPDATE TO t
// WHERE (new.a > 0) DO INSTEAD NOTHING;" the condition becomes "(new.a > 0)" and the actions stay
// empty. INSTEAD is dropped here because loadRuleDefs reads it from is_instead.
void splitRuleDefinition(const QString &ruledef, QString *condition, QString *actions)
{
    condition->clear();
    actions->clear();
    // the relation after "TO" may be named anything, but it is quoted when it
    // would read as a keyword; WHERE and DO are the first ones outside quotes
    int from = findTopLevel(ruledef, QStringLiteral("TO"), findTopLevel(ruledef, QStringLiteral("ON")));
    if (from < 0)
        from = 0;
    const int doAt = findTopLevel(ruledef, QStringLiteral("DO"), from);
    if (doAt < 0)
        return;
    // A WHERE found after DO belongs to an action, such as DO UPDATE ... WHERE, and is no
    // condition of the rule. The 5 is the length of WHERE: with WHERE at 40 and DO at 58, the 13
    // characters from 45 on are taken.
    const int whereAt = findTopLevel(ruledef, QStringLiteral("WHERE"), from);
    if (whereAt >= 0 && whereAt < doAt)
        *condition = ruledef.mid(whereAt + 5, doAt - whereAt - 5).trimmed();
    QString rest = ruledef.mid(doAt + 2).trimmed();
    // The character after the word is checked so that a longer word merely starting with INSTEAD
    // or ALSO is not cut.
    if (rest.startsWith(QLatin1String("INSTEAD"), Qt::CaseInsensitive)
        && (rest.size() == 7 || !rest.at(7).isLetterOrNumber()))
        rest = rest.mid(7).trimmed();
    else if (rest.startsWith(QLatin1String("ALSO"), Qt::CaseInsensitive)
             && (rest.size() == 4 || !rest.at(4).isLetterOrNumber()))
        rest = rest.mid(4).trimmed();
    // The semicolons must go before the comparison below, or "NOTHING;" would be kept as an
    // action. Those inside a parenthesised action list stay, since that text ends in ")".
    while (rest.endsWith(QLatin1Char(';')))
        rest.chop(1);
    rest = rest.trimmed();
    if (rest.compare(QLatin1String("NOTHING"), Qt::CaseInsensitive) != 0)
        *actions = rest;
}

RuleDef loadRuleDef(pg::Connection &conn, const QString &schema, const QString &table, const QString &name)
{
    // The result has one entry per requested rule, so the first exists even when the rule does
    // not; found tells the difference.
    return loadRuleDefs(conn, {TableObjectRef{schema, table, name}}).constFirst();
}

QVector<RuleDef> loadRuleDefs(pg::Connection &conn, const QVector<TableObjectRef> &rules)
{
    const int n = rules.size();
    QVector<RuleDef> out(n);
    // Names are filled in before the query, so a missing rule still says which one was asked for.
    for (int i = 0; i < n; ++i) {
        out[i].schema = rules.at(i).schema;
        out[i].table = rules.at(i).table;
        out[i].name = rules.at(i).name;
    }
    if (rules.isEmpty())
        return out;
    // The asked names unnested with their position: each row says which
    // asked rule it fills (one asked twice is filled twice).
    pg::Query q(&conn);
    // The inner joins drop requested rules that do not exist, so their entries keep found false.
    q.setSQL(QStringLiteral(
        "SELECT o.ord, re.oid, re.ev_type::text, re.is_instead, pg_get_ruledef(re.oid), c.relkind::text, "
        "COALESCE(pg_get_viewdef(c.oid), ''), COALESCE(obj_description(re.oid, 'pg_rewrite'), '') "
        "FROM unnest(CAST(:SCHEMAS AS text[]), CAST(:TABLES AS text[]), CAST(:NAMES AS text[])) "
        "WITH ORDINALITY AS o(nsp, rel, rul, ord) "
        "JOIN pg_namespace n ON n.nspname = o.nsp "
        "JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = o.rel "
        "JOIN pg_rewrite re ON re.ev_class = c.oid AND re.rulename = o.rul "
        "ORDER BY o.ord"));
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(schemaArrayLiteral(rules));
    q.paramByName(QStringLiteral("TABLES")).setAsString(tableArrayLiteral(rules));
    q.paramByName(QStringLiteral("NAMES")).setAsString(nameArrayLiteral(rules));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // WITH ORDINALITY counts from 1, so ord 1 fills out[0].
        const qint64 pos = q.fields(0).asLargeInt() - 1;
        if (pos < 0 || pos >= n)
            continue;
        RuleDef &def = out[int(pos)];
        def.found = true;
        def.oid = q.fields(1).asOid();
        def.event = q.fields(2).asString().front();
        def.instead = q.fields(3).asBoolean();
        def.comment = q.fields(7).asString();
        const QString relkind = q.fields(5).asString();
        def.viewSelect = def.event == QLatin1Char('1') && def.name == QLatin1String("_RETURN")
            && (relkind == QLatin1String("v") || relkind == QLatin1String("m"));
        // A view's own query comes from pg_get_viewdef and its condition stays empty; every other
        // rule is split from its definition text.
        if (def.viewSelect) {
            QString body = q.fields(6).asString().trimmed();
            while (body.endsWith(QLatin1Char(';')))
                body.chop(1);
            def.actions = body;
        } else {
            splitRuleDefinition(q.fields(4).asString(), &def.condition, &def.actions);
        }
    }
    // the rules switched off
    QVector<quint32> oids;
    for (const RuleDef &d : out)
        if (d.found)
            oids << d.oid;
    if (!oids.isEmpty()) {
        // Only 'D' counts as disabled; rules enabled for replica or always are treated as enabled.
        q.setSQL(QStringLiteral("SELECT oid FROM pg_rewrite WHERE oid = ANY (CAST(:OIDS AS oid[])) AND ev_enabled = 'D'"));
        q.paramByName(QStringLiteral("OIDS")).setAsString(oidArrayLiteral(oids));
        q.open();
        QSet<quint32> off;
        for (q.first(); !q.eof(); q.next())
            off.insert(q.fields(0).asOid());
        for (RuleDef &d : out)
            d.disabled = d.found && off.contains(d.oid);
    }
    return out;
}

// The order matters: the rule must exist before ALTER TABLE and COMMENT can name it. The relation
// is qualified by opts.tablePrefix, inserted as it stands, and not by def.schema.
QStringList createRuleSQL(const RuleDef &def, const RuleScriptOptions &opts, sqltext::NameCase nameCase)
{
    QStringList s;
    s << (opts.orReplace ? QStringLiteral("CREATE OR REPLACE RULE ") : QStringLiteral("CREATE RULE "))
            + sqltext::quoteCatalogIdent(def.name, nameCase)
            + QStringLiteral(" AS");
    s << QStringLiteral("ON ") + RuleDef::eventWord(def.event) + QStringLiteral(" TO ") + opts.tablePrefix
            + sqltext::quoteCatalogIdent(def.table, nameCase);
    if (!def.condition.trimmed().isEmpty())
        s << QStringLiteral("WHERE") << def.condition.split(QLatin1Char('\n'));
    // A bare DO means ALSO to the server.
    s << (def.instead ? QStringLiteral("DO INSTEAD") : QStringLiteral("DO "));
    // Empty actions are written as NOTHING, the reverse of what splitRuleDefinition does.
    if (!def.actions.trimmed().isEmpty())
        s << def.actions.split(QLatin1Char('\n'));
    else
        s << QStringLiteral("NOTHING");
    s << QStringLiteral(";");
    // CREATE RULE has no clause for the disabled state, so it takes a statement of its own.
    if (def.disabled)
        s << QStringLiteral("ALTER TABLE ") + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase)
                + QStringLiteral(" DISABLE RULE ") + sqltext::quoteCatalogIdent(def.name, nameCase)
          << QStringLiteral(";");
    if (!def.comment.isEmpty())
        addStatement(s,
            QStringLiteral("COMMENT ON RULE ") + sqltext::quoteCatalogIdent(def.name, nameCase) + QStringLiteral(" ON ")
                + opts.tablePrefix + sqltext::quoteCatalogIdent(def.table, nameCase) + QStringLiteral(" IS ")
                + QuoteLiteral(def.comment));
    return s;
}

// Unlike createRuleSQL, this always qualifies the relation with def.schema, which must therefore
// be filled in.
QStringList dropRuleSQL(const RuleDef &def, sqltext::NameCase nameCase, bool cascade)
{
    return {QStringLiteral("DROP RULE ") + sqltext::quoteCatalogIdent(def.name, nameCase) + QStringLiteral(" ON ")
            + sqltext::quoteCatalogIdent(def.schema, nameCase) + QLatin1Char('.')
            + sqltext::quoteCatalogIdent(def.table, nameCase) + (cascade ? QStringLiteral(" CASCADE") : QString()),
        QStringLiteral(";")};
}

} // namespace ddl
