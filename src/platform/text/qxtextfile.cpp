#include "platform/text/qxtextfile.h"

#include "platform/base/qxwords.h"
#include "platform/text/qxfileread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

#include <cerrno>
#include <cstdio>
#include <iconv.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qxtext {

namespace {

const char *iconvName(Encoding enc)
{
    switch (enc) {
    case Encoding::Ansi: return "CP932";
    case Encoding::UTF7: return "UTF-7";
    case Encoding::UTF8: return "UTF-8";
    case Encoding::UTF16LE: return "UTF-16LE";
    case Encoding::UTF16BE: return "UTF-16BE";
    }
    return "UTF-8";
}

// One iconv conversion descriptor, closed on every path out.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw FileError(QStringLiteral("文字コード変換を開始できません: %1 → %2")
                                .arg(QLatin1String(from), QLatin1String(to)));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts `in`; on an unconvertible or invalid input unit of `unit`
    // bytes, appends `replacement` and skips the unit.
    // `lost`, when given, receives each replaced unit (UTF-16LE input).
    QByteArray run(const QByteArray &in, int unit, const QByteArray &replacement,
                   int (*unitLength)(const char *, size_t), EncodingLoss *lost = nullptr)
    {
        QByteArray out;
        out.reserve(in.size() * 2 + 16);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        char buf[4096];
        for (;;) {
            char *dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = srcLeft ? iconv(m_cd, &src, &srcLeft, &dst, &dstLeft)
                               : iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
            out.append(buf, int(dst - buf));
            if (r != size_t(-1)) {
                if (srcLeft == 0) {
                    // flush the shift state (UTF-7 closes its base64 run)
                    dst = buf;
                    dstLeft = sizeof buf;
                    iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
                    out.append(buf, int(dst - buf));
                    return out;
                }
                continue;
            }
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: replace one unit and go on
            size_t skip = unitLength ? size_t(unitLength(src, srcLeft)) : size_t(unit);
            if (skip == 0 || skip > srcLeft)
                skip = srcLeft;
            // reset and flush any pending shift state before the replacement
            dst = buf;
            dstLeft = sizeof buf;
            iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
            out.append(buf, int(dst - buf));
            out.append(replacement);
            if (lost)
                lost->note(QString(reinterpret_cast<const QChar *>(src), qsizetype(skip / 2)));
            src += skip;
            srcLeft -= skip;
            if (srcLeft == 0)
                return out;
        }
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-16LE unit at `p`: 4 bytes for a surrogate pair.
int utf16leUnit(const char *p, size_t left)
{
    if (left >= 4) {
        const ushort hi = ushort(uchar(p[0]) | (uchar(p[1]) << 8));
        const ushort lo = ushort(uchar(p[2]) | (uchar(p[3]) << 8));
        if (QChar::isHighSurrogate(hi) && QChar::isLowSurrogate(lo))
            return 4;
    }
    return 2;
}

thread_local EncodingLoss *currentLoss = nullptr;

} // namespace

EncodingLoss::EncodingLoss() : m_outer(currentLoss)
{
    currentLoss = this;
}

EncodingLoss::~EncodingLoss()
{
    currentLoss = m_outer;
}

void EncodingLoss::note(const QString &chars)
{
    if (!m_seen.contains(chars)) {
        m_seen.insert(chars);
        m_lost += chars;
    }
}

QByteArray preamble(Encoding enc)
{
    switch (enc) {
    case Encoding::UTF8: return QByteArray("\xEF\xBB\xBF", 3);
    case Encoding::UTF16LE: return QByteArray("\xFF\xFE", 2);
    case Encoding::UTF16BE: return QByteArray("\xFE\xFF", 2);
    case Encoding::Ansi:
    case Encoding::UTF7: break;
    }
    return QByteArray();
}

bool detectPreamble(const QByteArray &bytes, Encoding *enc, int *markLength)
{
    for (Encoding e : {Encoding::UTF8, Encoding::UTF16LE, Encoding::UTF16BE}) {
        const QByteArray mark = preamble(e);
        if (bytes.startsWith(mark)) {
            if (enc)
                *enc = e;
            if (markLength)
                *markLength = int(mark.size());
            return true;
        }
    }
    return false;
}

