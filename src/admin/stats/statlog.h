#pragma once
// The history files of the database statistics: one file per save, in the
// shared data folder's "stat" folder, named "DBSTAT" + the database name
// cleaned for a file name + the time stamp "yyyymmddHHnn" + an optional
// two-digit number + ".log"; one line per item, "name TAB value", in the
// encoding the Encoding option chooses.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace statlog {

using Item = QPair<QString, QString>;   // item name, value

// The folder, ending in "/".
QString Folder();
// The history files of the database in Folder, names only, oldest first.
// Only files of exactly that database: another database whose cleaned name
// begins with this one's is not taken for it.
QStringList Files(const QString &Folder, const QString &DBName);
// The "yy/mm/dd hh:nn" of a history file name of the database.
QString FileNameToDate(const QString &FileName, const QString &DBName);
// Writes the items into a new history file of the database stamped with
// Now (a number added when a file of that minute exists); returns its path.
// Creates the folder when missing.
QString Save(const QString &Folder, const QString &DBName, const QList<Item> &Items, const QDateTime &Now);
// The items of a history file; throws qxtext::FileError when it cannot be
// read, is no regular file (a FIFO, a device) or is larger than a history
// file can be (1 MiB).
QList<Item> Read(const QString &Path);
// The difference pass: each column (of whole numbers, anything else
// counting as 0) becomes itself minus the next one; the last column stays.
// Columns[c][row].
void Increment(QList<QStringList> &Columns);

} // namespace statlog
