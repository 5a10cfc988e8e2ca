#pragma once
// The test-data generator's rules and values, without any window: one rule
// record per column (TColParams), the rules a column gets by default and the
// ones it is offered, the INSERT and UPDATE statements of a run, and the
// values of one generated row. The random source is an object of its own so
// that a run (and a test) can seed it.
//
// Statements use positional parameters ($1, $2 ...) so that a run prepares
// them once and sends each row's values bound; a column with a fixed value
// writes its expression into the statement instead.

#include <QDateTime>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

namespace pg {
class Connection;
class Query;
}

enum TSetType {
    stNone,
    stSeqNum,
    stSeqDate,
    stSeqTime,
    stSeqDtTm,
    stRandNum,
    stRandStr,
    stRandDate,
    stRandTime,
    stRandDtTm,
    stIn,
    stVar,
    stTemplate,
    stLink,
    stMaster,
};

// Display names of the rule kinds, in ordinal order.
extern const QStringList SetTypeNames;
// The kinds of random text (StrType), in order.
extern const QStringList StrTypeNames;
// The column types that get rules at all.
extern const QStringList DataGenTypes;
extern const QStringList CharTypeNames;
extern const QStringList NumberTypeNames;
extern const QStringList DecimalTypeNames;
extern const QStringList SizedTypeNames;
extern const QString LetterChars;
extern const QString AlphaNumChars;
extern const QStringList FullWidthChars;
extern const QStringList DomainSuffixes;

struct TColParams {
    QString ColumnName;
    QString DataType;        // format_type without modifier
    QString TypeText;        // the type as shown, with its modifier
    int Length = 0;
    bool CharUsed = false;
    int Scale = 0;
    bool NotNull = false;
    QString Default;
    // Left to the server: identity and generated columns get no rule.
    bool ServerValue = false;
    // A generated column: its value can never be written.
    bool Generated = false;

    TSetType SetType = stNone;
    int NullPar = 0;
    double NumFrom = 0;
    double NumTo = 0;
    double Marume = 0;
    int StrType = 0;
    bool StrFull = false;
    QString StrDigit;
    QString StrPrefix;
    bool FlgPrefix = false;
    QDateTime DateFrom;      // invalid = no date
    QDateTime DateTo;
    QStringList Variable;
    QString TemplateName1;
    QStringList Template1;
    QString TemplateName2;
    QStringList Template2;
    QString TemplateSep;
    QString LinkOwner;
    QString LinkTable;
    QString LinkColumn;
    int LinkQueryTabPos = 0;
    int LinkQueryColPos = 0;

    // Every rule field back to "no rule"; the column's own facts stay.
    void ClearRule();
};

using TColParamsList = QVector<TColParams>;

enum class TDataGenMode { Normal = 0, Parent = 1, Update = 2 };

// The keys of the table: primary key, unique constraint, and the child and
// parent column of a single-column foreign key.
struct TDataGenKeys {
    QStringList Primary;
    QStringList Unique;
    QStringList Foreign1;
    QStringList Foreign2;
};

// Type tests.
bool IsNumberType(const QString &type);
bool IsDecimalType(const QString &type);
bool IsDateTimeType(const QString &type);   // "date" or "time..." (timestamps too)
bool IsCharType(const QString &type);
bool IsTextType(const QString &type);        // "text", any case

// The general decimal text of a number: at most 15 significant digits, no
// trailing zeros, fixed notation from 0.00001 up to 15 integer digits,
// scientific notation otherwise; always "." as the separator (the text goes
// to the server).
QString GeneralFloatText(double v);

