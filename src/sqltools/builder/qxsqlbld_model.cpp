#include "sqltools/builder/qxsqlbld_model.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include "core/options/qxsub_optrec.h"
#include "ddl/querybuilder.h"
#include "sqltext/sqlformat.h"
#include "sqltext/sqlquote.h"
#include "core/sql/qxsub_sqllex.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/sql/qxsub_text.h"

namespace {

const QString kAsc = QStringLiteral("昇順");
const QString kDesc = QStringLiteral("降順");
const QString kGroupBy = QStringLiteral("GROUP BY");
const QString kHaving = QStringLiteral("HAVING");
const QString kChecked = QStringLiteral("1");

QString trimWhite(const QString &s)
{
    return ddl::queryTrim(s);
}

ddl::QueryCompare compareOf(TqxSQLBuildConnectType t)
{
    switch (t) {
    case ctEQ: return ddl::QueryCompare::Equal;
    case ctGT: return ddl::QueryCompare::Greater;
    case ctGE: return ddl::QueryCompare::GreaterOrEqual;
    case ctLT: return ddl::QueryCompare::Less;
    case ctLE: return ddl::QueryCompare::LessOrEqual;
    case ctNE: return ddl::QueryCompare::NotEqual;
    }
    return ddl::QueryCompare::Equal;
}

// A box as the statement writer sees it.
ddl::QueryTable queryTable(const TqxBuildTable &t)
{
    ddl::QueryTable q;
    q.schema = t.TableSchema;
    q.name = t.TableName;
    q.alias = t.AliasText;
    return q;
}

// Line breaks to blanks, trimmed: how a condition goes into a grid cell.
QString oneLine(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return trimWhite(s);
}

// The first "." outside double quotes, or -1.
int qualifierDot(const QString &s)
{
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (s.at(i) == QLatin1Char('.') && !quoted)
            return i;
    }
    return -1;
}

// The last "." outside double quotes, or -1.
int lastQualifierDot(const QString &s)
{
    int last = -1;
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (s.at(i) == QLatin1Char('.') && !quoted)
            last = i;
    }
    return last;
}

// One part of a qualified name as AddTable takes it: a part in double
// quotes stands for the name inside them, any other part for itself.
QString namePart(const QString &text)
{
    const QString t = trimWhite(text);
    return t.startsWith(QLatin1Char('"')) ? UnquoteIdent(t) : t;
}

// A name as the server reads it: quoted names as they stand, others folded.
QString nameKey(const QString &text)
{
    return sqltext::nameAsRead(trimWhite(text));
}

// "x AS" -> "x": the parser leaves the optional AS before an alias with the
// item.
QString dropTrailingAs(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("\\s+[Aa][Ss]$"));
    QString t = trimWhite(s);
    t.remove(re);
    return t;
}

// The scanner takes a quoted name after a qualifier for an alias
// ('a."x"' comes as 'a.' and '"x"'); such a pair is one name.
void joinQualified(QString &name, QString &alias)
{
    name = dropTrailingAs(name);
    if (name.endsWith(QLatin1Char('.')) && !alias.isEmpty()) {
        name += trimWhite(alias);
        alias.clear();
    }
}

// A FROM item "name [AS] alias" (the name possibly qualified and quoted, or
// a subquery in parentheses) taken apart with the lexer.
void splitTableItem(const QString &item, QString *name, QString *alias)
{
    const QVector<pg::SqlTok> toks = pg::sqlTokens(item);
    int depth = 0, nameEnd = -1, aliasStart = -1;
    bool expectName = true;   // after a "." the chain goes on
    for (const pg::SqlTok &t : toks) {
        if (t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment
            || t.kind == pg::SqlToken::BlockComment)
            continue;
        if (t.kind == pg::SqlToken::OpenParen) {
            ++depth;
            continue;
        }
        if (t.kind == pg::SqlToken::CloseParen) {
            if (--depth == 0 && nameEnd < 0) {
                nameEnd = t.end();
                expectName = false;
            }
            continue;
        }
        if (depth > 0)
            continue;
        const QString txt = item.mid(t.pos, t.len);
        if (t.kind == pg::SqlToken::Operator && txt == QLatin1String(".") && aliasStart < 0) {
            expectName = true;
            continue;
        }
        if (expectName && aliasStart < 0) {
            nameEnd = t.end();
            expectName = false;
            continue;
        }
        if (txt.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0 && t.kind == pg::SqlToken::Word)
            continue;
        if (aliasStart < 0)
            aliasStart = t.pos;
    }
    if (nameEnd < 0) {
        *name = trimWhite(item);
        alias->clear();
        return;
    }
    *name = trimWhite(item.left(nameEnd));
    *alias = aliasStart < 0 ? QString() : trimWhite(item.mid(aliasStart));
}

bool nameLike(const QString &tok)
{
    if (tok.isEmpty())
        return false;
    const QChar c = tok.at(tok.size() - 1);
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('"')
        || c == QLatin1Char(')') || c.unicode() >= 0x80;
}

// The scanner gives 'a."x"' as 'a.' and '"x"', and '"a"."x"' as '"a"', '.'
// and '"x"': such pieces are one qualified name.
QStringList mergeDotted(const QStringList &tokens)
{
    QStringList out;
    bool glue = false;
    for (const QString &t : tokens) {
        if (!out.isEmpty() && (glue || (t.startsWith(QLatin1Char('.')) && nameLike(out.last())))) {
            out.last() += t;
        } else {
            out << t;
        }
        glue = out.last().endsWith(QLatin1Char('.')) && nameLike(out.last().chopped(1));
    }
    return out;
}

bool isJoinSign(const QString &op, TqxSQLBuildConnectType *type)
{
    static const QList<QPair<QString, TqxSQLBuildConnectType>> signs = {
        {QStringLiteral("="), ctEQ}, {QStringLiteral(">"), ctGT}, {QStringLiteral(">="), ctGE},
        {QStringLiteral("<"), ctLT}, {QStringLiteral("<="), ctLE}, {QStringLiteral("!="), ctNE},
        {QStringLiteral("<>"), ctNE}};
    for (const auto &s : signs) {
        if (s.first == op) {
            if (type)
                *type = s.second;
            return true;
        }
    }
    return false;
}

