/*
 * The window that compares the objects of two sessions: it collects places, kinds and filters,
 * runs compare::Compare and lists the rows. The constructor builds the widgets and then fills
 * them; btnExecClick checks the input before runCompare makes the request and fills the list. Side
 * 1's session is the base form's OwnerForm(), side 2's is kept in FOwnerForm2. The results are
 * stored nowhere but in the list, and opening, copying and exporting read them back from its
 * cells, so column order, verdict texts and image numbers are data as much as display.
 */
#include "datatools/compare/fcomp.h"

#include "core/ui/qxnamebox.h"
#include "editors/define/qxdefhelp.h"
#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "data/excel/xlsresult.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxlistrun.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxrunrecord.h"
#include "core/ui/qxsub_copyask.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_objtype.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "platform/xlsx/xlsx.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// The schema boxes' choice of every schema.
constexpr int kEverySchema = 0;

// The place a schema box names: every schema, or the schema picked or typed.
compare::Place placeIn(const TNameBox *box)
{
    // The choice is recognised by its number, not by its text, so words typed into the box are
    // taken as a name.
    if (PickedChoice(box) == kEverySchema)
        return compare::AllSchemas;
    // An empty box gives a place that holds an empty name, which is not the same as AllSchemas.
    // btnExecClick relies on that difference to refuse it.
    return PickedName(box);
}

// Without a hint the tool tip is left alone, and Qt then shows the action's text.
QAction *makeAction(QObject *parent, const char *name, const QString &text, int image, const QString &hint = QString())
{
    QAction *a = qxui::newAction(parent, name, text, image);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

// Runs parallel to compare::KindCodes(): build() takes entry i for code i up to the size of that
// list, so both need the same order and this one at least as many entries.
const char *const kKindHints[] = {qxwords::Table, qxwords::Index, qxwords::View, qxwords::Function, qxwords::TypeLabel, qxwords::Trigger, qxwords::Sequence, qxwords::Rule};

} // namespace

