#pragma once
// The program's settings store: the store cursor of the platform layer with
// readers that never fail. Each reader reads a value of the open key and
// returns the given default when that is impossible for any reason (no key
// open, value missing, value of another type or size); GetString also
// returns the default for an empty text.

#include "platform/store/qxstore.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QRect;
class QWidget;

class TqxRegistry : public qxstore::Registry
{
public:
    using qxstore::Registry::Registry;

    bool GetBool(const QString &Name, bool DefaultValue);
    int GetInteger(const QString &Name, int DefaultValue);
    QString GetString(const QString &Name, const QString &DefaultValue);
    double GetFloat(const QString &Name, double DefaultValue);
    QDateTime GetDate(const QString &Name, const QDateTime &DefaultValue);
    QDateTime GetTime(const QString &Name, const QDateTime &DefaultValue);
    QDateTime GetDateTime(const QString &Name, const QDateTime &DefaultValue);
    // Currency: a 64-bit fixed-point number in ten-thousandths.
    qint64 GetCurrency(const QString &Name, qint64 DefaultValue);
};

// Writes a window's own settings (its size, place, panes) under the key
// `Path`, made when missing, through `Write`, and closes the key. They are a
// convenience: a settings file that cannot be written is not worth an error
// box while the window closes, so any failure is dropped.
void WriteWindowSettings(const QString &Path, const std::function<void(TqxRegistry &)> &Write);
// "Width" and "Height" of `Frame`, unless it is maximised or minimised (it
// keeps the size it had before).
void WriteFrameSize(TqxRegistry &Reg, const QWidget *Frame);
// "Left", "Top", "Width" and "Height" of `Rect`.
void WriteGeometry(TqxRegistry &Reg, const QRect &Rect);
// "WindowState" (2 maximised, else 0) and, unless maximised, the place and
// size of the top-level `Window` (its frame's position, its own size).
void WriteWindowPlace(TqxRegistry &Reg, const QWidget *Window);
