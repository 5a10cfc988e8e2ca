#include "admin/stats/statlog.h"

#include "core/options/qxsub_globals.h"
#include "core/sql/qxsub_text.h"
#include "platform/base/qxwords.h"
#include "platform/text/qxtextfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace statlog {

namespace {

const QString kStem = QStringLiteral("DBSTAT");
const qint64 kMaxFileBytes = 1024 * 1024;

} // namespace

QString Folder()
{
    return SharedDataDir + QStringLiteral("stat/");
}

QStringList Files(const QString &Folder, const QString &DBName)
{
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kStem + RemoveFileNameChars(DBName)) + QStringLiteral("([0-9]{12})([0-9]{2,3})?\\.log")));
    QStringList out;
    // FIFOs, devices and broken links under such a name are listed too:
    // reading refuses them, and the user is told which and why
    const QStringList all = QDir(Folder).entryList({kStem + QLatin1Char('*')}, QDir::Files | QDir::System, QDir::Name);
    for (const QString &f : all) {
        // the stamp must be a time, so that a database whose name goes on in
        // digits is not taken for this one
        const QRegularExpressionMatch m = name.match(f);
        if (m.hasMatch() && QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmm")).isValid())
            out << f;
    }
    out.sort();
    return out;
}

QString FileNameToDate(const QString &FileName, const QString &DBName)
{
    const QString s = FileName.mid(kStem.size() + RemoveFileNameChars(DBName).size(), 12);
    return s.mid(2, 2) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/') + s.mid(6, 2) + QLatin1Char(' ')
           + s.mid(8, 2) + QLatin1Char(':') + s.mid(10, 2);
}

QString Save(const QString &Folder, const QString &DBName, const QList<Item> &Items, const QDateTime &Now)
{
    QDir().mkpath(Folder);
    const QString path = GetUniqueFileName(Folder + kStem + RemoveFileNameChars(DBName)
                                           + Now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".log"));
    QString text;
    for (const Item &i : Items)
        text += i.first + QLatin1Char('\t') + i.second + QStringLiteral("\r\n");
    // a mark tells the encoding when the option has changed since
    qxtext::writeTextFile(path, text, GetFileEncoding(), true);
    return path;
}

namespace {

// The bytes of a history file. Only a regular file is read (a FIFO, a
// device or a link to one is refused without waiting for a writer), and
// only up to the limit: a history file holds a few dozen short lines, and
// whatever else lies in the folder under such a name is not read into
// memory. The error says which file and why.
QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    const auto tooLarge = [&](qint64 size) {
        return qxtext::FileError(QStringLiteral("ファイルが大きすぎるため読み込みません（%1バイト、上限%2バイト）: %3")
                                     .arg(size)
                                     .arg(maxBytes)
                                     .arg(path));
    };
    const QString notRegular = QStringLiteral("通常のファイルではないため読み込みません: %1").arg(path);
    QFile f;
#ifdef Q_OS_UNIX
    // opened without waiting (a FIFO would wait for a writer), then asked
    // what it is: the answer is about the very file that was opened
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw qxtext::FileError(QString::fromUtf8(qxwords::CannotOpenFile)
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw qxtext::FileError(notRegular);
    }
    if (qint64(st.st_size) > maxBytes) {
        ::close(fd);
        throw tooLarge(qint64(st.st_size));
    }
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw qxtext::FileError(QString::fromUtf8(qxwords::CannotOpenFile).arg(path, f.errorString()));
    }
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        throw qxtext::FileError(notRegular);
    if (info.size() > maxBytes)
        throw tooLarge(info.size());
    f.setFileName(path);
    if (!f.open(QIODevice::ReadOnly))
        throw qxtext::FileError(QString::fromUtf8(qxwords::CannotOpenFile).arg(path, f.errorString()));
#endif
    // the file may have grown since it was asked: never more than the limit
    const QByteArray bytes = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw qxtext::FileError(QString::fromUtf8(qxwords::CannotReadFile).arg(path, f.errorString()));
    if (bytes.size() > maxBytes)
        throw tooLarge(bytes.size());
    return bytes;
}

} // namespace

QList<Item> Read(const QString &Path)
{
    QByteArray bytes = readRegularFile(Path, kMaxFileBytes);
    // a mark tells the encoding it was saved in
    qxtext::Encoding encoding = qxtext::Encoding::UTF8;
    int mark = 0;
    if (qxtext::detectPreamble(bytes, &encoding, &mark))
        bytes.remove(0, mark);
    else
        encoding = GetFileEncoding();
    QList<Item> out;
    for (const QString &line : qxtext::splitLines(qxtext::decode(bytes, encoding))) {
        if (line.isEmpty())
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        out << (tab < 0 ? Item(line, QString()) : Item(line.left(tab), line.mid(tab + 1)));
    }
    return out;
}

void Increment(QList<QStringList> &Columns)
{
    const auto number = [](const QString &s) {
        bool ok = false;
        const qint64 v = s.trimmed().toLongLong(&ok);
        return ok ? v : 0;
    };
    for (int c = 0; c + 1 < Columns.size(); ++c)
        for (int r = 0; r < Columns[c].size(); ++r)
            Columns[c][r] = QString::number(number(Columns[c][r]) - number(Columns[c + 1].value(r)));
}

} // namespace statlog
