#pragma once
// The lines of SQL text as it goes to the server; they live with the
// database layer's lexer, whose rules they follow (see pgsqllines.h).

#include "pgsqllines.h"
