#include "objectref.h"

namespace ddl {

QString textArrayLiteral(const QStringList &items)
{
    QString out;
    out.reserve(items.size() * 16 + 2);
    out += QLatin1Char('{');
    for (int i = 0; i < items.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : items.at(i)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

QString schemaArrayLiteral(const QVector<ObjectRef> &refs)
{
    QStringList s;
    s.reserve(refs.size());
    for (const ObjectRef &r : refs)
        s << r.schema;
    return textArrayLiteral(s);
}

QString nameArrayLiteral(const QVector<ObjectRef> &refs)
{
    QStringList s;
    s.reserve(refs.size());
    for (const ObjectRef &r : refs)
        s << r.name;
    return textArrayLiteral(s);
}

} // namespace ddl
