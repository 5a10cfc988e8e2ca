#include "platform/base/qxwords.h"
#include "platform/ui/qxbusy.h"
#include "editors/table/ftable.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/define/datagenhook.h"
#include "editors/ddlrun/fddlpreview.h"
#include "editors/define/qxwherepanel.h"
#include "editors/define/qxdefhelp.h"
#include "shell/forms/qxwinpos.h"
#include "ddl/ddlscript.h"
#include "ddl/lookup.h"
#include "shell/main/fmain.h"
#include "data/fprint.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/fmemo.h"
#include "data/frame/rdata.h"
#include "data/excel/xlsreport.h"
#include "editors/frames/rcross.h"
#include "editors/frames/rgrant.h"
#include "editors/frames/rstorage.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/options/qxreg.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_optrec.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_script.h"
#include "ddl/objectops.h"
#include "ddl/objscript.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"
#include "ddl/scriptcache.h"
#include "platform/base/objectkind.h"

#include <QApplication>
#include <QCursor>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QStringList &sizedTypes()
{
    static const QStringList t = [] {
        QStringList base = {QStringLiteral("character"), QStringLiteral("char"), QStringLiteral("character varying"),
                            QStringLiteral("varchar"), QStringLiteral("bit"), QStringLiteral("bit varying"),
                            QStringLiteral("numeric"), QStringLiteral("interval"), QStringLiteral("interval SECOND"),
                            QStringLiteral("interval DAY TO SECOND"), QStringLiteral("interval HOUR TO SECOND"),
                            QStringLiteral("interval MINUTE TO SECOND"), QStringLiteral("national character"),
                            QStringLiteral("national character varying"), QStringLiteral("timestamp without time zone"),
                            QStringLiteral("timestamp with time zone"), QStringLiteral("time without time zone"),
                            QStringLiteral("time with time zone"),
                            // the same types as the server's short names and
                            // the grammar's other spellings name them
                            QStringLiteral("bpchar"), QStringLiteral("char varying"), QStringLiteral("nchar"),
                            QStringLiteral("nchar varying"), QStringLiteral("national char"),
                            QStringLiteral("national char varying"), QStringLiteral("varbit"),
                            QStringLiteral("decimal"), QStringLiteral("dec"), QStringLiteral("timestamp"),
                            QStringLiteral("timestamptz"), QStringLiteral("time"), QStringLiteral("timetz")};
        QStringList all = base;
        for (const QString &b : base)
            all << b + QStringLiteral("[]");
        return all;
    }();
    return t;
}

// Whether a type typed into the type cell takes the length cell's text.
bool takesLength(const QString &type)
{
    return sizedTypes().contains(type.simplified(), Qt::CaseInsensitive);
}

// The error of a script file a write to has failed; `error` is errno right
// after the failure, for a file that gives no reason of its own.
qxui::Error writeFailure(const QFileDevice &f, int error)
{
    QString reason = f.errorString();
    if (error != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error")))
        reason = QString::fromLocal8Bit(std::strerror(error));
    return qxui::Error(QString::fromUtf8(qxwords::CannotWriteFile) + QDir::toNativeSeparators(f.fileName()) + QStringLiteral("\n")
                       + reason);
}

QString quoted(const QString &schema, const QString &name)
{
    return sqltext::quoteCatalogIdent(schema, qxNameCase()) + QLatin1Char('.')
        + sqltext::quoteCatalogIdent(name, qxNameCase());
}

// Grid columns of grdColumn.
enum { colKey, colName, colType, colLength, colNotNull, colDefault, colComment };

// The options of a script written as text (the object list's output, the
// copy): the schema in front unless the options leave it out for every
// schema or for the log-on schema, storage clauses and index scripts as
// asked, no triggers and no privileges (those have scripts of their own);
// row security and the policies, which have none, go with the table.
ddl::TableScriptOptions textScriptOptions(const QString &schema, TfrmObject *session, bool index)
{
    ddl::TableScriptOptions o;
    const QString own = session ? session->dbsMain.param(QStringLiteral("MetaDefSchema")) : QString();
    o.schemaPrefix = !TqxForm::SchemaPrefix(schema, own, smText).isEmpty();
    o.storage = ScriptOption.Storage;
    o.indexes = index;
    o.triggers = false;
    o.privileges = false;
    return o;
}

} // namespace

TfrmTable::TfrmTable(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                     int DefTopRecord, bool Visible)
    : TqxDefineFormOf(AOwner, QStringLiteral("TABLE - "), 3, Visible)
{
    setObjectName(QStringLiteral("frmTable"));
    SetObjType(ObjectKind::Table);
    SetSizeKey(QStringLiteral("TABLE"));
    qxOption.flgCallFromTbl = false;

    actDataGenerate = tolMain->addAction(QString::fromUtf8(qxwords::GenerateCaption));
    actDataGenerate->setObjectName(QStringLiteral("actDataGenerate"));
    qxui::setImage(actDataGenerate, 103);
    connect(actDataGenerate, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            if (DataGenerateHook() && OwnerForm() && !IsNew())
                DataGenerateHook()(OwnerForm(), this->Schema(), this->ObjectName());
        });
    });
    actOutput = tolMain->addAction(QString::fromUtf8(qxwords::OutputPCaption));
    actOutput->setObjectName(QStringLiteral("actOutput"));
    qxui::setImage(actOutput, 36);
    auto *popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    AddOutputActions();
    popOutput->addAction(actPrint);
    popOutput->addAction(actSave);
    // the table reports of the report definitions
    xlsrep::AddWindowReportItems(popOutput, rtTable, [this] {
        return xlsrep::WindowObject{OwnerForm(), this->Schema(), this->ObjectName()};
    });
    actOutput->setMenu(popOutput);
    connect(actOutput, &QAction::triggered, this, [this, popOutput] { popOutput->exec(QCursor::pos()); });
    tolMain->insertAction(actReload, actDelete);

    buildDefinePage();
    buildDataPage();
    tabStorage = new QWidget;
    tabStorage->setObjectName(QStringLiteral("tabStorage"));
    auto *sl = new QVBoxLayout(tabStorage);
    fraStorage = new TfraStorage(tabStorage);
    sl->addWidget(fraStorage);
    pagObject->addTab(tabStorage, QString::fromUtf8(qxwords::StorageInfo));
    AddGrantPage();
    AddCrossPage();

    connect(pagObject, &QTabWidget::currentChanged, this, [this] { qxui::guarded([this] { afterPageChange(); }); });
    FormCreated();
    if (DefTopRecord > 0)
        pnlWhere->txtRecord->setText(QString::number(DefTopRecord));
    if (!Visible)
        return;
    // The keys go to the first column's name (a new table's name line takes
    // them once the window knows the table is new).
    grdColumn->setFocus();
    // the storage frame is set up by the load, once the window knows
    // whether the table is new: a new one may become a temporary table
    Open(Schema, ObjectName, OpenMode == omData ? omDefine : OpenMode);
    grdColumn->setCurrentCell(colName, 1);
    if (OpenMode == omData && !IsNew())
        pagObject->setCurrentWidget(tabData);
    updateActions();
}

