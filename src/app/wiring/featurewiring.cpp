#include "app/wiring/featurewiring.h"

#include "datatools/backup/fexp.h"
#include "admin/roles/fuserlist.h"

void WireFeatureCommands()
{
    TfrmUserList::SetBackupHandler([](TfrmObject *Session, const QStringList &Schemas) {
        TfrmExp::OpenForSchemas(Session, Schemas);
    });
}
