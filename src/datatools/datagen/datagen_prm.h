#pragma once
// The per-table settings file of the test-data generator (".prm" in the
// shared data folder's DATAGEN/ folder): an XML document in the program's
// definition envelope (root "QXDOC", version 2) holding one "DATAGEN"
// element with the run settings and one "COL<n>" element per column with
// its rule. Every value is an attribute.

#include "datatools/datagen/datagen.h"

struct TDataGenSettings {
    int Mode = 0;            // 0 normal, 1 parent, 2 update
    int Count = 0;
    QString MastOwner;
    QString MastTable;
    int CountF = 0;
    int CountT = 0;
    QString UpdWhere;        // lines joined by CR LF
};

// The folder of the settings and template files (created when missing).
QString DataGenFolder();
// The settings file of one table: schema and table name, cleaned so the name
// stays inside the folder; tables of one name in two schemas get two files.
QString DataGenSettingsPath(const QString &schema, const QString &table);

// Writes the file through the checked writer: the old file is replaced
// only by a whole new one. False, with the reason in `error`, when it cannot
// be written.
bool SaveDataGenSettings(const QString &path, const TDataGenSettings &settings, const TColParamsList &cols,
                         QString *error = nullptr);
// Reads the file into `settings` and the rule of every column it names.
// Only a regular file of at most 8 MB is read (one table's settings hold a
// few kilobytes); a named pipe or a device in its place is never read.
// A file that cannot be read, is not well-formed, nests too deep, is too
// large, has another root element or a newer version, or holds a value out
// of range gives false and, in `error`, a message naming the file and what
// is wrong; nothing of such a file is taken.
bool LoadDataGenSettings(const QString &path, TDataGenSettings &settings, TColParamsList &cols,
                         QString *error = nullptr);

// Date-times as the file holds them: ISO form written; ISO and the
// "yyyy/MM/dd hh:mm:ss" form read. An empty text is no date.
QString DataGenDateText(const QDateTime &v);
QDateTime DataGenDateValue(const QString &s);
