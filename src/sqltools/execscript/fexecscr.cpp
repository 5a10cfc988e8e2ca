/*
 * Runs a list of SQL script files in the owner's session and logs what became of their statements.
 * Files reach lstScript from the folder browser or by a drop; actExecExecute reads them in list
 * order, cuts them into blocks with TSQLBlockReader and hands these to runBlock, which executes,
 * logs and fills a TRunRecord for the closing summary. While the window is active the session
 * works under the schema picked in cmbSchema. applySchema saves the session's own path before the
 * first switch, and restoreSchema puts it back on deactivation, session change, close and
 * destruction.
 */
#include "sqltools/execscript/fexecscr.h"

#include "sqltext/sqllines.h"
#include "ddl/catalogpath.h"
#include "ddl/sqltools.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/text/qxjpformat.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxscriptrun.h"
#include "platform/text/qxtextfile.h"
#include "core/sql/qxsub_sqllex.h"
#include "sqltools/sqlblock/sqlblock.h"
#include "platform/ui/qxtoolkeys.h"
#include "core/ui/qxequalentry.h"

#include <Qsci/qscilexer.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kCaption = QString::fromUtf8(qxwords::ScriptRun);
// Item data of lstScript: 1 while the script has run, or is running, without an error, otherwise
// empty. It decides which scripts leave the list after the run.
const int RunOkRole = Qt::UserRole;

QString guiKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\EXECSCRIPT");
}

// The file browser's columns as a Japanese system shows them, whatever the
// locale the program runs under: size, kind and date of change.
class JapaneseFileModel : public QFileSystemModel
{
public:
    using QFileSystemModel::QFileSystemModel;
    // Replaces just the shown text of columns 1 to 3. The name column and the other roles, such as
    // the icon, come from the base class.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            switch (index.column()) {
            case 1:
                return isDir(index) ? QString() : qxjp::fileSizeText(size(index));
            case 2:
                return qxjp::fileKindText(fileInfo(index).fileName(), isDir(index));
            case 3:
                return qxjp::dateTimeText(lastModified(index));
            default:
                break;
            }
        }
        return QFileSystemModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const captions[] = {qxwords::Name, qxwords::Size, qxwords::Kind, "更新日時"};
        // The bound 4 is the number of captions and has to change together with that array.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return QFileSystemModel::headerData(section, orientation, role);
    }
};

} // namespace

TfrmExecScript::TfrmExecScript(TfrmObject *AOwner)
    : TqxSessionForm(AOwner, kCaption), qryExec(new pg::Query)
{
    setObjectName(QStringLiteral("frmExecScript"));
    setWindowTitle(kCaption);
    // Comes before the calls below because they reach cmbSchema, the file model and the splitters,
    // which are created in it.
    build();
    BindQuery(qryExec.get());
    FormCreated();
    SetFormImage(this, 11);
    FillDBNames();
    SelectSession(AOwner);
    // the schema the session works in now
    if (OwnerForm()) {
        try {
            const QString schema = ddl::currentSchema(OwnerForm()->dbsMain);
            if (!schema.isEmpty())
                SetPickedName(cmbSchema, schema);
        } catch (const pg::Error &) {
            // the box keeps the log-on schema
        }
    }
    if (!qxOption.ScrExecDir.isEmpty())
        SetFolder(qxOption.ScrExecDir);
    else
        SetFolder(QDir::homePath());
    LoadWindowSize();
    updateActions();
    if (frmMain)
        connect(frmMain->mdiMain, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            // another child window became the active one (a dialog or another
            // program taking the focus leaves the window active)
            if (sub && sub->widget() != this && FActive)
                qxui::guarded([this] { deactivate(); });
        });
}

TfrmExecScript::~TfrmExecScript()
{
    // the list empties itself while the window's parts are already gone
    lstScript->model()->disconnect(this);
    // restoreSchema forgets the switched session as it starts, so after a close that has already
    // restored the path this call does nothing.
    qxui::guarded([this] { restoreSchema(); });
}

TfrmExecScript *TfrmExecScript::ShowWindow(TfrmObject *AOwner)
{
    auto *w = new TfrmExecScript(AOwner);
    w->show();
    return w;
}

