/*
 * Base window for creating, changing and dropping one database object, with a definition page, a
 * source page and optional privilege and reference pages. Open sets the identity and the first
 * page, then ShowDefine loads the object and fills the visible page; page changes, reverting and a
 * finished compile come back to ShowDefine. Compile gathers statements from the current page,
 * passes them through the preview, runs them and reloads. FLoading mutes the change handlers while
 * code moves pages or fills controls, and FPage remembers the page last accepted. A refused step
 * mostly ends in qxui::Abort, which unwinds the whole action.
 */
#include "platform/base/qxwords.h"
#include "platform/ui/qxbusy.h"
#include "editors/define/qxdefine.h"

#include "ddl/ddlscript.h"
#include "ddl/objectref.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "editors/define/qxdefhelp.h"
#include "shell/forms/qxwinpos.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/fprint.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_script.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"
#include "editors/frames/rcross.h"
#include "editors/frames/rgrant.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qxpagetabs.h"
#include "platform/ui/qxtoolkeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TqxDefineForm::TqxDefineForm(QWidget *AOwner, const QString &KindText, int CaptionKind, bool Visible)
    : TqxForm(AOwner, Visible), FKindText(KindText), FCaptionKind(CaptionKind)
{
    auto *layout = new QVBoxLayout(this);
    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actCompile = tolMain->addAction(QString::fromUtf8(qxwords::CreateCaption));
    actCompile->setObjectName(QStringLiteral("actCompile"));
    qxui::setImage(actCompile, 15);
    actDelete = tolMain->addAction(QString::fromUtf8(qxwords::DeleteCaption));
    actDelete->setObjectName(QStringLiteral("actDelete"));
    qxui::setImage(actDelete, 41);
    actReload = tolMain->addAction(QString::fromUtf8(qxwords::RevertCaption));
    actReload->setObjectName(QStringLiteral("actReload"));
    qxui::setImage(actReload, 16);
    actClose = tolMain->addAction(QString::fromUtf8(qxwords::ExitCaption));
    actClose->setObjectName(QStringLiteral("actClose"));
    qxui::setImage(actClose, 42);
    // Called once the four actions are in the toolbar.
    qxui::ToolBarKeys(this, {tolMain});
    layout->addWidget(tolMain);

    pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto *nl = new QHBoxLayout(pnlName);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), pnlName));
    cmbSchema = new TNameBox(pnlName);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    // the session's schemas as they are when the list drops down (a window
    // that lists them itself on opening has them read again then)
    cmbSchema->OnDropDown = [this] {
        if (TfrmObject *s = OwnerForm()) {
            QStringList schemas;
            s->GetSchemaInfo(schemas, false);
            SetNames(cmbSchema, schemas);
        }
    };
    nl->addWidget(cmbSchema, 1);
    nl->addWidget(new QLabel(QString::fromUtf8(qxwords::Name), pnlName));
    txtName = new TqxStrEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    nl->addWidget(txtName, 2);
    layout->addWidget(pnlName);

    pagObject = new QTabWidget(this);
    pagObject->setObjectName(QStringLiteral("pagObject"));
    // Created without a parent; addTab hands the page to the tab widget, which then owns it.
    tabDefine = new QWidget;
    tabDefine->setObjectName(QStringLiteral("tabDefine"));
    pagObject->addTab(tabDefine, QString::fromUtf8(qxwords::DefinitionInfo));
    tabSource = new QWidget;
    tabSource->setObjectName(QStringLiteral("tabSource"));
    auto *sl = new QVBoxLayout(tabSource);
    txtSource = new TqxMemo(tabSource);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    sl->addWidget(txtSource);
    pagObject->addTab(tabSource, QString::fromUtf8(qxwords::Source));
    layout->addWidget(pagObject, 1);
    // Tab goes from the name bar into the page, the tabs come after it
    qxui::PageTabsLast(pagObject, this);

    connect(actCompile, &QAction::triggered, this, [this] { qxui::guarded([this] { Compile(this); }); });
    connect(actDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { actDeleteExecute(); }); });
    connect(actReload, &QAction::triggered, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(actClose, &QAction::triggered, this, [this] { CloseWindow(); });
    // Connected after the first pages are added, because QTabWidget already emits currentChanged
    // when its first tab goes in, and pageChanged would then try to load an object before Open has
    // named one.
    connect(pagObject, &QTabWidget::currentChanged, this, [this](int i) { qxui::guarded([&] { pageChanged(i); }); });
    // the source page may always be compiled; elsewhere only a change can
    connect(txtSource, &QsciScintilla::textChanged, this, [this] {
        // Text put in by ShowDefine arrives here too; without this test each load would mark the
        // object as changed.
        if (!FLoading)
            SetModified(true);
    });
}

