#include "datatools/datagen/datagen.h"
#include "ddl/datatools.h"

#include "platform/base/qxerror.h"
#include "platform/base/qxwords.h"
#include "platform/pg/pgbatch.h"
#include "platform/pg/pgconnection.h"
#include "sqltext/sqllex.h"
#include "platform/pg/pgquery.h"
#include "core/options/qxsub_globals.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

const QStringList SetTypeNames = {
    QStringLiteral("未指定"),         QString::fromUtf8(qxwords::SerialNumber),           QStringLiteral("連番(日付)"),
    QStringLiteral("連番(時間)"),     QStringLiteral("連番(日時)"),     QStringLiteral("乱数値(数値)"),
    QStringLiteral("乱数値(文字)"),   QStringLiteral("乱数値(日付)"),   QStringLiteral("乱数値(時間)"),
    QStringLiteral("乱数値(日時)"),   QStringLiteral("選択値"),         QStringLiteral("固定値"),
    QStringLiteral("テンプレート"),   QStringLiteral("リンクテーブル値"), QStringLiteral("親テーブル値"),
};

const QStringList StrTypeNames = {
    QStringLiteral("英字のみ"), QStringLiteral("数字のみ"),         QStringLiteral("英数字"),
    QStringLiteral("全角文字"), QStringLiteral("URL"),              QStringLiteral("メールアドレス"),
    QStringLiteral("電話番号"), QStringLiteral("郵便番号"),
};

const QStringList DataGenTypes = {
    "smallint", "integer", "bigint", "real", "double precision", "numeric", "decimal",
    "character", "char", "character varying", "varchar", "national character", "nchar",
    "national character varying", "nvarchar", "text", "date", "time without time zone",
    "timestamp without time zone",
};
const QStringList CharTypeNames = {
    "character", "char", "character varying", "varchar", "text",
    "national character", "nchar", "national character varying", "nvarchar",
};
const QStringList NumberTypeNames = {
    "bigint", "bigserial", "double precision", "integer", "numeric", "real", "smallint", "serial",
    "bigint[]", "bigserial[]", "double precision[]", "integer[]", "numeric[]", "real[]", "smallint[]", "serial[]",
};
const QStringList DecimalTypeNames = {"numeric", "numeric[]"};
const QStringList SizedTypeNames = {
    "character", "char", "character varying", "varchar", "bit", "bit varying", "numeric",
    "character[]", "char[]", "character varying[]", "varchar[]", "bit[]", "bit varying[]", "numeric[]",
    "interval", "interval[]", "interval SECOND", "interval SECOND[]", "interval DAY TO SECOND",
    "interval DAY TO SECOND[]", "interval HOUR TO SECOND", "interval HOUR TO SECOND[]",
    "interval MINUTE TO SECOND", "interval MINUTE TO SECOND[]", "national character",
    "national character[]", "national character varying", "national character varying[]",
};
const QString LetterChars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString AlphaNumChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QStringList FullWidthChars = [] {
    QStringList l;
    const QString s = QStringLiteral("０１２３４５６７８９"
                                     "あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
                                     "アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
                                     "\u3000");
    for (QChar c : s)
        l << QString(c);
    return l;
}();
const QStringList DomainSuffixes = {".com", ".co.jp", ".ne.jp", ".ac.jp", ".jp", ".net"};

void TColParams::ClearRule()
{
    SetType = stNone;
    NullPar = 0;
    NumFrom = NumTo = Marume = 0;
    StrType = 0;
    StrFull = FlgPrefix = false;
    StrDigit.clear();
    StrPrefix.clear();
    DateFrom = DateTo = QDateTime();
    Variable.clear();
    TemplateName1.clear();
    Template1.clear();
    TemplateName2.clear();
    Template2.clear();
    TemplateSep.clear();
    LinkOwner.clear();
    LinkTable.clear();
    LinkColumn.clear();
    LinkQueryTabPos = LinkQueryColPos = 0;
}

bool IsNumberType(const QString &type) { return NumberTypeNames.contains(type); }
bool IsDecimalType(const QString &type) { return DecimalTypeNames.contains(type); }
bool IsDateTimeType(const QString &type)
{
    return type == QLatin1String("date") || type.startsWith(QLatin1String("time"));
}
bool IsCharType(const QString &type) { return CharTypeNames.contains(type); }
bool IsTextType(const QString &type) { return type.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0; }

