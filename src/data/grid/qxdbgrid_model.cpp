#include "data/grid/qxdbgrid_model.h"

#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "ddl/data.h"
#include "ddl/objectref.h"
#include "ddl/userquery.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgbatch.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QBrush>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

bool isNumericKind(pg::FieldKind k)
{
    return k == pg::FieldKind::Integer || k == pg::FieldKind::LargeInt || k == pg::FieldKind::Float
        || k == pg::FieldKind::Numeric;
}

// The server sends bytea as "\x" followed by hexadecimal digits (or, with
// bytea_output = escape, octal escapes); both come back as the real bytes.
QByteArray byteaBytes(const char *p, int len)
{
    if (len >= 2 && p[0] == '\\' && p[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(p + 2, len - 2));
    QByteArray out;
    out.reserve(len);
    for (int i = 0; i < len; ++i) {
        if (p[i] != '\\') {
            out.append(p[i]);
        } else if (i + 1 < len && p[i + 1] == '\\') {
            out.append('\\');
            ++i;
        } else if (i + 3 < len) {
            out.append(char(((p[i + 1] - '0') << 6) | ((p[i + 2] - '0') << 3) | (p[i + 3] - '0')));
            i += 3;
        }
    }
    return out;
}

QString plural(const QString &text, qint64 n)
{
    return text.arg(n);
}

} // namespace

// ---- the model ----

TqxGridModel::TqxGridModel(QObject *parent) : QAbstractTableModel(parent) {}

TqxGridModel::~TqxGridModel()
{
    if (m_query)
        m_query->onRowsArrived = nullptr;
}

void TqxGridModel::setQuery(pg::Query *query)
{
    if (m_query)
        m_query->onRowsArrived = nullptr;
    m_query = query;
    Resync();
}

void TqxGridModel::Resync()
{
    beginResetModel();
    m_quiet = false;
    m_quietCount = 0;
    m_active = m_query && m_query->active();
    m_rowCount = m_active ? int(m_query->rows().rowCount()) : 0;
    m_state = m_active ? TDataSetState::dsBrowse : TDataSetState::dsInactive;
    m_modified = false;
    m_target = TWriteTarget();
    m_posValid = false;
    endResetModel();
    emit stateChanged();
}

void TqxGridModel::Open()
{
    if (!m_query)
        return;
    // A record being edited is written first; when that fails the rows stay.
    if (m_active)
        CheckBrowseMode();
    beginResetModel();
    m_quiet = false;
    m_quietCount = 0;
    m_active = false;
    m_rowCount = 0;
    m_state = TDataSetState::dsInactive;
    m_modified = false;
    m_target = TWriteTarget();
    m_posValid = false;
    m_query->close();
    endResetModel();
    // While rows arrive the views learn of them a few times a second: every
    // notice lays out and repaints the grid, which would otherwise cost more
    // than the rows themselves.
    m_query->onRowsArrived = [this](qint64 n) {
        if (m_rowCount > 0 && m_lastTold.isValid() && m_lastTold.elapsed() < 250)
            return;
        rowsArrived(n);
        m_lastTold.start();
    };
    m_fetching = true;
    m_lastTold.invalidate();
    try {
        m_query->open();
    } catch (...) {
        m_fetching = false;
        m_query->onRowsArrived = nullptr;
        Resync();
        throw;
    }
    m_fetching = false;
    m_query->onRowsArrived = nullptr;
    // Columns are known only now when no row arrived.
    if (m_rowCount == 0 && columnCount() > 0) {
        beginResetModel();
        endResetModel();
    }
    rowsArrived(m_query->rows().rowCount());
    m_active = true;
    setState(TDataSetState::dsBrowse);
}

void TqxGridModel::Close()
{
    if (m_active)
        CheckBrowseMode();
    if (m_query)
        m_query->close();
    Resync();
}

