// Writes the rows of one table as INSERT statements into a file and prints
//   wall_ms=<n> rows=<n> file_bytes=<n> file_sum=<n> peak_output_kb=<n> peak_per_file=<x>
//   bench_tabledata SCHEMA TABLE OUTDIR ours|whole
// ours: the object list's script output of the table's row with the data
// option on, a file per table (the table's script and its rows' file), the
// options window and the completion message answered with OK; the file
// measured is the rows' file. whole: the same statements made the way that
// holds everything before writing: the whole result read into memory, every
// statement made into one list, then the list written (the reference the
// output is set against). wall_ms runs from the command to the end of the
// writing, peak_output_kb is how far the resident size rose above its level
// before it, peak_per_file that growth over the size of the rows' file;
// file_sum is a 64-bit FNV-1a sum of the file's bytes (the same file from
// both ways).

#include "../benchmem.h"
#include "../benchsession.h"
#include "ddl/ddlscript.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/sql/qxsub_script.h"
#include "ddl/table.h"
#include "editors/table/ftable.h"

#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_tabledata SCHEMA TABLE OUTDIR ours|whole\n");
        return 2;
    }
    const QString schema = QString::fromLocal8Bit(argv[1]);
    const QString table = QString::fromLocal8Bit(argv[2]);
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    const bool whole = qstrcmp(argv[4], "whole") == 0;
    qxsubInitialize();
    objops::RegisterObjectOperations();
    TfrmTable::Register();
    qxOption.Encoding = 2;
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);

    int rc = 0;
    {
        auto main = std::make_unique<TfrmMain>();
        TfrmObject *s = benchSession(main.get());
        if (!benchShowSchema(s, schema)) {
            std::fprintf(stderr, "no schema node %s\n", argv[1]);
            return 1;
        }
        s->lstObject->clearSelection();
        for (int i = 0; i < s->lstObject->ItemCount(); ++i)
            if (s->lstObject->Item(i)->Caption() == table)
                s->lstObject->Item(i)->setSelected(true);
        if (s->lstObject->SelCount() != 1) {
            std::fprintf(stderr, "no row %s\n", argv[2]);
            return 1;
        }
        QStringList messages;
        qxui::Dialogs::setResponder([&](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            if (q.kind == qxui::DialogKind::Custom) {
                auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
                o->btnOk->click();
                a.result = o->result();
                return a;
            }
            messages << q.text;
            a.button = QMessageBox::Ok;
            return a;
        });
        ScriptOption = TScriptOption();
        ScriptOption.SameName = true;
        ScriptOption.Insert = true;
        ScriptOption.InsertMode = 1;
        ScriptOption.Owner = 0;
        ScriptOption.Path = outDir + QLatin1Char('/');
        const QString rowsFile = ddl::dataScriptPath(ScriptOption.Path, 1, false, true, schema, table);

        const long baseKb = benchCurrentRssKb();
        benchResetPeakRss();
        QElapsedTimer t;
        t.start();
        qint64 rows = 0;
        if (!whole) {
            s->mnuObjectClick();
            s->actScript->trigger();
            if (messages != QStringList{QStringLiteral("スクリプトが出力されました。")}) {
                std::fprintf(stderr, "script output failed: %s\n", qPrintable(messages.join(QLatin1Char('\n'))));
                rc = 1;
            }
        } else {
            // The whole result held, as one read keeps it ...
            pg::Query all(&s->dbsMain);
            all.setParamCreation(false);
            all.setSQL(QStringLiteral("SELECT * FROM ") + sqltext::quoteCatalogIdent(schema, qxNameCase())
                + QLatin1Char('.') + sqltext::quoteCatalogIdent(table, qxNameCase()));
            all.open();
            // ... and every statement made before anything is written.
            const ddl::TableDef def = ddl::loadTableDef(s->dbsMain, schema, table, sqltext::NameCase::Quoted);
            QStringList lines;
            ddl::dataScript(s->dbsMain, def, ddl::tableText(def, sqltext::NameCase::Quoted), sqltext::NameCase::Quoted,
                            [&](const QStringList &batch) { lines << batch; });
            QDir().mkpath(QFileInfo(rowsFile).absolutePath());
            QFile f(rowsFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(rowsFile));
                return 1;
            }
            WriteScriptFileText(lines, &f, GetFileEncoding());
            f.close();
        }
        const qint64 ms = t.elapsed();
        const long peakKb = benchPeakRssKb() - baseKb;
        quint64 sum = 14695981039346656037ull;
        {
            QFile f(rowsFile);
            if (f.open(QIODevice::ReadOnly))
                while (!f.atEnd()) {
                    const QByteArray line = f.readLine();
                    if (line.startsWith("INSERT INTO "))
                        ++rows;
                    for (const char c : line)
                        sum = (sum ^ quint64(quint8(c))) * 1099511628211ull;
                }
        }
        const qint64 bytes = QFileInfo(rowsFile).size();
        std::printf("%s wall_ms=%lld rows=%lld file_bytes=%lld file_sum=%llu peak_output_kb=%ld peak_per_file=%.2f\n",
                    whole ? "whole" : "ours", static_cast<long long>(ms), static_cast<long long>(rows),
                    static_cast<long long>(bytes), static_cast<unsigned long long>(sum), peakKb, bytes > 0 ? double(peakKb) * 1024.0 / double(bytes) : 0.0);
        qxui::Dialogs::setResponder(nullptr);
        std::fflush(stdout);
        s->close();
        delete s;
    }
    QDir(outDir).removeRecursively();
    qxsubFinalize();
    return rc;
}
