#pragma once
// The settings store: a tree of keys, each with named, typed values, kept in
// an XML file. Two trees exist:
//
// - the current user's tree, read from and saved to
//   <GenericConfigLocation>/Quillon/registry.xml (mode 0600; saved
//   atomically: a temporary file renamed over the old one). A file that
//   cannot be read (not XML, cut short, keys nested deeper than 512 levels,
//   larger than 64 MB) is moved aside whole as registry.xml.damaged (mode
//   0600) and the tree starts empty, so every reader gets its default. A
//   file that is there but cannot be read at all (no read rights, a named
//   pipe, a device, a folder) is not an absent file: it is left where it
//   is, the tree starts empty, and nothing is saved over it until the next
//   load (unreadableReason() says why, for the user);
// - the read-only local-machine tree, read from the first
//   Quillon/machine.xml found in the system's configuration folders
//   (XDG_CONFIG_DIRS, e.g. /etc/xdg/Quillon/machine.xml).
//
// Registry is a cursor over one tree with one current key, in the manner of
// a registry API: open a key by path (absolute with a leading "\", else
// relative to the open key), read and write typed values, list names, delete
// keys and values. Key and value names compare without regard to case and
// keep the case they were created with. Writes go to the shared in-memory
// tree at once and reach the file when the key is closed.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace qxstore {

enum class RootKey { CurrentUser, LocalMachine };

enum class DataType { Unknown, String, Integer, Binary, DateTime };

// A failed store operation (a write refused, a read of a missing value or of
// a value of another type, a file that cannot be saved).
class ERegistryException : public std::runtime_error
{
public:
    explicit ERegistryException(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Whether a text can stand in an XML attribute as it is (no control
// character but tab and line ends, no lone surrogate, no U+FFFE/U+FFFF);
// other texts are kept as base64 of their UTF-16 so that no character is lost.
bool xmlSafe(const QString &s);

// Date-times are kept as the number of days since 1899-12-30 (the fraction
// is the time of day), the 8-byte floating-point form the settings use.
double toDateTimeValue(const QDateTime &dt);
QDateTime fromDateTimeValue(double value);

struct KeyNode;
struct StoredValue;

// The tree of one root, shared by every cursor on it.
class Store
{
public:
    static Store &instance(RootKey root);

    // The file this tree is read from (and, for the current user, saved to).
    QString fileName() const;
    bool readOnly() const;

    // Writes the tree to its file when it has unsaved changes. Throws
    // ERegistryException when the file cannot be written.
    void flush();
    // Saves pending changes (errors ignored) and forgets the tree, so that
    // the next use reads the file again (the program's release at the end).
    void unload();

    KeyNode &root(); // the tree, read from the file on first use
    void markDirty() { m_dirty = true; }

    // Where the last load moved a damaged file (one that could not be read,
    // nested keys too deeply or was too large) before starting from an
    // empty tree; empty when the file was sound.
    QString setAsidePath() const { return m_setAside; }
    // Why the last load could not read a file that is there (empty when it
    // could, or when there was none). While it is set, flush() writes
    // nothing: the user's file stays as it was.
    QString unreadableReason() const { return m_unreadable; }
    // Counts the loads of this tree (1 for the first), so that what a load
    // found is told once.
    int loadNumber() const { return m_loads; }

private:
    explicit Store(RootKey root);
    ~Store();
    void load();
    static QString setAside(const QString &path);
    RootKey m_root;
    QString m_setAside;
    QString m_unreadable;
    int m_loads = 0;
    std::unique_ptr<KeyNode> m_tree;
    bool m_dirty = false;
};

class Registry
{
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);
    virtual ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Opens `key` (creating missing keys when `canCreate`); the open key is
    // replaced. False when the key does not exist and is not created, or when
    // a key would have to be created in the read-only tree.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    // Closes the open key, saving the tree when it changed. Throws
    // ERegistryException when the file cannot be written.
    void CloseKey();
    bool hasCurrentKey() const { return m_open; }
    // The path of the open key, "\" separated, without a leading "\".
    QString CurrentPath() const;

    bool KeyExists(const QString &key);
    bool ValueExists(const QString &name);
    bool HasSubKeys();
    QStringList GetValueNames();
    QStringList GetKeyNames();
    DataType GetDataType(const QString &name);
    bool DeleteKey(const QString &key);
    bool DeleteValue(const QString &name);

    // Readers throw ERegistryException for a missing value or a value of
    // another type or size.
    int ReadInteger(const QString &name);
    bool ReadBool(const QString &name);
    QString ReadString(const QString &name);
    QByteArray ReadBinaryData(const QString &name);
    double ReadFloat(const QString &name);      // 8-byte binary
    QDateTime ReadDateTime(const QString &name); // 8-byte binary or date-time
    qint64 ReadCurrency(const QString &name);   // 8-byte binary, ten-thousandths

    // Writers throw ERegistryException when no key is open or the tree is
    // read-only.
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    void WriteString(const QString &name, const QString &value);
    void WriteBinaryData(const QString &name, const QByteArray &value);
    void WriteFloat(const QString &name, double value);
    void WriteDateTime(const QString &name, const QDateTime &value);
    void WriteCurrency(const QString &name, qint64 value);

private:
    QStringList absolutePath(const QString &key) const;
    KeyNode *current();
    const StoredValue &value(const QString &name, DataType type, int size = -1);
    void put(const QString &name, DataType type, const QVariant &data);
    Store &store() const { return Store::instance(m_root); }

    RootKey m_root;
    QStringList m_path;  // components of the open key
    bool m_open = false;
    bool m_changed = false;
};

} // namespace qxstore
