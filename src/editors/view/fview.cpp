#include "editors/view/fview.h"
#include "data/excel/xlsreport.h"

#include "ddl/catalogpath.h"
#include "ddl/objectops.h"
#include "editors/define/datagenhook.h"
#include "editors/define/qxwherepanel.h"
#include "platform/base/qxwords.h"
#include "shell/forms/qxwinpos.h"
#include "data/frame/rdata.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxpagetabs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "core/sql/qxshownname.h"
#include "ddl/scriptcache.h"
#include "platform/base/objectkind.h"
#include "sqltext/sqlrename.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
enum { colName = 0, colType = 1, colLength = 2, colComment = 3 };

TViewPlanFrame &planFrame()
{
    static TViewPlanFrame f;
    return f;
}

// Runs `f` when `w` loses the focus, with the text it had on entering.
class ExitWatcher : public QObject
{
public:
    ExitWatcher(QObject *parent, std::function<QString()> text, std::function<void(const QString &)> onExit)
        : QObject(parent), FText(std::move(text)), FOnExit(std::move(onExit))
    {
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // the box's own drop-down list takes the focus and gives it back:
        // the box is not left, and a name picked there is a change
        const bool popup = (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            && static_cast<QFocusEvent *>(e)->reason() == Qt::PopupFocusReason;
        if (popup)
            return QObject::eventFilter(o, e);
        if (e->type() == QEvent::FocusIn)
            FEntered = FText();
        else if (e->type() == QEvent::FocusOut && FText() != FEntered)
            FOnExit(FEntered);
        return QObject::eventFilter(o, e);
    }

private:
    std::function<QString()> FText;
    std::function<void(const QString &)> FOnExit;
    QString FEntered;
};
} // namespace

TfrmView::TfrmView(QWidget *AOwner, bool Visible) : TqxDefineFormOf(AOwner, QStringLiteral("VIEW - "), 3, Visible)
{
    SetSizeKey(QStringLiteral("VIEW"), true);
    SetObjType(ObjectKind::View);
    build();
}

TfrmView::TfrmView(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                   int DefTopRecord)
    : TfrmView(AOwner, true)
{
    setObjectName(QStringLiteral("frmView"));
    FormCreated();
    SetFormImage(this, ObjectKind::View);
    if (TfrmObject *s = OwnerForm())
        actDataGenerate->setVisible(s->DBVer >= 90300);
    if (DefTopRecord > 0)
        pnlWhere->txtRecord->setText(QString::number(DefTopRecord));
    Open(Schema, ObjectName, OpenMode == omData ? omDefine : OpenMode);
    connect(pagObject, &QTabWidget::currentChanged, this, [this] { qxui::guarded([this] { afterPageChange(); }); });
    // the rows are read once the definition (and so the column list) is in
    if (OpenMode == omData && !IsNew())
        pagObject->setCurrentWidget(tabData);
}

TfrmView::~TfrmView()
{
    if (fraData)
        qxui::guarded([this] { fraData->Close(); });
}

void TfrmView::GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                         const QString &NewSchema, const QString &NewObjectName)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    // catalog names as the list read them, blanks at either end included
    const QString &schema = Schema, &name = ObjectName;
    const ddl::ViewDef *held = session->ScriptCache ? session->ScriptCache->view(schema, name) : nullptr;
    ddl::ViewDef def = ScriptDefinition(held, [&] { return ddl::loadViewDef(session->dbsMain, schema, name); });
    const bool copy = !NewSchema.isEmpty() && !NewObjectName.isEmpty();
    if (copy)
        def.name = NewObjectName;
    ddl::ViewScriptOptions o;
    o.prefix = SchemaPrefix(copy ? NewSchema : schema, session->SessionSchema(), smText);
    o.columnList = ScriptOption.ViewCol;
    // In an output whose tables' rows come later, a materialized view made
    // with its data would be filled from empty tables: it is made empty and
    // filled once they are in. One kept empty on the server stays so.
    const ddl::ScriptPlan *plan = session->ScriptCache && !copy ? session->ScriptCache->plan() : nullptr;
    const bool fillLater = plan && plan->viewsFilledAfterRows && def.materialized && def.populated;
    if (fillLater)
        def.populated = false;
    WriteScriptLines(ddl::viewCreateSQL(def, o, qxNameCase()), Stream);
    if (fillLater)
        plan->afterRows(ddl::materializedViewRefreshSQL(o.prefix + sqltext::quoteCatalogIdent(def.name, qxNameCase())));
}