void TfrmExecScript::Register()
{
    RegisterMainEntry(QStringLiteral("actViewScript"), [](const TMainEntryArgs &args) {
        if (args.Owner)
            ShowWindow(args.Owner);
    });
}

void TfrmExecScript::build()
{
    setAcceptDrops(true);
    resize(881, 483);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // An image below 0 means none. Adding the action to the window as well lets its shortcuts work
    // outside the tool bar; the window owns it.
    auto makeAction = [this](const char *name, const QString &caption, int image) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            qxui::setImage(a, image);
        addAction(a);
        return a;
    };
    actExec = makeAction("actExec", QString::fromUtf8(qxwords::ExecuteCaption), 28);
    actSelect = makeAction("actSelect", QStringLiteral("≪"), -1);
    actUp = makeAction("actUp", QString::fromUtf8(qxwords::MoveUp), 35);
    actDown = makeAction("actDown", QString::fromUtf8(qxwords::MoveDown), 36);
    actDelete = makeAction("actDelete", QString::fromUtf8(qxwords::Delete), 41);
    actExit = makeAction("actExit", QString::fromUtf8(qxwords::ExitCaption), 42);

    auto *bars = new QHBoxLayout;
    bars->setSpacing(0);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addAction(actExec);
    tolCmd->addAction(actExit);
    // The tool bar makes the button when the action is added, so the lookup has to follow
    // addAction; before that it would give null, and the next line uses the pointer unchecked.
    btnExec = qobject_cast<QToolButton *>(tolCmd->widgetForAction(actExec));
    btnExec->setObjectName(QStringLiteral("btnExec"));
    btnExit = qobject_cast<QToolButton *>(tolCmd->widgetForAction(actExit));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QToolButton *b : {btnExec, btnExit})
        b->setMinimumWidth(78);
    auto *tolEdit = new QToolBar(this);
    tolEdit->setObjectName(QStringLiteral("tolEdit"));
    tolEdit->addAction(actUp);
    tolEdit->addAction(actDown);
    tolEdit->addAction(actDelete);
    btnUp = qobject_cast<QToolButton *>(tolEdit->widgetForAction(actUp));
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnDown = qobject_cast<QToolButton *>(tolEdit->widgetForAction(actDown));
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDel = qobject_cast<QToolButton *>(tolEdit->widgetForAction(actDelete));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    pnlSchema = new QWidget(this);
    pnlSchema->setObjectName(QStringLiteral("pnlSchema"));
    auto *sl = new QHBoxLayout(pnlSchema);
    sl->setContentsMargins(4, 0, 4, 0);
    sl->addWidget(new QLabel(QStringLiteral("　スキーマ"), pnlSchema));
    cmbSchema = new TNameBox(pnlSchema, TNameBox::Keys::Plain);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(true);
    cmbSchema->setInsertPolicy(QComboBox::NoInsert);
    cmbSchema->setMinimumContentsLength(16);
    // the session's schemas, read each time the list drops down
    cmbSchema->OnDropDown = [this] { fillSchemas(); };
    sl->addWidget(cmbSchema, 1);
    qxui::ToolBarKeys(this, {tolCmd, tolEdit});
    bars->addWidget(tolCmd);
    bars->addWidget(tolEdit);
    // pnlName is not made in this method; it has to exist by the time build() runs.
    bars->addWidget(pnlName);
    bars->addWidget(pnlSchema);
    bars->addStretch(1);
    v->addLayout(bars);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    pnlHeader = new QWidget(spl1);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setMinimumHeight(30);
    auto *hl = new QHBoxLayout(pnlHeader);
    hl->setContentsMargins(0, 0, 0, 0);
    spl2 = new QSplitter(Qt::Horizontal, pnlHeader);
    spl2->setObjectName(QStringLiteral("spl2"));
    lstScript = new QListWidget(spl2);
    lstScript->setObjectName(QStringLiteral("lstScript"));
    lstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstScript->setMinimumWidth(30);
    lstScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pnlFile = new QWidget(spl2);
    pnlFile->setObjectName(QStringLiteral("pnlFile"));
    auto *fl = new QHBoxLayout(pnlFile);
    fl->setContentsMargins(0, 0, 2, 2);
    btnSelect = new QToolButton(pnlFile);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefaultAction(actSelect);
    btnSelect->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    fl->addWidget(btnSelect);
    auto *fv = new QVBoxLayout;
    auto *where = new QHBoxLayout;
    where->addWidget(new QLabel(QStringLiteral("ファイルの場所"), pnlFile));
    cmbFolder = new QComboBox(pnlFile);
    cmbFolder->setObjectName(QStringLiteral("cmbFolder"));
    cmbFolder->setEditable(true);
    EqualEntryFirst(cmbFolder);
    cmbFolder->setInsertPolicy(QComboBox::NoInsert);
    where->addWidget(cmbFolder, 1);
    fv->addLayout(where);
    lstFile = new QTreeView(pnlFile);
    lstFile->setObjectName(QStringLiteral("lstFile"));
    FFiles = new JapaneseFileModel(this);
    // NoDot hides "." but leaves "..", so a double click on that row leads to the parent folder.
    FFiles->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
    lstFile->setModel(FFiles);
    // The tree serves as a flat list of one folder: branches cannot be opened, and SetFolder moves
    // the root index instead.
    lstFile->setRootIsDecorated(false);
    lstFile->setItemsExpandable(false);
    lstFile->setSortingEnabled(true);
    lstFile->sortByColumn(0, Qt::AscendingOrder);
    lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fv->addWidget(lstFile, 1);
    fl->addLayout(fv, 1);
    spl2->addWidget(lstScript);
    spl2->addWidget(pnlFile);
    hl->addWidget(spl2);

    txtLog = new TqxMemo(spl1);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    ApplyEditorSetting(txtLog);
    txtLog->setReadOnly(true);
    // a log, not SQL: every token in the font colour, no bracket marks
    if (QsciLexer *lx = txtLog->lexer())
        lx->setColor(lx->defaultColor(), -1);
    txtLog->setBraceMatching(QsciScintilla::NoBraceMatch);
    // An indicator lies over the lexer's colours, so a header keeps its blue when the text is
    // styled again. log() puts it on and takes it off.
    txtLog->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, HeaderIndicator, QsciScintilla::INDIC_TEXTFORE);
    txtLog->SendScintilla(QsciScintilla::SCI_INDICSETFORE, HeaderIndicator, QColor(Qt::blue));
    // A Background marker colours the whole line; runBlock sets it on the line that reports an
    // error.
    txtLog->markerDefine(QsciScintilla::Background, ErrorMarker);
    txtLog->setMarkerBackgroundColor(QColor(255, 210, 210), ErrorMarker);
    spl1->addWidget(pnlHeader);
    spl1->addWidget(txtLog);
    v->addWidget(spl1, 1);

    // Runs the handler inside qxui::guarded, so an exception from it, such as the one
    // actExecExecute throws again at its end, does not travel into Qt's event loop.
    auto guardedSlot = [this](QAction *a, void (TfrmExecScript::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] { qxui::guarded([this, f] { (this->*f)(); }); });
    };
    guardedSlot(actExec, &TfrmExecScript::actExecExecute);
    guardedSlot(actSelect, &TfrmExecScript::actSelectExecute);
    guardedSlot(actUp, &TfrmExecScript::actUpExecute);
    guardedSlot(actDown, &TfrmExecScript::actDownExecute);
    guardedSlot(actDelete, &TfrmExecScript::actDeleteExecute);
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(lstScript, &QListWidget::itemSelectionChanged, this, [this] { updateActions(); });
    // a script added, removed or moved changes which moves are possible
    connect(lstScript->model(), &QAbstractItemModel::rowsInserted, this, [this] { updateActions(); });
    connect(lstScript->model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateActions(); });
    connect(lstScript->model(), &QAbstractItemModel::rowsMoved, this, [this] { updateActions(); });
    connect(lstScript->model(), &QAbstractItemModel::modelReset, this, [this] { updateActions(); });
    // setModel() gives the view a new selection model, so this connection must be made after the
    // model is set, or it would watch the old one.
    connect(lstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    // Opens all the selected scripts, not just the one under the mouse, in the program the system
    // has for them; Enter does the same in eventFilter.
    connect(lstScript, &QListWidget::itemDoubleClicked, this, [this] {
        for (QListWidgetItem *i : lstScript->selectedItems())
            QDesktopServices::openUrl(QUrl::fromLocalFile(i->text()));
    });
    connect(lstFile, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        qxui::guarded([this, index] {
            if (FFiles->isDir(index))
                SetFolder(FFiles->filePath(index));
            else
                actSelectExecute();
        });
    });
    // activated comes from a choice by the user, not from setCurrentIndex, so SetFolder changing
    // the box does not call itself again.
    connect(cmbFolder, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { SetFolder(cmbFolder->currentText()); }); });
    // A path typed into the box and Enter: the browser goes there (the box
    // adds no entry by itself).
    connect(cmbFolder->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        qxui::guarded([this] {
            const QString typed = cmbFolder->lineEdit()->text();
            // Tested here because SetFolder silently ignores a path that is no folder. On failure
            // the box goes back to the folder still shown.
            if (!QFileInfo(QDir(typed).absolutePath()).isDir()) {
                ShowMsg(QStringLiteral("フォルダ \"%1\" が見つかりません。").arg(typed), MB_ICONWARNING | MB_OK);
                cmbFolder->setEditText(Folder());
                return;
            }
            SetFolder(typed);
        });
    });
    // While the window is not active a pick just stays in the box; Activate applies it later.
    connect(cmbSchema, QOverload<int>::of(&QComboBox::activated), this, [this] {
        qxui::guarded([this] {
            if (FActive)
                applySchema(PickedName(cmbSchema));
        });
    });
    cmbSchema->OnReturn([this] {
        qxui::guarded([this] {
            // a typed text that names nothing is said as such, not skipped
            if (FActive && !RefuseNoName(cmbSchema, QString()))
                applySchema(PickedName(cmbSchema));
        });
    });
    // schema names as the user types them, in lower case as the name-case
    // option says
    cmbSchema->LowerCaseTyping();
    lstScript->installEventFilter(this);
}

