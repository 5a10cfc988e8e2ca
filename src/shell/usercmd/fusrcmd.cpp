/*
 * Turns the command files into menu entries, runs the chosen command on a session, and lets the
 * user edit the files. The main window's menus are built first, from files, and the session forms'
 * menus are copied from them. A click leads to UserCommandClick, which reads the command again by
 * the entry's text, puts in the values of the selected rows where the SQL holds an ampersand, and
 * hands statements to the session or to SQLWindowHook. The report menus are filled the same way,
 * with clicks passed to ReportClickHook. The editor shares just the files with the rest, and the
 * command menus are rebuilt when its window ends.
 */
#include "shell/usercmd/fusrcmd.h"

#include "core/sql/qxsub_sqllex.h"
#include "ddl/function.h"
#include "platform/base/objectkind.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/usercmd/qxdoc.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxtoolkeys.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxrunrecord.h"
#include "core/ui/qxsub_msg.h"
#include "core/ui/qxxls.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/pg/pgerror.h"

namespace usercmd {

// While this is empty, runOne raises for a command that wants the SQL window, and the editor greys
// out that check box. The editor looks at it once, in its constructor.
TSQLWindowProc SQLWindowHook;
// Must be set before the report menus are built: entries get their enabled state from it at that
// moment and are not updated later.
TReportClickProc ReportClickHook;

namespace {

// The entries of a menu before its first separator.
QList<QAction *> entriesBeforeSeparator(QMenu *menu)
{
    // The result is a separate list, so callers can take actions out of the menu while walking it.
    // A menu without a separator is returned whole. Callers that rebuild a menu treat whatever
    // stands above the separator as their own and delete it, so a fixed entry has to go below.
    QList<QAction *> out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            break;
        out << a;
    }
    return out;
}

// Null when the menu has no separator; QMenu::insertAction then appends at the end.
QAction *firstSeparator(QMenu *menu)
{
    for (QAction *a : menu->actions())
        if (a->isSeparator())
            return a;
    return nullptr;
}

QList<TfrmObject *> sessionForms()
{
    // Empty without a session host; places that hold no form are left out, so callers need not
    // test for null.
    QList<TfrmObject *> forms;
    TSessionHost *host = SessionHost();
    if (!host)
        return forms;
    for (int i = 0; i < host->SessionCount(); ++i)
        if (TfrmObject *f = host->Session(i))
            forms << f;
    return forms;
}

QString sqlErrorText(const std::exception &e)
{
    return CleanMessageText(qxui::exceptionText(e));
}

} // namespace

// Call this after the command files have changed: the menu texts, order and shortcuts are a
// snapshot of them. Without a session host it does nothing.
void SetCommandList()
{
    if (!SessionHost())
        return;
    QMenu *menu = SessionHost()->CommandMenu();
    for (QAction *a : entriesBeforeSeparator(menu)) {
        menu->removeAction(a);
        // removeAction takes the entry out at once, while deleteLater waits for the event loop, so
        // an action whose triggered signal is still being delivered is not destroyed under it.
        a->deleteLater();
    }
    QList<QPair<QString, int>> items;
    // SortCommands takes names and numbers alone, so the rest of the menu data waits here by name
    // and no file has to be read again after the sort.
    QHash<QString, MenuEntry> entries;
    for (const QString &name : FileNames()) {
        const MenuEntry e = ReadMenuEntry(name);
        entries.insert(name, e);
        items.append({name, e.Seq});
    }
    SortCommands(items);
    // With the old entries gone, the first action left is the separator, or there is none. The
    // loop runs backwards and puts an entry in front of the one before it: for A, B, C it inserts
    // C before the separator, B before C and A before B, which leaves them in sorted order.
    QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (int i = items.size() - 1; i >= 0; --i) {
        auto *a = new QAction(items.at(i).first, menu);
        const MenuEntry e = entries.value(items.at(i).first);
        a->setShortcut(ShortCutToKey(e.ShortCut));
        a->setData(e.Seq);
        a->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(a, &QAction::triggered, a, [a] { mnuUserCommandClick(a); });
        menu->insertAction(before, a);
        before = a;
    }
    // The session forms copy the finished main menu, so this has to come last.
    for (TfrmObject *f : sessionForms())
        SetObjectCommandList(f);
}

void SetObjectCommandList(TfrmObject *form)
{
    if (!form || !form->mnuCommand || !SessionHost())
        return;
    // Unlike the main menu, this one is emptied completely, with no regard to separators.
    for (QAction *a : form->mnuCommand->actions()) {
        form->mnuCommand->removeAction(a);
        a->deleteLater();
    }
    // Copying from the main menu instead of the files keeps the same names and order in both; the
    // main menu must therefore be up to date before this is called.
    for (QAction *m : entriesBeforeSeparator(SessionHost()->CommandMenu())) {
        auto *a = new QAction(m->text(), form->mnuCommand);
        // The main window's entry already answers the key everywhere.
        a->setShortcut(m->shortcut());
        // The key is thus still shown beside the entry. If both actions took it application-wide,
        // Qt would find the key ambiguous and trigger neither.
        a->setShortcutContext(Qt::WidgetShortcut);
        // The pointer turns null when the form is destroyed, so a late click finds no owner and
        // does nothing.
        QPointer<TfrmObject> owner(form);
        QObject::connect(a, &QAction::triggered, a, [owner, a] {
            if (owner)
                qxui::guarded([&] { UserCommandClick(owner, a); });
        });
        form->mnuCommand->addAction(a);
    }
}

