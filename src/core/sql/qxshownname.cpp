#include "core/sql/qxshownname.h"

#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "sqltext/sqlquote.h"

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

QString CaptionName(const QString &name)
{
    const QString shown = ShownName(name);
    if (shown != name)
        return shown;
    static const QString marks = QStringLiteral(".\"@/:()");
    for (const QChar c : name)
        if (marks.contains(c)) {
            QString s = name;
            s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + s + QLatin1Char('"');
        }
    return name;
}

QString CaptionTypeName(const QString &schema, const QString &name, const QString &sessionSchema, bool catalogHasName)
{
    const auto part = [](const QString &n) {
        const QString shown = CaptionName(n);
        if (shown != n || !n.contains(QLatin1Char(',')))
            return shown;
        QString s = n;
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    if (schema == QLatin1String("pg_catalog") || (!sessionSchema.isEmpty() && schema == sessionSchema && !catalogHasName))
        return part(name);
    return part(schema) + QLatin1Char('.') + part(name);
}

QString NameOfTyped(const QString &text)
{
    const QString t = TrimSpace(text);
    if (t.size() < 2 || t.front() != QLatin1Char('"') || t.back() != QLatin1Char('"'))
        return text;
    // Only a text that is one quoted name as a whole: every quote inside
    // doubled.
    QString name;
    for (int i = 1; i < t.size() - 1; ++i) {
        if (t.at(i) == QLatin1Char('"')) {
            if (i + 1 >= t.size() - 1 || t.at(i + 1) != QLatin1Char('"'))
                return text;
            ++i;
        }
        name += t.at(i);
    }
    return name;
}

QString NameOfTypedWord(const QString &text)
{
    const QString name = NameOfTyped(text);
    if (name != text || qxOption.UseLowerName)
        return name;
    // a text beginning with a quote that is no whole quoted name is no word
    // the server folds: it stays as typed
    return text.startsWith(QLatin1Char('"')) ? text : sqltext::nameAsRead(text);
}
