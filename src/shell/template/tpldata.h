#pragma once
// The contents of one SQL reference file (*.tpl): categories, entries and
// the references between entries.
//
// Lines beginning with "%%%" name a category (the rest of the line); lines
// beginning with "【 " are entry titles (up to the first " 】"; empty when
// there is none); every other line belongs to the entry above it. A text
// between "<" and the next ">" in an entry's body refers to the entry of that
// title (compared without regard to case).

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tpl {

// The most a reference file may hold: the SQL reference that comes with the
// program is a few kilobytes; 64 MB leaves room for any reference a user
// writes and stops a runaway file before it fills the memory.
constexpr qint64 MaxReferenceFileBytes = qint64(64) << 20;

// Reads a reference file: UTF-8 or UTF-16 when it begins with the matching
// byte-order mark, otherwise the Japanese code page (CP932). Only a regular
// file of at most MaxReferenceFileBytes is read. Throws qxtext::FileError
// (with a message naming the file) when it cannot be read.
QStringList ReadFile(const QString &path);

// One line of the shown text; `title` is set on the title lines, which the
// window shows in blue.
struct ShownLine {
    QString text;
    bool title = false;
};

// A node of the tree: a category, or an entry (with the number of its title
// line). Entries before the first category stand at the top level.
struct Node {
    QString caption;
    bool category = false;
    int line = -1;              // entries: the title line
    QList<Node> children;
};

class Reference
{
public:
    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return FLines; }

    static bool IsCategory(const QString &line);
    static bool IsTitle(const QString &line);
    static QString TitleOf(const QString &line);

    // Titles with their line numbers, in file order.
    const QList<QPair<QString, int>> &Index() const { return FIndex; }

    // The text of the entry whose title stands on `line`: the entry, then
    // every entry it refers to, depth first, each once (a reference back to
    // an entry already shown, or to itself, adds nothing).
    QList<ShownLine> Shown(int line) const;
    QString ShownText(int line) const;

    // The tree; with a non-empty (trimmed) filter only the entries whose
    // shown text holds it (case-sensitive) stay. Top-level nodes always stay.
    QList<Node> Tree(const QString &filter) const;

private:
    int FindTitle(const QString &title) const;
    // The references of the entry whose title stands on `line`, case folded.
    QStringList RefsOf(int line) const;
    // The title lines of the entries Shown(line) shows, in order.
    QList<int> Collect(int line) const;
    // The title lines of the entries whose shown text holds `word`.
    QSet<int> EntriesShowing(const QString &word) const;

    QStringList FLines;
    QList<QPair<QString, int>> FIndex;
    QHash<QString, int> FByTitle;   // case-folded title -> its first entry
    QHash<int, QStringList> FRefs;  // title line -> the entry's references
};

} // namespace tpl
