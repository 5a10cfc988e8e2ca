#pragma once
// The SQL builder's design without a screen: table boxes (name, alias,
// columns, place on the surface), join lines between columns of two boxes,
// the seven-column grid of output columns, values, sort keys, groupings and
// conditions, and the conversions between that design and one statement's
// text (the statement itself is written by ddl/querybuilder.h from what the
// design holds). The design surface draws and edits this model; everything
// it writes or reads goes through here, so the conversion and the geometry
// can be checked without a window.

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

#include "sqltext/sqlparse.h" // TqxSQLType, ESQLParseError

namespace pg { class Connection; }
namespace ddl { enum class QueryKind; }
struct TqxPlaceGrid;

enum TqxSQLBuildConnectType { ctEQ, ctGT, ctGE, ctLT, ctLE, ctNE };
enum TqxSQLBuildJoinType { jtInner, jtLeftOuter, jtRightOuter };

// The columns of the grid.
enum TqxBuildGridCol {
    gcExpr = 0,     // output expression / column
    gcAlias = 1,    // column alias (SELECT, CREATE VIEW) or value
    gcShow = 2,     // "1" when output
    gcSort = 3,     // "", "昇順", "降順"
    gcSortNo = 4,   // position among the sort keys
    gcGroup = 5,    // "", "GROUP BY", "HAVING" or an aggregate name
    gcCond = 6,     // condition text
    gcCount = 7
};

// One table box.
struct TqxBuildTable {
    QString TableSchema;
    QString TableName;       // for a subquery the whole parenthesised text
    QString AliasText;       // the alias box
    QStringList Items;       // column list; "*" first for SELECT and CREATE VIEW
    QVector<bool> PrimaryKey;  // per item
    QString Note;            // why the box shows no columns, or empty
    QRect Rect;              // place on the surface
};

// One join line.
struct TqxBuildConnect {
    TqxBuildTable *FromTable = nullptr;
    TqxBuildTable *ToTable = nullptr;
    QString FromColumn;
    QString ToColumn;
    TqxSQLBuildConnectType ConnectType = ctEQ;
    TqxSQLBuildJoinType JoinType = jtInner;
};

// Where a box learns its columns.
class TqxBuildCatalog
{
public:
    virtual ~TqxBuildCatalog() = default;
    // The session's current schema.
    virtual QString DefaultSchema() const = 0;
    // Fills Items/PrimaryKey (after what is there) and Note of a table box.
    virtual void LoadTable(TqxBuildTable &table) = 0;
    // Fills Items of a subquery box without running its text.
    virtual void LoadSubquery(TqxBuildTable &table, const QString &innerText) = 0;
};

// The catalog of a live connection.
class TqxPgBuildCatalog : public TqxBuildCatalog
{
public:
    explicit TqxPgBuildCatalog(pg::Connection *connection) : FConnection(connection) {}
    QString DefaultSchema() const override;
    void LoadTable(TqxBuildTable &table) override;
    void LoadSubquery(TqxBuildTable &table, const QString &innerText) override;

private:
    pg::Connection *FConnection;
};

using TqxBuildRow = QStringList; // gcCount cells

class TqxSQLBuildModel
{
public:
    TqxSQLBuildModel();
    ~TqxSQLBuildModel();
    TqxSQLBuildModel(const TqxSQLBuildModel &) = delete;
    TqxSQLBuildModel &operator=(const TqxSQLBuildModel &) = delete;

    // The texts of the grid's pick lists (sort and grouping columns).
    static const QStringList &PickSortType();
    static const QStringList &PickGroupType();
    static QString ConnectSign(TqxSQLBuildConnectType t);  // "=", ">", ...

    TqxSQLType SQLType = sqltSelect;
    QString ViewName;
    TqxBuildCatalog *Catalog = nullptr;   // not owned; none: boxes get no columns
    int SurfaceWidth = 1024;
    int BoxHeight = 120;   // a new box's height (the surface sets it from its fonts)

    const std::vector<std::unique_ptr<TqxBuildTable>> &Tables() const { return FTables; }
    const std::vector<std::unique_ptr<TqxBuildConnect>> &Connects() const { return FConnects; }
    // The grid's data rows; the last one is always the trailing empty row.
    QVector<TqxBuildRow> Rows;

