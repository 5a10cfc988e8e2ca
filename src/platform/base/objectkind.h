#pragma once
// The kinds of database object, by their object type codes.
//
// Every window, list and stored entry names the kind of an object by one
// small number. The numbers are stored (work-space entries, settings) and are
// also the indexes of the kinds' icons in the main image list, so a value
// here never changes. GetObjectTypeCode / GetObjectTypeName (core) convert
// them to and from the kind names.
//
// Functions, members and callbacks hold a kind as an ObjectKind::Code. A
// kind arrives as a plain number only from outside: a stored entry, a list
// row's image index, a QVariant or a property; fromNumber converts it there,
// once, and refuses a number that names no kind.
//
// QtCore-free on purpose: the data access, DDL and SQL text libraries use it.

#include <optional>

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

// The kind a stored or carried number names; nullopt for a number that is no
// enumerator above (None and Unknown are kinds: "no kind" and "not a kind").
constexpr std::optional<Code> fromNumber(int number)
{
    switch (number) {
    case None: case User: case Users: case Schema: case Table: case Index: case View:
    case JavaSource: case JavaClass: case JavaResource: case Procedure: case Function:
    case Package: case PackageBody: case Type: case TypeBody: case Trigger: case Sequence:
    case Cluster: case Synonym: case MaterializedView: case MaterializedViewLog:
    case RefreshGroup: case DatabaseLink: case Library: case Constraint: case Profile:
    case Role: case Tablespace: case RollbackSegment: case Directory: case TablePartition:
    case IndexPartition: case SessionSchema: case Rule: case Unknown:
        return Code(number);
    default:
        return std::nullopt;
    }
}

// The kind a number names, or `otherwise` for a number that is no kind.
constexpr Code fromNumber(int number, Code otherwise)
{
    return fromNumber(number).value_or(otherwise);
}

// The routine kinds the procedure-execution window runs (51 to 54).
constexpr bool isRoutine(Code code)
{
    return code >= Procedure && code <= PackageBody;
}

// Kinds that belong to a table and are named with it (trigger, constraint,
// rule): their entries carry the table's name.
constexpr bool isTableKeyed(Code code)
{
    return code == Trigger || code == Constraint || code == Rule;
}

} // namespace ObjectKind