namespace {

// The digits of a whole number; returns their count (at most 20).
int intChars(char *buf, qint64 v)
{
    return int(std::to_chars(buf, buf + 24, v).ptr - buf);
}

// Whether v lies exactly halfway between two numbers of `decimals`
// decimals. With v = m * 2^e and m odd, v * 10^d = m * 5^d * 2^(e + d),
// whose fraction is one half exactly when e + d = -1.
bool halfwayAt(double v, int decimals)
{
    int exp = 0;
    const double f = std::frexp(std::fabs(v), &exp);
    quint64 m = quint64(std::ldexp(f, 53));
    if (m == 0)
        return false;
    int e = exp - 53;
    while (!(m & 1)) {
        m >>= 1;
        ++e;
    }
    return e + decimals == -1;
}

// Drops the zeros after the last significant decimal, and the point when
// nothing follows it.
int trimDecimals(const char *buf, int n)
{
    if (!std::memchr(buf, '.', size_t(n)))
        return n;
    while (buf[n - 1] == '0')
        --n;
    if (buf[n - 1] == '.')
        --n;
    return n;
}

// The general decimal text of v into buf (64 bytes); returns its length.
int generalFloatChars(char *buf, double v)
{
    if (v == 0) {
        buf[0] = '0';
        return 1;
    }
    const double a = std::fabs(v);
    // A whole number below 10^15 is its digits (the common case of a
    // generated key or count, so it skips the formatting below).
    if (a < 1e15 && v == std::trunc(v))
        return intChars(buf, qint64(v));
    if (a >= 0.00001 && a < 1e15) {
        // 15 significant digits in fixed notation, trailing zeros dropped
        const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
        const int decimals = std::max(0, 15 - intDigits);
        int n;
        if (halfwayAt(v, decimals)) {
            // both neighbours are as near: rounded away from zero, as Qt's
            // formatting does and as the values have always been
            const QByteArray s = QString::number(v, 'f', decimals).toLatin1();
            n = int(s.size());
            std::memcpy(buf, s.constData(), size_t(n));
        } else {
            // exact, as Qt's formatting is, but without a text object
            n = int(std::to_chars(buf, buf + 64, v, std::chars_format::fixed, decimals).ptr - buf);
        }
        n = trimDecimals(buf, n);
        if (n == 2 && buf[0] == '-' && buf[1] == '0') {
            buf[0] = '0';
            n = 1;
        }
        return n;
    }
    QString s = QString::number(v, 'E', 14);   // d.ddddE+xx
    const int e = s.indexOf(QLatin1Char('E'));
    QString mant = s.left(e), exp = s.mid(e + 1);
    if (mant.contains(QLatin1Char('.'))) {
        while (mant.endsWith(QLatin1Char('0')))
            mant.chop(1);
        if (mant.endsWith(QLatin1Char('.')))
            mant.chop(1);
    }
    const bool neg = exp.startsWith(QLatin1Char('-'));
    exp.remove(0, (exp.startsWith(QLatin1Char('+')) || neg) ? 1 : 0);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    const QByteArray t = (mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QStringLiteral("+")) + exp).toLatin1();
    std::memcpy(buf, t.constData(), size_t(t.size()));
    return int(t.size());
}

} // namespace

QString GeneralFloatText(double v)
{
    char buf[64];
    return QString::fromLatin1(buf, generalFloatChars(buf, v));
}

TDataGenRandom::TDataGenRandom()
{
    std::random_device rd;
    m_engine.seed((quint64(rd()) << 32) ^ rd());
}

namespace {

bool isKey(const TColParams &c, const TDataGenContext &ctx)
{
    return ctx.Keys.Primary.contains(c.ColumnName) || ctx.Keys.Unique.contains(c.ColumnName);
}

// The sequence kind and the random kind of a date or time type; stNone for
// other types.
TSetType seqKindOf(const QString &type)
{
    if (type == QLatin1String("date"))
        return stSeqDate;
    if (type.startsWith(QLatin1String("timestamp")))
        return stSeqDtTm;
    if (type.startsWith(QLatin1String("time")))
        return stSeqTime;
    return stSeqNum;
}

TSetType randKindOf(const QString &type)
{
    if (type == QLatin1String("date"))
        return stRandDate;
    if (type.startsWith(QLatin1String("timestamp")))
        return stRandDtTm;
    if (type.startsWith(QLatin1String("time")))
        return stRandTime;
    return IsNumberType(type) ? stRandNum : stRandStr;
}

} // namespace

void SetDefaultRules(TColParamsList &cols, const TDataGenContext &ctx, const QDateTime &now)
{
    const bool parent = ctx.Mode == TDataGenMode::Parent;
    for (TColParams &c : cols) {
        c.ClearRule();
        if (c.ServerValue || !DataGenTypes.contains(c.DataType))
            continue;
        const int fk = ctx.Keys.Foreign1.indexOf(c.ColumnName);
        if (parent && fk >= 0 && fk < ctx.Keys.Foreign2.size()) {
            c.SetType = stMaster;
            c.LinkColumn = ctx.Keys.Foreign2.at(fk);
        } else if (parent && ctx.ParentColumns.contains(c.ColumnName)) {
            c.SetType = stMaster;
            c.LinkColumn = c.ColumnName;
        } else if (!TrimSpace(c.Default).isEmpty()) {
            c.SetType = stVar;
            c.Variable = c.Default.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        } else if (isKey(c, ctx)) {
            c.SetType = seqKindOf(c.DataType);
            if (c.SetType == stSeqNum) {
                c.NumFrom = 1;
                c.Marume = 1;
                c.StrFull = !IsNumberType(c.DataType);
            } else {
                c.DateFrom = now;
            }
        } else if (c.NotNull) {
            c.SetType = randKindOf(c.DataType);
        } else if (IsCharType(c.DataType)) {
            c.SetType = stRandStr;
        }
    }
}

QStringList OfferedRules(const TColParams &c, const TDataGenContext &ctx)
{
    const QString none = SetTypeNames.at(stNone);
    if (c.ServerValue || !DataGenTypes.contains(c.DataType))
        return {none};
    QStringList l;
    // an update leaves every column it is given no rule for as it is: a
    // NOT NULL column too (an insert would leave it to the server, which
    // refuses it without a default)
    if (!c.NotNull || ctx.Mode == TDataGenMode::Update)
        l << none;
    l << SetTypeNames.at(seqKindOf(c.DataType)) << SetTypeNames.at(stVar);
    if (!isKey(c, ctx)) {
        l << SetTypeNames.at(randKindOf(c.DataType)) << SetTypeNames.at(stIn) << SetTypeNames.at(stTemplate);
    }
    l << SetTypeNames.at(stLink);
    if (ctx.Mode == TDataGenMode::Parent)
        l << SetTypeNames.at(stMaster);
    return l;
}

