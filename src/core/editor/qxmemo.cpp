#include "core/editor/qxmemo.h"

#include "platform/ui/qxbusy.h"
#include "core/ui/qxfixedfont.h"
#include "core/editor/qxsub_assist.h"
#include "core/options/qxsub_globals.h"
#include "sqltext/sqlbody.h"
#include "sqltext/sqlrename.h"

#include <Qsci/qscilexersql.h>

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QShortcut>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

namespace {

// SQL colouring whose reserved words are the settings' list.
class TqxSQLLexer : public QsciLexerSQL
{
public:
    explicit TqxSQLLexer(QObject *parent) : QsciLexerSQL(parent) {}
    const char *keywords(int set) const override
    {
        if (set == 1)
            return words.constData();
        return nullptr;
    }
    QByteArray words;
};

// Whether a shortcut of context `context` that hangs on `w` is live while
// `focus` has the keyboard focus: the rule the application's shortcut
// dispatch applies.
bool widgetInContext(const QWidget *w, Qt::ShortcutContext context, const QWidget *focus)
{
    if (!w->isVisible() || !w->isEnabled())
        return false;
    switch (context) {
    case Qt::ApplicationShortcut:
        return true;
    case Qt::WidgetShortcut:
        return w == focus;
    case Qt::WidgetWithChildrenShortcut: {
        const QWidget *t = focus;
        while (t && t != w
               && (t->windowType() == Qt::Widget || t->windowType() == Qt::Popup
                   || t->windowType() == Qt::SubWindow))
            t = t->parentWidget();
        return t == w;
    }
    case Qt::WindowShortcut:
        break;
    }
    if (w->window() != focus->window())
        return false;
    // A shortcut inside a child window of a window area is live only while
    // that child window holds the focus.
    const QWidget *sub = w;
    while (sub && sub->windowType() != Qt::SubWindow && !sub->isWindow())
        sub = sub->parentWidget();
    if (sub && sub->windowType() == Qt::SubWindow)
        return sub == focus || sub->isAncestorOf(focus);
    return true;
}

bool actionInContext(const QAction *a, const QWidget *focus, int depth = 0)
{
    if (depth > 8)
        return false;
    const QObjectList objects = a->associatedObjects();
    for (QObject *o : objects) {
        if (auto *menu = qobject_cast<QMenu *>(o)) {
            // An entry of a menu is live where the menu's own entry is.
            if (actionInContext(menu->menuAction(), focus, depth + 1))
                return true;
        } else if (auto *w = qobject_cast<QWidget *>(o)) {
            if (widgetInContext(w, a->shortcutContext(), focus))
                return true;
        }
    }
    return false;
}

bool claims(const QList<QKeySequence> &sequences, QKeyCombination key)
{
    for (const QKeySequence &seq : sequences)
        if (!seq.isEmpty() && seq[0] == key)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// TqxMacroList

void TqxMacroList::Add(quint32 msg, quint32 charCode, qint32 keyData, Qt::KeyboardModifiers mods,
                       const QString &text)
{
    if (msg == 0) {
        FItems.append(TKeyMacroData{});
        return;
    }
    if (msg == qxImeChar) {
        ++FIMECharCount;
    } else if (msg == qxChar && FIMECharCount > 0) {
        // The character an input-method character produces once more.
        --FIMECharCount;
        return;
    }
    TKeyMacroData d;
    d.Msg = msg;
    d.CharCode = charCode;
    d.KeyData = keyData;
    d.Shift = (mods & Qt::ShiftModifier) ? 0x80 : 0;
    d.Ctrl = (mods & Qt::ControlModifier) ? 0x80 : 0;
    d.Alt = (mods & Qt::AltModifier) ? 0x80 : 0;
    d.Text = text;
    FItems.append(d);
}

// ---------------------------------------------------------------------------
// TqxMemo

bool TqxMemo::IsDelimiter(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '(': case ')': case '%': case ';': case '.': case ',': case '+': case '-':
    case '<': case '>': case '{': case '}': case '[': case ']': case '"': case '\'':
    case '\r': case '\n': case '\t':
        return true;
    default:
        return false;
    }
}

bool TqxMemo::IsDelimiterNoPoint(QChar c)
{
    return c != QLatin1Char('.') && IsDelimiter(c);
}

bool TqxMemo::InQuotedName(const QString &text)
{
    return pg::sqlTokenAt(text, int(text.size())) == pg::SqlToken::QuotedName;
}

// The body of a routine written in SQL or PL/pgSQL is code where the caret
// stands in it: there only its own literals, quoted names and comments are
// the user's text.
pg::SqlToken TqxMemo::CaretToken(bool standardConformingStrings) const
{
    if (lines() == 0)
        return pg::SqlToken::Space;
    return pg::sqlCodeTokenAt(text(), CharPos(CaretLine(), CaretColumn()), standardConformingStrings);
}

TqxMemo::TqxMemo(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    // Enter (and a pasted line break, which the editor converts) gives this
    // platform's line end: what is typed reaches the server and the files
    // written from it as LF. A text set or loaded keeps its own line ends.
    setEolMode(EolUnix);
    setMarginWidth(1, 0);
    auto *lexer = new TqxSQLLexer(this);
    FLexer = lexer;
    setLexer(lexer);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseCodeAssist(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseCodeAssist(); });
    // The component's own case keys would convert the whole selection,
    // literals and comments too: they run the program's case commands
    // instead (keyPressEvent).
    QsciCommandSet *commands = standardCommands();
    for (QsciCommand::Command c : {QsciCommand::SelectionLowerCase, QsciCommand::SelectionUpperCase})
        if (QsciCommand *command = commands->find(c)) {
            command->setKey(0);
            command->setAlternateKey(0);
        }
}

