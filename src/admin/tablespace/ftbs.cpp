/*
 * Edits one tablespace and lists the objects stored in it. LoadDefine keeps the server's state in
 * FLoaded and fills the controls from it; ControlsDef reads the controls back into the same type,
 * and Compile turns the two into SQL: a CREATE, an ALTER, or a DROP and CREATE when the directory
 * changed. The list is previewed, run, and the definition read again. ShowContents fills the other
 * page from FObjects, and its rows carry indexes into that list, so rows and list must be replaced
 * together.
 */
#include "admin/tablespace/ftbs.h"

#include "core/ui/qxnamebox.h"

#include "ddl/admin.h"
#include "admin/common/adminlist.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "editors/define/qxdefhelp.h"
#include "ddl/ddlscript.h"
#include "platform/base/qxwords.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "platform/pg/pgquery.h"
#include "core/sql/qxsub_sqllex.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "ddl/role.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_sqllines.h"
#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order is fixed: row 0 of the grid is read and written as randomPageCost and row 1 as
// seqPageCost, by index. Swapping the names here would swap the values.
const char *const kOptionNames[] = {"random_page_cost", "seq_page_cost"};

// Whole KB with digit grouping, padded on the left to 12 characters: 2097152 bytes give "2,048"
// after seven blanks. With equal lengths such texts also compare in order of size, a blank sorting
// before a digit. A longer text is not cut.
QString kbText(qint64 bytes)
{
    return QLocale(QLocale::Japanese).toString(double(bytes) / 1024.0, 'f', 0).rightJustified(12);
}

} // namespace

// Makes the controls and the menu only. The task button, the role list and the first load follow
// in Create, which can discard the window when one of them fails.
TfrmTBS::TfrmTBS(QWidget *AOwner, bool Visible) : TqxDefineForm(AOwner, QStringLiteral("TABLESPACE - "), 6, Visible)
{
    SetSizeKey(QStringLiteral("TBS"));
    SetObjType(ObjectKind::Tablespace);
    build();
    // The window's menu, in the main menu bar while the window is active.
    auto *menu = new QMenu(QStringLiteral("TABLESPACE(&O)"), this);
    menu->setObjectName(QStringLiteral("mnuTBS"));
    menu->addActions({actCompile, actDelete});
    MergeMenus({menu});
}

TfrmTBS *TfrmTBS::Create(TfrmObject *AOwner, const QString &ObjectName, TOpenMode OpenMode)
{
    // Done before the window is made, so if this call throws there is nothing to discard.
    CheckOpened(staticMetaObject, AOwner, ObjectKind::Tablespace, QString(), ObjectName);
    auto *w = new TfrmTBS(AOwner, true);
    try {
        w->setObjectName(QStringLiteral("frmTBS"));
        w->CreateTaskButton();
        w->FormCreated();
        SetFormImage(w, ObjectKind::Tablespace);
        w->fillRoles();
        // Only omSource is passed on; any other mode opens the definition.
        w->Open(QString(), ObjectName, OpenMode == omSource ? omSource : omDefine);
    } catch (...) {
        // The window already exists at this point. It is discarded before the exception goes on,
        // so that no half-opened window is left behind.
        w->DiscardFailedOpen();
        throw;
    }
    return w;
}

// Works from the server's state and not from a window, so the script does not contain unsaved
// edits. With no session or no such tablespace it aborts before anything is written to Stream.
void TfrmTBS::GetScript(TfrmObject *AOwner, const QString &ObjectName, QIODevice *Stream)
{
    TfrmObject *session = SessionOf(AOwner);
    if (!session)
        qxui::Abort();
    const ddl::TablespaceDef def = ddl::loadTablespaceDef(session->dbsMain, ObjectName);
    if (!def.found)
        qxui::Abort();
    WriteScriptLines(ddl::tablespaceCreateSQL(def, qxNameCase()), Stream);
}

