#pragma once
// The rows of one result, kept compactly: the rows fetched are packed one
// after the other into arena blocks (a short length prefix per value, then
// the value's text bytes), and each row is found by a 4-byte offset into
// its block, so a million-row result costs little more than its text. NULL
// and the empty text are distinct.
//
// The store is also what the data grids edit: rows are read by position at
// any time (also while a fetch is still appending), rows can be inserted and
// deleted locally, and each row keeps a stable identity (RowId) that does not
// change when rows before it are inserted or deleted. An edited row keeps its
// values as fetched (original) beside the current ones until the change is
// accepted or reverted.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

namespace pg {

// What a column holds, from its type OID.
enum class FieldKind {
    Unknown,
    String,    // char, varchar, name, text, ...
    Integer,   // int2, int4, oid and the like
    LargeInt,  // int8
    Float,     // float4, float8
    Numeric,   // numeric, money
    Boolean,
    Date,
    Time,      // time, timetz
    DateTime,  // timestamp, timestamptz
    Interval,
    Blob,      // bytea
    Json,      // json, jsonb
    Xml,
    Uuid,
    Array,     // any array type
    Other,     // everything else the server knows (geometric, network, ...)
};

FieldKind fieldKindOf(unsigned typeOid);

struct FieldDef {
    QString name;
    unsigned typeOid = 0;
    int typeMod = -1;
    FieldKind kind = FieldKind::Unknown;
    unsigned tableOid = 0;   // the table a column comes from, 0 for an expression
    int tableColumn = 0;     // its column number in that table, 0 for an expression
};

using RowId = quint32;

// One value as stored: null, or text bytes (UTF-8).
using Value = std::optional<QByteArray>;

class RowStore
{
public:
    enum class RowState { Fetched, Modified, Inserted };

    RowStore();
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    void clear();                 // rows and fields
    void clearRows();             // rows only; the fields stay
    void setFields(QVector<FieldDef> fields);
    const QVector<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return m_fields.size(); }
    int fieldIndex(const QString &name) const;   // without regard to case; -1 when missing

    // Rows in their current order (fetched rows, minus deleted, plus inserted).
    qint64 rowCount() const;
    RowId rowId(qint64 pos) const;
    qint64 positionOf(RowId id) const;           // -1 when deleted or unknown

    bool isNull(qint64 pos, int col) const { return isNullById(rowId(pos), col); }
    // The value's bytes; valid until the store is cleared.
    const char *data(qint64 pos, int col, int *length) const { return dataById(rowId(pos), col, length); }
    QString text(qint64 pos, int col) const { return textById(rowId(pos), col); }

    bool isNullById(RowId id, int col) const;
    const char *dataById(RowId id, int col, int *length) const;
    QString textById(RowId id, int col) const;

    // Fetching: appends one row; values[i] == nullptr means NULL (its
    // length is then not read).
    void appendRow(const char *const *values, const int *lengths);

    // Local editing.
    RowId insertRow(qint64 pos, const QVector<Value> &values);   // pos == rowCount() appends
    void deleteRow(qint64 pos);
    void setValues(RowId id, const QVector<Value> &values);      // keeps the fetched values
    QVector<Value> values(RowId id) const;
    RowState state(RowId id) const;
    // The values as fetched (the current ones for a row not modified).
    QString originalText(RowId id, int col) const;
    QVector<Value> originalValues(RowId id) const;
    void acceptRow(RowId id);     // the current values become the fetched ones
    void revertRow(RowId id);     // back to the fetched values
    QVector<RowId> deletedRows() const { return m_deleted; }   // fetched rows deleted locally

    // Bytes held by the arena, the row index and the rows edited here.
    qint64 bytesUsed() const;

    // The most rows a store holds; a fetch beyond it fails (pg::Error,
    // SQLSTATE 54000) instead of reusing row identities.
    static constexpr quint32 kMaxRows = 0x7fffffffu;

private:
    struct FreeBlock { void operator()(char *p) const; };
    using BlockPtr = std::unique_ptr<char, FreeBlock>;
    // A block of the arena and the first fetched row packed into it: the
    // fetched rows of a block follow each other, so a row's block is the
    // last one that starts at or before its id.
    struct Block {
        BlockPtr data;
        RowId first;
    };

    RowId nextId();
    quint32 &entry(RowId id) { return m_pages[id >> kPageBits][id & kPageMask]; }
    quint32 entry(RowId id) const { return m_pages[id >> kPageBits][id & kPageMask]; }
    const char *record(RowId id, quint32 entry) const;
    const char *current(RowId id) const { return record(id, entry(id)); }
    const char *original(RowId id) const;
    quint32 addLocal(const QVector<Value> &values);
    const char *valueAt(const char *row, int col, int *length) const;
    QVector<Value> valuesOf(const char *row) const;
    void materializeOrder();

    // The row index: one entry per RowId in pages of a fixed size (no page
    // is ever moved or copied as the index grows). An entry is the offset
    // of a fetched row's record in its block, or, with kLocal set, the
    // number of a record packed here for a row inserted or edited locally.
    static constexpr int kPageBits = 14;
    static constexpr quint32 kPageMask = (1u << kPageBits) - 1;
    static constexpr quint32 kLocal = 0x80000000u;

    QVector<FieldDef> m_fields;
    std::vector<std::unique_ptr<quint32[]>> m_pages;
    quint32 m_ids = 0;                         // RowIds handed out
    std::vector<RowId> m_order;                // visible order while m_ordered
    bool m_ordered = false;                    // rows were inserted or deleted locally
    QHash<RowId, quint32> m_original;          // entry as fetched of a row edited
    QSet<RowId> m_inserted;
    QVector<RowId> m_deleted;
    std::vector<Block> m_blocks;
    char *m_cur = nullptr;
    size_t m_left = 0;
    qint64 m_arenaBytes = 0;
    std::vector<std::unique_ptr<char[]>> m_local;   // records of rows edited or inserted
    qint64 m_localBytes = 0;
};

} // namespace pg
