/*
 * Describes each setting as a TOptionField, a record of name, kind, flags and functions bound to
 * one variable, and loads and saves the settings by walking these records. LoadAllOptions and
 * SaveAllOptions go through a fixed list of subkeys: each is opened, the fields of its group are
 * handled, then the handler registered for it runs, and the key is closed. Raw fields also
 * remember the type found in the store. Old passwords move to the keyring during loading, and
 * saveField passes secret fields by. qxRegistry and the folders must be set up first.
 */
#include "core/options/qxsub_option.h"

#include "platform/base/qxwords.h"
#include "platform/ui/qxdialogs.h"
#include "core/options/qxkeyring.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_optrec.h"
#include "core/options/qxsub_workspace.h"

#include <QDir>

#include <map>

TqxOption qxOption;

// ---------------------------------------------------------------------------
// Field helpers

TOptionField OptInt(const char *name, int &ref, int def, int flags)
{
    // The functions refer to the caller's variable itself, not to the parameter, so they stay
    // valid after the return for as long as that variable lives. The default is copied. The other
    // helpers are built the same way.
    return {QString::fromLatin1(name), TOptionKind::Integer, flags,
            [def] { return QVariant(def); },
            [&ref] { return QVariant(ref); },
            [&ref](const QVariant &v) { ref = v.toInt(); }};
}

TOptionField OptBool(const char *name, bool &ref, bool def, int flags)
{
    return {QString::fromLatin1(name), TOptionKind::Boolean, flags,
            [def] { return QVariant(def); },
            [&ref] { return QVariant(ref); },
            [&ref](const QVariant &v) { ref = v.toBool(); }};
}

// The default is a function called each time it is needed, so it can depend on something known
// only at run time, such as a folder.
TOptionField OptStr(const char *name, QString &ref, std::function<QString()> def, int flags)
{
    return {QString::fromLatin1(name), TOptionKind::String, flags,
            [def] { return QVariant(def()); },
            [&ref] { return QVariant(ref); },
            [&ref](const QVariant &v) { ref = v.toString(); }};
}

TOptionField OptStr(const char *name, QString &ref, const QString &def, int flags)
{
    return OptStr(name, ref, [def] { return def; }, flags);
}

// The list is stored as one text with line breaks, and its default is an empty list.
TOptionField OptList(const char *name, QStringList &ref)
{
    return {QString::fromLatin1(name), TOptionKind::StringList, ofNone,
            [] { return QVariant(QStringList()); },
            [&ref] { return QVariant(ref); },
            [&ref](const QVariant &v) { ref = v.toStringList(); }};
}

TOptionField OptDateTime(const char *name, QDateTime &ref, const QDateTime &def)
{
    return {QString::fromLatin1(name), TOptionKind::DateTime, ofNone,
            [def] { return QVariant(def); },
            [&ref] { return QVariant(ref); },
            [&ref](const QVariant &v) { ref = v.toDateTime(); }};
}

// An int used as a truth value: loading sets it to -1 or 0, and saving writes any value other than
// 0 as true.
TOptionField OptLongBool(const char *name, int &ref, int flags)
{
    return {QString::fromLatin1(name), TOptionKind::LongBool, flags,
            [] { return QVariant(0); },
            [&ref] { return QVariant(ref); },
            [&ref](const QVariant &v) { ref = v.toInt(); }};
}

TOptionField OptRaw(const char *name, TRawValue &ref, const QVariant &def, int flags)
{
    // Spelling out the function type selects the overload below, which does the work for both.
    return OptRaw(name, ref, std::function<QVariant()>([def] { return def; }), flags);
}

// Get and Set carry only the data. The type is kept in the TRawValue itself, reached through the
// pointer given as the last member; loading and saving recognise a raw field by that pointer.
TOptionField OptRaw(const char *name, TRawValue &ref, std::function<QVariant()> def, int flags)
{
    return {QString::fromLatin1(name), TOptionKind::Raw, flags,
            std::move(def),
            [&ref] { return ref.Data; },
            [&ref](const QVariant &v) { ref.Data = v; },
            &ref};
}

// Turns "HH:mm:ss" into "hh24:mi:ss". It must be given the original format and not its own result,
// as "hh24" would become "hh2424".
QString TimeFormatToServer(const QString &timeFormat)
{
    QString s = timeFormat;
    s.replace(QLatin1String("hh"), QLatin1String("hh24"), Qt::CaseInsensitive);
    s.replace(QLatin1String("mm"), QLatin1String("mi"), Qt::CaseInsensitive);
    return s;
}

