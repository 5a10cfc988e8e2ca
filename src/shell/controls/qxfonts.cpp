/*
 * Registers the installed faces Qt draws with when a Windows font name from a fixed table is
 * requested. Candidate lists are narrowed to the installed families, then joined per name in order
 * of preference.
 */
#include "shell/controls/qxfonts.h"

#include "platform/base/qxwords.h"

#include <QFont>
#include <QFontDatabase>

namespace {

// The installed families among `candidates`, in the candidates' order.
QStringList installed(const QStringList &candidates)
{
    // Reading the font database needs a QGuiApplication, so this must run after the application
    // object is made.
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString &c : candidates)
        for (const QString &f : families)
            if (f.compare(c, Qt::CaseInsensitive) == 0) {
                // Keeps the database's own spelling, since the match ignores case.
                found << f;
                break;
            }
    return found;
}

} // namespace

// The result omits names without any installed face and also names that are themselves installed.
QStringList InstallFontSubstitutions()
{
    // fixed-pitch Japanese gothic faces first, then proportional ones
    const QStringList fixedGothic = installed({"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP",
                                               "TakaoGothic", "VL Gothic", "MS Gothic"});
    const QStringList propGothic = installed({"IPAPGothic", "IPA Pゴシック", "Noto Sans CJK JP", "TakaoPGothic",
                                              "VL PGothic", "IPAexGothic", "MS UI Gothic"});
    const QStringList fixedLatin = installed({"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                              "FreeMono", "Monospace"});

    // Faces of the right pitch come first, the others are the fallback: with only IPAPGothic and
    // DejaVu Sans Mono installed, MS Gothic gets IPAPGothic and FixedSys gets DejaVu Sans Mono.
    const struct {
        const char *name;
        QStringList faces;
    } table[] = {
        {qxwords::DefaultFontName, fixedGothic + propGothic},
        {"MS Gothic", fixedGothic + propGothic},
        {"ＭＳ Ｐゴシック", propGothic + fixedGothic},
        {"MS PGothic", propGothic + fixedGothic},
        {"MS UI Gothic", propGothic + fixedGothic},
        {"FixedSys", fixedGothic + fixedLatin},
    };
    QStringList mapped;
    for (const auto &entry : table) {
        if (entry.faces.isEmpty())
            continue;
        const QString name = QString::fromUtf8(entry.name);
        // keep a real font of that name when one is installed
        if (!installed({name}).isEmpty())
            continue;
        QFont::insertSubstitutions(name, entry.faces);
        mapped << name;
    }
    return mapped;
}
