#pragma once
// The program's SQL lexer, for every unit above the platform layers: the
// user commands, the result frame, the DDL scripts. It lives in the SQL-text
// library (the database layer uses it for its own parameter rewriting) so
// that there is exactly one set of rules; see sqltext/sqllex.h for them.

#include "sqltext/sqllex.h"
