#pragma once
// Small services the definition windows of table parts (index, constraint,
// trigger, rule) share: lookup lists into combo boxes, the delete question
// and the columns of a relation.

#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QListWidget;
class QWidget;
class TqxListBox;
class TfrmObject;
class TqxForm;

namespace qxdef {

// The session's MetaDefSchema (the schema prefix rule of scripts).
QString metaSchema(TfrmObject *session);
// The columns of schema.relation in column order (dropped ones left out).
QStringList relationColumns(TfrmObject *session, const QString &schema, const QString &relation);
// "オブジェクトを削除しますか？" (No the default); with `cascade` the box
// carries the check box "CASCADE オプション" and reports its state there.
bool confirmDelete(bool *cascade = nullptr);
// Drops a window's object (`name` as the record names it) with `statement`
// on the session, told from the record of that run of one step:
// "オブジェクトが削除されました。" and the status bar when the server
// dropped it. When the server refused, the status bar says nothing was
// dropped and the server's error is thrown on; Esc while it waited is told
// as a stop and ends silently (EAbort). Either way the window stays.
// `exec` sends the statement where the session's ExecuteSQL cannot (a
// statement the server refuses inside a transaction block); `done`, when
// given, is the word a drop that went through is told with.
void dropObject(TfrmObject *session, const QString &name, const QString &statement,
                const std::function<void(const QString &)> &exec = {}, const char *done = nullptr);
// The window's Width and Height under GUI\<key>, read when the key exists
// and written only while the window is in its normal state.
void loadSize(QWidget *window, const QString &key);
void saveSize(QWidget *window, const QString &key);

// The two column lists of the key and index pages, made in `parent` and
// placed in rows 0 (titles) and 1 of `grid`: the chosen columns
// ("インデックスの列", `chosen`) in grid column 0 and the table's columns
// ("テーブルの列", `table`) in grid column 2, the buttons between them being
// the caller's. Both take several selected items. The table's columns are
// item texts as the catalog names them, shown as ShownName writes them.
void addColumnLists(QGridLayout *grid, QWidget *parent, TqxListBox *&chosen, TqxListBox *&table);
// The texts of the items of `list`, in order.
QStringList itemTexts(const QListWidget *list);
// Removes every item of `list` (`all`) or its selected ones; true when one
// went.
bool removeItems(QListWidget *list, bool all);

} // namespace qxdef
