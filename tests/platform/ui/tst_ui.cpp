#include "qxtest.h"
#include "qxclick.h"

#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMessageBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace qxui;

namespace {
// An object whose event handler fails, as a command handler might.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Error(QStringLiteral("接続できません"));
        if (e->type() == QEvent::User + 1)
            throw EAbort();
        return QObject::event(e);
    }
};

// Answers the next modal dialog the way a user does once it shows: types
// `text` into the control that has the focus, then presses Enter. A dialog
// still open after the deadline is closed from code (no input) and the
// reason kept, so that a dialog that takes no keys fails the test instead
// of hanging it.
class KeyAnswer
{
public:
    explicit KeyAnswer(const QString &text, qint64 deadlineMs = 30000) : m_text(text), m_deadlineMs(deadlineMs)
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    QString failure;

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!m_dialog) {
            if (!modal || !modal->isVisible())
                return;
            m_dialog = modal;
            QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
            if (!m_text.isEmpty())
                QTest::keyClicks(target, m_text);
            QTest::keyClick(target, Qt::Key_Return);
        }
        if (!m_dialog->isVisible()) {
            m_timer.stop();
            return;
        }
        if (m_clock.elapsed() < m_deadlineMs)
            return;
        m_timer.stop();
        failure = QStringLiteral("the dialog \"%1\" (%2) took no keys: still open after %3 s")
                      .arg(m_dialog->windowTitle(), QString::fromLatin1(m_dialog->metaObject()->className()))
                      .arg(m_deadlineMs / 1000);
        // (hidden, not closed: a close event may be swallowed as well)
        if (auto *d = qobject_cast<QDialog *>(m_dialog.data())) {
            d->setResult(QDialog::Rejected);
            d->hide();
        }
    }

    QString m_text;
    qint64 m_deadlineMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QPointer<QWidget> m_dialog;
};

// A window that notes the keys its controls leave to it.
class KeyHost : public QWidget
{
public:
    QList<QPair<int, Qt::KeyboardModifiers>> seen;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        seen.append({e->key(), e->modifiers()});
        QWidget::keyPressEvent(e);
    }
};

// A control of each kind that takes text, made with a value, and how its
// value reads back.
struct TextControl {
    QWidget *widget;
    std::function<QString()> value;
};

