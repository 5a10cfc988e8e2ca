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

const ddl::KindClauseSource &ObjectKindClauses()
{
    static const ddl::KindClauseSource source = [](ObjectKind::Code code, QString &from, QString &where) {
        GetObjectSQLClause(code, from, where);
    };
    return source;
}

} // namespace objlist