TqxDefineForm::~TqxDefineForm() = default;

QString TqxDefineForm::ObjectCaption(TfrmObject *Session, const QString &KindText, int CaptionKind,
                                     const QString &Schema, const QString &ObjectName, const QString &TableName)
{
    // Without a session there are no connection parameters to build a caption from, so only the
    // kind and the bare name are shown.
    if (!Session)
        return KindText + ObjectName;
    const pg::Connection &c = Session->dbsMain;
    const TRecParam p = MakeRecParam(c.param(QStringLiteral("Server")), c.param(QStringLiteral("Database")), Schema,
                                     c.param(QStringLiteral("Port")), c.param(QStringLiteral("User_Name")),
                                     QString(), ObjectName, QString(), TableName);
    return KindText + GetRecParamCaption(p, CaptionKind, false);
}

namespace {
// The object a window of Kind shows: schemas, roles, users and tablespaces
// belong to no schema; triggers, rules and constraints are their table's.
TWindowObject windowObject(ObjectKind::Code Kind, const QString &Schema, const QString &ObjectName,
                           const QString &TableName)
{
    // A trigger trg on public.emp gives schema public, table emp and name trg; a role admin gives
    // only the name, even if the caller passed a schema or a table. Both CheckOpened and
    // ShowObject build their key here, so a window is searched for under the same key it was
    // registered with.
    const bool ofTable = Kind == ObjectKind::Trigger || Kind == ObjectKind::Rule || Kind == ObjectKind::Constraint;
    const bool noSchema = Kind == ObjectKind::Schema || Kind == ObjectKind::User || Kind == ObjectKind::Users
        || Kind == ObjectKind::Role || Kind == ObjectKind::Tablespace;
    TWindowObject o;
    o.kind = Kind;
    o.schema = noSchema ? QString() : Schema;
    o.table = ofTable ? TableName : QString();
    o.name = ObjectName;
    return o;
}
} // namespace

// Ends the caller's open by Abort when a window for this object is found in the same session. An
// empty name means a new object, which is never looked up, so several windows for new objects can
// exist side by side.
void TqxDefineForm::CheckOpened(const QMetaObject &AClass, QWidget *AOwner, ObjectKind::Code Kind,
                                const QString &Schema, const QString &ObjectName, const QString &TableName)
{
    if (!ObjectName.isEmpty() && frmMain
        && frmMain->FindWindow(AClass, SessionOf(AOwner), windowObject(Kind, Schema, ObjectName, TableName), true))
        qxui::Abort();
}

void TqxDefineForm::ShowObject(const QString &Schema, const QString &ObjectName, const QString &TableName)
{
    setWindowTitle(ObjectCaption(OwnerForm(), FKindText, FCaptionKind, Schema, ObjectName, TableName));
    SetTaskCaption(CaptionName(ObjectName));
    SetWindowObject(windowObject(ObjType(), Schema, ObjectName, TableName));
}

