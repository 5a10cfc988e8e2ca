#include "pgparams.h"

#include <QHash>

namespace pg {

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// Returns the index just past a quoted run starting at i (sql[i] == quote).
// Doubled quotes stay inside; with backslashes on, "\x" is one character.
int skipQuoted(const QString &sql, int i, QChar quote, bool backslashes)
{
    const int n = sql.size();
    ++i;
    while (i < n) {
        const QChar c = sql[i];
        if (backslashes && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// A dollar-quote tag at i ("$$" or "$tag$"), or an empty string.
QString dollarTag(const QString &sql, int i)
{
    const int n = sql.size();
    int j = i + 1;
    if (j < n && sql[j] == QLatin1Char('$'))
        return QStringLiteral("$$");
    if (j >= n || !isIdentStart(sql[j]))
        return QString();
    while (j < n && (isIdentStart(sql[j]) || sql[j].isDigit()))
        ++j;
    if (j < n && sql[j] == QLatin1Char('$'))
        return sql.mid(i, j - i + 1);
    return QString();
}

// Index past the comment or quoted run that starts at i, or -1 when none starts there.
int skipNonCode(const QString &sql, int i)
{
    const int n = sql.size();
    const QChar c = sql[i];
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        int j = sql.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j + 1;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        int depth = 1;
        int j = i + 2;
        while (j < n && depth > 0) {
            if (sql[j] == QLatin1Char('/') && j + 1 < n && sql[j + 1] == QLatin1Char('*')) {
                ++depth;
                j += 2;
            } else if (sql[j] == QLatin1Char('*') && j + 1 < n && sql[j + 1] == QLatin1Char('/')) {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    if (c == QLatin1Char('\''))
        return skipQuoted(sql, i, c, false);
    if (c == QLatin1Char('"'))
        return skipQuoted(sql, i, c, false);
    if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && next == QLatin1Char('\'')
        && (i == 0 || !isIdentChar(sql[i - 1])))
        return skipQuoted(sql, i + 1, next, true);
    if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(sql[i - 1]))) {
        const QString tag = dollarTag(sql, i);
        if (!tag.isEmpty()) {
            int end = sql.indexOf(tag, i + tag.size());
            return end < 0 ? n : end + tag.size();
        }
    }
    return -1;
}

} // namespace

ParsedSql translateNamedParams(const QString &sql)
{
    ParsedSql out;
    QHash<QString, int> numbers;
    const int n = sql.size();
    out.text.reserve(n);
    int i = 0;
    while (i < n) {
        const int past = skipNonCode(sql, i);
        if (past >= 0) {
            out.text += QStringView(sql).mid(i, past - i);
            i = past;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                out.text += QLatin1String("::");
                i += 2;
                continue;
            }
            if (i + 1 < n && isIdentStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && (isIdentStart(sql[j]) || sql[j].isDigit()))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                const QString key = name.toUpper();
                int num = numbers.value(key, 0);
                if (num == 0) {
                    out.names << name;
                    num = out.names.size();
                    numbers.insert(key, num);
                }
                const QString placeholder = QLatin1Char('$') + QString::number(num);
                out.edits.append({int(out.text.size()), int(placeholder.size()), i, j - i});
                out.text += placeholder;
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

int originalPosition(const ParsedSql &parsed, int serverPosition)
{
    if (serverPosition <= 0)
        return 0;
    // From characters to a QString index: a character outside the BMP takes
    // two UTF-16 units.
    const QString &t = parsed.text;
    int index = 0;
    for (int chars = 1; chars < serverPosition && index < t.size(); ++chars)
        index += (t.at(index).isHighSurrogate() && index + 1 < t.size()) ? 2 : 1;
    int shift = 0;
    for (const ParsedSql::Edit &e : parsed.edits) {
        if (index < e.textPos)
            break;
        if (index < e.textPos + e.textLen)
            return e.sqlPos + 1;
        shift += e.sqlLen - e.textLen;
    }
    return index + shift + 1;
}

QStringList leadingKeywords(const QString &sql, int count)
{
    QStringList out;
    const int n = sql.size();
    int i = 0;
    while (i < n && out.size() < count) {
        const QChar c = sql[i];
        if (c.isSpace() || (out.isEmpty() && c == QLatin1Char('('))) {
            ++i;
            continue;
        }
        if ((c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-'))
            || (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*'))) {
            i = skipNonCode(sql, i);
            continue;
        }
        int j = i;
        while (j < n && (sql[j].isLetter() || sql[j] == QLatin1Char('_')))
            ++j;
        if (j == i)
            break;   // not a keyword: the words so far are all there is
        out << sql.mid(i, j - i).toUpper();
        i = j;
    }
    return out;
}

QString firstKeyword(const QString &sql)
{
    return leadingKeywords(sql, 1).value(0);
}

bool looksLikeQuery(const QString &sql)
{
    static const QStringList kw = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                   QStringLiteral("VALUES"), QStringLiteral("TABLE"),
                                   QStringLiteral("SHOW"), QStringLiteral("EXPLAIN"),
                                   QStringLiteral("FETCH")};
    return kw.contains(firstKeyword(sql));
}

bool isTransactionControl(const QString &sql)
{
    const QStringList kw = leadingKeywords(sql, 3);
    const QString k0 = kw.value(0), k1 = kw.value(1), k2 = kw.value(2);
    if (k0 == QLatin1String("BEGIN") || k0 == QLatin1String("START") || k0 == QLatin1String("COMMIT")
        || k0 == QLatin1String("END") || k0 == QLatin1String("ABORT"))
        return true;
    if (k0 == QLatin1String("ROLLBACK")) {
        // ROLLBACK [WORK | TRANSACTION] TO [SAVEPOINT] works inside the block.
        const bool noise = k1 == QLatin1String("WORK") || k1 == QLatin1String("TRANSACTION");
        return (noise ? k2 : k1) != QLatin1String("TO");
    }
    // PREPARE name AS ... is an ordinary statement; PREPARE TRANSACTION ends the block.
    return k0 == QLatin1String("PREPARE") && k1 == QLatin1String("TRANSACTION");
}

bool needsNoSubtransaction(const QString &sql)
{
    if (isTransactionControl(sql))
        return true;
    const QStringList kw = leadingKeywords(sql, 3);
    if (kw.value(0) != QLatin1String("SET"))
        return false;
    QString k1 = kw.value(1);
    if (k1 == QLatin1String("TRANSACTION"))
        return true;
    if (k1 == QLatin1String("SESSION") && kw.value(2) == QLatin1String("CHARACTERISTICS"))
        return true;
    // The settings behind SET TRANSACTION refuse a subtransaction just the same.
    if (k1 == QLatin1String("SESSION") || k1 == QLatin1String("LOCAL"))
        k1 = kw.value(2);
    return k1 == QLatin1String("TRANSACTION_ISOLATION") || k1 == QLatin1String("TRANSACTION_READ_ONLY")
        || k1 == QLatin1String("TRANSACTION_DEFERRABLE");
}

bool endsBlockByCommit(const QString &sql)
{
    const QStringList kw = leadingKeywords(sql, 2);
    const QString k0 = kw.value(0), k1 = kw.value(1);
    if (k0 == QLatin1String("COMMIT") || k0 == QLatin1String("END"))
        return k1 != QLatin1String("PREPARED");
    return k0 == QLatin1String("PREPARE") && k1 == QLatin1String("TRANSACTION");
}

} // namespace pg
