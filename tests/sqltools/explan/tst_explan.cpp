#include "qxtest.h"
#include "../sqltest.h"

#include "app/wiring/featurewiring.h"
#include "sqltools/explan/rexplan.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "editors/view/fview.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QRegularExpression>
#include <QClipboard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The figures of one plan row as the text shows them: what follows
// "cost=", "rows=" and "width=" inside the first parenthesis.
QStringList figuresOf(const QString &row)
{
    const int open = row.indexOf(QStringLiteral("(cost="));
    if (open < 0)
        return {};
    const QString inner = row.mid(open + 1, row.indexOf(QLatin1Char(')'), open) - open - 1);
    QStringList out;
    for (const QString &part : inner.split(QLatin1Char(' ')))
        out << part.section(QLatin1Char('='), 1);
    return out;
}

// The operations and sub-plan labels of EXPLAIN's text, each with the one
// it sits under as the server laid them out (the first under `header`):
// its text (up to the figures) and its parent's, as pairs in a flat list.
// The plan a server chooses, and how it labels sub-plans, differ by
// version, so the expected tree is read from that server's own text.
QStringList edgesOf(const QStringList &raw, const QString &header)
{
    static const QRegularExpression label(QStringLiteral("^(InitPlan|SubPlan|CTE) \\S"));
    struct Line {
        int textAt;   // where its text starts
        QString text;
    };
    QList<Line> open;   // the node lines read so far
    QStringList out;
    for (int i = 0; i < raw.size(); ++i) {
        const QString row = raw.at(i);
        const int first = row.indexOf(QRegularExpression(QStringLiteral("\\S")));
        if (first < 0)
            continue;
        const QString trimmed = row.mid(first);
        int textAt = first;
        if (trimmed.startsWith(QStringLiteral("->")))
            textAt = row.indexOf(QRegularExpression(QStringLiteral("\\S")), first + 2);
        else if (i > 0 && !label.match(trimmed).hasMatch())
            continue;   // a detail of the node above
        QString text = row.mid(textAt);
        const int figures = text.indexOf(QStringLiteral("  (cost="));
        if (figures >= 0)
            text = text.left(figures);
        QString parent = header;
        for (int k = open.size() - 1; k >= 0; --k)
            if (open.at(k).textAt < first) {
                parent = open.at(k).text;
                break;
            }
        out << text << parent;
        open << Line{textAt, text};
    }
    return out;
}

struct Node {
    QString text;
    QString parent;
    QStringList figures;
    bool red = false;
};

QList<Node> nodesOf(const TfraExplan &f)
{
    QList<Node> out;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
        auto *n = static_cast<TqxTreeNode *>(i);
        QStringList figs = n->SubItems();
        if (figs.value(0).isEmpty())
            figs.clear();
        out << Node{n->Text(), n->Parent() ? n->Parent()->Text() : QString(), figs,
                    n->foreground(0).color() == QColor(Qt::red)};
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c));
    };
    for (int i = 0; i < f.lstPlan->topLevelItemCount(); ++i)
        walk(f.lstPlan->topLevelItem(i));
    return out;
}

} // namespace

// The plan frame on the real server: plans of sub-queries, WITH queries,
// parallel and partitioned scans read into the tree with the figures the
// server printed; EXPLAIN ANALYZE output; copy and Excel output; and the
// view window's plan page.
class TestExplan : public QObject
{
    Q_OBJECT

    QString db;
    pg::Connection conn;