// Names are kept exactly as the catalog (or the user) gives them: a blank
// at either end is part of the name.
void TqxDefineForm::ShowCompiled(const pg::Connection &Conn)
{
    // Inside an open transaction the success is only provisional, since a rollback would still
    // undo it, so the message says that a COMMIT is needed.
    if (Conn.inTransaction())
        ShowMsg(QStringLiteral("コンパイルは正常に終了しました。\r\n"
                               "変更は開いているトランザクションの中で保留中です（COMMIT するまで確定しません）。"),
                MB_ICONINFORMATION);
    else
        ShowMsg(QStringLiteral("コンパイルは正常に終了しました。"), MB_ICONINFORMATION);
}

QString TqxDefineForm::Schema() const
{
    // an existing object is the one the window opened (or made): its schema
    // as the catalog names it, never the box's text read again
    if (!IsNew() && FIdentified)
        return FSchemaName;
    return PickedName(cmbSchema);
}

void TqxDefineForm::SetIsNew(bool Value)
{
    // Taken while IsNew still gives the old state: this is the moment a new object becomes an
    // existing one, and the typed schema and name become its fixed identity. An object already
    // identified by Open and not new keeps its names.
    if (!Value && (IsNew() || !FIdentified)) {
        FSchemaName = PickedName(cmbSchema);
        FObjectName = NameOfTyped(txtName->text());
        FIdentified = true;
    }
    // known before the window shows whether the object is new (its
    // actions follow it) and before it loads
    FReadOnlyObject = !Value && ddl::isSystemSchema(OwningSchema());
    // Comes last, since the test above needs the old state and the read-only flag has to be set by
    // now.
    TqxForm::SetIsNew(Value);
}

// Follows the same rule as Schema: the stored name for an identified object, the typed text read
// as a name otherwise.
QString TqxDefineForm::ObjectName() const
{
    if (!IsNew() && FIdentified)
        return FObjectName;
    return NameOfTyped(txtName->text());
}

// Applies to new objects only; the name of an existing one is not taken from the box, so its text
// needs no check.
void TqxDefineForm::RefuseTypedObjectName()
{
    if (IsNew() && RefuseTypedName(txtName))
        qxui::Abort();
}

// Deletion is deferred to the event loop, so the code that was opening the window can still unwind
// through it. The surrounding frame goes as well, otherwise an empty one would stay behind; if the
// frame is deleted first, Qt removes the pending deletion of its child.
void TqxDefineForm::DiscardFailedOpen()
{
    SetModified(false);
    deleteLater();
    if (QWidget *frame = parentWidget())
        frame->deleteLater();
}

// To be called before Open, if at all: Open falls back to the definition page when asked for a
// privilege page that does not exist. The same holds for AddCrossPage.
void TqxDefineForm::AddGrantPage()
{
    tabGrant = new QWidget;
    tabGrant->setObjectName(QStringLiteral("tabGrant"));
    auto *l = new QVBoxLayout(tabGrant);
    fraGrant = new TfraGrant(tabGrant);
    l->addWidget(fraGrant);
    pagObject->addTab(tabGrant, QString::fromUtf8(qxwords::Privileges));
}

void TqxDefineForm::AddCrossPage()
{
    tabCross = new QWidget;
    tabCross->setObjectName(QStringLiteral("tabCross"));
    auto *l = new QVBoxLayout(tabCross);
    fraCross = new TfraCross(tabCross);
    l->addWidget(fraCross);
    pagObject->addTab(tabCross, QString::fromUtf8(qxwords::CrossReference));
}

