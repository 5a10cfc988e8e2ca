#pragma once
// The main window's editing commands: the Edit menu and the editor pop-up
// menu popEditor (which every SQL editor shows), the find, replace and
// line-jump dialogs, SQL formatting, case conversion, indenting, comment
// marks, the keyboard macro and "定義情報"; and the View, Admin, Tool and
// Help entries that open windows of other libraries (qxmainentry.h).
//
// The commands act on the active control: the control that last had the
// keyboard focus inside the main window (the find and replace dialogs, and
// the menu bar worked by the keyboard, take the focus without changing it).
// What each command may do there is asked of the control's edit target
// (qxedittarget.h); the actions' enabled states follow the active control,
// its selection, the clipboard and the keyboard macro.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class TEditTarget;
class QMainWindow;
class TqxFindDialog;
class TqxMemo;

class TMainEdit : public QObject
{
    Q_OBJECT
public:
    explicit TMainEdit(QMainWindow *main);
    ~TMainEdit() override;

    QMenu *mnuEdit = nullptr;
    QMenu *mnuAdmin = nullptr;
    QMenu *mnuHelp = nullptr;
    QMenu *mnuHomePage = nullptr;
    QMenu *popEditor = nullptr;

    QAction *actEditUndo = nullptr, *actEditRedo = nullptr, *actEditCut = nullptr,
            *actEditCopy = nullptr, *actEditPaste = nullptr, *actEditDelete = nullptr,
            *actEditRename = nullptr, *actEditSelectAll = nullptr, *actEditSelectMode = nullptr,
            *actEditFind = nullptr, *actEditFindNext = nullptr, *actEditFindPrev = nullptr,
            *actEditReplace = nullptr, *actEditJump = nullptr, *actEditFormat = nullptr,
            *actEditComment = nullptr, *actEditUpperCase = nullptr, *actEditLowerCase = nullptr,
            *actEditIndentF = nullptr, *actEditIndentR = nullptr, *actEditMacroSave = nullptr,
            *actEditMacroExec = nullptr, *actEditOpen = nullptr;
    QAction *actHelp = nullptr, *actHelpSupport = nullptr;

    // Created on first use; they keep their texts and options afterwards.
    TqxFindDialog *FindDialog();
    TqxFindDialog *ReplaceDialog();

    // Re-evaluates every Edit action's enabled state (and the caption of the
    // macro command) for the active control.
    void UpdateActions();
    // The entries opening other libraries' windows: enabled while their
    // window is registered and, except the SQL reference, the report set-up
    // and Help, a session is current.
    void UpdateEntries();

    // The commands (also reached through the actions).
    void actEditSelectAllExecute();
    void actEditSelectModeExecute();
    void actEditRenameExecute();
    void actEditFindExecute();
    // `from`: the dialog that raised the find (none: the menu or the key).
    void actEditFindNextExecute(TqxFindDialog *from = nullptr);
    void actEditFindPrevExecute();
    void actEditReplaceExecute();
    void dlgReplaceReplace(bool all);
    void actEditJumpExecute();
    void actEditFormatExecute();
    void actEditCaseExecute(bool upper);
    void actEditIndentExecute(bool unindent);
    void actEditCommentExecute();
    void actEditMacroSaveExecute();
    void actEditMacroExecExecute();
    void actEditOpenExecute();

    // Editor helpers, usable on any SQL editor.
    // Searches from the selection's end (forward) or start (backward) to the
    // end or the start of the text, without wrapping; selects the hit.
    static bool SearchText(TqxMemo *editor, const QString &text, bool forward, bool matchCase);
    // Replaces every occurrence from the start of the text in one pass (text
    // that a replacement inserts is not searched again); the count.
    static int ReplaceAll(TqxMemo *editor, const QString &text, const QString &replacement,
                          bool matchCase);
    static bool IsBoxMode(TqxMemo *editor);
    static void SetBoxMode(TqxMemo *editor, bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createEntries();
    void focusChanged(QWidget *old, QWidget *now);
    void runEntry(QAction *action);
    std::unique_ptr<TEditTarget> target() const;
    TqxMemo *activeEditor() const;

    QMainWindow *FMain;
    QPointer<QWidget> FActive;
    QPointer<TqxMemo> FWatchedEditor;
    QPointer<TqxFindDialog> FFind;
    QPointer<TqxFindDialog> FReplace;
    QAction *FMacroExecItem = nullptr; // the Edit menu's item with Ctrl+M
    QAction *FOpenItem = nullptr;      // the pop-up's item with Ctrl+O
    bool FClipboardText = false;
    bool FInBoxDrag = false;
};
