#pragma once
// Rows and columns of the object list.
//
// Every action of the program over the object list's selected rows reads the
// rows through the fixed sub-item positions below, whatever the layout:
//
//   sub item 0   schema (for triggers the schema of their table)
//   sub item 1   kind name ("TABLE", "INDEX", ...)
//   sub item 8   OID of a function or type
//   sub item 11  table of a trigger, constraint or rule
//   sub item 13  type kind (pg_type.typtype)
//
// A function is known by its OID alone: every statement on it reads its
// schema, name and argument types from the catalog by that OID, never from
// what the row shows. The position of a function's displayed argument list
// depends on the layout: FunctionArgumentsSubItem gives it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TqxRegistry;

namespace objlist {

enum class LayoutKind {
    Detailed,   // one kind, TreeData on
    Short,      // one kind, TreeData off
    AllKinds,   // every kind (TreeData on or off)
};

struct Layout {
    LayoutKind kind = LayoutKind::Short;
    QString objectKind;     // the kind name; "%" for AllKinds
    bool treeData = false;  // AllKinds only: the option TreeData

    // The layout of the list for a kind filter ("%" = all kinds).
    static Layout forFilter(const QString &kindFilter, bool treeData);
    // "TABLE", ... for a detailed layout, "SOURCE" otherwise.
    QString viewType() const;
};

struct ColumnDef {
    QString caption;
    QString valueName;      // the registry value of its width under GUI\OBJECT
    int defaultWidth = 100;
    Qt::Alignment alignment = Qt::AlignLeft;
    // The column shows names read from the catalog (object, schema, table,
    // tablespace, function, owner): the list shows them so that names with
    // blanks at an end read apart from their twins.
    bool names = false;
};

QVector<ColumnDef> LayoutColumns(const Layout &layout);

// Where the displayed argument list of a function row stands. treeDispState
// is the window's g_TreeDispState ("FUNCTION" or "%").
int FunctionArgumentsSubItem(const QString &treeDispState, bool treeData);

// The types of the database, loaded once per refill: OID -> name, schema.
class TypeTable
{
public:
    // Empties the table; `sessionSchema` is the session's schema, whose
    // types are shown bare.
    void clear(const QString &sessionSchema = QString());
    void reserve(qsizetype rows);
    // catalogHasName: pg_catalog has a type of the same name.
    void add(const QString &oid, const QString &name, const QString &schema, bool catalogHasName);
    bool contains(const QString &oid) const { return find(oid) >= 0; }
    // The displayed name, as CaptionTypeName writes it: bare for a type of
    // pg_catalog, and for one of the session's schema unless pg_catalog has
    // its name; any other with its schema, so that overloads whose types
    // share a name read apart. An OID missing from the table (Esc cut the
    // loading short) shows as the OID itself.
    QString displayName(const QString &oid) const;
    int size() const { return int(m_names.size()); }

private:
    // The row of an OID given as text; -1 when it is not held.
    int find(const QString &oid) const;
    QString m_sessionSchema;
    QHash<quint32, int> m_index;   // OID -> row
    QStringList m_names;
    QVector<bool> m_catalogHasName;
    QVector<int> m_schemaOf;       // row -> index into m_schemas
    QStringList m_schemas;         // each schema once: a database has few
    QHash<QString, int> m_schemaIndex;
};

// The six values of a sequence; false when they cannot be read.
using SequenceValueReader = std::function<bool(const QString &schema, const QString &name, QStringList &values)>;

struct ObjectRow {
    QString caption;
    int imageIndex = -1;
    QStringList subItems;
};

// Turns one catalog row (every field as text, NULL as the empty text) into a
// list row.
class RowFiller
{
public:
    RowFiller(const Layout &layout, const TypeTable &types, SequenceValueReader sequenceReader = {});
    ObjectRow fill(const QStringList &fields) const;

private:
    Layout m_layout;
    const TypeTable &m_types;
    SequenceValueReader m_sequenceReader;
};

// The size column: bytes as KB with thousands separators, 12 wide.
QString FormatSizeKB(const QString &bytes);
// Timing ("BEFORE", "AFTER", "INSTEAD") and events ("INSERT, UPDATE", ...)
// of a trigger from its pg_trigger.tgtype bits; names and WHEN texts do not
// count.
QString TriggerTiming(const QString &tgtype);
QString TriggerEvents(const QString &tgtype);
// Line breaks turned into blanks, for texts shown in one list row.
QString OneLine(const QString &text);

} // namespace objlist
