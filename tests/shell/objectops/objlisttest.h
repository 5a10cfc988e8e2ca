#pragma once
// The object list driven as the user drives it, for the tests of the
// commands on its rows: a tree node chosen, rows selected, a command of the
// object menu triggered.

#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QtTest>

namespace objlisttest {

inline void closeSession(TfrmObject *s)
{
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Selects a tree node (texts from below the database node) and refills the
// list as the user's click does.
inline void select(TfrmObject *s, const QStringList &path)
{
    TqxTreeNode *node = s->lstTree->Node(0);
    for (const QString &t : path) {
        TqxTreeNode *next = nullptr;
        for (int i = 0; node && i < node->Count(); ++i)
            if (node->Child(i)->Text() == t)
                next = node->Child(i);
        node = next;
    }
    QVERIFY2(node, qPrintable(path.join('/')));
    {
        const QSignalBlocker block(s->lstTree);
        s->lstTree->setCurrentItem(node);
    }
    s->ShowObject(false);
}

inline TqxListItem *row(TfrmObject *s, const QString &caption)
{
    for (int i = 0; i < s->lstObject->ItemCount(); ++i)
        if (s->lstObject->Item(i)->Caption() == caption)
            return s->lstObject->Item(i);
    return nullptr;
}

// Selects the first row of each of these captions, nothing else.
inline void selectRows(TfrmObject *s, const QStringList &captions)
{
    s->lstObject->clearSelection();
    for (const QString &c : captions) {
        TqxListItem *r = row(s, c);
        QVERIFY2(r, qPrintable(c));
        r->setSelected(true);
    }
}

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
