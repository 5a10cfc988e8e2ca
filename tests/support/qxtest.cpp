/*
 * Gives test programs a throwaway home folder, access to a PostgreSQL server named by environment
 * variables, and a report when a wait or a crash would otherwise end a run without a word. The SQL
 * helpers build a libpq conninfo string from the environment and either connect afresh for a call
 * or use the connection a Peer holds. Names of databases made here go into a process-wide list,
 * which is worked off when the application object is destroyed. Poll and LoopGuard tick from
 * timers inside the very event loop that is being waited in, and both describe the open windows
 * when time runs out. The home folder must be set before the application object exists, the loop
 * guard after it.
 */
#include "qxtest.h"
#include "shell/main/qxlayerhooks.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qxfocusframe.h"

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace qxtest {

namespace {
// Null until isolateHome() first runs; deleting the object is what removes the folder from disk.
QTemporaryDir *g_home = nullptr;

// the databases this process made on the test server
QStringList &createdDatabases()
{
    static QStringList names;
    return names;
}
void dropCreatedDatabases();

void setEnv(const char *name, const QString &value)
{
    qputenv(name, QFile::encodeName(value));
}

// PQfinish is due for a failed connection too, since libpq hands back an object that holds the
// error text.
struct PgConnCloser {
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnCloser>;

// Never returns an unusable connection: on failure the message is copied into the exception before
// the unwinding closes the connection it came from.
PgConn connectTo(const QString &database)
{
    PgConn c(PQconnectdb(conninfo(database).constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the test server: ") + PQerrorMessage(c.get()));
    return c;
}

} // namespace

QString openWindows()
{
    QStringList out;
    auto clip = [](QString text) {
        QStringList lines = text.replace(QLatin1Char('\r'), QString()).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (lines.size() > 25)
            lines = lines.mid(lines.size() - 25);
        return lines.join(QStringLiteral("\n        "));
    };
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // The values go in through one arg() call, so a "%1" inside a window title is not taken
        // for a placeholder.
        QString line = QStringLiteral("  %1 \"%2\" \"%3\"%4")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle(),
                                w == QApplication::activeModalWidget() ? QStringLiteral(" (modal, active)")
                                                                       : QString());
        // findChildren walks the whole object tree, so the texts of a visible dialog that has
        // another window as parent appear under both.
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().trimmed().isEmpty())
                line += QStringLiteral("\n      label: ") + clip(l->text());
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (e->isVisible() && !e->text().isEmpty())
                line += QStringLiteral("\n      %1: %2").arg(e->objectName(), clip(e->text()));
        for (QsciScintilla *e : w->findChildren<QsciScintilla *>())
            if (e->isVisible() && !e->text().trimmed().isEmpty())
                line += QStringLiteral("\n      %1:\n        %2").arg(e->objectName(), clip(e->text()));
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && !b->text().isEmpty())
                line += QStringLiteral("\n      button: ") + b->text();
        out << line;
    }
    return out.isEmpty() ? QStringLiteral("  (none)") : out.join(QLatin1Char('\n'));
}

// Polling begins at once, but the first step runs only when events are processed, never from
// within the constructor.
Poll::Poll(QString what, std::function<bool()> step, std::function<void()> giveUp, int deadlineMs, int intervalMs)
    : m_what(std::move(what)), m_step(std::move(step)), m_giveUp(std::move(giveUp)), m_deadlineMs(deadlineMs)
{
    connect(&m_timer, &QTimer::timeout, this, &Poll::tick);
    m_clock.start();
    m_timer.start(intervalMs);
}

// After a missed deadline the step is not tried again, so a result that comes late cannot turn a
// recorded failure into a success. Both timers are stopped in every case.
bool Poll::finish()
{
    if (!m_done && m_failure.isEmpty() && !m_inStep)
        m_done = m_step();
    stop();
    return m_done;
}

// Stopping m_stuck matters as much as stopping the poll: it calls off the abort that a missed
// deadline has armed.
void Poll::stop()
{
    m_timer.stop();
    m_stuck.stop();
}