TfrmTable::~TfrmTable()
{
    if (fraData) {
        qxui::guarded([this] { fraData->Close(); });
    }
}

TfrmTable *TfrmTable::Create(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                             int DefTopRecord)
{
    CheckOpened(staticMetaObject, AOwner, ObjectKind::Table, Schema, ObjectName);
    return new TfrmTable(AOwner, Schema, ObjectName, OpenMode, DefTopRecord);
}

void TfrmTable::Register()
{
    RegisterOpenObject(ObjectKind::Table, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
                              int DefTopRecord, quint32, const QString &) -> QWidget * {
        return Create(Owner, Schema, ObjectName, OpenMode, DefTopRecord);
    });
    RegisterOutputScript(ObjectKind::Table, [](TfrmObject *Owner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                                const QString &NewSchema, const QString &NewObjectName, quint32, const QString &) {
        // a copy under another name is the paste's own script; this writer
        // writes the table as it stands, never something else in its place
        if (!NewSchema.isEmpty() || !NewObjectName.isEmpty())
            qxui::Abort();
        GetScript(Owner, Schema, ObjectName, Stream, ScriptOption.Index);
    });
}

void TfrmTable::buildDefinePage()
{
    auto *l = new QVBoxLayout(tabDefine);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QString::fromUtf8(qxwords::Comment), tabDefine));
    txtComment = new TqxStrEdit(tabDefine);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    line->addWidget(txtComment, 1);
    l->addLayout(line);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text, int image) {
        auto *b = new QToolButton(tabDefine);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        qxui::setImage(b, image);
        buttons->addWidget(b);
        return b;
    };
    btnColInsert = button("btnColInsert", QString::fromUtf8(qxwords::AddColumn), 39);
    btnColDelete = button("btnColDelete", QString::fromUtf8(qxwords::DeleteColumn), 40);
    actColUp = new QAction(this);
    actColUp->setObjectName(QStringLiteral("actColUp"));
    actColUp->setToolTip(QString::fromUtf8(qxwords::MoveUpward));
    qxui::setImage(actColUp, 35);
    actColDown = new QAction(this);
    actColDown->setObjectName(QStringLiteral("actColDown"));
    actColDown->setToolTip(QString::fromUtf8(qxwords::MoveDownward));
    qxui::setImage(actColDown, 36);
    for (QAction *a : {actColUp, actColDown}) {
        auto *b = new QToolButton(tabDefine);
        b->setDefaultAction(a);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    l->addLayout(buttons);

    splConst = new QSplitter(Qt::Vertical, tabDefine);
    splConst->setObjectName(QStringLiteral("splConst"));
    grdColumn = new TqxStringGrid(splConst);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    grdColumn->setColCount(7);
    grdColumn->setRowCount(2);
    grdColumn->setFixedRows(1);
    grdColumn->setFixedCols(0);
    // Every cell is typed into: names, types, lengths and defaults of the
    // columns, and a new table's columns in the empty last row.
    grdColumn->setOptions(goEditing | goColSizing | goTabs);
    grdColumn->setGridMode(geAccess);
    grdColumn->setHeader({QString::fromUtf8(qxwords::PrimaryKey), QString::fromUtf8(qxwords::ColumnName), QString::fromUtf8(qxwords::Type), QString::fromUtf8(qxwords::Length),
                          QString::fromUtf8(qxwords::Required), QStringLiteral("省略時値"), QString::fromUtf8(qxwords::Comment)});
    const int widths[] = {48, 175, 100, 92, 39, 107, 133};
    for (int c = 0; c < 7; ++c)
        grdColumn->setColWidths(c, widths[c]);
    // The comment column takes the rest of the grid's width, also when the
    // window or the splitter changes it.
    grdColumn->horizontalHeader()->setStretchLastSection(true);
    grdColumn->setEditStyles(colKey, geCheckBox);
    grdColumn->setEditStyles(colType, gePickList);
    // A type is whatever the server takes (int4, varchar(10), a schema's
    // type): the list only proposes. A proposal is taken only where what
    // was typed is no type of its own: int4 stays int4, not the int4range
    // the list offers for it; tex becomes text.
    grdColumn->OnTypedValue = [this](TqxStringGrid *, int c, int, const QString &typed, bool &stands) {
        // the names were read with the list that made the proposal
        if (c == colType)
            stands = ddl::readsAsColumnType(typed, FKnownTypes);
    };
    grdColumn->setEditStyles(colNotNull, geCheckBox);
    grdColumn->setEditStyles(colDefault, geEllipsis);
    grdColumn->setEditStyles(colComment, geEllipsis);
    grdColumn->OnSetEditText = [this](TqxStringGrid *, int c, int r, const QString &v) { grdColumnSetEditText(c, r, v); };
    // a cell being typed is a change already: the compile stores it first
    grdColumn->OnEditChange = [this](TqxStringGrid *, int, int, const QString &) {
        SetModified(true);
        updateActions();
    };
    grdColumn->OnShowEditor = [this](TqxStringGrid *g, int c, int r, TqxInplaceEditor *e) {
        // the type only once the column has a name; a length only for types that take one
        bool editable = true;
        if (c == colType)
            editable = columnNamed(r);
        else if (c == colLength)
            editable = takesLength(g->Cells(colType, r));
        else if (c == colDefault)
            editable = !computedColumn(r);
        const bool locked = !editable || !MayChangeObject();
        e->setReadOnly(locked);
        // A cell that takes no keys has no caret, and an empty one would
        // show nothing of the focus it holds: it is marked as a selection is.
        QPalette look;
        if (locked) {
            look = g->palette();
            look.setColor(QPalette::Base, look.color(QPalette::Highlight));
            look.setColor(QPalette::Text, look.color(QPalette::HighlightedText));
        }
        e->setPalette(look);
    };
    grdColumn->OnGetPickListitems = [this](int, int, QStringList &items) {
        if ((FDataType.isEmpty() || !FKnownTypes.read) && OwnerForm())
            qxui::guarded([this] {
                OwnerForm()->GetDataType(FDataType, ObjectKind::Table);
                FKnownTypes = ddl::knownTypes(OwnerForm()->dbsMain);
            });
        items = FDataType;
    };
    grdColumn->OnEditButtonClick = [this](QObject *) {
        const int c = grdColumn->Col(), r = grdColumn->Row();
        if ((c == colDefault && computedColumn(r)) || !MayChangeObject())
            return;
        QString text = grdColumn->Cells(c, r);
        if (TfrmMemo::ShowWindow(text) == 1 && text != grdColumn->Cells(c, r))
            grdColumn->SetEditText(c, r, text);
    };
    connect(grdColumn->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateActions(); });

    pnlConst = new QWidget(splConst);
    pnlConst->setObjectName(QStringLiteral("pnlConst"));
    auto *cl = new QVBoxLayout(pnlConst);
    cl->setContentsMargins(0, 0, 0, 0);
    lstConst = new TqxTreeView(pnlConst);
    lstConst->setObjectName(QStringLiteral("lstConst"));
    // the names of the constraints, indexes and triggers, told apart from
    // their twins; each node keeps its name whole
    ShowNamesWhole(lstConst, 0);
    lstConst->setHeaderSections({{QString::fromUtf8(qxwords::Name), 180}, {QString::fromUtf8(qxwords::TypeLabel), 120}, {QString::fromUtf8(qxwords::Parameters), 300}});
    cl->addWidget(lstConst);
    splConst->setStretchFactor(0, 2);
    splConst->setStretchFactor(1, 1);
    l->addWidget(splConst, 1);

    popConst = new QMenu(lstConst);
    mnuConstOpen = popConst->addAction(QString::fromUtf8(qxwords::OpenCaption));
    mnuConstOpen->setObjectName(QStringLiteral("mnuConstOpen"));
    qxui::setImage(mnuConstOpen, 17);
    mnuConstDelete = popConst->addAction(QString::fromUtf8(qxwords::DeleteCaption));
    mnuConstDelete->setObjectName(QStringLiteral("mnuConstDelete"));
    qxui::setImage(mnuConstDelete, 41);
    mnuConstNew = popConst->addAction(QString::fromUtf8(qxwords::NewObjectCaption));
    mnuConstNew->setObjectName(QStringLiteral("mnuConstNew"));
    lstConst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstConst, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (TqxTreeNode *n = lstConst->NodeAt(p))
            lstConst->setCurrentItem(n);
        updateConstMenu();
        popConst->exec(lstConst->viewport()->mapToGlobal(p));
    });
    connect(lstConst, &QTreeWidget::currentItemChanged, this, [this] { updateConstMenu(); });
    connect(lstConst, &QTreeWidget::itemDoubleClicked, this, [this] { qxui::guarded([this] { mnuConstOpenClick(); }); });
    connect(mnuConstOpen, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuConstOpenClick(); }); });
    connect(mnuConstDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuConstDeleteClick(); }); });
    connect(mnuConstNew, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuConstNewClick(); }); });

    connect(btnColInsert, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnColInsertClick(); }); });
    connect(btnColDelete, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnColDeleteClick(); }); });
    connect(actColUp, &QAction::triggered, this, [this] { qxui::guarded([this] { actColUpExecute(); }); });
    connect(actColDown, &QAction::triggered, this, [this] { qxui::guarded([this] { actColDownExecute(); }); });
    connect(txtComment, &QLineEdit::textEdited, this, [this] { SetModified(true); updateActions(); });
}

