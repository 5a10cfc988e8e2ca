// The log-on dialog's own rules: when OK is possible, what it refuses, and
// the profile list's selection and moves.
#include "qxtest.h"

#include "shell/logon/flogon.h"
#include "shell/logon/flogon_internal.h"
#include "platform/ui/qxdialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include "core/ui/qxstdctl.h"
#include <QTreeWidget>

using namespace logon_internal;

namespace {
// Every message box the dialog raises is answered OK (and recorded).
qxui::DialogAnswer answerOk(const qxui::DialogRequest &)
{
    // The answer stands in for the user's click, so a warning does not hold the test up. The
    // request is not looked at here; the tests read its text from the recorded list.
    qxui::DialogAnswer a;
    a.button = QMessageBox::Ok;
    return a;
}
} // namespace

// Works on a real TfrmLogon. Most tests set the fields from code and call or trigger the actions
// without showing the window; the keyboard test shows it, because focus and key events need a
// window on screen. Message boxes go through qxui::Dialogs, where a responder answers them and the
// recorded list tells which ones were raised. The profile list is filled by hand, so the settings
// store plays no part in what the tests expect.
class TestLogonDialog : public QObject
{
    Q_OBJECT
private slots:
    void okNeedsUserAndPassword_data();
    void okNeedsUserAndPassword();
    void okChecksFields_data();
    void okChecksFields();
    void profileSelectionAndMoves();
    void keysAnswerTheDialog_data();
    void keysAnswerTheDialog();
};

void TestLogonDialog::okNeedsUserAndPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both") << "postgres" << "pw" << true;
    QTest::newRow("no password") << "postgres" << "" << false;
    QTest::newRow("no user") << "" << "pw" << false;
    QTest::newRow("neither") << "" << "" << false;
}

void TestLogonDialog::okNeedsUserAndPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    TfrmLogon dlg;
    // Both fields get a text first, so that setting an empty one below is a real change. QLineEdit
    // signals changed text only when it differs, and the rows with empty fields should test OK
    // going off, not a state it started in.
    dlg.txtUserID->setText("x");
    dlg.txtPassword->setText("x");
    dlg.txtUserID->setText(user);
    dlg.txtPassword->setText(password);
    // The action and the button are checked separately, since the user can see either and they
    // must agree.
    QCOMPARE(dlg.actOk->isEnabled(), enabled);
    QCOMPARE(dlg.btnOk->isEnabled(), enabled);
}

void TestLogonDialog::okChecksFields_data()
{
    // user, password, database, server, port; the warning shown (empty: the
    // dialog closes with OK).
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("warning");
    const QString range = QStringLiteral("ポートの範囲は1～65535です。");
    QTest::newRow("all given") << QStringList{"u", "p", "db", "h", "5432"} << QString();
    // The field holds two characters but nothing after trimming, so it is reported as missing.
    QTest::newRow("blanks only user") << QStringList{" \t", "p", "db", "h", "5432"}
                                      << QStringLiteral("ユーザー名を入力して下さい。");
    // With two fields missing the database is named first and the server is not mentioned: the
    // checks run in a fixed order and stop at the first failure.
    QTest::newRow("no database, no server") << QStringList{"u", "p", "", "", "5432"}
                                            << QStringLiteral("データベースを入力して下さい。");
    QTest::newRow("no server") << QStringList{"u", "p", "db", "", "5432"}
                               << QStringLiteral("ホストを入力して下さい。");
    QTest::newRow("no port") << QStringList{"u", "p", "db", "h", ""}
                             << QStringLiteral("ポートを入力して下さい。");
    QTest::newRow("port 0") << QStringList{"u", "p", "db", "h", "0"} << range;
    QTest::newRow("port -1") << QStringList{"u", "p", "db", "h", "-1"} << range;
    QTest::newRow("port 65536") << QStringList{"u", "p", "db", "h", "65536"} << range;
    QTest::newRow("port 65535") << QStringList{"u", "p", "db", "h", "65535"} << QString();
}

void TestLogonDialog::okChecksFields()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, warning);
    qxui::ScopedResponder answer(answerOk);
    // The recorded list is shared by all rows. Without this, a warning from the row before would
    // be counted below.
    qxui::Dialogs::clearRecorded();
    TfrmLogon dlg;
    dlg.txtUserID->setText(fields[0]);
    dlg.txtPassword->setText(fields[1]);
    dlg.txtDatabase->setText(fields[2]);
    dlg.txtHost->setText(fields[3]);
    dlg.txtPort->setText(fields[4]);
    dlg.txtSchema->setText(QStringLiteral(" public\t"));
    // Called directly instead of through the button, so the field checks run whatever the enabled
    // state of OK.
    dlg.actOkExecute();

    const auto &asked = qxui::Dialogs::recorded();
    if (warning.isEmpty()) {
        QVERIFY(asked.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, warning);
        QCOMPARE(asked.first().icon, QMessageBox::Warning);
        // A QDialog starts with the result Rejected, so this shows that OK did not accept the
        // dialog; it does not show that the dialog was closed.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    // Every field is written back trimmed, whatever the outcome.
    QCOMPARE(dlg.txtSchema->text(), QStringLiteral("public"));
}

