// Test-data settings: the input is a settings file. One that reads is saved
// and read again; the second reading gives the same file when saved.
#include "fuzz_common.h"

#include "datatools/datagen/datagen_prm.h"

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = fuzz::inputFile(data, size, QStringLiteral("in.xml"));
    TDataGenSettings settings;
    TColParamsList cols;
    if (!LoadDataGenSettings(in, settings, cols))
        return 0;
    const QString out1 = fuzz::privateHome() + QStringLiteral("/out1.xml");
    const QString out2 = fuzz::privateHome() + QStringLiteral("/out2.xml");
    if (!SaveDataGenSettings(out1, settings, cols))
        return 0;
    TDataGenSettings settings2;
    TColParamsList cols2;
    FUZZ_CHECK(LoadDataGenSettings(out1, settings2, cols2));
    FUZZ_CHECK(SaveDataGenSettings(out2, settings2, cols2));
    FUZZ_CHECK(fileBytes(out1) == fileBytes(out2));
    return 0;
}
