// Unloads a table into a server-side file, or loads a server-side file into
// a table, through the loader window: the statement is built by the window,
// run by the script-run window on the session, and the window's completion
// is waited for. Prints:
//   wall_ms=<n> rows=<n> setup_ms=<n>
// wall_ms runs from the run button to the end of the run (the session
// connected and the window open beforehand); rows is the number of rows the
// file (unload: its lines) or the table (load: count(*)) holds afterwards.
//   bench_copy unload SCHEMA TABLE FOLDER
//   bench_copy load SCHEMA TABLE FILE     (the table is emptied first)

#include "backup/listpair.h"
#include "backup/popupcombo.h"
#include "fmain.h"
#include "fobject.h"
#include "loader/floader.h"
#include "pgquery.h"
#include "qxcomctrls.h"
#include "qxdialogs.h"
#include "qxstdctl.h"
#include "qxsub.h"
#include "qxsub_option.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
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
            s->ExecuteSQL(QStringLiteral("TRUNCATE ") + QuoteCatalogIdent(schema, true) + QLatin1Char('.')
                          + QuoteCatalogIdent(table, true));
            w->pagLoader->setCurrentWidget(w->tabLoad);
            w->txtDataFile->setText(path);
            w->cmbSchemaFrom->setEditText(schema);
            w->cmbTableFrom->setEditText(table);
        }
        const qint64 setupMs = setup.elapsed();
        QElapsedTimer t;
        t.start();
        w->btnExec->click();
        const qint64 wall = t.elapsed();
        qint64 rows = -1;
        if (unload) {
            rows = countLines(w->txtSaveDir->text() + schema + QLatin1Char('.') + table + QStringLiteral(".dat"));
        } else {
            pg::Query *q = s->OpenSQL(QStringLiteral("SELECT count(*) FROM ") + QuoteCatalogIdent(schema, true)
                                      + QLatin1Char('.') + QuoteCatalogIdent(table, true));
            rows = q->eof() ? -1 : q->fields(0).asLargeInt();
        }
        std::printf("wall_ms=%lld rows=%lld setup_ms=%lld\n", (long long)wall, (long long)rows, (long long)setupMs);
        std::fflush(stdout);
        rc = failures ? 1 : 0;
    }
    qxsubFinalize();
    return rc;
}
