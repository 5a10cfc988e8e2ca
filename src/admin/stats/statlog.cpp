#include "stats/statlog.h"

#include "qxsub_globals.h"
#include "qxsub_text.h"
#include "qxtextfile.h"

#include <QDir>
#include <QRegularExpression>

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

QList<Item> Read(const QString &Path)
{
    // A history file holds a few dozen short lines; whatever else lies in
    // the folder under such a name is not read into memory.
    const qxtext::TextFile f = qxtext::readRegularTextFile(Path, GetFileEncoding(), kMaxFileBytes);
    QList<Item> out;
    for (const QString &line : qxtext::splitLines(f.text)) {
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
