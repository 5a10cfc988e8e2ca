/*
 * Keeps settings as a tree of keys and typed values, held in memory and stored as an XML file.
 * There is one Store for each root; it loads its file when the tree is first asked for, and the
 * cursors on that root share the tree. A Registry cursor remembers the path of its key and walks
 * down to it at each access. Changes mark the store dirty and reach the disk when the cursor is
 * closed or destroyed, while deleting a key saves at once. The machine's settings are only read.
 */
#include "platform/store/qxstore.h"

#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

namespace qxstore {

// `type` decides which form `data` has, so the two are always set together. A date-time is a count
// of days from 1899-12-30.
struct StoredValue {
    QString name;
    DataType type = DataType::Unknown;
    QVariant data; // int, QString, QByteArray or double (date-time)
};

// A key with its values and subkeys in the order they were created (the
// order the store lists them), each list indexed by the case-folded name so
// that a file with very many values or keys loads in linear time.
struct KeyNode {
    QString name;
    std::vector<StoredValue> values;
    // Subkeys are held by pointer, so a KeyNode keeps its address while the list grows. Values lie
    // in their vector directly: a pointer or reference to one is good only until a value is added
    // or removed.
    std::vector<std::unique_ptr<KeyNode>> keys;
    QHash<QString, size_t> valueIndex;
    QHash<QString, size_t> keyIndex;

    // Lookups ignore case, while the node keeps the spelling it was created with.
    static QString fold(const QString &n) { return n.toCaseFolded(); }

