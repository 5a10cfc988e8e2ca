#include "datatools/datagen/datagen.h"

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

#include <cmath>
#include <limits>

const QStringList SetTypeNames = {
    QStringLiteral("未指定"),         QStringLiteral("連番"),           QStringLiteral("連番(日付)"),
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

QString GeneralFloatText(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    // A whole number below 10^15 is its digits (the common case of a
    // generated key or count, so it skips the formatting below).
    if (a < 1e15 && v == std::trunc(v))
        return QString::number(qint64(v));
    if (a >= 0.00001 && a < 1e15) {
        // 15 significant digits in fixed notation, trailing zeros dropped
        const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
        const int decimals = std::max(0, 15 - intDigits);
        QString s = QString::number(v, 'f', decimals);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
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
    return mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QStringLiteral("+")) + exp;
}

TDataGenRandom::TDataGenRandom()
{
    std::random_device rd;
    m_engine.seed((quint64(rd()) << 32) ^ rd());
}

qint64 TDataGenRandom::Below(qint64 n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
}

qint64 TDataGenRandom::Between(qint64 lo, qint64 hi)
{
    if (hi < lo)
        return lo;
    return std::uniform_int_distribution<qint64>(lo, hi)(m_engine);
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
    if (!c.NotNull)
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
    int depth = 0;
    for (const QChar ch : pg::sqlCodeMask(value)) {
        depth += ch == QLatin1Char('(') ? 1 : ch == QLatin1Char(')') ? -1 : 0;
        if (depth < 0)
            return TFixedValueCheck::NotOneExpression;
    }
    if (depth != 0)
        return TFixedValueCheck::NotOneExpression;
    const QString sql = QStringLiteral("SELECT (") + value + QLatin1Char(')')
                        + (c.TypeText.isEmpty() ? QString() : QStringLiteral("::") + c.TypeText);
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

QString MakeInsertSQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target)
{
    QStringList names, values;
    int n = 0;
    for (const TColParams &c : cols) {
        if (!ColumnInStatement(c, ctx))
            continue;
        names << QuoteCatalogIdent(c.ColumnName, true);
        values << (c.SetType == stVar ? FixedValueText(c) : QStringLiteral("$%1").arg(++n));
    }
    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(target, names.join(QStringLiteral(", ")),
                                                                 values.join(QStringLiteral(", ")));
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
        names << QuoteCatalogIdent(c.ColumnName, true);
    }
    if (names.isEmpty())
        return QString();
    return QStringLiteral("COPY %1(%2) FROM STDIN").arg(target, names.join(QStringLiteral(", ")));
}

