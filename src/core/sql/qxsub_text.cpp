/*
 * Builds the texts the program needs for SQL names, data types, captions and file names, with
 * small helpers for strings, values and focus. Qualified names are split at the first dot outside
 * quotes and then quoted part by part, while lists go through a splitter that must not see blanks
 * inside names. Type texts choose their form by looking the type name up in constant lists. The
 * client folder, once found, is kept in a global.
 */
#include "core/sql/qxsub_text.h"

#include "core/sql/qxshownname.h"

#include <QSet>

#include "platform/ui/qxbusy.h"
#include "platform/store/qxstore.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "platform/text/qxtextfile.h"
#include "sqltext/sqlquote.h"
#include "sqltext/texthelp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QStandardPaths>
#include <QWidget>

// IsInStrArray compares the whole text, case included, so the array form of a type is found only
// if it has an entry of its own.
const QStringList PgCharTypes = {
    QStringLiteral("character"), QStringLiteral("char"), QStringLiteral("character varying"),
    QStringLiteral("varchar"), QStringLiteral("character[]"), QStringLiteral("char[]"),
    QStringLiteral("character varying[]"), QStringLiteral("varchar[]"),
    QStringLiteral("national character"), QStringLiteral("national character[]"),
    QStringLiteral("national character varying"), QStringLiteral("national character varying[]")};

// Holds all entries of PgCharTypes and PgNumericTypes as well, so code that treats those apart, as
// GetColumnLengthText does, must test them before this list.
const QStringList PgSizedTypes = {
    QStringLiteral("character"), QStringLiteral("char"), QStringLiteral("character varying"),
    QStringLiteral("varchar"), QStringLiteral("bit"), QStringLiteral("bit varying"),
    QStringLiteral("numeric"), QStringLiteral("character[]"), QStringLiteral("char[]"),
    QStringLiteral("character varying[]"), QStringLiteral("varchar[]"), QStringLiteral("bit[]"),
    QStringLiteral("bit varying[]"), QStringLiteral("numeric[]"), QStringLiteral("interval"),
    QStringLiteral("interval[]"), QStringLiteral("interval SECOND"),
    QStringLiteral("interval SECOND[]"), QStringLiteral("interval DAY TO SECOND"),
    QStringLiteral("interval DAY TO SECOND[]"), QStringLiteral("interval HOUR TO SECOND"),
    QStringLiteral("interval HOUR TO SECOND[]"), QStringLiteral("interval MINUTE TO SECOND"),
    QStringLiteral("interval MINUTE TO SECOND[]"), QStringLiteral("national character"),
    QStringLiteral("national character[]"), QStringLiteral("national character varying"),
    QStringLiteral("national character varying[]")};

const QStringList PgNumericTypes = {QStringLiteral("numeric"), QStringLiteral("numeric[]")};

const QStringList PgNumberTypes = {
    QStringLiteral("bigint"), QStringLiteral("bigserial"), QStringLiteral("double precision"),
    QStringLiteral("integer"), QStringLiteral("numeric"), QStringLiteral("real"),
    QStringLiteral("smallint"), QStringLiteral("serial"), QStringLiteral("bigint[]"),
    QStringLiteral("bigserial[]"), QStringLiteral("double precision[]"),
    QStringLiteral("integer[]"), QStringLiteral("numeric[]"), QStringLiteral("real[]"),
    QStringLiteral("smallint[]"), QStringLiteral("serial[]")};

const QStringList PgPseudoTypes = {
    QStringLiteral("any"), QStringLiteral("anyarray"), QStringLiteral("anyelement"),
    QStringLiteral("anyenum"), QStringLiteral("anynonarray"), QStringLiteral("cstring"),
    QStringLiteral("cstring[]"), QStringLiteral("internal"), QStringLiteral("language_handler"),
    QStringLiteral("opaque"), QStringLiteral("record"), QStringLiteral("record[]"),
    QStringLiteral("trigger"), QStringLiteral("void")};

