/*
 * Turns the server's checking of function bodies off, as bare text.
 */
#include "ddl/scripthead.h"

namespace ddl {

QString scriptFileHeadSQL()
{
    return QStringLiteral("SET check_function_bodies = false");
}

} // namespace ddl