void TqxGridModel::rowsArrived(qint64 count)
{
    if (count > m_rowCount) {
        const bool first = m_rowCount == 0;
        if (first) {
            // The first rows also bring the columns.
            beginResetModel();
            m_rowCount = int(count);
            endResetModel();
        } else {
            beginInsertRows(QModelIndex(), m_rowCount, int(count) - 1);
            m_rowCount = int(count);
            endInsertRows();
        }
        emit rowsFetched(m_rowCount);
    }
}

int TqxGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount - m_quietCount;
}

int TqxGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->rows().fieldCount();
}

pg::FieldKind TqxGridModel::Kind(int col) const
{
    return m_query->rows().fields().value(col).kind;
}

QString TqxGridModel::FieldName(int col) const
{
    return m_query->rows().fields().value(col).name;
}

pg::RowId TqxGridModel::RowIdAt(int row) const
{
    return m_query->rows().rowId(row);
}

void TqxGridModel::rebuildPositions() const
{
    const pg::RowStore &s = m_query->rows();
    m_posById.clear();
    for (qint64 i = 0; i < s.rowCount(); ++i) {
        const pg::RowId id = s.rowId(i);
        if (id >= m_posById.size())
            m_posById.resize(size_t(id) + 1, -1);
        m_posById[id] = qint32(i);
    }
    m_posValid = true;
}

int TqxGridModel::RowOf(pg::RowId id) const
{
    if (!m_query)
        return -1;
    // An id found at its own position needs no map (rows only appended, or
    // an id before every local insert); the map is rebuilt lazily after rows
    // were inserted or deleted.
    const pg::RowStore &s = m_query->rows();
    if (qint64(id) < m_rowCount && qint64(id) < s.rowCount() && s.rowId(id) == id)
        return int(id);
    if (!m_posValid)
        rebuildPositions();
    if (id >= m_posById.size())
        return -1;
    const int pos = m_posById[id];
    return pos < m_rowCount ? pos : -1;
}

bool TqxGridModel::IsNull(int row, int col) const
{
    return m_query->rows().isNull(row, col);
}

QString TqxGridModel::ValueText(int row, int col) const
{
    int len = 0;
    const char *p = m_query->rows().data(row, col, &len);
    if (!p)
        return QString();
    if (Kind(col) == pg::FieldKind::Blob)
        return QString::fromLatin1(byteaBytes(p, len).toHex().toUpper());
    return QString::fromUtf8(p, len);
}

QVariant TqxGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // Only what fits in a cell is drawn; a huge value is cut for painting.
        int len = 0;
        const char *p = m_query->rows().data(index.row(), index.column(), &len);
        if (!p)
            return QString();
        if (Kind(index.column()) == pg::FieldKind::Blob)
            return QString::fromLatin1(byteaBytes(p, std::min(len, 2050)).toHex().toUpper());
        return QString::fromUtf8(p, std::min(len, 4000));
    }
    case Qt::EditRole:
        return EditText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(isNumericKind(Kind(index.column())) ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TqxGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_query)
        return QVariant();
    // a column's name shown apart from its twins (" a" in quotes beside a);
    // FieldName keeps the name itself for whatever acts on the column
    if (orientation == Qt::Horizontal)
        return ShownName(FieldName(section));
    return QVariant();
}

Qt::ItemFlags TqxGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the structural test here: flags are asked while painting, when
    // no statement may be sent.
    if (!m_readOnly && m_active) {
        if (m_target.loaded) {
            if (m_target.reason.isEmpty() && m_target.columnReason.value(index.column()).isEmpty())
                f |= Qt::ItemIsEditable;
        } else {
            const auto &fields = m_query->rows().fields();
            const pg::FieldDef &d = fields[index.column()];
            if (d.tableOid != 0 && d.tableColumn > 0 && fields.first().tableOid == d.tableOid)
                f |= Qt::ItemIsEditable;
        }
    }
    return f;
}

// ---- editability ----

