/*
 * Brings together a small database script, a list of statements to format, the option sets to
 * format them with, and a lexer that compares two texts. parseOptions() turns a line of
 * optionSets() into options for the formatter; tokens() then reads the text before and after, and
 * sameMeaning() compares the two lists, which describe() can print. The lexer walks the text once
 * with an index and leaves strings and numbers to helpers in detail, which give the position just
 * behind the piece they read. The functions are inline and share no state, so the header can be
 * included in several sources.
 */
#pragma once
// Real statements for the formatter tests, and a small tokenizer of our own
// that reads SQL the way the server does. The formatter may change white
// space and the case of names and keywords, nothing else: the token stream
// of a formatted text, read by this tokenizer, must equal the original's.

#include "sqltext/sqlformat.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace sqlcorpus {

// A corpus entry: `sql` is what gets formatted. When `wrap` is given, the
// text run on the server is `wrap` with "%BODY%" replaced by the (formatted)
// text, for bodies of procedures that cannot run on their own. `check` is
// run after the statement, in the same transaction, to see its effect.
// `since` is the oldest server (libpq's number) that takes the statement;
// 0: every server.
struct Entry {
    const char *name;
    QString sql;
    QString check;
    QString wrap;
    // Entries that leave this out run on every server; merge gives 150000, which is version 15.
    int since = 0;
};

// Tables and rows the corpus runs against.
inline QString fixture()
{
    // Several statements in one string, so it needs a call that accepts more than one. The serial
    // ids follow the order of the rows: Alice 1, Bob 2, O'Brien 3, Zoë 4. Zoë has NULL in all the
    // optional columns, and department 3 has no employees, which gives joins and null tests
    // something to miss.
    return QStringLiteral(
        "CREATE TABLE dept (id int PRIMARY KEY, dname text);"
        "CREATE TABLE emp (id serial PRIMARY KEY, name text NOT NULL, dept int, sal numeric(10,2),"
        " hired date, tags text[], doc jsonb);"
        "CREATE TABLE log (id serial PRIMARY KEY, msg text);"
        "INSERT INTO dept VALUES (1, 'Sales'), (2, 'R&D'), (3, 'O''Brien''s');"
        "INSERT INTO emp (name, dept, sal, hired, tags, doc) VALUES"
        " ('Alice', 1, 5000, '2020-01-01', '{a,b}', '{\"k\": 1, \"x\": \"y\"}'),"
        " ('Bob', 2, 4000, '2021-06-01', '{b}', '{\"k\": 2}'),"
        " ('O''Brien', 1, 3000, '2019-03-15', '{}', '{\"k\": 3, \"x\": \"z\"}'),"
        " ('Zoë', NULL, NULL, NULL, NULL, NULL);");
}

// Puts the sequences back where they stood after the fixture, so a run
// gives the same generated keys as the one before it.
inline QString resetSequences()
{
    // A rollback does not undo what a sequence has handed out, so this has to be done explicitly.
    // The next employee gets 5, behind the four of the fixture; the next log row gets 1, because
    // false marks the value as not yet used. The names are those the server gives to the serial
    // columns.
    return QStringLiteral("SELECT setval('emp_id_seq', 4), setval('log_id_seq', 1, false);");
}

