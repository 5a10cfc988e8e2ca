#include "qxtest.h"
#include "qxclick.h"

#include "core/ui/qxnamebox.h"
#include "core/options/qxsub_option.h"
#include "core/ui/qxequalentry.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>

#include <memory>

// Name boxes: twins that differ only in blanks are shown apart, and what is
// picked with the keyboard reads back as the catalog's name, byte for byte.
class TestNameBox : public QObject
{
    Q_OBJECT

    const QStringList names{QStringLiteral("t8"), QStringLiteral(" t8"), QStringLiteral("t8 "), QStringLiteral("\"q\"")};

private slots:
    void pickedWithKeys_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("picked");
        for (bool e : {true, false}) {
            const char *k = e ? "editable" : "list";
            QTest::addRow("%s first", k) << e << 0 << "t8";
            QTest::addRow("%s leading blank", k) << e << 1 << " t8";
            QTest::addRow("%s trailing blank", k) << e << 2 << "t8 ";
            QTest::addRow("%s quote", k) << e << 3 << "\"q\"";
        }
    }
    void pickedWithKeys()
    {
        QFETCH(bool, editable);
        QFETCH(int, downs);
        QFETCH(QString, picked);
        TNameBox box;
        QComboBox &shown = box;   // what the user sees
        box.setEditable(editable);
        SetNames(&box, names);
        box.setCurrentIndex(0);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(PickedName(&box), picked);
        // the closed box shows the name apart from its twins
        QCOMPARE(shown.currentText(), ShownName(picked));
        QCOMPARE(NameIndex(&box, picked), downs);
    }

    // Typed text, read by the one rule of NameOfTyped: a quoted name inside
    // its quotes, a bare word without the blanks around it (A to Z folded
    // while names are folded), a text that names nothing refused with the
    // reader's message; an entry's shown text read as that entry. A name the
    // program puts in with no entry of its own reads back whole.
    void typed_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("blanks around a bare word") << true << "  t9 " << "t9" << "";
        QTest::newRow("bare capitals, folded") << false << "T9" << "t9" << "";
        QTest::newRow("bare capitals, kept") << true << "T9" << "T9" << "";
        QTest::newRow("quoted twin") << false << "\" t8\"" << " t8" << "";
        QTest::newRow("quoted trailing blank") << false << "\"x \"" << "x " << "";
        QTest::newRow("entry's shown text") << false << "t8" << "t8" << "";
        QTest::newRow("quoted capitals") << false << "\"T8\"" << "T8" << "";
        QTest::newRow("unclosed quote") << false << "\"T8" << ""
                                        << QStringLiteral("名前 \"T8 の二重引用符が閉じていません。");
        QTest::newRow("text after the quote") << false << "\"a\"b\"" << ""
                                              << QStringLiteral("名前 \"a\"b\" は読めません。二重引用符で囲んだ名前の後には何も書けません。");
        QTest::newRow("blank") << false << "  " << "" << QStringLiteral("名前を入力して下さい。");
    }
    void typed()
    {
        QFETCH(bool, keepCase);
        QFETCH(QString, keys);
        QFETCH(QString, name);
        QFETCH(QString, problem);
        const bool was = qxOption.UseLowerName;
        qxOption.UseLowerName = keepCase;
        auto restore = qScopeGuard([was] { qxOption.UseLowerName = was; });
        TNameBox box(nullptr, TNameBox::Keys::Plain);
        QComboBox &shown = box;
        box.setEditable(true);
        SetNames(&box, names);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        shown.lineEdit()->selectAll();
        QTest::keyClick(shown.lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(shown.lineEdit(), keys);
        QCOMPARE(PickedName(&box), name);
        QCOMPARE(TypedNameProblem(&box), problem);
        // the entries are replaced, the typed text kept
        SetNames(&box, {QStringLiteral(" a")});
        QCOMPARE(shown.currentText(), keys);
        SetPickedName(&box, QStringLiteral(" a"));
        QCOMPARE(shown.currentText(), QStringLiteral("\" a\""));
        QCOMPARE(PickedName(&box), QStringLiteral(" a"));
        QCOMPARE(TypedNameProblem(&box), QString());
        for (const QString &gone : {QStringLiteral("gone "), QStringLiteral("Gone"), QStringLiteral("\"g")}) {
            SetPickedName(&box, gone);
            QCOMPARE(PickedName(&box), gone);
        }
    }

    // A box's completion keeps a typed text that is an entry of its own,
    // though a longer entry beginning with it is listed first (columns ab
    // then a; times HH:mm:ss then HH:mm); typed on, or with no equal entry,
    // the first longer entry is proposed. Return takes what is shown.
    void equalEntryFirst_data()
    {
        QTest::addColumn<bool>("nameBox");   // else a plain box of fixed words
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        const QStringList columns{QStringLiteral("ab"), QStringLiteral("a")};
        QTest::newRow("names, typed a") << true << columns << "a" << "a";
        QTest::newRow("names, typed on") << true << columns << "ab" << "ab";
        QTest::newRow("names, no equal entry") << true << QStringList{"abc", "ab"} << "a" << "abc";
        QTest::newRow("words, typed HH:mm") << false << QStringList{"HH:mm:ss", "HH:mm", "hh:mm:ss"} << "HH:mm"
                                            << "HH:mm";
    }
    void equalEntryFirst()
    {
        QFETCH(bool, nameBox);
        QFETCH(QStringList, entries);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        std::unique_ptr<QComboBox> box;
        if (nameBox) {
            auto *names = new TNameBox(nullptr, TNameBox::Keys::Plain);
            box.reset(names);
            names->setEditable(true);
            SetNames(names, entries);
        } else {
            box = std::make_unique<QComboBox>();
            box->setEditable(true);
            box->addItems(entries);
            EqualEntryFirst(box.get());
        }
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY(qxtest::makeActive(box.get()));
        box->lineEdit()->clear();
        QWidget *typedInto = QApplication::focusWidget();
        QVERIFY(typedInto == box.get() || typedInto == box->lineEdit());
        QTest::keyClicks(typedInto, keys);
        QCOMPARE(box->lineEdit()->text(), shown);
        QTest::keyClick(typedInto, Qt::Key_Return);
        QCOMPARE(box->currentText(), shown);
        if (nameBox)
            QCOMPARE(PickedName(static_cast<TNameBox *>(box.get())), shown);
    }

    // Typed letters turn into lower case only while the name-case option is
    // off; a name put in by the program keeps its capitals.
    void lowerCaseTyping_data()
    {
        QTest::addColumn<bool>("useLowerName");
        QTest::addColumn<QString>("typed");
        QTest::newRow("option off") << false << "ab8";
        QTest::newRow("option on") << true << "aB8";
    }
    void lowerCaseTyping()
    {
        QFETCH(bool, useLowerName);
        QFETCH(QString, typed);
        const bool was = qxOption.UseLowerName;
        qxOption.UseLowerName = useLowerName;
        auto restore = qScopeGuard([was] { qxOption.UseLowerName = was; });
        TNameBox box(nullptr, TNameBox::Keys::Plain);
        QComboBox &shown = box;
        box.setEditable(true);
        box.LowerCaseTyping();
        SetNames(&box, {QStringLiteral("T8")});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        SetPickedName(&box, QStringLiteral("T8"));
        QCOMPARE(PickedName(&box), QStringLiteral("T8"));
        box.setFocus();
        shown.lineEdit()->selectAll();
        QTest::keyClick(shown.lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(shown.lineEdit(), QStringLiteral("aB"));
        QTest::keyClick(shown.lineEdit(), Qt::Key_8);
        QCOMPARE(shown.currentText(), typed);
        QCOMPARE(PickedName(&box), typed);
        // the caret stays where the user typed
        QCOMPARE(shown.lineEdit()->cursorPosition(), 3);
    }

    // A list box keeps its pick across a refill while the name is there.
    void refilledList()
    {
        TNameBox box;
        SetNames(&box, names);
        SetPickedName(&box, QStringLiteral("t8 "));
        SetNames(&box, {QStringLiteral("a"), QStringLiteral("t8 "), QStringLiteral("t8")});
        QCOMPARE(PickedName(&box), QStringLiteral("t8 "));
        SetNames(&box, {QStringLiteral("a")});
        QCOMPARE(PickedName(&box), QString());
    }

    // A choice of the window's own ("(全て)") beside a name that reads the
    // same: picked by keys each reads as what it is, a refill keeps the
    // choice first and the pick where it was, and the name typed in quotes
    // or set by the program is the name, never the choice.
    void choiceApartFromItsNamesake()
    {
        const QString all = QStringLiteral("(全て)");
        TNameBox box(nullptr, TNameBox::Keys::Plain);
        box.setEditable(true);
        AddChoice(&box, all, 7);
        SetNames(&box, {QStringLiteral("a"), all});
        SetPickedChoice(&box, 7);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        QCOMPARE(PickedChoice(&box), 7);
        QCOMPARE(PickedName(&box), QString());
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(PickedChoice(&box), -1);
        QCOMPARE(PickedName(&box), all);
        SetNames(&box, {all, QStringLiteral("b")});
        QCOMPARE(PickedChoice(&box), -1);
        QCOMPARE(PickedName(&box), all);
        QCOMPARE(NameIndex(&box, all), 1);
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(PickedChoice(&box), 7);
        SetNames(&box, {QStringLiteral("b")});
        QCOMPARE(PickedChoice(&box), 7);

        QLineEdit *edit = box.findChild<QLineEdit *>();
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // typed as a keyboard sends it, each character its own key press
        for (const QChar c : QStringLiteral("\"") + all + QStringLiteral("\"")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
        QCOMPARE(edit->text(), QStringLiteral("\"") + all + QStringLiteral("\""));
        QCOMPARE(PickedChoice(&box), -1);
        QCOMPARE(PickedName(&box), all);
        SetPickedName(&box, all);   // no entry of that name now
        QCOMPARE(PickedChoice(&box), -1);
        QCOMPARE(PickedName(&box), all);
    }
};

QX_TEST_MAIN(TestNameBox)
#include "tst_namebox.moc"
