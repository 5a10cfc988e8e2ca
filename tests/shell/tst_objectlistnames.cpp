// The object list with names that differ only in blanks at an end: the
// list, the tree and the displayed-schemas dialog show them apart, and what
// the user does on the row (or node) chosen by what it shows acts on exactly
// that object, read back by a connection of the test's own.
#include "qxtestpeer.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_session.h"
#include "shell/objectlist/fproject.h"
#include "shell/objectops/objectops.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// The schemas and tables of every test, made again before each.
const char *FixtureSQL = R"SQL(
DROP SCHEMA IF EXISTS s8 CASCADE;
DROP SCHEMA IF EXISTS " s8" CASCADE;
CREATE SCHEMA s8;
CREATE SCHEMA " s8";
CREATE TABLE s8." t8" (a int);
CREATE TABLE s8.t8 (a int);
CREATE TABLE s8."t8 " (a int);
CREATE TABLE " s8".t8 (a int);
DROP TABLE IF EXISTS public."T8", public." t8", public.t8;
CREATE TABLE public."T8" (a int);
CREATE TABLE public." t8" (a int);
)SQL";

// The text a view shows for a cell: what its delegate makes of the cell's
// data (the data itself being the catalog's name).
QString shown(QAbstractItemView *view, const QModelIndex &index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto *d = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index)))
        return d->displayText(value, view->locale());
    return value.toString();
}

QStringList shownColumn(TqxListView *list, int column)
{
    QStringList r;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        r << shown(list, list->model()->index(i, column));
    return r;
}

// The list's row that shows `text` in its first column.
QModelIndex rowShowing(TqxListView *list, const QString &text)
{
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex at = list->model()->index(i, 0);
        if (shown(list, at) == text)
            return at;
    }
    return {};
}

// The child of `parent` that shows `text`.
QTreeWidgetItem *nodeShowing(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (shown(tree, tree->indexFromItem(parent->child(i))) == text)
            return parent->child(i);
    return nullptr;
}

QStringList shownChildren(QTreeWidget *tree, QTreeWidgetItem *parent)
{
    QStringList r;
    for (int i = 0; i < parent->childCount(); ++i)
        r << shown(tree, tree->indexFromItem(parent->child(i)));
    return r;
}

struct Opened {
    QString schema, name;
};

} // namespace