// The step runs before the clock is looked at, so a tick that comes late still gives it one try
// before the wait counts as failed.
void Poll::tick()
{
    // a step that presses keys can open a loop of its own, where this timer
    // fires again: the step does not run inside itself
    if (m_inStep || m_done || !m_failure.isEmpty())
        return;
    m_inStep = true;
    const bool done = m_step();
    m_inStep = false;
    if (done) {
        m_done = true;
        stop();
        return;
    }
    if (m_clock.elapsed() < m_deadlineMs)
        return;
    m_timer.stop();
    const char *function = QTest::currentTestFunction();
    // The free texts, m_what and the window list, are filled in last and together, so percent
    // signs in them are left alone.
    m_failure = QStringLiteral("%1: waited %2 s for %3; open windows:\n%4")
                    .arg(QString::fromLatin1(function ? function : "(no test function)"))
                    .arg(m_clock.elapsed() / 1000.0, 0, 'f', 1)
                    .arg(m_what, openWindows());
    // Logged right away, because a test that stays stuck never gets to read failure().
    qWarning("%s", qPrintable(m_failure));
    // The program is let out of its wait so the test gets back to say why
    // it failed; a test still held in a loop of a window after that has no
    // other way out.
    const int level = QThread::currentThread()->loopLevel();
    // The loop level was read before this call, while the wait was still on; afterwards it could
    // already be lower.
    if (m_giveUp)
        m_giveUp();
    // At level 0 the test function processes the events itself and so gets control back without
    // help.
    if (level > 0) {
        m_stuck.setSingleShot(true);
        // Example: a modal dialog opened by the test gives level 1. If it closes and the test goes
        // on processing events, this fires at level 0 and does nothing; at level 1 or deeper the
        // test is still held, and the process is aborted.
        connect(&m_stuck, &QTimer::timeout, this, [this, level] {
            if (QThread::currentThread()->loopLevel() >= level)
                qFatal("%s\n(still held in the loop it waited in)", qPrintable(m_failure));
        });
        m_stuck.start(10000);
    }
}

