
#include "shell/objectlist/fobject_rows.h"

#include "core/qxsub.h"
#include "core/sql/qxshownname.h"
#include "platform/base/objectkind.h"
#include "platform/base/qxwords.h"

#include <cmath>
#include <cstring>

namespace objlist {

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;
constexpr Qt::Alignment C = Qt::AlignHCenter;

struct Col {
    const char *caption;
    int width;
    Qt::Alignment align;
};

// Whether a column of this caption shows catalog names.
bool namesColumn(const char *caption)
{
    for (const char *c : {qxwords::ObjectName, qxwords::Schema, qxwords::Tablespace, qxwords::TableName,
                          qxwords::TableSchema, qxwords::FunctionSchemaHalfWidth, qxwords::UsedFunction,
                          qxwords::Creator})
        if (std::strcmp(c, caption) == 0)
            return true;
    return false;
}

// Detailed layouts: the width of column i is stored as kind name + i.
QVector<ColumnDef> detailed(const QString &kind, std::initializer_list<Col> cols)
{
    QVector<ColumnDef> r;
    int i = 0;
    for (const Col &c : cols)
        r.append({QString::fromUtf8(c.caption), kind + QString::number(i++), c.width, c.align, namesColumn(c.caption)});
    return r;
}

struct ShortCol {
    const char *caption;
    const char *valueName;
    int width;
};

QVector<ColumnDef> shortCols(std::initializer_list<ShortCol> cols)
{
    QVector<ColumnDef> r;
    for (const ShortCol &c : cols)
        r.append({QString::fromUtf8(c.caption), QString::fromLatin1(c.valueName), c.width, L, namesColumn(c.caption)});
    return r;
}

const QString CrLf = QStringLiteral("\r\n");

QStringList splitLines(const QString &s)
{
    if (s.isEmpty())
        return {};
    QString t = s;
    t.replace(CrLf, QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

bool isFunctionRow(const QStringList &fields)
{
    return !fields.isEmpty() && fields.at(0) == QLatin1String("FUNCTION");
}

} // namespace

Layout Layout::forFilter(const QString &kindFilter, bool treeData)
{
    Layout l;
    l.objectKind = kindFilter;
    l.treeData = treeData;
    if (kindFilter == QLatin1String("%"))
        l.kind = LayoutKind::AllKinds;
    else
        l.kind = treeData ? LayoutKind::Detailed : LayoutKind::Short;
    return l;
}

QString Layout::viewType() const
{
    return kind == LayoutKind::Detailed ? objectKind : QStringLiteral("SOURCE");
}

QVector<ColumnDef> LayoutColumns(const Layout &layout)
{
    const QString &k = layout.objectKind;
    if (layout.kind == LayoutKind::Detailed) {
        if (k == QLatin1String("TABLE"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::Tablespace, 140, L}, {qxwords::SizeKb, 140, R}, {qxwords::Index, 100, C},
                                {qxwords::Trigger, 80, C}, {qxwords::Rule, 80, C}, {qxwords::Inherits, 80, C}, {qxwords::Creator, 100, L},
                                {qxwords::Comment, 200, L}});
        if (k == QLatin1String("INDEX"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::Tablespace, 140, L}, {qxwords::SizeKb, 120, R}, {qxwords::TableName, 140, L},
                                {qxwords::TableSchema, 140, L}, {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("VIEW"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("FUNCTION"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::Arguments, 100, L}, {"戻り値", 100, L}, {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("TYPE"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {"タイプ種別", 100, L}, {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("TRIGGER"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::TableName, 140, L}, {qxwords::TableSchema, 140, L}, {qxwords::Timing, 100, L},
                                {qxwords::Event, 100, L}, {qxwords::FunctionSchemaHalfWidth, 140, L}, {qxwords::UsedFunction, 140, L},
                                {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("SEQUENCE"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::CurrentValue, 100, R}, {"最小値", 100, R}, {"最大値", 100, R}, {"増分", 100, R},
                                {"サイクル", 100, R}, {"キャッシュ", 100, R}, {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("CONSTRAINT"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {"制約種別", 100, L}, {qxwords::TableName, 140, L}, {qxwords::TableSchema, 140, L},
                                {qxwords::Creator, 100, L}, {qxwords::Comment, 200, L}});
        if (k == QLatin1String("RULE"))
            return detailed(k, {{qxwords::ObjectName, 200, L}, {qxwords::Schema, 100, L}, {qxwords::TypeLabel, 140, L}, {"OID", 100, R},
                                {qxwords::TableName, 140, L}, {qxwords::TableSchema, 140, L}, {qxwords::Event, 100, L},
                                {qxwords::ActionKind, 100, L}, {"制御", 100, L}, {qxwords::Creator, 100, L}, {qxwords::Comment, 140, L}});
        return {};
    }
    if (layout.kind == LayoutKind::AllKinds) {
        if (layout.treeData)
            return shortCols({{qxwords::ObjectName, "SOURCE0", 200}, {qxwords::Schema, "SOURCE1", 100}, {qxwords::TypeLabel, "SOURCE2", 140},
                              {"OID", "SOURCE6", 100}, {qxwords::TableName, "SOURCE3", 140}, {qxwords::Arguments, "SOURCE3", 140},
                              {"戻り値", "SOURCE4", 140}, {qxwords::Creator, "SOURCE7", 100}, {qxwords::Comment, "SOURCE5", 200}});
        return shortCols({{qxwords::ObjectName, "SOURCE0", 200}, {qxwords::Schema, "SOURCE1", 100}, {qxwords::TypeLabel, "SOURCE2", 140},
                          {qxwords::TableName, "SOURCE3", 140}, {qxwords::Arguments, "SOURCE3", 140}, {"戻り値", "SOURCE4", 140},
                          {qxwords::Creator, "SOURCE7", 100}, {qxwords::Comment, "SOURCE5", 200}});
    }
    if (k == QLatin1String("FUNCTION"))
        return shortCols({{qxwords::ObjectName, "SOURCE0", 200}, {qxwords::Schema, "SOURCE1", 100}, {qxwords::TypeLabel, "SOURCE2", 140},
                          {qxwords::Arguments, "SOURCE3", 140}, {"戻り値", "SOURCE4", 140}, {qxwords::Creator, "SOURCE7", 100},
                          {qxwords::Comment, "SOURCE5", 200}});
    if (k == QLatin1String("TRIGGER") || k == QLatin1String("RULE"))
        return shortCols({{qxwords::ObjectName, "SOURCE0", 200}, {qxwords::Schema, "SOURCE1", 100}, {qxwords::TypeLabel, "SOURCE2", 140},
                          {qxwords::TableName, "SOURCE3", 200}, {qxwords::Creator, "SOURCE7", 100}, {qxwords::Comment, "SOURCE5", 200}});
    if (k == QLatin1String("CONSTRAINT"))
        return shortCols({{qxwords::ObjectName, "SOURCE0", 200}, {qxwords::Schema, "SOURCE1", 100}, {qxwords::TypeLabel, "SOURCE2", 140},
                          {"制約種別", "SOURCE2", 140}, {qxwords::TableName, "SOURCE3", 200}, {qxwords::Creator, "SOURCE7", 100},
                          {qxwords::Comment, "SOURCE5", 200}});
    return shortCols({{qxwords::ObjectName, "SOURCE0", 200}, {qxwords::Schema, "SOURCE1", 100}, {qxwords::TypeLabel, "SOURCE2", 140},
                      {qxwords::Creator, "SOURCE7", 100}, {qxwords::Comment, "SOURCE5", 200}});
}

int FunctionArgumentsSubItem(const QString &treeDispState, bool treeData)
{
    if (treeDispState == QLatin1String("%"))
        return treeData ? 4 : 3;
    return treeData ? 3 : 2;
}

// --- type table -------------------------------------------------------------------

void TypeTable::clear(const QString &sessionSchema)
{
    m_sessionSchema = sessionSchema;
    m_index.clear();
    m_names.clear();
    m_catalogHasName.clear();
    m_schemaOf.clear();
    m_schemas.clear();
    m_schemaIndex.clear();
}

void TypeTable::reserve(qsizetype rows)
{
    m_index.reserve(rows);
    m_names.reserve(rows);
    m_catalogHasName.reserve(rows);
    m_schemaOf.reserve(rows);
}

void TypeTable::add(const QString &oid, const QString &name, const QString &schema, bool catalogHasName)
{
    bool ok = false;
    const quint32 key = oid.toUInt(&ok);
    if (!ok)
        return;
    auto s = m_schemaIndex.constFind(schema);
    if (s == m_schemaIndex.constEnd()) {
        s = m_schemaIndex.insert(schema, int(m_schemas.size()));
        m_schemas << schema;
    }
    m_index.insert(key, int(m_names.size()));
    m_names << name;
    m_catalogHasName << catalogHasName;
    m_schemaOf << *s;
}

int TypeTable::find(const QString &oid) const
{
    bool ok = false;
    const quint32 key = oid.toUInt(&ok);
    if (!ok)
        return -1;
    return m_index.value(key, -1);
}

QString TypeTable::displayName(const QString &oid) const
{
    const int row = find(oid);
    if (row < 0)
        return oid;
    return CaptionTypeName(m_schemas.at(m_schemaOf.at(row)), m_names.at(row), m_sessionSchema,
                           m_catalogHasName.at(row));
}

// --- row filling -------------------------------------------------------------------

QString FormatSizeKB(const QString &bytes)
{
    bool ok = false;
    qint64 n = bytes.trimmed().toLongLong(&ok);
    if (!ok)
        n = 0;
    const qint64 kb = qint64(std::llround(double(n) / 1024.0));
    QString digits = QString::number(kb < 0 ? -kb : kb);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    if (kb < 0)
        digits.prepend(QLatin1Char('-'));
    return digits.rightJustified(12, QLatin1Char(' '));
}

namespace {

// The bits of pg_trigger.tgtype.
enum : int {
    TrgBefore = 1 << 1,
    TrgInsert = 1 << 2,
    TrgDelete = 1 << 3,
    TrgUpdate = 1 << 4,
    TrgTruncate = 1 << 5,
    TrgInstead = 1 << 6,
};

} // namespace

QString TriggerTiming(const QString &tgtype)
{
    bool ok = false;
    const int t = tgtype.trimmed().toInt(&ok);
    if (!ok)
        return {};
    if (t & TrgBefore)
        return QStringLiteral("BEFORE");
    if (t & TrgInstead)
        return QStringLiteral("INSTEAD");
    return QStringLiteral("AFTER");
}

QString TriggerEvents(const QString &tgtype)
{
    bool ok = false;
    const int t = tgtype.trimmed().toInt(&ok);
    if (!ok)
        return {};
    QStringList events;
    if (t & TrgInsert)
        events << QStringLiteral("INSERT");
    if (t & TrgUpdate)
        events << QStringLiteral("UPDATE");
    if (t & TrgDelete)
        events << QStringLiteral("DELETE");
    if (t & TrgTruncate)
        events << QStringLiteral("TRUNCATE");
    return events.join(QStringLiteral(", "));
}

QString OneLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

RowFiller::RowFiller(const Layout &layout, const TypeTable &types, SequenceValueReader sequenceReader)
    : m_layout(layout), m_types(types), m_sequenceReader(std::move(sequenceReader))
{
}

ObjectRow RowFiller::fill(const QStringList &fields) const
{
    ObjectRow row;
    row.caption = fields.value(1);
    row.imageIndex = GetObjectTypeCode(fields.value(0));
    row.subItems.reserve(qMax(0, fields.size() - 2) + 2);

    const bool detailed = m_layout.kind == LayoutKind::Detailed;
    const bool allKinds = m_layout.kind == LayoutKind::AllKinds;
    const QString &kind = m_layout.objectKind;
    const bool function = isFunctionRow(fields);

    int argField = -1;
    if (function) {
        if (allKinds)
            argField = 6;
        else if (kind == QLatin1String("FUNCTION"))
            argField = detailed ? 5 : 4;
    }
    const QStringList argOids = argField >= 0 ? splitLines(fields.value(argField)) : QStringList();

    for (int i = 2; i < fields.size(); ++i) {
        const QString &f = fields.at(i);
        if (detailed && i == 6 && (kind == QLatin1String("TABLE") || kind == QLatin1String("INDEX"))) {
            row.subItems << FormatSizeKB(f);
        } else if (function && i == argField) {
            QStringList names;
            names.reserve(argOids.size());
            for (const QString &oid : argOids)
                names << m_types.displayName(oid);
            row.subItems << names.join(QLatin1Char(','));
        } else if (detailed && kind == QLatin1String("TRIGGER") && fields.at(0) == QLatin1String("TRIGGER")
                   && (i == 7 || i == 8)) {
            row.subItems << (i == 7 ? TriggerTiming(f) : TriggerEvents(f));
        } else if (detailed && kind == QLatin1String("SEQUENCE") && fields.at(0) == QLatin1String("SEQUENCE")
                   && i >= 5 && i <= 10) {
            if (i == 5) {
                QStringList values;
                if (m_sequenceReader && m_sequenceReader(fields.value(2), fields.value(1), values)
                    && values.size() >= 6)
                    row.subItems << values.mid(0, 6);
                else
                    for (int k = 0; k < 6; ++k)
                        row.subItems << QString();
            }
        } else if (allKinds && !m_layout.treeData) {
            const int code = row.imageIndex;
            if (i == 4)
                continue;
            if (i == 10 && (code == ObjectKind::Function || code == ObjectKind::Type))
                row.subItems << QString();
            if (i == 13 && (code == ObjectKind::Trigger || code == ObjectKind::Constraint || code == ObjectKind::Rule))
                row.subItems << QString();
            row.subItems << OneLine(f);
        } else {
            // A comment written over several lines shows on one.
            row.subItems << OneLine(f);
        }
    }
    return row;
}

} // namespace objlist