TqxMemo::~TqxMemo()
{
    EndRec();
    CancelExec();
    delete FCodeAssist.data();
}

void TqxMemo::ApplyProp(const TqxMemoProp &p, TqxMacroList *macroList)
{
    FMacroList = macroList;
    // The word list first: re-attaching the colouring for it would drop the
    // fonts and colours set below.
    SetReserveWords(p.ReserveWordList);

    // A fixed-pitch setting gets a face of one letter width even where the
    // named one is missing: the text is drawn from the family name alone, so
    // nothing else would keep the columns of a statement lined up.
    QFont font = p.FontFixedPitch ? FixedPitchFont(p.FontName, p.FontSize) : QFont(p.FontName, p.FontSize);
    font.setFixedPitch(p.FontFixedPitch);
    font.setStyleHint(QFont::TypeWriter);
    const QColor fg = ColorValueToQColor(p.FontColor);
    const QColor bg = ColorValueToQColor(p.Color);
    setFont(font);
    if (fg.isValid()) {
        setColor(fg);
        setCaretForegroundColor(fg);
    }
    if (bg.isValid())
        setPaper(bg);

    // syntax colours: comments, quoted literals (both quotation marks),
    // reserved words
    auto *lexer = static_cast<TqxSQLLexer *>(FLexer);
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    if (fg.isValid()) {
        lexer->setDefaultColor(fg);
        lexer->setColor(fg, -1);
    }
    if (bg.isValid()) {
        lexer->setDefaultPaper(bg);
        lexer->setPaper(bg, -1);
    }
    auto styleColours = [&](std::initializer_list<int> styles, quint32 c, quint32 b) {
        const QColor cc = ColorValueToQColor(c), bb = ColorValueToQColor(b);
        for (int st : styles) {
            if (cc.isValid())
                lexer->setColor(cc, st);
            if (bb.isValid())
                lexer->setPaper(bb, st);
        }
    };
    styleColours({QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                  QsciLexerSQL::CommentLineHash, QsciLexerSQL::CommentDocKeyword},
                 p.CommentColor, p.CommentBkColor);
    styleColours({QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString},
                 p.ConstColor, p.ConstBkColor);
    styleColours({QsciLexerSQL::Keyword}, p.ReserveColor, p.ReserveBkColor);

    // search hits: the found text is selected in these colours, and marked
    // with the search indicator where several hits show at once
    const QColor sfg = ColorValueToQColor(p.SearchColor);
    const QColor sbk = ColorValueToQColor(p.SearchBkColor);
    if (sfg.isValid())
        setSelectionForegroundColor(sfg);
    else
        resetSelectionForegroundColor();
    if (sbk.isValid())
        setSelectionBackgroundColor(sbk);
    else
        resetSelectionBackgroundColor();
    sci(SCI_INDICSETSTYLE, SearchIndicator, INDIC_STRAIGHTBOX);
    sci(SCI_INDICSETALPHA, SearchIndicator, 255);
    sci(SCI_INDICSETUNDER, SearchIndicator, 1);
    if (sbk.isValid())
        setIndicatorForegroundColor(sbk, SearchIndicator);
    if (sfg.isValid())
        setIndicatorHoverForegroundColor(sfg, SearchIndicator);

    // caret and tabs
    setAutoIndent(p.AutoIndent);
    setBackspaceUnindents(p.BackSpaceUnIndent);
    setTabIndents(p.TabIndent);
    setIndentationsUseTabs(!p.SoftTab);
    setTabWidth(p.TabSpaceCount > 0 ? p.TabSpaceCount : 8);
    // A free caret goes beyond the line end; without NextLine the caret
    // does not wrap to the neighbouring line at either end.
    FNextLine = p.NextLine;
    long virtualSpace = SCVS_RECTANGULARSELECTION;
    if (p.FreeCaret)
        virtualSpace |= SCVS_USERACCESSIBLE;
    if (!p.NextLine)
        virtualSpace |= SCVS_NOWRAPLINESTART;
    sci(SCI_SETVIRTUALSPACEOPTIONS, static_cast<unsigned long>(virtualSpace));

    // the line-number bar and the text margin
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, p.LeftbarVisible);
    setMarginsFont(font);
    setMarginWidth(0, p.LeftbarVisible ? QString(qMax(1, p.LeftbarColumns) + 1, QLatin1Char('9')) : QString());
    const QColor bar = ColorValueToQColor(p.LeftbarColor);
    if (bar.isValid())
        setMarginsBackgroundColor(bar);
    sci(SCI_SETMARGINLEFT, 0, qMax(0, p.LeftTextMargin));
    // The control has no ruler; RulerVisible and RulerGaugeRange are kept in
    // the settings only.

    // marks: line ends, blanks and tabs
    setEolVisibility(p.RetMark.Visible);
    const bool spaces = p.SpaceMark.Visible || p.TabMark.Visible || p.SemiSpaceMark.Visible;
    setWhitespaceVisibility(spaces ? WsVisible : WsInvisible);
    const QColor ws = ColorValueToQColor(p.SpaceMark.Visible ? p.SpaceMark.Color : p.TabMark.Color);
    if (spaces && ws.isValid())
        setWhitespaceForegroundColor(ws);
}

