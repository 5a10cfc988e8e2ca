/*
 * Drives a window that edits one grantee's privileges on the objects selected in the session's
 * list. ReadObjectSelection copies the selection to FItems, fillGrantedList lists what is held and
 * enables the lines that apply, and lstUserClick then sets the check states and saves them as the
 * baseline that Compile compares with; the steps need this order. Compile and RevokeSelected read
 * each object's access list again just before building its statements, and start no further object
 * after a failure or Esc. Both collect their outcome in a run record that is told at the end.
 */
#include "editors/grant/fgrant.h"

#include "ddl/acl.h"
#include "ddl/function.h"
#include "ddl/objectops.h"
#include "platform/base/qxwords.h"
#include "shell/forms/qxwinpos.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_rows.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxfocusreturn.h"
#include "core/ui/qxrunrecord.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Compared exactly with the grantee's caption. For this grantee the grant option boxes stay
// disabled and a double click opens nothing.
const QString kPublic = QStringLiteral("public");

// Hidden sub-items of a granted row after the shown columns.
enum { SubTypeCode = 4, SubSchema = 5, SubName = 6, SubOid = 7 };

// A function's item named as the catalog holds its oid now: its schema,
// name and argument types, which the statements name it by. A function that
// is gone stops the command: no statement may name another in its place.
void nameRoutine(TfrmObject *s, bulkgrant::Item &item)
{
    if (item.type != ObjectKind::Function)
        return;
    // Looked up by oid because the list may be out of date: a function renamed since it was listed
    // is still found, and the statements then use its new name.
    const ddl::RoutineIdentity r = ddl::routineIdentity(s->dbsMain, item.oid, qxNameCase());
    if (!r.found)
        throw qxui::Error(QStringLiteral("関数 ") + ShownName(item.schema) + QLatin1Char('.') + ShownName(item.name)
                          + QString::fromUtf8(qxwords::DoesNotExist));
    item.schema = r.schema;
    item.name = r.name;
    item.argDel = r.arguments;
    item.routineKind = r.kind;
}

// Sends the statements one by one; a role switched to for a revoke in
// another grantor's name is switched back also when a statement fails.
void sendStatements(TfrmObject *s, const QStringList &statements)
{
    // True while a role switch is in force. It changes only after ExecuteSQL has returned, so a
    // switch that fails itself needs no reset, while a failed reset is tried once more in the
    // handler.
    bool switched = false;
    try {
        for (const QString &sql : statements) {
            s->ExecuteSQL(sql);
            if (ddl::isRoleSwitch(sql))
                switched = true;
            else if (sql == ddl::resetRoleSQL())
                switched = false;
        }
    } catch (...) {
        // When SET ROLE succeeds and the REVOKE after it fails, the role is reset here before the
        // error goes on. Otherwise the session's later statements would run as the other grantor.
        if (switched)
            try {
                s->ExecuteSQL(ddl::resetRoleSQL());
            } catch (...) {
                // the first failure is the one to report
            }
        // The inner handler has ended by now, so this rethrows the statement's error and not one
        // from the reset.
        throw;
    }
}

} // namespace

// build comes before the grantee list is filled, as it creates the widgets. The selected objects
// are not read here but in Activate, which Open calls on a new window.
TfrmGrant::TfrmGrant(TfrmObject *AOwner) : TqxForm(AOwner)
{
    setObjectName(QStringLiteral("frmGrant"));
    SetOwnerForm(AOwner);
    build();
    setWindowTitle(CaptionFor(AOwner));
    FormCreated();
    CreateTaskButton();
    SetTaskCaption(AOwner ? AOwner->SessionCaption() : QString());
    SetFormImage(this, 91);
    qxui::guarded([this] { FillGranteeList(); });
}

TfrmGrant::~TfrmGrant() = default;

QString TfrmGrant::CaptionFor(TfrmObject *Session)
{
    return QStringLiteral("権限付与 - ") + (Session ? Session->SessionCaption() : QString());
}

TfrmGrant *TfrmGrant::Open(TfrmObject *Session)
{
    // Without a main window there is nothing to search, and each call makes a new window.
    if (frmMain)
        // the session's own window, not one of another session that reads alike
        if (auto *open = frmMain->FindWindow<TfrmGrant>(Session, TWindowObject(), true))
            return open;
    auto *w = new TfrmGrant(Session);
    w->Activate();
    return w;
}