void TfrmTBS::build()
{
    adminlist::NameOnly(this);

    auto *v = new QVBoxLayout(tabDefine);
    auto *g = new QGridLayout;
    cmbOwner = new TNameBox(tabDefine);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->setMaxVisibleItems(20);
    txtDir = new TqxStrEdit(tabDefine);
    txtDir->setObjectName(QStringLiteral("txtDir"));
    btnDir = new QPushButton(QStringLiteral("..."), tabDefine);
    btnDir->setObjectName(QStringLiteral("btnDir"));
    g->addWidget(new QLabel(QString::fromUtf8(qxwords::Owner), tabDefine), 0, 0);
    g->addWidget(cmbOwner, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ディレクトリ"), tabDefine), 1, 0);
    g->addWidget(txtDir, 1, 1);
    g->addWidget(btnDir, 1, 2);
    v->addLayout(g);

    auto *mid = new QHBoxLayout;
    grdTbsOption = new QTableWidget(2, 2, tabDefine);
    grdTbsOption->setObjectName(QStringLiteral("grdTbsOption"));
    grdTbsOption->setHorizontalHeaderLabels({QString::fromUtf8(qxwords::ParameterName), QString::fromUtf8(qxwords::Value)});
    grdTbsOption->verticalHeader()->hide();
    // Tab goes on to the roles beside it: the two values are reached by
    // the arrow keys, and a grid that kept Tab would hold the focus for ever
    grdTbsOption->setTabKeyNavigation(false);
    grdTbsOption->setColumnWidth(0, 140);
    grdTbsOption->setColumnWidth(1, 112);
    // Each value cell gets its item here, because LoadDefine and SaveControls write to item(r, 1)
    // without testing for null. The name cell is enabled and nothing more, so it can be neither
    // edited nor selected. The grid's change signal is connected later, so filling it here does
    // not count as a change.
    for (int r = 0; r < 2; ++r) {
        auto *name = new QTableWidgetItem(QString::fromLatin1(kOptionNames[r]));
        name->setFlags(Qt::ItemIsEnabled);
        grdTbsOption->setItem(r, 0, name);
        grdTbsOption->setItem(r, 1, new QTableWidgetItem);
    }
    mid->addWidget(grdTbsOption, 1);
    auto *rl = new QVBoxLayout;
    rl->addWidget(new QLabel(QStringLiteral("ロール / GRANT OPTION"), tabDefine));
    chkRole = new TqxCheckListBox(tabDefine);
    chkRole->setObjectName(QStringLiteral("chkRole"));
    rl->addWidget(chkRole, 1);
    mid->addLayout(rl, 1);
    v->addLayout(mid, 1);
    auto *cl = new QHBoxLayout;
    cl->addWidget(new QLabel(QString::fromUtf8(qxwords::Comment), tabDefine));
    txtComment = new TqxStrEdit(tabDefine);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    cl->addWidget(txtComment, 1);
    v->addLayout(cl);

    // Made without a parent: addTab below places it in the tab widget, which owns it from then on.
    tabContents = new QWidget;
    tabContents->setObjectName(QStringLiteral("tabContents"));
    auto *cv = new QVBoxLayout(tabContents);
    auto *sizes = new QHBoxLayout;
    lblAllUseSize = new QLabel(tabContents);
    lblAllUseSize->setObjectName(QStringLiteral("lblAllUseSize"));
    lblSelfUseSize = new QLabel(tabContents);
    lblSelfUseSize->setObjectName(QStringLiteral("lblSelfUseSize"));
    sizes->addWidget(new QLabel(QStringLiteral("全データベースの使用量"), tabContents));
    sizes->addWidget(lblAllUseSize);
    sizes->addWidget(new QLabel(QStringLiteral("KB"), tabContents));
    sizes->addSpacing(24);
    sizes->addWidget(new QLabel(QStringLiteral("接続データベースの使用量"), tabContents));
    sizes->addWidget(lblSelfUseSize);
    sizes->addWidget(new QLabel(QStringLiteral("KB"), tabContents));
    sizes->addStretch(1);
    cv->addLayout(sizes);
    lstObject = new TqxListView(tabContents);
    lstObject->setObjectName(QStringLiteral("lstObject"));
    adminlist::SetUpList(lstObject, false);
    lstObject->AddColumn(QString::fromUtf8(qxwords::ObjectName), 200);
    lstObject->AddColumn(QString::fromUtf8(qxwords::TypeLabel), 120);
    lstObject->AddColumn(QString::fromUtf8(qxwords::Schema), 100);
    lstObject->AddColumn(QString::fromUtf8(qxwords::Owner), 100);
    lstObject->AddColumn(QString::fromUtf8(qxwords::SizeKb), 120, Qt::AlignRight);
    // object, schema and owner as the catalog holds them
    for (int column : {0, 2, 3})
        ShowNamesWhole(lstObject, column);
    cv->addWidget(lstObject, 1);
    pagObject->addTab(tabContents, QStringLiteral("格納オブジェクト"));

    actOpenObject = new QAction(QStringLiteral("オブジェクトを開く"), this);
    actOpenObject->setObjectName(QStringLiteral("actOpenObject"));
    qxui::setImage(actOpenObject, 17);
    actDelObject = new QAction(QStringLiteral("オブジェクトを削除"), this);
    actDelObject->setObjectName(QStringLiteral("actDelObject"));
    qxui::setImage(actDelObject, 41);
    auto *pop = new QMenu(lstObject);
    pop->addActions({actOpenObject, actDelObject});
    // The two actions are matched to the selection only here, as the menu opens. Double click and
    // the list keys reach the methods directly, which is why those test the selection themselves.
    connect(lstObject, &QWidget::customContextMenuRequested, this, [this, pop](const QPoint &p) {
        const bool any = lstObject->SelCount() > 0;
        actOpenObject->setEnabled(any);
        actDelObject->setEnabled(any);
        pop->popup(lstObject->viewport()->mapToGlobal(p));
    });
    adminlist::WireListKeys(lstObject, [this] { actOpenObjectExecute(); }, [this] { actDelObjectExecute(); });
    connect(lstObject, &QAbstractItemView::doubleClicked, this,
            [this] { qxui::guarded([this] { actOpenObjectExecute(); }); });
    connect(actOpenObject, &QAction::triggered, this, [this] { qxui::guarded([this] { actOpenObjectExecute(); }); });
    connect(actDelObject, &QAction::triggered, this, [this] { qxui::guarded([this] { actDelObjectExecute(); }); });

    // dropping a tablespace must not run inside the user's block
    disconnect(actDelete, &QAction::triggered, this, nullptr);
    // The earlier connection has to be taken off first, or one click would run both handlers.
    connect(actDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { DeleteTablespace(); }); });
    connect(btnDir, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnDirClick(); }); });
    connect(txtName, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(txtDir, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(txtComment, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(cmbOwner, &QComboBox::currentTextChanged, this, [this] { markModified(); });
    connect(grdTbsOption, &QTableWidget::itemChanged, this, [this] { markModified(); });
    chkRole->OnClickCheckL = [this](QObject *) { markModified(); };
    chkRole->OnClickCheckR = [this](QObject *) { markModified(); };
    // the stored objects are read when their page is shown
    connect(pagObject, &QTabWidget::currentChanged, this, [this] {
        // The signal comes for every page, hence the test. A new tablespace is left out because
        // the server has nothing stored under its name yet.
        if (pagObject->currentWidget() == tabContents && !IsNew())
            qxui::guarded([this] {
                SetModified(false);
                ShowContents();
            });
    });
}

// All change signals of the definition page end here. Setting text from code raises the same
// signals as typing does, so code that fills controls raises FFilling to have them ignored.
void TfrmTBS::markModified()
{
    if (!FFilling)
        SetModified(true);
}

// Does not raise FFilling itself: both callers have it set before they call, so that refilling the
// box is not taken for a change by the user.
void TfrmTBS::fillOwners()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // the catalog's names, each shown apart from a twin that differs only
    // in blanks; the owner picked stays picked
    SetNames(cmbOwner, ddl::loginRoleNames(session->dbsMain));
}

// Lists the roles that cannot log in, with no box ticked; the ticks are set by LoadDefine from the
// grants it has read.
void TfrmTBS::fillRoles()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    FFilling = true;
    chkRole->clear();
    for (const QString &r : ddl::loadNonLoginRoles(session->dbsMain))
        AddNameItem(chkRole, r);
    FFilling = false;
}

