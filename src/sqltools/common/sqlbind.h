#pragma once
// The text side of running a statement block from an editor: the editor's
// lines, the final ";" of a statement, whether colons are looked at, and
// the bind-variable values of the bind grid converted by their chosen type.

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace sqlbind {

// The statement without its final ";" when that ";" ends the code (a ";"
// inside a literal, a comment or a dollar body stays), trimmed.
QString WithoutFinalSemicolon(const QString &sql);

// The statements of a block, each as it goes to the server: split where the
// server ends a statement (see pg::splitSqlStatements), each with the
// comments before it, trimmed, without its ";". A block of only comments
// holds none.
QStringList SplitStatements(const QString &sql, bool standardConformingStrings);

// Whether parameter markers are looked for in the block: not when its first
// six characters, upper-cased, are "CREATE" (a function body's ":=" is no
// marker).
bool UsesParameters(const QString &sql);

// The type names the bind grid offers and converts: the names the type table
// knows, each also with "[]".
bool IsBindTypeName(const QString &typeName);

// A bind value converted by its type: the text sent to the server and the
// type's object id (0: left to the server). Raises qxui::Error naming the
// variable when the text does not convert.
struct BindValue {
    QString text;
    unsigned typeOid = 0;
};
BindValue ConvertBindValue(const QString &name, const QString &typeName, const QString &value);

} // namespace sqlbind

namespace sqlbind {

// A statement written with positional parameters ($1, $2, ... as the
// server's statement statistics show them) with each of them, where it
// stands in code, turned into a bind variable (":p1", ":p2", ...; another
// stem when the statement already uses such a word), so the bind grid lists
// them for values. Literals, quoted names, comments and dollar bodies stay.
QString NamePositionalParameters(const QString &sql);

} // namespace sqlbind
