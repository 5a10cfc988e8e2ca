#pragma once
// The core unit: settings, folders, options, text and identifier helpers,
// messages, object type codes and SQL text. It is split into files by area;
// this header brings in every one that exists.
#if __has_include("qxsub_globals.h")
#include "core/options/qxsub_globals.h"
#endif
#if __has_include("qxsub_option.h")
#include "core/options/qxsub_option.h"
#endif
#if __has_include("qxsub_optrec.h")
#include "core/options/qxsub_optrec.h"
#endif
#if __has_include("qxsub_text.h")
#include "core/sql/qxsub_text.h"
#endif
#if __has_include("qxsub_msg.h")
#include "core/ui/qxsub_msg.h"
#endif
#if __has_include("qxsub_reserve.h")
#include "core/editor/qxsub_reserve.h"
#endif
#if __has_include("qxsub_keys.h")
#include "core/editor/qxsub_keys.h"
#endif
#if __has_include("qxsub_workspace.h")
#include "core/options/qxsub_workspace.h"
#endif
#if __has_include("qxsub_objtype.h")
#include "core/sql/qxsub_objtype.h"
#endif
#include "sqltext/sqlparse.h"
#if __has_include("qxsub_assist.h")
#include "core/editor/qxsub_assist.h"
#endif
#include "sqltext/sqlformat.h"
