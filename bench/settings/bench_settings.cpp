// Loading a settings file whose one key holds N values: the store's load
// (parse, build the tree, index the names) against a bare XML pass over the
// same file that only reads every attribute (the floor for any reader of
// this format). Runs alternate between the two; the best of each is printed
// as "N store_ms reference_ms".
#include "qxstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

using namespace qxstore;

namespace {

double loadWithStore()
{
    Store &s = Store::instance(RootKey::CurrentUser);
    s.unload();
    QElapsedTimer t;
    t.start();
    Registry r;
    if (!r.OpenKey(QStringLiteral("\\Big"), false) || !r.ValueExists(QStringLiteral("Value0")))
        qFatal("the settings file did not load");
    return t.nsecsElapsed() / 1e6;
}

double readBare(const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    QXmlStreamReader x(&f);
    qint64 seen = 0;
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement)
            for (const QXmlStreamAttribute &a : x.attributes())
                seen += a.value().size();
    }
    if (x.hasError() || seen == 0)
        qFatal("bare read failed");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    {
        Registry r;
        r.OpenKey(QStringLiteral("\\Big"), true);
        for (int i = 0; i < n; ++i)
            r.WriteString(QStringLiteral("Value%1").arg(i), QStringLiteral("text of value %1").arg(i));
        r.CloseKey();
    }
    const QString path = Store::instance(RootKey::CurrentUser).fileName();
    double bestStore = 1e300, bestRef = 1e300;
    for (int round = 0; round < 5; ++round) {
        bestStore = std::min(bestStore, loadWithStore());
        bestRef = std::min(bestRef, readBare(path));
    }
    std::printf("%d %.2f %.2f\n", n, bestStore, bestRef);
    return 0;
}