bool isConditionOperator(const QString &op)
{
    static const QSet<QString> ops = {QStringLiteral("="),    QStringLiteral(">"),
                                      QStringLiteral(">="),   QStringLiteral("<"),
                                      QStringLiteral("<="),   QStringLiteral("!="),
                                      QStringLiteral("<>"),   QStringLiteral("IS"),
                                      QStringLiteral("IN"),   QStringLiteral("LIKE"),
                                      QStringLiteral("BETWEEN")};
    return ops.contains(op.toUpper());
}

bool isCodeTok(const pg::SqlTok &t)
{
    return t.kind != pg::SqlToken::Space && t.kind != pg::SqlToken::LineComment
        && t.kind != pg::SqlToken::BlockComment;
}

// Whether every AND-joined part of an ON condition is a comparison of two
// columns, the only form an outer join line can take.
bool columnComparisonsOnly(const QString &on)
{
    QVector<pg::SqlTok> toks;
    for (const pg::SqlTok &t : pg::sqlTokens(on))
        if (isCodeTok(t))
            toks << t;
    auto text = [&](int i) { return on.mid(toks[i].pos, toks[i].len); };
    auto isName = [&](int i) {
        return i < toks.size() && (toks[i].kind == pg::SqlToken::Word || toks[i].kind == pg::SqlToken::QuotedName)
            && text(i).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0;
    };
    // a name, or names joined by "."
    auto chain = [&](int &i) {
        if (!isName(i))
            return false;
        ++i;
        while (i + 1 < toks.size() && toks[i].kind == pg::SqlToken::Operator && text(i) == QLatin1String(".")
               && isName(i + 1))
            i += 2;
        return true;
    };
    int i = 0;
    for (;;) {
        if (!chain(i) || i >= toks.size() || toks[i].kind != pg::SqlToken::Operator || !isJoinSign(text(i), nullptr))
            return false;
        ++i;
        if (!chain(i))
            return false;
        if (i == toks.size())
            return true;
        if (toks[i].kind != pg::SqlToken::Word || text(i).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0)
            return false;
        ++i;
    }
}

// The position of the ")" that closes the "(" at `open`, or -1.
int closingParen(const QString &text, int open)
{
    int depth = 0;
    for (const pg::SqlTok &t : pg::sqlTokens(text)) {
        if (t.pos < open)
            continue;
        if (t.kind == pg::SqlToken::OpenParen)
            ++depth;
        else if (t.kind == pg::SqlToken::CloseParen && --depth == 0)
            return t.pos;
    }
    return -1;
}

// An expression as the grid's lookups compare it: its words (key words
// and unquoted names) folded as the server folds them, everything else
// (quoted names, literals) as written, so "A" and "a" stay two columns.
QString foldKey(const QString &s)
{
    QString out;
    out.reserve(s.size());
    int copied = 0;
    for (const pg::SqlTok &t : pg::sqlTokens(s)) {
        if (t.kind != pg::SqlToken::Word)
            continue;
        out += s.mid(copied, t.pos - copied) + sqltext::nameAsRead(s.mid(t.pos, t.len));
        copied = t.end();
    }
    return out + s.mid(copied);
}

} // namespace

// The places Place tries, in its order: row 0 from the start rectangle's
// left, later rows from 16, each place 150 further right while its left
// edge stays within the surface's width, the rows 176 apart. A place is
// taken when a box intersects it; the first free one is the answer.
struct TqxPlaceGrid {
    QRect start;
    int surfaceWidth = 0;
    qint64 firstRow = 1;   // places in row 0
    qint64 perRow = 1;     // places in each later row
    std::vector<char> taken;
    size_t cursor = 0;

    static constexpr int StepX = 150;
    static constexpr int StepY = 176;
    static constexpr int RowLeft = 16;

    TqxPlaceGrid(const QRect &r, int width) : start(r), surfaceWidth(width)
    {
        firstRow = width >= r.left() ? 1 + (qint64(width) - r.left()) / StepX : 1;
        perRow = width >= RowLeft ? 1 + (qint64(width) - RowLeft) / StepX : 1;
    }

    static qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    QRect place(size_t index) const
    {
        const qint64 i = qint64(index);
        if (i < firstRow)
            return QRect(int(start.left() + i * StepX), start.top(), start.width(), start.height());
        const qint64 row = 1 + (i - firstRow) / perRow, col = (i - firstRow) % perRow;
        return QRect(int(RowLeft + col * StepX), int(start.top() + row * StepY), start.width(), start.height());
    }

    void mark(qint64 index)
    {
        if (size_t(index) >= taken.size())
            taken.resize(size_t(index) + 1, 0);
        taken[size_t(index)] = 1;
    }

    // Marks the places the box intersects. False when the box reaches so far
    // down that a grid of it would be unreasonably large.
    bool occupy(const QRect &box)
    {
        if (box.isNull())
            return true;   // intersects nothing
        const qint64 l = std::min(box.left(), box.right()), r = std::max(box.left(), box.right());
        const qint64 t = std::min(box.top(), box.bottom()), b = std::max(box.top(), box.bottom());
        const qint64 w = start.width(), h = start.height();
        const qint64 row0 = std::max<qint64>(0, floorDiv(t - h + 1 - start.top(), StepY) - 1);
        const qint64 row1 = floorDiv(b - start.top(), StepY) + 1;
        if (row1 < 0)
            return true;
        if (row1 > 4000000 / std::max<qint64>(perRow, 1))
            return false;
        for (qint64 row = row0; row <= row1; ++row) {
            const qint64 base = row == 0 ? start.left() : RowLeft;
            const qint64 count = row == 0 ? firstRow : perRow;
            const qint64 col0 = std::max<qint64>(0, floorDiv(l - w + 1 - base, StepX) - 1);
            const qint64 col1 = std::min<qint64>(count - 1, floorDiv(r - base, StepX) + 1);
            const qint64 first = row == 0 ? 0 : firstRow + (row - 1) * perRow;
            for (qint64 col = col0; col <= col1; ++col)
                if (place(size_t(first + col)).intersects(box))
                    mark(first + col);
        }
        return true;
    }

