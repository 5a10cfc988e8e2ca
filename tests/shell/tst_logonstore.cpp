// Saved profiles in the settings store and the keyring: order, new keys,
// matching, deletion, the move of old scrambled passwords into the keyring,
// and what happens without a keyring.
#include "qxtest.h"

#include "shell/logon/flogon.h"
#include "shell/logon/flogon_internal.h"
#include "platform/ui/qxdialogs.h"
#include "qxmemkeyring.h"
#include "qxclick.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

using namespace logon_internal;

namespace {

// Parent key of the saved profiles: each profile is a subkey, and the value "Sort" beside them
// holds their order.
const QString kDb = QStringLiteral("\\Software\\Varnholt\\ZARM\\DATABASE");

// Puts a profile straight into the settings store, past the dialog and the keyring. A password
// value is written only when a scrambled one is given; without it the profile looks like one whose
// password is not in the settings.
void writeProfile(const QString &name, const QString &user, const QString &host,
                  const QString &port, const QString &db, const QString &schema,
                  const QString &scrambled = QString())
{
    QVERIFY(qxRegistry->OpenKey(kDb + "\\" + name, true));
    qxRegistry->WriteString("UserID", user);
    qxRegistry->WriteString("Host", host);
    qxRegistry->WriteString("Port", port);
    qxRegistry->WriteString("Database", db);
    qxRegistry->WriteString("Schema", schema);
    if (!scrambled.isEmpty())
        qxRegistry->WriteString("Password", scrambled);
    qxRegistry->CloseKey();
}

// Key names in the order the user sees them, read from the list's items.
QStringList listedKeys(TfrmLogon &dlg)
{
    QStringList keys;
    for (int i = 0; i < dlg.lstUserID->topLevelItemCount(); ++i)
        keys << itemKeyName(dlg.lstUserID->topLevelItem(i));
    return keys;
}

// Key names that are really in the store, whatever the dialog shows. A missing parent key gives an
// empty list.
QStringList storedKeys()
{
    QStringList keys;
    if (qxRegistry->OpenKey(kDb, false)) {
        keys = qxRegistry->GetKeyNames();
        qxRegistry->CloseKey();
    }
    // Sorted, so that the tests check which keys exist and not how the store enumerates them.
    keys.sort();
    return keys;
}

// Sets the log-on fields as if they had been typed; the profile list is left alone.
void fill(TfrmLogon &dlg, const QString &user, const QString &password, const QString &host,
          const QString &port, const QString &db, const QString &schema)
{
    dlg.txtUserID->setText(user);
    dlg.txtPassword->setText(password);
    dlg.txtHost->setText(host);
    dlg.txtPort->setText(port);
    dlg.txtDatabase->setText(db);
    dlg.txtSchema->setText(schema);
}

bool settingsFileContains(const QByteArray &text)
{
    // Written values may still be in memory, so they are flushed before the file's raw bytes are
    // searched. A file that cannot be opened counts as not holding the text.
    qxstore::Store::instance(qxstore::RootKey::CurrentUser).flush();
    QFile f(qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName());
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

qxui::DialogAnswer answerOk(const qxui::DialogRequest &)
{
    qxui::DialogAnswer a;
    a.button = QMessageBox::Ok;
    return a;
}

} // namespace

// Follows saved profiles through the settings store and a keyring kept in memory. The usual path
// is writeProfile or fill, then LoadProfileList or SaveProfileList, then a look at the store, the
// keyring and the settings file. Each test makes its keyring object before its dialogs, so it
// outlives them and takes the place of a real one. Passwords belong in the keyring, and several
// tests search the settings file to show that none ended up there.
class TestLogonStore : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first init(), which already uses qxRegistry.
    void initTestCase() { qxsubInitialize(); }
    void init();
    void orderFollowsSortAndStore();
    void saveCreatesLowestFreeKey();
    void saveMatchingProfileOnlyChangesPassword_data();
    void saveMatchingProfileOnlyChangesPassword();
    void lastLogonFillsPasswordFromProfile();
    void deleteRemovesKeyAndSecret();
    void scrambledPasswordMovesToKeyring();
    void withoutKeyringNothingIsSaved();
    void refusedPasswordIsTold();
    void opensWhereTheKeysGo_data();
    void opensWhereTheKeysGo();
};

