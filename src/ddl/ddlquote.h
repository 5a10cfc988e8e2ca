#pragma once
// Text rules inside the DDL writers: literals, type and file-name texts as
// the SQL text library writes them (names are quoted with
// sqltext::quoteCatalogIdent in the case each writer is given). For the
// writers' own files only.

#include "sqltext/sqlquote.h"
#include "sqltext/texthelp.h"

#include <QString>

namespace ddl {

inline QString QuoteLiteral(const QString &s)
{
    return sqltext::quoteLiteral(s);
}

inline QString GetIntervalTypeText(const QString &typeName, int typMod)
{
    return sqltext::intervalTypeText(typeName, typMod);
}

inline QString GetTypeModText(const QString &typeName, int typMod)
{
    return sqltext::typeModText(typeName, typMod);
}

inline int GetDisplayWidth(const QString &s)
{
    return sqltext::displayWidth(s);
}

inline QString RemoveFileNameChars(const QString &fileName)
{
    return sqltext::removeFileNameChars(fileName);
}

// DROP <what> [IF EXISTS] <name> [CASCADE], the shape every kind's own drop
// writer shares; `name` as the statement names it.
inline QString dropStatement(const char *what, const QString &name, bool cascade, bool ifExists)
{
    return QStringLiteral("DROP ") + QLatin1String(what) + QLatin1Char(' ')
        + (ifExists ? QStringLiteral("IF EXISTS ") : QString()) + name
        + (cascade ? QStringLiteral(" CASCADE") : QString());
}

} // namespace ddl
