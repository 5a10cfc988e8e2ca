#pragma once
// The editable string grid of the definition and tool windows.
//
// Cells are addressed as (column, row) with the fixed rows and columns
// counted in, as the windows' code expects: row 0 is the header row when
// FixedRows is 1, column 0 the row-title column when FixedCols is 1 (the
// grid supports at most one fixed row and one fixed column, shown as the
// view's headers). Every column has an edit style; check-box columns hold
// "1" (checked), "2" (checked and greyed) or anything else (unchecked) and are
// drawn and toggled by the grid: by Space and by a left click, never by
// another key (a letter typed there was meant for a cell of text) nor by
// another button (the right one opens a menu). Save() takes a snapshot of
// all cells, which IsChanged, IsChangedRow, IsChangedCol and IsChangedCell
// answer against.
//
// The in-place editor (TqxInplaceEditor) is managed by the grid itself: one
// editor over the current cell, loaded from the cell when shown and written
// back through SetEditText when the user moves on or leaves the grid. It
// opens with the key or click that starts it, and the keys typed while one
// waits on the server (a list read) follow it in the order typed.

#include <QLineEdit>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <vector>

class QListWidget;
class QToolButton;
class TqxStringGrid;
class TqxStringGridModel;

enum TqxGridEditorMode { geAccess, geExcel, geNormal };
// A pick-list cell takes any text; its type-ahead proposes an entry that
// continues what was typed (the proposed rest selected, so that typing on
// replaces it): an entry equal to what was typed before any longer one,
// else the first in list order. The proposal is the cell's text: leaving
// the cell (Tab, Enter, a click elsewhere) stores the entry shown, unless
// the grid's OnTypedValue says that what was typed is a value of its own.
enum TqxGridEditStyle { geSimple, geEllipsis, gePickList, geDropList, geCheckBox, geViewCheckBox };

// The editor styles of the in-place editor.
enum TEditStyle { esSimple, esEllipsis, esPickList };

// Options of the grid (the subset the windows use).
enum TGridOption {
    goEditing = 0x01,           // cells can be edited
    goAlwaysShowEditor = 0x02,  // the editor stays shown over the current cell
    goRowSelect = 0x04,         // whole rows are selected
    goTabs = 0x08,              // Tab moves between cells
    goColSizing = 0x10,         // columns can be resized
    goRangeSelect = 0x20,       // a range of cells can be selected
};
using TGridOptions = int;

class TqxInplaceEditor : public QLineEdit
{
    Q_OBJECT
public:
    using GetPickListItemsEvent = std::function<void(int ACol, int ARow, QStringList &Items)>;

    explicit TqxInplaceEditor(TqxStringGrid *AOwner);
    ~TqxInplaceEditor() override;

    TqxStringGrid *Grid() const { return FGrid; }
    TEditStyle EditStyle() const { return FEditStyle; }
    void setEditStyle(TEditStyle s);
    void setDropDownRows(int n) { FDropDownRows = n; }

    QListWidget *PickListWidget() const { return FPickList; }
    bool ListVisible() const;
    void DropDown();
    // Closes the list; with accept the chosen item becomes the text.
    void CloseUp(bool accept);

    // Writes the text into the grid's current cell when it differs.
    void InputComplite();

    GetPickListItemsEvent OnGetPickListitems;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void refillPickList();
    void buttonClicked();
    bool typeAhead(const QString &ch);
    // A standing proposal gives way to what was typed where that is a value
    // of its own (OnTypedValue); called before the text is stored.
    void settleProposal();
    // Makes `row` of the open list its current and selected entry.
    void pickRow(int row);
    bool forwardToGrid(QKeyEvent *e);
    bool proposalStanding() const;
    void textTyped();
    friend class TqxStringGrid;

    TqxStringGrid *FGrid;
    TEditStyle FEditStyle = esSimple;
    int FDropDownRows = 20;
    QToolButton *FButton = nullptr;
    QListWidget *FPickList = nullptr;
    QStringList FPickItems;
    // The last type-ahead: what the user typed and the item it proposed.
    QString FTyped;
    QString FProposal;
};

