// Generates rows into a table through the test-data generator window (the
// count typed into the window, the run started with its button and its
// question answered) and prints:
//   wall_ms=<n> rows=<n> setup_ms=<n>
// wall_ms runs from the command until the run has ended, with the session
// connected and the window open beforehand; rows is the table's row count
// read back afterwards.
//   bench_datagen run SCHEMA TABLE COUNT SEED
// The same rows as INSERT statements in one transaction, for psql:
//   bench_datagen sql SCHEMA TABLE COUNT SEED TARGET OUTFILE
// (TARGET is the table the statements write, emptied first.)

#include "datagen/datagen.h"
#include "datagen/fdatagen.h"
#include "fmain.h"
#include "fobject.h"
#include "pgquery.h"
#include "qxdialogs.h"
#include "qxsub.h"
#include "qxsub_option.h"
#include "qxstdctl.h"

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

// The rules both sides use: a sequence key, random text, numbers and dates.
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
        }
    }
}

QString sqlLiteral(const TParamValue &v)
{
    if (!v)
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + QString::fromUtf8(*v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer setup;
    setup.start();
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_datagen run|sql SCHEMA TABLE COUNT SEED [TARGET OUTFILE]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString schema = QString::fromLocal8Bit(argv[2]);
    const QString table = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    const quint64 seed = QString::fromLocal8Bit(argv[5]).toULongLong();
    qxsubInitialize();
    TfrmDataGenerate::Register();
    // one transaction for the whole run, as psql's side has
    qxOption.DataGenCommit = 0;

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
        auto w = std::make_unique<TfrmDataGenerate>(s, schema, table);
        w->show();
        TColParamsList &cols = const_cast<TColParamsList &>(w->ColParams());
        setRules(cols);
        w->Random.Seed(seed);
        if (mode == QLatin1String("sql")) {
            if (argc < 8)
                return 2;
            // the same generator and seed: the same rows as the window's run
            QFile f(QString::fromLocal8Bit(argv[7]));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            TDataGenContext ctx;
            QStringList names;
            for (const TColParams &c : cols)
                if (c.SetType != stNone)
                    names << QuoteIdent(c.ColumnName, true);
            const QString head = QStringLiteral("INSERT INTO ") + QuoteIdent(schema, true) + QLatin1Char('.')
                                 + QuoteIdent(QString::fromLocal8Bit(argv[6]), true) + QLatin1Char('(')
                                 + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
            f.write("BEGIN;\nTRUNCATE " + (QuoteIdent(schema, true) + QLatin1Char('.')
                                           + QuoteIdent(QString::fromLocal8Bit(argv[6]), true)).toUtf8() + ";\n");
            for (int n = 0; n < count; ++n) {
                const TRowValues v = SetRowValues(cols, n, ctx, w->Random, nullptr);
                QStringList lits;
                for (const TParamValue &p : v)
                    lits << sqlLiteral(p);
                f.write((head + lits.join(QStringLiteral(", ")) + QStringLiteral(");\n")).toUtf8());
            }
            f.write("COMMIT;\n");
        } else {
            s->ExecuteSQL(QStringLiteral("TRUNCATE ") + QuoteIdent(schema, true) + QLatin1Char('.') + QuoteIdent(table, true));
            w->txtCount->setText(QString::number(count));
            const qint64 setupMs = setup.elapsed();
            QElapsedTimer t;
            t.start();
            w->btnExec->trigger();
            const qint64 ms = t.elapsed();
            pg::Query q(&s->dbsMain);
            q.setSQL(QStringLiteral("SELECT count(*) FROM ") + QuoteIdent(schema, true) + QLatin1Char('.')
                     + QuoteIdent(table, true));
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
