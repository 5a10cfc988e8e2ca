#pragma once
// A cell of a string grid typed into the user's way: scrolled into view,
// clicked, the text typed (the first key opens the cell's editor with what
// it types; an editor already open has its text replaced), then Return.

#include "qxclick.h"

#include "shell/controls/qxgrid.h"

#include <QTest>

namespace qxtest {

// Without `confirm` the editor is left open with the text.
inline void typeIntoCell(TqxStringGrid *g, int col, int row, const QString &text, bool confirm = true)
{
    const QModelIndex at = g->model()->index(row - g->FixedRows(), col - g->FixedCols());
    QVERIFY(at.isValid());
    QVERIFY(qxtest::clickCell(g, at));
    QString rest = text;
    if (!g->EditorMode()) {
        QTest::keyClicks(g, text.left(1));
        rest = text.mid(1);
    } else {
        QTest::keyClick(g->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    }
    QVERIFY(g->EditorMode());
    QTest::keyClicks(g->InplaceEditor(), rest);
    if (!confirm)
        return;
    QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
    QCOMPARE(g->Cells(col, row), text);
}

} // namespace qxtest
