#pragma once
// The visual SQL builder: table boxes with their columns on a scrollable
// surface of 1024 x 1024 pixels, join lines drawn by dragging a column onto
// a column of another box, and the linked seven-column grid. The design
// lives in a TqxSQLBuildModel; the surface draws and edits it and writes the
// statement into the linked SQL editor (and reads it back from there).

#include <QFrame>
#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>

#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "sqltools/builder/qxsqlbld_model.h"

class QLabel;
class QLineEdit;
class QMimeData;
class TqxSQLDesigner;
namespace pg { class Connection; }

enum TqxDesignState {
    dsNormal, dsSizing, dsMoving, dsMultiSelect, dsSelecting, dsShapeCreating, dsShapeCreatingL,
    dsRelationing, dsRelationSizingC, dsRelationSizingL, dsScroll, dsCopySelecting
};

using TqxSQLBuildConnect = TqxBuildConnect;

// The column list of a box. Pressing on a column and letting go over a
// column of another box joins the two; letting go over the grid adds the
// selected columns as grid rows.
class TListBoxEx : public QListWidget
{
    Q_OBJECT
public:
    explicit TListBoxEx(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TqxSQLDesigner *designer() const;
    QPoint FPressPos;
    bool FPressed = false;
    bool FDragging = false;
};

// One table box.
class TqxSQLBuildTable : public QFrame
{
    Q_OBJECT
public:
    TqxSQLBuildTable(TqxSQLDesigner *owner, TqxBuildTable *table);

    TqxBuildTable *Table() const { return FTable; }
    QString TableSchema() const { return FTable->TableSchema; }
    QString TableName() const { return FTable->TableName; }
    QString Alias() const;
    void SetAlias(const QString &alias);
    TListBoxEx *ItemList() const { return FItemList; }
    QLineEdit *AliasEdit() const { return FAlias; }
    QString GetSchema() const;
    QString GetRefName() const;
    TqxSQLDesigner *Designer() const { return FOwner; }

    void Refresh();           // title, items and note from the model
    void SetHighlighted(bool on);
    // The size that shows the title, the alias box and five column rows at
    // the box's font, at least 120 pixels wide and wide enough for the
    // title and every column's text.
    QSize FittingSize() const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void aliasChanged();

    TqxSQLDesigner *FOwner;
    TqxBuildTable *FTable;
    QLabel *FHeaderPanel;
    QLineEdit *FAlias;
    TListBoxEx *FItemList;
    QLabel *FNote;
    QString FPrevAliasName;
};

class TqxSQLDesigner : public QScrollArea
{
    Q_OBJECT
public:
    using TConnectEvent = std::function<void(TqxSQLDesigner *, TqxSQLBuildConnect *)>;
    using DropEvent = std::function<bool(const QMimeData *data)>;

    explicit TqxSQLDesigner(QWidget *parent = nullptr);
    ~TqxSQLDesigner() override;

    TqxSQLBuildModel &Model() { return FModel; }

    pg::Connection *Database() const { return FDatabase; }
    void SetDatabase(pg::Connection *connection);
    TqxStringGrid *Grid() const { return FGrid; }
    void SetGrid(TqxStringGrid *grid);
    TqxMemo *SQLText() const { return FSQLText; }
    void SetSQLText(TqxMemo *memo);
    QString ViewName() const { return FModel.ViewName; }
    void SetViewName(const QString &name) { FModel.ViewName = name; }
    bool SQLDesign() const { return FSQLDesign; }
    void SetSQLDesign(bool on) { FSQLDesign = on; }
    TqxSQLType SQLType() const { return FModel.SQLType; }
    void SetSQLType(TqxSQLType type);

    QList<TqxSQLBuildTable *> Tables() const { return FBoxes; }
    const std::vector<std::unique_ptr<TqxBuildConnect>> &Connects() const { return FModel.Connects(); }
    TqxSQLBuildTable *Selected() const { return FSelected; }
    void SetSelected(TqxSQLBuildTable *box);
    TqxDesignState State() const { return FState; }
    QWidget *Surface() const { return widget(); }

    void Clear();
    // Whether one more box may come: INSERT, UPDATE and DELETE take one.
    bool TakesTable() const { return FModel.TakesTable(); }
    // The new box, or none when the kind takes no more tables.
    TqxSQLBuildTable *AddTable(const QString &name);
    TqxSQLBuildTable *AddTable(const QString &name, const QString &alias);
    // Frees a box with its lines and grid rows, then writes the text.
    void DeleteTable(TqxSQLBuildTable *box);
    // Frees one line (the join dialog's delete).
    void DeleteConnect(TqxSQLBuildConnect *connect);

    void DesignToSQL();
    void SQLToDesign();

    // The four points of a line, in surface coordinates.
    QVector<QPoint> CalcLines(TqxSQLBuildConnect *c);
    bool HitTest(TqxSQLBuildConnect *c, const QPoint &surfacePos);
    // The label drawn on a line ("(+)" on the optional side).
    QString LineLabel(TqxSQLBuildConnect *c) const;

    TqxSQLBuildTable *BoxOf(const TqxBuildTable *t) const;
    TqxSQLBuildTable *BoxAt(const QPoint &globalPos) const;

    TConnectEvent OnConnectDblClick;
    // The host's say on objects dragged onto the surface (from the object
    // list or the work-space list): accept, and add on the drop.
    DropEvent OnDragOver;
    DropEvent OnDragDrop;
    // Tables, the selection or the kind changed (the host's commands follow).
    std::function<void()> OnChanged;

    // Frees every box, from the last to the first, with its lines and grid
    // rows; the text is written again when it was the design's.
    void RemoveAllTables();

    // Gestures of the column lists (the mouse path calls them).
    void ColumnDropped(TqxSQLBuildTable *source, const QPoint &globalPos);
    void ColumnsToGrid(TqxSQLBuildTable *box, bool fromDrop);
    void BeginMove(TqxSQLBuildTable *box, const QPoint &globalPos);
    void MoveTo(const QPoint &globalPos);
    void EndMove();
    void AliasRenamed(TqxSQLBuildTable *box, const QString &oldAlias);
    void BoxGeometryChanged(TqxSQLBuildTable *box);
    void RepaintLines();

    // The column text the grid shows for a column of a box.
    QString ColumnText(TqxSQLBuildTable *box, const QString &column) const;
    // Whether a grid cell can be edited (1), is a check box (2), is greyed
    // (3) or cannot be used (0) for the current kind.
    int CellUse(int col) const;

protected:
    void focusInEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    friend class TqxSQLBuildTable;
    void paintLines(QPainter &p, const QRect &clip);
    void gridToModel();
    void modelToGrid();
    void gridTextChanged(int col, int row, const QString &value);
    void updateBoxEnabling();
    void titleGrid();
    void resetDesign();
    TqxSQLBuildTable *makeBox(TqxBuildTable *t);
    int boxHeight();
    void syncBoxes();
    void changed();

    TqxSQLBuildModel FModel;
    std::unique_ptr<TqxPgBuildCatalog> FCatalog;
    pg::Connection *FDatabase = nullptr;
    QPointer<TqxStringGrid> FGrid;
    QPointer<TqxMemo> FSQLText;
    QString FSaveSQL;
    bool FSQLDesign = false;
    bool FDestroying = false;
    TqxDesignState FState = dsNormal;
    QPoint FDragStartPos;
    TqxSQLBuildTable *FSelected = nullptr;
    QList<TqxSQLBuildTable *> FBoxes;
    QHash<const TqxBuildConnect *, QVector<QPoint>> FLastLines;   // kept y when a column is gone
};