void TfrmTable::buildDataPage()
{
    const TDataPage page = BuildDataPage(this, pagObject->indexOf(tabSource) + 1, &FShowFld, [this] { ShowData(); });
    tabData = page.Tab;
    pnlWhere = page.Where;
    fraData = page.Data;
}

// GUI\TABLE: the size kept as every definition window keeps it, and the
// height of the constraint panel (a third of the page by default).
void TfrmTable::LoadWindowSize()
{
    if (!splConst)
        return;
    TqxDefineForm::LoadWindowSize();
    TqxRegistry reg;
    const QString key = qxRegistryKey + QStringLiteral("\\GUI\\TABLE");
    int constHeight = 0;
    if (reg.KeyExists(key) && reg.OpenKey(key, false)) {
        constHeight = reg.GetInteger(QStringLiteral("ConstHeight"), 0);
        reg.CloseKey();
    }
    const int total = qMax(300, tabDefine->height());
    if (constHeight <= 0 || constHeight >= total)
        constHeight = total / 3;
    splConst->setSizes({total - constHeight, constHeight});
}

void TfrmTable::SaveWindowSize()
{
    TqxDefineForm::SaveWindowSize();
    WriteWindowSettings(qxRegistryKey + QStringLiteral("\\GUI\\TABLE"), [this](TqxRegistry &reg) {
        reg.WriteInteger(QStringLiteral("ConstHeight"), pnlConst->height());
    });
}

QString TfrmTable::fullName() const
{
    return quoted(Schema(), ObjectName());
}

void TfrmTable::ChangedIsNew()
{
    TqxDefineForm::ChangedIsNew();
    const bool exists = !IsNew();
    for (QWidget *page : {tabSource, tabData, tabGrant, tabCross})
        if (page)
            pagObject->setTabVisible(pagObject->indexOf(page), exists);
    if (!exists && isVisible())
        txtName->setFocus();
    updateActions();
}

void TfrmTable::updateActions()
{
    const bool exists = !IsNew();
    const bool dataPage = pagObject->currentWidget() == tabData;
    actCompile->setEnabled((Modified() || pagObject->currentWidget() == tabSource) && MayChangeObject());
    actDelete->setEnabled(exists && !dataPage && MayChangeObject());
    // the generator writes rows: not into the server's own tables
    actDataGenerate->setEnabled(exists && bool(DataGenerateHook()) && MayChangeObject());
    for (QAction *a : {actOutput, actPrint, actSave})
        a->setEnabled(exists && !Modified());
    const int r = grdColumn->Row();
    const int last = grdColumn->RowCount() - 2;   // the last column row (the empty row follows)
    actColUp->setEnabled(r >= 2 && r <= last && MayChangeObject());
    actColDown->setEnabled(r >= 1 && r < last && MayChangeObject());
}

bool TfrmTable::FoundOnServer()
{
    TfrmObject *session = OwnerForm();
    return session && ddl::loadTableDef(session->dbsMain, Schema(), ObjectName(), qxNameCase()).found;
}