// An empty ObjectName opens the window for a new object: nothing is identified, and ShowDefine
// skips the load. Otherwise the names given here are the identity that Schema and ObjectName
// return.
void TqxDefineForm::Open(const QString &Schema, const QString &ObjectName, TOpenMode OpenMode)
{
    SetQueries();
    SetPickedName(cmbSchema, Schema);
    FSchemaName = Schema;
    FObjectName = ObjectName;
    FIdentified = !ObjectName.isEmpty();
    // shown as it would be typed, so that the bar reads back as the name
    txtName->setText(TypedFormOf(ObjectName));
    QWidget *page = tabDefine;
    switch (OpenMode) {
    case omSource:
        page = tabSource;
        break;
    case omCross:
        page = tabCross ? tabCross : tabDefine;
        break;
    case omGrant:
        page = tabGrant ? tabGrant : tabDefine;
        break;
    default:
        break;
    }
    // The first page is chosen silently and recorded in FPage, so pageChanged does not load it;
    // the single load is the ShowDefine call at the end, after SetIsNew has settled whether there
    // is anything to read.
    FLoading = true;
    pagObject->setCurrentWidget(page);
    FPage = pagObject->currentIndex();
    FLoading = false;
    SetIsNew(ObjectName.isEmpty());
    ShowDefine();
}

void TqxDefineForm::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(FKindText + QString::fromUtf8(qxwords::New));
        SetTaskCaption(QString::fromUtf8(qxwords::New));
        SetWindowObject(TWindowObject());
    } else {
        ShowObject(Schema(), ObjectName());
    }
    // The name bar accepts input only while the object is new; later edits there would have no
    // effect on its identity.
    pnlName->setEnabled(IsNew());
}

// The compile action depends on the page as well as on the mark: on the source page it is enabled
// even with Value false, on the definition page only with Value true, and nowhere if the object
// may not be changed. ShowDefine ends with this call, which is how the action is brought up to
// date after a page change.
void TqxDefineForm::SetModified(bool Value)
{
    TqxForm::SetModified(Value);
    if (actCompile && pagObject)
        actCompile->setEnabled((Value || pagObject->currentWidget() == tabSource) && MayChangeObject());
}

// Checks in the order of name, then schema, and stops at the first failure with the focus in the
// box concerned. Returning normally means both are filled in.
void TqxDefineForm::CheckEntries()
{
    if (txtName->IsNull()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterName), MB_ICONWARNING);
        txtName->setFocus();
        qxui::Abort();
    }
    if (cmbSchema->IsNull()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterSchemaName), MB_ICONWARNING);
        cmbSchema->setFocus();
        qxui::Abort();
    }
    // a schema typed that names nothing (an unclosed quote ...) is said as
    // such rather than read as no schema; an identified object's schema is
    // the catalog's, never the box's text
    if ((IsNew() || !FIdentified) && RefuseNoName(cmbSchema, QString()))
        qxui::Abort();
}

int TqxDefineForm::NoChangeFlags() const
{
    return MB_ICONWARNING;
}

// Does nothing in a window that has no privilege page; ShowCross does the same for the reference
// page.
void TqxDefineForm::ShowGrant()
{
    if (fraGrant)
        fraGrant->ShowData(Schema(), ObjectName());
}

void TqxDefineForm::ShowCross()
{
    if (fraCross)
        fraCross->ShowData(Schema(), ObjectName());
}

// Reloads the object and refills the visible page, dropping any edits in the controls, so callers
// ask about changes beforehand. Ends by Abort if an existing object cannot be read.
void TqxDefineForm::ShowDefine()
{
    qxui::WaitCursor wait;
    // Covers the whole function, early exits by exception included, so the flag cannot stay set
    // after a failed load.
    const TFlagScope loading(FLoading);
    // known before the load, which shows the controls accordingly
    FReadOnlyObject = !IsNew() && ddl::isSystemSchema(OwningSchema());
    if (!IsNew() && !LoadDefine()) {
        // Only the interactive mode shows a box; when a script is being written, the load failure
        // ends in the Abort alone.
        if (SourceMode == smShow)
            ShowMsg(QString::fromUtf8(qxwords::DefinitionUnreadable), MB_ICONERROR);
        qxui::Abort();
    }
    // Follows the load, so that it works on the values just read and not on those of the previous
    // display.
    SaveControls();
    QWidget *page = pagObject->currentWidget();
    // In smText mode the source is built whichever page is in front, because WriteScript reads it
    // from the memo while the definition page is current.
    if (page == tabSource || SourceMode == smText) {
        QStringList lines;
        GetSourceCreate(lines);
        txtSource->clear();
        txtSource->setText(lines.join(QLatin1Char('\n')));
        txtSource->setModified(false);
        // Without this, undo would bring back the text of the previous load.
        txtSource->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
        txtSource->setCursorPosition(0, 0);
    } else if (page == tabGrant && !IsNew()) {
        ShowGrant();
    } else if (page == tabCross && !IsNew()) {
        ShowCross();
    }
    // Comes after all filling, so a load always ends as unchanged, whatever the steps before it
    // marked.
    SetModified(false);
    if (!MayChangeObject()) {
        actDelete->setEnabled(false);
        LockInputs();
    }
}