class TqxStringGrid : public QTableView
{
    Q_OBJECT
public:
    using ShowEditorEvent = std::function<void(TqxStringGrid *, int ACol, int ARow, TqxInplaceEditor *)>;
    using SelectListEvent = std::function<void(TqxStringGrid *, int ACol, int ARow, int Index)>;
    using SetEditEvent = std::function<void(TqxStringGrid *, int ACol, int ARow, const QString &Value)>;
    using SelectCellEvent = std::function<void(TqxStringGrid *, int ACol, int ARow, bool &CanSelect)>;
    using DrawCellEvent = std::function<void(TqxStringGrid *, int ACol, int ARow, QPainter *, const QRect &,
                                             bool selected)>;
    using NotifyEvent = std::function<void(QObject *)>;

    explicit TqxStringGrid(QWidget *parent = nullptr);
    ~TqxStringGrid() override;

    // Shape.
    int RowCount() const { return FRowCount; }
    void setRowCount(int n);
    int ColCount() const { return FColCount; }
    void setColCount(int n);
    int FixedRows() const { return FFixedRows; }
    void setFixedRows(int n);  // 0 or 1
    int FixedCols() const { return FFixedCols; }
    void setFixedCols(int n);  // 0 or 1
    int ColWidths(int c) const;
    void setColWidths(int c, int width);
    TGridOptions Options() const { return FOptions; }
    void setOptions(TGridOptions o);
    // A read-only grid shows its cells and takes nothing: its editor opens
    // read-only (the text can be selected and copied) without a button or
    // a list, no check box toggles, and no text is stored into a cell by
    // the user's way (SetEditText); code still fills the cells.
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool on);

    // Contents.
    QString Cells(int ACol, int ARow) const;
    void setCells(int ACol, int ARow, const QString &s);
    QVariant Objects(int ACol, int ARow) const;
    void setObjects(int ACol, int ARow, const QVariant &v);
    QStringList Rows(int ARow) const;
    void setRows(int ARow, const QStringList &cells);
    QStringList Header() const { return Rows(0); }
    void setHeader(const QStringList &cells) { setRows(0, cells); }

    // The current cell.
    int Row() const;
    void setRow(int r);
    int Col() const;
    void setCol(int c);
    void setCurrentCell(int ACol, int ARow);
    int TopRow() const;
    int LeftCol() const;
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // Keyboard mode: geAccess keeps the editor shown and Enter moves right;
    // geExcel makes Enter move down (Shift+Enter up); geNormal leaves Enter
    // to toggle the editor.
    TqxGridEditorMode GridMode() const { return FGridMode; }
    void setGridMode(TqxGridEditorMode m);
    TqxGridEditStyle EditStyles(int Index) const;
    void setEditStyles(int Index, TqxGridEditStyle s);
    // A column whose cells hold catalog names (a table's columns): its pick
    // list shows each name as ShownName writes it (" a" in quotes beside a)
    // and puts the name itself into the cell.
    void setNameColumn(int Index, bool names = true);
    bool NameColumn(int Index) const;
    // The type-ahead of a pick list proposes only an entry that continues
    // the typed text in its own letter case: the entries of most lists are
    // names or SQL that names objects (a."A" beside a."a"), where another
    // case is another object. A column whose list holds fixed words the
    // server reads alike in any case (ASC, COUNT, a report item's label) may
    // be marked as a word column; its type-ahead matches without regard to
    // case, so a word typed whole in small letters becomes the listed word.
    void setWordColumn(int Index, bool words = true);
    bool WordColumn(int Index) const;
    bool Checked(int ACol, int ARow) const;
    void setChecked(int ACol, int ARow, bool on);
    void DrawCheck(QPainter *p, int ACol, int ARow, const QRect &R, bool AEnabled) const;

    // Rows and columns.
    void Clear();
    void MoveRow(int FromIndex, int ToIndex);
    void MoveColumn(int FromIndex, int ToIndex);
    void InsertRow(int Index);
    void DeleteRow(int Index);
    void InsertCol(int Index);

    // Snapshot and change tests.
    void Save();
    int SaveRowCount() const { return FSaveRowCount; }
    // The snapshot text of a cell; empty outside the snapshot.
    QString SaveCells(int ACol, int ARow) const;
    QStringList SaveRows(int ARow) const;
    bool IsChanged() const;
    bool IsChangedRow(int ARow) const;
    bool IsChangedCol(int ACol) const;
    bool IsChangedCell(int ACol, int ARow) const;
    bool IsNull(int ACol, int ARow) const;

    // The editor.
    TqxInplaceEditor *InplaceEditor() const { return FInplaceEdit; }
    bool EditorMode() const;
    void ShowEditor();
    void HideEditor();
    // Stores edited text into a cell: OnBeforeSetEditText, the cell,
    // OnSetEditText.
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    virtual TEditStyle GetEditStyle(int ACol, int ARow) const;
    virtual int GetEditLimit() const;

    ShowEditorEvent OnShowEditor;
    TqxInplaceEditor::GetPickListItemsEvent OnGetPickListitems;
    SelectListEvent OnSelectListItems;
    NotifyEvent OnEditButtonClick;
    SetEditEvent OnBeforeSetEditText;
    NotifyEvent OnDataChanged;  // kept for the forms; the grid never raises it
    SetEditEvent OnSetEditText;
    // Raised as the user changes the open editor's text (typing, a pick from
    // the list) to a text other than the cell's, before the text is stored
    // into the cell: Value is the editor's text. A window that counts its
    // edits counts these too, so that a save right away has something to
    // save (the save stores the open editor's text first).
    SetEditEvent OnEditChange;
    // Asked as the editor's text is stored while a type-ahead proposal
    // stands: Stands is set where the text typed is a value of its own (in
    // a type cell, a name the server reads as a type: int4 beside the
    // proposed int4range); the typed text is then stored, not the proposal.
    using TypedValueEvent = std::function<void(TqxStringGrid *, int ACol, int ARow, const QString &Typed, bool &Stands)>;
    TypedValueEvent OnTypedValue;
    SelectCellEvent OnSelectCell;
    DrawCellEvent OnDrawCell;

