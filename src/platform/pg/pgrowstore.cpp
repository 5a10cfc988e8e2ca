#include "platform/pg/pgrowstore.h"

#include "platform/pg/pgerror.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>


namespace pg {

namespace {

// Arena blocks of 1 MiB: what the last block leaves unused stays small
// beside the rows. (Asking for transparent huge pages here made a large
// fetch slower: the kernel compacts memory on the page faults.) A row
// larger than a block gets a block of its own, so a row always starts
// below kBlockSize in its block and its offset fits the index entry.
constexpr size_t kBlockSize = 1u << 20;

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

inline size_t varintSize(quint64 v)
{
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// The bytes a row's record takes.
size_t packedSize(const char *const *values, const int *lengths, int n)
{
    size_t size = 0;
    for (int i = 0; i < n; ++i) {
        if (!values[i]) {
            ++size;
            continue;
        }
        const size_t len = size_t(lengths[i]);
        size += len + (len < 0x7f ? 1 : varintSize(quint64(len) + 1));
    }
    return size ? size : 1;
}

char *packInto(char *p, const char *const *values, const int *lengths, int n)
{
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
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_ids = 0;
    m_order.clear();
    m_order.shrink_to_fit();
    m_ordered = false;
    m_original.clear();
    m_inserted.clear();
    m_deleted.clear();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_cur = nullptr;
    m_left = 0;
    m_arenaBytes = 0;
    m_local.clear();
    m_local.shrink_to_fit();
    m_localBytes = 0;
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
    return m_ordered ? qint64(m_order.size()) : qint64(m_ids);
}

RowId RowStore::rowId(qint64 pos) const
{
    return m_ordered ? m_order[size_t(pos)] : RowId(pos);
}

qint64 RowStore::positionOf(RowId id) const
{
    if (!m_ordered)
        return id < m_ids ? qint64(id) : -1;
    auto it = std::find(m_order.begin(), m_order.end(), id);
    return it == m_order.end() ? -1 : qint64(it - m_order.begin());
}

RowId RowStore::nextId()
{
    if (m_ids >= kMaxRows)
        throw Error(QStringLiteral("結果の行数が多すぎます (上限 %1 行)。").arg(kMaxRows), QStringLiteral("54000"));
    const RowId id = m_ids;
    if ((id >> kPageBits) == m_pages.size())
        m_pages.emplace_back(new quint32[size_t(kPageMask) + 1]);
    ++m_ids;
    return id;
}

const char *RowStore::record(RowId id, quint32 e) const
{
    if (e & kLocal)
        return m_local[e & ~kLocal].get();
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), id,
                               [](RowId v, const Block &b) { return v < b.first; });
    return (it - 1)->data.get() + e;
}

const char *RowStore::original(RowId id) const
{
    auto it = m_original.constFind(id);
    return it == m_original.constEnd() ? current(id) : record(id, it.value());
}

void RowStore::appendRow(const char *const *values, const int *lengths)
{
    const int n = m_fields.size();
    const size_t size = packedSize(values, lengths, n);
    const RowId id = nextId();
    if (size > m_left) {
        // A new block; the rest of the last one stays unused, so that the
        // rows of every block follow each other.
        const size_t blockSize = std::max(kBlockSize, size);
        BlockPtr block(static_cast<char *>(std::malloc(blockSize)));
        if (!block) {
            --m_ids;
            throw std::bad_alloc();
        }
        m_cur = block.get();
        m_left = blockSize;
        m_arenaBytes += qint64(blockSize);
        m_blocks.push_back(Block{std::move(block), id});
    }
    entry(id) = quint32(m_cur - m_blocks.back().data.get());
    packInto(m_cur, values, lengths, n);
    m_cur += size;
    m_left -= size;
    if (m_ordered)
        m_order.push_back(id);
}

quint32 RowStore::addLocal(const QVector<Value> &values)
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
    if (m_local.size() >= kLocal)
        throw Error(QStringLiteral("編集した行が多すぎます。"), QStringLiteral("54000"));
    const size_t size = packedSize(ptrs.data(), lens.data(), n);
    std::unique_ptr<char[]> rec(new char[size]);
    packInto(rec.get(), ptrs.data(), lens.data(), n);
    m_local.push_back(std::move(rec));
    m_localBytes += qint64(size);
    return kLocal | quint32(m_local.size() - 1);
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

QVector<Value> RowStore::valuesOf(const char *row) const
{
    QVector<Value> out;
    out.reserve(m_fields.size());
    for (int c = 0; c < m_fields.size(); ++c) {
        int len;
        const char *p = valueAt(row, c, &len);
        out.append(p ? Value(QByteArray(p, len)) : Value());
    }
    return out;
}

bool RowStore::isNullById(RowId id, int col) const
{
    int len;
    return valueAt(current(id), col, &len) == nullptr;
}

const char *RowStore::dataById(RowId id, int col, int *length) const
{
    return valueAt(current(id), col, length);
}

QString RowStore::textById(RowId id, int col) const
{
    int len;
    const char *p = valueAt(current(id), col, &len);
    return p ? QString::fromUtf8(p, len) : QString();
}

void RowStore::materializeOrder()
{
    if (m_ordered)
        return;
    m_order.resize(m_ids);
    for (RowId i = 0; i < m_ids; ++i)
        m_order[i] = i;
    m_ordered = true;
}

RowId RowStore::insertRow(qint64 pos, const QVector<Value> &values)
{
    const quint32 e = addLocal(values);
    materializeOrder();
    const RowId id = nextId();
    entry(id) = e;
    pos = std::clamp<qint64>(pos, 0, qint64(m_order.size()));
    m_order.insert(m_order.begin() + pos, id);
    m_inserted.insert(id);
    return id;
}

void RowStore::deleteRow(qint64 pos)
{
    materializeOrder();
    const RowId id = m_order[size_t(pos)];
    m_order.erase(m_order.begin() + pos);
    if (!m_inserted.remove(id))
        m_deleted.append(id);
}

void RowStore::setValues(RowId id, const QVector<Value> &values)
{
    const quint32 e = addLocal(values);
    if (!m_inserted.contains(id) && !m_original.contains(id))
        m_original.insert(id, entry(id));
    entry(id) = e;
}

QVector<Value> RowStore::values(RowId id) const
{
    return valuesOf(current(id));
}

RowStore::RowState RowStore::state(RowId id) const
{
    if (m_inserted.contains(id))
        return RowState::Inserted;
    return m_original.contains(id) ? RowState::Modified : RowState::Fetched;
}

QString RowStore::originalText(RowId id, int col) const
{
    int len;
    const char *p = valueAt(original(id), col, &len);
    return p ? QString::fromUtf8(p, len) : QString();
}

QVector<Value> RowStore::originalValues(RowId id) const
{
    return valuesOf(original(id));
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
        entry(id) = it.value();
        m_original.erase(it);
    }
}

qint64 RowStore::bytesUsed() const
{
    return m_arenaBytes + qint64(m_pages.size()) * qint64((kPageMask + 1) * sizeof(quint32))
        + qint64(m_blocks.capacity() * sizeof(Block)) + qint64(m_order.capacity() * sizeof(RowId))
        + m_localBytes + qint64(m_local.capacity() * sizeof(m_local[0]));
}

} // namespace pg
