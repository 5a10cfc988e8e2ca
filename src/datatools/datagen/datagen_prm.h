#pragma once
// The per-table settings file of the test-data generator (".prm" in the
// shared data folder's DATAGEN/ folder): an XML document in the program's
// definition envelope (root "QXDOC", version 2) holding one "DATAGEN"
// element with the run settings and one "COL<n>" element per column with
// its rule. Every value is an attribute.

#include "datagen.h"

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

// Writes the file (replacing it); false when it cannot be written.
bool SaveDataGenSettings(const QString &path, const TDataGenSettings &settings, const TColParamsList &cols);
// Reads the file into `settings` and the rule of every column it names.
// False, silently, for a file that cannot be read, another root element or a
// newer version; what was read before the failure stays.
bool LoadDataGenSettings(const QString &path, TDataGenSettings &settings, TColParamsList &cols,
                         bool *settingsRead = nullptr);

// Date-times as the file holds them: ISO form written; ISO and the
// "yyyy/MM/dd hh:mm:ss" form read. An empty text is no date.
QString DataGenDateText(const QDateTime &v);
QDateTime DataGenDateValue(const QString &s);
