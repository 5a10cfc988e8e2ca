/*
 * Shows a schema's owner and its CREATE and USAGE privileges as boxes to tick and turns the edited
 * state back into SQL. LoadDefine reads the grantees and the definition, has them laid out as a
 * grant table and ticks the boxes from it; ControlsGrants walks the same boxes in the same order
 * to rebuild that table for the create and alter statements. Both directions rest on one layout:
 * two neighbouring lines per grantee, roles in one list and users in the other. FFilling is up
 * while code fills the controls, so only edits by the user mark the window modified. GetScript
 * writes the create text without opening a window.
 */
#include "editors/schema/fschema.h"
#include "core/ui/qxnamebox.h"

#include "platform/base/qxwords.h"
#include "shell/forms/qxwinpos.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "shell/controls/qxchklst.h"
#include "platform/ui/qxexcept.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"
#include "core/sql/qxsub_text.h"
#include "ddl/picklists.h"
#include "platform/base/objectkind.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// These suffixes are display text only. The name behind a line is kept with the item and read by
// granteeOf, so changing them does not affect the SQL.
const QString kCreate = QStringLiteral(" [CREATE]");
const QString kUsage = QStringLiteral(" [USAGE] ");

// A line's grantee: the name the line keeps (its text shows it with the
// privilege after it).
QString granteeOf(const TqxCheckListBox *list, int line)
{
    return ItemName(list->item(line));
}

// The cells of one grantee's two lines: "" / "*" / "G".
QString cellOf(const TqxCheckListBox *list, int line)
{
    // The left box is the privilege and the right one its grant option. A right tick without a
    // left one yields an empty cell, so a grant option never stands alone.
    if (!list->CheckedL(line))
        return QString();
    return list->CheckedR(line) ? QStringLiteral("G") : QStringLiteral("*");
}
} // namespace

TfrmSchema::TfrmSchema(QWidget *AOwner, bool Visible) : TqxDefineFormOf(AOwner, QStringLiteral("SCHEMA - "), 6, Visible)
{
    SetSizeKey(QStringLiteral("SCHEMA"), true);
    SetObjType(ObjectKind::Schema);
    build();
}

TfrmSchema::TfrmSchema(QWidget *AOwner, const QString &ObjectName, TOpenMode OpenMode) : TfrmSchema(AOwner, true)
{
    setObjectName(QStringLiteral("frmSchema"));
    FormCreated();
    SetFormImage(this, ObjectKind::Schema);
    if (TfrmObject *s = OwnerForm())
        SetPickedName(cmbOwner, s->dbsMain.param(QStringLiteral("User_Name")));
    // The grantee lines are there before Open runs, so a new schema, which has nothing to load,
    // still offers them.
    FFilling = true;
    qxui::guarded([this] { fillGrantees(); });
    FFilling = false;
    // The schema argument is empty because the schema is the object itself. Any mode other than
    // omSource is turned into omDefine.
    Open(QString(), ObjectName, OpenMode == omSource ? omSource : omDefine);
}

void TfrmSchema::GetScript(QWidget *AOwner, const QString &ObjectName, QIODevice *Stream)
{
    // the text an unedited window writes, without building one
    TfrmObject *session = ScriptSession(AOwner);
    const QString &name = ObjectName;   // blanks at either end are part of it
    const ddl::SchemaDef def = ddl::loadSchemaDef(session->dbsMain, name);
    // Without this stop the script of a schema that is gone would be written from an empty
    // definition.
    if (!def.found)
        qxui::Abort();
    WriteScriptLines(ddl::schemaCreateSQL(name, def.owner,
                                          ddl::schemaGrantTable(def, ddl::loadSchemaGrantees(session->dbsMain)),
                                          qxNameCase()),
                     Stream);
}

