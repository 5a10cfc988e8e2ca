#pragma once
// The work-space list: favourite objects of the sessions, kept in the
// settings (WorkSpaceList) and shown in a strip of the main window. Entries
// belong to a session by its caption; entries of sessions that are not open
// stay stored but are not shown.
//
// The strip's rows: caption = title, image = object type code, sub items
// 0 object name, 1 schema, 2 session caption, 3 OID ("0" unless a
// function), 4 table name.

#include "platform/base/objectkind.h"

#include <QString>
#include <QStringList>

#include <functional>

class TqxListView;
class TqxListItem;
class TObjectListPart;

namespace objlist {

// The columns of the strip's detail view.
void SetupWorkSpaceColumns(TqxListView *strip);

// Reloads the stored entries and shows those whose session caption is one of
// `openCaptions`, sorted by title.
void FillWorkSpaceList(TqxListView *strip, const QStringList &openCaptions);

// Appends an entry for each selected row of the object list of `source`
// that has none yet (same kind, name, schema and session, and for functions
// the same OID, for triggers, constraints and rules the same table). A
// function's entry is titled with its own argument types, as the list's
// argument column shows them in whatever layout the list has. Saves the
// list when something was added; returns how many.
int AddWorkSpaceEntries(TObjectListPart *source);

// Opening the selected rows of the strip. `session` finds the open session
// of a caption (none: the row is skipped). `open` opens one object with
// (session, type, schema, name, oid, table). Functions are looked up first;
// one whose OID changed opens every function of that name, and the warning
// is shown once at the end. `onlyFunctions`: rows that are no functions are
// skipped (execution).
void OpenWorkSpaceRows(TqxListView *strip, const std::function<TObjectListPart *(const QString &)> &session,
                       const std::function<void(TObjectListPart *, ObjectKind::Code, const QString &, const QString &, quint32,
                                                const QString &)> &open,
                       bool onlyFunctions);

// Removes the entries of the selected rows and saves the list.
void DeleteWorkSpaceRows(TqxListView *strip);
// Gives the entry of `item` the title `title` (when it differs) and saves.
void RenameWorkSpaceRow(TqxListItem *item, const QString &title);

} // namespace objlist
