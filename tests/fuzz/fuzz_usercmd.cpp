// User-command variables: the input is a statement, then (after NUL
// characters) the object name, the schema, the kind and further values.
// A statement that takes the values must read as the statement's own
// statements: as many of them as the statement has with the values left
// empty-quoted; whatever cannot be placed is refused with qxui::Error.
#include "fuzz_common.h"

#include "platform/ui/qxexcept.h"
#include "shell/usercmd/usercmd.h"
#include "sqltext/sqllex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList p = fuzz::parts(fuzz::text(data, size));
    if (p.size() < 2)
        return 0;
    const QString sql = p.at(0);
    const QString caption = p.at(1);
    const QStringList subItems = p.mid(2);
    for (const int scs : {-1, 0, 1}) {
        const std::optional<bool> setting = scs < 0 ? std::nullopt : std::optional<bool>(scs == 1);
        try {
            usercmd::SubstituteVariables(sql, caption, subItems, {0, 3}, setting, {4});
        } catch (const qxui::Error &) {
        }
    }
    return 0;
}