public slots:
    void copy();

protected slots:
    // Commits the in-place editor's text (ExitActiveControl asks for it).
    void commitData(QWidget *editor) override;

protected:
    virtual TqxInplaceEditor *CreateEditor();
    void keyPressEvent(QKeyEvent *e) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *e) override;
    // Tab and Shift+Tab: with goTabs the next (prior) cell OnSelectCell
    // allows; past the last (before the first) cell, and always without
    // goTabs, the control after (before) the grid in the window's focus
    // chain, with the open editor's text stored first.
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    friend class TqxInplaceEditor;
    friend class TqxStringGridModel;
    friend class TqxStringGridDelegate;
    friend class TqxGridSelectionModel;
    void gridKeyDown(QKeyEvent *e);  // the grid's key handling, also for keys the editor passes on
    void toggleCheck();
    void placeEditor();
    void loadEditor();
    void commitEditor();
    void reset(std::function<void()> change);
    bool canSelect(int ACol, int ARow);
    void focusChanged(QWidget *old, QWidget *now);
    bool owns(const QWidget *w) const;
    // The cell Tab (next) or Shift+Tab stops at after `from` (an invalid
    // `from`: from outside the grid); invalid past the last (first) cell.
    QModelIndex tabStop(const QModelIndex &from, bool next);
    void scrollAction(Qt::Orientation o, int action);

    TqxStringGridModel *FModel;
    int FRowCount = 5;
    int FColCount = 5;
    int FFixedRows = 1;
    int FFixedCols = 1;
    TGridOptions FOptions = 0;
    bool FReadOnly = false;
    std::vector<QStringList> FCells;    // [row][col]
    std::vector<QVariantList> FObjects; // [row][col]
    TqxGridEditorMode FGridMode = geNormal;
    int FSaveRowCount = 0;
    std::vector<QStringList> FSaveRows;
    std::vector<TqxGridEditStyle> FEditStyles;
    std::vector<int> FNameColumns;
    std::vector<int> FWordColumns;
    TqxInplaceEditor *FInplaceEdit = nullptr;
    int FEditCol = -1;  // the cell the editor was loaded from
    int FEditRow = -1;
    bool FHiding = false;
    bool FOtherButtonPress = false;  // a press of another button than the left is being handled
    bool FFocusedByPress = false;    // the grid took the focus from a press not yet seen
};

// Makes ApplyEditorSetting switch every string grid to geAccess, the mode
// of the definition windows. The main window registers it at its creation.
void RegisterGridEditorSetting();