void TfrmSchema::build()
{
    // the schema is the object: the schema box and its label go, the
    // name's label stays
    cmbSchema->hide();
    if (auto *l = pnlName->findChild<QLabel *>())
        l->hide();

    auto *v = new QVBoxLayout(tabDefine);
    auto *ol = new QHBoxLayout;
    ol->addWidget(new QLabel(QStringLiteral("オーナー"), tabDefine));
    cmbOwner = new TNameBox(tabDefine);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->setEditable(true);
    cmbOwner->setMaxVisibleItems(20);
    // the roles as they are when the list drops down, for a new schema too
    cmbOwner->OnDropDown = [this] { FillOwnerList(); };
    ol->addWidget(cmbOwner, 1);
    v->addLayout(ol);

    grpPublic = new QGroupBox(QStringLiteral("public権限"), tabDefine);
    grpPublic->setObjectName(QStringLiteral("grpPublic"));
    auto *pl = new QHBoxLayout(grpPublic);
    chkCreate = new TqxCheckBox(QStringLiteral("CREATE"), grpPublic);
    chkCreate->setObjectName(QStringLiteral("chkCreate"));
    chkUsage = new TqxCheckBox(QStringLiteral("USAGE"), grpPublic);
    chkUsage->setObjectName(QStringLiteral("chkUsage"));
    pl->addWidget(chkCreate);
    pl->addWidget(chkUsage);
    pl->addStretch(1);
    v->addWidget(grpPublic);

    auto *lists = new QHBoxLayout;
    // Makes one captioned list and adds it to the shared row. Both tick columns report to
    // markModified, since a grant option is a change just as the privilege is.
    auto makeList = [&](const char *name, const QString &caption) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(caption, tabDefine));
        auto *l = new TqxCheckListBox(tabDefine);
        l->setObjectName(QString::fromLatin1(name));
        box->addWidget(l, 1);
        lists->addLayout(box, 1);
        l->OnClickCheckL = [this](QObject *) { markModified(); };
        l->OnClickCheckR = [this](QObject *) { markModified(); };
        return l;
    };
    chkRole = makeList("chkRole", QStringLiteral("ロール / Grant Option"));
    chkUser = makeList("chkUser", QStringLiteral("ユーザー / Grant Option"));
    v->addLayout(lists, 1);

    connect(txtName, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(cmbOwner, &QComboBox::currentTextChanged, this, [this] { markModified(); });
    connect(chkCreate, &QCheckBox::clicked, this, [this] { markModified(); });
    connect(chkUsage, &QCheckBox::clicked, this, [this] { markModified(); });
    connect(chkRole, &QListWidget::itemDoubleClicked, this, [this] { qxui::guarded([this] { chkRoleDblClick(); }); });
    connect(chkUser, &QListWidget::itemDoubleClicked, this, [this] { qxui::guarded([this] { chkUserDblClick(); }); });
    // the red text of a line whose grant option is ticked
    auto paintRed = [](TqxCheckListBox *l) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setForeground(l->CheckedR(i) ? QBrush(Qt::red) : QBrush());
    };
    connect(chkRole, &QListWidget::itemChanged, this, [this, paintRed] { paintRed(chkRole); });
    connect(chkUser, &QListWidget::itemChanged, this, [this, paintRed] { paintRed(chkUser); });
}

// The handlers of the edit controls end here. Compiling is enabled only if the object may be
// changed at all, however much was edited.
void TfrmSchema::markModified()
{
    if (FFilling)
        return;
    SetModified(true);
    actCompile->setEnabled(MayChangeObject());
}

void TfrmSchema::fillGrantees()
{
    // read when the window opens and again on every reload, so a role made
    // meanwhile gets its lines
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    const ddl::SchemaGrantees g = ddl::loadSchemaGrantees(session->dbsMain);
    for (auto [list, names] : {std::pair{chkRole, &g.roles}, std::pair{chkUser, &g.users}}) {
        // Clearing drops the ticks as well, so a caller working on an existing schema has to set
        // them again, as LoadDefine does.
        list->clear();
        for (const QString &n : *names) {
            AddNameItem(list, n, ShownName(n) + kCreate);
            AddNameItem(list, n, ShownName(n) + kUsage);
        }
    }
}

