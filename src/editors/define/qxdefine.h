#pragma once
// What every definition window shares: the page control with the definition
// and source pages (and the privilege and reference pages of the kinds that
// have them), the name bar, the four actions "作成(&C)", "削除(&D)", "戻す(&R)"
// and "終了(&X)", loading from the catalogs with a snapshot of the controls,
// the compile (statements built from what changed, the DDL preview, the
// script run inside a transaction, the DDL history, reload), and the
// writing of the object's script without a window on screen.
//
// A window of a kind derives from TqxDefineForm, builds its own controls
// and pages, and supplies the loading and statement-building roles.

#include "platform/ui/qxexcept.h"
#include "shell/forms/qxforms.h"
#include "core/options/qxsub_option.h"
#include "core/ui/qxnamebox.h"

#include <QStringList>

class QAction;
class QIODevice;
class QTabWidget;
class QToolBar;
class TfraCross;
class TfraGrant;
class TqxComboBox;
class TqxMemo;
class TqxStrEdit;
namespace pg {
class Connection;
}

// Raises a flag (a window's "filling its controls" flag) for the length of
// a scope and lowers it at the end, also when an exception leaves the scope.
class TFlagScope
{
public:
    explicit TFlagScope(bool &Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
};

class TqxDefineForm : public TqxForm
{
    Q_OBJECT
public:
    // Visible: false for a window that only writes the object's script.
    TqxDefineForm(QWidget *AOwner, const QString &KindText, int CaptionKind, bool Visible = true);
    ~TqxDefineForm() override;

    // The caption of an object's window: KindText followed by the session's
    // caption of the object (kind 3 schema.object, 5 schema.table.object,
    // 6 object, each with the database part), every name in its caption
    // form. For the eye only.
    static QString ObjectCaption(TfrmObject *Session, const QString &KindText, int CaptionKind,
                                 const QString &Schema, const QString &ObjectName,
                                 const QString &TableName = QString());
    // Raises the silent abort when a window of class AClass is open on the
    // session of AOwner showing the object of kind Kind named by the catalog
    // names given (a kind without a schema ignores Schema; TableName only
    // for the kinds of a table), bringing it to the front: nothing new is
    // created then. An empty ObjectName (a new object) finds nothing.
    static void CheckOpened(const QMetaObject &AClass, QWidget *AOwner, ObjectKind::Code Kind,
                            const QString &Schema, const QString &ObjectName,
                            const QString &TableName = QString());
    // Tells the user a compile on `Conn` succeeded. Inside the user's own
    // open block the change is only pending there (the user's COMMIT makes
    // it, a ROLLBACK takes it away again), and the message says so.
    static void ShowCompiled(const pg::Connection &Conn);

    // The object's schema: for an existing object the one it was opened
    // with (or created in), byte for byte; for a new one the schema picked
    // (or typed) in the name bar.
    QString Schema() const;
    // The object's name: for an existing object the one it was opened with
    // (or created under), byte for byte; for a new one what is typed in the
    // name bar, read as every box reads a typed name (empty while that
    // names nothing).
    QString ObjectName() const;
    // While the window is new and its name bar holds a text that names
    // nothing (an unclosed quote, say): says why, focuses the bar and
    // aborts, before any statement.
    void RefuseTypedObjectName();
    // As TqxForm's, and an object that becomes existing (created by the
    // window) is from then on identified by the schema it was made in.
    void SetIsNew(bool Value);

    // Whether this window may change its object: not while it shows one of
    // the schemas the server keeps for itself (its catalogs, the
    // information schema, TOAST tables and their indexes). Such an object
    // is shown with nothing to type into or pick, without 作成 and 削除,
    // and nothing is sent for it. Each window learns it from its own load;
    // no other window's load touches it.
    bool MayChangeObject() const override { return !FReadOnlyObject; }

    // A page that only shows what the object holds (its rows, its plan)
    // and has rules of its own for what may be changed there: the lock of
    // a read-only object leaves its controls alone.
    void AddViewingPage(QWidget *Page) { FViewingPages << Page; }
    // A window whose opening failed goes away, with its child-window frame,
    // without asking anything.
    void DiscardFailedOpen();

    // Loads the page shown from the catalogs (the definition, the source,
    // the privileges or the references) and takes the snapshot.
    void ShowDefine();
    void Compile(QObject *Sender) override;
    void Reload(QObject *Sender) override;
    void ChangedIsNew() override;
    // Compile is enabled while the window is modified or shows its source.
    void SetModified(bool Value) override;
    // Loads in script mode and writes the CREATE script to Stream: UTF-16 LE
    // into an in-memory buffer, else in the text encoding of the options;
    // never a byte-order mark.
    void WriteScript(QIODevice *Stream);
    // What WriteScript writes for the lines of a script (each may hold line
    // ends of its own): carriage returns dropped, a last empty line dropped,
    // empty lines removed under the script option, CR LF after every line,
    // UTF-16 LE into an in-memory buffer, else the text encoding of the
    // options. The script writers without a window write through here too.
    static void WriteScriptLines(const QStringList &Lines, QIODevice *Stream);

