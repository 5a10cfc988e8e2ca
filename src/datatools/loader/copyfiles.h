#pragma once
// What the loader window makes of its fields besides the statements (those
// are written in ddl/datatools.h): the folder and file names of an unload,
// and the check of a one-character option.

#include <QString>

namespace loader {

// The folder completed with its separator at the end, and below 9.1 with
// "/" for "\".
QString CompleteFolder(const QString &folder, bool linuxServer, int dbVer);
// The unload file of a table: the folder, then schema "." table ".dat" made
// safe as a file name (it stays in the folder).
QString UnloadFileName(const QString &folder, const QString &schema, const QString &table);

// Whether `s` is one character that is one byte in the client's 8-bit
// encoding (a delimiter, quote or escape must be).
bool IsSingleByte(const QString &s);

} // namespace loader
