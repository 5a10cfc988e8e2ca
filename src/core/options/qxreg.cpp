/*
 * Reads settings with a fallback to a default, and writes the size and place of windows. The
 * getters differ only in type: each hands its Read call to readOr, which asks whether the value
 * exists, then runs the call and turns an exception into the default. The geometry writers write
 * to the key that is open in the registry passed to them; WriteWindowSettings is a frame for such
 * calls, opening the key before its callback and closing it after.
 */
#include "core/options/qxreg.h"

#include <QWidget>

namespace {

// A value that is not there is answered without raising: at a first start
// every setting is missing, and the hundreds read before the main window is
// shown made the store's exception a noticeable part of the start-up.
template <class T, class F>
T readOr(qxstore::Registry &reg, const QString &name, T def, F &&read)
{
    if (!reg.ValueExists(name))
        return def;
    try {
        return read();
    } catch (...) {
        return def;
    }
}

} // namespace

bool TqxRegistry::GetBool(const QString &Name, bool DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadBool(Name); });
}

int TqxRegistry::GetInteger(const QString &Name, int DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadInteger(Name); });
}

QString TqxRegistry::GetString(const QString &Name, const QString &DefaultValue)
{
    const QString s = readOr(*this, Name, DefaultValue, [&] { return ReadString(Name); });
    // An empty text counts as missing, so an option saved as empty comes back as its default at
    // the next load, unless that default is empty too.
    return s.isEmpty() ? DefaultValue : s;
}

double TqxRegistry::GetFloat(const QString &Name, double DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadFloat(Name); });
}

// Reads a full date and time, as GetTime and GetDateTime do; no part is cut off here.
QDateTime TqxRegistry::GetDate(const QString &Name, const QDateTime &DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadDateTime(Name); });
}

QDateTime TqxRegistry::GetTime(const QString &Name, const QDateTime &DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadDateTime(Name); });
}

QDateTime TqxRegistry::GetDateTime(const QString &Name, const QDateTime &DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadDateTime(Name); });
}

qint64 TqxRegistry::GetCurrency(const QString &Name, qint64 DefaultValue)
{
    return readOr(*this, Name, DefaultValue, [&] { return ReadCurrency(Name); });
}

void WriteWindowSettings(const QString &Path, const std::function<void(TqxRegistry &)> &Write)
{
    try {
        TqxRegistry reg;
        if (!reg.OpenKey(Path, true))
            return;
        // If this throws, CloseKey is skipped and the end of the local registry object has to
        // release the key.
        Write(reg);
        reg.CloseKey();
    } catch (...) {
        // dropped: see the declaration
    }
}

void WriteFrameSize(TqxRegistry &Reg, const QWidget *Frame)
{
    // The window state is a set of flags that can be combined, so it is tested by bits and not by
    // comparison.
    if (Frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    Reg.WriteInteger(QStringLiteral("Width"), Frame->width());
    Reg.WriteInteger(QStringLiteral("Height"), Frame->height());
}

void WriteGeometry(TqxRegistry &Reg, const QRect &Rect)
{
    Reg.WriteInteger(QStringLiteral("Left"), Rect.left());
    Reg.WriteInteger(QStringLiteral("Top"), Rect.top());
    Reg.WriteInteger(QStringLiteral("Width"), Rect.width());
    Reg.WriteInteger(QStringLiteral("Height"), Rect.height());
}

void WriteWindowPlace(TqxRegistry &Reg, const QWidget *Window)
{
    const bool maximized = Window->windowState() & Qt::WindowMaximized;
    // A minimised window is stored as 0 like a normal one, and its place is written as well.
    Reg.WriteInteger(QStringLiteral("WindowState"), maximized ? 2 : 0);
    // pos() includes the window frame and size() does not. Qt's move() and resize() take exactly
    // these two values, so they can be applied as stored.
    if (!maximized)
        WriteGeometry(Reg, QRect(Window->pos(), Window->size()));
}
