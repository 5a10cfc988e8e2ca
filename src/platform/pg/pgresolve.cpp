#include "platform/pg/pgresolve.h"

#include "platform/pg/pgerror.h"

#include <QByteArray>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace pg {

namespace {

HostAddresses systemResolve(const QString &host)
{
    HostAddresses out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc != 0) {
        out.error = QString::fromLocal8Bit(::gai_strerror(rc));
        return out;
    }
    for (const addrinfo *a = list; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (::getnameinfo(a->ai_addr, socklen_t(a->ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0
            && !out.addresses.contains(QString::fromLatin1(text)))
            out.addresses << QString::fromLatin1(text);
    }
    ::freeaddrinfo(list);
    return out;
}

Resolver &currentResolver()
{
    static Resolver r;
    return r;
}

// A socket folder (or an abstract socket name) or an address already: no lookup.
bool needsLookup(const QString &host)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')))
        return false;
#ifdef _WIN32
    if (host.size() > 2 && host[1] == QLatin1Char(':'))
        return false;
#endif
    const QByteArray b = host.toLatin1();
    unsigned char buf[16];
    return ::inet_pton(AF_INET, b.constData(), buf) != 1 && ::inet_pton(AF_INET6, b.constData(), buf) != 1;
}

// What the worker hands back; shared, so that a wait given up leaves the
// worker a place to put its answer.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<HostAddresses> results;
};

} // namespace

void setResolver(Resolver resolver)
{
    currentResolver() = std::move(resolver);
}

namespace detail {

ResolvedHosts resolveHosts(const QString &hosts, const QString &ports, const std::function<void()> &stop)
{
    const QStringList names = hosts.split(QLatin1Char(','));
    const QStringList portList = ports.split(QLatin1Char(','));
    const bool portEach = portList.size() > 1 && portList.size() == names.size();
    QStringList toLook;
    for (const QString &n : names)
        if (needsLookup(n.trimmed()))
            toLook << n.trimmed();
    ResolvedHosts out{hosts, QString(), ports};
    if (toLook.isEmpty())
        return out;

    auto lookup = std::make_shared<Lookup>();
    const Resolver custom = currentResolver();
    std::thread([lookup, toLook, custom] {
        std::vector<HostAddresses> results;
        for (const QString &n : toLook)
            results.push_back(custom ? custom(n) : systemResolve(n));
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->results = std::move(results);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(lookup->mutex);
            if (lookup->done.wait_for(lock, std::chrono::milliseconds(20), [&] { return lookup->finished; }))
                break;
        }
        stop();
    }

    QStringList outHosts, outAddrs, outPorts;
    QString firstError;
    int looked = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = names[i].trimmed();
        const QString port = portEach ? portList[i] : QString();
        if (!needsLookup(n)) {
            outHosts << names[i];
            outAddrs << QString();
            outPorts << port;
            continue;
        }
        const HostAddresses &r = lookup->results[size_t(looked++)];
        if (r.addresses.isEmpty() && firstError.isEmpty())
            firstError = QStringLiteral("ホスト名 \"%1\" のアドレスを取得できませんでした: %2").arg(n, r.error);
        for (const QString &a : r.addresses) {
            outHosts << n;
            outAddrs << a;
            outPorts << port;
        }
    }
    if (outHosts.isEmpty())
        throw Error(firstError, QStringLiteral("08001"));
    out.hosts = outHosts.join(QLatin1Char(','));
    out.hostaddrs = outAddrs.join(QLatin1Char(','));
    if (portEach)
        out.ports = outPorts.join(QLatin1Char(','));
    return out;
}

} // namespace detail
} // namespace pg
