#pragma once
// The kinds of database object, by their object type codes.
//
// Every window, list and stored entry names the kind of an object by one
// small number. The numbers are stored (work-space entries, settings) and are
// also the indexes of the kinds' icons in the main image list, so a value
// here never changes. GetObjectTypeCode / GetObjectTypeName (core) convert
// them to and from the kind names.
//
// The codes travel as plain int through the stored formats, the list rows'
// image indexes and the windows' FObjType; the enumerators convert to int on
// their own, so `code == ObjectKind::Table` and `case ObjectKind::Table:`
// read the same wherever a code is held. New code takes an ObjectKind::Code.
//
// QtCore-free on purpose: the data access, DDL and SQL text libraries use it.

namespace ObjectKind {

enum Code : int {
    None = 0,                  // a window or entry without a kind
    User = 2,                  // a login role; the name "USER" gives this code
    Users = 3,                 // the users' icon (user list, log-on user); named "USER"
                               // too, code to name only, and opened as User
    Schema = 4,                // a schema node of the object list (no name)
    Table = 45,                // plain, partitioned, foreign and TOAST tables
    Index = 46,                // plain and partitioned indexes
    View = 47,                 // views and materialized views
    JavaSource = 48,
    JavaClass = 49,
    JavaResource = 50,
    Procedure = 51,            // opened in the function source window like Function
    Function = 52,
    Package = 53,
    PackageBody = 54,
    Type = 55,                 // a user-defined type
    TypeBody = 56,
    Trigger = 57,
    Sequence = 58,
    Cluster = 59,
    Synonym = 60,
    MaterializedView = 61,
    MaterializedViewLog = 62,
    RefreshGroup = 63,
    DatabaseLink = 64,
    Library = 65,
    Constraint = 66,
    Profile = 67,
    Role = 68,
    Tablespace = 69,
    RollbackSegment = 70,
    Directory = 72,
    TablePartition = 73,
    IndexPartition = 74,
    SessionSchema = 126,       // the node of the session's own schema (no name)
    Rule = 127,
    Unknown = 255,             // GetObjectTypeCode of a name that is no kind
};

// The routine kinds the procedure-execution window runs (51 to 54).
constexpr bool isRoutine(int code)
{
    return code >= Procedure && code <= PackageBody;
}

// Kinds that belong to a table and are named with it (trigger, constraint,
// rule): their entries carry the table's name.
constexpr bool isTableKeyed(int code)
{
    return code == Trigger || code == Constraint || code == Rule;
}

} // namespace ObjectKind
