#include "qxtest.h"

#include "qxbusy.h"
#include "qxdialogs.h"
#include "qxexcept.h"

#include <QLineEdit>
#include <QPushButton>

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
    TestUi tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_ui.moc"
