#include "platform/pg/pgrowstore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>


namespace pg {

namespace {

// Arena blocks of 4 MiB. (Asking for transparent huge pages here made a
// large fetch slower: the kernel compacts memory on the page faults.)
constexpr size_t kBlockSize = 4u << 20;
// The longest length prefix: a varint of a 32-bit length plus one.
constexpr size_t kMaxPrefix = 5;

// Each value is prefixed by a varint of (length + 1); 0 marks NULL.
inline char *putVarint(char *p, quint64 v)
{
    while (v >= 0x80) {
        *p++ = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

inline const char *getVarint(const char *p, quint64 *v)
{
    quint64 r = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        r |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    *v = r;
    return p;
}

} // namespace

FieldKind fieldKindOf(unsigned oid)
{
    switch (oid) {
    case 16: return FieldKind::Boolean;
    case 17: return FieldKind::Blob;
    case 18: case 19: case 25: case 1042: case 1043: case 705: return FieldKind::String;
    case 20: return FieldKind::LargeInt;
    case 21: case 23: case 26: case 28: case 29: case 24: case 2202: case 2203: case 2204:
    case 2205: case 2206: case 3734: case 3769: case 4089: case 4096:
        return FieldKind::Integer;
    case 700: case 701: return FieldKind::Float;
    case 1700: case 790: return FieldKind::Numeric;
    case 1082: return FieldKind::Date;
    case 1083: case 1266: return FieldKind::Time;
    case 1114: case 1184: return FieldKind::DateTime;
    case 1186: return FieldKind::Interval;
    case 114: case 3802: return FieldKind::Json;
    case 142: return FieldKind::Xml;
    case 2950: return FieldKind::Uuid;
    case 0: return FieldKind::Unknown;
    default:
        break;
    }
    // The built-in array types of the types above.
    switch (oid) {
    case 1000: case 1001: case 1002: case 1003: case 1005: case 1007: case 1009: case 1014:
    case 1015: case 1016: case 1021: case 1022: case 1028: case 1115: case 1182: case 1183:
    case 1185: case 1187: case 1231: case 1270: case 199: case 143: case 2951: case 3807:
    case 1561: case 1563: case 791:
        return FieldKind::Array;
    default:
        return FieldKind::Other;
    }
}

void RowStore::FreeBlock::operator()(char *p) const
{
    std::free(p);
}

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

void RowStore::clear()
{
    m_fields.clear();
    clearRows();
}

void RowStore::clearRows()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_order.clear();
    m_order.shrink_to_fit();
    m_ordered = false;
    m_original.clear();
    m_inserted.clear();
    m_deleted.clear();
    m_blocks.clear();
    m_cur = nullptr;
    m_left = 0;
    m_arenaBytes = 0;
}

void RowStore::setFields(QVector<FieldDef> fields)
{
    m_fields = std::move(fields);
}

int RowStore::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 RowStore::rowCount() const
{
    return m_ordered ? qint64(m_order.size()) : qint64(m_rows.size());
}

RowId RowStore::rowId(qint64 pos) const
{
    return m_ordered ? m_order[size_t(pos)] : RowId(pos);
}

qint64 RowStore::positionOf(RowId id) const
{
    if (!m_ordered)
        return id < m_rows.size() ? qint64(id) : -1;
    auto it = std::find(m_order.begin(), m_order.end(), id);
    return it == m_order.end() ? -1 : qint64(it - m_order.begin());
}

char *RowStore::allocate(size_t size)
{
    if (size > m_left) {
        const size_t blockSize = std::max(kBlockSize, size);
        char *block = static_cast<char *>(std::malloc(blockSize));
        if (!block)
            throw std::bad_alloc();
        m_blocks.emplace_back(block);
        m_cur = block;
        m_left = blockSize;
        m_arenaBytes += qint64(blockSize);
    }
    char *p = m_cur;
    m_cur += size;
    m_left -= size;
    return p;
}

const char *RowStore::packRow(const char *const *values, const int *lengths)
{
    // One pass: reserve room for the longest prefixes, write, then hand the
    // unused tail of the reservation back to the arena.
    const int n = m_fields.size();
    size_t bound = 0;
    for (int i = 0; i < n; ++i)
        bound += values[i] ? size_t(lengths[i]) + kMaxPrefix : 1;
    char *row = allocate(bound ? bound : 1);
    char *p = row;
    for (int i = 0; i < n; ++i) {
        if (!values[i]) {
            *p++ = 0;
            continue;
        }
        const size_t len = size_t(lengths[i]);
        p = putVarint(p, quint64(len) + 1);
        std::memcpy(p, values[i], len);
        p += len;
    }
    const size_t unused = size_t(row + bound - p);
    m_cur -= unused;
    m_left += unused;
    return row;
}

const char *RowStore::packValues(const QVector<Value> &values)
{
    const int n = m_fields.size();
    std::vector<const char *> ptrs(size_t(n), nullptr);
    std::vector<int> lens(size_t(n), 0);
    static const char empty = 0;
    for (int i = 0; i < n && i < values.size(); ++i) {
        if (values[i]) {
            ptrs[size_t(i)] = values[i]->isEmpty() ? &empty : values[i]->constData();
            lens[size_t(i)] = int(values[i]->size());
        }
    }
    return packRow(ptrs.data(), lens.data());
}

void RowStore::appendRow(const char *const *values, const int *lengths)
{
    const RowId id = RowId(m_rows.size());
    m_rows.push_back(packRow(values, lengths));
    if (m_ordered)
        m_order.push_back(id);
}

const char *RowStore::valueAt(const char *row, int col, int *length) const
{
    const char *p = row;
    for (int i = 0;; ++i) {
        quint64 v;
        p = getVarint(p, &v);
        if (i == col) {
            if (v == 0) {
                *length = 0;
                return nullptr;
            }
            *length = int(v - 1);
            return p;
        }
        if (v)
            p += v - 1;
    }
}

bool RowStore::isNullById(RowId id, int col) const
{
    int len;
    return valueAt(m_rows[id], col, &len) == nullptr;
}

const char *RowStore::dataById(RowId id, int col, int *length) const
{
    return valueAt(m_rows[id], col, length);
}

QString RowStore::textById(RowId id, int col) const
{
    int len;
    const char *p = valueAt(m_rows[id], col, &len);
    return p ? QString::fromUtf8(p, len) : QString();
}

void RowStore::materializeOrder()
{
    if (m_ordered)
        return;
    m_order.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_order[i] = RowId(i);
    m_ordered = true;
}

RowId RowStore::insertRow(qint64 pos, const QVector<Value> &values)
{
    materializeOrder();
    const RowId id = RowId(m_rows.size());
    m_rows.push_back(packValues(values));
    pos = std::clamp<qint64>(pos, 0, qint64(m_order.size()));
    m_order.insert(m_order.begin() + pos, id);
    m_inserted.insert(id, true);
    return id;
}

void RowStore::deleteRow(qint64 pos)
{
    materializeOrder();
    const RowId id = m_order[size_t(pos)];
    m_order.erase(m_order.begin() + pos);
    if (m_inserted.remove(id) == 0)
        m_deleted.append(id);
}

void RowStore::setValues(RowId id, const QVector<Value> &values)
{
    if (!m_inserted.contains(id) && !m_original.contains(id))
        m_original.insert(id, m_rows[id]);
    m_rows[id] = packValues(values);
}

QVector<Value> RowStore::values(RowId id) const
{
    QVector<Value> out;
    out.reserve(m_fields.size());
    for (int c = 0; c < m_fields.size(); ++c) {
        int len;
        const char *p = valueAt(m_rows[id], c, &len);
        out.append(p ? Value(QByteArray(p, len)) : Value());
    }
    return out;
}

RowStore::RowState RowStore::state(RowId id) const
{
    if (m_inserted.contains(id))
        return RowState::Inserted;
    return m_original.contains(id) ? RowState::Modified : RowState::Fetched;
}

bool RowStore::originalIsNull(RowId id, int col) const
{
    int len;
    return valueAt(m_original.value(id, m_rows[id]), col, &len) == nullptr;
}

QString RowStore::originalText(RowId id, int col) const
{
    int len;
    const char *p = valueAt(m_original.value(id, m_rows[id]), col, &len);
    return p ? QString::fromUtf8(p, len) : QString();
}

QVector<Value> RowStore::originalValues(RowId id) const
{
    QVector<Value> out;
    const char *row = m_original.value(id, m_rows[id]);
    for (int c = 0; c < m_fields.size(); ++c) {
        int len;
        const char *p = valueAt(row, c, &len);
        out.append(p ? Value(QByteArray(p, len)) : Value());
    }
    return out;
}

void RowStore::acceptRow(RowId id)
{
    m_original.remove(id);
    m_inserted.remove(id);
}

void RowStore::revertRow(RowId id)
{
    auto it = m_original.find(id);
    if (it != m_original.end()) {
        m_rows[id] = it.value();
        m_original.erase(it);
    }
}

qint64 RowStore::bytesUsed() const
{
    return m_arenaBytes + qint64(m_rows.capacity() * sizeof(const char *))
        + qint64(m_order.capacity() * sizeof(RowId));
}

} // namespace pg
