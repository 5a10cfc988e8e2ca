#pragma once
// What the builder's tests share.

#include <QRegularExpression>
#include <QString>

// Layout-free form of a statement: blanks collapsed, none around commas,
// before or inside parentheses (the layout is the formatter's business, not
// the builder's).
inline QString flatSQL(const QString &sql)
{
    QString s = sql.simplified();
    static const QRegularExpression comma(QStringLiteral("\\s*,\\s*"));
    static const QRegularExpression open(QStringLiteral("\\s*\\(\\s*"));
    static const QRegularExpression close(QStringLiteral("\\s+\\)"));
    s.replace(comma, QStringLiteral(","));
    s.replace(open, QStringLiteral("("));
    s.replace(close, QStringLiteral(")"));
    return s;
}
