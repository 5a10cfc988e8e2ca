#pragma once
// The definition window of stored functions and user-defined types: the
// object edited as its DDL text (the server's own text of a function, a
// CREATE TYPE rebuilt from the catalogs, a template for a new object),
// compiled in one transaction with its privilege changes, and the writer of
// their scripts for the script output.

#include "qxforms.h"

class QIODevice;

class TfrmSource : public TqxForm
{
    Q_OBJECT
public:
    // Writes the DDL of a function (52, by oid; procedures and aggregates
    // too) or a type (55, by schema and name) into Stream; ends with the
    // silent abort when there is no such object.
    static void GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, int ObjectType,
                          QIODevice *Stream, int p_intOID);
    // Registers the script writers of codes 52 and 55. Run once at start-up.
    static void RegisterScripts();
};