void TqxMemo::SetReserveWords(const QStringList &words)
{
    FReserveWords = words;
    auto *lexer = static_cast<TqxSQLLexer *>(FLexer);
    QStringList lower;
    lower.reserve(words.size());
    for (const QString &w : words)
        lower.append(w.toLower());
    lower.removeDuplicates();
    lexer->words = lower.join(QLatin1Char(' ')).toUtf8();
    // Re-attach so the control takes the new word list.
    setLexer(nullptr);
    setLexer(lexer);
}

// ---- positions --------------------------------------------------------------

QString TqxMemo::LineText(int line) const
{
    QString t = text(line);
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

int TqxMemo::bytePos(int line, int column) const
{
    if (line < 0)
        return 0;
    if (line >= lines())
        return int(sci(SCI_GETLENGTH));
    const long start = sci(SCI_POSITIONFROMLINE, line);
    const QString t = LineText(line);
    column = qBound(0, column, int(t.size()));
    return int(start + t.left(column).toUtf8().size());
}

int TqxMemo::CharPos(int line, int column) const
{
    int pos = 0;
    for (int l = 0; l < line && l < lines(); ++l)
        pos += text(l).size();
    return pos + column;
}

int TqxMemo::LineStartPos(int line) const
{
    return CharPos(line, 0);
}

int TqxMemo::LineEndPos(int line) const
{
    return CharPos(line, LineText(line).size());
}

int TqxMemo::CaretLine() const
{
    const long pos = sci(SCI_GETCURRENTPOS);
    return int(sci(SCI_LINEFROMPOSITION, pos));
}

int TqxMemo::CaretColumn() const
{
    const long pos = sci(SCI_GETCURRENTPOS);
    const int line = int(sci(SCI_LINEFROMPOSITION, pos));
    const long start = sci(SCI_POSITIONFROMLINE, line);
    const QByteArray bytes = text(line).toUtf8();
    return QString::fromUtf8(bytes.left(int(pos - start))).size();
}

void TqxMemo::SetSelIndex(int StartRow, int SelIndex)
{
    const int p = bytePos(StartRow, SelIndex);
    sci(SCI_SETEMPTYSELECTION, p);
}

void TqxMemo::MultiLineSelect(int SP, int EP)
{
    // Character positions of the whole text to the control's byte positions.
    const QString all = text();
    auto toByte = [&all](int cp) {
        cp = qBound(0, cp, int(all.size()));
        return int(QStringView(all).left(cp).toUtf8().size());
    };
    sci(SCI_SETEMPTYSELECTION, sci(SCI_GETCURRENTPOS));
    sci(SCI_SETSEL, toByte(SP), toByte(EP));
}

void TqxMemo::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TqxMemo::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        setUpdatesEnabled(true);
}

