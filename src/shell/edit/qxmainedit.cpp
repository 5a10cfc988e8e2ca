/*
 * Connects the main window's edit actions with the control they act on. focusChanged remembers the
 * active control, target() wraps it for each command, and activeEditor() narrows it to the SQL
 * editor for find, format, macro and the like. UpdateActions recomputes the enabled states after
 * each command and whenever the focus, the clipboard or the watched editor changes. Admin, help
 * and view actions take another path: runEntry gathers arguments from session and target for the
 * entry registered under the action's name. The main window must have its own actions and menus
 * before a TMainEdit is made.
 */
#include "shell/edit/qxmainedit.h"

#include "platform/base/qxwords.h"
#include "shell/edit/qxedittarget.h"
#include "shell/edit/qxfinddlg.h"
#include "shell/edit/qxmainentry.h"
#include "ddl/completion.h"
#include "sqltext/sqlquote.h"
#include "sqltext/sqlrename.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringMatcher>
#include <QToolBar>

namespace {

// The main window's own actions and menus, by their object names: the edit
// commands hang on them without knowing the main window's class.
QAction *mainAction(const QMainWindow *main, const char *name)
{
    // Null when no direct child has the name. The search stays at direct children so that an
    // action of the same name in a nested widget is not picked up. createEntries uses the results
    // unchecked, so each name it lists must exist by then.
    return main->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QMenu *mainMenu(const QMainWindow *main, const char *name)
{
    return main->findChild<QMenu *>(QLatin1String(name));
}

// The current session of the main window's session box, or none.
TfrmObject *currentSession()
{
    return SessionHost() ? SessionHost()->CurrentSession() : nullptr;
}

// The box mode is kept as a dynamic property on each editor, so it belongs to that editor and goes
// away with it; this class holds no list of modes.
const char *const kBoxProperty = "qxBoxSelect";
const QString kRecStart = QStringLiteral("マクロ記録開始");
const QString kRecEnd = QStringLiteral("マクロ記録終了");

// Equal texts, ASCII letters compared without regard to case.
bool asciiEqualsNoCase(const QString &a, const QString &b)
{
    // The lengths must agree before the loop, which indexes both strings by the same i. Letters
    // beyond ASCII have to match exactly: Select equals SELECT, but é differs from É. Only codes
    // below 128 reach tolower(), which keeps its argument in the range it accepts.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x.unicode() < 128)
            x = QChar(QLatin1Char(char(tolower(x.unicode()))));
        if (y.unicode() < 128)
            y = QChar(QLatin1Char(char(tolower(y.unicode()))));
        if (x != y)
            return false;
    }
    return true;
}

// The lines a line command works on: those the selection touches, without
// the last when the selection ends at its start; the caret's line without a
// selection.
void selectedLines(TqxMemo *e, int *first, int *last)
{
    int l0, i0, l1, i1;
    e->getSelection(&l0, &i0, &l1, &i1);
    if (l0 < 0) {
        int line, index;
        e->getCursorPosition(&line, &index);
        *first = *last = line;
        return;
    }
    if (l1 > l0 && i1 == 0)
        --l1;
    *first = l0;
    *last = l1;
}

// Selects whole lines first..last (to the end of the last).
void selectLines(TqxMemo *e, int first, int last)
{
    e->setSelection(first, 0, last, int(e->LineText(last).size()));
}

// Whether the editor's text holds anything but blanks and control
// characters (stops at the first).
bool hasNonBlank(TqxMemo *e)
{
    // Reads through the control instead of copying the text, because UpdateActions calls this at
    // each change of text or selection while formatting is otherwise allowed.
    const long length = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (long pos = 0; pos < length; ++pos) {
        // The cast to unsigned matters: the bytes of a multi-byte UTF-8 character are 128 or more
        // and would turn negative in a signed char, hence be taken for blanks. By the same rule a
        // full-width space counts as text.
        const auto c = static_cast<unsigned char>(e->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, pos));
        if (c > ' ')
            return true;
    }
    return false;
}

} // namespace

TMainEdit::TMainEdit(QMainWindow *main) : QObject(main), FMain(main)
{
    // The order is fixed: createMenus puts the actions made here into menus, and createEntries
    // connects actHelp and actHelpSupport, which createMenus creates.
    createActions();
    createMenus();
    createEntries();
    connect(qApp, &QApplication::focusChanged, this, &TMainEdit::focusChanged);
    // The clipboard is asked when its content changes, not at every
    // keystroke (asking may mean a round trip to another program).
    auto clipboardChanged = [this] {
        const QMimeData *clip = QApplication::clipboard()->mimeData();
        // mimeData() may be null, and a clipboard that offers text of length zero counts as having
        // none, so paste stays disabled for it.
        FClipboardText = clip && clip->hasText() && !clip->text().isEmpty();
    };
    // Run once by hand, as dataChanged does not fire for what was on the clipboard before the
    // start.
    clipboardChanged();
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this, clipboardChanged] {
        clipboardChanged();
        UpdateActions();
    });
    UpdateActions();
}

TMainEdit::~TMainEdit()
{
    // The dialogs are children of the main window, not of this object, and their find and replace
    // buttons work only through connections to it, so they are removed together with it. A dialog
    // that was never opened is null, which delete accepts.
    delete FFind.data();
    delete FReplace.data();
}

// ---------------------------------------------------------------------------
// Actions and menus

