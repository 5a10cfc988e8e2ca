// Fetches one query's rows into memory and prints one line:
//   <mode> wall_ms=<n> first_row_ms=<n> first_row_launch_ms=<n> connect_ms=<n>
//          text_bytes=<n> rows=<n> ...
// kept_bytes is what the mode keeps, counted alike: the values' bytes plus
// one 4-byte offset per value (libpq), COPY's text (copy), the row store's
// arena and row index (ours); 0 for pqexec.
// wall_ms and first_row_ms count from sending the statement (after the
// connection is up); first_row_launch_ms counts from the launch of the
// process when the harness gave its start time (QX_BENCH_T0_NS).
//
// Modes, all keeping every value in memory until the end:
//   ours    through pg::Query into its row store
//   libpq   single-row mode, every value copied into one geometrically
//           growing buffer plus one 4-byte offset per value (../libpqkeep.h)
//   pqexec  PQexec: libpq keeps the whole result (no row before the last);
//           prints sum_first, the sum of the first column, read after the span
//   copy    COPY (...) TO STDOUT, every line appended to one growing buffer

#include "../libpqkeep.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <libpq-fe.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <time.h>

namespace {

const char *env(const char *name, const char *def)
{
    const char *v = std::getenv(name);
    return v && *v ? v : def;
}

// Milliseconds since the harness launched this process, or -1.
double sinceLaunchMs()
{
    const char *t0 = std::getenv("QX_BENCH_T0_NS");
    if (!t0)
        return -1;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const long long now = (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
    return double(now - std::atoll(t0)) / 1e6;
}

struct Outcome {
    double wall = 0, first = -1, firstLaunch = -1;
    long long rows = 0, textBytes = 0;
    bool summed = false;
    long long sumFirst = 0;   // the first column's values as integers, summed (pqexec)
};

PGconn *connectLibpq(const char *host, const char *port, const char *user, const char *pass, const char *db)
{
    const char *keys[] = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
    const char *vals[] = {host, port, user, pass, db, "UTF8", nullptr};
    PGconn *c = PQconnectdbParams(keys, vals, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

void fail(PGresult *r)
{
    std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    std::exit(1);
}

Outcome singleRow(PGconn *c, const char *sql)
{
    Outcome o;
    BenchKept kept;
    QElapsedTimer t;
    t.start();
    benchKeepRows(c, sql, kept, [&] {
        o.first = t.nsecsElapsed() / 1e6;
        o.firstLaunch = sinceLaunchMs();
    });
    o.wall = t.nsecsElapsed() / 1e6;
    o.rows = kept.rows;
    // What the loop holds: the text and one 4-byte offset per value.
    o.textBytes = (long long)(kept.text.size + kept.ends.size * sizeof(uint32_t));
    return o;
}

Outcome wholeResult(PGconn *c, const char *sql)
{
    Outcome o;
    QElapsedTimer t;
    t.start();
    PGresult *r = PQexec(c, sql);
    o.wall = o.first = t.nsecsElapsed() / 1e6;
    o.firstLaunch = sinceLaunchMs();
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(r);
    o.rows = PQntuples(r);
    // the check figure, read from the kept result after the span
    for (int i = 0; i < PQntuples(r); ++i)
        if (!PQgetisnull(r, i, 0))
            o.sumFirst += std::strtoll(PQgetvalue(r, i, 0), nullptr, 10);
    o.summed = true;
    PQclear(r);
    return o;
}

Outcome copyOut(PGconn *c, const char *sql)
{
    Outcome o;
    BenchGrow<char> text;
    const std::string copy = std::string("COPY (") + sql + ") TO STDOUT";
    QElapsedTimer t;
    t.start();
    PGresult *r = PQexec(c, copy.c_str());
    if (PQresultStatus(r) != PGRES_COPY_OUT)
        fail(r);
    PQclear(r);
    char *buf = nullptr;
    int len;
    while ((len = PQgetCopyData(c, &buf, 0)) > 0) {
        if (o.rows == 0) {
            o.first = t.nsecsElapsed() / 1e6;
            o.firstLaunch = sinceLaunchMs();
        }
        ++o.rows;
        std::memcpy(text.extend(size_t(len)), buf, size_t(len));
        PQfreemem(buf);
    }
    if (len == -2) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        std::exit(1);
    }
    while (PGresult *end = PQgetResult(c)) {
        if (PQresultStatus(end) != PGRES_COMMAND_OK)
            fail(end);
        PQclear(end);
    }
    o.wall = t.nsecsElapsed() / 1e6;
    o.textBytes = (long long)text.size;   // COPY text: values plus tabs and line ends
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_fetch ours|libpq|pqexec|copy SQL\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char *sql = argv[2];
    const char *host = env("QX_PGHOST", "localhost"), *port = env("QX_PGPORT", "5432"),
               *user = env("QX_PGUSER", "postgres"), *pass = env("QX_PGPASSWORD", ""),
               *db = env("QX_PGDATABASE", "postgres");

    QElapsedTimer connectTimer;
    connectTimer.start();
    Outcome o;
    double connectMs = 0;
    if (mode != "ours") {
        PGconn *c = connectLibpq(host, port, user, pass, db);
        connectMs = connectTimer.nsecsElapsed() / 1e6;
        if (mode == "libpq")
            o = singleRow(c, sql);
        else if (mode == "pqexec")
            o = wholeResult(c, sql);
        else if (mode == "copy")
            o = copyOut(c, sql);
        else
            return 2;
        PQfinish(c);
    } else {
        pg::Connection c;
        c.setParam("Server", QString::fromUtf8(host));
        c.setParam("Port", QString::fromUtf8(port));
        c.setParam("User_Name", QString::fromUtf8(user));
        c.setParam("Password", QString::fromUtf8(pass));
        c.setParam("Database", QString::fromUtf8(db));
        c.connect();
        connectMs = connectTimer.nsecsElapsed() / 1e6;
        pg::Query q(&c);
        q.setParamCreation(false);
        q.setSQL(QString::fromUtf8(sql));
        QElapsedTimer t;
        q.onRowsArrived = [&](qint64) {
            if (o.first < 0) {
                o.first = t.nsecsElapsed() / 1e6;
                o.firstLaunch = sinceLaunchMs();
            }
        };
        t.start();
        q.open();
        o.wall = t.nsecsElapsed() / 1e6;
        o.rows = q.recordCount();
        // The store's own size (arena and row index) stands for the text kept.
        o.textBytes = q.rows().bytesUsed();
    }
    std::printf("%s wall_ms=%.1f first_row_ms=%.2f first_row_launch_ms=%.2f connect_ms=%.1f kept_bytes=%lld rows=%lld\n",
                mode.c_str(), o.wall, o.first, o.firstLaunch, connectMs, o.textBytes, o.rows);
    if (o.summed)
        std::printf("sum_first=%lld\n", o.sumFirst);
    return 0;
}
