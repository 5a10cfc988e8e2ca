// The program options and editor options dialogs, driven through their
// controls and buttons: validation (message, page, focus), storing on OK,
// nothing on Cancel, the shortcut page, and the editor settings reaching
// the open editors and the settings file.
#include "qxtest.h"
#include "qxclick.h"

#include "shell/edit/qxmainedit.h"
#include "shell/main/fmain.h"
#include "shell/help/qxhhelp.h"
#include "shell/options/feoption.h"
#include "shell/options/foption.h"
#include "shell/options/qxradiogroup.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"

#include <QAction>
#include <QDesktopServices>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Drives the real option dialogs without a user and checks what they refuse, store and pass on.
// init() installs a responder that receives the program's dialog requests: message boxes are
// recorded and answered, while custom dialogs go to the closure that run() has put in m_drive. A
// test calls run() with a menu action and a closure that edits controls and clicks OK or Cancel,
// then compares the result, the recorded messages and the global settings. MemoForm is a bare
// window with one SQL memo, used to see whether stored editor settings reach windows that are
// already open.
class MemoForm : public TqxForm
{
public:
    explicit MemoForm(QWidget *owner) : TqxForm(owner, true)
    {
        auto *layout = new QVBoxLayout(this);
        memo = new TqxMemo(this);
        layout->addWidget(memo);
        // Comes last, when the memo exists and is in the layout, so that the base class finds a
        // finished form.
        FormCreated();
    }
    TqxMemo *memo;
};

// Looks up a shortcut node by its action's object name, kept in column 0 under Qt::UserRole + 1.
// Only the children of the top-level menu nodes are searched. An unknown name gives nullptr, so a
// caller that uses the node straight away relies on the name being in the tree.
QTreeWidgetItem *shortcutNode(QTreeWidget *tree, const QString &action)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            if (tree->topLevelItem(i)->child(j)->data(0, Qt::UserRole + 1).toString() == action)
                return tree->topLevelItem(i)->child(j);
    return nullptr;
}

// Asks the store itself for the path, so init() deletes the very file that the settings code uses.
QString settingsFile()
{
    return qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName();
}

} // namespace

// Tests change the globals qxOption and prpEditor and do not put them back. They rely on init() to
// restart the settings code and build a new main window before each test function and each data
// row.
class TestOptions : public QObject
{
    Q_OBJECT

    QStringList m_messages;
    // The button reported for each message box; init() puts it back to OK.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    // Set only while run() triggers a command. A custom dialog that opens at any other time is not
    // driven and simply reports the result it already has.
    std::function<void(QDialog *)> m_drive;
    // Must outlive m_main, so that a dialog raised while the main window goes down still finds its
    // answer. The declaration order gives the same sequence if the members are destroyed without
    // cleanup().
    std::unique_ptr<qxui::ScopedResponder> m_responder;
    std::unique_ptr<TfrmMain> m_main;

    // Opens the dialog through the main window's command; `drive` works
    // its controls and presses its buttons. The dialog's result.
    int run(QAction *command, std::function<void(QDialog *)> drive)
    {
        // -1 is neither Rejected (0) nor Accepted (1): it is what run() returns when no dialog
        // reached the driver.
        int result = -1;
        // A failed QVERIFY or QCOMPARE inside drive returns from that closure only, so the
        // dialog's result is still read and the test function carries on after run(). The closure
        // holds a reference to the local result and must not be called once run() has returned,
        // which is why m_drive is cleared below.
        m_drive = [&result, drive](QDialog *d) {
            drive(d);
            result = d->result();
        };
        // The dialog has to open and be answered within this call, because the driver is taken
        // away right after it.
        command->trigger();
        m_drive = nullptr;
        return result;
    }

private slots:
    void init()
    {
        // The order matters: the settings code is shut down, its file is removed, and only then is
        // it started again, so that it starts without the values stored by the previous test.
        qxsubFinalize();
        QFile::remove(settingsFile());
        qxsubInitialize();
        m_messages.clear();
        m_answer = QMessageBox::Ok;
        // Installed before the main window is built, so that a dialog raised during construction
        // would be answered as well.
        m_responder = std::make_unique<qxui::ScopedResponder>([this](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (r.kind == qxui::DialogKind::Custom) {
                if (m_drive)
                    m_drive(r.dialog);
                // Read after the driver has run. Once OK has gone through this is Accepted; when
                // OK was refused the dialog has set no result, so the calling command sees 0, the
                // same as after Cancel.
                a.result = r.dialog->result();
                return a;
            }
            // Only the text is kept, in the order shown, so comparing the whole list also proves
            // that no further message came up.
            m_messages << r.text;
            a.button = m_answer;
            return a;
        });
        m_main = std::make_unique<TfrmMain>();
    }
    void cleanup()
    {
        // The main window goes first, while the responder can still answer anything it asks on its
        // way out.
        m_main.reset();
        m_responder.reset();
    }
    // init() leaves the settings code running after each test, so the last one needs this closing
    // call.
    void cleanupTestCase() { qxsubFinalize(); }

