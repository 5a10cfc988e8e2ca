#pragma once
// The envelope that user commands, report definitions and the data
// generator's parameter files share: an XML document whose root element is
// "QXDOC" with the attribute "QXDOC-VERSION", written as "2". Each kind of
// file keeps its data in its own element under the root; a reader takes the
// first child element of that name and ignores everything else.
//
// A reader refuses a root of another name and a version above 2. A missing
// or non-numeric version counts as too new, so the file is refused; the
// main window's user-command menu alone counts it as 0 and takes the file
// (see Read's `missingVersion`).

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace qxdoc {

// The version this program writes and the highest it reads.
constexpr double CurrentVersion = 2.0;
// What a missing or non-numeric version counts as.
constexpr double MissingVersion = 99.9;

enum class ReadStatus {
    Ok,
    Unreadable,   // no such file, not a regular file, or it cannot be read
    NotXml,       // not well-formed XML, nested deeper than 64 or over 16 MB
    Refused,      // another root element, or a version above 2
};

// The version attribute of a root element as a number (`missing` when it
// is missing or not a number).
double Version(const QDomElement &root, double missing = MissingVersion);

// Reads `path` and finds the first `element` under the root. On Ok, `body`
// is that element (a null element when the file has none); otherwise
// `error`, when given, gets a message for the user naming the file and what
// is wrong. Only a regular file of at most 16 MB is read (the program's
// documents hold a few hundred kilobytes at most): a named pipe or a device
// in its place is refused at once, never read. A missing or non-numeric
// version counts as `missingVersion`.
ReadStatus Read(const QString &path, const QString &element, QDomElement *body,
                QDomDocument *doc = nullptr, QString *error = nullptr, double missingVersion = MissingVersion);

// A new document: the root with the current version and one `element`
// under it, returned in `body`.
QDomDocument Create(const QString &element, QDomElement *body);

// Writes the document indented, replacing `path` only once the whole file
// is written. Returns false when it cannot be written.
bool Write(const QDomDocument &doc, const QString &path);

// Attribute readers of the program's documents: a missing attribute reads
// as null; as an integer it gives `def`, as a Boolean it fails (ok false).
int IntAttr(const QDomElement &e, const QString &name, int def = 0);
bool BoolAttr(const QDomElement &e, const QString &name, bool *ok);

// Text attributes that may hold any character. XML 1.0 cannot carry most
// control characters (form feed, escape, ...) even as character references,
// so such a text is kept, as in the settings file, as base64 of its UTF-16
// in the attribute `name` + "64"; any other text in `name` as it is.
void SetTextAttr(QDomElement &e, const QString &name, const QString &text);
// The text of SetTextAttr (the "64" form first); null when neither is there.
QString TextAttr(const QDomElement &e, const QString &name);

} // namespace qxdoc