// The order of the steps counts. build() creates the boxes that the later calls fill, FOwnerForm2
// is set before fillSessions2 passes it on, and the filter values are put in with signals blocked.
TfrmComp::TfrmComp(TfrmObject *AOwner) : TqxSessionForm(AOwner, QStringLiteral("オブジェクト比較"))
{
    setObjectName(QStringLiteral("frmComp"));
    setProperty("HelpContext", 50600);
    resize(834, 324 + 120);
    build();
    FormCreated();
    SetFormImage(this, 1);
    FOwnerForm2 = AOwner;
    // the kept filter values, without writing them back one box at a time
    const TCompFilter kept = CompFilter;
    // Ticking a box runs the `keep` handler, which stores all four boxes at once. Unblocked, the
    // first tick would overwrite the other three kept values with boxes not yet set.
    for (auto [box, on] : {std::pair{chkEqurl, kept.Equrl}, std::pair{chkNotEqurl, kept.NotEqurl},
                           std::pair{chkOnly1, kept.Only1}, std::pair{chkOnly2, kept.Only2}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    FillDBNames();
    fillSessions2();
    SelectSession(AOwner);
    // QComboBox sends `activated` for the user's own choice, not for a change made by code, so the
    // handler is called by hand to take side 2's session from the box.
    cmbDBName2Change();
    updateActions();
}

TfrmComp::~TfrmComp() = default;

// Ties the entry name to a function that makes a new window on each call, without looking for one
// already open. A call without an owner session does nothing.
void TfrmComp::Register()
{
    RegisterMainEntry(QStringLiteral("actViewComp"), [](const TMainEntryArgs &args) {
        if (!args.Owner)
            return;
        auto *w = new TfrmComp(args.Owner);
        w->show();
        w->Activate();
    });
}

// Creates and connects the widgets but reads nothing from a database; the schema names are fetched
// when a box is dropped down. Most handlers run inside qxui::guarded, which matters for
// btnExecClick, as it leaves through qxui::Abort when it refuses.
void TfrmComp::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    actExec = makeAction(this, "actExec", QString::fromUtf8(qxwords::ExecuteCaption), 28, QStringLiteral("オブジェクト比較を実行します。"));
    actOutput = makeAction(this, "actOutput", QString::fromUtf8(qxwords::OutputPCaption), 36, QStringLiteral("表の結果を外部に出力します。"));
    actExcel = makeAction(this, "actExcel", QString::fromUtf8(qxwords::ExcelOutput), 44);
    actCopy = makeAction(this, "actCopy", QString::fromUtf8(qxwords::ClipboardOutput), 21);
    actExit = makeAction(this, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42, QStringLiteral("画面を閉じます。"));
    auto *outMenu = new QMenu(this);
    outMenu->addActions({actExcel, actCopy});
    actOutput->setMenu(outMenu);
    auto *tol = new QToolBar(this);
    tol->setObjectName(QStringLiteral("tolMain"));
    tol->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tol->addActions({actExec, actOutput, actExit});
    for (QAction *a : {actExec, actOutput, actExit})
        if (QWidget *b = tol->widgetForAction(a))
            b->setMinimumWidth(78);
    // actOutput has no handler of its own, so a click on its button has to open the menu at once.
    if (auto *b = qobject_cast<QToolButton *>(tol->widgetForAction(actOutput)))
        b->setPopupMode(QToolButton::InstantPopup);
    qxui::ToolBarKeys(this, {tol});
    root->addWidget(tol);

    // conditions and the two places
    auto *pnlComp = new QWidget(this);
    pnlComp->setObjectName(QStringLiteral("pnlComp"));
    auto *panel = new QHBoxLayout(pnlComp);
    panel->setContentsMargins(4, 2, 4, 2);
    auto *grpCond = new QGroupBox(QStringLiteral(" 表示するオブジェクトの条件 "), pnlComp);
    grpCond->setObjectName(QStringLiteral("grpCond"));
    auto *cond = new QGridLayout(grpCond);
    chkEqurl = new QCheckBox(QString::fromUtf8(qxwords::ContentsEqual), grpCond);
    chkEqurl->setObjectName(QStringLiteral("chkEqurl"));
    chkNotEqurl = new QCheckBox(QString::fromUtf8(qxwords::ContentsDiffer), grpCond);
    chkNotEqurl->setObjectName(QStringLiteral("chkNotEqurl"));
    chkOnly1 = new QCheckBox(QStringLiteral("比較先１にのみ存在する"), grpCond);
    chkOnly1->setObjectName(QStringLiteral("chkOnly1"));
    chkOnly2 = new QCheckBox(QStringLiteral("比較先２にのみ存在する"), grpCond);
    chkOnly2->setObjectName(QStringLiteral("chkOnly2"));
    cond->addWidget(chkEqurl, 0, 0);
    cond->addWidget(chkNotEqurl, 0, 1);
    cond->addWidget(chkOnly1, 1, 0, 1, 2);
    cond->addWidget(chkOnly2, 2, 0, 1, 2);
    panel->addWidget(grpCond);

    // the base's session box is side 1's
    cmbDBName1 = cmbDBName;
    cmbDBName1->setObjectName(QStringLiteral("cmbDBName1"));
    // This takes the box out of the layout but not out of the panel. The `side` lambda gives it a
    // new parent; without that it would stay invisible inside the hidden pnlName.
    pnlName->layout()->removeWidget(cmbDBName1);
    pnlName->hide();
    auto side = [this, pnlComp](const QString &title, const char *group, QComboBox *db, TNameBox *schema) {
        auto *g = new QGroupBox(title, pnlComp);
        g->setObjectName(QString::fromLatin1(group));
        auto *grid = new QGridLayout(g);
        grid->addWidget(new QLabel(QStringLiteral("DB"), g), 0, 0);
        db->setParent(g);
        db->setMinimumContentsLength(16);
        grid->addWidget(db, 0, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), g), 1, 0);
        schema->setEditable(true);
        schema->setMaxVisibleItems(20);
        schema->setInsertPolicy(QComboBox::NoInsert);
        schema->LowerCaseTyping();
        grid->addWidget(schema, 1, 1);
        grid->setColumnStretch(1, 1);
        return g;
    };
    auto *schema1 = new TNameBox(this, TNameBox::Keys::Plain);
    schema1->setObjectName(QStringLiteral("cmbSchema1"));
    // The session is looked up when the list drops down, not captured here, so the names follow a
    // later change of session.
    schema1->OnDropDown = [this] { fillSchemas(cmbSchema1, OwnerForm()); };
    cmbSchema1 = schema1;
    cmbDBName2 = new QComboBox(this);
    cmbDBName2->setObjectName(QStringLiteral("cmbDBName2"));
    auto *schema2 = new TNameBox(this, TNameBox::Keys::Plain);
    schema2->setObjectName(QStringLiteral("cmbSchema2"));
    schema2->OnDropDown = [this] { fillSchemas(cmbSchema2, FOwnerForm2); };
    cmbSchema2 = schema2;
    // "(全て)" is a choice of the boxes, not a name: a schema of that name
    // is an entry of its own
    for (TNameBox *b : {cmbSchema1, cmbSchema2}) {
        AddChoice(b, compare::AllSchemasText, kEverySchema);
        SetPickedChoice(b, kEverySchema);
    }
    // the two places share the width right of the conditions
    panel->addWidget(side(QStringLiteral("比較先１"), "grpSide1", cmbDBName1, schema1), 1);
    panel->addWidget(side(QStringLiteral("比較先２"), "grpSide2", cmbDBName2, schema2), 1);
    root->addWidget(pnlComp);
    // Both places are part of the form here, not of a tool bar: Tab goes
    // from the conditions through side 1's session and schema to side 2's.
    cmbDBName1->setFocusPolicy(Qt::StrongFocus);
    cmbDBName2->setFocusPolicy(Qt::StrongFocus);
    const QList<QWidget *> order = {chkEqurl, chkNotEqurl, chkOnly1, chkOnly2, cmbDBName1, cmbSchema1, cmbDBName2, cmbSchema2};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    // one toggle per kind
    auto *kinds = new QToolBar(this);
    kinds->setObjectName(QStringLiteral("tolKind"));
    const QVector<ObjectKind::Code> &codes = compare::KindCodes();
    for (int i = 0; i < codes.size(); ++i) {
        auto *b = new QToolButton(kinds);
        b->setObjectName(QStringLiteral("btnKind%1").arg(int(codes.at(i))));
        b->setCheckable(true);
        b->setToolTip(QString::fromUtf8(kKindHints[i]));
        b->setText(QString::fromUtf8(kKindHints[i]));
        // The kind's code serves as its image number too. runCompare stores a code as each row's
        // image, and openRows turns it back into a kind.
        qxui::setImage(b, codes.at(i));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        kinds->addWidget(b);
        // Appended in the order of KindCodes, because runCompare maps button i back to code i.
        btnKinds << b;
    }
    root->addWidget(kinds);

    lstComp = new TqxListView(this);
    lstComp->setObjectName(QStringLiteral("lstComp"));
    // The first column is the item's caption, the others its sub-items from 0 on. runCompare fills
    // them in this order, and openRows and rowCells read them by position, so a new or moved
    // column touches all three.
    lstComp->AddColumn(QString::fromUtf8(qxwords::ObjectName), 200);
    lstComp->AddColumn(QString::fromUtf8(qxwords::Schema), 120);
    lstComp->AddColumn(QString::fromUtf8(qxwords::TypeLabel), 120);
    lstComp->AddColumn(QStringLiteral("補足①"), 100);
    lstComp->AddColumn(QStringLiteral("補足②"), 100);
    lstComp->AddColumn(QStringLiteral("比較結果"), 160);
    // Width 0 keeps the two oid columns out of sight, yet their cells are needed: openRows takes a
    // function's oid from them. They also appear in the copied and exported rows.
    lstComp->AddColumn(QStringLiteral("【比較先１】OID番号"), 0);
    lstComp->AddColumn(QStringLiteral("【比較先２】OID番号"), 0);
    lstComp->setMultiSelect(true);
    lstComp->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstComp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowNamesWhole(lstComp);
    lstComp->setImageProvider([](int index) { return qxui::imageIcon(index); });
    lstComp->setSortID(1);
    lstComp->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(lstComp, 1);

    mnuOpen = makeAction(this, "mnuOpen", QString::fromUtf8(qxwords::OpenCaption), -1);
    mnuOpen1 = makeAction(this, "mnuOpen1", QStringLiteral("比較先１のオブジェクトを開く"), -1);
    mnuOpen2 = makeAction(this, "mnuOpen2", QStringLiteral("比較先２のオブジェクトを開く"), -1);
    auto *pop = new QMenu(this);
    pop->setObjectName(QStringLiteral("popObject"));
    pop->addActions({mnuOpen, mnuOpen1, mnuOpen2});
    connect(lstComp, &QWidget::customContextMenuRequested, this, [this, pop](const QPoint &pos) {
        updateActions();
        pop->popup(lstComp->viewport()->mapToGlobal(pos));
    });
    // A double click opens the object in both places, as far as its verdict says it exists there.
    connect(lstComp, &QAbstractItemView::doubleClicked, this, [this] { qxui::guarded([this] { mnuOpenClick(); }); });
    // This is tied to the selection model the list has now; setting another model on the list
    // later would leave the actions without updates.
    connect(lstComp->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });

    connect(actExec, &QAction::triggered, this, [this] { qxui::guarded([this] { btnExecClick(); }); });
    connect(actExcel, &QAction::triggered, this, [this] { qxui::guarded([this] { actExcelExecute(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { qxui::guarded([this] { actCopyExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(mnuOpen, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuOpenClick(); }); });
    connect(mnuOpen1, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuOpen1Click(); }); });
    connect(mnuOpen2, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuOpen2Click(); }); });
    // `activated` and not currentIndexChanged: when fillSessions2 refills the box from code, side
    // 2's schema is not reset.
    connect(cmbDBName2, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { cmbDBName2Change(); }); });
    // the filter values are kept as they are ticked
    auto keep = [this] {
        CompFilter.Equrl = chkEqurl->isChecked();
        CompFilter.NotEqurl = chkNotEqurl->isChecked();
        CompFilter.Only1 = chkOnly1->isChecked();
        CompFilter.Only2 = chkOnly2->isChecked();
    };
    for (QCheckBox *c : {chkEqurl, chkNotEqurl, chkOnly1, chkOnly2})
        connect(c, &QCheckBox::toggled, this, keep);
}

