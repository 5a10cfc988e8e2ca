// The builder surface and its dialogs driven the user's way: real mouse
// drags between column lists, double clicks, typed SQL, and the dialogs
// answered by keys; the statement is read back from the editor and proved on
// the server.

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <libpq-fe.h>

#include "shell/objectlist/fobject_session.h"
#include "sqltools/builder/fsqlbldc.h"
#include "sqltools/builder/ftablelist.h"
#include "platform/pg/pgconnection.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "sqltools/builder/qxsqlbld.h"
#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "qxtest.h"
#include "qxclick.h"
#include "../sqltest.h"
#include "sqlbuildtest.h"

namespace {

// The centre of a column's row in a box's list, in the list's viewport,
// the row scrolled into view; (-1, -1) when it cannot be shown.
QPoint itemPoint(TqxSQLBuildTable *box, const QString &column)
{
    QListWidget *l = box->ItemList();
    const QList<QListWidgetItem *> found = l->findItems(column, Qt::MatchExactly);
    if (found.isEmpty())
        return QPoint(-1, -1);
    const QRect cell = qxtest::shownCell(l, l->indexFromItem(found.first()));
    return cell.isEmpty() ? QPoint(-1, -1) : cell.center();
}

// Double-clicks a column of a box (the user's way of putting it into the
// grid); false when the box has no such column or it cannot be shown.
bool pickColumn(TqxSQLBuildTable *box, const QString &column)
{
    QListWidget *l = box->ItemList();
    const QList<QListWidgetItem *> found = l->findItems(column, Qt::MatchExactly);
    return !found.isEmpty() && qxtest::doubleClickItem(l, found.first());
}

// Presses on a column of one box, drags to a column of another and lets go.
void dragColumn(TqxSQLBuildTable *from, const QString &fromColumn, TqxSQLBuildTable *to,
                const QString &toColumn)
{
    QWidget *src = from->ItemList()->viewport();
    const QPoint start = itemPoint(from, fromColumn);
    const QPoint target = itemPoint(to, toColumn);
    QVERIFY2(start.x() >= 0 && target.x() >= 0, qPrintable(fromColumn + QStringLiteral(" -> ") + toColumn));
    const QPoint end = src->mapFromGlobal(to->ItemList()->viewport()->mapToGlobal(target));
    QTest::mousePress(src, Qt::LeftButton, {}, start);
    QTest::mouseMove(src, start + QPoint(6, 0));
    QTest::mouseMove(src, (start + end) / 2);
    QTest::mouseMove(src, end);
    QTest::mouseRelease(src, Qt::LeftButton, {}, end);
}

// The session services without the object list window around them.
class Session : public TObjectSession
{
protected:
    TfrmObject *SessionForm() override { return nullptr; }
};

} // namespace

class TestSqlDesigner : public QObject
{
    Q_OBJECT

    QString db;
    Session session;
    std::unique_ptr<QWidget> host;
    TqxSQLDesigner *designer = nullptr;
    TqxStringGrid *grid = nullptr;
    TqxMemo *memo = nullptr;

    void exec(const QString &sql)
    {
        pg::Query q(&session.dbsMain);
        q.setParamCreation(false);
        q.setSQL(qxtest::forServer(sql));
        q.execSQL();
    }

    bool prepares(const QString &sql, QString *err)
    {
        try {
            session.dbsMain.describe(sql);
            return true;
        } catch (const pg::Error &e) {
            *err = e.message();
            return false;
        }
    }