void TqxMemo::AppendLine(const QString &Line)
{
    append(Line + QLatin1Char('\n'));
    const int last = lines() - 1;
    setCursorPosition(last, 0);
    ensureLineVisible(last);
}

void TqxMemo::Jump(int Line)
{
    setFocus();
    const int target = Line - 1;
    // Show context below and above the target before landing on it.
    if (target + 10 >= 0 && target + 10 < lines()) {
        SetSelIndex(target + 10, 0);
        ensureCursorVisible();
    }
    if (target - 10 >= 0 && target - 10 < lines()) {
        SetSelIndex(target - 10, 0);
        ensureCursorVisible();
    }
    SetSelIndex(qBound(0, target, qMax(0, lines() - 1)), 0);
    ensureCursorVisible();
}

// ---- case conversion ----------------------------------------------------------

bool TqxMemo::ConvertSelCase(bool upper)
{
    // (the selection as it is now: the control's flag for it is updated
    // only when it tells of a change)
    if (isReadOnly() || sci(SCI_GETSELECTIONEMPTY))
        return false;
    const auto convert = [upper](const QString &s) { return upper ? QLocale().toUpper(s) : QLocale().toLower(s); };
    // Each range is placed in the whole text, which tells whether it begins
    // inside a literal, a comment or a quoted name.
    const QString all = text();
    const QByteArray bytes = all.toUtf8();
    const auto charAt = [&bytes](long pos) { return int(QString::fromUtf8(bytes.left(qsizetype(pos))).size()); };
    const bool box = sci(SCI_SELECTIONISRECTANGLE);
    // A box is given back by its corners' lines and columns: a mapping that
    // changes a character's length moves the positions after it.
    const long anchor = box ? sci(SCI_GETRECTANGULARSELECTIONANCHOR) : 0;
    const long caret = box ? sci(SCI_GETRECTANGULARSELECTIONCARET) : 0;
    const long anchorLine = sci(SCI_LINEFROMPOSITION, anchor), anchorColumn = sci(SCI_GETCOLUMN, anchor);
    const long caretLine = sci(SCI_LINEFROMPOSITION, caret), caretColumn = sci(SCI_GETCOLUMN, caret);
    struct Range {
        long start, end;
    };
    std::vector<Range> ranges;
    const int count = int(sci(SCI_GETSELECTIONS));
    for (int i = 0; i < count; ++i) {
        const long a = sci(SCI_GETSELECTIONNSTART, i), b = sci(SCI_GETSELECTIONNEND, i);
        if (b > a)
            ranges.push_back({a, b});
    }
    if (ranges.empty())
        return false;
    // The last first, so the positions of those before stay as they were.
    std::sort(ranges.begin(), ranges.end(), [](const Range &x, const Range &y) { return x.start > y.start; });
    long selStart = 0, selEnd = 0;
    sci(SCI_BEGINUNDOACTION);
    for (const Range &r : ranges) {
        const QByteArray piece = sqltext::convertCodeCase(all, charAt(r.start), charAt(r.end), convert).toUtf8();
        if (piece != bytes.mid(qsizetype(r.start), qsizetype(r.end - r.start))) {
            sci(SCI_SETTARGETSTART, r.start);
            sci(SCI_SETTARGETEND, r.end);
            SendScintilla(SCI_REPLACETARGET, (unsigned long)piece.size(), piece.constData());
        }
        selStart = r.start;
        selEnd = r.start + long(piece.size());
    }
    sci(SCI_ENDUNDOACTION);
    if (box) {
        sci(SCI_SETRECTANGULARSELECTIONANCHOR, sci(SCI_FINDCOLUMN, anchorLine, anchorColumn));
        sci(SCI_SETRECTANGULARSELECTIONCARET, sci(SCI_FINDCOLUMN, caretLine, caretColumn));
    } else {
        // the converted text stays selected, for the next command on it
        sci(SCI_SETSEL, selStart, selEnd);
    }
    return true;
}

