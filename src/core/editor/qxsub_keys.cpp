/*
 * Loads and saves two groups of settings through a TqxRegistry, the shortcuts of named actions and
 * the shared editor settings in prpEditor, and applies the latter to widgets.
 * RegisterCoreOptionKeys wraps the load and save functions in handlers, which work on the
 * registered action owner, prpEditor and ReserveWordList. Loading editor settings only fills the
 * struct; a control takes them when ApplyEditorSetting is called on it, so a later change needs
 * another call. The action owner has to be set, and its actions named, before shortcuts are
 * loaded, because actions are looked up by object name. The owner and the pop-up menu are held as
 * guarded pointers, not owned.
 */
#include "core/editor/qxsub_keys.h"

#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/editor/qxsub_reserve.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxfixedfont.h"
#include "platform/base/qxwords.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTextEdit>

#include <vector>

// Before the first load this holds the in-class defaults of TqxMemoProp, with no bracket pair and
// an empty word list.
TqxMemoProp prpEditor;
TqxMacroList KeyMacroList;

namespace {

// The load and save functions open these full paths themselves; the option handlers are registered
// under the last part alone.
const QString ShortcutKey = QStringLiteral("\\Software\\Varnholt\\ZARM\\SHORTCUT");
const QString EditorKey = QStringLiteral("\\Software\\Varnholt\\ZARM\\EDITOR");

QPointer<QObject> &actionOwner()
{
    // QPointer turns null when the owner is destroyed, so a later load or save finds no actions
    // instead of following a dangling pointer.
    static QPointer<QObject> owner;
    return owner;
}

QAction *findAction(QObject *owner, const QString &valueName)
{
    if (!owner)
        return nullptr;
    // findChild searches the whole tree below the owner, so an action may sit under a nested
    // widget. It returns null when no QAction has that name, and both callers skip such a value.
    return owner->findChild<QAction *>(ShortcutActionName(valueName));
}

// A key sequence from its stored text; none when the text does not parse.
QKeySequence parseShortcut(const QString &text)
{
    const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (seq.isEmpty())
        return seq;
    // A sequence can hold several key combinations, as in "Ctrl+K, Ctrl+C", where count() is 2.
    // One unrecognised part rejects the whole sequence, so that no half-valid shortcut is
    // assigned.
    for (int i = 0; i < seq.count(); ++i)
        if (seq[i].key() == Qt::Key_unknown || seq[i].key() == 0)
            return QKeySequence();
    return seq;
}

quint32 readColor(TqxRegistry &reg, const char *name, quint32 def)
{
    // The registry stores signed integers, so colours pass through int and back with their bits
    // unchanged. For example, clWindowText, 0xFF000008, is stored as -16777208 and becomes
    // 0xFF000008 again here.
    return quint32(reg.GetInteger(QLatin1String(name), int(def)));
}

// Visibility is not stored but derived from the colour, which is why SaveEditorSettings writes
// just the colour of a mark. With TABColor missing, the tab mark gets 0xC0C0C0 and is visible;
// with clNone stored it is hidden.
void loadMark(TqxRegistry &reg, const char *name, TqxEditorMark &mark, quint32 def)
{
    mark.Color = readColor(reg, name, def);
    mark.Visible = mark.Color != clNone;
}

} // namespace