QString MakeUpdateSQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target)
{
    QStringList sets;
    int n = 0;
    for (const TColParams &c : cols) {
        if (!ColumnInStatement(c, ctx))
            continue;
        sets << QuoteCatalogIdent(c.ColumnName, true) + QStringLiteral(" = ")
                    + (c.SetType == stVar ? FixedValueText(c) : QStringLiteral("$%1").arg(++n));
    }
    QStringList where;
    for (const QString &k : ctx.Keys.Primary)
        where << QuoteCatalogIdent(k, true) + QStringLiteral(" = $%1").arg(++n);
    return QStringLiteral("UPDATE %1 SET %2\nWHERE %3")
        .arg(target, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

void LoadTemplates(TColParamsList &cols, const QString &folder)
{
    auto load = [&](const QString &name, QStringList &lines) {
        if (name.isEmpty())
            return;
        const QString path = folder + RemoveFileNameChars(name) + QStringLiteral(".txt");
        try {
            QString text = qxtext::readTextFile(path, GetFileEncoding()).text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        } catch (...) {
            // a template that cannot be read leaves the list as it was
        }
    };
    for (TColParams &c : cols) {
        if (c.SetType != stTemplate)
            continue;
        load(c.TemplateName1, c.Template1);
        load(c.TemplateName2, c.Template2);
    }
}

QDateTime RandomDateTime(const QString &kind, const QDateTime &fromDt, const QDateTime &toDt, TDataGenRandom &rnd)
{
    const QDateTime fromV = fromDt.isValid() ? fromDt : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime toV = toDt.isValid() ? toDt : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const int from[6] = {fromV.date().year(), fromV.date().month(), fromV.date().day(),
                         fromV.time().hour(), fromV.time().minute(), fromV.time().second()};
    const int to[6] = {toV.date().year(), toV.date().month(), toV.date().day(),
                       toV.time().hour(), toV.time().minute(), toV.time().second()};
    int r[6];
    std::copy(from, from + 6, r);
    const bool date = kind != QLatin1String("TIME");
    const bool time = kind != QLatin1String("DATE");
    const int first = date ? 0 : 3, last = time ? 5 : 2;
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
                largest = QDate(r[0], r[1], 1).daysInMonth();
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
    const QDate d(r[0], r[1], r[2]);
    const QTime t(r[3], r[4], r[5]);
    // wall-clock values: no time zone, so no daylight-saving gap moves them
    if (!d.isValid() || !t.isValid())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return QDateTime(d, t, Qt::UTC);
}

namespace {
// Digits of a non-negative number, `width` at least, zero-padded.
void putNumber(char *&p, int v, int width)
{
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i)
        *p++ = '0';
    while (n > 0)
        *p++ = tmp[--n];
}
} // namespace

// Written by hand: a run writes one for every date column of every row.
QString DateTimeText(const QDateTime &v, const QString &type)
{
    if (!v.isValid())
        return QString();
    const bool date = type == QLatin1String("date");
    const bool time = !date && type.startsWith(QLatin1String("time")) && !type.startsWith(QLatin1String("timestamp"));
    char buf[40];
    char *p = buf;
    if (!time) {
        const QDate d = v.date();
        putNumber(p, std::max(0, d.year()), 4);
        *p++ = '-';
        putNumber(p, d.month(), 2);
        *p++ = '-';
        putNumber(p, d.day(), 2);
    }
    if (!date) {
        if (!time)
            *p++ = ' ';
        const QTime t = v.time();
        putNumber(p, t.hour(), 2);
        *p++ = ':';
        putNumber(p, t.minute(), 2);
        *p++ = ':';
        putNumber(p, t.second(), 2);
    }
    return QString::fromLatin1(buf, int(p - buf));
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
        const QString table = TrimSpace(c.LinkOwner).isEmpty()
                                  ? QuoteCatalogIdent(c.LinkTable, true)
                                  : QuoteCatalogIdent(c.LinkOwner, true) + QLatin1Char('.') + QuoteCatalogIdent(c.LinkTable, true);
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
        l.columns << QuoteCatalogIdent(c.LinkColumn, true);
    }
    for (auto &l : m_links)
        l->query.setSQL(QStringLiteral("SELECT ") + l->columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                        + l->table);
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

TParamValue text(const QString &s) { return s.toUtf8(); }

QString seqText(const TColParams &c, int row)
{
    const double v = c.NumFrom + double(row) * c.Marume;
    const QString s = GeneralFloatText(v);
    const int p = IsCharType(c.DataType) ? int(c.StrPrefix.size()) : 0;
    auto zeros = [](int n) { return n > 0 ? QString(n, QLatin1Char('0')) : QString(); };
    if (c.StrFull && c.FlgPrefix)
        return c.StrPrefix + zeros(c.Length - int(s.size()) - p) + s;
    if (c.StrFull)
        return zeros(c.Length - int(s.size())) + s;
    if (c.FlgPrefix)
        return c.StrPrefix + s;
    return s;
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

qint64 pow10(int n)
{
    qint64 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

QString randNumText(const TColParams &c, TDataGenRandom &rnd)
{
    // the range, from at most 18 digits; kept within 64 bits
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
    n = std::min(std::max(n, 0.0L), maxRange);
    const qint64 r = rnd.Below(qint64(n));
    if (c.Marume != 0) {
        int d = c.Scale;
        const QString unit = GeneralFloatText(c.Marume);
        const int dot = unit.indexOf(QLatin1Char('.'));
        if (dot >= 0 && !unit.contains(QLatin1Char('E')))
            d = std::max(d, int(unit.size()) - dot - 1);
        d = std::min(d, 18);
        qint64 m = d > 0 ? qint64(std::trunc((long double)c.Marume * pow10(d))) : qint64(std::trunc(c.Marume));
        if (m == 0)
            m = 1;
        long double v = (long double)((r / m) * m);
        if (d > 0)
            v /= pow10(d);
        return GeneralFloatText(double(v + c.NumFrom));
    }
    if (c.Scale > 0)
        return GeneralFloatText(double((long double)r / pow10(std::min(c.Scale, 18)) + c.NumFrom));
    if (IsDecimalType(c.DataType)) {
        const int k = int(rnd.Below(5));
        return GeneralFloatText(double((long double)r / pow10(k) + c.NumFrom));
    }
    const long double v = (long double)r + c.NumFrom;
    // whole numbers beyond 15 digits (bigint) are written exactly: the
    // general text would turn them into an exponent the type refuses
    if (std::fabs(v) >= 1e15L && std::fabs(v) < 9.2e18L && c.NumFrom == std::trunc(c.NumFrom))
        return QString::number(r + qint64(c.NumFrom));
    return GeneralFloatText(double(v));
}

QString digits(TDataGenRandom &rnd, int width, int lo, int hi)
{
    return QStringLiteral("%1").arg(rnd.Between(lo, hi), width, 10, QLatin1Char('0'));
}

QString randStr(const TColParams &c, const TDataGenContext &ctx, TDataGenRandom &rnd)
{
    if (c.StrType == 6) {
        const int k = int(rnd.Below(5));
        if (k <= 2)
            return QStringList{"03-", "04-", "06-"}.at(k) + digits(rnd, 4, 1, 9999) + QLatin1Char('-')
                   + digits(rnd, 4, 1, 9999);
        if (k == 3)
            return QLatin1Char('0') + digits(rnd, 2, 1, 99) + QLatin1Char('-') + digits(rnd, 3, 1, 999)
                   + QLatin1Char('-') + digits(rnd, 4, 1, 9999);
        return QLatin1Char('0') + digits(rnd, 3, 1, 999) + QLatin1Char('-') + digits(rnd, 2, 1, 99)
               + QLatin1Char('-') + digits(rnd, 4, 1, 9999);
    }
    if (c.StrType == 7)
        return digits(rnd, 3, 1, 999) + QLatin1Char('-') + digits(rnd, 4, 1, 9999);

    bool ok = false;
    const int maxDigit = c.StrDigit.trimmed().toInt(&ok);
    const bool text = IsTextType(c.DataType);
    qint64 len;
    if (c.StrFull)
        len = c.Length;
    else if (ok && maxDigit > 0 && c.StrType >= 0 && c.StrType <= 3)
        len = rnd.Between(1, maxDigit);
    else if (text)
        len = rnd.Between(1, ok && maxDigit > 0 ? maxDigit : 1);
    else
        len = c.Length > 0 ? rnd.Between(1, c.Length) : 1;
    if (c.StrType == 3 && !c.CharUsed)
        len = std::max<qint64>(1, ctx.IsSJIS ? len / 2 : len / 3);
    else if (c.StrType == 3)
        len = std::max<qint64>(1, len);
    if (c.StrType == 4)
        len = std::max<qint64>(len - 10, 3);
    else if (c.StrType == 5)
        len = std::max<qint64>(len - 10, 4);
    len = std::min<qint64>(len, 1 << 20);

    QString s;
    s.reserve(int(len));
    for (qint64 i = 0; i < len; ++i) {
        switch (c.StrType) {
        case 1: s += QChar(QLatin1Char('0' + int(rnd.Below(10)))); break;
        case 2: s += AlphaNumChars.at(int(rnd.Below(AlphaNumChars.size()))); break;
        case 3: s += FullWidthChars.at(int(rnd.Below(FullWidthChars.size()))); break;
        default: s += LetterChars.at(int(rnd.Below(LetterChars.size()))); break;
        }
    }
    if (c.StrType == 4) {
        s = QStringLiteral("www.") + s.toLower() + DomainSuffixes.at(int(rnd.Below(DomainSuffixes.size())));
    } else if (c.StrType == 5) {
        const int n = int(s.size());
        const int k = int(rnd.Between(2, n));   // the k-th letter stands on both sides
        s = (s.left(k) + QLatin1Char('@') + s.mid(k - 1)).toLower()
            + DomainSuffixes.at(int(rnd.Below(DomainSuffixes.size())));
    }
    if (c.StrType == 3 && c.CharUsed) {
        if (!text && s.size() > 2 * c.Length)
            s.truncate(2 * c.Length);
    } else if (s.size() > 1024) {
        s.truncate(1024);
    }
    return s;
}

QString pick(const QStringList &l, TDataGenRandom &rnd)
{
    return l.isEmpty() ? QString() : l.at(int(rnd.Below(l.size())));
}

} // namespace

// A bound as a wall-clock value: sequences count days and seconds without a
// daylight-saving gap or repeat.
static QDateTime wallClock(const QDateTime &v)
{
    return QDateTime(v.date(), v.time(), Qt::UTC);
}

TParamValue ColumnValue(const TColParams &c, int row, const TDataGenContext &ctx, TDataGenRandom &rnd,
                        const TDataGenSources *sources)
{
    switch (c.SetType) {
    case stSeqNum:
        return text(seqText(c, row));
    case stSeqDate:
        return text(DateTimeText(wallClock(c.DateFrom).addDays(row), c.DataType));
    case stSeqTime:
    case stSeqDtTm:
        return text(DateTimeText(wallClock(c.DateFrom).addSecs(row), c.DataType));
    case stRandNum:
        return text(randNumText(c, rnd));
    case stRandStr:
        return text(randStr(c, ctx, rnd));
    case stRandDate:
        return text(DateTimeText(RandomDateTime(QStringLiteral("DATE"), c.DateFrom, c.DateTo, rnd), c.DataType));
    case stRandTime:
        return text(DateTimeText(RandomDateTime(QStringLiteral("TIME"), c.DateFrom, c.DateTo, rnd), c.DataType));
    case stRandDtTm:
        return text(DateTimeText(RandomDateTime(QStringLiteral("DATETIME"), c.DateFrom, c.DateTo, rnd), c.DataType));
    case stIn:
        if (c.Variable.isEmpty())
            return std::nullopt;
        return text(pick(c.Variable, rnd));
    case stTemplate: {
        QString s = pick(c.Template1, rnd);
        if (!c.Template2.isEmpty()) {
            const QString part2 = pick(c.Template2, rnd);
            s += (s.isEmpty() ? QString() : c.TemplateSep) + part2;
        }
        if (!IsTextType(c.DataType) && s.size() > c.Length)
            s.truncate(std::max(0, c.Length));
        return text(s);
    }
    case stLink: {
        const auto v = sources ? sources->LinkValue(c) : std::nullopt;
        return v ? text(*v) : std::nullopt;
    }
    case stMaster: {
        const auto v = sources ? sources->MasterValue(c, ctx.ParentColumns) : std::nullopt;
        return v ? text(*v) : std::nullopt;
    }
    case stNone:
    case stVar:
        break;
    }
    return std::nullopt;
}

TRowValues SetRowValues(const TColParamsList &cols, int row, const TDataGenContext &ctx, TDataGenRandom &rnd,
                        TDataGenSources *sources)
{
    if (sources)
        sources->StepLinkQueries(rnd);
    TRowValues values;
    values.reserve(cols.size());
    for (const TColParams &c : cols) {
        if (!ColumnBindsParam(c, ctx))
            continue;
        // the NULL ratio: an empty text for a character column, NULL for
        // the others; a NOT NULL column never gets NULL from it
        if (rnd.Below(100) < c.NullPar) {
            if (!IsNumberType(c.DataType) && !IsDateTimeType(c.DataType)) {
                values << TParamValue(QByteArray(""));
                continue;
            }
            if (!c.NotNull) {
                values << std::nullopt;
                continue;
            }
        }
        values << ColumnValue(c, row, ctx, rnd, sources);
    }
    return values;
}
