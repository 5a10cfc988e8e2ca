// Launchers of the tree's pop-up menu.
#include "objectops.h"
#include "objectops_p.h"

#include "flogon.h"
#include "fobject.h"
#include "qxcomctrls.h"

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
