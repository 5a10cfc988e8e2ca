// A query run from the SQL window as the user runs it: the main window, a
// session window logged on, the SQL window on that session with the text in
// its editor, and its run command (what the run button and its key do).
// Offscreen. Prints one line:
//   window wall_ms=<n> first_row_ms=<n> rows=<n> sum_first=<n> peak_kb=<n>
//          kept_bytes=<n> bytes_per_row=<n>
// wall_ms counts from the run command until all rows are in the result page
// (the command has returned); first_row_ms until the result grid has
// finished painting itself with rows in it for the first time. sum_first is
// the sum of the first column (the reference prints the same) so the two
// sides are checked to have read the same values, not only as many.
// kept_bytes is what the result page holds for its rows: the row store's
// arena and row index (bytes_per_row the same per row); held_bytes_per_row
// is the growth of the process's resident memory from before the run to
// after it, per row (the grid's own per-row state included).
// Usage: bench_sqlwindow SQL

#include "../benchmem.h"

// The program's headers take these whole from its precompiled header.
#include <QMenu>
#include <QToolButton>

#include "sqltools/sqlwindow/fsql.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "platform/pg/pgquery.h"
#include "data/grid/qxdbgrid.h"
#include "data/grid/qxdbgridh.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <cstdio>
#include <memory>

namespace {

QString env(const char *name, const char *def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

// Notes when a watched grid has finished its first paint with rows in it:
// the paint of a viewport is seen starting, and the first event the
// application delivers after it closes that paint.
class FirstPaint : public QObject
{
public:
    FirstPaint(const QElapsedTimer &clock, TfraData *frame) : m_clock(clock), m_frame(frame) {}
    double ms = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (ms >= 0)
            return false;
        if (m_painting) {
            ms = m_clock.nsecsElapsed() / 1e6;
            return false;
        }
        if (e->type() == QEvent::Paint && m_clock.isValid() && m_frame->Model()->rowCount() > 0
            && (o == m_frame->grdData1->viewport() || o == m_frame->grdData2->viewport()))
            m_painting = true;
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    TfraData *m_frame;
    bool m_painting = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sqlwindow SQL\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString sql = QString::fromUtf8(argv[1]);
    qxsubInitialize();
    InstallFormSessionHooks();
    // A message (the server's error, say) fails the run instead of waiting
    // for an answer no one gives.
    QStringList messages;
    qxui::Dialogs::setResponder([&](const qxui::DialogRequest &q) {
        messages << q.text;
        qxui::DialogAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    int rc = 0;
    {
        auto main = std::make_unique<TfrmMain>();
        main->show();
        auto *s = new TfrmObject(main.get(), env("QX_PGHOST", "localhost"), env("QX_PGPORT", "5432"),
                                 env("QX_PGDATABASE", "postgres"), QStringLiteral("public"),
                                 env("QX_PGUSER", "postgres"), env("QX_PGPASSWORD", ""));
        s->show();
        auto *w = new TfrmSQL(s);
        w->show();
        w->txtSQL->setText(sql);
        QApplication::processEvents();

        QElapsedTimer t;
        FirstPaint first(t, w->fraData);
        app.installEventFilter(&first);
        const long base = benchCurrentRssKb();
        benchResetPeakRss();
        t.start();
        w->actExec->trigger();
        const double wall = t.nsecsElapsed() / 1e6;
        // A grid that had no reason to paint while the rows came paints now.
        QApplication::processEvents();
        app.removeEventFilter(&first);
        const long peak = benchPeakRssKb() - base;
        const long held = benchCurrentRssKb() - base;

        TqxGridModel *model = w->fraData->Model();
        const int rows = model->rowCount();
        const long long kept = w->fraData->qryData()->rows().bytesUsed();
        long long sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += model->ValueText(r, 0).toLongLong();
        if (!messages.isEmpty()) {
            std::fprintf(stderr, "the window said: %s\n", qPrintable(messages.join(QLatin1Char('\n'))));
            rc = 1;
        }
        if (w->pagData->count() != 1) {
            std::fprintf(stderr, "expected one result page, found %d\n", w->pagData->count());
            rc = 1;
        }
        std::printf("window wall_ms=%.1f first_row_ms=%.2f rows=%d sum_first=%lld peak_kb=%ld kept_bytes=%lld "
                    "bytes_per_row=%.1f held_bytes_per_row=%.1f\n",
                    wall, first.ms, rows, sum, peak, kept, rows ? double(kept) / rows : 0.0,
                    rows ? held * 1024.0 / rows : 0.0);
        std::fflush(stdout);
        w->CloseWindow();
        s->close();
        delete s;
    }
    qxui::Dialogs::setResponder(nullptr);
    qxsubFinalize();
    return rc;
}