// The braces fill an Entry in the order name, sql, check, wrap, since, and an empty pair leaves a
// null string. Line ends, tabs and runs of blanks inside the literals are part of the cases, so
// they must not be tidied.
inline QList<Entry> corpus()
{
    // Results depend on the fixture and on fresh sequences. In "procedure body" the loop counts
    // three employees with a salary, so n > 2 holds, the log row becomes "x many" and the function
    // returns its id, 1. In the cursor body the ids 1 and 2 add up to 3, and the two rows counted
    // make 5. The dollar tag of a wrap must not occur in its body, or the body would end early.
    return {
        {"cte",
         "with d as (select id, dname from dept where id < 3),\n"
         "     e as (select name, dept, sal from emp)\n"
         "select d.dname, count(*) as n, sum(e.sal) total\n"
         "  from d join e on e.dept = d.id\n"
         " group by d.dname having count(*) >= 1 order by 1",
         {}, {}},
        {"window functions",
         "select name, sal, rank() over (partition by dept order by sal desc) as r,\n"
         "sum(sal) over (order by hired rows between unbounded preceding and current row) as running\n"
         "from emp order by name",
         {}, {}},
        {"string constants",
         "select E'tab\\there', E'it\\'s', e'a\\' and b = 1 -- x', B'1010', x'FF',\n"
         "U&'d\\0061t\\+000061', 'O''Brien', $$dollar 'quoted' -- $$, $q$ /* no comment $q$,\n"
         "'multi\n    line\r\n  text', 'con'\n   'tinued', '\ttab'",
         {}, {}},
        {"conditions",
         "select name from emp where sal between 3000 and 4500 and name <> 'x'\n"
         "or dept in (1, 2) and not (sal is null) order by name",
         {}, {}},
        {"operators",
         "select name, doc->>'x' as x, doc #>> '{k}' as k, doc->'k' from emp\n"
         "where doc @> '{\"k\": 1}' or doc ? 'x' or tags && array['b'] or name ~* '^o'\n"
         "or tags <@ array['a','b','c'] order by 1",
         {}, {}},
        {"signs",
         "select 5 - -1 as a, 2*-3 as b, 10/-2 as c, - - 4 as d, -sal from emp\n"
         "where sal > - -1 and sal >= -(-1) order by 1",
         {}, {}},
        {"joins and subqueries",
         "select e.name, x.dname from emp e left outer join (select id, dname from dept) x on x.id = e.dept\n"
         "inner join dept d2 on d2.id = e.dept\n"
         "where e.id in (select id from emp where sal > 1000) and not exists (select 1 from log)\n"
         "order by e.name",
         {}, {}},
        {"union", "select name from emp union select dname from dept order by 1", {}, {}},
        {"insert on conflict",
         "insert into dept (id, dname) values (1, 'X'), (9, 'New')\n"
         "on conflict (id) do update set dname = excluded.dname || '!' returning id, dname",
         "select * from dept order by id", {}},
        {"update from",
         "update emp set sal = sal * 1.1, name = upper(name) from dept\n"
         "where dept.id = emp.dept and dept.dname = 'Sales' returning emp.id, emp.sal",
         "select id, name, sal from emp order by id", {}},
        {"delete using",
         "delete from emp using dept where emp.dept = dept.id and dept.dname like 'R%'",
         "select id from emp order by id", {}},
        {"insert select",
         "insert into log (msg) select name from emp where dept = 1 order by name",
         "select * from log order by id", {}},
        {"comment on",
         "comment on table emp is 'Employees: O''Brien''s table';\n"
         "comment on column emp.sal is E'monthly\\npay'",
         "select obj_description('emp'::regclass), col_description('emp'::regclass, 4)", {}},
        {"function with a dollar body",
         "create function add_log(p text) returns int language plpgsql as $body$\n"
         "declare v_id int;\n"
         "begin\n"
         "  insert into log (msg) values (p) returning id into v_id;\n"
         "  return v_id;\n"
         "end;\n"
         "$body$;",
         "select add_log('x'), add_log('y'), (select string_agg(msg, ',') from log)", {}},
        {"procedure body",
         "DECLARE\n"
         "v_id int;\n"
         "n int := 0;\n"
         "r record;\n"
         "BEGIN\n"
         "INSERT INTO log (msg) VALUES (p) RETURNING id INTO v_id;\n"
         "FOR r IN SELECT name, sal FROM emp WHERE sal IS NOT NULL ORDER BY name LOOP\n"
         "n := n + 1;\n"
         "END LOOP;\n"
         "IF n > 2 THEN\n"
         "UPDATE log SET msg = msg || ' many' WHERE id = v_id;\n"
         "ELSIF n = 0 THEN\n"
         "RETURN -1;\n"
         "ELSE\n"
         "NULL;\n"
         "END IF;\n"
         "SELECT count(*) INTO n FROM log;\n"
         "WHILE n > 0 LOOP\n"
         "n := n - 1;\n"
         "END LOOP;\n"
         "RETURN v_id;\n"
         "EXCEPTION\n"
         "WHEN division_by_zero THEN\n"
         "RETURN -2;\n"
         "WHEN OTHERS THEN\n"
         "RAISE NOTICE 'err %', SQLERRM;\n"
         "RETURN -3;\n"
         "END;",
         "select f_body('x'), (select string_agg(msg, ',' order by id) from log)",
         "create function f_body(p text) returns int language plpgsql as $fb$%BODY%$fb$"},
        {"procedure body with a cursor and a select into",
         "DECLARE\n"
         "c CURSOR FOR SELECT id, msg FROM log ORDER BY id;\n"
         "total int := 0;\n"
         "BEGIN\n"
         "INSERT INTO log (msg) VALUES ('a'), ('b');\n"
         "FOR x IN c LOOP\n"
         "total := total + x.id;\n"
         "END LOOP;\n"
         "SELECT total + count(*) INTO total FROM log WHERE msg IN ('a', 'b');\n"
         "RETURN total;\n"
         "END;",
         "select f_cur()",
         "create function f_cur() returns int language plpgsql as $$%BODY%$$"},
        {"do block", "do $$begin perform 1; end$$;\nselect 1", {}, {}},
        {"case", "select name, case when sal > 4000 and dept = 1 then 'high'\n"
                 "when sal is null or dept is null then 'none' else 'low' end as band\n"
                 "from emp order by name",
         {}, {}},
        {"casts and special functions",
         "select '2020-01-01'::date + 1 as d, extract(year from hired) as y,\n"
         "substring(name from 1 for 2) as s, cast(sal as int) as i, name::varchar(3) as v,\n"
         "trim(both ' ' from name) as t, position('o' in name) as p from emp order by id",
         {}, {}},
        {"quoted names and case",
         "select e.name as \"Name\", e.\"sal\", 1 as zoë_col, 2 as 名前, 3 AS MixedCase\n"
         "from emp as e where e.\"name\" = 'Bob'",
         {}, {}},
        {"comments",
         "select name, -- the name, it's\n"
         "sal /* salary */ from emp -- trailing\n"
         "where dept = 1 -- dept\n"
         "and sal > 0 /* nested /* comment */ still */ order by name",
         {}, {}},
        {"group and order",
         "select dept, count(*), max(sal) from emp group by dept order by dept nulls first, 2 desc",
         {}, {}},
        {"several statements",
         "create temp table tt (a int, b text);\n"
         "insert into tt values (1, 'x'), (2, 'y');\n"
         "update tt set b = b || a where a = 2;\n"
         "select sum(a), string_agg(b, '') from tt",
         {}, {}},
        {"like and escape",
         "select name from emp where name ilike 'a%' or name like 'O\\_%' escape '\\' order by 1", {}, {}},
        {"for update", "select id from emp where id = 1 for update", {}, {}},
        {"arrays and named arguments",
         "select tags[1], array_length(tags, 1), array[1,2,3] @> array[2] as c,\n"
         "make_interval(days => 2, hours => -1) as iv from emp order by id",
         {}, {}},
        {"aggregate filter",
         "select string_agg(name, ',' order by name) filter (where sal > 0) as s, count(*) filter (where dept = 1)\n"
         "from emp",
         {}, {}},
        {"view with column names",
         "create view v_emp (n, s) as select name, sal from emp where sal > 0",
         "select * from v_emp order by n", {}},
        {"partial index",
         "create index emp_name_idx on emp (lower(name)) where sal > 0 and dept in (1, 2)",
         "select indexdef from pg_indexes where indexname = 'emp_name_idx'", {}},
        {"trigger",
         "create function trg_f() returns trigger language plpgsql as $$\n"
         "begin new.msg := upper(new.msg); return new; end $$;\n"
         "create trigger log_upper before insert or update on log for each row execute function trg_f();\n"
         "insert into log (msg) values ('low')",
         "select msg from log", {}},
        {"values and limit",
         "select * from (values (1, 'a'), (2, 'b')) as v(n, s) where n > 0 order by n desc limit 1 offset 0",
         {}, {}},
        {"comments where keywords follow",
         "select e.name from emp e left -- outer\njoin dept d on d.id = e.dept\n"
         "where (e.sal > 0 -- positive\nor e.sal is null) and e.id > 0 -- last\n"
         "order by e.name -- done",
         {}, {}},
        {"names that look like keywords",
         "select \"from\", \"select\", \"Where\" from (select 1 as \"from\", 2 as \"select\", 3 as \"Where\") as \"order\"\n"
         "where \"from\" = 1 and (\"select\")::int = 2",
         {}, {}},
        {"numbers, casts and semicolons in text",
         "select 1e-3 as a, .5 as b, 1.5E+2 as c, (sal)::text as d, ';' as e, 1 as straße\n"
         "from emp where id = 1\n"
         ";",
         {}, {}},
        {"merge",
         "merge into dept d using (select 2 as id, 'Dev' as dname union all select 7, 'Ops') s on d.id = s.id\n"
         "when matched and d.dname <> s.dname then update set dname = s.dname\n"
         "when not matched then insert (id, dname) values (s.id, s.dname)",
         "select * from dept order by id", {}, 150000},
        {"grant, prepare and explain",
         "grant select, update (dname) on dept to public;\n"
         "prepare q(int) as select name from emp where id = $1 or id = $1 + 1 order by 1;\n"
         "execute q(1);\n"
         "explain (costs off) select d.dname from dept d where d.id in (select dept from emp where sal > 0);\n"
         "deallocate q",
         "select grantee, privilege_type from information_schema.role_table_grants"
         " where table_name = 'dept' and grantee = 'PUBLIC' order by 2", {}},
        {"distinct from, rows and any",
         "select count(*) from emp where dept is distinct from 2 and (id, dept) in ((1, 1), (3, 1))\n"
         "or sal = any('{4000,5000}'::numeric[]) or hired is not distinct from null",
         {}, {}},
        {"table with checks and defaults",
         "create table tc (a int default -1 check (a <> 0 and a > -10), b text default E'x\\\\' check (b <> ''),\n"
         "c interval default interval '1 day', u&\"d\\0061\" int);\n"
         "insert into tc (b) values (default) returning *",
         "select column_name, column_default from information_schema.columns where table_name = 'tc' order by 1", {}},
        {"line ends, tabs and tight comments",
         "select a/*x*/+b as s,\t-- tab\tin a comment\r\n"
         "\tc--tight\r\nfrom (select 1 as a, 2 as b, 3 as c) t\r\nwhere a = 1;;",
         {}, {}},
        {"ordered-set aggregates, named arguments, continued E strings",
         "select percentile_cont(0.5) within group (order by sal) as med, mode() within group (order by dept) as m,\n"
         "2 */* times */ 3 as six, E'a\\n'\n  'b\\'s' as e\n"
         "from emp where make_interval(days := 1) > interval '1 hour' and id > 0",
         {}, {}},
        {"window order inside the final order by",
         "select name from emp order by rank() over (partition by dept order by sal desc), name", {}, {}},
        {"strings continued across line comments",
         "select 'a' -- first\n'b' as ab, 'c'\n-- between\n  -- and more\n\n'd' as cd,\n"
         "E'e\\'' -- x\n'\\'f' as ef, 'g' /* a block comment joins nothing */, 'h'\r-- y\r'i' as hi\n"
         "from emp where name = 'Al' -- name\n'ice' order by 1",
         {}, {}},
        {"insert defaults and multi-row",
         "insert into log (msg) values ('a, b'), ('c'); insert into log default values",
         "select id, msg from log order by id", {}},
    };
}

