/*
 * Turns editor text into what goes to the server. One part works on the statement text through the
 * SQL lexer: it takes off a final semicolon, cuts a block into statements and tells whether
 * markers are looked for. The other part converts bind values: ConvertBindValue finds the type
 * name in kTypes, and the entry's kind picks the conversion while its oid goes out with the text.
 * Typed text is read by the user's locale first and written in one fixed notation; text that does
 * not convert ends in refuse, which throws.
 */
#include "sqltools/common/sqlbind.h"

#include "platform/ui/qxexcept.h"
#include "core/sql/qxsub_sqllex.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <limits>

namespace sqlbind {

namespace {

// Blank, tab, CR and LF only.
QString trimSpace(const QString &s)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    int b = 0, e = s.size();
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

[[noreturn]] void refuse(const QString &name, const QString &typeName, const QString &value)
{
    // The three texts go in with a single arg call, so a "%1" inside the user's value is not taken
    // for a placeholder.
    throw qxui::Error(QStringLiteral("バインド変数 %1 の値「%2」は %3 に変換できません。")
                          .arg(name, value, typeName));
}

// Both bounds are allowed: for smallint 32767 passes and 32768 is refused. Text that does not fit
// a 64-bit number fails in toLongLong already. The message shows the value as typed, untrimmed.
qint64 toInteger(const QString &name, const QString &typeName, const QString &value, qint64 lo, qint64 hi)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok, 10);
    if (!ok || n < lo || n > hi)
        refuse(name, typeName, value);
    return n;
}

// The locale's formats go first, so a text that could be read two ways is read the user's way.
// "2024/3/5", if no locale format takes it, misses the two-digit patterns and is read by
// "yyyy/M/d". No match gives an invalid date, which callers must test.
QDate toDate(const QString &text)
{
    const QLocale loc;
    for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const QDate d = loc.toDate(text, f);
        if (d.isValid())
            return d;
    }
    for (const char *fmt : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return QDate();
}

// Same order as toDate: locale formats, then fixed patterns from the most to the least detailed.
// "9:05" is left to the one-digit hour patterns at the end.
QTime toTime(const QString &text)
{
    const QLocale loc;
    for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const QTime t = loc.toTime(text, f);
        if (t.isValid())
            return t;
    }
    for (const char *fmt : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(fmt));
        if (t.isValid())
            return t;
    }
    return QTime();
}

QDateTime toDateTime(const QString &text)
{
    const QLocale loc;
    for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const QDateTime t = loc.toDateTime(text, f);
        if (t.isValid())
            return t;
    }
    // A date alone is midnight; otherwise a date, blanks and a time.
    const QString s = text.simplified();
    // simplified() has shrunk runs of blanks to one, so the first blank parts date and time:
    // "2024-03-05   9:05" gives the ten characters before it to toDate and "9:05" to toTime.
    const int blank = s.indexOf(u' ');
    const QDate d = toDate(blank < 0 ? s : s.left(blank));
    if (!d.isValid())
        return QDateTime();
    if (blank < 0)
        return QDateTime(d, QTime(0, 0));
    const QTime t = toTime(s.mid(blank + 1));
    return t.isValid() ? QDateTime(d, t) : QDateTime();
}

enum class Kind { Int2, Int4, Int8, Float, Serial, String, Time, Timestamp, Date, Boolean };

// The kind picks the conversion and the oid the type sent, so several names can share a kind:
// numeric, real and double precision are all read as Float but go out under different oids. The
// serial names go out under the oid of bigint.
struct TypeEntry {
    const char *name;
    Kind kind;
    unsigned oid;
};

// The bind types and the server type each is sent as.
const TypeEntry kTypes[] = {
    {"smallint", Kind::Int2, 21},
    {"integer", Kind::Int4, 23},
    {"bigint", Kind::Int8, 20},
    {"numeric", Kind::Float, 1700},
    {"real", Kind::Float, 700},
    {"double precision", Kind::Float, 701},
    {"smallserial", Kind::Serial, 20},
    {"serial", Kind::Serial, 20},
    {"bigserial", Kind::Serial, 20},
    {"char", Kind::String, 1042},
    {"varchar", Kind::String, 1043},
    {"character", Kind::String, 1042},
    {"character varying", Kind::String, 1043},
    {"text", Kind::String, 25},
    {"time(6) without time zone", Kind::Time, 1083},
    {"timestamp(6) without time zone", Kind::Timestamp, 1114},
    {"date", Kind::Date, 1082},
    {"boolean", Kind::Boolean, 16},
};

// The name must match exactly, in lower case and without outer blanks; nullptr means the type is
// not known here.
const TypeEntry *findType(const QString &typeName)
{
    for (const TypeEntry &t : kTypes)
        if (typeName == QLatin1String(t.name))
            return &t;
    return nullptr;
}

} // namespace

