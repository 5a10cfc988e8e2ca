#pragma once
// A script of mixed statements for the SQL-text benchmarks: queries with
// joins, grouping and sub-queries, inserts, updates, deletes, comments and
// procedural blocks, repeated with varying names until it has `lines` lines.

#include <QString>
#include <QStringList>

inline QString benchScript(int lines)
{
    static const char *const blocks[] = {
        "select e.id, e.name, d.name as dept, count(*) cnt\n"
        "from emp e left outer join dept d on e.dept_id = d.id\n"
        "where e.salary between 100 and 200 and e.name like 'A%' -- %1\n"
        "group by e.id, e.name, d.name having count(*) > 1 order by 1, 2 desc;\n",
        "insert into log%1 (id, msg, created) values (%1, 'row, %1', now());\n",
        "update emp set salary = salary * 1.1, note = 'raise %1' where id = %1 and dept_id in (1, 2, 3);\n",
        "/* cleanup %1 */\ndelete from tmp where id < %1 or flag = 'x';\n",
        "select a.x, b.y from t%1 a, u b where a.k = b.k and a.z is not null\n"
        "union select c.x, c.y from v c where c.w = %1;\n",
        "DECLARE\nn integer;\nBEGIN\nIF n > %1 THEN\nn := 1;\nELSE\nn := 2;\nEND IF;\nEND;\n",
    };
    QString out;
    int count = 0, i = 0;
    while (count < lines) {
        const QString block = QString::fromLatin1(blocks[i % 6]).arg(i);
        out += block;
        count += block.count(QLatin1Char('\n'));
        ++i;
    }
    return out;
}

// The statements of a script, split after each ";" that ends a line.
inline QStringList benchStatements(const QString &script)
{
    QStringList out;
    QString cur;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        cur += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            out << cur;
            cur.clear();
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur;
    return out;
}
