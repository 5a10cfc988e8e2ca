#include "shell/main/qxlayerhooks.h"

#include "ddl/namecase.h"
#include "core/options/qxsub_option.h"
#include "platform/ui/qxwaithooks.h"

namespace qxshell {

void installLayerHooks()
{
    qxui::installWaitHooks();
    ddl::setNameCaseSource([] {
        return qxOption.UseLowerName ? sqltext::NameCase::Quoted : sqltext::NameCase::Lower;
    });
}

} // namespace qxshell
