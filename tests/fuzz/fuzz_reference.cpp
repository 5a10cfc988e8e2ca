// The SQL reference: the input's first line is the search word (its "\n"
// escapes a line break, so a word may hold several lines), the rest the
// bytes of a reference file, which is written to a file and read by the
// program's reader (byte-order marks, UTF-8, UTF-16, the Japanese code
// page). Each line read is one line; then the tree, filtered and not, and
// every entry's text.
#include "fuzz_common.h"

#include "platform/text/qxtextfile.h"
#include "shell/template/tpldata.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray all = fuzz::bytes(data, size);
    const qsizetype eol = all.indexOf('\n');
    const QByteArray first = eol < 0 ? all : all.left(eol);
    const QByteArray file = eol < 0 ? QByteArray() : all.mid(eol + 1);
    const QString word = QString::fromUtf8(first).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    const QString path = fuzz::inputFile(reinterpret_cast<const uint8_t *>(file.constData()),
                                         size_t(file.size()), QStringLiteral("ref.tpl"));
    QStringList lines;
    try {
        lines = tpl::ReadFile(path);
    } catch (const qxtext::FileError &) {
        std::abort(); // a small regular file is always read
    }
    for (const QString &l : std::as_const(lines))
        FUZZ_CHECK(!l.contains(QLatin1Char('\n')) && !l.contains(QLatin1Char('\r')));
    // A file with the UTF-8 mark is read as UTF-8, and a file without a mark
    // that holds only ASCII reads as its bytes (the code page keeps ASCII).
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    const bool ascii = std::all_of(file.begin(), file.end(), [](char c) { return uchar(c) < 0x80; });
    if (file.startsWith(utf8Mark))
        FUZZ_CHECK(lines == qxtext::splitLines(QString::fromUtf8(file.mid(utf8Mark.size()))));
    else if (ascii)
        FUZZ_CHECK(lines == qxtext::splitLines(QString::fromLatin1(file)));
    tpl::Reference ref;
    ref.SetLines(lines);
    ref.Tree(QString());
    ref.Tree(word);
    for (const auto &e : ref.Index())
        ref.ShownText(e.second);
    return 0;
}
