// The main window's Edit commands on the control that has the focus: what
// each kind of control enables, the clipboard commands, find and replace,
// line jump, formatting, case, comments and the keyboard macro, driven
// through the main window's actions and the real find/replace dialog.
#include "qxtest.h"

#include "shell/edit/qxfinddlg.h"
#include "shell/edit/qxmainedit.h"
#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "data/grid/qxdbgrid.h"
#include "data/grid/qxdbgrid_edit.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A form with one control of each kind the Edit commands tell apart. The controls are children of
// the form, so Qt deletes them with it, and the tests reach them through the public pointers.
class EditForm : public TqxForm
{
public:
    explicit EditForm(QWidget *owner) : TqxForm(owner, true)
    {
        auto *layout = new QVBoxLayout(this);
        memo = new TqxMemo(this);
        edit = new QLineEdit(this);
        combo = new QComboBox(this);
        // lineEdit() returns null on a combo box that is not editable, and lineEditOf() hands its
        // result out unchecked.
        combo->setEditable(true);
        plain = new QPlainTextEdit(this);
        list = new TqxListView(this);
        list->AddColumn(QStringLiteral("名前"));
        list->AddColumn(QStringLiteral("スキーマ"));
        // Needed for Select All to reach both rows; the list view test expects a selection count
        // of 2.
        list->setMultiSelect(true);
        // The captions "emp" and "dept" are what the copy test expects on the clipboard, in this
        // order.
        list->AddItem(QStringLiteral("emp"), {QStringLiteral("public")});
        list->AddItem(QStringLiteral("dept"), {QStringLiteral("public")});
        grid = new TqxDBGridV(this);
        for (QWidget *w : std::initializer_list<QWidget *>{memo, edit, combo, plain, list, grid})
            layout->addWidget(w);
        FormCreated();
    }
    TqxMemo *memo;
    QLineEdit *edit;
    QComboBox *combo;
    QPlainTextEdit *plain;
    TqxListView *list;
    TqxDBGridV *grid;
};

// Carries data between a test and the dialog responder: a test fills in the reply before it
// triggers a command and reads the collected messages afterwards.
struct Answers {
    // Texts of the requests that were not input prompts, in the order they came. Tests compare the
    // whole list, so an unexpected extra message fails them too; a test that checks several steps
    // clears it in between.
    QStringList messages;
    QString input;
    // When false, the responder answers an input prompt with Cancel instead of OK.
    bool inputOk = true;
};

} // namespace

// Each test gets a new main window and form from init(), puts the focus on one control, triggers
// the window's actions and then compares the control's text, the clipboard or the messages the
// responder collected.
class TestMainEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TfrmMain> m_main;
    // Not deleted by the fixture: the form is created with the main window as its owner, and
    // cleanup() only drops the pointer before it destroys that window.
    EditForm *m_form = nullptr;
    Answers m_answers;
    std::unique_ptr<qxui::ScopedResponder> m_responder;

    // Finds an action by its object name among the window's direct children. An unknown name ends
    // the whole run through qFatal, so callers use the result without a null check.
    QAction *act(const char *name) const
    {
        QAction *a = m_main->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!a)
            qFatal("no action %s", name);
        return a;
    }
    // Maps the "kind" column of the data tables to a control. An unknown kind falls through to the
    // grid, so a misspelt row would run against the grid rather than fail here.
    QWidget *control(const QString &kind) const
    {
        if (kind == QLatin1String("editor"))
            return m_form->memo;
        if (kind == QLatin1String("line edit"))
            return m_form->edit;
        if (kind == QLatin1String("combo"))
            return m_form->combo;
        if (kind == QLatin1String("memo"))
            return m_form->plain;
        if (kind == QLatin1String("list view"))
            return m_form->list;
        return m_form->grid;
    }
    // Gives the inner line edit for "combo" and the plain line edit for any other kind; callers
    // deal with the editor and the memo before they come here.
    QLineEdit *lineEditOf(const QString &kind) const
    {
        return kind == QLatin1String("combo") ? m_form->combo->lineEdit() : m_form->edit;
    }
    // Focus changes can arrive late, so the helper polls until the widget really has the focus.
    // The commands act on the focused control, and triggering one earlier could hit the previous
    // control.
    void focus(QWidget *w)
    {
        w->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }

