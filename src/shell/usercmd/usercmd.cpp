#include "usercmd/usercmd.h"

#include "usercmd/qxdoc.h"
#include "qxsub_globals.h"
#include "qxexcept.h"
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

enum class VarKind { Name, Kind, Value };

// Where in the statement a variable stands.
enum class Context { Code, Literal, EscapeLiteral, QuotedName, DollarQuoted, LineComment, BlockComment };

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The text a variable becomes where it stands. In the statement's own code
// a name becomes a quoted identifier, a value a string literal and the kind
// its key word; inside a literal or a quoted name of the statement the text
// goes in with that quoting's escapes, so it stays inside.
QString placeValue(const QString &raw, VarKind kind, Context ctx, const QString &dollarTag)
{
    switch (ctx) {
    case Context::Code:
        if (kind == VarKind::Name)
            return QuoteCatalogIdent(raw, true);
        if (kind == VarKind::Kind) {
            static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z ]*$"));
            if (word.match(raw).hasMatch())
                return raw;
        }
        return QuoteLiteral(raw);
    case Context::Literal:
        // Whether a backslash escapes here depends on a server setting; such
        // a text cannot be placed safely.
        if (raw.contains(QLatin1Char('\\')))
            throw qxui::Error(QStringLiteral("置換する値を SQL 文に埋め込めません。\r\n") + raw);
        return QString(raw).replace(QLatin1Char('\''), QStringLiteral("''"));
    case Context::EscapeLiteral:
        return QString(raw).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
    case Context::QuotedName:
        return QString(raw).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    case Context::DollarQuoted:
        if (raw.contains(dollarTag))
            throw qxui::Error(QStringLiteral("置換する値を SQL 文に埋め込めません。\r\n") + raw);
        return raw;
    case Context::LineComment:
        return QString(raw).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    case Context::BlockComment:
        return QString(raw).replace(QStringLiteral("*/"), QStringLiteral("* /")).replace(QStringLiteral("/*"), QStringLiteral("/ *"));
    }
    return QString();
}

} // namespace

QString SubstituteVariables(const QString &sql, const QString &caption, const QStringList &subItems)
{
    // "&n" exists for n = 0 and for 1 .. sub-item count - 1.
    auto numbered = [&](const QString &digits, QString *raw, VarKind *kind) {
        if (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            return false;
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (!ok || n < 0 || (n > 0 && n > subItems.size() - 1))
            return false;
        if (n == 0) {
            *raw = caption;
            *kind = VarKind::Name;
        } else {
            *raw = subItems.at(n - 1);
            *kind = n == 1 ? VarKind::Name : n == 2 ? VarKind::Kind : VarKind::Value;
        }
        return true;
    };
    // One pass over the statement: a value that was put in is never looked
    // at again, so text inside a name cannot act as a variable or end a
    // quoting. The longest variable wins, so "&10" is taken before "&1".
    QString out;
    out.reserve(sql.size());
    Context ctx = Context::Code;
    QString dollarTag;
    int commentDepth = 0;
    int i = 0;
    const int n = sql.size();
    auto at = [&](int k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('&')) {
            const QStringView rest = QStringView(sql).mid(i + 1);
            QString raw;
            VarKind kind = VarKind::Value;
            int used = 0;
            const struct {
                const char *word;
                int index; // -1 the caption
                VarKind kind;
            } words[] = {{"NAME", -1, VarKind::Name}, {"OWNER", 0, VarKind::Name}, {"TYPE", 1, VarKind::Kind}};
            for (const auto &w : words) {
                const QString word = QLatin1String(w.word);
                if (rest.startsWith(word, Qt::CaseInsensitive)) {
                    raw = w.index < 0 ? caption : subItems.value(w.index);
                    kind = w.kind;
                    used = word.size();
                    break;
                }
            }
            if (!used) {
                int k = 0;
                while (k < rest.size() && rest.at(k) >= QLatin1Char('0') && rest.at(k) <= QLatin1Char('9'))
                    ++k;
                for (int len = k; len >= 1 && !used; --len)
                    if (numbered(rest.left(len).toString(), &raw, &kind))
                        used = len;
            }
            if (used) {
                out += placeValue(raw, kind, ctx, dollarTag);
                i += 1 + used;
                continue;
            }
        }
        // Follow the statement's own quoting and comments.
        int take = 1;
        switch (ctx) {
        case Context::Code:
            if (c == QLatin1Char('\'')) {
                const bool escape = i > 0 && (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e'))
                                    && (i < 2 || !isIdentChar(sql.at(i - 2)));
                ctx = escape ? Context::EscapeLiteral : Context::Literal;
            } else if (c == QLatin1Char('"')) {
                ctx = Context::QuotedName;
            } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
                ctx = Context::LineComment;
                take = 2;
            } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                ctx = Context::BlockComment;
                commentDepth = 1;
                take = 2;
            } else if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(sql.at(i - 1)))) {
                int k = i + 1;
                while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == QLatin1Char('_')))
                    ++k;
                if (k < n && sql.at(k) == QLatin1Char('$') && !(k > i + 1 && sql.at(i + 1).isDigit())) {
                    dollarTag = sql.mid(i, k - i + 1);
                    ctx = Context::DollarQuoted;
                    take = k - i + 1;
                }
            }
            break;
        case Context::Literal:
        case Context::QuotedName: {
            const QChar q = ctx == Context::Literal ? QLatin1Char('\'') : QLatin1Char('"');
            if (c == q) {
                if (at(i + 1) == q)
                    take = 2;
                else
                    ctx = Context::Code;
            }
            break;
        }
        case Context::EscapeLiteral:
            if (c == QLatin1Char('\\') && i + 1 < n)
                take = 2;
            else if (c == QLatin1Char('\'')) {
                if (at(i + 1) == QLatin1Char('\''))
                    take = 2;
                else
                    ctx = Context::Code;
            }
            break;
        case Context::DollarQuoted:
            if (QStringView(sql).mid(i).startsWith(dollarTag)) {
                take = dollarTag.size();
                ctx = Context::Code;
            }
            break;
        case Context::LineComment:
            if (c == QLatin1Char('\n'))
                ctx = Context::Code;
            break;
        case Context::BlockComment:
            if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                ++commentDepth;
                take = 2;
            } else if (c == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                take = 2;
                if (--commentDepth == 0)
                    ctx = Context::Code;
            }
            break;
        }
        out += sql.mid(i, take);
        i += take;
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
