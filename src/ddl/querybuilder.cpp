#include "ddl/querybuilder.h"

#include "sqltext/sqllex.h"

#include <QSet>
#include <QStringList>

namespace ddl {

namespace {

void dropLast(QStringList &lines, int chars)
{
    if (!lines.isEmpty())
        lines.last().chop(chars);
}

// Whether an expression binds more loosely than the comparison written
// after it in a condition ("a OR b", "x = 1", "y IS NULL"...): such an
// expression goes into parentheses before its condition.
bool bindsLoosely(const QString &expr)
{
    static const QSet<QString> words = {QStringLiteral("AND"),     QStringLiteral("OR"),      QStringLiteral("NOT"),
                                        QStringLiteral("IS"),      QStringLiteral("ISNULL"),  QStringLiteral("NOTNULL"),
                                        QStringLiteral("LIKE"),    QStringLiteral("ILIKE"),   QStringLiteral("SIMILAR"),
                                        QStringLiteral("BETWEEN"), QStringLiteral("IN")};
    static const QSet<QString> ops = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                      QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                      QStringLiteral("!=")};
    return pg::sqlHasTopLevel(expr, words, ops);
}

// One condition of a grid row as it goes into the AND list of WHERE or
// HAVING: the row's expression (in parentheses where it binds more loosely
// than its condition) and its condition, all in parentheses when an OR
// would otherwise split the AND list.
QString rowCondition(const QString &expr, const QString &cond)
{
    QString e = expr;
    if (!queryTrim(e).isEmpty() && bindsLoosely(e))
        e = QLatin1Char('(') + queryTrim(e) + QLatin1Char(')');
    QString c = e + QLatin1Char(' ') + cond;
    if (queryHasTopLevelOr(c))
        c = QLatin1Char('(') + queryTrim(c) + QLatin1Char(')');
    return c;
}

} // namespace

QString queryTrim(const QString &s)
{
    int b = 0, e = s.size();
    auto white = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n');
    };
    while (b < e && white(s.at(b)))
        ++b;
    while (e > b && white(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

bool QueryTable::isSubquery() const
{
    return name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')'));
}

bool querySelectKind(QueryKind kind)
{
    return kind == QueryKind::Select || kind == QueryKind::CreateView;
}

QString queryCompareSign(QueryCompare compare)
{
    switch (compare) {
    case QueryCompare::Equal: return QStringLiteral("=");
    case QueryCompare::Greater: return QStringLiteral(">");
    case QueryCompare::GreaterOrEqual: return QStringLiteral(">=");
    case QueryCompare::Less: return QStringLiteral("<");
    case QueryCompare::LessOrEqual: return QStringLiteral("<=");
    case QueryCompare::NotEqual: return QStringLiteral("!=");
    }
    return QStringLiteral("=");
}

QString queryTableAlias(const QueryTable &table, sqltext::NameCase nameCase)
{
    const QString a = queryTrim(table.alias);
    if (!a.isEmpty())
        return sqltext::quoteCatalogIdent(a, sqltext::NameCase::Lower);
    return sqltext::quoteCatalogIdent(table.name, nameCase);
}

QString querySchemaPrefix(const QueryTable &table, const QString &defaultSchema, sqltext::NameCase nameCase)
{
    // The catalog's name as it is: blanks at its ends are part of it.
    // Only the session's own schema, byte for byte, goes without: "Public" is
    // another schema than public, and a bare name would find the table of
    // the same name in the session's schema.
    if (table.schema.isEmpty() || table.schema == defaultSchema)
        return QString();
    return sqltext::quoteCatalogIdent(table.schema, nameCase) + QLatin1Char('.');
}

QString queryQualifier(const QueryTable &table, QueryKind kind, sqltext::NameCase nameCase)
{
    if (querySelectKind(kind) || !queryTrim(table.alias).isEmpty())
        return queryTableAlias(table, nameCase) + QLatin1Char('.');
    return QString();
}

QString queryColumnRef(const QueryTable &table, QueryKind kind, const QString &column, sqltext::NameCase nameCase)
{
    if (column == QLatin1String("*"))
        return queryQualifier(table, kind, nameCase) + column;
    return queryQualifier(table, kind, nameCase) + sqltext::quoteCatalogIdent(column, nameCase);
}

