#include "datagen_prm.h"

#include "qxsub_globals.h"
#include "qxsub_text.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {

const QString RootName = QStringLiteral("QXDOC");
const QString VersionAttr = QStringLiteral("QXDOC-VERSION");

QString joinLines(const QStringList &lines)
{
    QString s;
    for (const QString &l : lines)
        s += l + QStringLiteral("\r\n");
    return s;
}

QStringList splitLines(const QString &s)
{
    if (s.isEmpty())
        return {};
    QString t = s;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

int intAttr(const QDomElement &e, const QString &name)
{
    const QString s = e.attribute(name).trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

double numAttr(const QDomElement &e, const QString &name)
{
    bool ok = false;
    const double v = e.attribute(name).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

QString DataGenFolder()
{
    const QString dir = SharedDataDir + QStringLiteral("DATAGEN/");
    QDir().mkpath(dir);
    return dir;
}

QString DataGenSettingsPath(const QString &schema, const QString &table)
{
    return DataGenFolder() + RemoveFileNameChars(schema + QLatin1Char('.') + table) + QStringLiteral(".prm");
}

QString DataGenDateText(const QDateTime &v)
{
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
    for (const char *f : {"yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d"}) {
        v = QDateTime::fromString(s, QLatin1String(f));
        if (v.isValid())
            return v;
    }
    const QDate d = QDate::fromString(s, Qt::ISODate);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

bool SaveDataGenSettings(const QString &path, const TDataGenSettings &st, const TColParamsList &cols)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(RootName);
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
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(doc.toByteArray(1));
    return f.commit();
}

bool LoadDataGenSettings(const QString &path, TDataGenSettings &st, TColParamsList &cols, bool *settingsRead)
{
    if (settingsRead)
        *settingsRead = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&f))
        return false;
    const QDomElement root = doc.documentElement();
    bool ok = false;
    double version = root.attribute(VersionAttr).trimmed().toDouble(&ok);
    if (!root.hasAttribute(VersionAttr) || !ok)
        version = 99.9;
    if (root.tagName() != RootName || version > 2)
        return false;
    for (QDomElement g = root.firstChildElement(QStringLiteral("DATAGEN")); !g.isNull();
         g = g.nextSiblingElement(QStringLiteral("DATAGEN"))) {
        const int mode = intAttr(g, QStringLiteral("MODE"));
        if (mode >= 0 && mode <= 2)
            st.Mode = mode;
        st.Count = intAttr(g, QStringLiteral("COUNT"));
        st.CountF = intAttr(g, QStringLiteral("COUNTF"));
        st.CountT = intAttr(g, QStringLiteral("COUNTT"));
        st.MastOwner = g.attribute(QStringLiteral("MASTOWNER"));
        st.MastTable = g.attribute(QStringLiteral("MASTTABLE"));
        st.UpdWhere = g.attribute(QStringLiteral("UPDWHERE"));
        if (settingsRead)
            *settingsRead = true;
        for (QDomElement e = g.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = version >= 2 ? e.attribute(QStringLiteral("NAME")) : e.tagName();
            auto it = std::find_if(cols.begin(), cols.end(), [&](const TColParams &c) { return c.ColumnName == name; });
            if (it == cols.end())
                continue;
            TColParams &c = *it;
            const int kind = intAttr(e, QStringLiteral("SETTYPE"));
            c.SetType = kind >= stNone && kind <= stMaster ? TSetType(kind) : stNone;
            c.NullPar = c.SetType == stVar ? 0 : intAttr(e, QStringLiteral("NULLPAR"));
            c.NumFrom = numAttr(e, QStringLiteral("NUMFROM"));
            c.NumTo = numAttr(e, QStringLiteral("NUMTO"));
            c.Marume = numAttr(e, QStringLiteral("MARUME"));
            c.StrType = intAttr(e, QStringLiteral("STRTYPE"));
            c.StrFull = intAttr(e, QStringLiteral("STRFULL")) != 0;
            c.FlgPrefix = intAttr(e, QStringLiteral("FLGPREFIX")) != 0;
            c.StrPrefix = e.attribute(QStringLiteral("STRPREFIX"));
            c.StrDigit = e.attribute(QStringLiteral("STRDIGIT"));
            c.DateFrom = DataGenDateValue(e.attribute(QStringLiteral("DATEFROM")));
            c.DateTo = DataGenDateValue(e.attribute(QStringLiteral("DATETO")));
            c.Variable = splitLines(e.attribute(QStringLiteral("VARIABLE")));
            c.TemplateName1 = e.attribute(QStringLiteral("TEMP1"));
            c.TemplateName2 = e.attribute(QStringLiteral("TEMP2"));
            c.TemplateSep = e.attribute(QStringLiteral("TEMPSEP"));
            c.LinkOwner = e.attribute(QStringLiteral("LINKOWNER"));
            c.LinkTable = e.attribute(QStringLiteral("LINKTABLE"));
            c.LinkColumn = e.attribute(QStringLiteral("LINKCOLUMN"));
        }
    }
    return true;
}