namespace {

// One plain column reference of a plan's output: "name" or "qualifier.name",
// each part bare or double-quoted. False for anything else.
bool splitColumnRef(const QString &expr, QString *qualifier)
{
    QStringList parts;
    int i = 0;
    const int n = expr.size();
    while (i < n) {
        QString part;
        if (expr[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (expr[i] == QLatin1Char('"')) {
                    if (i + 1 < n && expr[i + 1] == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += expr[i++];
            }
        } else {
            while (i < n && expr[i] != QLatin1Char('.')) {
                const QChar c = expr[i];
                if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
                    return false;
                part += c;
                ++i;
            }
            if (part.isEmpty())
                return false;
        }
        parts << part;
        if (i < n) {
            if (expr[i] != QLatin1Char('.'))
                return false;
            ++i;
            if (i >= n)
                return false;
        }
    }
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    *qualifier = parts.size() == 2 ? parts[0] : QString();
    return true;
}

struct PlanScans {
    QHash<QString, QString> relationOfAlias;   // alias -> "schema.name" of a relation scan
    QHash<QString, int> scansOfRelation;       // "schema.name" -> how often the plan reads it
};

void collectScans(const QJsonObject &node, PlanScans &scans)
{
    const QString rel = node.value(QLatin1String("Relation Name")).toString();
    if (!rel.isEmpty()) {
        const QString key = node.value(QLatin1String("Schema")).toString() + QLatin1Char('.') + rel;
        ++scans.scansOfRelation[key];
        const QString alias = node.value(QLatin1String("Alias")).toString();
        if (!alias.isEmpty())
            scans.relationOfAlias.insert(alias, key);
    }
    const QJsonArray children = node.value(QLatin1String("Plans")).toArray();
    for (const QJsonValue &c : children)
        collectScans(c.toObject(), scans);
}

const QString kNoOneReference = QStringLiteral(
    "この結果の列は同じ表の複数の参照（自己結合など）から来ている可能性があり、キーで編集する行を特定できないため、編集できません。");

} // namespace

// Why the columns of the result might not come from one reference to the
// table (a self-join): the plan's output names the reference of every plain
// column. The result is taken as one reference when every column is named
// through one alias that the plan reads as the table itself, or, when the
// columns are reached through a subquery or no alias at all, when no
// relation is read twice anywhere in the plan. Empty when it is one.
QString TqxGridModel::referenceProblem(pg::Connection *conn, const QString &schema, const QString &table) const
{
    pg::Query q(conn);
    q.setParamCreation(m_query->paramCreation());
    // Planned, never run: EXPLAIN goes out as exactly one statement, so no
    // part of the result's text can run a second time inside it.
    q.setSingleStatement(true);
    q.setSQL(ddl::explainSQL(ddl::Explain::VerboseJson, m_query->sql()));
    for (int i = 0; i < q.paramCount() && i < m_query->paramCount(); ++i)
        q.param(i).value = m_query->param(i).value;
    q.open();
    QString text;
    for (q.first(); !q.eof(); q.next())
        text += q.fields(0).asString() + QLatin1Char('\n');
    const QJsonArray doc = QJsonDocument::fromJson(text.toUtf8()).array();
    const QJsonObject plan = doc.first().toObject().value(QLatin1String("Plan")).toObject();
    PlanScans scans;
    collectScans(plan, scans);

    const QJsonArray output = plan.value(QLatin1String("Output")).toArray();
    const int columns = columnCount();
    bool plain = output.size() >= columns;
    QString common;
    for (int c = 0; c < columns && plain; ++c) {
        QString qualifier;
        if (!splitColumnRef(output[c].toString(), &qualifier))
            plain = false;
        else if (c == 0)
            common = qualifier;
        else if (qualifier != common)
            return kNoOneReference;
    }
    if (plain && !common.isEmpty() && scans.relationOfAlias.value(common) == schema + QLatin1Char('.') + table)
        return QString();
    for (auto it = scans.scansOfRelation.cbegin(); it != scans.scansOfRelation.cend(); ++it)
        if (it.value() > 1)
            return kNoOneReference;
    return QString();
}

void TqxGridModel::ensureTarget() const
{
    if (m_target.loaded || !m_query)
        return;
    TWriteTarget t;
    t.loaded = true;
    const auto &fields = m_query->rows().fields();
    if (fields.isEmpty()) {
        t.reason = QStringLiteral("この結果には列がないため、編集できません。");
        m_target = t;
        return;
    }
    const quint32 table = fields.first().tableOid;
    QSet<int> shown;
    for (const pg::FieldDef &d : fields) {
        if (d.tableOid == 0 || d.tableColumn <= 0 || d.tableOid != table) {
            t.reason = QStringLiteral("この結果は一つの表の列だけから成っていないため（結合、式、集計など）、編集できません。");
            m_target = t;
            return;
        }
        if (shown.contains(d.tableColumn)) {
            t.reason = QStringLiteral("この結果には表の同じ列が2回以上含まれているため（自己結合など）、編集できません。");
            m_target = t;
            return;
        }
        shown.insert(d.tableColumn);
    }
    pg::Connection *conn = m_query->connection();
    QString schemaName, tableName;
    try {
        const ddl::EditableTable def = ddl::loadEditableTable(*conn, table);
        if (!def.found) {
            t.reason = QStringLiteral("元の表が見つからないため、編集できません。");
            m_target = t;
            return;
        }
        // The server's own catalogs (and the views over them) are shown,
        // never written: a row of pg_class or pg_attribute changed here
        // would change what the server knows of its objects.
        if (ddl::isSystemSchema(def.schema)) {
            t.reason = QStringLiteral("この結果はシステムスキーマ %1 の表から成っているため、編集できません。")
                           .arg(ShownName(def.schema));
            m_target = t;
            return;
        }
        schemaName = def.schema;
        tableName = def.name;
        t.schema = schemaName;
        t.table = tableName;
        t.nameCase = qxNameCase();
        const bool plainTable = def.plainTable;

        // Column names, and the columns the server fills itself.
        QHash<int, QString> names;
        QHash<int, QString> serverFilled;
        for (const ddl::EditableColumn &c : def.columns) {
            const int att = c.attnum;
            names.insert(att, c.name);
            if (c.generated)
                serverFilled.insert(att, QStringLiteral("列 %1 は生成列で、値はサーバーが計算するため、編集できません。")
                                             .arg(c.name));
            else if (c.identityAlways)
                serverFilled.insert(att, QStringLiteral("列 %1 は GENERATED ALWAYS の識別列で、値はサーバーが付けるため、編集できません。")
                                             .arg(c.name));
        }
        for (const pg::FieldDef &d : fields) {
            t.columns.append(names.value(d.tableColumn));
            t.columnReason.append(serverFilled.value(d.tableColumn));
            t.serverFilled.append(serverFilled.contains(d.tableColumn));
        }

        // The primary key, when the result holds all its columns.
        QVector<int> keys;
        bool haveAll = !def.primaryKey.isEmpty();
        for (const int att : def.primaryKey) {
            int found = -1;
            for (int c = 0; c < fields.size() && found < 0; ++c)
                if (fields[c].tableColumn == att)
                    found = c;
            if (found < 0)
                haveAll = false;
            keys.append(found);
        }
        if (haveAll)
            t.keyColumns = keys;
        t.pickOneOfEqual = plainTable && shown.size() == names.size();
    } catch (const pg::Error &e) {
        // Not kept: the next attempt asks the server again.
        t.reason = QStringLiteral("編集のための表の情報を読めません: ") + e.message();
        t.loaded = false;
        m_target = t;
        return;
    }
    // Last, as it plans the statement once more: whether the columns come
    // from one reference to the table.
    try {
        t.reason = referenceProblem(conn, schemaName, tableName);
    } catch (const pg::Error &e) {
        t.reason = QStringLiteral("この結果の列がどの表の参照から来たかを確かめられないため、編集できません: ") + e.message();
        // A block the server has aborted, or a lost connection, may be over
        // by the next attempt; any other failure is the statement's own.
        if (e.isInFailedTransaction() || e.isConnectionLost())
            t.loaded = false;
    }
    m_target = t;
}

bool TqxGridModel::CanModify() const
{
    // Nothing is written while the connection is still busy with the rows.
    if (m_readOnly || !m_active || !m_query || m_fetching)
        return false;
    ensureTarget();
    return m_target.reason.isEmpty();
}

QString TqxGridModel::ReadOnlyReason(int col) const
{
    if (!m_active)
        return QString::fromUtf8(qxwords::DatasetClosed);
    if (m_readOnly)
        return QString::fromUtf8(qxwords::ResultReadOnly);
    ensureTarget();
    if (!m_target.reason.isEmpty())
        return m_target.reason;
    return m_target.columnReason.value(col);
}

bool TqxGridModel::CanModifyColumn(int col) const
{
    return col >= 0 && col < columnCount() && CanModify() && m_target.columnReason.value(col).isEmpty();
}

void TqxGridModel::requireModifiable() const
{
    if (!CanModify())
        throw qxui::Error(ReadOnlyReason());
}

// ---- states ----

void TqxGridModel::setState(TDataSetState s)
{
    m_state = s;
    if (s == TDataSetState::dsBrowse || s == TDataSetState::dsInactive)
        m_modified = false;
    if (!m_quiet)
        emit stateChanged();
}

int TqxGridModel::EditRow() const
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return -1;
    return RowOf(m_editId);
}

void TqxGridModel::Edit(int row)
{
    if (m_state != TDataSetState::dsBrowse || row < 0 || row >= m_rowCount)
        return;
    requireModifiable();
    m_editId = RowIdAt(row);
    m_modified = false;
    setState(TDataSetState::dsEdit);
}

int TqxGridModel::Insert(int row)
{
    CheckBrowseMode();
    requireModifiable();
    row = std::clamp(row, 0, m_rowCount);
    if (m_quiet) {
        // The views learn of a block of new rows once, at the end.
        if (m_quietCount > 0 && (row < m_quietFrom || row > m_quietFrom + m_quietCount))
            flushQuiet();
        if (m_quietCount == 0)
            m_quietFrom = row;
        m_editId = m_query->rows().insertRow(row, QVector<pg::Value>(columnCount()));
        ++m_rowCount;
        ++m_quietCount;
        m_posValid = false;
    } else {
        beginInsertRows(QModelIndex(), row, row);
        m_editId = m_query->rows().insertRow(row, QVector<pg::Value>(columnCount()));
        ++m_rowCount;
        m_posValid = false;
        endInsertRows();
    }
    m_assigned = QVector<bool>(columnCount(), false);
    m_modified = false;
    setState(TDataSetState::dsInsert);
    return row;
}

int TqxGridModel::Append()
{
    return Insert(m_rowCount);
}

void TqxGridModel::SetValue(int row, int col, const pg::Value &value)
{
    if (row < 0 || row >= m_rowCount || col < 0 || col >= columnCount())
        return;
    requireModifiable();
    if (!m_target.columnReason.value(col).isEmpty())
        throw qxui::Error(m_target.columnReason.value(col));
    const pg::RowId id = RowIdAt(row);
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && id != m_editId)
        CheckBrowseMode();
    if (m_state == TDataSetState::dsBrowse)
        Edit(row);
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    QVector<pg::Value> vals = m_query->rows().values(id);
    if (m_state == TDataSetState::dsInsert)
        m_assigned[col] = true;
    if (vals[col] == value && m_state != TDataSetState::dsInsert)
        return;
    vals[col] = value;
    m_query->rows().setValues(id, vals);
    m_modified = true;
    if (m_quiet)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit stateChanged();
}