const QStringList &ShortcutValueNames()
{
    // Each text serves both as the stored value name and, through ShortcutActionName, as the key
    // to an action's object name. Changing one cuts the link to shortcuts already stored and to
    // the action. The list is built once, so the returned reference stays valid.
    static const QStringList names = {
        QStringLiteral("DBCommit"), QStringLiteral("DBRollback"), QStringLiteral("DBLogon"),
        QStringLiteral("DBLogoff"), QStringLiteral("FileExit"), QStringLiteral("EditUndo"),
        QStringLiteral("EditRedo"), QStringLiteral("EditCut"), QStringLiteral("EditCopy"),
        QStringLiteral("EditPaste"), QStringLiteral("EditDelete"), QStringLiteral("EditRename"),
        QStringLiteral("EditSelectAll"), QStringLiteral("EditSelectMode"), QStringLiteral("EditFind"),
        QStringLiteral("EditFindNext"), QStringLiteral("EditFindPrev"), QStringLiteral("EditReplace"),
        QStringLiteral("EditJump"), QStringLiteral("EditFormat"), QStringLiteral("EditComment"),
        QStringLiteral("EditUpperCase"), QStringLiteral("EditLowerCase"), QStringLiteral("EditIndentF"),
        QStringLiteral("EditIndentR"), QStringLiteral("EditMacroSave"), QStringLiteral("EditMacroExec"),
        QStringLiteral("EditOpen"), QStringLiteral("ObjectNew"), QStringLiteral("ObjectOpen"),
        QStringLiteral("ObjectOpenDefine"), QStringLiteral("ObjectOpenSource"),
        QStringLiteral("ObjectOpenData"), QStringLiteral("ObjectOpenDataTop"),
        QStringLiteral("ObjectExec"), QStringLiteral("ObjectScript"), QStringLiteral("ObjectPrint"),
        QStringLiteral("ObjectCross"), QStringLiteral("ObjectMatrix"), QStringLiteral("ObjectGrant"),
        QStringLiteral("ObjectAnalyze"), QStringLiteral("ObjectDelete"), QStringLiteral("ObjectGrep"),
        QStringLiteral("ObjectExport"), QStringLiteral("ObjectLoad"), QStringLiteral("ViewSQL"),
        QStringLiteral("ViewScript"), QStringLiteral("ViewField"), QStringLiteral("ViewTemplate"),
        QStringLiteral("ViewSQLCatch"), QStringLiteral("ViewSQLCRUD"), QStringLiteral("AdminUser"),
        QStringLiteral("AdminStorage"), QStringLiteral("AdminSession"), QStringLiteral("AdminLock"),
        QStringLiteral("AdminDatabase"), QStringLiteral("AdminPerform"), QStringLiteral("AdminExport"),
        QStringLiteral("AdminImport"), QStringLiteral("AdminLoad"), QStringLiteral("ToolCommandSetup"),
        QStringLiteral("ToolReportSetup"), QStringLiteral("ViewComp"), QStringLiteral("ToolIndexAdviser"),
        QStringLiteral("ToolOption"), QStringLiteral("ToolEditorOption"), QStringLiteral("ToolScriptOption")};
    return names;
}

QString ShortcutActionName(const QString &valueName)
{
    // The prefix test is case-sensitive, and 6 is the length of "Object". ObjectOpen thus gives
    // actOpen, while EditOpen keeps its group word and gives actEditOpen, so the two stay
    // distinct.
    if (valueName.startsWith(QLatin1String("Object")))
        return QStringLiteral("act") + valueName.mid(6);
    return QStringLiteral("act") + valueName;
}

void SetShortcutActionOwner(QObject *owner)
{
    actionOwner() = owner;
}

QObject *ShortcutActionOwner()
{
    return actionOwner();
}

void LoadShortcutKeys(TqxRegistry &reg, QObject *owner)
{
    if (!reg.OpenKey(ShortcutKey, true))
        return;
    for (const QString &name : ShortcutValueNames()) {
        QAction *action = findAction(owner, name);
        if (!action)
            continue;
        // The action's shortcut at this moment is the default for the read, so the built-in
        // shortcuts must be assigned before loading. On a repeated load the default is whatever
        // the previous load left in place.
        const QString builtIn = action->shortcut().toString(QKeySequence::PortableText);
        // setShortcut replaces all the shortcuts of an action with this one sequence; an empty
        // sequence leaves it with none.
        action->setShortcut(parseShortcut(reg.GetString(name, builtIn)));
    }
    reg.CloseKey();
}