void TqxDefineForm::LockInputs()
{
    // The privilege page's frame asks the window itself; the reference page
    // and the viewing pages change nothing.
    for (int i = 0; i < pagObject->count(); ++i) {
        QWidget *page = pagObject->widget(i);
        if (page == tabGrant || page == tabCross || FViewingPages.contains(page))
            continue;
        // findChildren goes through all levels, so controls nested in frames and group boxes are
        // reached too. Text controls and grids become read-only and can still be scrolled and
        // copied from; combo boxes, buttons and check lists have to be disabled, except those
        // marked with ViewChoice, which only choose what is shown.
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (qobject_cast<TqxInplaceEditor *>(w))
                continue;   // its grid's
            if (auto *grid = qobject_cast<TqxStringGrid *>(w))
                grid->setReadOnly(true);
            else if (auto *line = qobject_cast<QLineEdit *>(w))
                line->setReadOnly(true);
            else if (auto *memo = qobject_cast<QsciScintilla *>(w))
                memo->setReadOnly(true);
            else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                spin->setReadOnly(true);
            else if ((qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w)
                      || qobject_cast<TqxCheckListBox *>(w))
                     && !w->property(ViewChoice).toBool())
                w->setEnabled(false);
        }
    }
}

// Brings the user to the page and control that need correcting, then aborts the running action.
// The move is made under FLoading so that pageChanged neither asks about the edits nor reloads
// over them, and FPage is set by hand because that handler was muted.
void TqxDefineForm::RefusedOnPage(QWidget *page, QWidget *focus)
{
    FLoading = true;
    pagObject->setCurrentWidget(page);
    FLoading = false;
    FPage = pagObject->currentIndex();
    focus->setFocus();
    qxui::Abort();
}

// The tab widget has already moved when this runs, so FPage still names the page being left. With
// edits on page 0 and a click on page 1, index is 1 and FPage is 0. Answering No falls through to
// ShowDefine, which discards the edits.
void TqxDefineForm::pageChanged(int index)
{
    if (FLoading || index == FPage)
        return;
    if (Modified()) {
        const auto answer = qxui::Dialogs::message(QString::fromUtf8(qxwords::ChangedCompile),
                                                   QMessageBox::Question,
                                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                   QMessageBox::NoButton, this);
        // A box closed without an answer counts as Cancel: the old page returns with its edits,
        // and FPage needs no change.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton) {
            FLoading = true;
            pagObject->setCurrentIndex(FPage);
            FLoading = false;
            return;
        }
        if (answer == QMessageBox::Yes) {
            // compile what the page showed, then go on
            const int to = index;
            FLoading = true;
            // Compile chooses its statements by the current page, so the page with the edits has
            // to be in front again before it runs.
            pagObject->setCurrentIndex(FPage);
            FLoading = false;
            Compile(this);
            // Still modified means the compile did not go through, for instance because the
            // preview was cancelled; the window then stays on the old page. An Abort inside
            // Compile has the same effect, as the move below is never reached.
            if (Modified())
                return;
            FLoading = true;
            pagObject->setCurrentIndex(to);
            FLoading = false;
        }
    }
    FPage = pagObject->currentIndex();
    ShowDefine();
}