// A cell without an item reads as empty text.
QString TfrmTBS::optionText(int row) const
{
    const QTableWidgetItem *i = grdTbsOption->item(row, 1);
    return i ? i->text() : QString();
}

// Asks the server anew instead of trusting FLoaded. Compile needs this after a CREATE, when
// FLoaded still describes the time before the run.
bool TfrmTBS::FoundOnServer()
{
    TfrmObject *session = OwnerForm();
    return session && ddl::loadTablespaceDef(session->dbsMain, ObjectName()).found;
}

bool TfrmTBS::LoadDefine()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return false;
    const QScopedValueRollback<bool> filling(FFilling, true);
    fillOwners();
    fillRoles();
    // Overwritten even when nothing is found, so after a false return FLoaded no longer describes
    // an earlier state.
    FLoaded = ddl::loadTablespaceDef(session->dbsMain, ObjectName());
    if (!FLoaded.found)
        return false;
    cmbOwner->setCurrentIndex(NameIndex(cmbOwner, FLoaded.owner));
    // fillOwners offers login roles only, so another owner has no row to pick. Its name is
    // appended and the last row picked; left unpicked, ControlsDef would not read the loaded owner
    // back.
    if (cmbOwner->currentIndex() < 0 && !FLoaded.owner.isEmpty()) {
        // an owner that cannot log in is still the owner
        AddName(cmbOwner, FLoaded.owner);
        cmbOwner->setCurrentIndex(cmbOwner->count() - 1);
    }
    txtDir->setText(FLoaded.location);
    grdTbsOption->item(0, 1)->setText(FLoaded.randomPageCost);
    grdTbsOption->item(1, 1)->setText(FLoaded.seqPageCost);
    // Both boxes are cleared first, so a grant withdrawn since the last load disappears. The left
    // box means the role holds the privilege, the right one that it may pass it on: a grant with
    // grantOption false ticks the left box alone. A grant to a role that is not in the list ticks
    // nothing.
    for (int i = 0; i < chkRole->count(); ++i) {
        chkRole->setCheckedL(i, false);
        chkRole->setCheckedR(i, false);
        for (const ddl::TablespaceGrant &gr : FLoaded.grants)
            if (gr.role == ItemName(chkRole->item(i))) {
                chkRole->setCheckedL(i, true);
                chkRole->setCheckedR(i, gr.grantOption);
            }
    }
    txtComment->setText(FLoaded.comment);
    return true;
}