private slots:
    // Runs once, before the first main window exists; cleanupTestCase() is the counterpart of
    // qxsubInitialize().
    void initTestCase()
    {
        qxsubInitialize();
        RegisterGridEditTarget();
    }
    void cleanupTestCase() { qxsubFinalize(); }
    // Qt Test calls this before each test function and again before each data row, so rows cannot
    // pass text, messages or a recorded macro on to one another.
    void init()
    {
        m_answers = Answers();
        // Answers dialogs in place of a user, so a command that asks or reports something returns
        // at once. The lambda reads m_answers when the request comes, which lets a test set the
        // input after init() has run.
        m_responder = std::make_unique<qxui::ScopedResponder>([this](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (r.kind == qxui::DialogKind::Input) {
                a.value = m_answers.input;
                a.button = m_answers.inputOk ? QMessageBox::Ok : QMessageBox::Cancel;
                return a;
            }
            m_answers.messages << r.text;
            a.button = QMessageBox::Ok;
            return a;
        });
        // The macro list lives outside the main window and would survive from one test to the
        // next. A macro left over would enable actEditMacroExec, which the enabling table expects
        // to be disabled in every row.
        KeyMacroList.Clear();
        KeyMacroList.FStatus = msNone;
        m_main = std::make_unique<TfrmMain>();
        m_form = new EditForm(m_main.get());
        m_main->show();
        // A window that is not active has no focus widget, so focus() would time out without this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Gives Paste something to work with: the enabling table expects the command to be enabled
        // wherever the control can be changed.
        QApplication::clipboard()->setText(QStringLiteral("clip"));
    }
    // The main window goes before the responder, so a dialog requested while it closes is still
    // answered. The form pointer is cleared first because the form goes with the window.
    void cleanup()
    {
        m_form = nullptr;
        m_main.reset();
        m_responder.reset();
    }

    void enablingFollowsTheFocusedControl_data();
    void enablingFollowsTheFocusedControl();
    void clipboardCommandsOnEachKind_data();
    void clipboardCommandsOnEachKind();
    void listViewCopiesAndSelectsItsItems();
    void replaceAllEndsWhenTheReplacementHoldsTheText();
    void replaceIgnoresAsciiCaseOfTheSelection();
    void replaceAllOverManyOccurrences_data();
    void replaceAllOverManyOccurrences();
    void findNextReportsAMissingText();
    void jump_data();
    void jump();
    void formatWidensTheSelectionToWholeLines();
    void formatBreaksLinesAsTheEditorDoes();
    void formatRefusesLongLines();
    void caseConversionUsesTheFullMapping_data();
    void caseConversionUsesTheFullMapping();
    void caseConversionChangesOnlyCode_data();
    void caseConversionChangesOnlyCode();
    void caseConversionOverLines();
    void commentAndIndentWorkOnWholeLines();
    void macroRecordsAndReplays();
    void boxModeSelectsRectangles();
    void entriesFollowTheirRegistration();
};

// What each command allows per kind of active control.
void TestMainEdit::enablingFollowsTheFocusedControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("box");
    // Holds the complete list of disabled actions: the test expects each other action in its list
    // to be enabled, so a row fails on a command that is wrongly on as well as on one that is
    // wrongly off.
    QTest::addColumn<QStringList>("disabled");

    // The commands that are off for the five kinds other than the SQL editor. Case, indent and
    // open are not listed, so the table expects them to stay enabled there.
    const QStringList editorOnly = {"actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev",
                                    "actEditReplace", "actEditJump", "actEditFormat", "actEditComment",
                                    "actEditMacroSave", "actEditMacroExec"};
    // Without a selection, case, indent and open are off, while format and comment stay on.
    // Replaying a macro is off in all rows because init() empties the macro list.
    QTest::newRow("editor without selection")
        << "editor" << "select 1" << false << false << false
        << QStringList{"actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR", "actEditOpen",
                       "actEditMacroExec"};
    QTest::newRow("editor with selection") << "editor" << "select 1" << true << false << false
                                           << QStringList{"actEditMacroExec"};
    // The text is selected but holds nothing except blanks and a line break. That turns off
    // formatting alone; the case and indent commands still count the selection.
    QTest::newRow("blank editor") << "editor" << "  \r\n\t " << true << false << false
                                  << QStringList{"actEditFormat", "actEditMacroExec"};
    // Compared with the first row, box mode also takes away format and comment.
    QTest::newRow("editor in box mode without selection")
        << "editor" << "select 1" << false << false << true
        << QStringList{"actEditFormat", "actEditComment", "actEditUpperCase", "actEditLowerCase", "actEditIndentF",
                       "actEditIndentR", "actEditOpen", "actEditMacroExec"};
    // Of the 23 actions, 8 stay on for a read-only editor: copy, rename, select all, select mode,
    // the three find commands and line jump.
    QTest::newRow("read-only editor with selection")
        << "editor" << "select 1" << true << true << false
        << QStringList{"actEditUndo", "actEditRedo", "actEditCut", "actEditPaste", "actEditDelete",
                       "actEditReplace", "actEditFormat", "actEditComment", "actEditUpperCase",
                       "actEditLowerCase", "actEditIndentF", "actEditIndentR", "actEditOpen", "actEditMacroSave",
                       "actEditMacroExec"};
    // The select flag makes the test select text in the editor, which does not have the focus in
    // these rows. They therefore also check that the editor's selection does not decide what the
    // focused control allows.
    for (const char *kind : {"line edit", "combo", "memo", "list view", "grid"})
        QTest::newRow(kind) << kind << "abc" << true << false << false << editorOnly;
}

