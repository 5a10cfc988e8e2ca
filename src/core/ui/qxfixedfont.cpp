/*
 * Chooses a font by measuring its letters instead of trusting its name: the named face is tried
 * first, and the system's fixed-pitch face is returned without being measured.
 */
#include "core/ui/qxfixedfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

bool HasOneLetterWidth(const QFont &font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QLatin1Char('W'));
    if (width <= 0)
        return false;
    // A proportional face normally fails at the first letter, i being narrower than W.
    for (const QChar c : QStringLiteral("il1 0.M"))
        if (fm.horizontalAdvance(c) != width)
            return false;
    return true;
}

QFont FixedPitchFont(const QString &family, int pointSize)
{
    const int size = pointSize > 0 ? pointSize : QFont().pointSize();
    const auto face = [size](const QFont &asked) {
        // the installed face the name comes to (through any mapping of it)
        QFont f(QFontInfo(asked).family());
        // Still -1 when the application's font is sized in pixels; the face then keeps its default
        // size.
        if (size > 0)
            f.setPointSize(size);
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
        return f;
    };
    if (!family.isEmpty()) {
        const QFont named = face(QFont(family));
        if (HasOneLetterWidth(named))
            return named;
    }
    return face(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