    void optionValidation_data();
    void optionValidation();
    void excelStartRowIsShownFromOne();
    void shortcutKeysOfThePage();
    void duplicateShortcutIsRefused();
    void keyOfAnyCommandIsRefused_data();
    void keyOfAnyCommandIsRefused();
    void helpKeyIsTakenByTheTree();
    void cancelKeepsEveryOption();
    void okReachesTheSettingsFile();
    void indentBoxDropsAPoint();
    void everyPageTabInSight();
    void helpButtonsOpenTheirTopics();

    void editorSizeValidation_data();
    void editorSizeValidation();
    void reservedWordWithABlankIsRefused();
    void reservedWordsAreCleaned();
    void noColourHidesLineEndsAtOnce();
    void missingFontTakesTheFirstFixedFace();
    void editorSettingsReachOpenEditorsOnOkOnly();
};

// The dialog as it opens shows the tab of every page, the last
// ("詳細設定") among them, and a click on that tab brings its page.
void TestOptions::everyPageTabInSight()
{
    run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        // The test shows the dialog itself, because the tab positions checked below are meaningful
        // only once the window is laid out and exposed.
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QTabBar *bar = dlg->pagOption->tabBar();
        const int last = dlg->pagOption->count() - 1;
        QCOMPARE(dlg->pagOption->tabText(last), QStringLiteral("詳細設定"));
        // A bar too narrow for its tabs scrolls and leaves some of them outside its own rectangle.
        // In a bar 300 wide, for example, a tab at 280..340 fails here, and the message gives
        // those figures.
        for (int i = 0; i <= last; ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)),
                     qPrintable(QStringLiteral("tab %1 at %2..%3 of a bar %4 wide")
                                    .arg(dlg->pagOption->tabText(i))
                                    .arg(bar->tabRect(i).left())
                                    .arg(bar->tabRect(i).right())
                                    .arg(bar->width())));
        // A mouse click must hit the tab where it is drawn, which setting the index from code
        // would not prove.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(last).center());
        QCOMPARE(dlg->pagOption->currentIndex(), last);
        dlg->btnCancel->click();
    });
}

// Each refused value: its page comes to the front with the message, the
// box has the focus, the dialog stays open and nothing is stored.
void TestOptions::optionValidation_data()
{
    // "box" is the object name by which the field is found, and "page" is the title of the tab
    // that must be in front after the refusal.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("message");
    QTest::newRow("data font size 0") << "txtDataFontSize" << "0" << "データ"
                                      << "サイズ(pt)は1以上の整数で入力して下さい。";
    QTest::newRow("diagram font size empty") << "txtDiagramFontSize" << "" << "SQL実行"
                                             << "ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。";
    QTest::newRow("grid font size 0") << "txtGridFontSize" << "0" << "SQL実行"
                                      << "グリッド部 サイズ(pt)は1以上の整数で入力して下さい。";
    QTest::newRow("record count 0") << "txtDefTopRecord" << "0" << "データ"
                                    << "件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。";
    // The start row and column rows sit just outside their ranges: 0 and 65536 for 1..65535, and
    // 256 for 1..255.
    QTest::newRow("start row 0") << "txtSQLTop" << "0" << "外部出力" << "開始行は1から65535までの整数で入力して下さい。";
    QTest::newRow("start row 65536") << "txtSQLTop" << "65536" << "外部出力"
                                     << "開始行は1から65535までの整数で入力して下さい。";
    QTest::newRow("page rows 0") << "txtMatrixRow" << "0" << "外部出力"
                                 << "頁行数は1から65535までの整数で入力して下さい。";
    QTest::newRow("columns 256") << "txtMatrixCol" << "256" << "外部出力" << "桁数は1から255までの整数で入力して下さい。";
}

