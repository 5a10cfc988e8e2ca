#pragma once
// Catalog reads gathered into one exchange with the server: the queries of
// a group do not wait for each other's answers, so they go out together (one
// round trip, see pg::openTogether), and the work that reads their rows runs
// afterwards in the order it was added. A loader that needs an earlier
// answer to word its next statement runs a second group.
//
// Also the queued forms of the loaders that others build on, and the parts
// a statement needs to find named relations by itself.

#include "ddl/index.h"
#include "ddl/objectref.h"
#include "ddl/storage.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace pg { class Connection; class GroupQuery; }

namespace ddl {

class ReadGroup
{
public:
    explicit ReadGroup(pg::Connection &conn);
    ~ReadGroup();
    ReadGroup(const ReadGroup &) = delete;
    ReadGroup &operator=(const ReadGroup &) = delete;

    pg::Connection &connection() const { return m_conn; }
    // A new query of the group with its text; the caller binds its
    // parameters. It holds its rows when the steps run.
    pg::GroupQuery &add(const QString &sql);
    // Work to do once every query is open, after the steps added before.
    void then(std::function<void()> step);
    // Opens the queries together, runs the steps, and empties the group
    // (a step may fill it again for a next run).
    void run();

private:
    pg::Connection &m_conn;
    std::vector<std::unique_ptr<pg::GroupQuery>> m_queries;
    std::vector<std::function<void()>> m_steps;
};

// How many relations the statements of a read find by their names each.
// Finding a relation by name costs little once, but a statement may name
// its relations several times, and with hundreds of them that costs more
// than the round trip of looking them up once first.
constexpr int kFoundByNameAtOnce = 1;

// Binds :SCHEMAS and :NAMES to the schemas and the names of `refs`.
void bindNames(pg::GroupQuery &q, const QVector<ObjectRef> &refs);
// What follows FROM in a statement over the relations named by :SCHEMAS and
// :NAMES (see bindNames): the asked names o(nsp, rel, ord), each joined to
// its relation c of the kinds given (relkind letters: "'i', 'I'") in its
// schema n; a name that is no such relation gives no row.
QString namedRelationsFrom(const QString &kinds);
// The oids of those relations as an oid[] expression. A statement that
// takes it finds the relations itself, so it does not wait for the answer
// of another statement that looks them up.
QString namedRelationOids(const QString &kinds);

// The comment of an object as an SQL expression: `oid` is the object's oid
// (an SQL expression), `catalog` the catalog it lives in ("pg_class"),
// `subid` a column's number (an SQL expression) or "0" for the object
// itself. The same value as obj_description and col_description, read as a
// subquery on pg_description's index: those functions run a statement of
// their own for every row, which over many rows costs more than the rest of
// the statement.
QString commentOf(const QString &oid, const char *catalog, const QString &subid = QStringLiteral("0"));

// The statement of loadStorageDefs queued into `group` for the relations
// the oid[] expression `relations` gives (the caller binds its parameters
// on the query returned); once the group has run, `into` holds the storage
// of each relation found, by oid, its parents quoted in `nameCase`. `into`
// must outlive the run.
pg::GroupQuery &queueStorageDefs(
    ReadGroup &group, const QString &relations, QHash<quint32, StorageDef> *into, sqltext::NameCase nameCase);
// Indexes by schema and name, as the server spells them.
using IndexDefsByName = QHash<QPair<QString, QString>, IndexDef>;
// The statements of loadIndexDefs queued into `group` (none waits for
// another) for the indexes the oid[] expression `indexes` gives, `bind`
// binding its parameters on each statement; once the group has run, `into`
// holds each index found. Their storage is read by a statement of its own,
// or taken from `storage` where the caller reads it with its own relations
// (queued before). `into` and `storage` must outlive the run.
void queueIndexDefs(ReadGroup &group, const QString &indexes, const std::function<void(pg::GroupQuery &)> &bind,
                    IndexDefsByName *into, const QHash<quint32, StorageDef> *storage = nullptr);

} // namespace ddl
