// Times the list view on the object list's work, or QTreeWidget on the same
// rows (bulk insert, sortItems with a numeric key for the size column):
//   bench_listview ours|ref [ROWS [ROUNDS]]
// prints the median time of every step over the rounds as key=ms.

#include "shell/controls/qxcomctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTreeWidget>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// size is the text shown, with thousands separators. sizeValue is the same number kept for
// sorting, since "1,234" comes before "9" as text.
struct Row {
    QString name, schema, kind, size;
    double sizeValue;
};

std::vector<Row> makeRows(int n)
{
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    // The fixed seed gives both modes the same rows, so their times can be compared.
    QRandomGenerator rng(42);
    const QStringList kinds = {"TABLE", "VIEW", "INDEX", "FUNCTION", "SEQUENCE", "TRIGGER"};
    for (int i = 0; i < n; ++i) {
        const int v = int(rng.bounded(10000000));
        // The braces evaluate left to right, so the draws keep one order: size, name, kind. A draw
        // of 4711 becomes obj_0004711, and names can repeat.
        rows.push_back({QStringLiteral("obj_%1").arg(rng.bounded(1000000), 7, 10, QLatin1Char('0')),
                        QStringLiteral("schema%1").arg(i % 7), kinds.at(int(rng.bounded(kinds.size()))),
                        QLocale(QLocale::English).toString(v), double(v)});
    }
    return rows;
}

