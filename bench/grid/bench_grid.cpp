// A large result shown in the vertical grid, against a bare libpq loop that
// keeps every value. Prints one line:
//   <mode> wall_ms=<n> first_row_ms=<n> peak_kb=<n> text_bytes=<n> rows=<n> [scroll_ms=<n>] [cancel_ms=<n>]
//   (libpq also prints sum_first, the sum of the first column, a check figure)
// mode "grid":   pg::Query into its row store, TqxGridModel over it, a real
//                TqxDBGridV shown (offscreen): first_row_ms is when the first
//                rows have been painted, wall_ms when all rows are in,
//                scroll_ms the time to go to the last record and paint it;
// mode "cancel": the same, with Esc pressed 200 ms after the query was sent:
//                cancel_ms is the time from Esc until the grid is usable again;
// mode "libpq":  single-row mode, every value copied into one geometrically
//                growing buffer with a 4-byte offset per value (what a client
//                must keep to show the rows; ../libpqkeep.h).
// peak_kb is the growth of the peak resident size during the fetch.

#include "../benchmem.h"
#include "../libpqkeep.h"
#include "data/grid/qxdbgrid.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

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
        std::fprintf(stderr, "usage: bench_grid grid|cancel|libpq SQL\n");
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
        const long base = benchCurrentRssKb();
        BenchKept kept;
        t.start();
        benchKeepRows(c, sql, kept, [&] { firstMs = t.nsecsElapsed() / 1e6; });
        rows = kept.rows;
        textBytes = kept.textBytes;
        const double wall = t.nsecsElapsed() / 1e6;
        // What the loop keeps, counted as bench/fetch counts it: the values'
        // bytes and one 4-byte offset per value.
        const long long keptBytes = (long long)(kept.text.size + kept.ends.size * sizeof(uint32_t));
        std::printf("libpq wall_ms=%.1f first_row_ms=%.2f peak_kb=%ld text_bytes=%lld rows=%lld values=%zu sum_first=%lld "
                    "kept_bytes=%lld bytes_per_row=%.1f\n",
                    wall, firstMs, peakRssKb() - base, textBytes, rows, kept.ends.size, benchSumFirstColumn(kept),
                    keptBytes, rows ? double(keptBytes) / double(rows) : 0.0);
        PQfinish(c);
        return 0;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    TqxGridModel model;
    model.setQuery(&q);
    TqxDBGridV grid;
    grid.SetOptions(TqxDBGridV::DefaultOptions | dgMultiSelect);
    grid.SetDataModel(&model);
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();

    // The grid paints the first rows itself when they arrive; this runs after it.
    int paints = 0;
    struct PaintCounter : QObject {
        int *n;
        const TqxGridModel *m;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && m->rowCount() > 0)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &paints;
    counter.m = &model;
    grid.viewport()->installEventFilter(&counter);
    QObject::connect(&model, &TqxGridModel::rowsFetched, [&](int) {
        if (firstMs < 0 && paints > 0)
            firstMs = t.nsecsElapsed() / 1e6;
    });

    double escAt = -1, cancelMs = -1;
    if (mode == "cancel") {
        QTimer::singleShot(200, [&] {
            escAt = t.nsecsElapsed() / 1e6;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&grid, &press);
        });
    }

    const long base = benchCurrentRssKb();
    t.start();
    try {
        model.Open();
    } catch (const pg::Error &e) {
        if (mode != "cancel" || !e.isCancel()) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        cancelMs = t.nsecsElapsed() / 1e6 - escAt;
    }
    const double wall = t.nsecsElapsed() / 1e6;
    const long peak = peakRssKb() - base;
    rows = model.rowCount();
    const pg::RowStore &s = q.rows();
    for (qint64 r = 0; r < rows; ++r)
        for (int col = 0; col < s.fieldCount(); ++col) {
            int len;
            s.data(r, col, &len);
            textBytes += len;
        }
    if (mode == "cancel") {
        std::printf("cancel wall_ms=%.0f esc_at_ms=%.0f cancel_ms=%.1f rows=%lld\n", wall, escAt, cancelMs, rows);
        return 0;
    }
    QElapsedTimer st;
    st.start();
    grid.KeyDown(Qt::Key_End, Qt::ControlModifier);
    grid.viewport()->repaint();
    const double scrollMs = st.nsecsElapsed() / 1e6;
    if (grid.currentIndex().row() != rows - 1) {
        std::fprintf(stderr, "not on the last record\n");
        return 1;
    }
    std::printf("grid wall_ms=%.0f first_row_ms=%.2f peak_kb=%ld text_bytes=%lld rows=%lld scroll_ms=%.1f store_kb=%lld\n",
                wall, firstMs, peak, textBytes, rows, scrollMs, s.bytesUsed() / 1024);
    return 0;
}