void TfrmComp::UpdateCaption()
{
    setWindowTitle(FCaptionPrefix);
    SetTaskCaption(FCaptionPrefix);
}

// Resets side 1 alone; side 2 has its own handler in cmbDBName2Change. The session passed in is
// not needed, since the schema list asks OwnerForm() when it opens.
void TfrmComp::SessionChanged(TfrmObject *)
{
    // a session chosen anew starts on every schema
    SetPickedChoice(cmbSchema1, kEverySchema);
}

TfrmObject *TfrmComp::OwnerForm2() const
{
    return FOwnerForm2;
}

void TfrmComp::fillSessions2()
{
    FillSessionBox(cmbDBName2, FOwnerForm2);
}

void TfrmComp::cmbDBName2Change()
{
    // -1 means nothing is chosen, and FOwnerForm2 then keeps its former session.
    const int i = cmbDBName2->currentIndex();
    if (i < 0)
        return;
    // From here on the check, the run and the opening of rows use this session for side 2. The
    // schema goes back to every schema because the name picked before belonged to the former
    // session.
    FOwnerForm2 = SessionIn(cmbDBName2, i);
    SetPickedChoice(cmbSchema2, kEverySchema);
}

// Runs each time a schema box is dropped down, so a schema created meanwhile shows up. With a null
// session the list of names is empty.
void TfrmComp::fillSchemas(TNameBox *box, TfrmObject *session)
{
    QStringList names;
    if (session)
        session->GetSchemaInfo(names, false);
    // the entry for every schema stays first, then the catalog's names; the
    // text typed in the box stays
    SetNames(box, names);
}