void TestOptions::optionValidation()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, page);
    QFETCH(QString, message);
    // SQLBuf is the witness for "nothing is stored". It gets a valid new value (before + 5) in the
    // same dialog, so it would change if OK stored the good fields before refusing the bad one.
    const int before = qxOption.SQLBuf;
    // Set at the end of the closure. Without it, a closure that never ran would go unnoticed,
    // since the -1 from run() also differs from Accepted.
    bool checked = false;
    const int result = run(m_main->actToolOption, [&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        QVERIFY(dlg);
        auto *edit = dlg->findChild<TqxNumEdit *>(box);
        QVERIFY(edit);
        dlg->txtSQLBuf->setText(QString::number(before + 5));
        edit->setText(value);
        // Starts from the first page, so that a later page in front can only be the work of the
        // validation.
        dlg->pagOption->setCurrentIndex(0);
        dlg->btnOk->click();
        QCOMPARE(dlg->pagOption->tabText(dlg->pagOption->currentIndex()), page);
        // The dialog's own focusWidget() names the child that was last given the focus even when
        // the window is not active; the application-wide one would need an active window.
        QCOMPARE(dlg->focusWidget(), edit);
        checked = true;
    });
    QVERIFY(checked);
    QVERIFY(result != QDialog::Accepted);
    QCOMPARE(m_messages, QStringList{message});
    QCOMPARE(qxOption.SQLBuf, before);
}

void TestOptions::excelStartRowIsShownFromOne()
{
    // The option counts rows from 0 and the box from 1: a stored 4 is shown as 5, and a typed 1 is
    // stored as 0.
    qxOption.ExcelTop = 4;
    const int result = run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        QCOMPARE(dlg->txtSQLTop->text(), QStringLiteral("5"));
        dlg->txtSQLTop->setText(QStringLiteral("1"));
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(qxOption.ExcelTop, 0);
}

// Keys pressed on an action's node: with a modifier they become its
// shortcut, a letter alone does nothing, Space clears; OK hands them to the
// main window's actions at once.
void TestOptions::shortcutKeysOfThePage()
{
    QAction *format = m_main->findChild<QAction *>(QStringLiteral("actEditFormat"));
    QAction *find = m_main->findChild<QAction *>(QStringLiteral("actEditFind"));
    // These two checks fix the starting point: Find has a key that can be cleared and Format has
    // none, so the changes checked at the end come from the dialog.
    QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QVERIFY(format->shortcut().isEmpty());
    const int result = run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        QTreeWidget *tree = dlg->lstShortCut;
        QCOMPARE(tree->topLevelItemCount(), 6);
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("編集メニュー"));
        QTreeWidgetItem *node = shortcutNode(tree, QStringLiteral("actEditFormat"));
        QVERIFY(node);
        QCOMPARE(node->text(0), QStringLiteral("SQL整形(O)"));
        tree->setCurrentItem(node);
        // A plain letter is no valid shortcut, so the node's key column must stay empty.
        QTest::keyClick(tree, Qt::Key_S);
        QCOMPARE(node->text(1), QString());
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(node->text(1), QStringLiteral("Ctrl+Shift+F"));
        // F-keys alone are taken.
        QTreeWidgetItem *jump = shortcutNode(tree, QStringLiteral("actEditJump"));
        tree->setCurrentItem(jump);
        QTest::keyClick(tree, Qt::Key_F9);
        QCOMPARE(jump->text(1), QStringLiteral("F9"));
        QTreeWidgetItem *findNode = shortcutNode(tree, QStringLiteral("actEditFind"));
        tree->setCurrentItem(findNode);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(findNode->text(1), QString());
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The same action objects that were looked up before the dialog opened are checked here, so
    // the new keys are in force without a restart.
    QCOMPARE(format->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    QCOMPARE(m_main->findChild<QAction *>(QStringLiteral("actEditJump"))->shortcut(), QKeySequence(Qt::Key_F9));
    QVERIFY(find->shortcut().isEmpty());
}