void TfrmTBS::SaveControls()
{
    TfrmObject *session = OwnerForm();
    // A new tablespace starts with the connected user as owner, the default location and empty
    // options. FLoaded is reset as well, so no earlier tablespace is left to compare with. All
    // this comes before the Save calls below, so that they see the filled-in values.
    if (IsNew() && session) {
        FFilling = true;
        fillOwners();
        fillRoles();
        cmbOwner->setCurrentIndex(NameIndex(cmbOwner, session->dbsMain.param(QStringLiteral("User_Name"))));
        txtDir->setText(ddl::defaultTablespaceLocation(session->dbsMain));
        for (int r = 0; r < 2; ++r)
            grdTbsOption->item(r, 1)->setText(QString());
        FFilling = false;
        FLoaded = ddl::TablespaceDef();
    }
    txtDir->Save();
    cmbOwner->Save();
    chkRole->Save();
    txtComment->Save();
    actDelete->setEnabled(!IsNew());
}

void TfrmTBS::ChangedIsNew()
{
    TqxDefineForm::ChangedIsNew();
    // a new tablespace has only its definition
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabContents), !IsNew());
    // The name has to be entered by the user, and CheckEntries refuses a missing one before
    // anything else.
    if (IsNew())
        txtName->setFocus();
}

// The wanted state in the same form as FLoaded, so the two can be compared field by field. The two
// costs are trimmed, so a cell holding only blanks counts as empty. A role is taken only when its
// left box is ticked; a right tick alone grants nothing.
ddl::TablespaceDef TfrmTBS::ControlsDef() const
{
    ddl::TablespaceDef d;
    d.found = true;
    d.name = ObjectName();
    d.owner = PickedName(cmbOwner);
    d.location = txtDir->text();   // byte for byte: a folder name may begin or end with blanks
    d.randomPageCost = optionText(0).trimmed();
    d.seqPageCost = optionText(1).trimmed();
    for (int i = 0; i < chkRole->count(); ++i)
        if (chkRole->CheckedL(i))
            d.grants.push_back({ItemName(chkRole->item(i)), chkRole->CheckedR(i)});
    d.comment = txtComment->text();
    return d;
}

