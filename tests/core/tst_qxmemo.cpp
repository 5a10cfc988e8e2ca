#include "qxtest.h"
#include "qxwindowcheck.h"

#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/editor/qxsub_keys.h"
#include "sqltext/sqlparse.h"

#include <Qsci/qscilexersql.h>

#include <QSignalSpy>

namespace {

// Puts `line` (with "|" marking the caret) into the editor and places the caret.
void setLineWithCaret(TqxMemo &m, const QString &line)
{
    const int caret = line.indexOf(QLatin1Char('|'));
    QString text = line;
    text.remove(caret, 1);
    m.setText(QStringLiteral("first line\r\n") + text);
    m.SetSelIndex(1, caret);
}

} // namespace

class TestQxMemo : public QObject
{
    Q_OBJECT
private slots:
    // The editors' font setting names the face and size. A name with no
    // installed face of one letter width (a Windows name here) is drawn in
    // the system's fixed-pitch face at the set size: the editor builds its
    // font from the family name alone, so a hint would not reach it. A face
    // chosen as proportional stays as chosen.
    void fontFromSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fixedPitch");
        QTest::addColumn<QString>("family"); // empty: any face of one letter width
        QTest::newRow("Windows gothic name") << QStringLiteral("ＭＳ ゴシック") << true << QString();
        QTest::newRow("Windows fixed-pitch name") << QStringLiteral("FixedSys") << true << QString();
        QTest::newRow("installed fixed-pitch face") << QStringLiteral("IPAGothic") << true << QStringLiteral("IPAGothic");
        QTest::newRow("proportional face chosen") << QStringLiteral("DejaVu Sans") << false << QStringLiteral("DejaVu Sans");
    }
    void fontFromSettings()
    {
        QFETCH(QString, name);
        QFETCH(bool, fixedPitch);
        QFETCH(QString, family);
        const TqxMemoProp saved = prpEditor;
        prpEditor.FontName = name;
        prpEditor.FontSize = 15;
        prpEditor.FontFixedPitch = fixedPitch;
        TqxMemo m;
        ApplyEditorSetting(&m);
        prpEditor = saved;
        for (int style : {QsciLexerSQL::Default, QsciLexerSQL::Keyword, QsciLexerSQL::SingleQuotedString}) {
            const QFont f = m.lexer()->font(style);
            QCOMPARE(f.pointSize(), 15);
            if (!family.isEmpty())
                QCOMPARE(f.family(), family);
        }
        if (fixedPitch)
            QCOMPARE(qxtest::unevenStyles(&m), QStringList());
    }

    void codeAssistToken_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("token");
        QTest::newRow("word at the end") << "SELECT * FROM sel|" << "sel";
        QTest::newRow("name and a typed point") << "SELECT emp.|" << "emp.";
        QTest::newRow("blank and a point") << "SELECT a FROM t WHERE .|" << ".";
        QTest::newRow("point at the line start") << ".|" << ".";
        QTest::newRow("right after an opening bracket") << "SELECT count(|)" << "";
        QTest::newRow("qualified name") << "SELECT * FROM s.tab|" << "s.tab";
        QTest::newRow("caret inside a word") << "SELECT se|lect" << "sel";
        QTest::newRow("quoted name and a point") << "SELECT \"Emp Tab\".|" << "Emp Tab.";
        QTest::newRow("schema and quoted name") << "FROM s.\"Emp\".|" << "s.Emp.";
        QTest::newRow("two delimiters before the point") << "f(x)).|" << "";
        QTest::newRow("csv file name") << "COPY t FROM 'a.csv'.|" << ".";
        QTest::newRow("line start") << "|abc" << "";
        QTest::newRow("multi-byte name") << "SELECT 社員.|" << "社員.";
    }
    void codeAssistToken()
    {
        QFETCH(QString, line);
        QFETCH(QString, token);
        TqxMemo m;
        setLineWithCaret(m, line);
        QString got = QStringLiteral("stale");
        m.GetCodeAssistToken(got);
        QCOMPARE(got, token);
    }

    void wordSelection_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("selected");
        // "SELECT s.tab_1, 社員 FROM x"
        QTest::newRow("schema part") << 8 << "s";
        QTest::newRow("table part") << 11 << "tab_1";
        QTest::newRow("after a blank") << 7 << "";
        QTest::newRow("line start") << 0 << "";
        QTest::newRow("double-byte word") << 17 << "社員";
    }
    void wordSelection()
    {
        QFETCH(int, column);
        QFETCH(QString, selected);
        TqxMemo m;
        m.setText(QStringLiteral("SELECT s.tab_1, 社員 FROM x"));
        m.SelectWordAt(0, column);
        QCOMPARE(m.selectedText(), selected);
    }

    // The left button's double click selects the word under the pointer;
    // the right one's (the menu's button) selects nothing.
    void doubleClickSelectsTheWordUnderThePointer_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("selected");
        QTest::newRow("left") << int(Qt::LeftButton) << "table1";
        QTest::newRow("right") << int(Qt::RightButton) << "";
    }
    void doubleClickSelectsTheWordUnderThePointer()
    {
        QFETCH(int, button);
        QFETCH(QString, selected);
        TqxMemo m;
        m.resize(400, 200);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.setText(QStringLiteral("SELECT schema1.table1 FROM x"));
        const long pos = m.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 0) + 17;
        const int x = int(m.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos));
        const int y = int(m.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos));
        QTest::mouseDClick(m.viewport(), Qt::MouseButton(button), Qt::NoModifier, QPoint(x + 2, y + 4));
        QCOMPARE(m.selectedText(), selected);
    }

    void jumpShowsTheLineWithItsCaretAtTheStart()
    {
        TqxMemo m;
        QStringList lines;
        for (int i = 1; i <= 100; ++i)
            lines << QStringLiteral("line %1").arg(i);
        m.setText(lines.join(QStringLiteral("\r\n")));
        m.Jump(3);
        QCOMPARE(m.CaretLine(), 2);
        QCOMPARE(m.CaretColumn(), 0);
        m.Jump(60);
        QCOMPARE(m.CaretLine(), 59);
        m.Jump(500); // beyond the end: no error
        QCOMPARE(m.CaretColumn(), 0);
    }

    void undoRequests()
    {
        TqxMemo m;
        m.setText(QStringLiteral("a"));
        m.SetSelIndex(0, 1);
        QTest::keyClicks(&m, QStringLiteral("b"));
        QCOMPARE(m.text(), QStringLiteral("ab"));
        m.UndoRequest(0);
        QCOMPARE(m.text(), QStringLiteral("a"));
        m.UndoRequest(1);
        QCOMPARE(m.text(), QStringLiteral("ab"));
        m.setReadOnly(true);
        m.UndoRequest(0);
        QCOMPARE(m.text(), QStringLiteral("ab"));
    }

    void multiLineSelectCountsCharacters()
    {
        TqxMemo m;
        m.setText(QStringLiteral("日本語\r\nabc"));
        m.MultiLineSelect(1, 7);
        QCOMPARE(m.selectedText(), QStringLiteral("本語\r\nab"));
    }

    void errorPositionSelectsTheStatementUnlessTheUserSelected()
    {
        TqxMemo m;
        m.setText(QStringLiteral("select 1;\r\nselect x\r\nfrom t;\r\nselect 2;"));
        SelectErrorPosition(&m, QStringLiteral("u"), 1, 2, QStringLiteral("error"));
        QCOMPARE(m.selectedText(), QStringLiteral("select x\r\nfrom t;"));
        m.MultiLineSelect(0, 6);
        SelectErrorPosition(&m, QStringLiteral("u"), 3, 3, QStringLiteral("error"));
        QCOMPARE(m.selectedText(), QStringLiteral("select"));
    }

    void keyboardMacroIsSharedBetweenEditors()
    {
        TqxMacroList macro;
        TqxMemo a, b;
        a.SetMacroList(&macro);
        b.SetMacroList(&macro);
        QCOMPARE(macro.Status(), msNone);
        a.BeginRec();
        QCOMPARE(macro.Status(), msRecording);
        QTest::keyClicks(&a, QStringLiteral("ab"));
        a.EndRec();
        QCOMPARE(macro.Status(), msWaiting);
        b.Execute();
        QCOMPARE(b.text(), QStringLiteral("ab"));
        QCOMPARE(macro.Status(), msWaiting);

        // A cancelled recording leaves nothing to replay.
        a.BeginRec();
        QTest::keyClicks(&a, QStringLiteral("x"));
        a.CancelRec();
        QCOMPARE(macro.Status(), msNone);
        QCOMPARE(macro.Count(), 0);
        b.Execute();
        QCOMPARE(b.text(), QStringLiteral("ab"));
    }

    // Each wheel step moves the view one line further, then the control
    // scrolls as it does by itself; small touchpad deltas add up to steps.
    void wheelScrolling_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("moved"); // in lines, down positive, besides the control's own
        QTest::newRow("one step down") << 0 << QList<int>{-120} << 1;
        QTest::newRow("touchpad down") << 0 << QList<int>{-30, -30, -30, -30} << 1;
        QTest::newRow("one step up") << 40 << QList<int>{120} << -1;
        QTest::newRow("touchpad up") << 40 << QList<int>{40, 40, 40} << -1;
    }
    void wheelScrolling()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, deltas);
        QFETCH(int, moved);
        TqxMemo m;
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1").arg(i);
        m.setText(lines.join(u'\n'));
        m.resize(400, 300);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.setFirstVisibleLine(start);
        for (int d : deltas) {
            const QPointF at(50, 50);
            QWheelEvent e(at, m.viewport()->mapToGlobal(at), QPoint(), QPoint(0, d), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(m.viewport(), &e);
        }
        const int own = QApplication::wheelScrollLines() * (moved > 0 ? 1 : -1);
        QCOMPARE(m.firstVisibleLine(), start + moved + own);
    }

    // The shared settings reach an editor as a whole through the program's
    // own path (the core's start-up and ApplyEditorSetting): syntax and
    // literal colours, search-hit colours, caret and tab options, the words.
    void editorSettingsReachEveryEditor()
    {
        qxsubInitialize();
        const TqxMemoProp saved = prpEditor;
        prpEditor.ReserveWordList = QStringList{QStringLiteral("SELECT"), QStringLiteral("FROM")};
        prpEditor.TabSpaceCount = 4;
        prpEditor.ConstColor = 0x0000FF;     // red, as 0x00BBGGRR
        prpEditor.ConstBkColor = 0x00FFFF;   // yellow
        prpEditor.CommentColor = 0x008000;   // green
        prpEditor.SearchBkColor = 0xFF0000;  // blue
        prpEditor.FreeCaret = true;
        prpEditor.NextLine = false;
        TqxMemo m;
        ApplyEditorSetting(&m);
        prpEditor = saved;
        QCOMPARE(m.MacroList(), &KeyMacroList);
        QVERIFY(m.IsReservedWord(QStringLiteral("FROM")));
        QVERIFY(!m.IsReservedWord(QStringLiteral("from")));
        QCOMPARE(m.tabWidth(), 4);
        QsciLexer *lexer = m.lexer();
        QVERIFY(lexer);
        QCOMPARE(lexer->color(QsciLexerSQL::SingleQuotedString), QColor(255, 0, 0));
        QCOMPARE(lexer->paper(QsciLexerSQL::SingleQuotedString), QColor(255, 255, 0));
        QCOMPARE(lexer->color(QsciLexerSQL::DoubleQuotedString), QColor(255, 0, 0));
        QCOMPARE(lexer->color(QsciLexerSQL::CommentLine), QColor(0, 128, 0));
        // the search-hit marks in the search colour (the control keeps 0x00BBGGRR too)
        QCOMPARE(m.SendScintilla(QsciScintilla::SCI_INDICGETFORE, int(TqxMemo::SearchIndicator)), 0xFF0000L);
        // free caret: beyond the line end; no NextLine: Right stops at the end
        QVERIFY(m.SendScintilla(QsciScintilla::SCI_GETVIRTUALSPACEOPTIONS) & QsciScintilla::SCVS_USERACCESSIBLE);
        TqxMemo n;
        prpEditor.NextLine = false;
        ApplyEditorSetting(&n);
        prpEditor = saved;
        n.setText(QStringLiteral("ab\r\ncd"));
        n.setCursorPosition(0, 2);
        QTest::keyClick(&n, Qt::Key_Right);
        int line = -1, index = -1;
        n.getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        TqxMemo o;
        ApplyEditorSetting(&o);
        o.setText(QStringLiteral("ab\r\ncd"));
        o.setCursorPosition(0, 2);
        QTest::keyClick(&o, Qt::Key_Right);
        o.getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
    }

    void macroListDropsTheCharacterAfterAnImeCharacter()
    {
        TqxMacroList l;
        l.Add(qxImeChar, 0, 0, Qt::NoModifier, QStringLiteral("あ"));
        l.Add(qxChar, 'a');
        l.Add(qxChar, 'b');
        l.Add(0);
        QCOMPARE(l.Count(), 3);
        QCOMPARE(l.Item(0).Text, QStringLiteral("あ"));
        QCOMPARE(l.Item(1).CharCode, quint32('b'));
        QCOMPARE(l.Item(2).Msg, quint32(0));
    }

    void completionIsRequestedOnPointCtrlSpaceAndF6()
    {
        TqxMemo m;
        QSignalSpy spy(&m, &TqxMemo::codeAssistRequested);
        QTest::keyClicks(&m, QStringLiteral("emp"));
        QCOMPARE(spy.count(), 0);
        QTest::keyClicks(&m, QStringLiteral("."));
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&m, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(m.text(), QStringLiteral("emp."));
        QTest::keyClick(&m, Qt::Key_F6);
        QCOMPARE(spy.count(), 3);
    }

    // An Alt chord types nothing into the text, whatever its key or Shift,
    // and a point with Alt asks for no completion; Ctrl+Alt, which stands
    // for AltGr on some keyboards, still types its character.
    void altChordsTypeNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("Alt+Q") << int(Qt::Key_Q) << int(Qt::AltModifier) << "q" << "ab";
        QTest::newRow("Alt+Shift+K") << int(Qt::Key_K) << int(Qt::AltModifier | Qt::ShiftModifier) << "K" << "ab";
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "1" << "ab";
        QTest::newRow("Alt+point") << int(Qt::Key_Period) << int(Qt::AltModifier) << "." << "ab";
        QTest::newRow("AltGr as Ctrl+Alt") << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier) << "@"
                                           << "ab@";
    }
    void altChordsTypeNothing()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, text);
        QFETCH(QString, after);
        TqxMemo m;
        QTest::keyClicks(&m, QStringLiteral("ab"));
        QSignalSpy spy(&m, &TqxMemo::codeAssistRequested);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), text);
        QApplication::sendEvent(&m, &press);
        QCOMPARE(m.text(), after);
        QCOMPARE(spy.count(), 0);
    }

    // A point typed inside a literal of any quoting, a dollar body, a
    // comment (nested block comments as the server nests them) or a quoted
    // name is text: no completion is asked for. Where such a token has
    // ended, the point qualifies a name again.
    void pointTypedInsideTextAsksForNothing_data()
    {
        QTest::addColumn<QString>("before");   // the text, the caret at its end
        QTest::addColumn<bool>("asks");
        QTest::newRow("code") << "select s8" << true;
        QTest::newRow("after a literal") << "select 'a' || s8" << true;
        QTest::newRow("literal") << "select 'copy of s8" << false;
        QTest::newRow("literal with a doubled quote") << "select 'it''s s8" << false;
        QTest::newRow("escape literal, quote escaped") << "select E'it\\'s s8" << false;
        QTest::newRow("literal begun on an earlier line") << "select 'a\r\nb s8" << false;
        QTest::newRow("dollar body") << "select $$ s8" << false;
        QTest::newRow("tagged dollar body holding $$") << "select $q$ $$ s8" << false;
        QTest::newRow("after a tagged dollar body") << "select $q$ x $q$ || s8" << true;
        QTest::newRow("line comment") << "select 1 -- s8" << false;
        QTest::newRow("line after a line comment") << "select 1 -- x\r\nfrom s8" << true;
        QTest::newRow("block comment over lines") << "/* a\r\n s8" << false;
        QTest::newRow("nested block comment") << "/* a /* b */ s8" << false;
        QTest::newRow("after a nested block comment") << "/* a /* b */ c */ s8" << true;
        QTest::newRow("quoted name") << "select \"a s8" << false;
    }
    void pointTypedInsideTextAsksForNothing()
    {
        QFETCH(QString, before);
        QFETCH(bool, asks);
        TqxMemo m;
        m.setText(before);
        m.SetSelIndex(m.lines() - 1, m.LineText(m.lines() - 1).size());
        QSignalSpy spy(&m, &TqxMemo::codeAssistRequested);
        QTest::keyClicks(&m, QStringLiteral("."));
        QCOMPARE(m.text(), before + QLatin1Char('.'));
        QCOMPARE(spy.count(), asks ? 1 : 0);
    }

    // A line break typed inside a literal, a quoted name, a dollar body or a
    // block comment gets no indentation: the text there is what the user
    // typed. Backspace there takes one blank, not a step of indentation. In
    // code (also after a "--" comment) both work as set.
    void indentationNeverEntersALiteral_data()
    {
        QTest::addColumn<QString>("line");    // the last line, "|" the caret
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");   // that line and what follows it then
        const int enter = Qt::Key_Return, back = Qt::Key_Backspace;
        QTest::newRow("Enter in code") << "    select 1|" << enter << "    select 1\n    ";
        QTest::newRow("Enter after a line comment") << "    select 1 -- x|" << enter << "    select 1 -- x\n    ";
        QTest::newRow("Enter in a literal") << "    select 'a|" << enter << "    select 'a\n";
        QTest::newRow("Enter in a dollar body") << "    select $f$a|$f$" << enter << "    select $f$a\n$f$";
        QTest::newRow("Enter in a block comment") << "    /* a|" << enter << "    /* a\n";
        QTest::newRow("Enter in a quoted name") << "    select \"a|\"" << enter << "    select \"a\n\"";
        QTest::newRow("Backspace in code") << "        |x" << back << "    x";
        QTest::newRow("Backspace in a literal") << "'a\r\n        |x'" << back << "'a\r\n       x'";
    }
    void indentationNeverEntersALiteral()
    {
        QFETCH(QString, line);
        QFETCH(int, key);
        QFETCH(QString, after);
        TqxMemoProp prop;
        prop.AutoIndent = true;
        prop.BackSpaceUnIndent = true;
        prop.TabIndent = true;
        prop.SoftTab = true;
        prop.TabSpaceCount = 4;
        TqxMemo m;
        m.ApplyProp(prop, nullptr);
        const int caret = int(line.indexOf(QLatin1Char('|')));
        const QString text = QString(line).remove(caret, 1);
        m.setText(text);
        const QString head = text.left(caret);
        const int lastBreak = int(head.lastIndexOf(QLatin1Char('\n')));
        m.SetSelIndex(int(head.count(QLatin1Char('\n'))), caret - lastBreak - 1);
        QTest::keyClick(&m, Qt::Key(key));
        QCOMPARE(m.text(), after);
    }

    // The component's own case keys, Ctrl+U (lower case) and Ctrl+Shift+U
    // (upper case), change only the code of the selection: a literal, a
    // quoted name (its case is the name) and a comment stay byte for byte,
    // in a selection of lines as in a box over them.
    void caseKeysChangeOnlyCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("box");     // a box over the two lines, else the whole text selected
        QTest::addColumn<bool>("upper");   // Ctrl+Shift+U, else Ctrl+U
        QTest::addColumn<QString>("after");
        QTest::newRow("Ctrl+Shift+U") << "select 'Abc', \"MixedName\" -- Note" << false << true
                                      << "SELECT 'Abc', \"MixedName\" -- Note";
        QTest::newRow("Ctrl+U") << "SELECT 'Abc', \"MixedName\" -- Note" << false << false
                                << "select 'Abc', \"MixedName\" -- Note";
        QTest::newRow("Ctrl+Shift+U over a box") << "select 'Ab'\r\nfrom \"Tb\" y" << true << true
                                                 << "SELECT 'Ab'\r\nFROM \"Tb\" Y";
    }
    void caseKeysChangeOnlyCode()
    {
        QFETCH(QString, text);
        QFETCH(bool, box);
        QFETCH(bool, upper);
        QFETCH(QString, after);
        TqxMemo m;
        m.setText(text);
        if (box) {
            // both lines are 11 characters long: the box covers them whole
            m.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 0L);
            m.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                            m.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1L) + 11);
        } else {
            m.selectAll(true);
        }
        QTest::keyClick(&m, Qt::Key_U, upper ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QCOMPARE(m.text(), after);
    }

    void popupSizeIsKeptPerEditor()
    {
        QWidget host;
        host.resize(800, 600);
        auto *a = new TqxMemo(&host);
        auto *b = new TqxMemo(&host);
        a->setGeometry(0, 0, 700, 300);
        b->setGeometry(0, 300, 700, 300);
        auto *popup = new TqxCodeAssist(a, &host, 10, 10);
        a->SetCodeAssist(popup);
        popup->resize(320, 180);
        popup->setColumnWidth(0, 140);
        a->CloseCodeAssist();
        QVERIFY(!a->CodeAssist());
        QCOMPARE(a->CASize.Width, 320);
        QCOMPARE(a->CASize.Height, 180);
        QCOMPARE(a->CASize.ColumnWidth.at(0), 140);
        QCOMPARE(b->CASize.Width, 256);
        QCOMPARE(b->CASize.Height, 150);

        auto *again = new TqxCodeAssist(a, &host, 10, 10);
        QCOMPARE(again->width(), 320);
        QCOMPARE(again->height(), 180);
        delete again;
    }
};

QX_TEST_MAIN(TestQxMemo)
#include "tst_qxmemo.moc"
