#pragma once
// The core unit: settings, folders, options, text and identifier helpers,
// messages, object type codes and SQL text. It is split into files by area;
// this header brings in every one.
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/options/qxsub_optrec.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxsub_msg.h"
#include "core/editor/qxsub_reserve.h"
#include "core/editor/qxsub_keys.h"
#include "core/options/qxsub_workspace.h"
#include "core/sql/qxsub_objtype.h"
#include "sqltext/sqlparse.h"
#include "core/editor/qxsub_assist.h"
#include "sqltext/sqlformat.h"

// Start-up of the core, once, before any window: the store, the folders
// (created when missing), the platform version, the shared editor state
// emptied and the editor's keys (SHORTCUT, EDITOR, RESERVE) hooked into the
// options. The options are not read here (LoadAllOptions does that).
void qxsubInitialize();
// Release at the end: saves nothing of the options, forgets the store's tree
// (pending store changes are written) and clears the globals.
void qxsubFinalize();
