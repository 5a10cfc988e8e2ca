#include "usercmd/usercmd.h"

#include "usercmd/qxdoc.h"
#include "qxsub_globals.h"
#include "qxsub_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace usercmd {

namespace {
const QString Element = QStringLiteral("USERCMD");
} // namespace

QString Folder()
{
    return SharedDataDir + QStringLiteral("USERCMD/");
}

QStringList FileNames()
{
    // Matched without regard to case, as the folder would be on Windows.
    QStringList names;
    const QFileInfoList files =
        QDir(Folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &fi : files)
        if (fi.suffix().compare(QLatin1String("cmd"), Qt::CaseInsensitive) == 0 && !fi.completeBaseName().isEmpty())
            names << fi.completeBaseName();
    return names;
}

QString FilePath(const QString &name)
{
    // A file of the name in another case is the same command (the names of
    // the menus came from the folder as it is).
    QDir dir(Folder());
    const QString exact = name + QStringLiteral(".cmd");
    if (!QFileInfo::exists(dir.filePath(exact))) {
        for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (f.compare(exact, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
    }
    return dir.filePath(exact);
}

QString CleanName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            continue;
        out += c;
    }
    out = out.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out.trimmed();
}

int ReadSeq(const QString &name)
{
    QDomElement body;
    if (qxdoc::Read(FilePath(name), Element, &body) != qxdoc::ReadStatus::Ok)
        return 0;
    return qxdoc::IntAttr(body, QStringLiteral("SEQ"), 0);
}

void SortCommands(QList<QPair<QString, int>> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const QPair<QString, int> &a, const QPair<QString, int> &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < items.size() - 1; ++i)
        for (int j = i + 1; j < items.size(); ++j)
            if (items.at(j).second < items.at(i).second)
                items.swapItemsAt(i, j);
}

bool ReadCommand(const QString &name, TUserCommand &cmd)
{
    QDomElement body;
    if (qxdoc::Read(FilePath(name), Element, &body) != qxdoc::ReadStatus::Ok)
        return false;
    TUserCommand c;
    c.Name = name;
    if (!body.isNull()) {
        bool ok1 = false, ok2 = false, ok3 = false;
        c.Dialog = qxdoc::BoolAttr(body, QStringLiteral("DIALOG"), &ok1);
        c.SQLWindow = qxdoc::BoolAttr(body, QStringLiteral("SQLWINDOW"), &ok2);
        c.Error = qxdoc::BoolAttr(body, QStringLiteral("ERROR"), &ok3);
        if (!ok1 || !ok2 || !ok3)
            return false;
        c.Seq = qxdoc::IntAttr(body, QStringLiteral("SEQ"), 0);
        c.ShortCut = qxdoc::IntAttr(body, QStringLiteral("SHORTCUT"), 0);
        c.SQL = body.attribute(QStringLiteral("SQL"));
    }
    cmd = c;
    return true;
}

bool WriteCommand(const TUserCommand &cmd)
{
    if (!QDir().mkpath(Folder()))
        return false;
    QDomElement body;
    QDomDocument doc = qxdoc::Create(Element, &body);
    body.setAttribute(QStringLiteral("SEQ"), cmd.Seq);
    body.setAttribute(QStringLiteral("NAME"), cmd.Name);
    body.setAttribute(QStringLiteral("SHORTCUT"), cmd.ShortCut);
    body.setAttribute(QStringLiteral("DIALOG"), cmd.Dialog ? 1 : 0);
    body.setAttribute(QStringLiteral("SQLWINDOW"), cmd.SQLWindow ? 1 : 0);
    body.setAttribute(QStringLiteral("ERROR"), cmd.Error ? 1 : 0);
    body.setAttribute(QStringLiteral("SQL"), cmd.SQL);
    return qxdoc::Write(doc, Folder() + cmd.Name + QStringLiteral(".cmd"));
}