// Both boxes are refilled first because the test reads their index afterwards. An index of -1 on
// either side leaves the comparison without one of its two sessions, and the window closes.
void TfrmComp::DBChange(QObject *)
{
    FillDBNames();
    fillSessions2();
    if (!frmMain || frmMain->cmbDBName->count() == 0 || cmbDBName1->currentIndex() < 0 || cmbDBName2->currentIndex() < 0)
        CloseWindow();
}

// Loading and saving have to use the same key, or the size kept on closing would not be found
// again.
void TfrmComp::LoadWindowSize()
{
    qxdef::loadSize(this, QStringLiteral("COMP"));
}

void TfrmComp::SaveWindowSize()
{
    qxdef::saveSize(this, QStringLiteral("COMP"));
}

// Output depends on there being rows, opening on there being a selection. Filling the list need
// not change the selection, so runCompare calls this itself after the fill.
void TfrmComp::updateActions()
{
    const bool rows = lstComp->ItemCount() > 0;
    for (QAction *a : {actOutput, actExcel, actCopy})
        a->setEnabled(rows);
    const bool selected = lstComp->SelCount() > 0;
    for (QAction *a : {mnuOpen, mnuOpen1, mnuOpen2})
        a->setEnabled(selected);
}

void TfrmComp::btnExecClick()
{
    // The code after a call to this counts on not being reached: qxui::Abort ends the handler once
    // the message is shown and the focus set.
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowMsg(text, MB_ICONWARNING);
        focus->setFocus();
        qxui::Abort();
    };
    if (!chkEqurl->isChecked() && !chkNotEqurl->isChecked() && !chkOnly1->isChecked() && !chkOnly2->isChecked())
        refuse(QStringLiteral("表示するオブジェクト条件を指定して下さい。"), chkEqurl);
    const compare::Place place1 = placeIn(cmbSchema1), place2 = placeIn(cmbSchema2);
    // AllSchemas has no value and passes; a box left empty holds an empty name and is stopped
    // here.
    if (place1 && place1->isEmpty())
        refuse(WhyNoName(cmbSchema1, QStringLiteral("比較先１のスキーマを指定して下さい。")), cmbSchema1);
    if (place2 && place2->isEmpty())
        refuse(WhyNoName(cmbSchema2, QStringLiteral("比較先２のスキーマを指定して下さい。")), cmbSchema2);
    // Two places without a schema also count as equal, so every schema against every schema of one
    // session is refused. One session with two different schemas goes through.
    if (SessionPlace(OwnerForm()) == SessionPlace(FOwnerForm2) && place1 == place2)
        refuse(QStringLiteral("比較先が同一の場所を示しています。"), cmbSchema1);
    if (!OwnerForm() || !FOwnerForm2)
        qxui::Abort();
    runCompare();
}

