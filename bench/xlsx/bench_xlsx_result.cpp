// A query result exported from the result frame through its Excel button:
// the frame opens the query (not timed), then btnExcelClick runs with the
// plain save dialog answered with OUT (column names as titles, from A1).
// Prints: wall_ms=<click to saved file> rows=<n> export_peak_kb=<growth of
// the peak resident size during the export over the size before it>.
//   bench_xlsx_result SQL OUT.xlsx
// The server comes from QX_PGHOST, QX_PGPORT, QX_PGUSER, QX_PGPASSWORD and
// QX_PGDATABASE.

#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_model.h"
#include "platform/pg/pgconnection.h"
#include "platform/ui/qxdialogs.h"
#include "core/options/qxsub_option.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

const char *env(const char *name, const char *def)
{
    const char *v = std::getenv(name);
    return v && *v ? v : def;
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// Resets the peak resident size (VmHWM) to the current size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_xlsx_result SQL OUT.xlsx\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pg::Connection c;
    c.setParam("Server", QString::fromUtf8(env("QX_PGHOST", "localhost")));
    c.setParam("Port", QString::fromUtf8(env("QX_PGPORT", "5432")));
    c.setParam("User_Name", QString::fromUtf8(env("QX_PGUSER", "postgres")));
    c.setParam("Password", QString::fromUtf8(env("QX_PGPASSWORD", "")));
    c.setParam("Database", QString::fromUtf8(env("QX_PGDATABASE", "postgres")));
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        c.connect();
        TfraData frame;
        frame.SetConnection(&c);
        frame.SetSQL(QString::fromUtf8(argv[1]));
        frame.Prepare();
        frame.Open();
        const int rows = frame.Model()->rowCount();

        qxOption.ExcelExt = QStringLiteral(".XLSX");
        qxOption.ExcelDialog = true;
        qxOption.ExcelMode = 0;
        qxOption.ExcelTitle = tmColumnName;
        qxOption.ExcelRefresh = false;
        QString said;
        qxui::Dialogs::setResponder([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            if (q.kind == qxui::DialogKind::SaveFile)
                a.paths = QStringList{out};
            else {
                said = q.text;
                a.button = QMessageBox::Ok;
            }
            return a;
        });
        QFile::remove(out);
        const long before = statusKb("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        frame.btnExcelClick();
        const double wall = t.nsecsElapsed() / 1e6;
        const long peak = statusKb("VmHWM:") - before;
        if (said != QStringLiteral("ファイルに出力しました。") || !QFile::exists(out)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(said));
            return 1;
        }
        std::printf("wall_ms=%.1f rows=%d export_peak_kb=%ld\n", wall, rows, peak);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