void TMainEdit::createActions()
{
    // Fills slot with the action of that name, found or new, and connects run when one is given.
    // With a null run the action gets its handler from on() below; giving both would run two
    // handlers for one trigger.
    auto make = [this](QAction *&slot, const char *name, const QString &caption, const QKeySequence &keys,
                       void (TMainEdit::*run)()) {
        // An action the main window created already (tool bar, shortcut
        // store) is taken over.
        QAction *a = FMain->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!a) {
            a = new QAction(caption, FMain);
            a->setObjectName(QLatin1String(name));
        }
        // Applied to a found action too, so caption and shortcut set here win over those it came
        // with, while its icon is left alone.
        a->setText(caption);
        a->setShortcut(keys);
        a->setEnabled(true);
        slot = a;
        if (run)
            connect(a, &QAction::triggered, this, [this, run] {
                qxui::guarded([this, run] { (this->*run)(); });
                UpdateActions();
            });
    };
    using K = QKeySequence;
    make(actEditUndo, "actEditUndo", QString::fromUtf8(qxwords::UndoCaption), K(Qt::CTRL | Qt::Key_Z), nullptr);
    make(actEditRedo, "actEditRedo", QStringLiteral("やり直し(&R)"), K(Qt::CTRL | Qt::Key_Y), nullptr);
    make(actEditCut, "actEditCut", QString::fromUtf8(qxwords::CutCaption), K(Qt::CTRL | Qt::Key_X), nullptr);
    make(actEditCopy, "actEditCopy", QString::fromUtf8(qxwords::CopyCaption), K(Qt::CTRL | Qt::Key_C), nullptr);
    make(actEditPaste, "actEditPaste", QString::fromUtf8(qxwords::PasteCaption), K(Qt::CTRL | Qt::Key_V), nullptr);
    make(actEditDelete, "actEditDelete", QString::fromUtf8(qxwords::DeleteCaption), K(), nullptr);
    make(actEditRename, "actEditRename", QString::fromUtf8(qxwords::RenameCaption), K(), &TMainEdit::actEditRenameExecute);
    make(actEditSelectAll, "actEditSelectAll", QStringLiteral("すべて選択(&L)"), K(Qt::CTRL | Qt::Key_A),
         &TMainEdit::actEditSelectAllExecute);
    make(actEditSelectMode, "actEditSelectMode", QStringLiteral("矩形選択モード(&B)"), K(),
         &TMainEdit::actEditSelectModeExecute);
    // A checkable action flips its own mark on a click, but the mark shown in the end comes from
    // UpdateActions, which sets it from the editor's property.
    actEditSelectMode->setCheckable(true);
    make(actEditFind, "actEditFind", QStringLiteral("検索(&F)"), K(Qt::CTRL | Qt::Key_F), &TMainEdit::actEditFindExecute);
    make(actEditFindNext, "actEditFindNext", QStringLiteral("次を検索(&S)"), K(Qt::Key_F3), nullptr);
    make(actEditFindPrev, "actEditFindPrev", QStringLiteral("前を検索(&P)"), K(Qt::SHIFT | Qt::Key_F3),
         &TMainEdit::actEditFindPrevExecute);
    make(actEditReplace, "actEditReplace", QStringLiteral("置換(&E)..."), K(Qt::CTRL | Qt::Key_R),
         &TMainEdit::actEditReplaceExecute);
    make(actEditJump, "actEditJump", QStringLiteral("行ジャンプ(&J)..."), K(Qt::CTRL | Qt::Key_G),
         &TMainEdit::actEditJumpExecute);
    make(actEditFormat, "actEditFormat", QStringLiteral("SQL整形(&O)"), K(), &TMainEdit::actEditFormatExecute);
    make(actEditComment, "actEditComment", QStringLiteral("コメント挿入/削除"), K(Qt::CTRL | Qt::Key_Minus),
         &TMainEdit::actEditCommentExecute);
    make(actEditUpperCase, "actEditUpperCase", QStringLiteral("大文字に変更"), K(), nullptr);
    make(actEditLowerCase, "actEditLowerCase", QStringLiteral("小文字に変更"), K(), nullptr);
    make(actEditIndentF, "actEditIndentF", QString::fromUtf8(qxwords::Indent), K(), nullptr);
    make(actEditIndentR, "actEditIndentR", QStringLiteral("逆インデント"), K(), nullptr);
    make(actEditMacroSave, "actEditMacroSave", kRecStart, K(), &TMainEdit::actEditMacroSaveExecute);
    make(actEditMacroExec, "actEditMacroExec", QStringLiteral("マクロ実行"), K(),
         &TMainEdit::actEditMacroExecExecute);
    make(actEditOpen, "actEditOpen", QString::fromUtf8(qxwords::DefinitionInfo), K(), &TMainEdit::actEditOpenExecute);

    // The commands that take an argument or act through the target.
    auto on = [this](QAction *a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [this, f] {
            qxui::guarded(f);
            UpdateActions();
        });
    };
    // The target is looked up when the command runs, not when it is connected, so each run acts on
    // the control that is active then. Without a target nothing happens.
    on(actEditUndo, [this] { if (auto t = target()) t->Undo(); });
    on(actEditRedo, [this] { if (auto t = target()) t->Redo(); });
    on(actEditCut, [this] { if (auto t = target()) t->Cut(); });
    on(actEditCopy, [this] { if (auto t = target()) t->Copy(); });
    on(actEditPaste, [this] { if (auto t = target()) t->Paste(); });
    on(actEditDelete, [this] { if (auto t = target()) t->Delete(); });
    on(actEditFindNext, [this] { actEditFindNextExecute(nullptr); });
    on(actEditUpperCase, [this] { actEditCaseExecute(true); });
    on(actEditLowerCase, [this] { actEditCaseExecute(false); });
    on(actEditIndentF, [this] { actEditIndentExecute(false); });
    on(actEditIndentR, [this] { actEditIndentExecute(true); });

    qxui::setImage(actEditFind, 23);

    // Hints of the macro command follow its caption.
    actEditMacroSave->setStatusTip(QStringLiteral("キーボードマクロの記録を開始します。"));
    actEditMacroSave->setToolTip(kRecStart);

    // Two menu items show a key of their own: Ctrl+M on the Edit menu's
    // macro run, Ctrl+O on the pop-up's definition lookup. They stand for
    // the actions and follow their state.
    auto item = [this](QAction *of, const QKeySequence &keys) {
        auto *a = new QAction(of->text(), this);
        a->setShortcut(keys);
        a->setIcon(of->icon());
        connect(of, &QAction::changed, a, [a, of] { a->setIcon(of->icon()); });
        FMain->addAction(a);
        connect(a, &QAction::triggered, of, [of] {
            if (of->isEnabled())
                of->trigger();
        });
        return a;
    };
    FMacroExecItem = item(actEditMacroExec, QKeySequence(Qt::CTRL | Qt::Key_M));
    FMacroExecItem->setObjectName(QStringLiteral("mnuEditMacroExec"));
    FOpenItem = item(actEditOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    FOpenItem->setObjectName(QStringLiteral("mnuEditorOpen"));
}

