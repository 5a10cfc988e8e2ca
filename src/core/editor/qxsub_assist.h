#pragma once
// Completion of schema, object and column names in the SQL editors: the
// popup list that takes the keyboard while it is open, the helpers that
// normalise and quote the names, and the catalog lookups.

#include "sqltext/sqlquote.h"

#include <QIcon>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVector>

#include <functional>

class TqxMemo;

// The popup list of completion entries. The typed partial name is kept in a
// hidden one-line buffer; the entries whose names begin with it are shown.
//
// The typed word keeps naming what the server would read for it: the row
// selected as the list is filled is the entry that is that very name, else
// the first entry that continues it in the same case (never a name that
// merely reads alike in another case), else none; so the highlight shows
// what Enter, Tab and a double click take. Where no row is highlighted,
// or the typed word's own entry is, Enter breaks the line. A key that is also text (space, ";", ",", ".",
// "%") takes a row only when it is the word's own entry, a row the user
// picked with the list's keys or the mouse, or any row when nothing was
// typed yet; otherwise the list goes and the key is typed, the word staying
// as typed.
class TqxCodeAssist : public QTreeWidget
{
    Q_OBJECT
public:
    TqxCodeAssist(TqxMemo *AEdit, QWidget *AOwner, int X, int Y);

    void SetBuffer(const QString &text);
    QString Buffer() const { return FBuffer->text(); }
    void ShowItems();
    void AddItems();
    // An entry: the name as the catalog holds it (a reserved word for a
    // key-word entry), its type text and image. The list shows the name as
    // ShownName writes it.
    void AddEntry(const QString &caption, const QString &subItem, int image);
    // The image of a reserved word's entry: it goes in as it stands.
    static constexpr int KeywordImage = 10;
    // The role of a row that holds its entry's name.
    static constexpr int NameRole = Qt::UserRole + 2;
    // Puts the selected entry into the editor (its name quoted when needed)
    // and reports whether there was one.
    bool Commit();
    // Whether a row is selected (the one Commit puts in).
    bool HasSelectedEntry() const;
    // Whether the list offers nothing but what is typed already: its only
    // entry would put in the very text typed (a key word in any case). Such
    // a list is not shown, and Enter in it breaks the line.
    bool OffersOnlyTyped() const;

    int FilteredCount() const { return CaptionListW.size(); }

    // The main window's image list: image index to icon. Set by the shell.
    static std::function<QIcon(int)> ImageProvider;

    static constexpr int ItemMax = 100;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    // Tab is a key of the list, not a move to the next control.
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void addRow(int filteredIndex);
    void passToEditor(QEvent *e);
    void closeAndPass(QEvent *e);
    // Puts in the selected entry, closes the list and types the key `e`
    // (none: nothing) into the editor.
    void commitAndClose(QKeyEvent *e);
    // The name the typed text stands for as the server reads it (an open
    // quoted start: its characters so far); `quoted` whether it is written
    // in double quotes.
    QString typedName(bool *quoted) const;
    // Whether the filtered entry `k` is the typed word's own: the name
    // `name` (typedName) is, or for a key word, the word in any case.
    bool isOwnEntry(int k, const QString &name, bool quoted) const;
    // Whether the highlighted row is the typed word's own entry.
    bool ownEntrySelected() const;
    // Whether the typed text stands for nothing yet.
    bool nothingTyped() const { return FBuffer->text().trimmed().isEmpty(); }
    // A key that is also text: takes the selected row, or goes into the
    // editor as typed, the list closing (see the class).
    void textKey(QKeyEvent *e);
    // Whether the buffer holds the start of a name in double quotes, still
    // open: every character typed then is part of the name.
    bool inQuotedName() const;
    // After a key changed the typed text: the list goes when it offers
    // nothing more.
    void closeWhenOnlyTyped();
    QString committedText(int filteredIndex) const;

    TqxMemo *FOwner;
    QLineEdit *FBuffer;
    QStringList CaptionList;
    QStringList SubItemList;
    QVector<int> ImageList;
    QStringList CaptionListW;
    QStringList SubItemListW;
    QVector<int> ImageListW;
    bool FInScroll = false;
    // The selected row is the typed word's own entry (selected as the list
    // was filled).
    bool FOwnSelected = false;
    // The user moved to the selected row (list keys, a click).
    bool FChosen = false;
};

// A trailing ";" is dropped; the rest is read as the server reads a name: a
// text that begins with a double quote is unquoted, any other has the ASCII
// letters A to Z folded to lower case (no other letter).
QString NormalizeCompletionName(const QString &text);

// A name of the list (read from the catalog) as it is to be written into SQL,
// by the program's one quoting rule with the name case passed in: a name that
// happens to begin with a double quote is quoted in full like any other.
QString QuoteCompletionName(const QString &text, sqltext::NameCase nameCase);

namespace pg { class Query; }

// Set by the function source window: the OID of the existing procedure,
// function or package body that `host` holds, 0 when it holds none (or a
// new one). Completion on an empty place offers that function's arguments,
// and a point after an argument whose type is a table's (or view's) row
// lists that table's columns.
extern std::function<quint32(QWidget *host)> CodeAssistFunctionOid;

// Offers completion of the dotted name at the editor's caret: works out what
// its parts name, fills the popup with the objects of a schema or the
// columns of a table, or puts a single match in at once. `query` is one of
// the session's queries: the reads go to its connection (nothing without
// one); `X`, `Y` the caret in pixels. The server version and the DBA flag are not used. Query
// errors propagate.
void ShowCodeAssist(TqxMemo *AEdit, QWidget *AOwner, pg::Query *query,
                    const QString &metaDefSchema, int dbVer, bool dbaMode, int X, int Y);

namespace pg { class Connection; }

// The session a window's completion reads from: its connection (none: no
// completion), server version and DBA flag.
struct TCodeAssistSession {
    pg::Connection *connection = nullptr;
    int dbVer = 0;
    bool dbaMode = false;
};

// Lets `memo` ask `host` for completion: every request of the editor calls
// ShowCodeAssist with the session `session` names at that moment and the
// session's log-in schema. The reads go through a query of their own, made
// on first use and kept as long as the editor; a read-only editor (a log,
// a shown source) is offered nothing. An editor is connected once: a second
// call for it does nothing.
void ConnectCodeAssist(TqxMemo *memo, QWidget *host, std::function<TCodeAssistSession()> session);