// Each refusal shows its message, moves the focus to the field and leaves through Abort, so
// Compile goes no further and no SQL is made from incomplete entries.
void TfrmTBS::CheckEntries()
{
    if (txtName->IsNull()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterName), MB_ICONWARNING);
        txtName->setFocus();
        qxui::Abort();
    }
    if (txtDir->IsNull()) {
        ShowMsg(QStringLiteral("ディレクトリを入力して下さい。"), MB_ICONWARNING);
        txtDir->setFocus();
        qxui::Abort();
    }
    adminlist::CheckNameLength(this, OwnerForm());
}

// A changed directory belongs here because PostgreSQL has no ALTER for a tablespace's location: it
// takes a new tablespace.
bool TfrmTBS::IsRecreate()
{
    return IsNew() || SourceMode == smText || pagObject->currentWidget() == tabSource || txtDir->IsChanged();
}

void TfrmTBS::GetSourceCreate(QStringList &S)
{
    S << ddl::tablespaceCreateSQL(ControlsDef(), qxNameCase());
}

void TfrmTBS::GetSourceAlter(QStringList &S)
{
    const ddl::TablespaceDef now = ControlsDef();
    // The question is asked only when a grant option is withdrawn, for instance a role that had
    // both boxes ticked and now has the left one alone. PostgreSQL refuses such a REVOKE without
    // CASCADE while privileges passed on by that role exist. Declining aborts before a line is
    // added to S.
    bool cascade = false;
    if (ddl::tablespaceRevokesOption(FLoaded, now) && !adminlist::AskRevokeCascade(&cascade))
        qxui::Abort();
    S << ddl::tablespaceAlterSQL(FLoaded, now, qxNameCase(), cascade);
}