// Asks only when there are edits to lose, and anything but Yes keeps them.
void TqxDefineForm::Reload(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (Modified()) {
        if (qxui::Dialogs::message(QString::fromUtf8(qxwords::RevertAllChanges), QMessageBox::Question,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, this)
            != QMessageBox::Yes)
            return;
    }
    ShowDefine();
}

// Collects statements for the current page, previews them, runs them and reloads. Leaving early,
// through a refusal, a cancelled preview or a failed run, keeps the typed input and the new state;
// only finding nothing to run reloads the page.
void TqxDefineForm::Compile(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!MayChangeObject())
        qxui::Abort();
    ExitActiveControl();
    CheckEntries();
    RefuseTypedObjectName();
    QWidget *page = pagObject->currentWidget();
    // Remembered up front, because SetIsNew(false) further down changes the answer of IsNew.
    const bool exists = !IsNew();
    QStringList list;
    // a DROP + CREATE is all or nothing: a run the user went on with past a
    // failure must not leave the object dropped
    bool recreate = false;
    if (page == tabSource) {
        // the source as typed replaces the object
        if (exists) {
            // Checked before any DROP is built, since replacing the object would otherwise
            // overwrite a definition changed elsewhere after this window read it.
            CheckUnchangedSinceRead();
            GetSourceDrop(list);
        }
        recreate = exists;
        QStringList typed = SourceLines();
        if (exists)
            PrepareSourceRun(typed);
        list << typed;
        if (exists) {
            QStringList after;
            GetSourceAfter(after);
            if (!after.isEmpty()) {
                // the text's last statement may lack its ";" line
                int last = int(list.size()) - 1;
                // Trailing blank lines are skipped to find the last real one. A list ending in
                // "END" and "" stops at "END", so a ";" line is added before the follow-up
                // statements; if that line is already ";" nothing is added. Without the separator
                // the first follow-up statement would run into the typed one.
                while (last >= 0 && list.at(last).trimmed().isEmpty())
                    --last;
                if (last >= 0 && list.at(last).trimmed() != QLatin1String(";"))
                    list << QStringLiteral(";");
                list << after;
            }
        }
    } else if (page == tabGrant) {
        if (fraGrant)
            fraGrant->GetSource(list);
    } else {
        // An existing object is either dropped and created again or altered in place, as the
        // window's IsRecreate decides; a new one is always created, with no DROP in front.
        recreate = exists && IsRecreate();
        if (recreate) {
            CheckUnchangedSinceRead();
            GetSourceDrop(list);
        }
        if (recreate || !exists)
            GetSourceCreate(list);
        else
            GetSourceAlter(list);
    }
    if (ReportNoChange(list, NoChangeFlags()))
        return;
    // The preview may replace the contents of list, so the run below has to use the list and not a
    // copy made earlier.
    if (!TfrmDDLPreview::ShowWindow(list, Schema(), ObjectName()))
        return;
    TfrmObject *session = OwnerForm();
    if (!session)
        qxui::Abort();
    // Has to precede the run, as the old definition can no longer be read once it has been
    // replaced. A new object has no earlier state to keep.
    if (exists)
        session->SaveBeforeSource(Schema(), ObjectName(), ObjType(), HistoryOid(), HistoryTable());
    RunInTransaction(session, list, recreate || RunsAllOrNothing(), false);
    // A run that ends without an exception is no proof that the object was made, so a new one is
    // looked up first. If it is not there, the window stays new with the typed text intact.
    if (!exists && !FoundOnServer())
        return StayNewAfterRun();
    session->SaveAfterSource(Schema(), ObjectName(), ObjType(), HistoryOid(), HistoryTable());
    // Turns the typed names into the object's identity, so the reload below reads the object just
    // made. For an existing object the identity is unchanged.
    SetIsNew(false);
    SetModified(false);
    TfrmDDLExec::WaitProc();
    ShowDefineAfterRun();
}

