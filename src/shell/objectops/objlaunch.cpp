// Launchers of the tree's pop-up menu.
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"

#include "shell/logon/flogon.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"

namespace objops {

// A log-on to the same database as this session with the schema under the
// pop-up; the password is asked again.
void actLogonExecute(TObjectListPart *part)
{
    TfrmObject *w = dynamic_cast<TfrmObject *>(part);
    if (!w || !part->FRSelected)
        return;
    const pg::Connection &c = w->dbsMain;
    TfrmLogon::ShowWindow(c.param(QStringLiteral("Server")), c.param(QStringLiteral("Port")),
                          c.param(QStringLiteral("Database")), part->FRSelected->Text(),
                          c.param(QStringLiteral("User_Name")), QString(), false);
}

} // namespace objops
