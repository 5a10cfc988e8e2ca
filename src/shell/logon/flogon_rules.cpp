/*
 * Orders the saved profiles, picks a key name for a new one, tells whether two profiles are the
 * same and names their password entries. The functions work on their arguments alone, so the
 * caller reads the subkeys beforehand and writes the results itself. PasswordKey lower-cases
 * server and port to agree with SameProfile, which ignores their case.
 */
#include "shell/logon/flogon_rules.h"

namespace logon {

QStringList ReconcileProfileOrder(const QStringList &sortLines, const QStringList &subkeys)
{
    // Key names compare without case, as the store's keys do.
    auto find = [](const QStringList &list, const QString &name) {
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    QStringList order = sortLines;
    QStringList rest = subkeys;
    // Going backwards keeps the indexes still to be visited valid after removeAt. A match uses up
    // its subkey, so the last of a repeated name stays: lines DB001, DB000, DB001 with subkeys
    // DB000, DB001, DB002 give DB000, DB001, DB002.
    for (int i = order.size() - 1; i >= 0; --i) {
        const int at = find(rest, order.at(i));
        if (at < 0)
            order.removeAt(i);
        else
            rest.removeAt(at);
    }
    return order + rest;
}

QString LowestFreeProfileKey(const QStringList &subkeys)
{
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("DB%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!subkeys.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

bool SameProfile(const QString &user1, const QString &database1, const QString &schema1,
                 const QString &host1, const QString &port1,
                 const QString &user2, const QString &database2, const QString &schema2,
                 const QString &host2, const QString &port2)
{
    return user1 == user2 && database1 == database2 && schema1 == schema2
           && host1.compare(host2, Qt::CaseInsensitive) == 0
           && port1.compare(port2, Qt::CaseInsensitive) == 0;
}

QString PasswordKey(const QString &keyName, const QString &user, const QString &host,
                    const QString &port, const QString &database, const QString &schema)
{
    // One arg call fills all the places in a single pass, so a "%1" inside a user name is not
    // replaced in turn.
    return QStringLiteral("%1:%2@%3:%4/%5/%6")
        .arg(keyName, user, host.toLower(), port.toLower(), database, schema);
}

bool PortInRange(const QString &port)
{
    bool isNumber = false;
    const int n = port.trimmed().toInt(&isNumber);
    return isNumber && n >= 1 && n <= 65535;
}

} // namespace logon

