#pragma once
// Identifier, text and value helpers of the core.
//
// These fix how the program spells identifiers and literals in the SQL it
// generates, how catalog type names and type modifiers become display texts,
// how sessions and windows are captioned, and a few small text, list, value
// and file-name routines. Hundreds of call sites depend on the exact rules, so
// every rule below is part of the interface. All functions are stateless
// (qxNameCase reads the user's option; the rest are given the name case) and
// run on the UI thread.

#include "sqltext/sqlquote.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>


// The nine texts that identify a session or a window. strPassword is carried
// along but never shown.
struct TRecParam {
    QString strServer;
    QString strDB;
    QString strSchema;
    QString strPort;
    QString strUserNm;
    QString strPassword;
    QString strObjNm;
    QString strParamNm;   // function argument list, without brackets
    QString strTblNm;     // table of a trigger, constraint or rule
};

// Type-class tables: type names as the catalog spells them.
extern const QStringList PgCharTypes;
extern const QStringList PgSizedTypes;
extern const QStringList PgNumericTypes;
extern const QStringList PgNumberTypes;
extern const QStringList PgPseudoTypes;
extern const QStringList PgTimeTypes;
extern const QStringList PgIntervalTypes;
extern const QStringList PgBitTypes;

// The client's installation folder (ClientInstallPath + "/bin/pg_dump" is the
// dump program); empty until GetClientPath finds it.
extern QString ClientInstallPath;

// --- quoting -----------------------------------------------------------------

// The name case the generated SQL quotes names in, as the user's option
// "UserUpperName" asks: on (the default), every name is enclosed in double
// quotes (NameCase::Quoted); off, only names that need it (NameCase::Lower).
// Names are quoted by sqltext::quoteIdent / sqltext::quoteCatalogIdent with
// the case passed in.
sqltext::NameCase qxNameCase();
// A table name kept in the settings, "schema.table" or "table" (split at the
// first "." outside double quotes; a part written in double quotes stands
// for the name inside them), as quoted identifiers only, in `nameCase`:
// whatever the text holds, it can only name a table.
QString QuoteQualifiedName(const QString &text, sqltext::NameCase nameCase);
// The names such a text stands for, the one reading of it for every
// window: split at the first "." outside double quotes; a part that is one
// whole double-quoted identifier stands for the name inside it, byte for
// byte; any other part for itself without the blanks around it. Returns
// whether the text has a schema part (without one `schema` is empty).
bool SplitQualifiedName(const QString &text, QString &schema, QString &table);
// S in single quotes, inner single quotes doubled. A text holding a
// backslash becomes an escape string (E'...') with the backslashes doubled,
// so that it means the same whatever standard_conforming_strings is.
QString QuoteLiteral(const QString &s);
// The text of the double-quoted identifier S begins with (doubled quotes
// undone, anything after the closing quote dropped); any other S unchanged.
QString UnquoteIdent(const QString &s);
// S without its enclosing double quotes when it both begins and ends with one.
QString StripDoubleQuotes(const QString &s);
// Quotes every name of a list (comma text, or split at `delimiter`) as
// sqltext::quoteIdent does in `nameCase` and joins them again; blanks inside
// names survive.
QString QuoteIdentList(const QString &text, bool commaList, const QString &delimiter, sqltext::NameCase nameCase);
// Splits one access-control item "grantee=privileges/grantor". The split is
// made at the last "/" outside double quotes, so an item granted by someone
// other than `grantor` splits as well; `grantor` is not needed for that and
// is accepted for the callers' sake. An empty grantee is "public".
void SplitAclItem(const QString &aclItem, const QString &grantor, QString &grantee, QString &privileges);

// --- data type texts -----------------------------------------------------------

// The type as a column definition writes it: the type modifier written in,
// a user type's name quoted in `nameCase`.
QString GetDataTypeText(const QString &typeName, int typMod, sqltext::NameCase nameCase);
QString GetIntervalTypeText(const QString &typeName, int typMod);
QString GetTypeModText(const QString &typeName, int typMod);
// The length text from the length columns of a catalog query; a null QVariant
// is a NULL column.
QString GetColumnLengthText(const QString &typeName, const QVariant &lengthField,
                            const QVariant &precisionField, const QVariant &scaleField,
                            const QVariant & = QVariant(), const QString & = QString());

// --- captions -----------------------------------------------------------------

TRecParam MakeRecParam(const QString &server, const QString &db, const QString &schema,
                       const QString &port, const QString &userNm, const QString &password,
                       const QString &objNm, const QString &paramNm, const QString &tblNm);
// Kinds 0 to 6 (see the source); with `cut` a caption longer than 12
// characters becomes its first 10 followed by "…". Other kinds: empty.
QString GetRecParamCaption(const TRecParam &param, int kind, bool cut);

// --- small text and list routines ----------------------------------------------

// S without blanks, TABs, CRs and LFs at both ends.
QString TrimSpace(const QString &s);
// Characters `from` to `to`, 1-based, both included.
QString CopyRange(const QString &s, int from, int to);
// 1-based byte position of subStr in s at or after `offset`, never inside a
// double-byte character of the ANSI code page; 0 when absent.
int AnsiPosEx(const QByteArray &subStr, const QByteArray &s, int offset);
int StringsIndexOf(const QStringList &list, const QString &text);
bool IsInStrArray(const QString &s, const QStringList &values);
// Display columns: 1 per character in U+0020..U+007E or U+FF61..U+FF9F, 2 for
// every other character.
int GetDisplayWidth(const QString &s);
// The UTF-16LE bytes of S as upper-case hex; maxBytes >= 0 first cuts or pads
// (with zero bytes) the byte array to exactly that many bytes.
QString StrToHexBytes(const QString &s, int maxBytes);
// Whether the character at 1-based `index` is a double-byte character of the
// ANSI code page.
bool CutByByte(const QString &s, int index);
// FileName without / * ? \ : < > " | (and never "." or ".." as a whole, so a
// name made from an object name stays inside its folder).
QString RemoveFileNameChars(const QString &fileName);
// The name itself when no such file exists, else stem01.ext .. stem99.ext,
// else stem100.ext.
QString GetUniqueFileName(const QString &fileName);
// Commits a pending edit of the focused control: a cell editor's text goes
// to its item view (string grid included), other controls run their
// focus-out handling. The focus does not move.
void ExitActiveControl();
// Whether Esc was pressed (long loops poll it): inside a busy scope since
// the scope began, outside one an Esc waiting in the input queue. Other
// input pending meanwhile is swallowed, so no command starts inside a loop.
bool IsEscapePressed();

double VarToFloatDef(const QVariant &v, double def);
int VarToIntDef(const QVariant &v, int def);
QDateTime VarToDateTimeDef(const QVariant &v, const QDateTime &def);

// Fills ClientInstallPath once: from the machine-wide settings, else the
// installation folder of the pg_dump found on the PATH.
void GetClientPath();
