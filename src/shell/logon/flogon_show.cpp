// The log-on: the dialog, then the session window for what was entered.
#include "shell/logon/flogon.h"
#include "shell/logon/flogon_internal.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"

#include <QLineEdit>

#include <memory>

namespace {

// Functions, not constants: the main key is a global of another file.
QString databaseKey()
{
    return qxRegistryKey + QStringLiteral("\\DATABASE");
}
QString logonSizeKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\LOGON");
}

// Leading and trailing blanks and control characters.
QString trimmed(const QString &s)
{
    return logon_internal::trimField(s);
}

} // namespace

// Fills the dialog, runs it unless AutoPass is set, and tries to build the session window from its
// fields. True means that the session window was constructed; false means that the user cancelled
// or the attempt ended in EAbort. Any other exception is shown, and the function calls itself with
// AutoPass off, so a failed automatic log-on turns into an interactive one.
bool TfrmLogon::ShowWindow(const QString &Host, const QString &Port, const QString &DBName,
                           const QString &Schema, const QString &UserID,
                           const QString &Password, bool AutoPass)
{
    // Declared outside the block because they must outlive the dialog, which is destroyed at the
    // end of the block, before the next one is made.
    QString host, port, database, schema, user, password;
    {
        std::unique_ptr<TfrmLogon> dlg(new TfrmLogon(SessionHostWindow()));
        // The user name decides the source: when it is empty the other arguments are ignored and
        // the last log-on is read from the settings, which supply no password here.
        if (!UserID.isEmpty()) {
            dlg->txtUserID->setText(trimmed(UserID));
            dlg->txtDatabase->setText(trimmed(DBName));
            dlg->txtSchema->setText(trimmed(Schema));
            dlg->txtPassword->setText(trimmed(Password));
            dlg->txtHost->setText(trimmed(Host));
            dlg->txtPort->setText(trimmed(Port));
        } else if (qxRegistry->OpenKey(databaseKey(), false)) {
            dlg->txtUserID->setText(qxRegistry->GetString(QStringLiteral("UserID"), QString()));
            dlg->txtDatabase->setText(qxRegistry->GetString(QStringLiteral("Database"), QString()));
            dlg->txtHost->setText(qxRegistry->GetString(QStringLiteral("Host"), QString()));
            dlg->txtPort->setText(qxRegistry->GetString(QStringLiteral("Port"), QString()));
            dlg->txtSchema->setText(qxRegistry->GetString(QStringLiteral("Schema"), QString()));
            qxRegistry->CloseKey();
        }

        dlg->LoadProfileList();
        if (qxRegistry->OpenKey(logonSizeKey(), true)) {
            dlg->resize(qxRegistry->GetInteger(QStringLiteral("Width"), dlg->width()),
                        qxRegistry->GetInteger(QStringLiteral("Height"), dlg->height()));
            qxRegistry->CloseKey();
        }
        dlg->txtDatabase->deselect();

        // With AutoPass the dialog is never run, but its fields still carry the values read below.
        // Cancelling leaves before the size is written.
        if (!AutoPass && qxui::Dialogs::exec(dlg.get()) != QDialog::Accepted)
            return false;

        // Written before the log-on is tried, so a dialog reopened after a failure comes up in the
        // size the user left.
        if (qxRegistry->OpenKey(logonSizeKey(), true)) {
            qxRegistry->WriteInteger(QStringLiteral("Width"), dlg->width());
            qxRegistry->WriteInteger(QStringLiteral("Height"), dlg->height());
            qxRegistry->CloseKey();
        }

        host = dlg->txtHost->text();
        port = dlg->txtPort->text();
        database = dlg->txtDatabase->text();
        schema = dlg->txtSchema->text();
        user = dlg->txtUserID->text();
        password = dlg->txtPassword->text();
        try {
            new TfrmObject(SessionHostWindow(), host, port, database, schema, user, password);
            // Comes after the constructor, so values that failed to log on are not saved as the
            // last log-on or as a profile.
            dlg->SaveProfileList(true);
            return true;
        } catch (const qxui::EAbort &) {
            // An abort ends the log-on quietly, with no message and no second dialog.
            return false;
        } catch (...) {
            qxui::showException(std::current_exception());
        }
    }
    // The dialog is gone; open a new one with what was entered.
    return ShowWindow(host, port, database, schema, user, password, false);
}
