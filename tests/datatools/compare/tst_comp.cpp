#include "qxtestpeer.h"
#include "qxclick.h"
#include "../datatoolstest.h"

#include "datatools/compare/fcomp.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "core/qxsub.h"
#include "core/ui/qxnamebox.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "editors/table/ftable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Answers every message box that comes up with Return, keeping its text.
struct ReturnKeys : qxtest::DialogKeys {
    ReturnKeys() : qxtest::DialogKeys({}, key(Qt::Key_Return)) {}
};

void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box->lineEdit(), text);
}

void clickAction(TfrmComp *w, QAction *a)
{
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("tolMain"));
    QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
}

// The rows as "name|schema|kind|verdict", in list order.
QStringList rows(TfrmComp *w)
{
    QStringList out;
    for (int i = 0; i < w->lstComp->ItemCount(); ++i) {
        const TqxListItem *it = w->lstComp->Item(i);
        out << it->Caption() + QLatin1Char('|') + it->SubItem(TfrmComp::SubSchema) + QLatin1Char('|')
                + it->SubItem(TfrmComp::SubKind) + QLatin1Char('|') + it->SubItem(TfrmComp::SubVerdict);
    }
    return out;
}

} // namespace

// The comparison window the user's way: opened from the main window on its
// session, the second session chosen by key, schemas typed, the run clicked
// and its messages answered by key; a double click opens both objects.
class TestComp : public QObject
{
    Q_OBJECT

    QString db1, db2;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *a = nullptr;
    TfrmObject *b = nullptr;

    TfrmObject *openSession(const QString &db)
    {
        const qxtest::ServerParams s = qxtest::server();
        return new TfrmObject(main.get(), s.host, s.port, db, QStringLiteral("public"), s.user, s.password);
    }

