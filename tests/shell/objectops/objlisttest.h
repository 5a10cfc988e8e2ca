#pragma once
// The object list driven as the user drives it, for the tests of the
// commands on its rows: a tree node chosen, rows selected, a command of the
// object menu triggered.

#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "qxtestpeer.h"

#include <QAction>
#include <QtTest>

namespace objlisttest {

// Log-on, tree and row helpers are the shared ones of the test support.
using qxtest::closeSession;
using qxtest::selectRows;

// Selects a tree node (texts from below the database node) and refills the
// list as the user's click does.
inline void select(TfrmObject *s, const QStringList &path) { qxtest::showNode(s, path); }

inline TqxListItem *row(TfrmObject *s, const QString &caption) { return qxtest::listRow(s, caption); }

// Adds every row of this caption to the selection (overloads share one).
inline void selectEvery(TfrmObject *s, const QString &caption)
{
    for (int i = 0; i < s->lstObject->ItemCount(); ++i)
        if (s->lstObject->Item(i)->Caption() == caption)
            s->lstObject->Item(i)->setSelected(true);
}

// Opens the object menu (which sets what its commands may do) and
// triggers the command.
inline void trigger(TfrmObject *s, QAction *a)
{
    s->mnuObjectClick();
    QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    a->trigger();
}

} // namespace objlisttest
