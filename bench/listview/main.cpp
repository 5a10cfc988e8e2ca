// Times the list view on the object list's work and compares it with
// QTreeWidget (bulk insert, sortItems with a numeric key for the size
// column) on the same rows, printing the ratio ours / reference per step.

#include "qxcomctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

struct Row {
    QString name, schema, kind, size;
    double sizeValue;
};

std::vector<Row> makeRows(int n)
{
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    QRandomGenerator rng(42);
    const QStringList kinds = {"TABLE", "VIEW", "INDEX", "FUNCTION", "SEQUENCE", "TRIGGER"};
    for (int i = 0; i < n; ++i) {
        const int v = int(rng.bounded(10000000));
        rows.push_back({QStringLiteral("obj_%1").arg(rng.bounded(1000000), 7, 10, QLatin1Char('0')),
                        QStringLiteral("schema%1").arg(i % 7), kinds.at(int(rng.bounded(kinds.size()))),
                        QLocale(QLocale::English).toString(v), double(v)});
    }
    return rows;
}

// Best of three runs, in milliseconds.
double best(const std::function<void()> &f)
{
    double b = 1e100;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, t.nsecsElapsed() / 1e6);
    }
    return b;
}

class SizeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    double sizeValue = 0;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (col == 3)
            return sizeValue < static_cast<const SizeItem &>(other).sizeValue;
        return text(col) < other.text(col);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 15000;
    const std::vector<Row> rows = makeRows(n);

    TqxListView lv;
    lv.setMultiSelect(true);
    lv.AddColumn("名前", 200);
    lv.AddColumn("スキーマ", 100);
    lv.AddColumn("種類", 100);
    lv.AddColumn("サイズ", 100, Qt::AlignRight);
    lv.resize(800, 600);
    lv.show();

    QTreeWidget tw;
    tw.setColumnCount(4);
    tw.setUniformRowHeights(true);
    tw.setRootIsDecorated(false);
    tw.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tw.resize(800, 600);
    tw.show();
    app.processEvents();

    struct Step {
        const char *name;
        std::function<void()> ours, ref;
    };
    const std::vector<Step> steps = {
        {"fill",
         [&] {
             lv.BeginUpdate();
             lv.ClearItems();
             for (const Row &r : rows)
                 lv.AddItem(r.name, {r.schema, r.kind, r.size}, 0);
             lv.EndUpdate();
             app.processEvents();
         },
         [&] {
             tw.clear();
             QList<QTreeWidgetItem *> items;
             items.reserve(qsizetype(rows.size()));
             for (const Row &r : rows) {
                 auto *it = new SizeItem(QStringList{r.name, r.schema, r.kind, r.size});
                 it->sizeValue = r.sizeValue;
                 it->setTextAlignment(3, Qt::AlignRight);
                 items.append(it);
             }
             tw.addTopLevelItems(items);
             app.processEvents();
         }},
        {"sort by name",
         [&] { lv.setSortID(-1); lv.ColumnClick(0); app.processEvents(); },
         [&] { tw.sortItems(0, Qt::AscendingOrder); app.processEvents(); }},
        {"sort by size",
         [&] { lv.setSortID(-4); lv.ColumnClick(3); app.processEvents(); },
         [&] { tw.sortItems(3, Qt::AscendingOrder); app.processEvents(); }},
        {"sort by kind",
         [&] { lv.setSortID(-3); lv.ColumnClick(2); app.processEvents(); },
         [&] { tw.sortItems(2, Qt::AscendingOrder); app.processEvents(); }},
        {"select all + copy",
         [&] { lv.clearSelection(); lv.selectAll(); lv.copy(); app.processEvents(); },
         [&] {
             tw.clearSelection();
             tw.selectAll();
             QStringList names;
             for (int i = 0; i < tw.topLevelItemCount(); ++i)
                 if (tw.topLevelItem(i)->isSelected())
                     names.append(tw.topLevelItem(i)->text(0));
             QApplication::clipboard()->setText(names.join("\r\n"));
             app.processEvents();
         }},
    };

    double ours = 0, ref = 0;
    std::printf("list view, %d rows (ms, best of 3)\n", n);
    for (const Step &s : steps) {
        const double a = best(s.ours), b = best(s.ref);
        ours += a;
        ref += b;
        std::printf("  %-18s ours %8.1f  QTreeWidget %8.1f  ratio %.2f\n", s.name, a, b, a / b);
    }
    std::printf("  %-18s ours %8.1f  QTreeWidget %8.1f  ratio %.2f\n", "total", ours, ref, ours / ref);
    return 0;
}