void TfrmGrant::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tolMain"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actExec = bar->addAction(QString::fromUtf8(qxwords::ExecuteCaption));
    actExec->setObjectName(QStringLiteral("actExec"));
    actExec->setToolTip(QStringLiteral("権限の付与を行います。"));
    qxui::setImage(actExec, 28);
    actExit = bar->addAction(QString::fromUtf8(qxwords::ExitCaption));
    actExit->setObjectName(QStringLiteral("actExit"));
    qxui::setImage(actExit, 42);
    qxui::ToolBarKeys(this, {bar});
    layout->addWidget(bar);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QWidget(split);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 0);

    auto *grpUser = new QGroupBox(QStringLiteral(" ユーザー一覧"), top);
    auto *userLayout = new QVBoxLayout(grpUser);
    lstUser = new TqxListView(grpUser);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    // One grantee at a time: selectedGrantee and the check states built from it rely on a single
    // selected row.
    lstUser->setMultiSelect(false);
    lstUser->AddColumn(QString::fromUtf8(qxwords::Name), 160);
    lstUser->AddColumn(QString::fromUtf8(qxwords::TypeLabel), 60);
    ShowNamesWhole(lstUser, 0);   // the items hold the catalog's names
    if (TObjectListPart::ImageProvider)
        lstUser->setImageProvider(TObjectListPart::ImageProvider);
    userLayout->addWidget(lstUser);
    topLayout->addWidget(grpUser, 1);

    auto *grpGrant = new QGroupBox(QStringLiteral(" 権限一覧"), top);
    auto *grantLayout = new QVBoxLayout(grpGrant);
    chkGrant = new TqxCheckListBox(grpGrant);
    chkGrant->setObjectName(QStringLiteral("chkGrant"));
    // Grey is set by lstUserClick where the selected objects differ; it is not meant as a state
    // the user picks.
    chkGrant->setAllowGrayed(false);
    // Items are added in Line order, so an item's index is its Line value. The loops over states
    // and held flags use one index for both.
    for (int i = 0; i < bulkgrant::LineCount; ++i)
        chkGrant->addItem(bulkgrant::lineText(i));
    grantLayout->addWidget(chkGrant);
    topLayout->addWidget(grpGrant, 1);

    auto *grpList = new QGroupBox(QStringLiteral(" 付与済みの権限"), split);
    auto *listLayout = new QVBoxLayout(grpList);
    lstGrant = new TqxListView(grpList);
    lstGrant->setObjectName(QStringLiteral("lstGrant"));
    lstGrant->setMultiSelect(true);
    // The first column is the item's caption, so the five columns take the caption and sub-items 0
    // to 3. The hidden values start at 4; another column here would shift the Sub... constants and
    // the order in fillGrantedList.
    lstGrant->AddColumn(QStringLiteral("権限付与先"), 140);
    lstGrant->AddColumn(QStringLiteral("権限名"), 120);
    lstGrant->AddColumn(QStringLiteral("GRANT"), 124);
    lstGrant->AddColumn(QString::fromUtf8(qxwords::ObjectName), 200);
    lstGrant->AddColumn(QString::fromUtf8(qxwords::Arguments), 200);
    ShowNamesWhole(lstGrant, 0);   // the grantees as the catalog holds them
    lstGrant->setSortID(1);
    // Lets eventFilter take the Delete key while the list has the focus.
    lstGrant->installEventFilter(this);
    listLayout->addWidget(lstGrant);
    split->addWidget(top);
    split->addWidget(grpList);
    layout->addWidget(split, 1);

    popGrant = new QMenu(this);
    popRevoke = popGrant->addAction(QStringLiteral("権限の取消(&R)"));
    popRevoke->setObjectName(QStringLiteral("popRevoke"));
    lstGrant->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, as for other Qt scroll areas, so it is
    // mapped from the viewport and not from the list itself.
    connect(lstGrant, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popGrant->popup(lstGrant->viewport()->mapToGlobal(pos)); });

    connect(actExec, &QAction::triggered, this, [this] { qxui::guarded([this] { Compile(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(popRevoke, &QAction::triggered, this, [this] { qxui::guarded([this] { RevokeSelected(); }); });
    // The selection model reports changes by mouse, by keys and by code alike. lstUserChange only
    // sets what is enabled; lstUserClick reads access lists from the server and can fail, which is
    // why it runs guarded.
    connect(lstUser->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        lstUserChange();
        qxui::guarded([this] { lstUserClick(); });
    });
    connect(lstUser, &QAbstractItemView::doubleClicked, this, [this] { qxui::guarded([this] { lstUserDblClick(); }); });
    chkGrant->OnClickCheckL = [this](QObject *) { SetModified(true); };
    chkGrant->OnClickCheckR = [this](QObject *) { SetModified(true); };
    // Stays off until a grantee is selected; lstUserChange and lstUserClick switch it.
    actExec->setEnabled(false);
}

bool TfrmGrant::eventFilter(QObject *o, QEvent *e)
{
    if (o == lstGrant && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        qxui::guarded([this] { RevokeSelected(); });
        // The key is used up here, so the list does not handle Delete a second time.
        return true;
    }
    return TqxForm::eventFilter(o, e);
}

void TfrmGrant::LoadWindowSize()
{
    // The key must be the same as in SaveWindowSize, or the saved position is not found again.
    LoadWindowPos(this, QStringLiteral("GRANT"));
}

void TfrmGrant::SaveWindowSize()
{
    SaveWindowPos(this, QStringLiteral("GRANT"));
}

void TfrmGrant::FillGranteeList()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    // Read before ClearItems, which takes the selection away with the rows.
    const QString previous = selectedGrantee();
    const QString me = s->dbsMain.param(QStringLiteral("User_Name"));
    QStringList users, roles;
    s->GetUser(users, true);
    s->GetRole(roles);
    lstUser->BeginUpdate();
    lstUser->ClearItems();
    for (const QString &u : users)
        lstUser->AddItem(u, {QStringLiteral("USER")}, u == me ? 3 : 2);
    // The image index doubles as the mark of a role: lstUserDblClick reads it back to tell a role
    // from a user.
    for (const QString &r : roles)
        lstUser->AddItem(r, {QStringLiteral("ROLE")}, ObjectKind::Role);
    lstUser->EndUpdate();
    // Selects the earlier grantee again by name. If that role is gone, nothing is selected and the
    // execute action is off.
    for (int i = 0; i < lstUser->ItemCount(); ++i)
        if (!previous.isEmpty() && lstUser->Item(i)->Caption() == previous)
            lstUser->Item(i)->setSelected(true);
}

// Empty when no row is selected, which the callers take as no grantee. The caption holds the
// catalog's name, so it can be compared with access list entries and handed to the statement
// builders as it is.
QString TfrmGrant::selectedGrantee() const
{
    TqxListItem *item = lstUser->Selected();
    return item ? item->Caption() : QString();
}

// Reads the selection and its privileges anew but leaves the grantee list alone; only Reload
// refreshes that. The check list is set again from the server as well, so boxes changed but not
// executed go back to what is held.
void TfrmGrant::Activate()
{
    TqxForm::Activate();
    qxui::guarded([this] {
        ReadObjectSelection();
        ShowGrantedList();
    });
}

void TfrmGrant::Reload(QObject *)
{
    qxui::guarded([this] {
        // Comes first so that the grantee is selected again before ShowGrantedList works out the
        // check states for the newly read objects.
        FillGranteeList();
        ReadObjectSelection();
        ShowGrantedList();
    });
}

void TfrmGrant::ReadObjectSelection()
{
    TfrmObject *s = OwnerForm();
    // Returns before FItems is cleared, so without an object list the earlier selection is kept.
    if (!s || !s->lstObject)
        return;
    FItems.clear();
    // The place of the arguments column depends on how the object list is displayed, so it is
    // worked out at each read.
    const int argSub = objlist::FunctionArgumentsSubItem(s->g_TreeDispState, qxOption.TreeData);
    for (TqxListItem *row : s->lstObject->SelectedItems()) {
        bulkgrant::Item item;
        // The row's image index is its kind code. A number that is no known kind becomes Unknown,
        // for which linesOf gives no lines.
        item.type = ObjectKind::fromNumber(row->ImageIndex(), ObjectKind::Unknown);
        item.schema = row->SubItem(0);
        item.name = row->Caption();
        if (item.type == ObjectKind::Function) {
            // The fixed sub-item numbers, 8 here and 13 for a type's kind, follow the column
            // layout of the object list and must change with it.
            item.oid = row->SubItem(8).toUInt();
            item.argTypes = row->SubItem(argSub);
        } else if (item.type == ObjectKind::Type) {
            item.typeKind = row->SubItem(13);
        }
        // Kinds without privileges are kept too, since lstUserClick counts them in its total.
        FItems << item;
    }
}

// Lists what every grantee holds on the selected objects and enables the
// lines that apply to them; the first failure's text, empty without one.
QString TfrmGrant::fillGrantedList(TfrmObject *s)
{
    QString failure;
    qxui::BusyScope busy;
    lstGrant->BeginUpdate();
    // Ends the update on every way out of the function, an exception included, so that the list
    // does not stay frozen.
    struct End {
        TqxListView *l;
        ~End() { l->EndUpdate(); }
    } end{lstGrant};
    lstGrant->ClearItems();
    // Everything is switched off first, and each object then enables its own lines, so the result
    // is the union. A table with a sequence enables every line but Execute.
    for (int i = 0; i < bulkgrant::LineCount; ++i) {
        chkGrant->setStateL(i, cbUnchecked);
        chkGrant->setStateR(i, cbUnchecked);
        chkGrant->setItemEnabledL(i, false);
        chkGrant->setItemEnabledR(i, false);
    }
    for (const bulkgrant::Item &item : FItems) {
        const QVector<int> lines = bulkgrant::linesOf(item, s->DBVer);
        if (lines.isEmpty())
            continue;
        // Caught for each object, so one that cannot be read does not keep the others out of the
        // list. Only the first message is kept.
        try {
            const ddl::ObjectAcl acl = bulkgrant::loadAcl(s->dbsMain, item);
            for (const bulkgrant::GrantedRow &r : bulkgrant::grantedRows(acl, lines)) {
                const bool exec = r.line == bulkgrant::Execute;
                // The sub-items must follow this order: keyword, option, object and arguments are
                // shown, then kind, schema, name and oid at 4 to 7. Schema and name are stored
                // again unquoted because RevokeSelected builds its item from them.
                lstGrant->AddItem(r.grantee,
                                  {bulkgrant::lineKeyword(r.line),
                                   r.grantable ? QStringLiteral("YES") : QStringLiteral("NO"), item.itemText(),
                                   exec ? item.argTypes : QString(), QString::number(item.type),
                                   item.schema, item.name, QString::number(item.oid)});
            }
        } catch (const std::exception &e) {
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        }
        for (int line : lines)
            chkGrant->setItemEnabledL(line, true);
    }
    const bool isPublic = selectedGrantee() == kPublic;
    // The option box needs an enabled privilege box and a grantee other than public. lstUserChange
    // applies the same rule when the grantee changes; keep the two alike.
    for (int i = 0; i < bulkgrant::LineCount; ++i)
        chkGrant->setItemEnabledR(i, chkGrant->ItemEnabledL(i) && !isPublic);
    lstGrant->Sort();
    return failure;
}

void TfrmGrant::ShowGrantedList()
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    // Must run before lstUserClick, as it clears the check states that lstUserClick then sets.
    const QString failure = fillGrantedList(s);
    if (!failure.isEmpty()) {
        // the rows read so far stay readable; the window goes, as it cannot
        // show the selection's privileges truthfully
        ShowMsg(CleanMessageText(failure), MB_ICONWARNING);
        // Cleared before closing, so that the window does not close with changes still marked.
        SetModified(false);
        CloseWindow();
        return;
    }
    lstUserClick();
}

void TfrmGrant::lstUserClick()
{
    TfrmObject *s = OwnerForm();
    const QString grantee = selectedGrantee();
    actExec->setEnabled(!grantee.isEmpty());
    // Without a grantee the boxes stay as fillGrantedList left them: unchecked, with the lines
    // that apply enabled.
    if (!s || grantee.isEmpty())
        return;
    qxui::BusyScope busy;
    int left[bulkgrant::LineCount] = {};
    int right[bulkgrant::LineCount] = {};
    for (const bulkgrant::Item &item : FItems) {
        const QVector<int> lines = bulkgrant::linesOf(item, s->DBVer);
        if (lines.isEmpty())
            continue;
        // Reads the access list of each object again, so every change of grantee costs one read
        // per object that has lines.
        const bulkgrant::Held h = bulkgrant::heldBy(bulkgrant::loadAcl(s->dbsMain, item), grantee, lines);
        for (int i = 0; i < bulkgrant::LineCount; ++i) {
            // Each flag adds 0 or 1. When 2 of 3 selected tables grant SELECT, left is 2 and
            // stateOf(2, 3) shows grey.
            left[i] += h.privilege[i];
            right[i] += h.option[i];
        }
    }
    // every selected object counts, also those without privileges, so a
    // line is only shown checked when all of them hold it
    const int n = FItems.size();
    for (int i = 0; i < bulkgrant::LineCount; ++i) {
        // The cast relies on TCheckBoxState numbering unchecked, checked and grey as 0, 1 and 2,
        // as stateOf does.
        chkGrant->setStateL(i, TCheckBoxState(bulkgrant::stateOf(left[i], n)));
        chkGrant->setStateR(i, TCheckBoxState(bulkgrant::stateOf(right[i], n)));
    }
    // Stores the states just set as the baseline for IsChangedLines in Compile. Saved any earlier,
    // lines the user never touched would count as changed.
    chkGrant->Save();
    SetModified(false);
}

void TfrmGrant::lstUserChange()
{
    const QString grantee = selectedGrantee();
    actExec->setEnabled(!grantee.isEmpty());
    // With nothing selected the option boxes keep their enabled state.
    if (grantee.isEmpty())
        return;
    const bool isPublic = grantee == kPublic;
    for (int i = 0; i < bulkgrant::LineCount; ++i)
        chkGrant->setItemEnabledR(i, chkGrant->ItemEnabledL(i) && !isPublic);
}

void TfrmGrant::lstUserDblClick()
{
    TfrmObject *s = OwnerForm();
    TqxListItem *item = lstUser->Selected();
    if (!s || !item || item->Caption() == kPublic)
        return;
    // FillGranteeList gives roles this image; any other image means a user.
    const ObjectKind::Code code = item->ImageIndex() == ObjectKind::Role ? ObjectKind::Role : ObjectKind::User;
    if (!HasOpenObject(code))
        return;
    s->OpenObject(code, QString(), item->Caption(), qxOption.OpenMode, false, 0, 0, QString());
}

void TfrmGrant::Compile(QObject *)
{
    TfrmObject *s = OwnerForm();
    if (!s)
        return;
    // An edit in progress ends here; once the run is told, the focus goes
    // back where the user left it.
    const TFocusReturn back;
    // Runs on every way out, including the answer No and the abort without a grantee.
    const auto giveBack = qScopeGuard([&back] { back.Restore(); });
    if (QWidget *f = focusWidget())
        f->clearFocus();
    const QString grantee = selectedGrantee();
    if (grantee.isEmpty()) {
        ShowMsg(QStringLiteral("ユーザーを選択して下さい。"), MB_ICONWARNING);
        qxui::Abort();
    }
    if (ShowMsg(QStringLiteral("権限を付与しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    QVector<bulkgrant::LineChange> changes;
    // Only enabled lines that differ from the saved baseline are sent, each with both of its
    // states. A line left grey with its option box now checked gives {line, 2, 1}: objects that
    // hold the privilege gain the option, the others stay without.
    for (int i = 0; i < bulkgrant::LineCount; ++i)
        if (chkGrant->ItemEnabledL(i) && chkGrant->IsChangedLines(i))
            changes.push_back({i, int(chkGrant->StateL(i)), int(chkGrant->StateR(i))});

    // One record of the run: the message and the status bar are written
    // from it, and a failure is told there alone (a box of its own after
    // it would repeat the server's word and take the keys meant for the
    // window). Esc ends it before the next object, a failure or a cancel
    // ends it at its object; what was granted before stays.
    static const TRunRecord::Words words{"権限を付与しました。", "権限の付与が終了しました。付与できなかったオブジェクトがあります。",
                                         "付与したオブジェクト", "取り消したオブジェクト", "付与できなかったオブジェクト",
                                         "中断したオブジェクト", "付与しなかったオブジェクト", false};
    TRunRecord record(words);
    {
        qxui::BusyScope busy;
        const int total = FItems.size();
        for (int k = 0; k < total; ++k) {
            const bulkgrant::Item &at = FItems.at(k);
            // Objects that take no privileges are passed over and do not appear in the record.
            // Without any change this holds for all of them.
            if (bulkgrant::linesOf(at, s->DBVer).isEmpty() || changes.isEmpty())
                continue;
            // If the third of five objects fails, two are done, one is an error and the last two
            // land in NotRun. The loop runs on instead of breaking so that these are named.
            if (qxui::escapePressed() || record.Stopped || record.Errors() > 0) {
                // Esc counts as a stop only while there is no error, so a run ended by a failure
                // is not also marked as stopped here.
                record.Stopped = record.Stopped || record.Errors() == 0;
                record.NotRun << at.itemText();
                continue;
            }
            if (frmMain)
                frmMain->SetLoopMessage(k + 1, total);
            // A copy, because nameRoutine rewrites the names and FItems should stay as the
            // selection was read.
            bulkgrant::Item item = at;
            try {
                // Must come before the statements are built, since it fills in the argument list
                // they name a function by.
                nameRoutine(s, item);
                // the list as it stands now: what the statements change and in
                // whose name a privilege was given
                const ddl::ObjectAcl acl = bulkgrant::loadAcl(s->dbsMain, item);
                sendStatements(s, bulkgrant::changeStatements(item, acl, grantee, changes, s->DBVer));
            } catch (const std::exception &e) {
                record.noteError(item.itemText(), e);
                continue;
            }
            // Reached also when changeStatements returned nothing because the object already had
            // the wanted state; it counts as done.
            record.Done << item.itemText();
        }
    }
    if (frmMain)
        frmMain->SetDefMessage();
    // Refreshes the list and the check states before the outcome is told, so the user reads the
    // message beside what is now held.
    ShowGrantedList();
    record.tell();
}

void TfrmGrant::RevokeSelected()
{
    TfrmObject *s = OwnerForm();
    const QList<TqxListItem *> rows = lstGrant->SelectedItems();
    if (!s || rows.isEmpty())
        return;
    // Stays false unless the user ticks the box; ShowMsgCheck writes the choice through the
    // pointer.
    bool cascade = false;
    if (ShowMsgCheck(QString::fromUtf8(qxwords::RevokeObjectPrivileges), MB_YESNO | MB_ICONQUESTION,
                     {{QString::fromUtf8(qxwords::CascadeOption), &cascade}})
        != IDYES)
        return;
    // One record of the run, as the grant's, which alone tells a failure:
    // Esc ends it before the next row, a failure or a cancel at its row;
    // the rows not revoked stay.
    static const TRunRecord::Words words{qxwords::PrivilegesRevoked,
                                         "権限の取り消しが終了しました。取り消せなかった権限があります。", "取り消した権限",
                                         "元に戻した権限", "取り消せなかった権限", "中断した権限", "取り消さなかった権限", false};
    TRunRecord record(words);
    {
        qxui::BusyScope busy;
        for (TqxListItem *row : rows) {
            // Rebuilt from the row's hidden sub-items and not looked up in FItems, so each row
            // carries all that its revoke needs.
            bulkgrant::Item item;
            item.type = ObjectKind::fromNumber(row->SubItem(SubTypeCode).toInt(), ObjectKind::Unknown);
            item.schema = row->SubItem(SubSchema);
            item.name = row->SubItem(SubName);
            item.oid = row->SubItem(SubOid).toUInt();
            // Put together before nameRoutine can change the item, so the record names the object
            // as the row showed it.
            const QString step = item.itemText() + QLatin1Char(' ') + row->Caption();
            // Stops by the same rule as Compile: after Esc or a failure the remaining rows are
            // only noted as not run.
            if (qxui::escapePressed() || record.Stopped || record.Errors() > 0) {
                record.Stopped = record.Stopped || record.Errors() == 0;
                record.NotRun << step;
                continue;
            }
            try {
                nameRoutine(s, item);
                const ddl::ObjectAcl acl = bulkgrant::loadAcl(s->dbsMain, item);
                // The row may stand for several grantors merged into one; revokeStatements works
                // from the fresh access list and covers each of them.
                sendStatements(s, bulkgrant::revokeStatements(item, acl, row->Caption(), row->SubItem(0), cascade));
            } catch (const std::exception &e) {
                record.noteError(step, e);
                continue;
            }
            record.Done << step;
            // Taken out only after its statements succeeded. The loop walks its own list of
            // pointers, and this row is not used again.
            lstGrant->DeleteItem(row);
        }
    }
    // after a stop or a failure the list keeps the rows not revoked, still
    // selected
    if (!record.Stopped && record.Errors() == 0)
        ShowGrantedList();
    record.tell();
}