void TestMainEdit::enablingFollowsTheFocusedControl()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, select);
    QFETCH(bool, readOnly);
    QFETCH(bool, box);
    QFETCH(QStringList, disabled);

    // Start from another kind so the focus change has to update the actions.
    focus(kind == QLatin1String("line edit") ? static_cast<QWidget *>(m_form->memo) : m_form->edit);
    QWidget *w = control(kind);
    m_form->memo->setText(text);
    m_form->memo->setReadOnly(readOnly);
    // Set before the editor gets the focus, so the focus change has to bring the check mark of
    // actEditSelectMode in line with the mode.
    TMainEdit::SetBoxMode(m_form->memo, box);
    m_form->edit->setText(text);
    focus(w);
    // Selecting after the focus: the editor's selection updates the actions.
    if (select)
        m_form->memo->selectAll(true);

    // The actions under test. One that is missing here is not checked at all, even if a row names
    // it as disabled.
    const QStringList all = {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste",
                             "actEditDelete", "actEditRename", "actEditSelectAll", "actEditSelectMode",
                             "actEditFind", "actEditFindNext", "actEditFindPrev", "actEditReplace", "actEditJump",
                             "actEditFormat", "actEditComment", "actEditUpperCase", "actEditLowerCase",
                             "actEditIndentF", "actEditIndentR", "actEditMacroSave", "actEditMacroExec",
                             "actEditOpen"};
    for (const QString &name : all) {
        const bool expected = !disabled.contains(name);
        QVERIFY2(act(name.toLatin1().constData())->isEnabled() == expected,
                 qPrintable(name + (expected ? " should be enabled" : " should be disabled")));
    }
    QCOMPARE(act("actEditSelectMode")->isChecked(), box);
    // Pasting needs text on the clipboard.
    if (!readOnly) {
        QApplication::clipboard()->clear();
        // Polls because the news of a clipboard change may arrive through the event loop. A
        // read-only editor is left out, as Paste is already off there.
        QTRY_VERIFY(!act("actEditPaste")->isEnabled());
    }
}

// Cut, redo, undo and paste through the main window's actions. A classic
// edit box has no redo: the command undoes there.
void TestMainEdit::clipboardCommandsOnEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("afterRedo");
    QTest::addColumn<QString>("afterUndo");
    // The cut leaves " beta" and there is nothing to redo, so the text stays until undo restores
    // "alpha beta". In the rows below, the redo command already restores it and the following undo
    // has nothing more to change.
    QTest::newRow("editor") << "editor" << " beta" << "alpha beta";
    QTest::newRow("line edit") << "line edit" << "alpha beta" << "alpha beta";
    QTest::newRow("combo") << "combo" << "alpha beta" << "alpha beta";
    QTest::newRow("memo") << "memo" << "alpha beta" << "alpha beta";
}

