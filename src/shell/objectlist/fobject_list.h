#pragma once
// The object list of a session window: the tree of the database, its
// schemas and object kinds on the left, the list of objects of the selected
// node on the right, the find box above the list, and the object menu.
//
// TfrmObject inherits this part; the session services it needs (the
// connection, the schema list, opening an object) come through the virtual
// functions at the end, which the session window provides.

#include "shell/objectlist/fobject_rows.h"
#include "platform/base/objectkind.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QObject;
class QPoint;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidget;
class TqxListView;
class TqxListItem;
class TqxTreeView;
class TqxTreeNode;

namespace pg {
class Connection;
class Query;
} // namespace pg

namespace objlist {

// What the tree shows. kindShown: the options ShowTable ... ShowRule in the
// order of ObjectKindNames().
struct TreeInput {
    QString databaseText;
    QStringList schemas;        // as the schema list gives them
    QString sessionSchema;
    int order = 0;              // 0 schema-first, 1 kind-first
    int disp = 0;               // 0 all, 1 session schema only, 2 configured
    QStringList configured;
    bool userFirst = false;
    QList<bool> kindShown;
};

// Schema nodes carry image 126 (the session's schema) or 4; the database
// node image 1; kind nodes their object type code.
enum : int { ImageDatabase = 1, ImageSchema = ObjectKind::Schema, ImageSessionSchema = ObjectKind::SessionSchema };

// Rebuilds `tree` (cleared first). Returns the node to select: the session
// schema's node (schema-first; none when it is not shown) or the database
// node (kind-first).
TqxTreeNode *BuildObjectTree(TqxTreeView *tree, const TreeInput &in);

// The kinds that a schema may show: every displayed kind, but only TABLE
// under "pg_temp" and TABLE and INDEX under "pg_toast" and "pg_toast_temp".
bool SchemaShowsKind(const QString &schema, const QString &kind);

// The status text of an object list of `count` rows, `selected` of them
// selected.
QString ObjectCountText(int count, int selected);

// The tree node's image, carried in the node's data.
int NodeImage(const TqxTreeNode *node);
int NodeLevel(const TqxTreeNode *node);

} // namespace objlist

class TObjectListPart
{
public:
    TObjectListPart();
    virtual ~TObjectListPart();

    // Builds the controls, actions and menus of the object list into
    // `window` (the session window). Called once by the window's constructor.
    void CreateObjectListControls(QWidget *window);
    // Steps of the connect sequence that belong to the list: tree order,
    // display mode, tree, level buttons, window size, find panel and its
    // history, shortcuts.
    void InitObjectList();
    // Close: window size, column widths and the display mode.
    void CloseObjectList();

    // Tree
    void ShowTree();
    // The refresh (F5): the tree read again, the schemas made and dropped
    // since among its nodes, with the node the user stands on and the
    // nodes opened kept where they are still there; then the list of that
    // node read again.
    void ReloadObjectList();
    void LoadWindowState();
    void SaveWindowState();
    void btnTreeClick();
    void btnLevel0Click();
    void btnLevel1Click();
    void cmbTreeChange(int index);
    void lstTreeChange();
    void popTreePopup();

    // List
    void ShowObject(bool IsGrep = false);
    // The list read again for the node it shows, after a command changed
    // the catalog (a drop takes a table's indexes, constraints, triggers and
    // rules with it): the rows still there that were selected are selected
    // again, known by their kind and catalog names.
    void RereadList();
    void SaveListColumnWidths();

    // Object menu and opening
    void mnuObjectClick();
    void actOpenExecute();
    void actOpenDefineExecute();
    void actOpenSourceExecute();
    void actOpenDataExecute();
    void actOpenDataTopExecute();
    void actExecExecute();
    void actNewExecute(QObject *Sender);
    void SetShortCut();
    void lstObjectKeyDown(int key);
    // Finds an action of the main window by name (none without one).
    static QAction *MainWindowAction(const QString &name);
    void lstObjectContextPopup(const QPoint &pos);
    void lstObjectEnter();
    void cmbFindEnter();
    void txtFindKeyPress();
    void btnWhereClick();

    // Work space
    void actAddWorkSpaceExecute();

    // The session schema: the schema name the log-on found (MetaDefSchema).
    QString SessionSchema() const;

    // Controls
    QWidget *FWindow = nullptr;
    QSplitter *spl1 = nullptr;
    QWidget *pnlTree = nullptr;
    QWidget *pnlTool = nullptr;     // wraps its buttons, so the display box stays reachable
    QToolButton *btnTree1 = nullptr;
    QToolButton *btnTree2 = nullptr;
    QToolButton *btnLevel0 = nullptr;
    QToolButton *btnLevel1 = nullptr;
    QLabel *lblOwner = nullptr;
    QComboBox *cmbTree = nullptr;
    TqxTreeView *lstTree = nullptr;
    QWidget *pnlObject = nullptr;
    QWidget *pnlFind = nullptr;
    QToolButton *btnWhere = nullptr;
    QToolButton *btnGrep = nullptr;
    QComboBox *cmbFind = nullptr;
    TqxListView *lstObject = nullptr;
    QMenu *popTree = nullptr;
    QMenu *mnuObject = nullptr;
    QMenu *mnuNew1 = nullptr;
    QMenu *mnuReport = nullptr;
    QMenu *mnuCommand = nullptr;
    QAction *mnuNew1Action = nullptr;

