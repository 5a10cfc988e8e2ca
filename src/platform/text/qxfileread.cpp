/*
 * Both entry points, readFileBytes and openRegularFile, pass through one gate before any content
 * is read: on Unix openRegular, which returns an already verified descriptor, and elsewhere
 * checkRegular, which only inspects the path and leaves the opening to QFile. The [[noreturn]]
 * helpers word the message and throw FileReadError, so code after a call to one runs only when the
 * check passed. Nothing is kept between calls.
 */
#include "platform/text/qxfileread.h"

#include "platform/base/qxwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qxtext {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void missing(const QString &path)
{
    throw FileReadError(ReadProblem::Missing, QStringLiteral("ファイルがありません: %1").arg(shown(path)));
}

[[noreturn]] void notRegular(const QString &path, const QString &what)
{
    throw FileReadError(ReadProblem::NotRegular,
                        QStringLiteral("通常のファイルではないため読み込みません（%1）: %2").arg(what, shown(path)));
}

[[noreturn]] void tooLarge(const QString &path, qint64 maxBytes)
{
    throw FileReadError(ReadProblem::TooLarge, QStringLiteral("ファイルが大きすぎるため読み込みません（上限 %1）: %2")
                                                   .arg(sizeText(maxBytes), shown(path)));
}

[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    throw FileReadError(ReadProblem::Unreadable,
                        QString::fromUtf8(qxwords::CannotReadFile).arg(shown(path), reason));
}

#ifdef Q_OS_UNIX
// Called only once S_ISREG has failed, so the last return covers any other type the tests do not
// name.
QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("名前付きパイプ");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("デバイス");
    if (S_ISSOCK(mode))
        return QStringLiteral("ソケット");
    if (S_ISDIR(mode))
        return QStringLiteral("フォルダ");
    return QStringLiteral("特殊なファイル");
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

} // namespace

// A larger unit is used only when it divides evenly, so the bound shown is exact: 1572864 gives
// "1536 KB", not a rounded megabyte figure.
QString sizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + QStringLiteral(" MB");
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QString::number(bytes >> 10) + QStringLiteral(" KB");
    return QString::number(bytes) + QString::fromUtf8(qxwords::BytesSuffix);
}

#ifdef Q_OS_UNIX
namespace {

// The descriptor of the regular file `path`, opened without blocking; `st`
// what it is. `maxBytes` < 0: no bound.
int openRegular(const QString &path, qint64 maxBytes, struct stat &st)
{
    const QByteArray native = QFile::encodeName(path);
    // What the path names is looked at first (through any link): only a
    // regular file is opened at all.
    if (::stat(native.constData(), &st) != 0) {
        // errno is copied first because building the message may make calls that change it.
        const int error = errno;
        // ENOTDIR means a component on the way is not a folder, so nothing can exist at the path
        // and it counts as missing.
        if (error == ENOENT || error == ENOTDIR)
            missing(path);
        unreadable(path, systemText(error));
    }
    if (!S_ISREG(st.st_mode))
        notRegular(path, kindOf(st.st_mode));
    if (maxBytes >= 0 && st.st_size > maxBytes)
        tooLarge(path, maxBytes);

    // Opened without blocking, so that a pipe put in the file's place since
    // the look above cannot hold the program; what was opened is looked at
    // again.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            missing(path);
        unreadable(path, systemText(error));
    }
    // The helpers called below leave by throwing; this closes the descriptor on those paths, until
    // setting it to -1 hands ownership to the caller.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    // This overwrites `st` with the facts of the opened file, so the caller's size belongs to the
    // descriptor it gets, not to the earlier look.
    if (::fstat(fd, &st) != 0)
        unreadable(path, systemText(errno));
    if (!S_ISREG(st.st_mode))
        notRegular(path, kindOf(st.st_mode));
    if (maxBytes >= 0 && st.st_size > maxBytes)
        tooLarge(path, maxBytes);
    closer.fd = -1;
    return fd;
}

} // namespace
#else
namespace {

void checkRegular(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        missing(path);
    if (!info.isFile())
        notRegular(path, info.isDir() ? QStringLiteral("フォルダ") : QStringLiteral("特殊なファイル"));
    if (maxBytes >= 0 && info.size() > maxBytes)
        tooLarge(path, maxBytes);
}

} // namespace
#endif

QByteArray readFileBytes(const QString &path, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    const int fd = openRegular(path, maxBytes, st);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    QByteArray bytes;
    // The size is only a hint for the allocation; the loop reads until read() returns 0, since one
    // call may deliver less than asked and the file may change length meanwhile.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            unreadable(path, systemText(errno));
        }
        if (n == 0)
            break;
        // a file still growing is read no further than the bound
        if (qint64(bytes.size()) + n > maxBytes)
            tooLarge(path, maxBytes);
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
#else
    checkRegular(path, maxBytes);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        unreadable(path, f.errorString());
    // One byte more than the bound is asked for, so a file that grew after the check is noticed:
    // with a bound of 1024, getting 1025 bytes means refusal, while 1024 passes.
    QByteArray bytes = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError)
        unreadable(path, f.errorString());
    if (qint64(bytes.size()) > maxBytes)
        tooLarge(path, maxBytes);
    return bytes;
#endif
}

std::unique_ptr<QFile> openRegularFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    struct stat st {};
    const int fd = openRegular(path, -1, st);
    // With AutoCloseHandle the QFile closes the descriptor once this open succeeds; when it fails,
    // the descriptor is still ours to close.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        unreadable(path, file->errorString());
    }
#else
    checkRegular(path, -1);
    if (!file->open(QIODevice::ReadOnly))
        unreadable(path, file->errorString());
#endif
    return file;
}

} // namespace qxtext
