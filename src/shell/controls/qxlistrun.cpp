/*
 * Builds a stop record from the captions of all rows, handled ones included, and tells it.
 */
#include "shell/controls/qxlistrun.h"

#include "core/sql/qxshownname.h"
#include "shell/controls/qxcomctrls.h"

bool TellRowsStopped(const TRunRecord::Words &words, const QList<TqxListItem *> &rows, qsizetype handled)
{
    // An empty list also ends here (0 >= 0), untold.
    if (handled >= rows.size())
        return false;
    QStringList names;
    for (const TqxListItem *i : rows)
        names << ShownName(i->Caption());
    TRunRecord::stoppedAt(words, names, handled).tell();
    return true;
}
