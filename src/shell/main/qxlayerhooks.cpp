/*
 * Passes the start-up call on to qxui, which installs the hooks.
 */
#include "shell/main/qxlayerhooks.h"

#include "platform/ui/qxwaithooks.h"

namespace qxshell {

void installLayerHooks()
{
    qxui::installWaitHooks();
}

} // namespace qxshell
