#include "qxtest.h"

#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"

#include <QAbstractItemView>
#include <QLineEdit>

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
        TqxComboBox box;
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
        QCOMPARE(box.currentText(), ShownName(picked));
        QCOMPARE(NameIndex(&box, picked), downs);
    }

    // Typed text: trimmed, a quoted name read inside its quotes, an entry's
    // shown text read as that entry.
    void typed()
    {
        TqxComboBox box;
        box.setEditable(true);
        SetNames(&box, names);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        const struct {
            const char *keys;
            const char *name;
        } cases[] = {{"  t9 ", "t9"}, {"\" t8\"", " t8"}, {"\"x \"", "x "}, {"t8", "t8"}};
        for (const auto &c : cases) {
            box.lineEdit()->selectAll();
            QTest::keyClick(box.lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(box.lineEdit(), QString::fromUtf8(c.keys));
            QCOMPARE(PickedName(&box), QString::fromUtf8(c.name));
        }
        // the entries are kept when a typed text is replaced
        SetNames(&box, {QStringLiteral(" a")});
        QCOMPARE(box.currentText(), QStringLiteral("t8"));
        SetPickedName(&box, QStringLiteral(" a"));
        QCOMPARE(box.currentText(), QStringLiteral("\" a\""));
        QCOMPARE(PickedName(&box), QStringLiteral(" a"));
        SetPickedName(&box, QStringLiteral("gone "));
        QCOMPARE(PickedName(&box), QStringLiteral("gone "));
    }

    // A list box keeps its pick across a refill while the name is there.
    void refilledList()
    {
        TqxComboBox box;
        SetNames(&box, names);
        SetPickedName(&box, QStringLiteral("t8 "));
        SetNames(&box, {QStringLiteral("a"), QStringLiteral("t8 "), QStringLiteral("t8")});
        QCOMPARE(PickedName(&box), QStringLiteral("t8 "));
        SetNames(&box, {QStringLiteral("a")});
        QCOMPARE(PickedName(&box), QString());
    }
};

QX_TEST_MAIN(TestNameBox)
#include "tst_namebox.moc"
