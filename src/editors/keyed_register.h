#pragma once
// Registers the windows and script writers of the parts of a table (index,
// constraint, trigger, rule) with the session's dispatch, so the object list
// and the table window open them by object type code.

void RegisterKeyedEditors();
