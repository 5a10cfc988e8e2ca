#pragma once
// Saved passwords live in the system keyring (Secret Service on Linux, the
// credential store on Windows), never in the settings file.
//
// Keyring is the small interface the program needs: read, write and remove
// one secret by key. The product uses SystemKeyring (QtKeychain); tests
// install an in-memory one with setKeyring(). Every call is synchronous.

#include <QString>

namespace qxkeyring {

enum class Status {
    Ok,           // done
    NotFound,     // read or remove: no secret under that key
    Unavailable,  // no keyring service on this machine (or access refused)
    Failed,       // the service is there but the call failed
};

class Keyring
{
public:
    virtual ~Keyring() = default;
    virtual Status read(const QString &key, QString *secret) = 0;
    virtual Status write(const QString &key, const QString &secret) = 0;
    virtual Status remove(const QString &key) = 0;
};

// The keyring of the desktop session through QtKeychain, under the service
// name given (the program title by default). Never falls back to storing the
// secret in a plain settings file.
class SystemKeyring : public Keyring
{
public:
    explicit SystemKeyring(const QString &service = QString());
    Status read(const QString &key, QString *secret) override;
    Status write(const QString &key, const QString &secret) override;
    Status remove(const QString &key) override;

private:
    QString m_service;
};

// The keyring the program uses: the one set with setKeyring, otherwise a
// SystemKeyring created on first use.
Keyring &keyring();
// Replaces it (not owned); nullptr goes back to the system keyring.
void setKeyring(Keyring *k);

// Saves a password under `key` in the program's keyring (an empty password
// removes the entry). True when the keyring now holds it. On any failure the
// user is told that the password was not saved: once per run when there is
// no keyring at all, each time when the keyring refused this one.
bool SavePassword(const QString &key, const QString &password);
// Tells the user, once per run, that passwords cannot be kept because there
// is no keyring; every caller that finds none goes through this.
void TellNoKeyring();

} // namespace qxkeyring
