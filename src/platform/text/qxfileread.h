#pragma once
// Reading a whole file that the program expects to be a plain file: the
// settings, user commands, report definitions, SQL files, reference files.
//
// Only a regular file is read. What the path names is looked at before it is
// opened, and it is opened without blocking, so a named pipe, a device, a
// socket or a folder (also behind a symbolic link) is never read: a pipe
// with no writer would wait for ever and /dev/zero never ends. Each reader
// passes a bound suited to its file; a larger file is refused before any of
// it is read, and a file that grows past the bound while it is read is
// refused too. Every refusal is a FileReadError with a message for the user
// that names the path and what is wrong, and a kind, so a caller can tell a
// missing file (nothing there yet) from one that is there but cannot be read.

#include "platform/text/qxtextfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace qxtext {

enum class ReadProblem {
    Missing,      // nothing at the path (or a folder on the way is missing)
    NotRegular,   // a named pipe, device, socket or folder
    TooLarge,     // larger than the reader's bound
    Unreadable,   // there, but it cannot be opened or read (rights, I/O)
};

class FileReadError : public FileError
{
public:
    FileReadError(ReadProblem problem, QString message) : FileError(std::move(message)), m_problem(problem) {}
    ReadProblem problem() const { return m_problem; }

private:
    ReadProblem m_problem;
};

// The whole of the regular file `path`, at most `maxBytes` bytes. Throws
// FileReadError.
QByteArray readFileBytes(const QString &path, qint64 maxBytes);

// The regular file `path` opened for reading under the same rule, for a
// reader that goes through it in pieces and bounds what it does with them
// itself (a data file sent on as it is read). Throws FileReadError.
std::unique_ptr<QFile> openRegularFile(const QString &path);

// A bound as the messages show it ("64 MB", "512 KB").
QString sizeText(qint64 bytes);

} // namespace qxtext
