#pragma once
// Host-name lookup for the log-on. The system's resolver can take seconds
// (or stall) and the client library would call it on the window's thread;
// the names are looked up on a worker thread instead, while the window keeps
// painting and Esc can end the wait. The addresses found go to the client
// library as hostaddr beside the host names, so host-name checks (the
// server certificate, the password file) still use the names.

#include <QString>
#include <QStringList>

#include <functional>

namespace pg {

// The addresses (numeric text) of one host name, or why there are none.
struct HostAddresses {
    QStringList addresses;
    QString error;
};
// Runs on a worker thread: it must not touch the program's objects.
using Resolver = std::function<HostAddresses(const QString &host)>;

// Replaces the resolver (null: the system's again).
void setResolver(Resolver resolver);

namespace detail {

// The host, hostaddr and port values for the client library.
struct ResolvedHosts {
    QString hosts;
    QString hostaddrs;   // empty when no name needed looking up
    QString ports;
};

// Looks up every name of the comma list `hosts` (socket folders and numeric
// addresses are left as they are); a name with several addresses becomes as
// many entries, tried in turn. `stop` is asked while it waits (keeps the
// window painted) and throws to end the wait. Throws 08001 when no name
// could be looked up.
ResolvedHosts resolveHosts(const QString &hosts, const QString &ports, const std::function<void()> &stop);

} // namespace detail
} // namespace pg