    TfrmComp *openFromMain()
    {
        main->actViewComp->trigger();
        const auto all = main->findChildren<TfrmComp *>();
        return all.isEmpty() ? nullptr : all.last();
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmComp::Register();
        TfrmTable::Register();
        const QString common = QStringLiteral("CREATE SCHEMA cmp; CREATE TABLE cmp.t2 (id int PRIMARY KEY, v text);");
        db1 = qxtest::createDatabase(QStringLiteral("comp_one"));
        db2 = qxtest::createDatabase(QStringLiteral("comp_two"));
        qxtest::execOn(db1, common + QStringLiteral("CREATE TABLE cmp.t1 (a int, c text);"
                                                    "CREATE SCHEMA \" cmp\"; CREATE TABLE \" cmp\".t1 (a int, z int);"));
        qxtest::execOn(db2, common + QStringLiteral("CREATE TABLE cmp.t1 (a int, c varchar(9)); CREATE TABLE cmp.extra (z int);"));
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        a = openSession(db1);
        b = openSession(db2);
        // the first session is the current one, its list the window the
        // user is in (a window closed later hands back to it)
        main->mdiMain->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(a->parentWidget()));
        main->cmbDBName->setCurrentIndex(0);
        QCOMPARE(main->CurrentForm(), a);
    }
    void cleanupTestCase()
    {
        for (TfrmObject *s : {b, a})
            if (s)
                qobject_cast<QMdiSubWindow *>(s->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }

    // A fresh window has both sides on its session and every schema: the run
    // is refused before anything is read.
    void freshWindowRefusesTheSamePlace()
    {
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        QCOMPARE(w->cmbDBName1->currentText(), w->cmbDBName2->currentText());
        QCOMPARE(qxtest::shownText(w->cmbSchema1), QStringLiteral("(全て)"));
        QCOMPARE(qxtest::shownText(w->cmbSchema2), QStringLiteral("(全て)"));
        ReturnKeys keys;
        clickAction(w, w->actExec);
        QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("比較先が同一の場所を示しています。")}, 5000);
        QCOMPARE(w->lstComp->ItemCount(), 0);
        QVERIFY(!w->actCopy->isEnabled());
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The keyboard reaches both places: Tab goes from the last condition box
    // through side 1's session and schema to side 2's session, where Down
    // chooses the next session and side 2 follows it.
    void tabReachesBothPlaces()
    {
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTest::mouseClick(w->chkOnly2, Qt::LeftButton, {}, QPoint(6, w->chkOnly2->height() / 2));
        QTest::mouseClick(w->chkOnly2, Qt::LeftButton, {}, QPoint(6, w->chkOnly2->height() / 2));
        QCOMPARE(QApplication::focusWidget(), w->chkOnly2);
        for (QWidget *next : {static_cast<QWidget *>(w->cmbDBName1), static_cast<QWidget *>(w->cmbSchema1),
                              static_cast<QWidget *>(w->cmbDBName2)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY2(f == next || next->isAncestorOf(f), qPrintable(f ? f->objectName() : QStringLiteral("none")));
        }
        QCOMPARE(w->OwnerForm2(), a);
        QTest::keyClick(w->cmbDBName2, Qt::Key_Down);
        QCOMPARE(w->OwnerForm2(), b);
        QCOMPARE(w->OwnerForm(), a);
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A schema typed with its quote not closed names no schema: the run is
    // refused with what is wrong with the text (not "choose a schema"),
    // answered by a key, and nothing is compared.
    void typedSchemaThatNamesNothing()
    {
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        typeInto(w->cmbSchema1, QStringLiteral("\"cmp"));
        typeInto(w->cmbSchema2, QStringLiteral("cmp"));
        {
            ReturnKeys keys;
            clickAction(w, w->actExec);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("名前 \"cmp の二重引用符が閉じていません。")},
                                      5000);
        }
        QCOMPARE(w->lstComp->ItemCount(), 0);
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Two databases, one schema each typed in its box, tables only: the
    // changed table differs, the same one is equal, the extra one is on side
    // 2 alone; the rows come sorted by name; the clipboard gets them with
    // commas. Esc before a run stops it: no closing message, and the
    // script options are as they were.
    void comparesTwoDatabases()
    {
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        w->cmbDBName2->setFocus();
        QTest::keyClick(w->cmbDBName2, Qt::Key_Down);
        QCOMPARE(w->OwnerForm2(), b);
        QCOMPARE(w->OwnerForm(), a);
        typeInto(w->cmbSchema1, QStringLiteral("cmp"));
        typeInto(w->cmbSchema2, QStringLiteral("cmp"));
        QTest::mouseClick(w->btnKinds.at(0), Qt::LeftButton);   // tables
        QVERIFY(w->btnKinds.at(0)->isChecked());

        const TScriptOption before = ScriptOption;
        {
            ReturnKeys keys;
            clickAction(w, w->actExec);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("オブジェクト比較を終了しました。")}, 60000);
        }
        QCOMPARE(rows(w).join(QLatin1Char('\n')),
                 QStringLiteral("extra|cmp|TABLE|比較先２にのみ存在\nt1|cmp|TABLE|内容不一致\nt2|cmp|TABLE|内容一致"));
        QVERIFY(w->actCopy->isEnabled());

        qxOption.PasteDialog = false;
        qxOption.PasteColumn = 1;
        {
            ReturnKeys keys;
            w->actCopy->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("クリップボードに出力しました。")}, 5000);
        }
        const QStringList clip = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(clip.value(1), QStringLiteral("t1,cmp,TABLE,,,内容不一致,-1,-1"));

        // Esc waiting when the run starts
        ScriptOption.Owner = 1;
        ScriptOption.Index = true;
        ScriptOption.Insert = true;
        const TScriptOption set = ScriptOption;
        {
            ReturnKeys keys;
            QCoreApplication::postEvent(w->lstComp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(w->lstComp, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
            // the run is over when the click returns, told as stopped (the
            // message came up and was answered inside it)
            clickAction(w, w->actExec);
            QCOMPARE(keys.texts.size(), 1);
            QVERIFY2(keys.texts.at(0).startsWith(QStringLiteral("処理を中断しました。\n比較を終えたオブジェクト: "))
                         && keys.texts.at(0).endsWith(QStringLiteral("\n比較は途中までです。")),
                     qPrintable(keys.texts.at(0)));
        }
        QCOMPARE(ScriptOption.Owner, set.Owner);
        QCOMPARE(ScriptOption.Index, set.Index);
        QCOMPARE(ScriptOption.Insert, set.Insert);
        ScriptOption = before;
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A schema picked from the drop-down is compared whole: " cmp" beside
    // cmp in one database, each listed apart and picked, differ in t1 and
    // in t2, which only cmp holds.
    void pickedSchemaIsWhole()
    {
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        QCOMPARE(w->OwnerForm2(), w->OwnerForm());
        QStringList entries;
        QVERIFY(dttest::pickShown(w->cmbSchema1, QStringLiteral("\" cmp\""), &entries));
        QVERIFY2(entries.removeDuplicates() == 0, qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(qxtest::shownText(w->cmbSchema1), QStringLiteral("\" cmp\""));
        QCOMPARE(PickedName(w->cmbSchema1), QStringLiteral(" cmp"));
        QVERIFY(dttest::pickShown(w->cmbSchema2, QStringLiteral("cmp")));
        QTest::mouseClick(w->btnKinds.at(0), Qt::LeftButton);   // tables
        QVERIFY(w->btnKinds.at(0)->isChecked());
        {
            ReturnKeys keys;
            clickAction(w, w->actExec);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("オブジェクト比較を終了しました。")}, 60000);
        }
        QStringList verdicts;
        for (int i = 0; i < w->lstComp->ItemCount(); ++i)
            verdicts << w->lstComp->Item(i)->Caption() + QLatin1Char('|') + w->lstComp->Item(i)->SubItem(TfrmComp::SubVerdict);
        QCOMPARE(verdicts.join(QLatin1Char('\n')), QStringLiteral("t1|内容不一致\nt2|比較先２にのみ存在"));
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "(全て)" is the boxes' choice of every schema, not a name: a schema
    // really named so is an entry of its own, and picked it is compared
    // alone (here against cmp of the second database), no other schema's
    // tables among the rows.
    void schemaNamedAsEverySchema()
    {
        qxtest::execOn(db1, QStringLiteral("CREATE SCHEMA \"(全て)\"; CREATE TABLE \"(全て)\".t2 (id int PRIMARY KEY, v text);"
                                           "CREATE TABLE \"(全て)\".zz (z int)"));
        auto drop = qScopeGuard([this] { qxtest::execOn(db1, QStringLiteral("DROP SCHEMA \"(全て)\" CASCADE")); });
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        w->cmbDBName2->setFocus();
        QTest::keyClick(w->cmbDBName2, Qt::Key_Down);
        QCOMPARE(w->OwnerForm2(), b);
        QStringList entries;
        QVERIFY(dttest::pickShown(w->cmbSchema1, QStringLiteral("(全て)"), &entries));
        QCOMPARE(int(entries.count(QStringLiteral("(全て)"))), 2);
        QVERIFY(qxtest::pickShownAt(w->cmbSchema1, QStringLiteral("(全て)"), 1));
        QCOMPARE(PickedName(w->cmbSchema1), QStringLiteral("(全て)"));
        typeInto(w->cmbSchema2, QStringLiteral("cmp"));
        QTest::mouseClick(w->btnKinds.at(0), Qt::LeftButton);   // tables
        QVERIFY(w->btnKinds.at(0)->isChecked());
        {
            ReturnKeys keys;
            clickAction(w, w->actExec);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("オブジェクト比較を終了しました。")}, 60000);
        }
        QCOMPARE(rows(w).join(QLatin1Char('\n')),
                 QStringLiteral("extra|cmp|TABLE|比較先２にのみ存在\nt1|cmp|TABLE|比較先２にのみ存在\n"
                                "t2|(全て)|TABLE|内容一致\nzz|(全て)|TABLE|比較先１にのみ存在"));

        // the box's own "(全て)", picked again, is every schema: the tables
        // of cmp and " cmp" are back among the rows
        QVERIFY(qxtest::pickShownAt(w->cmbSchema1, QStringLiteral("(全て)"), 0));
        {
            ReturnKeys keys;
            clickAction(w, w->actExec);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts, QStringList{QStringLiteral("オブジェクト比較を終了しました。")}, 60000);
        }
        QStringList schemas;
        for (int i = 0; i < w->lstComp->ItemCount(); ++i)
            schemas << w->lstComp->Item(i)->SubItem(TfrmComp::SubSchema);
        schemas.removeDuplicates();
        schemas.sort();
        QCOMPARE(schemas, (QStringList{QStringLiteral(" cmp"), QStringLiteral("(全て)"), QStringLiteral("cmp")}));
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A double click on a row of a changed table opens it on both sides.
    void doubleClickOpensBothSides()
    {
        QPointer<TfrmComp> w = openFromMain();
        QVERIFY(w);
        w->cmbDBName2->setFocus();
        QTest::keyClick(w->cmbDBName2, Qt::Key_Down);
        typeInto(w->cmbSchema1, QStringLiteral("cmp"));
        typeInto(w->cmbSchema2, QStringLiteral("cmp"));
        QTest::mouseClick(w->btnKinds.at(0), Qt::LeftButton);
        {
            ReturnKeys keys;
            clickAction(w, w->actExec);
            QTRY_COMPARE_WITH_TIMEOUT(keys.texts.size(), 1, 60000);
        }
        QCOMPARE(w->lstComp->ItemCount(), 3);
        QCOMPARE(w->lstComp->Item(1)->Caption(), QStringLiteral("t1"));
        QVERIFY(qxtest::doubleClickCell(w->lstComp, w->lstComp->model()->index(1, 0)));
        const auto tables = main->findChildren<TfrmTable *>();
        QCOMPARE(tables.size(), 2);
        QSet<TfrmObject *> owners;
        for (TfrmTable *t : tables) {
            owners << t->OwnerForm();
            t->CloseWindow();
        }
        QCOMPARE(owners, (QSet<TfrmObject *>{a, b}));
        w->CloseWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QX_TEST_MAIN(TestComp)
#include "tst_comp.moc"
