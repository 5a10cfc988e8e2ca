// The keys a menu shows work where the user is, pressed on the real
// controls of the main window, what they did read back from the server:
// Ctrl+V with the keys in the object tree pastes into the tree's schema;
// the Edit menu opened by the keyboard (Alt, then the arrows) is for the SQL
// editor the user left, its items enabled and working there; Down on a list
// of one row selects it, and Enter then opens it; F5 reads the tree again as
// well as the list; a key the user gave the Edit menu's 削除 drops in the
// list. And what a refresh is for: a drop leaves no rows of what went with
// the table, and a row whose object is gone opens no window and leaves the
// others as they were.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "editors/ddlrun/objopsrun.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "shell/objectops/objectops.h"
#include "sqltools/sqlwindow/fsql.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

QString focusName()
{
    QWidget *w = focused();
    return w ? w->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className())
             : QStringLiteral("<no focus>");
}

} // namespace

class TestMenuKeys : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;

    QString value(const QString &sql) { return qxtest::peerValue(db, sql); }

    // The tree node at `path` below the database node; null when there is none.
    TqxTreeNode *node(const QStringList &path) const
    {
        TqxTreeNode *n = session->lstTree->Node(0);
        for (const QString &t : path) {
            TqxTreeNode *next = nullptr;
            for (int i = 0; n && i < n->Count(); ++i)
                if (n->Child(i)->Text() == t)
                    next = n->Child(i);
            n = next;
        }
        return n;
    }
    // The node at `path` clicked, and its rows listed (`row` among them).
    bool clickNode(const QStringList &path, const QString &row)
    {
        TqxTreeNode *n = node(path);
        if (!n || !qxtest::clickItem(session->lstTree, n))
            return false;
        // the list follows the tree after a short delay
        return QTest::qWaitFor(
            [&] { return session->lstTree->Selected() == n && session->lstTree->hasFocus() && qxtest::listRow(session, row); },
            5000);
    }
    // The list's row `caption` clicked.
    bool clickRow(const QString &caption)
    {
        TqxListItem *row = qxtest::listRow(session, caption);
        return row && qxtest::clickCell(session->lstObject, session->lstObject->model()->index(row->Index(), 0));
    }
    // The child windows of the main window.
    QList<QWidget *> children() const
    {
        QList<QWidget *> out;
        for (QMdiSubWindow *sub : main->mdiMain->subWindowList())
            out << sub->widget();
        return out;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("menukeys"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA src; CREATE TABLE src.t (id int, v text);"
                                          "INSERT INTO src.t VALUES (1, 'one');"
                                          "CREATE SCHEMA dst; CREATE TABLE dst.here (n int);"
                                          "CREATE SCHEMA one; CREATE TABLE one.only (a int);"
                                          "CREATE SCHEMA gone;"
                                          "CREATE SCHEMA stale; CREATE TABLE stale.dropped_later (n int);"
                                          "CREATE SCHEMA dr; CREATE TABLE dr.t (id int PRIMARY KEY, v int);"
                                          "CREATE INDEX t_v ON dr.t (v); CREATE TABLE dr.stays (n int);"));
        qxui::Dialogs::setResponder(nullptr);
        qxOption.TreeSort = 0;
        QVERIFY(qxtest::setObjectTree(db));
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
        QVERIFY(session);
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(main.get()));
    }
    void cleanupTestCase()
    {
        main.reset();
    }
    void init()
    {
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        main->ShowChildWindow(session);
        QVERIFY(qxtest::makeActive(main.get()));
    }

    // A table copied with Ctrl+C in the list, and Ctrl+V pressed with the
    // keys in the tree, on the schema node it is to go to: the copy is made
    // there under the name typed.
    void ctrlVInTheTreePastesIntoItsSchema()
    {
        QVERIFY(clickNode({QStringLiteral("src")}, QStringLiteral("t")));
        QVERIFY(clickRow(QStringLiteral("t")));
        QTest::keyClick(session->lstObject, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(clickNode({QStringLiteral("dst")}, QStringLiteral("here")));

        // the new name typed over the one offered; what the paste tells
        // afterwards taken with Enter
        qxtest::DialogKeys keys({[](QDialog *d) {
                                    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
                                    QVERIFY(edit);
                                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                                    QTest::keyClicks(edit, QStringLiteral("t_copy"));
                                    QTest::keyClick(edit, Qt::Key_Return);
                                }},
                                qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(value("SELECT count(*) FROM pg_tables WHERE schemaname = 'dst' AND tablename = 't_copy'"),
                                  QStringLiteral("1"), 10000);
        QVERIFY2(!keys.texts.isEmpty() && keys.texts.first().contains(QStringLiteral("新規オブジェクト名")),
                 qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(value("SELECT count(*) FROM pg_tables WHERE tablename = 't_copy'"), QStringLiteral("1"));
    }

    // The Edit menu opened by the keyboard in the SQL window (Alt, Right to
    // 編集, Down; its own Alt+E is the window's run): the menu bar takes the
    // focus, but the commands are for the editor the caret is in. Its
    // editor commands are enabled, and コメント挿入/削除 chosen by keys
    // comments out the editor's line.
    void editMenuByKeyboardServesTheEditor()
    {
        QPointer<TfrmSQL> w = new TfrmSQL(session);
        const auto close = qScopeGuard([&w] { qxtest::discardWindow(w); });
        w->show();
        QVERIFY(qxtest::makeActive(w));
        QTest::mouseClick(w->txtSQL->viewport(), Qt::LeftButton);
        QTRY_VERIFY(w->txtSQL->hasFocus());
        QTest::keyClicks(w->txtSQL, QStringLiteral("select 1"));
        QTest::keyClick(w->txtSQL, Qt::Key_Home, Qt::ShiftModifier);
        QVERIFY(w->txtSQL->hasSelectedText());

        QTest::keyPress(w->txtSQL, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(w->txtSQL, Qt::Key_Alt, Qt::AltModifier);
        QTRY_VERIFY2(qobject_cast<QMenuBar *>(focused()), qPrintable(focusName()));
        QTest::keyClick(focused(), Qt::Key_Right);
        QTest::keyClick(focused(), Qt::Key_Down);
        auto *menu = main->findChild<QMenu *>(QStringLiteral("mnuEdit"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        for (const char *name : {"actEditFind", "actEditReplace", "actEditJump", "actEditFormat", "actEditComment"}) {
            auto *a = main->findChild<QAction *>(QLatin1String(name));
            QVERIFY(a);
            QVERIFY2(a->isEnabled(), name);
        }
        auto *comment = main->findChild<QAction *>(QStringLiteral("actEditComment"));
        menu->setActiveAction(comment);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(w->txtSQL->text(), QStringLiteral("--select 1"));
    }

    // A list of one row, reached by Tab from the tree: the row is current
    // but not yet chosen. Down chooses it, Enter opens its window.
    void downAndEnterOpenTheOnlyRow()
    {
        QVERIFY(clickNode({QStringLiteral("one"), QStringLiteral("TABLE")}, QStringLiteral("only")));
        QCOMPARE(session->lstObject->ItemCount(), 1);
        for (int i = 0; i < 8 && focused() != session->lstObject; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), static_cast<QWidget *>(session->lstObject));
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Return);
        QPointer<TfrmTable> opened;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (QWidget *c : children())
                                         if (auto *t = qobject_cast<TfrmTable *>(c); t && t->ObjectName() == QLatin1String("only"))
                                             opened = t;
                                     return bool(opened);
                                 }()),
                                 5000);
        qxtest::discardWindow(opened);
    }

    // F5 in the session window reads the tree again: a schema made and one
    // dropped by another connection come and go there; the node the user
    // stands on stays selected and its rows are listed again (a table
    // dropped meanwhile is gone from them).
    void f5ReadsTheTreeAgain()
    {
        QVERIFY(clickNode({QStringLiteral("dst")}, QStringLiteral("here")));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA made_elsewhere; DROP SCHEMA gone;"
                                          "CREATE TABLE dst.later (n int); DROP TABLE dst.here;"));
        QVERIFY(!node({QStringLiteral("made_elsewhere")}));
        QVERIFY(node({QStringLiteral("gone")}));
        QTest::keyClick(focused(), Qt::Key_F5);
        QTRY_VERIFY(node({QStringLiteral("made_elsewhere")}));
        QVERIFY(!node({QStringLiteral("gone")}));
        QCOMPARE(session->lstTree->Selected(), node({QStringLiteral("dst")}));
        QTRY_VERIFY(qxtest::listRow(session, QStringLiteral("later")));
        QVERIFY(!qxtest::listRow(session, QStringLiteral("here")));
    }

    // A row whose object another connection dropped since the list was
    // read, opened by Enter: its window cannot read the definition and
    // says so; the session window stays maximized as it was, and no empty
    // frame is left behind.
    void openingARowGoneKeepsTheWindowMaximized()
    {
        auto *frame = qobject_cast<QMdiSubWindow *>(session->parentWidget());
        QVERIFY(frame);
        frame->showMaximized();
        QVERIFY(clickNode({QStringLiteral("stale")}, QStringLiteral("dropped_later")));
        QVERIFY(clickRow(QStringLiteral("dropped_later")));
        qxtest::execOn(db, QStringLiteral("DROP TABLE stale.dropped_later"));
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(keys.texts, QStringList{QStringLiteral("定義情報を読み込めませんでした。")});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(children(), QList<QWidget *>{session.data()});
        QTRY_VERIFY(frame->isMaximized());
        QCOMPARE(main->mdiMain->activeSubWindow(), frame);
    }

    // A key given to the Edit menu's 削除 (as the options dialog hands it
    // to the session windows' 削除 too), pressed in the list: the list's
    // drop asks for the selected row; answered No, nothing is dropped.
    void aKeyGivenToDeleteAsksInTheList()
    {
        QAction *edit = main->findChild<QAction *>(QStringLiteral("actEditDelete"));
        QVERIFY(edit);
        const auto reset = qScopeGuard([&] {
            edit->setShortcut(QKeySequence());
            main->SetShortCut();
        });
        edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        main->SetShortCut();
        QVERIFY(clickNode({QStringLiteral("one")}, QStringLiteral("only")));
        QVERIFY(clickRow(QStringLiteral("only")));
        qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Escape)});
        QTest::keyClick(focused(), Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(keys.texts.size(), 1);
        QVERIFY2(keys.texts.first().contains(QStringLiteral("削除")), qPrintable(keys.texts.first()));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(value("SELECT count(*) FROM pg_tables WHERE schemaname = 'one'"), QStringLiteral("1"));
    }

    // A table dropped in the list by its key (Delete, answered Yes by
    // keys): its index and constraint rows, gone with it on the server,
    // leave the list too, which shows what the schema still holds.
    void dropTakesTheTablesRowsWithIt()
    {
        QVERIFY(clickNode({QStringLiteral("dr")}, QStringLiteral("t_v")));
        QVERIFY(qxtest::listRow(session, QStringLiteral("t_pkey")));
        QVERIFY(clickRow(QStringLiteral("t")));
        qxtest::DialogKeys keys({qxtest::yesByKeys}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(focused(), Qt::Key_Delete);
        QTRY_COMPARE_WITH_TIMEOUT(value("SELECT count(*) FROM pg_class WHERE relnamespace = 'dr'::regnamespace"),
                                  QStringLiteral("1"), 10000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!qxtest::listRow(session, QStringLiteral("t")));
        QVERIFY(!qxtest::listRow(session, QStringLiteral("t_v")));
        QVERIFY(!qxtest::listRow(session, QStringLiteral("t_pkey")));
        QVERIFY(qxtest::listRow(session, QStringLiteral("stays")));
    }
};

QX_TEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
