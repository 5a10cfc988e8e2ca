// Opens the definition window of one table as the object list opens it (log
// on, then the window read and shown) and prints how long the opening took
// and how many columns, constraints and indexes the window shows:
//   ours wall_ms=<n> setup_ms=<n> columns=<n> constraints=<n> indexes=<n>
// wall_ms runs from the open until the window is painted with its
// definition; setup_ms is the time before it (start-up and log-on).
//   bench_tableopen SCHEMA TABLE
// TABLE "-" logs on and opens nothing (what the log-on alone sends).

#include "../benchsession.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "core/qxsub.h"
#include "editors/table/ftable.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QElapsedTimer setup;
    setup.start();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_tableopen SCHEMA TABLE\n");
        return 2;
    }
    const QString schema = QString::fromLocal8Bit(argv[1]);
    const QString table = QString::fromLocal8Bit(argv[2]);
    qxsubInitialize();
    TfrmTable::Register();
    int rc = 0;
    {
        auto main = std::make_unique<TfrmMain>();
        TfrmObject *s = benchSession(main.get());
        QApplication::processEvents();
        const qint64 setupMs = setup.elapsed();
        if (table == QLatin1String("-"))
            return 0;
        QElapsedTimer t;
        t.start();
        auto *w = static_cast<TfrmTable *>(s->OpenObject(ObjectKind::Table, schema, table, omDefine, false, 0, 0, QString()));
        if (!w) {
            std::fprintf(stderr, "no table %s.%s\n", argv[1], argv[2]);
            return 1;
        }
        w->repaint();
        QApplication::processEvents();
        const qint64 ms = t.elapsed();
        const ddl::TableDef &def = w->LoadedDef();
        std::printf("ours wall_ms=%lld setup_ms=%lld columns=%d constraints=%d indexes=%d\n", ms, setupMs,
                    int(def.columns.size()), int(def.constraints.size()), int(def.indexes.size()));
        rc = def.found ? 0 : 1;
    }
    return rc;
}
