// Every list whose double click acts (moves its entries to the other list,
// opens the object of its row) acts for the left button alone: a right or a
// middle double click, made as the user makes it (a click, the second press
// and its release), moves and opens nothing, and leaves a definition window
// with nothing to send. One row per list and button.
#include "qxtestpeer.h"
#include "qxclick.h"

#include "core/options/qxsub_globals.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"
#include "admin/roles/fuser.h"
#include "data/fieldlist/ffldlist.h"
#include "datatools/common/listpair.h"
#include "editors/constraint/fconst.h"
#include "editors/index/findex.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <iterator>
#include <memory>

namespace {

// A list to double click on, the row clicked, and what the double click
// would change, read as text.
struct Target {
    QAbstractItemView *view = nullptr;
    QModelIndex at;
    std::function<QString()> state;
};

// The name a row stands for: the catalog name a name list keeps with it,
// else its text.
QString nameOf(const QListWidgetItem *item)
{
    const QString name = ItemName(item);
    return name.isEmpty() ? item->text() : name;
}

QString names(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << nameOf(l->item(i));
    return out.join(QLatin1Char(','));
}

QString captions(const TqxListView *l)
{
    QStringList out;
    for (int i = 0; i < l->ItemCount(); ++i)
        out << l->Item(i)->Caption();
    return out.join(QLatin1Char(','));
}

QModelIndex rowNamed(QListWidget *l, const QString &name)
{
    for (int i = 0; i < l->count(); ++i)
        if (nameOf(l->item(i)) == name)
            return l->model()->index(i, 0);
    return {};
}

QModelIndex rowCaptioned(TqxListView *l, const QString &caption)
{
    for (int i = 0; i < l->ItemCount(); ++i)
        if (l->Item(i)->Caption() == caption)
            return l->model()->index(i, 0);
    return {};
}

} // namespace

class TestListClicks : public QObject
{
    Q_OBJECT

    QString db;
    QString role;
    std::unique_ptr<TfrmMain> main;
    QPointer<TfrmObject> session;
    // what a case made that is not a child window of the main window
    std::unique_ptr<QWidget> own;

    QString windows() const
    {
        QStringList out;
        for (QMdiSubWindow *w : main->mdiMain->subWindowList())
            if (w->widget() && w->widget() != session)
                out << QString::fromLatin1(w->widget()->metaObject()->className());
        return out.join(QLatin1Char(','));
    }

    template <class W>
    W *openDefinition(ObjectKind::Code kind, const QString &name, const QString &table)
    {
        auto *w = qobject_cast<W *>(session->OpenObject(kind, QStringLiteral("public"), name, omDefine, false, 0, 0, table));
        if (w && !qxtest::makeActive(w))
            return nullptr;
        return w;
    }

    // The constraint window of td1's key (id), or the index window of
    // ti_b_idx (b): the row `row` of its key column list or of its table
    // column list; its key columns read back, and whether it would send
    // anything.
    Target definition(bool constraint, bool keyList, const QString &row)
    {
        QListWidget *tab = nullptr, *key = nullptr;
        TqxForm *w = nullptr;
        if (constraint) {
            auto *c = openDefinition<TfrmConst>(ObjectKind::Constraint, QStringLiteral("td1_pkey"), QStringLiteral("td1"));
            w = c;
            if (c) {
                tab = c->lstTabCol;
                key = c->lstIdxCol;
            }
        } else {
            auto *i = openDefinition<TfrmIndex>(ObjectKind::Index, QStringLiteral("ti_b_idx"), QString());
            w = i;
            if (i) {
                tab = i->lstTabCol;
                key = i->lstIdxCol;
            }
        }
        if (!w)
            return {};
        QListWidget *l = keyList ? key : tab;
        return {l, rowNamed(l, row), [w, key] {
                    return names(key) + (w->Modified() ? QStringLiteral(" (changed)") : QString());
                }};
    }
    Target constraintTableColumns() { return definition(true, false, QStringLiteral("name")); }
    Target constraintKeyColumns() { return definition(true, true, QStringLiteral("id")); }
    Target indexTableColumns() { return definition(false, false, QStringLiteral("a")); }
    Target indexKeyColumns() { return definition(false, true, QStringLiteral("b")); }

    // The data page's column picker (項目一覧).
    Target fieldList(bool chosen)
    {
        // over the main window, as the data window opens it: a window of
        // no parent shown while the main window is active was not always
        // let take the activation from it
        auto *d = new TfrmFieldList(main.get());
        own.reset(d);
        d->Fill({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("flag")}, {QStringLiteral("name")});
        d->show();
        if (!qxtest::makeActive(d))
            return {};
        QListWidget *l = chosen ? d->lstSelect : d->lstAll;
        return {l, rowNamed(l, chosen ? QStringLiteral("name") : QStringLiteral("flag")),
                [d] { return d->Chosen().join(QLatin1Char(',')); }};
    }
    Target fieldsAvailable() { return fieldList(false); }
    Target fieldsChosen() { return fieldList(true); }