void TestLogonStore::init()
{
    // Each test and each data row starts with no profiles and no recorded boxes, so key numbers
    // and counts are predictable.
    qxRegistry->DeleteKey(kDb);
    qxui::Dialogs::clearRecorded();
}

void TestLogonStore::orderFollowsSortAndStore()
{
    qxtest::MemoryKeyring keyring;
    // The key name doubles as the database name. With the other fields equal, the three would
    // otherwise count as the same profile.
    for (const char *k : {"DB000", "DB001", "DB002"})
        writeProfile(k, "u", "h", "5432", k, "public");
    QVERIFY(qxRegistry->OpenKey(kDb, true));
    // The order is one text with a key name per line. It names DB009, which has no subkey, and
    // leaves out DB001.
    qxRegistry->WriteString("Sort", "DB002\r\nDB009\r\nDB000");
    qxRegistry->CloseKey();

    TfrmLogon dlg;
    dlg.LoadProfileList();
    // DB009 is gone, DB001 (not yet in the order) comes last.
    QCOMPARE(listedKeys(dlg), (QStringList{"DB002", "DB000", "DB001"}));

    // A move is kept by the next save.
    dlg.lstUserID->setCurrentItem(dlg.lstUserID->topLevelItem(2));
    // Row 2 is DB001; one step up makes the order DB002, DB001, DB000. The stored text below also
    // shows that DB009 is gone for good.
    dlg.actUp->trigger();
    dlg.SaveProfileList(true);
    QVERIFY(qxRegistry->OpenKey(kDb, false));
    QCOMPARE(qxRegistry->GetString("Sort", QString()), QStringLiteral("DB002\r\nDB001\r\nDB000"));
    qxRegistry->CloseKey();
}

void TestLogonStore::saveCreatesLowestFreeKey()
{
    qxtest::MemoryKeyring keyring;
    // DB000 and DB002 leave a gap at DB001, which the new profile must take.
    writeProfile("DB000", "a", "h", "5432", "db", "public");
    writeProfile("DB002", "b", "h", "5432", "db", "public");

    TfrmLogon dlg;
    dlg.LoadProfileList();
    fill(dlg, "c", "pw-c", "h", "5432", "db", "public");
    dlg.chkSave->setChecked(true);
    dlg.SaveProfileList(true);

    QCOMPARE(storedKeys(), (QStringList{"DB000", "DB001", "DB002"}));
    QVERIFY(qxRegistry->OpenKey(kDb + "\\DB001", false));
    QCOMPARE(qxRegistry->GetString("UserID", QString()), QStringLiteral("c"));
    // A saved profile has no password value in its subkey; the keyring below holds the single
    // secret.
    QVERIFY(!qxRegistry->ValueExists("Password"));
    qxRegistry->CloseKey();
    QCOMPARE(keyring.secrets.size(), 1);
    QCOMPARE(keyring.secrets.first(), QStringLiteral("pw-c"));
    QVERIFY(!settingsFileContains("pw-c"));

    // The next load lists it last, with its password.
    TfrmLogon again;
    // A second dialog has nothing but the store and the keyring to read from. DB001 comes after
    // DB002 although its number is lower: a new profile joins the end of the order.
    again.LoadProfileList();
    QCOMPARE(listedKeys(again).last(), QStringLiteral("DB001"));
    QCOMPARE(itemPassword(again.lstUserID->topLevelItem(2)), QStringLiteral("pw-c"));
}

void TestLogonStore::saveMatchingProfileOnlyChangesPassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("matches");
    // The host matches without case, so no second key appears and the new password goes to DB000.
    QTest::newRow("server case differs") << "postgres" << "DBHOST" << true;
    // The user name is compared exactly, so this is another profile: DB001 is added and DB000 gets
    // no password.
    QTest::newRow("user case differs") << "Postgres" << "dbhost" << false;
}