    QRect next()
    {
        while (cursor < taken.size() && taken[cursor])
            ++cursor;
        return place(cursor);
    }
};

QString QxBuilderParseErrorText()
{
    return QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。");
}

// ---------------------------------------------------------------------------

TqxSQLBuildModel::TqxSQLBuildModel()
{
    Rows.append(EmptyRow());
}

TqxSQLBuildModel::~TqxSQLBuildModel() = default;

const QStringList &TqxSQLBuildModel::PickSortType()
{
    static const QStringList l = {QString(), kAsc, kDesc};
    return l;
}

const QStringList &TqxSQLBuildModel::PickGroupType()
{
    static const QStringList l = {QString(),
                                  kGroupBy,
                                  kHaving,
                                  QStringLiteral("AVG"),
                                  QStringLiteral("COUNT"),
                                  QStringLiteral("MAX"),
                                  QStringLiteral("MIN"),
                                  QStringLiteral("STDDEV"),
                                  QStringLiteral("STDDEV_POP"),
                                  QStringLiteral("STDDEV_SAMP"),
                                  QStringLiteral("SUM"),
                                  QStringLiteral("VAR_POP"),
                                  QStringLiteral("VAR_SAMP"),
                                  QStringLiteral("VARIANCE")};
    return l;
}

QString TqxSQLBuildModel::ConnectSign(TqxSQLBuildConnectType t)
{
    return ddl::queryCompareSign(compareOf(t));
}

TqxBuildRow TqxSQLBuildModel::EmptyRow()
{
    TqxBuildRow r;
    for (int i = 0; i < gcCount; ++i)
        r.append(QString());
    return r;
}

void TqxSQLBuildModel::ClearRows()
{
    Rows.clear();
    Rows.append(EmptyRow());
}

void TqxSQLBuildModel::Clear()
{
    FConnects.clear();
    FTables.clear();
}

int TqxSQLBuildModel::IndexOf(const TqxBuildTable *table) const
{
    for (size_t i = 0; i < FTables.size(); ++i)
        if (FTables[i].get() == table)
            return int(i);
    return -1;
}

QString TqxSQLBuildModel::NextAlias() const
{
    QString cand = QStringLiteral("a");
    // A box is known by its alias box, or by its table name without one.
    auto used = [&](const QString &a) {
        for (const auto &t : FTables) {
            const QString own = trimWhite(t->AliasText);
            if ((own.isEmpty() ? Alias(t.get()) : own) == a)
                return true;
        }
        return false;
    };
    while (used(cand)) {
        if (cand.endsWith(QLatin1Char('z'))) {
            cand[cand.size() - 1] = QLatin1Char('a');
            cand += QLatin1Char('a');
        } else {
            cand[cand.size() - 1] = QChar(cand.at(cand.size() - 1).unicode() + 1);
        }
    }
    return cand;
}

TqxSQLBuildModel::PlacingBatch::PlacingBatch(TqxSQLBuildModel &model) : m_model(model)
{
    m_model.FBatch = true;
}

TqxSQLBuildModel::PlacingBatch::~PlacingBatch()
{
    m_model.FBatch = false;
    m_model.FPlacing.reset();
}

QRect TqxSQLBuildModel::Place(QRect rect, const TqxBuildTable *except) const
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        // an empty rectangle intersects nothing: it stays where it is
        return rect;
    }
    // Within a batch the grid of the boxes placed so far is kept: every
    // place before its cursor is taken and stays taken.
    if (FBatch && !except && FPlacing && FPlacing->start == rect && FPlacing->surfaceWidth == SurfaceWidth)
        return FPlacing->next();
    auto grid = std::make_unique<TqxPlaceGrid>(rect, SurfaceWidth);
    for (const auto &t : FTables) {
        if (t.get() == except)
            continue;
        if (!grid->occupy(t->Rect)) {
            // a box far below: try the places one by one
            for (;;) {
                bool hit = false;
                for (const auto &o : FTables)
                    if (o.get() != except && o->Rect.intersects(rect)) {
                        hit = true;
                        break;
                    }
                if (!hit)
                    return rect;
                rect.moveLeft(rect.left() + 150);
                if (SurfaceWidth < rect.left())
                    rect.moveTo(16, rect.top() + 176);
            }
        }
    }
    const QRect found = grid->next();
    if (FBatch && !except)
        FPlacing = std::move(grid);
    return found;
}

QString TqxSQLBuildModel::TableText(const QString &schema, const QString &table)
{
    // Always in double quotes: the names come from the catalog.
    auto quoted = [](const QString &part) { return sqltext::quoteCatalogIdent(part, sqltext::NameCase::Quoted); };
    return schema.isEmpty() ? quoted(table) : quoted(schema) + QLatin1Char('.') + quoted(table);
}

TqxBuildTable *TqxSQLBuildModel::AddTable(const QString &name)
{
    return AddTable(name, SelectKind() ? NextAlias() : QString());
}

TqxBuildTable *TqxSQLBuildModel::AddTable(const QString &name0, const QString &alias)
{
    if (!TakesTable())
        return nullptr;
    auto box = std::make_unique<TqxBuildTable>();
    TqxBuildTable *t = box.get();
    t->AliasText = alias;
    t->Rect = Place(QRect(16, 16, 120, BoxHeight));
    if (FPlacing)
        FPlacing->occupy(t->Rect);
    FTables.push_back(std::move(box));
    if (!Catalog)
        return t;
    const QString name = trimWhite(name0);
    if (name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')'))) {
        t->TableName = name;
        if (SelectKind()) {
            t->Items.append(QStringLiteral("*"));
            t->PrimaryKey.append(false);
        }
        Catalog->LoadSubquery(*t, name.mid(1, name.size() - 2));
        return t;
    }
    const int dot = qualifierDot(name);
    if (dot >= 0) {
        t->TableSchema = namePart(name.left(dot));
        t->TableName = namePart(name.mid(dot + 1));
    } else if (name.startsWith(QLatin1Char('"'))) {
        t->TableSchema = Catalog->DefaultSchema();
        t->TableName = namePart(name);
    } else {
        t->TableSchema = Catalog->DefaultSchema();
        t->TableName = name;
    }
    if (SelectKind()) {
        t->Items.append(QStringLiteral("*"));
        t->PrimaryKey.append(false);
    }
    Catalog->LoadTable(*t);
    return t;
}

