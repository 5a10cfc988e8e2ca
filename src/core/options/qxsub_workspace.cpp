/*
 * Keeps a list of workspace entries in numbered subkeys, and turns passwords into a symbol text
 * and back. The overloads without arguments work on qxRegistry and WorkSpaceList, so qxRegistry
 * must be set before they are called. Saving numbers the subkeys by list position and loading
 * sorts by those numbers, which is how the order survives. The two password functions share
 * Alphabet and one layout, so a change to either must be matched in the other.
 */
#include "core/options/qxsub_workspace.h"

#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "platform/base/objectkind.h"

#include <QRandomGenerator>

#include <algorithm>

QList<TqxWorkSpace> WorkSpaceList;

namespace {

const QString ProductKey = QStringLiteral("\\Software\\Varnholt\\ZARM");
const QString WorkSpaceKey = QStringLiteral("\\Software\\Varnholt\\ZARM\\WORKSPACE");

// Sixteen different symbols; a symbol's index is the 4-bit digit it stands for. Reordering them
// would change what stored texts decode to.
const QString Alphabet = QStringLiteral("=!~#@$;%:&[+.*]^");

// Brings v into 0..15 for negative values too, since % keeps the sign: -12 % 16 is -12, and adding
// 16 gives 4.
int mod16(int v)
{
    return ((v % 16) + 16) % 16;
}

} // namespace

void LoadWorkSpace()
{
    LoadWorkSpace(*qxRegistry, WorkSpaceList);
}

void LoadWorkSpace(TqxRegistry &reg, QList<TqxWorkSpace> &list)
{
    QStringList names;
    if (reg.OpenKey(WorkSpaceKey, true))
        names = reg.GetKeyNames();
    reg.CloseKey();
    // Numeric order of the subkey names: the order the entries were saved in
    // (a store that lists names as text would put "10" before "2").
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        bool okA = false, okB = false;
        const qlonglong na = a.toLongLong(&okA), nb = b.toLongLong(&okB);
        if (okA && okB)
            return na < nb;
        // Two names that are not numbers compare as equal in both directions, so the ordering
        // stays consistent and the stable sort keeps their sequence.
        return okA && !okB;
    });
    list.clear();
    list.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        TqxWorkSpace w;
        // A subkey that does not open still yields an entry, with default fields and kind None.
        if (!reg.OpenKey(WorkSpaceKey + QLatin1Char('\\') + names.at(i), false)) {
            list.append(w);
            continue;
        }
        // An entry whose number names no kind could never be opened: left out.
        const std::optional<ObjectKind::Code> kind =
            ObjectKind::fromNumber(reg.GetInteger(QStringLiteral("ObjectType"), ObjectKind::Table));
        // A missing or unreadable ObjectType reads as Table and is kept; only a number that
        // fromNumber rejects drops the entry.
        if (!kind) {
            reg.CloseKey();
            continue;
        }
        w.ObjectType = *kind;
        w.Title = reg.GetString(QStringLiteral("Title"), QString());
        w.Schema = reg.GetString(QStringLiteral("Schema"), QString());
        w.ObjectName = reg.GetString(QStringLiteral("ObjectName"), QString());
        w.Connect = reg.GetString(QStringLiteral("Connect"), QString());
        if (w.ObjectType == ObjectKind::Function)
            // stored as the registry's 32-bit integer: the OID's bits, read back unsigned
            w.oid = quint32(reg.GetInteger(QStringLiteral("oid"), 0));
        else if (ObjectKind::isTableKeyed(w.ObjectType))
            w.TableName = reg.GetString(QStringLiteral("TableName"), QString());
        reg.CloseKey();
        list.append(w);
    }
}

void SaveWorkSpace()
{
    SaveWorkSpace(*qxRegistry, WorkSpaceList);
}