// The number stored with a report's menu entry. 0 stands for a file that cannot be read as a
// definition or whose TYPE gives index 0; otherwise it is OUTPUTTYPE plus one, so a definition
// without OUTPUTTYPE gives 1 and stays distinct from the failures.
int ReportTag(const QString &path)
{
    QDomElement body;
    if (qxdoc::Read(path, QStringLiteral("XLSDEF"), &body) != qxdoc::ReadStatus::Ok)
        return 0;
    if (GetXlsKeyIndex(body.attribute(QStringLiteral("TYPE")), 1) == 0)
        return 0;
    return qxdoc::IntAttr(body, QStringLiteral("OUTPUTTYPE"), 0) + 1;
}

void SetReportList()
{
    if (!SessionHost())
        return;
    QMenu *menu = SessionHost()->ReportMenu();
    for (QAction *a : entriesBeforeSeparator(menu)) {
        menu->removeAction(a);
        a->deleteLater();
    }
    const QString folder = SharedDataDir + QStringLiteral("xlsdef/");
    QStringList names;
    // Hidden and system files are listed too, and the suffix is matched in either case.
    // completeBaseName cuts at the last dot, so "a.b.def" is shown as "a.b".
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (fi.suffix().compare(QLatin1String("def"), Qt::CaseInsensitive) == 0)
            names << fi.completeBaseName();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The separator stays where it is, so inserting the sorted names forwards in front of it keeps
    // their order.
    QAction *before = firstSeparator(menu);
    for (const QString &name : names) {
        auto *a = new QAction(name, menu);
        // The suffix was dropped for the menu text. Where the file system tells cases apart,
        // "sales.DEF" does not exist as "sales.def", and the folder is searched for the real
        // spelling.
        QString file = folder + name + QStringLiteral(".def");
        if (!QFileInfo::exists(file))
            for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files))
                if (fi.completeBaseName() == name && fi.suffix().compare(QLatin1String("def"), Qt::CaseInsensitive) == 0)
                    file = fi.filePath();
        // Reads the definition file here, once; SetObjectReportList copies the stored number and
        // does not open the file again.
        a->setData(ReportTag(file));
        a->setEnabled(bool(ReportClickHook));
        QObject::connect(a, &QAction::triggered, a, [a] { mnuReportClick(a); });
        menu->insertAction(before, a);
    }
    for (TfrmObject *f : sessionForms())
        SetObjectReportList(f);
}

void SetObjectReportList(TfrmObject *form)
{
    if (!form || !form->mnuReport || !SessionHost())
        return;
    // This menu too is emptied whole and refilled from the main window's entries, so SetReportList
    // must have run first.
    for (QAction *a : form->mnuReport->actions()) {
        form->mnuReport->removeAction(a);
        a->deleteLater();
    }
    for (QAction *m : entriesBeforeSeparator(SessionHost()->ReportMenu())) {
        auto *a = new QAction(m->text(), form->mnuReport);
        a->setShortcut(m->shortcut());
        a->setData(m->data());
        a->setEnabled(bool(ReportClickHook));
        QPointer<TfrmObject> owner(form);
        QObject::connect(a, &QAction::triggered, a, [owner, a] {
            if (owner && ReportClickHook)
                qxui::guarded([&] { ReportClickHook(owner, a); });
        });
        form->mnuReport->addAction(a);
    }
}

// The main menu's entries belong to no form, so the report runs on whichever session is current at
// the click; with none the click is dropped.
void mnuReportClick(QAction *sender)
{
    TSessionHost *host = SessionHost();
    if (!host || !host->CurrentSession() || !ReportClickHook)
        return;
    // a report that fails says so, also when started from the main menu
    qxui::guarded([&] { ReportClickHook(host->CurrentSession(), sender); });
}

void SetHomePage()
{
    QWidget *main = SessionHostWindow();
    if (!main)
        return;
    QMenu *menu = main->findChild<QMenu *>(QStringLiteral("mnuHomePage"));
    if (!menu)
        return;
    // clear() also deletes the actions the menu owns, so calling this again does not double the
    // entries.
    menu->clear();
    // The maker's web pages: its home page, the page introducing the
    // program's useful functions, and its FAQ. An entry whose address is
    // empty is left out.
    const struct {
        const char *name;
        const char *caption;
        const char *address;
    } pages[] = {
        {"actHelpHomePageTop", "Quillon ホームページ(&P)", "https://quillon.example/"},
        {"actHelpHomePageTech", "Quillon 便利機能紹介(&T)", "https://quillon.example/features/"},
        {"actHelpHomePageFAQ", "Quillon FAQ(&F)", "https://quillon.example/faq/"},
    };
    for (const auto &p : pages) {
        if (!*p.address)
            continue;
        QAction *a = menu->addAction(QString::fromUtf8(p.caption));
        a->setObjectName(QLatin1String(p.name));
        qxui::setImage(a, 235);
        // The URL is captured by value, since the table it is made from is gone when the entry is
        // clicked.
        const QUrl url(QString::fromUtf8(p.address));
        QObject::connect(a, &QAction::triggered, a, [url] { QDesktopServices::openUrl(url); });
    }
    // Should the addresses all be empty, the submenu itself disappears instead of opening with
    // nothing in it.
    menu->menuAction()->setVisible(!menu->isEmpty());
    menu->menuAction()->setEnabled(!menu->isEmpty());
}