// ---- undo ---------------------------------------------------------------------

void TqxMemo::UndoRequest(int param)
{
    if (isReadOnly())
        return;
    if (param == 1)
        redo();
    else
        undo();
}

// ---- word selection and completion token --------------------------------------

void TqxMemo::SelectWordAt(int line, int column)
{
    sci(SCI_SETEMPTYSELECTION, sci(SCI_GETCURRENTPOS));
    if (line < 0 || line >= lines())
        return;
    const QString t = LineText(line);
    if (column <= 0 || t.isEmpty() || column > t.size())
        return;
    if (IsDelimiter(t.at(column - 1)))
        return;
    int b = column - 1;
    while (b > 0 && !IsDelimiter(t.at(b - 1)))
        --b;
    int e = column - 1;
    while (e + 1 < t.size() && !IsDelimiter(t.at(e + 1)))
        ++e;
    sci(SCI_SETSEL, bytePos(line, b), bytePos(line, e + 1));
}

void TqxMemo::GetCodeAssistToken(QString &token)
{
    token.clear();
    if (lines() == 0)
        return;
    const int line = CaretLine();
    QString t = LineText(line);
    const int col = CaretColumn();
    if (t.isEmpty() || col <= 0 || col > t.size())
        return;
    const int p1 = col - 1;
    const int p0 = col - 2;
    const QChar c1 = t.at(p1);
    const QChar c0 = p0 >= 0 ? t.at(p0) : QChar(QLatin1Char(' '));
    const QChar point = QLatin1Char('.');

    if (c1 == point && c0.unicode() <= ' ') {
        token = QStringLiteral(".");
        return;
    }
    if (c1 == point && t.contains(QLatin1String("csv"), Qt::CaseInsensitive)
        && (c0 == QLatin1Char('"') || c0 == QLatin1Char('\'') || c0 == point)) {
        token = QStringLiteral(".");
        return;
    }
    int end;
    if (c1 != point) {
        if (IsDelimiterNoPoint(c1))
            return;
        end = qMin(p1 + 1, int(t.size()) - 1);
    } else {
        end = p1;
        if (IsDelimiter(c0)) {
            if (p0 - 1 < 0 || IsDelimiter(t.at(p0 - 1)))
                return;
            if (c0 == QLatin1Char('"')) {
                // A quoted name before the point: the name without quotes,
                // after whatever qualifies it, and the point.
                int open = p0 - 1;
                QString name;
                while (open >= 0) {
                    if (t.at(open) == QLatin1Char('"')) {
                        if (open > 0 && t.at(open - 1) == QLatin1Char('"')) {
                            name.prepend(QLatin1Char('"'));
                            open -= 2;
                            continue;
                        }
                        break;
                    }
                    name.prepend(t.at(open));
                    --open;
                }
                if (open < 0)
                    return;
                int b = open;
                while (b > 0 && !IsDelimiterNoPoint(t.at(b - 1)))
                    --b;
                QString prefix = t.mid(b, open - b);
                prefix.remove(QLatin1Char('"'));
                token = prefix + name + point;
                return;
            }
            // Drop the double quotes and keep the scan's end on the point.
            const int removed = int(t.left(end).count(QLatin1Char('"')));
            t.remove(QLatin1Char('"'));
            end -= removed;
        }
    }
    int b = end;
    while (b > 0 && !IsDelimiterNoPoint(t.at(b - 1)))
        --b;
    int e = b;
    while (e <= end && !IsDelimiterNoPoint(t.at(e)))
        ++e;
    token = t.mid(b, e - b);
}

// ---- completion popup -----------------------------------------------------------

void TqxMemo::ReplaceAroundCaret(int before, int after, const QString &text)
{
    const int line = CaretLine();
    const int col = CaretColumn();
    const int len = LineText(line).size();
    const int b = bytePos(line, qMax(0, col - before));
    const int e = bytePos(line, qMin(len, col + after));
    const QByteArray bytes = text.toUtf8();
    sci(SCI_SETTARGETSTART, b);
    sci(SCI_SETTARGETEND, e);
    SendScintilla(SCI_REPLACETARGET, (unsigned long)bytes.size(), bytes.constData());
    sci(SCI_GOTOPOS, b + bytes.size());
}

