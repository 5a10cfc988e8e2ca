#pragma once
// Definitions read ahead, in a few statements per kind, for writing the
// scripts of many objects at once (the object list's script output). The
// script writers look an object up here first and read it on their own only
// when it is not held, so one object's script is the same either way.
//
// A cache lives for one run of the script output: it holds what the catalogs
// said when the run began.

#include "acl.h"
#include "objectref.h"
#include "sequence.h"
#include "table.h"
#include "view.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

class ScriptCache
{
public:
    // Object-list type codes: 45 tables (plain, partitioned, foreign), 47
    // views and materialized views, 58 sequences. Reads the definitions of
    // those kinds and the access lists of all of them (grouped by kind, a few
    // statements each); other codes are ignored.
    void load(pg::Connection &conn, const QVector<QPair<int, ObjectRef>> &objects);

    // nullptr when the object was not read ahead (or does not exist).
    const TableDef *table(const QString &schema, const QString &name) const;
    const ViewDef *view(const QString &schema, const QString &name) const;
    const SequenceDef *sequence(const QString &schema, const QString &name) const;
    // objType as loadObjectAcl takes it (45/47 tables and views, 58 sequences).
    const ObjectAcl *acl(int objType, const QString &schema, const QString &name) const;

    void clear();

private:
    static QString key(const QString &schema, const QString &name);
    QHash<QString, TableDef> m_tables;
    QHash<QString, ViewDef> m_views;
    QHash<QString, SequenceDef> m_sequences;
    QHash<QString, ObjectAcl> m_acls;   // "<code>\x01<schema>\x01<name>", 47 stored as 45
};

} // namespace ddl