    // The commands every kind shares, written once: a kind supplies only
    // the statement that drops its object (DeleteSQL), whether it may be
    // dropped now (CanDelete) and the key its size is kept under.
    // - Delete asks first (with the CASCADE box where the kind offers it),
    //   drops the object and closes the window.
    // - Print and Save (kinds that add them with AddOutputActions) print or
    //   save the CREATE text of the object as the server holds it, so only
    //   while nothing is changed; a file that cannot be written whole is
    //   not left behind, and the user is told why.
    void actDeleteExecute();
    void actPrintExecute();
    void actSaveExecute();

    // Controls every definition window has.
    QToolBar *tolMain = nullptr;
    QAction *actCompile = nullptr;
    QAction *actDelete = nullptr;
    QAction *actReload = nullptr;
    QAction *actClose = nullptr;
    QWidget *pnlName = nullptr;
    TNameBox *cmbSchema = nullptr;
    TqxStrEdit *txtName = nullptr;
    QTabWidget *pagObject = nullptr;
    QWidget *tabDefine = nullptr;
    QWidget *tabSource = nullptr;
    TqxMemo *txtSource = nullptr;
    QWidget *tabGrant = nullptr;   // only kinds with privileges
    TfraGrant *fraGrant = nullptr;
    QWidget *tabCross = nullptr;   // only kinds with references
    TfraCross *fraCross = nullptr;
    QAction *actPrint = nullptr;   // only kinds with output actions
    QAction *actSave = nullptr;

protected:
    // The last steps of a visible window's construction, for the kinds made
    // by a static Create: the task button, FormCreated, then `open` (which
    // ends with Open). A window whose opening fails is discarded.
    template <class W, class F>
    static W *OpenCreated(W *w, F &&open)
    {
        try {
            w->CreateTaskButton();
            w->FormCreated();
            open(w);
        } catch (...) {
            w->DiscardFailedOpen();
            throw;
        }
        return w;
    }
    // The session a script without a window is written for; the silent
    // abort when there is none.
    static TfrmObject *ScriptSession(QWidget *AOwner);
    // The definition such a script writes: the one the session's script
    // cache holds ahead, else read from the catalogs by `load`; the silent
    // abort when the object is not there.
    template <class Def, class Load>
    static Def ScriptDefinition(const Def *held, Load &&load)
    {
        Def def = held ? *held : load();
        if (!def.found)
            qxui::Abort();
        return def;
    }
    // Runs `list` in the script window inside a transaction of the session
    // (a savepoint in the user's own block). With `allOrNothing` a run the
    // user went on with past a failure is undone whole. A run that does not
    // end well is rolled back and ends in the silent abort (with
    // `waitOnFailure`, once the script window is done).
    static void RunInTransaction(TfrmObject *session, QStringList &list, bool allOrNothing,
                                 bool waitOnFailure);

    // A check that refused an entry (its message said) shows the entry's
    // page without the question about compiling first, gives the entry the
    // focus and ends the compile with the silent abort.
    [[noreturn]] void RefusedOnPage(QWidget *page, QWidget *focus);
    // Reads the object again after a run and leaves the run's outcome in
    // the status bar: a slow read of the catalog tells its own end there,
    // which would otherwise stand in place of what the server kept.
    void ShowDefineAfterRun();
    // Adds the privilege and reference pages (call from the constructor).
    void AddGrantPage();
    void AddCrossPage();
    // Makes actPrint and actSave; the window places them.
    void AddOutputActions();
    // The window's size (and, with WithPlace, its place) is kept under
    // GUI\<Key> while the window is in its normal state.
    void SetSizeKey(const QString &Key, bool WithPlace = false);
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    // The delete command's parts: the object may be dropped now (it exists
    // and is not read-only), the question carries the CASCADE box, and the
    // statement that drops it (none: the kind has no delete).
    virtual bool CanDelete() const { return !IsNew(); }
    virtual bool DeleteOffersCascade() const { return false; }
    virtual QString DeleteSQL(bool Cascade) const
    {
        Q_UNUSED(Cascade);
        return QString();
    }
    // A writer's statement lines as the one text DeleteSQL hands over.
    static QString StatementText(const QStringList &lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }
    // The window now shows that existing object: its caption, its button in
    // the main window's window strip (the name as captions show it, so
    // twins read apart) and the object it is found by.
    void ShowObject(const QString &Schema, const QString &ObjectName, const QString &TableName = QString());
    // The last step of a visible window's construction: puts schema and name
    // in the name bar, chooses the page by OpenMode, sets IsNew and loads.
    void Open(const QString &Schema, const QString &ObjectName, TOpenMode OpenMode);