// Delete and Enter are handled here and end with true, so the list itself does not see them. Other
// keys and other objects go on to the base class.
bool TfrmExecScript::eventFilter(QObject *o, QEvent *e)
{
    if (o == lstScript && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete) {
            qxui::guarded([this] { actDeleteExecute(); });
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            for (QListWidgetItem *i : lstScript->selectedItems())
                QDesktopServices::openUrl(QUrl::fromLocalFile(i->text()));
            return true;
        }
    }
    return TqxSessionForm::eventFilter(o, e);
}

// Gives the row of the single selected script, or -1 when none or several are selected;
// updateActions and move both rely on that -1.
int TfrmExecScript::movableRow() const
{
    const QList<QListWidgetItem *> selected = lstScript->selectedItems();
    return selected.size() == 1 ? lstScript->row(selected.first()) : -1;
}

void TfrmExecScript::updateActions()
{
    const int selected = lstScript->selectedItems().size();
    const int row = movableRow();
    actExec->setEnabled(lstScript->count() > 0);
    // a move only where there is a row to exchange with
    actUp->setEnabled(row > 0);
    // With three scripts, row 1 may go down as 1 < 2, while row 2 is the last and may not.
    actDown->setEnabled(row >= 0 && row < lstScript->count() - 1);
    actDelete->setEnabled(selected > 0);
    actSelect->setEnabled(lstFile->selectionModel() && lstFile->selectionModel()->hasSelection());
}

