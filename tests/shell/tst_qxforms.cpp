// The child-window base: where its session comes from, the task button's
// caption, the question before a modified window closes, the schema prefix
// and the page keys.
#include "qxtest.h"

#include "shell/main/fmain.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window that counts the calls the base class makes on its overridden hooks, so a test can read
// afterwards what the base did. The public flags steer the answers: readOnly turns
// MayChangeObject() off, and compileSucceeds decides whether Compile() clears the modified state.
// With pages at 0 no tab widget is made and tabs stays null, so users of tabs must check it first.
class TestForm : public TqxForm
{
public:
    explicit TestForm(QWidget *owner, bool mdi = false, int pages = 0) : TqxForm(owner, mdi)
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        if (pages) {
            tabs = new QTabWidget(this);
            for (int i = 0; i < pages; ++i)
                tabs->addTab(new QWidget, QString::number(i));
            layout->addWidget(tabs);
        }
        // Called last, when the edit and the tabs already exist as children of the window.
        FormCreated();
    }
    void ChangedIsNew() override { ++changedIsNew; }
    bool MayChangeObject() const override { return !readOnly; }
    // Leaves the window modified when compileSucceeds is false, which is how closeQuery() plays a
    // compile that failed: the base then finds the window still modified and keeps it open.
    void Compile(QObject *) override
    {
        ++compiled;
        if (compileSucceeds)
            SetModified(false);
    }
    void SaveWindowSize() override { ++sizeSaved; }

    QLineEdit *edit = nullptr;
    QTabWidget *tabs = nullptr;
    int changedIsNew = 0, compiled = 0, sizeSaved = 0;
    bool compileSucceeds = true;
    bool readOnly = false;
};

// A window with an SQL editor and a string grid, as a definition window.
class EditorForm : public TqxForm
{
public:
    // Passes true for mdi, so the window goes into the child-window area of the main window given
    // as owner.
    explicit EditorForm(QWidget *owner) : TqxForm(owner, true)
    {
        auto *layout = new QVBoxLayout(this);
        memo = new TqxMemo(this);
        grid = new TqxStringGrid(this);
        layout->addWidget(memo);
        layout->addWidget(grid);
        FormCreated();
        ApplyEditorSetting(grid);
    }
    TqxMemo *memo;
    TqxStringGrid *grid;
};

} // namespace

// Qt Test runs the slots in the order they are declared, and runs a test once for each row of the
// slot with the same name plus _data. The tests share the program's global options, so those that
// change one set it back for the tests after them.
class TestQxForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qxsubInitialize(); }
    void cleanupTestCase() { qxsubFinalize(); }

    void ownerWithoutSession();
    void editorsTakeTheMainWindowsSettings();
    void taskCaption_data();
    void taskCaption();
    void isNewAlwaysNotifies();
    void closeQuery_data();
    void closeQuery();
    void schemaPrefix_data();
    void schemaPrefix();
    void pageKeys_data();
    void pageKeys();
};

void TestQxForms::ownerWithoutSession()
{
    // The main window is declared before child and so outlives it: locals are destroyed in reverse
    // order.
    TfrmMain main;
    auto *form = new TestForm(&main, true);
    QCOMPARE(form->OwnerForm(), static_cast<TfrmObject *>(nullptr));
    // It lives in the main window's child-window area.
    QCOMPARE(main.mdiMain->subWindowList().size(), 1);
    // A window made by that window works on the same (no) session.
    TestForm child(form);
    QCOMPARE(child.OwnerForm(), form->OwnerForm());
}

// Up to 12 characters a caption is shown whole; a longer one is cut to its first 12 with an
// ellipsis added. "TABLE - abcde" has 13, so it loses the "e" and gains the ellipsis. The Japanese
// row shows that the limit counts characters, not bytes.
void TestQxForms::taskCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12 characters") << "TABLE - abcd" << "TABLE - abcd";
    QTest::newRow("13 characters") << "TABLE - abcde" << QStringLiteral("TABLE - abcd…");
    QTest::newRow("Japanese, 13") << QStringLiteral("テーブル定義ウィンドウです")
                                  << QStringLiteral("テーブル定義ウィンドウで…");
    QTest::newRow("empty") << "" << "";
}