TqxCodeAssist *TqxMemo::CodeAssist() const
{
    return static_cast<TqxCodeAssist *>(FCodeAssist.data());
}

void TqxMemo::SetCodeAssist(TqxCodeAssist *popup)
{
    FCodeAssist = popup;
}

void TqxMemo::CloseCodeAssist()
{
    TqxCodeAssist *popup = CodeAssist();
    if (!popup)
        return;
    FCodeAssist.clear();
    CASize.Width = popup->width();
    CASize.Height = popup->height();
    CASize.ColumnWidth = {popup->columnWidth(0), popup->columnWidth(1)};
    popup->setEnabled(false);
    popup->hide();
    popup->deleteLater();
    setFocus();
}

void TqxMemo::requestCodeAssist(bool onTypedPoint)
{
    const bool wasOnPoint = FAssistOnPoint;
    FAssistOnPoint = onTypedPoint;
    const long pos = sci(SCI_GETCURRENTPOS);
    const int x = int(sci(SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(sci(SCI_POINTYFROMPOSITION, 0, pos));
    // The list is filled from the server while the user types on: the keys
    // typed meanwhile go to the list (or the editor) once it is there, in
    // their order, rather than being lost to the wait.
    qxui::KeyQueue keys;
    emit codeAssistRequested(x, y);
    FAssistOnPoint = wasOnPoint;
}

// ---- events ---------------------------------------------------------------------

QObject *TqxMemo::claimingShortcut(const QKeyEvent *e, bool *enabled) const
{
    *enabled = false;
    const int key = e->key();
    if (key == 0 || key == Qt::Key_unknown)
        return nullptr;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Only the control's own bindings give way; what it takes as typing
    // (a character with or without Shift) stays typing.
    QsciCommandSet *commands = const_cast<TqxMemo *>(this)->standardCommands();
    if (!commands->boundTo(key | int(e->modifiers())) && !commands->boundTo(key | int(mods)))
        return nullptr;
    // The keyboard's keys come to the control that holds the focus; a key
    // sent to it otherwise is no key of the window's.
    QWidget *focus = QApplication::focusWidget();
    const bool replay = FMacroList && FMacroList->FStatus == msRunning;
    if (!replay && (!focus || (focus != this && !isAncestorOf(focus))))
        return nullptr;
    if (!focus)
        focus = const_cast<TqxMemo *>(this);
    if (focus->window() != QApplication::activeWindow())
        return nullptr;
    const QKeyCombination combo(mods, Qt::Key(key));
    QObject *found = nullptr;
    QSet<QObject *> seen;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *top : windows) {
        for (QAction *a : top->findChildren<QAction *>()) {
            if (seen.contains(a) || !a->isVisible() || !claims(a->shortcuts(), combo))
                continue;
            seen.insert(a);
            if (!actionInContext(a, focus))
                continue;
            if (a->isEnabled()) {
                *enabled = true;
                return a;
            }
            found = a;
        }
        for (QShortcut *sc : top->findChildren<QShortcut *>()) {
            if (seen.contains(sc) || !claims(sc->keys(), combo))
                continue;
            seen.insert(sc);
            auto *owner = qobject_cast<QWidget *>(sc->parent());
            if (!owner || !widgetInContext(owner, sc->context(), focus))
                continue;
            if (sc->isEnabled()) {
                *enabled = true;
                return sc;
            }
            found = sc;
        }
    }
    return found;
}

bool TqxMemo::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        FRecordedShortcut = {};
        bool enabled = false;
        if (claimingShortcut(ke, &enabled) && enabled) {
            // A key that a command of the window's menus (or a user command)
            // shows runs that command, not the control's own binding of the
            // same key. The macro keeps it as a key, as it keeps every other.
            if (FMacroList && FMacroList->FStatus == msRecording) {
                FMacroList->Add(qxKeyDown, quint32(ke->key()), qint32(ke->modifiers()), ke->modifiers(),
                                ke->text());
                FRecordedShortcut = {ke->key(), ke->modifiers(), ke->timestamp()};
            }
            ke->ignore();
            return true;
        }
    }
    return QsciScintilla::event(e);
}

