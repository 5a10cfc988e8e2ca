// Pasting tabular text into a table through the result frame: one INSERT per
// line, all lines in one transaction. Prints one line:
//   ours wall_ms=<n> rows=<n> connect_ms=<n>
// wall_ms counts from the paste command to the commit (after connecting and
// opening the table's rows in the frame, which is shown offscreen). The
// table is emptied first; QX_PASTE_ROWS lines (10000) are pasted.

#include "data/frame/rdata.h"
#include "platform/pg/pgconnection.h"
#include "platform/pg/pgquery.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const char *env(const char *name, const char *def)
{
    const char *v = std::getenv(name);
    return v && *v ? v : def;
}

} // namespace

// The same lines the reference inserts (see run.sh).
QString pastedText(int rows)
{
    QString text;
    text.reserve(rows * 64);
    for (int i = 1; i <= rows; ++i)
        text += QStringLiteral("%1\tname %1\tnote for row %1\t%2\r\n").arg(i).arg(i % 1000) ;
    return text;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = std::atoi(env("QX_PASTE_ROWS", "10000"));
    QElapsedTimer t;
    t.start();
    pg::Connection conn;
    conn.setParam("Server", env("QX_PGHOST", "localhost"));
    conn.setParam("Port", env("QX_PGPORT", "5432"));
    conn.setParam("Database", env("QX_PGDATABASE", "postgres"));
    conn.setParam("User_Name", env("QX_PGUSER", "postgres"));
    conn.setParam("Password", env("QX_PGPASSWORD", ""));
    conn.connect();
    conn.execute("TRUNCATE paste_t");
    const double connectMs = t.nsecsElapsed() / 1e6;

    QWidget owner;
    owner.setObjectName("frmTableBench");
    auto *frame = new TfraData(&owner);
    frame->SetConnection(&conn);
    owner.resize(900, 500);
    frame->resize(900, 500);
    owner.show();
    frame->SetSQL("SELECT id, name, note, n FROM paste_t");
    frame->Prepare();
    frame->Open();
    const QString text = pastedText(rows);

    t.restart();
    frame->grdData1->PasteRecords(text);
    const double wallMs = t.nsecsElapsed() / 1e6;

    pg::Query q(&conn);
    q.setSQL("SELECT count(*) FROM paste_t");
    q.open();
    const int stored = q.fields(0).asInteger();
    if (stored != rows) {
        std::fprintf(stderr, "expected %d rows in the table, found %d\n", rows, stored);
        return 1;
    }
    std::printf("ours wall_ms=%.1f rows=%d connect_ms=%.1f\n", wallMs, stored, connectMs);
    return 0;
}