void TestOptions::duplicateShortcutIsRefused()
{
    // The dialog is left with Cancel, so the one message must come from the key press itself and
    // not from a check made on OK.
    run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        QTreeWidgetItem *node = shortcutNode(dlg->lstShortCut, QStringLiteral("actEditFormat"));
        dlg->lstShortCut->setCurrentItem(node);
        // Ctrl+C is the copy command's.
        QTest::keyClick(dlg->lstShortCut, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(node->text(1), QString());
        dlg->btnCancel->click();
    });
    QCOMPARE(m_messages, QStringList{QStringLiteral("同じショートカットが既に存在しています。")});
}

// A key is refused when any command of the program has it, not only the
// tree's: the Edit menu's own macro-run item (Ctrl+M), the editor pop-up's
// definition lookup (Ctrl+O), the refresh (F5). A key the tree has just
// taken from its command is free.
void TestOptions::keyOfAnyCommandIsRefused_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("holder");      // the command that has the key
    QTest::addColumn<QString>("freeFirst");   // a tree command whose key is cleared first
    QTest::addColumn<QString>("expected");    // the node's key afterwards
    QTest::newRow("macro run item") << int(Qt::Key_M) << int(Qt::ControlModifier) << "mnuEditMacroExec" << QString()
                                    << QString();
    QTest::newRow("definition lookup item") << int(Qt::Key_O) << int(Qt::ControlModifier) << "mnuEditorOpen"
                                            << QString() << QString();
    QTest::newRow("refresh") << int(Qt::Key_F5) << int(Qt::NoModifier) << "mnuReload" << QString() << QString();
    // Ctrl+F starts out as the key of actEditFind. Clearing that node first frees it, so Format
    // may take it and no message appears.
    QTest::newRow("freed in the tree") << int(Qt::Key_F) << int(Qt::ControlModifier) << QString() << "actEditFind"
                                       << "Ctrl+F";
}

void TestOptions::keyOfAnyCommandIsRefused()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, holder);
    QFETCH(QString, freeFirst);
    QFETCH(QString, expected);
    const QKeySequence keys{QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))};
    QAction *format = m_main->findChild<QAction *>(QStringLiteral("actEditFormat"));
    QAction *other = nullptr;
    if (!holder.isEmpty()) {
        // findChildren() finds the actions owned within the window; actions() adds those attached
        // to it, which may have another owner, since adding an action to a widget does not make
        // the widget its parent.
        QList<QAction *> all = m_main->findChildren<QAction *>() + m_main->actions();
        for (QAction *a : all)
            if (a->objectName() == holder)
                other = a;
        QVERIFY2(other, qPrintable(holder));
        // Proves that the holder really has the key beforehand, otherwise a refusal would prove
        // nothing. shortcuts() is used because an action can have several keys.
        QVERIFY(other->shortcuts().contains(keys));
    }
    const int result = run(m_main->actToolOption, [&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        // The key is freed only in the tree: OK has not been pressed, so the refusal check has to
        // go by the tree's pending keys for its own commands.
        if (!freeFirst.isEmpty()) {
            dlg->lstShortCut->setCurrentItem(shortcutNode(dlg->lstShortCut, freeFirst));
            QTest::keyClick(dlg->lstShortCut, Qt::Key_Space);
        }
        QTreeWidgetItem *node = shortcutNode(dlg->lstShortCut, QStringLiteral("actEditFormat"));
        dlg->lstShortCut->setCurrentItem(node);
        QTest::keyClick(dlg->lstShortCut, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(node->text(1), expected);
        dlg->btnOk->click();
    });
    // A refused key does not block the dialog: OK still goes through, and Format simply stays
    // without a shortcut.
    QCOMPARE(result, int(QDialog::Accepted));
    if (expected.isEmpty())
        QCOMPARE(m_messages, QStringList{QStringLiteral("同じショートカットが既に存在しています。")});
    else
        QCOMPARE(m_messages, QStringList());
    // PortableText reads "Ctrl+F" the same way in any interface language; an empty text gives an
    // empty sequence, which is what the refused rows expect.
    QCOMPARE(format->shortcut(), QKeySequence(expected, QKeySequence::PortableText));
    // the command keeps its key, alone
    if (other)
        QVERIFY(other->shortcuts().contains(keys));
}