QString WithoutFinalSemicolon(const QString &sql)
{
    // Holds the position of a semicolon as long as nothing but blanks and comments has followed
    // it. In "select 1; -- x" it ends at 8, and the result is "select 1 -- x"; in "a; b" the word
    // b sets it back to -1 and the text stays whole.
    int last = -1;
    for (const pg::SqlTok &t : pg::sqlTokens(sql)) {
        if (t.kind == pg::SqlToken::Space || t.kind == pg::SqlToken::LineComment
            || t.kind == pg::SqlToken::BlockComment)
            continue;
        last = t.kind == pg::SqlToken::Semicolon ? t.pos : -1;
    }
    if (last < 0)
        return trimSpace(sql);
    return trimSpace(sql.left(last) + sql.mid(last + 1));
}

QStringList SplitStatements(const QString &sql, bool standardConformingStrings)
{
    QStringList out;
    int from = 0;   // past the ";" of the statement before
    for (const pg::SqlStatement &st : pg::splitSqlStatements(sql, standardConformingStrings)) {
        // Empty statements before it (";;") are none of its text.
        while (from < st.pos && (sql.at(from).isSpace() || sql.at(from) == QLatin1Char(';')))
            ++from;
        out << trimSpace(sql.mid(from, st.pos + st.len - from));
        // One more than the end, to step over the ";" itself. For "a;;b" this gives 2, and the
        // loop above then skips the second ";". A comment stops that loop and so stays with the
        // statement it precedes.
        from = st.pos + st.len + 1;
    }
    return out;
}

bool UsesParameters(const QString &sql)
{
    return sql.left(6).toUpper() != QLatin1String("CREATE");
}

bool IsBindTypeName(const QString &typeName)
{
    QString t = typeName;
    // One pair of brackets is taken off, so "integer[]" is known through "integer", while
    // "integer[][]" is not.
    if (t.endsWith(QLatin1String("[]")))
        t.chop(2);
    return findType(t) != nullptr;
}

BindValue ConvertBindValue(const QString &name, const QString &typeName, const QString &value)
{
    // An array's value is an array literal: it goes out as written.
    if (typeName.contains(QLatin1String("[]")))
        return {value, 0};
    const TypeEntry *t = findType(typeName);
    // A type outside the table, an empty one included, is no error: the text goes out unchanged
    // and the server settles the type.
    if (!t)
        return {value, 0};
    switch (t->kind) {
    case Kind::Int2:
        return {QString::number(toInteger(name, typeName, value, -32768, 32767)), t->oid};
    case Kind::Int4:
        return {QString::number(toInteger(name, typeName, value, std::numeric_limits<qint32>::min(),
                                        std::numeric_limits<qint32>::max())),
                t->oid};
    case Kind::Int8:
        return {QString::number(toInteger(name, typeName, value, std::numeric_limits<qint64>::min(),
                                        std::numeric_limits<qint64>::max())),
                t->oid};
    case Kind::Serial:
        // Serial values are unsigned 32-bit numbers.
        return {QString::number(toInteger(name, typeName, value, 0, 4294967295LL)), t->oid};
    case Kind::Float: {
        const QLocale loc;
        const QString s = value.trimmed();
        bool ok = false;
        loc.toDouble(s, &ok);
        if (!ok)
            refuse(name, typeName, value);
        // The digits as written, in the server's notation: a numeric keeps
        // every digit.
        QString plain = s;
        // Group separators must go before the decimal point is replaced. Where "." groups and ","
        // is the decimal point, "1.234,50" becomes "1234,50" and then "1234.50"; the other way
        // round the new point would be removed too.
        if (!loc.groupSeparator().isEmpty())
            plain.remove(loc.groupSeparator());
        plain.replace(loc.decimalPoint(), QStringLiteral("."));
        bool plainOk = false;
        QString(plain).toDouble(&plainOk);
        if (!plainOk)
            plain = QString::number(loc.toDouble(s), 'g', 17);
        return {plain, t->oid};
    }
    case Kind::String:
        return {value, t->oid};
    case Kind::Time: {
        const QTime v = toTime(value.trimmed());
        if (!v.isValid())
            refuse(name, typeName, value);
        return {v.toString(QStringLiteral("HH:mm:ss.zzz")), t->oid};
    }
    case Kind::Timestamp: {
        const QDateTime v = toDateTime(value.trimmed());
        if (!v.isValid())
            refuse(name, typeName, value);
        return {v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), t->oid};
    }
    case Kind::Date: {
        const QDate v = toDate(value.trimmed());
        if (!v.isValid())
            refuse(name, typeName, value);
        return {v.toString(QStringLiteral("yyyy-MM-dd")), t->oid};
    }
    // Takes the two words in any case, or a whole number, where 0 is false and any other number
    // true: "2" gives true, "yes" is refused.
    case Kind::Boolean: {
        const QString s = value.trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return {QStringLiteral("true"), t->oid};
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return {QStringLiteral("false"), t->oid};
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            refuse(name, typeName, value);
        return {n != 0 ? QStringLiteral("true") : QStringLiteral("false"), t->oid};
    }
    }
    return {value, 0};
}

} // namespace sqlbind
