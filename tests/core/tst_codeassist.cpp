#include "qxtest.h"

#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"

#include <tuple>

namespace {

// An SQL editor that knows SELECT as a reserved word, in a shown window for
// the popup to open over.
struct MemoHost {
    QWidget host;
    TqxMemo *memo;
    MemoHost() : memo(new TqxMemo(&host))
    {
        host.resize(800, 600);
        memo->setGeometry(0, 0, 700, 500);
        host.show();
        memo->SetReserveWords({QStringLiteral("SELECT")});
    }
    // The one-line text with the caret at its end, and a completion list
    // opened over it with `entries` (name, type, image), the typed word
    // `buffer`, shown and focused.
    TqxCodeAssist *openList(const QString &text, const QString &buffer,
                            const QList<std::tuple<QString, QString, int>> &entries)
    {
        memo->setText(text);
        memo->SetSelIndex(0, int(text.size()));
        auto *popup = new TqxCodeAssist(memo, &host, 0, 0);
        memo->SetCodeAssist(popup);
        for (const auto &[name, type, image] : entries)
            popup->AddEntry(name, type, image);
        popup->SetBuffer(buffer);
        popup->ShowItems();
        popup->show();
        popup->setFocus();
        return popup;
    }
};

} // namespace

class TestCodeAssist : public QObject
{
    Q_OBJECT
private slots:
    void quoteCompletionName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("mixed case") << "Sales" << "\"Sales\"";
        QTest::newRow("lower case") << "sales" << "sales";
        QTest::newRow("hyphen") << "a-b" << "\"a-b\"";
        QTest::newRow("blank") << "my tab" << "\"my tab\"";
        QTest::newRow("full-width bracket") << "表（1）" << "\"表（1）\"";
        QTest::newRow("inner quote doubled") << "A\"b" << "\"A\"\"b\"";
        QTest::newRow("lower case with an inner quote") << "ta\"ble" << "\"ta\"\"ble\"";
        // a catalog name that begins with a double quote is a name like any other
        QTest::newRow("looks quoted") << "\"Sales\"" << "\"\"\"Sales\"\"\"";
        QTest::newRow("key word") << "select" << "\"select\"";
        QTest::newRow("digits and underscore") << "t_1" << "t_1";
        QTest::newRow("japanese") << "社員" << "社員";
    }
    void quoteCompletionName()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QCOMPARE(QuoteCompletionName(name, sqltext::NameCase::Lower), written);
    }

    void normalizeCompletionName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Emp" << "emp";
        QTest::newRow("semicolon") << "emp;" << "emp";
        QTest::newRow("quoted") << "\"My \"\"Tab\"\"\"" << "My \"Tab\"";
        QTest::newRow("quoted with semicolon") << "\"Emp\";" << "Emp";
        // The server folds only A to Z.
        QTest::newRow("other letters kept") << "ÄBÉ" << "ÄbÉ";
    }
    void normalizeCompletionName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(NormalizeCompletionName(text), name);
    }

    // Filtering by prefix, the first 100 rows, End bringing in the rest.
    // The typed word is never taken for a name that differs from it in case
    // only: "sal" shows "Sales" but selects the name that continues it, and
    // Tab puts that in.
    void popupFiltersAndCommits()
    {
        MemoHost h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.host));
        QWidget &host = h.host;
        TqxMemo *m = h.memo;
        m->setText(QStringLiteral("SELECT * FROM sa"));
        m->SetSelIndex(0, 16);

        auto *popup = new TqxCodeAssist(m, &host, 0, 0);
        m->SetCodeAssist(popup);
        for (int i = 0; i < 150; ++i)
            popup->AddEntry(QStringLiteral("sa_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("TABLE"), 45);
        popup->AddEntry(QStringLiteral("Sales"), QStringLiteral("TABLE"), 45);
        popup->AddEntry(QStringLiteral("sales_log"), QStringLiteral("TABLE"), 45);
        popup->AddEntry(QStringLiteral("other"), QStringLiteral("VIEW"), 47);
        popup->SetBuffer(QStringLiteral("sa"));
        popup->ShowItems();
        QCOMPARE(popup->FilteredCount(), 152);
        QCOMPARE(popup->topLevelItemCount(), 100);
        popup->show();
        popup->setFocus();
        QTest::keyClick(popup, Qt::Key_End);
        QCOMPARE(popup->topLevelItemCount(), 152);

        // Typing goes to the buffer and the editor and narrows the list.
        QTest::keyClicks(popup, QStringLiteral("l"));
        QCOMPARE(popup->Buffer(), QStringLiteral("sal"));
        QCOMPARE(m->text(), QStringLiteral("SELECT * FROM sal"));
        QCOMPARE(popup->topLevelItemCount(), 2);
        QVERIFY(popup->HasSelectedEntry());
        QCOMPARE(popup->currentItem()->text(0), QStringLiteral("sales_log"));
        QTest::keyClick(popup, Qt::Key_Tab);
        QCOMPARE(m->text(), QStringLiteral("SELECT * FROM sales_log\t"));
        QVERIFY(!m->CodeAssist());
    }

    // The row selected for a typed word, and put in by a commit, is the
    // name the server reads for it (A to Z folded, no other letter; a quoted
    // word exactly), else one that continues it in the same case; a name in
    // another case is shown but never selected.
    void selectedRowIsTheTypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("written");   // the text after a commit
        QTest::newRow("bare, its twin first") << "t8" << 2 << true << "t8";
        QTest::newRow("bare in capitals") << "T8" << 2 << true << "t8";
        QTest::newRow("bare, shorter name") << "t" << 6 << true << "t";
        QTest::newRow("quoted start") << "\"T" << 1 << true << "\"T8\"";
        QTest::newRow("only a twin continues it") << "Ä" << 2 << true << "\"Äb\"";
        QTest::newRow("other letters keep their case") << "äB" << 2 << true << "äb";
        QTest::newRow("A to Z folded, Ä not") << "ÄB" << 2 << true << "\"Äb\"";
        QTest::newRow("a name that continues it") << "cus" << 2 << true << "customer_log";
        QTest::newRow("capitals, a name that continues it") << "Cust" << 2 << true << "customer_log";
        QTest::newRow("none but a name in another case") << "sa" << 1 << false << "sa";
        QTest::newRow("nothing") << "tx" << 0 << false << "tx";
    }
    void selectedRowIsTheTypedName()
    {
        QFETCH(QString, typed);
        QFETCH(int, shown);
        QFETCH(bool, selected);
        QFETCH(QString, written);
        MemoHost h;
        h.memo->setText(typed);
        h.memo->SetSelIndex(0, int(typed.size()));
        auto *popup = new TqxCodeAssist(h.memo, &h.host, 0, 0);
        h.memo->SetCodeAssist(popup);
        for (const char *n : {"T8", "Customer", "customer_log", "t", "t8", "äb", "Äb", "t_a", "t_b", "t_c", "Sales"})
            popup->AddEntry(QString::fromUtf8(n), QStringLiteral("TABLE"), 45);
        popup->SetBuffer(typed);
        popup->ShowItems();
        QCOMPARE(popup->FilteredCount(), shown);
        QCOMPARE(popup->Commit(), selected);
        QCOMPARE(h.memo->text(), written);
    }

    void popupKeysCloseAndPassOn()
    {
        MemoHost h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.host));
        QWidget &host = h.host;
        TqxMemo *m = h.memo;
        auto open = [&](const QString &buffer) {
            auto *popup = new TqxCodeAssist(m, &host, 0, 0);
            m->SetCodeAssist(popup);
            popup->AddEntry(QStringLiteral("SELECT"), QStringLiteral("KEYWORD"), 10);
            popup->AddEntry(QStringLiteral("emp"), QStringLiteral("TABLE"), 45);
            popup->SetBuffer(buffer);
            popup->ShowItems();
            popup->show();
            popup->setFocus();
            return popup;
        };
        // A reserved word picked goes in as it stands; "," commits and is
        // typed. Not picked, "," is typed after the word as it stands.
        m->setText(QStringLiteral("se"));
        m->SetSelIndex(0, 2);
        QTest::keyClicks(open(QStringLiteral("se")), QStringLiteral(","));
        QCOMPARE(m->text(), QStringLiteral("se,"));
        QVERIFY(!m->CodeAssist());
        m->setText(QStringLiteral("se"));
        m->SetSelIndex(0, 2);
        TqxCodeAssist *popup = open(QStringLiteral("se"));
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClicks(popup, QStringLiteral(","));
        QCOMPARE(m->text(), QStringLiteral("SELECT,"));
        QVERIFY(!m->CodeAssist());

        // Esc closes without a change; Backspace at the buffer start closes
        // and deletes in the editor.
        m->setText(QStringLiteral("x "));
        m->SetSelIndex(0, 2);
        QTest::keyClick(open(QString()), Qt::Key_Escape);
        QVERIFY(!m->CodeAssist());
        QCOMPARE(m->text(), QStringLiteral("x "));
        QTest::keyClick(open(QString()), Qt::Key_Backspace);
        QVERIFY(!m->CodeAssist());
        QCOMPARE(m->text(), QStringLiteral("x"));
    }

    // Only the left button puts a name in: a double click of the right or
    // the middle button on an entry leaves the text and the list as they
    // were, the left one puts the entry in and closes the list.
    void onlyTheLeftButtonPutsANameIn()
    {
        MemoHost h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.host));
        TqxMemo *m = h.memo;
        TqxCodeAssist *popup = h.openList(QStringLiteral("select * from "), QString(),
                                          {{QStringLiteral("emp"), QStringLiteral("TABLE"), 45},
                                           {QStringLiteral("dept"), QStringLiteral("TABLE"), 45}});
        QTreeWidgetItem *dept = popup->findItems(QStringLiteral("dept"), Qt::MatchExactly).value(0);
        QVERIFY(dept);
        const QPoint at = popup->visualItemRect(dept).center();
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
            QTest::mouseClick(popup->viewport(), button, {}, at);
            QTest::mouseDClick(popup->viewport(), button, {}, at);
            if (button != Qt::LeftButton) {
                QTest::mouseRelease(popup->viewport(), button, {}, at);
                QCOMPARE(m->text(), QStringLiteral("select * from "));
                QCOMPARE(m->CodeAssist(), popup);
            }
        }
        QCOMPARE(m->text(), QStringLiteral("select * from dept"));
        QVERIFY(!m->CodeAssist());
    }

    // A table named like a key word is a name: taken from the list it goes
    // in quoted, where the key word's own entry goes in as it stands.
    void tableNamedLikeAKeyWordGoesInQuoted_data()
    {
        QTest::addColumn<int>("down");
        QTest::addColumn<QString>("result");
        QTest::newRow("the key word") << 0 << "SELECT\t";
        QTest::newRow("the table") << 1 << "\"SELECT\"\t";
    }
    void tableNamedLikeAKeyWordGoesInQuoted()
    {
        QFETCH(int, down);
        QFETCH(QString, result);
        MemoHost h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.host));
        TqxMemo *m = h.memo;
        TqxCodeAssist *popup = h.openList(QStringLiteral("SE"), QStringLiteral("SE"),
                                          {{QStringLiteral("SELECT"), QStringLiteral("KEYWORD"), TqxCodeAssist::KeywordImage},
                                           {QStringLiteral("SELECT"), QStringLiteral("TABLE"), 45}});
        for (int i = 0; i < down; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Tab);
        QCOMPARE(m->text(), result);
    }

    // A list that offers nothing but the name typed goes as the name is
    // completed, and Enter then breaks the line. With the typed word's own
    // entry highlighted among several rows, one Enter ends the word (a
    // quoted name closed) and breaks the line. Otherwise Enter takes the
    // highlighted row: a name that continues a word not typed to its end,
    // a row picked with the list's keys; where no row is highlighted (only
    // a name that reads alike in another case) it breaks the line and the
    // word stays.
    void listOfOnlyTheTypedNameGoes_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("buffer");   // typed before the list showed
        QTest::addColumn<QString>("typed");    // typed into the list
        QTest::addColumn<bool>("openAfter");   // the list still open after `typed`
        QTest::addColumn<QString>("highlighted"); // the row highlighted then ("": none)
        QTest::addColumn<QString>("result");   // the editor after Enter
        const QStringList columns{"*", "id", "name", "email"};
        QTest::newRow("typed to the end") << columns << "" << "name" << false << "" << "c.name\n";
        QTest::newRow("shown with the name typed already") << columns << "name" << "" << true << "name"
                                                           << "c.name\n";
        QTest::newRow("a key word in another case") << QStringList{"*", "SELECT"} << "" << "select" << false << ""
                                                   << "c.select\n";
        QTest::newRow("a longer name beside it") << QStringList{"name", "name2"} << "" << "name" << true << "name"
                                                 << "c.name\n";
        QTest::newRow("its twin in capitals beside it") << QStringList{"T8", "t8"} << "" << "t8" << true << "t8"
                                                        << "c.t8\n";
        QTest::newRow("in capitals, its entry beside a twin") << QStringList{"T8", "t8"} << "" << "T8" << true << "t8"
                                                              << "c.t8\n";
        QTest::newRow("a quoted name still open") << QStringList{"T8", "T80"} << "" << "\"T8" << true << "T8"
                                                  << "c.\"T8\"\n";
        QTest::newRow("a key word beside a longer name") << QStringList{"SELECT", "selection"} << "" << "select" << true
                                                         << "SELECT" << "c.SELECT\n";
        QTest::newRow("the own entry picked back") << QStringList{"name", "name2"} << "" << "name\x1f\x1e" << true
                                                   << "name" << "c.name\n";
        QTest::newRow("a name in another case") << QStringList{"*", "Name"} << "" << "Name" << true << ""
                                                << "c.Name\n";
        QTest::newRow("a name not typed to its end") << columns << "" << "nam" << true << "name" << "c.name";
        QTest::newRow("a name continuing it, its twin first") << QStringList{"Customer", "customer_log"} << ""
                                                              << "customer_l" << true << "customer_log"
                                                              << "c.customer_log";
        QTest::newRow("a row picked") << QStringList{"name", "name2"} << "" << "name\x1f" << true << "name2"
                                      << "c.name2";
    }
    void listOfOnlyTheTypedNameGoes()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, buffer);
        QFETCH(QString, typed);
        QFETCH(bool, openAfter);
        QFETCH(QString, highlighted);
        QFETCH(QString, result);
        MemoHost h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.host));
        QApplication::setActiveWindow(&h.host);
        QVERIFY(QTest::qWaitForWindowActive(&h.host));
        TqxMemo *m = h.memo;
        m->setText(QStringLiteral("c.") + buffer);
        m->SetSelIndex(0, 2 + buffer.size());
        auto *popup = new TqxCodeAssist(m, &h.host, 0, 0);
        m->SetCodeAssist(popup);
        // Reserved words are key-word entries, as completion adds them.
        for (const QString &e : entries)
            popup->AddEntry(e, QString(), m->IsReservedWord(e) ? TqxCodeAssist::KeywordImage : -1);
        popup->SetBuffer(buffer);
        popup->ShowItems();
        popup->show();
        popup->setFocus();
        // "\x1f": the Down key, "\x1e": the Up key
        for (const QChar ch : typed) {
            if (ch == QChar(0x1f))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            else if (ch == QChar(0x1e))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            else
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
        QCOMPARE(m->CodeAssist() != nullptr, openAfter);
        QCOMPARE(m->text(), QStringLiteral("c.") + buffer + QString(typed).remove(QChar(0x1f)).remove(QChar(0x1e)));
        // The highlight is what Enter takes: a selected row, or none at all.
        if (m->CodeAssist()) {
            const QList<QTreeWidgetItem *> selected = m->CodeAssist()->selectedItems();
            QCOMPARE(selected.isEmpty() ? QString() : selected.first()->text(0), highlighted);
            QCOMPARE(m->CodeAssist()->HasSelectedEntry(), !highlighted.isEmpty());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m->text(), result);
        QVERIFY(!m->CodeAssist());
    }
};

QX_TEST_MAIN(TestCodeAssist)
#include "tst_codeassist.moc"
