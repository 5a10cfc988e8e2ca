#pragma once
// The work-space list (the user's favourite objects) and its storage under
// the settings key WORKSPACE, and the scrambled form in which older settings
// and connection profiles keep passwords.

#include "platform/base/objectkind.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TqxRegistry;

struct TqxWorkSpace {
    ObjectKind::Code ObjectType = ObjectKind::None; // stored as its number
    QString Title;
    QString Schema;
    QString ObjectName;
    QString Connect;     // caption of the connection the entry belongs to
    quint32 oid = 0;     // functions only
    QString TableName;   // triggers, constraints and rules only
};

extern QList<TqxWorkSpace> WorkSpaceList;

// Replaces WorkSpaceList by the stored entries, in the numeric order of their
// subkeys "0", "1", ... (subkeys with other names follow in the store's order).
void LoadWorkSpace();
void LoadWorkSpace(TqxRegistry &reg, QList<TqxWorkSpace> &list);
// Replaces everything under WORKSPACE by WorkSpaceList.
void SaveWorkSpace();
void SaveWorkSpace(TqxRegistry &reg, const QList<TqxWorkSpace> &list);

// The scrambled text of a password given as bytes (an empty password gives
// an empty text). Passwords shorter than 64 bytes are padded with blanks, so
// the text has at least 132 symbols; it differs from call to call.
QString ScramblePassword(const QByteArray &password);
// The bytes of a scrambled password, without leading and trailing blanks and
// control characters; empty for a text that is too short.
QByteArray UnscramblePassword(const QString &scrambled);