void TqxSQLBuildModel::RemoveTable(TqxBuildTable *table)
{
    const int idx = IndexOf(table);
    if (idx < 0)
        return;
    for (int i = int(FConnects.size()) - 1; i >= 0; --i) {
        if (FConnects[size_t(i)]->FromTable == table || FConnects[size_t(i)]->ToTable == table)
            FConnects.erase(FConnects.begin() + i);
    }
    const QString prefix = Alias(table) + QLatin1Char('.');
    const bool select = SelectKind();
    for (int r = Rows.size() - 1; r >= 0; --r) {
        if (select) {
            if (trimWhite(Rows[r][gcExpr]).startsWith(prefix))
                Rows.remove(r);
        } else if (r < Rows.size() - 1) {
            Rows.remove(r);
        }
    }
    if (Rows.isEmpty() || !Rows.last().join(QString()).isEmpty())
        Rows.append(EmptyRow());
    FTables.erase(FTables.begin() + idx);
}

TqxBuildConnect *TqxSQLBuildModel::AddConnect(TqxBuildTable *from, TqxBuildTable *to,
                                              const QString &fromColumn, const QString &toColumn)
{
    auto c = std::make_unique<TqxBuildConnect>();
    c->FromTable = from;
    c->ToTable = to;
    c->FromColumn = fromColumn;
    c->ToColumn = toColumn;
    FConnects.push_back(std::move(c));
    return FConnects.back().get();
}

void TqxSQLBuildModel::RemoveConnect(TqxBuildConnect *connect)
{
    for (size_t i = 0; i < FConnects.size(); ++i) {
        if (FConnects[i].get() == connect) {
            FConnects.erase(FConnects.begin() + long(i));
            return;
        }
    }
}

ddl::QueryKind TqxSQLBuildModel::StatementKind() const
{
    switch (SQLType) {
    case sqltNone: return ddl::QueryKind::None;
    case sqltSelect: return ddl::QueryKind::Select;
    case sqltInsert: return ddl::QueryKind::Insert;
    case sqltUpdate: return ddl::QueryKind::Update;
    case sqltDelete: return ddl::QueryKind::Delete;
    case sqltCreateView: return ddl::QueryKind::CreateView;
    }
    return ddl::QueryKind::None;
}

QString TqxSQLBuildModel::DefaultSchema() const
{
    return Catalog ? Catalog->DefaultSchema() : QString();
}

QString TqxSQLBuildModel::Alias(const TqxBuildTable *t) const
{
    return ddl::queryTableAlias(queryTable(*t), qxNameCase());
}

QString TqxSQLBuildModel::GetSchema(const TqxBuildTable *t) const
{
    return ddl::querySchemaPrefix(queryTable(*t), DefaultSchema(), qxNameCase());
}

QString TqxSQLBuildModel::GetRefName(const TqxBuildTable *t) const
{
    return ddl::queryQualifier(queryTable(*t), StatementKind(), qxNameCase());
}

QString TqxSQLBuildModel::FromEntry(const TqxBuildTable *t) const
{
    return ddl::queryFromEntry(queryTable(*t), DefaultSchema(), qxNameCase());
}

QString TqxSQLBuildModel::ColumnText(const TqxBuildTable *t, const QString &column) const
{
    return ddl::queryColumnRef(queryTable(*t), StatementKind(), column, qxNameCase());
}

void TqxSQLBuildModel::AddColumnRows(const TqxBuildTable *t, const QStringList &columns)
{
    for (const QString &c : columns) {
        TqxBuildRow &r = Rows.last();
        r[gcExpr] = ColumnText(t, c);
        r[gcAlias].clear();
        r[gcShow] = SelectKind() ? kChecked : QString();
        r[gcSortNo].clear();
        r[gcCond].clear();
        Rows.append(EmptyRow());
    }
}

void TqxSQLBuildModel::RenameAlias(const QString &oldAlias, const QString &newAlias)
{
    if (oldAlias.isEmpty() || oldAlias == newAlias)
        return;
    // Every qualifier that names the box as the server reads it (a name
    // before a "." that follows none): "A". is another box than a.
    const QString oldName = nameKey(oldAlias);
    auto renamed = [&](const QString &text) {
        QVector<pg::SqlTok> toks;
        for (const pg::SqlTok &t : pg::sqlTokens(text))
            if (isCodeTok(t))
                toks << t;
        auto isDot = [&](int i) {
            return i >= 0 && i < toks.size() && toks[i].kind == pg::SqlToken::Operator
                && text.mid(toks[i].pos, toks[i].len) == QLatin1String(".");
        };
        QString out;
        int copied = 0;
        for (int i = 0; i < toks.size(); ++i) {
            const pg::SqlTok &t = toks[i];
            if ((t.kind != pg::SqlToken::Word && t.kind != pg::SqlToken::QuotedName) || !isDot(i + 1) || isDot(i - 1)
                || nameKey(text.mid(t.pos, t.len)) != oldName)
                continue;
            out += text.mid(copied, t.pos - copied) + newAlias;
            copied = t.end();
        }
        return out + text.mid(copied);
    };
    for (TqxBuildRow &r : Rows) {
        r[gcExpr] = renamed(r[gcExpr]);
        r[gcCond] = renamed(r[gcCond]);
    }
}

// ---------------------------------------------------------------------------
// Design to text