void TfrmView::build()
{
    actDataGenerate = new QAction(QString::fromUtf8(qxwords::GenerateCaption), this);
    actDataGenerate->setObjectName(QStringLiteral("actDataGenerate"));
    qxui::setImage(actDataGenerate, 103);
    tolMain->insertAction(actReload, actDataGenerate);
    // the test-data generator is another library's window, reached through its hook
    actDataGenerate->setEnabled(bool(DataGenerateHook()));
    connect(actDataGenerate, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            if (DataGenerateHook() && OwnerForm() && !IsNew())
                DataGenerateHook()(OwnerForm(), Schema(), ObjectName());
        });
    });
    // the view reports of the report definitions, in the output drop-down
    actOutput = new QAction(QString::fromUtf8(qxwords::OutputPCaption), this);
    actOutput->setObjectName(QStringLiteral("actOutput"));
    qxui::setImage(actOutput, 36);
    auto *popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    xlsrep::AddWindowReportItems(popOutput, rtView, [this] {
        return xlsrep::WindowObject{OwnerForm(), Schema(), ObjectName()};
    });
    actOutput->setMenu(popOutput);
    actOutput->setEnabled(!popOutput->isEmpty());
    connect(actOutput, &QAction::triggered, this, [this, popOutput] {
        if (!IsNew())
            popOutput->exec(QCursor::pos());
    });
    tolMain->insertAction(actReload, actOutput);

    auto *v = new QVBoxLayout(tabDefine);
    auto *cl = new QHBoxLayout;
    cl->addWidget(new QLabel(QString::fromUtf8(qxwords::Comment), tabDefine));
    txtComment = new TqxStrEdit(tabDefine);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    cl->addWidget(txtComment, 1);
    v->addLayout(cl);
    grdColumn = new TqxStringGrid(tabDefine);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    grdColumn->setColCount(4);
    grdColumn->setRowCount(2);
    grdColumn->setFixedRows(1);
    grdColumn->setFixedCols(0);
    grdColumn->setHeader({QString::fromUtf8(qxwords::ColumnName), QString::fromUtf8(qxwords::Type), QString::fromUtf8(qxwords::Length), QString::fromUtf8(qxwords::Comment)});
    grdColumn->setColWidths(0, 180);
    grdColumn->setColWidths(1, 100);
    grdColumn->setColWidths(2, 100);
    grdColumn->setColWidths(3, 300);
    grdColumn->setEditStyles(colComment, geEllipsis);
    grdColumn->setOptions(goColSizing | goTabs);
    // the editor always shown, in the one column that can be edited
    grdColumn->setGridMode(geAccess);
    // Only the comment takes typing: its cell opens the editor, any other
    // closes it (with the text typed so far kept).
    grdColumn->OnSelectCell = [](TqxStringGrid *g, int ACol, int, bool &) {
        g->setOptions(ACol == colComment ? (g->Options() | goEditing) : (g->Options() & ~goEditing));
    };
    grdColumn->OnSetEditText = [this](TqxStringGrid *, int, int, const QString &) {
        if (!FFilling && grdColumn->IsChanged()) {
            SetModified(true);
            actCompile->setEnabled(MayChangeObject());
        }
    };
    // a comment being typed is a change already
    grdColumn->OnEditChange = [this](TqxStringGrid *, int, int, const QString &) {
        if (!FFilling) {
            SetModified(true);
            actCompile->setEnabled(MayChangeObject());
        }
    };
    v->addWidget(grdColumn, 1);

    // data page: the condition panel above the result frame
    const TDataPage page = BuildDataPage(this, 2, &FShowFld, [this] { ShowData(); });
    tabData = page.Tab;
    pnlWhere = page.Where;
    fraData = page.Data;
    // plan page: the condition panel moves over to it above the plan frame
    tabExplan = new QWidget;
    tabExplan->setObjectName(QStringLiteral("tabExplan"));
    pagObject->insertTab(3, tabExplan, QString::fromUtf8(qxwords::ExplainPlan));
    AddViewingPage(tabExplan);
    if (planFrame().Create) {
        auto *pl = new QVBoxLayout(tabExplan);
        auto *splExplan = new QSplitter(Qt::Vertical, tabExplan);
        splExplan->setObjectName(QStringLiteral("splExplan"));
        fraExplan = planFrame().Create(splExplan);
        splExplan->addWidget(fraExplan);
        pl->addWidget(splExplan);
    }
    pagObject->setTabEnabled(3, fraExplan != nullptr);
    AddGrantPage();
    AddCrossPage();

    connect(txtComment, &QLineEdit::textChanged, this, [this] {
        if (!FFilling) {
            SetModified(true);
            actCompile->setEnabled(MayChangeObject());
        }
    });
    txtName->installEventFilter(new ExitWatcher(
        this, [this] { return ObjectName(); }, [this](const QString &b) { txtNameExit(false, b); }));
    cmbSchema->installEventFilter(new ExitWatcher(
        this, [this] { return Schema(); }, [this](const QString &b) { txtNameExit(true, b); }));
}