QString queryFromEntry(const QueryTable &table, const QString &defaultSchema, sqltext::NameCase nameCase)
{
    // A subquery goes into the list as the query itself; it then needs the
    // alias the server asks of every subquery in FROM.
    QString entry = table.isSubquery()
        ? table.name
        : querySchemaPrefix(table, defaultSchema, nameCase) + sqltext::quoteCatalogIdent(table.name, nameCase);
    if (!queryTrim(table.alias).isEmpty()) {
        const QString alias = queryTableAlias(table, nameCase);
        if (alias != table.name && sqltext::unquoteIdent(alias) != table.name)
            entry += QLatin1Char(' ') + alias;
    }
    return entry;
}

bool queryHasTopLevelOr(const QString &condition)
{
    static const QSet<QString> orWord = {QStringLiteral("OR")};
    return pg::sqlHasTopLevel(condition, orWord);
}

QString querySQL(const QueryDesign &design)
{
    QStringList lines;
    const QueryKind kind = design.kind;
    const sqltext::NameCase nameCase = design.nameCase;
    const bool select = querySelectKind(kind);
    const bool any = !design.tables.isEmpty();
    const int tableCount = design.tables.size();
    // A line whose ends are not both tables of the design joins nothing.
    QVector<const QueryJoinLine *> joins;
    for (const QueryJoinLine &c : design.joins)
        if (c.from >= 0 && c.from < tableCount && c.to >= 0 && c.to < tableCount)
            joins << &c;
    auto fromEntry = [&](int table) { return queryFromEntry(design.tables.at(table), design.defaultSchema, nameCase); };
    // UPDATE and DELETE name one table, whose columns may stand bare. A
    // line that reaches any other table names the table of each of its
    // columns: left bare, "t.id = u.id" would read "id = id", true on every
    // row of t. (The other table is in no FROM list, so the server refuses
    // such a statement rather than touching more rows than it says.)
    const bool oneTable = kind == QueryKind::Update || kind == QueryKind::Delete;
    auto columnOf = [&](int table, const QString &column, bool named) {
        const QueryTable &t = design.tables.at(table);
        return (named ? queryTableAlias(t, nameCase) + QLatin1Char('.') : queryQualifier(t, kind, nameCase))
            + sqltext::quoteCatalogIdent(column, nameCase);
    };
    auto condition = [&](const QueryJoinLine *c) {
        const bool named = oneTable && (c->from != 0 || c->to != 0);
        return columnOf(c->from, c->fromColumn, named) + QLatin1Char(' ') + queryCompareSign(c->compare)
            + QLatin1Char(' ') + columnOf(c->to, c->toColumn, named);
    };

    if (kind == QueryKind::CreateView)
        lines << QStringLiteral("CREATE VIEW ") + sqltext::quoteCatalogIdent(design.viewName, nameCase) + QStringLiteral(" AS ");

    // Outer join lines become JOIN clauses of the FROM list (the server
    // knows no "(+)"); inner ones stay conditions of the WHERE clause.
    QSet<const QueryJoinLine *> inFrom;
    if (select) {
        if (any)
            lines << QStringLiteral("SELECT");
        bool wrote = false;
        for (const QueryColumn &col : design.columns) {
            if ((col.expression.isEmpty() && col.alias.isEmpty()) || !col.shown)
                continue;
            QString expr = col.expression;
            if (!col.aggregate.isEmpty())
                expr = col.aggregate + QLatin1Char('(') + col.expression + QLatin1Char(')');
            if (!col.alias.isEmpty())
                expr += QLatin1Char(' ') + col.alias;
            if (lines.isEmpty())
                lines << QStringLiteral("SELECT");
            lines << QStringLiteral("  ") + expr + QLatin1Char(',');
            wrote = true;
        }
        if (wrote)
            dropLast(lines, 1);
        if (any) {
            lines << QStringLiteral("FROM");
            QVector<bool> placed(tableCount, false);
            for (int t = 0; t < tableCount; ++t) {
                if (placed[t])
                    continue;
                placed[t] = true;
                QString entry = fromEntry(t);
                for (;;) {
                    const QueryJoinLine *next = nullptr;
                    int joined = -1;
                    QString word;
                    for (const QueryJoinLine *c : std::as_const(joins)) {
                        if (c->join == QueryJoin::Inner || inFrom.contains(c))
                            continue;
                        const bool left = c->join == QueryJoin::LeftOuter;
                        if (placed[c->from] && !placed[c->to]) {
                            joined = c->to;
                            word = left ? QStringLiteral("LEFT JOIN ") : QStringLiteral("RIGHT JOIN ");
                        } else if (placed[c->to] && !placed[c->from]) {
                            joined = c->from;
                            word = left ? QStringLiteral("RIGHT JOIN ") : QStringLiteral("LEFT JOIN ");
                        } else {
                            continue;
                        }
                        next = c;
                        break;
                    }
                    if (!next)
                        break;
                    placed[joined] = true;
                    QStringList on;
                    for (const QueryJoinLine *c : std::as_const(joins)) {
                        if (c->join == QueryJoin::Inner || inFrom.contains(c))
                            continue;
                        const bool touches = c->from == joined || c->to == joined;
                        if (touches && placed[c->from] && placed[c->to]) {
                            on << condition(c);
                            inFrom.insert(c);
                        }
                    }
                    entry += QLatin1Char(' ') + word + fromEntry(joined) + QStringLiteral(" ON ")
                        + on.join(QStringLiteral(" AND "));
                }
                lines << QStringLiteral("  ") + entry + QLatin1Char(',');
            }
            dropLast(lines, 1);
        }
    } else if (kind == QueryKind::Insert) {
        if (any)
            lines << QStringLiteral("INSERT INTO ") + fromEntry(0);
        QString cols, vals;
        for (const QueryColumn &col : design.columns) {
            if (col.alias.isEmpty())
                continue;
            if (!cols.isEmpty()) {
                cols += QStringLiteral(", ");
                vals += QStringLiteral(", ");
            }
            cols += col.expression;
            vals += col.alias;
        }
        if (!cols.isEmpty())
            lines << QStringLiteral("  (") + cols + QLatin1Char(')');
        if (!vals.isEmpty())
            lines << QStringLiteral("  VALUES(") + vals + QLatin1Char(')');
    } else if (kind == QueryKind::Update) {
        if (any)
            lines << QStringLiteral("UPDATE ") + fromEntry(0) + QStringLiteral(" SET");
        bool wrote = false;
        for (const QueryColumn &col : design.columns) {
            if (col.expression.isEmpty() || col.alias.isEmpty())
                continue;
            lines << QStringLiteral("  ") + col.expression + QStringLiteral(" = ") + col.alias + QLatin1Char(',');
            wrote = true;
        }
        if (wrote)
            dropLast(lines, 1);
    } else if (kind == QueryKind::Delete) {
        if (any)
            lines << QStringLiteral("DELETE FROM ") + fromEntry(0);
    }

    // WHERE (join lines not written in FROM, then the conditions of the
    // rows) and HAVING (the conditions of grouped rows).
    auto conditions = [&](const QString &keyword, QStringList conds, bool grouped) {
        for (const QueryColumn &col : design.columns) {
            const bool groupRow = col.grouping != QueryGrouping::None;
            if (!col.condition.isEmpty() && groupRow == grouped)
                conds << rowCondition(col.expression, col.condition);
        }
        if (conds.isEmpty())
            return;
        lines << keyword;
        for (const QString &c : std::as_const(conds))
            lines << QStringLiteral("  ") + c + QStringLiteral(" AND ");
        dropLast(lines, 5);
    };
    const bool conditional = kind != QueryKind::Insert && kind != QueryKind::None;
    if (conditional) {
        QStringList joinConditions;
        for (const QueryJoinLine *c : std::as_const(joins))
            if (!inFrom.contains(c))
                joinConditions << condition(c);
        conditions(QStringLiteral("WHERE"), joinConditions, false);
    }

    if (select) {
        QStringList group;
        for (const QueryColumn &col : design.columns)
            if (!col.expression.isEmpty() && col.grouping == QueryGrouping::GroupBy)
                group << col.expression;
        if (!group.isEmpty())
            lines << QStringLiteral("GROUP BY ") + group.join(QLatin1Char(','));
    }

    if (conditional)
        conditions(QStringLiteral("HAVING"), QStringList(), true);

    if (select) {
        QStringList items;
        for (int i : design.orderBy) {
            if (i < 0 || i >= design.columns.size())
                continue;
            const QueryColumn &col = design.columns.at(i);
            QString item = col.alias.isEmpty() ? col.expression : col.alias;
            if (col.descending)
                item += QStringLiteral(" DESC");
            items << item;
        }
        if (!items.isEmpty())
            lines << QStringLiteral("ORDER BY ") + items.join(QLatin1Char(','));
    }

    return lines.join(QLatin1Char('\n'));
}

} // namespace ddl
