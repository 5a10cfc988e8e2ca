#pragma once
// Report definition files: how one Excel report is laid out (template
// workbook, header cells, where the body starts and how many records one
// body block holds, separate files or sheets, and the kind of report).
// Each definition is one XML file "xlsdef/<name>.def" in the shared data
// folder; the file name without ".def" is the definition's name.

#include "core/ui/qxxls.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace xlsdef {

struct Item {
    TqxRepData name = rtObject;   // the data item (by its key in the file)
    bool empty = false;           // NAME missing or empty in the file
    int row = 0;
    int col = 0;
};

struct Definition {
    QString xlsFile;              // as typed: a full path or a bare name in the xlsdef folder
    int bodyTop = 0;
    int bodyCount = 0;
    int outputType = 0;           // 0 separate files, 1 separate sheets
    TqxRepData type = rtObject;
    bool typeEmpty = true;        // TYPE missing or empty: no kind
    QVector<Item> header, body, body2;
};

// The folder of the definition files (with a trailing separator).
QString folder();
// The definition file of a name.
QString fileOf(const QString &name);
// Whether a name can be a definition's name: not empty, no character a file
// name cannot hold, not "." or "..", so its file stays inside the folder. The
// editor and the report writer both ask this.
bool isValidName(const QString &name);
// The names of the definition files, in the order the file system lists
// them (hidden files left out).
QStringList names();

class FormatError : public std::exception
{
public:
    explicit FormatError(bool versionProblem) : m_version(versionProblem) {}
    // true: the root or its version is not ours; false: not XML at all
    bool versionProblem() const { return m_version; }
    const char *what() const noexcept override { return "report definition format"; }

private:
    bool m_version;
};

// Reads a definition file. Only a regular file of at most 16 MB is read (a
// definition holds tens of kilobytes); a missing, unreadable or too large
// file, or a named pipe or device in its place, throws qxui::Error with a
// message naming it. A file that is not a definition throws FormatError.
Definition load(const QString &path);
// Writes it (the folder is created when missing; an old file of that name is
// replaced only once the new one is complete). Throws qxui::Error.
void save(const QString &path, const Definition &def);

// The items a kind of report offers in each area, in table order.
QVector<TqxRepData> headerItems(TqxRepData kind);
QVector<TqxRepData> bodyItems(TqxRepData kind);
QVector<TqxRepData> body2Items(TqxRepData kind);

} // namespace xlsdef