bool ColumnInStatement(const TColParams &c, const TDataGenContext &ctx)
{
    if (c.SetType == stNone || c.ServerValue)
        return false;
    return !(ctx.Mode == TDataGenMode::Update && ctx.Keys.Primary.contains(c.ColumnName));
}

bool ColumnBindsParam(const TColParams &c, const TDataGenContext &ctx)
{
    return ColumnInStatement(c, ctx) && c.SetType != stVar;
}

QString FixedValueText(const TColParams &c)
{
    QString s = TrimSpace(c.Variable.join(QLatin1Char(' ')));
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s;
}

TFixedValueCheck CheckFixedValue(pg::Connection *connection, const TColParams &c)
{
    const QString value = FixedValueText(c);
    const QVector<pg::SqlStatement> statements = pg::splitSqlStatements(value);
    if (statements.size() != 1 || statements.first().terminated)
        return TFixedValueCheck::NotOneExpression;
    const QString code = pg::sqlCodeMask(value);
    // A ";" inside parentheses ends no statement, but no expression holds one.
    if (code.contains(QLatin1Char(';')))
        return TFixedValueCheck::NotOneExpression;
    int depth = 0;
    for (const QChar ch : code) {
        depth += ch == QLatin1Char('(') ? 1 : ch == QLatin1Char(')') ? -1 : 0;
        if (depth < 0)
            return TFixedValueCheck::NotOneExpression;
    }
    if (depth != 0)
        return TFixedValueCheck::NotOneExpression;
    const QString sql = ddl::genFixedValueCheckSQL(value, c.TypeText);
    connection->startTransaction();
    bool ok = true;
    try {
        pg::runBatch(connection, {sql}, {pg::BatchItem{}}, nullptr);
    } catch (const pg::ConnectionLost &) {
        throw;
    } catch (const pg::Error &e) {
        if (connection->lost())
            throw;
        if (e.isCancel()) {
            connection->rollback();
            throw;
        }
        ok = false;
    }
    connection->rollback();
    return ok ? TFixedValueCheck::Valid : TFixedValueCheck::Invalid;
}

namespace {

// The columns of a row statement with their fixed values; the others take
// the parameters in order.
QVector<ddl::GenColumnValue> statementValues(const TColParamsList &cols, const TDataGenContext &ctx)
{
    QVector<ddl::GenColumnValue> values;
    for (const TColParams &c : cols) {
        if (!ColumnInStatement(c, ctx))
            continue;
        values << ddl::GenColumnValue{c.ColumnName, c.SetType == stVar ? std::optional<QString>(FixedValueText(c))
                                                                       : std::nullopt};
    }
    return values;
}

} // namespace

QString MakeInsertSQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target)
{
    return ddl::genInsertSQL(target, statementValues(cols, ctx));
}

QString MakeCopySQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target)
{
    QStringList names;
    for (const TColParams &c : cols) {
        if (!ColumnInStatement(c, ctx))
            continue;
        if (c.SetType == stVar) {
            // the column's default written as its fixed value: left out, the
            // server computes the same expression
            if (FixedValueText(c) != TrimSpace(QString(c.Default).replace(QLatin1Char('\n'), QLatin1Char(' '))))
                return QString();
            continue;
        }
        names << c.ColumnName;
    }
    if (names.isEmpty())
        return QString();
    return ddl::genCopySQL(target, names);
}

QString MakeUpdateSQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target)
{
    return ddl::genUpdateSQL(target, statementValues(cols, ctx), ctx.Keys.Primary);
}

void LoadTemplates(TColParamsList &cols, const QString &folder)
{
    auto load = [&](const QString &name, QStringList &lines) {
        if (name.isEmpty())
            return;
        const QString path = folder + RemoveFileNameChars(name) + QStringLiteral(".txt");
        // Only a regular file of a bounded size is read, opened without
        // blocking: a folder, a pipe or a device in its place is refused at
        // once with its path, before the run writes anything.
        QString text;
        try {
            text = qxtext::readTextFile(path, GetFileEncoding()).text;
        } catch (const qxtext::FileError &e) {
            throw qxui::Error(QStringLiteral("テンプレートファイルを読み込めません。\n") + e.message());
        }
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    };
    for (TColParams &c : cols) {
        if (c.SetType != stTemplate)
            continue;
        load(c.TemplateName1, c.Template1);
        load(c.TemplateName2, c.Template2);
    }
}

// --- link tables and the parent row -----------------------------------------

struct TDataGenSources::Link {
    QString table;
    QStringList columns;
    pg::Query query;
    bool opened = false;
    bool exhausted = false;
};

TDataGenSources::TDataGenSources(pg::Connection *connection) : m_conn(connection) {}
TDataGenSources::~TDataGenSources() { CloseLinkQueries(); }