// The random source of a run. Seeded from the system at construction;
// tests seed it to get the same values again.
class TDataGenRandom
{
public:
    TDataGenRandom();
    explicit TDataGenRandom(quint64 seed) { Seed(seed); }
    void Seed(quint64 seed)
    {
        m_engine.seed(seed);
        m_spareBits = false;
    }
    // Uniform in 0..n-1 (0 when n <= 0).
    qint64 Below(qint64 n)
    {
        if (n <= 0)
            return 0;
        if (quint64(n) <= 0xffffffffu)
            return qint64(below32(quint64(n)));
        return qint64(below64(quint64(n)));
    }
    // Uniform in lo..hi, both included (lo when hi < lo).
    qint64 Between(qint64 lo, qint64 hi)
    {
        if (hi < lo)
            return lo;
        const quint64 span = quint64(hi) - quint64(lo);   // the count less one
        if (span < 0xffffffffu)
            return qint64(quint64(lo) + below32(span + 1));
        if (span == ~quint64(0))
            return qint64(m_engine());
        return qint64(quint64(lo) + below64(span + 1));
    }
    // Calls put(i, v) for i in 0..count-1, each v uniform in 0..n-1 and
    // independent (1 <= n < 2^32). A text is made of many such choices:
    // one draw of the engine gives several of them as the base-n digits of
    // a value uniform in 0..n^k-1 (draws at or above the largest multiple
    // of n^k are thrown away, at most one in 256). The alphabets of the
    // random texts are divided by as constants.
    template <typename Put>
    void Digits(quint32 n, qint64 count, Put put)
    {
        switch (n) {
        case 10: return digits<10>(count, put);
        case 26: return digits<26>(count, put);
        case 36: return digits<36>(count, put);
        default: return digits(n, count, put);
        }
    }

private:
    // Lemire's multiply-shift with rejection: the high half of x * n is
    // uniform once the low halves below 2^k mod n are thrown away.
    // Two of these draws share one value of the engine.
    quint64 below32(quint64 n)   // 1 <= n <= 2^32
    {
        quint64 m = quint64(half()) * n;
        if (quint32(m) < n) {
            const quint32 reject = quint32((quint64(1) << 32) % n);
            while (quint32(m) < reject)
                m = quint64(half()) * n;
        }
        return m >> 32;
    }
    quint64 below64(quint64 n)   // 2^32 < n
    {
        __extension__ typedef unsigned __int128 u128;
        u128 m = u128(m_engine()) * n;
        if (quint64(m) < n) {
            const quint64 reject = (0 - n) % n;
            while (quint64(m) < reject)
                m = u128(m_engine()) * n;
        }
        return quint64(m >> 64);
    }
    // 32 random bits: a half of the engine's value, the other one kept for
    // the next call.
    quint32 half()
    {
        if (m_spareBits) {
            m_spareBits = false;
            return m_spare;
        }
        const quint64 x = m_engine();
        m_spare = quint32(x >> 32);
        m_spareBits = true;
        return quint32(x);
    }
    template <typename N, typename Put>
    void digitsOf(N n, qint64 count, Put &put)
    {
        if (n <= 1) {
            for (qint64 i = 0; i < count; ++i)
                put(i, 0u);
            return;
        }
        int k = 1;
        quint64 span = n;
        while (span <= (quint64(1) << 56) / n) {
            span *= n;
            ++k;
        }
        const quint64 limit = (~quint64(0) / span) * span;
        for (qint64 i = 0; i < count;) {
            quint64 x = m_engine();
            if (x >= limit)
                continue;
            x %= span;
            for (int d = 0; d < k && i < count; ++d, ++i) {
                put(i, quint32(x % n));
                x /= n;
            }
        }
    }
    template <quint32 N, typename Put>
    void digits(qint64 count, Put &put)
    {
        digitsOf(std::integral_constant<quint32, N>(), count, put);
    }
    template <typename Put>
    void digits(quint32 n, qint64 count, Put &put)
    {
        digitsOf(n, count, put);
    }

    std::mt19937_64 m_engine;
    quint32 m_spare = 0;
    bool m_spareBits = false;
};

// What a rule decision needs of the window besides the column.
struct TDataGenContext {
    TDataGenMode Mode = TDataGenMode::Normal;
    TDataGenKeys Keys;
    QStringList ParentColumns;   // the parent table's columns, in order
    bool IsSJIS = false;
};

// The default rule of every column (used when no settings are loaded).
void SetDefaultRules(TColParamsList &cols, const TDataGenContext &ctx, const QDateTime &now);
// The rule names a column is offered by the rule editor, in order.
QStringList OfferedRules(const TColParams &col, const TDataGenContext &ctx);

// Whether the column takes part in a statement of the mode.
bool ColumnInStatement(const TColParams &col, const TDataGenContext &ctx);
// Whether the column binds a parameter (in the statement and not a fixed value).
bool ColumnBindsParam(const TColParams &col, const TDataGenContext &ctx);

// The fixed-value text as the statements embed it.
QString FixedValueText(const TColParams &col);

