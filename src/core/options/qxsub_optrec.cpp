/*
 * Holds the option records outside the main one and builds the table that ties their members to
 * stored names, defaults and flags. FurtherOptionGroups stores and loads nothing itself: it
 * returns fields whose accessors refer straight to the global records, so whoever walks the table
 * changes those globals. The FORMAT globals are also read by StoredFormatOptions, which copies
 * them into one value for the FormatSQL overload that takes only a text. Settings therefore have
 * to be loaded before formatting if the user's own values are to count.
 */
#include "core/options/qxsub_optrec.h"

#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_workspace.h"
#include "platform/base/qxwords.h"

// These records need static lifetime, because the fields built below keep references to their
// members for as long as the table exists.
TqxPrintOption qxPrintOption;
TScriptOption ScriptOption;
TExpOption ExpOption;
TImpOption ImpOption;
TLoadOption LoadOption;
TCompFilter CompFilter;
QDateTime LastAutoSave;
QStringList LockAlertPath;
// The starting values of the seven Format variables match the defaults in the FORMAT group. Keep
// both in step, or formatting before a load will differ from formatting after a load with no
// stored settings.
int FormatIndent = 4;
int FormatItemReturn = 0;
int FormatReservePos = 0;
int FormatCommaPos = 0;
int FormatAndPos = 0;
int FormatReserveTrans = 0;
int FormatItemTrans = 2;
TExpdpOption ExpdpOption;
TImpdpOption ImpdpOption;
TStatsOption StatsOption;
TTrcOption TrcOption;
TDBTestOption DBTestOption;