    QStringList rawPlan(const QString &sql)
    {
        pg::Query q(&conn);
        q.setParamCreation(false);
        q.setSQL(sql);
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.fields(0).asString();
        return rows;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("explan"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE TABLE costs(a int PRIMARY KEY, rows_width text, data jsonb);"
            "CREATE TABLE pt(a int, b int) PARTITION BY RANGE (a);"
            "CREATE TABLE pt1 PARTITION OF pt FOR VALUES FROM (0) TO (100);"
            "CREATE TABLE pt2 PARTITION OF pt FOR VALUES FROM (100) TO (200);"
            "INSERT INTO costs SELECT g, 'w' || g, jsonb_build_object('k', g) FROM generate_series(1, 50) g;"
            "INSERT INTO pt SELECT g, g FROM generate_series(0, 199) g;"
            "CREATE VIEW vcosts AS SELECT a, rows_width FROM costs WHERE a > 3;"
            "ANALYZE costs; ANALYZE pt;"));
        sqltest::connectTo(conn, db);
        // parallel plans even for small tables
        for (const char *s : {"SET max_parallel_workers_per_gather = 2", "SET parallel_setup_cost = 0",
                              "SET parallel_tuple_cost = 0", "SET min_parallel_table_scan_size = 0"})
            conn.execute(QString::fromLatin1(s));
    }
    void cleanupTestCase()
    {
        conn.disconnect();
        qxsubFinalize();
    }

    void plans_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("header");
        // sub-plan labels the plan holds on every server (start of their text)
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("initplan and subplan")
            << QStringLiteral("select * from costs where a = (select max(a) from costs) "
                              "and rows_width in (select 'w' || b from pt where pt.a = costs.a + 1)")
            << QStringLiteral("select STATEMENT") << QStringList{"InitPlan 1", "InitPlan 2"};
        // before PostgreSQL 12 a WITH query is always materialized and the
        // word does not exist
        QTest::newRow("cte with json filter")
            << qxtest::since(120000, QStringLiteral("WITH x AS MATERIALIZED"), QStringLiteral("WITH x AS"))
                   + QStringLiteral(" (SELECT * FROM costs) SELECT * FROM x WHERE data->>'k' = 'v'")
            << QStringLiteral("WITH STATEMENT") << QStringList{"CTE x"};
        QTest::newRow("parallel")
            << QStringLiteral("select count(*) from costs")
            << QStringLiteral("select STATEMENT") << QStringList{};
        QTest::newRow("partitioned")
            << QStringLiteral("SELECT * FROM pt WHERE b > 5")
            << QStringLiteral("SELECT STATEMENT") << QStringList{};
        QTest::newRow("create table as")
            << QStringLiteral("create table copy1 as select a from costs")
            << QStringLiteral("CREATE TABLE AS STATEMENT") << QStringList{};
    }
    // Each operation and sub-plan label is one node under its parent, with
    // the cost, rows and width the server printed; details stay in the node
    // text; sequential scans are red.
    void plans()
    {
        QFETCH(QString, sql);
        QFETCH(QString, header);
        QFETCH(QStringList, labels);
        TfraExplan f;
        f.SetConnection(&conn);
        f.SetSQL(sql);
        f.ShowData();
        const QList<Node> nodes = nodesOf(f);
        QVERIFY(!nodes.isEmpty());
        QCOMPARE(nodes.first().text.compare(header, Qt::CaseInsensitive), 0);
        QVERIFY(nodes.first().parent.isEmpty());

        QList<QStringList> expected;
        const QStringList raw = rawPlan(QStringLiteral("EXPLAIN ") + sql);
        for (int i = 0; i < raw.size(); ++i)
            if (i == 0 || raw.at(i).trimmed().startsWith(QStringLiteral("->")))
                expected << figuresOf(raw.at(i));
        QList<QStringList> shown;
        for (const Node &n : nodes)
            if (!n.figures.isEmpty())
                shown << n.figures;
        QCOMPARE(shown, expected);

        const QStringList edges = edgesOf(raw, header);
        QCOMPARE(nodes.size(), edges.size() / 2 + 1);
        for (const QString &l : labels) {
            bool found = false;
            for (const Node &n : nodes)
                found = found || n.text.startsWith(l);
            QVERIFY2(found, qPrintable(l));
        }
        for (int e = 0; e + 1 < edges.size(); e += 2) {
            bool found = false;
            for (const Node &n : nodes)
                if (n.text.startsWith(edges.at(e)) && n.parent.startsWith(edges.at(e + 1), Qt::CaseInsensitive))
                    found = true;
            QVERIFY2(found, qPrintable(edges.at(e) + QStringLiteral(" under ") + edges.at(e + 1)));
        }
        for (const Node &n : nodes) {
            QCOMPARE(n.red, n.text.contains(QStringLiteral("Seq Scan")));
            QVERIFY(!n.text.contains(QStringLiteral("cost=")));
        }
        // the JSON operator of the filter is a detail of the scan, no node
        if (sql.contains(QStringLiteral("->>"))) {
            bool joined = false;
            for (const Node &n : nodes)
                joined = joined || (n.text.startsWith(QStringLiteral("CTE Scan on x")) && n.text.contains(QStringLiteral("->>")));
            QVERIFY(joined);
        }
    }

    // EXPLAIN ANALYZE output: the actual figures are read, and the summary
    // lines of the statement go to the statement's line.
    void analyzeOutput()
    {
        const QString sql = QStringLiteral("select * from pt where a > 150 order by b");
        const QStringList raw = rawPlan(QStringLiteral("EXPLAIN ANALYZE ") + sql);
        TfraExplan f;
        f.ShowPlanRows(sql, raw);
        QStringList wantActual, gotActual;
        for (const QString &row : raw) {
            const int at = row.indexOf(QStringLiteral("(actual time="));
            if (at >= 0)
                wantActual << row.mid(at + 13).section(QLatin1Char(' '), 0, 0) + QLatin1Char('/') +
                                  row.mid(at).section(QStringLiteral("rows="), 1).section(QLatin1Char(' '), 0, 0);
        }
        for (const TTreDtlInf &d : f.PlanLines())
            if (!d.strActualTime.isEmpty())
                gotActual << d.strActualTime + QLatin1Char('/') + d.strActualRows;
        QVERIFY(!wantActual.isEmpty());
        QCOMPARE(gotActual, wantActual);
        const QList<Node> nodes = nodesOf(f);
        // as the server writes it: "Execution time:" on older servers
        QVERIFY(nodes.first().text.contains(QStringLiteral("Execution Time:"), Qt::CaseInsensitive));
        // the sort's key as the server names it ("pt2.b" on 10, "pt.b" later)
        QString sortKey;
        for (const QString &row : raw)
            if (sortKey.isEmpty() && row.trimmed().startsWith(QStringLiteral("Sort Key: ")))
                sortKey = row.trimmed();
        QVERIFY(sortKey.endsWith(QStringLiteral(".b")));
        bool sortNode = false;
        for (const Node &n : nodes)
            sortNode = sortNode || (n.text.startsWith(QStringLiteral("Sort ")) && n.text.contains(sortKey));
        QVERIFY(sortNode);
    }

    // Copy with the question answered (comma ticked) and Excel output read
    // back by an independent reader.
    void copyAndExcel()
    {
        conn.execute(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
        struct Reset {
            pg::Connection &c;
            ~Reset() { c.execute(QStringLiteral("SET max_parallel_workers_per_gather = 2")); }
        } reset{conn};
        TfraExplan f;
        f.SetConnection(&conn);
        f.SetSections({{QStringLiteral("操作"), 400, Qt::AlignLeft},
                       {QStringLiteral("COST"), 100, Qt::AlignRight},
                       {QStringLiteral("ROWS"), 80, Qt::AlignRight},
                       {QStringLiteral("WIDTH"), 80, Qt::AlignRight}});
        f.SetSQL(QStringLiteral("SELECT a FROM costs WHERE a < 5"));
        f.ShowData();
        f.show();
        const QStringList figs = figuresOf(rawPlan(QStringLiteral("EXPLAIN SELECT a FROM costs WHERE a < 5")).first());
        const QString root = f.lstPlan->topLevelItem(0)->child(0)->text(0);

        qxOption.PasteDialog = true;
        qxOption.PasteColumn = 0;
        const QString file = qxtest::homeDir() + QStringLiteral("/plan out/plan.xlsx");
        QString proposed;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            a.button = r.kind == qxui::DialogKind::CheckMessage ? QMessageBox::Yes : QMessageBox::Ok;
            if (r.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true};
            if (r.kind == qxui::DialogKind::SaveFile) {
                proposed = r.fileName;
                a.paths = {file};
            }
            return a;
        });
        QTest::mouseClick(f.btnCopy, Qt::LeftButton);
        QCOMPARE(qxOption.PasteColumn, 1);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("SELECT STATEMENT,,,\r\n  ┗") + root + QLatin1Char(',') + figs.join(QLatin1Char(',')) +
                     QStringLiteral("\r\n"));

        QTest::mouseClick(f.btnExcel, Qt::LeftButton);
        QVERIFY2(proposed.endsWith(QStringLiteral("/EXECUTEPLAN.XLSX")), qPrintable(proposed));
        QCOMPARE(qxOption.ExcelDir, qxtest::homeDir() + QStringLiteral("/plan out/"));
        QString out;
        QCOMPARE(qxtest::runPython({qgetenv("QX_SOURCE_DIR") + "/tests/sqltools/explan/readxlsx.py", file}, &out), 0);
        QCOMPARE(out, QStringLiteral("操作\tCOST\tROWS\tWIDTH\nSELECT STATEMENT\t\t\t\n  ┗") + root + QLatin1Char('\t') +
                          figs.join(QLatin1Char('\t')) + QStringLiteral("\nwidths 50.0 50.0\n"));

        // with the plan button up the plan is hidden and nothing is asked
        QTest::mouseClick(f.btnPlan, Qt::LeftButton);
        QVERIFY(!f.pnlPlan->isVisible());
        QVERIFY(!f.btnCopy->isEnabled());
    }

    // The view window's plan page, chosen with the mouse, shows the plan
    // of the view's query.
    void viewPlanPage()
    {
        RegisterViewPlanPage();
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(&main, p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
        auto *w = new TfrmView(s, QStringLiteral("public"), QStringLiteral("vcosts"), omDefine);
        w->show();
        QTabBar *bar = w->pagObject->tabBar();
        const int plan = w->pagObject->indexOf(w->tabExplan);
        QVERIFY(bar->isTabEnabled(plan));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(plan).center());
        QCOMPARE(w->pagObject->currentWidget(), w->tabExplan);
        auto *f = qobject_cast<TfraExplan *>(w->fraExplan);
        QVERIFY(f);
        QCOMPARE(f->lstPlan->topLevelItem(0)->text(0), QStringLiteral("SELECT STATEMENT"));
        const QString scan = f->lstPlan->topLevelItem(0)->child(0)->text(0);
        QVERIFY2(scan.contains(QStringLiteral("costs")), qPrintable(scan));
        QVERIFY(scan.contains(QStringLiteral("a > 3")));
        QCOMPARE(f->lstPlan->HeaderSections().at(2).Text, QStringLiteral("BYTE"));
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestExplan)
#include "tst_explan.moc"