void TestMainEdit::clipboardCommandsOnEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, afterRedo);
    QFETCH(QString, afterUndo);
    QWidget *w = control(kind);
    // Reads the text of the control under test, so the steps below are the same for all kinds.
    const auto textOf = [&]() -> QString {
        if (kind == QLatin1String("editor"))
            return m_form->memo->text();
        if (kind == QLatin1String("memo"))
            return m_form->plain->toPlainText();
        return lineEditOf(kind)->text();
    };
    if (kind == QLatin1String("editor")) {
        m_form->memo->setText(QStringLiteral("alpha beta"));
        m_form->memo->setSelection(0, 0, 0, 5);
    } else if (kind == QLatin1String("memo")) {
        m_form->plain->setPlainText(QStringLiteral("alpha beta"));
        QTextCursor c = m_form->plain->textCursor();
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        // textCursor() returns a copy; the selection from 0 to 5 takes effect only when the cursor
        // is set back.
        m_form->plain->setTextCursor(c);
    } else {
        QLineEdit *e = lineEditOf(kind);
        e->setText(QStringLiteral("alpha beta"));
        e->setSelection(0, 5);
    }
    // The focus comes after the selection, so the cut below works only if taking the focus leaves
    // "alpha" selected.
    focus(w);

    act("actEditCut")->trigger();
    QCOMPARE(textOf(), QStringLiteral(" beta"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha"));
    act("actEditRedo")->trigger();
    QCOMPARE(textOf(), afterRedo);
    act("actEditUndo")->trigger();
    QCOMPARE(textOf(), afterUndo);
    act("actEditSelectAll")->trigger();
    act("actEditCopy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), afterUndo);
    // Replaces what the copy has just stored, so that "gamma" in the control can only have come
    // from the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("gamma"));
    act("actEditSelectAll")->trigger();
    act("actEditPaste")->trigger();
    QCOMPARE(textOf(), QStringLiteral("gamma"));
    act("actEditSelectAll")->trigger();
    act("actEditDelete")->trigger();
    QCOMPARE(textOf(), QString());
}

void TestMainEdit::listViewCopiesAndSelectsItsItems()
{
    focus(m_form->list);
    act("actEditSelectAll")->trigger();
    QCOMPARE(m_form->list->SelCount(), 2);
    act("actEditCopy")->trigger();
    // Only the first column is copied: one caption per row, joined by CR LF, with no break at the
    // end and without the schema "public".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("emp\r\ndept"));
    // Cut and paste change nothing in a list.
    act("actEditCut")->trigger();
    QCOMPARE(m_form->list->ItemCount(), 2);
}

// The replacement contains the searched text: the run still ends, each
// original occurrence replaced once; the count is reported.
void TestMainEdit::replaceAllEndsWhenTheReplacementHoldsTheText()
{
    m_form->memo->setText(QStringLiteral("a b a\r\nba"));
    focus(m_form->memo);
    act("actEditReplace")->trigger();
    TqxFindDialog *dlg = m_main->Edit->ReplaceDialog();
    // The trigger returns while the dialog is still open, so the test can fill in its fields and
    // click its buttons directly.
    QVERIFY(dlg->isVisible());
    dlg->txtFind->setText(QStringLiteral("a"));
    dlg->txtReplace->setText(QStringLiteral("aa"));
    dlg->btnReplaceAll->click();
    // The three occurrences are two in "a b a" and one in "ba". Each becomes "aa", and the "a"
    // characters this adds are not replaced again.
    QCOMPARE(m_form->memo->text(), QStringLiteral("aa b aa\r\nbaa"));
    QCOMPARE(m_answers.messages, QStringList{QStringLiteral("3個の置換を行いました。")});

    // Nothing found: 0 replacements, text unchanged.
    m_answers.messages.clear();
    dlg->txtFind->setText(QStringLiteral("zz"));
    dlg->btnReplaceAll->click();
    QCOMPARE(m_answers.messages, QStringList{QStringLiteral("0個の置換を行いました。")});
    QCOMPARE(m_form->memo->text(), QStringLiteral("aa b aa\r\nbaa"));
    // One undo takes the whole run back.
    act("actEditUndo")->trigger();
    // The run that found nothing came after the successful one, so a single undo is enough only if
    // that run left no undo step of its own.
    QCOMPARE(m_form->memo->text(), QStringLiteral("a b a\r\nba"));
}

void TestMainEdit::replaceIgnoresAsciiCaseOfTheSelection()
{
    m_form->memo->setText(QStringLiteral("SELECT x; select y;"));
    m_form->memo->setSelection(0, 0, 0, 6);
    focus(m_form->memo);
    act("actEditReplace")->trigger();
    TqxFindDialog *dlg = m_main->Edit->ReplaceDialog();
    // Opening the dialog copies the editor's selection into the search field with its case
    // unchanged.
    QCOMPARE(dlg->FindText(), QStringLiteral("SELECT"));
    dlg->txtFind->setText(QStringLiteral("select"));
    dlg->txtReplace->setText(QStringLiteral("VALUES"));
    // Replace first looks at the current selection. "SELECT" matches "select" when case is
    // ignored, so it is replaced at once, and then the search moves on to the next occurrence.
    dlg->btnReplace->click();
    // Replaced, and the next occurrence is selected.
    QCOMPARE(m_form->memo->text(), QStringLiteral("VALUES x; select y;"));
    QCOMPARE(m_form->memo->selectedText(), QStringLiteral("select"));
    dlg->btnReplace->click();
    QCOMPARE(m_form->memo->text(), QStringLiteral("VALUES x; VALUES y;"));
    // The second click replaces the last occurrence and then finds no other, which gives the
    // message. This wording has no blanks around the searched text, unlike the one from the find
    // command.
    QCOMPARE(m_answers.messages, QStringList{QStringLiteral("検索文字列selectは見つかりませんでした。")});

    // With match case the selection must equal the text exactly.
    m_answers.messages.clear();
    m_form->memo->setText(QStringLiteral("Select"));
    m_form->memo->selectAll(true);
    dlg->chkMatchCase->setChecked(true);
    // The search field still holds "select" while the selection is "Select", so with match case on
    // nothing may be replaced.
    dlg->btnReplace->click();
    QCOMPARE(m_form->memo->text(), QStringLiteral("Select"));
}

// A large Replace All typed into the real dialog: every occurrence (in
// any letter case unless match case is ticked, text a replacement brings in
// not searched again), one message, and one undo takes it all back.
void TestMainEdit::replaceAllOverManyOccurrences_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::newRow("match case") << true;
    QTest::newRow("any case") << false;
}

void TestMainEdit::replaceAllOverManyOccurrences()
{
    QFETCH(bool, matchCase);
    // two occurrences a line; on every other line one is "Tab", found only
    // without match case
    QString text;
    // Even lines contain "tab" twice, odd lines contain "Tab" once and "tab" once. The number in
    // the column name makes each line unique, so a replacement on the wrong line shows up in the
    // comparison.
    for (int i = 0; i < 50000; ++i)
        text += i % 2 ? QStringLiteral("SELECT Tab.c%1 FROM tab;\n").arg(i)
                      : QStringLiteral("select tab.c%1 FROM tab;\n").arg(i);
    // the expected text, written out line by line rather than by a replace
    QString expected;
    for (int i = 0; i < 50000; ++i) {
        // On even lines both occurrences change in either mode; on odd lines the first one, "Tab",
        // changes only when case is ignored.
        if (i % 2 == 0)
            expected += QStringLiteral("select tab_x.c%1 FROM tab_x;\n").arg(i);
        else if (matchCase)
            expected += QStringLiteral("SELECT Tab.c%1 FROM tab_x;\n").arg(i);
        else
            expected += QStringLiteral("SELECT tab_x.c%1 FROM tab_x;\n").arg(i);
    }
    // With match case, 25000 even lines give 2 hits each and 25000 odd lines give 1, so 50000 +
    // 25000 = 75000. Ignoring case, all 50000 lines give 2, so 100000.
    const int expectedCount = matchCase ? 75000 : 100000;
    m_form->memo->setText(text);
    focus(m_form->memo);
    act("actEditReplace")->trigger();
    TqxFindDialog *dlg = m_main->Edit->ReplaceDialog();
    QVERIFY(dlg->isVisible());
    // keyClicks inserts at the cursor, so text already in the field would become part of the
    // search text.
    dlg->txtFind->clear();
    QTest::keyClicks(dlg->txtFind, QStringLiteral("tab"));
    dlg->txtReplace->clear();
    QTest::keyClicks(dlg->txtReplace, QStringLiteral("tab_x"));
    // The click changes the state only if it differs from the one wanted. It aims 4 pixels from
    // the left edge, at the box itself, because the middle of a wide check box can lie outside the
    // part that reacts to clicks.
    if (dlg->chkMatchCase->isChecked() != matchCase)
        QTest::mouseClick(dlg->chkMatchCase, Qt::LeftButton, {}, QPoint(4, dlg->chkMatchCase->height() / 2));
    QCOMPARE(dlg->chkMatchCase->isChecked(), matchCase);
    QTest::mouseClick(dlg->btnReplaceAll, Qt::LeftButton);
    QCOMPARE(m_answers.messages, QStringList{QString::number(expectedCount) + QStringLiteral("個の置換を行いました。")});
    QCOMPARE(m_form->memo->text(), expected);
    act("actEditUndo")->trigger();
    QCOMPARE(m_form->memo->text(), text);
}

void TestMainEdit::findNextReportsAMissingText()
{
    m_form->memo->setText(QStringLiteral("abc abc"));
    focus(m_form->memo);
    act("actEditFind")->trigger();
    TqxFindDialog *dlg = m_main->Edit->FindDialog();
    QVERIFY(dlg->isVisible());
    dlg->txtFind->setText(QStringLiteral("abc"));
    dlg->btnFindNext->click();
    // This is the hit at index 0, as the next step shows by moving on to index 4.
    QCOMPARE(m_form->memo->selectedText(), QStringLiteral("abc"));
    int l0, i0, l1, i1;
    // F3 from the menu uses the find dialog's text and goes on from the hit.
    act("actEditFindNext")->trigger();
    m_form->memo->getSelection(&l0, &i0, &l1, &i1);
    // "abc abc" has hits at 0 and 4. The text is a single line, so the start index alone tells
    // which one is selected.
    QCOMPARE(i0, 4);
    act("actEditFindNext")->trigger();
    // The search does not wrap round to the hit at 0; it reports that nothing was found.
    QCOMPARE(m_answers.messages, QStringList{QStringLiteral("検索文字列 abc は見つかりませんでした。")});
    act("actEditFindPrev")->trigger();
    m_form->memo->getSelection(&l0, &i0, &l1, &i1);
    // The failed search left the hit at 4 selected, so searching backwards from there reaches the
    // one at 0.
    QCOMPARE(i0, 0);
}

void TestMainEdit::jump_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("message");
    // The input counts lines from 1 and the caret line from 0, so "3" is expected to give 2.
    QTest::newRow("third line") << "3" << 2 << QString();
    QTest::newRow("blanks around") << " 4 " << 3 << QString();
    // Zero and negative numbers go to the first line without a message, while a number past the
    // end is refused.
    QTest::newRow("zero goes to the top") << "0" << 0 << QString();
    QTest::newRow("negative") << "-2" << 0 << QString();
    QTest::newRow("beyond the last line") << "6" << 1 << "指定行 6 は見つかりませんでした。";
    QTest::newRow("not a number") << "abc" << 1 << "指定行 abc は見つかりませんでした。";
}

