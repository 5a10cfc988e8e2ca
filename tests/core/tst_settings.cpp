/*
 * Checks that the program's settings travel correctly between the global option records and the
 * settings store. Before each test the store is emptied and the core started anew; a test then
 * either stores raw values and calls LoadAllOptions, or changes the globals and calls
 * SaveAllOptions, and examines the opposite side. Where a value has to pass through the file
 * itself, a restart stands between the two. The round trips are driven once by the program's own
 * option tables and once by a hand-written list of names, types, defaults and fields. The option
 * records, the keyring and the list of shown dialogs are shared by the whole process, so setup
 * order inside a test matters.
 */
#include "qxtest.h"

#include "platform/ui/qxdialogs.h"
#include "qxmemkeyring.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

using qxstore::DataType;
// Qt Test carries row values as metatypes, so the fileEncoding rows need this enum declared as
// one. The macro specialises a Qt template and therefore has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(qxtext::Encoding)

namespace {

// Asks the store for its path, so that the tests delete, damage and read the very file the core
// uses. It is also called while the core is shut down, between qxsubFinalize and qxsubInitialize.
QString settingsFile()
{
    return qxstore::Store::instance(qxstore::RootKey::CurrentUser).fileName();
}

// A first start of the core on an empty store.
void freshStart()
{
    // The order matters: the running core is ended first, the file is deleted while no core is up,
    // and the new core then finds nothing to read. Removing a file that does not exist merely
    // returns false, which is ignored.
    qxsubFinalize();
    QFile::remove(settingsFile());
    qxsubInitialize();
}

// The end of the program and a new start that reads the file again.
void restart()
{
    // This does not fill the option globals again. Tests that check globals call LoadAllOptions
    // afterwards; tests that check the file open a TqxRegistry themselves.
    qxsubFinalize();
    qxsubInitialize();
}

// Every message the core shows is answered with OK.
qxui::DialogAnswer answerOk(const qxui::DialogRequest &)
{
    // The request is ignored, so the answer does not depend on the message. Tests that care about
    // the wording read qxui::Dialogs::recorded() afterwards.
    qxui::DialogAnswer a;
    a.button = QMessageBox::Ok;
    return a;
}

// An empty `sub` gives the main key itself, without a trailing backslash, and "TRACE" gives the
// main key followed by \TRACE. This is why the documented values can use an empty key for the main
// key.
QString mainKey(const QString &sub = QString())
{
    return sub.isEmpty() ? qxRegistryKey : qxRegistryKey + QLatin1Char('\\') + sub;
}

// Writes one value of the given type into `key`.
void store(const QString &key, const QString &name, DataType type, const QVariant &v)
{
    TqxRegistry r;
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but the
    // calling function goes on with its next line.
    QVERIFY(r.OpenKey(key, true));
    switch (type) {
    case DataType::Integer: r.WriteInteger(name, v.toInt()); break;
    case DataType::String: r.WriteString(name, v.toString()); break;
    case DataType::Binary: r.WriteBinaryData(name, v.toByteArray()); break;
    case DataType::DateTime: r.WriteDateTime(name, v.toDateTime()); break;
    // There is no writer for Unknown, so such a call would leave an opened key and no value. The
    // readers test skips the call altogether for its "missing" rows.
    case DataType::Unknown: break;
    }
    r.CloseKey();
}

// The last choice of the options that are a choice among a few (they run
// from 0); -1 for plain numbers.
int lastChoice(const QString &name)
{
    // The lookup uses the value name alone, without its key, so values of the same name in two
    // groups would share one limit. The numbers have to follow the enumerations: if an option
    // gains a choice, its last number here must grow too.
    static const QMap<QString, int> last = {
        {"OpenMode", 4}, {"PasteTitle", 2}, {"ExcelTitle", 2}, {"Orientation", 1}};
    return last.value(name, -1);
}

// A value different from the field's default, for round trips.
QVariant otherValue(const TOptionField &f)
{
    // The result has to differ from the default. Otherwise a value that was lost on the way would
    // load as its default and the round trip would still seem to succeed.
    const QVariant def = f.Default();
    const int last = lastChoice(f.Name);
    switch (f.Kind) {
    case TOptionKind::Integer:
        // A choice has to stay within its range, because loading pulls larger numbers back to the
        // last choice and the round trip would then fail. With a last choice of 4, a default of 0
        // gives 4 and a default of 4 gives 0.
        if (last >= 0)
            return def.toInt() == last ? 0 : last;
        // Plain numbers become 4, unless 4 is already the default: a default of 1000 gives 4, a
        // default of 4 gives 3.
        return def.toInt() == 4 ? 3 : 4;
    case TOptionKind::Boolean: return !def.toBool();
    // The Japanese character also tests that the file keeps text outside ASCII. The field's name
    // makes the texts differ, so that two fields exchanged by mistake are noticed.
    case TOptionKind::String: return QStringLiteral("値 ") + f.Name;
    // The empty item in the middle is deliberate: a list is stored as one text with a line per
    // item, and a loader that skipped blank lines would return two items instead of three.
    case TOptionKind::StringList: return QStringList{QStringLiteral("db1=/x"), QString(), QStringLiteral("db2=/y")};
    case TOptionKind::DateTime: return QDateTime(QDate(2023, 7, 1), QTime(8, 30));
    // True is -1 in memory for this kind, not 1. The storedOddities test shows the same
    // difference, where a stored 1 is loaded as -1.
    case TOptionKind::LongBool: return -1;
    // This supplies the data only. A raw field also carries a storage type, which the caller has
    // to set itself before saving.
    case TOptionKind::Raw: return QStringLiteral("raw ") + f.Name;
    }
    return QVariant();
}

// Whether TRACE still holds a "PlanPass" value.
bool planPassInFile()
{
    // ValueExists is asked only after the key could be opened, so a missing key and a missing
    // value both give false. The second argument of OpenKey is false so that the question does not
    // create the key.
    TqxRegistry r;
    const bool left = r.OpenKey(mainKey("TRACE"), false) && r.ValueExists("PlanPass");
    r.CloseKey();
    return left;
}

// --- the documented settings -----------------------------------------------------
// Every stored value with its key, value name, storage type and default, as
// the settings are documented, and the field it belongs to. Written out here
// (not taken from the program's own tables) so that a wrong name, type,
// default or field shows.
//   I integer (also enumerations), B Boolean (stored as 0 or 1), S text,
//   L text list (one text, one line per item), D date-time,
//   R read only (never written), X kept with whatever type it was stored with.
struct DocValue {
    QString key;  // subkey of the main key; empty for the main key
    QString name; // value name
    // One of the letters above. It decides what documentedStorage expects to find in the file,
    // what storedOther puts there and how documentedNames converts it back.
    char type;
    // For an 'X' value an invalid QVariant means that nothing is stored by default, and
    // documentedStorage then expects the name to be absent.
    QVariant def;
    // Reads the global at the moment of the call, not when the table is built, so a row shows
    // whatever the latest load or assignment left in the field.
    std::function<QVariant()> get;
};

// Both the field and the default are cast to int, which lets enumerations and 32-bit colours share
// one form. The colour 0xFF000008 becomes -16777208 on both sides and still compares equal. The
// lambda captures nothing, so `field` has to name something global.
#define DV_I(key, name, field, def) {key, name, 'I', QVariant(int(def)), [] { return QVariant(int(field)); }}
#define DV_B(key, name, field, def) {key, name, 'B', QVariant(bool(def)), [] { return QVariant(bool(field)); }}
// The conversion to QString lets a row give its default either as a literal or as a text joined
// from a folder and a file name.
#define DV_S(key, name, field, def) {key, name, 'S', QVariant(QString(def)), [] { return QVariant(field); }}
// Takes no default argument: an empty list is the documented default of every value of this type.
#define DV_L(key, name, field) {key, name, 'L', QVariant(QStringList()), [] { return QVariant(field); }}
// Only the data of the raw value is compared; its storage type is left to storedOddities.
#define DV_X(key, name, field, def) {key, name, 'X', QVariant(def), [] { return field.Data; }}

// The order of the rows has no meaning, as names are collected by key and sorted before they are
// compared. Stored names and fields do not always agree, and the stored name is the one that must
// stay: "TypeTable" belongs to ShowTable, "TimeFormat" to TimeDelphi and "UserUpperName" to
// UseLowerName. Changing a stored name would make existing files lose that setting.
std::vector<DocValue> documentedValues()
{
    const QString M; // the main key
    // The letters of this font name are full-width characters. Texts are compared exactly, so the
    // same name in ordinary letters would not match.
    const QString gothic = QStringLiteral("ＭＳ ゴシック");
    // The folders are copied when the table is built, so the defaults are those in force at that
    // moment. Both end with a separator, which is why file names can be appended directly, as in
    // doc + "bkupdat.dmp".
    const QString doc = DocumentDir, shared = SharedDataDir;
    const TqxOption &o = qxOption;
    Q_UNUSED(o)
    std::vector<DocValue> v = {
        // A. object list
        DV_I(M, "TreeSort", qxOption.TreeSort, 0),
        DV_B(M, "ShowLevel0", qxOption.ShowLevel0, true),
        DV_B(M, "ShowLevel1", qxOption.ShowLevel1, true),
        DV_B(M, "TypeTable", qxOption.ShowTable, true),
        DV_B(M, "TypeIndex", qxOption.ShowIndex, true),
        DV_B(M, "TypeView", qxOption.ShowView, true),
        DV_B(M, "TypeFunc", qxOption.ShowFunc, true),
        DV_B(M, "TypeType", qxOption.ShowType, true),
        DV_B(M, "TypeTrigger", qxOption.ShowTrigger, true),
        DV_B(M, "TypeRule", qxOption.ShowRule, true),
        DV_B(M, "TypeSeq", qxOption.ShowSeq, true),
        DV_B(M, "TypeConst", qxOption.ShowConst, true),
        DV_I(M, "OpenMode", qxOption.OpenMode, 0),
        DV_B(M, "UserFirst", qxOption.UserFirst, false),
        DV_B(M, "TreeData", qxOption.TreeData, false),
        DV_B(M, "Progress", qxOption.Progress, true),
        DV_B(M, "RowSelect", qxOption.RowSelect, false),
        DV_B(M, "DelErr", qxOption.DelErr, false),
        DV_B(M, "Find", qxOption.Find, true),
        DV_B(M, "FindAuto", qxOption.FindAuto, true),
        // B. definition windows
        DV_B(M, "DefaultAutoQuote", qxOption.DefaultAutoQuote, false),
        DV_B(M, "ShowDDL", qxOption.ShowDDL, false),
        DV_B(M, "CloseDDL", qxOption.CloseDDL, true),
        DV_B(M, "BackupData", qxOption.BackupData, true),
        DV_B(M, "ShowStorageSource", qxOption.ShowStorageSource, true),
        DV_B(M, "ShowColumnSource", qxOption.ShowColumnSource, true),
        DV_B(M, "SaveBeforeSource", qxOption.SaveBeforeSrc, false),
        DV_B(M, "SaveBeforeSrcDialog", qxOption.SaveBeforeSrcDialog, false),
        DV_B(M, "SaveBeforeSrcRenum", qxOption.SaveBeforeSrcRenum, false),
        DV_B(M, "SaveBeforeSrcHead", qxOption.SaveBeforeSrcHead, false),
        DV_S(M, "SaveBeforeSrcDir", qxOption.SaveBeforeSrcDir, shared),
        DV_B(M, "SaveAfterSource", qxOption.SaveAfterSrc, false),
        DV_B(M, "SaveAfterSrcDialog", qxOption.SaveAfterSrcDialog, false),
        DV_B(M, "SaveAfterSrcRenum", qxOption.SaveAfterSrcRenum, false),
        DV_B(M, "SaveAfterSrcHead", qxOption.SaveAfterSrcHead, false),
        DV_S(M, "SaveAfterSrcDir", qxOption.SaveAfterSrcDir, shared),
        // C. data display
        DV_I(M, "DataFontSize", qxOption.DataFontSize, 10),
        DV_S(M, "DataFontName", qxOption.DataFontName, gothic),
        DV_I(M, "DataShowMode", qxOption.DataShowMode, 0),
        DV_I(M, "DataColWidthV", qxOption.DataColWidthV, 30),
        DV_I(M, "DataColWidthH", qxOption.DataColWidthH, 20),
        DV_B(M, "ShowWhereGrid", qxOption.ShowWhereGrid, true),
        DV_B(M, "WhereAutoQuote", qxOption.WhereAutoQuote, true),
        DV_I(M, "DefTopRecord", qxOption.DefTopRecord, 1000),
        DV_S(M, "DateFormat", qxOption.DateFormat, "yyyy/MM/dd"),
        DV_S(M, "TimeFormat", qxOption.TimeDelphi, "HH:mm:ss"),
        DV_B(M, "AddStripe", qxOption.AddStripe, true),
        // D. SQL window and SQL builder
        DV_I(M, "SQLBuf", qxOption.SQLBuf, 32),
        DV_B(M, "UsePartial", qxOption.UsePartial, true),
        DV_I(M, "DiagramFontSize", qxOption.DiagramFontSize, 9),
        DV_S(M, "DiagramFontName", qxOption.DiagramFontName, gothic),
        DV_I(M, "GridFontSize", qxOption.GridFontSize, 9),
        DV_S(M, "GridFontName", qxOption.GridFontName, gothic),
        // E. clipboard, files and Excel
        DV_I(M, "PasteTitle", qxOption.PasteTitle, 0),
        DV_I(M, "PasteColumn", qxOption.PasteColumn, 0),
        DV_B(M, "PasteDialog", qxOption.PasteDialog, false),
        DV_S(M, "FileDir", qxOption.FileDir, doc),
        DV_S(M, "ExcelDir", qxOption.ExcelDir, doc),
        DV_S(M, "ScrExecDir", qxOption.ScrExecDir, ""),
        DV_S(M, "ExcelSheet", qxOption.ExcelSheet, ""),
        DV_S(M, "ExcelForm", qxOption.ExcelForm, ""),
        DV_I(M, "ExcelTop", qxOption.ExcelTop, 0),
        DV_I(M, "ExcelLeft", qxOption.ExcelLeft, 0),
        DV_S(M, "ExcelFormMatrix", qxOption.ExcelFormMatrix, shared + "xlsdef/qxmatrix.xls"),
        DV_I(M, "ExcelMatrixRow", qxOption.ExcelMatrixRow, 60),
        DV_I(M, "ExcelMatrixCol", qxOption.ExcelMatrixCol, 30),
        DV_I(M, "ExcelTitle", qxOption.ExcelTitle, 0),
        DV_I(M, "ExcelMode", qxOption.ExcelMode, 0),
        DV_B(M, "ExcelRefresh", qxOption.ExcelRefresh, false),
        DV_B(M, "ExcelDialog", qxOption.ExcelDialog, false),
        // F. other settings
        DV_I(M, "CrossLevel", qxOption.CrossLevel, 3),
        DV_I(M, "DataGenCommit", qxOption.DataGenCommit, 50),
        DV_B(M, "UpdateToCommit", qxOption.UpdateToCommit, true),
        DV_B(M, "UpdateMode", qxOption.UpdateMode, true),
        DV_B(M, "ScriptErrStop", qxOption.ScriptErrStop, false),
        DV_B(M, "ScriptCompDel", qxOption.ScriptCompDel, false),
        DV_B(M, "UserUpperName", qxOption.UseLowerName, true),
        DV_B(M, "CodeAssist", qxOption.CodeAssist, true),
        DV_S(M, "TempDir", qxOption.TempDir, shared + "temp/"),
        {M, "ExcelExt", 'R', QVariant(QString()), [] { return QVariant(qxOption.ExcelExt); }},
        {M, "CLOB_TO_CHAR", 'R', QVariant(0), [] { return QVariant(qxOption.CLOB_TO_CHAR); }},
        {M, "CharacterSet", 'R', QVariant(QStringLiteral("UTF8")), [] { return QVariant(qxOption.CharacterSet); }},
        DV_I(M, "Encoding", qxOption.Encoding, 2),
        // G. end of the record
        DV_S(M, "NLS_LANG", qxOption.NLS_LANG, ""),
        DV_L(M, "AlertLogPas", qxOption.AlertLogPas),
        DV_I(M, "IdxRebuild", qxOption.IdxRebuild, 20),
        DV_I(M, "SleepTime", qxOption.SleepTime, 70),
        // PRINTOPTION
        DV_I("PRINTOPTION", "Orientation", qxPrintOption.Orientation, 0),
        DV_I("PRINTOPTION", "LeftMargin", qxPrintOption.MMLeftMargin, 20),
        DV_I("PRINTOPTION", "TopMargin", qxPrintOption.MMTopMargin, 20),
        DV_I("PRINTOPTION", "RightMargin", qxPrintOption.MMRightMargin, 20),
        DV_I("PRINTOPTION", "BottomMargin", qxPrintOption.MMBottomMargin, 20),
        DV_S("PRINTOPTION", "FontName", qxPrintOption.FontName, gothic),
        DV_I("PRINTOPTION", "FontSize", qxPrintOption.FontSize, 10),
        // TEXTOUT
        DV_B("TEXTOUT", "OneScript", ScriptOption.OneScript, false),
        DV_B("TEXTOUT", "SubDir", ScriptOption.Dir, false),
        DV_B("TEXTOUT", "SameName", ScriptOption.SameName, true),
        DV_S("TEXTOUT", "Path", ScriptOption.Path, doc),
        DV_L("TEXTOUT", "NameTable", ScriptOption.NameTable),
        DV_I("TEXTOUT", "Schema", ScriptOption.Owner, 1),
        DV_B("TEXTOUT", "Index", ScriptOption.Index, false),
        DV_B("TEXTOUT", "Insert", ScriptOption.Insert, false),
        DV_I("TEXTOUT", "InsertMode", ScriptOption.InsertMode, 0),
        DV_B("TEXTOUT", "Storage", ScriptOption.Storage, true),
        DV_B("TEXTOUT", "ViewCol", ScriptOption.ViewCol, true),
        DV_B("TEXTOUT", "Grant", ScriptOption.Grant, false),
        DV_I("TEXTOUT", "GrantMode", ScriptOption.GrantMode, 0),
        DV_B("TEXTOUT", "NullLine", ScriptOption.NullLine, false),
        // EXPORT
        DV_S("EXPORT", "FileName", ExpOption.ExpFile, doc + "bkupdat.dmp"),
        DV_S("EXPORT", "UserID", ExpOption.UserID, ""),
        DV_B("EXPORT", "Grants", ExpOption.Grants, false),
        DV_S("EXPORT", "ExpPgm", ExpOption.ExpPgm, ""),
        DV_B("EXPORT", "Background", ExpOption.Background, false),
        DV_S("EXPORT", "LogFile", ExpOption.LogFile, doc + "psql_bkup.log"),
        DV_I("EXPORT", "Format", ExpOption.Format, 0),
        DV_S("EXPORT", "Compres", ExpOption.Compres, ""),
        DV_S("EXPORT", "Encoding", ExpOption.Encoding, ""),
        DV_S("EXPORT", "RoleName", ExpOption.RoleName, ""),
        DV_B("EXPORT", "PreData", ExpOption.PreData, false),
        DV_B("EXPORT", "SecData", ExpOption.SecData, false),
        DV_B("EXPORT", "PostData", ExpOption.PostData, false),
        DV_B("EXPORT", "Data", ExpOption.Data, false),
        DV_B("EXPORT", "Schema", ExpOption.Schema, false),
        DV_B("EXPORT", "Blobs", ExpOption.Blobs, false),
        DV_B("EXPORT", "Owner", ExpOption.Owner, false),
        DV_B("EXPORT", "Tablespaces", ExpOption.Tablespaces, false),
        DV_B("EXPORT", "UnlogTbl", ExpOption.UnlogTbl, false),
        DV_B("EXPORT", "Securitylbl", ExpOption.Securitylbl, false),
        DV_B("EXPORT", "CreateDataBase", ExpOption.CreateDataBase, false),
        DV_B("EXPORT", "DropDataBase", ExpOption.DropDataBase, false),
        DV_B("EXPORT", "ColumnInserts", ExpOption.ColumnInserts, false),
        DV_B("EXPORT", "Inserts", ExpOption.Inserts, false),
        DV_B("EXPORT", "Trigger", ExpOption.Trigger, false),
        DV_B("EXPORT", "DollarQuoting", ExpOption.DollarQuoting, false),
        DV_B("EXPORT", "Authorization", ExpOption.Authorization, false),
        DV_B("EXPORT", "Oid", ExpOption.Oid, false),
        DV_B("EXPORT", "Quote", ExpOption.Quote, false),
        DV_B("EXPORT", "Serializable", ExpOption.Serializable, false),
        DV_S("EXPORT", "TimeOutMil", ExpOption.TimeOutMil, ""),
        // IMPORT
        DV_S("IMPORT", "FileName", ImpOption.ImpFile, doc + "bkupdat.dmp"),
        DV_S("IMPORT", "UserID", ImpOption.UserID, ""),
        DV_I("IMPORT", "Format", ImpOption.Format, 0),
        DV_I("IMPORT", "Mode", ImpOption.Mode, 0),
        DV_S("IMPORT", "JobNo", ImpOption.JobNo, ""),
        DV_S("IMPORT", "RoleName", ImpOption.RoleName, ""),
        DV_B("IMPORT", "PreData", ImpOption.PreData, false),
        DV_B("IMPORT", "SecData", ImpOption.SecData, false),
        DV_B("IMPORT", "PostData", ImpOption.PostData, false),
        DV_B("IMPORT", "Data", ImpOption.Data, false),
        DV_B("IMPORT", "Schema", ImpOption.Schema, false),
        DV_B("IMPORT", "Owner", ImpOption.Owner, false),
        DV_B("IMPORT", "Grants", ImpOption.Grants, false),
        DV_B("IMPORT", "Tablespaces", ImpOption.Tablespaces, false),
        DV_B("IMPORT", "Securitylbl", ImpOption.Securitylbl, false),
        DV_B("IMPORT", "CreateDataBase", ImpOption.CreateDataBase, false),
        DV_B("IMPORT", "Clean", ImpOption.Clean, false),
        DV_B("IMPORT", "Transaction", ImpOption.Transaction, false),
        DV_B("IMPORT", "Trigger", ImpOption.Trigger, false),
        DV_B("IMPORT", "NoData", ImpOption.NoData, false),
        DV_B("IMPORT", "Authorization", ImpOption.Authorization, false),
        DV_B("IMPORT", "Error", ImpOption.Error, false),
        DV_S("IMPORT", "ImpPgm", ImpOption.ImpPgm, ""),
        DV_S("IMPORT", "LogFile", ImpOption.LogFile, doc + "psql_res.log"),
        DV_S("IMPORT", "SchemaList", ImpOption.SchemaList, ""),
        DV_S("IMPORT", "TableList", ImpOption.TableList, ""),
        // LOADER
        DV_S("LOADER", "SaveDir", LoadOption.SaveDir, doc),
        DV_S("LOADER", "DataFile", LoadOption.DataFile, ""),
        DV_I("LOADER", "Output", LoadOption.Output, 0),
        DV_I("LOADER", "FormatTo", LoadOption.FormatTo, 0),
        DV_S("LOADER", "EncodingTo", LoadOption.EncodingTo, ""),
        DV_S("LOADER", "DelimiterTo", LoadOption.DelimiterTo, ""),
        DV_S("LOADER", "NullTo", LoadOption.NullTo, ""),
        DV_B("LOADER", "OidTo", LoadOption.OidTo, false),
        DV_B("LOADER", "HeaderTo", LoadOption.HeaderTo, true),
        DV_B("LOADER", "ForceQuote", LoadOption.ForceQuote, true),
        DV_S("LOADER", "QuoteTo", LoadOption.QuoteTo, ""),
        DV_S("LOADER", "EscapeTo", LoadOption.EscapeTo, ""),
        DV_I("LOADER", "Input", LoadOption.Input, 0),
        DV_I("LOADER", "FormatFrom", LoadOption.FormatFrom, 0),
        DV_S("LOADER", "EncodingFrom", LoadOption.EncodingFrom, ""),
        DV_S("LOADER", "DelimiterFrom", LoadOption.DelimiterFrom, ""),
        DV_S("LOADER", "NullFrom", LoadOption.NullFrom, ""),
        DV_B("LOADER", "OidFrom", LoadOption.OidFrom, true),
        DV_B("LOADER", "HeaderFrom", LoadOption.HeaderFrom, true),
        DV_B("LOADER", "ForceNotNull", LoadOption.ForceNotNull, true),
        DV_S("LOADER", "QuoteFrom", LoadOption.QuoteFrom, ""),
        DV_S("LOADER", "EscapeFrom", LoadOption.EscapeFrom, ""),
        // single values
        DV_B("COMP", "Equrl", CompFilter.Equrl, true),
        DV_B("COMP", "NotEqurl", CompFilter.NotEqurl, true),
        DV_B("COMP", "Only1", CompFilter.Only1, true),
        DV_B("COMP", "Only2", CompFilter.Only2, true),
        {"PERFORM", "LastAutoSave", 'D', QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
         [] { return QVariant(LastAutoSave); }},
        DV_L("LOCK", "AlertPath", LockAlertPath),
        DV_I("FORMAT", "Indent", FormatIndent, 4),
        DV_I("FORMAT", "ItemReturn", FormatItemReturn, 0),
        DV_I("FORMAT", "ReservePos", FormatReservePos, 0),
        DV_I("FORMAT", "CommaPos", FormatCommaPos, 0),
        DV_I("FORMAT", "AndPos", FormatAndPos, 0),
        DV_I("FORMAT", "ReserveTrans", FormatReserveTrans, 0),
        DV_I("FORMAT", "ItemTrans", FormatItemTrans, 2),
        // groups that no window uses
        DV_X("EXPORT_DP", "ExpdpDirObj", ExpdpOption.ExpdpDirObj, QVariant()),
        DV_X("EXPORT_DP", "FileName", ExpdpOption.FileName, QStringLiteral("EXPDPDAT.DMP")),
        DV_X("EXPORT_DP", "UserID", ExpdpOption.UserID, QVariant()),
        DV_X("EXPORT_DP", "Pass", ExpdpOption.Pass, QVariant()),
        DV_X("EXPORT_DP", "Grants", ExpdpOption.Grants, QVariant()),
        DV_X("EXPORT_DP", "Indexes", ExpdpOption.Indexes, QVariant()),
        DV_X("EXPORT_DP", "Rows", ExpdpOption.Rows, QVariant()),
        DV_X("EXPORT_DP", "Constraints", ExpdpOption.Constraints, QVariant()),
        DV_X("EXPORT_DP", "ExpPgm", ExpdpOption.ExpPgm, QVariant()),
        DV_X("EXPORT_DP", "Background", ExpdpOption.Background, QVariant()),
        DV_X("EXPORT_DP", "ExpdpLogDirObj", ExpdpOption.ExpdpLogDirObj, QVariant()),
        DV_X("EXPORT_DP", "LogFile", ExpdpOption.LogFile, QStringLiteral("EXPDP.LOG")),
        DV_X("IMPORT_DP", "ImpdpDirObj", ImpdpOption.ImpdpDirObj, QVariant()),
        DV_X("IMPORT_DP", "FileName", ImpdpOption.FileName, QVariant()),
        DV_X("IMPORT_DP", "UserID", ImpdpOption.UserID, QVariant()),
        DV_X("IMPORT_DP", "Pass", ImpdpOption.Pass, QVariant()),
        DV_X("IMPORT_DP", "Grants", ImpdpOption.Grants, QVariant()),
        DV_X("IMPORT_DP", "Indexes", ImpdpOption.Indexes, QVariant()),
        DV_X("IMPORT_DP", "Rows", ImpdpOption.Rows, QVariant()),
        DV_X("IMPORT_DP", "Constraints", ImpdpOption.Constraints, QVariant()),
        DV_X("IMPORT_DP", "ImpdpInfoDirObj", ImpdpOption.ImpdpInfoDirObj, QVariant()),
        DV_X("IMPORT_DP", "IndexFile", ImpdpOption.IndexFile, QVariant()),
        DV_X("IMPORT_DP", "Ignore", ImpdpOption.Ignore, QVariant()),
        DV_X("IMPORT_DP", "IgnoreItem", ImpdpOption.IgnoreItem, QVariant()),
        DV_X("IMPORT_DP", "Destroy", ImpdpOption.Destroy, QVariant()),
        DV_X("IMPORT_DP", "ImpPgm", ImpdpOption.ImpPgm, QVariant()),
        DV_X("IMPORT_DP", "Background", ImpdpOption.Background, QVariant()),
        DV_X("IMPORT_DP", "ImpdpLogDirObj", ImpdpOption.ImpdpLogDirObj, QVariant()),
        DV_X("IMPORT_DP", "LogFile", ImpdpOption.LogFile, QStringLiteral("IMPDP.LOG")),
        DV_X("IMPORT_DP", "UserList", ImpdpOption.UserList, QVariant()),
        DV_X("IMPORT_DP", "TableList", ImpdpOption.TableList, QVariant()),
        DV_X("STATSPACK", "STATSPACK", StatsOption.STATSPACK, QVariant()),
        DV_X("STATSPACK", "REPORT", StatsOption.REPORT, doc + "REPORT.LST"),
        DV_X("STATSPACK", "PURGE", StatsOption.PURGE, QVariant()),
        DV_X("STATSPACK", "TRUNCATE", StatsOption.TRUNCATE, QVariant()),
        DV_X("TRACE", "Path", TrcOption.Path, QVariant()),
        DV_X("TRACE", "TKPROF", TrcOption.TKPROF, QVariant()),
        DV_X("TRACE", "Explan", TrcOption.Explan, QVariant()),
        DV_X("TRACE", "PlanUser", TrcOption.PlanUser, QVariant()),
        DV_X("TRACE", "PlanPass", TrcOption.PlanPass, QVariant()),
        DV_X("TRACE", "PlanTable", TrcOption.PlanTable, QVariant()),
        DV_X("TRACE", "Aggregate", TrcOption.Aggregate, QVariant()),
        DV_X("TRACE", "Sys", TrcOption.Sys, QVariant()),
        DV_X("TRACE", "Sort", TrcOption.Sort, QVariant()),
        DV_X("TRACE", "Print", TrcOption.Print, QVariant()),
        DV_X("TRACE", "TrcPgm", TrcOption.TrcPgm, QVariant()),
        DV_X("DBTEST", "Session", DBTestOption.Session, 10),
        DV_X("DBTEST", "SpanTime", DBTestOption.SpanTime, QVariant()),
        DV_X("DBTEST", "UserId", DBTestOption.UserId, QVariant()),
        DV_X("DBTEST", "Password", DBTestOption.Password, QVariant()),
        DV_X("DBTEST", "Error", DBTestOption.Error, QVariant()),
        // EDITOR: colours are 32-bit colour values; 0x1FFFFFFF is no colour
        DV_S("EDITOR", "FontName", prpEditor.FontName, gothic),
        DV_I("EDITOR", "FontSize", prpEditor.FontSize, 12),
        DV_I("EDITOR", "FontColor", prpEditor.FontColor, 0xFF000008),
        DV_I("EDITOR", "Color", prpEditor.Color, 0xFF000005),
        DV_B("EDITOR", "AutoIndent", prpEditor.AutoIndent, false),
        DV_B("EDITOR", "BackSpaceUnIndent", prpEditor.BackSpaceUnIndent, false),
        DV_B("EDITOR", "FreeCaret", prpEditor.FreeCaret, false),
        DV_B("EDITOR", "InTab", prpEditor.InTab, false),
        DV_B("EDITOR", "NextLine", prpEditor.NextLine, true),
        DV_B("EDITOR", "TabIndent", prpEditor.TabIndent, false),
        DV_B("EDITOR", "SoftTab", prpEditor.SoftTab, false),
        DV_I("EDITOR", "TabSize", prpEditor.TabSpaceCount, 8),
        DV_B("EDITOR", "SelMove", prpEditor.SelMove, true),
        DV_B("EDITOR", "ShowRecNo", prpEditor.LeftbarVisible, true),
        DV_B("EDITOR", "ShowRuler", prpEditor.RulerVisible, true),
        DV_I("EDITOR", "RulerSize", prpEditor.RulerGaugeRange, 10),
        DV_I("EDITOR", "EOFColor", prpEditor.EofMark.Color, 0x1FFFFFFF),
        DV_I("EDITOR", "CRColor", prpEditor.RetMark.Color, 0x808000),
        DV_I("EDITOR", "ULColor", prpEditor.Underline.Color, 0x1FFFFFFF),
        DV_I("EDITOR", "TABColor", prpEditor.TabMark.Color, 0xC0C0C0),
        DV_I("EDITOR", "SemiSpaceColor", prpEditor.SemiSpaceMark.Color, 0x1FFFFFFF),
        DV_I("EDITOR", "SpaceColor", prpEditor.SpaceMark.Color, 0xC0C0C0),
        DV_I("EDITOR", "CommentColor", prpEditor.CommentColor, 0x8000),
        DV_I("EDITOR", "CommentBkColor", prpEditor.CommentBkColor, 0x1FFFFFFF),
        DV_I("EDITOR", "ConstColor", prpEditor.ConstColor, 0x1FFFFFFF),
        DV_I("EDITOR", "ConstBkColor", prpEditor.ConstBkColor, 0x1FFFFFFF),
        DV_I("EDITOR", "ReserveColor", prpEditor.ReserveColor, 0xFF0000),
        DV_I("EDITOR", "ReserveBkColor", prpEditor.ReserveBkColor, 0x1FFFFFFF),
        DV_I("EDITOR", "SearchColor", prpEditor.SearchColor, 0x1FFFFFFF),
        DV_I("EDITOR", "SearchBkColor", prpEditor.SearchBkColor, 0xC0C0C0),
    };
    return v;
}

// The keys whose every value the table lists (the groups that no window
// uses write only what was stored; RESERVE and SHORTCUT have tests of their
// own).
bool fullyListed(const QString &key)
{
    // For the five groups named here documentedStorage checks the listed names one by one, but
    // does not demand that the key holds nothing else.
    return !QStringList{"EXPORT_DP", "IMPORT_DP", "STATSPACK", "TRACE", "DBTEST"}.contains(key);
}

// A stored value different from the documented default, for `v`.
QVariant storedOther(const DocValue &v)
{
    // The values have the form they take in the file, not the form of the field: a Boolean is an
    // integer and a list is one text. The test that stores them converts them before it compares.
    switch (v.type) {
    case 'I':
        // A choice gets another valid choice, because a number beyond the last one would be
        // changed by loading and could not be compared.
        if (const int last = lastChoice(v.name); last >= 0)
            return v.def.toInt() == last ? 0 : last;
        // Adding 7 always leaves the default behind without a special case, for example 3 becomes
        // 10 for CrossLevel and 1000 becomes 1007 for DefTopRecord.
        return v.def.toInt() + 7;
    case 'B': return v.def.toBool() ? 0 : 1;
    case 'S':
    // The text holds both key and name, since some names occur in several groups. "FileName"
    // exists under EXPORT and IMPORT, and a value read from the wrong one would differ.
    case 'R': return QStringLiteral("値 ") + v.key + QLatin1Char('.') + v.name;
    // Plain ASCII on purpose, unlike the texts above: some of these values are passwords that
    // documentedNames passes through toLatin1(), where a Japanese character would be lost.
    case 'X': return QStringLiteral("raw ") + v.key + QLatin1Char('.') + v.name;
    // The line break separates the items and none follows the last one, so this loads as exactly
    // two items, "one=" with the name, and "two".
    case 'L': return QStringLiteral("one=") + v.name + QStringLiteral("\r\ntwo");
    // A leap day two seconds before midnight: a loss of seconds, or rounding into the next day,
    // would change the value.
    case 'D': return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
    }
    return QVariant();
}

} // namespace