    // The object lists of the backup, restore and loader windows.
    Target listPair(bool chosen)
    {
        own = std::make_unique<QWidget>(main.get(), Qt::Window);   // likewise over the main window
        auto *pair = new TListPair(own.get(),
                                   {QStringLiteral("lstSelect"), QStringLiteral("lstAll"), QStringLiteral("btnAddAll"),
                                    QStringLiteral("btnAdd"), QStringLiteral("btnDel"), QStringLiteral("btnDelAll")},
                                   QStringLiteral("選択"), QStringLiteral("全て"));
        auto *lay = new QVBoxLayout(own.get());
        lay->addWidget(pair->panel);
        pair->SetColumns({{QStringLiteral("スキーマ"), 120}});
        for (const char *s : {"a", "b"})
            pair->lstAll->AddItem()->setCaption(QString::fromLatin1(s));
        pair->lstSelect->AddItem()->setCaption(QStringLiteral("c"));
        own->resize(600, 400);
        own->show();
        if (!qxtest::makeActive(own.get()))
            return {};
        TqxListView *l = chosen ? pair->lstSelect : pair->lstAll;
        return {l, rowCaptioned(l, chosen ? QStringLiteral("c") : QStringLiteral("b")),
                [pair] { return captions(pair->lstSelect); }};
    }
    Target objectsAvailable() { return listPair(false); }
    Target objectsChosen() { return listPair(true); }

    // The session's object list, on its tables.
    Target objectList()
    {
        qxtest::showNode(session, {QStringLiteral("public"), QStringLiteral("TABLE")});
        TqxListItem *row = qxtest::listRow(session, QStringLiteral("td1"));
        if (!row || !qxtest::makeActive(main.get()))
            return {};
        return {session->lstObject, session->lstObject->model()->index(row->Index(), 0), [this] { return windows(); }};
    }

    // The role window's schema list.
    Target roleSchemas()
    {
        TfrmRole *w = TfrmRole::Create(session, role, omDefine);
        if (!w || !qxtest::makeActive(w))
            return {};
        QListWidget *l = w->chkSchema;
        QModelIndex at;
        for (int i = 0; i < l->count() && !at.isValid(); ++i)
            if (l->item(i)->text().startsWith(QLatin1String("app ")))
                at = l->model()->index(i, 0);
        return {l, at, [this] { return windows(); }};
    }

    using Make = Target (TestListClicks::*)();
    // Each list: what it shows before, and after a left double click on
    // its row.
    struct List {
        const char *name;
        Make make;
        const char *before;
        const char *after;
    };
    static constexpr List lists[] = {
        {"constraint: table columns", &TestListClicks::constraintTableColumns, "id", "id,name (changed)"},
        {"constraint: key columns", &TestListClicks::constraintKeyColumns, "id", " (changed)"},
        {"index: table columns", &TestListClicks::indexTableColumns, "b", "b,a (changed)"},
        {"index: key columns", &TestListClicks::indexKeyColumns, "b", " (changed)"},
        {"column picker: available", &TestListClicks::fieldsAvailable, "name", "name,flag"},
        {"column picker: chosen", &TestListClicks::fieldsChosen, "name", ""},
        {"backup objects: available", &TestListClicks::objectsAvailable, "c", "c,b"},
        {"backup objects: chosen", &TestListClicks::objectsChosen, "c", ""},
        {"object list", &TestListClicks::objectList, "", "TfrmTable"},
        {"role window: schemas", &TestListClicks::roleSchemas, "TfrmRole", "TfrmRole,TfrmSchema"},
    };

