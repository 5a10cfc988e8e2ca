// The saved profiles in the settings store and the keyring.
#include "shell/logon/flogon.h"
#include "shell/logon/flogon_internal.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/options/qxkeyring.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "platform/text/qxtextfile.h"

#include <QLineEdit>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace logon_internal;

namespace {

// Functions, not constants: the main key is a global of another file.
QString databaseKey()
{
    return qxRegistryKey + QStringLiteral("\\DATABASE");
}

// Reads the key name and the columns from the item, so they must all be set before this is called,
// and the item must still exist.
QString passwordKeyOf(const QTreeWidgetItem *item)
{
    return logon::PasswordKey(itemKeyName(item), item->text(ColUser), item->text(ColHost),
                              item->text(ColPort), item->text(ColDatabase), item->text(ColSchema));
}

// Stores a profile's password in the keyring (an empty one removes the
// entry); true when it is there. A failure has been told to the user.
bool storePassword(const QString &key, const QString &password)
{
    return qxkeyring::SavePassword(key, password);
}

} // namespace

// Removes the selected profile from the settings, the keyring and the list. The item goes last
// because both the key path and the keyring entry are worked out from it. The "Sort" value is not
// touched here: SaveProfileList rewrites it from the list, and until then ReconcileProfileOrder
// drops the stale name on loading.
void TfrmLogon::actDelExecute()
{
    QTreeWidgetItem *item = lstUserID->currentItem();
    // A tree can have a current item that is not selected; that one must not be deleted.
    if (!item || !item->isSelected())
        return;
    qxRegistry->DeleteKey(databaseKey() + QLatin1Char('\\') + itemKeyName(item));
    qxkeyring::keyring().remove(passwordKeyOf(item));
    delete item;
    actUpDownDelUpdate();
}

// Rebuilds the list from the settings in the reconciled order and gives each item its password,
// either from the keyring or from an old settings value that is moved there on the way.
void TfrmLogon::LoadProfileList()
{
    // Deleting acts on the stored profiles, so it is wired up with them.
    connect(actDel, &QAction::triggered, this, &TfrmLogon::actDelExecute, Qt::UniqueConnection);
    GetClientPath();

    QStringList subkeys;
    QStringList sortLines;
    if (qxRegistry->OpenKey(databaseKey(), false)) {
        subkeys = qxRegistry->GetKeyNames();
        // Without a "Sort" value the subkeys themselves are the order. The pattern tries "\r\n"
        // first so that the pair counts as one line break.
        sortLines = qxRegistry->GetString(QStringLiteral("Sort"), subkeys.join(QStringLiteral("\r\n")))
                        .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        qxRegistry->CloseKey();
    }
    const QStringList order = logon::ReconcileProfileOrder(sortLines, subkeys);

    lstUserID->clear();
    for (const QString &name : order) {
        const QString path = databaseKey() + QLatin1Char('\\') + name;
        // A profile whose key does not open is left out of the list, and so out of the next
        // "Sort"; once it opens again, it follows the sorted ones.
        if (!qxRegistry->OpenKey(path, false))
            continue;
        auto *item = new QTreeWidgetItem;
        item->setText(ColUser, qxRegistry->GetString(QStringLiteral("UserID"), QString()));
        item->setText(ColHost, qxRegistry->GetString(QStringLiteral("Host"), QString()));
        item->setText(ColDatabase, qxRegistry->GetString(QStringLiteral("DataBase"), QString()));
        item->setText(ColSchema, qxRegistry->GetString(QStringLiteral("Schema"), QString()));
        item->setText(ColPort, qxRegistry->GetString(QStringLiteral("Port"), QString()));
        item->setData(0, KeyNameRole, name);
        const QString scrambled = qxRegistry->GetString(QStringLiteral("Password"), QString());
        // Closed before the password is dealt with, because the migration below opens the same
        // path again.
        qxRegistry->CloseKey();

        QString password;
        if (!scrambled.isEmpty()) {
            // A password saved the old way: move it into the keyring and drop
            // it from the settings once it is safely there.
            password = qxtext::decode(UnscramblePassword(scrambled), qxtext::Encoding::Ansi);
            // The old value is deleted only after the keyring has taken the password. If storing
            // fails it stays in the settings and the move is tried again on the next load; the
            // item gets the decoded password either way.
            if (storePassword(passwordKeyOf(item), password) && qxRegistry->OpenKey(path, false)) {
                qxRegistry->DeleteValue(QStringLiteral("Password"));
                qxRegistry->CloseKey();
            }
        } else {
            qxkeyring::keyring().read(passwordKeyOf(item), &password);
        }
        item->setData(0, PasswordRole, password);
        lstUserID->addTopLevelItem(item);
        fillPasswordFrom(item);
    }
    actUpDownDelUpdate();
}

