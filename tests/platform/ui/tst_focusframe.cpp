// A list with no row and a text box without a caret show the focus: Tab
// from the box before comes to them, and their area is drawn otherwise than
// once Tab has gone on to the box after. The frame is the program's own,
// installed at start-up as the test's main installs it.
#include "qxtest.h"
#include "qxclick.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using MakeView = std::function<QAbstractScrollArea *(QWidget *)>;
Q_DECLARE_METATYPE(MakeView)

class TestFocusFrame : public QObject
{
    Q_OBJECT
private slots:
    void quietViewShowsFocus_data();
    void quietViewShowsFocus();
};

void TestFocusFrame::quietViewShowsFocus_data()
{
    QTest::addColumn<MakeView>("make");
    QTest::addColumn<bool>("emptiedWhileFocused");
    const MakeView list = [](QWidget *p) { return new QListWidget(p); };
    const MakeView tree = [](QWidget *p) {
        auto *t = new QTreeWidget(p);
        t->setHeaderLabels({QStringLiteral("ユーザーＩＤ"), QStringLiteral("サーバー")});
        return t;
    };
    const MakeView table = [](QWidget *p) { return new QTableWidget(0, 3, p); };
    const MakeView filled = [](QWidget *p) {
        auto *l = new QListWidget(p);
        l->addItem(QStringLiteral("a"));
        return l;
    };
    const MakeView readOnlyPlain = [](QWidget *p) {
        auto *t = new QPlainTextEdit(QStringLiteral("読むだけの文\nline 2"), p);
        t->setReadOnly(true);
        return t;
    };
    const MakeView readOnlyRich = [](QWidget *p) {
        auto *t = new QTextEdit(p);
        t->setPlainText(QStringLiteral("読むだけの文"));
        t->setReadOnly(true);
        return t;
    };
    QTest::newRow("list") << list << false;
    QTest::newRow("tree with a header") << tree << false;
    QTest::newRow("table with columns, no row") << table << false;
    QTest::newRow("list emptied while it has the focus") << filled << true;
    QTest::newRow("read-only plain text") << readOnlyPlain << false;
    QTest::newRow("read-only text") << readOnlyRich << false;
}

void TestFocusFrame::quietViewShowsFocus()
{
    QFETCH(MakeView, make);
    QFETCH(bool, emptiedWhileFocused);
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    QAbstractScrollArea *view = make(&window);
    auto *after = new QLineEdit(&window);
    l->addWidget(before);
    l->addWidget(view);
    l->addWidget(after);
    window.resize(300, 300);
    window.show();
    QVERIFY(qxtest::makeActive(&window));
    QTest::mouseClick(before, Qt::LeftButton);
    QTRY_VERIFY(before->hasFocus());

    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(view->hasFocus());
    // a list the program empties (a refill that finds nothing) under the focus
    if (emptiedWhileFocused)
        static_cast<QListWidget *>(view)->clear();
    const QImage focused = view->viewport()->grab().toImage();
    QTest::keyClick(view, Qt::Key_Tab);
    QTRY_VERIFY(after->hasFocus());
    QVERIFY2(view->viewport()->grab().toImage() != focused, "the view looks the same without the focus");
}

QX_TEST_MAIN(TestFocusFrame)
#include "tst_focusframe.moc"
