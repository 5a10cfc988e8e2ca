#include "core/options/qxsub_globals.h"

#include "core/ui/qxfixedfont.h"
#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_keys.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QMenu>
#include <QOperatingSystemVersion>
#include <QPointer>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextEdit>

#include <vector>

const QString qxRegistryKey = QStringLiteral("\\Software\\Varnholt\\ZARM");

TqxRegistry *qxRegistry = nullptr;
QString ProgramDir;
QString DocumentDir;
QString SharedDataDir;
QStringList SQLLogList;
QStringList ReserveWordList;
TqxMacroList KeyMacroList;
bool ReadOnlyDefinition = false;
TOSVersionInfo OSVersionInfo;

namespace {

std::vector<EditorSettingApplier> &appliers()
{
    static std::vector<EditorSettingApplier> list;
    return list;
}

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
        dir = programDir;
    } else {
        dir = withSeparator(QDir::fromNativeSeparators(shellFolder));
        if (!subFolder.isEmpty())
            dir += subFolder + QLatin1Char('/');
    }
    QDir().mkpath(dir);
    return dir;
}

void qxsubInitialize()
{
    ReserveWordList.clear();
    KeyMacroList.Clear();
    ScriptOption.NameTable.clear();
    qxOption.AlertLogPas.clear();
    LockAlertPath.clear();

    delete qxRegistry;
    qxRegistry = new TqxRegistry(qxstore::RootKey::CurrentUser);

    ProgramDir = withSeparator(QCoreApplication::applicationDirPath());
    DocumentDir = MakeDataFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                 QString(), ProgramDir);
    SharedDataDir = MakeDataFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                   QStringLiteral("ZARM"), ProgramDir);

    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    OSVersionInfo.windows = os.type() == QOperatingSystemVersion::Windows;
    OSVersionInfo.dwMajorVersion = os.majorVersion();
    OSVersionInfo.dwMinorVersion = os.minorVersion();

    // SHORTCUT, EDITOR and RESERVE are read and written with the options.
    RegisterCoreOptionKeys();
}

void qxsubFinalize()
{
    SQLLogList.clear();
    ReserveWordList.clear();
    KeyMacroList.Clear();
    ScriptOption.NameTable.clear();
    qxOption.AlertLogPas.clear();
    LockAlertPath.clear();
    delete qxRegistry; // closes its key, saving what is pending
    qxRegistry = nullptr;
    qxstore::Store::instance(qxstore::RootKey::CurrentUser).unload();
    qxstore::Store::instance(qxstore::RootKey::LocalMachine).unload();
    ProgramDir.clear();
    DocumentDir.clear();
    SharedDataDir.clear();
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
    ReadOnlyDefinition = false;
}

qxtext::Encoding EncodingFromOption(int encoding)
{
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

void AddEditorSettingApplier(EditorSettingApplier applier)
{
    appliers().push_back(std::move(applier));
}

namespace {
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
    if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)) {
        // a plain memo takes the font of the SQL editors' settings
        QFont f = control->font();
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
    for (const EditorSettingApplier &a : appliers())
        if (a(control))
            return;
    if (auto *grid = qobject_cast<QTableWidget *>(control)) {
        QFont f = grid->font();
        f.setFamily(qxOption.DataFontName);
        f.setPointSize(qxOption.DataFontSize);
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
        grid->setFont(f);
    }
}

bool IsVistaOrLater(bool OrLater)
{
    if (!OSVersionInfo.windows)
        return OrLater; // not Windows: a current system, but not Windows 6 itself
    return OrLater ? OSVersionInfo.dwMajorVersion >= 6 : OSVersionInfo.dwMajorVersion == 6;
}