bool TfrmTable::LoadDefine()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return false;
    FLoaded = ddl::loadTableDef(session->dbsMain, Schema(), ObjectName(), qxNameCase());
    if (!FLoaded.found)
        return false;
    // the key and NOT NULL boxes of a definition that cannot be changed
    // are shown, not toggled
    for (const int c : {int(colKey), int(colNotNull)})
        grdColumn->setEditStyles(c, MayChangeObject() ? geCheckBox : geViewCheckBox);
    txtComment->setText(FLoaded.comment);
    if (!fraStorage->IsInit)
        fraStorage->Init(Schema(), ObjectName());
    fraStorage->ShowDefine(FLoaded.storage);

    const QStringList key = FLoaded.keyColumns();
    grdColumn->Clear();
    grdColumn->setRowCount(int(FLoaded.columns.size()) + 2);
    QStringList names, types;
    for (int i = 0; i < FLoaded.columns.size(); ++i) {
        const ddl::TableColumn &c = FLoaded.columns.at(i);
        const int r = i + 1;
        grdColumn->setCells(colKey, r, key.contains(c.name) ? QStringLiteral("1") : QString());
        grdColumn->setCells(colName, r, c.name);
        grdColumn->setObjects(colName, r, i + 1);
        grdColumn->setCells(colType, r, c.typeName);
        grdColumn->setCells(colLength, r, c.length);
        grdColumn->setCells(colNotNull, r, c.notNull ? QStringLiteral("1") : QString());
        // a default written as NULL is no default
        const QString def = c.defaultExpr.trimmed();
        grdColumn->setCells(colDefault, r, def.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : def);
        grdColumn->setCells(colComment, r, c.comment);
        names << c.name;
        types << c.typeName;
    }
    pnlWhere->SetColumns(names, types);
    const QStringList keep = KeptFields(FShowFld, names);
    FShowFld = keep.isEmpty() ? names : keep;
    ShowConstraint();
    return true;
}

void TfrmTable::SaveControls()
{
    if (IsNew()) {
        // A new table is emptied when it opens and when 戻す asks for it;
        // a page change keeps what was typed, and the snapshots stay those
        // of the empty table, so the changes (the parents' INHERITS among
        // them) still read as changes.
        if (FBaseline && !FReverting) {
            updateActions();
            return;
        }
        if (!fraStorage->IsInit)
            fraStorage->Init(Schema(), ObjectName());
        grdColumn->Clear();
        grdColumn->setRowCount(2);
        FLoaded = ddl::TableDef();
        ShowConstraint();
        FBaseline = true;
    }
    txtComment->Save();
    fraStorage->Save();
    grdColumn->Save();
    updateActions();
}

bool TfrmTable::holdsTyping() const
{
    return txtComment->IsChanged() || grdColumn->IsChanged() || fraStorage->IsChanged();
}

void TfrmTable::SetModified(bool Value)
{
    if (!Value && IsNew() && FBaseline && !FReverting && holdsTyping())
        Value = true;
    TqxDefineForm::SetModified(Value);
}

void TfrmTable::ShowConstraint()
{
    lstConst->clear();
    FPrimary.clear();
    auto *cons = new TqxTreeNode(lstConst, QStringLiteral("CONSTRAINT"));
    auto *idx = new TqxTreeNode(lstConst, QStringLiteral("INDEX"));
    auto *trg = new TqxTreeNode(lstConst, QStringLiteral("TRIGGER"));
    const QPair<TqxTreeNode *, int> roots[] = {{cons, ObjectKind::Constraint}, {idx, ObjectKind::Index}, {trg, ObjectKind::Trigger}};
    for (const auto &p : roots) {
        p.first->setIcon(0, qxui::imageIcon(p.second));
        p.first->setData(0, Qt::UserRole, p.second);
    }
    if (!IsNew() && FLoaded.found) {
        FPrimary = FLoaded.keyColumns();
        for (const ddl::TableConstraint &k : FLoaded.constraints) {
            QString kind, params = k.definition;
            auto cut = [&](const QString &head) {
                if (params.startsWith(head))
                    params = params.mid(head.size());
            };
            switch (k.type.toLatin1()) {
            case 'p': kind = QStringLiteral("PRIMARY KEY"); cut(QStringLiteral("PRIMARY KEY ")); break;
            case 'u': kind = QStringLiteral("UNIQUE"); cut(QStringLiteral("UNIQUE ")); break;
            case 'f': kind = QStringLiteral("FOREIGN KEY"); cut(QStringLiteral("FOREIGN KEY ")); break;
            case 'x': kind = QStringLiteral("EXCLUDE"); cut(QStringLiteral("EXCLUDE USING ")); break;
            case 'c': kind = QStringLiteral("CHECK"); cut(QStringLiteral("CHECK ")); break;
            default: kind = QString(k.type); break;
            }
            auto *n = new TqxTreeNode(cons, k.name);
            n->setIcon(0, qxui::imageIcon(ObjectKind::Constraint));
            n->setData(0, Qt::UserRole, ObjectKind::Constraint);
            QStringList sub{kind, params};
            if (k.type == QLatin1Char('f') || k.type == QLatin1Char('x'))
                sub << FLoaded.schema;
            n->setSubItems(sub);
        }
        // the indexes behind constraints are listed as those constraints
        for (const ddl::TableIndex &ix : FLoaded.indexes) {
            auto *n = new TqxTreeNode(idx, ix.name);
            n->setIcon(0, qxui::imageIcon(ObjectKind::Index));
            n->setData(0, Qt::UserRole, ObjectKind::Index);
            n->setSubItems({ix.unique ? QStringLiteral("UNIQUE INDEX") : QStringLiteral("NONUNIQUE INDEX"), ix.columns, ix.schema});
        }
        for (const ddl::TableTrigger &t : FLoaded.triggers) {
            auto *n = new TqxTreeNode(trg, t.name);
            n->setIcon(0, qxui::imageIcon(ObjectKind::Trigger));
            n->setData(0, Qt::UserRole, ObjectKind::Trigger);
            n->setSubItems({QStringLiteral("TRIGGER"), QString(), FLoaded.schema});
        }
    }
    lstConst->expandAll();
    lstConst->scrollToTop();
    updateConstMenu();
}

void TfrmTable::updateConstMenu()
{
    TqxTreeNode *n = lstConst->Selected();
    const bool exists = !IsNew();
    const bool leaf = n && n->Parent();
    const int image = n ? n->data(0, Qt::UserRole).toInt() : -1;
    const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(image);
    mnuConstOpen->setEnabled(exists && leaf && kind && HasOpenObject(*kind));
    mnuConstDelete->setEnabled(exists && leaf && MayChangeObject());
    mnuConstNew->setEnabled(exists && n && MayChangeObject() && kind && HasOpenObject(*kind));
    mnuConstNew->setIcon(n && mnuConstNew->isEnabled() ? qxui::imageIcon(image) : QIcon());
}