namespace {

// Looks, a few times a second, at the event loop the main thread is in.
// Ticks come only while events are processed: inside a loop of a window
// (level > 0), or where the test function itself processes events (level 0,
// the test is in control, so the watch starts again).
class LoopGuard : public QObject
{
public:
    // Being a child of the application object, the guard is deleted together with it.
    explicit LoopGuard(qint64 deadlineMs) : QObject(qApp), m_deadlineMs(deadlineMs)
    {
        m_timer.setInterval(250);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

private:
    // The time counts from the first tick that sees the loop, not from its start, so the abort can
    // come a little after the deadline. Another test function or data row starts the count anew.
    void tick()
    {
        const char *function = QTest::currentTestFunction();
        const char *tag = QTest::currentDataTag();
        const QString where = QString::fromLatin1(function ? function : "") + QLatin1Char('(')
            + QString::fromLatin1(tag ? tag : "") + QLatin1Char(')');
        if (!function || QThread::currentThread()->loopLevel() == 0 || where != m_where) {
            m_where = where;
            m_inLoop.invalidate();
            return;
        }
        if (!m_inLoop.isValid()) {
            m_inLoop.start();
            return;
        }
        if (m_inLoop.elapsed() < m_deadlineMs)
            return;
        m_timer.stop();
        const QString reason = QStringLiteral("%1 has waited in an event loop for %2 s without an answer; "
                                              "open windows:\n%3")
                                   .arg(where)
                                   .arg(m_inLoop.elapsed() / 1000)
                                   .arg(openWindows());
        qFatal("%s", qPrintable(reason));
    }

    QTimer m_timer;
    const qint64 m_deadlineMs;
    // Invalid while no loop is being timed; that state tells a first sighting from a continued
    // wait.
    QElapsedTimer m_inLoop;
    QString m_where;
};

} // namespace

void installLayerHooks()
{
    qxshell::installLayerHooks();
    qxui::installFocusFrame();
    qxui::installInputFilter();
}

void installLoopGuard()
{
    // Makes repeated calls harmless: one guard is installed, and a call before the application
    // object exists does nothing.
    static LoopGuard *guard = nullptr;
    if (guard || !qApp)
        return;
    // An unset, non-numeric, zero or negative value falls back to 60 seconds; "5" gives 5000 ms.
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QX_TEST_LOOP_DEADLINE", &ok);
    guard = new LoopGuard(qint64(ok && seconds > 0 ? seconds : 60) * 1000);
}

// The first call does the work and later ones return the same path. Qt and the program read these
// variables for their settings, so it has to come before anything that looks them up.
QString isolateHome()
{
    if (!g_home) {
        g_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/qxtest-home-XXXXXX"));
        if (!g_home->isValid())
            qFatal("cannot create a temporary home folder");
        const QString home = g_home->path();
        QDir(home).mkpath(QStringLiteral(".config"));
        QDir(home).mkpath(QStringLiteral(".local/share"));
        QDir(home).mkpath(QStringLiteral(".cache"));
        QDir(home).mkpath(QStringLiteral("Documents"));
        setEnv("HOME", home);
        setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        setEnv("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        setEnv("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
        setEnv("XDG_DOCUMENTS_DIR", home + QStringLiteral("/Documents"));
        // Machine-wide settings come from a folder of the test as well.
        setEnv("XDG_CONFIG_DIRS", home + QStringLiteral("/etc-xdg"));
        // Neither this folder nor etc-xdg is created here, so lookups of machine-wide files find
        // nothing unless a test puts something there.
        setEnv("XDG_DATA_DIRS", home + QStringLiteral("/usr-share"));
        // A plain pointer runs no destructor at exit, so the removal of the folder has to be
        // registered.
        std::atexit([] { delete g_home; g_home = nullptr; });
    }
    return g_home->path();
}

QString homeDir()
{
    return isolateHome();
}

// Reads the environment on each call and checks nothing: unset variables become empty strings,
// which valid() reports.
ServerParams server()
{
    ServerParams p;
    p.host = qEnvironmentVariable("QX_TEST_PGHOST");
    p.port = qEnvironmentVariable("QX_TEST_PGPORT");
    p.user = qEnvironmentVariable("QX_TEST_PGUSER");
    p.password = qEnvironmentVariable("QX_TEST_PGPASSWORD");
    return p;
}

QByteArray conninfo(const QString &database)
{
    const ServerParams p = server();
    auto quote = [](const QString &v) {
        QString s = v;
        // Backslashes go first; the other way round, the one added before a quote would itself be
        // doubled. The value a'b\c becomes 'a\'b\\c'.
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    };
    QString ci = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 connect_timeout=10")
                     .arg(quote(p.host), quote(p.port), quote(p.user), quote(database));
    // With no password key at all, libpq turns to its own sources, such as PGPASSWORD or the
    // password file.
    if (!p.password.isEmpty())
        ci += QStringLiteral(" password=") + quote(p.password);
    return ci.toUtf8();
}

int serverVersion()
{
    // If the connection fails, the exception leaves the static uninitialised, so the next call
    // tries again rather than returning a bad number.
    static const int version = [] {
        PgConn c = connectTo(QStringLiteral("postgres"));
        return PQserverVersion(c.get());
    }();
    return version;
}

QString serverMajor()
{
    // From PostgreSQL 10 on, the number is major * 10000 + minor: 150004 gives 15.
    return QString::number(serverVersion() / 10000);
}

QString serverLog()
{
    PgConn c = connectTo(QStringLiteral("postgres"));
    PGresult *r = PQexec(c.get(), "SELECT current_setting('data_directory')");
    const QString data = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    // The path comes from the server but is opened by this process, so both must share a file
    // system. For a data folder /x/data it is /x/data/../server.log.
    QFile f(QDir(data).absoluteFilePath(QStringLiteral("../server.log")));
    if (data.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no server log: %1>").arg(data.isEmpty() ? QStringLiteral("no data directory") : f.errorString());
    return QString::fromUtf8(f.readAll());
}

QString since(int version, const QString &sql, const QString &otherwise)
{
    return serverVersion() >= version ? sql : otherwise;
}

QString newerThanServer(int version, const QString &what)
{
    if (serverVersion() >= version)
        return QString();
    return QStringLiteral("%1 is new in PostgreSQL %2; the server is %3").arg(what).arg(version / 10000).arg(serverMajor());
}

// A plain text replacement: it matches the all-upper and all-lower spellings only, and does so
// inside string literals as well.
QString forServer(const QString &sql)
{
    if (serverVersion() >= 120000)
        return sql;
    QString s = sql;
    s.replace(QLatin1String("EXECUTE FUNCTION"), QLatin1String("EXECUTE PROCEDURE"))
        .replace(QLatin1String("execute function"), QLatin1String("execute procedure"));
    return s;
}

void execOn(const QString &database, const QString &sql)
{
    // DROP DATABASE ... WITH (FORCE) is new in PostgreSQL 13: before, the
    // database's sessions are ended first and the plain statement waits for
    // them to go (as the server's own forced drop does).
    if (serverVersion() < 130000) {
        // Anchored at both ends, so only a lone statement matches. The first group keeps its
        // trailing blank or is empty, and the second is the name with its inner quotes still
        // doubled.
        static const QRegularExpression forced(
            QStringLiteral("^\\s*DROP DATABASE (IF EXISTS )?\"((?:[^\"]|\"\")+)\" WITH \\(FORCE\\)\\s*;?\\s*$"));
        const QRegularExpressionMatch m = forced.match(sql);
        if (m.hasMatch()) {
            // pg_stat_activity holds the bare name: "a""b" in the statement is a"b there. It is
            // then quoted anew as a string literal, while the DROP below reuses the captured form
            // as it stands.
            const QString name = m.captured(2).replace(QLatin1String("\"\""), QLatin1String("\""));
            QString literal = name;
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            // Neither of these two statements matches the pattern, so the recursion ends after one
            // level.
            execOn(database, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                            "WHERE datname = '%1' AND pid <> pg_backend_pid()").arg(literal));
            execOn(database, QStringLiteral("DROP DATABASE %1\"%2\"").arg(m.captured(1), m.captured(2)));
            return;
        }
    }
    // Each call has a session of its own, so SET, temporary tables or an open transaction do not
    // carry over to the next call.
    PgConn c = connectTo(database);
    PGresult *r = PQexec(c.get(), forServer(sql).toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    // Copied, because PQclear frees the text it points to.
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error("test SQL failed: " + err);
}

// When this throws, the destructor does not run, but the member m_folder is still destroyed and
// removes its folder.
Tablespace::Tablespace(const QString &database, const QString &name) : m_database(database), m_name(name)
{
    if (!m_folder.isValid())
        throw std::runtime_error("no folder for a tablespace: " + m_folder.errorString().toStdString());
    if (geteuid() == 0) {
        const passwd *pw = getpwnam("postgres");
        if (!pw || chown(QFile::encodeName(m_folder.path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand the tablespace folder to postgres");
    }
    QString location = m_folder.path();
    location.replace(QLatin1Char('\''), QStringLiteral("''"));
    execOn(database, QStringLiteral("CREATE TABLESPACE %1 LOCATION '%2'").arg(quoted(), location));
}

// The drop runs before the members are destroyed, so the server lets go of the folder before it is
// deleted. An exception must not leave a destructor, hence the warning.
Tablespace::~Tablespace()
{
    try {
        execOn(m_database, QStringLiteral("DROP TABLESPACE ") + quoted());
    } catch (const std::exception &e) {
        qWarning("tablespace %s stays: %s", qPrintable(m_name), e.what());
    }
}

QString Tablespace::quoted() const
{
    // replace() changes a string in place, so it works on a copy of the name.
    return QLatin1Char('"') + QString(m_name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// release() passes the connection to the raw pointer, which ~Peer closes; if connecting throws,
// nothing is left to close.
Peer::Peer(const QString &database) : m_conn(connectTo(database).release()) {}

Peer::~Peer()
{
    PQfinish(m_conn);
}

// Does not throw on failed SQL, unlike execOn, so a test can expect an error; `error` is left
// untouched on success.
bool Peer::exec(const QString &sql, QString *error)
{
    PGresult *r = PQexec(m_conn, forServer(sql).toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// libpq gives an empty string for NULL, so a NULL value and no row look the same here.
QString Peer::value(const QString &sql)
{
    PGresult *r = PQexec(m_conn, forServer(sql).toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    QString v;
    if (st == PGRES_COMMAND_OK)
        v = QStringLiteral("ok");
    else if (st != PGRES_TUPLES_OK)
        v = QStringLiteral("<error: %1>").arg(QString::fromUtf8(PQresultErrorMessage(r)));
    else if (PQntuples(r) > 0)
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

// "ok", an error text and an empty value all fail to convert and give -1, so a genuine -1 cannot
// be told from a failure.
int Peer::number(const QString &sql)
{
    bool ok = false;
    const int n = value(sql).toInt(&ok);
    return ok ? n : -1;
}

QStringList Peer::column(const QString &sql)
{
    PGresult *r = PQexec(m_conn, forServer(sql).toUtf8().constData());
    QStringList out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i)
            out << QString::fromUtf8(PQgetvalue(r, i, 0));
    } else {
        out << QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(r));
    }
    PQclear(r);
    return out;
}

// The name is the prefix, an underscore and 12 hex digits, all in lower case, so it is the same
// name with or without quotes in SQL.
QString createDatabase(const QString &prefix)
{
    const QString name = (prefix + QLatin1Char('_')
                          + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    // template0 accepts a different encoding and holds no local additions. A failure throws here,
    // before the name is listed for dropping.
    execOn(QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    // dropped when the tests are over (the application object goes after
    // the test object, so no window holds a connection to it any more)
    if (createdDatabases().isEmpty())
        qAddPostRoutine(dropCreatedDatabases);
    createdDatabases() << name;
    return name;
}

namespace {

void dropCreatedDatabases()
{
    // Each drop has its own try, so one failure does not keep the rest from being dropped, and no
    // exception escapes into the application's destructor.
    for (const QString &name : std::as_const(createdDatabases())) {
        try {
            execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        } catch (const std::exception &e) {
            qWarning("could not drop the test database %s: %s", qPrintable(name), e.what());
        }
    }
    createdDatabases().clear();
}

} // namespace

// Gives -1 for a failed start, a run over 120 seconds or a crash; `out` is filled only once the
// process has finished.
int runPython(const QStringList &args, QString *out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace qxtest

namespace qxtest {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // By default this signal kills the process; ignored, it lets the write fail with EFBIG. It
    // stays ignored after the object is gone.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit l{};
    if (getrlimit(RLIMIT_FSIZE, &l) != 0)
        return;
    // An unlimited value survives the casts: all bits set becomes -1 here and all bits set again
    // when restored.
    m_oldCur = qint64(l.rlim_cur);
    // Only the soft limit is lowered; a lowered hard limit could not be raised again without
    // privileges.
    l.rlim_cur = rlim_t(bytes);
    m_set = setrlimit(RLIMIT_FSIZE, &l) == 0;
}

// Does nothing unless the limit was really changed. Nested limits must end in reverse order, as
// each puts back the one it found.
FileSizeLimit::~FileSizeLimit()
{
    rlimit l{};
    if (!m_set || getrlimit(RLIMIT_FSIZE, &l) != 0)
        return;
    l.rlim_cur = rlim_t(m_oldCur);
    setrlimit(RLIMIT_FSIZE, &l);
}

} // namespace qxtest

namespace qxtest {

namespace {

extern "C" void fatalSignal(int sig)
{
    // only what is safe in a signal handler: write, then the signal again
    // with its default action (the handler was reset on entry)
    static const char head[] = "FATAL: signal in test function ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    if (const char *f = QTest::currentTestFunction()) {
        // Counts by hand up to 200 bytes, so a damaged name cannot make the output run on.
        size_t n = 0;
        while (f[n] && n < 200)
            ++n;
        ignored = write(STDERR_FILENO, f, n);
    }
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    // The process thus dies of the original signal, and whoever started it sees that in its exit
    // status.
    raise(sig);
}

} // namespace

QStringList installCrashHandler(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    args << QStringLiteral("-nocrashhandler");
    // SIGSEGV and the like stay with the sanitizers where they run
    for (int sig : {SIGABRT, SIGILL, SIGFPE, SIGBUS, SIGSEGV}) {
        // Just a signal still at its default action is taken over; a handler set earlier is left
        // in place.
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_DFL)
            continue;
        struct sigaction sa {};
        sa.sa_handler = fatalSignal;
        // SA_RESETHAND restores the default action on entry, and SA_NODEFER keeps the signal
        // unblocked, so the raise() in the handler takes effect at once instead of waiting for its
        // return.
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    return args;
}

} // namespace qxtest