namespace {

// Returns a function rather than a finished path, so DocumentDir is read when the default is asked
// for, not when the table is built. The two parts are joined with nothing between them, so
// DocumentDir has to end in a separator itself.
std::function<QString()> inDocuments(const char *file)
{
    const QString f = QString::fromLatin1(file);
    return [f] { return DocumentDir + f; };
}

// The date origin of date-time values (day 0).
QDateTime dateOrigin()
{
    // Day 0 is 30 December 1899 at midnight, so day 2 is 1 January 1900.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

// Builds a fresh table on each call, but the fields of two such tables would still refer to the
// same global records. The stored names are part of the settings format: changing one makes the
// old value unreachable, and the default takes its place.
std::vector<TOptionGroup> FurtherOptionGroups()
{
    const auto docs = [] { return DocumentDir; };
    // These short names must stay references. With a copy, the accessors would point into a local
    // that is gone once the function returns, and loading would never reach the global record.
    TqxPrintOption &p = qxPrintOption;
    TScriptOption &s = ScriptOption;
    TExpOption &e = ExpOption;
    TImpOption &i = ImpOption;
    TLoadOption &l = LoadOption;
    TExpdpOption &ed = ExpdpOption;
    TImpdpOption &id = ImpdpOption;
    TStatsOption &st = StatsOption;
    TTrcOption &t = TrcOption;
    TDBTestOption &db = DBTestOption;

    std::vector<TOptionGroup> g;
    // Orientation is clamped on load: a stored -1 becomes the enumeration's value 0, and a number
    // above poLandscape becomes poLandscape. If a further orientation is added after poLandscape,
    // the last argument must change too, or the new value would load as poLandscape.
    g.push_back({QStringLiteral("PRINTOPTION"), {
        OptEnum("Orientation", p.Orientation, poPortrait, poLandscape),
        OptInt("LeftMargin", p.MMLeftMargin, 20),
        OptInt("TopMargin", p.MMTopMargin, 20),
        OptInt("RightMargin", p.MMRightMargin, 20),
        OptInt("BottomMargin", p.MMBottomMargin, 20),
        OptStr("FontName", p.FontName, QString::fromUtf8(qxwords::DefaultFontName)),
        OptInt("FontSize", p.FontSize, 10),
    }, {}});
    // An entry without fields keeps the key's place in the order, while a handler set with
    // RegisterOptionKeyHandler does the reading and writing.
    g.push_back({QStringLiteral("SHORTCUT"), {}, {}});
    // Stored and member names differ in places: "SubDir" fills Dir, and "Schema" fills Owner as a
    // number, unlike the Boolean "Schema" of EXPORT and IMPORT.
    g.push_back({QStringLiteral("TEXTOUT"), {
        OptBool("OneScript", s.OneScript, false),
        OptBool("SubDir", s.Dir, false),
        OptBool("SameName", s.SameName, true),
        OptStr("Path", s.Path, docs),
        OptList("NameTable", s.NameTable),
        OptInt("Schema", s.Owner, 1),
        OptBool("Index", s.Index, false),
        OptBool("Insert", s.Insert, false),
        OptInt("InsertMode", s.InsertMode, 0),
        OptBool("Storage", s.Storage, true),
        OptBool("ViewCol", s.ViewCol, true),
        OptBool("Grant", s.Grant, false),
        OptInt("GrantMode", s.GrantMode, 0),
        OptBool("NullLine", s.NullLine, false),
    }, {}});
    // An empty text reads as the default, so a cleared FileName or LogFile comes back as the path
    // in the documents folder, while a cleared UserID stays empty.
    g.push_back({QStringLiteral("EXPORT"), {
        OptStr("FileName", e.ExpFile, inDocuments("bkupdat.dmp")),
        OptStr("UserID", e.UserID, QString()),
        OptBool("Grants", e.Grants, false),
        OptStr("ExpPgm", e.ExpPgm, QString()),
        OptBool("Background", e.Background, false),
        OptStr("LogFile", e.LogFile, inDocuments("psql_bkup.log")),
        OptInt("Format", e.Format, 0),
        OptStr("Compres", e.Compres, QString()),
        OptStr("Encoding", e.Encoding, QString()),
        OptStr("RoleName", e.RoleName, QString()),
        OptBool("PreData", e.PreData, false),
        OptBool("SecData", e.SecData, false),
        OptBool("PostData", e.PostData, false),
        OptBool("Data", e.Data, false),
        OptBool("Schema", e.Schema, false),
        OptBool("Blobs", e.Blobs, false),
        OptBool("Owner", e.Owner, false),
        OptBool("Tablespaces", e.Tablespaces, false),
        OptBool("UnlogTbl", e.UnlogTbl, false),
        OptBool("Securitylbl", e.Securitylbl, false),
        OptBool("CreateDataBase", e.CreateDataBase, false),
        OptBool("DropDataBase", e.DropDataBase, false),
        OptBool("ColumnInserts", e.ColumnInserts, false),
        OptBool("Inserts", e.Inserts, false),
        OptBool("Trigger", e.Trigger, false),
        OptBool("DollarQuoting", e.DollarQuoting, false),
        OptBool("Authorization", e.Authorization, false),
        OptBool("Oid", e.Oid, false),
        OptBool("Quote", e.Quote, false),
        OptBool("Serializable", e.Serializable, false),
        OptStr("TimeOutMil", e.TimeOutMil, QString()),
    }, {}});
    // FileName has the same default as in EXPORT, so an untouched import points at the file an
    // untouched export names. The log names differ, which keeps the two logs apart.
    g.push_back({QStringLiteral("IMPORT"), {
        OptStr("FileName", i.ImpFile, inDocuments("bkupdat.dmp")),
        OptStr("UserID", i.UserID, QString()),
        OptInt("Format", i.Format, 0),
        OptInt("Mode", i.Mode, 0),
        OptStr("JobNo", i.JobNo, QString()),
        OptStr("RoleName", i.RoleName, QString()),
        OptBool("PreData", i.PreData, false),
        OptBool("SecData", i.SecData, false),
        OptBool("PostData", i.PostData, false),
        OptBool("Data", i.Data, false),
        OptBool("Schema", i.Schema, false),
        OptBool("Owner", i.Owner, false),
        OptBool("Grants", i.Grants, false),
        OptBool("Tablespaces", i.Tablespaces, false),
        OptBool("Securitylbl", i.Securitylbl, false),
        OptBool("CreateDataBase", i.CreateDataBase, false),
        OptBool("Clean", i.Clean, false),
        OptBool("Transaction", i.Transaction, false),
        OptBool("Trigger", i.Trigger, false),
        OptBool("NoData", i.NoData, false),
        OptBool("Authorization", i.Authorization, false),
        OptBool("Error", i.Error, false),
        OptStr("ImpPgm", i.ImpPgm, QString()),
        OptStr("LogFile", i.LogFile, inDocuments("psql_res.log")),
        OptStr("SchemaList", i.SchemaList, QString()),
        OptStr("TableList", i.TableList, QString()),
    }, {}});
    // Raw fields keep the stored type, so values written back do not turn into another type. The
    // empty QVariant before ofSecret only fills the default's position, since the flags come last.
    g.push_back({QStringLiteral("EXPORT_DP"), {
        OptRaw("ExpdpDirObj", ed.ExpdpDirObj),
        OptRaw("FileName", ed.FileName, QStringLiteral("EXPDPDAT.DMP")),
        OptRaw("UserID", ed.UserID),
        OptRaw("Pass", ed.Pass, QVariant(), ofSecret),
        OptRaw("Grants", ed.Grants),
        OptRaw("Indexes", ed.Indexes),
        OptRaw("Rows", ed.Rows),
        OptRaw("Constraints", ed.Constraints),
        OptRaw("ExpPgm", ed.ExpPgm),
        OptRaw("Background", ed.Background),
        OptRaw("ExpdpLogDirObj", ed.ExpdpLogDirObj),
        OptRaw("LogFile", ed.LogFile, QStringLiteral("EXPDP.LOG")),
    }, {}});
    g.push_back({QStringLiteral("IMPORT_DP"), {
        OptRaw("ImpdpDirObj", id.ImpdpDirObj),
        OptRaw("FileName", id.FileName),
        OptRaw("UserID", id.UserID),
        OptRaw("Pass", id.Pass, QVariant(), ofSecret),
        OptRaw("Grants", id.Grants),
        OptRaw("Indexes", id.Indexes),
        OptRaw("Rows", id.Rows),
        OptRaw("Constraints", id.Constraints),
        OptRaw("ImpdpInfoDirObj", id.ImpdpInfoDirObj),
        OptRaw("IndexFile", id.IndexFile),
        OptRaw("Ignore", id.Ignore),
        OptRaw("IgnoreItem", id.IgnoreItem),
        OptRaw("Destroy", id.Destroy),
        OptRaw("ImpPgm", id.ImpPgm),
        OptRaw("Background", id.Background),
        OptRaw("ImpdpLogDirObj", id.ImpdpLogDirObj),
        OptRaw("LogFile", id.LogFile, QStringLiteral("IMPDP.LOG")),
        OptRaw("UserList", id.UserList),
        OptRaw("TableList", id.TableList),
    }, {}});
    // The To and From settings have separate stored names, so changing one direction leaves the
    // other alone. Their defaults are not mirrored: OidTo starts false and OidFrom true.
    g.push_back({QStringLiteral("LOADER"), {
        OptStr("SaveDir", l.SaveDir, docs),
        OptStr("DataFile", l.DataFile, QString()),
        OptInt("Output", l.Output, 0),
        OptInt("FormatTo", l.FormatTo, 0),
        OptStr("EncodingTo", l.EncodingTo, QString()),
        OptStr("DelimiterTo", l.DelimiterTo, QString()),
        OptStr("NullTo", l.NullTo, QString()),
        OptBool("OidTo", l.OidTo, false),
        OptBool("HeaderTo", l.HeaderTo, true),
        OptBool("ForceQuote", l.ForceQuote, true),
        OptStr("QuoteTo", l.QuoteTo, QString()),
        OptStr("EscapeTo", l.EscapeTo, QString()),
        OptInt("Input", l.Input, 0),
        OptInt("FormatFrom", l.FormatFrom, 0),
        OptStr("EncodingFrom", l.EncodingFrom, QString()),
        OptStr("DelimiterFrom", l.DelimiterFrom, QString()),
        OptStr("NullFrom", l.NullFrom, QString()),
        OptBool("OidFrom", l.OidFrom, true),
        OptBool("HeaderFrom", l.HeaderFrom, true),
        OptBool("ForceNotNull", l.ForceNotNull, true),
        OptStr("QuoteFrom", l.QuoteFrom, QString()),
        OptStr("EscapeFrom", l.EscapeFrom, QString()),
    }, {}});
    // REPORT takes its default as a function for the same reason as inDocuments: a plain value
    // would fix the path at the moment the table is built.
    g.push_back({QStringLiteral("STATSPACK"), {
        OptRaw("STATSPACK", st.STATSPACK),
        OptRaw("REPORT", st.REPORT, std::function<QVariant()>([] { return QVariant(DocumentDir + QStringLiteral("REPORT.LST")); })),
        OptRaw("PURGE", st.PURGE),
        OptRaw("TRUNCATE", st.TRUNCATE),
    }, {}});
    g.push_back({QStringLiteral("TRACE"), {
        OptRaw("Path", t.Path),
        OptRaw("TKPROF", t.TKPROF),
        OptRaw("Explan", t.Explan),
        OptRaw("PlanUser", t.PlanUser),
        OptRaw("PlanPass", t.PlanPass, QVariant(), ofSecret),
        OptRaw("PlanTable", t.PlanTable),
        OptRaw("Aggregate", t.Aggregate),
        OptRaw("Sys", t.Sys),
        OptRaw("Sort", t.Sort),
        OptRaw("Print", t.Print),
        OptRaw("TrcPgm", t.TrcPgm),
    }, {}});
    // The spelling of "Equrl" and "NotEqurl" belongs to the stored format and must be kept for
    // existing settings to be found.
    g.push_back({QStringLiteral("COMP"), {
        OptBool("Equrl", CompFilter.Equrl, true),
        OptBool("NotEqurl", CompFilter.NotEqurl, true),
        OptBool("Only1", CompFilter.Only1, true),
        OptBool("Only2", CompFilter.Only2, true),
    }, {}});
    // With nothing stored, LastAutoSave becomes the valid date of day 0 instead of the null
    // date-time it holds before loading.
    g.push_back({QStringLiteral("PERFORM"), {
        OptDateTime("LastAutoSave", LastAutoSave, dateOrigin()),
    }, {}});
    // The list is stored as one text with a line per item, so a path must not contain a line
    // break, or it would return as two items.
    g.push_back({QStringLiteral("LOCK"), {
        OptList("AlertPath", LockAlertPath),
    }, {}});
    g.push_back({QStringLiteral("FORMAT"), {
        OptInt("Indent", FormatIndent, 4),
        OptInt("ItemReturn", FormatItemReturn, 0),
        OptInt("ReservePos", FormatReservePos, 0),
        OptInt("CommaPos", FormatCommaPos, 0),
        OptInt("AndPos", FormatAndPos, 0),
        OptInt("ReserveTrans", FormatReserveTrans, 0),
        OptInt("ItemTrans", FormatItemTrans, 2),
    }, {}});
    g.push_back({QStringLiteral("DBTEST"), {
        OptRaw("Session", db.Session, QVariant(10)),
        OptRaw("SpanTime", db.SpanTime),
        OptRaw("UserId", db.UserId),
        OptRaw("Password", db.Password, QVariant(), ofSecret),
        OptRaw("Error", db.Error),
    }, {}});
    g.push_back({QStringLiteral("RESERVE"), {}, {}});
    g.push_back({QStringLiteral("EDITOR"), {}, {}});
    return g;
}

// Returns a snapshot: changing the result does not touch the stored settings, and a later load
// does not change a result already taken.
TqxFormatOptions StoredFormatOptions()
{
    TqxFormatOptions o;
    // A new format setting needs its variable, its field in the FORMAT group and a line here.
    // Without the line here it would load and save but never reach the formatter.
    o.Indent = FormatIndent;
    o.ItemReturn = FormatItemReturn;
    o.ReservePos = FormatReservePos;
    o.CommaPos = FormatCommaPos;
    o.AndPos = FormatAndPos;
    o.ReserveTrans = FormatReserveTrans;
    o.ItemTrans = FormatItemTrans;
    return o;
}

QString FormatSQL(const QString &text)
{
    // The second argument selects the other overload, so this is not a recursive call. The options
    // are gathered anew on each call, so a changed setting applies from the next one.
    return FormatSQL(text, StoredFormatOptions());
}