// --- tokenizer -----------------------------------------------------------------

struct Token {
    // Word is a name or keyword outside quotes, where case does not matter. Exact is all other
    // code, compared character by character. Comment is kept apart because sameMeaning() lets
    // comments move.
    enum Kind { Word, Exact, Comment };
    Kind kind;
    QString text; // words upper-cased (A-Z only), comments with white space collapsed
    // Text alone does not decide; the kinds must agree as well.
    bool operator==(const Token &o) const { return kind == o.kind && text == o.text; }
};

namespace detail {

// Every UTF-16 unit from 0x80 up counts as a letter, so ë, 名 and both halves of a surrogate pair
// belong to a name, whatever Unicode class they have.
inline bool identStart(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x80 || u == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
// Because a dollar sign may stand inside a name, "a$$" is one name and opens no dollar quote.
inline bool identPart(QChar c)
{
    return identStart(c) || c == QLatin1Char('$') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}
// The colon is not among these; tokens() reads "::" and ":=" on its own.
inline bool opChar(QChar c)
{
    return QStringLiteral("+-*/<>=~!@#%^&|`?").contains(c);
}
// Only a to z change, by the distance of 32 between the two cases in ASCII. QString::toUpper()
// would go further and turn straße into STRASSE, while this gives STRAßE, so a formatter that
// changes the ß is caught.
inline QString asciiUpper(QString s)
{
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return s;
}
// Trims the ends and makes each run of white space one blank, so a block comment that was indented
// anew still compares equal: a line end followed by four blanks counts the same as a single blank.
inline QString collapse(const QString &s)
{
    return s.simplified();
}

// End of a quoted text beginning at `i` (the quote itself).
inline int quotedEnd(const QString &s, int i, bool backslash)
{
    // The opening character also closes the text, so one loop serves both strings and quoted
    // names. The result is the index behind the closing quote, or -1 when the text ends first.
    const QChar q = s.at(i);
    ++i;
    while (i < s.size()) {
        // Skips the character behind the backslash whatever it is, so the quote in E'it\'s' does
        // not close the string. A backslash at the very end moves the index past the text, which
        // ends the loop with -1.
        if (backslash && s.at(i) == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (s.at(i) == q) {
            // A doubled quote stands for one quote inside the text. In 'O''Brien' the pair at 2
            // and 3 is stepped over and the quote at 9 closes it, giving 10.
            if (i + 1 < s.size() && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

// A string constant beginning at `i` (its quote), with the strings that
// continue it: two strings are one constant when only blanks and "--"
// comments stand between them and a line ends (LF or CR) among them; the
// continuing one is read the way the first is (with backslash escapes when
// `backslash`). A block comment between them joins nothing. Gives the end
// (-1 when a piece is not closed), the pieces joined without what stands
// between them in `joined`, and the comments between them in `comments`.
inline int stringEnd(const QString &s, int i, bool backslash, QString *joined = nullptr,
                     QStringList *comments = nullptr)
{
    int e = quotedEnd(s, i, backslash);
    if (joined && e > 0)
        *joined = s.mid(i, e - i);
    // Each round looks for one more piece behind e. A piece that is not closed makes e -1, which
    // ends the loop and is also the result.
    while (e > 0) {
        // A separate index looks ahead, and e moves only when another string is found. Otherwise
        // the blanks and comments passed here are left for the caller to read.
        int q = e;
        bool nl = false;
        // Collected for this gap only and handed out once a string follows. Given out earlier,
        // comments behind the last piece would be reported here and then again by tokens().
        QStringList between;
        while (q < s.size()) {
            // the server's blanks only: space, tab, LF, CR, form feed, vertical tab
            if (QStringView(u" \t\n\r\f\v").contains(s.at(q))) {
                if (s.at(q) == QLatin1Char('\n') || s.at(q) == QLatin1Char('\r'))
                    nl = true;
                ++q;
            } else if (s.at(q) == QLatin1Char('-') && q + 1 < s.size() && s.at(q + 1) == QLatin1Char('-')) {
                const int from = q;
                // Stops before the line end, so the next round sees it and sets nl: a comment
                // between two pieces always brings the line end they need.
                while (q < s.size() && s.at(q) != QLatin1Char('\n') && s.at(q) != QLatin1Char('\r'))
                    ++q;
                between << collapse(s.mid(from, q - from));
            } else {
                break;
            }
        }
        // Two strings on one line, or with a block comment between them, stop here and stay two
        // tokens. Other code behind the blanks ends the search in the same way.
        if (!nl || q >= s.size() || s.at(q) != QLatin1Char('\''))
            break;
        e = quotedEnd(s, q, backslash);
        // The pieces are joined with their quotes, and nothing of the gap goes in, so the
        // formatter may lay it out differently.
        if (joined && e > 0)
            *joined += s.mid(q, e - q);
        if (comments)
            *comments << between;
    }
    return e;
}

// Where a number beginning at `i` ends. The server reads the longest token
// it can, and a number with name characters right behind it is one token
// that it refuses ("trailing junk"): "1abc", "0x1F", "1_000", and "1e5$a$"
// too (1 followed by the name e5$a$), while "1e+5$a$" is a number and a
// dollar quote, and "0$a$" a number and a dollar quote.
inline int numberEnd(const QString &s, int i)
{
    // Includes the bounds check, so the scans below may ask about a position behind the end.
    const auto digit = [&](int k) { return k < s.size() && s.at(k) >= QLatin1Char('0') && s.at(k) <= QLatin1Char('9'); };
    int e = i;
    while (digit(e))
        ++e;
    // A point followed by another is a range, as in 1..10: the number ends behind the 1. A single
    // point belongs to the number even with no digit after it, and a number like .5 starts here
    // with no digits before it.
    if (e < s.size() && s.at(e) == QLatin1Char('.') && !(e + 1 < s.size() && s.at(e + 1) == QLatin1Char('.'))) {
        ++e;
        while (digit(e))
            ++e;
    }
    // an exponent with a sign (one without is a name behind the mantissa)
    if (e + 2 < s.size() && (s.at(e) == QLatin1Char('e') || s.at(e) == QLatin1Char('E'))
        && (s.at(e + 1) == QLatin1Char('+') || s.at(e + 1) == QLatin1Char('-')) && digit(e + 2)) {
        // Reached only when a digit follows the sign, so 1e+5 is read whole, while in 1e+x the
        // sign is left to be an operator.
        e += 2;
        while (digit(e))
            ++e;
    }
    // Also completes a plain exponent: in 1e5 the mantissa ends behind the 1 and "e5" is taken
    // here as name characters. In 0$a$ nothing is added, since a dollar sign cannot start a name.
    if (e < s.size() && identStart(s.at(e)))
        while (e < s.size() && identPart(s.at(e)))
            ++e;
    return e;
}

} // namespace detail

// The tokens of `sql`. An unterminated string or comment gives a last token
// "<unterminated>".
inline QList<Token> tokens(const QString &sql)
{
    using namespace detail;
    QList<Token> out;
    const QString &s = sql;
    int i = 0;
    // Takes the range from `from` up to but not including `to`, unchanged.
    auto exact = [&](int from, int to) { out.append({Token::Exact, s.mid(from, to - from)}); };
    // Each branch moves i forward by at least one character or returns, which is what ends the
    // loop. Order matters: comments are tested before operators, because -, / and * are operator
    // characters too, and a parameter such as $1 before dollar quotes.
    while (i < s.size()) {
        const QChar c = s.at(i);
        // A null character at the end of the text, which matches none of the tests below, so they
        // need no bounds check.
        const QChar n = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && n == QLatin1Char('-')) {
            // The line end is not part of the comment; it is skipped as white space in the next
            // round.
            int e = i;
            while (e < s.size() && s.at(e) != QLatin1Char('\n') && s.at(e) != QLatin1Char('\r'))
                ++e;
            out.append({Token::Comment, collapse(s.mid(i, e - i))});
            i = e;
        } else if (c == QLatin1Char('/') && n == QLatin1Char('*')) {
            int depth = 0, e = i;
            while (e + 1 < s.size()) {
                if (s.at(e) == QLatin1Char('/') && s.at(e + 1) == QLatin1Char('*')) {
                    ++depth;
                    e += 2;
                } else if (s.at(e) == QLatin1Char('*') && s.at(e + 1) == QLatin1Char('/')) {
                    e += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++e;
                }
            }
            // The text ran out inside the comment. Reading on would take its words for code, so
            // the list ends here.
            if (depth != 0) {
                out.append({Token::Exact, QStringLiteral("<unterminated>")});
                return out;
            }
            out.append({Token::Comment, collapse(s.mid(i, e - i))});
            i = e;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString joined;
            QStringList between;
            // Only strings can be continued on a later line; a quoted name ends at its own quote,
            // and joined stays empty for it.
            const int e = c == QLatin1Char('"') ? quotedEnd(s, i, false) : stringEnd(s, i, false, &joined, &between);
            if (e < 0) {
                out.append({Token::Exact, QStringLiteral("<unterminated>")});
                return out;
            }
            // (the white space between continued strings is layout, the
            // comments there are comments)
            out.append({Token::Exact, c == QLatin1Char('"') ? s.mid(i, e - i) : joined});
            // The comments follow the whole string although they stood inside it. That does no
            // harm, as sameMeaning() compares them apart from the code.
            for (const QString &k : between)
                out.append({Token::Comment, k});
            i = e;
        } else if (c == QLatin1Char('$') && n >= QLatin1Char('0') && n <= QLatin1Char('9')) {
            int e = i + 1;
            while (e < s.size() && s.at(e) >= QLatin1Char('0') && s.at(e) <= QLatin1Char('9'))
                ++e;
            // name characters right behind a parameter make one token with
            // it, which the server refuses ("$1e'a'" holds no E'...')
            if (e < s.size() && identStart(s.at(e)))
                while (e < s.size() && identPart(s.at(e)))
                    ++e;
            // Upper case makes no difference to digits, but it evens out any name characters taken
            // along behind them.
            out.append({Token::Exact, asciiUpper(s.mid(i, e - i))});
            i = e;
        } else if (c == QLatin1Char('$')) {
            int e = i + 1;
            // A tag may not contain a dollar sign, which identPart() would let through, hence the
            // extra test. For "$$" nothing is read and e is already at the second dollar sign.
            if (e < s.size() && identStart(s.at(e)))
                while (e < s.size() && identPart(s.at(e)) && s.at(e) != QLatin1Char('$'))
                    ++e;
            // No second dollar sign behind the name characters, so this is no quote: the sign
            // becomes a token and what follows is read afresh.
            if (e >= s.size() || s.at(e) != QLatin1Char('$')) {
                exact(i, i + 1);
                ++i;
                continue;
            }
            // Holds both dollar signs, as in "$body$", so an inner quote with another tag does not
            // end the text. The search is case-sensitive.
            const QString tag = s.mid(i, e + 1 - i);
            const int close = s.indexOf(tag, e + 1);
            if (close < 0) {
                out.append({Token::Exact, QStringLiteral("<unterminated>")});
                return out;
            }
            // Delimiters and body form one token, so even a changed blank inside a function body
            // shows up as a difference.
            exact(i, close + tag.size());
            i = close + tag.size();
        } else if (identStart(c)) {
            // The whole name is read before any prefix is considered, so the e at the end of
            // "name'x'" does not start an escape string.
            int e = i;
            while (e < s.size() && identPart(s.at(e)))
                ++e;
            const QString w = s.mid(i, e - i);
            const QString up = asciiUpper(w);
            const QChar after = e < s.size() ? s.at(e) : QChar();
            // The prefix counts only when &, and the quote behind it, follow without a blank;
            // otherwise U is a name and & an operator.
            const bool uamp = up == QLatin1String("U") && after == QLatin1Char('&') && e + 1 < s.size()
                && (s.at(e + 1) == QLatin1Char('\'') || s.at(e + 1) == QLatin1Char('"'));
            if ((up == QLatin1String("E") || up == QLatin1String("B") || up == QLatin1String("X")
                 || up == QLatin1String("N"))
                && after == QLatin1Char('\'')) {
                QString joined;
                QStringList between;
                // Backslash escapes are read for E alone. In B, X and N strings a backslash is an
                // ordinary character and the next quote can close the string.
                const int end = stringEnd(s, e, up == QLatin1String("E"), &joined, &between);
                if (end < 0) {
                    out.append({Token::Exact, QStringLiteral("<unterminated>")});
                    return out;
                }
                // The prefix is stored in upper case, so e'a' and E'a' are the same token, while
                // the text in quotes keeps its case.
                out.append({Token::Exact, up + joined});
                for (const QString &k : between)
                    out.append({Token::Comment, k});
                i = end;
            } else if (uamp) {
                // U&'...' is continued as other strings are, U&"..." never
                QString joined;
                QStringList between;
                const int end = s.at(e + 1) == QLatin1Char('"') ? quotedEnd(s, e + 1, false)
                                                                : stringEnd(s, e + 1, false, &joined, &between);
                if (end < 0) {
                    out.append({Token::Exact, QStringLiteral("<unterminated>")});
                    return out;
                }
                // For U&"..." joined was never filled, so the text is cut from the source. An
                // empty U&'' does not take that way, since joined then holds the two quotes.
                out.append({Token::Exact, QStringLiteral("U&") + (joined.isEmpty() ? s.mid(e + 1, end - e - 1) : joined)});
                for (const QString &k : between)
                    out.append({Token::Comment, k});
                i = end;
            } else {
                out.append({Token::Word, up});
                i = e;
            }
        } else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                   || (c == QLatin1Char('.') && n >= QLatin1Char('0') && n <= QLatin1Char('9'))) {
            const int e = numberEnd(s, i);
            // Makes 1e-3 and 1E-3 equal. The digits are not evaluated, so 1.50 and 1.5 remain
            // different.
            out.append({Token::Exact, asciiUpper(s.mid(i, e - i))});
            i = e;
        } else if (opChar(c)) {
            int e = i;
            while (e < s.size() && opChar(s.at(e))) {
                if (e > i && e + 1 < s.size()
                    && ((s.at(e) == QLatin1Char('-') && s.at(e + 1) == QLatin1Char('-'))
                        || (s.at(e) == QLatin1Char('/') && s.at(e + 1) == QLatin1Char('*'))))
                    break;
                ++e;
            }
            // An operator of several characters ends in + or - only when it
            // holds one of ~ ! @ # % ^ & | ` ?.
            QString op = s.mid(i, e - i);
            // Splits signs off as the server does: "=-" becomes "=" and then "-", while "@-" stays
            // whole because of the @. At least one character always remains.
            if (op.size() > 1 && !op.contains(QRegularExpression(QStringLiteral("[~!@#%^&|`?]"))))
                while (op.size() > 1 && (op.endsWith(QLatin1Char('+')) || op.endsWith(QLatin1Char('-'))))
                    op.chop(1);
            out.append({Token::Exact, op});
            // Moves on by the shortened length, so the signs chopped off are read again as tokens
            // of their own.
            i += op.size();
        } else if ((c == QLatin1Char(':') && (n == QLatin1Char(':') || n == QLatin1Char('=')))) {
            // Read as one token, so a blank put between the two characters would be noticed.
            exact(i, i + 2);
            i += 2;
        } else {
            // Brackets, commas, semicolons, single points and colons end up here, one token each.
            exact(i, i + 1);
            ++i;
        }
    }
    return out;
}

// Whether `after` means what `before` means: the same tokens in the same
// order, and the same comments (which the server reads as white space, so
// the layout may move them).
inline bool sameMeaning(const QList<Token> &before, const QList<Token> &after)
{
    // Code and comments are separated first, so a comment that moved past a comma does not shift
    // the code tokens against each other.
    QList<Token> codeA, codeB;
    QStringList commentsA, commentsB;
    for (const Token &t : before)
        (t.kind == Token::Comment ? (void)(commentsA << t.text) : (void)codeA.append(t));
    for (const Token &t : after)
        (t.kind == Token::Comment ? (void)(commentsB << t.text) : (void)codeB.append(t));
    // Sorting drops the order but not the number: a comment that was lost, doubled or altered
    // still makes the lists differ.
    commentsA.sort();
    commentsB.sort();
    return codeA == codeB && commentsA == commentsB;
}

// For messages only: comments are listed at their place among the code, and the kinds are not
// shown.
inline QString describe(const QList<Token> &t)
{
    QStringList parts;
    for (const Token &k : t)
        parts << k.text;
    return parts.join(QStringLiteral(" · "));
}

// "CommaPos=1 AndPos=1" -> options
inline TqxFormatOptions parseOptions(const QString &spec)
{
    // Options the text does not name keep the defaults of TqxFormatOptions, so an empty text gives
    // the defaults throughout.
    TqxFormatOptions o;
    for (const QString &kv : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString k = kv.section(QLatin1Char('='), 0, 0);
        // Text that is not a number, or a name without "=", gives 0 without complaint; "Indent=2"
        // gives 2.
        const int v = kv.section(QLatin1Char('='), 1).toInt();
        // A name that matches none of these ends the run through qFatal(), so a misspelt option
        // cannot pass as a test of the defaults. A new option has to be added here before a text
        // can use it.
        if (k == QLatin1String("Indent")) o.Indent = v;
        else if (k == QLatin1String("ItemReturn")) o.ItemReturn = v;
        else if (k == QLatin1String("ReservePos")) o.ReservePos = v;
        else if (k == QLatin1String("CommaPos")) o.CommaPos = v;
        else if (k == QLatin1String("AndPos")) o.AndPos = v;
        else if (k == QLatin1String("ReserveTrans")) o.ReserveTrans = v;
        else if (k == QLatin1String("ItemTrans")) o.ItemTrans = v;
        else qFatal("unknown option %s", qPrintable(k));
    }
    return o;
}

// The option sets every corpus entry is formatted with, in the notation of
// the formatter tests ("CommaPos=1 AndPos=1").
inline QStringList optionSets()
{
    // The null string stands for the defaults. The other sets change several options together or
    // one alone; the names must be ones that parseOptions() knows.
    return {QString(),
            QStringLiteral("CommaPos=1 AndPos=1"),
            QStringLiteral("ItemReturn=1"),
            QStringLiteral("ReservePos=1 ReserveTrans=1 ItemTrans=0"),
            QStringLiteral("ReserveTrans=2 ItemTrans=1 Indent=2"),
            QStringLiteral("ItemTrans=0 CommaPos=1 AndPos=1 ReservePos=1")};
}

} // namespace sqlcorpus
