#pragma once
// What the tests of the administration windows share: a second connection
// that reads what the windows did, and the real message boxes and dialogs
// answered with keys as a user would.

#include "qxtestpeer.h"

namespace admintest {

using qxtest::DialogKeys;

// One value read over a connection of its own ("<error: ...>" on failure,
// "" for no row).
inline QString value(const QString &db, const QString &sql)
{
    return qxtest::peerValue(db, sql);
}

} // namespace admintest
