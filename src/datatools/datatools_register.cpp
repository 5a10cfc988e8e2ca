/*
 * Runs the static Register of the export, import and loader windows in turn.
 */
#include "datatools/datatools_register.h"

#include "datatools/backup/fexp.h"
#include "datatools/backup/fimp.h"
#include "datatools/loader/floader.h"

void RegisterDataToolWindows()
{
    TfrmExp::Register();
    TfrmImp::Register();
    TfrmLoader::Register();
}
