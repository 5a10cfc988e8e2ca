#include "qxtest.h"

#include "platform/ui/qxtoolkeys.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// A main window with a menu bar and a child window in its child-window area,
// as the program has them: the child window has a menu bar of its own, a tool
// bar whose captions mark letters, and the controls the focus can be in.
class TestToolKeys : public QObject
{
    Q_OBJECT
private slots:
    void lettersAnswerInEveryFocus_data();
    void lettersAnswerInEveryFocus();
};

void TestToolKeys::lettersAnswerInEveryFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("SQL editor") << QStringLiteral("memo");
    QTest::newRow("line edit") << QStringLiteral("edit");
    QTest::newRow("combo box") << QStringLiteral("combo");
    QTest::newRow("grid") << QStringLiteral("grid");
}

void TestToolKeys::lettersAnswerInEveryFocus()
{
    QFETCH(QString, focus);
    QMainWindow main;
    QMenu *mainFile = main.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mainFile->addAction(QStringLiteral("終了(&X)"));
    QMenu *mainEdit = main.menuBar()->addMenu(QStringLiteral("編集(&E)"));
    mainEdit->addAction(QStringLiteral("元に戻す(&U)"));
    main.menuBar()->addMenu(QStringLiteral("管理(&A)"))->addAction(QStringLiteral("エクスポート"));
    auto *mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);

    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    auto *menus = new QMenuBar(window);
    QMenu *windowMenu = menus->addMenu(QStringLiteral("SQL実行(&O)"));
    windowMenu->addAction(QStringLiteral("実行"));
    layout->setMenuBar(menus);
    auto *bar = new QToolBar(window);
    auto *bar2 = new QToolBar(window);
    layout->addWidget(bar);
    layout->addWidget(bar2);
    QMap<QString, int> runs;
    auto add = [&runs](QToolBar *b, const QString &caption) {
        QAction *a = b->addAction(caption);
        QObject::connect(a, &QAction::triggered, a, [&runs, caption] { ++runs[caption]; });
        return a;
    };
    add(bar, QStringLiteral("実行(&E)"));
    add(bar, QStringLiteral("出力(&P)"));
    add(bar, QStringLiteral("開く(&O)"));         // the window's own menu letter
    add(bar, QStringLiteral("削除(&D)"))->setEnabled(false);
    add(bar2, QStringLiteral("印刷(&P)"));        // second with P
    add(bar2, QStringLiteral("破棄(&D)"));        // second with D
    add(bar2, QStringLiteral("終了(&X)"));
    // A button with a caption of its own, as a bar may hold one.
    auto *apply = new QToolButton(bar2);
    apply->setText(QStringLiteral("適用(&A)"));
    QObject::connect(apply, &QToolButton::clicked, apply, [&runs] { ++runs[QStringLiteral("適用(&A)")]; });
    bar2->addWidget(apply);
    auto *memo = new QsciScintilla(window);
    auto *edit = new QLineEdit(window);
    auto *combo = new QComboBox(window);
    combo->addItems({QStringLiteral("EXPORT"), QStringLiteral("DEFAULT")});
    auto *grid = new QTableWidget(3, 2, window);
    for (QWidget *w : {static_cast<QWidget *>(memo), static_cast<QWidget *>(edit),
                       static_cast<QWidget *>(combo), static_cast<QWidget *>(grid)})
        layout->addWidget(w);
    qxui::ToolBarKeys(window, {bar, bar2});
    mdi->addSubWindow(window)->show();

    // A second child window with a button on E of its own.
    auto *other = new QWidget;
    auto *otherBar = new QToolBar(other);
    add(otherBar, QStringLiteral("他の実行(&E)"));
    auto *otherEdit = new QLineEdit(other);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(otherBar);
    otherLayout->addWidget(otherEdit);
    qxui::ToolBarKeys(other, {otherBar});
    mdi->addSubWindow(other)->show();

    main.resize(900, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(window->parentWidget()));
    const QMap<QString, QWidget *> controls{
        {QStringLiteral("memo"), memo}, {QStringLiteral("edit"), edit},
        {QStringLiteral("combo"), combo}, {QStringLiteral("grid"), grid}};
    QWidget *target = controls.value(focus);
    target->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), 5000);

    // E is the main window's menu letter too: the window the user works in
    // answers first.
    QTest::keyClick(target, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(runs.value(QStringLiteral("実行(&E)")), 1);
    QCOMPARE(runs.value(QStringLiteral("他の実行(&E)")), 0);
    QVERIFY(!mainEdit->isVisible());
    // The control with the focus did not take the key as input.
    if (focus == QLatin1String("memo"))
        QCOMPARE(memo->text(), QString());
    if (focus == QLatin1String("edit"))
        QCOMPARE(edit->text(), QString());
    if (focus == QLatin1String("combo"))
        QCOMPARE(combo->currentIndex(), 0);

    QTest::keyClick(target, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(runs.value(QStringLiteral("適用(&A)")), 1);

    // Of two buttons with one letter the first has it.
    QTest::keyClick(target, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(runs.value(QStringLiteral("出力(&P)")), 1);
    QCOMPARE(runs.value(QStringLiteral("印刷(&P)")), 0);

    // The first with D is disabled: the letter does nothing, and the second
    // with D does not take it over.
    QTest::keyClick(target, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(runs.value(QStringLiteral("削除(&D)")), 0);
    QCOMPARE(runs.value(QStringLiteral("破棄(&D)")), 0);

    // A letter of the window's own menu bar stays that menu's; one of the
    // main window's that no button uses stays the main window's.
    QTest::keyClick(target, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(windowMenu->isVisible(), 5000);
    QTest::keyClick(windowMenu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!windowMenu->isVisible(), 5000);
    QCOMPARE(runs.value(QStringLiteral("開く(&O)")), 0);
    target->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), 5000);
    QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(mainFile->isVisible(), 5000);
    QTest::keyClick(mainFile, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!mainFile->isVisible(), 5000);

    // The editor keeps its own Alt keys: Alt+Shift with the arrows selects
    // a rectangle.
    if (focus == QLatin1String("memo")) {
        memo->setText(QStringLiteral("abc\ndef"));
        memo->setCursorPosition(0, 0);
        memo->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(memo->hasFocus(), 5000);
        for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down})
            QTest::keyClick(memo, k, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(memo->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
        // The first column of both lines, each row of the box with its line end.
        QCOMPARE(memo->selectedText(), QStringLiteral("a\nd\n"));
    }

    // In the other window its own button answers E.
    otherEdit->setFocus();
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));
    QTRY_VERIFY_WITH_TIMEOUT(otherEdit->hasFocus(), 5000);
    QTest::keyClick(otherEdit, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(runs.value(QStringLiteral("他の実行(&E)")), 1);
    QCOMPARE(runs.value(QStringLiteral("実行(&E)")), 1);
}

QX_TEST_MAIN(TestToolKeys)
#include "tst_toolkeys.moc"