void TfrmView::ChangedIsNew()
{
    TqxDefineForm::ChangedIsNew();
    const bool isNew = IsNew();
    for (QWidget *page : {tabDefine, tabGrant, tabCross})
        pagObject->setTabVisible(pagObject->indexOf(page), !isNew);
    for (QWidget *page : {tabData, tabExplan})
        pagObject->setTabVisible(pagObject->indexOf(page), !isNew);
    actDelete->setEnabled(!isNew && MayChangeObject());
    // the generator writes rows: not into the server's own views
    actDataGenerate->setEnabled(!isNew && bool(DataGenerateHook()) && MayChangeObject());
    if (isNew) {
        pagObject->setCurrentWidget(tabSource);
        if (SourceMode == smShow)
            txtName->setFocus();
    }
}

void TfrmView::Reload(QObject *Sender)
{
    TqxDefineForm::Reload(Sender);
    if (pagObject->currentWidget() == tabData)
        ShowData();
    else if (pagObject->currentWidget() == tabExplan)
        ShowPlan();
}

void TfrmView::SetPlanFrame(TViewPlanFrame frame)
{
    planFrame() = std::move(frame);
}

void TfrmView::afterPageChange()
{
    QWidget *page = pagObject->currentWidget();
    actDelete->setEnabled(!IsNew() && page != tabData && page != tabExplan && MayChangeObject());
    // the condition panel serves whichever of the data and plan pages is shown
    if (page == tabData || (page == tabExplan && fraExplan)) {
        auto *split = page->findChild<QSplitter *>(page == tabData ? QStringLiteral("splWhere")
                                                                    : QStringLiteral("splExplan"));
        if (split && pnlWhere->parentWidget() != split) {
            split->insertWidget(0, pnlWhere);
            // moved in last, the panel is still read (and tabbed) first
            if (split->count() > 1)
                qxui::TabStopsBefore(pnlWhere, split->widget(1));
        }
    }
    if (page == tabData && !IsNew() && !Modified())
        ShowData();
    else if (page == tabExplan && !IsNew() && !Modified())
        ShowPlan();
}

void TfrmView::ShowPlan()
{
    if (IsNew() || !fraExplan || !planFrame().Show || !OwnerForm())
        return;
    SetModified(false);
    planFrame().Show(fraExplan, &OwnerForm()->dbsMain, GetDataSQL());
}

QString TfrmView::GetDataSQL()
{
    return pnlWhere->GetDataSQL(FShowFld);
}