// A method whose name ends in _data supplies the rows for the test of the same name, and Qt Test
// runs that test once for each row.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so a
    // row cannot see what an earlier row stored.
    void init() { freshStart(); }
    // init() leaves a running core behind after the last test, which has to be ended here.
    void cleanupTestCase() { qxsubFinalize(); }

    // --- the readers ------------------------------------------------------
    void readers_data()
    {
        // The text after "Get" in the name of the TqxRegistry method; readers() picks the method
        // by comparing it.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("storedType"); // DataType; Unknown: nothing stored
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("keyOpen");
        // In the rows that expect the default, it differs from what a conversion of the stored
        // value would give. A reader that converted instead of refusing would therefore be caught.
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");
        const auto I = int(DataType::Integer), S = int(DataType::String), B = int(DataType::Binary),
                   D = int(DataType::DateTime), N = int(DataType::Unknown);
        const QDateTime dt(QDate(2020, 1, 2), QTime(3, 4, 5));
        const QDateTime dtDef(QDate(1999, 9, 9), QTime(9, 9));
        QByteArray eight(8, 0);
        const double half = 0.5;
        // The stored form of a float is the eight bytes of a double as they lie in memory, so they
        // are copied unchanged. The value 0.5 is exact in binary, which allows an exact comparison
        // later.
        memcpy(eight.data(), &half, 8);
        QTest::newRow("int") << "Integer" << I << QVariant(42) << true << QVariant(7) << QVariant(42);
        QTest::newRow("int missing") << "Integer" << N << QVariant() << true << QVariant(7) << QVariant(7);
        // Readers do not convert between storage types. The text "42" is not an integer to
        // GetInteger, which returns the default 7.
        QTest::newRow("int from text") << "Integer" << S << QVariant("42") << true << QVariant(7) << QVariant(7);
        // Here 42 does exist in the store, but the reader has no key open. The default comes back
        // instead of an exception.
        QTest::newRow("int no key") << "Integer" << I << QVariant(42) << false << QVariant(7) << QVariant(7);
        // Any number other than 0 counts as true when read, although saving writes just 0 or 1.
        QTest::newRow("bool 2") << "Bool" << I << QVariant(2) << true << QVariant(false) << QVariant(true);
        QTest::newRow("bool 0") << "Bool" << I << QVariant(0) << true << QVariant(true) << QVariant(false);
        QTest::newRow("bool from text") << "Bool" << S << QVariant("1") << true << QVariant(false) << QVariant(false);
        QTest::newRow("string") << "String" << S << QVariant("x") << true << QVariant("d") << QVariant("x");
        // An empty text counts as no text, so the default replaces it. An option with a default
        // that is not empty therefore cannot be kept empty through GetString.
        QTest::newRow("string empty") << "String" << S << QVariant("") << true << QVariant("d") << QVariant("d");
        QTest::newRow("string from int") << "String" << I << QVariant(5) << true << QVariant("d") << QVariant("d");
        QTest::newRow("string no key") << "String" << S << QVariant("x") << false << QVariant("d") << QVariant("d");
        QTest::newRow("float") << "Float" << B << QVariant(eight) << true << QVariant(2.0) << QVariant(0.5);
        // Four bytes are too few for a double, and the reader gives the default rather than a
        // value built from part of the data.
        QTest::newRow("float 4 bytes") << "Float" << B << QVariant(QByteArray(4, 0)) << true << QVariant(2.0) << QVariant(2.0);
        QTest::newRow("float from int") << "Float" << I << QVariant(1) << true << QVariant(2.0) << QVariant(2.0);
        QTest::newRow("datetime") << "DateTime" << D << QVariant(dt) << true << QVariant(dtDef) << QVariant(dt);
        // GetDate leaves the time of day in place: the expected value is the whole of 2020-01-02
        // 03:04:05.
        QTest::newRow("date") << "Date" << D << QVariant(dt) << true << QVariant(dtDef) << QVariant(dt);
        QTest::newRow("time from text") << "Time" << S << QVariant("12:00") << true << QVariant(dtDef) << QVariant(dtDef);
        QTest::newRow("datetime missing") << "DateTime" << N << QVariant() << true << QVariant(dtDef) << QVariant(dtDef);
        // Currency is read as an eight-byte integer with the lowest byte first: 0x50 is 80, 0x04
        // in the second place is 1024, and together they make 1104.
        QTest::newRow("currency") << "Currency" << B << QVariant(QByteArray::fromHex("5004000000000000")) << true
                                  << QVariant(qint64(1)) << QVariant(qint64(1104));
        QTest::newRow("currency from datetime") << "Currency" << D << QVariant(dt) << true
                                                << QVariant(qint64(1)) << QVariant(qint64(1));
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(int, storedType);
        QFETCH(QVariant, stored);
        QFETCH(bool, keyOpen);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("\\Software\\Test");
        // The writing uses a registry object of its own inside store(), so `r` below starts
        // without an open key.
        if (DataType(storedType) != DataType::Unknown)
            store(key, QStringLiteral("V"), DataType(storedType), stored);
        TqxRegistry r;
        // In the "no key" rows `r` stays without an open key, although the value itself has been
        // stored.
        if (keyOpen)
            QVERIFY(r.OpenKey(key, true));
        const QString n = QStringLiteral("V");
        QVariant got;
        // A reader name that matches none of the branches leaves `got` invalid, and as each row
        // expects a valid value, a misspelt row fails instead of passing unnoticed.
        if (reader == "Integer") got = r.GetInteger(n, def.toInt());
        else if (reader == "Bool") got = r.GetBool(n, def.toBool());
        else if (reader == "String") got = r.GetString(n, def.toString());
        else if (reader == "Float") got = r.GetFloat(n, def.toDouble());
        else if (reader == "Date") got = r.GetDate(n, def.toDateTime());
        else if (reader == "Time") got = r.GetTime(n, def.toDateTime());
        else if (reader == "DateTime") got = r.GetDateTime(n, def.toDateTime());
        else if (reader == "Currency") got = r.GetCurrency(n, def.toLongLong());
        QCOMPARE(got, expected);
    }

    // --- core globals -----------------------------------------------------
    void fileEncoding_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<qxtext::Encoding>("enc");
        QTest::newRow("0 SHIFT-JIS") << 0 << qxtext::Encoding::Ansi;
        QTest::newRow("1") << 1 << qxtext::Encoding::UTF7;
        QTest::newRow("2") << 2 << qxtext::Encoding::UTF8;
        QTest::newRow("3") << 3 << qxtext::Encoding::UTF16LE;
        QTest::newRow("4") << 4 << qxtext::Encoding::UTF16BE;
        // Numbers without an encoding of their own fall back to Ansi, the same result as for 0.
        QTest::newRow("5") << 5 << qxtext::Encoding::Ansi;
        // Only the low byte of the option counts: 257 is 0x101, its low byte is 1, and that
        // selects UTF7. For -1 in the next row the low byte is 255, which has no encoding, so the
        // result is Ansi.
        QTest::newRow("257 low byte 1") << 257 << qxtext::Encoding::UTF7;
        QTest::newRow("-1") << -1 << qxtext::Encoding::Ansi;
    }
    void fileEncoding()
    {
        QFETCH(int, option);
        QFETCH(qxtext::Encoding, enc);
        // The global is set directly, without the store, because GetFileEncoding works from the
        // value in memory.
        qxOption.Encoding = option;
        QCOMPARE(GetFileEncoding(), enc);
    }

    void folders_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("expected"); // relative to the test folder; "@" = program folder
        QTest::newRow("no documents folder") << QString() << QString() << QStringLiteral("@");
        // When the system names no folder, the program folder is returned as it is, without the
        // subfolder appended.
        QTest::newRow("no data folder: no ZARM") << QString() << QStringLiteral("ZARM") << QStringLiteral("@");
        QTest::newRow("documents") << QStringLiteral("Docs") << QString() << QStringLiteral("Docs/");
        // A separator that is already there is not doubled, so this row and the one before it give
        // the same path.
        QTest::newRow("documents with separator") << QStringLiteral("Docs/") << QString() << QStringLiteral("Docs/");
        QTest::newRow("shared data") << QStringLiteral("share") << QStringLiteral("ZARM") << QStringLiteral("share/ZARM/");
    }
    void folders()
    {
        QFETCH(QString, shell);
        QFETCH(QString, sub);
        QFETCH(QString, expected);
        const QString base = qxtest::homeDir() + QStringLiteral("/folders/");
        const QString got = MakeDataFolder(shell.isEmpty() ? QString() : base + shell, sub, ProgramDir);
        QCOMPARE(got, expected == "@" ? ProgramDir : base + expected);
        // The test does not create the folders it asks for, so this shows that MakeDataFolder
        // makes them, including both levels of share/ZARM.
        QVERIFY(QFileInfo(got).isDir());
    }
    void startupFolders()
    {
        // Other paths are made by appending a name directly to these folders, so a missing
        // separator at the end would join the folder and file names into one.
        QVERIFY(ProgramDir.endsWith('/'));
        QCOMPARE(DocumentDir, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + '/');
        QCOMPARE(SharedDataDir, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ZARM/");
        QVERIFY(QFileInfo(SharedDataDir).isDir());
        // The documents folder has to lie inside the test home; otherwise the tests would work
        // with the documents of the user who runs them.
        QVERIFY(DocumentDir.startsWith(qxtest::homeDir()));
    }

    void platformVersion_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<int>("major");
        // True asks for version 6 or higher, false for exactly 6. Version 10 therefore passes the
        // first question and fails the second.
        QTest::addColumn<bool>("orLater");
        QTest::addColumn<bool>("expected");
        QTest::newRow("win10 or later") << true << 10 << true << true;
        QTest::newRow("win10 exactly 6") << true << 10 << false << false;
        QTest::newRow("win6 exactly") << true << 6 << false << true;
        QTest::newRow("win5 or later") << true << 5 << true << false;
        // Outside Windows the version number is not compared, or -1 could not pass as "or later".
        // That question is answered with true and the one for exactly 6 with false.
        QTest::newRow("other system or later") << false << -1 << true << true;
        QTest::newRow("other system exactly 6") << false << -1 << false << false;
    }
    void platformVersion()
    {
        QFETCH(bool, windows);
        QFETCH(int, major);
        QFETCH(bool, orLater);
        QFETCH(bool, expected);
        const TOSVersionInfo saved = OSVersionInfo;
        // Overwriting the detected system lets the rows for Windows and for other systems run on
        // whatever machine the test is started on.
        OSVersionInfo.windows = windows;
        OSVersionInfo.dwMajorVersion = major;
        QCOMPARE(IsVistaOrLater(orLater), expected);
        OSVersionInfo = saved;
    }

    void editorSettings()
    {
        LoadAllOptions();
        // The data font and the editor font get different families and different sizes, 14 and 15,
        // so that a widget given the wrong one of the two is noticed.
        qxOption.DataFontName = QStringLiteral("DejaVu Sans Mono");
        qxOption.DataFontSize = 14;
        prpEditor.FontName = QStringLiteral("IPAGothic");
        prpEditor.FontSize = 15;
        QTableWidget grid;
        QPlainTextEdit memo;
        QLabel label;
        const QFont labelFont = label.font();
        ApplyEditorSetting(&grid);
        ApplyEditorSetting(&label);
        ApplyEditorSetting(&memo);
        // A null widget has to be accepted and ignored; the test would crash here if it were
        // dereferenced.
        ApplyEditorSetting(nullptr);
        QCOMPARE(memo.font().family(), QStringLiteral("IPAGothic"));
        QCOMPARE(memo.font().pointSize(), 15);
        TqxMemo sql;
        ApplyEditorSetting(&sql);
        // Addresses are compared: the editor has to use the shared KeyMacroList itself and not a
        // copy, which would miss later changes to the list.
        QCOMPARE(sql.MacroList(), &KeyMacroList);
        QCOMPARE(grid.font().family(), qxOption.DataFontName);
        QCOMPARE(grid.font().pointSize(), 14);
        QVERIFY(grid.font().fixedPitch());
        // A label is neither a grid nor an editor, so its font has to be exactly the one copied
        // before the call.
        QCOMPARE(label.font(), labelFont);
        // a registered applier (a grid class of a higher library) acts first
        QTableWidget special;
        special.setObjectName(QStringLiteral("special"));
        const QFont specialFont = special.font();
        // The applier returns true for the widget it recognises, which ends the handling, so the
        // font that a plain table would get is not set. It matches on the object name so that
        // other widgets keep their usual treatment.
        AddEditorSettingApplier([](QWidget *w) { return w->objectName() == QLatin1String("special"); });
        ApplyEditorSetting(&special);
        QCOMPARE(special.font(), specialFont);
    }

    // --- options ----------------------------------------------------------
    void defaultsFromEmptyStore()
    {
        LoadAllOptions();
        // (each value against its documented default: documentedDefaults)
        // the defaults that hang on the folders and on each other
        QCOMPARE(qxOption.TempDir, SharedDataDir + "temp/");
        QCOMPARE(qxOption.FileDir, DocumentDir);
        QCOMPARE(qxOption.SaveBeforeSrcDir, SharedDataDir);
        QCOMPARE(ExpOption.ExpFile, DocumentDir + "bkupdat.dmp");
        // Import starts with the file that export writes by default, while the two log files have
        // to differ so that one operation does not write over the other's log.
        QCOMPARE(ImpOption.ImpFile, ExpOption.ExpFile);
        QVERIFY(ExpOption.LogFile != ImpOption.LogFile);
        QCOMPARE(ScriptOption.Path, DocumentDir);
        // This text is not stored. Loading derives it from the "TimeFormat" value, here from the
        // default HH:mm:ss.
        QCOMPARE(qxOption.TimeOracle, QStringLiteral("hh24:mi:ss"));
        QCOMPARE(qxOption.CharacterSet, QStringLiteral("UTF8"));
        QCOMPARE(qxOption.DataFontName, QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(FormatItemTrans, 2);
        QCOMPARE(FormatReserveTrans, 0);
        // Midnight on 30 December 1899 is the zero point of Delphi date-times, so this is the
        // value of a date that was never set.
        QCOMPARE(LastAutoSave, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QCOMPARE(DBTestOption.Session.Data, QVariant(10));
        // every group's key exists after the first start
        TqxRegistry r;
        // Opened without permission to create, so the test cannot itself produce the key it is
        // looking for.
        QVERIFY(r.OpenKey(mainKey(), false));
        for (const char *k : {"PRINTOPTION", "SHORTCUT", "TEXTOUT", "EXPORT", "IMPORT", "EXPORT_DP", "IMPORT_DP",
                              "LOADER", "STATSPACK", "TRACE", "COMP", "PERFORM", "LOCK", "FORMAT", "DBTEST",
                              "RESERVE", "EDITOR"})
            QVERIFY2(r.KeyExists(mainKey(k)), k);
    }

    void saveWritesEveryValueExceptReadOnlyAndPasswords()
    {
        LoadAllOptions();
        // a password set in memory still never reaches the file
        ExpdpOption.Pass = {DataType::String, QStringLiteral("secret1")};
        // The values are set after LoadAllOptions, which would replace them. Each gets the type
        // String because a raw value of type Unknown would be left out anyway, and the test would
        // then prove nothing about the secret flag.
        TrcOption.PlanPass = {DataType::String, QStringLiteral("secret2")};
        DBTestOption.Password = {DataType::String, QStringLiteral("secret3")};
        SaveAllOptions();
        TqxRegistry r;
        for (const TOptionGroup &g : OptionGroups()) {
            // the keys that other units fill are theirs to test
            if (g.Key == QLatin1String("SHORTCUT") || g.Key == QLatin1String("EDITOR")
                || g.Key == QLatin1String("RESERVE"))
                continue;
            QVERIFY(r.OpenKey(mainKey(g.Key), false));
            // A value is expected when it is neither read only nor secret and, if it is raw, has a
            // known type. A raw value that was never stored is of type Unknown and must stay
            // absent rather than be written as an empty one.
            QStringList expected;
            for (const TOptionField &f : g.Fields)
                if (!(f.Flags & (ofReadOnly | ofSecret)) && (!f.Raw || f.Raw->Type != DataType::Unknown))
                    expected << f.Name;
            QStringList names = r.GetValueNames();
            // The store makes no promise here about the order of names, so both lists are sorted
            // in the same way before they are compared.
            names.sort(Qt::CaseInsensitive);
            expected.sort(Qt::CaseInsensitive);
            QCOMPARE(names, expected);
        }
        QVERIFY(r.OpenKey(mainKey(), false));
        for (const char *n : {"ExcelExt", "CLOB_TO_CHAR", "CharacterSet"})
            QVERIFY2(!r.ValueExists(n), n);
        // These are the names in the file, which differ from those of the fields. Of the two time
        // formats only the one that was entered is stored; the derived one must not appear.
        QVERIFY(r.ValueExists("TimeFormat"));
        QVERIFY(r.ValueExists("UserUpperName"));
        QVERIFY(!r.ValueExists("TimeOracle"));
        QVERIFY(r.OpenKey(mainKey("EXPORT_DP"), false));
        QVERIFY(!r.ValueExists("Pass"));
        r.CloseKey();
        // Searches the bytes of the whole file, so a password written under an unexpected key or
        // name would also be found. One search is enough because all three texts begin with the
        // same word.
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("secret"));
    }

    void everyValueSurvivesRestart()
    {
        LoadAllOptions();
        // Pointers to the fields are kept across the restart, so OptionGroups() has to refer to
        // one table that outlives it and not to a temporary copy.
        std::vector<std::pair<const TOptionField *, QVariant>> set;
        for (const TOptionGroup &g : OptionGroups())
            for (const TOptionField &f : g.Fields) {
                // A read-only value is not written by SaveAllOptions, so a changed one could not
                // come back after the restart.
                if (f.Flags & ofReadOnly)
                    continue;
                const QVariant v = otherValue(f);
                f.Set(v);
                // With the type Unknown the raw field would count as never stored, and saving
                // would leave it out despite its new data.
                if (f.Raw)
                    f.Raw->Type = DataType::String;
                set.emplace_back(&f, v);
            }
        SaveAllOptions();
        // Both this and the load that follows are needed. The restart makes the store read its
        // file, and LoadAllOptions copies the store into the globals; without them Get() would
        // simply return what Set() had put there.
        restart();
        LoadAllOptions();
        for (const auto &[f, v] : set) {
            // Secrets are not saved, so after the restart these fields have to be back at their
            // defaults, while the others keep the changed value.
            const QVariant expected = (f->Flags & ofSecret) ? f->Default() : v;
            QVERIFY2(f->Get() == expected, qPrintable(f->Name));
        }
    }


    // --- the documented settings ------------------------------------------
    // A first start on an empty store gives every documented default.
    void documentedDefaults()
    {
        LoadAllOptions();
        for (const DocValue &v : documentedValues()) {
            QVariant got = v.get();
            if (v.type == 'I' && got.typeId() != QMetaType::Int)
                got = got.toInt();
            // Two invalid variants compare as equal, so a raw value without a default passes only
            // if loading left its data empty.
            QVERIFY2(got == v.def, qPrintable(QStringLiteral("%1\\%2: %3, documented %4")
                                                  .arg(v.key, v.name, got.toString(), v.def.toString())));
        }
    }

    // The exit writes each documented value under its name with its type,
    // and nothing else, except the values that are only read.
    void documentedStorage()
    {
        LoadAllOptions();
        SaveAllOptions();
        TqxRegistry r;
        // Collects the names expected under each key, for the check in the opposite direction at
        // the end: the loop over the rows finds missing values, the later one finds surplus ones.
        std::map<QString, QStringList> written;
        for (const DocValue &v : documentedValues()) {
            const QString id = v.key + QLatin1Char('\\') + v.name;
            QVERIFY2(r.OpenKey(mainKey(v.key), false), qPrintable(id));
            if (v.type == 'R') {
                QVERIFY2(!r.ValueExists(v.name), qPrintable(id));
                continue;
            }
            if (v.type == 'X') { // kept as stored: written when it has a value
                // A raw value without a default has nothing to write and must be absent; one with
                // a default, such as "FileName" under EXPORT_DP, must be present.
                QCOMPARE(r.ValueExists(v.name), v.def.isValid());
                if (v.def.isValid())
                    written[v.key] << v.name;
                continue;
            }
            written[v.key] << v.name;
            QVERIFY2(r.ValueExists(v.name), qPrintable(id));
            const DataType t = r.GetDataType(v.name);
            switch (v.type) {
            case 'I':
                QVERIFY2(t == DataType::Integer, qPrintable(id));
                // Both sides are compared as unsigned 32-bit numbers, so a colour such as
                // 0xFF000005 matches whether it was kept as a negative or as a large positive
                // number.
                QVERIFY2(quint32(r.ReadInteger(v.name)) == quint32(v.def.toLongLong()), qPrintable(id));
                break;
            case 'B':
                QVERIFY2(t == DataType::Integer, qPrintable(id));
                // The file has to hold exactly 0 or 1, even though loading would accept any other
                // number as true.
                QVERIFY2(r.ReadInteger(v.name) == (v.def.toBool() ? 1 : 0), qPrintable(id));
                break;
            case 'S':
                QVERIFY2(t == DataType::String, qPrintable(id));
                QVERIFY2(r.ReadString(v.name) == v.def.toString(), qPrintable(id));
                break;
            case 'L':
                QVERIFY2(t == DataType::String, qPrintable(id));
                // An empty list is still written, as an empty text: the name was found just above,
                // and only its content is empty.
                QVERIFY2(r.ReadString(v.name).isEmpty(), qPrintable(id));
                break;
            case 'D':
                QVERIFY2(t == DataType::DateTime, qPrintable(id));
                QVERIFY2(r.ReadDateTime(v.name) == v.def.toDateTime(), qPrintable(id));
                break;
            }
        }
        // Now the whole key is compared, so a value that the program writes but the table does not
        // list makes the test fail.
        for (const auto &[key, names] : written) {
            QVERIFY(r.OpenKey(mainKey(key), false));
            QStringList stored = r.GetValueNames();
            QStringList expected = names;
            if (!fullyListed(key))
                continue;
            stored.sort(Qt::CaseInsensitive);
            expected.sort(Qt::CaseInsensitive);
            QVERIFY2(stored == expected, qPrintable(key + QStringLiteral(": ") + stored.join(',')));
        }
    }

    // Each documented value name reaches its own field.
    void documentedNames()
    {
        // old passwords that cannot move to a keyring are reported once
        qxui::ScopedResponder ok(answerOk);
        const std::vector<DocValue> values = documentedValues();
        // Each value gets a content of its own before anything is loaded, so that a name attached
        // to the wrong field brings the wrong content with it.
        for (const DocValue &v : values) {
            const QVariant other = storedOther(v);
            const QString key = mainKey(v.key);
            // Each value is stored with the type its letter stands for. The old passwords go in
            // scrambled, because loading unscrambles them, and the plain text is expected back
            // below.
            if (v.type == 'D')
                store(key, v.name, DataType::DateTime, other);
            else if (v.type == 'I' || v.type == 'B')
                store(key, v.name, DataType::Integer, other);
            else if (v.name == QLatin1String("Pass") || v.name == QLatin1String("PlanPass")
                     || (v.key == QLatin1String("DBTEST") && v.name == QLatin1String("Password")))
                store(key, v.name, DataType::String, ScramblePassword(other.toString().toLatin1()));
            else
                store(key, v.name, DataType::String, other);
        }
        restart();
        LoadAllOptions();
        for (const DocValue &v : documentedValues()) {
            QVariant expected = storedOther(v);
            // storedOther gives the form in the file, which is changed here into that of the
            // field: a Boolean's 0 or 1 becomes false or true, and a list's text is split at its
            // line breaks.
            if (v.type == 'B')
                expected = expected.toInt() != 0;
            else if (v.type == 'L')
                expected = expected.toString().split(QStringLiteral("\r\n"));
            else if (v.type == 'R' && v.name == QLatin1String("CLOB_TO_CHAR"))
                continue; // stored as a Boolean integer: storedOddities
            QVariant got = v.get();
            if (v.type == 'I')
                got = got.toInt();
            QVERIFY2(got == expected, qPrintable(QStringLiteral("%1\\%2: %3").arg(v.key, v.name, got.toString())));
        }
    }

    void timeFormat_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("server");
        QTest::newRow("default notation") << "HH:mm:ss" << "hh24:mi:ss";
        // The letters nn are passed on unchanged; only hh and mm are translated, in either case of
        // letters.
        QTest::newRow("nn minutes stay") << "hh:nn:ss" << "hh24:nn:ss";
        // In a time format MM means minutes, not months, so HH:MM becomes hh24:mi.
        QTest::newRow("upper MM") << "HH:MM" << "hh24:mi";
        QTest::newRow("no hours") << "mm:ss" << "mi:ss";
    }
    void timeFormat()
    {
        QFETCH(QString, stored);
        QFETCH(QString, server);
        // Stored before the load, because the derived text is made while loading and not each time
        // it is read.
        store(mainKey(), "TimeFormat", DataType::String, stored);
        LoadAllOptions();
        QCOMPARE(qxOption.TimeDelphi, stored);
        QCOMPARE(qxOption.TimeOracle, server);
    }

    void storedOddities()
    {
        // The keyring has to exist before LoadAllOptions runs, as the load moves the "PlanPass"
        // value stored below out of the file and into it.
        qxtest::MemoryKeyring keyring;
        store(mainKey(), "CLOB_TO_CHAR", DataType::Integer, 1);
        store(mainKey(), "OpenMode", DataType::Integer, 4);
        // An empty folder name is treated as not set, so the documents folder takes its place.
        store(mainKey(), "FileDir", DataType::String, QString());
        store(mainKey(), "CharacterSet", DataType::String, "EUC_JP");
        // A number stored as text has the wrong type and is not converted. TreeSort loads as its
        // default 0, not as 1.
        store(mainKey(), "TreeSort", DataType::String, "1");
        store(mainKey("COMP"), "Only1", DataType::Integer, 0);
        // values of the unused groups keep whatever type they have
        store(mainKey("TRACE"), "Sort", DataType::Integer, 3);
        store(mainKey("TRACE"), "Print", DataType::Binary, QByteArray("\x01\x02", 2));
        store(mainKey("TRACE"), "PlanPass", DataType::String, ScramblePassword("tiger"));
        LoadAllOptions();
        QCOMPARE(qxOption.CLOB_TO_CHAR, -1);
        QCOMPARE(qxOption.OpenMode, omGrant);
        QCOMPARE(qxOption.FileDir, DocumentDir);
        QCOMPARE(qxOption.CharacterSet, QStringLiteral("EUC_JP"));
        QCOMPARE(qxOption.TreeSort, 0);
        QCOMPARE(CompFilter.Only1, false);
        QCOMPARE(TrcOption.PlanPass.Data.toString(), QStringLiteral("tiger")); // read for old settings
        // This is checked before SaveAllOptions, so it shows that the load itself removes the
        // password and that nothing has to wait for the exit.
        QVERIFY(!planPassInFile());
        SaveAllOptions();
        restart();
        TqxRegistry r;
        QVERIFY(r.OpenKey(mainKey(), false));
        QCOMPARE(r.ReadString("CharacterSet"), QStringLiteral("EUC_JP"));
        // Saving leaves read-only values alone, so the file still holds the 1 that was stored and
        // not the -1 used in memory.
        QCOMPARE(r.ReadInteger("CLOB_TO_CHAR"), 1);
        // The text "1" has been replaced by the integer 0: saving writes the loaded value with the
        // proper type and so puts the entry right.
        QCOMPARE(r.ReadInteger("TreeSort"), 0);
        QVERIFY(r.OpenKey(mainKey("TRACE"), false));
        QCOMPARE(r.GetDataType("Sort"), DataType::Integer);
        QCOMPARE(r.ReadInteger("Sort"), 3);
        QCOMPARE(r.ReadBinaryData("Print"), QByteArray("\x01\x02", 2));
        QVERIFY(!r.ValueExists("Explan")); // never stored, not invented
        r.CloseKey();
        LoadAllOptions();
        QCOMPARE(CompFilter.Only1, false); // false is a value, not an empty one
    }

    // A number a hand-edited or damaged file holds for a choice loads as the
    // nearest choice the option has, never as a value outside its choices.
    void choicesOutOfRange_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("loaded");
        // Numbers above the range load as the last choice and numbers below it as the first; the
        // row with 4 shows that the last choice itself is kept.
        QTest::newRow("open mode above") << QString() << "OpenMode" << 99 << int(omGrant);
        QTest::newRow("open mode below") << QString() << "OpenMode" << -3 << int(omDefine);
        QTest::newRow("open mode last") << QString() << "OpenMode" << 4 << int(omGrant);
        QTest::newRow("paste title above") << QString() << "PasteTitle" << 3 << int(tmNone);
        // The largest and, in the next row, the smallest 32-bit number would expose a range check
        // that overflows or that treats the number as unsigned.
        QTest::newRow("excel title huge") << QString() << "ExcelTitle" << int(0x7fffffff) << int(tmNone);
        QTest::newRow("excel title below") << QString() << "ExcelTitle" << int(0x80000000) << int(tmColumnName);
        QTest::newRow("orientation above") << "PRINTOPTION" << "Orientation" << 2 << int(poLandscape);
        QTest::newRow("orientation kept") << "PRINTOPTION" << "Orientation" << 1 << int(poLandscape);
    }

    void choicesOutOfRange()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(int, stored);
        QFETCH(int, loaded);
        store(mainKey(key), name, DataType::Integer, stored);
        LoadAllOptions();
        // The map is filled after the load and read by the value name of the row. An unknown name
        // makes at() throw, so a row for another option needs an entry here as well.
        const std::map<QString, int> seen = {
            {"OpenMode", int(qxOption.OpenMode)},
            {"PasteTitle", int(qxOption.PasteTitle)},
            {"ExcelTitle", int(qxOption.ExcelTitle)},
            {"Orientation", int(qxPrintOption.Orientation)},
        };
        QCOMPARE(seen.at(name), loaded);
    }

    // The passwords of the old option groups leave the settings file for the
    // keyring on the first load; in memory they are plain.
    void oldPasswordsMoveToKeyring()
    {
        qxtest::MemoryKeyring keyring;
        // Each entry gives the key, the value name and the plain password. The last password is
        // Japanese, so that the conversion to and from bytes is tested too.
        const QList<std::array<const char *, 3>> old = {
            {"EXPORT_DP", "Pass", "scott"},
            {"IMPORT_DP", "Pass", "imp-pw"},
            {"TRACE", "PlanPass", "tiger"},
            {"DBTEST", "Password", "パス"},
        };
        // Scrambling works on bytes, so the password is first encoded as Ansi, the encoding from
        // which loading has to recover it. For the three ASCII passwords the choice makes no
        // difference; for the Japanese one a wrong encoding would give other characters.
        for (const auto &o : old)
            store(mainKey(o[0]), o[1], DataType::String,
                  ScramblePassword(qxtext::encode(QString::fromUtf8(o[2]), qxtext::Encoding::Ansi)));
        LoadAllOptions();
        // The whole map is compared, which fixes the form of the entry names, "option:" with group
        // and value name, and also shows that nothing further was put into the keyring.
        QCOMPARE(keyring.secrets, (QMap<QString, QString>{
                                      {"option:EXPORT_DP/Pass", "scott"},
                                      {"option:IMPORT_DP/Pass", "imp-pw"},
                                      {"option:TRACE/PlanPass", "tiger"},
                                      {"option:DBTEST/Password", QStringLiteral("パス")},
                                  }));
        QCOMPARE(ExpdpOption.Pass.Data.toString(), QStringLiteral("scott"));
        QCOMPARE(DBTestOption.Password.Data.toString(), QStringLiteral("パス"));
        // SaveAllOptions is not called before this restart, so the removal from the file has to be
        // the work of the load alone.
        restart();
        TqxRegistry r;
        for (const auto &o : old) {
            QVERIFY(r.OpenKey(mainKey(o[0]), false));
            QVERIFY2(!r.ValueExists(o[1]), o[0]);
        }
        r.CloseKey();
        // a second load finds nothing more to move and keeps what is there
        LoadAllOptions();
        QCOMPARE(keyring.secrets.size(), 4);
    }

    // Without a keyring, or when it refuses, the old passwords stay in the
    // file as they were and the user is told that they were not saved: once
    // per run when there is no keyring, for each refusal otherwise.
    void oldPasswordsStayWhenKeyringFails()
    {
        qxui::ScopedResponder ok(answerOk);
        // The scrambled texts are kept so that the file can later be compared with exactly what
        // was put in, not merely with something that unscrambles to the same password.
        const QString planPass = ScramblePassword("tiger");
        const QString dbPass = ScramblePassword("db-pw");
        int told = 0;
        // QVERIFY and QCOMPARE leave the function with a plain return, so this lambda cannot
        // return a value. The number of warnings comes out through `told` instead.
        auto loadWith = [&](qxkeyring::Keyring &k) {
            // A fresh core and an empty store do not reset the memory of having warned: the second
            // pass without a keyring expects no message although it starts here again.
            freshStart();
            store(mainKey("TRACE"), "PlanPass", DataType::String, planPass);
            store(mainKey("DBTEST"), "Password", DataType::String, dbPass);
            qxkeyring::setKeyring(&k);
            // Messages of earlier passes are dropped, so that only those from this load up to the
            // restart are counted.
            qxui::Dialogs::clearRecorded();
            LoadAllOptions();
            qxkeyring::setKeyring(nullptr);
            // The password is usable in memory even though it could not be moved.
            QCOMPARE(TrcOption.PlanPass.Data.toString(), QStringLiteral("tiger"));
            // Saving does not write secrets, but it must not delete those that are still waiting
            // in the file either. The comparisons after the restart check this.
            SaveAllOptions();
            restart();
            TqxRegistry r;
            QVERIFY(r.OpenKey(mainKey("TRACE"), false));
            QCOMPARE(r.ReadString("PlanPass"), planPass);
            QVERIFY(r.OpenKey(mainKey("DBTEST"), false));
            QCOMPARE(r.ReadString("Password"), dbPass);
            r.CloseKey();
            told = 0;
            // The fragment identifies the warning among all recorded messages, whatever else its
            // text says.
            for (const auto &req : qxui::Dialogs::recorded())
                told += req.text.contains(QStringLiteral("パスワードは保存され")) ? 1 : 0;
        };
        qxtest::MemoryKeyring none(false);
        loadWith(none);
        // Two passwords could not be moved, yet only one message is expected, as the reason is the
        // same for both.
        QCOMPARE(told, 1);
        loadWith(none);
        QCOMPARE(told, 0); // already told in this run
        qxtest::MemoryKeyring refusing;
        // This keyring is present but rejects changes, so each of the two passwords fails
        // separately and two messages are expected, regardless of the earlier warning.
        refusing.refuseChanges = true;
        loadWith(refusing);
        QCOMPARE(told, 2);
    }

    // A settings file that cannot be read: the defaults are loaded and the
    // user is told where the old file was kept.
    void damagedFileIsTold()
    {
        // The core is ended first, so that the damaged content is written while nothing else uses
        // the file and is what the next start finds.
        qxsubFinalize();
        // The folder may not exist yet, as freshStart leaves an empty store without a file, and
        // opening a file does not create its folder.
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text breaks off with both elements still open, so it is not well-formed XML and
        // reading it has to fail, rather than give an empty store.
        f.write("<registry><key name=\"Software\">");
        // Closing writes out the buffered text; without it the core could start on an empty file.
        f.close();
        qxsubInitialize();
        qxui::ScopedResponder ok(answerOk);
        // Cleared after the start of the core, so the single message expected below has to come
        // from LoadAllOptions.
        qxui::Dialogs::clearRecorded();
        LoadAllOptions();
        QCOMPARE(qxOption.DefTopRecord, 1000);
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QVERIFY(qxui::Dialogs::recorded().first().text.contains(settingsFile() + ".damaged"));
        // freshStart deletes the settings file only, so the kept copy has to be removed here.
        QFile::remove(settingsFile() + ".damaged");
    }

    void keysOfOtherUnits()
    {
        QStringList calls;
        for (const char *k : {"SHORTCUT", "RESERVE", "EDITOR"}) {
            const QString key = QString::fromLatin1(k);
            // The handlers are called long after this turn of the loop, so they hold a copy of
            // `key`. They refer to `calls` itself, which ties them to this test and makes their
            // removal below necessary.
            RegisterOptionKeyHandler(
                key,
                [&calls, key](TqxRegistry &r) {
                    calls << "load " + key;
                    // A handler receives the registry already opened at its own key. The current
                    // path comes without the leading backslash, which mid(1) takes off the
                    // expected one.
                    QCOMPARE(r.CurrentPath(), mainKey(key).mid(1));
                },
                [&calls, key](TqxRegistry &r) {
                    calls << "save " + key;
                    // SHORTCUT is saved before the other two, so its failure shows whether the
                    // groups after it are still written.
                    if (key == "SHORTCUT")
                        throw qxstore::ERegistryException("refused");
                    r.WriteInteger("Marker", 1);
                });
        }
        LoadAllOptions();
        // Differs from the default of 4, so that finding 8 after the restart proves that it was
        // saved in spite of the failure.
        formatIndentToSave = 8;
        FormatIndent = formatIndentToSave;
        // one group that cannot be written does not cost the others
        QVERIFY_THROWS_EXCEPTION(qxstore::ERegistryException, SaveAllOptions());
        // All three save handlers have run although the first one threw, so SaveAllOptions
        // finishes the remaining groups before it passes the exception on. Saving follows another
        // order than loading: EDITOR comes before RESERVE.
        QCOMPARE(calls, (QStringList{"load SHORTCUT", "load RESERVE", "load EDITOR", "save SHORTCUT",
                                     "save EDITOR", "save RESERVE"}));
        // Null handlers take the place of the lambdas, which refer to the local list `calls`. If
        // they stayed registered, a later load or save would use the list after its end.
        for (const char *k : {"SHORTCUT", "RESERVE", "EDITOR"})
            RegisterOptionKeyHandler(QString::fromLatin1(k), nullptr, nullptr);
        restart();
        LoadAllOptions();
        QCOMPARE(FormatIndent, 8);
        TqxRegistry r;
        // The marker written by the RESERVE handler is in the file after the restart, so its work
        // was kept as well.
        QVERIFY(r.OpenKey(mainKey("RESERVE"), false));
        QVERIFY(r.ValueExists("Marker"));
    }

private:
    int formatIndentToSave = 0;
};

// The class is declared in a source file and not in a header, so the code that moc generates for
// it has to be included at the end; without it the Q_OBJECT members would have no definition.
QX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