// How a fixed value fared when tried on the server.
enum class TFixedValueCheck { Valid, NotOneExpression, Invalid };
// Tries the fixed value as what the statements embed: one expression of
// the column's type, SELECT (<value>)::<type>. A text that is not one
// expression (a statement separator or an unbalanced parenthesis in its
// code) is refused without going to the server; the rest is sent as one
// statement through the extended protocol, which refuses a second one,
// under a block or savepoint of its own that is rolled back, so the
// session's open block stays as it was.
TFixedValueCheck CheckFixedValue(pg::Connection *connection, const TColParams &col);

// INSERT INTO target(cols) VALUES (...); target is already quoted.
QString MakeInsertSQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target);
// COPY target(cols) FROM STDIN taking the values of MakeInsertSQL's
// parameters in their order, or empty when the rows cannot go that way (a
// fixed value other than the column's own default, which the server then
// fills in itself).
QString MakeCopySQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target);
// UPDATE target SET ... WHERE key1 = $k AND ...; the key values are bound
// after the generated ones, in key order.
QString MakeUpdateSQL(const TColParamsList &cols, const TDataGenContext &ctx, const QString &target);

// Loads the template files of every template column from `folder`
// (name + ".txt"). A file that is missing, is not a regular file, is larger
// than a text file read whole may be (qxtextfile.h) or cannot be read
// throws qxui::Error naming its path and what is wrong.
void LoadTemplates(TColParamsList &cols, const QString &folder);

using TParamValue = std::optional<QByteArray>;   // nullopt = NULL
using TRowValues = QVector<TParamValue>;

// The link-table and parent-row values a row reads.
class TDataGenSources
{
public:
    explicit TDataGenSources(pg::Connection *connection);
    ~TDataGenSources();
    TDataGenSources(const TDataGenSources &) = delete;
    TDataGenSources &operator=(const TDataGenSources &) = delete;

    // One query per distinct link table; records each column's query and
    // position.
    void OpenLinkQueries(TColParamsList &cols);
    void StepLinkQueries(TDataGenRandom &rnd);
    void CloseLinkQueries();
    // The current row's value of a link column (nullopt: NULL or no rows).
    std::optional<QString> LinkValue(const TColParams &col) const;

    // The parent row the parent-value columns read (null: none).
    void SetMaster(const pg::Query *master) { m_master = master; }
    std::optional<QString> MasterValue(const TColParams &col, const QStringList &parentColumns) const;

private:
    struct Link;
    pg::Connection *m_conn;
    std::vector<std::unique_ptr<Link>> m_links;
    const pg::Query *m_master = nullptr;
};

// The rows of a run, the rules looked at once: a row is written straight
// into COPY's text form, without a text object per value. Its values, drawn
// in the same order, are those SetRowValues gives for the same seed.
class TDataGenRowWriter
{
public:
    TDataGenRowWriter(const TColParamsList &cols, const TDataGenContext &ctx);
    ~TDataGenRowWriter();
    TDataGenRowWriter(const TDataGenRowWriter &) = delete;
    TDataGenRowWriter &operator=(const TDataGenRowWriter &) = delete;

    // Whether no value reads a link table or the parent row: the rows need
    // nothing of the session, so they can be made on another thread. The
    // writer holds copies of the rules it was given.
    bool SelfContained() const { return m_selfContained; }
    // Row number `row` (the counter sequences use) as a line of COPY's text
    // form, with its line end, appended to `out`.
    void AppendCopyRow(QByteArray &out, int row, TDataGenRandom &rnd, TDataGenSources *sources) const;
    // The same row as statement parameters, in order.
    TRowValues Values(int row, TDataGenRandom &rnd, TDataGenSources *sources) const;

private:
    struct Column;
    struct Out;
    bool appendValue(Out &out, const Column &c, int row, TDataGenRandom &rnd, const TDataGenSources *sources) const;
    std::vector<Column> m_cols;
    TDataGenContext m_ctx;
    bool m_selfContained = true;
};

// Every parameter of one row, in statement order.
TRowValues SetRowValues(const TColParamsList &cols, int row, const TDataGenContext &ctx, TDataGenRandom &rnd,
                        TDataGenSources *sources);

// The values of one line of COPY's text form (without its line end) as
// TDataGenRowWriter and pg::CopyIn::appendRow write it: tab-separated, \N
// for NULL, backslash, tab, line feed and carriage return escaped.
TRowValues CopyLineValues(const char *begin, const char *end);