namespace {

QString kindText(const QString &kind)
{
    // The kind names of the list are the program's key words (TABLE,
    // MATERIALIZED VIEW, ...); anything else is only a value.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z ]*$"));
    return word.match(kind).hasMatch() ? kind : QuoteLiteral(kind);
}

} // namespace

QString SubstituteVariables(const QString &sql, const QString &caption, const QStringList &subItems)
{
    const QString name = QuoteCatalogIdent(caption, true);
    const QString owner = QuoteCatalogIdent(subItems.value(0), true);
    const QString kind = kindText(subItems.value(1));
    // "&n" exists for n = 0 and for 1 .. sub-item count - 1.
    auto numbered = [&](const QString &digits, QString *value) {
        if (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            return false;
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (!ok || n < 0 || (n > 0 && n > subItems.size() - 1))
            return false;
        if (n == 0)
            *value = name;
        else if (n == 1)
            *value = owner;
        else if (n == 2)
            *value = kind;
        else
            *value = QuoteLiteral(subItems.at(n - 1));
        return true;
    };
    // One pass over the statement: a value that was put in is never looked
    // at again, so text inside a name cannot act as a variable. The longest
    // variable wins, so "&10" is taken before "&1".
    QString out;
    out.reserve(sql.size());
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        const QStringView rest = QStringView(sql).mid(i + 1);
        bool done = false;
        for (const auto &w : {std::make_pair(QStringLiteral("NAME"), name), std::make_pair(QStringLiteral("OWNER"), owner),
                              std::make_pair(QStringLiteral("TYPE"), kind)}) {
            if (rest.startsWith(w.first, Qt::CaseInsensitive)) {
                out += w.second;
                i += 1 + w.first.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        int k = 0;
        while (k < rest.size() && rest.at(k).isDigit() && rest.at(k).unicode() < 128)
            ++k;
        for (int len = k; len >= 1 && !done; --len) {
            QString value;
            if (numbered(rest.left(len).toString(), &value)) {
                out += value;
                i += 1 + len;
                done = true;
            }
        }
        if (!done) {
            out += c;
            ++i;
        }
    }
    return out;
}

namespace {

struct KeyPair {
    int vk;
    int key;
};
const KeyPair keyPairs[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},     {0x0D, Qt::Key_Return}, {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},  {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},    {0x26, Qt::Key_Up},     {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},  {0x2E, Qt::Key_Delete}, {0xBA, Qt::Key_Colon},
    {0xBB, Qt::Key_Semicolon}, {0xBC, Qt::Key_Comma},   {0xBD, Qt::Key_Minus},  {0xBE, Qt::Key_Period},
    {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_At},      {0xDB, Qt::Key_BracketLeft},
    {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_AsciiCircum},
};

int vkToKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    for (const KeyPair &p : keyPairs)
        if (p.vk == vk)
            return p.key;
    return 0;
}

int keyToVk(int key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    if (key == Qt::Key_Enter)
        return 0x0D;
    for (const KeyPair &p : keyPairs)
        if (p.key == key)
            return p.vk;
    return 0;
}

} // namespace

QKeySequence ShortCutToKey(int code)
{
    const int key = vkToKey(code & 0xFF);
    if (!key)
        return QKeySequence();
    int mods = 0;
    if (code & 0x2000)
        mods |= Qt::SHIFT;
    if (code & 0x4000)
        mods |= Qt::CTRL;
    if (code & 0x8000)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

int KeyToShortCut(const QKeySequence &seq)
{
    if (seq.isEmpty())
        return 0;
    const QKeyCombination kc = seq[0];
    const int vk = keyToVk(kc.key());
    if (!vk)
        return 0;
    int code = vk;
    const Qt::KeyboardModifiers m = kc.keyboardModifiers();
    if (m & Qt::ShiftModifier)
        code |= 0x2000;
    if (m & Qt::ControlModifier)
        code |= 0x4000;
    if (m & Qt::AltModifier)
        code |= 0x8000;
    return code;
}

} // namespace usercmd