void TDataGenSources::OpenLinkQueries(TColParamsList &cols)
{
    CloseLinkQueries();
    for (TColParams &c : cols) {
        if (c.SetType != stLink)
            continue;
        const QString table =
            ddl::genLinkTableName(c.LinkOwner, c.LinkTable);
        int tab = -1;
        for (size_t i = 0; i < m_links.size(); ++i)
            if (m_links[i]->table == table)
                tab = int(i);
        if (tab < 0) {
            auto l = std::make_unique<Link>();
            l->table = table;
            l->query.setConnection(m_conn);
            l->query.setParamCreation(false);
            m_links.push_back(std::move(l));
            tab = int(m_links.size()) - 1;
        }
        Link &l = *m_links[size_t(tab)];
        c.LinkQueryTabPos = tab;
        c.LinkQueryColPos = l.columns.size();
        l.columns << c.LinkColumn;
    }
    for (auto &l : m_links)
        l->query.setSQL(ddl::genLinkSelectSQL(l->table, l->columns));
}

void TDataGenSources::StepLinkQueries(TDataGenRandom &rnd)
{
    for (auto &lp : m_links) {
        Link &l = *lp;
        if (l.exhausted)
            continue;
        if (l.opened) {
            while (!l.query.eof()) {
                const qint64 r = rnd.Below(20);
                if (r == 0)
                    break;
                l.query.next();
                if (r != 1)
                    break;
            }
        }
        if (!l.opened || l.query.eof()) {
            if (l.opened) {
                l.query.first();   // the rows are held: back to the first one
            } else {
                l.query.open();
                l.opened = true;
            }
            if (l.query.eof())
                l.exhausted = true;
        }
    }
}

void TDataGenSources::CloseLinkQueries()
{
    for (auto &l : m_links)
        l->query.close();
    m_links.clear();
}

std::optional<QString> TDataGenSources::LinkValue(const TColParams &c) const
{
    if (c.LinkQueryTabPos < 0 || size_t(c.LinkQueryTabPos) >= m_links.size())
        return std::nullopt;
    const Link &l = *m_links[size_t(c.LinkQueryTabPos)];
    if (l.exhausted || !l.opened || l.query.eof())
        return std::nullopt;
    const pg::Field f = l.query.fields(c.LinkQueryColPos);
    if (f.isNull())
        return std::nullopt;
    return f.asString();
}

std::optional<QString> TDataGenSources::MasterValue(const TColParams &c, const QStringList &parentColumns) const
{
    if (!m_master || m_master->eof())
        return std::nullopt;
    const int pos = parentColumns.indexOf(c.LinkColumn);
    if (pos < 0 || pos >= m_master->fieldCount())
        return std::nullopt;
    const pg::Field f = m_master->fields(pos);
    if (f.isNull())
        return std::nullopt;
    return f.asString();
}

// --- row values --------------------------------------------------------------