void TfrmExecScript::updateScrollRange()
{
    // the list scrolls sideways over its widest path by itself
    lstScript->doItemsLayout();
    updateActions();
}

void TfrmExecScript::SetFolder(const QString &path)
{
    // absolutePath() also resolves "..", so "/a/b/.." from the browser becomes "/a". A path that
    // is no folder leaves browser and box as they were.
    const QString dir = QDir(path).absolutePath();
    if (!QFileInfo(dir).isDir())
        return;
    FFiles->setRootPath(dir);
    lstFile->setRootIndex(FFiles->index(dir));
    // The box stays silent while its entry changes. A folder already listed is selected again
    // instead of being added twice.
    const QSignalBlocker block(cmbFolder);
    if (cmbFolder->findText(dir) < 0)
        cmbFolder->insertItem(0, dir);
    cmbFolder->setCurrentIndex(cmbFolder->findText(dir));
}

QString TfrmExecScript::Folder() const
{
    return FFiles->rootPath();
}

void TfrmExecScript::AddScripts(QStringList paths)
{
    // Sorts the new paths among themselves, then appends them, so scripts already listed keep
    // their places. The order is by character, which puts "10.sql" before "2.sql", and it counts,
    // as scripts run from top to bottom. A path already in the list is added again.
    std::sort(paths.begin(), paths.end());
    for (const QString &p : std::as_const(paths))
        lstScript->addItem(QDir::toNativeSeparators(p));
    updateScrollRange();
}