void TfrmSchema::FillOwnerList()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return;
    // Refilling the box can change its current text, which would otherwise count as an edit of the
    // owner.
    const TFlagScope filling(FFilling);
    SetNames(cmbOwner, ddl::roleNames(session->dbsMain));   // role names byte for byte
}

void TfrmSchema::Reload(QObject *Sender)
{
    TqxDefineForm::Reload(Sender);
}

// Asks the server anew and leaves FLoaded alone, so the check does not disturb the state that
// changes are compared with.
bool TfrmSchema::FoundOnServer()
{
    TfrmObject *session = OwnerForm();
    return session && ddl::loadSchemaDef(session->dbsMain, ObjectName()).found;
}

bool TfrmSchema::LoadDefine()
{
    TfrmObject *session = OwnerForm();
    if (!session)
        return false;
    const TFlagScope filling(FFilling);
    FillOwnerList();
    // FillOwnerList has just ended a scope of its own on the same flag, so the flag is raised
    // again before the lists are filled and ticked.
    FFilling = true;
    fillGrantees();
    FLoaded = ddl::loadSchemaDef(session->dbsMain, ObjectName());
    if (!FLoaded.found)
        return false;
    SetPickedName(cmbOwner, FLoaded.owner);
    chkCreate->setChecked(false);
    chkUsage->setChecked(false);
    // The grantees are taken back from the lists just filled, one name per pair of lines, so that
    // the table's rows come in the order of the lines they are to tick.
    ddl::SchemaGrantees listed;
    for (auto [list, names] : {std::pair{chkRole, &listed.roles}, std::pair{chkUser, &listed.users}})
        for (int i = 0; i + 1 < list->count(); i += 2)
            *names << granteeOf(list, i);
    const ddl::GrantTable t = ddl::schemaGrantTable(FLoaded, listed);
    const int roleLines = chkRole->count();
    for (int i = 1; i < t.rows.size(); ++i) {
        const int line = (i - 1) * 2;
        TqxCheckListBox *list = line < roleLines ? chkRole : chkUser;
        const int at = line < roleLines ? line : line - roleLines;
        for (int p = 0; p < 2; ++p) {
            const QString cell = t.rows.at(i).current.value(p);
            // A cell is empty, "*" for the privilege or "G" for the privilege with grant option,
            // so "G" ticks both boxes and "*" only the left one.
            list->setCheckedL(at + p, !cell.isEmpty());
            list->setCheckedR(at + p, cell == QLatin1String("G"));
        }
    }
    chkCreate->setChecked(!t.rows.at(0).current.value(0).isEmpty());
    chkUsage->setChecked(!t.rows.at(0).current.value(1).isEmpty());
    return true;
}

// Builds rows whose current cells come from the boxes and whose loaded cells come from the access
// list in FLoaded. The difference between the two is what an alter has to grant or revoke.
ddl::GrantTable TfrmSchema::ControlsGrants() const
{
    ddl::GrantTable t;
    t.objType = ObjectKind::Schema;
    t.privileges = ddl::schemaPrivileges();
    t.owner = FLoaded.owner;
    t.entries = FLoaded.acl.entries;
    ddl::GrantRow pub;
    pub.name = QStringLiteral("public");
    // Public has no box for a grant option, so its cells are "*" or empty and never "G".
    pub.current = {chkCreate->isChecked() ? QStringLiteral("*") : QString(),
                   chkUsage->isChecked() ? QStringLiteral("*") : QString()};
    pub.loaded = {chkCreate->IsChanged() != chkCreate->isChecked() ? QStringLiteral("*") : QString(),
                  chkUsage->IsChanged() != chkUsage->isChecked() ? QStringLiteral("*") : QString()};
    t.rows << pub;
    for (const TqxCheckListBox *list : {chkRole, chkUser}) {
        for (int i = 0; i + 1 < list->count(); i += 2) {
            ddl::GrantRow r;
            r.name = granteeOf(list, i);
            r.imageIndex = list == chkRole ? ObjectKind::Role : ObjectKind::User;
            r.current = {cellOf(list, i), cellOf(list, i + 1)};
            r.loaded = r.current;
            t.rows << r;
        }
    }
    // the loaded cells from the access list as read
    ddl::GrantTable loaded = t;
    // The copy keeps the names and order of the rows but starts from blank cells, so nothing
    // ticked in the window can pass for a privilege that was read.
    for (ddl::GrantRow &r : loaded.rows)
        r.current = r.loaded = QStringList{QString(), QString()};
    ddl::applyAcl(loaded, FLoaded.acl);
    // The copy has the same rows in the same order, so the index pairs them. This replaces the
    // loaded cells set above in each row, public's included.
    for (int i = 0; i < t.rows.size(); ++i)
        t.rows[i].loaded = loaded.rows.at(i).loaded;
    return t;
}

