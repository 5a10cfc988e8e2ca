#pragma once
// Quoting and text rules inside the DDL writers: names in the case the
// writers are given (namecase.h), literals, type and file-name texts as the
// SQL text library writes them. For the writers' own files only.

#include "ddl/namecase.h"
#include "sqltext/sqlquote.h"
#include "sqltext/texthelp.h"

#include <QString>

namespace ddl {

inline QString QuoteCatalogIdent(const QString &name)
{
    return sqltext::quoteCatalogIdent(name, nameCase());
}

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

} // namespace ddl
