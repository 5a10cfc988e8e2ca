#pragma once
// Shared by the files of the log-on dialog.

#include <QString>
#include <QTreeWidgetItem>

namespace logon_internal {

// Per profile item: the password (kept in memory, never in a column) and the
// profile's key name.
constexpr int PasswordRole = Qt::UserRole + 1;
constexpr int KeyNameRole = Qt::UserRole + 2;

enum Column { ColUser, ColHost, ColDatabase, ColSchema, ColPort };

// Without leading and trailing blanks and control characters.
inline QString trimField(const QString &s)
{
    int b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

inline QString itemPassword(const QTreeWidgetItem *item)
{
    return item->data(0, PasswordRole).toString();
}

inline QString itemKeyName(const QTreeWidgetItem *item)
{
    return item->data(0, KeyNameRole).toString();
}

} // namespace logon_internal