namespace {

qint64 pow10(int n)
{
    qint64 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Digits of a non-negative number, `width` at least, zero-padded.
void putNumber(char *&p, qint64 v, int width)
{
    static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    char tmp[24];
    char *const end = tmp + sizeof tmp;
    char *q = end;
    quint64 u = quint64(v);
    while (u >= 100) {
        q -= 2;
        std::memcpy(q, pairs + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) {
        q -= 2;
        std::memcpy(q, pairs + 2 * u, 2);
    } else {
        *--q = char('0' + u);
    }
    for (int i = int(end - q); i < width; ++i)
        *p++ = '0';
    std::memcpy(p, q, size_t(end - q));
    p += end - q;
}

// The general decimal text of n / 10^scale where that is exactly the
// decimal itself, without going through a double: n of at most 15 digits
// (so the double nearest it prints back the same 15 significant digits)
// and no smaller than 0.00001 (written in fixed notation). Returns the
// length, or 0 where the general text has to be worked out.
int scaledDecimalChars(char *buf, quint64 n, int scale)
{
    constexpr quint64 limit = 1000000000000000ull;   // 10^15
    if (n >= limit || scale > 15 || (n != 0 && scale > 5 && n < quint64(pow10(scale - 5))))
        return 0;
    const quint64 unit = quint64(pow10(scale));
    char *p = buf;
    putNumber(p, qint64(n / unit), 1);
    quint64 frac = n % unit;
    if (frac != 0) {
        int digits = scale;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        *p++ = '.';
        putNumber(p, qint64(frac), digits);
    }
    return int(p - buf);
}

// How a date or time column writes its values.
enum TDateForm { dfDate = 1, dfTime = 2, dfDateTime = dfDate | dfTime };

TDateForm dateFormOf(const QString &type)
{
    if (type == QLatin1String("date"))
        return dfDate;
    if (type.startsWith(QLatin1String("time")) && !type.startsWith(QLatin1String("timestamp")))
        return dfTime;
    return dfDateTime;
}

// Two digits of 0..99.
inline void putTwo(char *&p, int v)
{
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
}

// Written by hand: a run writes one for every date column of every row.
// `parts` are year, month, day, hour, minute and second; returns the length
// (at most 19 for a year of four digits, 40 at most at all).
int dateTimeChars(char *buf, const int parts[6], int form)
{
    char *p = buf;
    if (form & dfDate) {
        putNumber(p, std::max(0, parts[0]), 4);
        *p++ = '-';
        putTwo(p, parts[1]);
        *p++ = '-';
        putTwo(p, parts[2]);
    }
    if (form & dfTime) {
        if (form & dfDate)
            *p++ = ' ';
        putTwo(p, parts[3]);
        *p++ = ':';
        putTwo(p, parts[4]);
        *p++ = ':';
        putTwo(p, parts[5]);
    }
    return int(p - buf);
}

// The days of a month of the calendar QDate uses (0 for a month it has not).
int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!QDate::isValid(year, month, 1))
        return 0;
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

// A bound as year, month, day, hour, minute, second; no bound counts as
// 1899-12-30 00:00:00.
void boundParts(const QDateTime &b, int parts[6])
{
    const QDateTime v = b.isValid() ? b : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const int p[6] = {v.date().year(), v.date().month(), v.date().day(),
                      v.time().hour(), v.time().minute(), v.time().second()};
    std::copy(p, p + 6, parts);
}

// A random date-time between the bounds, its date or time parts alone when
// the form leaves the others out (they keep the lower bound's), as year,
// month, day, hour, minute and second. Drawn part by part from the year
// down; a part at its bound narrows the next one.
void randomDateTime(int form, const int from[6], const int to[6], TDataGenRandom &rnd, int r[6])
{
    std::copy(from, from + 6, r);
    const int first = (form & dfDate) ? 0 : 3, last = (form & dfTime) ? 5 : 2;
    bool atFrom = true, atTo = true;
    for (int i = first; i <= last; ++i) {
        int lo, hi;
        if (i == 0) {
            lo = from[0];
            hi = to[0];
        } else {
            const int smallest = (i == 1 || i == 2) ? 1 : 0;
            int largest = 59;
            if (i == 1)
                largest = 12;
            else if (i == 2)
                largest = daysInMonth(r[0], r[1]);
            else if (i == 3)
                largest = 23;
            lo = atFrom ? from[i] : smallest;
            hi = atTo ? to[i] : largest;
            hi = std::min(hi, largest);
        }
        r[i] = int(rnd.Between(lo, hi));
        atFrom = atFrom && r[i] == from[i];
        atTo = atTo && r[i] == to[i];
    }
    if (!QDate::isValid(r[0], r[1], r[2]) || !QTime::isValid(r[3], r[4], r[5])) {
        static const int none[6] = {1899, 12, 30, 0, 0, 0};
        std::copy(none, none + 6, r);
    }
}

// The largest value of an integer type (0: none that binds the range).
long double typeMaximum(const QString &type)
{
    if (type == QLatin1String("smallint"))
        return 32767.0L;
    if (type == QLatin1String("integer"))
        return 2147483647.0L;
    if (type == QLatin1String("bigint"))
        return 9223372036854775807.0L;
    return 0;
}

// The range of a random number without bounds or a declared precision.
long double openRange(const QString &type)
{
    if (type == QLatin1String("smallint"))
        return 32767.0L;
    if (type == QLatin1String("bigint"))
        return 9.2e18L;
    return 2147483647.0L;
}


// How many values a random number draws from: from at most 18 digits, kept
// within 64 bits.
qint64 randomRange(const TColParams &c)
{
    constexpr long double maxRange = 9.2e18L;
    long double n;
    if (c.NumTo != 0 && c.Scale > 0)
        n = (long double)pow10(std::min(c.Scale, 18)) * std::trunc((long double)c.NumTo - c.NumFrom);
    else if (c.NumTo != 0)
        n = std::trunc((long double)c.NumTo - c.NumFrom);
    else if (c.Length > 0)
        n = (long double)pow10(std::min(c.Length, 18));
    else
        n = openRange(c.DataType);
    // an open range stays inside what the column's type holds
    if (c.NumTo == 0 && c.Marume == 0) {
        if (IsDecimalType(c.DataType) && c.Length > 0 && c.Scale > 0 && c.Length - c.Scale < 18) {
            // numeric(p,s): below 10^(p-s), counted in steps of 10^-s
            const long double top = (long double)pow10(c.Length - c.Scale) - c.NumFrom;
            n = std::min(n, std::floor(top * (long double)pow10(std::min(c.Scale, 18))));
        } else if (const long double top = typeMaximum(c.DataType); top > 0 && c.NumFrom <= top) {
            n = std::min(n, top - std::trunc((long double)c.NumFrom) + 1);
        }
    }
    return qint64(std::min(std::max(n, 0.0L), maxRange));
}

// The characters of the random texts, as UTF-8.
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
const char kAlphaNum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Every full-width character is three bytes long in UTF-8: the k-th one
// is bytes 3k to 3k+2 of this text.
const std::string &fullWidthUtf8()
{
    static const std::string l = [] {
        std::string v;
        for (const QString &s : FullWidthChars)
            v += s.toStdString();
        return v;
    }();
    return l;
}
const char *const kDomains[] = {".com", ".co.jp", ".ne.jp", ".ac.jp", ".jp", ".net"};
const char *const kAreaCodes[] = {"03-", "04-", "06-"};

QString pick(const QStringList &l, TDataGenRandom &rnd)
{
    return l.isEmpty() ? QString() : l.at(int(rnd.Below(l.size())));
}

} // namespace

// Where a row is written: straight into the bytes of the caller's array,
// which gets its final size when the row is done. The array is grown only
// when a row does not fit in what it holds already, not at every value.
struct TDataGenRowWriter::Out {
    explicit Out(QByteArray &buf) : len(buf.size()), m_buf(buf) { grow(0); }
    ~Out() { m_buf.resize(len); }
    Out(const Out &) = delete;
    Out &operator=(const Out &) = delete;

