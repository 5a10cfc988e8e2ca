/*
 * Keeps one process-wide hook in a function-local static, empty until a caller sets it.
 */
#include "editors/define/datagenhook.h"

namespace {
TDataGenerateHook &hookRef()
{
    static TDataGenerateHook hook;
    return hook;
}
} // namespace

void SetDataGenerateHook(TDataGenerateHook hook) { hookRef() = std::move(hook); }
const TDataGenerateHook &DataGenerateHook() { return hookRef(); }