class TestObjectListNames : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QList<Opened> opened;

    TfrmObject *logon()
    {
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        return s;
    }
    // The tables of a schema, read by the test's own connection, each in
    // the form SQL quotes it.
    QStringList tablesOf(const QString &schema)
    {
        return qxtest::Peer(db).column(
            QStringLiteral("SELECT quote_ident(relname) FROM pg_class WHERE relkind = 'r' AND relnamespace = "
                           "(SELECT oid FROM pg_namespace WHERE nspname = %1) ORDER BY relname::text COLLATE \"C\"")
                .arg(sqltext::quoteLiteral(schema)));
    }
    // Clicks the TABLE node of the schema node that shows `schemaShown`
    // and waits for the list of its tables.
    void showTablesOf(TfrmObject *s, const QString &schemaShown, int rows)
    {
        QTreeWidgetItem *schema = nodeShowing(s->lstTree, s->lstTree->topLevelItem(0), schemaShown);
        QVERIFY2(schema, qPrintable(QStringLiteral("no schema node shows ") + schemaShown + QStringLiteral(" among ")
                                    + shownChildren(s->lstTree, s->lstTree->topLevelItem(0)).join(QLatin1Char(' '))));
        schema->setExpanded(true);
        QTreeWidgetItem *tables = nodeShowing(s->lstTree, schema, QStringLiteral("TABLE"));
        QVERIFY(tables);
        QVERIFY(qxtest::clickItem(s->lstTree, tables));
        QTRY_COMPARE(s->lstObject->ItemCount(), rows);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        // Opening a table records what the window would have been given.
        RegisterOpenObject(ObjectKind::Table, [this](TfrmObject *, const QString &schema, const QString &name,
                                                     TOpenMode, int, quint32, const QString &) -> QWidget * {
            opened << Opened{schema, name};
            return nullptr;
        });
        db = qxtest::createDatabase(QStringLiteral("objnames"));
        main = std::make_unique<TfrmMain>();
        main->show();
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(db));
    }
    void init()
    {
        qxOption = TqxOption();
        qxOption.TempDir = qxtest::homeDir() + QStringLiteral("/tmp/");
        qxOption.UpdateToCommit = true;
        qxOption.TreeSort = 0;
        qxOption.TreeData = true;
        qxtest::execOn(db, QString::fromUtf8(FixtureSQL));
        opened.clear();
        // every test starts with all schemas displayed
        QVERIFY(qxtest::setObjectTree(db));
    }

    // The three tables of s8 read apart in the list, each row showing its
    // name in the form the rest of the program writes it; the rows keep
    // the names themselves, and sorting goes by them.
    void twinsReadApart()
    {
        TfrmObject *s = logon();
        showTablesOf(s, QStringLiteral("s8"), 3);
        QStringList names = shownColumn(s->lstObject, 0);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("\" t8\""), QStringLiteral("\"t8 \""), QStringLiteral("t8")}));
        QCOMPARE(shownColumn(s->lstObject, 1), QStringList(3, QStringLiteral("s8")));
        QStringList captions;
        for (int i = 0; i < s->lstObject->ItemCount(); ++i)
            captions << s->lstObject->Item(i)->Caption();
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral(" t8"), QStringLiteral("t8"), QStringLiteral("t8 ")}));

        // The tables of " s8": the schema column shows that schema quoted.
        showTablesOf(s, QStringLiteral("\" s8\""), 1);
        QCOMPARE(shownColumn(s->lstObject, 0), QStringList{QStringLiteral("t8")});
        QCOMPARE(shownColumn(s->lstObject, 1), QStringList{QStringLiteral("\" s8\"")});
        qxtest::closeSession(s);
    }

    // A row chosen by what it shows, scrolled into view and clicked: Enter
    // opens that table, Delete (answered with Y) drops exactly it.
    void commandsActOnTheClickedRow_data()
    {
        QTest::addColumn<QString>("schemaShown");
        QTest::addColumn<QString>("rowShown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("twinSchema");
        QTest::addColumn<QStringList>("twinTables");

        const QStringList twinS8{QStringLiteral("t8")};
        QTest::newRow("leading blank") << "s8" << "\" t8\"" << 3 << "s8" << " t8"
                                       << QStringList{"t8", "\"t8 \""} << " s8" << twinS8;
        QTest::newRow("plain") << "s8" << "t8" << 3 << "s8" << "t8"
                               << QStringList{"\" t8\"", "\"t8 \""} << " s8" << twinS8;
        QTest::newRow("trailing blank") << "s8" << "\"t8 \"" << 3 << "s8" << "t8 "
                                        << QStringList{"\" t8\"", "t8"} << " s8" << twinS8;
        QTest::newRow("schema with a leading blank")
            << "\" s8\"" << "t8" << 1 << " s8" << "t8" << QStringList() << "s8"
            << QStringList{"\" t8\"", "t8", "\"t8 \""};
    }
    void commandsActOnTheClickedRow()
    {
        QFETCH(QString, schemaShown);
        QFETCH(QString, rowShown);
        QFETCH(int, rows);
        QFETCH(QString, schema);
        QFETCH(QString, name);
        QFETCH(QStringList, left);
        QFETCH(QString, twinSchema);
        QFETCH(QStringList, twinTables);

        TfrmObject *s = logon();
        showTablesOf(s, schemaShown, rows);
        if (QTest::currentTestFailed())
            return;
        const QModelIndex at = rowShowing(s->lstObject, rowShown);
        QVERIFY2(at.isValid(), qPrintable(QStringLiteral("no row shows ") + rowShown + QStringLiteral(" among ")
                                          + shownColumn(s->lstObject, 0).join(QLatin1Char(' '))));
        QVERIFY(qxtest::clickCell(s->lstObject, at));
        QCOMPARE(s->lstObject->SelCount(), 1);

        QTest::keyClick(s->lstObject, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().schema, schema);
        QCOMPARE(opened.first().name, name);

        // opening let the row go; the user clicks it again to drop it
        QVERIFY(qxtest::clickCell(s->lstObject, at));
        QCOMPARE(s->lstObject->SelCount(), 1);
        {
            // the question's default is No: Tab to Yes and press it
            const qxtest::DialogKeys::Step yes = [](QDialog *d) {
                QTest::keyClick(d, Qt::Key_Tab);
                QTest::keyClick(d->focusWidget(), Qt::Key_Space);
            };
            qxtest::DialogKeys keys({yes, qxtest::DialogKeys::key(Qt::Key_Return)});
            QTest::keyClick(s->lstObject, Qt::Key_Delete);
            QCOMPARE(keys.texts.size(), 2);
        }
        QCOMPARE(tablesOf(schema), left);
        QCOMPARE(tablesOf(twinSchema), twinTables);
        QCOMPARE(s->lstObject->ItemCount(), rows - 1);
        qxtest::closeSession(s);
    }

    // Renaming in the list (F2) and leaving the name as it was (Enter)
    // renames nothing, whatever the option that folds typed names.
    void untouchedRenameKeepsTheName_data()
    {
        QTest::addColumn<QString>("rowShown");
        QTest::newRow("upper case") << "T8";
        QTest::newRow("leading blank") << "\" t8\"";
    }
    void untouchedRenameKeepsTheName()
    {
        QFETCH(QString, rowShown);
        qxOption.UseLowerName = false;
        TfrmObject *s = logon();
        showTablesOf(s, QStringLiteral("public"), 2);
        const QModelIndex at = rowShowing(s->lstObject, rowShown);
        QVERIFY(at.isValid());
        QVERIFY(qxtest::clickCell(s->lstObject, at));
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(s->lstObject, Qt::Key_F2);
        QTRY_VERIFY(s->lstObject->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!s->lstObject->IsEditing());
        QCOMPARE(keys.texts, QStringList());
        QCOMPARE(tablesOf(QStringLiteral("public")), (QStringList{QStringLiteral("\" t8\""), QStringLiteral("\"T8\"")}));
        QCOMPARE(shownColumn(s->lstObject, 0).contains(rowShown), true);
        qxtest::closeSession(s);
    }

    // The displayed-schemas dialog shows " s8" and s8 apart; ticking
    // " s8" (found by what it shows) leaves the tree with that schema only.
    void displayedSchemasReadApart()
    {
        TfrmObject *s = logon();
        QStringList seen;
        qxtest::DialogKeys keys({[&](QDialog *d) {
            auto *list = d->findChild<QListWidget *>(QStringLiteral("chkUserList"));
            QListWidgetItem *pick = nullptr;
            for (int i = 0; list && i < list->count(); ++i) {
                const QString text = shown(list, list->model()->index(i, 0));
                seen << text;
                if (text == QStringLiteral("\" s8\""))
                    pick = list->item(i);
            }
            if (pick && qxtest::clickItem(list, pick))
                QTest::keyClick(list, Qt::Key_Space);
            if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOk")))
                if (pick)
                    QTest::mouseClick(ok, Qt::LeftButton);
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        }});
        QVERIFY(qxtest::makeActive(s->cmbTree));
        s->cmbTree->setFocus();
        // "設定" is the third entry of the display box
        QTest::keyClick(s->cmbTree, Qt::Key_Down);
        QTest::keyClick(s->cmbTree, Qt::Key_Down);
        QTRY_COMPARE(keys.texts.size(), 1);
        QVERIFY2(seen.contains(QStringLiteral("\" s8\"")) && seen.contains(QStringLiteral("s8")),
                 qPrintable(seen.join(QLatin1Char('|'))));
        QCOMPARE(s->Disp, 2);
        QCOMPARE(shownChildren(s->lstTree, s->lstTree->topLevelItem(0)), QStringList{QStringLiteral("\" s8\"")});
        QCOMPARE(s->lstTree->topLevelItem(0)->child(0)->text(0), QStringLiteral(" s8"));
        qxtest::closeSession(s);
    }

    // Work-space entries made from the three rows read apart in the main
    // window's strip, and keep the names themselves.
    void workSpaceEntriesReadApart()
    {
        TfrmObject *s = logon();
        showTablesOf(s, QStringLiteral("s8"), 3);
        s->lstObject->selectAll();
        s->mnuObjectClick();
        QVERIFY(s->actAddWorkSpace->isEnabled());
        s->actAddWorkSpace->trigger();
        TqxListView *strip = main->lstWorkSpace;
        QTRY_COMPARE(strip->ItemCount(), 3);
        QStringList titles = shownColumn(strip, 0);
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("\" t8\" (s8)"), QStringLiteral("\"t8 \" (s8)"),
                                      QStringLiteral("t8 (s8)")}));
        QStringList names = shownColumn(strip, 1);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("\" t8\""), QStringLiteral("\"t8 \""), QStringLiteral("t8")}));
        QStringList raw;
        for (int i = 0; i < strip->ItemCount(); ++i)
            raw << strip->Item(i)->SubItem(0);
        raw.sort();
        QCOMPARE(raw, (QStringList{QStringLiteral(" t8"), QStringLiteral("t8"), QStringLiteral("t8 ")}));
        qxtest::closeSession(s);
    }
};

QX_TEST_MAIN(TestObjectListNames)
#include "tst_objectlistnames.moc"