void TestMainEdit::jump()
{
    QFETCH(QString, input);
    QFETCH(int, caretLine);
    QFETCH(QString, message);
    m_form->memo->setText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"));
    m_form->memo->setCursorPosition(1, 0);
    focus(m_form->memo);
    // Set before the trigger because the input prompt is answered while the trigger is still
    // running.
    m_answers.input = input;
    act("actEditJump")->trigger();
    QCOMPARE(m_form->memo->CaretLine(), caretLine);
    // An empty message column means that no message at all may appear, not one with an empty text.
    QCOMPARE(m_answers.messages, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestMainEdit::formatWidensTheSelectionToWholeLines()
{
    const QString first = QStringLiteral("select a from t;");
    const QString second = QStringLiteral("select b, c from u where x = 1;");
    m_form->memo->setText(first + QStringLiteral("\r\n") + second);
    // From the middle of the second line to its end.
    m_form->memo->setSelection(1, 7, 1, int(second.size()));
    focus(m_form->memo);
    act("actEditFormat")->trigger();
    const QString text = m_form->memo->text();
    QVERIFY2(text.startsWith(first + QStringLiteral("\r\n")), qPrintable(text));
    // The 2 skips the CR LF between the lines, leaving what became of the second line.
    const QString formatted = text.mid(first.size() + 2);
    // The whole second line was formatted: it still starts with its SELECT,
    // now laid out over several lines.
    QVERIFY2(formatted.startsWith(QStringLiteral("SELECT")), qPrintable(formatted));
    QVERIFY2(formatted.contains(QStringLiteral("FROM")) && formatted.count(QLatin1Char('\n')) >= 2,
             qPrintable(formatted));

    // Without a selection the whole text is formatted.
    m_form->memo->setText(QStringLiteral("select a from t"));
    focus(m_form->memo);
    act("actEditFormat")->trigger();
    QVERIFY2(m_form->memo->text().startsWith(QStringLiteral("SELECT")), qPrintable(m_form->memo->text()));
}

// The layout's line breaks are the editor's own (LF), so a formatted text
// reaches the server with the line break a typed one has; a break inside a
// literal stays as the user had it.
void TestMainEdit::formatBreaksLinesAsTheEditorDoes()
{
    m_form->memo->setText(QStringLiteral("select 'x\r\ny', b from t"));
    focus(m_form->memo);
    act("actEditFormat")->trigger();
    // The result holds both kinds of break: CR LF inside the literal, which is the user's data,
    // and a plain LF where the formatter starts a new line.
    QCOMPARE(m_form->memo->text(), QStringLiteral("SELECT 'x\r\ny'\n      ,b\n  FROM t"));
}

void TestMainEdit::formatRefusesLongLines()
{
    // Seven characters of "select " and 1000 of "x" make one line of 1007, which is over the limit
    // of 1000 named in the message.
    const QString text = QStringLiteral("select ") + QString(1000, QLatin1Char('x'));
    m_form->memo->setText(text);
    focus(m_form->memo);
    act("actEditFormat")->trigger();
    QCOMPARE(m_answers.messages,
             QStringList{QStringLiteral("1行の文字数が1000文字を超えているため、整形できません。")});
    QCOMPARE(m_form->memo->text(), text);
}

void TestMainEdit::caseConversionUsesTheFullMapping_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("editor") << "editor";
    QTest::newRow("line edit") << "line edit";
    QTest::newRow("combo") << "combo";
}

void TestMainEdit::caseConversionUsesTheFullMapping()
{
    QFETCH(QString, kind);
    QWidget *w = control(kind);
    // "ß" has no single upper-case letter in this mapping and becomes "SS", so the text grows by
    // one character; converting character by character could not do that. The full-width letters
    // stay full-width.
    const QString text = QStringLiteral("straße ｄｂ");
    if (kind == QLatin1String("editor")) {
        m_form->memo->setText(text);
        m_form->memo->selectAll(true);
    } else {
        lineEditOf(kind)->setText(text);
        lineEditOf(kind)->selectAll();
    }
    focus(w);
    act("actEditUpperCase")->trigger();
    const QString upper =
        kind == QLatin1String("editor") ? m_form->memo->text() : lineEditOf(kind)->text();
    QCOMPARE(upper, QStringLiteral("STRASSE ＤＢ"));
}

// In the SQL editor the case commands change code only: a literal, a
// comment, a quoted name (whose case is the name) and the literals and
// comments of a routine's body stay as typed, also where the selection
// begins inside one of them.
void TestMainEdit::caseConversionChangesOnlyCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");   // the selection, in characters of the one line
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("expected");
    // The doubled quotes in "a""b" stand for one quote inside the name and do not end it, so the
    // name keeps its case as a whole.
    QTest::newRow("literal, quoted name, comments") << "select 'abc', \"MixedName\", x as \"a\"\"b\" /* c d */ from t -- note"
                                                    << 0 << true
                                                    << "SELECT 'abc', \"MixedName\", X AS \"a\"\"b\" /* c d */ FROM T -- note";
    // Index 11 is the "c" of 'ab cd'. Seen from there alone, the closing quote would look like the
    // start of a literal and "from t" would be left out, so the conversion has to know what
    // precedes the selection.
    QTest::newRow("begun inside a literal") << "select 'ab cd' from t" << 11 << true << "select 'ab cd' FROM T";
    // Index 12 is the "K" of "Keep", past the opening of the comment. "Keep Me" stays, and the
    // code after the comment becomes lower case.
    QTest::newRow("begun inside a comment") << "SELECT 1 /* Keep Me */ FROM T" << 12 << false << "SELECT 1 /* Keep Me */ from t";
    // In an e'...' string the backslash escapes the quote, so the literal runs on to the quote
    // after "S". The prefix letter keeps its case too.
    QTest::newRow("escape string") << "select e'It\\'S' from t" << 0 << true << "SELECT e'It\\'S' FROM T";
    // The body between the $B$ marks counts as code, so its SELECT is converted, while the marks,
    // the literal 'X' and the comment stay as typed.
    QTest::newRow("routine body") << "CREATE FUNCTION F() RETURNS INT LANGUAGE SQL AS $B$SELECT 'X' -- Y\n$B$"
                                  << 0 << false << "create function f() returns int language sql as $B$select 'X' -- Y\n$B$";
}

