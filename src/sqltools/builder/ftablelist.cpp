/*
 * Lets the user pick tables and views of one schema and returns their qualified names. The
 * constructor restores size and filters from the registry, fills the schema list and then the
 * object list; from then on FillList queries the database again whenever the schema, one of the
 * two kind buttons or the confirmed search text changes. Chosen joins the current schema with the
 * selected items, and ShowWindow runs the dialog and appends that result when it is accepted. The
 * destructor stores the settings however the dialog was closed.
 */
#include "sqltools/builder/ftablelist.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ddl/sqltools.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_session.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "sqltools/builder/qxsqlbld_model.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"
#include "platform/base/objectkind.h"

namespace {

const QString kKey = QStringLiteral("\\Software\\Varnholt\\ZARM\\GUI\\TABLELIST");

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, int image)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(qxui::imageIcon(image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

TfrmTableList::TfrmTableList(TObjectSession *owner, QWidget *parent) : QDialog(parent), FOwner(owner)
{
    setObjectName(QStringLiteral("frmTableList"));
    const pg::Connection &c = owner->dbsMain;
    const TRecParam rec = MakeRecParam(c.param(QStringLiteral("Server")), c.param(QStringLiteral("Database")),
                                       c.param(QStringLiteral("MetaDefSchema")), c.param(QStringLiteral("Port")),
                                       c.param(QStringLiteral("User_Name")), QString(), QString(), QString(),
                                       QString());
    setWindowTitle(QStringLiteral("表の選択 - ") + GetRecParamCaption(rec, 0, false));
    setWindowIcon(qxui::imageIcon(12));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    btnSelect = toolButton(this, QStringLiteral("btnSelect"), QStringLiteral("選択(&O)"), 28);
    btnExit = toolButton(this, QStringLiteral("btnExit"), QString::fromUtf8(qxwords::ExitCaption), 42);
    btnTable = toolButton(this, QStringLiteral("btnTable"), QString(), ObjectKind::Table);
    btnTable->setToolTip(QString::fromUtf8(qxwords::ShowTables));
    btnView = toolButton(this, QStringLiteral("btnView"), QString(), ObjectKind::View);
    btnView->setToolTip(QString::fromUtf8(qxwords::ShowViews));
    for (QToolButton *t : {btnTable, btnView}) {
        t->setCheckable(true);
        t->setChecked(true);
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    bar->addWidget(btnSelect);
    bar->addWidget(btnExit);
    bar->addWidget(btnTable);
    bar->addWidget(btnView);
    bar->addStretch();
    top->addLayout(bar);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(qxwords::Schema), this));
    cmbSchema = new TNameBox(this);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(false);
    row->addWidget(cmbSchema, 1);
    row->addWidget(new QLabel(QStringLiteral("検　索"), this));
    txtFindTable = new TqxStrEdit(this);
    txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
    row->addWidget(txtFindTable, 1);
    top->addLayout(row);

    lstTable = new QListWidget(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Chosen builds its result from the item texts, so these must remain the plain names even
    // where the display differs.
    ShowNamesWhole(lstTable);   // the items hold the catalog's names
    top->addWidget(lstTable, 1);
    resize(360, 420);

    TqxRegistry reg;
    // Without a stored key the size set above and both pressed kind buttons stay as they are. Each
    // single value also falls back to its current or default setting.
    if (reg.KeyExists(kKey) && reg.OpenKey(kKey, false)) {
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
        btnTable->setChecked(reg.GetInteger(QStringLiteral("ShowTable"), 1) != 0);
        btnView->setChecked(reg.GetInteger(QStringLiteral("ShowView"), 1) != 0);
        // Stored settings with both kinds off would give an empty list, so tables are switched on
        // again. This is the same rule that toggleClicked keeps for the user's clicks.
        if (!btnTable->isChecked() && !btnView->isChecked())
            btnTable->setChecked(true);
        reg.CloseKey();
    }
    const QPoint at = QCursor::pos();
    move(at.x() - 20, at.y() - 20);

    QStringList schemas;
    owner->GetSchemaInfo(schemas, false);
    schemas.sort();
    SetNames(cmbSchema, schemas);
    cmbSchema->setCurrentIndex(NameIndex(cmbSchema, c.param(QStringLiteral("MetaDefSchema"))));

    connect(btnSelect, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QToolButton::clicked, this, &QDialog::reject);
    // The buttons are tied to clicked and the schema list to activated, which the user's actions
    // raise but setChecked and setCurrentIndex do not. Code can therefore set them without
    // starting a query.
    connect(btnTable, &QToolButton::clicked, this, [this] { toggleClicked(btnTable); });
    connect(btnView, &QToolButton::clicked, this, [this] { toggleClicked(btnView); });
    connect(cmbSchema, qOverload<int>(&QComboBox::activated), this, [this] { FillList(); });
    connect(lstTable, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    txtFindTable->installEventFilter(this);
    // The first filling comes last because it reads the schema, both kind buttons and the search
    // field, which must all be set up by now.
    FillList();
}

TfrmTableList::~TfrmTableList()
{
    // Runs after OK and Cancel alike. The child widgets are still alive here, as the base class
    // frees them later, so their state can be read.
    WriteWindowSettings(kKey, [this](TqxRegistry &reg) {
        reg.WriteInteger(QStringLiteral("Width"), width());
        reg.WriteInteger(QStringLiteral("Height"), height());
        reg.WriteInteger(QStringLiteral("TableWidth"), lstTable->width());
        reg.WriteInteger(QStringLiteral("ShowTable"), btnTable->isChecked() ? 1 : 0);
        reg.WriteInteger(QStringLiteral("ShowView"), btnView->isChecked() ? 1 : 0);
    });
}

// The button has already changed its state when clicked arrives. If tables are off and the user
// switches views off too, both are off here, and the views button just pressed goes back on.
void TfrmTableList::toggleClicked(QToolButton *button)
{
    // one of the two kinds is always shown
    if (!btnTable->isChecked() && !btnView->isChecked())
        button->setChecked(true);
    FillList();
}

bool TfrmTableList::eventFilter(QObject *o, QEvent *e)
{
    // Typing alone does not filter; Enter does. The key is consumed so that it does not travel on
    // to the dialog.
    if (o == txtFindTable && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FillList();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmTableList::FillList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, also when the catalog query throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Emptying the list also drops the selection, so objects picked under an earlier schema or
    // filter are not carried over.
    lstTable->clear();
    // partitioned and foreign tables count as tables, materialized views as views
    const QVector<ddl::ListedRelation> relations = ddl::listedRelations(FOwner->dbsMain, PickedName(cmbSchema),
                                                                        btnTable->isChecked(), btnView->isChecked());
    // The search ignores case and surrounding blanks and matches anywhere in the name: " ord "
    // finds both "Orders" and "record".
    const QString find = txtFindTable->text().trimmed().toLower();
    for (const ddl::ListedRelation &r : relations) {
        if (!find.isEmpty() && !r.name.toLower().contains(find))
            continue;
        const int code = r.view ? ObjectKind::View : ObjectKind::Table;
        auto *item = new QListWidgetItem(qxui::imageIcon(code), r.name, lstTable);
        item->setData(Qt::UserRole, code);
    }
}

QStringList TfrmTableList::Chosen() const
{
    QStringList out;
    // The schema is read once for all items. This is right because choosing another schema refills
    // the list, so the items belong to the schema shown.
    const QString schema = PickedName(cmbSchema);
    for (int i = 0; i < lstTable->count(); ++i) {
        QListWidgetItem *it = lstTable->item(i);
        if (!it->isSelected())
            continue;
        out << TqxSQLBuildModel::TableText(schema, it->text());
    }
    return out;
}

// Appends to the list and keeps what it already holds; on Cancel it is left unchanged.
void TfrmTableList::ShowWindow(TObjectSession *owner, QStringList &tableList)
{
    TfrmTableList dlg(owner, QApplication::activeWindow());
    if (dlg.exec() == QDialog::Accepted)
        tableList << dlg.Chosen();
}