void TMainEdit::createMenus()
{
    mnuEdit = new QMenu(QStringLiteral("編集(&E)"), FMain);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->addActions({actEditUndo, actEditRedo});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actEditCut, actEditCopy, actEditPaste, actEditDelete, actEditRename, actEditSelectAll,
                         actEditSelectMode});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actEditFind, actEditFindNext, actEditFindPrev, actEditReplace, actEditJump});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actEditFormat, actEditComment});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actEditUpperCase, actEditLowerCase});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actEditIndentF, actEditIndentR});
    mnuEdit->addSeparator();
    mnuEdit->addActions({actEditMacroSave, FMacroExecItem});
    mnuEdit->addSeparator();
    mnuEdit->addAction(actEditOpen);

    popEditor = new QMenu(FMain);
    popEditor->setObjectName(QStringLiteral("popEditor"));
    popEditor->addActions({actEditUndo, actEditRedo});
    popEditor->addSeparator();
    popEditor->addActions({actEditCut, actEditCopy, actEditPaste, actEditDelete, actEditSelectAll,
                           actEditSelectMode});
    popEditor->addSeparator();
    popEditor->addActions({actEditFind, actEditFindNext, actEditFindPrev, actEditReplace, actEditJump});
    popEditor->addSeparator();
    popEditor->addActions({actEditFormat, actEditComment});
    popEditor->addSeparator();
    popEditor->addActions({actEditUpperCase, actEditLowerCase});
    popEditor->addSeparator();
    popEditor->addActions({actEditIndentF, actEditIndentR});
    popEditor->addSeparator();
    popEditor->addActions({actEditMacroSave, actEditMacroExec});
    popEditor->addSeparator();
    popEditor->addActions({FOpenItem, mainAction(FMain, "actViewField"), mainAction(FMain, "actViewTemplate")});

    // Refreshes the states before a menu is seen, for changes that none of the connections here
    // reports, such as an editor switched to read-only by other code.
    for (QMenu *m : {mnuEdit, popEditor})
        connect(m, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    // Admin menu.
    mnuAdmin = new QMenu(QStringLiteral("管理(&A)"), FMain);
    mnuAdmin->setObjectName(QStringLiteral("mnuAdmin"));
    mnuAdmin->addActions({mainAction(FMain, "actAdminUser"), mainAction(FMain, "actAdminStorage"), mainAction(FMain, "actAdminSession"),
                          mainAction(FMain, "actAdminLock"), mainAction(FMain, "actAdminDatabase"), mainAction(FMain, "actAdminPerform")});
    mnuAdmin->addSeparator();
    mnuAdmin->addActions({mainAction(FMain, "actAdminExport"), mainAction(FMain, "actAdminImport"), mainAction(FMain, "actAdminLoad")});

    // Help menu.
    mnuHelp = new QMenu(QStringLiteral("ヘルプ(&H)"), FMain);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    actHelp = new QAction(QStringLiteral("Quillon ヘルプ(&C)"), FMain);
    actHelp->setObjectName(QStringLiteral("actHelp"));
    actHelp->setToolTip(QStringLiteral("Quillon ヘルプ(&C)"));
    actHelp->setStatusTip(QStringLiteral("ヘルプファイルを開きます。"));
    actHelpSupport = new QAction(QStringLiteral("サポート情報(&S)..."), FMain);
    actHelpSupport->setObjectName(QStringLiteral("actHelpSupport"));
    mnuHelp->addAction(actHelp);
    // The maker's web pages, filled by SetHomePage with an entry for each
    // address the program holds; hidden while it holds none.
    mnuHomePage = mnuHelp->addMenu(QStringLiteral("ホームページを開く"));
    mnuHomePage->setObjectName(QStringLiteral("mnuHomePage"));
    mnuHomePage->menuAction()->setVisible(false);
    qxui::setImage(mnuHomePage->menuAction(), 235);
    mnuHelp->addSeparator();
    mnuHelp->addAction(actHelpSupport);

    // Menu bar: File, Edit, View, Admin, Tool, Window, Help.
    QMenuBar *bar = FMain->menuBar();
    // insertMenu puts the new menu in front of the given one: Edit before View, Admin before Tool.
    // Both must already exist, as their pointers are used unchecked.
    bar->insertMenu(mainMenu(FMain, "mnuView")->menuAction(), mnuEdit);
    bar->insertMenu(mainMenu(FMain, "mnuTool")->menuAction(), mnuAdmin);
    bar->addMenu(mnuHelp);
}