// F1 in the shortcut tree is a key to assign, not the help.
void TestOptions::helpKeyIsTakenByTheTree()
{
    THTMLHelp::SetHelpDir(qxtest::homeDir() + QStringLiteral("/nohelp"));
    const int result = run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        // the key goes where the user's goes: to the focused tree of the
        // active dialog
        dlg->show();
        dlg->activateWindow();
        // Only an active window has the application's focus widget, which is checked before F1 is
        // pressed.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        QTabBar *tabs = dlg->pagOption->tabBar();
        int page = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("キー操作"))
                page = i;
        QVERIFY(page >= 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QTreeWidget *tree = dlg->lstShortCut;
        QTRY_VERIFY(tree->isVisible());
        QTreeWidgetItem *node = shortcutNode(tree, QStringLiteral("actEditJump"));
        QVERIFY(qxtest::clickItem(tree, node));
        QCOMPARE(tree->currentItem(), node);
        // The cast gives both sides the same type, as the comparison macro requires. The retry
        // allows for focus that arrives through the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
        QTest::keyClick(tree, Qt::Key_F1);
        QCOMPARE(node->text(1), QStringLiteral("F1"));
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // no help was asked for (without a help book it would have said so)
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(m_main->findChild<QAction *>(QStringLiteral("actEditJump"))->shortcut(), QKeySequence(Qt::Key_F1));
}

// Cancel after changes on several pages, the formatter's included: every
// option and shortcut stays; the preview showed the changes meanwhile.
void TestOptions::cancelKeepsEveryOption()
{
    const int indent = FormatIndent, itemTrans = FormatItemTrans, itemReturn = FormatItemReturn;
    const int top = qxOption.DefTopRecord;
    const bool find = qxOption.Find;
    const QKeySequence copy = m_main->actEditCopy->shortcut();
    const int result = run(m_main->actToolOption, [&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        const QString before = dlg->txtFormat->text();
        QVERIFY(before.contains(QStringLiteral("SELECT")));
        dlg->rdoItemTran->Button(1)->click();
        dlg->rdoItemReturn->Button(1)->click();
        // With the second item-return choice the comma position has no use, so its group must be
        // disabled.
        QVERIFY(!dlg->rdoCommaPos->isEnabled());
        QVERIFY(dlg->txtFormat->text() != before);
        QVERIFY(dlg->txtFormat->text().contains(QStringLiteral("s01.col01")));
        dlg->txtIndent->setText(QStringLiteral("9"));
        // Previews leave the stored formatter settings alone.
        QCOMPARE(FormatIndent, indent);
        QCOMPARE(FormatItemTrans, itemTrans);
        dlg->txtDefTopRecord->setText(QStringLiteral("5"));
        // Inverting the current value guarantees a real change whatever the default is.
        dlg->chkFind->setChecked(!find);
        QTreeWidgetItem *node = shortcutNode(dlg->lstShortCut, QStringLiteral("actEditCopy"));
        dlg->lstShortCut->setCurrentItem(node);
        QTest::keyClick(dlg->lstShortCut, Qt::Key_Space);
        dlg->btnCancel->click();
    });
    QVERIFY(result != QDialog::Accepted);
    QCOMPARE(FormatIndent, indent);
    QCOMPARE(FormatItemTrans, itemTrans);
    QCOMPARE(FormatItemReturn, itemReturn);
    QCOMPARE(qxOption.DefTopRecord, top);
    QCOMPARE(qxOption.Find, find);
    QCOMPARE(m_main->actEditCopy->shortcut(), copy);
}

