#pragma once
// Failures are exceptions. EAbort is the silent abort: it unwinds a command
// without showing anything (a validation message has already been shown).
// QxApplication catches every exception that reaches Qt's event dispatch and
// shows it with the standard error display, so none escapes into the event
// loop.

#include <QApplication>
#include <QString>

#include <exception>
#include <stdexcept>

namespace qxui {

class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Marks an exception whose news the user has already been given where it
// happened (a lost connection reported by its session, say): the standard
// error display shows nothing more for it.
class Reported
{
public:
    virtual ~Reported() = default;
};

// An error with a user-visible text (UTF-8 what()).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Throws EAbort.
[[noreturn]] void Abort();

// The standard error display: shows the exception's text in an error box
// through the dialog service; EAbort shows nothing.
void showException(const std::exception &e);
void showException(std::exception_ptr e);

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

// The program's application object; it also loads Qt's Japanese texts.
class QxApplication : public QApplication
{
public:
    QxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace qxui