void TMainEdit::createEntries()
{
    const QList<QAction *> entries = {
        mainAction(FMain, "actViewSQL"),      mainAction(FMain, "actViewScript"),      mainAction(FMain, "actViewField"),       mainAction(FMain, "actViewTemplate"),
        mainAction(FMain, "actViewComp"),     mainAction(FMain, "actToolIndexAdviser"), mainAction(FMain, "actViewSQLCatch"),   mainAction(FMain, "actViewSQLCRUD"),
        mainAction(FMain, "actAdminUser"),    mainAction(FMain, "actAdminStorage"),    mainAction(FMain, "actAdminSession"),    mainAction(FMain, "actAdminLock"),
        mainAction(FMain, "actAdminDatabase"), mainAction(FMain, "actAdminPerform"),   mainAction(FMain, "actAdminExport"),     mainAction(FMain, "actAdminImport"),
        mainAction(FMain, "actAdminLoad"),    mainAction(FMain, "actToolReportSetup"), actHelp,                   actHelpSupport,
    };
    for (QAction *a : entries)
        connect(a, &QAction::triggered, this, [this, a] { qxui::guarded([this, a] { runEntry(a); }); });
    mainAction(FMain, "actViewSQL")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mainAction(FMain, "actViewField")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mainAction(FMain, "actViewTemplate")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));

    // The report entries need a session whose list has a selected object.
    connect(mainMenu(FMain, "mnuReportMenu"), &QMenu::aboutToShow, this, [this] {
        // Worked out each time the menu opens, because a change of the selection in the object
        // list is not followed here. The setup entry is left out of the loop, as it needs no
        // session.
        TfrmObject *session = currentSession();
        const bool selected = session && session->lstObject && session->lstObject->Selected();
        for (QAction *a : mainMenu(FMain, "mnuReportMenu")->actions())
            if (a != mainAction(FMain, "actToolReportSetup") && !a->isSeparator())
                a->setEnabled(selected);
        mainAction(FMain, "actToolReportSetup")->setEnabled(HasMainEntry(mainAction(FMain, "actToolReportSetup")->objectName()));
    });
}

void TMainEdit::UpdateEntries()
{
    // Two levels of need: the view and tool actions in the first list ask for at least one open
    // session, the admin actions for a current one. Both groups also need an entry registered
    // under the object name, so an action without one stays disabled. runEntry tests the entry and
    // the session again before it runs anything.
    const bool session = currentSession() != nullptr;
    const bool any = (SessionHost() ? SessionHost()->SessionCount() : 0) > 0;
    const QList<QAction *> needSession = {
        mainAction(FMain, "actViewSQL"),      mainAction(FMain, "actViewScript"),      mainAction(FMain, "actViewField"),     mainAction(FMain, "actViewComp"),
        mainAction(FMain, "actToolIndexAdviser"), mainAction(FMain, "actViewSQLCatch"), mainAction(FMain, "actViewSQLCRUD"),
    };
    for (QAction *a : needSession)
        a->setEnabled(any && HasMainEntry(a->objectName()));
    const QList<QAction *> admin = {
        mainAction(FMain, "actAdminUser"),    mainAction(FMain, "actAdminStorage"), mainAction(FMain, "actAdminSession"), mainAction(FMain, "actAdminLock"),
        mainAction(FMain, "actAdminDatabase"), mainAction(FMain, "actAdminPerform"), mainAction(FMain, "actAdminExport"),  mainAction(FMain, "actAdminImport"),
        mainAction(FMain, "actAdminLoad"),
    };
    for (QAction *a : admin)
        a->setEnabled(session && HasMainEntry(a->objectName()));
    for (QAction *a : {mainAction(FMain, "actViewTemplate"), mainAction(FMain, "actToolReportSetup"), actHelp, actHelpSupport})
        a->setEnabled(HasMainEntry(a->objectName()));
}

void TMainEdit::runEntry(QAction *action)
{
    // The object name is the key under which the entry is found, here and in UpdateEntries;
    // renaming an action cuts it off from its entry.
    const QString name = action->objectName();
    if (!HasMainEntry(name))
        return;
    TfrmObject *session = currentSession();
    TMainEntryArgs args;
    args.Owner = session;
    // These four run without a session; args.Owner is then null and logonSchema empty.
    const bool anywhere = action == mainAction(FMain, "actViewTemplate") || action == mainAction(FMain, "actToolReportSetup")
                          || action == actHelp || action == actHelpSupport;
    if (!session && !anywhere)
        return;
    const QString logonSchema =
        session ? session->dbsMain.param(QStringLiteral("MetaDefSchema")) : QString();
    auto t = target();
    if (action == mainAction(FMain, "actViewSQL")) {
        // The new window takes the focus from the tool-bar area.
        if (QToolBar *bar = FMain->findChild<QToolBar *>(QStringLiteral("pnlDB"), Qt::FindDirectChildrenOnly))
            bar->setFocus();
    } else if (action == mainAction(FMain, "actViewField")) {
        args.Schema = logonSchema;
        if (t && t->Editor()) {
            // The selection as written: the picker reads it as the server
            // would (its case folded or kept, its schema by the path).
            args.Text = t->SelText();
        } else if (t && t->ListView() && t->ListView()->Selected()
                   && !t->ListView()->Selected()->SubItems().isEmpty()) {
            // The list row holds the table in its caption and the schema in its first sub-item: a
            // row EMP with sub-item HR gives Schema HR and Table EMP in place of the logon schema.
            // Rows without sub-items are skipped above, which leaves the logon schema and no
            // table.
            args.Schema = t->ListView()->Selected()->SubItem(0);
            args.Table = t->ListView()->Selected()->Caption();
        }
    } else if (action == mainAction(FMain, "actViewTemplate")) {
        args.Text = t && t->Editor() ? t->SelText() : QString();
    } else if (action == mainAction(FMain, "actAdminExport")) {
        args.Mode = 1;
        args.Schema = logonSchema;
    }
    RunMainEntry(name, args);
}

// ---------------------------------------------------------------------------
// The active control and the enabled states

