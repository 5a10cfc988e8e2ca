#pragma once
// The program's SQL lexer, for every unit above the platform layers: the
// user commands, the result frame, the DDL scripts. It lives with the
// database layer (which needs it for its own parameter rewriting) so that
// there is exactly one set of rules; see pgsqllex.h for them.

#include "pgsqllex.h"