void TqxMemo::keyPressEvent(QKeyEvent *e)
{
    const bool recordedAlready = FRecordedShortcut.key == e->key() && FRecordedShortcut.mods == e->modifiers()
                                 && FRecordedShortcut.timestamp == e->timestamp();
    FRecordedShortcut = {};
    if (FMacroList && FMacroList->FStatus == msRecording && !recordedAlready) {
        FMacroList->Add(qxKeyDown, quint32(e->key()), qint32(e->modifiers()), e->modifiers(),
                        e->text());
    }
    // A key that a command of the window claims never does the control's
    // own thing. It comes here when its command cannot run now (a key the
    // command runs by is taken before, also as a macro replays it): then it
    // does nothing. Keys handed on by the completion list (which holds the
    // focus) are the list's and stay as they are.
    bool enabled = false;
    if (claimingShortcut(e, &enabled)) {
        e->accept();
        return;
    }
    // Ctrl+U and Ctrl+Shift+U, the component's case keys, convert as the
    // case commands do.
    if (e->key() == Qt::Key_U
        && ((e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier
            || (e->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier))) {
        e->accept();
        ConvertSelCase(e->modifiers() & Qt::ShiftModifier);
        return;
    }
    if (e->key() == Qt::Key_F6
        || (e->key() == Qt::Key_Space && (e->modifiers() & Qt::ControlModifier))) {
        e->accept();
        requestCodeAssist(false);
        return;
    }
    if (!FNextLine && e->key() == Qt::Key_Right && !(e->modifiers() & ~Qt::KeypadModifier)
        && !hasSelectedText()) {
        // Without NextLine the caret stays at the end of its line.
        const long pos = sci(SCI_GETCURRENTPOS);
        if (pos == sci(SCI_GETLINEENDPOSITION, sci(SCI_LINEFROMPOSITION, pos))
            && !(sci(SCI_GETVIRTUALSPACEOPTIONS) & SCVS_USERACCESSIBLE)) {
            e->accept();
            return;
        }
    }
    // A line break typed inside a literal, a quoted name, a dollar body or a
    // block comment is the user's text there: no indentation is added to it,
    // and Backspace among a line's leading blanks there takes one blank, not
    // an indentation step. (What follows the end of a "--" comment is code
    // again.)
    const bool lineBreak = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool backspace = e->key() == Qt::Key_Backspace && backspaceUnindents()
                           && LineText(CaretLine()).left(CaretColumn()).trimmed().isEmpty();
    bool restoreIndent = false, restoreUnindent = false;
    if ((lineBreak && autoIndent()) || backspace) {
        const pg::SqlToken at = CaretToken();
        if (at != pg::SqlToken::Space && at != pg::SqlToken::LineComment) {
            restoreIndent = lineBreak;
            restoreUnindent = backspace;
            if (lineBreak)
                setAutoIndent(false);
            else
                setBackspaceUnindents(false);
        }
    }
    // (An Alt chord arrives here without its text: the application's filter
    // keeps it from typing, in this editor as in every text control.)
    QsciScintilla::keyPressEvent(e);
    if (restoreIndent)
        setAutoIndent(true);
    if (restoreUnindent)
        setBackspaceUnindents(true);
    // A point inside a literal, a comment or a quoted name is text, not a
    // qualifier.
    if (e->text() == QLatin1String(".") && !isReadOnly() && CaretToken() == pg::SqlToken::Space)
        requestCodeAssist(true);
}

void TqxMemo::inputMethodEvent(QInputMethodEvent *e)
{
    if (FMacroList && FMacroList->FStatus == msRecording && !e->commitString().isEmpty())
        FMacroList->Add(qxImeChar, 0, 0, Qt::NoModifier, e->commitString());
    QsciScintilla::inputMethodEvent(e);
}

void TqxMemo::mousePressEvent(QMouseEvent *e)
{
    CloseCodeAssist();
    QsciScintilla::mousePressEvent(e);
}

void TqxMemo::mouseDoubleClickEvent(QMouseEvent *e)
{
    // only the left button selects a word: the right one is the menu's
    if (e->button() != Qt::LeftButton) {
        QsciScintilla::mouseDoubleClickEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    const long pos = sci(SCI_POSITIONFROMPOINT, p.x(), p.y());
    const int line = int(sci(SCI_LINEFROMPOSITION, pos));
    const long start = sci(SCI_POSITIONFROMLINE, line);
    const int column = QString::fromUtf8(text(line).toUtf8().left(int(pos - start))).size();
    SelectWordAt(line, column);
    e->accept();
}

void TqxMemo::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        // One line further per wheel step (120 eighths of a degree) before
        // the control's own scrolling. Touchpads send smaller deltas: they
        // add up to steps, and a turn of direction starts afresh.
        const int delta = e->angleDelta().y();
        if ((delta > 0 && FWheelDelta < 0) || (delta < 0 && FWheelDelta > 0))
            FWheelDelta = 0;
        FWheelDelta += delta;
        const int steps = FWheelDelta / 120;
        FWheelDelta -= steps * 120;
        if (steps != 0) {
            const int first = int(sci(SCI_GETFIRSTVISIBLELINE));
            sci(SCI_SETFIRSTVISIBLELINE, qMax(0, first - steps));
        }
    }
    QsciScintilla::wheelEvent(e);
}

