/*
 * Proposes indexes for a statement's conditions and reads plan and index texts for the comparison
 * with what exists. ConditionWords turns the condition tokens into names grouped by OR;
 * MakeProposals lets the tables claim those names in turn, rotates the claimed columns into lists
 * and matches them with existing indexes. The `claimed` flags live in the caller's words and stay
 * set, so a second MakeProposals call on the same words passes over them. The plan readers and
 * statement tests work on plain text and keep no state.
 */
#include "sqltools/adviser/adviser.h"

#include "core/sql/qxshownname.h"
#include "core/sql/qxsub_text.h"
#include "sqltext/sqlquote.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace adviser {

// Text without a leading quote comes back unchanged. "a""b" gives a"b; whatever follows the
// closing quote is dropped, and without a closing quote the rest of the text is taken.
QString ExtractDQuote(const QString &text)
{
    if (!text.startsWith(QLatin1Char('"')))
        return text;
    QString out;
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                out += c;
                ++i;
                continue;
            }
            break;
        }
        out += c;
    }
    return out;
}

QString EraseStr(const QString &text)
{
    // One trailing semicolon goes first, as it would otherwise become part of an unquoted name.
    QString s = text;
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    if (s.startsWith(QLatin1Char('"')))
        return ExtractDQuote(s);
    // folded as the server folds an unquoted name
    return sqltext::nameAsRead(s);
}

bool FindKeyword(const QString &text, const QString &keyword)
{
    // Blanks at both ends let a keyword at the very start or end match the same blank-word-blank
    // pattern as one in the middle, while INTO does not match inside INTO_LOG.
    QString s = QLatin1Char(' ') + text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QStringLiteral("/*"), QStringLiteral(" "));
    s.replace(QStringLiteral("*/"), QStringLiteral(" "));
    // Sets the asterisk apart, so that SELECT*FROM still shows SELECT and FROM as words.
    s.replace(QLatin1Char('*'), QStringLiteral(" * "));
    // Parentheses and commas end a word too, so a sub-query's INSERT counts.
    s.replace(QLatin1Char('('), QLatin1Char(' '));
    s.replace(QLatin1Char(')'), QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char(' '));
    s += QLatin1Char(' ');
    return s.toUpper().contains(QLatin1Char(' ') + keyword.toUpper() + QLatin1Char(' '));
}

QStringList PlanIndexNames(const QStringList &planLines)
{
    // The plan writes a name that needs them in double quotes (" on " may
    // stand inside), any other bare.
    static const QRegularExpression scan(
        QStringLiteral("Index (?:Only )?Scan (?:Backward )?using (\"(?:[^\"]|\"\")*\"|\\S+) on "));
    static const QRegularExpression bitmap(QStringLiteral("Bitmap Index Scan on (\"(?:[^\"]|\"\")*\"|\\S+)"));
    QStringList out;
    // A line gives at most one name, and an index used twice in the plan is listed twice, in plan
    // order.
    for (const QString &line : planLines) {
        QRegularExpressionMatch m = scan.match(line);
        if (!m.hasMatch())
            m = bitmap.match(line);
        // The captured name still has its quotes: using "a on b" on t gives a on b, while a bare
        // name passes through unchanged.
        if (m.hasMatch())
            out << ExtractDQuote(m.captured(1).trimmed());
    }
    return out;
}

bool Analysable(StatementKind kind, const QString &text)
{
    // The kind is tested first because it is cheap; the word tests then sort out statements of an
    // accepted kind that also create, drop or insert.
    if (kind != StatementKind::Select && kind != StatementKind::Update && kind != StatementKind::Delete)
        return false;
    for (const char *w : {"CREATE", "DROP", "INSERT"})
        if (FindKeyword(text, QLatin1String(w)))
            return false;
    // SELECT with INTO creates a table, so both words together rule the statement out.
    return !(FindKeyword(text, QStringLiteral("SELECT")) && FindKeyword(text, QStringLiteral("INTO")));
}

bool ModifiesData(StatementKind kind, const QString &text)
{
    if (kind == StatementKind::Update || kind == StatementKind::Delete || kind == StatementKind::Insert)
        return true;
    // A statement of another kind can still write, as in WITH d AS (DELETE FROM t RETURNING *)
    // SELECT * FROM d. The test is on words, so SELECT FOR UPDATE counts as well.
    for (const char *w : {"UPDATE", "DELETE", "INSERT", "MERGE"})
        if (FindKeyword(text, QLatin1String(w)))
            return true;
    return false;
}