QByteArray encode(const QString &text, Encoding enc)
{
    switch (enc) {
    case Encoding::UTF8: return text.toUtf8();
    case Encoding::UTF16LE:
    case Encoding::UTF16BE: {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const ushort u = text.at(i).unicode();
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            out[2 * i] = enc == Encoding::UTF16LE ? lo : hi;
            out[2 * i + 1] = enc == Encoding::UTF16LE ? hi : lo;
        }
        return out;
    }
    case Encoding::Ansi:
    case Encoding::UTF7: break;
    }
    const QByteArray in(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    Converter c(iconvName(enc), "UTF-16LE");
    return c.run(in, 2, QByteArray("?"), utf16leUnit, currentLoss);
}

QString decode(const QByteArray &bytes, Encoding enc)
{
    if (enc == Encoding::UTF8)
        return QString::fromUtf8(bytes);
    Converter c("UTF-16LE", iconvName(enc));
    const int unit = (enc == Encoding::UTF16LE || enc == Encoding::UTF16BE) ? 2 : 1;
    const QByteArray out = c.run(bytes, unit, QByteArray("\xFD\xFF", 2), nullptr);
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size() / 2);
}

TextFile readTextFile(const QString &path, Encoding defaultEncoding, qint64 maxBytes)
{
    QByteArray bytes = readFileBytes(path, maxBytes);
    TextFile result;
    int mark = 0;
    if (detectPreamble(bytes, &result.encoding, &mark)) {
        result.hasPreamble = true;
        bytes.remove(0, mark);
    } else {
        result.encoding = defaultEncoding;
    }
    result.text = decode(bytes, result.encoding);
    return result;
}

namespace {

// Why a write failed, for the user: the device's own text, or the system's
// words for `error` (errno taken right after the failure) where the device
// has none; a write cut short without either says so.
QString writeFailureText(const QIODevice &device, int error)
{
    const QString own = device.errorString();
    if (!own.isEmpty() && own != QLatin1String("Unknown error"))
        return own;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("一部しか書き込めませんでした。");
}

// The property of a checked file's device that holds the line its failures
// end with.
const char kFailureNote[] = "qxFailureNote";

// A file whose every write is counted. A write the system takes only in
// part (a size limit, a full disk) sets no error on a file device: the
// part written is returned and nothing more is said, so a writer that does
// not look at the count would leave a file cut short in the middle that
// passes for written. The reason goes to `failure`, and every write after
// it is refused, so no later write can land beyond the gap.
template <class File>
class CountedFile : public File
{
public:
    CountedFile(const QString &path, QString *failure) : File(path), m_failure(failure) {}

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (!m_failure->isEmpty())
            return -1;
        errno = 0;
        const qint64 written = File::writeData(data, len);
        if (written != len) {
            const int error = errno;
            *m_failure = writeFailureText(*this, error);
            errno = error;
        }
        return written;
    }

private:
    QString *m_failure;
};

// Syncs a file about to take its name; the errno of a failed sync, 0 when
// it went through. QSaveFile's commit syncs too but does not look at the
// answer: a write-back the disk refused (the system reports it once, to the
// next sync) would leave a file with holes under the name. A file that
// cannot be synced (a pipe, a file system without syncs) is left as the
// commit leaves it.
int syncFailure(QFileDevice &f)
{
#ifdef Q_OS_UNIX
    const int fd = f.handle();
    if (fd < 0)
        return 0;
    int rc;
    do {
#ifdef Q_OS_LINUX
        rc = ::fdatasync(fd);
#else
        rc = ::fsync(fd);
#endif
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS)
        return 0;
    return errno;
#else
    Q_UNUSED(f);
    return 0;
#endif
}

} // namespace