void TestMainEdit::caseConversionChangesOnlyCode()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(bool, upper);
    QFETCH(QString, expected);
    m_form->memo->setText(text);
    const int last = m_form->memo->lines() - 1;
    m_form->memo->setSelection(0, from, last, m_form->memo->text(last).size());
    focus(m_form->memo);
    act(upper ? "actEditUpperCase" : "actEditLowerCase")->trigger();
    QCOMPARE(m_form->memo->text(), expected);
}

// A selection over several lines is converted and stays selected; a
// read-only editor keeps its text.
void TestMainEdit::caseConversionOverLines()
{
    TqxMemo *m = m_form->memo;
    m->setText(QStringLiteral("abc def\r\nghi ｊｋｌ\r\nmno pqr"));
    // From line 0 column 4 to line 2 column 2 (exclusive end).
    m->MultiLineSelect(4, m->CharPos(2, 2));
    focus(m);
    act("actEditUpperCase")->trigger();
    QCOMPARE(m->text(), QStringLiteral("abc DEF\r\nGHI ＪＫＬ\r\nMNo pqr"));
    // The range is still selected after the conversion, which is why the lower-case command below
    // can undo it without a new selection.
    QCOMPARE(m->selectedText(), QStringLiteral("DEF\r\nGHI ＪＫＬ\r\nMN"));
    act("actEditLowerCase")->trigger();
    QCOMPARE(m->text(), QStringLiteral("abc def\r\nghi ｊｋｌ\r\nmno pqr"));

    m->setReadOnly(true);
    // The selection is still there, so it is the read-only state alone that keeps the text
    // unchanged.
    act("actEditUpperCase")->trigger();
    m->setReadOnly(false);
    QCOMPARE(m->text(), QStringLiteral("abc def\r\nghi ｊｋｌ\r\nmno pqr"));
}

