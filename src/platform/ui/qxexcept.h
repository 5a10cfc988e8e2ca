#pragma once
// Failures are exceptions (qxerror.h holds them; EAbort is the silent
// abort). QxApplication catches every exception that reaches Qt's event dispatch and
// shows it with the standard error display, so none escapes into the event
// loop.

#include "platform/base/qxerror.h"

#include <QApplication>
#include <QString>

#include <exception>

namespace qxui {

// The standard error display: shows the exception's text in an error box
// through the dialog service; EAbort shows nothing.
void showException(const std::exception &e);
void showException(std::exception_ptr e);

// The text of a failure as a message shows it: a server error's message with
// its detail and hint, otherwise the exception's own text; empty for
// something that is no std::exception.
QString exceptionText(const std::exception &e);
QString exceptionText(std::exception_ptr e);

// Runs `f`, showing any exception with the standard display; returns false
// when one was thrown.
template <class F>
bool guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

// Keeps keys and clicks to what they name, for the whole application
// (QxApplication installs it once):
// - an Alt chord types nothing: a key pressed with Alt (and without Ctrl)
//   reaches a control that takes typed text (a line, text or spin box, a
//   drop-down, the SQL editor, a grid's cell editor) with no text, the same
//   key and modifiers otherwise, so menus, buttons' Alt+letters and
//   shortcuts still see it while an Alt+letter that none of them takes types
//   nothing;
// - in every list, tree, grid and header (an item view), a double click is
//   the left button's alone: another button's second press arrives as a
//   plain press of that button, so no list moves, opens or edits anything
//   for it; and the middle button does nothing there, so it moves no row or
//   cell and opens no editor. A text box (a grid's open cell editor too)
//   keeps its middle-button paste;
// - in every item view, a key that moves between rows and finds none to move
//   to (Down on the last or only row, Up on the first) selects the current
//   row when it is not, as a move onto it would, so Enter or a button that
//   acts on the selected rows acts on it.
void installInputFilter();

// The program's application object; it also loads Qt's Japanese texts and
// installs the input filter.
class QxApplication : public QApplication
{
public:
    QxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qxui
