#pragma once
// The COPY statements of the loader window: unloading whole tables, chosen
// columns of a table or a query's result, and loading a file into a table
// or chosen columns of it.
//
// The data goes through the client's connection (TO STDOUT, FROM STDIN):
// the files are the user's own, on the user's machine, read and written by
// the program, so the server needs no right to them and no path ever goes
// into a statement. What arrives is byte for byte what the server's COPY to
// a file would write with the same options. Names go in as quoted
// identifiers and every option text as a literal, whatever they hold.

#include <QString>
#include <QStringList>

namespace loader {

enum TCopyFormat { cfText = 0, cfCSV = 1, cfBinary = 2 };

struct TCopyOptions {
    int Format = cfText;
    QString Encoding;
    QString Delimiter;
    QString Null;
    bool Oids = false;
    bool Header = false;
    QString Quote;
    QString Escape;
    bool ForceQuote = false;        // unload: FORCE QUOTE *
    bool ForceNotNull = false;      // load: FORCE NOT NULL over NotNullColumns
    QStringList NotNullColumns;
};

// The option lines in statement order. `dbVer` is the session's version
// number (ENCODING from 9.1); `serverVersion` libpq's (no OIDS from 12, where
// tables have none). `query`: an unload of a query, which has no OIDs.
QStringList OptionLines(const TCopyOptions &o, bool unload, bool query, int dbVer, int serverVersion);

// The folder as the server wants it: ending in its separator, and below 9.1
// with "/" for "\".
QString CompleteFolder(const QString &folder, bool linuxServer, int dbVer);
// The unload file of a table: the folder, then schema "." table ".dat" made
// safe as a file name (it stays in the folder).
QString UnloadFileName(const QString &folder, const QString &schema, const QString &table);

// COPY "schema"."table"[(columns)] TO STDOUT + options, followed by ";".
QStringList UnloadStatement(const QString &schema, const QString &table, const QStringList &columns,
                            const QStringList &options);
// COPY (SELECT * FROM "schema"."table") TO STDOUT + options, followed by
// ";" (the chosen columns in place of "*"): the rows of a partitioned
// table, which COPY reads only through a query; what arrives is what the
// table form would write of a table with those rows.
QStringList UnloadSelectStatement(const QString &schema, const QString &table, const QStringList &columns,
                                  const QStringList &options);
// COPY (query) TO STDOUT + options, followed by ";".
QStringList UnloadQueryStatement(const QStringList &query, const QStringList &options);
// COPY "schema"."table"[(columns)] FROM STDIN + options, followed by ";".
QStringList LoadStatement(const QString &schema, const QString &table, const QStringList &columns,
                          const QStringList &options);

// The lines of a typed query as they go inside "COPY (" ... ")": its final
// statement terminator taken out, if it has one (the last ";" that stands in
// code, with only blanks and comments after it; a ";" inside a literal or a
// comment is the query's own), and blank lines at the end left out.
QStringList QueryLines(const QString &text, bool standardConformingStrings);

// Whether `s` is one character that is one byte in the client's 8-bit
// encoding (a delimiter, quote or escape must be).
bool IsSingleByte(const QString &s);

} // namespace loader
