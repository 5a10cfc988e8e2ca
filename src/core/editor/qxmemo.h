#pragma once
// The text editor control of every window that shows or edits SQL, DDL,
// sources and logs. It adds to the editing control what the program's SQL
// work needs: the word under the caret for completion and the life of the
// completion popup, SQL-aware word selection, case conversion of the
// selection, a jump that shows context, undo and redo on request of the main
// window, and one keyboard macro that all editors share.
//
// Every position and column this class takes or returns counts characters
// (UTF-16 code units of the text), whatever the control uses inside.

#include "core/editor/qxsub_keys.h"
#include "sqltext/sqllex.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QsciLexerSQL;
class TqxCodeAssist;

enum TqxMacroStatus { msNone, msRecording, msWaiting, msRunning };

// Kinds of recorded keyboard input.
enum : quint32 {
    qxKeyDown = 1, // a key with its text
    qxImeChar = 2, // text committed by an input method
    qxChar = 3     // a plain character
};

struct TKeyMacroData {
    quint32 Msg = 0;
    quint32 CharCode = 0;  // the key (Qt key codes of special keys need 32 bits)
    qint32 KeyData = 0;    // the keyboard modifiers
    quint8 Shift = 0, Ctrl = 0, Alt = 0; // 0x80 while held down
    QString Text;          // the text the key or the input method produced
};

// The one keyboard macro that every editor shares.
class TqxMacroList
{
public:
    ~TqxMacroList() { Clear(); }
    void Add(quint32 msg, quint32 charCode = 0, qint32 keyData = 0,
             Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString());
    void Clear() { FItems.clear(); FIMECharCount = 0; }
    int Count() const { return FItems.size(); }
    const TKeyMacroData &Item(int i) const { return FItems.at(i); }
    TqxMacroStatus Status() const { return FStatus; }

    int FIMECharCount = 0;
    TqxMacroStatus FStatus = msNone;

private:
    QList<TKeyMacroData> FItems;
};

struct TqxCodeAssistSize {
    int Width = 256;
    int Height = 150;
    QVector<int> ColumnWidth{125, 90};
};

