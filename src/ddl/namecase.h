#pragma once
// The name case the DDL writers quote names in. It is an input of every
// writer, as the user's option "upper-case names" decides it; the program
// hands the option's reading over at start-up, tests set the case they pin.

#include "sqltext/sqlquote.h"

#include <functional>

namespace ddl {

using NameCaseSource = std::function<sqltext::NameCase()>;
// Installs where the case comes from; without one every name is quoted.
void setNameCaseSource(NameCaseSource source);
sqltext::NameCase nameCase();

// Pins the case for its lifetime (tests, and a script written in a case of
// its own), restoring the source before it.
class NameCaseScope
{
public:
    explicit NameCaseScope(sqltext::NameCase nameCase);
    ~NameCaseScope();
    NameCaseScope(const NameCaseScope &) = delete;
    NameCaseScope &operator=(const NameCaseScope &) = delete;

private:
    NameCaseSource m_saved;
};

} // namespace ddl
