#pragma once
// The base of every child window except the object list window.
//
// A TqxForm works on one session (the object list window that owns the
// connection), taken from whoever creates it: an object list window itself,
// the main window (its current session) or another TqxForm (that window's
// session). It binds its queries to that session, has a button on the main
// window's task bar, keeps its object type code and its new and modified
// flags, and asks before a modified window closes.
//
// Descendants build their controls in their own constructor and then call
// FormCreated(), which does the work that needs the controls: editor
// settings, the page control, binding the queries and restoring the size.

#include "platform/base/objectkind.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QToolButton>

class QMenu;
class QTabWidget;
class TfrmObject;

// The object a window shows, as the catalog names it: its kind, schema,
// table (of a trigger, constraint or rule) and name, byte for byte, and the
// argument types of a function (its identity on the server). Together with
// the window's session this is what an open window is found by; a caption
// is made from these names for the eye only and never read back. A window
// of no object (a new object's window, a tool window) holds the empty key.
struct TWindowObject {
    ObjectKind::Code kind = ObjectKind::None;
    QString schema;
    QString table;
    QString name;
    QString arguments;

    bool isNull() const { return kind == ObjectKind::None; }
    bool operator==(const TWindowObject &o) const
    {
        return kind == o.kind && schema == o.schema && table == o.table && name == o.name
            && arguments == o.arguments;
    }
    bool operator!=(const TWindowObject &o) const { return !(*this == o); }

    // A routine or type window's object: a function also by its argument
    // types (overloads share schema and name), any other kind without them.
    static TWindowObject Routine(ObjectKind::Code kind, const QString &schema, const QString &name,
                                 const QString &arguments)
    {
        TWindowObject o;
        o.kind = kind;
        o.schema = schema;
        o.name = name;
        o.arguments = kind == ObjectKind::Function ? arguments : QString();
        return o;
    }
};

enum TSourceMode {
    smShow, // the window shows an object
    smText, // the window only writes the object's DDL
};

class TqxForm : public QDialog
{
    Q_OBJECT
public:
    // MdiChild: the window lives in the main window's child-window area
    // (false for the modal dialogs built on this class).
    explicit TqxForm(QWidget *AOwner, bool MdiChild = true);
    ~TqxForm() override;

    TfrmObject *OwnerForm() const { return FOwnerForm; }
    void SetOwnerForm(TfrmObject *Value);
    ObjectKind::Code ObjType() const { return FObjType; }
    void SetObjType(ObjectKind::Code Value);
    bool IsNew() const { return FIsNew; }
    void SetIsNew(bool Value);
    bool Modified() const { return FModified; }
    // Windows that enable commands by it (compile) follow the flag.
    virtual void SetModified(bool Value) { FModified = Value; }
    bool UseLowerName() const { return FUseLowerName; }
    QString TaskCaption() const;
    void SetTaskCaption(const QString &Value);
    QToolButton *TaskButton() const { return FTaskButton; }
    // The object the window shows (the empty key for none); the window
    // sets it whenever it takes up an object, and the main window finds an
    // open window by it and the session.
    const TWindowObject &WindowObject() const { return FWindowObject; }
    void SetWindowObject(const TWindowObject &Value) { FWindowObject = Value; }

    TSourceMode SourceMode = smShow;

    void CreateTaskButton();
    QString GetSchemaPrefix(const QString &Schema, const QString &OwnerSchema) const;
    // The schema prefix of a name for a window in Mode: the quoted schema and
    // "." (nothing without a schema); a script (smText) follows the script
    // option: always, not for OwnerSchema (the very name), or never.
    static QString SchemaPrefix(const QString &Schema, const QString &OwnerSchema, TSourceMode Mode);
    // The session a window created by AOwner works on (none when AOwner
    // belongs to no session).
    static TfrmObject *SessionOf(QWidget *AOwner);

    // Asked before the window closes (also by the main window before it
    // closes): false keeps the window open. A window that may not change
    // its object closes without asking to compile.
    virtual bool CloseQuery();
    // Whether the window may change the object it shows; each window knows
    // it for its own object (a server-owned one is read only). A control
    // that only chooses what the window shows, not what the object is,
    // carries the property ViewChoice (true) and stays usable then.
    virtual bool MayChangeObject() const { return true; }
    static constexpr const char *ViewChoice = "qxViewChoice";
    // Closes the window as the user sees it: inside the child-window area
    // its frame (which closes this window first), else the window itself.
    // Closing only the window inside a frame would leave the frame behind,
    // empty. False when the close query kept the window open.
    bool CloseWindow();

    virtual void ChangedIsNew() {}
    virtual void Compile(QObject *Sender) { Q_UNUSED(Sender); }
    // Called synchronously by the main window: the set of sessions changed
    // (DBChange) or the user asked for a refresh (Reload).
    virtual void Reload(QObject *Sender) { Q_UNUSED(Sender); }
    virtual void DBChange(QObject *Sender) { Q_UNUSED(Sender); }
    virtual void LoadWindowSize() {}
    virtual void SaveWindowSize() {}

    // The window became the active one: selects its session in the main
    // window's session list (without switching the current window) and
    // presses its task button.
    virtual void Activate();

    // The window's own menus: they stand in the main window's menu bar while
    // this is the active child window.
    void MergeMenus(const QList<QMenu *> &Menus);
    QList<QMenu *> MergedMenus() const;

protected:
    // Call at the end of the descendant's constructor.
    void FormCreated();

    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Ctrl+PgUp (-1) / Ctrl+PgDn (+1): the window's page control moves to the
    // previous or next page. A window whose pages are another control says so.
    virtual void switchPage(int delta);

private:
    void InitControls();
    // A child window just opened: the focus on its control (see FormCreated).
    void TakeFocus();
    void closeWithSession();
    void destroyWithOwner();

    TfrmObject *FOwnerForm = nullptr;
    QMetaObject::Connection FSessionLink;
    bool FMdiChild = true;
    ObjectKind::Code FObjType = ObjectKind::None;
    TWindowObject FWindowObject;
    bool FIsNew = false;
    bool FModified = false;
    bool FUseLowerName = false;
    QPointer<QToolButton> FTaskButton;
    QTabWidget *FPageControl = nullptr;
    QList<QPointer<QMenu>> FMenus;
    bool FMenusLinked = false;
};

// The window a frame or control sits in (its nearest TqxForm ancestor), or
// none.
TqxForm *HoldingForm(const QWidget *w);

// Sets the window's icon to the image of ImageIndex, and its task button's.
void SetFormImage(TqxForm *Form, int ImageIndex);

// Lets the session windows reach their child windows through this base: the
// session a window works on, its close query and the "sessions changed"
// call. Run once at start-up.
void InstallFormSessionHooks();