    // A point on the middle segment of the first join line, in the
    // surface's coordinates.
    QPoint onLine()
    {
        const QVector<QPoint> pts = designer->CalcLines(designer->Connects().front().get());
        return (pts[1] + pts[2]) / 2;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("sqldsg"));
        session.dbsMain.setParam(QStringLiteral("MetaDefSchema"), QStringLiteral("public"));
        sqltest::connectTo(session.dbsMain, db);
        exec(QStringLiteral(
            "CREATE TABLE t1 (id int PRIMARY KEY, x int, name text);"
            "CREATE TABLE t2 (id int PRIMARY KEY, t1_id int, qty int);"
            "CREATE TABLE orders (o int); CREATE TABLE items (i int);"
            "CREATE TABLE vendor_orders (v int) PARTITION BY LIST (v);"
            "CREATE MATERIALIZED VIEW orders_mv AS SELECT 1 AS one;"
            "CREATE VIEW orders_v AS SELECT 1 AS one;"
            "CREATE FOREIGN DATA WRAPPER qx_fdw; CREATE SERVER qx_srv FOREIGN DATA WRAPPER qx_fdw;"
            "CREATE FOREIGN TABLE orders_ft (f int) SERVER qx_srv;"
            "CREATE TABLE tw (\" k\" int, k int, \"k \" int); CREATE TABLE tv (k int);"));
    }

    void init()
    {
        host = std::make_unique<QWidget>();
        auto *lay = new QVBoxLayout(host.get());
        designer = new TqxSQLDesigner(host.get());
        grid = new TqxStringGrid(host.get());
        memo = new TqxMemo(host.get());
        lay->addWidget(designer, 3);
        lay->addWidget(grid, 1);
        lay->addWidget(memo, 1);
        designer->SetDatabase(&session.dbsMain);
        designer->SetGrid(grid);
        designer->SetSQLText(memo);
        designer->OnConnectDblClick = [](TqxSQLDesigner *d, TqxSQLBuildConnect *c) {
            if (TfrmSQLBldConnect::ShowWindow(d, c)) {
                d->RepaintLines();
                d->DesignToSQL();
            }
        };
        host->resize(900, 800);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    void cleanup() { host.reset(); }

    void joinByDraggingAndColumnsByDoubleClick()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("t1"));
        TqxSQLBuildTable *b = designer->AddTable(QStringLiteral("t2"));
        QCOMPARE(a->Alias(), QStringLiteral("a"));
        QCOMPARE(b->pos(), QPoint(166, 16));

        // "*" joins nothing, neither as source nor as target
        dragColumn(a, QStringLiteral("*"), b, QStringLiteral("t1_id"));
        dragColumn(a, QStringLiteral("id"), b, QStringLiteral("*"));
        QVERIFY(designer->Connects().empty());

        dragColumn(a, QStringLiteral("id"), b, QStringLiteral("t1_id"));
        QCOMPARE(designer->Connects().size(), size_t(1));
        QCOMPARE(designer->Connects().front()->FromColumn, QStringLiteral("id"));
        QCOMPARE(designer->Connects().front()->ToColumn, QStringLiteral("t1_id"));

        // a double click on a column puts it into the grid
        QVERIFY(pickColumn(a, QStringLiteral("x")));
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("a.\"x\""));
        QCOMPARE(grid->Cells(2, 1), QStringLiteral("1"));

        // dragging a column onto the grid adds it as well
        QWidget *bvp = b->ItemList()->viewport();
        const QPoint qty = itemPoint(b, QStringLiteral("qty"));
        QVERIFY(qty.x() >= 0);
        const QPoint onGrid = bvp->mapFromGlobal(grid->viewport()->mapToGlobal(grid->viewport()->rect().center()));
        QTest::mousePress(bvp, Qt::LeftButton, {}, qty);
        QTest::mouseMove(bvp, qty + QPoint(0, 6));
        QTest::mouseMove(bvp, onGrid);
        QTest::mouseRelease(bvp, Qt::LeftButton, {}, onGrid);
        QCOMPARE(grid->Cells(0, 2), QStringLiteral("b.\"qty\""));

        const QString sql = memo->text();
        QCOMPARE(flatSQL(sql), QStringLiteral("SELECT a.\"x\",b.\"qty\" FROM \"t1\" a,\"t2\" b WHERE a.\"id\" = b.\"t1_id\""));
        QString err;
        QVERIFY2(prepares(sql, &err), qPrintable(err));
    }

    // A double click of the right button (the menu's button) puts no column
    // into the grid and opens no line's join; the left one does both.
    void onlyTheLeftButtonDoubleClicks()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("t1"));
        TqxSQLBuildTable *b = designer->AddTable(QStringLiteral("t2"));
        dragColumn(a, QStringLiteral("id"), b, QStringLiteral("t1_id"));
        QCOMPARE(designer->Connects().size(), size_t(1));

        QWidget *avp = a->ItemList()->viewport();
        const QPoint x = itemPoint(a, QStringLiteral("x"));
        QVERIFY(x.x() >= 0);
        QTest::mouseClick(avp, Qt::RightButton, {}, x);
        QTest::mouseDClick(avp, Qt::RightButton, {}, x);
        QTest::mouseRelease(avp, Qt::RightButton, {}, x);
        QCOMPARE(grid->Cells(0, 1), QString());

        // a join dialog the right button opened is noted and closed
        bool opened = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, &watch, [&opened] {
            if (auto *d = qobject_cast<TfrmSQLBldConnect *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        watch.start();
        QTest::mouseClick(designer->Surface(), Qt::RightButton, {}, onLine());
        QTest::mouseDClick(designer->Surface(), Qt::RightButton, {}, onLine());
        QTest::mouseRelease(designer->Surface(), Qt::RightButton, {}, onLine());
        watch.stop();
        QVERIFY(!opened);

        QVERIFY(pickColumn(a, QStringLiteral("x")));
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("a.\"x\""));
        QCOMPARE(flatSQL(memo->text()), QStringLiteral("SELECT a.\"x\" FROM \"t1\" a,\"t2\" b WHERE a.\"id\" = b.\"t1_id\""));
    }

    void joinDialogByKeys()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("t1"));
        TqxSQLBuildTable *b = designer->AddTable(QStringLiteral("t2"));
        dragColumn(a, QStringLiteral("id"), b, QStringLiteral("t1_id"));
        QCOMPARE(designer->Connects().size(), size_t(1));

        // Escape leaves the line as it was.
        whenShown<TfrmSQLBldConnect>([](TfrmSQLBldConnect *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QTest::mouseDClick(designer->Surface(), Qt::LeftButton, {}, onLine());
        QCOMPARE(designer->Connects().front()->JoinType, jtInner);

        // "全行表示" under the first table, then Enter: a left outer join.
        whenShown<TfrmSQLBldConnect>([](TfrmSQLBldConnect *d) {
            d->chkLeftFull->setFocus();
            QTest::keyClick(d->chkLeftFull, Qt::Key_Space);
            QTest::keyClick(d->rdoConnectType->findChild<QRadioButton *>(QStringLiteral("rdoConnectType2")),
                            Qt::Key_Space);
            QTest::keyClick(d, Qt::Key_Return);
        });
        QTest::mouseDClick(designer->Surface(), Qt::LeftButton, {}, onLine());
        QCOMPARE(designer->Connects().front()->JoinType, jtLeftOuter);
        QCOMPARE(designer->Connects().front()->ConnectType, ctGE);
        QCOMPARE(designer->LineLabel(designer->Connects().front().get()), QStringLiteral(" >=(+)"));
        const QString sql = memo->text();
        QCOMPARE(flatSQL(sql), QStringLiteral("SELECT FROM \"t1\" a LEFT JOIN \"t2\" b ON a.\"id\" >= b.\"t1_id\""));
        QString err;
        QVERIFY2(prepares(sql, &err), qPrintable(err));

        // "削除" frees the line.
        whenShown<TfrmSQLBldConnect>([](TfrmSQLBldConnect *d) {
            d->btnDelete->setFocus();
            QTest::keyClick(d->btnDelete, Qt::Key_Space);
        });
        QTest::mouseDClick(designer->Surface(), Qt::LeftButton, {}, onLine());
        QVERIFY(designer->Connects().empty());
        QCOMPARE(flatSQL(memo->text()), QStringLiteral("SELECT FROM \"t1\" a,\"t2\" b"));
    }

    // Columns whose names differ only in a blank at an end: the box's list
    // and the join dialog's boxes paint them apart, and the column picked
    // in the dialog (by keys) is the one the condition names.
    void joinColumnsOfTwinsShownApart()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("tw"));
        TqxSQLBuildTable *b = designer->AddTable(QStringLiteral("tv"));
        QListWidget *l = a->ItemList();
        QStringList painted;
        for (int i = 0; i < l->count(); ++i)
            painted << qxtest::paintedText(l, l->model()->index(i, 0));
        QCOMPARE(painted, (QStringList{"*", "\" k\"", "k", "\"k \""}));
        dragColumn(a, QStringLiteral(" k"), b, QStringLiteral("k"));
        QCOMPARE(designer->Connects().size(), size_t(1));
        QCOMPARE(designer->Connects().front()->FromColumn, QStringLiteral(" k"));

        QStringList entries;
        QString picked;
        whenShown<TfrmSQLBldConnect>([&](TfrmSQLBldConnect *d) {
            entries = qxtest::shownEntries(d->cmbColumn1);
            picked = qxtest::shownText(d->cmbColumn1);
            // two entries down: "k "
            d->cmbColumn1->setFocus();
            QTest::keyClick(d->cmbColumn1, Qt::Key_Down);
            QTest::keyClick(d->cmbColumn1, Qt::Key_Down);
            QTest::keyClick(d, Qt::Key_Return);
        });
        QTest::mouseDClick(designer->Surface(), Qt::LeftButton, {}, onLine());
        QCOMPARE(entries, (QStringList{"\" k\"", "k", "\"k \""}));
        QCOMPARE(picked, QStringLiteral("\" k\""));
        QCOMPARE(designer->Connects().front()->FromColumn, QStringLiteral("k "));
        const QString sql = memo->text();
        QCOMPARE(flatSQL(sql), QStringLiteral("SELECT FROM \"tw\" a,\"tv\" b WHERE a.\"k \" = b.\"k\""));
        QString err;
        QVERIFY2(prepares(sql, &err), qPrintable(err));
    }

    void renamingAndDeletingABox()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("t1"));
        TqxSQLBuildTable *b = designer->AddTable(QStringLiteral("t2"));
        for (const QString &col : {QStringLiteral("x"), QStringLiteral("name")})
            QVERIFY(pickColumn(a, col));
        QVERIFY(pickColumn(b, QStringLiteral("qty")));
        dragColumn(a, QStringLiteral("id"), b, QStringLiteral("t1_id"));

        // typing a new alias renames it in the grid and the text
        QTest::mouseClick(a->AliasEdit(), Qt::LeftButton);
        a->AliasEdit()->selectAll();
        QTest::keyClicks(a->AliasEdit(), QStringLiteral("ord"));
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("ord.\"x\""));
        QCOMPARE(grid->Cells(0, 2), QStringLiteral("ord.\"name\""));
        QCOMPARE(flatSQL(memo->text()),
                 QStringLiteral("SELECT ord.\"x\",ord.\"name\",b.\"qty\" FROM \"t1\" ord,\"t2\" b "
                                "WHERE ord.\"id\" = b.\"t1_id\""));
        QCOMPARE(designer->Selected(), a);

        // deleting the box takes its lines and its grid rows along
        designer->DeleteTable(designer->Selected());
        QCOMPARE(designer->Tables().size(), 1);
        QVERIFY(designer->Connects().empty());
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("b.\"qty\""));
        QCOMPARE(flatSQL(memo->text()), QStringLiteral("SELECT b.\"qty\" FROM \"t2\" b"));
    }

    // A box shows its title and every column row whole at the font it is
    // shown in (the test runs at several font sizes): the rows are as high
    // as their font, as wide as their text, and all of them inside the list.
    void boxHoldsItsTextsAtItsFont()
    {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Customer Purchases Of The Year\" ("
                            "\"Order Number Given By Sales\" int PRIMARY KEY, \"得意先の名前と住所と電話番号\" text, "
                            "\"W\" int, \"quantity_ordered_per_line\" numeric)"));
        TqxSQLBuildTable *first = designer->AddTable(QStringLiteral("t1"));
        TqxSQLBuildTable *box = designer->AddTable(QStringLiteral("\"Customer Purchases Of The Year\""));
        QListWidget *l = box->ItemList();
        QCOMPARE(l->count(), 5);
        auto *caption = box->findChild<QLabel *>(QStringLiteral("FHeaderPanel"));
        QVERIFY(caption);
        QVERIFY(!box->geometry().intersects(first->geometry()));
        const auto whole = [&]() -> QString {
            const QFontMetrics cfm(caption->font());
            if (caption->contentsRect().width() < cfm.horizontalAdvance(caption->text()))
                return QStringLiteral("caption %1 < %2").arg(caption->contentsRect().width()).arg(cfm.horizontalAdvance(caption->text()));
            if (caption->height() < cfm.height())
                return QStringLiteral("caption height %1 < %2").arg(caption->height()).arg(cfm.height());
            if (!box->rect().contains(caption->geometry()) || !box->rect().contains(l->geometry()))
                return QStringLiteral("a part outside the box");
            if (box->AliasEdit()->height() < box->AliasEdit()->sizeHint().height())
                return QStringLiteral("alias box %1 < %2").arg(box->AliasEdit()->height()).arg(box->AliasEdit()->sizeHint().height());
            // the item's text is drawn inside the style's margins
            const int margins = 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1);
            for (int i = 0; i < l->count(); ++i) {
                QListWidgetItem *item = l->item(i);
                const QFontMetrics fm(item->font());
                const QRect r = l->visualItemRect(item);
                if (!l->viewport()->rect().contains(r))
                    return QStringLiteral("row %1 outside the list: %2,%3 %4x%5 in %6x%7")
                        .arg(item->text()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                        .arg(l->viewport()->width()).arg(l->viewport()->height());
                if (r.height() < fm.height() || r.width() < fm.horizontalAdvance(item->text()) + margins)
                    return QStringLiteral("row %1: %2x%3 for %4x%5").arg(item->text()).arg(r.width()).arg(r.height())
                        .arg(fm.horizontalAdvance(item->text())).arg(fm.height());
            }
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(whole(), QString(), 5000);
        QVERIFY(l->item(1)->font().bold());   // the key column, the widest text in bold
        exec(QStringLiteral("DROP TABLE \"Customer Purchases Of The Year\""));
    }

    void movingABox()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("t1"));
        const QPoint grip(2, a->height() / 2);   // the frame, not the alias box or the list
        QTest::mousePress(a, Qt::LeftButton, {}, grip);
        QTest::mouseMove(a, grip + QPoint(200, 100));
        QTest::mouseRelease(a, Qt::LeftButton, {}, grip + QPoint(200, 100));
        QCOMPARE(a->pos(), QPoint(216, 116));
        QCOMPARE(designer->State(), dsNormal);
        // never past the surface's top-left corner
        QTest::mousePress(a, Qt::LeftButton, {}, grip);
        QTest::mouseMove(a, grip - QPoint(500, 500));
        QTest::mouseRelease(a, Qt::LeftButton, {}, grip - QPoint(500, 500));
        QCOMPARE(a->pos(), QPoint(0, 0));
    }

    void typedSqlIsTakenApartOnEnteringTheGrid()
    {
        TqxSQLBuildTable *a = designer->AddTable(QStringLiteral("t1"));
        QVERIFY(pickColumn(a, QStringLiteral("x")));
        QVERIFY(a->isEnabled());

        memo->setFocus();
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClicks(memo, QStringLiteral("SELECT a.x FROM t1 a RIGHT JOIN t2 b ON a.id = b.t1_id ORDER BY a.x DESC"));
        QVERIFY(!a->isEnabled());   // the boxes are greyed while the text differs

        QVERIFY(qxtest::clickCell(grid, grid->model()->index(1, 1)));
        QCOMPARE(designer->Tables().size(), 2);
        QCOMPARE(designer->Connects().size(), size_t(1));
        QCOMPARE(designer->Connects().front()->JoinType, jtRightOuter);
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("a.x"));
        QCOMPARE(grid->Cells(3, 1), QStringLiteral("降順"));
        QVERIFY(designer->Tables().at(0)->isEnabled());
        // the text stays as typed until the design changes
        QVERIFY(memo->text().contains(QStringLiteral("RIGHT JOIN t2 b")));
    }

    // A join on a column told from its twin by case only is taken as the
    // server reads it (quoted: exact); the text the design writes back
    // joins the same columns and reads the same rows.
    void typedJoinKeepsTheQuotedTwin()
    {
        exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS s8;"
                            "CREATE TABLE IF NOT EXISTS s8.p (a int, \"A\" int); CREATE TABLE IF NOT EXISTS s8.q (x int);"
                            "TRUNCATE s8.p, s8.q; INSERT INTO s8.p VALUES (1, 1), (2, 1); INSERT INTO s8.q VALUES (1);"));
        const QString typed = QStringLiteral("SELECT p.a FROM s8.p JOIN s8.q ON p.\"A\" = q.x");
        const QString count = QStringLiteral("SELECT count(*) FROM (%1) s");
        QCOMPARE(sqltest::value(db, count.arg(typed)), QStringLiteral("2"));
        memo->setFocus();
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClicks(memo, typed);
        QVERIFY(qxtest::clickCell(grid, grid->model()->index(0, 1)));
        QCOMPARE(designer->Tables().size(), 2);
        QCOMPARE(designer->Connects().size(), size_t(1));
        QCOMPARE(designer->Connects().front()->FromColumn, QStringLiteral("A"));
        QCOMPARE(designer->Connects().front()->ToColumn, QStringLiteral("x"));
        // a change of the design writes the text anew
        QVERIFY(pickColumn(designer->Tables().at(1), QStringLiteral("x")));
        const QString written = memo->text();
        QVERIFY2(written != typed && written.contains(QStringLiteral("\"A\"")), qPrintable(written));
        QCOMPARE(sqltest::value(db, count.arg(written)), QStringLiteral("2"));
    }

    // A long text's layout stops at Esc: the design stays empty, the text
    // as typed; coming back to the surface reads it again.
    void escStopsALongLayout()
    {
        QString sql = QStringLiteral("SELECT a1.id FROM ");
        for (int i = 1; i <= 200; ++i)
            sql += QStringLiteral("t1 a%1%2").arg(i).arg(i < 200 ? QStringLiteral(", ") : QString());
        memo->setText(sql);
        // the key waits in the queue; the layout's first look at the input finds it
        QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        designer->SQLToDesign();
        QVERIFY(designer->Tables().isEmpty());
        QCOMPARE(memo->text(), sql);
        designer->SQLToDesign();
        QCOMPARE(designer->Tables().size(), 200);
        QCOMPARE(memo->text(), sql);
    }

    void kindSwitchClearsTheDesign()
    {
        designer->AddTable(QStringLiteral("t1"));
        designer->DesignToSQL();
        QVERIFY(!memo->text().isEmpty());
        designer->SetSQLType(sqltUpdate);
        QVERIFY(designer->Tables().isEmpty());
        QVERIFY(memo->text().isEmpty());
        QCOMPARE(grid->Cells(1, 0), QStringLiteral("値"));
        TqxSQLBuildTable *t = designer->AddTable(QStringLiteral("t1"));
        QVERIFY(!t->AliasEdit()->isEnabled());
        QVERIFY(pickColumn(t, QStringLiteral("x")));
        // typing the value into the grid writes the statement
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        QTest::keyClicks(grid, QStringLiteral("5"));
        QTest::keyClick(grid, Qt::Key_Return);
        const QString sql = memo->text();
        QCOMPARE(flatSQL(sql), QStringLiteral("UPDATE \"t1\" SET \"x\" = 5"));
        QString err;
        QVERIFY2(prepares(sql, &err), qPrintable(err));
    }

    // The picker hands each part of a name quoted, so that a "." inside a
    // schema or table name stays part of it.
    void tablePickerByKeys_data()
    {
        QTest::addColumn<bool>("views");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("tables and views") << true
            << QStringList{R"("public"."orders")", R"("public"."orders_ft")", R"("public"."orders_mv")",
                           R"("public"."orders_v")", R"("public"."vendor_orders")"};
        QTest::newRow("tables only") << false
            << QStringList{R"("public"."orders")", R"("public"."orders_ft")", R"("public"."vendor_orders")"};
    }

    void tablePickerByKeys()
    {
        QFETCH(bool, views);
        QFETCH(QStringList, chosen);
        whenShown<TfrmTableList>([views](TfrmTableList *d) {
            if (!views)
                QTest::mouseClick(d->btnView, Qt::LeftButton);
            QTest::keyClicks(d->txtFindTable, QStringLiteral("ORD"));
            QTest::keyClick(d->txtFindTable, Qt::Key_Return);
            d->lstTable->setFocus();
            QTest::keyClick(d->lstTable, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
        });
        QStringList list;
        TfrmTableList::ShowWindow(&session, list);
        QCOMPARE(list, chosen);
    }

    void tablePickerCancelled()
    {
        whenShown<TfrmTableList>([](TfrmTableList *d) {
            d->lstTable->setFocus();
            QTest::keyClick(d->lstTable, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(d, Qt::Key_X, Qt::AltModifier);
        });
        QStringList list;
        TfrmTableList::ShowWindow(&session, list);
        QVERIFY(list.isEmpty());
    }

    void bothKindTogglesNeverUp()
    {
        TfrmTableList d(&session);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // the toggles come back as the last picker left them
        if (!d.btnView->isChecked())
            QTest::mouseClick(d.btnView, Qt::LeftButton);
        QVERIFY(d.btnTable->isChecked() && d.btnView->isChecked());
        QTest::mouseClick(d.btnView, Qt::LeftButton);
        QTest::mouseClick(d.btnTable, Qt::LeftButton);
        QVERIFY(d.btnTable->isChecked());
        QVERIFY(!d.btnView->isChecked());
        QVERIFY(d.lstTable->count() > 0);
    }
};

QX_TEST_MAIN(TestSqlDesigner)
#include "tst_sqldesigner.moc"
