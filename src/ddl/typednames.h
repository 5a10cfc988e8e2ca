#pragma once
// Whether a text typed into a type cell is a type of its own, as the server
// reads the type of a column: a type cell's list holds the server's shown
// names (integer, timestamp(6) with time zone), but int4, int, timestamp or
// a type of the user's own typed there name a type too, and that type is
// the one to make, not the longer entry the list would propose.

#include <QSet>
#include <QString>

namespace pg { class Connection; }

namespace ddl {

// The names of a database's types: every type by schema and name, and the
// names the session finds without a schema (pg_catalog and the search
// path, as it stood when read).
struct KnownTypes {
    QSet<QString> unqualified;
    QSet<QString> qualified;   // schema, '.', name, both as stored
    bool read = false;
};

KnownTypes knownTypes(pg::Connection &conn);

// True where the server reads `typed` whole as a column's type: the SQL
// spellings of its grammar (int, double precision, character varying(10),
// timestamp(3) with time zone, interval day to second, ...), a type name
// found through the search path or with its schema, bare names folded to
// lower case and quoted ones taken as written, with a modifier in
// parentheses and array brackets after it; the serial names too.
bool readsAsColumnType(const QString &typed, const KnownTypes &known);

} // namespace ddl