const QStringList PgTimeTypes = {
    QStringLiteral("time with time zone"), QStringLiteral("time with time zone[]"),
    QStringLiteral("time without time zone"), QStringLiteral("time without time zone[]"),
    QStringLiteral("timestamp with time zone"), QStringLiteral("timestamp with time zone[]"),
    QStringLiteral("timestamp without time zone"), QStringLiteral("timestamp without time zone[]")};

const QStringList PgIntervalTypes = {QStringLiteral("interval"), QStringLiteral("interval[]")};

const QStringList PgBitTypes = {QStringLiteral("bit"), QStringLiteral("bit[]"),
                                QStringLiteral("bit varying"), QStringLiteral("bit varying[]")};

QString ClientInstallPath;

namespace {

// Stands in for a blank inside names while a list is split, so that blanks
// neither split the list nor get lost (and force quoting of that name).
constexpr QChar BlankMark = sqltext::kBlankMark;

// A lead byte of a double-byte character of the ANSI code page (CP932).
bool isAnsiLeadByte(uchar b)
{
    // Bytes 0xA1 to 0xDF, between the two ranges, are single-byte half-width katakana in CP932:
    // 0xB1 is a whole character and must not make a caller skip the byte after it.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Splits a delimited text the way the program's string lists read a comma
// text: leading control characters and blanks skipped, an item that starts
// with a double quote runs to its closing quote (doubled quotes undone), a
// trailing delimiter gives one more empty item.
QStringList splitDelimited(const QString &text, QChar delimiter)
{
    QStringList items;
    const int n = text.size();
    int p = 0;
    auto skipBlank = [&] {
        while (p < n && text.at(p).unicode() >= 1 && text.at(p).unicode() <= 0x20)
            ++p;
    };
    skipBlank();
    while (p < n) {
        QString item;
        // Inside quotes the delimiter and blanks are plain text, so "a,""b" is read as the one
        // item a,"b. A quote that is never closed takes the rest of the text.
        if (text.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && text.at(p + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const int start = p;
            // An unquoted item also ends at a blank, so "a b" gives two items without any
            // delimiter. Names that may hold blanks need them masked first, as QuoteIdentList
            // does.
            while (p < n && text.at(p).unicode() > 0x20 && text.at(p) != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        skipBlank();
        if (p < n && text.at(p) == delimiter) {
            // Only a delimiter that is the very last character adds the empty item: "a," gives "a"
            // and "", while "a, " gives just "a", because the blank after the comma is skipped to
            // the end.
            if (p + 1 == n)
                items << QString();
            do {
                ++p;
            } while (p < n && text.at(p).unicode() >= 1 && text.at(p).unicode() <= 0x20);
        }
    }
    return items;
}

} // namespace

// --- quoting -------------------------------------------------------------------

sqltext::NameCase qxNameCase()
{
    return qxOption.UseLowerName ? sqltext::NameCase::Quoted : sqltext::NameCase::Lower;
}

// Returns true when a schema was split off; otherwise the schema is emptied and the whole text is
// the table. Later dots stay with the table: a.b.c gives a and b.c, and "a.b".c gives a.b and c.
// The text must not be the same object as schema, which is written before the text is last read.
bool SplitQualifiedName(const QString &text, QString &schema, QString &table)
{
    // The first "." outside double quotes separates the schema.
    int dot = -1;
    bool quoted = false;
    for (int i = 0; i < text.size() && dot < 0; ++i) {
        if (text.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (text.at(i) == QLatin1Char('.') && !quoted)
            dot = i;
    }
    auto part = [](const QString &p) {
        // A part written in double quotes stands for the name inside them,
        // byte for byte (the setting writes a name with blanks at an end so);
        // one typed without them loses the blanks around it. A text that
        // only begins and ends with a quote (`"a"b"`) is no quoted name: it
        // stands for itself, so no part can end a name early.
        const QString t = p.trimmed();
        return sqltext::isQuotedIdentifier(t) ? UnquoteIdent(t) : t;
    };
    if (dot < 0) {
        schema.clear();
        table = part(text);
        return false;
    }
    schema = part(text.left(dot));
    table = part(text.mid(dot + 1));
    return true;
}

QString QuoteQualifiedName(const QString &text, sqltext::NameCase nameCase)
{
    QString schema, table;
    if (!SplitQualifiedName(text, schema, table))
        return sqltext::quoteCatalogIdent(table, nameCase);
    return sqltext::quoteCatalogIdent(schema, nameCase) + QLatin1Char('.') + sqltext::quoteCatalogIdent(table, nameCase);
}

QString QuoteLiteral(const QString &s)
{
    return sqltext::quoteLiteral(s);
}

QString UnquoteIdent(const QString &s)
{
    return sqltext::unquoteIdent(s);
}

// Cuts only the outer pair and leaves doubled quotes inside as they are: "a""b" becomes a""b. A
// lone quote both starts and ends the text and gives an empty one.
QString StripDoubleQuotes(const QString &s)
{
    if (s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        return s.size() < 2 ? QString() : s.mid(1, s.size() - 2);
    return s;
}

// A comma list is split and each item quoted. With another delimiter, the text is split at its
// first character and joined again with the whole of it. A text without that delimiter comes back
// unquoted, so with "." the type integer passes unchanged, while both parts of s.t go through
// quoteIdent.
QString QuoteIdentList(const QString &text, bool commaList, const QString &delimiter, sqltext::NameCase nameCase)
{
    QString t = text;
    t.replace(QLatin1Char(' '), BlankMark);
    QString result;
    auto joinQuoted = [&](const QStringList &items, const QString &sep) {
        for (const QString &item : items) {
            if (!result.isEmpty())
                result += sep;
            result += sqltext::quoteIdent(item, nameCase);
        }
    };
    if (commaList) {
        joinQuoted(splitDelimited(t, QLatin1Char(',')), QStringLiteral(","));
    } else if (delimiter.isEmpty() || !t.contains(delimiter)) {
        result = t;
    } else {
        joinQuoted(splitDelimited(t, delimiter.at(0)), delimiter);
    }
    result.replace(BlankMark, QLatin1Char(' '));
    return result;
}

// Reads the server's form grantee=privileges/grantor: alice=arw/bob gives alice and arw. An empty
// grantee, as in =r/bob, is how the server writes PUBLIC and is returned as "public". The stars
// that mark a grant option stay among the privileges.
void SplitAclItem(const QString &aclItem, const QString &grantor, QString &grantee, QString &privileges)
{
    Q_UNUSED(grantor);
    // The grantor follows the last "/" that is not inside a quoted name.
    int slash = -1;
    bool quoted = false;
    for (int i = 0; i < aclItem.size(); ++i) {
        const QChar c = aclItem.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('/') && !quoted)
            slash = i;
    }
    const QString rest = slash < 0 ? aclItem : aclItem.left(slash);
    // The privilege letters never hold "=", so the last one ends the grantee.
    const int eq = rest.lastIndexOf(QLatin1Char('='));
    if (eq < 0) {
        grantee = QStringLiteral("public");
        privileges = rest;
        return;
    }
    grantee = UnquoteIdent(rest.left(eq));
    if (grantee.isEmpty())
        grantee = QStringLiteral("public");
    privileges = rest.mid(eq + 1);
}

// --- data type texts -------------------------------------------------------------

QString GetDataTypeText(const QString &typeName, int typMod, sqltext::NameCase nameCase)
{
    // The modifier is put on the base name and the array suffix added only on return, so an array
    // of numeric reads numeric(10,2)[].
    const QString base = sqltext::typeBaseName(typeName);
    QString r;
    if (typMod == -1) {
        QString plain = base;
        plain.remove(QLatin1Char('"'));
        r = QuoteIdentList(plain, false, QStringLiteral("."), nameCase);
    } else if (IsInStrArray(typeName, PgTimeTypes)) {
        // The precision belongs after the first word: timestamp with time zone and 3 give
        // timestamp(3) with time zone.
        const int blank = base.indexOf(QLatin1Char(' '));
        r = base.left(blank) + QLatin1Char('(') + QString::number(typMod) + QLatin1Char(')')
            + base.mid(blank);
    } else if (!typeName.contains(QLatin1String("interval"))) {
        // Each family stores its modifier differently: numeric packs precision and scale into one
        // number, the character types add 4 to the length, so 24 means varchar(20), and the bit
        // types store the length itself. A type matching neither numeric nor bit is treated like
        // the character types.
        if (typeName.contains(QLatin1String("numeric")))
            r = base + QLatin1Char('(') + QString::number(sqltext::numericPrecision(typMod)) + QLatin1Char(',')
                + QString::number(sqltext::numericScale(typMod)) + QLatin1Char(')');
        else if (!typeName.contains(QLatin1String("bit")))
            r = base + QLatin1Char('(') + QString::number(typMod - 4) + QLatin1Char(')');
        else
            r = base + QLatin1Char('(') + QString::number(typMod) + QLatin1Char(')');
    } else {
        r = base;
        QString qualifier;
        bool withPrecision = false;
        if (sqltext::intervalQualifier(typMod, &qualifier, &withPrecision)) {
            r += qualifier;
            // The low 16 bits of an interval modifier hold the precision of the seconds; the bits
            // above them tell the fields and must be masked off.
            if (withPrecision)
                r += QStringLiteral(" (") + QString::number(typMod & 0xFFFF) + QLatin1Char(')');
        }
    }
    return r + sqltext::typeArraySuffix(typeName);
}

QString GetIntervalTypeText(const QString &typeName, int typMod)
{
    return sqltext::intervalTypeText(typeName, typMod);
}

QString GetTypeModText(const QString &typeName, int typMod)
{
    return sqltext::typeModText(typeName, typMod);
}

// Picks the field that holds the size: the length for character types, precision and scale for
// numeric, the precision alone for bit and interval types. Numeric with 10 and 2 gives "10,2", and
// with a null scale "10". An unlisted type, or a null length or precision, gives an empty text.
QString GetColumnLengthText(const QString &typeName, const QVariant &lengthField,
                            const QVariant &precisionField, const QVariant &scaleField,
                            const QVariant &, const QString &)
{
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    if (IsInStrArray(typeName, PgCharTypes))
        return text(lengthField);
    if (IsInStrArray(typeName, PgNumericTypes)) {
        if (precisionField.isNull())
            return QString();
        if (scaleField.isNull())
            return text(precisionField);
        return text(precisionField) + QLatin1Char(',') + text(scaleField);
    }
    if (IsInStrArray(typeName, PgSizedTypes))
        return text(precisionField);
    return QString();
}

// --- captions ----------------------------------------------------------------------

TRecParam MakeRecParam(const QString &server, const QString &db, const QString &schema,
                       const QString &port, const QString &userNm, const QString &password,
                       const QString &objNm, const QString &paramNm, const QString &tblNm)
{
    TRecParam p;
    p.strServer = server;
    p.strDB = db;
    p.strSchema = schema;
    p.strPort = port;
    p.strUserNm = userNm;
    p.strPassword = password;
    p.strObjNm = objNm;
    p.strParamNm = paramNm;
    p.strTblNm = tblNm;
    return p;
}

// The kind chooses the names before " @ "; after it stands the place as db/server:port, which kind
// 1 follows with the schema. Kind 3 thus gives schema.object @ db/server:port. An unlisted kind
// returns an empty text.
QString GetRecParamCaption(const TRecParam &p, int kind, bool cut)
{
    const QString at = QStringLiteral(" @ ");
    // Each name in its caption form: twins that differ only in blanks, and
    // names that hold the caption's marks (a dot, " @ ", "/"), read apart.
    // A window is found by the object it shows, never by its caption.
    const QString where = CaptionName(p.strDB) + QLatin1Char('/') + p.strServer + QLatin1Char(':') + p.strPort;
    const QString user = CaptionName(p.strUserNm), schema = CaptionName(p.strSchema),
                  object = CaptionName(p.strObjNm), table = CaptionName(p.strTblNm);
    QString r;
    switch (kind) {
    case 0: r = user + at + where; break;
    case 1: r = user + at + where + QLatin1Char(':') + schema; break;
    case 2: r = schema + at + where; break;
    case 3: r = schema + QLatin1Char('.') + object + at + where; break;
    case 4:
        r = schema + QLatin1Char('.') + object;
        if (!p.strParamNm.isEmpty())
            r += QLatin1Char('(') + p.strParamNm + QLatin1Char(')');
        r += at + where;
        break;
    case 5:
        r = schema + QLatin1Char('.') + table + QLatin1Char('.') + object + at + where;
        break;
    case 6: r = object + at + where; break;
    default: return QString();
    }
    // A caption of 12 characters stays whole; one of 13 becomes its first 10 and an ellipsis, 11
    // in all.
    if (cut && r.size() > 12)
        r = r.left(10) + QChar(0x2026);
    return r;
}

// --- small text and list routines ------------------------------------------------

QString TrimSpace(const QString &s)
{
    // Just these four characters are trimmed, whereas QString::trimmed takes all Unicode white
    // space: a full-width blank at either end is kept here.
    auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
               || c == QLatin1Char('\n');
    };
    int b = 0, e = s.size();
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Positions count from 1 and both ends are included: 2 to 4 of abcdef gives bcd. An end beyond the
// text is cut by mid, and an end before the start gives an empty text.
QString CopyRange(const QString &s, int from, int to)
{
    const int count = to - from + 1;
    if (count <= 0)
        return QString();
    return s.mid(qMax(from, 1) - 1, count);
}

// Offset and result are byte positions counted from 1; 0 means not found, which is also the answer
// for an empty search text.
int AnsiPosEx(const QByteArray &subStr, const QByteArray &s, int offset)
{
    if (subStr.isEmpty() || offset > s.size())
        return 0;
    offset = qMax(offset, 1);
    // Walk character by character so a match never starts on the second byte
    // of a double-byte character.
    int i = 0;
    // The walk starts at the first byte even for a later offset, since only from there is it known
    // which bytes are second halves. In the pair 0x83 0x5C, a search for a backslash (0x5C) steps
    // over both bytes and finds nothing.
    while (i < s.size()) {
        if (i + 1 >= offset && i + subStr.size() <= s.size()
            && memcmp(s.constData() + i, subStr.constData(), size_t(subStr.size())) == 0)
            return i + 1;
        i += isAnsiLeadByte(uchar(s.at(i))) ? 2 : 1;
    }
    return 0;
}

int StringsIndexOf(const QStringList &list, const QString &text)
{
    return list.indexOf(text);
}

bool IsInStrArray(const QString &s, const QStringList &values)
{
    return values.contains(s);
}

int GetDisplayWidth(const QString &s)
{
    return sqltext::displayWidth(s);
}

// Writes two bytes per UTF-16 unit, low byte first, so "A" gives 4100. A maxBytes of zero or more
// fixes the length: 4 pads "A" to 41000000 and 2 cuts "AB" to 4100. A negative one sets no limit.
QString StrToHexBytes(const QString &s, int maxBytes)
{
    QByteArray bytes(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    // QString's storage is in host order; the text form is little-endian.
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    if (maxBytes >= 0) {
        if (bytes.size() > maxBytes)
            bytes.truncate(maxBytes);
        else
            bytes.append(QByteArray(maxBytes - bytes.size(), '\0'));
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The index counts characters from 1. True means the character there takes two bytes in the ANSI
// code page, so a cut by bytes could split it; a position outside the text gives false.
bool CutByByte(const QString &s, int index)
{
    if (index < 1 || index > s.size())
        return false;
    const QByteArray b = qxtext::encode(s.mid(index - 1, 1), qxtext::Encoding::Ansi);
    return !b.isEmpty() && isAnsiLeadByte(uchar(b.at(0)));
}

QString RemoveFileNameChars(const QString &fileName)
{
    return sqltext::removeFileNameChars(fileName);
}

QString GetUniqueFileName(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    // The extension starts at the last point after the last folder separator.
    const int sep = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A point in a folder name starts no extension: in dir.d/file it lies before the separator, so
    // the number goes to the end, as dir.d/file01.
    if (dot <= sep)
        dot = fileName.size();
    const QString stem = fileName.left(dot);
    const QString ext = fileName.mid(dot);
    for (int i = 1; i <= 99; ++i) {
        const QString candidate = stem + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return stem + QStringLiteral("100") + ext;
}

void ExitActiveControl()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    // A cell editor of an item view (the string grid's in-place editor
    // included) hands its text to its view, as leaving the cell would; the
    // focus stays where it is.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(p);
        if (!view)
            continue;
        // The focus may sit in a child of the editor, while commitData expects the widget the view
        // itself placed, so this climbs to the direct child of the viewport or the view.
        QWidget *editor = w;
        while (editor->parentWidget() && editor->parentWidget() != view->viewport() && editor->parentWidget() != view)
            editor = editor->parentWidget();
        // commitData is a protected slot, hence the call by name; the direct connection makes it
        // run before this routine returns.
        QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
        return;
    }
    // Other controls commit what is being edited in their focus-out
    // handling.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

bool IsEscapePressed()
{
    return qxui::escapePressed();
}

// A null value and a text that is not a number both give the default, so a caller that must tell
// them apart has to test the value first.
double VarToFloatDef(const QVariant &v, double def)
{
    if (v.isNull() || !v.isValid())
        return def;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : def;
}

int VarToIntDef(const QVariant &v, int def)
{
    if (v.isNull() || !v.isValid())
        return def;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : def;
}

QDateTime VarToDateTimeDef(const QVariant &v, const QDateTime &def)
{
    if (v.isNull() || !v.isValid())
        return def;
    if (v.canConvert<QDateTime>()) {
        // canConvert looks only at the types: a text passes it even when it holds no date, so the
        // converted value is tested as well.
        const QDateTime d = v.toDateTime();
        if (d.isValid())
            return d;
    }
    return def;
}

// Searches the registry first and the PATH second. A folder once found is kept and later calls
// return at once; after a search without result the next call starts over.
void GetClientPath()
{
    if (!ClientInstallPath.isEmpty())
        return;
    const QString root = QStringLiteral("\\SOFTWARE\\FUJITSU\\SymfowareSV");
    qxstore::Registry machine(qxstore::RootKey::LocalMachine);
    if (machine.OpenKeyReadOnly(root)) {
        // Both subkeys are tried with no early exit, so a value read under CL64 replaces one from
        // CL32. No value name is fixed here: the first one listed is read.
        for (const char *sub : {"\\CL32", "\\CL64"}) {
            if (!machine.OpenKeyReadOnly(root + QLatin1String(sub)))
                continue;
            const QStringList names = machine.GetValueNames();
            if (!names.isEmpty()) {
                try {
                    ClientInstallPath = machine.ReadString(names.first());
                } catch (const qxstore::ERegistryException &) {
                    // a value of another type names no folder
                }
            }
            machine.CloseKey();
        }
        machine.CloseKey();
    }
    if (!ClientInstallPath.isEmpty())
        return;
    // No client named there: the installation folder of the pg_dump on the
    // PATH, i.e. the folder that holds its "bin" folder, so that callers that
    // append "/bin/pg_dump" find it.
    const QString dump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (dump.isEmpty())
        return;
    QDir bin = QFileInfo(dump).absoluteDir();
    // For /usr/bin/pg_dump this gives /usr: cdUp moves bin itself to its parent, so the path is
    // taken from it afterwards. A pg_dump in a folder not called "bin" gives that folder.
    if (bin.dirName() == QLatin1String("bin") && bin.cdUp())
        ClientInstallPath = QDir::toNativeSeparators(bin.absolutePath());
    else
        ClientInstallPath = QDir::toNativeSeparators(QFileInfo(dump).absolutePath());
}
