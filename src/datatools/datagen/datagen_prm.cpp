/*
 * Writes one table's generator settings as XML and reads them back. Saving builds a DOM tree and
 * hands its text to the file writer. Loading takes two passes: a stream reader first checks the
 * whole file and collects the raw attributes of each column element, then these are converted and
 * range-checked into the matching columns. Both passes work on copies, which replace the caller's
 * values only once nothing has thrown. Refusals travel as exceptions inside and leave as false
 * with a message.
 */
#include "datatools/datagen/datagen_prm.h"

#include "core/options/qxsub_globals.h"
#include "core/sql/qxsub_text.h"
#include "platform/base/qxwords.h"
#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <map>

namespace {

const QString RootName = QStringLiteral("QXDOC");
const QString VersionAttr = QStringLiteral("QXDOC-VERSION");

// Every line gets its CR LF, the last one too, so that empty lines at the end survive the way
// back: the lines "a" and "" become "a", CR LF, CR LF, and splitLines makes two lines of it again.
QString joinLines(const QStringList &lines)
{
    QString s;
    for (const QString &l : lines)
        s += l + QStringLiteral("\r\n");
    return s;
}

QStringList splitLines(const QString &s)
{
    // Without this, split would return a list of one empty line for a text that holds no lines.
    if (s.isEmpty())
        return {};
    QString t = s;
    // CR LF has to go first: replacing the lone CR before it would turn each CR LF into two line
    // ends and add empty lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Takes off just the one line end that joinLines puts after the last line; a further one
    // stands for an empty line and stays.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

// The file nests three levels; one nested deeper, or larger than any
// table's settings could be, is not one of ours and is refused before its
// shape costs anything.
constexpr int kMaxDepth = 16;
constexpr qint64 kMaxBytes = 8 << 20;

// A refusal of the file, with what is wrong with it.
struct BadFile {
    QString reason;
};

// Takes both spellings of a flag, since the writer stores STRFULL as 1 or 0 and FLGPREFIX as true
// or false. A missing attribute gives 0.
int intAttr(const QXmlStreamAttributes &a, const QString &name)
{
    const QString s = a.value(name).trimmed().toString();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

// An integer that must lie in lo..hi when it is given.
int rangedAttr(const QXmlStreamAttributes &a, const QString &element, const QString &name, int lo, int hi)
{
    // A missing attribute arrives as 0, so it passes where the range includes 0. With 0 to 100, as
    // for NULLPAR, 100 is taken and 101 throws.
    const int v = intAttr(a, name);
    if (v < lo || v > hi)
        throw BadFile{QStringLiteral("%1 の %2 の値「%3」が範囲外です (%4～%5)。")
                          .arg(element, name, a.value(name).toString())
                          .arg(lo)
                          .arg(hi)};
    return v;
}

// A number as the editor holds it: 0, or between 1E-15 and 1E+18 either
// side of 0. Missing: 0.
double numAttr(const QXmlStreamAttributes &a, const QString &element, const QString &name)
{
    const QString s = a.value(name).trimmed().toString();
    if (s.isEmpty())
        return 0;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        throw BadFile{QStringLiteral("%1 の %2 の値「%3」は数値ではありません。").arg(element, name, s)};
    const double m = std::fabs(v);
    if (!std::isfinite(v) || m >= 1e18 || (m != 0 && m < 1e-15))
        throw BadFile{QStringLiteral("%1 の %2 の値「%3」が範囲外です。").arg(element, name, s)};
    return v;
}

} // namespace

QString DataGenFolder()
{
    // Joined as plain text, so SharedDataDir must already end in a separator. The result ends in
    // one too, which DataGenSettingsPath relies on.
    const QString dir = SharedDataDir + QStringLiteral("DATAGEN/");
    QDir().mkpath(dir);
    return dir;
}

QString DataGenSettingsPath(const QString &schema, const QString &table)
{
    // Only the joined schema and table name is cleaned; the folder is put in front afterwards, so
    // its own slashes stay.
    return DataGenFolder() + RemoveFileNameChars(schema + QLatin1Char('.') + table) + QStringLiteral(".prm");
}

QString DataGenDateText(const QDateTime &v)
{
    // Whole seconds only: 10:00:00.500 is stored as 10:00:00. An invalid date-time becomes an
    // empty text, which DataGenDateValue reads back as invalid.
    return v.isValid() ? v.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

QDateTime DataGenDateValue(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    QDateTime v = QDateTime::fromString(s, Qt::ISODate);
    if (v.isValid())
        return v;
    // Tried from the longest form to the shortest. The single-letter fields also take one digit,
    // so "2024/1/5 9:03" matches the second form, and a date alone gets midnight.
    for (const char *f : {"yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d"}) {
        v = QDateTime::fromString(s, QLatin1String(f));
        if (v.isValid())
            return v;
    }
    const QDate d = QDate::fromString(s, Qt::ISODate);
    // A text in none of the forms gives an invalid date-time, just as an empty one does; nothing
    // is thrown.
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

bool SaveDataGenSettings(const QString &path, const TDataGenSettings &st, const TColParamsList &cols, QString *error)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(RootName);
    // The reader refuses anything above 2 and, from 2 on, takes the column from NAME. Raising this
    // number means changing readSettings with it.
    root.setAttribute(VersionAttr, QStringLiteral("2"));
    doc.appendChild(root);
    QDomElement g = doc.createElement(QStringLiteral("DATAGEN"));
    g.setAttribute(QStringLiteral("MODE"), st.Mode);
    g.setAttribute(QStringLiteral("COUNT"), st.Count);
    g.setAttribute(QStringLiteral("MASTOWNER"), st.MastOwner);
    g.setAttribute(QStringLiteral("MASTTABLE"), st.MastTable);
    g.setAttribute(QStringLiteral("COUNTF"), st.CountF);
    g.setAttribute(QStringLiteral("COUNTT"), st.CountT);
    g.setAttribute(QStringLiteral("UPDWHERE"), st.UpdWhere);
    root.appendChild(g);
    for (int i = 0; i < cols.size(); ++i) {
        const TColParams &c = cols.at(i);
        // The column name goes into an attribute because it need not be a valid XML element name.
        // The number only tells the elements apart: loading matches by NAME, so a changed column
        // order does no harm.
        QDomElement e = doc.createElement(QStringLiteral("COL%1").arg(i));
        e.setAttribute(QStringLiteral("NAME"), c.ColumnName);
        e.setAttribute(QStringLiteral("SETTYPE"), int(c.SetType));
        e.setAttribute(QStringLiteral("NULLPAR"), c.NullPar);
        e.setAttribute(QStringLiteral("NUMFROM"), GeneralFloatText(c.NumFrom));
        e.setAttribute(QStringLiteral("NUMTO"), GeneralFloatText(c.NumTo));
        e.setAttribute(QStringLiteral("MARUME"), GeneralFloatText(c.Marume));
        e.setAttribute(QStringLiteral("STRTYPE"), c.StrType);
        e.setAttribute(QStringLiteral("STRFULL"), c.StrFull ? 1 : 0);
        e.setAttribute(QStringLiteral("FLGPREFIX"), c.FlgPrefix ? QStringLiteral("true") : QStringLiteral("false"));
        e.setAttribute(QStringLiteral("STRPREFIX"), c.StrPrefix);
        e.setAttribute(QStringLiteral("STRDIGIT"), c.StrDigit);
        e.setAttribute(QStringLiteral("DATEFROM"), DataGenDateText(c.DateFrom));
        e.setAttribute(QStringLiteral("DATETO"), DataGenDateText(c.DateTo));
        e.setAttribute(QStringLiteral("VARIABLE"), joinLines(c.Variable));
        e.setAttribute(QStringLiteral("TEMP1"), c.TemplateName1);
        e.setAttribute(QStringLiteral("TEMP2"), c.TemplateName2);
        e.setAttribute(QStringLiteral("TEMPSEP"), c.TemplateSep);
        e.setAttribute(QStringLiteral("LINKOWNER"), c.LinkOwner);
        e.setAttribute(QStringLiteral("LINKTABLE"), c.LinkTable);
        e.setAttribute(QStringLiteral("LINKCOLUMN"), c.LinkColumn);
        g.appendChild(e);
    }
    // the checked writer: a file that cannot be written whole leaves the
    // old one as it was
    try {
        qxtext::writeTextFile(path, doc.toString(1), qxtext::Encoding::UTF8, false);
    } catch (const qxtext::FileError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

namespace {

// One column element as read, not yet converted. The element name is kept beside the column name
// because the range messages quote it.
struct ColumnRule {
    QString name;
    QXmlStreamAttributes attributes;
    QString element;
};

// Reads the whole file first; nothing is taken from a file that is not
// good to its end.
void readSettings(const QString &path, TDataGenSettings &st, std::vector<ColumnRule> &rules, double &version)
{
    // only a regular file, read no further than the bound (FileReadError)
    const QByteArray bytes = qxtext::readFileBytes(path, kMaxBytes);
    QXmlStreamReader r(bytes);
    int depth = 0;
    bool rootSeen = false;
    bool inGen = false;
    // atEnd also becomes true on a parse error, so the loop ends there and the error is looked at
    // after it.
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The root counts as depth 1, so an element at depth 17 is the first to be refused.
            if (++depth > kMaxDepth)
                throw BadFile{QStringLiteral("要素の入れ子が深すぎます。")};
            const QXmlStreamAttributes a = r.attributes();
            if (depth == 1) {
                bool ok = false;
                version = a.value(VersionAttr).trimmed().toDouble(&ok);
                // A missing or unreadable version is turned into a number above 2, so the next
                // test refuses it like a newer file.
                if (!a.hasAttribute(VersionAttr) || !ok)
                    version = 99.9;
                if (r.name() != RootName || version > 2)
                    throw BadFile{QString::fromUtf8(qxwords::UnsupportedFileVersion)};
                rootSeen = true;
            } else if (depth == 2 && r.name() == QLatin1String("DATAGEN")) {
                inGen = true;
                const int mode = intAttr(a, QStringLiteral("MODE"));
                // A mode outside 0 to 2 is passed over, and st keeps the one the caller came with.
                if (mode >= 0 && mode <= 2)
                    st.Mode = mode;
                st.Count = intAttr(a, QStringLiteral("COUNT"));
                st.CountF = intAttr(a, QStringLiteral("COUNTF"));
                st.CountT = intAttr(a, QStringLiteral("COUNTT"));
                st.MastOwner = a.value(QStringLiteral("MASTOWNER")).toString();
                st.MastTable = a.value(QStringLiteral("MASTTABLE")).toString();
                st.UpdWhere = a.value(QStringLiteral("UPDWHERE")).toString();
            } else if (depth == 3 && inGen) {
                const QString element = r.name().toString();
                // Before version 2 the element's own name is the column name.
                rules.push_back({version >= 2 ? a.value(QStringLiteral("NAME")).toString() : element, a, element});
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Tested before depth goes down, while it is still the level of the element being
            // closed; otherwise the end of a column element would end DATAGEN and the columns
            // after it would be lost.
            if (depth == 2)
                inGen = false;
            --depth;
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        throw BadFile{QStringLiteral("XML として読めません (%1 行 %2 桁): %3")
                          .arg(r.lineNumber())
                          .arg(r.columnNumber())
                          .arg(r.errorString())};
    if (!rootSeen)
        throw BadFile{QString::fromUtf8(qxwords::UnsupportedFileVersion)};
}

// May throw with c half filled, so it must be given a column of a working copy, as
// LoadDataGenSettings does.
void takeRule(TColParams &c, const ColumnRule &rule)
{
    const QXmlStreamAttributes &a = rule.attributes;
    const QString &el = rule.element;
    auto text = [&](const char *name) { return a.value(QLatin1String(name)).toString(); };
    // The range is checked before the cast, so that SetType cannot get a number outside stNone to
    // stMaster.
    c.SetType = TSetType(rangedAttr(a, el, QStringLiteral("SETTYPE"), stNone, stMaster));
    // For stVar the null percentage is 0 whatever the file says, and its range is not checked.
    c.NullPar = c.SetType == stVar ? 0 : rangedAttr(a, el, QStringLiteral("NULLPAR"), 0, 100);
    c.NumFrom = numAttr(a, el, QStringLiteral("NUMFROM"));
    c.NumTo = numAttr(a, el, QStringLiteral("NUMTO"));
    c.Marume = numAttr(a, el, QStringLiteral("MARUME"));
    // An index into StrTypeNames, so the upper limit follows the size of that list.
    c.StrType = rangedAttr(a, el, QStringLiteral("STRTYPE"), 0, int(StrTypeNames.size()) - 1);
    c.StrFull = intAttr(a, QStringLiteral("STRFULL")) != 0;
    c.FlgPrefix = intAttr(a, QStringLiteral("FLGPREFIX")) != 0;
    c.StrPrefix = text("STRPREFIX");
    c.StrDigit = text("STRDIGIT");
    c.DateFrom = DataGenDateValue(text("DATEFROM"));
    c.DateTo = DataGenDateValue(text("DATETO"));
    c.Variable = splitLines(text("VARIABLE"));
    c.TemplateName1 = text("TEMP1");
    c.TemplateName2 = text("TEMP2");
    c.TemplateSep = text("TEMPSEP");
    c.LinkOwner = text("LINKOWNER");
    c.LinkTable = text("LINKTABLE");
    c.LinkColumn = text("LINKCOLUMN");
}

} // namespace

bool LoadDataGenSettings(const QString &path, TDataGenSettings &settings, TColParamsList &cols, QString *error)
{
    // Working copies: a value out of range may turn up only at the last rule, when earlier columns
    // have already been changed.
    TDataGenSettings st = settings;
    TColParamsList read = cols;
    try {
        std::vector<ColumnRule> rules;
        double version = 0;
        readSettings(path, st, rules, version);
        for (const ColumnRule &rule : rules) {
            // the first column of that name takes the rule
            auto it = std::find_if(read.begin(), read.end(), [&](const TColParams &c) { return c.ColumnName == rule.name; });
            // A rule for a column the table does not have is dropped, and a column without a rule
            // keeps its values. If two rules name one column, the later one stays.
            if (it != read.end())
                takeRule(*it, rule);
        }
    } catch (const BadFile &bad) {
        if (error)
            *error = QStringLiteral("設定ファイルを読み込めません: %1\n%2").arg(QDir::toNativeSeparators(path), bad.reason);
        return false;
    } catch (const qxtext::FileReadError &e) {
        if (error)
            *error = e.message();   // names the file and what is wrong
        return false;
    }
    // Reached only when every rule has been taken, so after a failure both arguments are as the
    // caller passed them.
    settings = st;
    cols = read;
    return true;
}