void SaveWorkSpace(TqxRegistry &reg, const QList<TqxWorkSpace> &list)
{
    // Clearing the whole branch first keeps old entries from coming back: after a list of five
    // shrinks to three, subkeys 3 and 4 would otherwise be loaded again.
    if (reg.OpenKey(ProductKey, true)) {
        reg.DeleteKey(QStringLiteral("WORKSPACE"));
        reg.CloseKey();
    }
    for (int i = 0; i < list.size(); ++i) {
        const TqxWorkSpace &w = list.at(i);
        // A skipped entry leaves a gap in the numbers, which loading tolerates because it lists
        // the names instead of counting up.
        if (!reg.OpenKey(WorkSpaceKey + QLatin1Char('\\') + QString::number(i), true))
            continue;
        reg.WriteInteger(QStringLiteral("ObjectType"), w.ObjectType);
        reg.WriteString(QStringLiteral("Title"), w.Title);
        reg.WriteString(QStringLiteral("Schema"), w.Schema);
        reg.WriteString(QStringLiteral("ObjectName"), w.ObjectName);
        reg.WriteString(QStringLiteral("Connect"), w.Connect);
        // The cast keeps the bits: OID 4294967295 is written as -1, and the quint32 cast in
        // LoadWorkSpace restores it.
        if (w.ObjectType == ObjectKind::Function)
            reg.WriteInteger(QStringLiteral("oid"), qint32(w.oid));
        else if (ObjectKind::isTableKeyed(w.ObjectType))
            reg.WriteString(QStringLiteral("TableName"), w.TableName);
        reg.CloseKey();
    }
}

QString ScramblePassword(const QByteArray &password)
{
    if (password.isEmpty())
        return QString();
    QByteArray bytes = password;
    if (bytes.size() < 64)
        bytes.append(QByteArray(64 - bytes.size(), ' '));
    const int n = bytes.size();
    QRandomGenerator *rnd = QRandomGenerator::global();
    // k shifts all digits and is stored in the text, so decoding needs no other input. r1 to r3
    // are filler that UnscramblePassword does not read.
    const int k = int(rnd->bounded(16));
    const int r1 = int(rnd->bounded(16)), r2 = int(rnd->bounded(16)), r3 = int(rnd->bounded(16));
    QString high(n, QChar()), low(n, QChar());
    for (int i = 1; i <= n; ++i) {
        const uchar b = uchar(bytes.at(i - 1));
        // High digits are laid down backwards and low digits forwards, each shifted by k + 1 + i.
        // Byte 0x41 at i = 1 with k = 3 gives indexes 4 + 5 = 9 and 1 + 5 = 6.
        high[n - i] = Alphabet.at(((b >> 4) + k + 1 + i) % 16);   // bytes n..1
        low[i - 1] = Alphabet.at(((b & 0x0F) + k + 1 + i) % 16);  // bytes 1..n
    }
    return Alphabet.at(r2) + high + Alphabet.at(k) + Alphabet.at(r1) + low + Alphabet.at(r3);
}

QByteArray UnscramblePassword(const QString &scrambled)
{
    const int m = scrambled.size() / 2;
    if (m < 3)
        return QByteArray();
    // Positions below are 1-based as in the scrambled layout.
    auto at = [&](int pos) { return int(Alphabet.indexOf(scrambled.at(pos - 1))); };
    // A text made from n bytes has 2n + 4 symbols, so m is n + 2, the position of k. High digits
    // lie to its left, low digits to its right after one filler.
    const int k = at(m);
    QByteArray bytes;
    bytes.reserve(m - 2);
    for (int i = 1; i <= m - 2; ++i) {
        if (m + 1 + i > scrambled.size())
            return QByteArray();
        const int hi = mod16(at(m - i) - k - 1 - i);
        const int lo = mod16(at(m + 1 + i) - k - 1 - i);
        bytes.append(char(hi * 16 + lo));
    }
    int b = 0, e = bytes.size();
    // Without the uchar cast, bytes from 0x80 up would be negative where char is signed and would
    // be trimmed like blanks.
    while (b < e && uchar(bytes.at(b)) <= 0x20)
        ++b;
    while (e > b && uchar(bytes.at(e - 1)) <= 0x20)
        --e;
    return bytes.mid(b, e - b);
}