// Builds the statement list in one of four ways: the typed source, a CREATE for a new tablespace,
// a DROP and CREATE for a changed directory, or an ALTER. After that all share one path: stop if
// there is nothing to run, preview, run, check the outcome, read the definition again.
void TfrmTBS::Compile(QObject *Sender)
{
    Q_UNUSED(Sender);
    ExitActiveControl();
    CheckEntries();
    RefuseTypedObjectName();
    TfrmObject *session = OwnerForm();
    if (!session)
        qxui::Abort();
    const bool exists = !IsNew();
    QWidget *page = pagObject->currentWidget();
    QStringList list;
    bool relocate = false;
    if (page == tabSource) {
        // the text runs as typed, but a CREATE of this very tablespace
        // becomes the changes it means: the tablespace is not dropped for it
        list = SourceLines();
        if (exists) {
            QString refusal;
            // For an existing tablespace FLoaded is the state that the typed CREATE is compared
            // with. The session's string setting is passed along because it decides whether a
            // backslash in a plain quoted literal is an escape. A refusal text means the source
            // cannot be run this way, and nothing is sent.
            list = ddl::tablespaceSourceAsAlter(list, FLoaded, &refusal, qxNameCase(),
                                                session->dbsMain.standardConformingStrings());
            if (!refusal.isEmpty()) {
                ShowMsg(refusal, MB_ICONWARNING);
                qxui::Abort();
            }
        }
    } else if (!exists) {
        GetSourceCreate(list);
    } else if (txtDir->IsChanged()) {
        // A new location means a new tablespace in its place. Its objects
        // would have nowhere to go: the user moves them first.
        if (!ddl::loadStoredObjects(session->dbsMain, ObjectName()).isEmpty()) {
            ShowMsg(QStringLiteral("テーブルスペースにオブジェクトが格納されているため、ディレクトリを変更できません。\n"
                                   "先にオブジェクトを他のテーブルスペースへ移動して下さい。"),
                    MB_ICONWARNING);
            txtDir->setFocus();
            qxui::Abort();
        }
        // Changes three later steps: the directory is tried out first, the run ends at its first
        // failure, and a failure after the DROP shows how to make the old tablespace again.
        relocate = true;
        // the privileges the window does not list come back too
        FUnlistedGrants = ddl::tablespaceUnlistedGrantsSQL(session->dbsMain, ObjectName(), qxNameCase());
        // The order matters: the DROP frees the name, the CREATE takes it, and the grants need the
        // new tablespace. They were read above, while the old one still exists, since its
        // privileges go with it.
        list << ddl::tablespaceDropSQL(ObjectName(), qxNameCase())
             << ddl::tablespaceCreateSQL(ControlsDef(), qxNameCase()) << FUnlistedGrants;
    } else {
        GetSourceAlter(list);
    }
    // Turns false at the first statement with text in it and stays so; an empty list counts as
    // nothing too.
    bool nothing = true;   // only blanks and ";" lines
    for (const QString &stmt : ddl::splitScript(list))
        nothing = nothing && TrimSpace(stmt).isEmpty();
    if (nothing) {
        ShowMsg(QString::fromUtf8(qxwords::NoChangesFound), MB_ICONWARNING);
        // nothing ran: a new tablespace stays new
        ShowDefine();
        return;
    }
    // Turning the preview down ends here, with nothing run and the entries kept.
    if (!TfrmDDLPreview::ShowWindow(list, QString(), ObjectName()))
        return;
    // PostgreSQL refuses CREATE and DROP TABLESPACE inside a transaction block. When the list
    // needs it, one object serves the whole run, the trial in CheckLocation included, and lives
    // until this method returns. While it is null, the statements go through the session's
    // ExecuteSQL.
    std::unique_ptr<adminlist::OutsideBlock> outside;
    if (ddl::needsOutsideTransaction(list))
        outside = std::make_unique<adminlist::OutsideBlock>(session);
    const auto run = [&](const QString &stmt) {
        if (outside)
            outside->exec(stmt);
        else
            session->ExecuteSQL(stmt);
    };
    // Done before SaveBeforeSource and before the DROP: a directory the server refuses aborts
    // here, with the old tablespace and its history untouched.
    if (relocate)
        CheckLocation(run);
    if (exists)
        session->SaveBeforeSource(QString(), ObjectName(), ObjectKind::Tablespace, 0, QString());
    // A relocation runs to its first failure and no further: what went
    // before is done (the old tablespace is gone once its DROP ran), so the
    // rest would only fail on or change a half-made tablespace; the script
    // window tells it as not run.
    if (relocate)
        TfrmDDLExec::ShowWindowToFirstFailure(session, list, run);
    else
        TfrmDDLExec::ShowWindow(session, list, run);
    // Only a relocation is judged by the error count. For a new tablespace the server is asked
    // below whether it exists, and other changes are simply read back.
    const bool stopped = relocate && TfrmDDLExec::ErrorCount() > 0;
    const qsizetype ran = TfrmDDLExec::Record().Done.size();
    TfrmDDLExec::WaitProc();
    if (stopped) {
        // If the DROP itself failed, ran is 0, the old tablespace still stands and no script is
        // needed. If the DROP went through and the CREATE failed, ran is 1 and the script is
        // shown. It is made from FLoaded, which still holds the old state because the definition
        // has not been read again; a reload before this point would lose it.
        if (ran > 0) {
            // the old tablespace is gone: its script, to make it again
            QStringList old = ddl::tablespaceCreateSQL(FLoaded, qxNameCase()) + FUnlistedGrants;
            ShowMsg(QStringLiteral("テーブルスペースを削除した後の処理に失敗しました。\n"
                                   "次のスクリプトで元のテーブルスペースを作成し直せます。\n\n")
                        + old.join(QLatin1Char('\n')),
                    MB_ICONERROR);
        }
        // the window keeps the user's change
        return;
    }
    // A failed CREATE need not arrive here as an exception, so the server decides. If the
    // tablespace is not there, the window stays in its new state and no history is saved.
    if (!exists && !FoundOnServer())
        return StayNewAfterRun();
    session->SaveAfterSource(QString(), ObjectName(), ObjectKind::Tablespace, 0, QString());
    // Lowered before the definition is shown again, because SaveControls writes the defaults of a
    // new tablespace over the controls while IsNew holds.
    SetIsNew(false);
    SetModified(false);
    ShowDefine();
}