// OK keeps the values in memory; the exit writes them to the settings file,
// from which the next start reads them.
void TestOptions::okReachesTheSettingsFile()
{
    const int result = run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        dlg->txtDefTopRecord->setText(QStringLiteral("500"));
        dlg->rdoItemTran->Button(0)->click();
        // The blanks at both ends are trimmed, the one inside the path stays, and a closing slash
        // is added, giving "/tmp/qx work/".
        dlg->txtTempDir->setText(QStringLiteral(" /tmp/qx work "));
        // One choice yields two values: the display format "HH:mm", which goes to the settings
        // file, and its Oracle form "hh24:mi" in TimeOracle.
        dlg->cmbTimeFormat->setCurrentText(QStringLiteral("HH:mm"));
        dlg->chkData->setChecked(true);
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(qxOption.DefTopRecord, 500);
    QCOMPARE(qxOption.TempDir, QStringLiteral("/tmp/qx work/"));
    QCOMPARE(qxOption.TimeOracle, QStringLiteral("hh24:mi"));
    // Goes through a whole program exit and a new start, so that the values read below are not
    // just those still held in memory.
    QVERIFY(m_main->close());
    m_main.reset();
    qxsubFinalize();
    qxsubInitialize();
    TqxRegistry reg;
    QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Varnholt\\ZARM")));
    // Each fallback differs from the expected value (0 against 500, false against true, -1 against
    // 0), so a value missing from the file fails the check.
    QCOMPARE(reg.GetInteger(QStringLiteral("DefTopRecord"), 0), 500);
    QCOMPARE(reg.GetBool(QStringLiteral("TreeData"), false), true);
    QCOMPARE(reg.GetString(QStringLiteral("TimeFormat"), QString()), QStringLiteral("HH:mm"));
    reg.CloseKey();
    QVERIFY(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Varnholt\\ZARM\\FORMAT")));
    QCOMPARE(reg.GetInteger(QStringLiteral("ItemTrans"), -1), 0);
}

void TestOptions::indentBoxDropsAPoint()
{
    run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        dlg->txtIndent->clear();
        // Typed key by key so that the box's input filter sees each character: "3" stays, "." is
        // dropped, "5" is appended, leaving "35". The box is cleared first because typing adds to
        // its text.
        QTest::keyClicks(dlg->txtIndent, QStringLiteral("3.5"));
        QCOMPARE(dlg->txtIndent->text(), QStringLiteral("35"));
        dlg->btnCancel->click();
    });
}

// ---------------------------------------------------------------------------
// The ヘルプ button of each options dialog opens its own topic of the help
// book.
void TestOptions::helpButtonsOpenTheirTopics()
{
    // Needs QX_SOURCE_DIR in the environment, since the help book is read from the source tree.
    THTMLHelp::SetHelpDir(qEnvironmentVariable("QX_SOURCE_DIR") + QStringLiteral("/src/shell/help/book/"));
    qxtest::UrlCatcher catcher;
    // From here on file links go to the catcher's open slot instead of a browser. The catcher is a
    // local object, so the handler has to be removed before this function ends; a failed check
    // inside the closures leaves only the closure and cannot skip that step.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    run(m_main->actToolOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        QVERIFY(dlg && dlg->btnHelp->isEnabled());
        QTest::mouseClick(dlg->btnHelp, Qt::LeftButton);
        dlg->btnCancel->click();
    });
    run(m_main->actToolEditorOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        QVERIFY(dlg && dlg->btnHelp->isEnabled());
        QTest::mouseClick(dlg->btnHelp, Qt::LeftButton);
        dlg->btnCancel->click();
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(m_messages, QStringList());
    // One link per dialog, in the order in which they were opened; the fragment names the topic
    // within the page.
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls.at(0).fragment(), QStringLiteral("h50100"));
    QCOMPARE(catcher.urls.at(1).fragment(), QStringLiteral("h50200"));
}

