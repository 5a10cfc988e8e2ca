#pragma once
// The statement a script file of the program begins with.

#include <QString>

namespace ddl {

// Lets the script make functions whose bodies name objects it makes later
// (or that are made by another file): the server does not check the bodies
// while the script runs. Without the ";" and line end.
QString scriptFileHeadSQL();

} // namespace ddl
