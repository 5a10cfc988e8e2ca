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
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void addRow(int filteredIndex);
    void passToEditor(QEvent *e);
    void closeAndPass(QEvent *e);
    void commitAndClose(const QString &typed);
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
// new one). Completion on an empty place offers that function's arguments.
extern std::function<quint32(QWidget *host)> CodeAssistFunctionOid;

// Offers completion of the dotted name at the editor's caret: works out what
// its parts name, fills the popup with the objects of a schema or the
// columns of a table, or puts a single match in at once. `query` is one of
// the session's queries: the reads go to its connection (nothing without
// one); `X`, `Y` the caret in pixels. The server version and the DBA flag are not used. Query
// errors propagate.
void ShowCodeAssist(TqxMemo *AEdit, QWidget *AOwner, pg::Query *query,
                    const QString &metaDefSchema, int dbVer, bool dbaMode, int X, int Y);