    // Roles of a kind.
    virtual void SetQueries() {}
    // Fills the controls of an existing object; false when the catalog has
    // no such object.
    virtual bool LoadDefine() = 0;
    // Whether the catalog now holds the object the window's entries name
    // (its schema, its name and, for an object of a table, the table
    // picked), read by the kind's own reader and leaving the controls as
    // they are: after a run, a new object becomes the existing one only
    // when the server has it (its CREATE may have failed, the user going on
    // past the failure, or the text typed may have made another object).
    virtual bool FoundOnServer() = 0;
    // After a run that made no object for a new window (FoundOnServer
    // false): the window stays a new one with the user's entries, and the
    // status bar tells the run as the server kept it.
    void StayNewAfterRun();
    // Snapshot of every data-entry control (Save()).
    virtual void SaveControls() {}
    // Required entries: show the message, focus the control, qxui::Abort().
    virtual void CheckEntries();
    virtual bool IsRecreate() { return false; }
    // Before a re-creation (DROP and CREATE, made from what the window
    // read): a kind re-created so reads the object as the server holds it
    // now and refuses (RefuseWhenChanged) when it changed since, since the
    // re-creation would undo what others did (a comment, a state).
    virtual void CheckUnchangedSinceRead() {}
    // Says that the object (`what`: the kind's word) changed since the
    // window read it and ends with the silent abort, when `read` and `now`
    // (the writer's statements of each) differ.
    void RefuseWhenChanged(const QStringList &read, const QStringList &now, const QString &what);
    // A run with a failed statement is undone whole (the window stays as
    // the user left it), not only a DROP + CREATE.
    virtual bool RunsAllOrNothing() const { return false; }
    // The source page's lines as they are to run (a kind may turn them into
    // the statements that keep the object).
    virtual void PrepareSourceRun(QStringList &Lines) { Q_UNUSED(Lines); }
    virtual void GetSourceCreate(QStringList &S) = 0;
    virtual void GetSourceAlter(QStringList &S) { Q_UNUSED(S); }
    virtual void GetSourceDrop(QStringList &S) { Q_UNUSED(S); }
    // What follows the source text of an existing object (what its DROP
    // took along and the text does not make again).
    virtual void GetSourceAfter(QStringList &S) { Q_UNUSED(S); }
    // The privilege and reference pages' loads (the frames' ShowData).
    virtual void ShowGrant();
    virtual void ShowCross();
    // The icon of "変更箇所が見つかりませんでした。".
    virtual int NoChangeFlags() const;
    // The source page's text as statement lines (carriage returns dropped).
    QStringList SourceLines() const;
    // When `List` holds no statement: says that nothing changed (with the
    // icon of `Flags`), shows the object as it stands and returns true.
    bool ReportNoChange(const QStringList &List, int Flags);
    // The oid and table name the DDL history files are written for.
    virtual quint32 HistoryOid() const { return 0; }
    virtual QString HistoryTable() const { return QString(); }

    // Set while the window fills its controls, so that their change
    // signals do not count as the user's changes.
    bool FFilling = false;
    // The schema that decides whether the object is the server's own: the
    // object's schema (a schema's window: the schema itself).
    virtual QString OwningSchema() const { return Schema(); }

private:
    void pageChanged(int index);
    // Leaves nothing to change on the pages of an object the window may
    // only show: boxes and lines read-only, picks, check boxes and the
    // buttons that change the definition disabled, grids shown only.
    void LockInputs();

    QString FKindText;
    QString FSizeKey;
    bool FSizeWithPlace = false;
    int FCaptionKind = 3;
    int FPage = 0;
    bool FLoading = false;
    QString FSchemaName;        // the existing object's schema
    QString FObjectName;        // and its name
    bool FIdentified = false;   // FSchemaName and FObjectName hold it
    bool FReadOnlyObject = false;
    QList<QWidget *> FViewingPages;
};

// A definition window of one kind of object, with the definition it last
// read from the catalogs (what the controls are compared with).
template <class Def>
class TqxDefineFormOf : public TqxDefineForm
{
public:
    using TqxDefineForm::TqxDefineForm;
    const Def &LoadedDef() const { return FLoaded; }

protected:
    Def FLoaded;
};