void TestMainEdit::commentAndIndentWorkOnWholeLines()
{
    m_form->memo->setText(QStringLiteral("select 1\r\nfrom t\r\nwhere x"));
    // From inside line 0 to the start of line 2: lines 0 and 1.
    m_form->memo->setSelection(0, 3, 2, 0);
    focus(m_form->memo);
    act("actEditComment")->trigger();
    QCOMPARE(m_form->memo->text(), QStringLiteral("--select 1\r\n--from t\r\nwhere x"));
    act("actEditComment")->trigger();
    QCOMPARE(m_form->memo->text(), QStringLiteral("select 1\r\nfrom t\r\nwhere x"));
    // Fixes the indentation at four spaces, so the expected text does not depend on the editor's
    // settings.
    m_form->memo->setIndentationsUseTabs(false);
    m_form->memo->setIndentationWidth(4);
    act("actEditIndentF")->trigger();
    QCOMPARE(m_form->memo->text(), QStringLiteral("    select 1\r\n    from t\r\nwhere x"));
    act("actEditIndentR")->trigger();
    QCOMPARE(m_form->memo->text(), QStringLiteral("select 1\r\nfrom t\r\nwhere x"));
}

void TestMainEdit::macroRecordsAndReplays()
{
    m_form->memo->setText(QString());
    focus(m_form->memo);
    QAction *rec = act("actEditMacroSave");
    QAction *run = act("actEditMacroExec");
    QCOMPARE(rec->text(), QStringLiteral("マクロ記録開始"));
    QVERIFY(!run->isEnabled());
    // One action both starts and ends the recording; its caption tells which of the two it will do
    // next.
    rec->trigger();
    QCOMPARE(rec->text(), QStringLiteral("マクロ記録終了"));
    QTest::keyClicks(m_form->memo, QStringLiteral("ab"));
    QTest::keyClick(m_form->memo, Qt::Key_Return);
    rec->trigger();
    QCOMPARE(rec->text(), QStringLiteral("マクロ記録開始"));
    QVERIFY(run->isEnabled());
    run->trigger();
    // The first "ab" and line break were typed during the recording, the second pair comes from
    // the replay. The break is a plain LF, the editor's own.
    QCOMPARE(m_form->memo->text(), QStringLiteral("ab\nab\n"));
    // Ctrl+M on the Edit menu runs it too.
    QAction *item = m_main->findChild<QAction *>(QStringLiteral("mnuEditMacroExec"));
    // Checks the key assignment and then triggers the menu item itself instead of sending the key.
    QVERIFY(item && item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_M));
    item->trigger();
    QCOMPARE(m_form->memo->text(), QStringLiteral("ab\nab\nab\n"));
}

