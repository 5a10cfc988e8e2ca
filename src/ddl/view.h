#pragma once
// A view (or a materialized view) as its definition window shows it: the
// query text the server keeps, the comment, and the columns with their types
// and comments; the CREATE script with its column list wrapped at 70
// characters, and the COMMENT statements for changed comments.
//
// Names are quoted in the `nameCase` each function is given.

#include "ddl/objectref.h"
#include "sqltext/sqlquote.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace pg { class Connection; }

namespace ddl {

struct ViewColumn {
    QString name;
    QString type;      // the type text of the column grid
    QString length;    // the length text (empty for time types)
    QString comment;
    QString defaultExpr;   // ALTER VIEW ... SET DEFAULT; empty: none
    int statistics = -1;   // a materialized view's SET STATISTICS; -1: the default
    QStringList acl;       // column privileges: "grantee|grantor|privilege|g" (g: grantable)
};

struct ViewDef {
    bool found = false;
    bool materialized = false;
    bool populated = true;      // a materialized view holds data
    QString schema;
    QString name;
    QString definition;         // the query as the server gives it back
    QString comment;
    QVector<ViewColumn> columns;
    // reloptions as stored ("security_barrier=true", "check_option=local";
    // storage parameters of a materialized view): a CREATE OR REPLACE
    // without them would clear them
    QStringList options;
};

// Reads a view or materialized view; found is false when there is neither.
ViewDef loadViewDef(pg::Connection &conn, const QString &schema, const QString &name);
// Reads many views at once (two statements whatever their number), in the
// order asked (found false for a missing one); loadViewDef is its one-view case.
QVector<ViewDef> loadViewDefs(pg::Connection &conn, const QVector<ObjectRef> &views);

// "    (" + the quoted column names separated by ",", a line ending after the
// name that takes it past 70 characters (continuation lines start with four
// blanks), the last line closed by ")".
QStringList viewColumnListLines(const QStringList &columns, sqltext::NameCase nameCase);

struct ViewScriptOptions {
    QString prefix;             // schema prefix of the name: "" or the quoted schema and "."
    bool columnList = true;
};

// CREATE OR REPLACE VIEW (CREATE MATERIALIZED VIEW ... WITH [NO] DATA for a
// materialized view) with its options in WITH (...) and the query (a check
// option as WITH LOCAL / CASCADED CHECK OPTION after it), then COMMENT ON
// VIEW and COMMENT ON COLUMN for every comment that is set; a column's
// default (SET DEFAULT) and a materialized view column's statistics target.
QStringList viewCreateSQL(const ViewDef &def, const ViewScriptOptions &options, sqltext::NameCase nameCase);
// REFRESH MATERIALIZED VIEW <view> and its ";" line: `view` as the
// statement names it. Fills a materialized view made WITH NO DATA.
QStringList materializedViewRefreshSQL(const QString &view);
// COMMENT statements for the comments that differ between `before` and
// `after` (an emptied comment gives the literal '').
QStringList viewCommentSQL(
    const ViewDef &before, const ViewDef &after, const QString &prefix, sqltext::NameCase nameCase);
// DROP VIEW / DROP MATERIALIZED VIEW with the quoted schema and name.
QString viewDropSQL(const ViewDef &def, sqltext::NameCase nameCase);
// DROP [MATERIALIZED] VIEW [IF EXISTS] <view> [CASCADE]: `view` as the
// statement names it.
QString viewDropStatement(const QString &view, bool materialized, bool cascade = false, bool ifExists = false);
// The existing views that the text's CREATE OR REPLACE VIEW statements
// would replace, by their own schema and name (an unqualified one in the
// schema the session creates in).
QVector<ObjectRef> viewsReplacedBy(pg::Connection &conn, const QString &text);
// What `shown` (a view as a window loaded it) holds that `live` (the same
// view read again) no longer holds alike: "VIEW" for the view gone or its
// query, kind or options changed, "COMMENT", "COLUMN "a"" for a column's
// name, type, comment, default or statistics target. Empty
// when the window still shows the view as it is.
QStringList viewDifferences(const ViewDef &shown, const ViewDef &live, sqltext::NameCase nameCase);

// What a DROP of a (materialized) view takes along: its indexes with their
// comments, its owner and privileges (on the view and on its columns), and
// the views that read it.
struct ViewDependents {
    struct Index {
        QString name;
        QString definition;    // pg_get_indexdef
        QString comment;
    };
    QVector<Index> indexes;
    QString owner;
    QString currentUser;
    bool aclDefault = true;    // relacl NULL
    QVector<QStringList> grants;   // grantee, grantor, keyword, "g" when grantable
    QVector<QStringList> columnGrants;   // column, grantee, grantor, keyword, "g" when grantable
    QStringList views;         // "VIEW s.v" of the views that read it
};
ViewDependents loadViewDependents(pg::Connection &conn, const QString &schema, const QString &name);
// The statements that give the newly made schema.name the indexes, owner
// and privileges of `deps` (column privileges on the columns of the same
// name). Privileges given by a role other than the owner are given by the
// owner: their grantor is not kept.
QStringList viewDependentsSQL(
    const ViewDependents &deps, const QString &schema, const QString &name, sqltext::NameCase nameCase);
// The readable list of what viewDependentsSQL makes again.
QStringList viewDependentsList(const ViewDependents &deps, sqltext::NameCase nameCase);

} // namespace ddl
