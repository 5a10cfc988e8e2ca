/*
 * Shows which tables the recorded statements touch, as a matrix of table rows with C, R, U and D
 * marks. A session change fills the schema box, the tables of the current schema and the roles;
 * choosing a schema or role rebuilds the table list. Reload then turns the ticked tables into
 * names and pairs each with the statement rows that mention it. The list's item 0 is the "*" entry
 * standing for all tables, which FillTables and Reload both rely on.
 */
#include "sqltools/sqlcatch/fsqlcrud.h"
#include "core/ui/qxnamebox.h"

#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_objtype.h"
#include "ddl/sqltools.h"

#include "platform/pg/pgerror.h"
#include "platform/base/objectkind.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("テーブルアクセス表");

} // namespace

TfrmSQLCRUD *TfrmSQLCRUD::Open(TfrmObject *Session)
{
    return OpenWindow<TfrmSQLCRUD>(Session, kCaption, [](TfrmObject *s) { return new TfrmSQLCRUD(s); });
}

void TfrmSQLCRUD::Register()
{
    registerOpen(QStringLiteral("actViewSQLCRUD"), [](TfrmObject *s) -> TfrmSQLStatBase * { return Open(s); });
}

TfrmSQLCRUD::TfrmSQLCRUD(TfrmObject *AOwner)
    : TfrmSQLStatBase(AOwner, kCaption, QStringLiteral("SQLCRUD"))
{
    setObjectName(QStringLiteral("frmSQLCRUD"));
    resize(960, 600);
    excelStem = QStringLiteral("TBLACCESS");
    buildBase(QStringLiteral("テーブルアクセス表(&O)"), QString::fromUtf8(qxwords::ClearCaption), QStringLiteral("lstCRUD"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *lblSchema = new QLabel(QString::fromUtf8(qxwords::Schema), this);
    cmbSchema = new TNameBox(this);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->setEditable(false);
    cmbSchema->setMinimumWidth(160);
    auto *lblUser = new QLabel(QString::fromUtf8(qxwords::User), this);
    cmbUser->setEditable(false);
    cmbUser->setMinimumWidth(140);
    row->addWidget(lblSchema);
    row->addWidget(cmbSchema);
    row->addSpacing(12);
    row->addWidget(lblUser);
    row->addWidget(cmbUser);
    row->addStretch(1);
    topLayout->addLayout(row);

    // The table list sits left of the matrix.
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splTable"));
    split->setChildrenCollapsible(false);
    // This must come before splMain moves into the splitter: reparenting takes it out of
    // rootLayout, and there would be no item left to replace.
    delete rootLayout->replaceWidget(splMain, split);   // the old item is ours
    // Created with the splitter as parent, the list becomes its pane 0; splMain follows as pane 1,
    // which the stretch factors 1 and 4 below count on.
    lstTable = new QListWidget(split);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    ShowNamesWhole(lstTable);   // the items hold the catalog's names
    split->addWidget(splMain);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);

    lstStat->AddColumn(QString::fromUtf8(qxwords::TableName), 140);
    for (const char *c : {"C", "R", "U", "D"})
        lstStat->AddColumn(QLatin1String(c), 30, Qt::AlignHCenter);
    lstStat->AddColumn(QStringLiteral("SQL"), 500);
    ShowNamesWhole(lstStat, 0);   // the rows' tables as the catalog holds them

    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // fillSession has to call FillTables itself.
    connect(cmbSchema, &QComboBox::activated, this, [this] { qxui::guarded([this] { FillTables(); }); });
    connect(cmbUser, &QComboBox::activated, this, [this] { qxui::guarded([this] { FillTables(); }); });

    finishBuild(106, AOwner);
}

void TfrmSQLCRUD::SessionChanged(TfrmObject *Old)
{
    TfrmSQLStatBase::SessionChanged(Old);
    qxui::guarded([this] { fillSession(); });
}

// The order matters: the names must be in the box before NameIndex can find the current schema,
// and FillTables reads the index set here. A server error while asking for that schema is caught
// on its own so that the tables and roles are still filled; errors from the other steps leave
// through the caller's guard.
void TfrmSQLCRUD::fillSession()
{
    TfrmObject *s = OwnerForm();
    QStringList schemas;
    s->GetSchemaInfo(schemas, false);
    schemas.sort();
    SetNames(cmbSchema, schemas);
    QString current;
    try {
        current = ddl::currentSchema(s->dbsMain);
    } catch (const pg::Error &) {
        // No current schema: nothing is selected.
    }
    cmbSchema->setCurrentIndex(NameIndex(cmbSchema, current));
    FillTables();
    fillRoles();
}

// Starts over each time, so earlier ticks are lost and "*" is ticked again. With no schema
// selected the list holds "*" alone.
void TfrmSQLCRUD::FillTables()
{
    lstTable->clear();
    auto *all = new QListWidgetItem(QStringLiteral("*"), lstTable);
    all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
    all->setCheckState(Qt::Checked);
    if (cmbSchema->currentIndex() < 0)
        return;
    QStringList tables;
    OwnerForm()->GetObject(tables, PickedName(cmbSchema), GetObjectTypeName(ObjectKind::Table));
    for (const QString &t : std::as_const(tables)) {
        auto *it = new QListWidgetItem(t, lstTable);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
}

// The ticks are checked first, so a call with nothing ticked only shows the message and leaves the
// matrix as it was. With "*" as the sole item the check passes, tables stays empty and no row is
// added.
void TfrmSQLCRUD::Reload(QObject *)
{
    if (!OwnerForm())
        return;
    bool any = false;
    for (int i = 0; i < lstTable->count(); ++i)
        any = any || lstTable->item(i)->checkState() == Qt::Checked;
    if (!any) {
        ShowMsg(QString::fromUtf8(qxwords::ChooseTargetTable), MB_ICONWARNING | MB_OK);
        return;
    }
    // A ticked "*" wins over the single ticks: with "*" and one table ticked, all tables are
    // taken. The loop starts at 1 to keep "*" itself out of the names.
    const bool all = lstTable->count() > 0 && lstTable->item(0)->checkState() == Qt::Checked;
    QStringList tables;
    for (int i = 1; i < lstTable->count(); ++i)
        if (all || lstTable->item(i)->checkState() == Qt::Checked)
            tables << lstTable->item(i)->text();

    const QString role = RoleFilter();
    const QString star = QStringLiteral("*");
    // Table by table, each with the statements that name it.
    refill(role, [&](const QVector<sqlstat::StatRow> &rows) {
        for (const QString &t : std::as_const(tables))
            for (const sqlstat::StatRow &r : rows) {
                // The test gets the bare table name, without its schema. A statement that mentions
                // two of the tables gives two rows, one under each.
                if (!sqlstat::MentionsTable(r.query, t))
                    continue;
                // The marks are worked out from the statement text alone, so these rows carry the
                // same ones; a statement without marks gives no row.
                const sqlstat::CrudMarks m = sqlstat::StatementMarks(r.query);
                if (!m.any())
                    continue;
                lstStat->AddItem(t, {m.c ? star : QString(), m.r ? star : QString(), m.u ? star : QString(),
                                     m.d ? star : QString(), r.query});
            }
    });
}
