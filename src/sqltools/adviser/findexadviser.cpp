/*
 * Runs a statement under EXPLAIN ANALYZE, shows which indexes of its tables the plan used, and
 * proposes new ones from the columns of its conditions. An analysis takes the editor text through
 * the parser, the bind grid and a measurement that is rolled back, then fills FTables, the tree of
 * existing indexes and the tree of proposals, in that order. Tree nodes carry whole names and a
 * position in FTables, and the later actions work from these, so the trees and FTables have to
 * stay in step. Creating or dropping an index ends with a fresh analysis instead of patching the
 * trees.
 */
#include "sqltools/adviser/findexadviser.h"

#include "platform/base/qxwords.h"
#include "sqltools/sqllog/sqllog.h"
#include "sqltools/common/bindgrid.h"
#include "sqltools/common/sqlbind.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/fddlpreview.h"
#include "editors/define/qxdefhelp.h"

#include "ddl/admin.h"
#include "ddl/ddlscript.h"
#include "ddl/index.h"
#include "ddl/lookup.h"
#include "ddl/sqltools.h"
#include "ddl/userquery.h"

#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "sqltext/sqllines.h"
#include "sqltext/sqlparse.h"
#include "sqltext/sqlquote.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"

#include "platform/pg/pgerror.h"
#include "platform/pg/pgparams.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// These captions are state as well as text: the drawing handlers, updateActions and the index
// actions compare a node's texts with them, so a caption may only be set and tested through its
// constant.
const QString kNoIndex = QStringLiteral("(インデックスがありません)");
const QString kUsed = QStringLiteral("使用");
const QString kUnused = QStringLiteral("未使用");
const QString kNotMade = QStringLiteral("未作成");
const QString kMade = QStringLiteral("作成済");
const QString kLimitText = QStringLiteral("作成するインデックス列の上限数は1以上の整数で入力して下さい。");
const int kTableRole = Qt::UserRole + 1;     // a root's table: its place in FTables
const int kColumnsRole = Qt::UserRole + 2;   // a proposal's column names, whole
const int kIndexRole = Qt::UserRole + 3;     // an index's or a proposal's name, whole
const int kSchemaRole = Qt::UserRole + 4;    // an existing index's schema, whole

QString guiKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\INDEXADVISER");
}

// Takes an exception_ptr so that a catch (...) block can hand over whatever was thrown without
// knowing its type.
QString failureText(std::exception_ptr e)
{
    return CleanMessageText(qxui::exceptionText(e));
}

// Keeps the parser's own type out of the adviser's reasoning. A statement type not named here
// becomes Other, which is not among the kinds the adviser analyses.
adviser::StatementKind kindOf(TqxSQLType t)
{
    switch (t) {
    case sqltNone: return adviser::StatementKind::None;
    case sqltSelect: return adviser::StatementKind::Select;
    case sqltInsert: return adviser::StatementKind::Insert;
    case sqltUpdate: return adviser::StatementKind::Update;
    case sqltDelete: return adviser::StatementKind::Delete;
    default: return adviser::StatementKind::Other;
    }
}

} // namespace

// buildControls has to come before everything that touches the editor, the trees or the grid:
// updateActions and SessionChanged use them without testing for null.
TfrmIndexAdviser::TfrmIndexAdviser(TfrmObject *AOwner)
    : TqxSessionForm(AOwner, QString::fromUtf8(qxwords::IndexAdviser))
{
    setObjectName(QStringLiteral("frmIndexAdviser"));
    setProperty("HelpContext", 51600);
    resize(900, 680);
    buildControls();
    BindQuery(&qrySQL);
    BindQuery(&qryTest);
    FormCreated();
    SetFormImage(this, 120);
    FillDBNames();
    SelectSession(AOwner);
    updateActions();
    txtSQL->setFocus();
}

TfrmIndexAdviser::~TfrmIndexAdviser() = default;

void TfrmIndexAdviser::Register()
{
    RegisterMainEntry(QStringLiteral("actToolIndexAdviser"), [](const TMainEntryArgs &args) {
        // Without an owning session no window is opened.
        if (args.Owner)
            new TfrmIndexAdviser(args.Owner);
    });
}

// Opens the window with a statement already in the editor and analyses it at once. Positional
// parameters are given names first, because the bind grid works by name. The window is returned
// even when the analysis refuses the statement; an exception from the analysis goes to the caller,
// as no guarded call stands between.
TfrmIndexAdviser *TfrmIndexAdviser::OpenStatement(TfrmObject *Owner, const QString &SQL)
{
    auto *w = new TfrmIndexAdviser(Owner);
    w->txtSQL->setText(sqlbind::NamePositionalParameters(SQL));
    w->actExecExecute();
    return w;
}

