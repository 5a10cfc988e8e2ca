#include "qxtest.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QAbstractButton>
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
};

int main(int argc, char **argv)
{
    qxtest::isolateHome();
    QxApplication app(argc, argv);
    TestQtTexts tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_qttexts.moc"
