#pragma once
// Shared by the fuzz targets: the input as text, and a private home folder
// so that no target reads or writes the real user's settings.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Points HOME and the XDG folders at a temporary folder that lives as long
// as the process; returns it.
inline QString privateHome()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        const QByteArray p = d->path().toUtf8();
        setenv("HOME", p.constData(), 1);
        setenv("XDG_CONFIG_HOME", (p + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (p + "/data").constData(), 1);
        setenv("XDG_CACHE_HOME", (p + "/cache").constData(), 1);
        QDir().mkpath(d->path() + QStringLiteral("/config"));
        QDir().mkpath(d->path() + QStringLiteral("/data"));
        return d;
    }();
    return dir->path();
}

// Writes the input to a file of the private home and returns its path.
inline QString inputFile(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = privateHome() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

// Splits the input at NUL characters: a statement and the values that go
// into it, and the like.
inline QStringList parts(const QString &t) { return t.split(QChar(0)); }

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            std::abort();                                                                                    \
    } while (0)