// The actions are made first because the toolbar, the context menus and the two buttons all share
// them. The editor, trees and grid follow, and the signals that lead to updateActions are
// connected last, when everything it reads exists.
void TfrmIndexAdviser::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    actExec = qxui::newAction(this, "actExec", QStringLiteral("解析(&E)"), 28);
    actPrev = qxui::newAction(this, "actPrev", QString::fromUtf8(qxwords::PreviousCaption), 29);
    actNext = qxui::newAction(this, "actNext", QString::fromUtf8(qxwords::NextCaption), 30);
    actLog = qxui::newAction(this, "actLog", QString::fromUtf8(qxwords::HistoryCaption), 86);
    actExit = qxui::newAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    actCreate = qxui::newAction(this, "actCreate", QStringLiteral("作成"), 15);
    actTest = qxui::newAction(this, "actTest", QStringLiteral("テスト"), 43);
    actNameChange = qxui::newAction(this, "actNameChange", QStringLiteral("名前の変更"), -1);
    actOpenIndex = qxui::newAction(this, "actOpenIndex", QString::fromUtf8(qxwords::OpenCaption), 17);
    actDropIndex = qxui::newAction(this, "actDropIndex", QString::fromUtf8(qxwords::DeleteCaption), 41);

    // Handlers that can fail run inside qxui::guarded, since Qt does not support exceptions
    // leaving a slot.
    connect(actExec, &QAction::triggered, this, [this] { qxui::guarded([this] { actExecExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actPrev, &QAction::triggered, this, [this] { qxui::guarded([this] { SQLLogPrev(txtSQL, HistoryPos); }); });
    connect(actNext, &QAction::triggered, this, [this] { qxui::guarded([this] { SQLLogNext(txtSQL, HistoryPos); }); });
    connect(actLog, &QAction::triggered, this,
            [this] { qxui::guarded([this] { SQLLogChoose(this, txtSQL, HistoryPos); }); });
    connect(actCreate, &QAction::triggered, this, [this] { qxui::guarded([this] { actCreateExecute(); }); });
    connect(actTest, &QAction::triggered, this, [this] { qxui::guarded([this] { actTestExecute(); }); });
    connect(actNameChange, &QAction::triggered, this, [this] { qxui::guarded([this] { actNameChangeExecute(); }); });
    connect(actOpenIndex, &QAction::triggered, this, [this] { qxui::guarded([this] { actOpenIndexExecute(); }); });
    connect(actDropIndex, &QAction::triggered, this, [this] { qxui::guarded([this] { actDropIndexExecute(); }); });

    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolMain->addActions({actExec, actPrev, actNext, actLog, actExit});
    // Each tool button is named after its action with the three letters "act" replaced: actExec
    // gives btnExec, actPrev gives btnPrev. An action added to this bar needs the same prefix.
    for (QAction *a : tolMain->actions())
        if (QWidget *b = tolMain->widgetForAction(a))
            b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
    qxui::ToolBarKeys(this, {tolMain});
    bars->addWidget(tolMain);
    auto *lblColCount = new QLabel(QStringLiteral("作成するインデックス列の上限数"), this);
    lblColCount->setObjectName(QStringLiteral("lblColCount"));
    txtColCount = new TqxNumEdit(this);
    txtColCount->setObjectName(QStringLiteral("txtColCount"));
    txtColCount->setText(QStringLiteral("2"));
    txtColCount->setMaximumWidth(50);
    bars->addWidget(lblColCount);
    bars->addWidget(txtColCount);
    bars->addWidget(pnlName, 1);
    root->addLayout(bars);

    splMain = new QSplitter(Qt::Vertical, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setChildrenCollapsible(false);
    root->addWidget(splMain, 1);

    splParam = new QSplitter(Qt::Horizontal, splMain);
    splParam->setObjectName(QStringLiteral("splParam"));
    txtSQL = new TqxMemo(splParam);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    // The grid gets a function instead of a session, so it asks for the owner when it needs one
    // and follows a change of session.
    grdParam = new TqxBindGrid(splParam, [this] { return OwnerForm(); });
    splParam->setStretchFactor(0, 2);
    splParam->setStretchFactor(1, 1);

    lstIndex = new TqxTreeView(splMain);
    lstIndex->setObjectName(QStringLiteral("lstIndex"));
    // The first heading belongs to the node's own text, the other three to SubItems 0 to 2. The
    // used or unused state is therefore SubItems().value(2) wherever it is read; the proposal tree
    // below keeps its state in the same place.
    lstIndex->setHeaderSections({{QStringLiteral("現在のインデックス"), 220},
                                 {QString::fromUtf8(qxwords::TypeLabel), 120},
                                 {QString::fromUtf8(qxwords::Parameters), 260},
                                 {QStringLiteral("使用 / 未使用"), 110}});
    lstIndex->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstIndex->addActions({actOpenIndex, actDropIndex});
    lstIndex->installEventFilter(this);

    auto *pnlNew = new QWidget(splMain);
    pnlNew->setObjectName(QStringLiteral("pnlNewIndex"));
    auto *newLay = new QVBoxLayout(pnlNew);
    newLay->setContentsMargins(0, 0, 0, 0);
    lstNewIndex = new TqxTreeView(pnlNew);
    lstNewIndex->setObjectName(QStringLiteral("lstNewIndex"));
    lstNewIndex->setHeaderSections({{QStringLiteral("作成するインデックス"), 220},
                                    {QString::fromUtf8(qxwords::TypeLabel), 120},
                                    {QString::fromUtf8(qxwords::Parameters), 260},
                                    {QStringLiteral("未作成/作成済"), 110}});
    lstNewIndex->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstNewIndex->addActions({actCreate, actTest, actNameChange});
    newLay->addWidget(lstNewIndex, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCreate = new QPushButton(QStringLiteral("作成"), pnlNew);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    qxui::setImage(btnCreate, 15);
    btnTest = new QPushButton(QStringLiteral("テスト"), pnlNew);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    qxui::setImage(btnTest, 43);
    // Return in the editor or a list never presses them.
    btnCreate->setAutoDefault(false);
    btnTest->setAutoDefault(false);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnTest);
    newLay->addLayout(buttons);
    // A click only triggers the action; the button does not follow the action's enabled state,
    // which is why updateActions sets both.
    connect(btnCreate, &QPushButton::clicked, actCreate, &QAction::trigger);
    connect(btnTest, &QPushButton::clicked, actTest, &QAction::trigger);

    // Unused indexes and tables without one in red, existing proposals in grey.
    lstIndex->OnCustomDrawSubItem = [](TqxTreeView *, TqxTreeNode *n, int, QPainter *p, const QStyleOptionViewItem &o,
                                       const QRect &, bool &) {
        // Selected rows keep the pen of the selection. Table nodes have no sub-items, so value(2)
        // gives an empty string there and matches no state.
        if (!(o.state & QStyle::State_Selected) && (n->SubItems().value(2) == kUnused || n->Text() == kNoIndex))
            p->setPen(Qt::red);
    };
    lstNewIndex->OnCustomDrawSubItem = [](TqxTreeView *, TqxTreeNode *n, int, QPainter *p,
                                          const QStyleOptionViewItem &o, const QRect &, bool &) {
        if (!(o.state & QStyle::State_Selected) && n->SubItems().value(2) == kMade)
            p->setPen(Qt::gray);
    };

    connect(lstNewIndex, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    connect(lstIndex, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    connect(lstNewIndex, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actNameChange->isEnabled())
            actNameChange->trigger();
    });
    connect(lstIndex, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actOpenIndex->isEnabled())
            actOpenIndex->trigger();
    });
    connect(txtSQL, &QsciScintilla::textChanged, this, [this] { updateActions(); });
    // Only the exact text "0" is caught while typing: an empty box is a normal step on the way to
    // a new number. actExecExecute makes the full check before it uses the limit.
    connect(txtColCount, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t == QLatin1String("0")) {
            ShowMsg(kLimitText, MB_ICONWARNING | MB_OK);
            txtColCount->setFocus();
            txtColCount->selectAll();
        }
    });
    splMain->setStretchFactor(0, 2);
    splMain->setStretchFactor(1, 2);
    splMain->setStretchFactor(2, 2);
}

