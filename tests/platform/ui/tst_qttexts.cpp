#include "qxtest.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

using namespace qxui;

// Qt's own texts on the program's windows are Japanese: the application
// object loads Qt's translation at start.
class TestQtTexts : public QObject
{
    Q_OBJECT

    struct Seen {
        bool shown = false;
        bool stuck = false;
        QMap<int, QString> texts; // standard button -> its text
    };

    // Once the next message box shows, notes its buttons' texts and presses
    // `key` on it. Gives up on waiting after ten seconds; a box the key did
    // not close is closed after ten more, and noted as stuck.
    void answerNextBox(const std::shared_ptr<Seen> &seen, int key)
    {
        auto *timer = new QTimer(this); // goes with the test at the latest
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, clock, seen, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (clock->elapsed() > 10000 || seen->shown) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            if (seen->shown) {
                if (clock->elapsed() > 10000) {
                    seen->stuck = true;
                    box->done(QMessageBox::Cancel);
                }
                return;
            }
            seen->shown = true;
            clock->restart();
            for (QAbstractButton *b : box->buttons())
                seen->texts.insert(int(box->standardButton(b)), b->text());
            QTest::keyClick(box, Qt::Key(key));
        });
        timer->start();
    }

private slots:
    void messageBoxButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts"); // in the order of the standard buttons' values
        const int ync = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        const QStringList yncTexts = {"はい(&Y)", "いいえ(&N)", "キャンセル"};
        // The key of a Japanese text's mnemonic still answers the box.
        QTest::newRow("no by its key") << ync << int(Qt::Key_N) << int(QMessageBox::No) << yncTexts;
        QTest::newRow("yes by its key") << ync << int(Qt::Key_Y) << int(QMessageBox::Yes) << yncTexts;
        QTest::newRow("escape cancels") << ync << int(Qt::Key_Escape) << int(QMessageBox::Cancel) << yncTexts;
        QTest::newRow("ok cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << int(Qt::Key_Escape)
                                   << int(QMessageBox::Cancel) << QStringList{"OK", "キャンセル"};
        QTest::newRow("close") << int(QMessageBox::Close) << int(Qt::Key_Escape) << int(QMessageBox::Close)
                               << QStringList{"閉じる"};
    }

    void messageBoxButtons()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QVERIFY(!Dialogs::hasResponder());
        auto seen = std::make_shared<Seen>();
        answerNextBox(seen, key);
        const auto got = Dialogs::message(QStringLiteral("保存しますか？"), QMessageBox::Question,
                                          QMessageBox::StandardButtons(buttons));
        QVERIFY2(seen->shown, "no message box was shown");
        QVERIFY2(!seen->stuck, "the key did not close the message box");
        QCOMPARE(seen->texts.values(), texts);
        QCOMPARE(int(got), answer);
    }

    // A question with a check box answers the keys of its buttons' texts
    // as the message box does, with the focus on a button or on the box
    // (ticked by Space first); Esc leaves it unanswered.
    void checkBoxQuestionKeys_data()
    {
        QTest::addColumn<bool>("onTheBox");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Y on the button") << false << int(Qt::Key_Y) << int(QMessageBox::Yes);
        QTest::newRow("N on the button") << false << int(Qt::Key_N) << int(QMessageBox::No);
        QTest::newRow("Y on the box") << true << int(Qt::Key_Y) << int(QMessageBox::Yes);
        QTest::newRow("N on the box") << true << int(Qt::Key_N) << int(QMessageBox::No);
        QTest::newRow("a key of no button") << false << int(Qt::Key_X) << int(QMessageBox::NoButton);
        QTest::newRow("escape") << true << int(Qt::Key_Escape) << int(QMessageBox::NoButton);
    }
    void checkBoxQuestionKeys()
    {
        QFETCH(bool, onTheBox);
        QFETCH(int, key);
        QFETCH(int, answer);
        QVERIFY(!Dialogs::hasResponder());
        bool shown = false, ticked = false;
        QTimer timer;
        QElapsedTimer clock;
        clock.start();
        connect(&timer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            if (shown) {
                // a key that answers nothing: the box is closed as Esc does
                if (clock.elapsed() > 3000)
                    d->reject();
                return;
            }
            shown = true;
            clock.restart();
            auto *box = d->findChild<QCheckBox *>();
            if (onTheBox && box) {
                for (int i = 0; i < 4 && d->focusWidget() != box; ++i)
                    QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                QTest::keyClick(d->focusWidget(), Qt::Key_Space);
                ticked = box->isChecked();
            }
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key(key));
        });
        timer.start(10);
        DialogRequest r;
        r.kind = DialogKind::CheckMessage;
        r.text = QStringLiteral("オブジェクト権限を取り消しますか？");
        r.icon = QMessageBox::Question;
        r.buttons = QMessageBox::Yes | QMessageBox::No;
        r.defaultButton = QMessageBox::No;
        r.checkItems << QStringLiteral("CASCADE オプション");
        r.checkStates << false;
        const DialogAnswer a = Dialogs::ask(r);
        QVERIFY(shown);
        QCOMPARE(int(a.button), answer);
        QCOMPARE(ticked, onTheBox);
        QCOMPARE(a.checkStates, QList<bool>{onTheBox});
    }
};

int main(int argc, char **argv)
{
    qxtest::isolateHome();
    QxApplication app(argc, argv);
    TestQtTexts tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_qttexts.moc"
