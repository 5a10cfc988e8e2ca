/*
 * Keeps one table from action name to procedure, shared by the three functions below; registering
 * a name again replaces its earlier procedure.
 */
#include "shell/edit/qxmainentry.h"

#include <QHash>

namespace {

QHash<QString, TMainEntryProc> &entries()
{
    // Built on the first call, so a registration made during static initialization already finds
    // the table.
    static QHash<QString, TMainEntryProc> e;
    return e;
}

} // namespace

void RegisterMainEntry(const QString &actionName, TMainEntryProc proc)
{
    if (proc)
        entries().insert(actionName, std::move(proc));
    else
        entries().remove(actionName);
}

bool HasMainEntry(const QString &actionName)
{
    return entries().contains(actionName);
}

void RunMainEntry(const QString &actionName, const TMainEntryArgs &args)
{
    const auto it = entries().constFind(actionName);
    if (it != entries().constEnd())
        (*it)(args);
}