// ---------------------------------------------------------------------------
// The main key

namespace {

// A function and not a constant, because SharedDataDir is filled in only at start-up.
QString defaultTempDir()
{
    return SharedDataDir + QStringLiteral("temp/");
}

} // namespace

QString TempDirPath()
{
    // The trimmed text serves only to detect a blank option; a folder that is set is used as it
    // stands. Both kinds of slash count as an ending, so "C:\work\" is left alone and "/work"
    // becomes "/work/".
    QString dir = qxOption.TempDir.trimmed().isEmpty() ? defaultTempDir() : qxOption.TempDir;
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

// The quoted names are the ones in the settings store and need not match the members, as
// "TypeTable" and ShowTable show. Changing one makes the program miss the value a user has already
// saved. Each field refers to a member of the global qxOption.
std::vector<TOptionField> MainOptionFields()
{
    TqxOption &o = qxOption;
    // Functions and not copies: the table is built once and kept, so a copied folder would stay
    // fixed at its value of that moment, even after a later start-up changed it.
    const auto shared = [] { return SharedDataDir; };
    const auto docs = [] { return DocumentDir; };
    const QString gothic = QString::fromUtf8(qxwords::DefaultFontName);
    // Fields marked ofReadOnly, such as ExcelExt and CharacterSet, are loaded but not written by
    // saveField, so what the store holds for them is left alone. The default 2 of Encoding means
    // UTF-8 in EncodingFromOption.
    return {
        // A. Object list
        OptInt("TreeSort", o.TreeSort, 0),
        OptBool("ShowLevel0", o.ShowLevel0, true),
        OptBool("ShowLevel1", o.ShowLevel1, true),
        OptBool("TypeTable", o.ShowTable, true),
        OptBool("TypeIndex", o.ShowIndex, true),
        OptBool("TypeView", o.ShowView, true),
        OptBool("TypeFunc", o.ShowFunc, true),
        OptBool("TypeType", o.ShowType, true),
        OptBool("TypeTrigger", o.ShowTrigger, true),
        OptBool("TypeRule", o.ShowRule, true),
        OptBool("TypeSeq", o.ShowSeq, true),
        OptBool("TypeConst", o.ShowConst, true),
        OptEnum("OpenMode", o.OpenMode, omDefine, omGrant),
        OptBool("UserFirst", o.UserFirst, false),
        OptBool("TreeData", o.TreeData, false),
        OptBool("Progress", o.Progress, true),
        OptBool("RowSelect", o.RowSelect, false),
        OptBool("DelErr", o.DelErr, false),
        OptBool("Find", o.Find, true),
        OptBool("FindAuto", o.FindAuto, true),
        // B. Definition windows
        OptBool("DefaultAutoQuote", o.DefaultAutoQuote, false),
        OptBool("ShowDDL", o.ShowDDL, false),
        OptBool("CloseDDL", o.CloseDDL, true),
        OptBool("BackupData", o.BackupData, true),
        OptBool("ShowStorageSource", o.ShowStorageSource, true),
        OptBool("ShowColumnSource", o.ShowColumnSource, true),
        OptBool("SaveBeforeSource", o.SaveBeforeSrc, false),
        OptBool("SaveBeforeSrcDialog", o.SaveBeforeSrcDialog, false),
        OptBool("SaveBeforeSrcRenum", o.SaveBeforeSrcRenum, false),
        OptBool("SaveBeforeSrcHead", o.SaveBeforeSrcHead, false),
        OptStr("SaveBeforeSrcDir", o.SaveBeforeSrcDir, shared),
        OptBool("SaveAfterSource", o.SaveAfterSrc, false),
        OptBool("SaveAfterSrcDialog", o.SaveAfterSrcDialog, false),
        OptBool("SaveAfterSrcRenum", o.SaveAfterSrcRenum, false),
        OptBool("SaveAfterSrcHead", o.SaveAfterSrcHead, false),
        OptStr("SaveAfterSrcDir", o.SaveAfterSrcDir, shared),
        // C. Data display
        OptInt("DataFontSize", o.DataFontSize, 10),
        OptStr("DataFontName", o.DataFontName, gothic),
        OptInt("DataShowMode", o.DataShowMode, 0),
        OptInt("DataColWidthV", o.DataColWidthV, 30),
        OptInt("DataColWidthH", o.DataColWidthH, 20),
        OptBool("ShowWhereGrid", o.ShowWhereGrid, true),
        OptBool("WhereAutoQuote", o.WhereAutoQuote, true),
        OptInt("DefTopRecord", o.DefTopRecord, 1000),
        OptStr("DateFormat", o.DateFormat, QStringLiteral("yyyy/MM/dd")),
        OptStr("TimeFormat", o.TimeDelphi, QStringLiteral("HH:mm:ss")),
        OptBool("AddStripe", o.AddStripe, true),
        // D. SQL window and SQL builder
        OptInt("SQLBuf", o.SQLBuf, 32),
        OptBool("UsePartial", o.UsePartial, true),
        OptInt("DiagramFontSize", o.DiagramFontSize, 9),
        OptStr("DiagramFontName", o.DiagramFontName, gothic),
        OptInt("GridFontSize", o.GridFontSize, 9),
        OptStr("GridFontName", o.GridFontName, gothic),
        // E. Clipboard, files and Excel
        OptEnum("PasteTitle", o.PasteTitle, tmColumnName, tmNone),
        OptInt("PasteColumn", o.PasteColumn, 0),
        OptBool("PasteDialog", o.PasteDialog, false),
        OptStr("FileDir", o.FileDir, docs),
        OptStr("ExcelDir", o.ExcelDir, docs),
        OptStr("ScrExecDir", o.ScrExecDir, QString()),
        OptStr("ExcelSheet", o.ExcelSheet, QString()),
        OptStr("ExcelForm", o.ExcelForm, QString()),
        OptInt("ExcelTop", o.ExcelTop, 0),
        OptInt("ExcelLeft", o.ExcelLeft, 0),
        OptStr("ExcelFormMatrix", o.ExcelFormMatrix,
               [] { return SharedDataDir + QStringLiteral("xlsdef/qxmatrix.xls"); }),
        OptInt("ExcelMatrixRow", o.ExcelMatrixRow, 60),
        OptInt("ExcelMatrixCol", o.ExcelMatrixCol, 30),
        OptEnum("ExcelTitle", o.ExcelTitle, tmColumnName, tmNone),
        OptInt("ExcelMode", o.ExcelMode, 0),
        OptBool("ExcelRefresh", o.ExcelRefresh, false),
        OptBool("ExcelDialog", o.ExcelDialog, false),
        // F. Other settings
        OptInt("CrossLevel", o.CrossLevel, 3),
        OptInt("DataGenCommit", o.DataGenCommit, 50),
        OptBool("UpdateToCommit", o.UpdateToCommit, true),
        OptBool("UpdateMode", o.UpdateMode, true),
        OptBool("ScriptErrStop", o.ScriptErrStop, false),
        OptBool("ScriptCompDel", o.ScriptCompDel, false),
        OptBool("UserUpperName", o.UseLowerName, true),
        OptBool("CodeAssist", o.CodeAssist, true),
        OptStr("TempDir", o.TempDir, defaultTempDir),
        OptStr("ExcelExt", o.ExcelExt, QString(), ofReadOnly),
        OptLongBool("CLOB_TO_CHAR", o.CLOB_TO_CHAR, ofReadOnly),
        OptStr("CharacterSet", o.CharacterSet, QStringLiteral("UTF8"), ofReadOnly),
        OptInt("Encoding", o.Encoding, 2),
        // G. End of the record
        OptStr("NLS_LANG", o.NLS_LANG, QString()),
        OptList("AlertLogPas", o.AlertLogPas),
        OptInt("IdxRebuild", o.IdxRebuild, 20),
        OptInt("SleepTime", o.SleepTime, 70),
    };
}

// ---------------------------------------------------------------------------
// Keys of other units

namespace {

// What another unit does with its own key. Either function may be empty; the callers test before
// calling.
struct KeyHandler {
    std::function<void(TqxRegistry &)> load;
    std::function<void(TqxRegistry &)> save;
};

std::map<QString, KeyHandler> &keyHandlers()
{
    // Created at the first call, so handlers can be registered during static initialisation
    // whatever the order of the units.
    static std::map<QString, KeyHandler> handlers;
    return handlers;
}

// The empty text stands for the main key and comes first, so the main options are in place before
// the other keys load. Names must be in capitals, since handlers are filed that way and the lookup
// is exact. A handler whose key is not in this list is not called.
const QStringList &loadOrder()
{
    static const QStringList keys = {
        QString(), QStringLiteral("PRINTOPTION"), QStringLiteral("SHORTCUT"), QStringLiteral("TEXTOUT"),
        QStringLiteral("EXPORT"), QStringLiteral("IMPORT"), QStringLiteral("EXPORT_DP"),
        QStringLiteral("IMPORT_DP"), QStringLiteral("LOADER"), QStringLiteral("STATSPACK"),
        QStringLiteral("TRACE"), QStringLiteral("COMP"), QStringLiteral("PERFORM"), QStringLiteral("LOCK"),
        QStringLiteral("FORMAT"), QStringLiteral("DBTEST"), QStringLiteral("RESERVE"), QStringLiteral("EDITOR"),
    };
    return keys;
}

// Saving takes the same order except that RESERVE, which is deleted and
// written anew, comes last.
QStringList saveOrder()
{
    // Works on a copy, so the shared load order stays as it is.
    QStringList keys = loadOrder();
    keys.removeAll(QStringLiteral("RESERVE"));
    keys << QStringLiteral("RESERVE");
    return keys;
}

// An empty key gives the main path itself, and "LOCK" gives that path followed by "\LOCK".
QString keyPath(const QString &key)
{
    return key.isEmpty() ? qxRegistryKey : qxRegistryKey + QLatin1Char('\\') + key;
}

void loadField(TqxRegistry &reg, const TOptionField &f)
{
    using qxstore::DataType;
    // Asked for at load time, so defaults made from folders use their present value.
    const QVariant def = f.Default();
    switch (f.Kind) {
    case TOptionKind::Integer: f.Set(reg.GetInteger(f.Name, def.toInt())); break;
    case TOptionKind::Boolean: f.Set(reg.GetBool(f.Name, def.toBool())); break;
    case TOptionKind::String: f.Set(reg.GetString(f.Name, def.toString())); break;
    case TOptionKind::StringList: f.Set(qxtext::splitLines(reg.GetString(f.Name, QString()))); break;
    case TOptionKind::DateTime: f.Set(reg.GetDateTime(f.Name, def.toDateTime())); break;
    // saveField does the reverse by testing for a value other than 0.
    case TOptionKind::LongBool: f.Set(reg.GetBool(f.Name, false) ? -1 : 0); break;
    case TOptionKind::Raw: break; // see loadRaw
    }
}

} // namespace

void RegisterOptionKeyHandler(const QString &key, std::function<void(TqxRegistry &)> load,
                              std::function<void(TqxRegistry &)> save)
{
    // Registering a key again replaces both of its functions. Capitals make the name match the
    // load order.
    keyHandlers()[key.toUpper()] = KeyHandler{std::move(load), std::move(save)};
}

const std::vector<TOptionGroup> &OptionGroups()
{
    // Built once, at the first call, and kept to the end of the program, so the variables its
    // fields refer to must live as long.
    static const std::vector<TOptionGroup> groups = [] {
        std::vector<TOptionGroup> all;
        // TimeOracle has no field of its own. It is worked out from TimeDelphi after each load,
        // which keeps the two formats in step.
        all.push_back(TOptionGroup{QString(), MainOptionFields(), [] {
                                       qxOption.TimeOracle = TimeFormatToServer(qxOption.TimeDelphi);
                                   }});
        for (TOptionGroup &g : FurtherOptionGroups())
            all.push_back(std::move(g));
        return all;
    }();
    return groups;
}

namespace {

// Gives null for a key without a field group, which may still have a handler.
const TOptionGroup *groupOf(const QString &key)
{
    for (const TOptionGroup &g : OptionGroups())
        if (g.Key == key)
            return &g;
    return nullptr;
}

void loadRaw(TqxRegistry &reg, const TOptionField &f, TRawValue *raw)
{
    using qxstore::DataType;
    // Cleared first, so that a second load cannot keep data from the one before.
    raw->Type = DataType::Unknown;
    raw->Data = QVariant();
    const DataType t = reg.GetDataType(f.Name);
    try {
        switch (t) {
        case DataType::Integer: raw->Data = reg.ReadInteger(f.Name); break;
        case DataType::String: raw->Data = reg.ReadString(f.Name); break;
        case DataType::Binary: raw->Data = reg.ReadBinaryData(f.Name); break;
        case DataType::DateTime: raw->Data = reg.ReadDateTime(f.Name); break;
        case DataType::Unknown: break;
        }
        // Set only once the read has succeeded; a read that throws leaves the value marked Unknown
        // and open to the default.
        raw->Type = t;
    } catch (const qxstore::ERegistryException &) {
        raw->Type = DataType::Unknown;
    }
    const QVariant def = f.Default();
    // An empty text counts as missing, as it does in GetString.
    const bool empty = raw->Type == DataType::Unknown
                       || (raw->Type == DataType::String && raw->Data.toString().isEmpty());
    // Without a valid default a missing value stays Unknown, and saveField then writes nothing for
    // it.
    if (empty && def.isValid()) {
        // The type follows the default: with a default of int 3 a missing value becomes Integer 3
        // and is saved as an integer, while a default that is not an int is kept as text.
        raw->Type = def.typeId() == QMetaType::Int ? DataType::Integer : DataType::String;
        raw->Data = def.typeId() == QMetaType::Int ? QVariant(def.toInt()) : QVariant(def.toString());
    }
}

void saveField(TqxRegistry &reg, const TOptionField &f, const TRawValue *raw)
{
    // Read-only and secret fields leave here before anything is written, whatever their kind.
    if (f.Flags & (ofReadOnly | ofSecret))
        return;
    const QVariant v = f.Get();
    switch (f.Kind) {
    case TOptionKind::Integer: reg.WriteInteger(f.Name, v.toInt()); break;
    case TOptionKind::Boolean: reg.WriteBool(f.Name, v.toBool()); break;
    case TOptionKind::String: reg.WriteString(f.Name, v.toString()); break;
    case TOptionKind::StringList: reg.WriteString(f.Name, qxtext::joinLines(v.toStringList())); break;
    case TOptionKind::DateTime: reg.WriteDateTime(f.Name, v.toDateTime()); break;
    case TOptionKind::LongBool: reg.WriteBool(f.Name, v.toInt() != 0); break;
    case TOptionKind::Raw:
        if (!raw)
            break;
        // Writes the value back in the type it was loaded with, so a load and save does not turn
        // an integer into a text.
        switch (raw->Type) {
        case qxstore::DataType::Integer: reg.WriteInteger(f.Name, raw->Data.toInt()); break;
        case qxstore::DataType::String: reg.WriteString(f.Name, raw->Data.toString()); break;
        case qxstore::DataType::Binary: reg.WriteBinaryData(f.Name, raw->Data.toByteArray()); break;
        case qxstore::DataType::DateTime: reg.WriteDateTime(f.Name, raw->Data.toDateTime()); break;
        case qxstore::DataType::Unknown: break; // never stored: stays absent
        }
        break;
    }
}

// The passwords of the old option groups were kept scrambled in the
// settings. The first load moves each into the keyring and removes it from
// the file; without a keyring it stays where it is and the user is told.
// In memory the field holds the plain password either way.
void takeOldPassword(TqxRegistry &reg, const QString &key, const TOptionField &f)
{
    TRawValue *raw = f.Raw;
    // Relies on loadRaw having just filled the record. After a successful move the value is gone
    // from the store, so later loads normally stop here.
    if (!raw || raw->Type != qxstore::DataType::String || raw->Data.toString().isEmpty())
        return;
    const QString plain =
        qxtext::decode(UnscramblePassword(raw->Data.toString()), qxtext::Encoding::Ansi);
    // Set before the keyring is tried, so the password can be used in this run even when it cannot
    // be saved there.
    raw->Data = plain;
    // This return also protects the keyring: SavePassword takes an empty password as an order to
    // remove the entry.
    if (plain.isEmpty())
        return; // not a scrambled password: nothing to keep, nothing to drop
    // The old value is deleted only once the keyring holds the password. After a failure it stays
    // in the settings, and the next load tries again.
    if (qxkeyring::SavePassword(OptionPasswordKey(key, f.Name), plain))
        reg.DeleteValue(f.Name);
}

} // namespace

QString OptionPasswordKey(const QString &key, const QString &name)
{
    // Key "EXPORT" and name "A" give "option:EXPORT/A". Stored passwords are found by this text,
    // so changing its form would cut them off.
    return QStringLiteral("option:%1/%2").arg(key, name);
}

void LoadAllOptions()
{
    TqxRegistry &reg = *qxRegistry;
    for (const QString &key : loadOrder()) {
        // The result is not checked, because the Get readers return their defaults when no key is
        // open.
        reg.OpenKey(keyPath(key), true);
        if (const TOptionGroup *g = groupOf(key)) {
            for (const TOptionField &f : g->Fields) {
                if (f.Raw) {
                    loadRaw(reg, f, f.Raw);
                    if (f.Flags & ofSecret)
                        takeOldPassword(reg, key, f);
                } else {
                    loadField(reg, f);
                }
            }
            // Runs after all fields of the group, since it may combine several of them.
            if (g->AfterLoad)
                g->AfterLoad();
        }
        // The handler comes after the fields, while the key is still open, and gets the same
        // registry object.
        auto h = keyHandlers().find(key);
        if (h != keyHandlers().end() && h->second.load) {
            // An exception from one handler is logged and the remaining keys still load.
            try {
                h->second.load(reg);
            } catch (const std::exception &e) {
                qWarning("settings key %s: %s", qPrintable(key), e.what());
            }
        }
        try {
            reg.CloseKey();
        } catch (const qxstore::ERegistryException &e) {
            // loading never fails; the new keys are saved with the next write
            qWarning("%s", e.what());
        }
    }
    // A settings file that could not be read was moved aside and the
    // defaults took its place: the user learns it, and where the old file is.
    static QString toldAside;
    const QString aside = qxstore::Store::instance(qxstore::RootKey::CurrentUser).setAsidePath();
    // The path is remembered, so loading again in the same run does not repeat the message for the
    // same file.
    if (!aside.isEmpty() && aside != toldAside) {
        toldAside = aside;
        qxui::Dialogs::message(QStringLiteral("設定ファイルを読み込めなかったため、既定の設定で起動します。\n"
                                              "読み込めなかったファイルは次の場所に残しています。\n%1")
                                   .arg(QDir::toNativeSeparators(aside)),
                               QMessageBox::Warning);
    }
    // A settings file that is there but cannot be read stays as it is: the
    // user learns that this run starts from the defaults and saves nothing.
    static int toldLoad = 0;
    const qxstore::Store &user = qxstore::Store::instance(qxstore::RootKey::CurrentUser);
    const QString unreadable = user.unreadableReason();
    // Remembers which load was reported and not just that one was: loading the options again stays
    // quiet, but a new failed read of the file is told.
    if (!unreadable.isEmpty() && user.loadNumber() != toldLoad) {
        toldLoad = user.loadNumber();
        qxui::Dialogs::message(QStringLiteral("設定ファイルを読み込めないため、既定の設定で起動します。\n"
                                              "設定ファイルはそのまま残し、この実行中の設定の変更は保存しません。\n\n%1")
                                   .arg(unreadable),
                               QMessageBox::Warning);
    }
}

void SaveAllOptions()
{
    TqxRegistry &reg = *qxRegistry;
    // Holds the first failure while the loop goes on with the other keys.
    std::exception_ptr first;
    for (const QString &key : saveOrder()) {
        try {
            // Thrown inside the try, so a key that cannot be opened is handled like a failed
            // write.
            if (!reg.OpenKey(keyPath(key), true))
                throw qxstore::ERegistryException(QStringLiteral("キーを作成できません: %1").arg(keyPath(key)));
            // Fields are written before the handler runs, in the same order as on loading.
            if (const TOptionGroup *g = groupOf(key))
                for (const TOptionField &f : g->Fields)
                    saveField(reg, f, f.Raw);
            auto h = keyHandlers().find(key);
            if (h != keyHandlers().end() && h->second.save)
                h->second.save(reg);
            reg.CloseKey();
        } catch (...) {
            // one group that cannot be written must not cost the others
            if (!first)
                first = std::current_exception();
            // The failed key may still be open and has to be closed before the next one. An error
            // from this close is dropped, as the cause is already held.
            try {
                reg.CloseKey();
            } catch (...) {
            }
        }
    }
    // The caller learns of the first failure only, and only after every key has been tried, so an
    // exception here does not mean that nothing was saved.
    if (first)
        std::rethrow_exception(first);
}