// Editor options

void TestOptions::editorSizeValidation_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("zero") << "0";
    QTest::newRow("empty") << "";
}

void TestOptions::editorSizeValidation()
{
    QFETCH(QString, size);
    const int before = prpEditor.FontSize;
    const int result = run(m_main->actToolEditorOption, [&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        QVERIFY(dlg);
        // The dialog opens on the general page, so finding the colour page in front after OK shows
        // that the refusal switched to it.
        QCOMPARE(dlg->pagEditor->currentWidget(), dlg->tabGeneral);
        dlg->txtFontSize->setText(size);
        dlg->btnOk->click();
        QCOMPARE(dlg->pagEditor->currentWidget(), dlg->tabColor);
        QCOMPARE(dlg->focusWidget(), dlg->txtFontSize);
    });
    QVERIFY(result != QDialog::Accepted);
    QCOMPARE(m_messages, QStringList{QStringLiteral("サイズは1以上の整数で入力して下さい。")});
    QCOMPARE(prpEditor.FontSize, before);
}

void TestOptions::reservedWordWithABlankIsRefused()
{
    const QStringList before = ReserveWordList;
    const int result = run(m_main->actToolEditorOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        // The message quotes the trimmed "foo bar": it is the blank within the word that is
        // refused, as blanks around a word are merely cut off.
        dlg->txtReserve->setPlainText(QStringLiteral("select\n  foo bar  \nfrom"));
        dlg->btnOk->click();
        QCOMPARE(dlg->pagEditor->currentWidget(), dlg->tabReserve);
        QCOMPARE(dlg->focusWidget(), dlg->txtReserve);
    });
    QVERIFY(result != QDialog::Accepted);
    QCOMPARE(m_messages, QStringList{QStringLiteral("予約語に空白が含まれているため登録できません。(foo bar)")});
    QCOMPARE(ReserveWordList, before);
}

// Lines are trimmed, leading empty lines dropped, and of three empty lines
// in a row one remains.
void TestOptions::reservedWordsAreCleaned()
{
    const int result = run(m_main->actToolEditorOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        // The two leading empty lines go, "  select " becomes "select", the three empty lines
        // between "from" and "where" shrink to one, and the final line break adds no entry: four
        // entries in all.
        dlg->txtReserve->setPlainText(QStringLiteral("\n\n  select \nfrom\n\n\n\nwhere\n"));
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    const QStringList expected = {QStringLiteral("select"), QStringLiteral("from"), QString(), QStringLiteral("where")};
    QCOMPARE(ReserveWordList, expected);
    // The word list is held in two places, the global list and the editor properties, and OK must
    // bring both to the same content.
    QCOMPARE(prpEditor.ReserveWordList, expected);
}

// Choosing no colour for the line-end mark hides the marks in the sample at
// once; Cancel keeps the stored colour.
void TestOptions::noColourHidesLineEndsAtOnce()
{
    const quint32 before = prpEditor.RetMark.Color;
    // The stored mark must have a colour, or the sample would hide the line ends from the start
    // and the click below would change nothing.
    QVERIFY(before != clNone);
    run(m_main->actToolEditorOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        QVERIFY(dlg->txtSample->eolVisibility());
        dlg->lstColors->setCurrentRow(5);
        QCOMPARE(dlg->lstColors->currentItem()->text(), QStringLiteral("改行記号"));
        // isHidden() reports the label's own state even if the dialog is not on screen, where
        // isVisible() would be false in either case.
        QVERIFY(dlg->lblFG->isHidden());
        QTest::mouseClick(dlg->pnlColors, Qt::LeftButton);
        QVERIFY(!dlg->txtSample->eolVisibility());
        QVERIFY(!dlg->lblFG->isHidden());
        QCOMPARE(dlg->grdColors->ForegroundIndex(), 16);
        // A palette colour shows them again.
        dlg->grdColors->resize(120, 120);
        // CellRect() is in the grid's own coordinates, so the grid gets a definite size before the
        // cell's centre is worked out and clicked.
        QTest::mouseClick(dlg->grdColors, Qt::LeftButton, {}, dlg->grdColors->CellRect(9).center());
        QVERIFY(dlg->txtSample->eolVisibility());
        // SampleProp() is the dialog's working copy. It takes the new colour at once, while
        // prpEditor keeps the old one, as the check after Cancel confirms.
        QCOMPARE(dlg->SampleProp().RetMark.Color, quint32(0x0000FF));
        dlg->btnCancel->click();
    });
    QCOMPARE(prpEditor.RetMark.Color, before);
}