void TqxGridModel::SetEditText(int row, int col, const QString &text)
{
    if (row < 0 || row >= m_rowCount)
        return;
    // Text equal to what the cell shows changes nothing, so opening and
    // leaving an editor keeps NULL apart from the empty text.
    if (text == EditText(row, col))
        return;
    pg::Value v;
    const pg::FieldKind kind = Kind(col);
    if (kind == pg::FieldKind::Blob) {
        QString digits = text.trimmed();
        if (digits.startsWith(QLatin1String("\\x"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        digits.remove(QLatin1Char(' '));
        static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
        if (!hex.match(digits).hasMatch())
            throw qxui::Error(QStringLiteral("'%1' は16進数の値ではありません。").arg(text.left(40)));
        if (!text.isEmpty())
            v = QByteArray("\\x") + digits.toLatin1().toLower();
    } else if (!text.isEmpty() || kind == pg::FieldKind::String) {
        v = text.toUtf8();
    }
    SetValue(row, col, v);
}

bool TqxGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return qxui::guarded([&] { SetEditText(index.row(), index.column(), value.toString()); });
}

void TqxGridModel::Cancel()
{
    if (m_state == TDataSetState::dsEdit) {
        m_query->rows().revertRow(m_editId);
        const int row = RowOf(m_editId);
        setState(TDataSetState::dsBrowse);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    } else if (m_state == TDataSetState::dsInsert) {
        const pg::RowId id = m_editId;
        const int row = RowOf(id);
        setState(TDataSetState::dsBrowse);
        if (row >= 0)
            dropRow(row);
        emit recordRemoved(id);
    }
}

void TqxGridModel::dropRow(int row)
{
    flushQuiet();
    beginRemoveRows(QModelIndex(), row, row);
    m_query->rows().deleteRow(row);
    --m_rowCount;
    m_posValid = false;
    endRemoveRows();
}

void TqxGridModel::CheckBrowseMode()
{
    if (m_state == TDataSetState::dsInsert && !m_modified)
        Cancel();
    else if (m_state == TDataSetState::dsEdit && !m_modified)
        setState(TDataSetState::dsBrowse);
    else if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        Post();
}

void TqxGridModel::requireOneRow(qint64 n) const
{
    const QString undone = m_batch ? QString() : QStringLiteral("この操作は取り消されました。");
    if (n == 0)
        throw qxui::Error(QStringLiteral("サーバーはどの行も変更しませんでした。") + undone);
    if (n != 1)
        throw qxui::Error(plural(QStringLiteral("同じ値の行が %1 行あり、1 行に特定できません。"), n) + undone);
}

QVector<pg::Value> TqxGridModel::runWrite(const ddl::RowStatement &st, bool returning,
                                          const std::function<void()> &untouched)
{
    pg::Connection *conn = m_query->connection();
    pg::Query q(conn);
    q.setSQL(st.sql);
    for (int i = 0; i < st.params.size(); ++i)
        q.paramByName(QStringLiteral("p%1").arg(i + 1)).value = st.params[i];
    auto run = [&] {
        if (returning)
            q.open();
        else
            q.execSQL();
        const qint64 n = q.rowsAffected();
        if (n == 0 && untouched)
            untouched();
        requireOneRow(n);
        return (returning && !q.eof()) ? q.rows().values(q.rows().rowId(0)) : QVector<pg::Value>();
    };
    // Inside a batch the batch's transaction holds the statement: one
    // failure undoes the whole batch, so no savepoint per statement.
    if (m_batch)
        return run();
    // With no block open the statement is its own transaction; inside the
    // user's block it runs under a savepoint, so a failure leaves the block
    // and the user's earlier work as they were.
    conn->startTransaction();
    QVector<pg::Value> back;
    try {
        back = run();
        conn->commit();
    } catch (...) {
        try {
            conn->rollback();
        } catch (const std::exception &) {
            // The first failure (perhaps the lost connection) is the one to show.
        }
        throw;
    }
    return back;
}

namespace {

// The row of an UPDATE was changed by another session since it was read:
// its values as the table holds them now (result order).
class RowChangedElsewhere : public qxui::Error
{
public:
    RowChangedElsewhere(const QString &message, QVector<pg::Value> now)
        : qxui::Error(message), current(std::move(now)) {}
    QVector<pg::Value> current;
};

} // namespace

void TqxGridModel::explainUntouched(const QVector<pg::Value> &oldValues, const QVector<pg::Value> &newValues)
{
    const bool update = !newValues.isEmpty();
    pg::Connection *conn = m_query->connection();
    auto rowsOf = [&](const ddl::RowStatement &st) {
        pg::Query q(conn);
        q.setSQL(st.sql);
        for (int i = 0; i < st.params.size(); ++i)
            q.paramByName(QStringLiteral("p%1").arg(i + 1)).value = st.params[i];
        q.open();
        QVector<QVector<pg::Value>> rows;
        for (qint64 r = 0; r < q.recordCount(); ++r)
            rows.append(q.rows().values(q.rows().rowId(r)));
        return rows;
    };
    const QString undone = m_batch ? QString() : QStringLiteral("この操作は取り消されました。");
    // The record is there as it was read, yet the statement touched nothing:
    // a rule (DO INSTEAD NOTHING) or a trigger on the table kept it.
    if (!rowsOf(ddl::rowStillThereSQL(m_target, oldValues, newValues)).isEmpty())
        throw qxui::Error(QStringLiteral("サーバーはどの行も%1しませんでした。表のルール（DO INSTEAD NOTHING など）"
                                         "またはトリガーが%1を取りやめたため、行は元のままです。")
                              .arg(update ? QStringLiteral("更新") : QString::fromUtf8(qxwords::Delete))
                          + undone);
    if (!m_target.keyColumns.isEmpty()) {
        const QVector<QVector<pg::Value>> now = rowsOf(ddl::rowReadByKeySQL(m_target, oldValues));
        if (now.size() == 1)
            throw RowChangedElsewhere(QStringLiteral("この行は読み込んだ後に他のセッションで変更されています。")
                                          + (update ? QStringLiteral("変更を上書きしないよう、書き込みませんでした。")
                                                    : QStringLiteral("変更を失わないよう、削除しませんでした。")),
                                      now.first());
    }
    throw qxui::Error(QStringLiteral("対象の行が見つかりません。読み込んだ後に他のセッションで変更または削除された可能性があります。")
                      + undone);
}

void TqxGridModel::Post()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    requireModifiable();
    pg::RowStore &store = m_query->rows();
    const pg::RowId id = m_editId;
    const QVector<pg::Value> now = store.values(id);
    QVector<pg::Value> back;
    if (m_state == TDataSetState::dsEdit) {
        const QVector<pg::Value> old = store.originalValues(id);
        const ddl::RowStatement st = ddl::rowUpdateSQL(m_target, old, now);
        if (!st.sql.isEmpty()) {
            try {
                back = runWrite(st, true, [&] { explainUntouched(old, now); });
            } catch (const RowChangedElsewhere &changed) {
                if (m_batch)
                    throw qxui::Error(changed.message());
                offerReload(id, old, changed.current, changed.message());
            }
        }
    } else {
        back = runWrite(ddl::rowInsertSQL(m_target, now, m_assigned), true, {});
    }
    if (back.size() == columnCount())
        store.setValues(id, back);
    store.acceptRow(id);
    const int row = RowOf(id);
    setState(TDataSetState::dsBrowse);
    if (row >= 0 && !m_quiet)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TqxGridModel::offerReload(pg::RowId id, const QVector<pg::Value> &old, const QVector<pg::Value> &current,
                               const QString &message)
{
    // a post keeps the typed values on top of the row reloaded; a delete
    // (the record not in edit) shows the row as it is now
    const bool editing = m_state == TDataSetState::dsEdit && id == m_editId;
    const QMessageBox::StandardButton answer = qxui::Dialogs::message(
        message + QStringLiteral("\n\n他のセッションが書き込んだ今の値を読み込みますか？")
            + (editing ? QStringLiteral("\n入力した値はそのまま残り、もう一度書き込むことができます。") : QString()),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        // The row as it is now becomes the row as read; what the user typed
        // goes on top of it, still to be posted.
        pg::RowStore &store = m_query->rows();
        QVector<pg::Value> typed = store.values(id);
        QVector<pg::Value> merged = current;
        for (int c = 0; c < merged.size() && c < typed.size(); ++c)
            if (typed[c] != old.value(c))
                merged[c] = typed[c];
        store.setValues(id, current);
        store.acceptRow(id);
        if (editing) {
            store.setValues(id, merged);
            m_modified = true;
        }
        const int row = RowOf(id);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit stateChanged();
    }
    // The user has been told; the edit stays open.
    qxui::Abort();
}

void TqxGridModel::Delete(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    const pg::RowId id = RowIdAt(row);
    if ((m_state == TDataSetState::dsInsert || m_state == TDataSetState::dsEdit) && id == m_editId) {
        if (m_state == TDataSetState::dsInsert) {
            Cancel();
            return;
        }
        Cancel();
    } else {
        CheckBrowseMode();
    }
    requireModifiable();
    const QVector<pg::Value> old = m_query->rows().originalValues(id);
    try {
        runWrite(ddl::rowDeleteSQL(m_target, old), false, [&] { explainUntouched(old, {}); });
    } catch (const RowChangedElsewhere &changed) {
        if (m_batch)
            throw qxui::Error(changed.message());
        offerReload(id, old, changed.current, changed.message());
    }
    const int pos = RowOf(id);
    if (pos >= 0)
        dropRow(pos);
    emit recordRemoved(id);
}

void TqxGridModel::BeginBatch()
{
    if (m_batch || !m_query || !m_query->connection())
        return;
    pg::Connection *conn = m_query->connection();
    conn->startTransaction();
    m_batchSavepoints = conn->statementSavepoints();
    conn->setStatementSavepoints(false);
    m_batch = true;
}

void TqxGridModel::EndBatch(bool commit)
{
    if (!m_batch)
        return;
    m_batch = false;
    m_kept.clear();
    m_keptTexts.clear();
    pg::Connection *conn = m_query->connection();
    conn->setStatementSavepoints(m_batchSavepoints);
    if (commit)
        conn->commit();
    else
        conn->rollback();
}

void TqxGridModel::PostLater()
{
    if (m_state != TDataSetState::dsInsert)
        return;
    if (!m_batch) {
        Post();
        return;
    }
    requireModifiable();
    const ddl::RowStatement st = ddl::rowInsertSQL(m_target, m_query->rows().values(m_editId), m_assigned);
    int statement = int(m_keptTexts.indexOf(st.sql));
    if (statement < 0) {
        statement = int(m_keptTexts.size());
        m_keptTexts << st.sql;
    }
    m_kept.append({m_editId, statement, st.params});
    setState(TDataSetState::dsBrowse);
}

void TqxGridModel::PostKept(int *failedRecord)
{
    if (failedRecord)
        *failedRecord = -1;
    if (m_kept.isEmpty())
        return;
    QVector<pg::BatchItem> items;
    items.reserve(m_kept.size());
    for (const KeptInsert &k : std::as_const(m_kept))
        items.append({k.statement, k.params});
    pg::RowStore &store = m_query->rows();
    const int columns = columnCount();
    pg::runBatch(
        m_query->connection(), m_keptTexts, items,
        [&](int i, const pg::BatchOutcome &out) {
            requireOneRow(out.rowsAffected);
            const pg::RowId id = m_kept[i].id;
            if (out.row.size() == columns)
                store.setValues(id, out.row);
            store.acceptRow(id);
            const int row = m_quiet ? -1 : RowOf(id);
            if (row >= 0)
                emit dataChanged(index(row, 0), index(row, columns - 1));
        },
        failedRecord);
    m_kept.clear();
    m_keptTexts.clear();
}

void TqxGridModel::BeginQuietInserts()
{
    m_quiet = true;
}

void TqxGridModel::flushQuiet()
{
    if (m_quietCount == 0)
        return;
    beginInsertRows(QModelIndex(), m_quietFrom, m_quietFrom + m_quietCount - 1);
    m_quietCount = 0;
    endInsertRows();
}

void TqxGridModel::EndQuietInserts()
{
    if (!m_quiet)
        return;
    flushQuiet();
    m_quiet = false;
    emit stateChanged();
}