    KeyNode *child(const QString &n)
    {
        const auto it = keyIndex.constFind(fold(n));
        return it == keyIndex.constEnd() ? nullptr : keys[*it].get();
    }
    // The caller must have found no child of that name. A second one would take over the index
    // entry, and the first could no longer be looked up.
    KeyNode *addChild(const QString &n)
    {
        keyIndex.insert(fold(n), keys.size());
        keys.push_back(std::make_unique<KeyNode>());
        keys.back()->name = n;
        return keys.back().get();
    }
    bool removeChild(const QString &n)
    {
        const auto it = keyIndex.constFind(fold(n));
        if (it == keyIndex.constEnd())
            return false;
        // Later subkeys move down one place, so the positions are indexed anew: with a, b, c and b
        // removed, c goes from 2 to 1.
        keys.erase(keys.begin() + qsizetype(*it));
        keyIndex.clear();
        for (size_t i = 0; i < keys.size(); ++i)
            keyIndex.insert(fold(keys[i]->name), i);
        return true;
    }
    StoredValue *value(const QString &n)
    {
        const auto it = valueIndex.constFind(fold(n));
        return it == valueIndex.constEnd() ? nullptr : &values[*it];
    }
    StoredValue &putValue(StoredValue v)
    {
        // An existing value keeps its place in the list and its first spelling; only type and data
        // change.
        if (StoredValue *old = value(v.name)) {
            old->type = v.type;
            old->data = std::move(v.data);
            return *old;
        }
        valueIndex.insert(fold(v.name), values.size());
        values.push_back(std::move(v));
        return values.back();
    }
    bool removeValue(const QString &n)
    {
        const auto it = valueIndex.constFind(fold(n));
        if (it == valueIndex.constEnd())
            return false;
        values.erase(values.begin() + qsizetype(*it));
        valueIndex.clear();
        for (size_t i = 0; i < values.size(); ++i)
            valueIndex.insert(fold(values[i].name), i);
        return true;
    }
};

// Whether the text can stand in an XML attribute as it is; other texts are
// kept as base64 of their UTF-16 so that no character is lost.
bool xmlSafe(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // admits.
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            // A surrogate counts only as half of a pair: D83D DE00 passes and both units are
            // consumed, D83D alone sends the text to base64.
            if (i + 1 >= s.size() || !QChar::isLowSurrogate(s.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

namespace {

const QString kUserFile = QStringLiteral("Quillon/registry.xml");

// Limits beyond which a settings file is taken as damaged rather than read:
// no real settings tree comes near either.
constexpr size_t kMaxKeyDepth = 512;
constexpr qint64 kMaxFileSize = qint64(64) << 20;
const QString kMachineFile = QStringLiteral("Quillon/machine.xml");

const char *typeName(DataType t)
{
    switch (t) {
    case DataType::String: return "string";
    case DataType::Integer: return "integer";
    case DataType::Binary: return "binary";
    case DataType::DateTime: return "datetime";
    case DataType::Unknown: break;
    }
    return "unknown";
}

// A type name not known here gives Unknown, and readTree leaves such a value out of the tree.
DataType typeFromName(QStringView s)
{
    if (s == u"string") return DataType::String;
    if (s == u"integer") return DataType::Integer;
    if (s == u"binary") return DataType::Binary;
    if (s == u"datetime") return DataType::DateTime;
    return DataType::Unknown;
}

void writeText(QXmlStreamWriter &w, const QString &attr, const QString &text)
{
    if (xmlSafe(text)) {
        w.writeAttribute(attr, text);
    } else {
        // Two bytes for each UTF-16 unit, in the machine's own byte order. On a little-endian
        // machine the single character U+0001 becomes the bytes 01 00, written as "AQA=".
        const QByteArray raw(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        w.writeAttribute(attr + QLatin1String("64"), QString::fromLatin1(raw.toBase64()));
    }
}

QString readText(const QXmlStreamAttributes &a, const QString &attr)
{
    const QString b64 = attr + QLatin1String("64");
    // The base64 form is looked for first, since writeText writes one form or the other under
    // different attribute names.
    if (a.hasAttribute(b64)) {
        const QByteArray raw = QByteArray::fromBase64(a.value(b64).toLatin1());
        return QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
    }
    return a.value(attr).toString();
}

// Calls itself for each level of keys. The depth stays bounded because readTree and OpenKey, the
// two places that add keys, both stop at kMaxKeyDepth.
void writeKey(QXmlStreamWriter &w, const KeyNode &k)
{
    for (const auto &v : k.values) {
        w.writeStartElement(QStringLiteral("value"));
        writeText(w, QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("type"), QLatin1String(typeName(v.type)));
        switch (v.type) {
        case DataType::String: writeText(w, QStringLiteral("data"), v.data.toString()); break;
        case DataType::Integer: w.writeAttribute(QStringLiteral("data"), QString::number(v.data.toInt())); break;
        case DataType::Binary:
            w.writeAttribute(QStringLiteral("data"), QString::fromLatin1(v.data.toByteArray().toHex()));
            break;
        case DataType::DateTime:
            // 17 significant digits are enough to read back exactly the same double.
            w.writeAttribute(QStringLiteral("data"), QString::number(v.data.toDouble(), 'g', 17));
            break;
        case DataType::Unknown: break;
        }
        w.writeEndElement();
    }
    for (const auto &c : k.keys) {
        w.writeStartElement(QStringLiteral("key"));
        writeText(w, QStringLiteral("name"), c->name);
        writeKey(w, *c);
        w.writeEndElement();
    }
}

StoredValue readValue(const QXmlStreamAttributes &a)
{
    StoredValue v;
    v.name = readText(a, QStringLiteral("name"));
    v.type = typeFromName(a.value(QStringLiteral("type")));
    const QStringView d = a.value(QStringLiteral("data"));
    switch (v.type) {
    case DataType::String: v.data = readText(a, QStringLiteral("data")); break;
    case DataType::Integer: v.data = d.toInt(); break;
    case DataType::Binary: v.data = QByteArray::fromHex(d.toLatin1()); break;
    case DataType::DateTime: v.data = d.toDouble(); break;
    case DataType::Unknown: break;
    }
    return v;
}

// Reads the children of the root element into `root`, without recursion:
// the open keys are kept on a stack, so the depth of the file cannot
// exhaust the program's own stack. A file that nests keys deeper than
// kMaxKeyDepth is refused as damaged.
void readTree(QXmlStreamReader &r, KeyNode &root)
{
    std::vector<KeyNode *> open{&root};
    // The loop ends when the root's end tag has emptied the stack, or at an error, where atEnd
    // turns true as well. The caller tells the two apart with hasError.
    while (!r.atEnd() && !open.empty()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes a = r.attributes();
            if (r.name() == u"key") {
                // The stack holds the root too, so 512 nested keys are read and the 513th is
                // refused. OpenKey allows the same depth, so a tree built by the program can be
                // loaded again.
                if (open.size() > kMaxKeyDepth) {
                    r.raiseError(QStringLiteral("keys nested deeper than %1 levels").arg(kMaxKeyDepth));
                    return;
                }
                const QString name = readText(a, QStringLiteral("name"));
                KeyNode *parent = open.back();
                // A key that occurs twice under one parent is merged into the first; of two values
                // with the same name the later one counts.
                KeyNode *c = parent->child(name);
                open.push_back(c ? c : parent->addChild(name));
            } else {
                if (r.name() == u"value") {
                    StoredValue v = readValue(a);
                    if (v.type != DataType::Unknown)
                        open.back()->putValue(std::move(v));
                }
                // Consumes the element up to its end tag. Otherwise that end tag would reach the
                // case below and close a key still open.
                r.skipCurrentElement();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();   // the root's own end pops the root
            break;
        default:
            break;
        }
    }
}

QStringList splitPath(const QString &key)
{
    // Empty parts are dropped: "\A\\B" gives A and B, and a lone backslash gives an empty list,
    // which stands for the root.
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QByteArray doubleBytes(double v)
{
    QByteArray b(8, Qt::Uninitialized);
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // The byte order is fixed, so the stored form does not depend on the machine: 1.0 becomes 00
    // 00 00 00 00 00 F0 3F.
    qToLittleEndian(bits, b.data());
    return b;
}

// Reads eight bytes without checking the length; callers get their data through Registry::value
// with size 8, which has checked it.
double bytesDouble(const QByteArray &b)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData());
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------

double toDateTimeValue(const QDateTime &dt)
{
    // Day 0 is 1899-12-30. 06:00 on 1899-12-31 gives 1.25, and 06:00 on 1899-12-29 gives -1.25,
    // not -0.75.
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime local = dt.toLocalTime();
    const qint64 days = origin.date().daysTo(local.date());
    const double frac = local.time().msecsSinceStartOfDay() / 86400000.0;
    // before the origin the fraction counts forward from the (negative) day
    return days >= 0 ? days + frac : days - frac;
}

QDateTime fromDateTimeValue(double value)
{
    // Only days within the years 1 to 9999 are dates (the range the stored
    // form was made for); anything else, infinities and NaN included, is
    // no date rather than an overflow.
    // (A negative value counts its days back and its time of day forward:
    // -693593.5 is noon of 0001-01-01.)
    constexpr double beforeFirstDay = -693594.0;   // 0001-01-01 is -693593
    constexpr double afterLastDay = 2958466.0;     // 9999-12-31 is 2958465
    // Written as a negation because every comparison with NaN is false, so NaN is turned away here
    // too.
    if (!(value > beforeFirstDay && value < afterLastDay))
        return QDateTime();
    // Truncating toward zero splits day and time on both sides of the origin: -1.25 gives day -1
    // and 0.25, which is 06:00 on 1899-12-29.
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // A fraction just below 1 can round up to a full day, which QTime does not accept; it becomes
    // 23:59:59.999 of the same day.
    if (ms >= 86400000)
        ms = 86400000 - 1;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// ---------------------------------------------------------------------------

Store::Store(RootKey root) : m_root(root) {}
Store::~Store() = default;

// Both stores are created at the first call and live until the program ends. Each file thus has
// one tree in memory, and cursors see each other's changes before they are saved.
Store &Store::instance(RootKey root)
{
    static Store user(RootKey::CurrentUser);
    static Store machine(RootKey::LocalMachine);
    return root == RootKey::CurrentUser ? user : machine;
}

bool Store::readOnly() const { return m_root == RootKey::LocalMachine; }

QString Store::fileName() const
{
    // The user's path is returned whether or not the file exists, since flush may have to create
    // it. The machine's file is returned only if found, and the first folder that has it wins.
    if (m_root == RootKey::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QLatin1Char('/') + kUserFile;
    // the system's configuration folders, without the user's own
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // Both paths are cleaned first, so a different spelling, such as a trailing slash, does
        // not hide that they are the same folder.
        if (QDir::cleanPath(dir) == QDir::cleanPath(userDir))
            continue;
        const QString f = dir + QLatin1Char('/') + kMachineFile;
        if (QFileInfo::exists(f))
            return f;
    }
    return QString();
}

// The reference and any KeyNode reached through it are good only until unload or the next load,
// which replace the tree.
KeyNode &Store::root()
{
    if (!m_tree)
        load();
    return *m_tree;
}

void Store::load()
{
    // The empty tree is made before anything can return, so root() has a tree to hand out even
    // when there is no file.
    m_tree = std::make_unique<KeyNode>();
    m_dirty = false;
    m_setAside.clear();
    m_unreadable.clear();
    ++m_loads;
    const QString path = fileName();
    if (path.isEmpty())
        return;
    QString problem;
    try {
        const QByteArray bytes = qxtext::readFileBytes(path, kMaxFileSize);
        QXmlStreamReader r(bytes);
        // A parser error keeps its own message; the text about the wrong kind of file is for
        // well-formed XML with another root element.
        if (r.readNextStartElement() && r.name() == u"registry")
            readTree(r, *m_tree);
        else if (!r.hasError())
            r.raiseError(QStringLiteral("not a settings file"));
        if (r.hasError())
            problem = r.errorString();
    } catch (const qxtext::FileReadError &e) {
        switch (e.problem()) {
        case qxtext::ReadProblem::Missing:
            return; // no file yet: an empty tree
        case qxtext::ReadProblem::TooLarge:
            problem = QStringLiteral("larger than %1 MB").arg(kMaxFileSize >> 20);
            break;
        case qxtext::ReadProblem::NotRegular:
        case qxtext::ReadProblem::Unreadable:
            // There, but not readable (no rights, a pipe, a device): the
            // user's settings may well be in it. It is left alone and
            // nothing is saved over it in this run.
            qWarning("settings file %s cannot be read; starting with defaults, not saving", qPrintable(path));
            m_unreadable = e.message();
            return;
        }
    }
    if (problem.isEmpty())
        return;
    qWarning("settings file %s is damaged (%s); starting with defaults", qPrintable(path),
             qPrintable(problem));
    // The old tree may already hold the keys read before the error. Dropping it keeps a half-read
    // file from passing for the settings.
    m_tree = std::make_unique<KeyNode>();
    // The damaged file is moved aside, whole and private, instead of being
    // overwritten unseen by the next save.
    if (!readOnly())
        m_setAside = setAside(path);
}

QString Store::setAside(const QString &path)
{
    // Tries ".damaged", then ".damaged-2" up to ".damaged-999". QFile::rename does not replace an
    // existing file, so copies kept earlier stay.
    QString target = path + QLatin1String(".damaged");
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = path + QLatin1String(".damaged-") + QString::number(n);
    if (!QFile::rename(path, target)) {
        qWarning("cannot move the damaged settings file %s aside", qPrintable(path));
        return QString();
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

void Store::flush()
{
    // A file that is there but could not be read is never written over.
    if (readOnly() || !m_dirty || !m_tree || !m_unreadable.isEmpty())
        return;
    const QString path = fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("registry"));
    writeKey(w, *m_tree);
    w.writeEndElement();
    w.writeEndDocument();
    // The whole file is made first and written in one checked piece, so a
    // full disk leaves the old settings as they were and says why.
    try {
        qxtext::writeFileBytes(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const qxtext::FileError &e) {
        // Turned into the one exception type that unload and the Registry destructor catch.
        throw ERegistryException(QStringLiteral("設定ファイルを保存できません。\n") + e.message());
    }
    // Cleared only after the write has succeeded; when it throws, the store stays dirty and the
    // next flush tries again.
    m_dirty = false;
}

// A failed save is only logged and the tree is dropped all the same; the next access reads the
// file again. Cursors outlive this because they hold paths, not nodes.
void Store::unload()
{
    try {
        flush();
    } catch (const ERegistryException &e) {
        qWarning("%s", e.what());
    }
    m_tree.reset();
    m_dirty = false;
}

// ---------------------------------------------------------------------------

Registry::Registry(RootKey root) : m_root(root) {}

// Saves what is still pending. A save error is logged here because an exception leaving a
// destructor would end the program.
Registry::~Registry()
{
    try {
        CloseKey();
    } catch (const ERegistryException &e) {
        qWarning("%s", e.what());
    }
}

// With A\B open, "C" means A\B\C and "\C" means C at the top. With no key open, every path counts
// from the root.
QStringList Registry::absolutePath(const QString &key) const
{
    if (key.startsWith(QLatin1Char('\\')) || !m_open)
        return splitPath(key);
    return m_path + splitPath(key);
}

// Walks from the root each time, because another cursor may have deleted the key or the store may
// have been reloaded. A null result means that no key is open or that it is gone.
KeyNode *Registry::current()
{
    if (!m_open)
        return nullptr;
    KeyNode *k = &store().root();
    for (const QString &p : m_path) {
        k = k->child(p);
        if (!k)
            return nullptr; // deleted through another cursor
    }
    return k;
}

// Returns false before anything is created, and the key open until then stays open: the depth is
// checked first, and a read-only store stops at the first key it lacks.
bool Registry::OpenKey(const QString &key, bool canCreate)
{
    const QStringList path = absolutePath(key);
    if (size_t(path.size()) > kMaxKeyDepth)
        return false; // deeper than a settings file may nest
    Store &s = store();
    KeyNode *k = &s.root();
    for (const QString &p : path) {
        KeyNode *c = k->child(p);
        if (!c) {
            if (!canCreate || s.readOnly())
                return false;
            c = k->addChild(p);
            s.markDirty();
            // A new key alone is enough for CloseKey to save, even if no value is written into it.
            m_changed = true;
        }
        k = c;
    }
    // opening replaces the open key; its changes stay pending until a close
    m_path = path;
    m_open = true;
    return true;
}

bool Registry::OpenKeyReadOnly(const QString &key)
{
    return OpenKey(key, false);
}

void Registry::CloseKey()
{
    // The cursor is reset before the flush, which can throw; it is closed in either case. The
    // flush writes the whole store, including changes other cursors have not saved yet.
    const bool changed = m_changed;
    m_open = false;
    m_path.clear();
    m_changed = false;
    if (changed)
        store().flush();
}

QString Registry::CurrentPath() const
{
    return m_path.join(QLatin1Char('\\'));
}

// The path is taken relative to the open key, as in OpenKey, but the open key does not change.
bool Registry::KeyExists(const QString &key)
{
    KeyNode *k = &store().root();
    for (const QString &p : absolutePath(key)) {
        k = k->child(p);
        if (!k)
            return false;
    }
    return true;
}

// A key that is closed or was deleted answers false here, whereas the Read methods throw.
bool Registry::ValueExists(const QString &name)
{
    KeyNode *k = current();
    return k && k->value(name);
}

bool Registry::HasSubKeys()
{
    KeyNode *k = current();
    return k && !k->keys.empty();
}

QStringList Registry::GetValueNames()
{
    QStringList names;
    if (KeyNode *k = current())
        for (const auto &v : k->values)
            names << v.name;
    return names;
}

QStringList Registry::GetKeyNames()
{
    QStringList names;
    if (KeyNode *k = current())
        for (const auto &c : k->keys)
            names << c->name;
    return names;
}

DataType Registry::GetDataType(const QString &name)
{
    KeyNode *k = current();
    const StoredValue *v = k ? k->value(name) : nullptr;
    return v ? v->type : DataType::Unknown;
}

bool Registry::DeleteKey(const QString &key)
{
    Store &s = store();
    if (s.readOnly())
        return false;
    const QStringList path = absolutePath(key);
    // An empty path is the root itself, which has no parent to be removed from.
    if (path.isEmpty())
        return false;
    KeyNode *parent = &s.root();
    // Stops one name short to reach the parent: for A\B\C it walks to A\B.
    for (int i = 0; i + 1 < path.size(); ++i) {
        parent = parent->child(path.at(i));
        if (!parent)
            return false;
    }
    // Everything below the key goes with it; a cursor open in there gets null from current() from
    // now on.
    if (!parent->removeChild(path.last()))
        return false;
    s.markDirty();
    // a delete is saved at once, as the registry would have it
    s.flush();
    return true;
}

bool Registry::DeleteValue(const QString &name)
{
    Store &s = store();
    KeyNode *k = current();
    if (!k || s.readOnly())
        return false;
    if (!k->removeValue(name))
        return false;
    s.markDirty();
    // Unlike DeleteKey, this waits for CloseKey to save.
    m_changed = true;
    return true;
}

// Finds the value and checks its type, throwing if either fails. A negative `size` leaves the
// length of a binary unchecked. The reference is good until the key's values change.
const StoredValue &Registry::value(const QString &name, DataType type, int size)
{
    KeyNode *k = current();
    if (!k)
        throw ERegistryException(QStringLiteral("キーが開かれていません: %1").arg(name));
    const StoredValue *v = k->value(name);
    if (!v)
        throw ERegistryException(QStringLiteral("値がありません: %1").arg(name));
    bool ok = v->type == type;
    // date-times and 8-byte binaries are the same data in two notations
    if (!ok && size == 8 && (type == DataType::Binary || type == DataType::DateTime))
        ok = v->type == DataType::DateTime
             || (v->type == DataType::Binary && v->data.toByteArray().size() == 8);
    // Applies to binaries only: with size 8, a binary of 4 bytes is refused even though its type
    // matches.
    if (ok && size >= 0 && v->type == DataType::Binary && v->data.toByteArray().size() != size)
        ok = false;
    if (!ok)
        throw ERegistryException(QStringLiteral("値の型が違います: %1").arg(name));
    return *v;
}

int Registry::ReadInteger(const QString &name)
{
    return value(name, DataType::Integer).data.toInt();
}

bool Registry::ReadBool(const QString &name)
{
    return ReadInteger(name) != 0;
}

QString Registry::ReadString(const QString &name)
{
    return value(name, DataType::String).data.toString();
}

QByteArray Registry::ReadBinaryData(const QString &name)
{
    const StoredValue &v = value(name, DataType::Binary);
    return v.data.toByteArray();
}

double Registry::ReadFloat(const QString &name)
{
    const StoredValue &v = value(name, DataType::Binary, 8);
    // value() lets both notations through for 8 bytes, so the stored type decides how the number
    // is unpacked.
    return v.type == DataType::DateTime ? v.data.toDouble() : bytesDouble(v.data.toByteArray());
}

QDateTime Registry::ReadDateTime(const QString &name)
{
    const StoredValue &v = value(name, DataType::DateTime, 8);
    const double d = v.type == DataType::DateTime ? v.data.toDouble() : bytesDouble(v.data.toByteArray());
    const QDateTime dt = fromDateTimeValue(d);
    // Eight bytes can hold any number; 3000000.0, for one, lies past the last day of 9999 and is
    // refused.
    if (!dt.isValid())
        throw ERegistryException(QStringLiteral("日時ではありません: %1").arg(name));
    return dt;
}

qint64 Registry::ReadCurrency(const QString &name)
{
    const StoredValue &v = value(name, DataType::Binary, 8);
    // value() also accepts a date-time for 8 bytes, but a currency is a 64-bit integer and a
    // double's value cannot stand for it. The integer is returned unscaled.
    if (v.type != DataType::Binary)
        throw ERegistryException(QStringLiteral("値の型が違います: %1").arg(name));
    return qFromLittleEndian<qint64>(v.data.toByteArray().constData());
}

void Registry::put(const QString &name, DataType type, const QVariant &data)
{
    Store &s = store();
    if (s.readOnly())
        throw ERegistryException(QStringLiteral("読み取り専用の設定には書き込めません: %1").arg(name));
    KeyNode *k = current();
    if (!k)
        throw ERegistryException(QStringLiteral("キーが開かれていません: %1").arg(name));
    // Writing back what is stored already changes nothing and saves nothing:
    // windows write their places on every close, and a save waits for the
    // disk, which can take long after large files have been written.
    if (const StoredValue *old = k->value(name); old && old->type == type && old->data == data)
        return;
    // A value that exists under another type takes the new type as well.
    k->putValue(StoredValue{name, type, data});
    s.markDirty();
    m_changed = true;
}

void Registry::WriteInteger(const QString &name, int value) { put(name, DataType::Integer, value); }
// Stored as the integer 0 or 1, so ReadInteger can read it too; ReadBool takes any value other
// than 0 as true.
void Registry::WriteBool(const QString &name, bool value) { put(name, DataType::Integer, value ? 1 : 0); }
void Registry::WriteString(const QString &name, const QString &value) { put(name, DataType::String, value); }
void Registry::WriteBinaryData(const QString &name, const QByteArray &value) { put(name, DataType::Binary, value); }
// Stored as an 8-byte binary, the form ReadFloat asks value() for.
void Registry::WriteFloat(const QString &name, double value) { put(name, DataType::Binary, doubleBytes(value)); }
void Registry::WriteDateTime(const QString &name, const QDateTime &value)
{
    // The stored number is local time and carries no time zone.
    put(name, DataType::DateTime, toDateTimeValue(value));
}
void Registry::WriteCurrency(const QString &name, qint64 value)
{
    QByteArray b(8, Qt::Uninitialized);
    // Little-endian, as ReadCurrency expects: 1 is stored as 01 followed by seven zero bytes.
    qToLittleEndian(value, b.data());
    put(name, DataType::Binary, b);
}

} // namespace qxstore