    // Actions of the tree's pop-up
    QAction *actLogon = nullptr, *actUser = nullptr, *actStorage = nullptr, *actSession = nullptr,
            *actLock = nullptr, *actDatabase = nullptr, *actPerform = nullptr, *actDBExport = nullptr;
    // Actions of the object menu
    QAction *actNewTable = nullptr, *actNewIndex = nullptr, *actNewView = nullptr, *actNewFunc = nullptr,
            *actNewType = nullptr, *actNewTrigger = nullptr, *actNewSeq = nullptr, *actNewConst = nullptr,
            *actNewRule = nullptr, *actNew = nullptr;
    QAction *actCopy = nullptr, *actPaste = nullptr, *actDelete = nullptr, *actRename = nullptr;
    QAction *actOpen = nullptr, *actOpenDefine = nullptr, *actOpenData = nullptr, *actOpenDataTop = nullptr,
            *actOpenSource = nullptr;
    QAction *actIndexFragment = nullptr, *actScript = nullptr, *actPrint = nullptr, *actExport = nullptr,
            *actLoad = nullptr, *actGrant = nullptr, *actCross = nullptr, *actMatrix = nullptr,
            *actAnalyze = nullptr, *actComment = nullptr, *actExec = nullptr, *actGrep = nullptr,
            *actAddWorkSpace = nullptr;

    // State
    int Disp = 0;                   // schema display mode (index of cmbTree)
    TqxTreeNode *FRSelected = nullptr;
    QString g_TreeDispState;        // the kind filter of the last refill ("%" all kinds)
    QString FViewType;              // the layout key of the list's columns
    objlist::TypeTable FTypeTable;  // the argument types of the last refill's functions

    // Runs `each` over the selected rows of the list, first to last, with
    // the progress text and Esc; `unselect` deselects each handled row.
    // Returns the number of rows handled.
    int ForEachSelectedRow(const std::function<void(TqxListItem *)> &each, bool unselect, bool scroll);
    // The same over `rows` (selected rows, in the order the work needs).
    int ForEachRow(const QList<TqxListItem *> &rows, const std::function<void(TqxListItem *)> &each, bool unselect,
                   bool scroll);
    // The list's change notification on or off (long runs over the rows
    // detach it), and the object counts in the status bar.
    void setListChangeAttached(bool on);
    void setDefMessage();

    // Commands of the object menu and the tree's pop-up whose work other
    // windows bring (copy and paste, drop, rename, scripts, printing,
    // privileges, search, the tool launchers, ...), by action name. Until
    // one is registered its action stays disabled.
    using TObjectListCommand = std::function<void(TObjectListPart *)>;
    static void RegisterCommand(const QString &ActionName, TObjectListCommand Command);
    static bool HasCommand(const QString &ActionName);
    // The action names that take a registered command.
    static const QStringList &CommandActionNames();
    // Why the command may not change the object of a row: it lies in a
    // schema the server keeps for itself (the row's schema as read from the
    // catalog). Empty when it may.
    static QString SystemObjectRefusal(const TqxListItem *item);
    // The object as a refusal or a drop names it: schema.name.
    static QString RowObjectName(const TqxListItem *item);

    // The icon of an image index (the main image list), for controls that
    // show kind images.
    static std::function<QIcon(int)> ImageProvider;
    // The main window's refill of its work-space strip; the argument is a
    // session about to close whose entries are left out.
    static std::function<void(TObjectListPart *)> ShowWorkSpaceHook;

public:
    // Session services
    virtual pg::Connection *ListConnection() const = 0;
    virtual void ListSchemaInfo(QStringList &schemas) = 0;
    virtual int ListDBVer() const = 0;
    virtual QString ListDBName() const = 0;
    virtual QString ListSessionCaption() const = 0;
    virtual void ListOpenObject(ObjectKind::Code ObjectType, const QString &Schema, const QString &ObjectName,
                                int OpenMode, bool ShowRefObject, int DefTopRecord, quint32 p_intOID,
                                const QString &p_strTblNm) = 0;
    virtual void ListExecProc(const QString &Schema, const QString &ObjectName, ObjectKind::Code ObjectType, quint32 Oid) = 0;
    // Whether functions can be executed (the execution window is there).
    virtual bool ListCanExecProc() const { return true; }
    // Whether objects of a kind can be opened or created (their window is there).
    virtual bool ListCanOpenObject(ObjectKind::Code ObjectType) const { Q_UNUSED(ObjectType); return true; }

private:
    void buildTreePane();
    void buildListPane();
    void buildActions();
    void openSelected(int mode, int topRecord);
    // The argument types that came with the list's rows (see
    // objlist::ArgumentTypeRow) into FTypeTable.
    void loadTypeTable(const pg::Query &q);
    void buildColumns(const objlist::Layout &layout);
    void updateCommandActions();
    QList<QAction *> commandActions() const;

    QStringList FColumnValueNames;
    int FNameColumns = 0;   // the columns up to the last one that shows names
    bool FListChangeAttached = true;
    bool FRefilling = false;
    // A command walks rows of the list: a refill would free them under it.
    bool FWalkingRows = false;
    bool FTreeChangeAttached = true;
    std::unique_ptr<pg::Query> FQuery;
    std::unique_ptr<pg::Query> FSeqQuery;
    class QTimer *FTreeChangeTimer = nullptr;
};