    bool SelectKind() const { return SQLType == sqltSelect || SQLType == sqltCreateView; }
    // Whether a statement of the kind names one table only: every kind but
    // SELECT and CREATE VIEW (INSERT, UPDATE, DELETE, and a design of no
    // kind yet). The one rule of the design, the parse and the window.
    static bool OneTable(TqxSQLType kind) { return kind != sqltSelect && kind != sqltCreateView; }
    // Whether the design takes one more table: one of a kind that names one
    // table has one box at most.
    bool TakesTable() const { return !OneTable(SQLType) || FTables.empty(); }

    // Removes every line, box and grid row.
    void Clear();
    void ClearRows();
    static TqxBuildRow EmptyRow();

    // The next free alias of the series a, b, ..., z, aa, ..., az, aaa, ...
    QString NextAlias() const;
    // Where a box of the given rectangle lands: moved right by 150 (and back
    // to the left, 176 lower, when past the surface's width) until it meets
    // no other box. Found through a grid of the places the boxes take, in
    // time linear in the number of boxes.
    QRect Place(QRect rect, const TqxBuildTable *except = nullptr) const;

    // Called now and then while a long text is taken apart (done, total); it
    // may throw to stop the conversion (Esc), which leaves the design part
    // built.
    std::function<void(qint64, qint64)> Checkpoint;
    // The name AddTable takes for a table of the catalog: each part in double
    // quotes, so that a "." or a quote inside a schema or table name cannot
    // split it elsewhere. Without a schema the box takes the session's.
    static QString TableText(const QString &schema, const QString &table);
    // Adds a box: with an alias of the series for SELECT and CREATE VIEW.
    // None (nullptr) when the kind takes no more tables (TakesTable).
    // `name` is "schema.table" or "table" (split at the first "." outside
    // double quotes; a part in double quotes stands for the name inside
    // them, doubled quotes undone), or a subquery in parentheses.
    TqxBuildTable *AddTable(const QString &name);
    TqxBuildTable *AddTable(const QString &name, const QString &alias);
    // Removes a box, its lines and its grid rows.
    void RemoveTable(TqxBuildTable *table);
    int IndexOf(const TqxBuildTable *table) const;

    TqxBuildConnect *AddConnect(TqxBuildTable *from, TqxBuildTable *to, const QString &fromColumn,
                                const QString &toColumn);
    void RemoveConnect(TqxBuildConnect *connect);

    // Alias as the statement names the box: the alias box (quoted where the
    // server would otherwise fold or refuse it), or the quoted table name.
    QString Alias(const TqxBuildTable *t) const;
    QString GetSchema(const TqxBuildTable *t) const;
    QString GetRefName(const TqxBuildTable *t) const;
    QString FromEntry(const TqxBuildTable *t) const;
    // The text a box's column gives in the grid's column 0.
    QString ColumnText(const TqxBuildTable *t, const QString &column) const;

    // Appends one grid row per column, as a double click in a box does.
    void AddColumnRows(const TqxBuildTable *t, const QStringList &columns);
    // Renames an alias in the grid's expressions and conditions.
    void RenameAlias(const QString &oldAlias, const QString &newAlias);

    // The statement of the design (formatted). Renumbers the sort cells.
    QString DesignToSQL();
    // Rebuilds the design from a statement. Raises ESQLParseError with
    // `errorText` when the text cannot be shown (an INSERT, UPDATE or DELETE
    // that names more than one table among them); an empty text (or only
    // comments) leaves the design empty and the kind as it was.
    void SQLToDesign(const QString &text, const QString &errorText);

private:
    ddl::QueryKind StatementKind() const;
    // The session's schema, or none without a catalog.
    QString DefaultSchema() const;

    // While it lives, the boxes added one after the other are placed with
    // one grid of the places taken, kept from box to box.
    class PlacingBatch
    {
    public:
        explicit PlacingBatch(TqxSQLBuildModel &model);
        ~PlacingBatch();
        PlacingBatch(const PlacingBatch &) = delete;
        PlacingBatch &operator=(const PlacingBatch &) = delete;

    private:
        TqxSQLBuildModel &m_model;
    };

    std::vector<std::unique_ptr<TqxBuildTable>> FTables;
    std::vector<std::unique_ptr<TqxBuildConnect>> FConnects;
    bool FBatch = false;
    mutable std::unique_ptr<TqxPlaceGrid> FPlacing;
};

// Turns the JOIN forms of a SELECT's FROM list into a comma list and WHERE
// conditions, marking the optional side of an outer join with "(+)" after
// its columns. Other texts come back unchanged. FULL, NATURAL and USING
// joins have no form in the design and raise ESQLParseError(errorText).
QString QxRewriteJoins(const QString &sql, const QString &errorText);

// The builder's refusal text.
QString QxBuilderParseErrorText();