void TfrmExecScript::actSelectExecute()
{
    QStringList paths;
    // Asks for column 0 so that a selected row gives one path, not one for each of its columns.
    for (const QModelIndex &i : lstFile->selectionModel()->selectedRows(0))
        paths << FFiles->filePath(i);
    AddScripts(paths);
}

void TfrmExecScript::move(int delta)
{
    // the one selected script moves, wherever the current row is
    const int i = movableRow();
    // May be computed from a row of -1: moving down then gives 0, which looks valid, so the check
    // below has to test i as well as j.
    const int j = i + delta;
    if (i < 0 || j < 0 || j >= lstScript->count())
        return;
    // takeItem hands the item over to this method and insertItem gives it back to the list, so it
    // must not be deleted in between. Its data, such as the run mark, moves with it.
    QListWidgetItem *item = lstScript->takeItem(i);
    lstScript->insertItem(j, item);
    lstScript->setCurrentRow(j);
    // Leaves the moved script as the one selected row, so that movableRow finds it again and the
    // button can be pressed repeatedly.
    lstScript->clearSelection();
    item->setSelected(true);
}

void TfrmExecScript::actUpExecute()
{
    move(-1);
}

void TfrmExecScript::actDownExecute()
{
    move(1);
}

void TfrmExecScript::actDeleteExecute()
{
    // Goes from the bottom up because taking an item shifts the rows below it. A taken item no
    // longer belongs to the list and is deleted here.
    for (int i = lstScript->count() - 1; i >= 0; --i)
        if (lstScript->item(i)->isSelected())
            delete lstScript->takeItem(i);
    updateScrollRange();
}

void TfrmExecScript::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TfrmExecScript::dropEvent(QDropEvent *e)
{
    // dragEnterEvent accepts any URLs; those that are not local files are dropped here.
    QStringList paths;
    for (const QUrl &u : e->mimeData()->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile();
    AddScripts(paths);
    e->acceptProposedAction();
}

void TfrmExecScript::fillSchemas()
{
    // Without a session the box keeps the names it has.
    if (!OwnerForm())
        return;
    QStringList names;
    OwnerForm()->GetSchemaInfo(names, false);
    SetNames(cmbSchema, names);
}

// ---------------------------------------------------------------------------
// The schema the window runs under

void TfrmExecScript::applySchema(const QString &schema)
{
    TfrmObject *s = OwnerForm();
    if (!s || schema.isEmpty())
        return;
    const QString current = s->dbsMain.param(QStringLiteral("MetaDefSchema"));
    // A schema the session already works in needs no statement, and nothing is saved for it to be
    // restored later.
    if (schema == current)
        return;
    try {
        // The session's own path is saved at the first switch alone. If it works in A and the user
        // picks B and then C, the saved schema stays A; saving again at C would make B the one
        // restored. A different session switched before gets its path back first.
        if (FSwitched != s) {
            restoreSchema();
            FSavedPath = ddl::searchPath(s->dbsMain);
            FSavedSchema = current;
            FSwitched = s;
        }
        s->dbsMain.setParam(QStringLiteral("MetaDefSchema"), schema);
        s->ExecuteSQL(ddl::setSearchPathSQL(schema, qxNameCase()));
    } catch (const pg::Error &) {
        // a schema that cannot be set leaves the session as the server has it
    }
}

void TfrmExecScript::restoreSchema()
{
    TfrmObject *s = FSwitched;
    // Cleared before any work, so that a second call finds nothing to do, even if the statement
    // below fails.
    FSwitched = nullptr;
    if (!s)
        return;
    // The parameter is put back even when the connection is gone; the search path needs the server
    // and is then left out.
    s->dbsMain.setParam(QStringLiteral("MetaDefSchema"), FSavedSchema);
    if (!s->dbsMain.connected())
        return;
    try {
        // the whole path the session had, not only its first schema
        ddl::restoreSearchPath(s->dbsMain, FSavedPath);
    } catch (const pg::Error &) {
        // the session keeps what it has; nothing to tell
    }
}

void TfrmExecScript::Activate()
{
    TqxSessionForm::Activate();
    // FActive makes repeated activations harmless: the schema is applied at the first one after a
    // deactivate().
    if (FActive || !OwnerForm())
        return;
    FActive = true;
    L_sOpenSchema = OwnerForm()->dbsMain.param(QStringLiteral("MetaDefSchema"));
    applySchema(PickedName(cmbSchema));
}

void TfrmExecScript::deactivate()
{
    FActive = false;
    restoreSchema();
}

void TfrmExecScript::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    // the session left behind gets its own search path back
    restoreSchema();
    if (TfrmObject *s = OwnerForm()) {
        // The box takes over the schema the new session works in, so there is nothing to apply at
        // this point.
        SetPickedName(cmbSchema, s->dbsMain.param(QStringLiteral("MetaDefSchema")));
        if (FActive)
            L_sOpenSchema = s->dbsMain.param(QStringLiteral("MetaDefSchema"));
    }
}

