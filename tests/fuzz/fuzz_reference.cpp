// The SQL reference: the input's first line is the search word (its "\n"
// escapes a line break, so a word may hold several lines), the rest the
// reference file. The tree, filtered and not, and every entry's text.
#include "fuzz_common.h"

#include "shell/template/tpldata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines = fuzz::text(data, size).split(QLatin1Char('\n'));
    const QString word = lines.takeFirst().replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    tpl::Reference ref;
    ref.SetLines(lines);
    ref.Tree(QString());
    ref.Tree(word);
    for (const auto &e : ref.Index())
        ref.ShownText(e.second);
    return 0;
}
