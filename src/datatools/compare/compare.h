#pragma once
// The comparison of the objects of two places (a connection and one schema
// or all schemas) by their DDL: the object lists read from the catalogs,
// the pairing of the two lists, and the texts compared, written by the DDL
// writers of the script output from definitions read in bulk per kind. No
// window is involved: the comparison window drives it.

#include "core/options/qxsub_optrec.h"
#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace pg { class Connection; }

namespace compare {

// A side's place: one schema, by its name, or every schema (the system
// schemas left out), which is no name.
using Place = std::optional<QString>;
inline const Place AllSchemas = std::nullopt;
// The text the schema box shows for every schema.
extern const QString AllSchemasText;   // "(全て)"

// One object read from a side.
struct RecSelInf {
    QString strSchemaNm;
    QString strObjNm;
    QString strObjTyp;   // TABLE, INDEX, VIEW, FUNCTION, TYPE, TRIGGER, SEQUENCE, RULE
    QString strParam;    // a function's argument type names joined by ","; a type's typtype
    QString strResult;   // a function's return type name
    quint32 intOID = 0;  // a function's oid; 0 for every other kind
    QString strTblNm;    // a trigger's or rule's table
    QString strArgKey;   // a function's argument types as told apart (functionArgKeyExpr)
};
using ColSelInf = QVector<RecSelInf>;

// The type codes of the eight kinds, in the order of the kind buttons.
const QVector<ObjectKind::Code> &KindCodes();

// The catalog statement of one side: the kinds of `codes` (all eight when
// empty), in the schema `schema` or, for AllSchemas, in every schema but
// the system ones. The schema is bound as :SCHEMA.
QString MakeObjectSQL(const QVector<ObjectKind::Code> &codes, const Place &schema);

// Reads a side's objects. `stop` is asked between rows; when it answers
// true the reading ends and the list is empty.
ColSelInf ReadObjectList(pg::Connection &conn, const QVector<ObjectKind::Code> &codes, const Place &schema,
                         const std::function<bool()> &stop);

// The index in the other list of the entry matching entry `index` of list 1
// (direction 0) or of list 2 (direction 1), the last one that matches; -1
// for none. Kind and name always match; functions also by their argument
// type names, triggers and rules by their table; in the by-schema mode the
// schema too.
int FindPair(const ColSelInf &list1, const ColSelInf &list2, int direction, int index, bool schemaFree);
void RemoveEntry(ColSelInf &list, int index);

// A script with every name of `schema` that qualifies another name as its
// schema (the identifier, quoted or not, right before a ".") replaced by one
// marker, so that two schemas whose objects name their own schema compare
// alike. A table's alias of the schema's name stays, and so does the
// schema's name inside a literal, a comment, a body or another word.
QString MapSchema(const QString &text, const QString &schema);

enum class Verdict { Equal, Different, Only1, Only2, Error };
QString VerdictText(Verdict v);

struct CompRow {
    QString name, schema, kind, sup1, sup2;
    Verdict verdict = Verdict::Equal;
    quint32 oid1 = 0, oid2 = 0;   // a function's oid on each side; 0: none
};

// A side's oid as the result list shows it: "-1" for none.
QString OidText(quint32 oid);

struct Side {
    pg::Connection *conn = nullptr;
    Place schema;        // a schema's name, or AllSchemas
    QString ownSchema;   // the session's schema (script option Owner 1)
};

struct Request {
    Side side1, side2;
    QVector<ObjectKind::Code> codes; // empty: all kinds
    TScriptOption options;      // the script options of the run, as a value
    bool equal = true, notEqual = true, only1 = true, only2 = true;
};

// Whether the two places compare without their schema (neither is
// AllSchemas).
bool SchemaFree(const Place &schema1, const Place &schema2);

// Runs the comparison. `stop` is polled in every long loop; `progress`
// gets a text now and then. Rows come out in the order they are found;
// `stopped` tells whether `stop` ended the run.
QVector<CompRow> Compare(const Request &request, const std::function<bool()> &stop,
                         const std::function<void(const QString &)> &progress, bool *stopped);

} // namespace compare
