#include "datatools_register.h"

#include "backup/fexp.h"
#include "backup/fimp.h"
#include "loader/floader.h"

void RegisterDataToolWindows()
{
    TfrmExp::Register();
    TfrmImp::Register();
    TfrmLoader::Register();
}
