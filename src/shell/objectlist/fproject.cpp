
/*
 * Lets the user tick which schemas of a database are to be displayed and keeps that choice in the
 * registry, one value per database. The static ShowWindow fills the list with unticked rows, ticks
 * the stored ones, runs the dialog modally and writes the ticks back only after OK. Loading and
 * saving build the key through the same function, so both meet at the same place, and
 * LoadConfiguredSchemas can also be called without a dialog.
 */
#include "shell/objectlist/fproject.h"

#include "shell/objectlist/fobject_list.h"
#include "platform/pg/pgconnection.h"
#include "core/ui/qxbuttonrow.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace objlist {

QString ObjectTreeKey(const QString &database)
{
    return qxRegistryKey + QStringLiteral("\\OBJECTTREE\\") + database;
}

QStringList LoadConfiguredSchemas(const QString &database)
{
    TqxRegistry reg;
    QStringList result;
    if (!reg.OpenKeyReadOnly(ObjectTreeKey(database)))
        return result;
    const QString text = reg.GetString(QStringLiteral("Schema"), QString());
    reg.CloseKey();
    QString t = text;
    // Saving ends each name with CR LF. Reducing that to LF first keeps a stray CR off the names,
    // which would otherwise match no row.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : t.split(QLatin1Char('\n')))
        if (!line.isEmpty())
            result << line;
    return result;
}

} // namespace objlist

TfrmProject::TfrmProject(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProject"));
    setWindowTitle(QStringLiteral("表示スキーマ設定"));
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
                   & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("表示するスキーマ"), this);
    layout->addWidget(label);
    chkUserList = new QListWidget(this);
    chkUserList->setObjectName(QStringLiteral("chkUserList"));
    // the items keep the schema names as read; they show them whole
    ShowNamesWhole(chkUserList);
    layout->addWidget(chkUserList);
    layout->addLayout(NewOkCancelRow(this, btnOk, btnCancel));
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

bool TfrmProject::ShowWindow(TObjectListPart *AOwner, const QString &ProjectName)
{
    Q_UNUSED(ProjectName);
    QStringList schemas;
    AOwner->ListSchemaInfo(schemas);
    return ShowWindow(AOwner->FWindow, AOwner->ListConnection()->param(QStringLiteral("Database")), schemas);
}

bool TfrmProject::ShowWindow(QWidget *parent, const QString &database, const QStringList &schemas)
{
    TfrmProject dlg(parent);
    for (const QString &s : schemas) {
        auto *item = new QListWidgetItem(s, dlg.chkUserList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The rows must exist by now, since loading only ticks rows already in the list and adds none.
    dlg.LoadDisplaySchemas(database);
    if (qxui::Dialogs::exec(&dlg) != QDialog::Accepted)
        return false;
    dlg.SaveDisplaySchemas(database);
    return true;
}

void TfrmProject::LoadDisplaySchemas(const QString &database)
{
    // Names are compared exactly, including case. A stored name without a matching row ticks
    // nothing.
    for (const QString &line : objlist::LoadConfiguredSchemas(database))
        for (int i = 0; i < chkUserList->count(); ++i)
            if (chkUserList->item(i)->text() == line)
                chkUserList->item(i)->setCheckState(Qt::Checked);
}

void TfrmProject::SaveDisplaySchemas(const QString &database)
{
    QString text;
    // Ticked rows "public" and "sales" give "public\r\nsales\r\n". The empty piece after the last
    // line break is dropped again on loading.
    for (int i = 0; i < chkUserList->count(); ++i)
        if (chkUserList->item(i)->checkState() == Qt::Checked)
            text += chkUserList->item(i)->text() + QStringLiteral("\r\n");
    TqxRegistry reg;
    if (!reg.OpenKey(objlist::ObjectTreeKey(database), true))
        return;
    reg.WriteString(QStringLiteral("Schema"), text);
    reg.CloseKey();
}

void TfrmProject::btnOkClick()
{
    // One ticked row is enough to accept. With none the dialog stays open after the warning, so OK
    // does not store an empty list.
    for (int i = 0; i < chkUserList->count(); ++i)
        if (chkUserList->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    ShowMsg(QStringLiteral("所属するスキーマを最低一つは選択して下さい。"), MB_ICONWARNING);
    chkUserList->setFocus();
}

void TfrmProject::btnCancelClick()
{
    reject();
}