// operator< casts the other item without a check, so every item put into the tree must be a
// SizeItem.
class SizeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    double sizeValue = 0;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // An item outside a tree has no sort column and is compared by its name.
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (col == 3)
            return sizeValue < static_cast<const SizeItem &>(other).sizeValue;
        return text(col) < other.text(col);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Made before the arguments are read, because it takes the options Qt itself knows out of argc
    // and argv.
    QApplication app(argc, argv);
    if (argc < 2 || (strcmp(argv[1], "ours") && strcmp(argv[1], "ref"))) {
        std::fprintf(stderr, "usage: bench_listview ours|ref [ROWS [ROUNDS]]\n");
        return 2;
    }
    const bool ours = !strcmp(argv[1], "ours");
    const int n = argc > 2 ? atoi(argv[2]) : 15000;
    const int rounds = argc > 3 ? atoi(argv[3]) : 7;
    const std::vector<Row> rows = makeRows(n);

    // Only the widget measured is created, so that the process's peak
    // memory is its own.
    std::unique_ptr<TqxListView> lvHolder;
    // Both holders come after app and before steps: a widget must be gone before the QApplication
    // is, and the steps refer to the widget until they are destroyed themselves.
    std::unique_ptr<QTreeWidget> twHolder;
    if (ours) {
        lvHolder = std::make_unique<TqxListView>();
        TqxListView &lv = *lvHolder;
        lv.setMultiSelect(true);
        lv.AddColumn("名前", 200);
        lv.AddColumn("スキーマ", 100);
        lv.AddColumn("種類", 100);
        lv.AddColumn("サイズ", 100, Qt::AlignRight);
        lv.resize(800, 600);
        lv.show();
    } else {
        twHolder = std::make_unique<QTreeWidget>();
        QTreeWidget &tw = *twHolder;
        tw.setColumnCount(4);
        // Lets the tree take one row's height for all rows instead of measuring each.
        tw.setUniformRowHeights(true);
        tw.setRootIsDecorated(false);
        // The copy step selects all rows, which the default single selection does not allow.
        tw.setSelectionMode(QAbstractItemView::ExtendedSelection);
        tw.resize(800, 600);
        tw.show();
    }
    // The empty widget is shown and laid out here, so the first fill is not charged for it.
    app.processEvents();

    struct Step {
        const char *key;
        std::function<void()> run;
    };
    std::vector<Step> steps;
    if (ours) {
        TqxListView &lv = *lvHolder;
        // Each sort step first sets the sort ID to minus the column's one-based position (column 3
        // gives -4), so a round does not start from the ID the round before left. The lambdas
        // capture lv by reference, which reaches the widget itself after this block has ended.
        steps = {
            {"fill_ms",
             [&] {
                 lv.BeginUpdate();
                 lv.ClearItems();
                 for (const Row &r : rows)
                     lv.AddItem(r.name, {r.schema, r.kind, r.size}, 0);
                 lv.EndUpdate();
                 app.processEvents();
             }},
            {"sort_name_ms", [&] { lv.setSortID(-1); lv.ColumnClick(0); app.processEvents(); }},
            {"sort_size_ms", [&] { lv.setSortID(-4); lv.ColumnClick(3); app.processEvents(); }},
            {"sort_kind_ms", [&] { lv.setSortID(-3); lv.ColumnClick(2); app.processEvents(); }},
            {"copy_ms", [&] { lv.clearSelection(); lv.selectAll(); lv.copy(); app.processEvents(); }},
        };
    } else {
        QTreeWidget &tw = *twHolder;
        steps = {
            {"fill_ms",
             [&] {
                 // From the second round on, the fill time includes deleting the previous round's
                 // items.
                 tw.clear();
                 QList<QTreeWidgetItem *> items;
                 items.reserve(qsizetype(rows.size()));
                 for (const Row &r : rows) {
                     auto *it = new SizeItem(QStringList{r.name, r.schema, r.kind, r.size});
                     it->sizeValue = r.sizeValue;
                     it->setTextAlignment(3, Qt::AlignRight);
                     items.append(it);
                 }
                 // One call inserts the whole batch, and the tree then owns the items.
                 tw.addTopLevelItems(items);
                 // Runs inside the timed step, so the repaint it triggers is counted too.
                 app.processEvents();
             }},
            {"sort_name_ms", [&] { tw.sortItems(0, Qt::AscendingOrder); app.processEvents(); }},
            {"sort_size_ms", [&] { tw.sortItems(3, Qt::AscendingOrder); app.processEvents(); }},
            {"sort_kind_ms", [&] { tw.sortItems(2, Qt::AscendingOrder); app.processEvents(); }},
            {"copy_ms",
             [&] {
                 tw.clearSelection();
                 tw.selectAll();
                 QStringList names;
                 // Walks the rows in their current order, so the names are copied as the last sort
                 // left them.
                 for (int i = 0; i < tw.topLevelItemCount(); ++i)
                     if (tw.topLevelItem(i)->isSelected())
                         names.append(tw.topLevelItem(i)->text(0));
                 QApplication::clipboard()->setText(names.join("\r\n"));
                 app.processEvents();
             }},
        };
    }

    // Whole cycles (fill, the three sorts, copy) one after the other, so
    // each sort starts from the order the step before left; the median of
    // the rounds per step.
    std::vector<std::vector<double>> times(steps.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < steps.size(); ++i) {
            QElapsedTimer t;
            t.start();
            steps[i].run();
            times[i].push_back(t.nsecsElapsed() / 1e6);
        }
    // Adds up the medians of the steps, which need not equal the median time of a whole cycle.
    double total = 0;
    qint64 textBytes = 0;
    for (const Row &r : rows)
        textBytes += r.name.toUtf8().size() + r.schema.toUtf8().size() + r.kind.toUtf8().size() + r.size.toUtf8().size();
    std::printf("%s rows=%d rounds=%d text_bytes=%lld", argv[1], n, rounds, textBytes);
    for (size_t i = 0; i < steps.size(); ++i) {
        std::sort(times[i].begin(), times[i].end());
        const size_t m = times[i].size();
        // With 7 rounds this is the sorted time at index 3; with 4 it is the mean of those at 1
        // and 2.
        const double med = m % 2 ? times[i][m / 2] : (times[i][m / 2 - 1] + times[i][m / 2]) / 2;
        total += med;
        std::printf(" %s=%.2f", steps[i].key, med);
    }
    std::printf(" total_ms=%.2f\n", total);
    return 0;
}
