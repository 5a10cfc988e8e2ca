#pragma once
// The program's settings store: the store cursor of the platform layer with
// readers that never fail. Each reader reads a value of the open key and
// returns the given default when that is impossible for any reason (no key
// open, value missing, value of another type or size); GetString also
// returns the default for an empty text.

#include "qxstore.h"

#include <QDateTime>
#include <QString>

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