// Runs the comparison and blocks until it ends or Esc is pressed. The old rows are cleared after
// Compare has returned, so a run that ends in an exception leaves the former result in the list.
void TfrmComp::runCompare()
{
    compare::Request r;
    // a schema picked from the entries is used whole; a typed one without
    // the blanks around it
    r.side1 = {&OwnerForm()->dbsMain, placeIn(cmbSchema1), OwnerForm()->SessionSchema()};
    // The request borrows the connections of the two sessions, so both session forms have to
    // outlive the call to Compare.
    r.side2 = {&FOwnerForm2->dbsMain, placeIn(cmbSchema2), FOwnerForm2->SessionSchema()};
    const QVector<ObjectKind::Code> &codes = compare::KindCodes();
    // With no button pressed `codes` stays empty, which stands for all kinds, not for none.
    for (int i = 0; i < btnKinds.size(); ++i)
        if (btnKinds.at(i)->isChecked())
            r.codes << codes.at(i);
    // the user's script options, as they are now; the run changes its copy only
    r.options = ScriptOption;
    r.equal = chkEqurl->isChecked();
    r.notEqual = chkNotEqurl->isChecked();
    r.only1 = chkOnly1->isChecked();
    r.only2 = chkOnly2->isChecked();

    QVector<compare::CompRow> rows;
    bool stopped = false;
    {
        // A destructor puts the status text back on every way out of the block, an exception
        // included. Being declared before `busy`, it runs after the busy state has ended.
        struct StatusBack {
            ~StatusBack()
            {
                if (frmMain)
                    frmMain->SetDefMessage();
            }
        } statusBack;
        qxui::BusyScope busy;
        qxui::setStatusText(QStringLiteral(" 比較中... [ESC]キーを押すと処理を中断"));
        qxui::pump();
        rows = compare::Compare(
            r, [] { return qxui::escapePressed(); }, [](const QString &text) { qxui::setStatusText(text); }, &stopped);
    }
    // The sub-items below follow the order of the columns made in build(). The last argument, the
    // image number, carries the kind's code.
    lstComp->BeginUpdate();
    lstComp->ClearItems();
    for (const compare::CompRow &row : rows)
        lstComp->AddItem(row.name,
                         {row.schema, row.kind, row.sup1, row.sup2, compare::VerdictText(row.verdict),
                          compare::OidText(row.oid1), compare::OidText(row.oid2)},
                         GetObjectTypeCode(row.kind));
    // A stopped run is left in the order the rows were found.
    if (!stopped)
        lstComp->Sort();
    lstComp->EndUpdate();
    updateActions();
    if (!stopped) {
        ShowMsg(QStringLiteral("オブジェクト比較を終了しました。"), MB_ICONINFORMATION);
        return;
    }
    // Esc part-way: the list holds what was compared before it, no more;
    // how much was left is not known
    static const TRunRecord::Words compared{"オブジェクト比較を終了しました。", "", "比較を終えたオブジェクト", "", "", "",
                                            "比較しなかったオブジェクト", false};
    TRunRecord::stoppedAt(compared, -1, rows.size(), QStringLiteral("比較は途中までです。")).tell();
}