QString TqxSQLBuildModel::DesignToSQL()
{
    ddl::QueryDesign design;
    design.kind = StatementKind();
    design.viewName = ViewName;
    design.defaultSchema = DefaultSchema();
    design.nameCase = qxNameCase();
    for (const auto &t : FTables)
        design.tables << queryTable(*t);
    for (const auto &c : FConnects) {
        ddl::QueryJoinLine line;
        line.from = IndexOf(c->FromTable);
        line.to = IndexOf(c->ToTable);
        line.fromColumn = c->FromColumn;
        line.toColumn = c->ToColumn;
        line.compare = compareOf(c->ConnectType);
        line.join = c->JoinType == jtLeftOuter    ? ddl::QueryJoin::LeftOuter
                  : c->JoinType == jtRightOuter ? ddl::QueryJoin::RightOuter
                                                : ddl::QueryJoin::Inner;
        design.joins << line;
    }

    if (SelectKind()) {
        // The sort keys in the order of their numbers (rows without one
        // last), renumbered 1, 2, ... in the grid.
        struct Entry { QString key; int row; };
        std::vector<Entry> entries;
        for (int i = 0; i < Rows.size(); ++i) {
            TqxBuildRow &r = Rows[i];
            if ((r[gcExpr].isEmpty() && r[gcAlias].isEmpty())
                || (r[gcSortNo].isEmpty() && r[gcSort].isEmpty()))
                continue;
            QString digits;
            for (QChar c : trimWhite(r[gcSortNo]))
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    digits += c;
            if (!digits.isEmpty() || !r[gcSort].isEmpty()) {
                // Keys compare as text: more than five digits sort by their text.
                const QString key = digits.isEmpty()
                    ? QStringLiteral("99999")
                    : QString::number(digits.toULongLong()).rightJustified(5, QLatin1Char('0'));
                entries.push_back({key, i});
            }
            r[gcSortNo].clear();
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.key < b.key; });
        int n = 0;
        for (const Entry &e : entries) {
            TqxBuildRow &r = Rows[e.row];
            if (r[gcSort].isEmpty())
                r[gcSort] = kAsc;
            r[gcSortNo] = QString::number(++n);
            design.orderBy << e.row;
        }
    }

    for (const TqxBuildRow &r : qAsConst(Rows)) {
        ddl::QueryColumn col;
        col.expression = r[gcExpr];
        col.alias = r[gcAlias];
        col.shown = r[gcShow] == kChecked;
        const QString &g = r[gcGroup];
        if (g == kGroupBy)
            col.grouping = ddl::QueryGrouping::GroupBy;
        else if (g == kHaving)
            col.grouping = ddl::QueryGrouping::Having;
        else
            col.aggregate = g;
        col.condition = r[gcCond];
        col.descending = r[gcSort] == kDesc;
        design.columns << col;
    }

    return FormatSQL(ddl::querySQL(design));
}

// ---------------------------------------------------------------------------
// Text to design

namespace {

struct JoinItem {
    int kind = 0;        // 0 comma or inner, 1 left, 2 right
    QString table;       // the FROM item (name [alias] or subquery [alias])
    QString on;          // the ON condition, empty after a comma
};

bool isNameTok(const pg::SqlTok &t)
{
    return t.kind == pg::SqlToken::Word || t.kind == pg::SqlToken::QuotedName;
}

// How the statement refers to a FROM item: its alias, or the last part of
// its name.
QString itemRef(const QString &item)
{
    const QVector<pg::SqlTok> toks = pg::sqlTokens(item);
    QStringList names;
    bool afterDot = false;
    int depth = 0;
    for (const pg::SqlTok &t : toks) {
        const QString txt = item.mid(t.pos, t.len);
        if (t.kind == pg::SqlToken::OpenParen) {
            ++depth;
            continue;
        }
        if (t.kind == pg::SqlToken::CloseParen) {
            --depth;
            continue;
        }
        if (depth > 0 || t.kind == pg::SqlToken::Space)
            continue;
        if (t.kind == pg::SqlToken::Operator && txt == QLatin1String(".")) {
            afterDot = true;
            continue;
        }
        if (isNameTok(t)) {
            if (afterDot && !names.isEmpty())
                names.last() = txt;
            else if (txt.compare(QLatin1String("AS"), Qt::CaseInsensitive) != 0)
                names << txt;
            afterDot = false;
        }
    }
    return names.isEmpty() ? QString() : nameKey(names.last());
}

// Puts "(+)" after every column of the condition whose qualifier is one of
// `optional`.
QString markOptional(const QString &cond, const QSet<QString> &optional)
{
    const QVector<pg::SqlTok> toks = pg::sqlTokens(cond);
    QString out;
    int copied = 0;
    for (int i = 0; i < toks.size(); ++i) {
        if (!isNameTok(toks[i]))
            continue;
        // a dotted chain: name . name [. name]
        QStringList parts{cond.mid(toks[i].pos, toks[i].len)};
        int j = i;
        while (j + 2 < toks.size() && toks[j + 1].kind == pg::SqlToken::Operator
               && cond.mid(toks[j + 1].pos, toks[j + 1].len) == QLatin1String(".")
               && isNameTok(toks[j + 2])) {
            parts << cond.mid(toks[j + 2].pos, toks[j + 2].len);
            j += 2;
        }
        if (parts.size() >= 2 && optional.contains(nameKey(parts.at(parts.size() - 2)))) {
            const int end = toks[j].end();
            out += cond.mid(copied, end - copied) + QStringLiteral("(+)");
            copied = end;
        }
        i = j;
    }
    return out + cond.mid(copied);
}

} // namespace