void TfrmTable::mnuConstOpenClick()
{
    TqxTreeNode *n = lstConst->Selected();
    if (IsNew() || !n || !n->Parent() || !OwnerForm())
        return;
    const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(n->data(0, Qt::UserRole).toInt());
    if (!kind)
        return;
    const ObjectKind::Code image = *kind;
    const QString schema = image == ObjectKind::Constraint ? Schema() : n->SubItems().value(2, Schema());
    OwnerForm()->OpenObject(image, schema, n->Text(), qxOption.OpenMode, false, 0, 0,
                            image == ObjectKind::Index ? QString() : ObjectName());
}

void TfrmTable::mnuConstNewClick()
{
    TqxTreeNode *n = lstConst->Selected();
    if (IsNew() || !n || !MayChangeObject() || !OwnerForm())
        return;
    if (const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(n->data(0, Qt::UserRole).toInt()))
        OwnerForm()->OpenObject(*kind, Schema(), QString(), omDefine, false, 0, 0, ObjectName());
}

void TfrmTable::mnuConstDeleteClick()
{
    TqxTreeNode *n = lstConst->Selected();
    if (IsNew() || !n || !n->Parent() || !MayChangeObject() || !OwnerForm())
        return;
    const int image = n->data(0, Qt::UserRole).toInt();
    QString question, sql;
    const char *done = nullptr;
    const QString nodeSchema = n->SubItems().value(2, Schema());
    if (image == ObjectKind::Index) {
        question = QString::fromUtf8(qxwords::DeleteIndex);
        sql = ddl::objectDropSQL(ObjectKind::Index, {nodeSchema, ObjectName(), n->Text()}, {}, false,
                                 qxNameCase());
        done = qxwords::IndexDeleted;
    } else if (image == ObjectKind::Trigger) {
        question = QStringLiteral("トリガーを削除しますか？");
        sql = ddl::objectDropSQL(ObjectKind::Trigger, {nodeSchema, ObjectName(), n->Text()}, {}, false,
                                 qxNameCase());
        done = "トリガーが削除されました。";
    } else {
        question = QStringLiteral("制約を削除しますか？");
        sql = ddl::objectDropSQL(ObjectKind::Constraint, {Schema(), ObjectName(), n->Text()}, {}, false,
                                 qxNameCase());
        done = "制約が削除されました。";
    }
    if (ShowMsg(question, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    // told from the run's record, as every window's drop: a refusal leaves
    // the status bar saying nothing was dropped
    qxdef::dropObject(OwnerForm(), ShownName(n->Text()), sql, {}, done);
    FLoaded = ddl::loadTableDef(OwnerForm()->dbsMain, Schema(), ObjectName(), qxNameCase());
    ShowConstraint();
}

void TfrmTable::grdColumnSetEditText(int ACol, int ARow, const QString &Value)
{
    // a key column is NOT NULL
    if (ACol == colKey && Value == QLatin1String("1"))
        grdColumn->setCells(colNotNull, ARow, QStringLiteral("1"));
    if (ACol == colNotNull && Value.isEmpty() && grdColumn->Cells(colKey, ARow) == QLatin1String("1"))
        grdColumn->setCells(colNotNull, ARow, QStringLiteral("1"));
    // a length the new type does not take goes with the old type
    if (ACol == colType && !takesLength(Value) && !grdColumn->Cells(colLength, ARow).isEmpty())
        grdColumn->setCells(colLength, ARow, QString());
    // typing into the empty last row makes it a column and adds a new empty row
    if (ARow == grdColumn->RowCount() - 1 && !Value.isEmpty()) {
        grdColumn->setRowCount(grdColumn->RowCount() + 1);
        grdColumn->setObjects(colName, ARow, QVariant());
    }
    if (grdColumn->IsChangedCell(ACol, ARow) || grdColumn->IsChanged())
        SetModified(true);
    updateActions();
}

void TfrmTable::btnColInsertClick()
{
    grdColumn->setFocus();
    const int r = qMax(1, grdColumn->Row());
    grdColumn->InsertRow(r);
    grdColumn->setObjects(colName, r, QVariant());
    SetModified(true);
    updateActions();
}

void TfrmTable::btnColDeleteClick()
{
    const int r = grdColumn->Row();
    if (r < 1 || r >= grdColumn->RowCount() - 1)
        return;   // the empty last row stays
    grdColumn->setFocus();
    grdColumn->DeleteRow(r);
    if (grdColumn->Row() == grdColumn->RowCount() - 1)
        for (int c = 0; c < 7; ++c)
            grdColumn->setCells(c, grdColumn->Row(), QString());
    SetModified(true);
    updateActions();
}

bool TfrmTable::orderFromParent() const
{
    return !IsNew() && FLoaded.found && (!FLoaded.partitionOf.isEmpty() || !FLoaded.storage.parents.isEmpty());
}

bool TfrmTable::refuseColumnMove()
{
    if (!orderFromParent())
        return false;
    ShowMsg(QStringLiteral("このテーブルの列の順序は親テーブルの列の順序に従うため、列を移動できません。"),
            MB_ICONWARNING);
    grdColumn->setFocus();
    return true;
}

void TfrmTable::actColUpExecute()
{
    const int r = grdColumn->Row();
    if (r < 2 || r > grdColumn->RowCount() - 2)
        return;
    if (refuseColumnMove())
        return;
    grdColumn->MoveRow(r, r - 1);
    grdColumn->setRow(r - 1);
    SetModified(true);
    updateActions();
}

void TfrmTable::actColDownExecute()
{
    const int r = grdColumn->Row();
    if (r < 1 || r >= grdColumn->RowCount() - 2)
        return;
    if (refuseColumnMove())
        return;
    grdColumn->MoveRow(r, r + 1);
    grdColumn->setRow(r + 1);
    SetModified(true);
    updateActions();
}

bool TfrmTable::columnNamed(int r) const
{
    // A column read from the catalog keeps its name byte for byte, one
    // blank being a name like any other (only an emptied cell names none);
    // in a row the user added, blanks only are no name.
    const QString name = grdColumn->Cells(colName, r);
    const int pos = grdColumn->Objects(colName, r).toInt();
    if (pos >= 1 && pos <= FLoaded.columns.size())
        return !name.isEmpty();
    return !name.trimmed().isEmpty();
}

bool TfrmTable::computedColumn(int r) const
{
    // a generated or identity column has a value of its own making, which
    // a default cannot take the place of
    const int pos = grdColumn->Objects(colName, r).toInt();
    if (pos < 1 || pos > FLoaded.columns.size())
        return false;
    const ddl::TableColumn &c = FLoaded.columns.at(pos - 1);
    return !c.generated.isEmpty() || !c.identity.isNull();
}

ddl::TableDef TfrmTable::CurrentDef() const
{
    ddl::TableDef d = FLoaded;
    d.schema = Schema();
    d.name = ObjectName();
    if (IsNew()) {
        d = ddl::TableDef();
        d.schema = Schema();
        d.name = ObjectName();
    }
    d.comment = txtComment->text();
    d.storage = fraStorage->CurrentDef();
    d.columns.clear();
    QStringList key;     // current names of the key rows
    QStringList keyByLoad;
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
        // a name is taken as it stands, blanks at its edges included
        if (!columnNamed(r))
            continue;
        const QString name = grdColumn->Cells(colName, r);
        const int pos = grdColumn->Objects(colName, r).toInt();
        ddl::TableColumn c;
        if (pos >= 1 && pos <= FLoaded.columns.size())
            c = FLoaded.columns.at(pos - 1);
        else
            c = ddl::TableColumn();
        const ddl::TableColumn loaded = c;
        c.name = name;
        c.typeName = grdColumn->Cells(colType, r).trimmed();
        c.length = grdColumn->Cells(colLength, r).trimmed();
        if (loaded.attnum == 0 || c.typeName != loaded.typeName || c.length != loaded.length)
            c.typeText = ddl::composeType(c.typeName, takesLength(c.typeName) ? c.length : QString());
        c.notNull = grdColumn->Cells(colNotNull, r) == QLatin1String("1");
        if (c.generated.isEmpty() && c.identity.isNull())
            c.defaultExpr = grdColumn->Cells(colDefault, r).trimmed();
        c.comment = grdColumn->Cells(colComment, r);
        if (grdColumn->Cells(colKey, r) == QLatin1String("1"))
            key << name;
        d.columns << c;
    }
    // the key keeps its column order; columns newly checked follow
    QStringList ordered;
    for (const QString &old : FLoaded.keyColumns()) {
        const int li = FLoaded.columnIndex(old);
        for (const ddl::TableColumn &c : d.columns)
            if (li >= 0 && c.attnum == FLoaded.columns.at(li).attnum && key.contains(c.name))
                ordered << c.name;
    }
    for (const QString &k : key)
        if (!ordered.contains(k))
            ordered << k;
    for (int i = d.constraints.size() - 1; i >= 0; --i)
        if (d.constraints.at(i).type == QLatin1Char('p'))
            d.constraints.removeAt(i);
    if (!ordered.isEmpty()) {
        const ddl::TableConstraint pk = ddl::primaryKeyFor(FLoaded, ordered, d.name, qxNameCase());
        d.constraints.prepend(pk);
    }
    return d;
}

ddl::TableScriptOptions TfrmTable::scriptOptions() const
{
    if (SourceMode == smText)
        return textScriptOptions(Schema(), OwnerForm(), ScriptOption.Index);
    ddl::TableScriptOptions o;
    o.indexes = false;
    o.triggers = false;
    o.policies = false;
    o.privileges = false;
    return o;
}

void TfrmTable::CheckEntries()
{
    TqxDefineForm::CheckEntries();
    // the tablespace box is read for the statement from every page but the
    // source
    if (pagObject->currentWidget() != tabSource && !fraStorage->Check())
        RefusedOnPage(tabStorage, fraStorage->cmbTBS);
    // Columns that stand in another order than loaded would make a
    // re-creation, which puts a partition's or a child's columns back in
    // its parent's order: nothing of the move would happen but a new table.
    if (pagObject->currentWidget() != tabSource && orderFromParent()) {
        int last = 0;
        for (int r = 1; r < grdColumn->RowCount(); ++r) {
            const int pos = grdColumn->Objects(colName, r).toInt();
            if (pos < 1 || pos > FLoaded.columns.size())
                continue;
            if (pos < last && refuseColumnMove())
                qxui::Abort();
            last = pos;
        }
    }
    if (pagObject->currentWidget() != tabDefine)
        return;
    bool any = false;
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
        const bool named = columnNamed(r);
        const bool rest = !grdColumn->Cells(colType, r).trimmed().isEmpty() || !grdColumn->Cells(colLength, r).trimmed().isEmpty()
                       || !grdColumn->Cells(colNotNull, r).isEmpty() || !grdColumn->Cells(colDefault, r).trimmed().isEmpty();
        if (!named && rest) {
            ShowMsg(QStringLiteral("列の名前を指定して下さい。"), MB_ICONWARNING);
            grdColumn->setFocus();
            grdColumn->setCurrentCell(colName, r);
            qxui::Abort();
        }
        if (named && grdColumn->Cells(colType, r).trimmed().isEmpty()) {
            ShowMsg(QStringLiteral("列の型を指定して下さい。"), MB_ICONWARNING);
            grdColumn->setFocus();
            grdColumn->setCurrentCell(colType, r);
            qxui::Abort();
        }
        any = any || named;
    }
    if (!any) {
        ShowMsg(QStringLiteral("項目列を１つ以上指定して下さい。"), MB_ICONWARNING);
        grdColumn->setFocus();
        qxui::Abort();
    }
}