void TMainEdit::focusChanged(QWidget *, QWidget *now)
{
    // Only controls of the main window itself; its find and replace
    // dialogs (windows of their own) leave the active control as it is.
    if (!now || now->window() != FMain)
        return;
    // The menu bar takes the focus while it is worked by the keyboard (Alt,
    // then the arrows): the commands are still for the control the user
    // left, which has the focus back once the menu closes.
    if (qobject_cast<QMenuBar *>(now))
        return;
    // A null now, as when the whole program loses the focus, was turned away above, so the last
    // control stays active meanwhile. Any other widget of the window is stored, even one that no
    // target kind takes; the editor commands are then disabled.
    FActive = now;
    // Follow the editor's selection and text while it is the active control.
    TqxMemo *editor = activeEditor();
    // Focus moving within the same editor leaves the connections alone; connecting again each time
    // would run UpdateActions several times for one change.
    if (editor != FWatchedEditor) {
        if (FWatchedEditor) {
            // Drops all connections from the old editor to this object before the pointer is
            // overwritten, so only the active editor triggers updates and passes events through
            // eventFilter.
            disconnect(FWatchedEditor, nullptr, this, nullptr);
            FWatchedEditor->viewport()->removeEventFilter(this);
            FWatchedEditor->removeEventFilter(this);
        }
        FWatchedEditor = editor;
        if (editor) {
            connect(editor, &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
            connect(editor, &QsciScintilla::textChanged, this, [this] { UpdateActions(); });
            // Mouse events arrive at the viewport and keys at the editor itself, so the filter has
            // to sit on both.
            editor->viewport()->installEventFilter(this);
            editor->installEventFilter(this);
        }
    }
    UpdateActions();
}

std::unique_ptr<TEditTarget> TMainEdit::target() const
{
    return EditTargetFor(FActive);
}

TqxMemo *TMainEdit::activeEditor() const
{
    auto t = target();
    return t ? t->Editor() : nullptr;
}

void TMainEdit::UpdateActions()
{
    // The flags below describe the SQL editor only and are false for other controls. An edit box
    // therefore keeps undo, cut, case and indent enabled, and the commands themselves sort it out:
    // case conversion works through the target, while the indent command returns when there is no
    // editor.
    const auto t = target();
    TqxMemo *editor = t ? t->Editor() : nullptr;
    const bool ro = editor && editor->isReadOnly();
    const bool box = editor && IsBoxMode(editor);
    const bool sel = editor && editor->hasSelectedText();
    const bool clipText = FClipboardText;

    // not-read-only rule
    for (QAction *a : {actEditUndo, actEditRedo, actEditCut, actEditDelete})
        a->setEnabled(!ro);
    actEditCopy->setEnabled(true);
    actEditRename->setEnabled(true);
    actEditSelectAll->setEnabled(true);
    actEditPaste->setEnabled(clipText && !ro);
    // editor rule
    for (QAction *a : {actEditSelectMode, actEditFind, actEditFindNext, actEditFindPrev, actEditJump})
        a->setEnabled(editor != nullptr);
    // setChecked() does not emit triggered, so setting the mark here cannot toggle the mode again.
    actEditSelectMode->setChecked(box);
    actEditReplace->setEnabled(editor && !ro);
    // hasNonBlank comes last because it may walk through the text; the cheap tests spare that for
    // a read-only editor or in box mode.
    actEditFormat->setEnabled(editor && !ro && !box && hasNonBlank(editor));
    actEditComment->setEnabled(editor && !ro && (!box || sel));
    // selection rule
    for (QAction *a : {actEditUpperCase, actEditLowerCase, actEditIndentF, actEditIndentR, actEditOpen})
        a->setEnabled(!editor || (sel && !ro));
    // the keyboard macro
    TqxMacroList *macro = editor ? editor->MacroList() : nullptr;
    // One action starts and ends the recording, so its caption and hints switch with the state.
    // Running a macro asks for msWaiting and is thus ruled out during a recording.
    const bool recording = editor && !ro && macro && macro->Status() == msRecording;
    actEditMacroSave->setEnabled(editor && !ro);
    actEditMacroSave->setText(recording ? kRecEnd : kRecStart);
    actEditMacroSave->setToolTip(recording ? kRecEnd : kRecStart);
    actEditMacroSave->setStatusTip(recording ? QStringLiteral("キーボードマクロの記録を終了します。")
                                             : QStringLiteral("キーボードマクロの記録を開始します。"));
    actEditMacroExec->setEnabled(editor && !ro && macro && macro->Status() == msWaiting);

    FMacroExecItem->setEnabled(actEditMacroExec->isEnabled());
    // The pop-up's key works while an editor (the menu's owner) is active.
    FOpenItem->setEnabled(editor && actEditOpen->isEnabled());
}

// ---------------------------------------------------------------------------
// Selection

void TMainEdit::actEditSelectAllExecute()
{
    if (auto t = target())
        t->SelectAll();
}

bool TMainEdit::IsBoxMode(TqxMemo *editor)
{
    // An editor that never had the property set gives an invalid variant, which reads as false:
    // editors start in normal mode.
    return editor && editor->property(kBoxProperty).toBool();
}

void TMainEdit::SetBoxMode(TqxMemo *editor, bool on)
{
    // The mode decides how the next selections are made: in box mode a
    // mouse drag and Shift with the cursor keys select rectangles (see
    // eventFilter).
    if (editor)
        editor->setProperty(kBoxProperty, on);
}

void TMainEdit::actEditSelectModeExecute()
{
    if (TqxMemo *e = activeEditor())
        SetBoxMode(e, !IsBoxMode(e));
}

bool TMainEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys and drags matter here. Other events also arrive while the
    // editor is being destroyed (its viewport is hidden and deleted after the
    // editor's own destructor ran, when the editor is no longer one): those
    // must not touch the editor at all.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    if (FWatchedEditor && watched == FWatchedEditor && IsBoxMode(FWatchedEditor)
        && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int k = ke->key();
        const bool move = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down
                          || k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_PageUp
                          || k == Qt::Key_PageDown;
        // Shift+Down is sent again as Shift+Alt+Down, which the editor component takes as
        // extending a rectangle. The copy passes this filter too; it gets through because it
        // already holds Alt, and without that test the filter would call itself endlessly.
        if (move && (ke->modifiers() & Qt::ShiftModifier) && !(ke->modifiers() & Qt::AltModifier)) {
            QKeyEvent copy(QEvent::KeyPress, k, ke->modifiers() | Qt::AltModifier, ke->text());
            QApplication::sendEvent(watched, &copy);
            return true;
        }
    }
    // In box mode a drag over the editor selects a rectangle: the control
    // does its own drag, then the span from anchor to caret becomes a
    // rectangle.
    if (FWatchedEditor && watched == FWatchedEditor->viewport() && IsBoxMode(FWatchedEditor) && !FInBoxDrag
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
        && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton
            || static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)) {
        // The flag lets the event sent again below pass this filter and reach the control; without
        // it the filter would recurse. sendEvent() returns after the control has handled the drag,
        // so anchor and caret read next are the new ones. In the test above, button() covers the
        // release, when buttons() no longer contains the left one.
        FInBoxDrag = true;
        QApplication::sendEvent(watched, event);
        FInBoxDrag = false;
        TqxMemo *e = FWatchedEditor;
        using B = QsciScintillaBase;
        const long anchor = e->SendScintilla(B::SCI_GETANCHOR);
        const long caret = e->SendScintilla(B::SCI_GETCURRENTPOS);
        if (anchor != caret && !e->SendScintilla(B::SCI_SELECTIONISRECTANGLE)) {
            e->SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
            e->SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET, caret);
        }
        // The control has had the event already; passing it on would deliver it twice.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TMainEdit::actEditRenameExecute()
{
    auto t = target();
    if (t && t->ListView() && t->ListView()->Selected())
        t->ListView()->Selected()->EditCaption();
}