void TfrmExecScript::closeEvent(QCloseEvent *e)
{
    // The base class decides about closing first; if it refuses, the window goes on under its
    // schema.
    TqxSessionForm::closeEvent(e);
    if (e->isAccepted()) {
        FActive = false;
        qxui::guarded([this] { restoreSchema(); });
    }
}

// ---------------------------------------------------------------------------
// The run

void TfrmExecScript::log(const QString &line, bool header)
{
    // The end of the text before anything is added, so the ranges below cover the line break as
    // well as the line.
    const int from = txtLog->length();
    // The break goes before a line, not after it, so the last line of the text is the one just
    // written; the error marker in runBlock depends on that. A flag is used because a run's first
    // line is empty: the length is still 0 then, yet the next line needs its break.
    if (FLogStarted)
        txtLog->append(QStringLiteral("\r\n"));
    txtLog->append(line);
    FLogStarted = true;
    // text added after a header would take its colour: each line gets its own
    txtLog->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, HeaderIndicator);
    if (header) {
        // A header has to be a single line, as start is the beginning of the last one. If the log
        // was 100 long, from is 100 and start 102: the two characters of the break are cleared and
        // the rest is coloured.
        const int start = int(txtLog->positionFromLineIndex(txtLog->lines() - 1, 0));
        txtLog->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, from, start - from);
        txtLog->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, txtLog->length() - start);
    } else {
        txtLog->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, from, txtLog->length() - from);
    }
}

// Executes one block and returns whether the run may go on. `script` is the row in lstScript,
// whose run mark is taken away on an error. The outcome goes into the log and into one of the
// record's lists or its Cancelled text.
bool TfrmExecScript::runBlock(QStringList lines, int script, TRunRecord &record)
{
    TrimRemarkLines(lines);
    // A block with nothing but remarks or blanks is not sent, logged or counted, and the run goes
    // on.
    if (lines.join(QLatin1Char('\n')).trimmed().isEmpty())
        return true;
    auto toEnd = [this] {
        txtLog->setFocus();
        txtLog->setCursorPosition(std::max(0, txtLog->lines() - 1), 0);
    };
    const QString first = TRunRecord::firstLine(lines.join(QLatin1Char('\n')));
    QString failure;
    bool rows = false;
    bool lost = false;
    bool cancelled = false;
    try {
        qryExec->close();
        // the text goes out as written: the runner has no values to bind
        qryExec->setParamCreation(false);
        qryExec->setSQL(lines.join(QLatin1Char('\n')));
        qryExec->execSQL();
        rows = qryExec->returnedRows();
        qryExec->close();
    } catch (const pg::ConnectionLost &e) {
        failure = CleanMessageText(e.fullText());
        lost = true;
    } catch (const pg::Error &e) {
        failure = CleanMessageText(e.fullText());
        cancelled = e.isCancel();
    }
    // A statement that returned rows raised no error but is still recorded as failed, with a fixed
    // reason in place of the server's message.
    if (failure.isEmpty() && !rows)
        record.Done << first;
    else if (cancelled)
        record.Cancelled = first;   // Esc: the run ends here
    else
        // (the log holds the whole error: the record names its first line)
        record.Failed << TRunRecord::failureLine(first, rows ? QStringLiteral("SELECT 文は処理対象外です。") : TRunRecord::firstLine(failure));
    if (failure.isEmpty() && !rows) {
        log(QString::fromUtf8(qxwords::EndedNormally));
        toEnd();
        return true;
    }
    log(QString::fromUtf8(qxwords::EndedWithError));
    txtLog->markerAdd(txtLog->lines() - 1, ErrorMarker);
    // Takes back the mark set before the script's first block, so the script stays in the list
    // even if its later statements succeed.
    if (QListWidgetItem *item = lstScript->item(script))
        item->setData(RunOkRole, QVariant());
    if (lines.size() > 4) {
        for (int i = 0; i < 3; ++i)
            log(lines.at(i));
        log(QStringLiteral("  -- (中略) --"));
        log(lines.last());
    } else {
        for (const QString &l : std::as_const(lines))
            log(l);
    }
    if (rows) {
        log(QStringLiteral("SELECT 文は処理対象外です。"));
        log(QStringLiteral("(この文は実行済みです。返された行は表示しません。)"));
    } else {
        for (const QString &l : qxtext::splitLines(failure))
            log(l);
    }
    toEnd();
    // After an error the run goes on only with the connection still there, no cancel by the user
    // and the stop option off.
    return !lost && !cancelled && !qxOption.ScriptErrStop;
}