TextControl makeTextControl(const QString &kind, QWidget *parent)
{
    if (kind == QLatin1String("line")) {
        auto *w = new QLineEdit(QStringLiteral("ab"), parent);
        return {w, [w] { return w->text(); }};
    }
    if (kind == QLatin1String("plain")) {
        auto *w = new QPlainTextEdit(QStringLiteral("ab"), parent);
        return {w, [w] { return w->toPlainText(); }};
    }
    if (kind == QLatin1String("rich")) {
        auto *w = new QTextEdit(parent);
        w->setPlainText(QStringLiteral("ab"));
        return {w, [w] { return w->toPlainText(); }};
    }
    if (kind == QLatin1String("spin")) {
        auto *w = new QSpinBox(parent);
        w->setRange(0, 999);
        w->setValue(1);
        return {w, [w] { return w->text(); }};
    }
    auto *w = new QComboBox(parent);
    // the value last, so End keeps it
    w->addItems({QStringLiteral("q"), QStringLiteral("k"), QStringLiteral("ab")});
    w->setCurrentIndex(2);
    w->setEditable(kind == QLatin1String("editable box"));
    return {w, [w] { return w->currentText(); }};
}
} // namespace

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        Dialogs::setResponder(nullptr);
        Dialogs::clearRecorded();
    }

    // A key with Alt (without Ctrl) that nothing takes puts nothing into a
    // control that takes text, of whatever kind, nor picks a drop-down's
    // entry by its letter; the window above still gets the key, and the
    // next plain key types. Ctrl+Alt stands for AltGr on some keyboards,
    // which types a character.
    void altChordsTypeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("after");   // the value after the chord
        QTest::addColumn<int>("next");        // a plain key typed then
        QTest::addColumn<QString>("last");    // the value after it
        const int alt = Qt::AltModifier;
        QTest::newRow("line edit") << "line" << int(Qt::Key_Q) << alt << "ab" << int(Qt::Key_X) << "abx";
        QTest::newRow("line edit, Alt+Shift") << "line" << int(Qt::Key_K) << int(Qt::AltModifier | Qt::ShiftModifier)
                                              << "ab" << int(Qt::Key_X) << "abx";
        QTest::newRow("plain text") << "plain" << int(Qt::Key_J) << alt << "ab" << int(Qt::Key_X) << "abx";
        QTest::newRow("rich text") << "rich" << int(Qt::Key_K) << alt << "ab" << int(Qt::Key_X) << "abx";
        QTest::newRow("spin box") << "spin" << int(Qt::Key_2) << alt << "1" << int(Qt::Key_3) << "13";
        QTest::newRow("editable drop-down") << "editable box" << int(Qt::Key_Q) << alt << "ab" << int(Qt::Key_X)
                                            << "abx";
        QTest::newRow("fixed drop-down") << "fixed box" << int(Qt::Key_Q) << alt << "ab" << int(Qt::Key_K) << "k";
        QTest::newRow("AltGr as Ctrl+Alt") << "line" << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier)
                                           << "ab@" << int(Qt::Key_X) << "ab@x";
    }
    void altChordsTypeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, after);
        QFETCH(int, next);
        QFETCH(QString, last);
        KeyHost host;
        auto *lay = new QVBoxLayout(&host);
        const TextControl c = makeTextControl(kind, &host);
        lay->addWidget(c.widget);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        c.widget->setFocus();
        QTest::keyClick(c.widget, Qt::Key_End);
        QTest::keyClick(c.widget, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(c.value(), after);
        // the control leaves a chord it does not take to the window, as pressed
        if (!(mods & Qt::ControlModifier))
            QVERIFY(host.seen.contains(qMakePair(key, Qt::KeyboardModifiers(mods))));
        QTest::keyClick(c.widget, Qt::Key(next));
        QCOMPARE(c.value(), last);
    }

    // In a list, a tree or a grid a double click is the left button's
    // alone: the right button's second press is a press (the row under it
    // becomes current, for the button's menu), and the middle button does
    // nothing there at all. Clicked on the third row (the tree's has a
    // child row), the second row current before.
    void itemViewsDoubleClickForTheLeftButtonAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("doubleClicks");
        QTest::addColumn<int>("current");   // the current row afterwards
        for (const char *kind : {"list", "tree", "table"}) {
            QTest::addRow("%s, left", kind) << kind << Qt::LeftButton << 1 << 2;
            QTest::addRow("%s, right", kind) << kind << Qt::RightButton << 0 << 2;
            QTest::addRow("%s, middle", kind) << kind << Qt::MiddleButton << 0 << 1;
        }
    }
    void itemViewsDoubleClickForTheLeftButtonAlone()
    {
        QFETCH(QString, kind);
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, doubleClicks);
        QFETCH(int, current);
        const QStringList rows{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        std::unique_ptr<QAbstractItemView> view;
        QTreeWidgetItem *parentNode = nullptr;
        if (kind == QLatin1String("list")) {
            view = std::make_unique<QListWidget>();
            static_cast<QListWidget *>(view.get())->addItems(rows);
        } else if (kind == QLatin1String("tree")) {
            auto *tree = new QTreeWidget;
            view.reset(tree);
            for (const QString &r : rows)
                tree->addTopLevelItem(new QTreeWidgetItem(QStringList{r}));
            parentNode = tree->topLevelItem(2);
            parentNode->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("c1")}));
        } else {
            auto *table = new QTableWidget(3, 1);
            view.reset(table);
            for (int r = 0; r < 3; ++r)
                table->setItem(r, 0, new QTableWidgetItem(rows.at(r)));
        }
        QSignalSpy doubleClicked(view.get(), &QAbstractItemView::doubleClicked);
        view->resize(300, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->setCurrentIndex(view->model()->index(1, 0));
        const QRect cell = qxtest::shownCell(view.get(), view->model()->index(2, 0));
        QVERIFY(!cell.isEmpty());
        QWidget *vp = view->viewport();
        QTest::mouseClick(vp, button, {}, cell.center());
        QTest::mouseDClick(vp, button, {}, cell.center());
        QTest::mouseRelease(vp, button, {}, cell.center());
        QCOMPARE(doubleClicked.count(), doubleClicks);
        QCOMPARE(view->currentIndex().row(), current);
        if (parentNode)
            QCOMPARE(parentNode->isExpanded(), doubleClicks > 0);
    }

    void responderAnswersAndRecords()
    {
        Dialogs::setTitle(QStringLiteral("Quillon for Symfoware"));
        ScopedResponder r([](const DialogRequest &q) {
            DialogAnswer a;
            a.button = q.kind == DialogKind::Message ? QMessageBox::No : QMessageBox::Ok;
            a.value = QStringLiteral("42");
            return a;
        });
        QCOMPARE(Dialogs::message(QStringLiteral("削除しますか？"), QMessageBox::Question,
                                  QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        DialogRequest in;
        in.kind = DialogKind::Input;
        in.numeric = true;
        QCOMPARE(Dialogs::ask(in).value, QStringLiteral("42"));
        QCOMPARE(Dialogs::recorded().size(), 2);
        QCOMPARE(Dialogs::recorded().at(0).caption, QStringLiteral("Quillon for Symfoware"));
        QCOMPARE(Dialogs::recorded().at(0).text, QStringLiteral("削除しますか？"));
        QCOMPARE(Dialogs::recorded().at(1).kind, DialogKind::Input);
    }

    void customDialogGoesThroughResponder()
    {
        QDialog dlg;
        dlg.setWindowTitle(QStringLiteral("ログオン"));
        auto *edit = new QLineEdit(&dlg);
        edit->setObjectName(QStringLiteral("txtUser"));
        ScopedResponder r([](const DialogRequest &q) {
            q.dialog->findChild<QLineEdit *>(QStringLiteral("txtUser"))->setText(QStringLiteral("alice"));
            DialogAnswer a;
            a.result = QDialog::Accepted;
            return a;
        });
        QCOMPARE(Dialogs::exec(&dlg), int(QDialog::Accepted));
        QCOMPARE(edit->text(), QStringLiteral("alice"));
    }

    // Exceptions escaping an event handler are shown with the standard
    // display; the silent abort shows nothing.
    void applicationShowsEscapedExceptions()
    {
        ScopedResponder r([](const DialogRequest &) { return DialogAnswer(); });
        Thrower t;
        QEvent user(QEvent::User);
        QCoreApplication::sendEvent(&t, &user);
        QCOMPARE(Dialogs::recorded().size(), 1);
        QCOMPARE(Dialogs::recorded().at(0).icon, QMessageBox::Critical);
        QCOMPARE(Dialogs::recorded().at(0).text, QStringLiteral("接続できません"));
        QEvent abort(QEvent::Type(QEvent::User + 1));
        QCoreApplication::sendEvent(&t, &abort);
        QCOMPARE(Dialogs::recorded().size(), 1);
    }

    // While a busy loop runs, input is swallowed and Esc is noted.
    void busyLoopSwallowsInputAndNotesEscape()
    {
        QWidget w;
        auto *button = new QPushButton(&w);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            BusyScope busy;
            QVERIFY(!escapePressed());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicks, 0);
            QTest::keyClick(&w, Qt::Key_A);
            QVERIFY(!escapePressed());
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(escapePressed());
            clearEscape();
            QVERIFY(!escapePressed());
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // With a key queue alive, keys typed during busy loops are kept (Esc
    // still only cancels) and reach the focused control in the order typed
    // once the outermost queue ends, behind nothing and before anything typed
    // later; a nested queue hands nothing over early.
    void keysTypedDuringABusyLoopArriveInOrder()
    {
        QWidget w;
        auto *edit = new QLineEdit(&w);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        {
            KeyQueue outer;
            {
                KeyQueue inner;
                BusyScope busy;
                QTest::keyClicks(edit, QStringLiteral("sa"));
                QTest::keyClick(edit, Qt::Key_Escape);
                QVERIFY(escapePressed());
                clearEscape();
            }
            QCOMPARE(edit->text(), QString());
            BusyScope busy;
            QTest::keyClicks(edit, QStringLiteral("les"));
            QCOMPARE(edit->text(), QString());
        }
        QCOMPARE(edit->text(), QStringLiteral("sales"));
        // Without a queue a busy loop still swallows the keys.
        {
            BusyScope busy;
            QTest::keyClicks(edit, QStringLiteral("xyz"));
        }
        QCOMPARE(edit->text(), QStringLiteral("sales"));
    }

    // After a loop that showed progress the status bar says how it ended,
    // how far it got and how long it took.
    void loopEndTexts_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("done") << int(LoopEnd::Done) << qint64(120) << qint64(62003)
                              << QStringLiteral("120件処理しました。 処理時間(HH:MM:SS.Ms)：00:01:02.003");
        QTest::newRow("cancelled") << int(LoopEnd::Cancelled) << qint64(7) << qint64(3723004)
                                   << QStringLiteral("処理を中断しました（7件処理済み）。 処理時間(HH:MM:SS.Ms)：01:02:03.004");
        QTest::newRow("failed") << int(LoopEnd::Failed) << qint64(0) << qint64(5)
                                << QStringLiteral("エラーのため処理を終了しました（0件処理済み）。 処理時間(HH:MM:SS.Ms)：00:00:00.005");
    }
    void loopEndTexts()
    {
        QFETCH(int, how);
        QFETCH(qint64, count);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QString seen;
        setStatusSink([&](const QString &t) { seen = t; });
        setLoopEnd(LoopEnd(how), count, ms);
        setStatusSink(nullptr);
        QCOMPARE(seen, text);
    }

    // A short message (and a short question with a check box) is wide
    // enough for the whole program title in its title bar.
    void shortMessagesShowTheWholeTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("message") << int(DialogKind::Message);
        QTest::newRow("check boxes") << int(DialogKind::CheckMessage);
    }
    void shortMessagesShowTheWholeTitle()
    {
        QFETCH(int, kind);
        int width = 0;
        int needed = 0;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || !box->isVisible() || width)
                return;
            width = box->width();
            needed = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
            QTest::keyClick(box, Qt::Key_Return);
        });
        look.start(10);
        DialogRequest r;
        r.kind = DialogKind(kind);
        r.text = QStringLiteral("OK");
        r.buttons = QMessageBox::Ok;
        if (r.kind == DialogKind::CheckMessage)
            r.checkItems << QStringLiteral("x");
        Dialogs::ask(r);
        QVERIFY(needed > 0);
        QVERIFY2(width >= needed + 100, qPrintable(QStringLiteral("%1 < %2 + 100").arg(width).arg(needed)));
    }

    // A question asked in the middle of a busy loop takes input; the loop
    // swallows it again afterwards and still notes Esc.
    void busyPauseLetsAQuestionBeAnswered()
    {
        QWidget w;
        auto *button = new QPushButton(&w);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        BusyScope busy;
        {
            BusyPause pause;
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicks, 1);
            {
                // A busy loop inside the answer (logging on again) swallows
                // input and ends without undoing the pause.
                BusyScope inner;
                QTest::mouseClick(button, Qt::LeftButton);
                QCOMPARE(clicks, 1);
            }
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(clicks, 2);
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(escapePressed());
        clearEscape();
    }

    // Every kind of dialog the service shows takes the user's keys also
    // when it comes up inside a busy loop (a message at the end of an
    // output, say); afterwards the loop swallows input again.
    void dialogInsideBusyScopeTakesKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("value");
        auto row = [](const char *tag, DialogKind kind, QMessageBox::StandardButtons buttons,
                      QMessageBox::StandardButton def, const QString &typed, QMessageBox::StandardButton button,
                      const QString &value) {
            QTest::newRow(tag) << int(kind) << int(buttons) << int(def) << typed << int(button) << value;
        };
        row("message", DialogKind::Message, QMessageBox::Ok, QMessageBox::NoButton, QString(), QMessageBox::Ok, QString());
        row("question, No the default", DialogKind::Message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
            QString(), QMessageBox::No, QString());
        row("check boxes", DialogKind::CheckMessage, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QString(),
            QMessageBox::Yes, QString());
        row("input", DialogKind::Input, QMessageBox::Ok, QMessageBox::NoButton, QStringLiteral("abc"),
            QMessageBox::Ok, QStringLiteral("abc"));
        row("save file", DialogKind::SaveFile, QMessageBox::Ok, QMessageBox::NoButton, QStringLiteral("out.txt"),
            QMessageBox::Ok, QStringLiteral("out.txt"));
        row("custom dialog", DialogKind::Custom, QMessageBox::Ok, QMessageBox::NoButton, QString(),
            QMessageBox::NoButton, QString());
    }
    void dialogInsideBusyScopeTakesKeys()
    {
        QFETCH(int, kind);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QString, typed);
        QFETCH(int, button);
        QFETCH(QString, value);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QWidget w;
        auto *other = new QPushButton(QStringLiteral("other"), &w);
        int clicks = 0;
        connect(other, &QPushButton::clicked, [&] { ++clicks; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QDialog custom(&w);
        auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &custom);
        connect(box, &QDialogButtonBox::accepted, &custom, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, &custom, &QDialog::reject);
        box->button(QDialogButtonBox::Ok)->setDefault(true);

        DialogRequest r;
        r.kind = DialogKind(kind);
        r.text = QStringLiteral("ファイルに出力しました。");
        r.buttons = QMessageBox::StandardButtons(buttons);
        r.defaultButton = QMessageBox::StandardButton(defaultButton);
        r.checkItems = QStringList{QStringLiteral("次回から表示しない")};
        r.checkStates = QList<bool>{true};
        r.value = QStringLiteral("old");
        r.directory = dir.path();
        r.dialog = &custom;
        r.parent = &w;

        BusyScope busy;
        DialogAnswer a;
        {
            KeyAnswer answer(typed);
            a = Dialogs::ask(r);
            QVERIFY2(answer.failure.isEmpty(), qPrintable(answer.failure));
        }
        switch (r.kind) {
        case DialogKind::Custom:
            QCOMPARE(a.result, int(QDialog::Accepted));
            break;
        case DialogKind::SaveFile:
            QCOMPARE(a.paths, QStringList{QDir(dir.path()).filePath(value)});
            break;
        default:
            QCOMPARE(int(a.button), button);
            QCOMPARE(a.value, value);
            if (r.kind == DialogKind::CheckMessage)
                QCOMPARE(a.checkStates, QList<bool>{true});
        }
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(clicks, 0);
    }

    // A window deleted while a box parented to it is open (closed by a
    // timer, a session ending) takes the box with it: the call returns
    // unanswered, nothing is freed twice.
    void parentDeletedWhileOpen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("button");
        QTest::newRow("message") << int(DialogKind::Message) << int(QMessageBox::NoButton);
        QTest::newRow("check boxes") << int(DialogKind::CheckMessage) << int(QMessageBox::NoButton);
        QTest::newRow("input") << int(DialogKind::Input) << int(QMessageBox::Cancel);
    }
    void parentDeletedWhileOpen()
    {
        QFETCH(int, kind);
        QFETCH(int, button);
        QPointer<QWidget> w = new QWidget;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.data()));
        QTimer poll;
        QPointer<QWidget> shown;
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (w && modal && modal->isVisible()) {
                shown = modal;
                delete w.data();
            }
        });
        poll.start(10);
        DialogRequest r;
        r.kind = DialogKind(kind);
        r.text = QStringLiteral("終了しますか？");
        r.buttons = QMessageBox::Yes | QMessageBox::No;
        r.checkItems = QStringList{QStringLiteral("CASCADE")};
        r.parent = w;
        const DialogAnswer a = Dialogs::ask(r);
        poll.stop();
        QVERIFY(!w);
        QVERIFY(!shown);   // the box went with its parent
        QCOMPARE(int(a.button), button);
    }

    // A failure already reported where it happened is not shown again.
    void reportedFailuresStaySilent()
    {
        struct Told : Error, Reported {
            Told() : Error(QStringLiteral("接続が失われました")) {}
        };
        ScopedResponder r([](const DialogRequest &) { return DialogAnswer(); });
        QVERIFY(!guarded([] { throw Told(); }));
        QCOMPARE(Dialogs::recorded().size(), 0);
        QVERIFY(!guarded([] { throw Error(QStringLiteral("x")); }));
        QCOMPARE(Dialogs::recorded().size(), 1);
    }

    // A loop without a busy scope still sees an Esc waiting in the queue,
    // and a click waiting there does not run its command inside the loop.
    void escapeSeenOutsideABusyScope()
    {
        QWidget w;
        auto *button = new QPushButton(&w);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!escapePressed());
        QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QVERIFY(!escapePressed());
        QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        const QPoint at = button->rect().center();
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QVERIFY(escapePressed());
        QCOMPARE(clicks, 0);
        // the next loop starts afresh
        QVERIFY(!escapePressed());
    }

    void progressTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("with total") << qint64(3) << qint64(10) << QStringLiteral("3 / 10 [ESC]キーを押すと処理を中断");
        QTest::newRow("without") << qint64(120) << qint64(-1) << QStringLiteral("120件処理中... [ESC]キーを押すと処理を中断");
    }
    void progressTexts()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QString seen;
        setStatusSink([&](const QString &t) { seen = t; });
        setProgress(count, total);
        setStatusSink(nullptr);
        QCOMPARE(seen, text);
    }
};

int main(int argc, char **argv)
{
    qxtest::isolateHome();
    QxApplication app(argc, argv);
    qxtest::installLoopGuard();
    TestUi tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_ui.moc"
