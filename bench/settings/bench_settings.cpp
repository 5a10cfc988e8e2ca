// Loading a settings file whose one key holds N values: the store's load
// (parse, build the tree, index the names) against a bare XML pass over the
// same file that only reads every attribute (the floor for any reader of
// this format). Runs alternate between the two (A B A B ..., seven rounds);
// printed: "N median_store_ms median_reference_ms median_of_round_ratios
// peak_kb file_bytes".
#include "platform/store/qxstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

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
    std::vector<double> store, ref, ratio;
    for (int round = 0; round < 7; ++round) {
        const double a = loadWithStore();
        const double b = readBare(path);
        store.push_back(a);
        ref.push_back(b);
        ratio.push_back(b > 0 ? a / b : 0);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %.2f %.2f %.2f %ld %lld\n", n, median(store), median(ref), median(ratio), ru.ru_maxrss,
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
