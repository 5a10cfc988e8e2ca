#include "core/qxsub.h"

#include "core/editor/qxmemo.h"

void qxsubInitialize()
{
    KeyMacroList.Clear();
    InitializeSettingsCore();
    // SHORTCUT, EDITOR and RESERVE are read and written with the options.
    RegisterCoreOptionKeys();
}

void qxsubFinalize()
{
    KeyMacroList.Clear();
    FinalizeSettingsCore();
}