// Compares the definition read on opening with the one read now, line by line and in order. Any
// difference is reported with `what` naming the part concerned, and the caller is ended by Abort,
// so nothing after the call runs.
void TqxDefineForm::RefuseWhenChanged(const QStringList &read, const QStringList &now, const QString &what)
{
    if (read == now)
        return;
    ShowMsg(QStringLiteral("画面を開いた後に") + what + QStringLiteral("の定義が変更されています。") + QStringLiteral("\r\n")
                + QString::fromUtf8(qxwords::RefreshThenChange),
            MB_ICONWARNING);
    qxui::Abort();
}

void TqxDefineForm::StayNewAfterRun()
{
    TfrmDDLExec::WaitProc();
    TfrmDDLExec::Record().tellStatus();
}

void TqxDefineForm::ShowDefineAfterRun()
{
    ShowDefine();
    TfrmDDLExec::Record().tellStatus();
}

void TqxDefineForm::RunInTransaction(TfrmObject *session, QStringList &list, bool allOrNothing,
                                     bool waitOnFailure)
{
    try {
        TfrmDDLExec::RunInTransaction(session, list, allOrNothing);
    } catch (...) {
        // the script window shows what failed; nothing of the run stays
        if (waitOnFailure)
            TfrmDDLExec::WaitProc();
        // Every exception from the run is turned into the silent Abort, so code after a call to
        // this function can count on a run that returned normally.
        qxui::Abort();
    }
}

QStringList TqxDefineForm::SourceLines() const
{
    return SqlTextLines(txtSource->text());
}

// True tells the caller to stop: the list holds nothing but white space, the message has been
// shown and the page reloaded. A list of blank lines counts as empty too.
bool TqxDefineForm::ReportNoChange(const QStringList &List, int Flags)
{
    if (!TrimSpace(List.join(QLatin1Char('\n'))).isEmpty())
        return false;
    ShowMsg(QString::fromUtf8(qxwords::NoChangesFound), Flags);
    // nothing ran: a new object stays new
    ShowDefine();
    return true;
}

// Gives a session that is never null; without one the caller is ended by Abort.
TfrmObject *TqxDefineForm::ScriptSession(QWidget *AOwner)
{
    TfrmObject *session = SessionOf(AOwner);
    if (!session)
        qxui::Abort();
    return session;
}

void TqxDefineForm::WriteScript(QIODevice *Stream)
{
    // Set before ShowDefine, which then puts the generated source into the memo although the
    // definition page is in front. The text is read from there afterwards.
    SourceMode = smText;
    pagObject->setCurrentWidget(tabDefine);
    ShowDefine();
    WriteScriptLines({txtSource->text()}, Stream);
}

void TqxDefineForm::WriteScriptLines(const QStringList &Lines, QIODevice *Stream)
{
    // A QBuffer marks output that stays in memory and is written as UTF-16LE; any other device
    // gets the encoding set for files.
    const bool memory = qobject_cast<QBuffer *>(Stream) != nullptr;
    WriteScriptFileText(Lines, Stream, memory ? qxtext::Encoding::UTF16LE : GetFileEncoding());
}

