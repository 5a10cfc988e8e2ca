#pragma once
// The file names of one script output are its own: names made from
// different object names can come out the same ("a/b" and "ab" both give
// "ab.SQL", "T" and "t" are one file where the file system ignores case),
// and one object's script must not overwrite another's.

#include <QSet>
#include <QString>

namespace objops {

// `path` itself, or, when the output already wrote to it (`used`, compared
// without letter case), the same name with "_2", "_3", ... before its
// extension; the path returned is added to `used`.
QString UnusedPath(QSet<QString> &used, const QString &path);

} // namespace objops