// Typed in, the dialog is answered from the keyboard: Return where no field
// takes it (the fields move on with it, down to the check box) is OK, the
// fields checked and the dialog closed as accepted; Esc is キャンセル.
void TestLogonDialog::keysAnswerTheDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // Return on the main block and Enter on the keypad are different key codes in Qt, so both need
    // a row.
    QTest::newRow("Return") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestLogonDialog::keysAnswerTheDialog()
{
    QFETCH(int, key);
    QFETCH(int, result);
    qxui::ScopedResponder answer(answerOk);
    qxui::Dialogs::clearRecorded();
    TfrmLogon dlg;
    dlg.show();
    // Key events and focus depend on a window that is really on screen, so the typing waits for
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.btnOk->text(), QStringLiteral("接続"));
    QCOMPARE(dlg.btnCancel->text(), QStringLiteral("キャンセル"));
    const QList<QPair<QLineEdit *, QString>> typed{{dlg.txtUserID, "u"}, {dlg.txtDatabase, "db"},
                                                  {dlg.txtHost, "h"}, {dlg.txtPort, "5432"},
                                                  {dlg.txtPassword, "p"}};
    // The texts are typed key by key into the focused field, after clearing whatever the dialog
    // came up with. All five are valid, so OK has nothing to refuse.
    for (const auto &[field, text] : typed) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
    }
    dlg.chkSave->setFocus();
    QTest::keyClick(dlg.chkSave, Qt::Key(key));
    // Closing may need a turn of the event loop, so this waits instead of testing once.
    QTRY_VERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), result);
    QVERIFY(qxui::Dialogs::recorded().isEmpty());
}

void TestLogonDialog::profileSelectionAndMoves()
{
    TfrmLogon dlg;
    // Builds a row with its visible columns as text, and the password and key name as data of
    // column 0. Giving the tree as parent appends the item and hands it over to the tree. Host,
    // database and schema carry different prefixes, so a mix-up of columns would show in the
    // fields.
    auto add = [&](const QString &user, const QString &password, const QString &key) {
        auto *item = new QTreeWidgetItem(dlg.lstUserID);
        item->setText(ColUser, user);
        item->setText(ColHost, "h-" + user);
        item->setText(ColDatabase, "db-" + user);
        item->setText(ColSchema, "s-" + user);
        item->setText(ColPort, "5432");
        item->setData(0, PasswordRole, password);
        item->setData(0, KeyNameRole, key);
        return item;
    };
    QTreeWidgetItem *a = add("a", "pa", "DB000");
    add("b", "pb", "DB001");
    QTreeWidgetItem *c = add("c", "pc", "DB002");

    // The password never shows in a column.
    for (int col = 0; col < dlg.lstUserID->columnCount(); ++col)
        QVERIFY(a->text(col) != "pa");

    // Making a row current is what copies it into the fields; nothing else is called before the
    // checks.
    dlg.lstUserID->setCurrentItem(a);
    QCOMPARE(dlg.txtUserID->text(), QStringLiteral("a"));
    QCOMPARE(dlg.txtPassword->text(), QStringLiteral("pa"));
    QCOMPARE(dlg.txtHost->text(), QStringLiteral("h-a"));
    QCOMPARE(dlg.txtDatabase->text(), QStringLiteral("db-a"));
    QCOMPARE(dlg.txtSchema->text(), QStringLiteral("s-a"));
    QCOMPARE(dlg.txtPort->text(), QStringLiteral("5432"));
    QVERIFY(!dlg.actUp->isEnabled());
    QVERIFY(dlg.actDown->isEnabled());
    QVERIFY(dlg.actDel->isEnabled());

    // a goes from place 0 to 1 to 2. The second step works only if the moved row is still the
    // current one after the first, which the checks below confirm.
    dlg.actDown->trigger();
    dlg.actDown->trigger();
    QCOMPARE(dlg.lstUserID->indexOfTopLevelItem(a), 2);
    QCOMPARE(dlg.lstUserID->currentItem(), a);
    QVERIFY(a->isSelected());
    QVERIFY(dlg.actUp->isEnabled());
    QVERIFY(!dlg.actDown->isEnabled());
    dlg.actDown->trigger(); // already last: nothing moves
    QCOMPARE(dlg.lstUserID->indexOfTopLevelItem(a), 2);

    // The order is now b, c, a, so one step up takes c from place 1 to 0, where moving up ends.
    dlg.lstUserID->setCurrentItem(c);
    dlg.actUp->trigger();
    QCOMPARE(dlg.lstUserID->indexOfTopLevelItem(c), 0);
    QVERIFY(!dlg.actUp->isEnabled());
}

QX_TEST_MAIN(TestLogonDialog)
#include "tst_logondialog.moc"
