/*
 * Converts names between their stored form and the forms shown or typed. CaptionTypeName builds on
 * CaptionName, which builds on ShownName, each adding cases that need quotes. TypedFormOf is the
 * inverse of ReadTypedName and uses it as its test, so a change in the reading rules carries over.
 */
#include "core/sql/qxshownname.h"

#include "core/options/qxsub_option.h"
#include "sqltext/sqlquote.h"

namespace {

bool unseen(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

QString ShownName(const QString &name)
{
    // The empty test must come first, since front and back need at least one character.
    if (name.isEmpty() || (!unseen(name.front()) && !unseen(name.back()) && name.front() != QLatin1Char('"')))
        return name;
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString CaptionName(const QString &name)
{
    const QString shown = ShownName(name);
    // Already quoted by ShownName; going on would double the quotes a second time.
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
        // The comma matters only in a type list, so it is checked here and not in CaptionName,
        // whose quoted result is passed on unchanged.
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

namespace {

// The blanks the server's lexer skips around a word.
bool serverBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

} // namespace

TTypedName ReadTypedName(const QString &text)
{
    int b = 0, e = int(text.size());
    while (b < e && serverBlank(text.at(b)))
        ++b;
    while (e > b && serverBlank(text.at(e - 1)))
        --e;
    const QString t = text.mid(b, e - b);
    if (t.isEmpty())
        return {QString(), QStringLiteral("名前を入力して下さい。")};
    if (t.front() != QLatin1Char('"'))
        return {qxOption.UseLowerName ? t : sqltext::nameAsRead(t), QString()};
    // Reads up to the closing quote and leaves i on it. For "a""b" the pair at 2 and 3 adds one
    // quote, the loop stops at 5, and the name is a"b.
    QString name;
    int i = 1;
    for (; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('"')) {
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                name += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        name += t.at(i);
    }
    // i reaches the end only when no closing quote was met.
    if (i >= t.size())
        return {QString(), QStringLiteral("名前 %1 の二重引用符が閉じていません。").arg(t)};
    if (i + 1 < t.size())
        return {QString(),
                QStringLiteral("名前 %1 は読めません。二重引用符で囲んだ名前の後には何も書けません。").arg(t)};
    if (name.isEmpty())
        return {QString(), QStringLiteral("空の名前 \"\" は使えません。")};
    return {name, QString()};
}

QString NameOfTyped(const QString &text)
{
    return ReadTypedName(text).name;
}

QString TypedFormOf(const QString &name)
{
    if (name.isEmpty())
        return name;
    const TTypedName read = ReadTypedName(name);
    // Reading the name back decides whether it needs quotes. With folding on, abc returns
    // unchanged, while Abc reads as abc and is therefore quoted; a name with outer blanks would
    // lose them and is quoted too.
    if (read.ok() && read.name == name)
        return name;
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}