// ---------------------------------------------------------------------------
// Find and replace

TqxFindDialog *TMainEdit::FindDialog()
{
    if (!FFind) {
        FFind = new TqxFindDialog(FMain, false);
        // The handler names its own dialog, so a search started here reads this dialog's text and
        // case option rather than the other's.
        connect(FFind, &TqxFindDialog::Find, this,
                [this] { qxui::guarded([this] { actEditFindNextExecute(FFind); }); });
    }
    return FFind;
}

TqxFindDialog *TMainEdit::ReplaceDialog()
{
    if (!FReplace) {
        FReplace = new TqxFindDialog(FMain, true);
        connect(FReplace, &TqxFindDialog::Find, this,
                [this] { qxui::guarded([this] { actEditFindNextExecute(FReplace); }); });
        connect(FReplace, &TqxFindDialog::Replace, this,
                [this](bool all) { qxui::guarded([this, all] { dlgReplaceReplace(all); }); });
    }
    return FReplace;
}

bool TMainEdit::SearchText(TqxMemo *e, const QString &text, bool forward, bool matchCase)
{
    if (!e || text.isEmpty())
        return false;
    using B = QsciScintillaBase;
    const QByteArray bytes = text.toUtf8();
    const long length = e->SendScintilla(B::SCI_GETLENGTH);
    // A forward search starts at the end of the selection and a backward one at its start, so the
    // current match is not found again. With ab ab and the first ab selected (0 to 2), forward
    // finds 3 to 5; from there backward finds 0 to 2. There is no wrap-around at either end.
    const long from = forward ? e->SendScintilla(B::SCI_GETSELECTIONEND) : e->SendScintilla(B::SCI_GETSELECTIONSTART);
    e->SendScintilla(B::SCI_SETSEARCHFLAGS, matchCase ? B::SCFIND_MATCHCASE : 0);
    e->SendScintilla(B::SCI_SETTARGETSTART, from);
    // A target end before its start makes Scintilla search backwards.
    e->SendScintilla(B::SCI_SETTARGETEND, forward ? length : 0);
    // Scintilla wants the length in bytes, not characters, and a negative answer means no match.
    // After a match the target is the range found, which is what gets selected.
    const long found = e->SendScintilla(B::SCI_SEARCHINTARGET, (unsigned long)bytes.size(), bytes.constData());
    if (found < 0)
        return false;
    e->SendScintilla(B::SCI_SETSEL, e->SendScintilla(B::SCI_GETTARGETSTART), e->SendScintilla(B::SCI_GETTARGETEND));
    e->SendScintilla(B::SCI_SCROLLCARET);
    return true;
}

