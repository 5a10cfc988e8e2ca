#pragma once
// The argument lists of the dump and restore programs, built from the
// option records of the backup and restore windows.
//
// Every value is one argument of its own: a schema, table, file or role
// name is never split or re-read by a shell, whatever characters it holds.
// Names the dump program reads as patterns (-n, -t) are written as quoted
// identifiers, so they match exactly that one object; the database name is
// handed over as a connection string value, so a name holding "=" cannot
// add connection options of its own.

#include "core/options/qxsub_optrec.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace datatools {

// Where the tool connects, as the session holds it.
struct TToolConn {
    QString Server;
    QString Port;
    QString User;       // the user the tool logs on as, whole
    QString Database;
};

// One target row: a schema, or a schema and a table, each name whole (blanks
// at its ends are part of it).
using TToolTarget = QPair<QString, QString>;

// What the window knows besides its option record.
struct TToolContext {
    TToolConn Conn;
    int Mode = 0;                   // 0 database, 1 schemas, 2 tables
    QVector<TToolTarget> Targets;   // in list order
    int DBVer = 0;                  // the session's version number (999999 from 10 on)
    int ServerVersion = 0;          // libpq's number, e.g. 150004
    int ToolVersion = 0;            // the tool's own, same form; 0 when unknown
};

// The format letters of the dump window's format index (plain, custom, tar,
// directory).
QString DumpFormatLetter(int format);

// Whether the dump can keep the rows' OIDs (-o): only a tool and a server
// both older than 12 (tables have had no OIDs since, and the tool dropped
// the switch); unknown versions cannot.
bool DumpKeepsOids(const TToolContext &ctx);

// pg_dump's arguments. The file name is made absolute against the current
// folder, as the tool would read it.
QStringList DumpArguments(const TExpOption &opt, const TToolContext &ctx);

// pg_restore's arguments, one list per run: one run for the whole archive
// (mode 0) or one per target row (modes 1 and 2), in list order.
QVector<QStringList> RestoreArguments(const TImpOption &opt, const TToolContext &ctx);

// An exact-match pattern of the dump program: the name in double quotes,
// inner double quotes doubled.
QString DumpPatternQuote(const QString &name);
// A connection-string value: in single quotes, backslashes and single quotes
// escaped.
QString ConnInfoValue(const QString &value);

// The version a tool printed for --version ("pg_dump (PostgreSQL) 15.4 ..."),
// in libpq's form (150004, 90624); 0 when the text holds none.
int ParseToolVersion(const QString &versionText);
// The major release of a version number in libpq's form: 15 for 150004, 906
// for 90624 (the two-part majors before 10).
int MajorOf(int version);

// The text of a password file that gives `password` to `user` on any host,
// port and database (":" and "\" escaped as the file format wants).
QByteArray PassFileLine(const QString &user, const QString &password);

// The command line as the log shows it: the program and every argument,
// quoted where it holds blanks or quotes (for reading only; the tool gets
// the list).
QString DisplayCommandLine(const QString &program, const QStringList &args);

} // namespace datatools

namespace datatools {
// The entries of the encoding boxes: the empty text first, then the
// server's encoding names.
QStringList EncodingItems();
} // namespace datatools