QString QxRewriteJoins(const QString &sql, const QString &errorText)
{
    const QVector<pg::SqlTok> toks = pg::sqlTokens(sql);
    auto word = [&](int i) {
        return toks[i].kind == pg::SqlToken::Word ? sql.mid(toks[i].pos, toks[i].len).toUpper()
                                                  : QString();
    };
    // The top-level FROM of a SELECT and where its list ends.
    int depth = 0, from = -1, end = toks.size(), whereTok = -1;
    bool firstWord = true;
    for (int i = 0; i < toks.size(); ++i) {
        const pg::SqlTok &t = toks[i];
        if (t.kind == pg::SqlToken::OpenParen)
            ++depth;
        else if (t.kind == pg::SqlToken::CloseParen)
            --depth;
        if (depth != 0)
            continue;
        const QString w = word(i);
        if (firstWord && !w.isEmpty()) {
            firstWord = false;
            if (w != QLatin1String("SELECT") && w != QLatin1String("CREATE"))
                return sql;
        }
        if (from < 0) {
            if (w == QLatin1String("FROM"))
                from = i;
            continue;
        }
        static const QSet<QString> enders = {
            QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
            QStringLiteral("ORDER"),  QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),
            QStringLiteral("FETCH"),  QStringLiteral("FOR"),       QStringLiteral("UNION"),
            QStringLiteral("WINDOW"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT")};
        if (t.kind == pg::SqlToken::Semicolon || enders.contains(w)) {
            end = i;
            if (w == QLatin1String("WHERE"))
                whereTok = i;
            break;
        }
    }
    if (from < 0)
        return sql;

    // The FROM list as items joined by commas and JOIN clauses.
    std::vector<JoinItem> items(1);
    bool sawJoin = false, inOn = false;
    int pieceStart = toks[from].end();
    QStringList joinWords;
    auto closePiece = [&](int at) {
        const QString piece = trimWhite(sql.mid(pieceStart, at - pieceStart));
        if (inOn)
            items.back().on = piece;
        else if (!piece.isEmpty())
            items.back().table = piece;
    };
    depth = 0;
    for (int i = from + 1; i < end; ++i) {
        const pg::SqlTok &t = toks[i];
        if (t.kind == pg::SqlToken::OpenParen)
            ++depth;
        else if (t.kind == pg::SqlToken::CloseParen)
            --depth;
        if (depth != 0)
            continue;
        const QString w = word(i);
        static const QSet<QString> joinParts = {
            QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),   QStringLiteral("FULL"),
            QStringLiteral("INNER"), QStringLiteral("OUTER"),   QStringLiteral("CROSS"),
            QStringLiteral("NATURAL"), QStringLiteral("JOIN")};
        if (joinParts.contains(w)) {
            if (joinWords.isEmpty())
                closePiece(t.pos);
            joinWords << w;
            if (w == QLatin1String("JOIN")) {
                if (joinWords.contains(QLatin1String("FULL"))
                    || joinWords.contains(QLatin1String("NATURAL")))
                    throw ESQLParseError(errorText);
                JoinItem next;
                next.kind = joinWords.contains(QLatin1String("LEFT"))    ? 1
                    : joinWords.contains(QLatin1String("RIGHT"))         ? 2
                                                                         : 0;
                items.push_back(next);
                joinWords.clear();
                inOn = false;
                sawJoin = true;
                pieceStart = t.end();
            }
            continue;
        }
        if (w == QLatin1String("USING"))
            throw ESQLParseError(errorText);
        if (w == QLatin1String("ON") && !inOn) {
            closePiece(t.pos);
            inOn = true;
            pieceStart = t.end();
            continue;
        }
        if (t.kind == pg::SqlToken::Operator && sql.mid(t.pos, t.len) == QLatin1String(",")) {
            closePiece(t.pos);
            items.push_back(JoinItem());
            inOn = false;
            pieceStart = t.end();
        }
    }
    const int listEnd = end < toks.size() ? toks[end].pos : sql.size();
    closePiece(listEnd);
    if (!sawJoin)
        return sql;

    QStringList tables, conds;
    QSet<QString> before;
    for (const JoinItem &it : items) {
        const QString ref = itemRef(it.table);
        if (!it.on.isEmpty()) {
            // An outer join keeps its meaning in the WHERE clause only as
            // join lines: anything else in its ON (a filter, an OR) would
            // become a filter of the whole result.
            if (it.kind != 0 && !columnComparisonsOnly(it.on))
                throw ESQLParseError(errorText);
            QSet<QString> optional;
            if (it.kind == 1)
                optional.insert(ref);
            else if (it.kind == 2)
                optional = before;
            // each ON stays one condition of the AND list
            const QString on = optional.isEmpty() ? it.on : markOptional(it.on, optional);
            conds << (ddl::queryHasTopLevelOr(on) ? QLatin1Char('(') + on + QLatin1Char(')') : on);
        }
        tables << it.table;
        before.insert(ref);
    }
    QString out = sql.left(toks[from].end()) + QLatin1Char(' ') + tables.join(QStringLiteral(", "));
    if (conds.isEmpty())
        return out + QLatin1Char(' ') + sql.mid(listEnd);
    if (whereTok >= 0) {
        // The statement's own WHERE follows the ON conditions as one more
        // condition: in parentheses when its OR would otherwise take the
        // ON conditions into one of its branches.
        static const QSet<QString> afterWhere = {
            QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("ORDER"),     QStringLiteral("LIMIT"),
            QStringLiteral("OFFSET"), QStringLiteral("FETCH"), QStringLiteral("FOR"),       QStringLiteral("UNION"),
            QStringLiteral("WINDOW"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT")};
        int whereEnd = toks.size();
        for (int i = whereTok + 1, d = 0; i < toks.size(); ++i) {
            if (toks[i].kind == pg::SqlToken::OpenParen)
                ++d;
            else if (toks[i].kind == pg::SqlToken::CloseParen)
                --d;
            else if (d == 0 && (toks[i].kind == pg::SqlToken::Semicolon || afterWhere.contains(word(i)))) {
                whereEnd = i;
                break;
            }
        }
        const int whereStart = toks[whereTok].end();
        const int whereStop = whereEnd < toks.size() ? toks[whereEnd].pos : sql.size();
        QString own = sql.mid(whereStart, whereStop - whereStart);
        if (ddl::queryHasTopLevelOr(own))
            own = QLatin1Char('(') + own + QStringLiteral("\n)");
        return out + QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND ")) + QStringLiteral(" AND ") + own
            + sql.mid(whereStop);
    }
    return out + QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND ")) + QLatin1Char(' ')
        + sql.mid(listEnd);
}

void TqxSQLBuildModel::SQLToDesign(const QString &text, const QString &errorText)
{
    Clear();
    ClearRows();
    // (the editor's line ends; a CR inside a literal is the literal's)
    QStringList lines = SqlTextLines(text);
    StripSQLComment(lines, true);
    if (lines.isEmpty() || trimWhite(lines.join(QLatin1Char('\n'))).isEmpty())
        return;

    TqxParseList columns, tables, orderBy;
    QStringList where, groupBy, having;
    ViewName.clear();
    const QString sql = QxRewriteJoins(lines.join(QLatin1Char('\n')), errorText);
    const TqxSQLType kind =
        ParseSQL(sql, &columns, &tables, &orderBy, &where, &groupBy, &having, errorText, &ViewName);
    if (kind == sqltNone)
        throw ESQLParseError(errorText);
    // The design of an INSERT, UPDATE or DELETE holds its one table: the
    // others of "UPDATE ... FROM u" or "DELETE ... USING u" would be left
    // out of the text written back, and a condition on them with it.
    if (OneTable(kind)
        && (tables.Count() > 1 || (kind == sqltDelete && pg::sqlHasTopLevel(sql, {QStringLiteral("USING")}))))
        throw ESQLParseError(errorText);
    SQLType = kind;
    if (!ViewName.isEmpty())
        ViewName = UnquoteIdent(trimWhite(ViewName));
    const bool select = SelectKind();

    // Tables. The boxes of one text are placed in one pass over a grid of
    // the places taken, so a long FROM list costs no more per box than a
    // short one.
    {
        const PlacingBatch batch(*this);
        for (int i = 0; i < tables.Count(); ++i) {
            // The first look comes before the first box reads its columns:
            // an Esc already waiting stops the layout here, not inside a
            // column read that may end before it is seen.
            if (Checkpoint && (i & 15) == 0)
                Checkpoint(i, tables.Count());
            QString name, alias;
            splitTableItem(tables.GetObjectName(i) + QLatin1Char(' ') + tables.GetAlias(i), &name, &alias);
            // Names as the server reads them: unquoted ones fold to lower case.
            if (!name.startsWith(QLatin1Char('('))) {
                const int dot = qualifierDot(name);
                name = dot < 0 ? TableText(QString(), nameKey(name))
                               : TableText(nameKey(name.left(dot)), nameKey(name.mid(dot + 1)));
            }
            AddTable(name, nameKey(alias));
        }
    }

    // The select list (or the target columns with their values).
    Rows.clear();
    for (int i = 0; i < columns.Count(); ++i) {
        TqxBuildRow r = EmptyRow();
        QString expr = columns.GetObjectName(i), alias = columns.GetAlias(i);
        if (select)
            joinQualified(expr, alias);
        r[gcAlias] = alias;
        r[gcShow] = select ? kChecked : QString();
        for (const QString &g : PickGroupType()) {
            if (g == kGroupBy || g == kHaving)
                continue;
            // only where the parenthesis after the name closes at the end:
            // "(a + b) * (c)" is no call and keeps its parentheses
            if (expr.toUpper().startsWith(g + QLatin1Char('(')) && expr.endsWith(QLatin1Char(')'))
                && closingParen(expr, int(g.size())) == expr.size() - 1) {
                expr = trimWhite(expr.mid(g.size() + 1, expr.size() - g.size() - 2));
                r[gcGroup] = g;
                break;
            }
        }
        r[gcExpr] = expr;
        Rows.append(r);
    }
    Rows.append(EmptyRow());

    // Rows are found by alias, else by expression (without regard to case;
    // the first such row): through maps of the data rows, kept as rows come.
    QHash<QString, int> byAlias, byExpr;
    auto noteRow = [&](int i) {
        byAlias.insert(foldKey(Rows[i][gcAlias]), std::min(byAlias.value(foldKey(Rows[i][gcAlias]), i), i));
        byExpr.insert(foldKey(Rows[i][gcExpr]), std::min(byExpr.value(foldKey(Rows[i][gcExpr]), i), i));
    };
    for (int i = 0; i < Rows.size() - 1; ++i)
        noteRow(i);
    auto findRow = [&](const QString &key) {
        const QString k = foldKey(key);
        const int a = byAlias.value(k, -1);
        return a >= 0 ? a : byExpr.value(k, -1);
    };
    // The trailing row becomes a data row once filled; `done` registers it.
    auto trailing = [&]() -> TqxBuildRow & {
        Rows.append(EmptyRow());
        return Rows[Rows.size() - 2];
    };
    auto done = [&] { noteRow(Rows.size() - 2); };

    for (const QString &g : qAsConst(groupBy)) {
        const int found = byExpr.value(foldKey(g), -1);
        if (found >= 0) {
            Rows[found][gcGroup] = kGroupBy;
        } else {
            TqxBuildRow &r = trailing();
            r[gcExpr] = g;
            r[gcGroup] = kGroupBy;
            done();
        }
    }

    // A condition that forms no join line goes to the grid.
    auto placeCondition = [&](QString left, QString op, QString right, const QString &group) {
        if (!isConditionOperator(op)) {
            left = trimWhite(left + QLatin1Char(' ') + op + QLatin1Char(' ') + right);
            op.clear();
            right.clear();
        }
        const QString cond = oneLine(op + QLatin1Char(' ') + right);
        // a bare expression has no condition to give a row: it keeps a row of
        // its own, or it would be lost
        const int row = cond.isEmpty() ? -1 : findRow(left);
        if (row >= 0 && Rows[row][gcCond].isEmpty()
            && (group.isEmpty() || Rows[row][gcGroup].isEmpty() || Rows[row][gcGroup] == kGroupBy)) {
            if (!group.isEmpty() && Rows[row][gcGroup].isEmpty())
                Rows[row][gcGroup] = group;
            Rows[row][gcCond] = cond;
            return;
        }
        TqxBuildRow &r = trailing();
        if (!left.isEmpty() && !op.isEmpty() && !right.isEmpty()) {
            r[gcExpr] = oneLine(left);
            r[gcCond] = cond;
        } else {
            r[gcCond] = oneLine(left + QLatin1Char(' ') + op + QLatin1Char(' ') + right);
        }
        r[gcGroup] = group;
        done();
    };
    // A clause with an OR outside parentheses is one condition: split at its
    // ANDs, the parts would lose the precedence that AND has over OR.
    auto placeWhole = [&](const QStringList &toks, const QString &group) {
        TqxBuildRow &r = trailing();
        r[gcCond] = oneLine(toks.join(QLatin1Char(' ')));
        r[gcGroup] = group;
        done();
    };
    auto orIn = [](const QStringList &toks) {
        for (const QString &t : toks)
            if (t.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };

    // The boxes by alias (the name it stands for, last box first) for the
    // join lines. A side names its box and column as the server reads
    // them: unquoted names folded to lower case, quoted ones exact; "A"
    // and a are two columns.
    QHash<QString, QVector<TqxBuildTable *>> boxesByAlias;
    for (int i = int(FTables.size()) - 1; i >= 0; --i)
        boxesByAlias[UnquoteIdent(Alias(FTables[size_t(i)].get()))] << FTables[size_t(i)].get();
    auto findBox = [&](const QString &side, QString *column) -> TqxBuildTable * {
        const int dot = lastQualifierDot(side);
        QString qualifier;
        if (dot < 0) {
            *column = nameKey(side);
        } else {
            QString q = trimWhite(side.left(dot));
            const int qd = lastQualifierDot(q);
            if (qd >= 0)
                q = trimWhite(q.mid(qd + 1));
            qualifier = nameKey(q);
            *column = nameKey(side.mid(dot + 1));
        }
        auto hasColumn = [&](TqxBuildTable *t) {
            for (const QString &item : qAsConst(t->Items))
                if (item != QLatin1String("*") && item == *column)
                    return true;
            return false;
        };
        if (!qualifier.isEmpty()) {
            const auto it = boxesByAlias.constFind(qualifier);
            if (it != boxesByAlias.constEnd())
                for (TqxBuildTable *t : it.value())
                    if (hasColumn(t))
                        return t;
            return nullptr;
        }
        for (int i = int(FTables.size()) - 1; i >= 0; --i)
            if (hasColumn(FTables[size_t(i)].get()))
                return FTables[size_t(i)].get();
        return nullptr;
    };

    // WHERE
    if (orIn(where)) {
        placeWhole(mergeDotted(where), QString());
    } else {
        QString left, op, right;
        bool leftMark = false, rightMark = false, between = false;
        QStringList toks = mergeDotted(where);
        toks << QStringLiteral("AND");
        int n = 0;
        for (const QString &tok : qAsConst(toks)) {
            if (Checkpoint && (++n & 1023) == 0)
                Checkpoint(n, toks.size());
            bool ordinary = true;
            if (tok.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0) {
                between = true;
            } else if (tok.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
                if (between) {
                    between = false;
                } else {
                    ordinary = false;
                    if (!left.isEmpty() || !op.isEmpty() || !right.isEmpty()) {
                        QString lcol, rcol;
                        TqxSQLBuildConnectType ct = ctEQ;
                        TqxBuildTable *lt = findBox(left, &lcol);
                        TqxBuildTable *rt = right.isEmpty() ? nullptr : findBox(right, &rcol);
                        if (lt && rt && isJoinSign(op, &ct)) {
                            TqxBuildConnect *c = AddConnect(lt, rt, lcol, rcol);
                            c->ConnectType = ct;
                            if (rightMark)
                                c->JoinType = jtLeftOuter;
                            if (leftMark)
                                c->JoinType = jtRightOuter;
                        } else if (leftMark || rightMark) {
                            // an outer join's condition that is no join line
                            // has no place in the design
                            throw ESQLParseError(errorText);
                        } else {
                            placeCondition(left, op, right, QString());
                        }
                    }
                    left.clear();
                    op.clear();
                    right.clear();
                    leftMark = rightMark = between = false;
                }
            }
            if (!ordinary)
                continue;
            if (left.isEmpty() || left.endsWith(QLatin1Char('.'))) {
                left += tok;
            } else if (op.isEmpty()) {
                if (tok == QLatin1String("(+)"))
                    leftMark = true;
                else
                    op = tok;
            } else if (right.isEmpty()) {
                right = tok;
            } else if (tok == QLatin1String("(+)")) {
                rightMark = true;
            } else {
                right += QLatin1Char(' ') + tok;
            }
        }
    }

    // HAVING
    if (orIn(having)) {
        placeWhole(mergeDotted(having), kHaving);
    } else {
        QString left, op, right;
        bool between = false;
        QStringList toks = mergeDotted(having);
        toks << QStringLiteral("AND");
        for (const QString &tok : qAsConst(toks)) {
            if (tok.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0) {
                between = true;
            } else if (tok.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
                if (between) {
                    between = false;
                } else {
                    if (!left.isEmpty() || !op.isEmpty() || !right.isEmpty())
                        placeCondition(left, op, right, kHaving);
                    left.clear();
                    op.clear();
                    right.clear();
                    continue;
                }
            }
            if (left.isEmpty())
                left = tok;
            else if (op.isEmpty())
                op = tok;
            else if (right.isEmpty())
                right = tok;
            else
                right += QLatin1Char(' ') + tok;
        }
    }

    // ORDER BY
    for (int i = 0; i < orderBy.Count(); ++i) {
        QString expr = orderBy.GetObjectName(i), dir = orderBy.GetAlias(i);
        if (trimWhite(dir).compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0
            && trimWhite(dir).compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
            joinQualified(expr, dir);
        expr = trimWhite(expr);
        const bool desc = trimWhite(dir).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        int row = findRow(expr);
        TqxBuildRow *r;
        if (row < 0) {
            r = &trailing();
            r->operator[](gcExpr) = expr;
            done();
        } else {
            r = &Rows[row];
        }
        (*r)[gcSort] = desc ? kDesc : kAsc;
        (*r)[gcSortNo] = QString::number(i + 1);
    }

    Rows.last() = EmptyRow();
}
