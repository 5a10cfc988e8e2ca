#pragma once
// Statement blocks of a text typed by the user or read from a script file:
// the text is cut at lines whose trimmed text is exactly ";" (that line is
// never sent; a ";" at the end of a line stays part of its statement). A
// ";" line inside a literal, a block comment or a dollar-quoted body (a
// function's source, say) belongs to that text and cuts nothing.
//
// Remark trimming drops, from both ends of a block, blank lines and lines
// whose first word is REM or REMARK (any case); remark lines between other
// lines stay.

#include <QString>
#include <QStringList>
#include <QVector>

struct TSQLBlock {
    int firstLine = 0;   // index of the block's first line in the text
    int endLine = 0;     // index of the ";" line that ends it, or of the text's last line
    QStringList lines;   // the block's lines, without the ";" line
    bool cut = false;    // ended by a ";" line
};

// Whether a line's text, trimmed of blanks and control characters, is ";".
bool IsBlockEndLine(const QString &line);
// Whether a line counts as blank or as a remark (REM, REMARK).
bool IsRemarkLine(const QString &line);
// Removes the blank and remark lines at both ends.
void TrimRemarkLines(QStringList &lines);

// Cuts `lines` into blocks, in order; every block, empty ones included, so
// that a caller can tell where each ends.
QVector<TSQLBlock> SplitSQLBlocks(const QStringList &lines, bool standardConformingStrings = true);

// Incremental form for callers that read line by line (the script runner
// polls Esc between lines): feed lines one at a time; a line that ends the
// current block returns true, and takeBlock() hands it over.
class TSQLBlockReader
{
public:
    explicit TSQLBlockReader(bool standardConformingStrings = true) : m_scs(standardConformingStrings) {}
    // Adds line `index`; true when it is a ";" line that ends the block.
    bool addLine(int index, const QString &line);
    // The block collected so far (the reader starts a new one).
    TSQLBlock takeBlock(int endLine);
    bool isEmpty() const { return m_lines.isEmpty(); }

private:
    bool m_scs;
    int m_first = -1;
    QStringList m_lines;
};