bool TfrmTable::IsRecreate()
{
    if (IsNew() || SourceMode == smText || pagObject->currentWidget() == tabSource || fraStorage->IsCreate())
        return true;
    return ddl::needsRecreate(FLoaded, CurrentDef());
}

void TfrmTable::GetSourceCreate(QStringList &S)
{
    qxui::WaitCursor wait;
    S << ddl::createSQL(CurrentDef(), qxNameCase(), scriptOptions());
}

void TfrmTable::GetSourceAlter(QStringList &S)
{
    qxui::WaitCursor wait;
    S << ddl::alterSQL(FLoaded, CurrentDef(), qxNameCase());
}

void TfrmTable::GetSourceDrop(QStringList &S)
{
    S << ddl::dropSQL(FLoaded.found ? FLoaded : CurrentDef(), qxNameCase());
}

int TfrmTable::NoChangeFlags() const
{
    return MB_ICONINFORMATION;
}

void TfrmTable::Compile(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!MayChangeObject())
        return;
    qxOption.flgCallFromTbl = true;
    ExitActiveControl();
    CheckEntries();
    RefuseTypedObjectName();
    TfrmObject *session = OwnerForm();
    if (!session)
        qxui::Abort();
    QWidget *page = pagObject->currentWidget();
    const bool exists = !IsNew();
    // defaults typed as plain text become literals when the option says so
    if (qxOption.DefaultAutoQuote && page == tabDefine) {
        for (int r = 1; r < grdColumn->RowCount(); ++r) {
            const QString d = grdColumn->Cells(colDefault, r).trimmed();
            bool number = false;
            d.toDouble(&number);
            if (!d.isEmpty() && !d.startsWith(QLatin1Char('\'')) && !number)
                grdColumn->setCells(colDefault, r, QuoteLiteral(d));
        }
    }
    QStringList list;
    bool recreate = false;
    const QString backup = ddl::backupTableName(ObjectName(), QDateTime::currentDateTime());
    // A re-creation works from the table as the server holds it now, with
    // everything that hangs on it, never from what the window loaded; a
    // table that something no script here re-creates depends on is not
    // re-created.
    auto liveTable = [&] {
        ddl::TableDef now = ddl::loadTableDef(session->dbsMain, Schema(), ObjectName(), qxNameCase());
        if (!now.blockers.isEmpty()) {
            ShowMsg(QStringLiteral("テーブルを再作成できません。次のオブジェクトが依存しています。") + QStringLiteral("\r\n")
                        + now.blockers.join(QStringLiteral("\r\n")),
                    MB_ICONWARNING);
            qxui::Abort();
        }
        return now;
    };
    auto dependentsText = [](const ddl::TableDef &before) -> QString {
        const QStringList deps = ddl::recreateDependents(before, qxNameCase());
        if (deps.isEmpty())
            return QString();
        return QStringLiteral("\r\n") + QString::fromUtf8(qxwords::RecreatedTogether) + QStringLiteral("\r\n")
             + deps.join(QStringLiteral("\r\n"));
    };
    if (page == tabSource) {
        QStringList source = SourceLines();
        if (exists && !TrimSpace(source.join(QLatin1Char('\n'))).isEmpty()) {
            recreate = true;
            // the table as it stands: the text replaces it, and everything
            // that hung on it, its grants and its sequence values are made
            // again in the same script
            const ddl::TableDef before = liveTable();
            const bool temp = before.storage.persistence == QLatin1Char('t');
            const bool keepCopy = qxOption.BackupData && !temp;
            QString text;
            if (keepCopy)
                text = QStringLiteral("ソース修正時には、既存のデータは別テーブルに退避され、再作成後のテーブルは空になります。");
            else
                text = QStringLiteral("テーブルを再作成する為、既存のデータは全て失われます。");
            text += dependentsText(before) + QStringLiteral("\r\n") + QString::fromUtf8(qxwords::ContinueQuestion);
            if (ShowMsg(text, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
                qxui::Abort();
            ddl::RecreateOptions o;
            o.keepData = keepCopy;
            o.backupName = backup;
            o.sourceText = source;
            list = ddl::recreateSQL(before, before, o, qxNameCase());
        } else {
            list << source;
        }
    } else if (page == tabGrant) {
        if (fraGrant)
            fraGrant->GetSource(list);
    } else if (!exists) {
        GetSourceCreate(list);
    } else if (IsRecreate()) {
        recreate = true;
        const ddl::TableDef before = liveTable();
        // the edit was made on what the window shows: on a table changed
        // since, it would undo what others did, so the user reloads first
        QStringList changed;
        const ddl::TableDef after = ddl::rebaseTableEdit(FLoaded, CurrentDef(), before, &changed, qxNameCase());
        if (!changed.isEmpty()) {
            ShowMsg(QStringLiteral("画面を開いた後にテーブルの定義が変更されています。") + QStringLiteral("\r\n")
                        + QString::fromUtf8(qxwords::RefreshThenChange) + QStringLiteral("\r\n")
                        + changed.join(QStringLiteral("\r\n")),
                    MB_ICONWARNING);
            qxui::Abort();
        }
        QString text = QStringLiteral("テーブルを再作成します。") + dependentsText(before);
        const bool keepData = qxOption.BackupData && before.storage.persistence != QLatin1Char('t');
        if (!keepData && before.storage.persistence != QLatin1Char('t'))
            text += QStringLiteral("\r\n") + QStringLiteral("テーブルを再作成する為、既存のデータは全て失われます。");
        // rows copied back by INSERT get new OIDs: the server gives them
        if (keepData && before.storage.withOids)
            text += QStringLiteral("\r\n") + QString::fromUtf8(qxwords::RowOidsChange);
        text += QStringLiteral("\r\n") + QString::fromUtf8(qxwords::ContinueQuestion);
        if (ShowMsg(text, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
            qxui::Abort();
        ddl::RecreateOptions o;
        o.keepData = keepData;
        o.backupName = backup;
        list = ddl::recreateSQL(before, after, o, qxNameCase());
    } else {
        GetSourceAlter(list);
    }
    if (TrimSpace(list.join(QLatin1Char('\n'))).isEmpty()) {
        ShowMsg(QString::fromUtf8(qxwords::NoChangesFound), MB_ICONINFORMATION);
        // nothing ran: a new table stays new
        FShowFld.clear();
        ShowDefine();
        return;
    }
    if (!TfrmDDLPreview::ShowWindow(list, Schema(), ObjectName()))
        return;
    if (exists)
        session->SaveBeforeSource(Schema(), ObjectName(), ObjectKind::Table, 0, QString());
    const bool newTemp = !exists && fraStorage->GetStorageType() == ptTemp;
    // A temporary table goes to the session's temporary schema, not to the
    // schema in the box; one of that name the session already had is not
    // the one this run makes.
    const quint32 tempBefore = newTemp ? ddl::sessionTemporaryTable(session->dbsMain, ObjectName()) : 0;
    // a re-creation is all or nothing, also when the user went on past a failure
    RunInTransaction(session, list, recreate, true);
    // A new table is made only when the server has it after the run (its
    // CREATE may have failed, the user going on past the failure): else the
    // window stays a new one with everything typed.
    if (!exists) {
        bool made = false;
        if (newTemp) {
            const quint32 now = ddl::sessionTemporaryTable(session->dbsMain, ObjectName());
            made = now != 0 && now != tempBefore;
        } else {
            made = FoundOnServer();
        }
        if (!made)
            return StayNewAfterRun();
    }
    session->SaveAfterSource(Schema(), ObjectName(), ObjectKind::Table, 0, QString());
    TfrmDDLExec::WaitProc();
    if (newTemp) {
        // the table is made; the window closes without asking
        TqxDefineForm::SetModified(false);
        ShowMsg(QStringLiteral("一時表は「pg_temp」スキーマから") + QStringLiteral("\r\n") + QStringLiteral("画面を呼び出してご確認ください。"),
                MB_ICONINFORMATION);
        actClose->trigger();
        return;
    }
    SetIsNew(false);
    fraStorage->Init(Schema(), ObjectName());
    FShowFld.clear();
    SetModified(false);
    ShowDefineAfterRun();
    updateActions();
}

void TfrmTable::Reload(QObject *Sender)
{
    {
        const TFlagScope reverting(FReverting);
        TqxDefineForm::Reload(Sender);
    }
    if (pagObject->currentWidget() == tabData)
        ShowData();
    updateActions();
}

void TfrmTable::afterPageChange()
{
    if (pagObject->currentWidget() == tabData && !IsNew() && !Modified())
        ShowData();
    updateActions();
}

QString TfrmTable::GetDataSQL()
{
    return pnlWhere->GetDataSQL(FShowFld);
}

void TfrmTable::ShowData()
{
    ShowDataPage(this, {tabData, pnlWhere, fraData}, FShowFld);
}

bool TfrmTable::CanDelete() const
{
    return !IsNew() && MayChangeObject();
}

QString TfrmTable::DeleteSQL(bool Cascade) const
{
    ddl::TableDef d;
    d.schema = Schema();
    d.name = ObjectName();
    return StatementText(ddl::dropSQL(d, qxNameCase(), Cascade));
}

void TfrmTable::GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          bool Index)
{
    auto *session = qobject_cast<TfrmObject *>(AOwner);
    if (!session)
        qxui::Abort();
    // The definition read ahead for the script output running now, or read
    // here; what hangs on the table from outside is not needed for its script.
    ddl::TableDef loaded;
    if (const ddl::TableDef *cached = session->ScriptCache ? session->ScriptCache->table(Schema, ObjectName) : nullptr) {
        loaded = *cached;
    } else {
        qxui::WaitCursor wait;
        loaded = ddl::loadTableDefs(session->dbsMain, {ddl::ObjectRef{Schema, ObjectName}}, qxNameCase()).value(0);
    }
    if (!loaded.found)
        qxui::Abort();
    ddl::TableDef d = ddl::uneditedTableDef(loaded, qxNameCase());
    ddl::TableScriptOptions options = textScriptOptions(Schema, session, Index);
    // In a script of many objects: the sequences its columns own that are
    // written ahead of it, and the foreign keys added after the table they
    // reference.
    const ddl::ScriptPlan *plan = session->ScriptCache ? session->ScriptCache->plan() : nullptr;
    const QString key = Schema + QLatin1Char('\x01') + ObjectName;
    if (plan) {
        options.sequencesMadeAhead = plan->sequencesMadeAhead.value(key);
        const QSet<QString> after = plan->keysAfter.value(key);
        for (int i = int(d.constraints.size()) - 1; i >= 0; --i)
            if (after.contains(d.constraints.at(i).name))
                d.constraints.removeAt(i);
    }
    // With its rows the table is written in three steps: what the rows
    // cannot break, the rows (and the sequences' positions), and then what
    // they could break or must come before: every foreign key (a row may
    // reference one written after it) and what was never checked against
    // the rows (a constraint or, from 18, a NOT NULL added NOT VALID), as it
    // was added over them: before them it would refuse the ones it lets
    // stand.
    options.afterRows = !ScriptOption.Insert;
    // the text as the source page holds it
    WriteScriptLines(ddl::createSQL(d, qxNameCase(), options), Stream);
    const bool memory = qobject_cast<QBuffer *>(Stream) != nullptr;
    if (Index)
        qxOption.flgCallFromTbl = false;
    if (!ScriptOption.Insert)
        return;
    const QString target = ddl::tableText(loaded, qxNameCase(), options.schemaPrefix);
    const QStringList afterRows = ddl::afterRowsSQL(d, qxNameCase(), options);
    // The rows go to the file a batch at a time as they are read; a write
    // that fails stops the reading at once.
    const bool rowsHere = ScriptOption.InsertMode == 0 || ScriptOption.OneScript;
    // (the sequences whose positions this role cannot read are told by the
    // output that runs this script)
    QStringList *unread = session->ScriptCache ? &session->ScriptCache->unreadSequences : nullptr;
    // A script output of many objects says where the rows go and where what
    // follows them goes.
    if (plan && plan->rows) {
        ddl::dataScript(session->dbsMain, loaded, target, qxNameCase(), plan->rows, unread);
        if (!afterRows.isEmpty())
            plan->afterRows(afterRows);
        return;
    }
    if (rowsHere) {
        const qxtext::Encoding encoding = memory ? qxtext::Encoding::UTF16LE : GetFileEncoding();
        auto *file = qobject_cast<QFileDevice *>(Stream);
        const auto write = [&](const QStringList &rows) {
            WriteScriptFileText(rows, Stream, encoding);
            if (file && file->error() != QFileDevice::NoError)
                throw writeFailure(*file, errno);
        };
        ddl::dataScript(session->dbsMain, loaded, target, qxNameCase(), write, unread);
        if (!afterRows.isEmpty())
            write(afterRows);
        return;
    }
    // The rows in files of their own, followed there by what follows them.
    bool schemaFirst = true;
    if (auto *tree = session->findChild<QAbstractButton *>(QStringLiteral("btnTree1")))
        schemaFirst = tree->isChecked();
    QString folder = ScriptOption.Path;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const QString path = ddl::dataScriptPath(folder, ScriptOption.InsertMode, ScriptOption.Dir, schemaFirst, Schema,
                                             ObjectName + QStringLiteral(".SQL"));
    // The file is opened with the first rows: a table without rows leaves
    // none (nor adds to one). A file of the table's own is written beside
    // the old one and takes its place only once complete and flushed; one
    // that the tables' rows are added to is cut back to what it held. So a
    // failure (a write refused, the reading failing part-way) leaves what
    // was there byte for byte, and nothing cut short.
    std::unique_ptr<qxtext::CheckedFile> file;
    const auto write = [&](const QStringList &rows) {
        if (!file) {
            file = std::make_unique<qxtext::CheckedFile>(path, ScriptOption.InsertMode == 1);
            BeginScriptFile(file->device(), GetFileEncoding());
        }
        WriteScriptFileText(rows, file->device(), GetFileEncoding());
        file->check();
    };
    ddl::dataScript(session->dbsMain, loaded, target, qxNameCase(), write, unread);
    if (!afterRows.isEmpty())
        write(afterRows);
    if (file)
        file->finish();
}