void TqxMemo::focusOutEvent(QFocusEvent *e)
{
    if (FCodeAssist && !FCodeAssist->hasFocus() && !FCodeAssist->isAncestorOf(QApplication::focusWidget()))
        CloseCodeAssist();
    QsciScintilla::focusOutEvent(e);
}

void TqxMemo::resizeEvent(QResizeEvent *e)
{
    CloseCodeAssist();
    QsciScintilla::resizeEvent(e);
}

void TqxMemo::contextMenuEvent(QContextMenuEvent *e)
{
    CloseCodeAssist();
    if (!FPopupMenu) {
        QsciScintilla::contextMenuEvent(e);
        return;
    }
    // The shared menu acts on the focused editor.
    setFocus(Qt::PopupFocusReason);
    FPopupMenu->exec(e->globalPos());
    e->accept();
}


// ---- keyboard macro ---------------------------------------------------------------

void TqxMemo::BeginRec()
{
    if (!FMacroList || FMacroList->FStatus == msRecording || FMacroList->FStatus == msRunning)
        return;
    FMacroList->Clear();
    FMacroList->FStatus = msRecording;
}

void TqxMemo::EndRec()
{
    if (FMacroList && FMacroList->FStatus == msRecording)
        FMacroList->FStatus = msWaiting;
}

void TqxMemo::CancelRec()
{
    if (!FMacroList || FMacroList->FStatus != msRecording)
        return;
    EndRec();
    FMacroList->Clear();
    FMacroList->FStatus = msNone;
}

void TqxMemo::Execute()
{
    if (!FMacroList || FMacroList->FStatus != msWaiting || FMacroList->Count() == 0)
        return;
    TqxMacroList *list = FMacroList;
    list->FStatus = msRunning;
    struct Done {
        TqxMacroList *l;
        ~Done() { l->FStatus = msWaiting; }
    } done{list};
    // The list may be recorded anew while it replays; replay a copy.
    QList<TKeyMacroData> items;
    for (int i = 0; i < list->Count(); ++i)
        items.append(list->Item(i));
    QPointer<TqxMemo> self(this);
    for (const TKeyMacroData &d : qAsConst(items)) {
        if (!self)
            break;
        Qt::KeyboardModifiers mods;
        if (d.Shift & 0x80) mods |= Qt::ShiftModifier;
        if (d.Ctrl & 0x80) mods |= Qt::ControlModifier;
        if (d.Alt & 0x80) mods |= Qt::AltModifier;
        if (d.Msg == qxImeChar) {
            QInputMethodEvent ev;
            ev.setCommitString(d.Text);
            QApplication::sendEvent(this, &ev);
        } else if (d.Msg != 0) {
            QKeyEvent ev(QEvent::KeyPress, int(d.CharCode), mods, d.Text);
            QApplication::sendEvent(this, &ev);
            QKeyEvent up(QEvent::KeyRelease, int(d.CharCode), mods, d.Text);
            QApplication::sendEvent(this, &up);
        }
        if (list->FStatus != msRunning)
            break;
    }
}

void TqxMemo::CancelExec()
{
    if (FMacroList && FMacroList->FStatus == msRunning)
        FMacroList->FStatus = msWaiting;
}

void SelectErrorPosition(TqxMemo *memo, const QString &userName, int firstLine, int lastLine,
                         const QString &errorText)
{
    Q_UNUSED(userName)
    Q_UNUSED(errorText)
    if (!memo || memo->hasSelectedText())
        return;
    memo->MultiLineSelect(memo->LineStartPos(firstLine), memo->LineEndPos(lastLine));
}