void TfrmExecScript::actExecExecute()
{
    // FRunning keeps a second start out while a run is on; the loop below counts on the list's
    // rows staying in place.
    if (lstScript->count() == 0 || FRunning)
        return;
    bool compDel = qxOption.ScriptCompDel;
    bool errStop = qxOption.ScriptErrStop;
    const int answer = ShowMsgCheck(QStringLiteral("スクリプトを実行しますか？"), MB_YESNO | MB_ICONQUESTION,
                                    {{QStringLiteral("正常終了したスクリプトをリストから削除する "), &compDel},
                                     {QStringLiteral("エラーが発生した時点で処理を中断する"), &errStop}});
    // Both ticks are kept whatever the answer, so a No still changes the options.
    qxOption.ScriptCompDel = compDel;
    qxOption.ScriptErrStop = errStop;
    if (answer != IDYES)
        return;

    // what the server did with each statement: the log's end, the message
    // and the status bar are written from it
    TRunRecord record;
    bool reachedEnd = false;
    std::exception_ptr failure;
    FRunning = true;
    for (int i = 0; i < lstScript->count(); ++i)
        lstScript->item(i)->setData(RunOkRole, QVariant());
    {
        qxui::BusyScope busy;
        txtLog->clear();
        FLogStarted = false;
        // This server setting says whether a backslash is an ordinary character in a plain
        // literal. It decides where a string ends, and so which ";" ends a statement.
        const bool scs = OwnerForm() ? OwnerForm()->dbsMain.standardConformingStrings() : true;
        try {
            // Fixed for the whole loop: finished scripts are removed after it, so i stays the
            // right row for runBlock.
            const int total = lstScript->count();
            bool stopped = false;
            for (int i = 0; i < total; ++i) {
                const QString path = lstScript->item(i)->text();
                qxtext::TextFile file;
                try {
                    file = qxtext::readTextFile(QDir::fromNativeSeparators(path), GetFileEncoding());
                } catch (...) {
                    // Before a stop, an unreadable file ends the run: the exception goes to the
                    // outer handler, which holds it until the closing steps are done.
                    if (!stopped)
                        throw;
                    continue;   // a file after the stop that cannot be read: nothing of it is counted
                }
                if (!stopped) {
                    // Set in advance and taken back on an error or a stop, so a script without any
                    // statement counts as run whole.
                    lstScript->item(i)->setData(RunOkRole, 1);
                    log(QString());
                    log(QStringLiteral("スクリプト実行 [ ") + path + QStringLiteral(" ]"), true);
                    txtLog->setFocus();
                    txtLog->setCursorPosition(txtLog->lines() - 1, 0);
                }
                // after the stop the rest is only read, to count what was not run
                const auto block = [&](QStringList lines) {
                    if (!stopped) {
                        if (!runBlock(lines, i, record))
                            stopped = true;
                        return;
                    }
                    TrimRemarkLines(lines);
                    const QString text = TRunRecord::firstLine(lines.join(QLatin1Char('\n')));
                    // Blocks that are empty once their remarks are trimmed are left out, just as
                    // runBlock would not have run them.
                    if (!text.isEmpty())
                        record.NotRun << text;
                };
                const QStringList lines = SqlTextLines(file.text);
                // A new reader for each file, so an unfinished statement at the end of one script
                // does not run on into the next.
                TSQLBlockReader reader(scs);
                for (int n = 0; n < lines.size(); ++n) {
                    // Esc is looked at between lines. The block that the current line completes is
                    // then no longer run but counted as not run, like those after it.
                    if (!stopped && qxui::escapePressed())
                        stopped = true;
                    if (!stopped)
                        qxui::setProgress(i, total);
                    if (reader.addLine(n, lines.at(n)))
                        block(reader.takeBlock(n).lines);
                }
                // Whatever follows the last complete block, such as a final statement without its
                // end mark, is run too. For an empty file the line number would be -1, so it is
                // held at 0.
                block(reader.takeBlock(std::max(0, int(lines.size()) - 1)).lines);
                // a script the stop came in has not run whole
                if (stopped && lstScript->item(i)->data(RunOkRole).toInt() == 1
                    && (!record.NotRun.isEmpty() || !record.Cancelled.isEmpty()))
                    lstScript->item(i)->setData(RunOkRole, QVariant());
            }
            record.Stopped = stopped;
            reachedEnd = !stopped;
        } catch (...) {
            // Kept rather than passed on, so that the list, the log and the options are brought up
            // to date first; it is thrown again at the very end.
            failure = std::current_exception();
            record.Stopped = true;
        }
    }
    // Reached after an exception as well, since the handler above catches everything. The busy
    // scope has ended by now, before the result window comes up.
    FRunning = false;

    // closing steps, also after Esc, a stop at an error or an unreadable
    // file: the scripts that ran whole without an error leave the list
    if (qxOption.ScriptCompDel)
        for (int i = lstScript->count() - 1; i >= 0; --i)
            if (lstScript->item(i)->data(RunOkRole).toInt() == 1)
                delete lstScript->takeItem(i);
    // If an exception came before any statement ran there is nothing to sum up, and the error
    // alone is reported.
    if (record.Ran() || !failure) {
        log(QString());
        for (const QString &line : record.lines())
            log(line);
        record.tellStatus();
        TScriptRunWindow::Tell(record, this);
    }
    // The constructor opens the browser in this folder the next time a window is made.
    qxOption.ScrExecDir = Folder();
    if (reachedEnd)
        updateScrollRange();
    updateActions();
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------
// Window layout

void TfrmExecScript::LoadWindowSize()
{
    TqxRegistry reg;
    const bool has = reg.KeyExists(guiKey()) && reg.OpenKey(guiKey(), false);
    // As an MDI child the window is sized through the sub window around it; otherwise through
    // itself.
    QWidget *frame = parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // A maximized or minimized frame is not resized, but the splitters below are set in any case.
    const bool normal = !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    const int width = has ? reg.GetInteger(QStringLiteral("Width"), 898) : 898;
    const int height = has ? reg.GetInteger(QStringLiteral("Height"), frame->height()) : frame->height();
    if (normal && width > 0 && height > 0)
        frame->resize(width, height);
    // With nothing stored and a frame 600 high, the upper part and the log get 300 each. No part
    // is given less than 30.
    const int header = std::max(30, has ? reg.GetInteger(QStringLiteral("HeaderHeight"), height / 2) : height / 2);
    const int list = std::max(30, has ? reg.GetInteger(QStringLiteral("ListWidth"), width / 2) : width / 2);
    if (has)
        reg.CloseKey();
    // QSplitter treats the sizes as proportions of the room it has, so they need not add up to its
    // real height.
    spl1->setSizes({header, std::max(30, height - header)});
    spl2->setSizes({list, std::max(30, width - list)});
}

void TfrmExecScript::SaveWindowSize()
{
    WriteWindowSettings(guiKey(), [this](TqxRegistry &reg) {
        WriteFrameSize(reg, qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this);
        // LoadWindowSize reads this value and the next by the same names, so a name has to be
        // changed in both places.
        reg.WriteInteger(QStringLiteral("HeaderHeight"), pnlHeader->height());
        reg.WriteInteger(QStringLiteral("ListWidth"), lstScript->width());
    });
}