    // A list of one row that acts on its selected rows: the list, and the
    // key or button the user takes next, and what it changes, read as text.
    struct OneRow {
        QAbstractItemView *view = nullptr;
        std::function<void()> act;
        std::function<QString()> state;
    };
    // The column picker with one column left to choose; Enter chooses the
    // selected ones.
    OneRow oneFieldLeft()
    {
        auto *d = new TfrmFieldList(main.get());   // over the main window, as in fieldList
        own.reset(d);
        d->Fill({QStringLiteral("id"), QStringLiteral("name")}, {QStringLiteral("name")});
        d->show();
        if (!qxtest::makeActive(d))
            return {};
        return {d->lstAll, [d] { QTest::keyClick(d->lstAll, Qt::Key_Return); },
                [d] { return d->Chosen().join(QLatin1Char(',')); }};
    }
    // The backup window's object lists with one object left; the add
    // button moves the selected ones.
    OneRow oneObjectLeft()
    {
        own = std::make_unique<QWidget>(main.get(), Qt::Window);   // as in listPair
        auto *pair = new TListPair(own.get(),
                                   {QStringLiteral("lstSelect"), QStringLiteral("lstAll"), QStringLiteral("btnAddAll"),
                                    QStringLiteral("btnAdd"), QStringLiteral("btnDel"), QStringLiteral("btnDelAll")},
                                   QStringLiteral("選択"), QStringLiteral("全て"));
        auto *lay = new QVBoxLayout(own.get());
        lay->addWidget(pair->panel);
        pair->SetColumns({{QStringLiteral("スキーマ"), 120}});
        pair->lstAll->AddItem()->setCaption(QStringLiteral("a"));
        pair->lstSelect->AddItem()->setCaption(QStringLiteral("c"));
        own->resize(600, 400);
        own->show();
        if (!qxtest::makeActive(own.get()))
            return {};
        return {pair->lstAll, [pair] { QTest::mouseClick(pair->btnAdd, Qt::LeftButton); },
                [pair] { return captions(pair->lstSelect); }};
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        RegisterRoleWindows();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("listclicks"));
        role = db + QStringLiteral("_r");
        qxtest::execOn(db, QStringLiteral("CREATE TABLE td1 (id int, name text, flag bool, CONSTRAINT td1_pkey PRIMARY KEY (id));"
                                          "CREATE TABLE ti (a int, b int); CREATE INDEX ti_b_idx ON ti (b);"
                                          "CREATE SCHEMA app;"
                                          "DROP ROLE IF EXISTS %1; CREATE ROLE %1 NOLOGIN; GRANT USAGE ON SCHEMA app TO %1;")
                               .arg(role));
        QVERIFY(qxtest::setObjectTree(db));
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
        QVERIFY(session);
    }
    void cleanupTestCase()
    {
        if (session)
            qxtest::closeSession(session);
        main.reset();
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    }
    void cleanup()
    {
        own.reset();
        for (QMdiSubWindow *w : main->mdiMain->subWindowList())
            if (w->widget() && w->widget() != session)
                qxtest::discardWindow(w->widget());
    }

    void doubleClickActsForTheLeftButtonAlone_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");   // after the double click
        for (int i = 0; i < int(std::size(lists)); ++i) {
            const List &l = lists[i];
            QTest::addRow("%s, right", l.name) << i << Qt::RightButton << l.before << l.before;
            QTest::addRow("%s, middle", l.name) << i << Qt::MiddleButton << l.before << l.before;
            QTest::addRow("%s, left", l.name) << i << Qt::LeftButton << l.before << l.after;
        }
    }
    void doubleClickActsForTheLeftButtonAlone()
    {
        QFETCH(int, list);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const Make make = lists[list].make;
        const Target t = (this->*make)();
        QVERIFY(t.view);
        QVERIFY(t.at.isValid());
        QCOMPARE(t.state(), before);
        const QRect cell = qxtest::shownCell(t.view, t.at);
        QVERIFY(!cell.isEmpty());
        QWidget *vp = t.view->viewport();
        QTest::mouseClick(vp, button, {}, cell.center());
        QTest::mouseDClick(vp, button, {}, cell.center());
        QTest::mouseRelease(vp, button, {}, cell.center());
        QTRY_COMPARE(t.state(), after);
    }

    // A list of one row reached by Tab has that row current but not
    // selected. A row key that finds no other row selects it, as a move
    // onto it would, so what acts on the selected rows acts on it; with
    // Ctrl the key only moves the current row, and nothing is selected.
    void rowKeySelectsTheOnlyRow_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const struct {
            const char *name;
            const char *before;
            const char *after;
        } lists[] = {{"column picker", "name", "name,id"}, {"backup objects", "c", "c,a"}};
        const struct {
            const char *name;
            int key;
            Qt::KeyboardModifiers mods;
            bool acts;
        } keys[] = {{"Down", Qt::Key_Down, {}, true},
                    {"Up", Qt::Key_Up, {}, true},
                    {"End", Qt::Key_End, {}, true},
                    {"PageDown", Qt::Key_PageDown, {}, true},
                    {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, false}};
        for (int i = 0; i < int(std::size(lists)); ++i)
            for (const auto &k : keys)
                QTest::addRow("%s, %s", lists[i].name, k.name)
                    << i << k.key << int(k.mods) << QString::fromLatin1(lists[i].before)
                    << QString::fromLatin1(k.acts ? lists[i].after : lists[i].before);
    }
    void rowKeySelectsTheOnlyRow()
    {
        QFETCH(int, list);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const OneRow l = list == 0 ? oneFieldLeft() : oneObjectLeft();
        QVERIFY(l.view);
        QCOMPARE(l.view->model()->rowCount(), 1);
        for (int i = 0; i < 12 && QApplication::focusWidget() != l.view; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : l.view->window(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(l.view));
        QTest::keyClick(l.view, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(l.state(), before);
        l.act();
        QTRY_COMPARE(l.state(), after);
    }
};

QX_TEST_MAIN(TestListClicks)
#include "tst_listclicks.moc"
