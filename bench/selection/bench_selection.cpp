// Selects rows of the object list's list view one range at a time, the way
// clicks and per-row code do, and deselects them again:
//   bench_selection ROWS every|alternate|blocks
// every: each row on its own; alternate: every other row (as many separate
// ranges as the shape allows); blocks: three rows, two left out. Prints
//   wall_ms=<select and deselect> select_ms=<n> deselect_ms=<n> rows=<selected>

#include "shell/controls/qxcomctrls.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_selection ROWS every|alternate|blocks\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const char *shape = argv[2];
    const int step = !std::strcmp(shape, "every") ? 1 : !std::strcmp(shape, "alternate") ? 2 : 5;
    const int width = !std::strcmp(shape, "blocks") ? 3 : 1;
    TqxListView lv;
    lv.setMultiSelect(true);
    lv.AddColumn(QStringLiteral("name"));
    lv.AddColumn(QStringLiteral("kind"));
    lv.BeginUpdate();
    for (int i = 0; i < n; ++i)
        lv.AddItem(QStringLiteral("t%1").arg(i), {QStringLiteral("TABLE")});
    lv.EndUpdate();
    lv.resize(800, 600);
    lv.show();
    QApplication::processEvents();
    QItemSelectionModel *sm = lv.selectionModel();
    const QAbstractItemModel *m = lv.model();
    auto range = [&](int top) {
        return QItemSelection(m->index(top, 0), m->index(std::min(top + width, n) - 1, 1));
    };
    QElapsedTimer t;
    t.start();
    for (int top = 0; top < n; top += step)
        sm->select(range(top), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    lv.viewport()->repaint();
    const double selectMs = t.nsecsElapsed() / 1e6;
    const int selected = lv.SelCount();
    t.restart();
    for (int top = 0; top < n; top += step)
        sm->select(range(top), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    lv.viewport()->repaint();
    const double deselectMs = t.nsecsElapsed() / 1e6;
    if (lv.SelCount() != 0) {
        std::fprintf(stderr, "rows left selected\n");
        return 1;
    }
    std::printf("wall_ms=%.1f select_ms=%.1f deselect_ms=%.1f rows=%d\n", selectMs + deselectMs, selectMs, deselectMs,
                selected);
    return 0;
}
