/*
 * Owns the global state of the core and sets it up and clears it. InitializeSettingsCore creates
 * the registry object, the folders and the platform version; it has to run before the options are
 * loaded, since loading reads through qxRegistry and takes several defaults from the folders.
 * FinalizeSettingsCore releases the registry object first, then the stores behind it, then empties
 * folders and option records. The encoding and version helpers only look at state set before.
 */
#include "core/options/qxsub_globals.h"

#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"

#include <QCoreApplication>
#include <QDir>
#include <QOperatingSystemVersion>
#include <QStandardPaths>

const QString qxRegistryKey = QStringLiteral("\\Software\\Varnholt\\ZARM");

// Owned here: made by InitializeSettingsCore, deleted by FinalizeSettingsCore, and null before and
// after.
TqxRegistry *qxRegistry = nullptr;
QString ProgramDir;
QString DocumentDir;
QString SharedDataDir;
QStringList SQLLogList;
QString SQLLogUnreadable;
QStringList ReserveWordList;
TOSVersionInfo OSVersionInfo;

namespace {

// Lets callers append a name directly: "/opt/app" becomes "/opt/app/". An empty text would become
// "/", the root, so MakeDataFolder tests for that first.
QString withSeparator(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

QString MakeDataFolder(const QString &shellFolder, const QString &subFolder, const QString &programDir)
{
    QString dir;
    if (shellFolder.isEmpty()) {
        // The fallback is taken as it is, without subFolder.
        dir = programDir;
    } else {
        dir = withSeparator(QDir::fromNativeSeparators(shellFolder));
        if (!subFolder.isEmpty())
            dir += subFolder + QLatin1Char('/');
    }
    QDir().mkpath(dir);
    return dir;
}

void InitializeSettingsCore()
{
    ReserveWordList.clear();
    ScriptOption.NameTable.clear();
    qxOption.AlertLogPas.clear();
    LockAlertPath.clear();

    // Allows a second start-up in one run; on the first the pointer is null and the delete does
    // nothing.
    delete qxRegistry;
    qxRegistry = new TqxRegistry(qxstore::RootKey::CurrentUser);

    // Comes before the two folders below, which fall back to it.
    ProgramDir = withSeparator(QCoreApplication::applicationDirPath());
    DocumentDir = MakeDataFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                 QString(), ProgramDir);
    SharedDataDir = MakeDataFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                   QStringLiteral("ZARM"), ProgramDir);

    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    OSVersionInfo.windows = os.type() == QOperatingSystemVersion::Windows;
    OSVersionInfo.dwMajorVersion = os.majorVersion();
    OSVersionInfo.dwMinorVersion = os.minorVersion();
}

void FinalizeSettingsCore()
{
    SQLLogList.clear();
    SQLLogUnreadable.clear();
    ReserveWordList.clear();
    ScriptOption.NameTable.clear();
    qxOption.AlertLogPas.clear();
    LockAlertPath.clear();
    delete qxRegistry; // closes its key, saving what is pending
    qxRegistry = nullptr;
    // The stores go only after the registry object, whose closing still writes to them.
    qxstore::Store::instance(qxstore::RootKey::CurrentUser).unload();
    qxstore::Store::instance(qxstore::RootKey::LocalMachine).unload();
    ProgramDir.clear();
    DocumentDir.clear();
    SharedDataDir.clear();
    // The records are reset by assignment and so keep their addresses. The option fields hold
    // references to the members of qxOption, which would dangle if the record were replaced by a
    // new object.
    qxOption = TqxOption();
    qxPrintOption = TqxPrintOption();
    ScriptOption = TScriptOption();
    ExpOption = TExpOption();
    ImpOption = TImpOption();
    LoadOption = TLoadOption();
    CompFilter = TCompFilter();
    ExpdpOption = TExpdpOption();
    ImpdpOption = TImpdpOption();
    StatsOption = TStatsOption();
    TrcOption = TTrcOption();
    DBTestOption = TDBTestOption();
    LastAutoSave = QDateTime();
}

qxtext::Encoding EncodingFromOption(int encoding)
{
    // Only the low byte counts: 0x102 selects 2, UTF-8, while 0 falls to the ANSI code page.
    switch (encoding & 0xFF) {
    case 1: return qxtext::Encoding::UTF7;
    case 2: return qxtext::Encoding::UTF8;
    case 3: return qxtext::Encoding::UTF16LE;
    case 4: return qxtext::Encoding::UTF16BE;
    default: return qxtext::Encoding::Ansi;
    }
}

qxtext::Encoding GetFileEncoding()
{
    return EncodingFromOption(qxOption.Encoding);
}

bool IsVistaOrLater(bool OrLater)
{
    if (!OSVersionInfo.windows)
        return OrLater; // not Windows: a current system, but not Windows 6 itself
    // Major version 6 answers true either way; 10 answers true only with OrLater.
    return OrLater ? OSVersionInfo.dwMajorVersion >= 6 : OSVersionInfo.dwMajorVersion == 6;
}
