#include "sqltext/texthelp.h"

namespace sqltext {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

int displayWidth(const QString &s)
{
    int w = 0;
    // Counted per code point: a character outside the basic plane takes two
    // columns like any other wide character, not four.
    for (int i = 0; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        w += ((c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
    }
    return w;
}

QString removeFileNameChars(const QString &fileName)
{
    static const QString bad = QStringLiteral("/*?\\:<>\"|");
    QString r;
    r.reserve(fileName.size());
    for (QChar c : fileName)
        if (!bad.contains(c) && c != QChar(0))
            r += c;
    // "." and ".." would name the folder itself or its parent.
    if (r == QLatin1String(".") || r == QLatin1String(".."))
        r.replace(QLatin1Char('.'), QLatin1Char('_'));
    return r;
}

} // namespace sqltext