int TMainEdit::ReplaceAll(TqxMemo *e, const QString &text, const QString &replacement, bool matchCase)
{
    if (!e || text.isEmpty())
        return 0;
    using B = QsciScintillaBase;
    e->SendScintilla(B::SCI_SETEMPTYSELECTION, (unsigned long)0);
    // One pass over the text: every occurrence from the start, none searched
    // again inside a replacement. The stretch from the first occurrence to
    // the end of the last goes back as one replacement, so the editor takes
    // one change (one undo step, one change notice) however many there are.
    const QString all = e->text();
    // the search prepared once for the whole pass
    const QStringMatcher matcher(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    qsizetype at = matcher.indexIn(all, 0);
    if (at < 0)
        return 0;
    const qsizetype first = at;
    qsizetype from = at;
    int count = 0;
    QString out;
    out.reserve(all.size() - first);
    // Replacing b by XY in abcabc: first is 1, the passes append XY and then ca and XY, so out is
    // XYcaXY and from ends at 5. The stretch from 1 to 5, bcab, is exchanged for it, which gives
    // aXYcaXYc with the caret at 7 and a count of 2.
    while (at >= 0) {
        out += QStringView(all).mid(from, at - from);
        out += replacement;
        ++count;
        // Going on behind the whole match means overlaps count once: aa is found a single time in
        // aaa. As text is not empty, from grows with each pass and the loop ends.
        from = at + text.size();
        at = matcher.indexIn(all, from);
    }
    // the editor counts in bytes of its encoding
    const auto bytes = [e](QStringView v) { return e->isUtf8() ? v.toUtf8() : v.toLatin1(); };
    // Character offsets become byte offsets by encoding the text before them: a match after one
    // kanji has first 1 but, in UTF-8, start 3.
    const long start = long(bytes(QStringView(all).left(first)).size());
    const long end = start + long(bytes(QStringView(all).mid(first, from - first)).size());
    const QByteArray replaced = bytes(out);
    e->beginUndoAction();
    e->SendScintilla(B::SCI_SETTARGETSTART, start);
    e->SendScintilla(B::SCI_SETTARGETEND, end);
    e->SendScintilla(B::SCI_REPLACETARGET, (unsigned long)replaced.size(), replaced.constData());
    e->endUndoAction();
    // the caret behind the last replacement, as replacing one by one leaves it
    const long caret = start + long(replaced.size());
    e->SendScintilla(B::SCI_SETEMPTYSELECTION, (unsigned long)caret);
    e->SendScintilla(B::SCI_SCROLLCARET);
    return count;
}

void TMainEdit::actEditFindExecute()
{
    TqxMemo *e = activeEditor();
    if (!e)
        return;
    TqxFindDialog *dlg = FindDialog();
    // Without a selection this empties the search field. The dialog taking the focus does not
    // change the active control, as focusChanged ignores other windows, so the search still goes
    // to this editor.
    dlg->SetFindText(e->selectedText());
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void TMainEdit::actEditFindNextExecute(TqxFindDialog *from)
{
    TqxMemo *e = activeEditor();
    if (!e)
        return;
    TqxFindDialog *dlg = from ? from : FindDialog();
    const QString text = dlg->FindText();
    e->setFocus();
    // An empty search text, possible with F3 before any text was entered, also counts as not found
    // and ends in the message.
    if (!SearchText(e, text, true, dlg->MatchCase()))
        ShowMsg(QStringLiteral("検索文字列 ") + text + QStringLiteral(" は見つかりませんでした。"), MB_ICONWARNING);
    // Again, because the message box takes the focus while it is open.
    e->setFocus();
}

void TMainEdit::actEditFindPrevExecute()
{
    TqxMemo *e = activeEditor();
    if (!e)
        return;
    TqxFindDialog *dlg = FindDialog();
    const QString text = dlg->FindText();
    e->setFocus();
    if (!SearchText(e, text, false, dlg->MatchCase()))
        ShowMsg(QStringLiteral("検索文字列 ") + text + QStringLiteral(" は見つかりませんでした。"), MB_ICONWARNING);
    e->setFocus();
}

void TMainEdit::actEditReplaceExecute()
{
    TqxMemo *e = activeEditor();
    // Tested again although the action is disabled for a read-only editor, since the states are
    // only as fresh as the last UpdateActions.
    if (!e || e->isReadOnly())
        return;
    TqxFindDialog *dlg = ReplaceDialog();
    dlg->SetFindText(e->selectedText());
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

void TMainEdit::dlgReplaceReplace(bool all)
{
    TqxMemo *e = activeEditor();
    if (!e || e->isReadOnly())
        return;
    TqxFindDialog *dlg = ReplaceDialog();
    const QString text = dlg->FindText();
    const bool matchCase = dlg->MatchCase();
    if (all) {
        const int count = ReplaceAll(e, text, dlg->ReplaceText(), matchCase);
        ShowMsg(QString::number(count) + QStringLiteral("個の置換を行いました。"), MB_ICONINFORMATION);
        return;
    }
    const QString sel = e->selectedText();
    // The selection is replaced only if it is the search text itself; otherwise the click just
    // moves on to the next match. With nothing matching selected, the first click finds and the
    // next one replaces and moves on. Ignoring case here covers ASCII letters only.
    if (e->hasSelectedText() && (matchCase ? sel == text : asciiEqualsNoCase(sel, text)))
        e->replaceSelectedText(dlg->ReplaceText());
    if (!SearchText(e, text, true, matchCase))
        ShowMsg(QString::fromUtf8(qxwords::SearchText) + text + QStringLiteral("は見つかりませんでした。"), MB_ICONWARNING);
}

// ---------------------------------------------------------------------------
// Jump, format, case, indent, comment

void TMainEdit::actEditJumpExecute()
{
    TqxMemo *e = activeEditor();
    if (!e)
        return;
    QString value;
    if (!InputDialog(QStringLiteral("行ジャンプ"), QStringLiteral("指定行"), value, {}, true))
        return;
    const QString v = value.trimmed();
    bool ok = false;
    const int line = v.toInt(&ok);
    // In a text of 20 lines, 20 jumps and 21 ends in the message below, as does input that is not
    // a number.
    if (ok && line <= e->lines()) {
        e->Jump(line);
        return;
    }
    ShowMsg(QStringLiteral("指定行 ") + v + QStringLiteral(" は見つかりませんでした。"), MB_ICONWARNING);
}

void TMainEdit::actEditFormatExecute()
{
    TqxMemo *e = activeEditor();
    if (!e || e->isReadOnly())
        return;
    // All lines are tested, even those outside the selection, before the selection or the text is
    // touched. A size of 1000 passes and one of 1001 stops the command.
    for (int l = 0; l < e->lines(); ++l)
        if (e->LineText(l).size() > 1000) {
            ShowMsg(QStringLiteral("1行の文字数が1000文字を超えているため、整形できません。"), MB_ICONWARNING);
            return;
        }
    if (e->hasSelectedText()) {
        // From the start of the selection's first line to its end.
        int l0, i0, l1, i1;
        e->getSelection(&l0, &i0, &l1, &i1);
        e->setSelection(l0, 0, l1, i1);
    } else {
        e->selectAll(true);
    }
    // The layout's own line breaks are the editor's, so what goes to the
    // server holds the line break the user types (LF here), not a mix.
    TqxFormatOptions options = StoredFormatOptions();
    options.LineBreak = e->eolMode() == QsciScintilla::EolWindows ? QStringLiteral("\r\n")
                      : e->eolMode() == QsciScintilla::EolMac     ? QStringLiteral("\r")
                                                                  : QStringLiteral("\n");
    e->replaceSelectedText(FormatSQL(e->selectedText(), options));
}

void TMainEdit::actEditCaseExecute(bool upper)
{
    auto t = target();
    if (!t)
        return;
    // SQL text changes only in its code (the editor's own rule); the text
    // of other controls is converted as it is.
    if (TqxMemo *memo = t->Editor()) {
        memo->ConvertSelCase(upper);
        return;
    }
    const QString sel = t->SelText();
    if (sel.isEmpty())
        return;
    // Follows the case rules of the program's default locale.
    t->ReplaceSel(upper ? QLocale().toUpper(sel) : QLocale().toLower(sel));
}

void TMainEdit::actEditIndentExecute(bool unindent)
{
    TqxMemo *e = activeEditor();
    if (!e || e->isReadOnly())
        return;
    int first, last;
    selectedLines(e, &first, &last);
    e->beginUndoAction();
    for (int l = first; l <= last; ++l) {
        if (unindent)
            e->unindent(l);
        else
            e->indent(l);
    }
    e->endUndoAction();
    // Indenting moves the columns, so the selection is set anew as whole lines; without a
    // selection before, the caret's line ends up selected.
    selectLines(e, first, last);
}

void TMainEdit::actEditCommentExecute()
{
    TqxMemo *e = activeEditor();
    if (!e || e->isReadOnly())
        return;
    int first, last;
    selectedLines(e, &first, &last);
    // Every line commented out: remove the marks; otherwise add them.
    bool allCommented = true;
    // Only marks at the very start of a line count; an empty line or an indented comment makes the
    // answer false. With --a and b the lines become ----a and --b, and the next run takes one mark
    // off each, which restores --a and b.
    for (int l = first; l <= last && allCommented; ++l)
        allCommented = e->LineText(l).startsWith(QLatin1String("--"));
    e->beginUndoAction();
    for (int l = first; l <= last; ++l) {
        if (allCommented) {
            // allCommented guarantees that the first two columns are the mark, so no code is cut
            // off.
            e->setSelection(l, 0, l, 2);
            e->removeSelectedText();
        } else {
            e->insertAt(QStringLiteral("--"), l, 0);
        }
    }
    e->endUndoAction();
    selectLines(e, first, last);
}

// ---------------------------------------------------------------------------
// Keyboard macro

void TMainEdit::actEditMacroSaveExecute()
{
    TqxMemo *e = activeEditor();
    if (!e || e->isReadOnly() || !e->MacroList())
        return;
    if (e->MacroList()->Status() == msRecording)
        e->EndRec();
    else
        e->BeginRec();
}

void TMainEdit::actEditMacroExecExecute()
{
    TqxMemo *e = activeEditor();
    if (!e || e->isReadOnly() || !e->MacroList() || e->MacroList()->Status() != msWaiting)
        return;
    e->setFocus();
    e->Execute();
}

// ---------------------------------------------------------------------------
// "定義情報": open the definition of the object the selected text names

void TMainEdit::actEditOpenExecute()
{
    TqxMemo *e = activeEditor();
    if (!e)
        return;
    const QString text = e->selectedText();
    if (text.isEmpty())
        return;
    TfrmObject *session = currentSession();
    if (!session) {
        ShowMsg(QString::fromUtf8(qxwords::NotConnected), MB_ICONWARNING);
        return;
    }
    // The selection names what the server would read in it: bare parts
    // folded (A to Z), quoted ones exactly; a text that is no name finds none.
    const QStringList names = sqltext::namesAsRead(text);
    QString schema, name;
    // Two parts are schema and name, one part is a name alone, and the schema then comes from the
    // session. Any other number of parts leaves name empty, so no query is made and the text is
    // reported as not found.
    if (names.size() == 2) {
        schema = names.at(0);
        name = names.at(1);
    } else if (names.size() == 1) {
        name = names.at(0);
    }
    if (schema.isEmpty())
        schema = session->dbsMain.param(QStringLiteral("MetaDefSchema"));

    QVector<ddl::NamedObject> found;
    try {
        // An exception from the lookup is shown with its own message and ends the command, rather
        // than being reported as not found.
        if (!name.isEmpty())
            found = ddl::objectsNamed(session->dbsMain, schema, name);
    } catch (const std::exception &ex) {
        ShowMsg(CleanMessageText(QString::fromUtf8(ex.what())), MB_ICONERROR);
        return;
    }
    if (found.isEmpty()) {
        ShowMsg(QString::fromUtf8(qxwords::ObjectPrefix) + text + QStringLiteral(" は見つかりませんでした。"),
                MB_ICONWARNING);
        return;
    }
    // Several objects can share the name; each is opened with the schema, code and id found for
    // it, not with the schema that was searched.
    for (const ddl::NamedObject &f : found)
        session->OpenObject(f.code, f.schema, name, qxOption.OpenMode, true, 0, f.oid,
                            f.table);
}