class TqxMemo : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TqxMemo(QWidget *parent = nullptr);
    ~TqxMemo() override;

    // Takes the editor settings as a whole (font and colours, syntax,
    // literal and search-hit colours, caret and tab options, the line-number
    // bar, the visible marks, the reserved words of the colouring) and the
    // keyboard macro. ApplyEditorSetting gives every editor the shared ones.
    void ApplyProp(const TqxMemoProp &prop, TqxMacroList *macroList);
    // The indicator that marks search hits in the search-hit colours.
    enum { SearchIndicator = 8 };

    // The pop-up menu the editor shows (the main window's editor menu);
    // none: the control's own.
    void SetPopupMenu(QMenu *menu) { FPopupMenu = menu; }
    QMenu *PopupMenu() const { return FPopupMenu; }

    // The words the colouring shows as reserved words and that completion
    // inserts unquoted.
    void SetReserveWords(const QStringList &words);
    TqxMacroList *MacroList() const { return FMacroList; }
    void SetMacroList(TqxMacroList *list) { FMacroList = list; }

    // The word completion works on.
    void GetCodeAssistToken(QString &token);
    void CloseCodeAssist();
    void MultiLineSelect(int SP, int EP);
    void BeginUpdate();
    void EndUpdate();
    void Jump(int Line);
    // A line added at the end of a log, the caret after it and the line on
    // view, as a run writes its log line by line.
    void AppendLine(const QString &Line);
    void SetSelIndex(int StartRow, int SelIndex);
    // The case commands (the Edit menu's, and Ctrl+U / Ctrl+Shift+U here):
    // the selected code to upper or lower case, each range of a box
    // selection alike. Literals, comments and quoted names are the user's
    // text (a quoted name's case is the name) and stay byte for byte, also
    // where a range begins inside one. The converted text stays selected.
    // False when nothing could change (no selection, read-only).
    bool ConvertSelCase(bool upper);

    virtual void BeginRec();
    virtual void EndRec();
    virtual void CancelRec();
    virtual void Execute();
    virtual void CancelExec();

    // The main window's undo request: redo when `param` is 1, else undo;
    // nothing while read-only.
    void UndoRequest(int param);

    // Selects the SQL word that holds the character left of `charPos`
    // (a position of the whole text); nothing on a delimiter or a line start.
    void SelectWordAt(int line, int column);

    // Positions in characters.
    int CharPos(int line, int column) const;   // of the whole text
    int LineStartPos(int line) const;
    int LineEndPos(int line) const;
    int CaretLine() const;
    int CaretColumn() const;                   // in characters
    QString LineText(int line) const;          // without its line end

    // Removes `before` characters left and `after` characters right of the
    // caret and inserts `text` there.
    void ReplaceAroundCaret(int before, int after, const QString &text);

    // The reserved words of the applied settings (exact comparison).
    const QStringList &ReserveWords() const { return FReserveWords; }
    bool IsReservedWord(const QString &word) const { return FReserveWords.contains(word); }

    TqxCodeAssist *CodeAssist() const;
    void SetCodeAssist(TqxCodeAssist *popup);
    // Whether the completion being asked for now comes from a "." just
    // typed, the user typing on, rather than from Ctrl+Space or F6, the
    // user asking for the name to be completed.
    bool CodeAssistOnTypedPoint() const { return FAssistOnPoint; }
    TqxCodeAssistSize CASize;

    // What the caret stands inside, the whole text read as the server
    // reads it: a literal (any quoting), a quoted name, a dollar body, a
    // comment, or code (pg::SqlToken::Space). What is typed inside the
    // first four is the user's text: nothing completes or indents it.
    pg::SqlToken CaretToken(bool standardConformingStrings = true) const;

    static bool IsDelimiter(QChar c);         // the full set, point included
    static bool IsDelimiterNoPoint(QChar c);  // a qualified name is one word
    // Whether the end of `text` lies inside a name in double quotes that is
    // not closed yet, `text` read as the server reads it.
    static bool InQuotedName(const QString &text);

signals:
    // Right after a typed "." is inserted, on Ctrl+Space and on F6: the
    // owning window is to offer completion (caret position in pixels).
    void codeAssistRequested(int x, int y);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    // A key of the control's own key map that a shortcut of the window
    // claims (a menu command, a user command): the claim's owner, null when
    // none; `enabled` whether the claiming command can run now.
    QObject *claimingShortcut(const QKeyEvent *e, bool *enabled) const;
    void requestCodeAssist(bool onTypedPoint);
    int bytePos(int line, int column) const;
    long sci(unsigned int msg, unsigned long w = 0, long l = 0) const
    {
        return SendScintilla(msg, w, l);
    }

    TqxMacroList *FMacroList = nullptr;
    QPointer<QWidget> FCodeAssist;
    QsciLexerSQL *FLexer = nullptr;
    int FUpdateCount = 0;
    int FWheelDelta = 0;  // wheel deltas not yet a whole step
    bool FNextLine = true;
    bool FAssistOnPoint = false;
    QPointer<QMenu> FPopupMenu;
    QStringList FReserveWords;
    // The key last recorded into the macro as it was handed to a command's
    // shortcut, so that the same press is not recorded twice should it
    // reach the control after all.
    struct {
        int key = 0;
        Qt::KeyboardModifiers mods;
        quint64 timestamp = 0;
    } FRecordedShortcut;
};

// After a statement failed: selects its lines (0-based, inclusive) in the
// editor unless the user has a selection there. The user name and the error
// text are taken for the callers' sake and not used.
void SelectErrorPosition(TqxMemo *memo, const QString &userName, int firstLine, int lastLine,
                         const QString &errorText);