void TfrmView::ShowData()
{
    ShowDataPage(this, {tabData, pnlWhere, fraData}, FShowFld);
}

QString TfrmView::prefix() const
{
    const QString schema = CopySchema.isEmpty() ? Schema() : CopySchema;
    return GetSchemaPrefix(schema, OwnerForm() ? OwnerForm()->SessionSchema() : QString());
}

bool TfrmView::FoundOnServer()
{
    TfrmObject *session = OwnerForm();
    return session && ddl::loadViewDef(session->dbsMain, Schema(), ObjectName()).found;
}

bool TfrmView::LoadDefine()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return false;
    {
        // the query as the script output writes it: every table under its
        // schema, whatever the session's search path
        ddl::SystemSearchPath path(session->dbsMain);
        FLoaded = ddl::loadViewDef(session->dbsMain, Schema(), ObjectName());
    }
    const TFlagScope filling(FFilling);
    grdColumn->setRowCount(std::max<int>(2, FLoaded.columns.size() + 1));
    for (int c = 0; c < 4; ++c)
        grdColumn->setCells(c, 1, QString());
    for (int i = 0; i < FLoaded.columns.size(); ++i) {
        const ddl::ViewColumn &col = FLoaded.columns.at(i);
        grdColumn->setRows(i + 1, {col.name, col.type, col.length, col.comment});
    }
    grdColumn->setCurrentCell(colComment, 1);
    txtComment->setText(FLoaded.comment);
    QStringList names, types;
    for (const ddl::ViewColumn &col : FLoaded.columns) {
        names << col.name;
        types << col.type;
    }
    pnlWhere->SetColumns(names, types);
    FShowFld = KeptFields(FShowFld, names);
    // the source page and scripts need the view; the definition page of a
    // missing view shows it empty
    return FLoaded.found || (pagObject->currentWidget() != tabSource && SourceMode == smShow);
}

void TfrmView::SaveControls()
{
    txtComment->Save();
    grdColumn->Save();
}

ddl::ViewDef TfrmView::ControlsDef() const
{
    ddl::ViewDef d = FLoaded;
    if (IsNew()) {
        // a new view is the one the boxes name
        d.schema = Schema();
        d.name = ObjectName();
    }
    d.comment = txtComment->text();
    d.columns.clear();
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
        const QString name = grdColumn->Cells(colName, r);
        if (name.isEmpty() && r > FLoaded.columns.size())
            continue;
        // what the grid shows; the rest of a column (default, statistics,
        // privileges) stays as loaded, so a view made again from this keeps it
        ddl::ViewColumn c;
        if (r <= FLoaded.columns.size() && FLoaded.columns.at(r - 1).name == name)
            c = FLoaded.columns.at(r - 1);
        c.name = name;
        c.type = grdColumn->Cells(colType, r);
        c.length = grdColumn->Cells(colLength, r);
        c.comment = grdColumn->Cells(colComment, r);
        d.columns << c;
    }
    return d;
}

void TfrmView::GetSourceCreate(QStringList &S)
{
    const bool full = SourceMode == smText || pagObject->currentWidget() == tabSource;
    if (!full) {
        // the definition page changes comments only
        S << ddl::viewCommentSQL(FLoaded, ControlsDef(), prefix(), qxNameCase());
        return;
    }
    ddl::ViewDef d = ControlsDef();
    if (!CopyView.isEmpty())
        d.name = CopyView;
    ddl::ViewScriptOptions o;
    o.prefix = prefix();
    o.columnList = SourceMode == smText ? ScriptOption.ViewCol : qxOption.ShowColumnSource;
    S << ddl::viewCreateSQL(d, o, qxNameCase());
}

void TfrmView::GetSourceAlter(QStringList &S)
{
    GetSourceCreate(S);
}

