/*
 * Keeps the editors' reserved words in the settings store and the filter history of each object in
 * an ini file of its own. The history functions build a TqxMemIniFile, which reads the whole file
 * into an ordered list of sections; WriteString changes only that copy until UpdateFile writes all
 * of it back. Reading and writing a key look up its line in the same way, so a write replaces the
 * very line a read would return. The words are stored as the names of registry values, with no
 * data behind them.
 */
#include "core/editor/qxsub_reserve.h"

#include "sqltext/sqlkeywords.h"

#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/text/qxtextfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString ReserveKey = QStringLiteral("\\Software\\Varnholt\\ZARM\\RESERVE");
const QString ProductKey = QStringLiteral("\\Software\\Varnholt\\ZARM");
const QString WhereSection = QStringLiteral("WHERE");
constexpr int WhereCount = 20;

// Pads to two digits, so 0 gives "00" and 19 gives "19". Loading and saving both build their keys
// here and must go on agreeing, or stored conditions are no longer found.
QString whereKey(int i)
{
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Asked anew on each call, so a changed TempDir option counts from the next load or save.
QString tempDir()
{
    return TempDirPath();
}

// One part of a history file name: the characters a file name cannot hold,
// and "." and "%" themselves, are written as "%" and two hex digits, so that
// no two (schema, object) pairs share a file: schema "a.b" with object "c"
// and schema "a" with object "b.c" give "a%2Eb.c.ini" and "a.b%2Ec.ini".
QString fileNamePart(const QString &name)
{
    // "%" has to be in this set: "a." is written as "a%2E", and a name that really is "a%2E"
    // becomes "a%252E" instead of meeting it.
    static const QString escaped = QStringLiteral("%./*?\\:<>\"|");
    QString r;
    r.reserve(name.size());
    for (QChar c : name) {
        if (escaped.contains(c))
            r += QLatin1Char('%') + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            r += c;
    }
    return r;
}

} // namespace

void LoadReserveWords(TqxRegistry &reg, QStringList &list)
{
    list.clear();
    if (reg.OpenKey(ReserveKey, true)) {
        list = reg.GetValueNames();
    }
    // Stands outside the test above, so the built-in words are added even when the key cannot be
    // opened.
    AddDefaultReserveWords(list);
    // The sort is stable: words that differ only in case compare as equal and keep the order in
    // which they were added.
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    reg.CloseKey();
}

void SaveReserveWords(TqxRegistry &reg, const QStringList &list)
{
    if (reg.OpenKey(ProductKey, true)) {
        // Dropping the whole key is what removes words no longer in the list; writing alone would
        // only add to the old ones. The key is deleted by name from its parent, and opened again
        // below to be filled.
        reg.DeleteKey(QStringLiteral("RESERVE"));
        reg.CloseKey();
    }
    if (!reg.OpenKey(ReserveKey, true))
        return;
    for (const QString &word : list)
        reg.WriteString(word, QString());
    reg.CloseKey();
}

QString WhereIniFileName(const QString &schema, const QString &objectName)
{
    return tempDir() + fileNamePart(schema) + QLatin1Char('.') + fileNamePart(objectName) + QStringLiteral(".ini");
}

void LoadWhereList(const QString &schema, const QString &objectName, QStringList &list)
{
    list.clear();
    if (objectName.isEmpty())
        return;
    QDir().mkpath(tempDir());
    const TqxMemIniFile ini(WhereIniFileName(schema, objectName));
    for (int i = 0; i < WhereCount; ++i) {
        const QString v = ini.ReadString(WhereSection, whereKey(i), QString());
        // Empty entries are skipped, so the list closes up: 00=a, 01= and 02=b load as two lines,
        // and a list index need not match the number of its key.
        if (!v.isEmpty())
            list << v;
    }
}

void SaveWhereList(const QString &schema, const QString &objectName, const QStringList &list)
{
    QDir().mkpath(tempDir());
    TqxMemIniFile ini(WhereIniFileName(schema, objectName));
    // A list of 25 gives 19, so keys 00 to 19 are written. An empty list gives -1: the loop does
    // not run and the stored keys stay.
    const int last = qMin(WhereCount, int(list.size())) - 1;
    for (int i = 0; i <= last; ++i)
        ini.WriteString(WhereSection, whereKey(i), list.at(i));
    ini.UpdateFile();
}

// --- TqxMemIniFile -------------------------------------------------------------

TqxMemIniFile::TqxMemIniFile(const QString &fileName) : m_fileName(fileName)
{
    const qxtext::Encoding enc = GetFileEncoding();
    // Set before the early return, so that a file that does not exist yet is also created in the
    // program's encoding.
    m_encoding = int(enc);
    if (!QFileInfo::exists(fileName))
        return;
    const qxtext::TextFile file = qxtext::readTextFile(fileName, enc);
    Section *current = nullptr;
    for (const QString &raw : qxtext::splitLines(file.text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = find(name);
            if (!current) {
                // Appending can move the sections in memory, so the pointer is taken from the list
                // again afterwards. A header that repeats an earlier name, in whatever case,
                // continues that earlier section.
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        // Blank lines are not kept because UpdateFile puts one after each section; otherwise they
        // would grow in number with every save.
        if (line.isEmpty() || !current)
            continue;
        // The untrimmed line is kept, so spaces at the ends of a value survive a load and save.
        current->lines << raw;
    }
}

TqxMemIniFile::Section *TqxMemIniFile::find(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TqxMemIniFile::Section *TqxMemIniFile::find(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int TqxMemIniFile::keyLine(const Section &s, const QString &key)
{
    for (int i = 0; i < s.lines.size(); ++i) {
        const QString &l = s.lines.at(i);
        const int eq = l.indexOf(QLatin1Char('='));
        // The key is the text before the first "=", trimmed. Lines without "=" never match, and of
        // two lines with the same key the first one counts.
        if (eq >= 0 && l.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TqxMemIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = find(section);
    if (!s)
        return def;
    const int i = keyLine(*s, key);
    if (i < 0)
        return def;
    const QString &l = s->lines.at(i);
    // Cuts at the first "=" only, so a condition holding one itself comes back whole: "00=ID = 5"
    // gives "ID = 5".
    return l.mid(l.indexOf(QLatin1Char('=')) + 1);
}

int TqxMemIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key yields an empty text, which does not convert, so it ends in the default just
    // as a text that is no number does.
    const int v = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? v : def;
}

void TqxMemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    const QString line = key + QLatin1Char('=') + value;
    // An existing key is replaced in place, which keeps the order of the lines; a new one goes to
    // the end of its section.
    const int i = keyLine(*s, key);
    if (i < 0)
        s->lines << line;
    else
        s->lines[i] = line;
}

void TqxMemIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TqxMemIniFile::UpdateFile()
{
    QStringList out;
    for (const Section &s : m_sections) {
        out << QLatin1Char('[') + s.name + QLatin1Char(']');
        out << s.lines;
        out << QString();
    }
    qxtext::writeTextFile(m_fileName, qxtext::joinLines(out), qxtext::Encoding(m_encoding), true);
}
