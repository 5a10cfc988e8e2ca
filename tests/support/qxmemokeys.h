#pragma once
// Typing into an SQL editor the user's way, key by key, with the completion
// lists that open on the way noted.

#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

namespace qxtest {

// Types `keys` into the widget that holds the focus, one key at a time:
// "\n" Enter, "\x01" Ctrl+Space, "\x02" F6, "\x1b" Esc, any other character
// its own key (keys typed while a list is open go to the list, as the
// user's do). Returns one entry per list that `memo` opened on the way: the
// first column of its rows joined by ",".
inline QStringList typeIntoMemo(TqxMemo *memo, const QString &keys)
{
    QStringList lists;
    // (a window active when typing begins is the one the keys are meant for)
    const bool active = QApplication::activeWindow() == memo->window();
    for (const QChar c : keys) {
        QWidget *to = QApplication::focusWidget();
        if (!to)
            to = memo;
        const bool before = memo->CodeAssist();
        if (c == QLatin1Char('\n'))
            QTest::keyClick(to, Qt::Key_Return);
        else if (c == QChar(1))
            QTest::keyClick(to, Qt::Key_Space, Qt::ControlModifier);
        else if (c == QChar(2))
            QTest::keyClick(to, Qt::Key_F6);
        else if (c == QChar(0x1b)) {
            QTest::keyClick(to, Qt::Key_Escape);
            // A list closed: the next key waits until it is gone and its
            // window has the keys again, as a user's next key comes after
            // the list has closed on the screen.
            if (before)
                (void)QTest::qWaitFor([&] { return !memo->CodeAssist() && (!active || QApplication::activeWindow() == memo->window()); },
                                5000);
        }
        else
            QTest::keyClick(to, c.toLatin1());
        if (!before && memo->CodeAssist()) {
            QStringList rows;
            TqxCodeAssist *list = memo->CodeAssist();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(0);
            lists << rows.join(QLatin1Char(','));
        }
    }
    return lists;
}

} // namespace qxtest
