#pragma once
// An in-memory keyring for tests: installed for the lifetime of the object,
// it answers like the system keyring would, as if there were none, or (with
// refuseChanges) like a keyring that is there but refuses to store.

#include "core/options/qxkeyring.h"

#include <QMap>

namespace qxtest {

class MemoryKeyring : public qxkeyring::Keyring
{
public:
    explicit MemoryKeyring(bool available = true) : m_available(available)
    {
        qxkeyring::setKeyring(this);
    }
    ~MemoryKeyring() override { qxkeyring::setKeyring(nullptr); }

    qxkeyring::Status read(const QString &key, QString *secret) override
    {
        if (!m_available)
            return qxkeyring::Status::Unavailable;
        if (!secrets.contains(key))
            return qxkeyring::Status::NotFound;
        *secret = secrets.value(key);
        return qxkeyring::Status::Ok;
    }
    qxkeyring::Status write(const QString &key, const QString &secret) override
    {
        if (!m_available)
            return qxkeyring::Status::Unavailable;
        if (refuseChanges)
            return qxkeyring::Status::Failed;
        secrets.insert(key, secret);
        return qxkeyring::Status::Ok;
    }
    qxkeyring::Status remove(const QString &key) override
    {
        if (!m_available)
            return qxkeyring::Status::Unavailable;
        if (refuseChanges)
            return qxkeyring::Status::Failed;
        return secrets.remove(key) ? qxkeyring::Status::Ok : qxkeyring::Status::NotFound;
    }

    QMap<QString, QString> secrets;
    bool refuseChanges = false;

private:
    bool m_available;
};

} // namespace qxtest