QString IndexDefColumns(const QString &indexdef, QString *method)
{
    // From an index on t USING btree (lower(a), b) WHERE c > 0 this gives lower(a), b and the
    // method btree. Without a match `method` is left untouched; it may be null.
    static const QRegularExpression using_(QStringLiteral(" USING (\\w+) \\("));
    const QRegularExpressionMatch m = using_.match(indexdef);
    if (!m.hasMatch())
        return QString();
    if (method)
        *method = m.captured(1);
    // Up to the parenthesis that closes the list (expressions nest).
    int depth = 1;
    // The match has already taken the opening parenthesis, hence the depth of 1 at the start.
    const int from = int(m.capturedEnd());
    bool quoted = false;
    for (int i = from; i < indexdef.size(); ++i) {
        const QChar c = indexdef.at(i);
        // Parentheses inside a quoted column name are part of the name and must not move the
        // depth.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')') && --depth == 0)
            return indexdef.mid(from, i - from);
    }
    return indexdef.mid(from);
}

QVector<ConditionWord> ConditionWords(const QStringList &whereTokens)
{
    QVector<ConditionWord> out;
    int group = 0;
    for (const QString &token : whereTokens) {
        // For a = 1 OR b = 2 the a lands in group 0 and b in group 1. The OR token itself also
        // gets an entry, in the new group.
        if (token.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
            ++group;
        ConditionWord w;
        // [[schema.]table.]column; the column is the last part
        const QStringList names = sqltext::namesAsRead(token);
        // Counted from the end, so s.t.c fills the three fields and a lone c just the column. A
        // token that yields no names keeps an empty column, which MakeProposals skips.
        const int n = int(names.size());
        if (n > 0)
            w.columnName = names.at(n - 1);
        if (n > 1)
            w.tableName = names.at(n - 2);
        if (n > 2)
            w.schemaName = names.at(n - 3);
        w.group = group;
        out << w;
    }
    return out;
}

QVector<QStringList> RotatedColumns(const QStringList &columns, int limit)
{
    QVector<QStringList> out;
    const int n = int(columns.size());
    // At least one column and no more than there are. With no columns `take` is 0 and the result
    // is empty.
    const int take = qMin(qMax(limit, 1), n);
    for (int k = 0; k < n; ++k) {
        QStringList list;
        // Wraps round the end so that each column leads one list: a, b, c with limit 2 gives (a,
        // b), (b, c) and (c, a).
        for (int j = 0; j < take; ++j)
            list << columns.at((k + j) % n);
        out << list;
    }
    return out;
}

QStringList RotatedColumnLists(const QStringList &columns, int limit)
{
    // The names are joined without quoting, so one that holds a comma cannot be split out again;
    // MakeProposals works from the lists for that reason.
    QStringList out;
    for (const QStringList &list : RotatedColumns(columns, limit))
        out << list.join(QStringLiteral(", "));
    return out;
}

namespace {

// The index's column list (SQL text: the items split at commas outside
// double quotes, the blanks between them dropped, quotes undone) compared
// name by name with the proposal's names as they are.
bool sameColumns(const QString &indexParams, const QStringList &columns)
{
    QStringList a;
    QString item;
    bool quoted = false;
    for (const QChar c : indexParams) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            a << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it. An empty parameter text thus still counts as one empty
    // item.
    a << item;
    // Must come before the loop, which indexes `columns` by the positions of `a`.
    if (a.size() != columns.size())
        return false;
    // Order matters: an index on (a, b) does not match the proposal (b, a). An expression such as
    // lower(a) is compared as text and does not equal the column a.
    for (int i = 0; i < a.size(); ++i)
        if (ExtractDQuote(a.at(i).trimmed()) != columns.at(i))
            return false;
    return true;
}

} // namespace

QVector<Proposal> MakeProposals(const QVector<Table> &tables, QVector<ConditionWord> &words, int limit,
                                const std::function<bool(const Table &)> &tableExists,
                                const std::function<bool(const Table &, const QString &)> &columnExists,
                                const QVector<QVector<ExistingIndex>> &existing)
{
    QVector<Proposal> out;
    // Names from the indexes of all tables go into one set, so a new name does not repeat one that
    // belongs to another table.
    QSet<QString> names;
    for (const QVector<ExistingIndex> &list : existing)
        for (const ExistingIndex &i : list)
            names.insert(i.name);
    // Groups count from 0, so the number of them is the highest plus one; with no words it stays 0
    // and nothing is proposed.
    int groups = 0;
    for (const ConditionWord &w : words)
        groups = qMax(groups, w.group + 1);

    // Table order decides: an unqualified column that exists in two tables goes to the earlier
    // one. A table that does not exist claims nothing, which leaves its words to the tables after
    // it.
    for (int t = 0; t < tables.size(); ++t) {
        const Table &table = tables.at(t);
        if (!tableExists(table))
            continue;
        for (int g = 0; g < groups; ++g) {
            QStringList columns;
            for (ConditionWord &w : words) {
                if (w.claimed || w.group != g || w.columnName.isEmpty())
                    continue;
                bool claim;
                if (!w.tableName.isEmpty())
                    // a table with an alias goes by its alias only
                    claim = table.alias.isEmpty()
                                ? w.tableName == table.name && (w.schemaName.isEmpty() || w.schemaName == table.schema)
                                : w.schemaName.isEmpty() && w.tableName == table.alias;
                else
                    claim = columnExists(table, w.columnName);
                if (!claim)
                    continue;
                // Set for repeated columns as well: a > 1 AND a < 9 uses up both words but adds a
                // once, since a list with the same column twice would be no use as an index.
                w.claimed = true;
                bool known = false;
                for (const QString &c : std::as_const(columns))
                    known = known || c == w.columnName;   // names as the server reads them
                if (!known)
                    columns << w.columnName;
            }
            for (const QStringList &list : RotatedColumns(columns, limit)) {
                Proposal p;
                p.table = t;
                p.type = QStringLiteral("NONUNIQUE INDEX");
                p.columnNames = list;
                // Shown names are for display. `columnNames` keeps the plain ones, which
                // sameColumns needs for its comparison.
                QStringList shown;
                for (const QString &c : list)
                    shown << ShownName(c);
                p.columns = shown.join(QStringLiteral(", "));
                const QString stem = QStringLiteral("IDX_") + table.name;
                p.name = stem;
                // The first free name is taken: for table t these are IDX_t, then IDX_t2, IDX_t3
                // and so on.
                for (int n = 2; names.contains(p.name); ++n)
                    p.name = stem + QString::number(n);
                // `existing` runs parallel to `tables`; value(t) gives an empty list when there is
                // no entry. The first btree index with the same columns lends its name and type to
                // the proposal.
                for (const ExistingIndex &i : existing.value(t))
                    if (i.btree && sameColumns(i.params, list)) {
                        p.exists = true;
                        p.name = i.name;
                        p.type = i.type;
                        break;
                    }
                // Added after the search for an existing index, so a generated name that was
                // replaced by a real one stays free for the next proposal.
                names.insert(p.name);
                out << p;
            }
        }
    }
    return out;
}

bool ParsePlanTime(const QStringList &planLines, PlanTime &time)
{
    static const QStringList markers{QStringLiteral("Execution Time: "), QStringLiteral("Execution time: "),
                                     QStringLiteral("Total runtime: ")};
    // Read from the end, since the time stands among the last lines of a plan. The markers differ
    // between server releases.
    for (int i = int(planLines.size()) - 1; i >= 0; --i) {
        const QString &line = planLines.at(i);
        for (const QString &m : markers) {
            const int at = int(line.indexOf(m));
            if (at < 0)
                continue;
            const QString rest = line.mid(at + m.size());
            const int blank = int(rest.indexOf(QLatin1Char(' ')));
            // The blank goes into both parts: "1.234 ms" splits into "1.234 " and " ms". Hence the
            // trim before the number is converted.
            time.number = blank < 0 ? rest : rest.left(blank + 1);
            time.unit = blank < 0 ? QString() : rest.mid(blank);
            bool ok = false;
            const double v = time.number.trimmed().toDouble(&ok);
            if (!ok)
                return false;
            // Whole thousandths, 1234 for 1.234, let TimeDifference subtract and test for zero
            // without floating-point rounding. After a failed conversion this field keeps its old
            // value.
            time.thousandths = qint64(std::llround(v * 1000.0));
            return true;
        }
    }
    return false;
}

QString TimeDifference(const PlanTime &before, const PlanTime &after)
{
    // Positive when the second run was faster, which is shown with a minus sign: 5000 before and
    // 3500 after give -1.5.
    const qint64 d = before.thousandths - after.thousandths;
    // The g format drops trailing zeros, so 2000 thousandths read as 2.
    auto text = [](qint64 v) { return QString::number(double(v) / 1000.0, 'g', 15); };
    if (d > 0)
        return QLatin1Char('-') + text(d);
    if (d == 0)
        return QStringLiteral(" ±0");
    return QLatin1Char('+') + text(-d);
}

} // namespace adviser
