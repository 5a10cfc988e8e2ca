#pragma once
// The session window the object-list benchmarks work in: logged on with the
// QX_PG* settings of the benchmark run, and the list showing one schema's
// objects as a click on the schema's node shows them.

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"

#include <QSignalBlocker>
#include <QString>

inline QString benchEnv(const char *name, const char *def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

// A session window of `main`, logged on to `schema`, shown.
inline TfrmObject *benchSession(TfrmMain *main, const QString &schema = QStringLiteral("public"))
{
    auto *s = new TfrmObject(main, benchEnv("QX_PGHOST", "localhost"), benchEnv("QX_PGPORT", "5432"),
                             benchEnv("QX_PGDATABASE", "postgres"), schema,
                             benchEnv("QX_PGUSER", "postgres"), benchEnv("QX_PGPASSWORD", ""));
    s->show();
    return s;
}

// The schema's node made current and its objects listed; false when the
// tree has no such schema.
inline bool benchShowSchema(TfrmObject *s, const QString &schema)
{
    TqxTreeNode *root = s->lstTree->Node(0);
    TqxTreeNode *node = nullptr;
    for (int i = 0; root && i < root->Count(); ++i)
        if (root->Child(i)->Text() == schema)
            node = root->Child(i);
    if (!node)
        return false;
    {
        const QSignalBlocker block(s->lstTree);
        s->lstTree->setCurrentItem(node);
    }
    s->ShowObject(false);
    return true;
}
