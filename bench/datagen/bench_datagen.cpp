// Generates rows into a table through the test-data generator window (the
// count typed into the window, the run started with its button and its
// question answered) and prints:
//   wall_ms=<n> rows=<n> setup_ms=<n>
// wall_ms runs from the command until the run has ended, with the session
// connected and the window open beforehand; rows is the table's row count
// read back afterwards. The run commits once, at its end (commit interval 0):
//   bench_datagen run SCHEMA TABLE COUNT SEED
// The same rows in COPY's text form, for psql's \copy into TARGET:
//   bench_datagen copy SCHEMA TABLE COUNT SEED TARGET OUTFILE
// (OUTFILE gets the rows, OUTFILE.sql the psql script that empties TARGET
// and copies them in, timing the \copy alone.)

#include "datatools/datagen/datagen.h"
#include "datatools/datagen/fdatagen.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgcopyin.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "core/ui/qxstdctl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QToolBar>

#include <cstdio>
#include <memory>

namespace {

QString env(const char *name, const char *def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

// The rules both sides use, ten columns: a sequence key, random texts of
// several kinds, numbers (one with NULLs), a date, a date-time and a choice.
void setRules(TColParamsList &cols)
{
    for (TColParams &c : cols) {
        c.ClearRule();
        if (c.ColumnName == QLatin1String("id")) {
            c.SetType = stSeqNum;
            c.NumFrom = 1;
            c.Marume = 1;
        } else if (c.ColumnName == QLatin1String("name")) {
            c.SetType = stRandStr;
            c.StrType = 2;
        } else if (c.ColumnName == QLatin1String("mail")) {
            c.SetType = stRandStr;
            c.StrType = 5;
        } else if (c.ColumnName == QLatin1String("qty")) {
            c.SetType = stRandNum;
            c.NumFrom = 1;
            c.NumTo = 1000;
        } else if (c.ColumnName == QLatin1String("price")) {
            c.SetType = stRandNum;
            c.NumTo = 10000;
            c.NullPar = 10;
        } else if (c.ColumnName == QLatin1String("made")) {
            c.SetType = stRandDate;
            c.DateFrom = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
            c.DateTo = QDateTime(QDate(2030, 12, 31), QTime(0, 0));
        } else if (c.ColumnName == QLatin1String("code")) {
            c.SetType = stRandStr;
            c.StrType = 0;
            c.StrFull = true;
        } else if (c.ColumnName == QLatin1String("tel")) {
            c.SetType = stRandStr;
            c.StrType = 6;
        } else if (c.ColumnName == QLatin1String("stamp")) {
            c.SetType = stRandDtTm;
            c.DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
            c.DateTo = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
        } else if (c.ColumnName == QLatin1String("kind")) {
            c.SetType = stIn;
            c.Variable = QStringList{QStringLiteral("retail"), QStringLiteral("wholesale"), QStringLiteral("online"),
                                     QStringLiteral("export")};
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer setup;
    setup.start();
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_datagen run|copy SCHEMA TABLE COUNT SEED [TARGET OUTFILE]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString schema = QString::fromLocal8Bit(argv[2]);
    const QString table = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    const quint64 seed = QString::fromLocal8Bit(argv[5]).toULongLong();
    qxsubInitialize();
    TfrmDataGenerate::Register();

    int rc = 0;
    {
        auto main = std::make_unique<TfrmMain>();
        auto *s = new TfrmObject(main.get(), env("QX_PGHOST", "localhost"), env("QX_PGPORT", "5432"),
                                 env("QX_PGDATABASE", "postgres"), schema, env("QX_PGUSER", "postgres"),
                                 env("QX_PGPASSWORD", ""));
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        // one transaction for the whole run, as \copy has; set after the
        // main window has loaded the options, which would restore the default
        qxOption.DataGenCommit = 0;
        auto w = std::make_unique<TfrmDataGenerate>(s, schema, table);
        w->show();
        TColParamsList &cols = const_cast<TColParamsList &>(w->ColParams());
        setRules(cols);
        w->Random.Seed(seed);
        if (mode == QLatin1String("copy")) {
            if (argc < 8)
                return 2;
            // the same generator and seed: the same rows as the window's run
            const QString out = QString::fromLocal8Bit(argv[7]);
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            TDataGenContext ctx;
            QStringList names;
            for (const TColParams &c : cols)
                if (c.SetType != stNone)
                    names << sqltext::quoteCatalogIdent(c.ColumnName, sqltext::NameCase::Quoted);
            for (int n = 0; n < count; ++n)
                {
                QByteArray line;
                pg::CopyIn::appendRow(line, SetRowValues(cols, n, ctx, w->Random, nullptr));
                f.write(line);
            }
            const QString target = sqltext::quoteCatalogIdent(schema, sqltext::NameCase::Quoted) + QLatin1Char('.')
                + sqltext::quoteCatalogIdent(QString::fromLocal8Bit(argv[6]), sqltext::NameCase::Quoted);
            QFile script(out + QStringLiteral(".sql"));
            if (!script.open(QIODevice::WriteOnly))
                return 1;
            script.write(("TRUNCATE " + target + ";\n\\timing on\n\\copy " + target + "(" + names.join(QStringLiteral(", "))
                          + ") FROM '" + out + "'\n\\timing off\nSELECT 'rows=' || count(*) FROM " + target + ";\n")
                             .toUtf8());
        } else {
            s->ExecuteSQL(QStringLiteral("TRUNCATE ") + sqltext::quoteCatalogIdent(schema, sqltext::NameCase::Quoted)
                + QLatin1Char('.') + sqltext::quoteCatalogIdent(table, sqltext::NameCase::Quoted));
            w->txtCount->setText(QString::number(count));
            const qint64 setupMs = setup.elapsed();
            QElapsedTimer t;
            t.start();
            w->btnExec->trigger();
            const qint64 ms = t.elapsed();
            pg::Query q(&s->dbsMain);
            q.setSQL(QStringLiteral("SELECT count(*) FROM ")
                + sqltext::quoteCatalogIdent(schema, sqltext::NameCase::Quoted) + QLatin1Char('.')
                + sqltext::quoteCatalogIdent(table, sqltext::NameCase::Quoted));
            q.open();
            const qint64 rows = q.fields(0).asLargeInt();
            q.close();
            if (!w->txtLog->toPlainText().contains(QStringLiteral("データ作成処理が終了しました。")))
                rc = 1;
            std::printf("ours wall_ms=%lld rows=%lld setup_ms=%lld\n", static_cast<long long>(ms),
                        static_cast<long long>(rows), static_cast<long long>(setupMs));
            std::fflush(stdout);
        }
        qxui::Dialogs::setResponder(nullptr);
        w.reset();
        s->close();
        delete s;
    }
    qxsubFinalize();
    return rc;
}