void TfrmTBS::CheckLocation(const std::function<void(const QString &)> &run)
{
    // The server says whether it can make a tablespace there (the folder
    // exists, is empty, belongs to it, is absolute): asked with a trial
    // tablespace of another name, dropped at once. Until then nothing of
    // the old tablespace has changed.
    ddl::TablespaceDef trial;
    // Process number and milliseconds keep trials of different windows and programs apart. At 42
    // characters or fewer the name stays within PostgreSQL's usual limit of 63 bytes. Owner,
    // options and grants stay empty, as only the directory is being tried.
    trial.name = QStringLiteral("qx_location_check_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QDateTime::currentMSecsSinceEpoch());
    // Taken through ControlsDef, so the trial uses exactly the text that the real CREATE will use.
    trial.location = ControlsDef().location;
    try {
        qxui::WaitCursor wait;
        run(ddl::tablespaceCreateSQL(trial, qxNameCase()).join(QLatin1Char('\n')));
    } catch (const qxui::EAbort &) {
        throw;
    } catch (const std::exception &e) {
        ShowMsg(QStringLiteral("新しいディレクトリにはテーブルスペースを作成できません。"
                               "テーブルスペースは変更していません。\n\n")
                    + QString::fromUtf8(e.what()),
                MB_ICONERROR);
        txtDir->setFocus();
        qxui::Abort();
    }
    // The trial has to be gone before the real CREATE, which would otherwise find the directory in
    // use. This stands outside the try, so a failure goes to the caller, still ahead of the DROP
    // of the old tablespace.
    run(ddl::tablespaceDropSQL(trial.name, qxNameCase()).constFirst());
}

// The stored objects are read again only while their page is in front; otherwise that waits until
// the page is shown.
void TfrmTBS::Reload(QObject *Sender)
{
    TqxDefineForm::Reload(Sender);
    if (pagObject->currentWidget() == tabContents && !IsNew())
        ShowContents();
}

void TfrmTBS::ShowContents()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    qxui::WaitCursor wait;
    lstObject->BeginUpdate();
    // Runs on every way out, so an exception from one of the queries leaves neither the list in
    // its updating state nor a progress display behind.
    struct Done {
        TqxListView *l;
        ~Done()
        {
            l->EndUpdate();
            adminlist::ShowProgress(0, 0);
        }
    } done{lstObject};
    // Rows and FObjects are emptied together before the queries, so a failed read leaves no row
    // whose index points into another list.
    lstObject->ClearItems();
    FObjects.clear();
    lblAllUseSize->clear();
    const qint64 all = ddl::tablespaceSize(session->dbsMain, ObjectName());
    // A negative size means it may not be read, and is shown as hidden instead of as a number.
    lblAllUseSize->setText(all < 0 ? QString::fromUtf8(qxwords::Hidden) : kbText(all));
    FObjects = ddl::loadStoredObjects(session->dbsMain, ObjectName());
    qint64 total = 0;
    for (int i = 0; i < FObjects.size(); ++i) {
        const ddl::StoredObject &o = FObjects.at(i);
        TqxListItem *item = lstObject->AddItem(o.name, {o.kindText, o.schema, o.owner, kbText(o.bytes)}, o.typeCode);
        // The row carries its index in FObjects, not its place in the list, so it stays right when
        // Sort moves the row: entry 1 sorted to the top still carries 1. The number is stored in
        // the pointer itself, so there is nothing to free.
        item->setData(reinterpret_cast<void *>(quintptr(i)));
        total += o.bytes;
    }
    lstObject->Sort();
    // The sum of the listed objects, which were read over this session's connection; the other
    // label comes from a query of its own and the two need not agree.
    lblSelfUseSize->setText(kbText(total));
}

