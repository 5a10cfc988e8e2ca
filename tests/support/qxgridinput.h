#pragma once
// A cell of a string grid typed into the user's way: scrolled into view,
// clicked, the text typed (the first key opens the cell's editor with what
// it types; an editor already open has its text replaced), then Return.

#include "qxclick.h"

#include "shell/controls/qxgrid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

// Types `text` as the window system hands keys to the program: each key
// is queued for the window of `w` and goes to whatever has the focus when
// it comes up, not to a widget chosen beforehand. With `gapMs` 0 every key
// waits before the first is handled (a typist ahead of the program);
// otherwise one arrives every `gapMs` milliseconds from now, also while the
// program waits on something. A line feed in `text` is Return.
inline void typeQueued(QWidget *w, const QString &text, int gapMs = 0)
{
    QPointer<QWindow> window = w->window()->windowHandle();
    QVERIFY(window);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool enter = c == QLatin1Char('\n');
        const int key = enter ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString typed = enter ? QStringLiteral("\r") : QString(c);
        auto post = [window, key, typed] {
            if (!window)
                return;
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, typed));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, typed));
        };
        if (gapMs <= 0)
            post();
        else
            QTimer::singleShot(gapMs * (i + 1), window, post);
    }
}

} // namespace qxtest
