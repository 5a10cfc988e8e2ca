/*
 * Keeps one process-wide source of the name case, which nameCase() asks on each call and
 * NameCaseScope replaces for a while.
 */
#include "ddl/namecase.h"

namespace ddl {

namespace {

NameCaseSource &source()
{
    static NameCaseSource s;
    return s;
}

} // namespace

void setNameCaseSource(NameCaseSource s)
{
    source() = std::move(s);
}

sqltext::NameCase nameCase()
{
    return source() ? source()() : sqltext::NameCase::Quoted;
}

NameCaseScope::NameCaseScope(sqltext::NameCase nameCase) : m_saved(source())
{
    source() = [nameCase] { return nameCase; };
}

NameCaseScope::~NameCaseScope()
{
    // Nested scopes must end in reverse order, or an outdated source returns.
    source() = std::move(m_saved);
}

} // namespace ddl