void TestLogonStore::saveMatchingProfileOnlyChangesPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(bool, matches);
    qxtest::MemoryKeyring keyring;
    writeProfile("DB000", "postgres", "dbhost", "5432", "db", "public");

    TfrmLogon dlg;
    dlg.LoadProfileList();
    fill(dlg, user, "new-pw", host, "5432", "db", "public");
    dlg.chkSave->setChecked(true);
    dlg.SaveProfileList(true);

    QCOMPARE(storedKeys(), matches ? QStringList{"DB000"} : (QStringList{"DB000", "DB001"}));
    const QString key0 = logon::PasswordKey("DB000", "postgres", "dbhost", "5432", "db", "public");
    // Where nothing is stored, value() gives an empty text, which is what the row without a match
    // expects.
    QCOMPARE(keyring.secrets.value(key0), matches ? QStringLiteral("new-pw") : QString());
}

void TestLogonStore::lastLogonFillsPasswordFromProfile()
{
    qxtest::MemoryKeyring keyring;
    writeProfile("DB000", "postgres", "DbHost", "5432", "db", "public");
    keyring.secrets.insert(logon::PasswordKey("DB000", "postgres", "DbHost", "5432", "db", "public"),
                           "saved");

    TfrmLogon dlg;
    // The fields are filled before the list is loaded, as after an earlier log-on. Loading then
    // looks for the profile they describe and supplies its password; "dbhost" finds "DbHost".
    fill(dlg, "postgres", "", "dbhost", "5432", "db", "public");
    dlg.LoadProfileList();
    QCOMPARE(dlg.txtPassword->text(), QStringLiteral("saved"));

    // Another user on the same server gets nothing.
    TfrmLogon other;
    fill(other, "admin", "", "dbhost", "5432", "db", "public");
    other.LoadProfileList();
    QCOMPARE(other.txtPassword->text(), QString());
}

void TestLogonStore::deleteRemovesKeyAndSecret()
{
    qxtest::MemoryKeyring keyring;
    writeProfile("DB000", "a", "h", "5432", "db", "public");
    writeProfile("DB001", "b", "h", "5432", "db", "public");
    const QString key1 = logon::PasswordKey("DB001", "b", "h", "5432", "db", "public");
    keyring.secrets.insert(key1, "pw-b");

    TfrmLogon dlg;
    dlg.LoadProfileList();
    // No order is stored, so the rows stand in store order and row 1 is DB001.
    dlg.lstUserID->setCurrentItem(dlg.lstUserID->topLevelItem(1));
    // Deleting takes effect at once: the key and its secret are gone without a call to
    // SaveProfileList.
    dlg.actDel->trigger();
    QCOMPARE(listedKeys(dlg), QStringList{"DB000"});
    QCOMPARE(storedKeys(), QStringList{"DB000"});
    QVERIFY(!keyring.secrets.contains(key1));
}

void TestLogonStore::scrambledPasswordMovesToKeyring()
{
    qxtest::MemoryKeyring keyring;
    // Builds a profile in the old form, with its scrambled password in the settings.
    writeProfile("DB000", "u", "h", "5432", "db", "public", ScramblePassword(QByteArray("old-pw")));

    TfrmLogon dlg;
    // Loading alone does the move: the item gets the readable password, the keyring gets the
    // secret, and the old value leaves the settings.
    dlg.LoadProfileList();
    QCOMPARE(itemPassword(dlg.lstUserID->topLevelItem(0)), QStringLiteral("old-pw"));
    QCOMPARE(keyring.secrets.value(logon::PasswordKey("DB000", "u", "h", "5432", "db", "public")),
             QStringLiteral("old-pw"));
    QVERIFY(qxRegistry->OpenKey(kDb + "\\DB000", false));
    QVERIFY(!qxRegistry->ValueExists("Password"));
    qxRegistry->CloseKey();
}