// Opens the selected rows in one or both places, going by the text of their cells. A row whose
// verdict is an error matches none of the four texts below: nothing opens for it, but its
// selection is still taken off.
void TfrmComp::openRows(bool side1, bool side2)
{
    const QString equal = compare::VerdictText(compare::Verdict::Equal);
    const QString different = compare::VerdictText(compare::Verdict::Different);
    const QString only1 = compare::VerdictText(compare::Verdict::Only1);
    const QString only2 = compare::VerdictText(compare::Verdict::Only2);
    // Judged on the boxes as they are now: the same place on both sides
    // counts as by schema.
    const compare::Place place1 = placeIn(cmbSchema1), place2 = placeIn(cmbSchema2);
    const QString schema1 = place1.value_or(QString()), schema2 = place2.value_or(QString());
    const bool samePlace = SessionPlace(OwnerForm()) == SessionPlace(FOwnerForm2) && place1 == place2;
    // In a schema-free result the schema column shows side 1's name for a pair. With places a and
    // b, a row for t shows a, while side 2 has to open b.t, so the schema then comes from the
    // boxes.
    const bool schemaFree = !samePlace && compare::SchemaFree(place1, place2);
    // A copy of the selection, needed because the loop takes rows out of the selection as it goes.
    const QList<TqxListItem *> rows = lstComp->SelectedItems();
    qxui::BusyScope busy;
    int done = 0;
    for (TqxListItem *item : rows) {
        if (qxui::escapePressed()) {
            // what was opened and what was not; the rows not opened stay
            // selected
            TellRowsStopped(TRunRecord::Opens, rows, done);
            return;
        }
        // Counted up before the row is handled, whereas Esc is tested before the count. Esc ahead
        // of the third of five rows therefore reports 2 as done.
        qxui::setProgress(++done, rows.size());
        const QString verdict = item->SubItem(SubVerdict);
        // The image number is the kind's code. A row whose number is no kind is passed over and
        // stays selected, though it has been counted.
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(item->ImageIndex());
        if (!kind)
            continue;
        const ObjectKind::Code code = *kind;
        auto open = [&](TfrmObject *session, const QString &schemaBox, int oidColumn) {
            if (!session)
                return;
            const QString schema = schemaFree ? schemaBox : item->SubItem(SubSchema);
            // For triggers and rules the first supplement column holds the table, which is needed
            // because such a name is unique within its table and not within the schema.
            const QString table = (code == ObjectKind::Trigger || code == ObjectKind::Rule) ? item->SubItem(SubSup1) : QString();
            // Overloaded functions share schema and name, so the oid tells them apart. The "-1" of
            // a side without one does not convert and gives 0.
            const quint32 oid = code == ObjectKind::Function ? item->SubItem(oidColumn).toUInt() : 0;
            qxui::BusyPause pause;
            session->OpenObject(code, schema, item->Caption(), qxOption.OpenMode, false, 0, oid, table);
        };
        // A row that exists in one place opens there alone, even when both places were asked for.
        if (side1 && (verdict == equal || verdict == different || verdict == only1))
            open(OwnerForm(), schema1, SubOid1);
        if (side2 && (verdict == equal || verdict == different || verdict == only2))
            open(FOwnerForm2, schema2, SubOid2);
        // Taken off row by row, so that after Esc the selection is what is still to be opened.
        item->setSelected(false);
    }
    if (frmMain)
        frmMain->SetDefMessage();
}