// Makes the present contents the baseline for later change checks. Deleting is offered only for a
// schema that exists and may be changed.
void TfrmSchema::SaveControls()
{
    cmbOwner->Save();
    chkCreate->Save();
    chkUsage->Save();
    chkRole->Save();
    chkUser->Save();
    actDelete->setEnabled(!IsNew() && MayChangeObject());
}

void TfrmSchema::CheckEntries()
{
    if (txtName->IsNull()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterName), MB_ICONWARNING);
        txtName->setFocus();
        qxui::Abort();
    }
    // The owner is asked for only while the definition page is in front; on the source page the
    // typed text decides. The name is required on either page.
    if (pagObject->currentWidget() == tabDefine && cmbOwner->IsNull()) {
        ShowMsg(QStringLiteral("オーナーを入力して下さい。"), MB_ICONWARNING);
        cmbOwner->setFocus();
        qxui::Abort();
    }
    // a name typed that names nothing (an unclosed quote ...) is said as
    // such rather than read as no name
    if (pagObject->currentWidget() == tabDefine && RefuseNoName(cmbOwner, QString()))
        qxui::Abort();
}

// Chooses between the whole create text and an alter. An existing schema edited on its definition
// page is the case that gets the alter.
bool TfrmSchema::IsRecreate()
{
    return IsNew() || SourceMode == smText || pagObject->currentWidget() == tabSource;
}

void TfrmSchema::GetSourceCreate(QStringList &S)
{
    S << ddl::schemaCreateSQL(ObjectName(), PickedName(cmbOwner), ControlsGrants(), qxNameCase());
}

void TfrmSchema::GetSourceAlter(QStringList &S)
{
    // The owner as read and the owner as picked are both passed, and the grant table carries
    // loaded and current cells, so the statement text can be limited to what differs.
    S << ddl::schemaAlterSQL(ObjectName(), FLoaded.owner, PickedName(cmbOwner), ControlsGrants(), qxNameCase());
}

void TfrmSchema::GetSourceDrop(QStringList &S)
{
    // A schema is not dropped to be changed: its objects would go with it
    // (or, without CASCADE, the drop fails). The source page's text runs
    // as typed.
    Q_UNUSED(S);
}

QString TfrmSchema::DeleteSQL(bool Cascade) const
{
    return StatementText(ddl::schemaDropSQL(ObjectName(), Cascade, qxNameCase()));
}

// Both lines of a role keep the same name, so a double click on either opens the same editor. The
// row is -1 when no line is current.
void TfrmSchema::chkRoleDblClick()
{
    if (TfrmObject *s = OwnerForm(); s && chkRole->currentRow() >= 0)
        s->OpenObject(ObjectKind::Role, QString(), granteeOf(chkRole, chkRole->currentRow()), qxOption.OpenMode, false, 0, 0,
                      QString());
}

void TfrmSchema::chkUserDblClick()
{
    if (TfrmObject *s = OwnerForm(); s && chkUser->currentRow() >= 0)
        s->OpenObject(ObjectKind::User, QString(), granteeOf(chkUser, chkUser->currentRow()), qxOption.OpenMode, false, 0, 0,
                      QString());
}
