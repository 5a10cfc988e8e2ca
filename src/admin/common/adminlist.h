#pragma once
// What the user/role/schema list and the tablespace list share: the set-up
// of their lists and keys, opening the selected rows, dropping
// the selected rows (with further passes for rows that failed while a pass
// still dropped something), renaming a row in place, and writing the DDL
// scripts of the selected rows into files.

#include "core/ui/qxrunrecord.h"
#include "platform/base/objectkind.h"

#include <QString>

#include <functional>
#include <memory>

namespace pg { class Connection; }
class QWidget;
class TfrmObject;
class TqxDefineForm;
class TqxListItem;
class TqxListView;

namespace adminlist {

// A list window's entries: the main window's menu item `mainAction` (on
// the current session) and the object list's action `listAction` (on that
// window's session) both run `open`.
void RegisterEntries(const QString &mainAction, const QString &listAction, std::function<void(TfrmObject *)> open);

// The name row of a definition window whose object has no schema (a role,
// a tablespace): the schema box and its label hidden. The typed text has no
// length limit of its own: a name that needs quotes is longer as text than
// as a name, and the name's length is the server's to count
// (CheckNameLength).
void NameOnly(TqxDefineForm *window);
// The name of a new object fits the server's 63 bytes (counted in the
// database's encoding): a longer one would be cut short by the server, so
// it is refused with a message and the focus goes to the name box.
void CheckNameLength(TqxDefineForm *window, TfrmObject *session);
// Asks whether a grant or admin option is to be taken away with what was
// passed on with it; false when the user says No.
bool AskRevokeCascade(bool *cascade);

// Several rows selectable, each with the image of its kind, a pop-up menu
// asked for by the window; `renames`: F2 edits the caption in place, a name
// (the rows' captions are the names of the objects they stand for).
void SetUpList(TqxListView *list, bool renames);

// Return and Enter run `open`, Delete runs `drop` (not while a caption is
// being edited); errors are shown.
void WireListKeys(TqxListView *list, std::function<void()> open, std::function<void()> drop);

// Opens the selected rows one by one with `open`, each row unselected once
// open, the count shown in the status bar; Esc ends the walk, and so does
// `open` returning false.
void OpenSelected(TqxListView *list, const std::function<bool(TqxListItem *)> &open);

// The question before rows are dropped: "オブジェクトを削除しますか？", No
// preselected, with the box "削除時のエラーを無視する" (the DelErr option,
// stored whatever the answer) and, when `cascade` is given, the box
// "CASCADE オプション" (cleared each time). True on Yes.
bool AskDelete(bool *cascade);

// Drops the selected rows of `list` (DropListRows) with the statement
// `drop` makes of each, a row named by its caption; `exec` runs one
// statement (none: the session's ExecuteSQL); `refusal` says why a row
// may not be dropped at all (TListDrop::refusal). The record it returns is
// told by its tell().
TRunRecord DropSelected(TfrmObject *session, TqxListView *list, bool ignoreErrors,
                        const std::function<QString(TqxListItem *)> &drop,
                        const std::function<void(const QString &)> &exec = nullptr,
                        const std::function<QString(const TqxListItem *)> &refusal = nullptr);

// Runs statements that cannot run inside a transaction block (CREATE and
// DROP TABLESPACE): on the session while it has no open block; otherwise on
// a connection of its own with the session's log-on, so the user's block is
// neither ended nor broken (the user is told once).
class OutsideBlock
{
public:
    explicit OutsideBlock(TfrmObject *session);
    ~OutsideBlock();
    void exec(const QString &sql);

private:
    TfrmObject *m_session;
    std::unique_ptr<pg::Connection> m_own;
};

// The DDL scripts of the selected rows into files: asks for the output
// settings, then writes each row's script (object type `code(row)`, the
// caption as name) into its own file named after the caption (kept inside
// the chosen folder, in a folder per type when asked) or appended to one
// file. `grants` writes, where the options ask for it, the privileges the
// row's role holds. Returns false when the user cancelled.
bool WriteScripts(TfrmObject *session, TqxListView *list, const std::function<ObjectKind::Code(TqxListItem *)> &code,
                  bool grants);

// The statement of an accepted in-place rename, run on the session; on
// failure the caption keeps the old name and the error is shown. An
// unchanged name sends nothing.
void RenameRow(TfrmObject *session, TqxListItem *item, QString &text, ObjectKind::Code kind);

// Shows "count / total" in the main window's status bar (none: the default).
void ShowProgress(int count, int total);

} // namespace adminlist