// The output arguments are written after a successful read and not touched otherwise. Failure
// leaves by exception, so a caller that goes on has a complete command.
void GetCommandValue(const QString &AName, bool &Dialog, QString &SQL, bool &Error, bool &SQLWindow)
{
    TUserCommand cmd;
    QString error;
    if (!ReadCommand(AName, cmd, &error)) {
        // a file that could not be read says why; a command whose flags
        // do not convert is passed over as before
        if (!error.isEmpty())
            throw qxui::Error(error);
        qxui::Abort();
    }
    Dialog = cmd.Dialog;
    SQL = cmd.SQL;
    Error = cmd.Error;
    SQLWindow = cmd.SQLWindow;
}

namespace {

// Runs one statement of a command: in a new SQL window, or on the session.
// A failure on the session raises the server's error.
void runOne(TfrmObject *form, const QString &sql, bool sqlWindow)
{
    if (sqlWindow) {
        // Tested at run time because a command file can ask for the SQL window whether or not the
        // hook is set. In a run over rows this error is caught and counts as the row's failure.
        if (!SQLWindowHook)
            throw qxui::Error(QStringLiteral("SQL実行画面を利用できません。"));
        SQLWindowHook(form, sql);
        return;
    }
    form->ExecuteSQL(sql);
}

} // namespace