void TfrmView::GetSourceDrop(QStringList &S)
{
    FDependents = ddl::ViewDependents();
    TfrmObject *session = OwnerForm();
    if (!session || !FLoaded.found || pagObject->currentWidget() != tabSource)
        return;
    // the text was made from the view as the window read it: on a view
    // changed since, it would undo what others did
    QStringList changed;
    {
        ddl::SystemSearchPath path(session->dbsMain);
        changed =
            ddl::viewDifferences(FLoaded, ddl::loadViewDef(session->dbsMain, Schema(), ObjectName()), qxNameCase());
    }
    if (!changed.isEmpty()) {
        ShowMsg(QStringLiteral("画面を開いた後にビューの定義が変更されています。") + QStringLiteral("\r\n")
                    + QString::fromUtf8(qxwords::RefreshThenChange) + QStringLiteral("\r\n")
                    + changed.join(QStringLiteral("\r\n")),
                MB_ICONWARNING);
        qxui::Abort();
    }
    if (!FLoaded.materialized)
        return;
    FDependents = ddl::loadViewDependents(session->dbsMain, Schema(), ObjectName());
    if (!FDependents.views.isEmpty()) {
        ShowMsg(QStringLiteral("マテリアライズドビューを再作成できません。次のオブジェクトが依存しています。")
                    + QStringLiteral("\r\n") + FDependents.views.join(QStringLiteral("\r\n")),
                MB_ICONWARNING);
        qxui::Abort();
    }
    QString text = QStringLiteral("マテリアライズドビューを削除して再作成します。");
    const QStringList again = ddl::viewDependentsList(FDependents, qxNameCase());
    if (!again.isEmpty())
        text += QStringLiteral("\r\n") + QString::fromUtf8(qxwords::RecreatedTogether)
              + QStringLiteral("\r\n") + again.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n") + QString::fromUtf8(qxwords::ContinueQuestion);
    if (ShowMsg(text, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        qxui::Abort();
    S << ddl::viewDropSQL(FLoaded, qxNameCase()) << QStringLiteral(";");
}

void TfrmView::GetSourceAfter(QStringList &S)
{
    if (!FLoaded.materialized || FDependents.owner.isEmpty())
        return;
    S << ddl::viewDependentsSQL(FDependents, Schema(), ObjectName(), qxNameCase());
}

void TfrmView::CheckEntries()
{
    TqxDefineForm::CheckEntries();
    TfrmObject *session = OwnerForm();
    if (!session || pagObject->currentWidget() != tabSource)
        return;
    // The source's OR REPLACE takes the place of the window's own view only
    // (a new view's window has none): of a view that is already there only
    // when the user says so.
    QStringList names;
    for (const ddl::ObjectRef &v : ddl::viewsReplacedBy(session->dbsMain, txtSource->text()))
        if (IsNew() || v.schema != Schema() || v.name != ObjectName())
            names << ShownName(v.schema) + QLatin1Char('.') + ShownName(v.name);
    if (names.isEmpty())
        return;
    if (ShowMsg(QStringLiteral("次のビューは既に存在します。置き換えますか？") + QStringLiteral("\r\n")
                    + names.join(QStringLiteral("\r\n")),
                MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2)
        != IDYES)
        qxui::Abort();
}

QString TfrmView::DeleteSQL(bool) const
{
    ddl::ViewDef d = FLoaded;
    d.schema = Schema();
    d.name = ObjectName();
    return ddl::viewDropSQL(d, qxNameCase());
}

void TfrmView::txtNameExit(bool schemaBox, const QString &before)
{
    if (!IsNew())
        return;
    if (TrimSpace(txtSource->text()).isEmpty()) {
        if (ObjectName().isEmpty() || Schema().isEmpty())
            return;
        txtSource->setText(ddl::newViewText({Schema(), ObjectName()}, qxNameCase()));
        return;
    }
    // The name typed is the view's name: the header (the window's own or
    // one the user wrote) follows the boxes where it names the earlier name
    // whole, as the server reads it; anything else in the text stays.
    const QString text = txtSource->text();
    const sqltext::QualifiedName was{schemaBox ? before : Schema(), schemaBox ? ObjectName() : before};
    const QString renamed = sqltext::renameInCreateText(text, was, {Schema(), ObjectName()}, qxNameCase());
    if (renamed != text)
        txtSource->setText(renamed);
}
