#pragma once
// The core unit: settings, folders, options, text and identifier helpers,
// messages, object type codes and SQL text. It is split into files by area;
// this header brings in every one that exists.
#if __has_include("qxsub_globals.h")
#include "core/qxsub_globals.h"
#endif
#if __has_include("qxsub_option.h")
#include "core/qxsub_option.h"
#endif
#if __has_include("qxsub_optrec.h")
#include "core/qxsub_optrec.h"
#endif
#if __has_include("qxsub_text.h")
#include "core/qxsub_text.h"
#endif
#if __has_include("qxsub_msg.h")
#include "core/qxsub_msg.h"
#endif
#if __has_include("qxsub_reserve.h")
#include "core/qxsub_reserve.h"
#endif
#if __has_include("qxsub_keys.h")
#include "core/qxsub_keys.h"
#endif
#if __has_include("qxsub_workspace.h")
#include "core/qxsub_workspace.h"
#endif
#if __has_include("qxsub_objtype.h")
#include "core/qxsub_objtype.h"
#endif
#include "sqltext/sqlparse.h"
#if __has_include("qxsub_assist.h")
#include "core/qxsub_assist.h"
#endif
#include "sqltext/sqlformat.h"
