#include "app/wiring/featurewiring.h"

#include "backup/fexp.h"
#include "roles/fuserlist.h"

void WireFeatureCommands()
{
    TfrmUserList::SetBackupHandler([](TfrmObject *Session, const QStringList &Schemas) {
        TfrmExp::OpenForSchemas(Session, Schemas);
    });
}