void TestQxForms::taskCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    TfrmMain main;
    // a child window has its button as soon as it is in the child-window area
    QPointer<TestForm> child = new TestForm(&main, true);
    // Nothing here has called CreateTaskButton(): the button of a child window comes from making
    // the window.
    QVERIFY(child->TaskButton());
    QCOMPARE(child->TaskButton()->parentWidget(), static_cast<QWidget *>(main.tolTask));
    delete child;

    // a dialog asks for its button
    auto *form = new TestForm(&main, false);
    form->SetTaskCaption(caption); // no button yet: nothing to show it on
    // The caption set before the button exists is dropped, not kept for later, which is why it is
    // set again below once there is a button.
    QCOMPARE(form->TaskCaption(), QString());

    form->setWindowTitle(QStringLiteral("TABLE - public.t1"));
    form->CreateTaskButton();
    QVERIFY(form->TaskButton());
    QCOMPARE(form->TaskButton()->parentWidget(), static_cast<QWidget *>(main.tolTask));
    QCOMPARE(form->TaskButton()->toolTip(), QStringLiteral("TABLE - public.t1"));
    // A new button starts out pressed.
    QVERIFY(form->TaskButton()->isChecked());
    form->SetTaskCaption(caption);
    QCOMPARE(form->TaskCaption(), shown);

    // The hint follows the caption; the button goes with the window.
    form->setWindowTitle(QStringLiteral("VIEW - v"));
    QCOMPARE(form->TaskButton()->toolTip(), QStringLiteral("VIEW - v"));
    // A guarded pointer, since the button is destroyed along with the form; it turns null at that
    // moment and can be tested without touching freed memory.
    QPointer<QToolButton> button = form->TaskButton();
    delete form;
    QVERIFY(!button);
}

// The second call repeats the value already set and still counts, so the three calls give 3:
// ChangedIsNew() is told of each set, not just of a change.
void TestQxForms::isNewAlwaysNotifies()
{
    TestForm form(nullptr);
    form.SetIsNew(false);
    form.SetIsNew(false);
    form.SetIsNew(true);
    QCOMPARE(form.changedIsNew, 3);
    QVERIFY(form.IsNew());
}

// The rows that expect no question still carry Cancel as the answer. If the question came up after
// all, Cancel would keep the window open and the row would fail on closes as well as on asked.
void TestQxForms::closeQuery_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("compileSucceeds");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("compiled");
    QTest::addColumn<bool>("asked");
    QTest::newRow("unmodified") << false << false << int(QMessageBox::Cancel) << true << true << 0 << false;
    QTest::newRow("Yes, compiled") << true << false << int(QMessageBox::Yes) << true << true << 1 << true;
    QTest::newRow("Yes, still modified") << true << false << int(QMessageBox::Yes) << false << false << 1 << true;
    QTest::newRow("No") << true << false << int(QMessageBox::No) << true << true << 0 << true;
    QTest::newRow("Cancel") << true << false << int(QMessageBox::Cancel) << true << false << 0 << true;
    QTest::newRow("read-only definition") << true << true << int(QMessageBox::Cancel) << true << true << 0 << false;
}

void TestQxForms::closeQuery()
{
    QFETCH(bool, modified);
    QFETCH(bool, readOnly);
    QFETCH(int, answer);
    QFETCH(bool, compileSucceeds);
    QFETCH(bool, closes);
    QFETCH(int, compiled);
    QFETCH(bool, asked);
    // Answers the question in place of a user, so close() returns without waiting for input.
    qxui::ScopedResponder respond([answer](const qxui::DialogRequest &) {
        qxui::DialogAnswer a;
        a.button = QMessageBox::StandardButton(answer);
        return a;
    });
    // Drops what earlier rows recorded; otherwise an old question would make asked look true, and
    // first() would return that one.
    qxui::Dialogs::clearRecorded();
    // On the heap and behind a guarded pointer, because a window that closes deletes itself; a
    // local object would then be destroyed twice.
    QPointer<TestForm> form = new TestForm(nullptr);
    form->readOnly = readOnly;
    form->show();
    form->SetModified(modified);
    form->compileSucceeds = compileSucceeds;
    QCOMPARE(form->close(), closes);

    const auto &recorded = qxui::Dialogs::recorded();
    QCOMPARE(!recorded.isEmpty(), asked);
    if (asked) {
        QCOMPARE(recorded.first().text, QStringLiteral("情報が変更されています。コンパイルしますか？"));
        QCOMPARE(recorded.first().buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(recorded.first().icon, QMessageBox::Question);
    }
    if (closes) {
        // A closed window frees itself.
        QTRY_VERIFY(!form);
    } else {
        // The counters live in the window, so they are read here, where the refused close has left
        // it alive. A refused close must not save the window size either, and the test has to
        // delete the window itself.
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->compiled, compiled);
        QCOMPARE(form->sizeSaved, 0);
        delete form;
    }
}

