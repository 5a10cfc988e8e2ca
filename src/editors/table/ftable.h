#pragma once
// The table window: a table's columns, comment, constraints, indexes and
// triggers, its CREATE script, its rows (filtered and sorted through the
// condition panel), its storage, privileges and references. A change is
// made by ALTER TABLE wherever the server can; otherwise the table is made
// again by one script in one transaction that keeps its rows, sequence
// values and everything that hangs on it, after the user has seen the list.

#include "editors/define/qxdefine.h"
#include "ddl/table.h"
#include "ddl/typednames.h"

class QAction;
class QIODevice;
class QMenu;
class QSplitter;
class QToolButton;
class TfraData;
class TfraStorage;
class TqxStrEdit;
class TqxStringGrid;
class TqxTreeNode;
class TqxTreeView;
class TqxWherePanel;

class TfrmTable : public TqxDefineFormOf<ddl::TableDef>
{
    Q_OBJECT
public:
    TfrmTable(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode, int DefTopRecord,
              bool Visible = true);
    ~TfrmTable() override;

    // Opens the window, or brings the one already open for the table to the
    // front (then nothing is created and the silent abort is raised).
    static TfrmTable *Create(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                             int DefTopRecord);
    // Writes the table's script to Stream without creating a window, the
    // same text the window's source page holds: the CREATE script, with the
    // index scripts (Index) and the script options' data script. The
    // definition comes from the session's definitions read ahead when they
    // hold the table. (A table's copy is the paste's, written from
    // ddl::tableCopyDef.)
    static void GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          bool Index);
    // Registers the window and its script writer for tables with the object list.
    static void Register();

    // The definition as the controls hold it, and as loaded.
    ddl::TableDef CurrentDef() const;
    // The data page's SELECT (shows a message and aborts on a bad entry).
    QString GetDataSQL();
    void ShowConstraint();
    void ShowData();

    // Definition page.
    TqxStrEdit *txtComment = nullptr;
    QToolButton *btnColInsert = nullptr;
    QToolButton *btnColDelete = nullptr;
    QAction *actColUp = nullptr;
    QAction *actColDown = nullptr;
    TqxStringGrid *grdColumn = nullptr;
    QSplitter *splConst = nullptr;
    QWidget *pnlConst = nullptr;
    TqxTreeView *lstConst = nullptr;
    QMenu *popConst = nullptr;
    QAction *mnuConstOpen = nullptr;
    QAction *mnuConstDelete = nullptr;
    QAction *mnuConstNew = nullptr;
    // Data page.
    QWidget *tabData = nullptr;
    TqxWherePanel *pnlWhere = nullptr;
    TfraData *fraData = nullptr;
    // Storage page.
    QWidget *tabStorage = nullptr;
    TfraStorage *fraStorage = nullptr;
    // Further actions.
    QAction *actDataGenerate = nullptr;
    QAction *actOutput = nullptr;   // drops down print and save

    QStringList FShowFld;
    QStringList FPrimary;
    QStringList FDataType;
    // the session's type names, read with the list: what a typed type is
    ddl::KnownTypes FKnownTypes;

    // Handlers (tests call them as the user's action would).
    void btnColInsertClick();
    void btnColDeleteClick();
    void actColUpExecute();
    void actColDownExecute();
    void mnuConstOpenClick();
    void mnuConstDeleteClick();
    void mnuConstNewClick();
    void Compile(QObject *Sender) override;
    void Reload(QObject *Sender) override;
    // A new table whose controls hold what the user typed stays modified:
    // there is nothing on the server to go back to, so a page change
    // answered No keeps the typing, and 作成 with it.
    void SetModified(bool Value) override;
    void ChangedIsNew() override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    bool CanDelete() const override;
    bool DeleteOffersCascade() const override { return true; }
    QString DeleteSQL(bool Cascade) const override;

protected:
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    void CheckEntries() override;
    bool IsRecreate() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceAlter(QStringList &S) override;
    void GetSourceDrop(QStringList &S) override;
    int NoChangeFlags() const override;

private:
    void buildDefinePage();
    void buildDataPage();
    void grdColumnSetEditText(int ACol, int ARow, const QString &Value);
    // Whether grid row `r` names a column.
    bool columnNamed(int r) const;
    bool computedColumn(int r) const;
    // A partition or an inheritance child on the server: its columns stand
    // in its parent's order, which a move cannot change (a re-creation
    // makes it again in that order).
    bool orderFromParent() const;
    // Refuses, with the reason said, a column move such a table cannot
    // take; false when the move may go ahead.
    bool refuseColumnMove();
    void updateActions();
    void updateConstMenu();
    ddl::TableScriptOptions scriptOptions() const;
    QString fullName() const;   // quoted schema.name
    void afterPageChange();

    bool FCompiling = false;
    // The empty state of a new table was taken (the snapshots its controls
    // answer IsChanged against); FReverting: 戻す asked to go back to it.
    bool FBaseline = false;
    bool FReverting = false;
    bool holdsTyping() const;
};