void TestLogonStore::withoutKeyringNothingIsSaved()
{
    // The argument false makes a keyring that is not available, unlike the one in
    // refusedPasswordIsTold, which is there but refuses changes.
    qxtest::MemoryKeyring none(false);
    qxui::ScopedResponder answer(answerOk);
    const QString scrambled = ScramblePassword(QByteArray("old-pw"));
    writeProfile("DB000", "u", "h", "5432", "db", "public", scrambled);

    TfrmLogon dlg;
    dlg.LoadProfileList();
    // The old password still works for this log-on and stays where it was.
    QCOMPARE(itemPassword(dlg.lstUserID->topLevelItem(0)), QStringLiteral("old-pw"));
    QVERIFY(qxRegistry->OpenKey(kDb + "\\DB000", false));
    // The value must be unchanged to the letter. Dropping it without a keyring to take it would
    // lose the password.
    QCOMPARE(qxRegistry->GetString("Password", QString()), scrambled);
    qxRegistry->CloseKey();

    fill(dlg, "v", "pw-v", "h", "5432", "db", "public");
    dlg.chkSave->setChecked(true);
    dlg.SaveProfileList(true);
    QVERIFY(!settingsFileContains("pw-v"));

    // The user is told once, however often it happens.
    int told = 0;
    // Loading and saving both meet the missing keyring. Only boxes that mention it are counted, so
    // other messages do not disturb the number.
    for (const auto &r : qxui::Dialogs::recorded())
        told += r.text.contains(QStringLiteral("キーリング")) ? 1 : 0;
    QCOMPARE(told, 1);
}

// A keyring that is there but refuses the password: the user learns that
// it was not saved, and it is in no file either.
void TestLogonStore::refusedPasswordIsTold()
{
    qxtest::MemoryKeyring keyring;
    keyring.refuseChanges = true;
    qxui::ScopedResponder answer(answerOk);
    TfrmLogon dlg;
    dlg.LoadProfileList();
    fill(dlg, "v", "pw-v", "h", "5432", "db", "public");
    dlg.chkSave->setChecked(true);
    dlg.SaveProfileList(true);
    QVERIFY(keyring.secrets.isEmpty());
    QVERIFY(!settingsFileContains("pw-v"));
    int told = 0;
    for (const auto &r : qxui::Dialogs::recorded())
        told += r.text.contains(QStringLiteral("パスワードは保存されませんでした")) ? 1 : 0;
    QCOMPARE(told, 1);
}

// Can stand ahead of the two slots defined below, since the class is already fully declared.
QX_TEST_MAIN(TestLogonStore)
// Opened the program's way, the dialog has the focus in its profile list
// when the list holds one to pick; with the list empty, in the first field
// that takes typing, where a key typed at once lands.
void TestLogonStore::opensWhereTheKeysGo_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("userId");   // after "x" is typed
    // With the list focused, the typed "x" does not reach the user field. That the field is empty
    // also shows that opening the dialog picked no profile.
    QTest::newRow("a profile to pick") << true << "lstUserID" << "";
    QTest::newRow("no profile") << false << "txtUserID" << "x";
}

void TestLogonStore::opensWhereTheKeysGo()
{
    QFETCH(bool, profile);
    QFETCH(QString, focus);
    QFETCH(QString, userId);
    qxtest::MemoryKeyring keyring;
    if (profile)
        writeProfile("DB000", "u", "h", "5432", "db", "public");
    // Starts with a text that no row expects, so the test fails if the responder does not reach a
    // focused dialog.
    QString focused = QStringLiteral("<not shown>"), typed;
    // Takes the place of the user for whatever ShowWindow raises: other requests are answered OK,
    // and the log-on dialog is shown, typed into and hidden here.
    qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
        qxui::DialogAnswer a;
        a.button = QMessageBox::Ok;
        auto *dlg = qobject_cast<TfrmLogon *>(r.dialog);
        if (r.kind != qxui::DialogKind::Custom || !dlg)
            return a;
        dlg->show();
        // A focus widget exists only while the window is active, so both are waited for before
        // typing.
        if (qxtest::makeActive(dlg) && QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; })) {
            QWidget *w = QApplication::focusWidget();
            focused = w->objectName();
            // Typed into whichever widget has the focus, not into a chosen one; where the text
            // lands is the point of the test.
            QTest::keyClicks(w, QStringLiteral("x"));
            typed = dlg->txtUserID->text();
        }
        dlg->hide();
        // The rejected result makes ShowWindow return false, which the check below expects.
        a.result = QDialog::Rejected;
        return a;
    });
    QVERIFY(!TfrmLogon::ShowWindow(QString(), QString(), QString(), QString(), QString(), QString(), false));
    QCOMPARE(focused, focus);
    QCOMPARE(typed, userId);
}

#include "tst_logonstore.moc"