// Saves the list order, with SaveLastLogon also the fields as the last log-on, and then, if the
// save box is ticked, the entered profile. A profile already listed gets its new password; an
// unknown one is added only when SaveLastLogon is set.
void TfrmLogon::SaveProfileList(bool SaveLastLogon)
{
    QStringList names;
    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i)
        names << itemKeyName(lstUserID->topLevelItem(i));

    QStringList subkeys;
    if (qxRegistry->OpenKey(databaseKey(), true)) {
        if (SaveLastLogon) {
            qxRegistry->WriteString(QStringLiteral("UserID"), txtUserID->text());
            qxRegistry->WriteString(QStringLiteral("Database"), txtDatabase->text());
            qxRegistry->WriteString(QStringLiteral("Host"), txtHost->text());
            qxRegistry->WriteString(QStringLiteral("Port"), txtPort->text());
            qxRegistry->WriteString(QStringLiteral("Schema"), txtSchema->text());
        }
        qxRegistry->WriteString(QStringLiteral("Sort"), names.join(QStringLiteral("\r\n")));
        // Taken from the settings and not from the list, so that a profile which could not be
        // listed still keeps its key name from being given out again.
        subkeys = qxRegistry->GetKeyNames();
        qxRegistry->CloseKey();
    }
    // Without the tick the order and the last log-on are already written, but no profile or
    // password is.
    if (!chkSave->isChecked())
        return;

    for (int i = 0; i < lstUserID->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lstUserID->topLevelItem(i);
        // Server "SRV1" matches a listed "srv1", while user "App" does not match "app" and counts
        // as another profile.
        if (!logon::SameProfile(item->text(ColUser), item->text(ColDatabase), item->text(ColSchema),
                                item->text(ColHost), item->text(ColPort), txtUserID->text(),
                                txtDatabase->text(), txtSchema->text(), txtHost->text(),
                                txtPort->text()))
            continue;
        // A known profile: only its password changes.
        if (qxRegistry->OpenKey(databaseKey() + QLatin1Char('\\') + itemKeyName(item), true))
            qxRegistry->CloseKey();
        // The entry name comes from the listed item; a server typed in other case still leads to
        // the same entry, as PasswordKey lower-cases it. The item keeps its old password if
        // storing fails.
        if (storePassword(passwordKeyOf(item), txtPassword->text()))
            item->setData(0, PasswordRole, txtPassword->text());
        return;
    }

    if (!SaveLastLogon)
        return;
    // With DB000 and DB002 present the new profile becomes DB001. That name is not in the "Sort"
    // written above, so the next load puts it after the sorted ones.
    const QString name = logon::LowestFreeProfileKey(subkeys);
    if (!qxRegistry->OpenKey(databaseKey() + QLatin1Char('\\') + name, true))
        return;
    qxRegistry->WriteString(QStringLiteral("UserID"), txtUserID->text());
    qxRegistry->WriteString(QStringLiteral("Database"), txtDatabase->text());
    qxRegistry->WriteString(QStringLiteral("Host"), txtHost->text());
    qxRegistry->WriteString(QStringLiteral("Port"), txtPort->text());
    qxRegistry->WriteString(QStringLiteral("Schema"), txtSchema->text());
    qxRegistry->CloseKey();
    // There is no list item for the new profile, so the entry name is built from the fields just
    // written. They are the same parts passwordKeyOf reads from the item on the next load, which
    // is how the password is found again.
    storePassword(logon::PasswordKey(name, txtUserID->text(), txtHost->text(), txtPort->text(),
                                     txtDatabase->text(), txtSchema->text()),
                  txtPassword->text());
}

