#pragma once
// The main option record, read from the settings store once when the main
// window is created (LoadAllOptions) and written back once when it closes
// (SaveAllOptions). One declarative table of fields (OptionGroups) drives
// loading and saving of every option record and key.

#include "core/options/qxreg.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <vector>

enum TOpenMode { omDefine, omSource, omData, omCross, omGrant };
enum TTitleMode { tmColumnName, tmComment, tmNone };
enum TPerformMode { pmSave, pmNone };

struct TqxOption {
    // Object list
    int TreeSort = 0;
    int TreeDisp = 0;           // not stored
    bool ShowLevel0 = true;
    bool ShowLevel1 = true;
    bool ShowTable = true;
    bool ShowIndex = true;
    bool ShowView = true;
    bool ShowFunc = true;
    bool ShowType = true;
    bool ShowTrigger = true;
    bool ShowRule = true;
    bool ShowSeq = true;
    bool ShowConst = true;
    TOpenMode OpenMode = omDefine;
    bool UserFirst = false;
    bool TreeData = false;
    bool Progress = true;
    bool RowSelect = false;
    bool DelErr = false;
    bool Find = true;
    bool FindAuto = true;
    // Definition windows
    bool DefaultAutoQuote = false;
    bool ShowDDL = false;
    bool CloseDDL = true;
    bool BackupData = true;
    bool PurgeTable = false;    // not stored
    bool ShowStorageSource = true;
    bool ShowColumnSource = true;
    bool SaveBeforeSrc = false;
    bool SaveBeforeSrcDialog = false;
    bool SaveBeforeSrcRenum = false;
    bool SaveBeforeSrcHead = false;
    QString SaveBeforeSrcDir;
    bool SaveAfterSrc = false;
    bool SaveAfterSrcDialog = false;
    bool SaveAfterSrcRenum = false;
    bool SaveAfterSrcHead = false;
    QString SaveAfterSrcDir;
    // Data display
    int DataFontSize = 10;
    QString DataFontName;
    int DataShowMode = 0;
    int DataColWidthV = 30;
    int DataColWidthH = 20;
    bool ShowWhereGrid = true;
    bool WhereAutoQuote = true;
    int DefTopRecord = 1000;
    QString DateFormat;
    QString TimeDelphi;         // stored as "TimeFormat"
    QString TimeOracle;         // derived from TimeDelphi
    int NLSDateFormat = 0;      // not stored
    bool AddStripe = true;
    // SQL window and SQL builder
    int SQLBuf = 32;
    bool UsePartial = true;
    int DiagramFontSize = 9;
    QString DiagramFontName;
    int GridFontSize = 9;
    QString GridFontName;
    // Clipboard, files and Excel
    TTitleMode PasteTitle = tmColumnName;
    int PasteColumn = 0;
    bool PasteDialog = false;
    QString FileDir;
    QString ExcelDir;
    QString ScrExecDir;
    QString ExcelSheet;
    QString ExcelForm;
    int ExcelTop = 0;
    int ExcelLeft = 0;
    QString ExcelFormMatrix;
    int ExcelMatrixRow = 60;
    int ExcelMatrixCol = 30;
    TTitleMode ExcelTitle = tmColumnName;
    int ExcelMode = 0;
    bool ExcelRefresh = false;
    bool ExcelDialog = false;
    // Other settings
    int CrossLevel = 3;
    int DataGenCommit = 50;
    int OutputBuf = 0;          // not stored
    QString PlanTable;          // not stored
    QString PlanTableID;        // not stored
    QString OracleHome;         // not stored
    QString SQLPlus;            // not stored
    QString SQLPlusOP;          // not stored
    bool UpdateToCommit = true;
    bool UpdateMode = true;
    bool ScriptErrStop = false;
    bool ScriptCompDel = false;
    bool UseLowerName = true;   // stored as "UserUpperName"
    bool DebugDialog = false;   // not stored
    bool DebugCompile = false;  // not stored
    bool CodeAssist = true;
    QString TempDir;
    TPerformMode PerformMode = pmSave; // not stored
    int PerformDay = 0;         // not stored
    bool PerformDialog = false; // not stored
    QString ExcelExt;           // read only
    int CLOB_TO_CHAR = 0;       // read only; a true value reads as -1
    QString CharacterSet;       // read only
    int Encoding = 2;
    // End of the record
    bool flgCallFromTbl = false; // run-time flag, not stored
    QString NLS_LANG;
    QStringList AlertLogPas;
    int IdxRebuild = 20;
    int SleepTime = 70;
};