void TfrmTBS::actOpenObjectExecute()
{
    TfrmObject *session = OwnerForm();
    if (!session || lstObject->SelCount() == 0)
        return;
    adminlist::OpenSelected(lstObject, [session](TqxListItem *item) {
        // a relation no window opens (a TOAST table) carries Unknown
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(item->ImageIndex());
        // Sub-items are counted without the caption, so 0 is the type and 1 the schema. A number
        // that is no known kind gives no value and is passed over like Unknown.
        if (kind && *kind != ObjectKind::Unknown)
            session->OpenObject(*kind, item->SubItem(1), item->Caption(), qxOption.OpenMode, false, 0, 0,
                                QString());
        return true;
    });
}

void TfrmTBS::actDelObjectExecute()
{
    TfrmObject *session = OwnerForm();
    if (!session || lstObject->SelCount() == 0)
        return;
    bool cascade = false;
    bool offersCascade = false;
    // One table, index or sequence among the selected rows is enough to offer the choice;
    // otherwise AskDelete gets a null pointer in place of it. The answer then goes into the
    // statement of every selected row.
    for (TqxListItem *i : lstObject->SelectedItems())
        offersCascade = offersCascade || i->ImageIndex() == ObjectKind::Table || i->ImageIndex() == ObjectKind::Index || i->ImageIndex() == ObjectKind::Sequence;
    if (!adminlist::AskDelete(offersCascade ? &cascade : nullptr))
        return;
    const TRunRecord dropped = adminlist::DropSelected(session, lstObject, qxOption.DelErr, [this, cascade](TqxListItem *item) {
        // Finds the object by the index stored in ShowContents, so FObjects must not be refilled
        // while the drops run. An index past the end gives an empty statement instead of a read
        // outside the list.
        const int index = int(reinterpret_cast<quintptr>(item->Data()));
        return index < FObjects.size() ? ddl::storedObjectDropSQL(FObjects.at(index), cascade, qxNameCase())
                                       : QString();
    });
    dropped.tell();
}

void TfrmTBS::DeleteTablespace()
{
    TfrmObject *session = OwnerForm();
    if (!session || IsNew())
        return;
    if (!qxdef::confirmDelete())
        return;
    {
        // told as every window's drop: a refusal by the server is an error
        // (the status bar says nothing was dropped), and the window stays
        adminlist::OutsideBlock outside(session);
        qxdef::dropObject(session, ShownName(ObjectName()), ddl::tablespaceDropSQL(ObjectName(), qxNameCase()).constFirst(),
                          [&outside](const QString &statement) { outside.exec(statement); });
    }
    // The edits belonged to a tablespace that no longer exists, so the mark is taken off before
    // the window closes. The braces above have already ended the OutsideBlock by then.
    SetModified(false);
    actClose->trigger();
}

void TfrmTBS::btnDirClick()
{
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::Folder;
    req.text = QString::fromUtf8(qxwords::ChooseOutput);
    req.parent = this;
    req.directory = txtDir->text();
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    // A cancelled dialog returns no path and leaves the text alone. A chosen folder raises
    // textChanged as typing does and so marks the window modified.
    if (!a.paths.isEmpty())
        txtDir->setText(a.paths.first());
}

// Enters the two ways other windows reach a tablespace by its kind: opening it and writing its
// script. The parameters left unnamed are not used; a tablespace belongs to no schema and its name
// alone identifies it.
void TfrmTBS::Register()
{
    RegisterOpenObject(ObjectKind::Tablespace, [](TfrmObject *Owner, const QString &, const QString &ObjectName, TOpenMode OpenMode, int,
                              quint32, const QString &) -> QWidget * { return Create(Owner, ObjectName, OpenMode); });
    RegisterOutputScript(ObjectKind::Tablespace, [](TfrmObject *Owner, const QString &, const QString &ObjectName, QIODevice *Stream,
                                const QString &, const QString &, quint32, const QString &) {
        GetScript(Owner, ObjectName, Stream);
    });
}
