#pragma once
// The rules of the saved connection profiles, apart from where they are kept.

#include <QString>
#include <QStringList>

namespace logon {

// Profile order: the "Sort" lines, walked from the last to the first, lose
// the names that are no longer subkeys; subkeys that "Sort" does not name
// follow in the order given.
QStringList ReconcileProfileOrder(const QStringList &sortLines, const QStringList &subkeys);

// "DB" + the lowest number (three digits) that is not among the subkeys.
QString LowestFreeProfileKey(const QStringList &subkeys);

// Same profile: user, database and schema equal with case, server and port
// equal without case.
bool SameProfile(const QString &user1, const QString &database1, const QString &schema1,
                 const QString &host1, const QString &port1,
                 const QString &user2, const QString &database2, const QString &schema2,
                 const QString &host2, const QString &port2);

// The keyring entry of a profile's password. It names the profile and what
// the password belongs to, so an entry left behind by a deleted profile
// never fills in the password of another one that reuses the key name.
QString PasswordKey(const QString &keyName, const QString &user, const QString &host,
                    const QString &port, const QString &database, const QString &schema);

// A port the dialog accepts: a number from 1 to 65535.
bool PortInRange(const QString &port);

} // namespace logon