extern TqxOption qxOption;

// ---------------------------------------------------------------------------
// The table of stored settings.

enum class TOptionKind {
    Integer,    // 32-bit integer (also enumerations)
    Boolean,    // integer 0 or 1
    String,     // text; an empty text reads as the default
    StringList, // one text, one line per item (CR LF)
    DateTime,   // date-time
    LongBool,   // read as a Boolean, kept as -1 or 0
    Raw,        // kept with the type and data it was stored with
};

enum TOptionFlag {
    ofNone = 0,
    ofReadOnly = 1, // read, never written
    ofSecret = 2,   // a password: read for old settings, never written
};

// A value kept with whatever type it was stored with (settings groups that
// no window uses, which are read and written back unchanged).
struct TRawValue {
    qxstore::DataType Type = qxstore::DataType::Unknown; // Unknown: absent
    QVariant Data;
};

struct TOptionField {
    QString Name;
    TOptionKind Kind;
    int Flags = ofNone;
    std::function<QVariant()> Default;
    std::function<QVariant()> Get;
    std::function<void(const QVariant &)> Set;
    TRawValue *Raw = nullptr; // Raw fields: the value with its stored type
};

struct TOptionGroup {
    QString Key; // subkey of the main key; empty for the main key itself
    std::vector<TOptionField> Fields;
    std::function<void()> AfterLoad;
};

// Every group in load order (the main key first).
const std::vector<TOptionGroup> &OptionGroups();
// The fields of the main key (tables A to G).
std::vector<TOptionField> MainOptionFields();

// Keys handled by other units (SHORTCUT, EDITOR, RESERVE): `load` and `save`
// run with the key open (created when missing) in the key order of loading and
// saving; `save` may delete and re-create its key.
void RegisterOptionKeyHandler(const QString &key, std::function<void(TqxRegistry &)> load,
                              std::function<void(TqxRegistry &)> save);

// The temporary folder the program writes its own files into (history
// files, the SQL history index): the TempDir option, or its default folder
// when the option is empty, never the working folder; ends in a separator.
QString TempDirPath();

// "hh" (any case) becomes "hh24", then "mm" (any case) becomes "mi".
QString TimeFormatToServer(const QString &timeFormat);

// Reads every setting into the option records (defaults for what is missing).
// A password of the old option groups found in the settings moves into the
// keyring (under OptionPasswordKey) and out of the file.
void LoadAllOptions();
// The keyring entry of the password `name` of the option group `key`.
QString OptionPasswordKey(const QString &key, const QString &name);
// Writes every setting back. Every group is written even when one fails; the
// first failure is thrown afterwards (qxstore::ERegistryException).
void SaveAllOptions();

// Field helpers for the tables.
TOptionField OptInt(const char *name, int &ref, int def, int flags = ofNone);
TOptionField OptBool(const char *name, bool &ref, bool def, int flags = ofNone);
TOptionField OptStr(const char *name, QString &ref, std::function<QString()> def, int flags = ofNone);
TOptionField OptStr(const char *name, QString &ref, const QString &def, int flags = ofNone);
TOptionField OptList(const char *name, QStringList &ref);
TOptionField OptDateTime(const char *name, QDateTime &ref, const QDateTime &def);
TOptionField OptLongBool(const char *name, int &ref, int flags = ofReadOnly);
TOptionField OptRaw(const char *name, TRawValue &ref, std::function<QVariant()> def, int flags = ofNone);
TOptionField OptRaw(const char *name, TRawValue &ref, const QVariant &def = QVariant(), int flags = ofNone);
// An enumeration whose values run from 0 to `last`: a stored number outside
// that range (an edited or damaged file) loads as the nearest end, never as a
// value the enumeration cannot hold.
template <class E>
TOptionField OptEnum(const char *name, E &ref, E def, E last)
{
    TOptionField f{QString::fromLatin1(name), TOptionKind::Integer, ofNone,
                   [def] { return QVariant(int(def)); },
                   [&ref] { return QVariant(int(ref)); },
                   [&ref, last](const QVariant &v) { ref = E(std::clamp(v.toInt(), 0, int(last))); }};
    return f;
}