void TestOptions::missingFontTakesTheFirstFixedFace()
{
    prpEditor.FontName = QStringLiteral("No Such Proportional Face");
    QString first;
    const int result = run(m_main->actToolEditorOption, [&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        QVERIFY(dlg->lstFontName->count() > 0);
        first = dlg->lstFontName->item(0)->text();
        QCOMPARE(dlg->lstFontName->currentRow(), 0);
        QCOMPARE(dlg->SampleProp().FontName, first);
        // The list holds fixed-pitch faces, then MS UI Gothic.
        QCOMPARE(dlg->lstFontName->item(dlg->lstFontName->count() - 1)->text(), QStringLiteral("MS UI Gothic"));
        // Stops one short of the end because the last entry, checked just above, is outside the
        // fixed-pitch rule.
        for (int i = 0; i + 1 < dlg->lstFontName->count(); ++i)
            QVERIFY2(QFontDatabase::isFixedPitch(dlg->lstFontName->item(i)->text()),
                     qPrintable(dlg->lstFontName->item(i)->text()));
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // OK stores the face that replaced the missing one, although nothing was picked from the list.
    QCOMPARE(prpEditor.FontName, first);
}

// OK reaches every open SQL editor at once; Cancel leaves them and the
// settings as they were.
void TestOptions::editorSettingsReachOpenEditorsOnOkOnly()
{
    // Set before the two windows are created, because a memo takes its tab width and left bar from
    // prpEditor when it is built.
    prpEditor.TabSpaceCount = 8;
    prpEditor.LeftbarVisible = true;
    auto *a = new MemoForm(m_main.get());
    auto *b = new MemoForm(m_main.get());
    QCOMPARE(a->memo->tabWidth(), 8);

    int result = run(m_main->actToolEditorOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        dlg->spnTabSize->setValue(6);
        dlg->chkLeftBarVisible->setChecked(false);
        // The sample inside the dialog follows the box at once, even in a run that ends with
        // Cancel.
        QCOMPARE(dlg->txtSample->tabWidth(), 6);
        dlg->btnCancel->click();
    });
    QVERIFY(result != QDialog::Accepted);
    QCOMPARE(prpEditor.TabSpaceCount, 8);
    QCOMPARE(a->memo->tabWidth(), 8);
    QVERIFY(a->memo->marginWidth(0) > 0);

    result = run(m_main->actToolEditorOption, [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmEditorOption *>(d);
        // 4 differs both from the initial 8 and from the cancelled 6, so finding it in the editors
        // can only come from this OK.
        dlg->spnTabSize->setValue(4);
        dlg->chkLeftBarVisible->setChecked(false);
        dlg->btnOk->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(prpEditor.TabSpaceCount, 4);
    for (MemoForm *f : {a, b}) {
        QCOMPARE(f->memo->tabWidth(), 4);
        // Margin 0 holds the left bar; hiding the bar means a width of 0, where it was above 0
        // after Cancel.
        QCOMPARE(f->memo->marginWidth(0), 0);
    }
}

// The generated moc file is included after this because the Q_OBJECT class is declared in a source
// file and not in a header.
QX_TEST_MAIN(TestOptions)
#include "tst_options.moc"
