#pragma once
// Text-file encodings of the program: UTF-7, UTF-8, UTF-16 LE/BE and the
// ANSI code page, which is the Japanese Windows code page (CP932) whatever
// system the program runs on, so that files written on one machine read the
// same on another. Conversion goes through iconv.
//
// Files are read with or without a byte-order mark: a mark, when present,
// decides the encoding; otherwise the caller's encoding applies. Writing is
// byte-exact: the bytes of the chosen encoding, with a mark only when asked.

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace qxtext {

enum class Encoding {
    Ansi,     // CP932
    UTF7,
    UTF8,
    UTF16LE,
    UTF16BE,
};

// The byte-order mark of an encoding (empty for the ANSI code page and UTF-7).
QByteArray preamble(Encoding enc);

// The encoding whose byte-order mark starts `bytes`; false when none does.
// `markLength` receives the length of the mark.
bool detectPreamble(const QByteArray &bytes, Encoding *enc, int *markLength = nullptr);

// Text to bytes; a character the encoding cannot hold becomes "?" (and is
// noted by the EncodingLoss living on this thread, if any).
QByteArray encode(const QString &text, Encoding enc);

// While one lives, the characters that encode() on this thread could not
// hold are noted here, so a writer whose text goes out through encoders it
// does not call itself can refuse the result instead of keeping a "?" in
// place of a character. The innermost one living notes them.
class EncodingLoss
{
public:
    EncodingLoss();
    ~EncodingLoss();
    EncodingLoss(const EncodingLoss &) = delete;
    EncodingLoss &operator=(const EncodingLoss &) = delete;

    // The characters lost, each once, in the order met.
    const QString &lost() const { return m_lost; }
    void note(const QString &chars);

private:
    EncodingLoss *m_outer;
    QString m_lost;
    QSet<QString> m_seen;
};
// Bytes to text; an invalid sequence becomes U+FFFD.
QString decode(const QByteArray &bytes, Encoding enc);

// A text file as read: its text, the encoding it was read in and whether it
// began with a byte-order mark.
struct TextFile {
    QString text;
    Encoding encoding = Encoding::UTF8;
    bool hasPreamble = false;
};

// The most a text file read whole may hold unless its reader says less: an
// SQL file opened in the SQL window, a script the script runner reads, a
// history entry, a test-data template, the settings' text files. 256 MB of
// text is far more than an editor window works with; a larger file, or a
// device that never ends, is refused with a message instead of filling the
// memory.
constexpr qint64 MaxTextFileBytes = qint64(256) << 20;

// Reads `path`: a byte-order mark decides the encoding, otherwise
// `defaultEncoding`. Only a regular file of at most `maxBytes` bytes is read
// (see qxfileread.h: a pipe or device is never opened for reading). Throws
// qxtext::FileError (a FileReadError, with its kind) when the file cannot
// be read.
TextFile readTextFile(const QString &path, Encoding defaultEncoding, qint64 maxBytes = MaxTextFileBytes);

// Writes `text` to `path` (replacing it) in `enc`, preceded by the encoding's
// byte-order mark when `withPreamble`. Throws qxtext::FileError on failure.
void writeTextFile(const QString &path, const QString &text, Encoding enc, bool withPreamble);

// Writes `bytes` to `path`, replacing the file only once every byte has
// reached the disk: on any failure (a full disk, a size limit, a folder that
// is not there) the old file stays byte for byte and qxtext::FileError says
// what failed and why. `permissions`, when given, are the new file's.
void writeFileBytes(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {});

// Ends a QSaveFile written with writeAll: pushes out what is buffered and
// puts the file in place; on a failure the file is dropped (the old one
// stays) and qxtext::FileError says why.
void commitChecked(QSaveFile &file);

// Keeps the disk up with a long file while more of it is still coming:
// each megabyte or so handed to the system is synced to disk by a thread
// of its own, so that the sync the commit makes at the end waits for the
// last ones only instead of the whole file. Linux and the BSDs; elsewhere
// nothing is done and the commit syncs all.
class WriteBehind
{
public:
    explicit WriteBehind(QSaveFile &file);
    // Waits for a sync on its way; declared after the file, so it ends
    // before the file is closed.
    ~WriteBehind();
    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

    // Call after each write.
    void wrote();
    // Ends the file as commitChecked() does, once the sync on its way is
    // done; a sync that failed throws FileError (the system reports a
    // failed write-back once, so the commit's own sync would not see it
    // again). The file it replaces is freed off this thread: freeing a
    // large file's pages and blocks takes a while, and the old bytes are
    // not needed once the new file has the name.
    void commit(const QString &path);

private:
    struct Worker;
    QSaveFile &m_file;
    qint64 m_handed = 0;   // the bytes the last sync was asked for
    std::unique_ptr<Worker> m_worker;
};

// Writes all of `bytes` to the open `device` (a file named `path`); a write
// refused in part throws qxtext::FileError with the reason (followed by the
// note of the CheckedFile the device belongs to). A short write on
// a full disk sets no error on the device, so the count is what is checked.
void writeAll(QIODevice *device, const QByteArray &bytes, const QString &path);

// Puts the finished file `from` in the place of `to` (replacing it in one
// step where the system can): until then `to` stays as it was. Throws
// qxtext::FileError with the reason when it cannot.
void replaceFile(const QString &from, const QString &to);

// Lines as a list keeps them: split at CR LF, LF or CR; a final line end
// gives no empty last line. joinLines ends every line with CR LF.
QStringList splitLines(const QString &text);
QString joinLines(const QStringList &lines);

class FileError : public std::exception
{
public:
    explicit FileError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A file being written, checked. Every write into device() is counted, by
// the file itself: one the system takes only in part (a full disk, a size
// limit) fails the file whether or not the writer looked at the count, and
// no write after it lands. check() pushes out what is buffered and asks the
// file whether anything failed (a device gone as well), so a file cut short
// is never taken for written. A new file, or one written over (`replace`),
// is written aside and put in place by finish() only: on a failure the old
// file stays as it was and no file cut short is left. A file appended to is
// cut back to its former length. The folder is made when missing. A failure
// throws FileError with the reason, followed by `note`; a file not finished
// (the run stopped by an error) is undone as well.
class CheckedFile
{
public:
    CheckedFile(const QString &path, bool replace, const QString &note = QString());
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    QIODevice *device() const { return m_file.get(); }
    // Throws (after undoing the file) when a write so far has failed.
    void check();
    // Checks and puts the file in place (or closes it); a failure there
    // counts as one in writing.
    void finish();

private:
    void undo();
    [[noreturn]] void fail(const QString &reason);

    QString m_cutShort;   // why a write was taken only in part, once one was (the file notes it)
    std::unique_ptr<QFileDevice> m_file;
    QString m_path, m_note;
    qint64 m_keep = -1;   // appended to: the length to cut back to
    bool m_done = false;
};

} // namespace qxtext