// Has to run after each change of the editor text, of either selection or of a proposal's state,
// as the enabled state of the actions is computed nowhere else.
void TfrmIndexAdviser::updateActions()
{
    const QString text = txtSQL->text();
    // An editor holding a single line break counts as empty. Other blank text gets past this test
    // and is refused by the analysis, where the statement kind stays None.
    actExec->setEnabled(!text.isEmpty() && text != QLatin1String("\r\n") && text != QLatin1String("\n"));
    TqxTreeNode *p = selectedProposal();
    // A table node gives no proposal and a proposal marked as made is already an index, so
    // creating, testing and renaming are open only to a proposal not yet made.
    const bool canMake = p && p->SubItems().value(2) == kNotMade;
    actCreate->setEnabled(canMake);
    actTest->setEnabled(canMake);
    actNameChange->setEnabled(canMake);
    btnCreate->setEnabled(canMake);
    btnTest->setEnabled(canMake);
    const bool idx = selectedIndex() != nullptr;
    actOpenIndex->setEnabled(idx);
    actDropIndex->setEnabled(idx);
}

TqxTreeNode *TfrmIndexAdviser::selectedProposal() const
{
    TqxTreeNode *n = lstNewIndex->Selected();
    // The roots of this tree stand for tables; only a node with a parent is a proposal.
    return n && n->Parent() ? n : nullptr;
}

TqxTreeNode *TfrmIndexAdviser::selectedIndex() const
{
    TqxTreeNode *n = lstIndex->Selected();
    // the node of a table without indexes holds no index
    return n && n->Parent() && n->data(0, kIndexRole).isValid() ? n : nullptr;
}

void TfrmIndexAdviser::setStatus(const QString &text)
{
    // The main window or its status bar may not exist, and the message is then dropped.
    if (frmMain && frmMain->stsMain)
        frmMain->stsMain->setPanelText(2, text);
}

