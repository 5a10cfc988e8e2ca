/*
 * Installs the wait hooks and a name-case source that reads qxOption anew on every call.
 */
#include "qxlayerhooks.h"

#include "namecase.h"
#include "qxsub_option.h"
#include "qxwaithooks.h"

namespace qxshell {

void installLayerHooks()
{
    qxui::installWaitHooks();
    ddl::setNameCaseSource([] {
        return qxOption.UseLowerName ? sqltext::NameCase::Quoted : sqltext::NameCase::Lower;
    });
}

} // namespace qxshell
