// Loads a script of LINES lines into an SQL editor, shown offscreen, until
// the whole text is coloured and the first screen painted:
//   bench_editor ours|bare LINES
// ours: the program's SQL editor with the editor settings applied (fonts,
//       colours, the reserved words the colouring and completion use);
// bare: a bare QScintilla editor with the same SQL lexer and nothing else.
// Prints wall_ms=<from setting the text to coloured and painted>
//        lines=<lines in the editor> text_bytes=<n>
// and fails when the editor holds another number of lines than the text.

#include "../sqlscript.h"

#include <QMenu>   // qxmemo.h keeps a pointer to its pop-up menu

#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/editor/qxsub_keys.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_editor ours|bare LINES\n");
        return 2;
    }
    const bool ours = !std::strcmp(argv[1], "ours");
    const QString text = benchScript(std::atoi(argv[2]));
    std::unique_ptr<QsciScintilla> editor;
    if (ours) {
        qxsubInitialize();
        auto *memo = new TqxMemo;
        ApplyEditorSetting(memo);
        editor.reset(memo);
    } else {
        editor = std::make_unique<QsciScintilla>();
        editor->setUtf8(true);
        editor->setLexer(new QsciLexerSQL(editor.get()));
    }
    editor->resize(1000, 700);
    editor->show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    editor->setText(text);
    // Colour the whole text, not only what is on the screen, then paint.
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    editor->repaint();
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    if (editor->lines() != text.count(QLatin1Char('\n')) + 1) {
        std::fprintf(stderr, "%d lines in the editor, %lld in the text\n", editor->lines(),
                     static_cast<long long>(text.count(QLatin1Char('\n')) + 1));
        return 1;
    }
    std::printf("wall_ms=%.1f lines=%d text_bytes=%lld\n", ms, editor->lines(),
                static_cast<long long>(text.toUtf8().size()));
    std::fflush(stdout);
    editor.reset();
    if (ours)
        qxsubFinalize();
    return 0;
}
