#pragma once
// The reserved-word list of the SQL editors and the per-object history of
// filter conditions.
//
// The reserved words are the built-in keywords joined with the words kept in
// the settings key RESERVE. The history keeps, per database object, the last
// 20 filter conditions in a small ini file in the working folder (TempDir),
// named schema.object.ini; other parts keep their own sections in the same
// file, so every writer rewrites the whole file and keeps the others.

#include "sqltext/sqlkeywords.h"

#include <QString>
#include <QStringList>

class TqxRegistry;


// Fills `list` from RESERVE plus the built-in words, sorted ignoring case.
void LoadReserveWords(TqxRegistry &reg, QStringList &list);
// Replaces RESERVE by the words of `list`.
void SaveReserveWords(TqxRegistry &reg, const QStringList &list);

// The history file of an object: "schema.object.ini" in the temporary
// folder, where the characters a file name cannot hold and "." and "%" in
// either name are written as "%" and two hex digits ("a:b" becomes
// "a%3Ab"), so that two objects never share a file.
QString WhereIniFileName(const QString &schema, const QString &objectName);
// Fills `list` with the object's filter-condition history (empty for an empty
// name or a missing file). Throws qxtext::FileError when the file exists but
// cannot be read.
void LoadWhereList(const QString &schema, const QString &objectName, QStringList &list);
// Stores the first 20 lines of `list` as the object's history; keys beyond
// the list stay as they were. Throws qxtext::FileError when the file cannot
// be written.
void SaveWhereList(const QString &schema, const QString &objectName, const QStringList &list);

// An ini file held in memory (sections in square brackets, key=value lines)
// in the program's text-file encoding. Section and key names compare without
// regard to case. Sections and keys keep their order; lines that are not
// key=value pairs are kept as they are.
class TqxMemIniFile
{
public:
    // Reads `fileName` when it exists (a byte-order mark decides the
    // encoding, else the program's text-file encoding).
    explicit TqxMemIniFile(const QString &fileName);

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    // Writes the whole file back in the encoding it was read in.
    void UpdateFile();
    QString FileName() const { return m_fileName; }

private:
    struct Section {
        QString name;
        QStringList lines;   // "key=value" and any other line
    };
    Section *find(const QString &name);
    const Section *find(const QString &name) const;
    static int keyLine(const Section &s, const QString &key);

    QString m_fileName;
    QList<Section> m_sections;
    int m_encoding = 0;   // a qxtext::Encoding
    bool m_preamble = false;
};