// In smShow the prefix appears even when both schemas are the same. In smText the owner option
// decides: 0 always gives it, 1 only when the schemas differ, 2 never. An empty schema gives an
// empty prefix, not a lone dot. Names that need it are quoted with inner quotes doubled, so "s"
// including its quotes becomes """s""" and a dot.
void TestQxForms::schemaPrefix_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("ownerSchema");
    QTest::addColumn<QString>("prefix");
    // a schema named by blanks is a schema of its own
    QTest::newRow("show, blank") << int(smShow) << 1 << "  " << "public" << "\"  \".";
    QTest::newRow("show, same schema") << int(smShow) << 1 << "Sales " << "Sales" << "\"Sales \".";
    QTest::newRow("show, lower case") << int(smShow) << 2 << "sales" << "sales" << "sales.";
    // a schema whose name has quotes in it is not taken as already quoted
    QTest::newRow("show, looks quoted") << int(smShow) << 1 << "\"s\"" << "x" << "\"\"\"s\"\"\".";
    QTest::newRow("text, always") << int(smText) << 0 << "sales" << "sales" << "sales.";
    QTest::newRow("text, always, blank") << int(smText) << 0 << "" << "" << "";
    QTest::newRow("text, other schema only: same") << int(smText) << 1 << "Sales" << "Sales" << "";
    // two schemas that differ only in a blank are two schemas
    QTest::newRow("text, other schema only: blank apart") << int(smText) << 1 << "Sales " << "Sales" << "\"Sales \".";
    QTest::newRow("text, other schema only: other") << int(smText) << 1 << "sales" << "public" << "sales.";
    QTest::newRow("text, never") << int(smText) << 2 << "sales" << "public" << "";
}

void TestQxForms::schemaPrefix()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(QString, schema);
    QFETCH(QString, ownerSchema);
    QFETCH(QString, prefix);
    // With this option off, upper case in a name has to be kept by quoting, as the "Sales " rows
    // expect.
    qxOption.UseLowerName = false;
    ScriptOption.Owner = owner;
    TestForm form(nullptr);
    form.SourceMode = TSourceMode(mode);
    QCOMPARE(form.GetSchemaPrefix(schema, ownerSchema), prefix);
    // Both options are global, so they are left at 1 and true for the tests that follow.
    ScriptOption.Owner = 1;
    qxOption.UseLowerName = true;
}

// The pages do not wrap round: page down on index 2 of 3 stays at 2. The row without pages expects
// -1, the value the test puts in for a missing tab widget.
void TestQxForms::pageKeys_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("down") << 3 << 0 << int(Qt::Key_PageDown) << 1;
    QTest::newRow("up") << 3 << 2 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("down at the last page") << 3 << 2 << int(Qt::Key_PageDown) << 2;
    QTest::newRow("one page") << 1 << 0 << int(Qt::Key_PageDown) << 0;
    QTest::newRow("no pages") << 0 << 0 << int(Qt::Key_PageDown) << -1;
}

void TestQxForms::pageKeys()
{
    QFETCH(int, pages);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    TestForm form(nullptr, false, pages);
    form.show();
    // The edit can take the keyboard focus only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (form.tabs)
        form.tabs->setCurrentIndex(start);
    form.edit->setFocus();
    int seen = 0;
    // Watches the edit for page keys that get past the window. It returns false for each event, so
    // it counts without swallowing anything and leaves the edit's behaviour as it was.
    struct Counter : QObject {
        int *n;
        explicit Counter(int *n) : n(n) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent *>(e)->key();
                if (k == Qt::Key_PageUp || k == Qt::Key_PageDown)
                    ++*n;
            }
            return false;
        }
    } counter(&seen);
    form.edit->installEventFilter(&counter);
    // Through the window, as the user's keys arrive.
    QTest::keyClick(form.windowHandle(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(form.tabs ? form.tabs->currentIndex() : -1, expected);
    // The keys never reach the window's controls.
    QCOMPARE(seen, 0);
}

// A new window's SQL editor takes the shared settings and shows the main
// window's editor menu, whose commands act on it; its string grid takes the
// access mode.
void TestQxForms::editorsTakeTheMainWindowsSettings()
{
    TfrmMain main;
    prpEditor.TabSpaceCount = 3;
    auto *form = new EditorForm(&main);
    // Changed back after the form is built and before the check: the memo still has 3, so it took
    // the value at creation and does not follow later changes.
    prpEditor.TabSpaceCount = 8;
    QCOMPARE(form->memo->tabWidth(), 3);
    // Compares addresses: the editor uses the one shared macro list, not a copy.
    QCOMPARE(form->memo->MacroList(), &KeyMacroList);
    // Checked first, because two null menus would also compare equal in the next line.
    QVERIFY(main.popEditor);
    QCOMPARE(form->memo->PopupMenu(), main.popEditor);
    QCOMPARE(form->grid->GridMode(), geAccess);

    // Shown only now, since the settings can be checked on a hidden window while the focus below
    // needs an active one.
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    form->memo->setText(QStringLiteral("select 1"));
    form->memo->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->memo);
    QAction *all = main.findChild<QAction *>(QStringLiteral("actEditSelectAll"));
    QVERIFY(all);
    QVERIFY(main.popEditor->actions().contains(all));
    // The order matters: select all marks the whole text, and the delete command below then
    // removes that selection, leaving the memo empty. Both commands belong to the main window and
    // reach this memo while it has the focus.
    all->trigger();
    QCOMPARE(form->memo->selectedText(), QStringLiteral("select 1"));
    QAction *del = main.findChild<QAction *>(QStringLiteral("actEditDelete"));
    QVERIFY(del);
    del->trigger();
    QCOMPARE(form->memo->text(), QString());
}

QX_TEST_MAIN(TestQxForms)
#include "tst_qxforms.moc"