// Only creates and connects the two actions; placing them in a toolbar or menu is left to the
// caller. Both handlers return at once for a new or modified object.
void TqxDefineForm::AddOutputActions()
{
    actPrint = new QAction(QString::fromUtf8(qxwords::PrintCaption), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    qxui::setImage(actPrint, 98);
    actSave = new QAction(QString::fromUtf8(qxwords::SaveFileCaption), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    qxui::setImage(actSave, 18);
    connect(actPrint, &QAction::triggered, this, [this] { qxui::guarded([this] { actPrintExecute(); }); });
    connect(actSave, &QAction::triggered, this, [this] { qxui::guarded([this] { actSaveExecute(); }); });
}

// Decides what LoadWindowSize and SaveWindowSize do: without a key both do nothing, with WithPlace
// they use the window position functions, otherwise the width and height helpers of qxdef. Set it
// before either is called, and keep it the same for both, so that a size is read from where it was
// written.
void TqxDefineForm::SetSizeKey(const QString &Key, bool WithPlace)
{
    FSizeKey = Key;
    FSizeWithPlace = WithPlace;
}

void TqxDefineForm::LoadWindowSize()
{
    if (FSizeKey.isEmpty())
        return;
    if (FSizeWithPlace)
        LoadWindowPos(this, FSizeKey);
    else
        qxdef::loadSize(this, FSizeKey);
}

void TqxDefineForm::SaveWindowSize()
{
    if (FSizeKey.isEmpty())
        return;
    if (FSizeWithPlace)
        SaveWindowPos(this, FSizeKey);
    else
        qxdef::saveSize(this, FSizeKey);
}

void TqxDefineForm::actDeleteExecute()
{
    TfrmObject *session = OwnerForm();
    // An empty DeleteSQL means there is no statement to drop this object with, so the user is not
    // even asked.
    if (!session || !MayChangeObject() || !CanDelete() || DeleteSQL(false).isEmpty())
        return;
    bool cascade = false;
    // A null pointer leaves the CASCADE check box out; cascade then stays false for the statement
    // below.
    if (!qxdef::confirmDelete(DeleteOffersCascade() ? &cascade : nullptr))
        return;
    qxdef::dropObject(session, ShownName(ObjectName()), DeleteSQL(cascade));
    // Reached only after a successful drop, since dropObject throws otherwise and the window stays
    // open. The mark is cleared before closing because edits to a dropped object have nothing left
    // to apply to.
    SetModified(false);
    actClose->trigger();
}

void TqxDefineForm::actPrintExecute()
{
    // What is printed is generated by GetSourceCreate, so pending edits or an object not yet
    // created would not match the paper.
    if (IsNew() || Modified())
        return;
    const QString title = CaptionName(Schema()) + QLatin1Char('.') + CaptionName(ObjectName());
    // The title is captured by value, so the procedure owns its copy and does not depend on this
    // function's local variable.
    TfrmPrint::ShowWindow(title, [this, title] {
        TfrmPrint::BeginPrint();
        // The destructor ends the print job even when building or printing the source throws. It
        // is declared after BeginPrint, so a job that failed to begin is not ended.
        struct End {
            ~End() { TfrmPrint::EndPrint(); }
        } end;
        QStringList lines;
        GetSourceCreate(lines);
        TfrmPrint::PrintSource(title, lines, true);
    });
}

void TqxDefineForm::actSaveExecute()
{
    if (IsNew() || Modified())
        return;
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.parent = this;
    req.directory = qxOption.FileDir;
    // The plain names are used here, giving for example public.emp.sql, and characters unfit for a
    // file name are then removed.
    req.fileName = RemoveFileNameChars(Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(".sql"));
    req.filter = QString::fromUtf8(qxwords::SqlFileFilter);
    const qxui::DialogAnswer answer = qxui::Dialogs::ask(req);
    if (answer.paths.isEmpty())
        return;
    const QString file = answer.paths.first();
    QStringList lines;
    GetSourceCreate(lines);
    // Written aside and put in place only when every byte reached the disk:
    // a full disk or a folder that takes no files leaves the old file (or
    // none) and says why.
    try {
        qxtext::writeTextFile(file, qxtext::joinLines(lines), GetFileEncoding(), false);
    } catch (const qxtext::FileError &e) {
        ShowMsg(e.message() + QStringLiteral("\n\nスクリプトは出力されていません。"), MB_ICONERROR);
        return;
    }
    ShowMsg(QString::fromUtf8(qxwords::ScriptWritten), MB_ICONINFORMATION);
    // The folder is remembered only after a successful write, so a failed one does not become the
    // next proposal. Saving to /home/u/out/a.sql stores /home/u/out/ with the closing slash.
    qxOption.FileDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
}
