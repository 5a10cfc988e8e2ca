/*
 * Builds the folder and file path an unload writes to and tests one-character options, with no
 * state kept between calls.
 */
#include "datatools/loader/copyfiles.h"

#include "core/sql/qxsub_text.h"

namespace loader {

QString CompleteFolder(const QString &folder, bool linuxServer, int dbVer)
{
    QString d = folder;
    // An empty folder gives a null character, which matches no separator, so one is still
    // appended.
    const QChar last = d.isEmpty() ? QChar() : d.at(d.size() - 1);
    if (linuxServer) {
        if (last != QLatin1Char('/'))
            d = TrimSpace(d) + QLatin1Char('/');
    } else if (dbVer >= 90100) {
        if (last != QLatin1Char('\\') && last != QLatin1Char('/'))
            d = TrimSpace(d) + QLatin1Char('\\');
    } else if (last != QLatin1Char('\\') && last != QLatin1Char('/')) {
        d = TrimSpace(d) + QLatin1Char('\\');
    }
    if (dbVer < 90100)
        d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return d;
}

QString UnloadFileName(const QString &folder, const QString &schema, const QString &table)
{
    return folder + RemoveFileNameChars(schema + QLatin1Char('.') + table + QStringLiteral(".dat"));
}

bool IsSingleByte(const QString &s)
{
    // size() counts UTF-16 units, so "é" passes the first test but fails the second where the
    // local encoding is UTF-8.
    return s.size() == 1 && s.toLocal8Bit().size() == 1;
}

} // namespace loader