// In box mode a plain drag and Shift with the cursor keys select a
// rectangle; back in line mode they select lines again.
void TestMainEdit::boxModeSelectsRectangles()
{
    TqxMemo *memo = m_form->memo;
    memo->setText(QStringLiteral("abcdef\r\nghijkl\r\nmnopqr"));
    focus(memo);
    QAction *mode = act("actEditSelectMode");
    mode->trigger();
    QVERIFY(mode->isChecked());
    // Turns a line and index into a point in the editor's viewport. Scintilla takes the position
    // as the second argument of these messages, hence the 0 before it; the 2 pixels move the point
    // off the upper edge and into the line.
    const auto point = [memo](int line, int index) {
        const long pos = memo->positionFromLineIndex(line, index);
        return QPoint(int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)),
                      int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
    };
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, point(0, 1));
    QTest::mouseMove(memo->viewport(), point(2, 3));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, point(2, 3));
    QVERIFY(memo->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
    // Drops the rectangle left by the mouse, so the next check depends on the cursor keys alone.
    memo->setCursorPosition(0, 0);
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(memo->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));

    mode->trigger();
    QVERIFY(!mode->isChecked());
    memo->setCursorPosition(0, 0);
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(!memo->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
    // One step down from column 0 takes in the whole first line with its break, which a rectangle
    // of zero width would not.
    QVERIFY2(memo->selectedText().startsWith(QStringLiteral("abcdef\r\n")), qPrintable(memo->selectedText()));
}

// An entry opening another library's window is disabled until that window
// is registered; the SQL reference also works without a session and gets
// the editor's selected text.
void TestMainEdit::entriesFollowTheirRegistration()
{
    // the shell registers its own SQL reference window: start without it
    RegisterMainEntry(QStringLiteral("actViewTemplate"), nullptr);
    // Called directly to work out again which entries are enabled; the test does this after each
    // change to the registration.
    m_main->cmbDBNameChange();
    QVERIFY(!m_main->actViewTemplate->isEnabled());
    QString got;
    // The handler holds a reference to the local "got", so it has to be removed before the test
    // returns; this is done at the end.
    RegisterMainEntry(QStringLiteral("actViewTemplate"), [&](const TMainEntryArgs &a) { got = a.Text; });
    m_main->cmbDBNameChange();
    QVERIFY(m_main->actViewTemplate->isEnabled());
    // Entries that need a session stay off without one.
    RegisterMainEntry(QStringLiteral("actAdminUser"), [](const TMainEntryArgs &) {});
    m_main->cmbDBNameChange();
    QVERIFY(!m_main->actAdminUser->isEnabled());

    m_form->memo->setText(QStringLiteral("select now()"));
    // Characters 7 up to but not including 10 of "select now()" are "now", the text the handler
    // must receive.
    m_form->memo->setSelection(0, 7, 0, 10);
    focus(m_form->memo);
    m_main->actViewTemplate->trigger();
    QCOMPARE(got, QStringLiteral("now"));
    // The registration does not belong to the main window, so cleanup() would not remove these
    // handlers.
    RegisterMainEntry(QStringLiteral("actViewTemplate"), nullptr);
    RegisterMainEntry(QStringLiteral("actAdminUser"), nullptr);
}

QX_TEST_MAIN(TestMainEdit)
#include "tst_mainedit.moc"
