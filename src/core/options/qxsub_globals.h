#pragma once
// State of the core that exists before any window: the settings store, the
// folders the program works in, the shared lists and the platform version;
// and two small services that windows of every subsystem call (the text-file
// encoding, the platform version test). The start-up and release of the core
// as a whole are in core/qxsub.h; the shared editor settings and how they
// reach a control are in core/editor/qxsub_keys.h.

#include "core/options/qxreg.h"
#include "platform/text/qxtextfile.h"

#include <QString>
#include <QStringList>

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
// The most the index SQLLOG.IDX may hold: one short file name per entry, a
// few hundred entries at most, so 4 MB is far beyond a real index; a larger
// file (or a device behind the name) is refused as unreadable.
constexpr qint64 MaxSQLLogIndexBytes = qint64(4) << 20;
// Why the history index that is there could not be read (empty when it was
// read, or when there is none yet). While it is set, neither the index nor
// any entry file is written, so the user's history stays as it was.
extern QString SQLLogUnreadable;
// Reserved words of the editors.
extern QStringList ReserveWordList;

// Major and minor version of the running platform. `windows` tells whether
// the numbers are those of a Windows system.
struct TOSVersionInfo {
    int dwMajorVersion = 0;
    int dwMinorVersion = 0;
    bool windows = false;
};
extern TOSVersionInfo OSVersionInfo;

// Start-up of the settings part of the core: the store, the folders (created
// when missing), the platform version and the option records emptied. Part of
// qxsubInitialize.
void InitializeSettingsCore();
// Its release: forgets the store's tree (pending store changes are written)
// and resets the globals and option records. Part of qxsubFinalize.
void FinalizeSettingsCore();

// A data folder: `shellFolder` + "/" + `subFolder` + "/" (subFolder may be
// empty), or `programDir` when the system names no folder; created with its
// parents when missing (a failure is not reported).
QString MakeDataFolder(const QString &shellFolder, const QString &subFolder, const QString &programDir);

// The text encoding that the option Encoding selects (only its low eight
// bits decide): 1 UTF-7, 2 UTF-8, 3 UTF-16 LE, 4 UTF-16 BE, anything else
// the ANSI code page.
qxtext::Encoding GetFileEncoding();
qxtext::Encoding EncodingFromOption(int encoding);

// With OrLater: whether the platform is of the generation that introduced
// the current dialog look (Windows 6 or later; any other current system);
// without: whether it is exactly Windows 6.
bool IsVistaOrLater(bool OrLater);