void TfrmComp::mnuOpenClick()
{
    openRows(true, true);
}

// On a row that exists in place 2 alone this opens nothing, but the row still loses its selection.
void TfrmComp::mnuOpen1Click()
{
    openRows(true, false);
}

void TfrmComp::mnuOpen2Click()
{
    openRows(false, true);
}

// The cells of one row for both the clipboard and the workbook: the caption, then sub-items 0 to
// SubOid2. Their number has to equal the column count, from which actExcelExecute takes the
// headers.
QStringList TfrmComp::rowCells(int row) const
{
    const TqxListItem *item = lstComp->Item(row);
    QStringList cells{item->Caption()};
    for (int c = 0; c <= SubOid2; ++c)
        cells << item->SubItem(c);
    // A line break inside a cell becomes a blank, so that one row of the list stays one line of
    // output.
    for (QString &c : cells)
        c.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return cells;
}

// Rows are fetched by number through rowCells as they are needed; the second function puts the
// main window's status text back.
void TfrmComp::actCopyExecute()
{
    CopyRowsToClipboard(lstComp->ItemCount(), [this](int r) { return rowCells(r); }, [] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
}

void TfrmComp::actExcelExecute()
{
    const QString path = AskExcelFile(QStringLiteral("OBJECTCOMP"), this);
    if (path.isEmpty())
        return;
    {
        // The scope ends before the message box below, so the wait cursor is gone by the time the
        // user has to answer it.
        qxui::WaitCursor wait;
        QStringList headers;
        // Headers come from the list's own columns, the zero-width ones included, which keeps them
        // in step with rowCells.
        for (int c = 0; c < lstComp->ColumnCount(); ++c)
            headers << lstComp->Column(c).Caption;
        xlsout::WriteRows(path, headers, lstComp->ItemCount(), [this](int r) { return rowCells(r); }, true);
    }
    ShowMsg(QString::fromUtf8(qxwords::WroteFile), MB_ICONINFORMATION);
    // Reached when WriteRows has returned, so a write that throws does not change the remembered
    // folder.
    qxOption.ExcelDir = QFileInfo(path).absolutePath();
    if (frmMain)
        frmMain->SetDefMessage();
}
