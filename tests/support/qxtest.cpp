#include "qxtest.h"

#include <libpq-fe.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace qxtest {

namespace {
QTemporaryDir *g_home = nullptr;

void setEnv(const char *name, const QString &value)
{
    qputenv(name, QFile::encodeName(value));
}

struct PgConnCloser {
    void operator()(PGconn *c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnCloser>;

PgConn connectTo(const QString &database)
{
    PgConn c(PQconnectdb(conninfo(database).constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the test server: ") + PQerrorMessage(c.get()));
    return c;
}
} // namespace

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
        setEnv("XDG_DATA_DIRS", home + QStringLiteral("/usr-share"));
        std::atexit([] { delete g_home; g_home = nullptr; });
    }
    return g_home->path();
}

QString homeDir()
{
    return isolateHome();
}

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
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    };
    QString ci = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 connect_timeout=10")
                     .arg(quote(p.host), quote(p.port), quote(p.user), quote(database));
    if (!p.password.isEmpty())
        ci += QStringLiteral(" password=") + quote(p.password);
    return ci.toUtf8();
}

void execOn(const QString &database, const QString &sql)
{
    PgConn c = connectTo(database);
    PGresult *r = PQexec(c.get(), sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error("test SQL failed: " + err);
}

QString createDatabase(const QString &prefix)
{
    const QString name = (prefix + QLatin1Char('_')
                          + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    execOn(QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    return name;
}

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
