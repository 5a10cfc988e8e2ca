#pragma once
// Support shared by every test executable.
//
// QX_TEST_MAIN(Class) replaces QTEST_MAIN: before the application object
// exists it points HOME and the XDG folders at a fresh temporary folder, so
// no test ever reads or writes the real home folder.
//
// Database tests take the server from the environment that scripts/test sets
// (QX_TEST_PGHOST, QX_TEST_PGPORT, QX_TEST_PGUSER, QX_TEST_PGPASSWORD) and fail
// when it is missing.

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>

struct pg_conn;

namespace qxtest {

// Redirects HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_DOCUMENTS_DIR and TMPDIR-independent state to a temporary folder that is
// removed at exit. Returns that folder.
QString isolateHome();
QString homeDir();

struct ServerParams {
    QString host;
    QString port;
    QString user;
    QString password;
    bool valid() const { return !host.isEmpty() && !port.isEmpty() && !user.isEmpty(); }
};

// The test server. QFAILs (through the returned flag) when none is configured.
ServerParams server();

// Creates a new, empty database on the test server with a unique name that
// starts with `prefix` and returns its name. Throws std::runtime_error on failure.
QString createDatabase(const QString &prefix);

// A libpq conninfo string for `database` on the test server.
QByteArray conninfo(const QString &database);

// The test server's version as libpq gives it (e.g. 150004, 100023), read
// once per process. The suite runs against PostgreSQL 10 to 18
// (scripts/test.sh, QX_PG_VERSION): a test whose fixture or expectation
// differs by server chooses it by this number.
int serverVersion();

// The test server's major version (10, ..., 18) as text, for a skip reason.
QString serverMajor();

// `sql` where the test server is PostgreSQL `version` (e.g. 120000) or
// later, `otherwise` before: a fixture's part in syntax an older server
// lacks (a generated column, INCLUDE, a procedure) is left out or written
// the older way there, and the rest of the test runs as it is.
QString since(int version, const QString &sql, const QString &otherwise = QString());

// Why a test of what only PostgreSQL `version` onwards has (`what`) cannot
// run on the test server; empty when it can. QX_SKIP_BEFORE skips with it.
QString newerThanServer(int version, const QString &what);
#define QX_SKIP_BEFORE(version, what)                                                                                  \
    do {                                                                                                              \
        const QString qxTooOld = qxtest::newerThanServer((version), QStringLiteral(what));                              \
        if (!qxTooOld.isEmpty())                                                                                      \
            QSKIP(qPrintable(qxTooOld));                                                                              \
    } while (false)

// `sql` in the words the test server takes and writes: the suite's fixtures
// are written as PostgreSQL 12 onwards takes them, and a trigger's
// "EXECUTE FUNCTION" is "EXECUTE PROCEDURE" before 12 (10 takes only that,
// 11 takes both but still writes a trigger's definition back with it, so an
// expectation read from the server goes through here too). Unchanged on 12
// and later. execOn and Peer run their statements through it.
QString forServer(const QString &sql);

// Runs `sql` on `database` over a separate connection; throws on error.
void execOn(const QString &database, const QString &sql);

// The test server's log as it stands (the file scripts/test.sh starts the
// server with, beside its data folder), read by the test itself: a server
// before PostgreSQL 11 reads no file outside its data folder for a client.
// "<no server log: ...>" when it cannot be read.
QString serverLog();

// A connection of the test's own to `database` on the test server: a second
// session beside the program's, to read back what a window did as others see
// it or to hold a lock against it. Throws std::runtime_error when it cannot
// connect.
class Peer
{
public:
    explicit Peer(const QString &database);
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // The libpq connection, for what a test does with it beyond exec/value
    // (queries sent without waiting, its backend process id).
    pg_conn *get() const { return m_conn; }
    // Runs `sql`; false when it failed, with the server's message in `error`.
    bool exec(const QString &sql, QString *error = nullptr);
    // The first value of the first row of `sql`: "" for no row, "ok" for a
    // statement that returns none, "<error: ...>" when it failed.
    QString value(const QString &sql);
    // The first value of the first row as a number; -1 when the statement
    // failed or gave no number.
    int number(const QString &sql);
    // The first value of every row, or "error: ..." as the only line.
    QStringList column(const QString &sql);

private:
    pg_conn *m_conn = nullptr;
};

// A tablespace of the test's own on the test server, named `name` as it is
// (quoted in full: blanks at its edges and all), in a fresh folder the
// server may use: when the tests run as root, the server runs as postgres
// and must own the folder. Made on `database`'s connection; throws
// std::runtime_error when it cannot be. Dropped when it ends, on its own
// (DROP TABLESPACE runs outside a transaction block): what the test put in
// it must be gone by then, or a warning says why it stays.
class Tablespace
{
public:
    Tablespace(const QString &database, const QString &name);
    ~Tablespace();
    Tablespace(const Tablespace &) = delete;
    Tablespace &operator=(const Tablespace &) = delete;

