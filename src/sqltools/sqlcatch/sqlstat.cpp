/*
 * Decides how captured statements are filtered, which tables they name and which kinds of work
 * they do. The functions work on the texts passed in and keep no state, so they can be called in
 * any order. MentionsTable goes by the tokens of the statement, while StatementMarks and
 * RowMatches look for plain substrings.
 */
#include "sqltools/sqlcatch/sqlstat.h"

#include "sqltext/sqllex.h"
#include "sqltext/sqlquote.h"

namespace sqlstat {

namespace {

// Changes just a to z, by the fixed distance of 32 between the cases ('a' 97 becomes 'A' 65).
// QString::toUpper would also turn other letters into ASCII ones, such as the dotless ı into I,
// and so could create a keyword that is not there.
QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

bool isBlankOrBreak(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QString NotInstalledText()
{
    return QStringLiteral("このデータベースに pg_stat_statements がインストールされていない為、\r\n"
                          "表示する事が出来ません。\r\n\r\n"
                          "サーバーの設定 shared_preload_libraries に pg_stat_statements を加えて再起動し、\r\n"
                          "このデータベースで CREATE EXTENSION pg_stat_statements を実行して下さい。");
}

bool RowMatches(const StatRow &row, const QString &search, const QString &role)
{
    // a role's name is compared whole and exactly: t8 is not T8, " t8" nor at8
    if (!role.isEmpty() && row.rolname != role)
        return false;
    const QString s = search.trimmed();
    if (s.isEmpty())
        return true;
    for (const QString *f : {&row.rolname, &row.datname, &row.calls, &row.seconds, &row.rows, &row.query})
        if (f->contains(s, Qt::CaseInsensitive))
            return true;
    return false;
}

bool ResetErrorMeansDone(const QString &errorText)
{
    // The cursor messages are tested in two parts because the cursor's name stands between them.
    const QString &e = errorText;
    return e.contains(QStringLiteral("ERROR: 型voidにはバイナリ出力関数がありません"))
           || e.contains(QStringLiteral("ERROR: no binary output function available for type void"))
           || (e.contains(QStringLiteral("ERROR: カーソル")) && e.contains(QStringLiteral("はすでに存在します")))
           || (e.contains(QStringLiteral("ERROR: cursor")) && e.contains(QStringLiteral("already exists")));
}

bool MentionsTable(const QString &statement, const QString &table)
{
    if (table.isEmpty())
        return false;
    for (const pg::SqlTok &t : pg::sqlTokens(statement)) {
        if (t.kind != pg::SqlToken::Word && t.kind != pg::SqlToken::QuotedName)
            continue;
        // the name the server reads there, compared exactly: T8 unquoted is
        // t8, "T8" is T8
        if (sqltext::nameAsRead(statement, t) != table)
            continue;
        if (t.kind == pg::SqlToken::QuotedName)
            return true;   // its quotes mark where it ends
        // Both neighbours are read below, so the word needs a character on each side. In "SELECT a
        // FROM t8 WHERE b" the word t8 covers 14 and 15, and the blanks at 13 and 16 are tested.
        if (t.pos == 0 || t.end() >= statement.size())
            continue;
        const QChar before = statement.at(t.pos - 1);
        const QChar after = statement.at(t.end());
        if ((isBlankOrBreak(before) || before == QLatin1Char('.')) && isBlankOrBreak(after))
            return true;
    }
    return false;
}

// The marks do not exclude each other: "insert into t8 select 1" sets both c and r. The test is
// for substrings of the whole text, not for tokens.
CrudMarks StatementMarks(const QString &statement)
{
    const QString s = asciiUpper(statement.trimmed());
    CrudMarks m;
    m.c = s.contains(QLatin1String("INSERT"));
    m.r = s.contains(QLatin1String("SELECT"));
    m.u = s.contains(QLatin1String("UPDATE"));
    m.d = s.contains(QLatin1String("DELETE"));
    return m;
}

} // namespace sqlstat
