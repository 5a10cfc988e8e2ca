// The settings store: the input is the user's settings file. It is read
// (a damaged file is set aside), every key and value read back with every
// reader, saved, and read again to the same values.
#include "fuzz_common.h"

#include "platform/store/qxstore.h"

using namespace qxstore;

namespace {

// Every key path and value, each read by the reader of its type.
void walk(Registry &r, const QString &key, QStringList &out, int depth = 0)
{
    if (depth > 64 || !r.OpenKey(QStringLiteral("\\") + key, false))
        return;
    for (const QString &name : r.GetValueNames()) {
        QString v;
        try {
            switch (r.GetDataType(name)) {
            case DataType::Integer: v = QString::number(r.ReadInteger(name)); break;
            case DataType::String: v = r.ReadString(name); break;
            case DataType::Binary: v = QString::fromLatin1(r.ReadBinaryData(name).toHex()); break;
            case DataType::DateTime: v = r.ReadDateTime(name).toString(Qt::ISODateWithMs); break;
            case DataType::Unknown: break;
            }
            r.ReadFloat(name);
        } catch (const ERegistryException &) {
            v = QStringLiteral("!");
        }
        out << key + QLatin1Char('|') + name + QLatin1Char('=') + v;
    }
    for (const QString &sub : r.GetKeyNames())
        walk(r, key.isEmpty() ? sub : key + QLatin1Char('\\') + sub, out, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::privateHome();
    Store &s = Store::instance(RootKey::CurrentUser);
    s.unload();
    const QString file = s.fileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QStringList first, second;
    {
        Registry r;
        walk(r, QString(), first);
    }
    // a damaged file was moved aside: it is not kept from run to run
    if (!s.setAsidePath().isEmpty())
        QFile::remove(s.setAsidePath());
    s.markDirty();
    try {
        s.flush();
    } catch (const ERegistryException &) {
        return 0;
    }
    s.unload();
    {
        Registry r;
        walk(r, QString(), second);
    }
    FUZZ_CHECK(first == second);
    return 0;
}
