#include "rule.h"

#include "pgconnection.h"
#include "pgquery.h"
#include "qxsub_text.h"
#include "sqlparts.h"

namespace ddl {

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
    const int whereAt = findTopLevel(ruledef, QStringLiteral("WHERE"), from);
    if (whereAt >= 0 && whereAt < doAt)
        *condition = ruledef.mid(whereAt + 5, doAt - whereAt - 5).trimmed();
    QString rest = ruledef.mid(doAt + 2).trimmed();
    if (rest.startsWith(QLatin1String("INSTEAD"), Qt::CaseInsensitive)
        && (rest.size() == 7 || !rest.at(7).isLetterOrNumber()))
        rest = rest.mid(7).trimmed();
    else if (rest.startsWith(QLatin1String("ALSO"), Qt::CaseInsensitive)
             && (rest.size() == 4 || !rest.at(4).isLetterOrNumber()))
        rest = rest.mid(4).trimmed();
    while (rest.endsWith(QLatin1Char(';')))
        rest.chop(1);
    rest = rest.trimmed();
    if (rest.compare(QLatin1String("NOTHING"), Qt::CaseInsensitive) != 0)
        *actions = rest;
}

RuleDef loadRuleDef(pg::Connection &conn, const QString &schema, const QString &table, const QString &name)
{
    RuleDef def;
    def.schema = schema;
    def.table = table;
    def.name = name;
    pg::Query q(&conn);
    q.setSQL(QStringLiteral(
        "SELECT re.oid, re.ev_type::text, re.is_instead, pg_get_ruledef(re.oid), c.relkind::text, "
        "COALESCE(pg_get_viewdef(c.oid), '') "
        "FROM pg_rewrite re JOIN pg_class c ON c.oid = re.ev_class "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = :SCHEMA AND c.relname = :TABLE AND re.rulename = :NAME"));
    q.paramByName(QStringLiteral("SCHEMA")).setAsString(schema);
    q.paramByName(QStringLiteral("TABLE")).setAsString(table);
    q.paramByName(QStringLiteral("NAME")).setAsString(name);
    q.open();
    if (q.eof())
        return def;
    def.found = true;
    def.oid = q.fields(0).asLargeInt();
    def.event = q.fields(1).asString().front();
    def.instead = q.fields(2).asBoolean();
    const QString relkind = q.fields(4).asString();
    def.viewSelect = def.event == QLatin1Char('1') && name == QLatin1String("_RETURN")
        && (relkind == QLatin1String("v") || relkind == QLatin1String("m"));
    if (def.viewSelect) {
        QString body = q.fields(5).asString().trimmed();
        while (body.endsWith(QLatin1Char(';')))
            body.chop(1);
        def.actions = body;
    } else {
        splitRuleDefinition(q.fields(3).asString(), &def.condition, &def.actions);
    }
    return def;
}

QStringList createRuleSQL(const RuleDef &def, const RuleScriptOptions &opts)
{
    QStringList s;
    s << QStringLiteral("CREATE OR REPLACE RULE ") + QuoteCatalogIdent(def.name) + QStringLiteral(" AS");
    s << QStringLiteral("ON ") + RuleDef::eventWord(def.event) + QStringLiteral(" TO ") + opts.tablePrefix
             + QuoteCatalogIdent(def.table);
    if (!def.condition.trimmed().isEmpty())
        s << QStringLiteral("WHERE") << def.condition.split(QLatin1Char('\n'));
    s << (def.instead ? QStringLiteral("DO INSTEAD") : QStringLiteral("DO "));
    if (!def.actions.trimmed().isEmpty())
        s << def.actions.split(QLatin1Char('\n'));
    else
        s << QStringLiteral("NOTHING");
    s << QStringLiteral(";");
    return s;
}

QStringList dropRuleSQL(const RuleDef &def, bool cascade)
{
    return {QStringLiteral("DROP RULE ") + QuoteCatalogIdent(def.name) + QStringLiteral(" ON ")
                + QuoteCatalogIdent(def.schema) + QLatin1Char('.') + QuoteCatalogIdent(def.table)
                + (cascade ? QStringLiteral(" CASCADE") : QString()),
            QStringLiteral(";")};
}

} // namespace ddl
