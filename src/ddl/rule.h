#pragma once
// A rewrite rule read into a plain value and the DDL that makes and drops
// it. The condition and the actions are taken from the server's own text of
// the rule, split at the WHERE and DO that stand outside parentheses and
// quotes, so the condition keeps its meaning and its parentheses.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>

namespace pg { class Connection; }

namespace ddl {

struct RuleDef {
    bool found = false;
    quint32 oid = 0;
    QString schema;       // of the relation
    QString table;
    QString name;
    QChar event = QLatin1Char('3');   // 1 SELECT, 2 UPDATE, 3 INSERT, 4 DELETE (pg_rewrite.ev_type)
    bool instead = false;
    QString condition;    // without WHERE; empty for none
    QString actions;      // without DO [INSTEAD] and the final ";"; empty for NOTHING
    bool viewSelect = false;          // a view's _RETURN rule: read only
    bool disabled = false;            // ALTER TABLE ... DISABLE RULE
    QString comment;      // COMMENT ON the rule; empty for none

    static QString eventWord(QChar event);
};

// Splits the server's "CREATE RULE ... AS ON ev TO rel [WHERE cond] DO
// [INSTEAD] actions;" into the condition and the actions.
void splitRuleDefinition(const QString &ruledef, QString *condition, QString *actions);

RuleDef loadRuleDef(pg::Connection &conn, const QString &schema, const QString &table, const QString &name);
// The same for many rules in one statement, in the order asked (found false
// for one that is missing).
QVector<RuleDef> loadRuleDefs(pg::Connection &conn, const QVector<TableObjectRef> &rules);

struct RuleScriptOptions {
    QString tablePrefix;  // quoted schema and "." before the relation, or empty
    // CREATE OR REPLACE RULE (scripts, and an existing rule made again);
    // false for a new rule, which must not take the place of one of its name
    bool orReplace = true;
};

QStringList createRuleSQL(const RuleDef &def, const RuleScriptOptions &opts, sqltext::NameCase nameCase);
// "DROP RULE name ON schema.table [CASCADE]" and ";".
QStringList dropRuleSQL(const RuleDef &def, sqltext::NameCase nameCase, bool cascade = false);

} // namespace ddl
