/*
 * Builds the text of PostgreSQL arrays from lists of names or oids, so that a query can take a
 * whole list as one bound parameter. The overloads for object references pick out one field and
 * pass through the same quoting as plain string lists. The row loop binds its schemas that way
 * too, while the system schema test stands apart and needs no connection.
 */
#include "ddl/objectref.h"

#include "platform/pg/pgquery.h"

namespace ddl {

bool isSystemSchema(const QString &schema)
{
    if (schema == QLatin1String("pg_catalog") || schema == QLatin1String("information_schema")
        || schema == QLatin1String("pg_toast"))
        return true;
    const QLatin1String temp("pg_toast_temp_");
    // The bare prefix with nothing after it is refused here, since the digit loop below would run
    // zero times and accept it.
    if (!schema.startsWith(temp) || schema.size() == temp.size())
        return false;
    // Only ASCII digits pass: "pg_toast_temp_12" is accepted, "pg_toast_temp_1x" is not.
    for (int i = temp.size(); i < schema.size(); ++i)
        if (schema.at(i) < QLatin1Char('0') || schema.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

QString textArrayLiteral(const QStringList &items)
{
    QString out;
    out.reserve(items.size() * 16 + 2);
    out += QLatin1Char('{');
    for (int i = 0; i < items.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        // Quoting every element keeps commas and braces as text, an empty string as an element,
        // and the word NULL from becoming a null. The list a"b, NULL gives {"a\"b","NULL"}; an
        // empty list gives {}.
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

QString oidArrayLiteral(const QVector<quint32> &oids)
{
    QString out;
    out.reserve(oids.size() * 8 + 2);
    out += QLatin1Char('{');
    for (int i = 0; i < oids.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QString::number(oids.at(i));
    }
    out += QLatin1Char('}');
    return out;
}

namespace {
// Takes a pointer to member, so one body serves both reference types. Order and duplicates are
// kept, so literals made from the same list match by position.
template <typename Ref, typename Field>
QString fieldArrayLiteral(const QVector<Ref> &refs, Field field)
{
    QStringList s;
    s.reserve(refs.size());
    for (const Ref &r : refs)
        s << r.*field;
    return textArrayLiteral(s);
}
} // namespace

QString schemaArrayLiteral(const QVector<ObjectRef> &refs)
{
    return fieldArrayLiteral(refs, &ObjectRef::schema);
}

QString nameArrayLiteral(const QVector<ObjectRef> &refs)
{
    return fieldArrayLiteral(refs, &ObjectRef::name);
}

QString schemaArrayLiteral(const QVector<TableObjectRef> &refs)
{
    return fieldArrayLiteral(refs, &TableObjectRef::schema);
}

QString tableArrayLiteral(const QVector<TableObjectRef> &refs)
{
    return fieldArrayLiteral(refs, &TableObjectRef::table);
}

QString nameArrayLiteral(const QVector<TableObjectRef> &refs)
{
    return fieldArrayLiteral(refs, &TableObjectRef::name);
}

void forEachRowInSchemas(pg::Connection &conn, const QString &sql, const QStringList &schemas,
                         const std::function<void(const pg::Query &)> &row)
{
    pg::Query q(&conn);
    q.setSQL(sql);
    q.paramByName(QStringLiteral("SCHEMAS")).setAsString(textArrayLiteral(schemas));
    q.open();
    // The callback gets the live query on its current row, so it must copy what it needs before
    // returning; with no rows it is not called.
    for (q.first(); !q.eof(); q.next())
        row(q);
}

} // namespace ddl
