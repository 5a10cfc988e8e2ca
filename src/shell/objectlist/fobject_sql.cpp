/*
 * Fixes the order of the kind names, which BuildObjectTree matches by position with its show
 * flags; reorder one and the other must follow.
 */
#include "shell/objectlist/fobject_sql.h"

#include "core/qxsub.h"

namespace objlist {

const QStringList &ObjectKindNames()
{
    static const QStringList names = {
        QStringLiteral("TABLE"),   QStringLiteral("INDEX"),    QStringLiteral("VIEW"),
        QStringLiteral("FUNCTION"), QStringLiteral("TYPE"),    QStringLiteral("TRIGGER"),
        QStringLiteral("SEQUENCE"), QStringLiteral("CONSTRAINT"), QStringLiteral("RULE"),
    };
    return names;
}

} // namespace objlist
