#pragma once
// State of the core that exists before any window: the settings store, the
// folders the program works in, the shared lists and the platform version;
// its start-up and release; and three small services that windows of every
// subsystem call (the text-file encoding, the shared editor and grid settings,
// the platform version test).

#include "core/options/qxreg.h"
#include "platform/text/qxtextfile.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TqxMacroList;

// The key under which every setting of the program lives.
extern const QString qxRegistryKey; // "\Software\Varnholt\ZARM"

// The one settings store (current user). Created by qxsubInitialize.
extern TqxRegistry *qxRegistry;

// Folders, each ending in "/": the program's folder, the user's documents
// folder and the shared data folder ZARM/ under the user's data folder.
extern QString ProgramDir;
extern QString DocumentDir;
extern QString SharedDataDir;

// SQL history file names (filled from SQLLOG.IDX by the main window).
extern QStringList SQLLogList;
// Reserved words of the editors.
extern QStringList ReserveWordList;
// The keyboard macro that every SQL editor shares (emptied at the end).
extern TqxMacroList KeyMacroList;

// Set while the definition last loaded by a table or index window is
// read-only: such windows disable their change commands and a modified child
// window closes without asking to compile.
extern bool ReadOnlyDefinition;

// Major and minor version of the running platform. `windows` tells whether
// the numbers are those of a Windows system.
struct TOSVersionInfo {
    int dwMajorVersion = 0;
    int dwMinorVersion = 0;
    bool windows = false;
};
extern TOSVersionInfo OSVersionInfo;

// Start-up of the core, once, before any window: the store, the folders
// (created when missing) and the platform version. The options are not read
// here (LoadAllOptions does that).
void qxsubInitialize();
// Release at the end: saves nothing of the options, forgets the store's tree
// (pending store changes are written) and clears the globals.
void qxsubFinalize();

// A data folder: `shellFolder` + "/" + `subFolder` + "/" (subFolder may be
// empty), or `programDir` when the system names no folder; created with its
// parents when missing (a failure is not reported).
QString MakeDataFolder(const QString &shellFolder, const QString &subFolder, const QString &programDir);

// The text encoding that the option Encoding selects (only its low eight
// bits decide): 1 UTF-7, 2 UTF-8, 3 UTF-16 LE, 4 UTF-16 BE, anything else
// the ANSI code page.
qxtext::Encoding GetFileEncoding();
qxtext::Encoding EncodingFromOption(int encoding);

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
class QMenu;
void SetEditorPopupMenu(QMenu *menu);
QMenu *EditorPopupMenu();

// With OrLater: whether the platform is of the generation that introduced
// the current dialog look (Windows 6 or later; any other current system);
// without: whether it is exactly Windows 6.
bool IsVistaOrLater(bool OrLater);