void writeFileBytes(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("ファイルに書き込めません: %1\n%2").arg(path, f.errorString()));
    if (permissions)
        f.setPermissions(permissions);
    errno = 0;
    if (f.write(bytes) != bytes.size()) {
        const QString reason = writeFailureText(f, errno);
        f.cancelWriting();
        f.commit();
        throw FileError(QStringLiteral("ファイルに書き込めません: %1\n%2").arg(path, reason));
    }
    commitChecked(f);
}

void commitChecked(QSaveFile &f)
{
    // The bytes are pushed out before the commit: a commit does not take a
    // failed last write (a full disk, a size limit) for a failure, and would
    // put a file cut short in place of the old one.
    errno = 0;
    if (!f.flush() || f.error() != QFileDevice::NoError) {
        const QString reason = writeFailureText(f, errno);
        f.cancelWriting();
        f.commit();
        throw FileError(QStringLiteral("ファイルに書き込めません: %1\n%2").arg(f.fileName(), reason));
    }
    if (const int error = syncFailure(f)) {
        f.cancelWriting();
        f.commit();
        throw FileError(QStringLiteral("ファイルに書き込めません: %1\n%2")
                            .arg(f.fileName(), QString::fromLocal8Bit(std::strerror(error))));
    }
    if (!f.commit())
        throw FileError(QStringLiteral("ファイルに書き込めません: %1\n%2").arg(f.fileName(), writeFailureText(f, errno)));
}

CheckedFile::CheckedFile(const QString &path, bool replace, const QString &note) : m_path(path), m_note(note)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (replace || !QFileInfo::exists(path)) {
        m_file = std::make_unique<CountedFile<QSaveFile>>(path, &m_cutShort);
    } else {
        m_keep = QFileInfo(path).size();
        m_file = std::make_unique<CountedFile<QFile>>(path, &m_cutShort);
        mode |= QIODevice::Append;
    }
    if (!m_file->open(mode)) {
        m_done = true;
        throw FileError(QStringLiteral("ファイルを開けません: ") + QDir::toNativeSeparators(path) + QStringLiteral("\n")
                        + m_file->errorString());
    }
    // a write into the file refused on the way (writeAll) ends with the
    // caller's line as well
    m_file->setProperty(kFailureNote, m_note);
}

CheckedFile::~CheckedFile()
{
    if (!m_done)
        undo();
}

void CheckedFile::check()
{
    if (!m_cutShort.isEmpty())
        fail(m_cutShort);
    errno = 0;
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError)
        fail(writeFailureText(*m_file, errno));
}

void CheckedFile::finish()
{
    check();
    errno = 0;
    if (auto *aside = dynamic_cast<QSaveFile *>(m_file.get())) {
        if (const int error = syncFailure(*aside))
            fail(QString::fromLocal8Bit(std::strerror(error)));
        if (!aside->commit())
            fail(writeFailureText(*aside, errno));
    } else {
        m_file->close();
        if (m_file->error() != QFileDevice::NoError)
            fail(writeFailureText(*m_file, errno));
    }
    m_done = true;
}

void CheckedFile::undo()
{
    m_done = true;
    if (auto *aside = dynamic_cast<QSaveFile *>(m_file.get())) {
        // the file written aside goes; the old one was never touched
        aside->cancelWriting();
        m_file.reset();
        return;
    }
    m_file->close();
    QFile::resize(m_path, m_keep);
}

void CheckedFile::fail(const QString &reason)
{
    undo();
    throw FileError(QString::fromUtf8(qxwords::CannotWriteFile) + QDir::toNativeSeparators(m_path) + QStringLiteral("\n")
                    + reason + m_note);
}

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD) || defined(Q_OS_NETBSD) || defined(Q_OS_OPENBSD)
#define QX_WRITE_BEHIND 1
#endif

