// Fetches one query's rows and prints one line:
//   <mode> wall_ms=<n> first_row_ms=<n> peak_kb=<n> text_bytes=<n> rows=<n>
// mode "ours": through pg::Query into its row store;
// mode "libpq": a bare single-row loop that only touches each value.
// peak_kb is the growth of the process's peak resident size during the fetch.

#include "pgconnection.h"
#include "pgquery.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long currentRssKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakRssKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

const char *env(const char *name, const char *def)
{
    const char *v = std::getenv(name);
    return v && *v ? v : def;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_fetch ours|libpq SQL\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char *sql = argv[2];
    const char *host = env("QX_PGHOST", "localhost"), *port = env("QX_PGPORT", "5432"),
               *user = env("QX_PGUSER", "postgres"), *pass = env("QX_PGPASSWORD", ""),
               *db = env("QX_PGDATABASE", "postgres");

    long long textBytes = 0, rows = 0;
    double firstMs = -1;
    QElapsedTimer t;

    if (mode == "libpq") {
        const char *keys[] = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
        const char *vals[] = {host, port, user, pass, db, "UTF8", nullptr};
        PGconn *c = PQconnectdbParams(keys, vals, 0);
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(c));
            return 1;
        }
        const long base = currentRssKb();
        t.start();
        PQsendQuery(c, sql);
        PQsetSingleRowMode(c);
        unsigned sum = 0;
        while (PGresult *r = PQgetResult(c)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                if (rows == 0)
                    firstMs = t.nsecsElapsed() / 1e6;
                ++rows;
                const int n = PQnfields(r);
                for (int i = 0; i < n; ++i) {
                    const int len = PQgetlength(r, 0, i);
                    textBytes += len;
                    if (len)
                        sum += static_cast<unsigned char>(PQgetvalue(r, 0, i)[0]);
                }
            } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                std::fprintf(stderr, "%s", PQresultErrorMessage(r));
                return 1;
            }
            PQclear(r);
        }
        const double wall = t.nsecsElapsed() / 1e6;
        std::printf("libpq wall_ms=%.0f first_row_ms=%.2f peak_kb=%ld text_bytes=%lld rows=%lld check=%u\n",
                    wall, firstMs, peakRssKb() - base, textBytes, rows, sum);
        PQfinish(c);
        return 0;
    }

    pg::Connection c;
    c.setParam("Server", QString::fromUtf8(host));
    c.setParam("Port", QString::fromUtf8(port));
    c.setParam("User_Name", QString::fromUtf8(user));
    c.setParam("Password", QString::fromUtf8(pass));
    c.setParam("Database", QString::fromUtf8(db));
    c.connect();
    pg::Query q(&c);
    q.setParamCreation(false);
    q.setSQL(QString::fromUtf8(sql));
    q.onRowsArrived = [&](qint64) {
        if (firstMs < 0)
            firstMs = t.nsecsElapsed() / 1e6;
    };
    const long base = currentRssKb();
    t.start();
    q.open();
    const double wall = t.nsecsElapsed() / 1e6;
    const long peak = peakRssKb() - base;
    rows = q.recordCount();
    const pg::RowStore &s = q.rows();
    for (qint64 r = 0; r < rows; ++r)
        for (int col = 0; col < s.fieldCount(); ++col) {
            int len;
            s.data(r, col, &len);
            textBytes += len;
        }
    std::printf("ours wall_ms=%.0f first_row_ms=%.2f peak_kb=%ld text_bytes=%lld rows=%lld store_kb=%lld\n",
                wall, firstMs, peak, textBytes, rows, s.bytesUsed() / 1024);
    return 0;
}