void TfrmIndexAdviser::SessionChanged(TfrmObject *Old)
{
    Q_UNUSED(Old);
    // The oids, schemas and names in the trees and in FTables were read from the former session's
    // database and mean nothing in another. The statement in the editor stays and can be analysed
    // again.
    lstIndex->clear();
    lstNewIndex->clear();
    FTables.clear();
    grdParam->ClearTypes();
    updateActions();
}

bool TfrmIndexAdviser::eventFilter(QObject *o, QEvent *e)
{
    // Delete and Return act on the selected index only while the matching action is enabled.
    // Returning true keeps the key from the tree; otherwise it goes on to the base class, so the
    // tree's own key handling still works.
    if (o == lstIndex && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Delete && actDropIndex->isEnabled()) {
            actDropIndex->trigger();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && actOpenIndex->isEnabled()) {
            actOpenIndex->trigger();
            return true;
        }
    }
    return TqxSessionForm::eventFilter(o, e);
}

// Gives the statement to run: the selection if there is one, otherwise the whole text. Comments
// stay in it; the callers strip them from a copy that serves parsing and the keyword tests. The
// final semicolon goes because the text is placed behind EXPLAIN.
QString TfrmIndexAdviser::statementText() const
{
    // The selection as it is now: the editor's "has a selection" flag stays
    // set after the user types over a selection, which would analyse nothing.
    const QString selected = txtSQL->selectedText();
    const QString text = selected.isEmpty() ? txtSQL->text() : selected;
    // the editor's line ends become LF; a CR LF inside a literal stays
    return sqlbind::WithoutFinalSemicolon(SqlTextLines(text).join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------
// Bind variables

bool TfrmIndexAdviser::prepareBindGrid(const QString &sql)
{
    // The grid is told of every statement, with an empty list when there are no parameters. On
    // false both callers stop before running anything, ask for the values and put the focus into
    // the grid.
    return grdParam->ShowNames(sqlbind::UsesParameters(sql) ? pg::translateNamedParams(sql).names
                                                            : QStringList());
}

// ---------------------------------------------------------------------------
// Analysis

QStringList TfrmIndexAdviser::measure(const QString &sql, const QStringList &prelude)
{
    // Runs the prelude and then the statement under EXPLAIN ANALYZE, and returns the plan with one
    // entry per row. The prelude shares the transaction with the measured statement, so an index
    // created there is visible to the planner and disappears with the rollback. It may only hold
    // statements that PostgreSQL accepts inside a transaction block.
    pg::Connection &conn = OwnerForm()->dbsMain;
    QStringList lines;
    // A level of its own: BEGIN when the session is idle, a savepoint inside
    // the user's block; rolled back whatever happens.
    conn.startTransaction();
    try {
        for (const QString &statement : prelude)
            conn.execute(statement);
        qryTest.close();
        qryTest.setParamCreation(sqlbind::UsesParameters(sql));
        qryTest.setSingleStatement(true);
        qryTest.setSQL(ddl::explainSQL(ddl::Explain::Analyze, sql));
        // The values are bound after the new text is set and before open runs the statement.
        grdParam->Bind(qryTest);
        qryTest.open();
        for (; !qryTest.eof(); qryTest.next())
            lines << qryTest.fields(0).asString();
        // The query is closed before the transaction ends, here and in the failure path. Its rows
        // have already been copied into lines.
        qryTest.close();
    } catch (...) {
        qryTest.close();
        conn.rollbackAfterFailure();
        throw;
    }
    // Rolled back after success too: EXPLAIN ANALYZE of an UPDATE or DELETE really changes rows,
    // and a trial index in the prelude must not remain.
    conn.rollback();
    return lines;
}

bool TfrmIndexAdviser::confirmDataChange(const QString &sql)
{
    // Reads FKind as well as the text, so the kind has to be set before the call. The text matters
    // for a query such as WITH ... UPDATE, whose kind alone does not show that it writes.
    if (!adviser::ModifiesData(FKind, sql))
        return true;
    // The second button, No, is the default, so pressing Return by habit does not run the
    // statement.
    return ShowMsg(QStringLiteral("EXPLAIN ANALYZE はこの SQL を実際に実行します。\r\n"
                                  "(変更は取り消されますが、トリガーやシーケンスの変化は残る場合があります。)\r\n"
                                  "実行してよろしいですか？"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
           == IDYES;
}

// Checks, parses and measures the statement before it touches the results. Until the measurement
// has succeeded, every return leaves the trees and FTables of the previous analysis in place.
void TfrmIndexAdviser::actExecExecute()
{
    if (!OwnerForm())
        return;
    if (txtColCount->ValueInt() <= 0) {
        ShowMsg(kLimitText, MB_ICONWARNING | MB_OK);
        txtColCount->setFocus();
        txtColCount->selectAll();
        return;
    }
    qxui::WaitCursor wait;
    SaveSQLLogEntry(txtSQL, HistoryPos);
    const QString sql = statementText();

    // What cannot be analysed is refused before anything runs.
    QStringList lines = SqlTextLines(sql);
    // The comments are removed from a copy used for parsing and for the keyword tests. Otherwise
    // "SELECT a FROM t -- DROP later" would be refused for the word DROP. What runs is sql, with
    // its comments.
    StripSQLComment(lines, true);
    const QString stripped = lines.join(QLatin1Char('\n'));
    TqxParseList tables;
    QStringList where;
    // Text made only of comments or blanks skips the parser and keeps None, which the Analysable
    // test below refuses with the same message as any other unsuitable statement.
    FKind = adviser::StatementKind::None;
    if (!stripped.trimmed().isEmpty()) {
        try {
            FKind = kindOf(ParseSQL(stripped, nullptr, &tables, nullptr, &where, nullptr, nullptr,
                                    QStringLiteral("この SQL を解析することは出来ません。")));
        } catch (const ESQLParseError &e) {
            ShowMsg(e.message(), MB_ICONWARNING | MB_OK);
            return;
        }
    }
    if (!adviser::Analysable(FKind, stripped)) {
        ShowMsg(QStringLiteral("この SQL を解析することが出来ません。"), MB_ICONWARNING | MB_OK);
        return;
    }
    if (!prepareBindGrid(sql)) {
        setStatus(QString::fromUtf8(qxwords::EnterBindValues));
        grdParam->setFocus();
        return;
    }
    if (!confirmDataChange(stripped))
        return;

    QStringList plan;
    try {
        // The empty prelude measures the statement against the tables, indexes and statistics as
        // they are.
        plan = measure(sql, {});
    } catch (const qxui::EAbort &) {
        // An abort is passed on without a message; only real failures are reported below.
        throw;
    } catch (...) {
        const QString message = failureText(std::current_exception());
        txtSQL->setFocus();
        ShowMsg(message, MB_ICONERROR | MB_OK);
        return;
    }

    // Each table as the server read the statement's name for it: an
    // unqualified name is found on the session's search path.
    pg::Connection &conn = OwnerForm()->dbsMain;
    // The position of an entry in this list is what the tree nodes store, so entries must not be
    // removed or reordered while the trees are filled.
    FTables.clear();
    for (int i = 0; i < tables.Count(); ++i) {
        adviser::Table t;
        t.written = tables.GetObjectName(i);
        // A name written as sales.orders reads as two parts and counts as qualified; plain orders
        // reads as one. When the lookup finds nothing the oid stays 0, and both trees then leave
        // the table out.
        const QStringList names = TableNamesAsRead(t.written);
        t.qualified = names.size() > 1;
        const ddl::AdvisedTable found = ddl::advisedTable(conn, names);
        if (found.found) {
            t.oid = found.oid;
            t.schema = found.schema;
            t.name = found.name;
        }
        // The alias is normalised as the server reads it, so that it can be compared with the
        // condition words: T1 becomes t1, while "T1" in quotes stays T1.
        t.alias = adviser::EraseStr(tables.GetAlias(i));
        FTables << t;
    }
    // fillExisting has to come first: it clears both trees, and the map it returns tells
    // fillProposals which tables were loaded.
    const QHash<quint32, QVector<adviser::ExistingIndex>> existing = fillExisting(adviser::PlanIndexNames(plan));
    fillProposals(adviser::ConditionWords(where), existing);
    updateActions();
}

QHash<quint32, QVector<adviser::ExistingIndex>> TfrmIndexAdviser::fillExisting(const QStringList &usedIndexes)
{
    lstIndex->clear();
    // The proposals are cleared here as well, because their nodes hold positions in the FTables
    // that has just been replaced.
    lstNewIndex->clear();
    pg::Connection &conn = OwnerForm()->dbsMain;
    // Each table once (a table the statement reads twice is one node).
    QHash<quint32, QVector<adviser::ExistingIndex>> existing;
    for (int t = 0; t < FTables.size(); ++t) {
        const adviser::Table &table = FTables.at(t);
        // For a table joined to itself, as in "FROM a x JOIN a y", positions 0 and 1 share one
        // oid; the second is skipped and the node keeps position 0.
        if (!table.oid || existing.contains(table.oid))
            continue;
        // Partitioned tables count as tables, partitioned indexes as indexes.
        QVector<ddl::TableIndexItem> indexes;
        if (!ddl::loadTableIndexItems(conn, table.schema, table.name, indexes))
            continue;
        // The entry is created even when the table has no indexes. fillProposals takes the
        // presence of the key, not the length of the list, as the sign that the table exists.
        QVector<adviser::ExistingIndex> &own = existing[table.oid];
        auto *root = new TqxTreeNode(lstIndex, table.nodeText());
        root->setData(0, kTableRole, t);
        root->setIcon(0, qxui::imageIcon(ObjectKind::Table));
        if (indexes.isEmpty())
            (new TqxTreeNode(root, kNoIndex))->setIcon(0, qxui::imageIcon(ObjectKind::Index));
        for (const ddl::TableIndexItem &index : std::as_const(indexes)) {
            QString method;
            const QString columns = adviser::IndexDefColumns(index.indexdef, &method);
            adviser::ExistingIndex e;
            e.name = index.name;
            e.type = index.unique ? QStringLiteral("UNIQUE INDEX") : QStringLiteral("NONUNIQUE INDEX");
            e.params = columns;
            // A proposal is a B-tree over plain columns, so other indexes are marked as different.
            // An index USING gin (a) fails the test on its method; one over lower(a) is a btree
            // but fails it on index.expression.
            e.btree = method == QLatin1String("btree") && !index.expression;
            own << e;
            auto *node = new TqxTreeNode(root, ShownName(index.name));
            node->setData(0, kIndexRole, index.name);
            node->setData(0, kSchemaRole, index.schema);
            node->setIcon(0, qxui::imageIcon(ObjectKind::Index));
            // The order matters: the third sub-item is the state read by the drawing handler and
            // by the question before a drop.
            node->setSubItems({e.type, index.expression ? index.indexColumns.join(QStringLiteral(", ")) : columns,
                               usedIndexes.contains(index.name) ? kUsed : kUnused, ShownName(index.schema)});
        }
    }
    lstIndex->expandAll();
    // Reached when no table of the statement could be loaded. The returned map is then empty, so
    // no proposals follow either.
    if (lstIndex->topLevelItemCount() == 0)
        ShowMsg(QStringLiteral("対象のテーブルが見つかりません。"), MB_ICONERROR | MB_OK);
    return existing;
}

// The words are taken by value because MakeProposals receives them as a reference it may change;
// each word carries a claimed mark.
void TfrmIndexAdviser::fillProposals(QVector<adviser::ConditionWord> words,
                                     const QHash<quint32, QVector<adviser::ExistingIndex>> &existingByTable)
{
    pg::Connection &conn = OwnerForm()->dbsMain;
    // Turns the map by oid into a list by position in FTables, as MakeProposals expects. Two
    // positions with one oid get the same list, and an unknown table gets an empty one.
    QVector<QVector<adviser::ExistingIndex>> existing(FTables.size());
    for (int t = 0; t < FTables.size(); ++t)
        existing[t] = existingByTable.value(FTables.at(t).oid);
    auto tableExists = [&](const adviser::Table &t) { return existingByTable.contains(t.oid); };
    // Each table's columns are read once for all the words of the statement.
    QHash<quint32, QStringList> columns;
    auto columnExists = [&](const adviser::Table &t, const QString &column) {
        // An empty column list is stored too, so a table is not read again for each word. The
        // comparison is case-sensitive, which suits words already normalised as the server reads
        // them.
        auto it = columns.find(t.oid);
        if (it == columns.end())
            it = columns.insert(t.oid, ddl::tableColumnNames(conn, t.schema, t.name));
        return it->contains(column);
    };
    const QVector<adviser::Proposal> proposals =
        adviser::MakeProposals(FTables, words, txtColCount->ValueInt(), tableExists, columnExists, existing);
    // One root per table, found by the table it stands for.
    QHash<quint32, TqxTreeNode *> roots;
    for (const adviser::Proposal &p : proposals) {
        const adviser::Table &table = FTables.at(p.table);
        // The subscript inserts a null pointer for a table seen for the first time, and assigning
        // through the reference fills that slot. A table without proposals thus gets no node, and
        // two positions of one table share a root.
        TqxTreeNode *&root = roots[table.oid];
        if (!root) {
            root = new TqxTreeNode(lstNewIndex, table.nodeText());
            root->setData(0, kTableRole, p.table);
            root->setIcon(0, qxui::imageIcon(ObjectKind::Table));
        }
        auto *node = new TqxTreeNode(root, ShownName(p.name));
        node->setData(0, kIndexRole, p.name);
        node->setIcon(0, qxui::imageIcon(ObjectKind::Index));
        node->setSubItems({p.type, p.columns, p.exists ? kMade : kNotMade});
        // The columns are kept as a list because the shown text cannot be split back reliably: a
        // column named "a, b" would read as two.
        node->setData(0, kColumnsRole, p.columnNames);
    }
    lstNewIndex->expandAll();
}

// ---------------------------------------------------------------------------
// Proposals

QStringList TfrmIndexAdviser::proposalCreateSQL(TqxTreeNode *node) const
{
    // The way back to the table goes over the root's position in FTables. The index name comes
    // from the node's role, so a renamed proposal is created and tested under its new name.
    const adviser::Table &t = FTables.at(node->Parent()->data(0, kTableRole).toInt());
    ddl::IndexDef def;
    def.schema = t.schema;
    def.name = node->data(0, kIndexRole).toString();
    def.table = t.name;
    // The order of the columns is kept; in a B-tree it decides which conditions the index can
    // serve, and proposals may differ in nothing else.
    for (const QString &c : node->data(0, kColumnsRole).toStringList())
        def.keys << ddl::IndexKey{c, QString()};
    // The adviser writes every name in double quotes, whatever the option
    // says: its names come normalised from the statement.
    ddl::IndexScriptOptions opts;
    // The prefix includes the dot: schema public gives "public". with the quotes.
    opts.tablePrefix = sqltext::quoteCatalogIdent(t.schema, sqltext::NameCase::Quoted) + QLatin1Char('.');
    opts.tablespace = false;
    return ddl::createIndexSQL(def, opts, sqltext::NameCase::Quoted);
}

void TfrmIndexAdviser::actNameChangeExecute()
{
    TqxTreeNode *n = selectedProposal();
    if (!n || n->SubItems().value(2) != kNotMade)
        return;
    // what is typed is read as every name box reads a typed name
    QString name = n->data(0, kIndexRole).toString();
    if (!AskName(QStringLiteral("インデックス名の変更"), QStringLiteral("新しいインデックス名を入力して下さい。"), name))
        return;
    // The role holds the name used in SQL and the text holds the form for display, so both must
    // change together. Nothing is sent to the server, and the next analysis builds its proposals
    // with fresh names.
    n->setData(0, kIndexRole, name);
    n->setText(ShownName(name));
}

void TfrmIndexAdviser::actCreateExecute()
{
    TqxTreeNode *n = selectedProposal();
    if (!n || n->SubItems().value(2) != kNotMade)
        return;
    const adviser::Table &t = FTables.at(n->Parent()->data(0, kTableRole).toInt());
    QStringList lines = proposalCreateSQL(n);
    if (TfrmDDLPreview::ShowWindow(lines, t.schema, n->data(0, kIndexRole).toString())) {
        try {
            TfrmDDLExec::ShowWindow(OwnerForm(), lines);
        } catch (const qxui::EAbort &) {
            // An abandoned run: the script window has shown its end.
        }
        TfrmDDLExec::WaitProc();
    }
    // The new analysis replaces FTables and the tree nodes. The reference t and the pointer n are
    // invalid after this call, so nothing that uses them may follow it.
    actExecExecute();
}

// Measures the statement without and then with the proposed index and shows the difference. No
// DROP is needed, since the index exists only inside the transaction that measure rolls back.
void TfrmIndexAdviser::actTestExecute()
{
    TqxTreeNode *n = selectedProposal();
    if (!n || n->SubItems().value(2) != kNotMade)
        return;
    if (ShowMsg(QStringLiteral("作成前と作成後でコストを比較します。\r\n(インデックスを作成し、比較後にインデックスを削除します。)\r\n"
                               "よろしいですか？"),
                MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    const QString sql = statementText();
    if (!prepareBindGrid(sql)) {
        setStatus(QString::fromUtf8(qxwords::EnterBindValues));
        grdParam->setFocus();
        return;
    }
    QStringList strippedLines = SqlTextLines(sql);
    StripSQLComment(strippedLines, true);
    if (!confirmDataChange(strippedLines.join(QLatin1Char('\n'))))
        return;
    const adviser::Table &t = FTables.at(n->Parent()->data(0, kTableRole).toInt());
    // The script comes as lines of text, while the prelude needs one statement to execute, so it
    // is split and its first statement taken.
    const QString create = ddl::splitScript(proposalCreateSQL(n)).value(0);
    const QString indexName = n->data(0, kIndexRole).toString();
    const QString columns = n->SubItems().value(1);
    QStringList before, after;
    {
        qxui::WaitCursor wait;
        // Fresh statistics for the table, undone with the rest: the trial
        // leaves the table as the user had it.
        const QString analyze = ddl::analyzeSQL({t.schema, t.name}, {}, sqltext::NameCase::Quoted);
        // Both runs begin with the same ANALYZE, so that the index is the only difference in what
        // the planner is given. The index is created after it, which is enough because statistics
        // on plain columns belong to the table.
        before = measure(sql, {analyze});
        after = measure(sql, {analyze, create});
    }
    adviser::PlanTime b, a;
    // Without both times there is nothing to compare, so the test ends with an exception before
    // any result is shown.
    if (!adviser::ParsePlanTime(before, b) || !adviser::ParsePlanTime(after, a))
        throw qxui::Error(QStringLiteral("実行計画から実行時間を読み取れません。"));
    const QString diff = adviser::TimeDifference(b, a);
    bool save = false;
    // The number keeps the blank that follows it: "Execution Time: 1.234 ms" gives "1.234 " and
    // "ms", so the two are joined without a separator. The difference has no unit of its own and
    // borrows that of the first run.
    ShowMsgCheck(QStringLiteral("               【テスト結果】               \r\n\r\n[インデックス作成前]　　") + b.number
                     + b.unit + QStringLiteral("\r\n[インデックス作成後]　　") + a.number + a.unit
                     + QStringLiteral("\r\n-------------------------------------------\r\n[　　　結果　　　]　　　") + diff
                     + b.unit,
                 MB_ICONINFORMATION | MB_OK, {{QStringLiteral("詳細情報を保存する。"), &save}});
    if (!save)
        return;
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    // The name carries the time down to the second, so reports sort by time and a later test is
    // offered a new name.
    req.fileName = QStringLiteral("Index_Adviser_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                   + QStringLiteral(".txt");
    req.filter = QStringLiteral("テキストファイル(*.txt);;すべてのファイル(*.*)");
    req.parent = this;
    const qxui::DialogAnswer ans = qxui::Dialogs::ask(req);
    // A cancelled dialog gives no path, and the report is then not written.
    if (ans.paths.isEmpty() || ans.paths.first().trimmed().isEmpty())
        return;
    const QString dashes(80, QLatin1Char('-'));
    QStringList report{QStringLiteral("[ SQL ]")};
    report << SqlTextLines(txtSQL->text());
    report << dashes << QStringLiteral("[ インデックス ]")
           << ddl::indexReportLine(indexName, t.nodeText(), columns, sqltext::NameCase::Quoted)
           << dashes << QStringLiteral("[ インデックス作成前 ]") << before << dashes
           << QStringLiteral("[ インデックス作成後 ]") << after << dashes << QStringLiteral("[ 結果 ]")
           << QStringLiteral("Total runtime: ") + diff + QLatin1Char(' ') + b.unit.trimmed();
    qxtext::writeTextFile(ans.paths.first(), report.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                          GetFileEncoding(), true);
}

// ---------------------------------------------------------------------------
// Existing indexes

void TfrmIndexAdviser::actOpenIndexExecute()
{
    TqxTreeNode *n = selectedIndex();
    if (!n)
        return;
    // Schema and name come from the roles, because the texts shown in the tree may be written
    // differently for display.
    if (TfrmObject *s = OwnerForm())
        s->OpenObject(ObjectKind::Index, n->data(0, kSchemaRole).toString(), n->data(0, kIndexRole).toString(),
                      qxOption.OpenMode, false, 0, 0, QString());
}

void TfrmIndexAdviser::actDropIndexExecute()
{
    TqxTreeNode *n = selectedIndex();
    if (!n)
        return;
    // "Unused" only speaks for the statement analysed here. Other statements may depend on the
    // index, and the question for an unused one says so.
    const QString question = n->SubItems().value(2) == kUnused
                                 ? QStringLiteral("このインデックスが他のSQLで使用される場合もありますが、\r\nインデックスを削除しますか？")
                                 : QString::fromUtf8(qxwords::DeleteIndex);
    if (ShowMsg(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    ddl::IndexDef def;
    def.schema = n->data(0, kSchemaRole).toString();
    def.name = n->data(0, kIndexRole).toString();
    // quoted as the proposal that made it wrote it
    const QString drop = ddl::splitScript(ddl::dropIndexSQL(def, sqltext::NameCase::Quoted)).value(0);
    // told from the record of the drop, as every window's drop is: a
    // refusal leaves the analysis as it stands
    qxdef::dropObject(OwnerForm(), ShownName(def.name), drop, {}, qxwords::IndexDeleted);
    actExecExecute();
}

// ---------------------------------------------------------------------------
// Layout

void TfrmIndexAdviser::LoadWindowSize()
{
    TqxRegistry reg;
    int colCount = 2;
    if (reg.KeyExists(guiKey()) && reg.OpenKey(guiKey(), false)) {
        // In an MDI area the size belongs to the subwindow around the form; elsewhere the form is
        // its own frame. SaveWindowSize picks the frame by the same rule, and the two must agree
        // or the size would shift with each opening.
        QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
        // The present size is the default, so a missing value leaves that side as it is.
        const int w = reg.GetInteger(QStringLiteral("Width"), frame->width());
        const int h = reg.GetInteger(QStringLiteral("Height"), frame->height());
        colCount = qMax(1, reg.GetInteger(QStringLiteral("ColCount"), 2));
        reg.CloseKey();
        // A maximised or minimised frame keeps its state, and stored sizes of zero or less are
        // ignored.
        if (!(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && w > 0 && h > 0)
            frame->resize(w, h);
    }
    // Also runs when no settings are stored, and the box then shows 2.
    txtColCount->setText(QString::number(colCount));
    grdParam->hide();
}

void TfrmIndexAdviser::SaveWindowSize()
{
    WriteWindowSettings(guiKey(), [this](TqxRegistry &reg) {
        WriteFrameSize(reg, qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this);
        // A limit below 1 is stored as 1, so the next window does not start with a value the
        // analysis refuses.
        reg.WriteInteger(QStringLiteral("ColCount"), qMax(1, txtColCount->ValueInt()));
    });
}