    const QString &name() const { return m_name; }
    // The name as SQL writes it: in double quotes.
    QString quoted() const;

private:
    QTemporaryDir m_folder;
    QString m_database, m_name;
};

// Catches what the program asks the system browser to open (install it with
// QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// What the windows that are open say: class, name, title (marked when it
// is the active modal one), and the texts of their labels, line edits,
// editors (the last lines of long ones) and enabled buttons.
QString openWindows();

// A wait the test drives from a timer while the program waits in a loop of
// its own: a window answered by keys until it is gone, a lock held until a
// statement waits on it, a file dialog answered until it takes the name.
// `step` runs every `intervalMs` until it returns true (what it waits for
// has come: done()). When that has not come within `deadlineMs`, failure()
// names the test function, `what` and the open windows, and `giveUp` runs:
// it lets the program out of its wait (the dialog rejected, the window
// closed, the lock released), so the test gets back and fails at once. A
// test still held in that loop 10 s later ends with the same message. The
// deadline counts from the poll's making. Once the test is back from the
// program's wait, finish() takes the last look (the step runs once more
// unless it has ended) and says whether what it waited for came:
// QVERIFY2(poll.finish(), qPrintable(poll.failure())).
class Poll : public QObject
{
public:
    Poll(QString what, std::function<bool()> step, std::function<void()> giveUp = {}, int deadlineMs = 20000,
         int intervalMs = 10);
    bool done() const { return m_done; }
    bool finish();
    // Empty unless the deadline passed.
    const QString &failure() const { return m_failure; }
    void stop();

private:
    void tick();
    const QString m_what;
    std::function<bool()> m_step;
    std::function<void()> m_giveUp;
    const int m_deadlineMs;
    QElapsedTimer m_clock;
    QTimer m_timer, m_stuck;
    QString m_failure;
    bool m_done = false;
    bool m_inStep = false;
};

// No test waits for good in an event loop. A window that opens a loop of
// its own (a modal dialog, a window waiting for the user's choice) in a
// test that does not answer it would otherwise hang until the test
// framework's watchdog kills the run without saying why. The guard, which
// QX_TEST_MAIN installs, watches the loops the running test function is in;
// when they have not let go for the deadline (QX_TEST_LOOP_DEADLINE seconds,
// 60 unless set) it fails the test with what is waiting: the test function,
// and the open windows with their titles, labels and editor texts.
void installLoopGuard();

// Hands the user interface's hooks down to the libraries below it, as the
// program does at start-up (waits that paint and see Esc, the name case of
// the DDL writers), and installs what the program installs for every window
// then (the focus frame of an empty list or a text box without a caret, the
// filter that keeps an Alt chord from typing); QX_TEST_MAIN calls it.
void installLayerHooks();

// A fatal signal (an abort from a double free, a crash) ends the test
// process at once with the signal, after one line naming the test function:
// QtTest's own handler would run code that is not safe there (it allocates,
// starts a debugger) and can hang the process instead of failing it. Returns
// the arguments for QTest::qExec, QtTest's handler switched off.
QStringList installCrashHandler(int argc, char **argv);

// Runs /usr/bin/python3 with `args`; returns exit code and fills `out` with
// standard output and error combined.
int runPython(const QStringList &args, QString *out = nullptr);

// A file size limit for this process while it lives, as a full disk would
// set one: a write past it fails (the signal it would raise is ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_oldCur = 0;
    bool m_set = false;
};

} // namespace qxtest

// Fails the current test function when no test server is configured.
#define QX_REQUIRE_SERVER()                                                     \
    do {                                                                        \
        if (!qxtest::server().valid())                                          \
            QFAIL("no test server: run the tests through scripts/test");        \
    } while (0)

#define QX_TEST_MAIN(TestObject)                                                \
    int main(int argc, char **argv)                                             \
    {                                                                           \
        qxtest::isolateHome();                                                  \
        QApplication app(argc, argv);                                           \
        qxtest::installLoopGuard();                                             \
        qxtest::installLayerHooks();                                            \
        const QStringList qxArgs = qxtest::installCrashHandler(argc, argv);     \
        TestObject tc;                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                              \
        return QTest::qExec(&tc, qxArgs);                                       \
    }
