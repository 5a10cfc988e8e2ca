#pragma once
// Keyboard shortcuts of the main window's actions (settings key SHORTCUT) and
// the shared settings of every SQL editor (settings key EDITOR).
//
// Shortcuts are stored as the portable text of a key sequence ("Ctrl+Shift+F",
// an empty text for none). The editor settings live in TqxMemoProp, of which
// the program has one shared instance, prpEditor; the SQL editor control
// takes them when it is set up. Every stored value is kept and written back,
// including those the editor control does not show. ApplyEditorSetting hands
// them (and the shared keyboard macro and pop-up menu) to a control.

#include "platform/base/qxwords.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TqxMacroList;
class TqxRegistry;

// --- SHORTCUT --------------------------------------------------------------------

// The 67 value names of SHORTCUT, in the order they are written.
const QStringList &ShortcutValueNames();
// The object name of the action a value belongs to: "act" + the value name,
// except that values beginning with "Object" drop that word (ObjectNew ->
// actNew).
QString ShortcutActionName(const QString &valueName);

// The object that owns the main window's actions (they are found by their
// object names among its children). The main window registers itself before
// it loads the settings.
void SetShortcutActionOwner(QObject *owner);
QObject *ShortcutActionOwner();

// Loads every action's shortcut: a missing or empty value keeps the action's
// current (built-in) shortcut, a text that does not parse leaves it without.
void LoadShortcutKeys(TqxRegistry &reg, QObject *owner);
void SaveShortcutKeys(TqxRegistry &reg, QObject *owner);

// --- EDITOR -------------------------------------------------------------------

// Colours are 32-bit colour values: 0x00BBGGRR, 0xFF0000nn for system colour
// nn, and clNone for no colour.
enum : quint32 {
    clNone = 0x1FFFFFFF,
    clWindowText = 0xFF000008,
    clWindow = 0xFF000005,
    clBtnFace = 0xFF00000F,
};
// The colour a colour value stands for (an invalid QColor for clNone).
QColor ColorValueToQColor(quint32 value);

struct TqxEditorMark {
    quint32 Color = clNone;
    bool Visible = false;
};

struct TqxBracketItem {
    QString LeftBracket;
    QString RightBracket;
    quint32 ItemColor = clNone;
    quint32 ItemBkColor = clNone;
};

// The settings object of the SQL editors.
struct TqxMemoProp {
    // font and colours
    QString FontName = QString::fromUtf8(qxwords::DefaultFontName);
    int FontSize = 12;
    bool FontFixedPitch = true;
    quint32 FontColor = clWindowText;
    quint32 Color = clWindow;
    // caret
    bool AutoCursor = true;
    bool AutoIndent = false;
    bool BackSpaceUnIndent = false;
    bool FreeCaret = false;
    bool InTab = false;
    bool LockScroll = false;
    bool NextLine = true;
    bool TabIndent = false;
    bool SoftTab = false;
    int TabSpaceCount = 8;
    bool SelMove = true;
    bool KeepCaret = true;
    // bars
    bool ImageBarVisible = false;
    bool LeftbarVisible = true;      // line numbers
    int LeftbarLeftMargin = 2;
    int LeftbarRightMargin = 2;
    int LeftbarColumns = 5;
    quint32 LeftbarColor = clBtnFace;
    bool RulerVisible = true;
    int RulerGaugeRange = 10;
    bool ScrollBarHorz = true;
    bool ScrollBarVert = true;
    // marks
    TqxEditorMark EofMark{clNone, false};
    TqxEditorMark RetMark{0x808000, true};
    TqxEditorMark Underline{clNone, false};
    TqxEditorMark TabMark{0xC0C0C0, true};
    TqxEditorMark SemiSpaceMark{clNone, false};
    TqxEditorMark SpaceMark{0xC0C0C0, true};
    // text and syntax view
    int LeftTextMargin = 2;
    QString CommenterMark = QStringLiteral("--");
    QString QuotationMark = QStringLiteral("'");
    QString DoubleQuotationMark = QStringLiteral("\"");
    quint32 CommentColor = 0x8000;
    quint32 CommentBkColor = clNone;
    quint32 ConstColor = clNone;
    quint32 ConstBkColor = clNone;
    quint32 ReserveColor = 0xFF0000;
    quint32 ReserveBkColor = clNone;
    quint32 SearchColor = clNone;
    quint32 SearchBkColor = 0xC0C0C0;
    QList<TqxBracketItem> Brackets;
    QStringList ReserveWordList;
};

// The shared editor settings (the main window's editor-settings object).
extern TqxMemoProp prpEditor;

// Reads EDITOR into `prop` (defaults for what is missing or of another
// type), adds the comment bracket pair and makes `reserveWords` its word list.
void LoadEditorSettings(TqxRegistry &reg, TqxMemoProp &prop, const QStringList &reserveWords);
void SaveEditorSettings(TqxRegistry &reg, const TqxMemoProp &prop);

// Hooks the keys SHORTCUT, EDITOR and RESERVE into LoadAllOptions and
// SaveAllOptions (the shortcuts of the registered action owner, prpEditor and
// ReserveWordList). Part of the core's start-up.
void RegisterCoreOptionKeys();

// --- Applying the settings ------------------------------------------------------

// The keyboard macro that every SQL editor shares (emptied at the core's
// start-up and release).
extern TqxMacroList KeyMacroList;

// Gives a control the shared editor or grid settings. A plain memo
// (QPlainTextEdit, QTextEdit) takes the font of the SQL editors' settings
// (prpEditor); an SQL editor (TqxMemo) takes those settings as a whole, the
// shared keyboard macro and the editor pop-up menu. For other controls the
// appliers that higher libraries register (the string grid, the data grids)
// are tried in registration order; the first that answers true acts.
// Otherwise a plain table widget takes the data font (DataFontName,
// DataFontSize, fixed pitch); any other control is left unchanged.
using EditorSettingApplier = std::function<bool(QWidget *)>;
void AddEditorSettingApplier(EditorSettingApplier applier);
void ApplyEditorSetting(QWidget *control);

// The editor pop-up menu every SQL editor shows (the main window's).
void SetEditorPopupMenu(QMenu *menu);
QMenu *EditorPopupMenu();
