#pragma once
// What a user sees of a tool window, checked as seen: every command of a
// tool bar on its own button (none pushed behind the bar's extension
// button), text panes drawn in letters of one width, and no control of a
// row cut off or lying over another.

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStringList>
#include <QToolBar>

namespace qxtest {

// The texts of the commands of `bar` whose buttons are not on view; empty
// when every one shows.
inline QStringList hiddenCommands(QToolBar *bar)
{
    QStringList hidden;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QWidget *button = bar->widgetForAction(a);
        if (!button || !button->isVisible())
            hidden << a->text();
    }
    return hidden;
}

// The editor's styles of plain text, numbers, key words and quoted text
// whose letters are not all of one width, measured as the editor measures
// what it draws; empty when all are.
inline QStringList unevenStyles(QsciScintilla *editor)
{
    QStringList uneven;
    for (int style : {0, 4, 5, 6, 7}) {
        QList<long> widths;
        for (const char *text : {"iiiiiiiiii", "WWWWWWWWWW", "0000000000", "          "})
            widths << editor->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, style, text);
        if (widths.count(widths.first()) != widths.size())
            uneven << QStringLiteral("style %1: i W 0 blank x10 = %2 %3 %4 %5")
                          .arg(style)
                          .arg(widths.at(0))
                          .arg(widths.at(1))
                          .arg(widths.at(2))
                          .arg(widths.at(3));
    }
    return uneven;
}

} // namespace qxtest
