#pragma once
// The program's own exceptions, for every layer (QtCore only, so the data
// access, SQL text and DDL libraries can throw them without the user
// interface). How they are shown is the user interface's business
// (qxexcept.h).

#include <QString>

#include <exception>
#include <stdexcept>

namespace qxui {

// The silent abort: it unwinds a command without showing anything (a
// validation message has already been shown).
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
[[noreturn]] inline void Abort()
{
    throw EAbort();
}

} // namespace qxui