// Runs the command named by the entry's text on the form: once when its SQL holds no ampersand,
// otherwise once for each selected row. Problems met before the run, such as a file that cannot be
// read or a refused confirmation, leave by exception, so the callers wrap it in qxui::guarded.
void UserCommandClick(TfrmObject *form, QAction *sender)
{
    if (!form || !sender || !sender->isVisible())
        return;
    const QString name = sender->text();
    bool dialog = false, error = false, sqlWindow = false;
    QString sql;
    GetCommandValue(name, dialog, sql, error, sqlWindow);
    // Any answer other than Yes ends the command here, before a statement is made.
    if (dialog && ShowMsg(name + QStringLiteral(" を実行しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        qxui::Abort();

    // The status bar's own text comes back after the run, unless the run's
    // end is told there.
    struct Restore {
        // The destructor covers the early returns and the exceptions alike. tell() clears the flag
        // because it writes its own result to the status bar, which the default message would
        // otherwise wipe out.
        bool on = true;
        ~Restore()
        {
            if (TSessionHost *host = SessionHost(); host && on)
                host->SetDefMessage();
        }
    } restore;

    // One record of what the server kept of the command's statements: the
    // message and the status bar are written from it, and under them the
    // server's whole word on a failure that ended the run, with its
    // statement.
    static const TRunRecord::Words words{"コマンドを実行しました。",
                                         "コマンドを実行しましたが、一部のオブジェクトでエラーが発生しました。",
                                         "正常終了した文", "取り消した文", "エラーになった文", "中断した文",
                                         "実行しなかった文", false};
    TRunRecord record(words);
    // Shows how the run ended. serverError is the full word on a failure that ended it and stays
    // empty when failures were passed over or the run was stopped; note is an extra line. Call it
    // after the record is complete, because the choice of message depends on Done, NotRun and
    // Stopped.
    const auto tell = [&](const QString &serverError, const QString &note) {
        restore.on = false;
        record.tellStatus();
        if (record.Errors() == 0 && !record.Stopped) {
            ShowMsg(QString::fromUtf8(words.Complete), MB_ICONINFORMATION);
            return;
        }
        // a run that was its one failed statement is told by the server's
        // word alone; otherwise what was done and not run comes first
        const bool onlyFailure = record.Done.isEmpty() && record.NotRun.isEmpty() && !serverError.isEmpty();
        // A single failed statement leaves Done and NotRun empty, and the server's text stands
        // alone. With three rows and a failure on the second, one is done and one not run, so the
        // record's text comes first, then a blank line and the server's text.
        QString text = onlyFailure ? QString() : record.text();
        if (!note.isEmpty())
            text += QStringLiteral("\r\n") + note;
        if (!serverError.isEmpty())
            text += (onlyFailure ? QString() : QStringLiteral("\r\n\r\n")) + serverError;
        // A run that went on past its errors, or was stopped, shows a warning; a failure that
        // ended it shows an error.
        ShowMsg(text, serverError.isEmpty() ? MB_ICONWARNING : MB_ICONERROR);
    };

    // The test looks for the character alone, so an ampersand used as an operator or within a
    // string also takes the way over the selected rows.
    if (!sql.contains(QLatin1Char('&'))) {
        // The outcome appears in the SQL window, so nothing is recorded or told here, and an
        // exception goes on to the caller.
        if (sqlWindow) {
            runOne(form, sql, sqlWindow);
            return;
        }
        QString serverError;
        {
            // The inner block ends the busy state before tell() opens its message box.
            qxui::BusyScope busy;
            try {
                runOne(form, sql, sqlWindow);
                record.Done << sql;
            } catch (const pg::Error &e) {
                // Ignoring errors applies to the rows of a command run per
                // object; a single statement that failed is reported as such.
                if (e.isCancel()) {
                    // serverError stays empty for a cancelled statement, so the message is made
                    // from the record and not from an error text.
                    record.noteError(sql, e);
                } else {
                    record.Failed << TRunRecord::failureLine(sql, e.message());
                    serverError = sqlErrorText(e) + QStringLiteral("\r\n\r\n") + sql;
                }
            }
        }
        tell(serverError, QString());
        return;
    }

    // The variables take their values from rows, so without a selection there is nothing to run
    // and the command ends without a message.
    if (!form->lstObject || form->lstObject->SelCount() == 0)
        return;
    QStringList captions;
    for (int c = 0; c < form->lstObject->ColumnCount(); ++c)
        captions << form->lstObject->Column(c).Caption;
    // The column captions decide which values are handled as names and which as type lists. They
    // are the same for the whole run, so both sets are worked out once.
    const QSet<int> nameSubItems = NameSubItems(captions);
    const QSet<int> typeListSubItems = TypeListSubItems(captions);
    // This server setting decides whether a backslash in a plain '...' literal is an ordinary
    // character or an escape, so the substitution has to know it to quote values correctly.
    const bool scs = form->dbsMain.standardConformingStrings();
    // Copied before the run, because rows that succeed lose their selection on the way. The list
    // of rows not run is later cut from this copy by position, which relies on the rows being
    // visited in the same order.
    const QList<TqxListItem *> rows = form->lstObject->SelectedItems();
    // A failure the user did not choose to pass over, or a statement
    // stopped on the server, ends the run at its row.
    struct EndRun {};
    qsizetype reached = 0;   // the rows the run came to
    QString serverError;
    try {
        form->ForEachSelectedRow(
            [&](TqxListItem *item) {
                // Counted before anything can fail, so a failing row counts as reached and is not
                // also listed as not run.
                ++reached;
                // Holds the command's own text until the substitution succeeds, so a row whose
                // values cannot be put in is reported with the unfilled statement, and a later
                // failure with the statement as it was sent.
                QString one = sql;
                // Records the failed row, then follows the command's ignore-errors flag: with it
                // set the run goes on to the next row, without it serverError is filled and EndRun
                // leaves the loop. `message` is the full text for the box, `why` the short reason
                // for the record.
                auto fail = [&](const QString &message, const QString &why) {
                    record.Failed << TRunRecord::failureLine(one, why);
                    // The row stays selected, so the user sees which failed.
                    if (error)
                        return;
                    serverError = message + QStringLiteral("\r\n\r\n") + one;
                    throw EndRun();
                };
                // A function's argument list goes into code from the catalog,
                // by the row's OID: its text cannot tell "a.b" from a.b.
                const ArgumentTypes argumentTypes = [&] {
                    // The errors raised in this function reach the qxui::Error handler below when
                    // the substitution calls it, so they fail this row and obey the ignore-errors
                    // flag like any other.
                    if (item->ImageIndex() != ObjectKind::Function)
                        throw qxui::Error(QStringLiteral("関数の行ではないため、引数の並びを SQL 文に埋め込めません。"));
                    // Text that is not a number gives 0, which PostgreSQL uses as the invalid OID.
                    const quint32 oid = item->SubItem(8).toUInt();
                    const ddl::RoutineArgumentTypes read = ddl::routineArgumentTypes(form->dbsMain, oid);
                    if (!read.found)
                        throw qxui::Error(QStringLiteral("関数 (OID %1) が見つからないため、引数の並びを SQL 文に埋め込めません。")
                                              .arg(oid));
                    // `missing` counts from 0 and is negative when the types were all found; the
                    // message counts from 1, so a value of 0 is told as argument 1.
                    if (read.missing >= 0)
                        throw qxui::Error(QStringLiteral("関数の %1 番目の引数の型 (OID %2) が見つからないため、"
                                                         "引数の並びを SQL 文に埋め込めません。")
                                              .arg(read.missing + 1)
                                              .arg(read.missingOid));
                    QVector<ArgumentType> types;
                    // modes.value(i) gives an empty default where the list of modes is shorter
                    // than the list of types, while at(i) would require an entry.
                    for (int i = 0; i < read.types.size(); ++i)
                        types.append({read.modes.value(i), read.types.at(i).schema, read.types.at(i).name});
                    return types;
                };
                try {
                    one = SubstituteVariables(sql, item->Caption(), item->SubItems(), nameSubItems, scs,
                                              typeListSubItems, argumentTypes);
                    runOne(form, one, sqlWindow);
                } catch (const pg::Error &e) {
                    // A statement cancelled on the session ends the run even when errors are
                    // ignored; otherwise stopping one row would just start the next.
                    if (e.isCancel() && !sqlWindow) {
                        record.noteError(one, e);
                        throw EndRun();
                    }
                    fail(sqlErrorText(e), CleanMessageText(e.message()));
                    return;
                } catch (const qxui::Error &e) {
                    fail(e.message(), e.message());
                    return;
                }
                record.Done << one;
                // Taking the selection off finished rows leaves the failed and unreached ones
                // selected, so the command can be started again for just those.
                item->setSelected(false);
            },
            false, true);
    } catch (const EndRun &) {
    }
    if (sqlWindow) {
        // the SQL windows tell their own runs; a statement that could not
        // be made for a row is told here
        if (!serverError.isEmpty())
            ShowMsg(serverError, MB_ICONERROR);
        return;
    }
    // With five rows selected and the run ended at the third, `reached` is 3, and the rows at
    // index 3 and 4, the fourth and fifth, are listed as not run.
    for (qsizetype i = reached; i < rows.size(); ++i)
        record.NotRun << rows.at(i)->Caption();
    // Esc between two rows ends the run before its last row
    if (serverError.isEmpty() && reached < rows.size())
        record.Stopped = true;
    // The note is added when failures were passed over. If one ended the run, serverError already
    // tells of it and the note is left out.
    tell(serverError, record.Errors() > 0 && serverError.isEmpty()
                    ? QStringLiteral("エラーになったオブジェクトは選択されたままです。")
                    : QString());
}

// Entry point of the main window's command menu, which belongs to no form: the command runs on the
// session that is current at the click.
void mnuUserCommandClick(QAction *sender)
{
    TSessionHost *host = SessionHost();
    if (!host || !host->CurrentSession())
        return;
    // a failure the command did not report itself (the server gone, a file
    // that cannot be read) is shown with its reason; a stop shows nothing
    qxui::guarded([&] { UserCommandClick(host->CurrentSession(), sender); });
}

} // namespace usercmd

// --- the editor ------------------------------------------------------------

TfrmUserCommand::TfrmUserCommand(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserCommand"));
    setWindowTitle(QString::fromUtf8(qxwords::UserCommands));
    // Keeps the editor above the other windows and takes away the title bar's help button.
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    auto *lay = new QVBoxLayout(this);
    tolMain = new QToolBar(this);
    tolMain->setObjectName(QStringLiteral("tolMain"));
    tolMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Makes a button, gives it an object name and stores it in the member passed by reference; the
    // members are used by the connections further down, so the buttons have to exist first.
    auto act = [this](QAction *&a, const char *name, const char *caption, int image) {
        a = tolMain->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        qxui::setImage(a, image);
    };
    act(actSave, "actSave", qxwords::SaveCaption, 15);
    act(actAdd, "actAdd", qxwords::AddCaption, 39);
    act(actDelete, "actDelete", qxwords::DeleteCaption, 41);
    act(actRefresh, "actRefresh", qxwords::RevertCaption, 16);
    act(actExit, "actExit", qxwords::ExitCaption, 42);
    lay->addWidget(tolMain);
    // Alt with a button's letter runs it wherever the focus is in the
    // window (the name, the statement) and types nothing
    qxui::ToolBarKeys(this, {tolMain});

    auto *split = new QSplitter(Qt::Horizontal, this);
    lstCommand = new QListWidget(split);
    lstCommand->setObjectName(QStringLiteral("lstCommand"));
    auto *right = new QWidget(split);
    auto *grid = new QGridLayout(right);
    grid->setContentsMargins(4, 0, 0, 0);
    txtName = new TqxStrEdit(right);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtSeq = new TqxNumEdit(right);
    txtSeq->setObjectName(QStringLiteral("txtSeq"));
    hotCommand = new QKeySequenceEdit(right);
    hotCommand->setObjectName(QStringLiteral("hotCommand"));
    chkDialog = new QCheckBox(QStringLiteral("実行時に確認画面を表示する"), right);
    chkDialog->setObjectName(QStringLiteral("chkDialog"));
    chkSQLWindow = new QCheckBox(QStringLiteral("SQL実行画面を使用する"), right);
    chkSQLWindow->setObjectName(QStringLiteral("chkSQLWindow"));
    chkError = new QCheckBox(QString::fromUtf8(qxwords::IgnoreErrors), right);
    chkError->setObjectName(QStringLiteral("chkError"));
    grid->addWidget(new QLabel(QStringLiteral("名　前"), right), 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("コマンド番号"), right), 1, 0);
    grid->addWidget(txtSeq, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(qxwords::Shortcut), right), 2, 0);
    grid->addWidget(hotCommand, 2, 1);
    grid->addWidget(chkDialog, 3, 0, 1, 2);
    grid->addWidget(chkSQLWindow, 4, 0, 1, 2);
    grid->addWidget(chkError, 5, 0, 1, 2);
    auto *legend = new QVBoxLayout;
    for (const char *t : {"【 利用可能な置換変数 】", "&&0 または &&NAME  →オブジェクト名", "&&1 または &&OWNER →スキーマ名",
                          "&&2 または &&TYPE  →オブジェクトタイプ", "&&3～ 　　        →その他の情報",
                          "※数値はオブジェクトリスト中の詳細情報の連番です。",
                          "【 置換のしかた 】",
                          "・名前（オブジェクト名・スキーマ名・テーブル名などの列）→ \"名前\"（引用符付きの識別子）",
                          "・&&NAME_BAK のように語に続けた変数 → 全体で一つの \"識別子\"",
                          "・&&TYPE → キーワードのまま　・その他の情報 → '文字列'",
                          "・'…' \"…\" コメントの中 → その引用の規則でエスケープして埋め込み",
                          "・DO / FUNCTION の $$ 本体 → LANGUAGE plpgsql / sql のときだけ、本体の中の規則で埋め込み",
                          "・埋め込めない値の行はエラーになります"}) {
        // A doubled ampersand shows as one.
        auto *l = new QLabel(QString::fromUtf8(t).replace(QStringLiteral("&&"), QStringLiteral("&")), right);
        // Without this QLabel guesses the format from the content and could read a text as rich
        // text.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        legend->addWidget(l);
    }
    legend->addStretch();
    grid->addLayout(legend, 0, 2, 6, 1);
    grid->setColumnStretch(1, 1);
    split->addWidget(lstCommand);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    lay->addWidget(split);
    txtSQL = new TqxMemo(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    lay->addWidget(txtSQL, 1);
    resize(720, 520);

    // Names are kept in upper case.
    connect(txtName, &QLineEdit::textEdited, this, [this](const QString &t) {
        // textEdited is sent for the user's typing and not for setText, so the call below does not
        // come back here, and names loaded from files keep their spelling. setText moves the
        // cursor to the end; without putting it back, typing in the middle of a name would jump.
        const QString up = t.toUpper();
        if (up != t) {
            const int pos = txtName->cursorPosition();
            txtName->setText(up);
            txtName->setCursorPosition(pos);
        }
    });
    // These change signals also fire when the code fills the fields, which is why Changed() looks
    // at FLoading.
    connect(txtName, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(txtSeq, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(hotCommand, &QKeySequenceEdit::keySequenceChanged, this, [this] { Changed(); });
    for (QCheckBox *c : {chkDialog, chkSQLWindow, chkError})
        connect(c, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(txtSQL, &QsciScintilla::textChanged, this, [this] { Changed(); });
    // A click loads a command, while moving the current row with the keys just refreshes the
    // buttons. The current row and FShown, the row whose data is in the fields, can therefore
    // differ.
    connect(lstCommand, &QListWidget::itemClicked, this, [this] { qxui::guarded([this] { lstCommandClick(); }); });
    connect(lstCommand, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    connect(actSave, &QAction::triggered, this, [this] { qxui::guarded([this] { actSaveExecute(); }); });
    connect(actAdd, &QAction::triggered, this, [this] { qxui::guarded([this] { actAddExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { qxui::guarded([this] { actDeleteExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { qxui::guarded([this] { actRefreshExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { actExitExecute(); });
    // Without the SQL window a command can only run on the session.
    chkSQLWindow->setEnabled(bool(usercmd::SQLWindowHook));
    // Sets the buttons for a list that is still empty; LoadCommandList has to be called before the
    // window is of use.
    UpdateActions();
}

void TfrmUserCommand::Changed()
{
    // Filling the fields from a file or correcting the name is not an edit by the user.
    if (FLoading)
        return;
    FModified = true;
    UpdateActions();
}

void TfrmUserCommand::UpdateActions()
{
    const bool selected = lstCommand->currentRow() >= 0;
    // Save writes under the name that was loaded or last saved. Once the name has been changed the
    // button goes off and the command has to go through Add, which checks for duplicates.
    actSave->setEnabled(selected && FModified && !txtName->IsChanged());
    actAdd->setEnabled(FModified);
    actDelete->setEnabled(selected);
    actRefresh->setEnabled(FModified);
}

void TfrmUserCommand::SelectRow(int row)
{
    // Blocks currentRowChanged, so the buttons are not refreshed by this; a caller that needs that
    // calls UpdateActions afterwards. Row -1 means no current row.
    const QSignalBlocker block(lstCommand);
    lstCommand->setCurrentRow(row);
}

// Reads the folder anew and shows the first command, or empty fields when there is none. Edits not
// saved are lost, because ShowCommand resets them.
void TfrmUserCommand::LoadCommandList()
{
    lstCommand->clear();
    for (const QString &name : usercmd::FileNames()) {
        auto *item = new QListWidgetItem(name, lstCommand);
        // The command number travels with the item, so SortCommandList can sort without opening
        // the files.
        item->setData(Qt::UserRole, usercmd::ReadSeq(name));
    }
    SortCommandList();
    SelectRow(lstCommand->count() > 0 ? 0 : -1);
    ShowCommand();
}

void TfrmUserCommand::SortCommandList()
{
    // The items are thrown away and made again below, so the current one is remembered by its
    // name.
    const QString current = lstCommand->currentItem() ? lstCommand->currentItem()->text() : QString();
    QList<QPair<QString, int>> items;
    for (int i = 0; i < lstCommand->count(); ++i)
        items.append({lstCommand->item(i)->text(), lstCommand->item(i)->data(Qt::UserRole).toInt()});
    usercmd::SortCommands(items);
    const QSignalBlocker block(lstCommand);
    lstCommand->clear();
    int row = -1;
    for (const auto &p : items) {
        auto *item = new QListWidgetItem(p.first, lstCommand);
        item->setData(Qt::UserRole, p.second);
        if (p.first == current)
            row = lstCommand->count() - 1;
    }
    lstCommand->setCurrentRow(row);
    // Row numbers change with the sort, so FShown follows the current command: if it moves from
    // row 0 to row 2, FShown becomes 2. With no current row, or with nothing shown yet (-1), it
    // stays as it is.
    FShown = row >= 0 && FShown >= 0 ? row : FShown;
}

void TfrmUserCommand::ShowCommand()
{
    FLoading = true;
    // Runs on each way out, also when reading throws. The name just loaded becomes the one later
    // changes are compared with, and the fields count as unmodified; after a failed read they are
    // simply empty.
    struct Done {
        TfrmUserCommand *w;
        ~Done()
        {
            w->txtName->Save();
            w->FLoading = false;
            w->FModified = false;
            w->UpdateActions();
        }
    } done{this};
    // Set before the file is read, so a command that cannot be read still counts as the one shown
    // and its row stays the one to return to.
    FShown = lstCommand->currentRow();
    txtName->clear();
    txtSeq->clear();
    hotCommand->clear();
    for (QCheckBox *c : {chkDialog, chkSQLWindow, chkError})
        c->setChecked(false);
    txtSQL->setText(QString());
    if (FShown < 0)
        return;
    const QString name = lstCommand->item(FShown)->text();
    QDomElement body;
    QString error;
    // The fields have been cleared by now, so a failure does not leave the previous command's data
    // under the new row.
    switch (qxdoc::Read(usercmd::FilePath(name), QStringLiteral("USERCMD"), &body, nullptr, &error)) {
    case qxdoc::ReadStatus::Ok:
        break;
    case qxdoc::ReadStatus::Refused:
        throw qxui::Error(QString::fromUtf8(qxwords::UnsupportedFileVersion));
    case qxdoc::ReadStatus::Unreadable:
        throw qxui::Error(error);
    default:
        ShowMsg(QString::fromUtf8(qxwords::UnknownFileFormat), MB_ICONERROR);
        qxui::Abort();
    }
    txtName->setText(name);
    // Attributes missing from the file give 0, that is number 0, no flag set.
    txtSeq->setValueInt(qxdoc::IntAttr(body, QStringLiteral("SEQ"), 0));
    hotCommand->setKeySequence(usercmd::ShortCutToKey(qxdoc::IntAttr(body, QStringLiteral("SHORTCUT"), 0)));
    chkDialog->setChecked(qxdoc::IntAttr(body, QStringLiteral("DIALOG"), 0) != 0);
    chkSQLWindow->setChecked(qxdoc::IntAttr(body, QStringLiteral("SQLWINDOW"), 0) != 0);
    chkError->setChecked(qxdoc::IntAttr(body, QStringLiteral("ERROR"), 0) != 0);
    txtSQL->setText(qxdoc::TextAttr(body, QStringLiteral("SQL")));
    // Without this, undo could take the user back past the loading, to an emptied editor or the
    // command shown before.
    txtSQL->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    txtSQL->setCursorPosition(0, 0);
}

// Checks the input, writes the file, then brings list and fields into line with it. Refusals and
// write failures leave by exception, so callers that go on afterwards, such as lstCommandClick and
// closeEvent, can count on the command being saved.
void TfrmUserCommand::SaveCommand()
{
    // The name becomes a file name: it keeps only what a file name in the
    // command folder can hold.
    const QString name = usercmd::CleanName(txtName->text());
    if (name.isEmpty()) {
        ShowMsg(QString::fromUtf8(qxwords::EnterName), MB_ICONWARNING);
        txtName->setFocus();
        qxui::Abort();
    }
    if (txtSQL->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("ＳＱＬ文を入力して下さい。"), MB_ICONWARNING);
        txtSQL->setFocus();
        qxui::Abort();
    }
    TUserCommand cmd;
    cmd.Name = name;
    cmd.Seq = txtSeq->ValueInt();
    cmd.ShortCut = usercmd::KeyToShortCut(hotCommand->keySequence());
    cmd.Dialog = chkDialog->isChecked();
    cmd.SQLWindow = chkSQLWindow->isChecked();
    cmd.Error = chkError->isChecked();
    cmd.SQL = txtSQL->text();
    // An existing file of that name in another case is replaced.
    const QString old = usercmd::FilePath(name);
    if (QFileInfo::exists(old) && QFileInfo(old).completeBaseName() != name)
        QFile::remove(old);
    // The list and FModified are changed after this succeeds; on failure the entries stay in the
    // fields and still count as unsaved.
    if (!usercmd::WriteCommand(cmd))
        throw qxui::Error(QStringLiteral("ファイルに書き込めません。\r\n") + usercmd::Folder() + name + QStringLiteral(".cmd"));
    // Looked up without regard to case: saving "ABC" while the list holds "abc" renames that item
    // instead of adding a second one.
    int row = -1;
    for (int i = 0; i < lstCommand->count(); ++i)
        if (lstCommand->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            row = i;
    if (row < 0) {
        auto *item = new QListWidgetItem(name, lstCommand);
        item->setData(Qt::UserRole, cmd.Seq);
        SelectRow(lstCommand->count() - 1);
    } else {
        lstCommand->item(row)->setText(name);
        lstCommand->item(row)->setData(Qt::UserRole, cmd.Seq);
        SelectRow(row);
    }
    // The saved item was made current above, and the sort keeps it so; FShown is then taken from
    // its new row.
    SortCommandList();
    FShown = lstCommand->currentRow();
    // CleanName may have changed what was typed, and the box has to show the name really used.
    // FLoading keeps this from counting as an edit.
    if (txtName->text() != name) {
        FLoading = true;
        txtName->setText(name);
        FLoading = false;
    }
    // From here on the saved name is the one IsChanged compares with, so Save is available again
    // after the next edit.
    txtName->Save();
    FModified = false;
    UpdateActions();
}

void TfrmUserCommand::actSaveExecute()
{
    if (lstCommand->currentRow() >= 0)
        SaveCommand();
}

void TfrmUserCommand::actAddExecute()
{
    // Compares the cleaned name, as that is what SaveCommand writes. The current row is passed
    // over: with SALES current and STOCK also in the list, STOCK is refused while SALES goes
    // through and overwrites its own file. Under a new name the old command stays.
    const QString name = usercmd::CleanName(txtName->text());
    for (int i = 0; i < lstCommand->count(); ++i)
        if (i != lstCommand->currentRow() && lstCommand->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
            ShowMsg(QStringLiteral("同名のコマンドが既に存在しています。"), MB_ICONWARNING);
            txtName->setFocus();
            qxui::Abort();
        }
    SaveCommand();
}

void TfrmUserCommand::actDeleteExecute()
{
    QListWidgetItem *item = lstCommand->currentItem();
    if (!item)
        return;
    // The second button, No, is the default, so pressing Enter does not delete.
    if (ShowMsg(QStringLiteral("選択中のコマンドを削除しますか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    QFile::remove(usercmd::FilePath(item->text()));
    // Reading the folder again shows the files that are really there, including this one if it
    // could not be removed.
    LoadCommandList();
}

void TfrmUserCommand::actRefreshExecute()
{
    // Reverting means reading the file of the current row again; with no current row the fields
    // are emptied.
    if (ShowMsg(QString::fromUtf8(qxwords::RevertAllChanges), MB_YESNO | MB_ICONQUESTION) == IDYES)
        ShowCommand();
}

void TfrmUserCommand::actExitExecute()
{
    // Goes through closeEvent, so unsaved edits are asked about here as well.
    close();
}

void TfrmUserCommand::lstCommandClick()
{
    // The list has already moved to the clicked row, while FShown still names the row whose data
    // is being edited.
    const int clicked = lstCommand->currentRow();
    if (FModified && clicked != FShown) {
        const int answer = ShowMsg(QStringLiteral("情報が変更されています。登録しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            SelectRow(FShown);
            return;
        }
        if (answer == IDYES) {
            // Saving sorts the list again and may shift rows, so the clicked command is remembered
            // by name and looked up afterwards. The edited row is selected first, so that a save
            // which fails leaves the user on the command still being edited.
            const QString target = lstCommand->item(clicked)->text();
            SelectRow(FShown);
            SaveCommand();
            for (int i = 0; i < lstCommand->count(); ++i)
                if (lstCommand->item(i)->text() == target)
                    SelectRow(i);
        }
    }
    // Reached after No as well, where loading the clicked command drops the edits.
    ShowCommand();
}

void TfrmUserCommand::closeEvent(QCloseEvent *e)
{
    if (FModified) {
        const int answer = ShowMsg(QStringLiteral("情報が変更されています。登録しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            e->ignore();
            return;
        }
        // guarded reports the failure and gives false, and the window then stays open with the
        // edits in place. No goes on to close without saving.
        if (answer == IDYES && !qxui::guarded([this] { SaveCommand(); })) {
            e->ignore();
            return;
        }
    }
    QDialog::closeEvent(e);
}

void TfrmUserCommand::ShowWindow()
{
    // Declared before the dialog, so it is destroyed after it: the menus are rebuilt once the
    // editor is gone, also when loading the list throws.
    struct Rebuild {
        ~Rebuild() { usercmd::SetCommandList(); }
    } rebuild;
    TfrmUserCommand dlg(SessionHostWindow());
    dlg.LoadCommandList();
    ApplyEditorSetting(dlg.txtSQL);
    qxui::Dialogs::exec(&dlg);
}
