/*
 * Wraps the throwing Read calls of the base class so that a failed read gives the caller's
 * default. All getters go through readOr; GetString adds a check of its own.
 */
#include "qxreg.h"

namespace {

// Whatever read throws is swallowed here, so callers cannot tell a failed read from a stored value
// equal to the default.
template <class T, class F>
T readOr(T def, F &&read)
{
    try {
        return read();
    } catch (...) {
        return def;
    }
}

} // namespace

bool TqxRegistry::GetBool(const QString &Name, bool DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadBool(Name); });
}

int TqxRegistry::GetInteger(const QString &Name, int DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadInteger(Name); });
}

QString TqxRegistry::GetString(const QString &Name, const QString &DefaultValue)
{
    const QString s = readOr(DefaultValue, [&] { return ReadString(Name); });
    // A successful read can still be empty, so this check comes after readOr.
    return s.isEmpty() ? DefaultValue : s;
}

double TqxRegistry::GetFloat(const QString &Name, double DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadFloat(Name); });
}

// GetDate, GetTime and GetDateTime do the same read; no part of the value is cut off.
QDateTime TqxRegistry::GetDate(const QString &Name, const QDateTime &DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadDateTime(Name); });
}

QDateTime TqxRegistry::GetTime(const QString &Name, const QDateTime &DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadDateTime(Name); });
}

QDateTime TqxRegistry::GetDateTime(const QString &Name, const QDateTime &DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadDateTime(Name); });
}

qint64 TqxRegistry::GetCurrency(const QString &Name, qint64 DefaultValue)
{
    return readOr(DefaultValue, [&] { return ReadCurrency(Name); });
}
