#include "datatools_register.h"

#include "backup/fexp.h"
#include "backup/fimp.h"
#include "loader/floader.h"
#include "roles/fuserlist.h"

void RegisterDataToolWindows()
{
    TfrmExp::Register();
    TfrmImp::Register();
    TfrmLoader::Register();
    // the schema page of the user list hands its selection to the backup
    TfrmUserList::SetBackupHandler([](TfrmObject *Session, const QStringList &Schemas) {
        TfrmExp::OpenForSchemas(Session, Schemas);
    });
}