void SaveShortcutKeys(TqxRegistry &reg, QObject *owner)
{
    if (!reg.OpenKey(ShortcutKey, true))
        return;
    for (const QString &name : ShortcutValueNames()) {
        // Actions the main window does not have yet keep what is stored.
        QAction *action = findAction(owner, name);
        // An action without a shortcut is written as an empty text. shortcut() returns the primary
        // sequence, so alternates are not stored.
        if (action)
            reg.WriteString(name, action->shortcut().toString(QKeySequence::PortableText));
    }
    reg.CloseKey();
}

// Turns a stored colour value into a QColor. System colours are looked up in the application
// palette at the time of the call, so a result kept by the caller does not follow a later palette
// change.
QColor ColorValueToQColor(quint32 value)
{
    // This has to come before the decoding below: the top byte of clNone is 0x1F, not 0xFF, so it
    // would otherwise come out as plain white.
    if (value == clNone)
        return QColor();
    // A top byte of 0xFF marks a system colour, with its number in the low byte. clBtnFace,
    // 0xFF00000F, gives case 15 and so the Button colour; numbers not listed fall back to the
    // Window colour.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QApplication::palette();
        switch (value & 0xFF) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 16: return pal.color(QPalette::Dark);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte, the reverse of the usual RRGGBB notation. 0xFF0000, the default
    // for reserved words, is therefore blue, and 0x808000 gives red 0, green 128, blue 128.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Fills the struct partly from stored values and partly with constants. The defaults given here
// repeat the in-class ones of TqxMemoProp, so a change to one has to be made in both places.
void LoadEditorSettings(TqxRegistry &reg, TqxMemoProp &p, const QStringList &reserveWords)
{
    reg.OpenKey(EditorKey, true);
    // 1. font and background
    p.FontName = reg.GetString(QStringLiteral("FontName"), QString::fromUtf8(qxwords::DefaultFontName));
    p.FontSize = reg.GetInteger(QStringLiteral("FontSize"), 12);
    // Set by code rather than read, like the other constants assigned here; SaveEditorSettings
    // does not write these. As this one is true after a load, ApplyEditorSetting picks a plain
    // memo's family through FixedPitchFont.
    p.FontFixedPitch = true;
    p.FontColor = readColor(reg, "FontColor", clWindowText);
    p.Color = readColor(reg, "Color", clWindow);
    // 2. caret
    p.AutoCursor = true;
    p.AutoIndent = reg.GetBool(QStringLiteral("AutoIndent"), false);
    p.BackSpaceUnIndent = reg.GetBool(QStringLiteral("BackSpaceUnIndent"), false);
    p.FreeCaret = reg.GetBool(QStringLiteral("FreeCaret"), false);
    p.InTab = reg.GetBool(QStringLiteral("InTab"), false);
    p.LockScroll = false;
    p.NextLine = reg.GetBool(QStringLiteral("NextLine"), true);
    p.TabIndent = reg.GetBool(QStringLiteral("TabIndent"), false);
    p.SoftTab = reg.GetBool(QStringLiteral("SoftTab"), false);
    // Some value names differ from their fields: TabSize is TabSpaceCount, ShowRecNo is
    // LeftbarVisible and RulerSize is RulerGaugeRange. Load and save must use the same name for
    // each.
    p.TabSpaceCount = reg.GetInteger(QStringLiteral("TabSize"), 8);
    p.SelMove = reg.GetBool(QStringLiteral("SelMove"), true);
    p.KeepCaret = true;
    // 3. bars
    p.ImageBarVisible = false;
    p.LeftbarVisible = reg.GetBool(QStringLiteral("ShowRecNo"), true);
    p.LeftbarLeftMargin = 2;
    p.LeftbarRightMargin = 2;
    p.LeftbarColumns = 5;
    p.LeftbarColor = clBtnFace;
    p.RulerVisible = reg.GetBool(QStringLiteral("ShowRuler"), true);
    p.RulerGaugeRange = reg.GetInteger(QStringLiteral("RulerSize"), 10);
    p.ScrollBarHorz = p.ScrollBarVert = true;
    // 4. marks: visible exactly when they have a colour
    loadMark(reg, "EOFColor", p.EofMark, clNone);
    loadMark(reg, "CRColor", p.RetMark, 0x808000);
    loadMark(reg, "ULColor", p.Underline, clNone);
    loadMark(reg, "TABColor", p.TabMark, 0xC0C0C0);
    loadMark(reg, "SemiSpaceColor", p.SemiSpaceMark, clNone);
    loadMark(reg, "SpaceColor", p.SpaceMark, 0xC0C0C0);
    // 5. text margin and syntax view
    p.LeftTextMargin = 2;
    p.CommenterMark = QStringLiteral("--");
    p.QuotationMark = QStringLiteral("'");
    p.DoubleQuotationMark = QStringLiteral("\"");
    p.CommentColor = readColor(reg, "CommentColor", 0x8000);
    p.CommentBkColor = readColor(reg, "CommentBkColor", clNone);
    p.ConstColor = readColor(reg, "ConstColor", clNone);
    p.ConstBkColor = readColor(reg, "ConstBkColor", clNone);
    p.ReserveColor = readColor(reg, "ReserveColor", 0xFF0000);
    p.ReserveBkColor = readColor(reg, "ReserveBkColor", clNone);
    p.SearchColor = readColor(reg, "SearchColor", clNone);
    p.SearchBkColor = readColor(reg, "SearchBkColor", 0xC0C0C0);
    reg.CloseKey();
    // 6. the block comment, in the comment colours just read
    p.Brackets.append(TqxBracketItem{QStringLiteral("/*"), QStringLiteral("*/"), p.CommentColor,
                                     p.CommentBkColor});
    // 7. the reserved words
    p.ReserveWordList = reserveWords;
}

// Writes the values that LoadEditorSettings reads, under the same names and types. A new stored
// setting needs a line in both functions. If the key does not open, nothing is written.
void SaveEditorSettings(TqxRegistry &reg, const TqxMemoProp &p)
{
    if (!reg.OpenKey(EditorKey, true))
        return;
    // The counterpart of readColor: the cast to int keeps all 32 bits, so system colours and
    // clNone survive the round trip.
    auto color = [&](const char *name, quint32 v) { reg.WriteInteger(QLatin1String(name), int(v)); };
    reg.WriteString(QStringLiteral("FontName"), p.FontName);
    reg.WriteInteger(QStringLiteral("FontSize"), p.FontSize);
    color("FontColor", p.FontColor);
    color("Color", p.Color);
    reg.WriteBool(QStringLiteral("AutoIndent"), p.AutoIndent);
    reg.WriteBool(QStringLiteral("BackSpaceUnIndent"), p.BackSpaceUnIndent);
    reg.WriteBool(QStringLiteral("FreeCaret"), p.FreeCaret);
    reg.WriteBool(QStringLiteral("InTab"), p.InTab);
    reg.WriteBool(QStringLiteral("NextLine"), p.NextLine);
    reg.WriteBool(QStringLiteral("TabIndent"), p.TabIndent);
    reg.WriteBool(QStringLiteral("SoftTab"), p.SoftTab);
    reg.WriteInteger(QStringLiteral("TabSize"), p.TabSpaceCount);
    reg.WriteBool(QStringLiteral("SelMove"), p.SelMove);
    reg.WriteBool(QStringLiteral("ShowRecNo"), p.LeftbarVisible);
    reg.WriteBool(QStringLiteral("ShowRuler"), p.RulerVisible);
    reg.WriteInteger(QStringLiteral("RulerSize"), p.RulerGaugeRange);
    color("EOFColor", p.EofMark.Color);
    color("CRColor", p.RetMark.Color);
    color("ULColor", p.Underline.Color);
    color("TABColor", p.TabMark.Color);
    color("SemiSpaceColor", p.SemiSpaceMark.Color);
    color("SpaceColor", p.SpaceMark.Color);
    color("CommentColor", p.CommentColor);
    color("CommentBkColor", p.CommentBkColor);
    color("ConstColor", p.ConstColor);
    color("ConstBkColor", p.ConstBkColor);
    color("ReserveColor", p.ReserveColor);
    color("ReserveBkColor", p.ReserveBkColor);
    color("SearchColor", p.SearchColor);
    color("SearchBkColor", p.SearchBkColor);
    reg.CloseKey();
}

void RegisterCoreOptionKeys()
{
    // The owner is fetched when a handler runs, not when it is registered, so
    // SetShortcutActionOwner may be called after this function.
    RegisterOptionKeyHandler(
        QStringLiteral("SHORTCUT"), [](TqxRegistry &reg) { LoadShortcutKeys(reg, ShortcutActionOwner()); },
        [](TqxRegistry &reg) { SaveShortcutKeys(reg, ShortcutActionOwner()); });
    // RESERVE is read before EDITOR, which hands the words to the editors,
    // and written last.
    RegisterOptionKeyHandler(
        QStringLiteral("RESERVE"), [](TqxRegistry &reg) { LoadReserveWords(reg, ReserveWordList); },
        [](TqxRegistry &reg) { SaveReserveWords(reg, ReserveWordList); });
    // Loading copies the words into prpEditor, so a later change to ReserveWordList does not reach
    // the editor settings until EDITOR is loaded again.
    RegisterOptionKeyHandler(
        QStringLiteral("EDITOR"), [](TqxRegistry &reg) { LoadEditorSettings(reg, prpEditor, ReserveWordList); },
        [](TqxRegistry &reg) { SaveEditorSettings(reg, prpEditor); });
}

namespace {

std::vector<EditorSettingApplier> &appliers()
{
    // A function-local static is built on first use, so an applier can be added even during static
    // initialisation in another source file.
    static std::vector<EditorSettingApplier> list;
    return list;
}

} // namespace

void AddEditorSettingApplier(EditorSettingApplier applier)
{
    // Appliers are kept for the rest of the run, with no removal and no check for duplicates. Each
    // must hold a callable target, since invoking an empty std::function throws.
    appliers().push_back(std::move(applier));
}

namespace {
// Guarded, so it reads as null once the menu is destroyed; whoever created the menu keeps
// ownership.
QPointer<QMenu> editorPopupMenu;
}

void SetEditorPopupMenu(QMenu *menu)
{
    editorPopupMenu = menu;
}

QMenu *EditorPopupMenu()
{
    return editorPopupMenu;
}

void ApplyEditorSetting(QWidget *control)
{
    if (!control)
        return;
    // qobject_cast also matches subclasses, and this branch returns, so appliers are never asked
    // about a widget derived from either text class.
    if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)) {
        // a plain memo takes the font of the SQL editors' settings
        QFont f = control->font();
        // Just the family is taken from FixedPitchFont; the size is set separately below. Starting
        // from the control's own font keeps its other attributes, such as bold.
        f.setFamily(prpEditor.FontFixedPitch ? FixedPitchFont(prpEditor.FontName, prpEditor.FontSize).family()
                                             : prpEditor.FontName);
        f.setPointSize(prpEditor.FontSize);
        f.setFixedPitch(prpEditor.FontFixedPitch);
        control->setFont(f);
        return;
    }
    if (auto *memo = qobject_cast<TqxMemo *>(control)) {
        // the settings as a whole, the shared macro and the editor menu
        memo->ApplyProp(prpEditor, &KeyMacroList);
        memo->SetPopupMenu(editorPopupMenu);
        return;
    }
    // An applier should return true only when it has dealt with the control, because that ends the
    // search. One that returns false should leave the control alone, as the next one is then
    // tried.
    for (const EditorSettingApplier &a : appliers())
        if (a(control))
            return;
    // Tested after the appliers so that one of them can claim a QTableWidget subclass first. The
    // font comes from qxOption here, not from prpEditor.
    if (auto *grid = qobject_cast<QTableWidget *>(control)) {
        QFont f = grid->font();
        f.setFamily(qxOption.DataFontName);
        f.setPointSize(qxOption.DataFontSize);
        f.setFixedPitch(true);
        // The hint guides Qt to a typewriter-style substitute when the configured family is not
        // installed.
        f.setStyleHint(QFont::TypeWriter);
        grid->setFont(f);
    }
}
