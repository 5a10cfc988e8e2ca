// Unloads a table into a file, or loads a file into a table, through the
// loader window: the statement is built by the window and run on the
// session's connection (COPY TO STDOUT / FROM STDIN), the data written or
// read by the window. Prints:
//   wall_ms=<n> rows=<n> setup_ms=<n> server_ms=<n> file_sum=<n>|table_sum=<n>
// wall_ms runs from the run button to the end of the run (the session
// connected, the window open and painted beforehand, as the user sees it
// before pressing the button); rows is the number of rows the file (unload:
// its lines) or the table (load: count(*)) holds afterwards; server_ms the
// server's own time for the COPY (pg_stat_statements, reset before the run);
// file_sum the first 48 bits of the file's md5 as the server reads it,
// table_sum the sum of the hashes of the loaded rows' texts.
//   bench_copy unload SCHEMA TABLE FOLDER
//   bench_copy load SCHEMA TABLE FILE     (the table is emptied first)

#include "datatools/common/listpair.h"
#include "core/ui/qxnamebox.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "datatools/loader/floader.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

QString env(const char *name, const char *def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

qint64 countLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = 0;
    char buf[1 << 16];
    for (qint64 got; (got = f.read(buf, sizeof buf)) > 0;)
        for (qint64 i = 0; i < got; ++i)
            n += buf[i] == '\n';
    return n;
}

// The first figure of a one-row query's first row.
qint64 figure(TfrmObject *s, const QString &sql)
{
    pg::Query *q = s->OpenSQL(sql);
    const qint64 v = q->eof() ? -1 : q->fields(0).asLargeInt();
    q->close();
    return v;
}

// Lets the windows shown be painted, as they are on the screen before the
// user presses a button: the loader window painted, and then every window
// settled (no paint anywhere for a while), so that no paint left over from
// opening them falls into the timed span; fails after a deadline.
bool paintShown(QWidget *w)
{
    struct Painted : QObject {
        QWidget *target = nullptr;
        bool seen = false;
        QElapsedTimer last;   // since the last paint of any widget
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                seen = seen || o == target;
                last.start();
            }
            return false;
        }
    } painted;
    painted.target = w;
    painted.last.start();
    qApp->installEventFilter(&painted);
    // a tick wakes the wait below, which sleeps rather than spins, so the
    // settling adds no CPU time of its own to the process's
    QTimer tick;
    tick.start(20);
    QElapsedTimer t;
    t.start();
    while ((!painted.seen || painted.last.elapsed() < 300) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    qApp->removeEventFilter(&painted);
    return painted.seen;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer setup;
    setup.start();
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_copy unload|load SCHEMA TABLE PATH\n");
        return 2;
    }
    const bool unload = qstrcmp(argv[1], "unload") == 0;
    const QString schema = QString::fromLocal8Bit(argv[2]);
    const QString table = QString::fromLocal8Bit(argv[3]);
    const QString path = QString::fromLocal8Bit(argv[4]);
    qxsubInitialize();
    qxOption.CloseDDL = true;
    int failures = 0;
    qxui::Dialogs::setResponder([&](const qxui::DialogRequest &r) {
        if (r.icon == QMessageBox::Warning)
            ++failures, std::fprintf(stderr, "%s\n", qPrintable(r.text));
        qxui::DialogAnswer a;
        a.button = r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
        return a;
    });

    int rc = 0;
    {
        auto main = std::make_unique<TfrmMain>();
        auto *s = new TfrmObject(main.get(), env("QX_PGHOST", "localhost"), env("QX_PGPORT", "5432"),
                                 env("QX_PGDATABASE", "postgres"), QStringLiteral("public"),
                                 env("QX_PGUSER", "postgres"), env("QX_PGPASSWORD", ""));
        TfrmLoader *w = TfrmLoader::ShowWindow(s, unload ? QStringList{schema} : QStringList(),
                                               unload ? QStringList{table} : QStringList());
        if (!w)
            return 1;
        if (unload) {
            if (w->lstSelectTo->ItemCount() != 1) {
                std::fprintf(stderr, "no table %s.%s\n", argv[2], argv[3]);
                return 1;
            }
            w->txtSaveDir->setText(path);
        } else {
            s->ExecuteSQL(QStringLiteral("TRUNCATE ") + sqltext::quoteCatalogIdent(schema, sqltext::NameCase::Quoted)
                + QLatin1Char('.') + sqltext::quoteCatalogIdent(table, sqltext::NameCase::Quoted));
            w->pagLoader->setCurrentWidget(w->tabLoad);
            w->txtDataFile->setText(path);
            w->cmbSchemaFrom->setEditText(schema);
            w->cmbTableFrom->setEditText(table);
        }
        main->show();
        if (!paintShown(w)) {
            std::fprintf(stderr, "the loader window was not painted\n");
            return 1;
        }
        const QString target = sqltext::quoteCatalogIdent(schema, sqltext::NameCase::Quoted) + QLatin1Char('.')
            + sqltext::quoteCatalogIdent(table, sqltext::NameCase::Quoted);
        figure(s, QStringLiteral("SELECT 0 FROM pg_stat_statements_reset()"));
        const qint64 setupMs = setup.elapsed();
        QElapsedTimer t;
        t.start();
        w->btnExec->click();
        const qint64 wall = t.elapsed();
        const qint64 serverMs = figure(
            s, QStringLiteral("SELECT round(sum(total_exec_time))::bigint FROM pg_stat_statements WHERE query ILIKE 'copy%'"));
        qint64 rows = -1;
        QString sum;
        if (unload) {
            const QString file = w->txtSaveDir->text() + schema + QLatin1Char('.') + table + QStringLiteral(".dat");
            rows = countLines(file);
            sum = QStringLiteral("file_sum=%1").arg(figure(
                s, QStringLiteral("SELECT ('x' || left(md5(pg_read_binary_file(%1)), 12))::bit(48)::bigint").arg(QuoteLiteral(file))));
        } else {
            rows = figure(s, QStringLiteral("SELECT count(*) FROM ") + target);
            sum = QStringLiteral("table_sum=%1").arg(
                figure(s, QStringLiteral("SELECT sum(hashtext(t::text)) FROM %1 t").arg(target)));
        }
        std::printf("wall_ms=%lld rows=%lld setup_ms=%lld server_ms=%lld %s\n", (long long)wall, (long long)rows,
                    (long long)setupMs, (long long)serverMs, qPrintable(sum));
        std::fflush(stdout);
        rc = failures ? 1 : 0;
    }
    qxsubFinalize();
    return rc;
}