#ifdef QX_WRITE_BEHIND
// The thread that syncs: one sync at a time, asked for again while one
// runs when more was written meanwhile.
struct WriteBehind::Worker {
    explicit Worker(int fd) : fd(fd), thread([this] { run(); }) {}
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    void ask()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            asked = true;
        }
        wake.notify_one();
    }
    // Waits until no sync is asked for or running; the first failure's
    // errno, 0 when none failed.
    int settle()
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return !asked && !running; });
        return failure;
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return asked || stopping; });
            if (stopping)
                break;
            asked = false;
            running = true;
            lock.unlock();
            // a file system that cannot sync is left as the commit leaves
            // it; a write-back that failed is kept for commit()
            const int rc = ::fdatasync(fd);
            const int error = rc == 0 || errno == EINTR || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
            lock.lock();
            running = false;
            if (error && !failure)
                failure = error;
            idle.notify_all();
        }
        running = false;
        idle.notify_all();
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable wake, idle;
    bool asked = false, running = false, stopping = false;
    int failure = 0;
    std::thread thread;   // last: started once the rest is set
};
#else
struct WriteBehind::Worker {
    int settle() { return 0; }
};
#endif

WriteBehind::WriteBehind(QSaveFile &file) : m_file(file) {}

WriteBehind::~WriteBehind() = default;

void WriteBehind::wrote()
{
#ifdef QX_WRITE_BEHIND
    // a step of a megabyte: the sync left for the commit is short, and the
    // thread is asked seldom beside the writes (asks that come while it
    // syncs are taken together)
    constexpr qint64 kStep = 1024 * 1024;
    const qint64 at = m_file.pos();
    if (at - m_handed < kStep)
        return;
    const int fd = m_file.handle();
    // what the device still buffers goes to the system first; a failure
    // is left to the next write and the commit, which report it
    if (fd < 0 || !m_file.flush())
        return;
    if (!m_worker)
        m_worker = std::make_unique<Worker>(fd);
    m_worker->ask();
    m_handed = at;
#endif
}

void WriteBehind::commit(const QString &path)
{
    if (m_worker) {
        const int error = m_worker->settle();
        m_worker.reset();
        if (error) {
            m_file.cancelWriting();
            m_file.commit();
            throw FileError(QString::fromUtf8(qxwords::CannotWriteFile) + path + QStringLiteral("\n")
                            + QString::fromLocal8Bit(std::strerror(error)));
        }
    }
#ifdef QX_WRITE_BEHIND
    // The file about to be replaced is held open over the commit, so that
    // the commit only takes its name and the last close, which frees it,
    // runs on a thread of its own. Only a regular file is held: opening
    // anything else can wait or act (a pipe, a device).
    int old = -1;
    struct stat st;
    const QByteArray native = QFile::encodeName(m_file.fileName());
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        old = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (old >= 0 && (::fstat(old, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(old);
            old = -1;
        }
    }
    try {
        commitChecked(m_file);
    } catch (...) {
        if (old >= 0)
            ::close(old);
        throw;
    }
    if (old >= 0)
        std::thread([old] { ::close(old); }).detach();
#else
    commitChecked(m_file);
#endif
}

void writeAll(QIODevice *device, const QByteArray &bytes, const QString &path)
{
    errno = 0;
    if (device->write(bytes) == bytes.size())
        return;
    const QString reason = writeFailureText(*device, errno);
    throw FileError(QString::fromUtf8(qxwords::CannotWriteFile) + path + QStringLiteral("\n") + reason
                    + device->property(kFailureNote).toString());
}

void replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (QFile::exists(to) && !QFile::remove(to))
        throw FileError(QStringLiteral("ファイルを置き換えられません: %1").arg(to));
    if (!QFile::rename(from, to))
        throw FileError(QStringLiteral("ファイルを置き換えられません: %1").arg(to));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError(QStringLiteral("ファイルを置き換えられません: %1\n%2")
                            .arg(to, QString::fromLocal8Bit(std::strerror(errno))));
#endif
}

void writeTextFile(const QString &path, const QString &text, Encoding enc, bool withPreamble)
{
    QByteArray bytes = withPreamble ? preamble(enc) : QByteArray();
    bytes += encode(text, enc);
    writeFileBytes(path, bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString joinLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

} // namespace qxtext
