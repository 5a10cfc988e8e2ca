#pragma once
// The lines of SQL text as it goes to the server; they live with the SQL
// lexer, whose rules they follow (see sqltext/sqllines.h).

#include "sqltext/sqllines.h"
