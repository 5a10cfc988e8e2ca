/*
 * Reads, writes and removes secrets through QtKeychain and reduces its error codes to the four
 * Status values. Each SystemKeyring call sets up a job on the stack and passes it to runJob, which
 * starts it and waits for its signal. SavePassword works on whatever keyring() returns, so an
 * installed replacement is used there too, and turns the status into a yes or no plus a message to
 * the user.
 */
#include "core/options/qxkeyring.h"

#include "platform/ui/qxdialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace qxkeyring {

namespace {

// A refused access counts as Unavailable, like a missing service, so it leads to the message shown
// once per run. Codes not named here become Failed.
Status statusOf(QKeychain::Error e)
{
    switch (e) {
    case QKeychain::NoError: return Status::Ok;
    case QKeychain::EntryNotFound: return Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return Status::Unavailable;
    default: return Status::Failed;
    }
}

// QtKeychain jobs report through a signal; wait for it in a local loop that
// leaves the user's input queued, so no command can start meanwhile.
Status runJob(QKeychain::Job &job)
{
    // The job lives on the caller's stack, so QtKeychain must not delete it when it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // If the job finishes inside start(), quit() has already run on a loop that was not yet going
    // and had no effect; entering the loop then would wait for a signal that has already passed.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return statusOf(job.error());
}

Keyring *g_override = nullptr;
bool g_toldNoKeyring = false;

} // namespace

SystemKeyring::SystemKeyring(const QString &service)
    : m_service(service.isEmpty() ? QStringLiteral("Quillon for Symfoware") : service)
{
}

Status SystemKeyring::read(const QString &key, QString *secret)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    const Status st = runJob(job);
    // The caller's text is changed only on success, and a null pointer merely asks whether the
    // entry can be read.
    if (st == Status::Ok && secret)
        *secret = job.textData();
    return st;
}

Status SystemKeyring::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

Status SystemKeyring::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    return runJob(job);
}

Keyring &keyring()
{
    if (g_override)
        return *g_override;
    static SystemKeyring system;
    return system;
}

void setKeyring(Keyring *k)
{
    g_override = k;
}

void TellNoKeyring()
{
    if (g_toldNoKeyring)
        return;
    // Set before the message opens, so a call that comes while it is showing returns at once.
    g_toldNoKeyring = true;
    qxui::Dialogs::message(
        QStringLiteral("パスワードを保存するキーリングが利用できないため、パスワードは保存されません。"),
        QMessageBox::Warning);
}

bool SavePassword(const QString &key, const QString &password)
{
    Status st;
    if (password.isEmpty()) {
        st = keyring().remove(key);
        // Removing an entry that is not there reaches the wanted state, so it counts as success.
        if (st == Status::NotFound)
            st = Status::Ok;
    } else {
        st = keyring().write(key, password);
    }
    switch (st) {
    case Status::Ok:
        return true;
    case Status::Unavailable:
        TellNoKeyring();
        return false;
    case Status::NotFound:
    case Status::Failed:
        break;
    }
    qxui::Dialogs::message(
        QStringLiteral("キーリングへの書き込みに失敗したため、パスワードは保存されませんでした。"),
        QMessageBox::Warning);
    return false;
}

} // namespace qxkeyring
