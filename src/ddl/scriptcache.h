#pragma once
// Definitions read ahead, in a few statements per kind, for writing the
// scripts of many objects at once (the object list's script output). The
// script writers look an object up here first and read it on their own only
// when it is not held, so one object's script is the same either way.
//
// A cache lives for one run of the script output: it holds what the catalogs
// said when the run began.

#include "ddl/acl.h"
#include "ddl/constraint.h"
#include "ddl/function.h"
#include "ddl/index.h"
#include "ddl/objectref.h"
#include "ddl/rule.h"
#include "ddl/sequence.h"
#include "ddl/table.h"
#include "ddl/trigger.h"
#include "ddl/type.h"
#include "ddl/view.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace pg { class Connection; }

namespace ddl {

// One row of the object list to read ahead: its type code, schema and name,
// and for a constraint, trigger or rule the table it belongs to (their
// names are unique only within their table).
struct ScriptObject {
    ObjectKind::Code code = ObjectKind::None;
    ObjectRef ref;
    QString table;
};

// What one script output decides from the whole of its selection, for the
// writers that see one object at a time (keys "schema \x01 name").
struct ScriptPlan {
    // Sequences written on their own ahead of the table whose column owns
    // them (the table is in the same output): no OWNED BY of their own.
    QSet<QString> sequencesAhead;
    // Per table: the quoted names of its owned sequences written ahead, which
    // its script does not make again.
    QHash<QString, QStringList> sequencesMadeAhead;
    // Per table: the names of its foreign keys that reference a table
    // written after it; they are added after that table.
    QHash<QString, QSet<QString>> keysAfter;
    // With the rows written: the output places a table's rows (handed a
    // batch of statements at a time, in the table's own script or a file of
    // their own) and what must follow them (its foreign keys and the
    // constraints not validated; the filling of a materialized view), after
    // the rows it must follow. Both are called while the object's script is
    // being written.
    std::function<void(const QStringList &)> rows;
    std::function<void(const QStringList &)> afterRows;
    // A materialized view that holds data is made empty and filled by a
    // statement handed to afterRows, once the rows of every table are in.
    bool viewsFilledAfterRows = false;
};

class ScriptCache
{
public:
    // The decisions of the output this cache serves; nullptr when none.
    void setPlan(const ScriptPlan *plan) { m_plan = plan; }
    const ScriptPlan *plan() const { return m_plan; }

    // Object-list type codes: 45 tables (plain, partitioned, foreign), 47
    // views and materialized views, 58 sequences, 46 indexes, 66 constraints,
    // 57 triggers, 127 rules, 52 functions (every overload of the name),
    // 55 types. Reads the definitions of those kinds and the
    // access lists of tables, views and sequences (grouped by kind, a few
    // statements each); other codes are ignored. Names the definitions hold
    // quoted (a table's parents) are quoted in `nameCase`. With
    // `tableIndexes` a table comes with its indexes that no constraint
    // stands behind, as its script may write them; a caller that writes
    // tables without their indexes leaves them out, and an index asked for
    // is then read on its own.
    void load(pg::Connection &conn, const QVector<ScriptObject> &objects, sqltext::NameCase nameCase,
              bool tableIndexes = true);

    // nullptr when the object was not read ahead (or does not exist).
    const TableDef *table(const QString &schema, const QString &name) const;
    const ViewDef *view(const QString &schema, const QString &name) const;
    const SequenceDef *sequence(const QString &schema, const QString &name) const;
    const IndexDef *index(const QString &schema, const QString &name) const;
    const ConstraintDef *constraint(const QString &schema, const QString &table, const QString &name) const;
    const TriggerDef *trigger(const QString &schema, const QString &table, const QString &name) const;
    const RuleDef *rule(const QString &schema, const QString &table, const QString &name) const;
    const FunctionDef *function(quint32 oid) const;
    const TypeDef *type(const QString &schema, const QString &name) const;
    // objType as loadObjectAcl takes it (45/47 tables and views, 58 sequences).
    const ObjectAcl *acl(ObjectKind::Code objType, const QString &schema, const QString &name) const;

    // What the writers could not read while the output ran: the sequences
    // whose positions a table's rows went without (the role logged on may
    // neither read nor use them). The output takes them into its record.
    QStringList unreadSequences;

private:
    static QString key(const QString &schema, const QString &name);
    static QString key(const QString &schema, const QString &table, const QString &name);
    static QString aclKey(ObjectKind::Code objType, const QString &schema, const QString &name);
    QHash<QString, TableDef> m_tables;
    QHash<QString, ViewDef> m_views;
    QHash<QString, SequenceDef> m_sequences;
    QHash<QString, IndexDef> m_indexes;
    QHash<QString, ConstraintDef> m_constraints;   // keyed by schema, table and name
    QHash<QString, TriggerDef> m_triggers;
    QHash<QString, RuleDef> m_rules;
    QHash<quint32, FunctionDef> m_functions;
    QHash<QString, TypeDef> m_types;
    QHash<QString, ObjectAcl> m_acls;
    const ScriptPlan *m_plan = nullptr;   // "<code>\x01<schema>\x01<name>", 47 stored as 45
};

} // namespace ddl
