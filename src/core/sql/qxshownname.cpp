#include "core/sql/qxshownname.h"

#include "core/sql/qxsub_text.h"

namespace {

bool unseen(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

QString ShownName(const QString &name)
{
    if (name.isEmpty() || (!unseen(name.front()) && !unseen(name.back()) && name.front() != QLatin1Char('"')))
        return name;
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString ShownPart(const QString &name)
{
    if (!name.contains(QLatin1Char('.')))
        return ShownName(name);
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString NameOfTyped(const QString &text)
{
    const QString t = TrimSpace(text);
    if (t.size() < 2 || t.front() != QLatin1Char('"') || t.back() != QLatin1Char('"'))
        return t;
    // Only a text that is one quoted name as a whole: every quote inside
    // doubled.
    QString name;
    for (int i = 1; i < t.size() - 1; ++i) {
        if (t.at(i) == QLatin1Char('"')) {
            if (i + 1 >= t.size() - 1 || t.at(i + 1) != QLatin1Char('"'))
                return t;
            ++i;
        }
        name += t.at(i);
    }
    return name;
}
