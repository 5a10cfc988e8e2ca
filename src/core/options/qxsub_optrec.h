#pragma once
// Further option records and settings groups, each in its own subkey of the
// main key: printing, DDL script output, dump, restore, COPY loader,
// comparison filters, statistics, the SQL formatter, and the groups that no
// window uses yet (kept and written back unchanged). They are read and
// written by LoadAllOptions / SaveAllOptions.

#include "core/options/qxsub_option.h"
#include "sqltext/sqlformat.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

enum TPrinterOrientation { poPortrait, poLandscape };

struct TqxPrintOption {                     // PRINTOPTION
    TPrinterOrientation Orientation = poPortrait;
    int MMLeftMargin = 20;
    int MMTopMargin = 20;
    int MMRightMargin = 20;
    int MMBottomMargin = 20;
    QString FontName;
    int FontSize = 10;
};

struct TScriptOption {                      // TEXTOUT
    bool OneScript = false;
    bool Dir = false;                       // "SubDir"
    bool SameName = true;
    QString Path;
    QStringList NameTable;                  // database=schema.table, one per line
    int Owner = 1;                          // "Schema"
    bool Index = false;
    bool Insert = false;
    int InsertMode = 0;
    bool Storage = true;
    bool ViewCol = true;
    bool Grant = false;
    int GrantMode = 0;
    bool NullLine = false;
};

struct TExpOption {                         // EXPORT
    QString ExpFile;                        // "FileName"
    QString UserID;
    QString Pass;                           // not stored
    int BufSize = 0, RecSize = 0;           // not stored
    bool Grants = false;
    bool Indexes = false, Rows = false, Constraints = false, Compress = false; // not stored
    int IncType = 0;                        // not stored
    bool Records = false, Consistent = false; // not stored
    int Statics = 0;                        // not stored
    QString ExpPgm;
    bool Background = false;
    QString LogFile;
    int Format = 0;
    QString Compres;
    QString Encoding;
    QString RoleName;
    bool PreData = false, SecData = false, PostData = false, Data = false, Schema = false,
         Blobs = false, Owner = false, Tablespaces = false, UnlogTbl = false, Securitylbl = false,
         CreateDataBase = false, DropDataBase = false, ColumnInserts = false, Inserts = false,
         Trigger = false, DollarQuoting = false, Authorization = false, Oid = false, Quote = false,
         Serializable = false;
    QString TimeOutMil;
};

struct TImpOption {                         // IMPORT
    QString ImpFile;                        // "FileName"
    QString UserID;
    int Format = 0;
    int Mode = 0;
    QString JobNo;
    QString RoleName;
    bool PreData = false, SecData = false, PostData = false, Data = false, Schema = false,
         Owner = false, Grants = false, Tablespaces = false, Securitylbl = false,
         CreateDataBase = false, Clean = false, Transaction = false, Trigger = false,
         NoData = false, Authorization = false, Error = false;
    QString ImpPgm;
    QString LogFile;
    QString SchemaList;
    QString TableList;
};

struct TLoadOption {                        // LOADER
    QString SaveDir;
    QString DataFile;
    int Output = 0, FormatTo = 0;
    QString EncodingTo, DelimiterTo, NullTo;
    bool OidTo = false;
    bool HeaderTo = true, ForceQuote = true;
    QString QuoteTo, EscapeTo;
    int Input = 0, FormatFrom = 0;
    QString EncodingFrom, DelimiterFrom, NullFrom;
    bool OidFrom = true, HeaderFrom = true, ForceNotNull = true;
    QString QuoteFrom, EscapeFrom;
};

struct TCompFilter {                        // COMP
    bool Equrl = true;
    bool NotEqurl = true;
    bool Only1 = true;
    bool Only2 = true;
};

// Groups that no window uses: every value keeps the type it was stored with.
// "Pass", "PlanPass" and "Password" are read (old settings) but never written.
struct TExpdpOption {                       // EXPORT_DP
    TRawValue ExpdpDirObj, FileName, UserID, Pass, Grants, Indexes, Rows, Constraints, ExpPgm,
        Background, ExpdpLogDirObj, LogFile;
};
struct TImpdpOption {                       // IMPORT_DP
    TRawValue ImpdpDirObj, FileName, UserID, Pass, Grants, Indexes, Rows, Constraints,
        ImpdpInfoDirObj, IndexFile, Ignore, IgnoreItem, Destroy, ImpPgm, Background,
        ImpdpLogDirObj, LogFile, UserList, TableList;
};
struct TStatsOption {                       // STATSPACK
    TRawValue STATSPACK, REPORT, PURGE, TRUNCATE;
};
struct TTrcOption {                         // TRACE
    TRawValue Path, TKPROF, Explan, PlanUser, PlanPass, PlanTable, Aggregate, Sys, Sort, Print,
        TrcPgm;
};
struct TDBTestOption {                      // DBTEST
    TRawValue Session, SpanTime, UserId, Password, Error;
};

extern TqxPrintOption qxPrintOption;
extern TScriptOption ScriptOption;
extern TExpOption ExpOption;
extern TImpOption ImpOption;
extern TLoadOption LoadOption;
extern TCompFilter CompFilter;
extern QDateTime LastAutoSave;              // PERFORM "LastAutoSave"
extern QStringList LockAlertPath;           // LOCK "AlertPath"
extern int FormatIndent;                    // FORMAT "Indent"
extern int FormatItemReturn;                // FORMAT "ItemReturn"
extern int FormatReservePos;                // FORMAT "ReservePos"
extern int FormatCommaPos;                  // FORMAT "CommaPos"
extern int FormatAndPos;                    // FORMAT "AndPos"
extern int FormatReserveTrans;              // FORMAT "ReserveTrans"
extern int FormatItemTrans;                 // FORMAT "ItemTrans"
extern TExpdpOption ExpdpOption;
extern TImpdpOption ImpdpOption;
extern TStatsOption StatsOption;
extern TTrcOption TrcOption;
extern TDBTestOption DBTestOption;

// The groups of this file, in load order, for the settings table.
std::vector<TOptionGroup> FurtherOptionGroups();

// The formatter options the FORMAT settings hold now.
TqxFormatOptions StoredFormatOptions();
// Formats with the options of the FORMAT settings, telling keywords by the
// built-in keyword list.
QString FormatSQL(const QString &text);