    // Room for n more bytes at data + len (the pointer is good until the
    // next call that takes room).
    char *room(qsizetype n)
    {
        if (m_cap - len < n)
            grow(n);
        return data + len;
    }
    void put(char ch) { *room(1) = ch, ++len; }
    void put(const char *s, qsizetype n)
    {
        std::memcpy(room(n), s, size_t(n));
        len += n;
    }
    void put(const char *s) { put(s, qsizetype(std::strlen(s))); }
    void put(const QByteArray &s) { put(s.constData(), s.size()); }
    // v in decimal, at least `width` digits, zero-padded.
    void putPadded(qint64 v, int width)
    {
        char *p = room(std::max(24, width));
        putNumber(p, v, width);
        len = p - data;
    }
    void putZeros(qsizetype n)
    {
        if (n <= 0)
            return;
        std::memset(room(n), '0', size_t(n));
        len += n;
    }
    void putGeneralFloat(double v)
    {
        char *p = room(64);
        len += generalFloatChars(p, v);
    }
    void putDateTime(const int parts[6], int form)
    {
        char *p = room(40);
        len += dateTimeChars(p, parts, form);
    }

    // Escapes the bytes from `start` on for COPY's text form.
    void escapeFrom(qsizetype start)
    {
        const auto special = [](char ch) { return ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r'; };
        if (std::none_of(data + start, data + len, special))
            return;
        const QByteArray raw(data + start, len - start);
        len = start;
        for (const char ch : raw) {
            switch (ch) {
            case '\\': put("\\\\", 2); break;
            case '\t': put("\\t", 2); break;
            case '\n': put("\\n", 2); break;
            case '\r': put("\\r", 2); break;
            default: put(ch); break;
            }
        }
    }

    qsizetype len;
    char *data = nullptr;

private:
    // Takes all the array holds already; beyond that at least doubles it.
    void grow(qsizetype n)
    {
        qsizetype want = std::max(len + std::max<qsizetype>(n, 256), m_buf.capacity());
        if (want > m_buf.capacity())
            want = std::max(want, 2 * m_buf.capacity());
        m_buf.resize(want);
        data = m_buf.data();
        m_cap = want;
    }
    QByteArray &m_buf;
    qsizetype m_cap = 0;
};

// A column's rule, with what every row would otherwise work out again.
struct TDataGenRowWriter::Column {
    TColParams p;
    // the NULL ratio gives NULL to these, an empty text to the others
    bool nullable = false;
    int dateForm = dfDateTime;
    // sequences: the prefix, and its length where it counts to the width
    QByteArray prefix;
    qsizetype prefixChars = 0;
    // random numbers
    qint64 range = 0;
    int unitDigits = 0;     // decimals of the rounding unit
    qint64 unit = 0;        // the rounding unit in those decimals
    bool decimal = false;
    // the lower bound in steps of the scale (a whole number of 0 or more
    // and below 10^15 in those steps), else -1
    qint64 scaledFrom = -1;
    // random texts
    bool text = false;
    bool digitOk = false;
    int maxDigit = 0;
    // random dates
    int from[6] = {};
    int to[6] = {};
    // choices, escaped for COPY's text form already
    QVector<QByteArray> choices;
    // whether a value can hold a character COPY's text form escapes (the
    // generated numbers, dates and random texts never do)
    bool escape = true;
};

namespace {

bool needsEscape(const QByteArray &s)
{
    return std::any_of(s.begin(), s.end(), [](char ch) { return ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r'; });
}

} // namespace

TDataGenRowWriter::TDataGenRowWriter(const TColParamsList &cols, const TDataGenContext &ctx) : m_ctx(ctx)
{
    for (const TColParams &p : cols) {
        if (!ColumnBindsParam(p, ctx))
            continue;
        Column c;
        c.p = p;
        c.nullable = IsNumberType(p.DataType) || IsDateTimeType(p.DataType);
        c.dateForm = dateFormOf(p.DataType);
        c.decimal = IsDecimalType(p.DataType);
        c.text = IsTextType(p.DataType);
        switch (p.SetType) {
        case stSeqNum:
            c.prefix = p.StrPrefix.toUtf8();
            c.prefixChars = IsCharType(p.DataType) ? p.StrPrefix.size() : 0;
            c.escape = p.FlgPrefix && needsEscape(c.prefix);
            break;
        case stRandNum:
            c.escape = false;
            c.range = randomRange(p);
            if (p.Scale > 0 && p.Scale <= 15 && p.NumFrom >= 0 && p.NumFrom == std::trunc(p.NumFrom)
                && p.NumFrom < 1e15 / double(pow10(p.Scale)) && c.range < pow10(15))
                c.scaledFrom = qint64(p.NumFrom) * pow10(p.Scale);
            if (p.Marume != 0) {
                int d = p.Scale;
                const QString unit = GeneralFloatText(p.Marume);
                const int dot = unit.indexOf(QLatin1Char('.'));
                if (dot >= 0 && !unit.contains(QLatin1Char('E')))
                    d = std::max(d, int(unit.size()) - dot - 1);
                d = std::min(d, 18);
                qint64 m = d > 0 ? qint64(std::trunc((long double)p.Marume * pow10(d))) : qint64(std::trunc(p.Marume));
                c.unitDigits = d;
                c.unit = m == 0 ? 1 : m;
            }
            break;
        case stRandStr:
            c.maxDigit = p.StrDigit.trimmed().toInt(&c.digitOk);
            c.escape = false;
            break;
        case stSeqDate:
        case stSeqTime:
        case stSeqDtTm:
            c.escape = false;
            break;
        case stRandDate:
        case stRandTime:
        case stRandDtTm:
            boundParts(p.DateFrom, c.from);
            boundParts(p.DateTo, c.to);
            c.escape = false;
            break;
        case stIn:
            for (const QString &v : p.Variable) {
                QByteArray choice;
                {
                    Out out(choice);
                    out.put(v.toUtf8());
                    out.escapeFrom(0);
                }
                c.choices << choice;
            }
            c.escape = false;
            break;
        case stLink:
        case stMaster:
            m_selfContained = false;
            break;
        default:
            break;
        }
        m_cols.push_back(std::move(c));
    }
}

TDataGenRowWriter::~TDataGenRowWriter() = default;

// A bound as a wall-clock value: sequences count days and seconds without a
// daylight-saving gap or repeat.
static QDateTime wallClock(const QDateTime &v)
{
    return QDateTime(v.date(), v.time(), Qt::UTC);
}

// Appends one value, unescaped; false (nothing appended) for NULL.
bool TDataGenRowWriter::appendValue(Out &out, const Column &col, int row, TDataGenRandom &rnd,
                                    const TDataGenSources *sources) const
{
    const TColParams &c = col.p;
    switch (c.SetType) {
    case stSeqNum: {
        char buf[64];
        const int n = generalFloatChars(buf, c.NumFrom + double(row) * c.Marume);
        if (c.FlgPrefix)
            out.put(col.prefix);
        if (c.StrFull)
            out.putZeros(c.Length - n - (c.FlgPrefix ? col.prefixChars : 0));
        out.put(buf, n);
        return true;
    }
    case stSeqDate:
    case stSeqTime:
    case stSeqDtTm: {
        const QDateTime from = wallClock(c.DateFrom);
        const QDateTime v = c.SetType == stSeqDate ? from.addDays(row) : from.addSecs(row);
        if (v.isValid()) {
            int parts[6];
            v.date().getDate(&parts[0], &parts[1], &parts[2]);
            const QTime t = v.time();
            parts[3] = t.hour();
            parts[4] = t.minute();
            parts[5] = t.second();
            out.putDateTime(parts, col.dateForm);
        }
        return true;
    }
    case stRandNum: {
        const qint64 r = rnd.Below(col.range);
        if (c.Marume != 0) {
            long double v = (long double)((r / col.unit) * col.unit);
            if (col.unitDigits > 0)
                v /= pow10(col.unitDigits);
            out.putGeneralFloat(double(v + c.NumFrom));
        } else if (c.Scale > 0) {
            // a lower bound of 0 or more adds no rounding of its own: the
            // value is the exact decimal, written as such where it can be
            char *p = out.room(64);
            const int n = col.scaledFrom >= 0 ? scaledDecimalChars(p, quint64(r) + quint64(col.scaledFrom), c.Scale) : 0;
            if (n > 0)
                out.len += n;
            else
                out.putGeneralFloat(double((long double)r / pow10(std::min(c.Scale, 18)) + c.NumFrom));
        } else if (col.decimal) {
            const int k = int(rnd.Below(5));
            out.putGeneralFloat(double((long double)r / pow10(k) + c.NumFrom));
        } else {
            const long double v = (long double)r + c.NumFrom;
            // whole numbers beyond 15 digits (bigint) are written exactly: the
            // general text would turn them into an exponent the type refuses
            if (std::fabs(v) >= 1e15L && std::fabs(v) < 9.2e18L && c.NumFrom == std::trunc(c.NumFrom)) {
                char *p = out.room(24);
                out.len += intChars(p, r + qint64(c.NumFrom));
            } else {
                out.putGeneralFloat(double(v));
            }
        }
        return true;
    }
    case stRandStr: {
        // The groups of digits are drawn from the last one to the first, as
        // the values of a seed have always been.
        if (c.StrType == 6) {
            const int k = int(rnd.Below(5));
            if (k <= 2) {
                const qint64 last = rnd.Between(1, 9999), mid = rnd.Between(1, 9999);
                out.put(kAreaCodes[k], 3);
                out.putPadded(mid, 4);
                out.put('-');
                out.putPadded(last, 4);
                return true;
            }
            const qint64 last = rnd.Between(1, 9999);
            const qint64 mid = k == 3 ? rnd.Between(1, 999) : rnd.Between(1, 99);
            const qint64 first = k == 3 ? rnd.Between(1, 99) : rnd.Between(1, 999);
            out.put('0');
            out.putPadded(first, k == 3 ? 2 : 3);
            out.put('-');
            out.putPadded(mid, k == 3 ? 3 : 2);
            out.put('-');
            out.putPadded(last, 4);
            return true;
        }
        if (c.StrType == 7) {
            const qint64 last = rnd.Between(1, 9999), first = rnd.Between(1, 999);
            out.putPadded(first, 3);
            out.put('-');
            out.putPadded(last, 4);
            return true;
        }
        qint64 len;
        if (c.StrFull)
            len = c.Length;
        else if (col.digitOk && col.maxDigit > 0 && c.StrType >= 0 && c.StrType <= 3)
            len = rnd.Between(1, col.maxDigit);
        else if (col.text)
            len = rnd.Between(1, col.digitOk && col.maxDigit > 0 ? col.maxDigit : 1);
        else
            len = c.Length > 0 ? rnd.Between(1, c.Length) : 1;
        if (c.StrType == 3 && !c.CharUsed)
            len = std::max<qint64>(1, m_ctx.IsSJIS ? len / 2 : len / 3);
        else if (c.StrType == 3)
            len = std::max<qint64>(1, len);
        if (c.StrType == 4)
            len = std::max<qint64>(len - 10, 3);
        else if (c.StrType == 5)
            len = std::max<qint64>(len - 10, 4);
        len = std::min<qint64>(len, 1 << 20);

        const qsizetype start = out.len;
        if (c.StrType == 3) {
            const std::string &chars = fullWidthUtf8();
            char *p = out.room(3 * len);
            rnd.Digits(quint32(chars.size() / 3), len,
                       [p, &chars](qint64 i, quint32 v) { std::memcpy(p + 3 * i, chars.data() + 3 * v, 3); });
            qint64 keep = len;
            if (c.CharUsed) {
                if (!col.text && len > 2 * qint64(c.Length))
                    keep = 2 * qint64(c.Length);
            } else if (len > 1024) {
                keep = 1024;
            }
            out.len = start + 3 * keep;
            return true;
        }
        // "www.", the letters (and for a mail the at sign and the repeated
        // letter), and the longest domain
        char *p = out.room(4 + len + 2 + 6);
        if (c.StrType == 4) {
            std::memcpy(p, "www.", 4);
            p += 4;
        }
        // the address kinds are written in lower case
        const bool lower = c.StrType == 4 || c.StrType == 5;
        // the digits are the first ten characters of the letters and digits
        const char *const alphabet = c.StrType == 1 || c.StrType == 2 ? kAlphaNum : lower ? kLower : kLetters;
        rnd.Digits(c.StrType == 1 ? 10 : c.StrType == 2 ? 36 : 26, len, [p, alphabet](qint64 i, quint32 v) { p[i] = alphabet[v]; });
        qint64 end = len;
        if (c.StrType == 5) {
            // the k-th letter stands on both sides of the at sign
            const qint64 k = rnd.Between(2, len);
            std::memmove(p + k + 2, p + k, size_t(len - k));
            p[k] = '@';
            p[k + 1] = p[k - 1];
            end += 2;
        }
        out.len = (p + end) - out.data;
        if (lower)
            out.put(kDomains[rnd.Below(6)]);
        if (out.len - start > 1024)
            out.len = start + 1024;
        return true;
    }
    case stRandDate:
    case stRandTime:
    case stRandDtTm: {
        const int form = c.SetType == stRandDate ? dfDate : c.SetType == stRandTime ? dfTime : dfDateTime;
        int parts[6];
        randomDateTime(form, col.from, col.to, rnd, parts);
        out.putDateTime(parts, col.dateForm);
        return true;
    }
    case stIn:
        if (col.choices.isEmpty())
            return false;
        out.put(col.choices.at(int(rnd.Below(col.choices.size()))));
        return true;
    case stTemplate: {
        QString s = pick(c.Template1, rnd);
        if (!c.Template2.isEmpty()) {
            const QString part2 = pick(c.Template2, rnd);
            s += (s.isEmpty() ? QString() : c.TemplateSep) + part2;
        }
        if (!IsTextType(c.DataType) && s.size() > c.Length)
            s.truncate(std::max(0, c.Length));
        out.put(s.toUtf8());
        return true;
    }
    case stLink:
    case stMaster: {
        const auto v = !sources                 ? std::nullopt
                       : c.SetType == stLink ? sources->LinkValue(c)
                                             : sources->MasterValue(c, m_ctx.ParentColumns);
        if (!v)
            return false;
        out.put(v->toUtf8());
        return true;
    }
    case stNone:
    case stVar:
        break;
    }
    return false;
}

void TDataGenRowWriter::AppendCopyRow(QByteArray &buf, int row, TDataGenRandom &rnd, TDataGenSources *sources) const
{
    if (sources)
        sources->StepLinkQueries(rnd);
    Out out(buf);
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column &c = m_cols[i];
        if (i)
            out.put('\t');
        // the NULL ratio: an empty text for a character column, NULL for
        // the others; a NOT NULL column never gets NULL from it (a ratio of
        // 0 draws nothing: no draw could fall below it)
        if (c.p.NullPar > 0 && rnd.Below(100) < c.p.NullPar) {
            if (!c.nullable)
                continue;
            if (!c.p.NotNull) {
                out.put("\\N", 2);
                continue;
            }
        }
        const qsizetype start = out.len;
        if (!appendValue(out, c, row, rnd, sources))
            out.put("\\N", 2);
        else if (c.escape)
            out.escapeFrom(start);
    }
    out.put('\n');
}

TRowValues TDataGenRowWriter::Values(int row, TDataGenRandom &rnd, TDataGenSources *sources) const
{
    QByteArray line;
    AppendCopyRow(line, row, rnd, sources);
    if (m_cols.empty())
        return {};
    return CopyLineValues(line.constData(), line.constData() + line.size() - 1);
}

TRowValues SetRowValues(const TColParamsList &cols, int row, const TDataGenContext &ctx, TDataGenRandom &rnd,
                        TDataGenSources *sources)
{
    return TDataGenRowWriter(cols, ctx).Values(row, rnd, sources);
}

TRowValues CopyLineValues(const char *begin, const char *end)
{
    TRowValues values;
    const char *p = begin;
    for (;;) {
        const char *q = std::find(p, end, '\t');
        if (q - p == 2 && p[0] == '\\' && p[1] == 'N') {
            values << std::nullopt;
        } else {
            QByteArray v;
            v.reserve(q - p);
            for (const char *s = p; s < q; ++s) {
                if (*s != '\\' || s + 1 == q) {
                    v += *s;
                    continue;
                }
                switch (*++s) {
                case 't': v += '\t'; break;
                case 'n': v += '\n'; break;
                case 'r': v += '\r'; break;
                default: v += *s; break;
                }
            }
            values << TParamValue(std::move(v));
        }
        if (q == end)
            break;
        p = q + 1;
    }
    return values;
}
