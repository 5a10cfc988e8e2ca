#pragma once
// What the index adviser's window tests share: the trees read as text, and
// a proposal created the user's way.
#include "qxtest.h"
#include "qxclick.h"

#include "../statdialogs.h"

#include "sqltools/adviser/findexadviser.h"

#include "editors/ddlrun/fddlexec.h"

#include "shell/controls/qxcomctrls.h"

#include <QPushButton>
#include <QTimer>

namespace advisertest {

// The tree as "root>node|sub0|sub1|..." per child node.
inline QStringList dump(TqxTreeView *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        TqxTreeNode *root = tree->Node(i);
        for (int c = 0; c < root->Count(); ++c)
            out << root->Text() + QLatin1Char('>')
                       + (QStringList{root->Child(c)->Text()} + root->Child(c)->SubItems()).join(QLatin1Char('|'));
    }
    return out;
}

// The proposal of that root and name clicked, then 作成 clicked: the
// preview started with Return, the script window closed once its run has
// ended.
inline void createProposal(TfrmIndexAdviser *w, const QString &root, const QString &name)
{
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < w->lstNewIndex->topLevelItemCount(); ++i)
        if (w->lstNewIndex->topLevelItem(i)->text(0) == root)
            for (int c = 0; c < w->lstNewIndex->topLevelItem(i)->childCount(); ++c)
                if (w->lstNewIndex->topLevelItem(i)->child(c)->text(0) == name)
                    found = w->lstNewIndex->topLevelItem(i)->child(c);
    QVERIFY2(found, qPrintable(root + QLatin1Char('>') + name));
    w->lstNewIndex->setFocus();
    QVERIFY(qxtest::clickItem(w->lstNewIndex, found));
    QCOMPARE(w->lstNewIndex->currentItem(), found);
    QVERIFY(w->btnCreate->isEnabled());
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        TfrmDDLExec *x = TfrmDDLExec::Current();
        if (x && x->EndProc())
            x->close();
    });
    closer.start(5);
    stattest::Answers keys;
    QTest::mouseClick(w->btnCreate, Qt::LeftButton);
    QCOMPARE(keys.texts.size(), 1);   // the preview
}

} // namespace advisertest
