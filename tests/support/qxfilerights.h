#pragma once
// File rights that hold for the test's own thread, also when the tests run
// as root: while a WithoutFileRightsOverride lives, the calling thread has
// given up the capabilities that let root read and write any file
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so a file of mode 0200 is as
// unreadable to it as to any other user. They come back when it ends. For a
// user who never had them nothing changes. (Capabilities belong to a thread:
// threads the program starts meanwhile get the thread's set.)
//
// And a named pipe that cannot hang a test whose reader is wrong, and the
// other shapes a reader of plain files meets in a hostile world.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace qxtest {

class WithoutFileRightsOverride
{
public:
    WithoutFileRightsOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_saved, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileRightsOverride()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileRightsOverride(const WithoutFileRightsOverride &) = delete;
    WithoutFileRightsOverride &operator=(const WithoutFileRightsOverride &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// A named pipe at `path` that the test holds open at both ends, so that a
// reader that opens it in spite of all does not block the test for ever:
// a few seconds on (or when the pipe object ends) the test writes "not a
// file" into it and lets go, and such a reader gets those bytes and then the
// end of the file.
class HeldPipe
{
public:
    explicit HeldPipe(const QString &path)
    {
        const QByteArray native = QFile::encodeName(path);
        if (::mkfifo(native.constData(), 0600) == 0)
            m_fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0)
            m_thread = std::thread([this] {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_ending; });
                static const char tail[] = "not a file";
                [[maybe_unused]] const ssize_t n = ::write(m_fd, tail, sizeof tail - 1);
                ::close(m_fd);
            });
    }
    ~HeldPipe()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    HeldPipe(const HeldPipe &) = delete;
    HeldPipe &operator=(const HeldPipe &) = delete;

    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_thread;
};

// What a hostile world leaves where a program expects a regular file to
// read, made at `path` (its folder there already) by the name the tests'
// rows give it:
//   "missing"  nothing there
//   "fifo"     a named pipe, held (HeldPipe) so that a reader that opens it
//              anyway cannot hang the test
//   "zero"     a link to /dev/zero, which never ends
//   "folder"   a folder
//   "0200"     a file holding `bytes` that its owner may write but not read
//              (root reads it all the same unless the reading thread lives
//              under a WithoutFileRightsOverride)
// Another name makes nothing, and ok() is false: a shape of the test's own.
class OddFile
{
public:
    OddFile(const QString &shape, const QString &path, const QByteArray &bytes = QByteArray("not to be read\n"))
    {
        if (shape == QLatin1String("missing")) {
            m_ok = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
        } else if (shape == QLatin1String("fifo")) {
            m_pipe = std::make_unique<HeldPipe>(path);
            m_ok = m_pipe->ok();
        } else if (shape == QLatin1String("zero")) {
            m_ok = QFile::link(QStringLiteral("/dev/zero"), path);
        } else if (shape == QLatin1String("folder")) {
            m_ok = QDir().mkdir(path);
        } else if (shape == QLatin1String("0200")) {
            QFile f(path);
            m_ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
            f.close();
            m_ok = m_ok && QFile::setPermissions(path, QFile::WriteOwner);
        }
    }
    OddFile(const OddFile &) = delete;
    OddFile &operator=(const OddFile &) = delete;

    // Whether the shape is one of those above and is there.
    bool ok() const { return m_ok; }

private:
    std::unique_ptr<HeldPipe> m_pipe;
    bool m_ok = false;
};

} // namespace qxtest
