// Writes the DDL of the tables (with their indexes and constraints), views
// and sequences of one schema into one script file through the object list's
// script output (the rows selected in the schema node, privileges as GRANT
// statements after each object) and prints:
//   wall_ms=<n> objects=<n> script_bytes=<n> setup_ms=<n> peak_output_kb=<n> kept_kb=<n>
// wall_ms runs from the command until the completion message, with the
// session connected and the schema's rows listed beforehand; setup_ms is the
// time before it (start-up, log-on, listing). peak_output_kb is how far the
// resident size rose above its level before the command while the script
// was written, kept_kb how much of that was still held after it (the
// options window and the completion message closed, deferred deletions
// done).
//   bench_script SCHEMA OUTFILE [--memory]
// With --memory the same objects are then written once more, one file per
// object (each object's privileges in its own file) into OUTFILE.objects/,
// and the output's memory is set against what it wrote:
//   largest_object_bytes=<n> peak_per_script=<x> peak_per_largest=<x>
// largest_object_bytes is the largest of those files (one object's text as
// the script holds it), peak_per_script the peak growth over the script's
// size, peak_per_largest the peak growth over the largest object's text.

#include "../benchmem.h"
#include "../benchsession.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/keyed_register.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"
#include "editors/objwindows.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "editors/table/ftable.h"

#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QElapsedTimer setup;
    setup.start();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_script SCHEMA OUTFILE [--memory]\n");
        return 2;
    }
    const QString schema = QString::fromLocal8Bit(argv[1]);
    const QString outFile = QString::fromLocal8Bit(argv[2]);
    const bool memory = argc > 3 && qstrcmp(argv[3], "--memory") == 0;
    qxsubInitialize();
    objops::RegisterObjectOperations();
    TfrmTable::Register();
    RegisterViewSeqSchemaWindows();
    RegisterKeyedEditors();
    qxOption.Encoding = 2;

    int rc = 0;
    {
        auto main = std::make_unique<TfrmMain>();
        TfrmObject *s = benchSession(main.get());
        if (!benchShowSchema(s, schema)) {
            std::fprintf(stderr, "no schema node %s\n", argv[1]);
            return 1;
        }
        // Tables (with their indexes and constraints), views and sequences:
        // the statements a schema dump holds, each object once. One
        // selection change for the chosen rows, as a user's clicks make it,
        // not one per row; the output takes the rows it wrote out of the
        // selection, so each output selects them anew.
        const auto selectObjects = [s] {
            QItemSelection want;
            const QAbstractItemModel *model = s->lstObject->model();
            const int lastColumn = model->columnCount() - 1;
            for (int i = 0; i < s->lstObject->ItemCount(); ++i) {
                const QString kind = s->lstObject->Item(i)->SubItem(1);
                if (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW") || kind == QLatin1String("SEQUENCE"))
                    want.select(model->index(i, 0), model->index(i, lastColumn));
            }
            s->lstObject->selectionModel()->select(want, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        selectObjects();
        const int objects = s->lstObject->SelCount();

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
        // One output as the user starts it: the options window answered
        // with OK, the completion message with OK.
        const auto output = [&](bool oneScript, const QString &path) {
            ScriptOption = TScriptOption();
            ScriptOption.OneScript = oneScript;
            ScriptOption.SameName = true;
            ScriptOption.Index = true;
            ScriptOption.Grant = true;
            ScriptOption.GrantMode = 0;
            ScriptOption.Owner = 0;
            ScriptOption.Path = path;
            messages.clear();
            s->mnuObjectClick();
            s->actScript->trigger();
            if (messages != QStringList{QStringLiteral("スクリプトが出力されました。")}) {
                std::fprintf(stderr, "script output failed: %s\n", qPrintable(messages.join(QLatin1Char('\n'))));
                rc = 1;
            }
        };

        const qint64 setupMs = setup.elapsed();
        const long baseKb = benchCurrentRssKb();
        benchResetPeakRss();
        QElapsedTimer t;
        t.start();
        output(true, outFile);
        const qint64 ms = t.elapsed();
        const long peakKb = benchPeakRssKb() - baseKb;
        // What the windows left for the event loop to delete goes first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long keptKb = benchCurrentRssKb() - baseKb;
        const qint64 scriptBytes = QFileInfo(outFile).size();
        std::printf("ours wall_ms=%lld objects=%d script_bytes=%lld setup_ms=%lld peak_output_kb=%ld kept_kb=%ld\n",
                    static_cast<long long>(ms), objects, static_cast<long long>(scriptBytes),
                    static_cast<long long>(setupMs), peakKb, keptKb);
        if (memory) {
            const QString folder = outFile + QStringLiteral(".objects");
            QDir(folder).removeRecursively();
            selectObjects();
            output(false, folder);
            qint64 largest = 0, files = 0;
            for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files)) {
                largest = std::max(largest, f.size());
                ++files;
            }
            QDir(folder).removeRecursively();
            if (largest <= 0 || scriptBytes <= 0) {
                std::fprintf(stderr, "no object files written into %s\n", qPrintable(folder));
                rc = 1;
            } else {
                const double peakBytes = double(peakKb) * 1024.0;
                std::printf("ours object_files=%lld largest_object_bytes=%lld peak_per_script=%.2f "
                            "peak_per_largest=%.2f\n",
                            static_cast<long long>(files), static_cast<long long>(largest),
                            peakBytes / double(scriptBytes), peakBytes / double(largest));
            }
        }
        qxui::Dialogs::setResponder(nullptr);
        std::fflush(stdout);
        s->close();
        delete s;
    }
    qxsubFinalize();
    return rc;
}
