#pragma once
// Light-weight reading of one SQL statement without asking the server:
// comment stripping, a one-pass scanner that reports the statement's kind and
// its parts, and the list of object names with aliases that the scanner fills.
// It is no SQL grammar: it recognises a fixed set of keywords and separators
// and follows its rules also for statements it does not understand.

#include "sqltext/sqllex.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>
#include <vector>

// A structural failure of ParseSQL; the message is the text the caller gave
// (empty in tolerant mode).
class ESQLParseError : public std::runtime_error
{
public:
    explicit ESQLParseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An index outside the list.
class EListError : public std::out_of_range
{
public:
    explicit EListError(int index);
    int index() const { return m_index; }

private:
    int m_index;
};

struct TqxParseItem {
    QString FObjectName;
    QString FAlias;
};

// Pairs of an object name and an alias.
class TqxParseList
{
public:
    TqxParseList() = default;
    ~TqxParseList() { Clear(); }

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    void SetCapacity(int value);

    int Add(const QString &objectName, const QString &alias);
    void Insert(int index, const QString &objectName, const QString &alias);
    void Delete(int index);
    void Clear();
    int IndexOf(const QString &objectName, const QString &alias) const;

    QString GetObjectName(int index) const;
    QString GetAlias(int index) const;
    void SetObjectName(int index, const QString &value);
    void SetAlias(int index, const QString &value);

private:
    void Grow();
    void Check(int index) const;

    std::vector<TqxParseItem> FList; // size() == FCapacity
    int FCount = 0;
    int FCapacity = 0;
};

enum TqxSQLType {
    sqltNone = 0,
    sqltSelect = 1,
    sqltInsert = 2,
    sqltUpdate = 3,
    sqltDelete = 4,
    sqltCreateView = 5
};

// Drops blank and REM lines at both ends, trims every line and removes
// comments outside quoted text; with `cut` the text ends before the first
// semicolon outside quotes and comments.
void StripSQLComment(QStringList &lines, bool cut);

// Scans one statement. The six lists are only added to. An empty `errorText`
// selects the tolerant mode; any other text the strict mode, and it becomes
// the message of every ESQLParseError raised. `viewName`, when given, is set
// to empty first and receives the name of a view being created.
TqxSQLType ParseSQL(const QString &sql, TqxParseList *columns, TqxParseList *tables,
                    TqxParseList *orderBy, QStringList *where, QStringList *groupBy,
                    QStringList *having, const QString &errorText,
                    QString *viewName = nullptr);

// The names of a table that ParseSQL lists, as the server reads them: the
// item's object name (ONLY before the name, the AS before its alias and a
// ";" that ends the text may stand with it) read as one to three names
// joined by "."; empty when it names no table (a subquery, a function, an
// expression).
QStringList TableNamesAsRead(const QString &objectName);

// The names in `sql` (a script of one or more statements) that qualify
// another name as its schema: the first of "s.t", "s.t.c" and "s.f(...)",
// wherever it stands, with one exception. In an expression a two-part name
// "a.c" names a table (by its alias, or by its own name when it has none)
// and a column, so its first part is left out when the statement brings a
// table under that name into its FROM (or its USING, or as the target of an
// UPDATE, DELETE, INSERT or MERGE). A routine body written as BEGIN ATOMIC
// ... END is read statement by statement; names inside literals (a body in
// quotes among them) and comments are never among them. In the order of the
// text.
QVector<pg::SqlTok> SchemaQualifiers(const QString &sql);
