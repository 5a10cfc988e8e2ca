/*
 * Checks message boxes, input dialogs, external tool runs and path lookup through the calls the
 * program itself uses. The dialog tests work in two ways: a ScopedResponder answers in place of a
 * window and the recorded request is then compared, or no responder is set and the real dialog
 * opens, inspected and closed by a polling timer. The tool tests start real processes and compare
 * exit codes, received lines and stop flags. Recorded requests outlive a single test, so they are
 * cleared before each one. A responder must have left its scope before a real dialog can be
 * tested.
 */
#include "qxtest.h"

#include "platform/ui/qxdialogs.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

using namespace qxui;

// Message boxes answered through the dialog service, and the tool runner
// with real processes.
class TestQxsubMsg : public QObject
{
    Q_OBJECT

    // Runs `check` on the next modal dialog once it shows.
    static void whenModal(std::function<void(QWidget *)> check)
    {
        // A modal call does not return until its dialog closes, so the check has to be armed
        // before that call and run from the dialog's own event loop. The timer has no parent and
        // deletes itself after the first hit.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, check] {
            // Nothing is modal yet, or the dialog exists but is not shown: leave the timer running
            // and look again 10 ms later.
            QWidget *dlg = QApplication::activeModalWidget();
            if (!dlg || !dlg->isVisible())
                return;
            // Stopped before the check runs, because a check that lets events through would
            // otherwise be entered again by the next tick. deleteLater() is needed since this code
            // runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            check(dlg);
            // A check that gave up early leaves the dialog open, and the blocked call would never
            // return. The queued reject closes it once this handler is done, so the test goes on
            // and can report what went wrong.
            if (dlg->isVisible())
                QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection);
        });
        timer->start();
    }

    // Builds an answer that holds just a button; the other fields keep their defaults.
    static DialogAnswer press(QMessageBox::StandardButton b)
    {
        DialogAnswer a;
        a.button = b;
        return a;
    }

private slots:
    // Runs before every test function and every data row, so Dialogs::recorded().last() can only
    // be a request made by the current one.
    void init() { Dialogs::clearRecorded(); }

    // Each row gives the flags, the button the responder presses, then the expected icon, button
    // set, default button and result. The flags add up from parts: 292 is 4 (Yes and No) + 32
    // (question) + 256 (second button is the default), hence No.
    void showMsg_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("result");
        QTest::newRow("48 exclamation ok") << 48 << int(QMessageBox::Ok) << int(QMessageBox::Warning)
                                           << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(IDOK);
        QTest::newRow("16 stop") << 16 << int(QMessageBox::Ok) << int(QMessageBox::Critical)
                                 << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(IDOK);
        QTest::newRow("36 question yes/no") << 36 << int(QMessageBox::Yes) << int(QMessageBox::Question)
                                            << int(QMessageBox::Yes | QMessageBox::No)
                                            << int(QMessageBox::Yes) << int(IDYES);
        QTest::newRow("292 no is default") << 292 << int(QMessageBox::No) << int(QMessageBox::Question)
                                           << int(QMessageBox::Yes | QMessageBox::No)
                                           << int(QMessageBox::No) << int(IDNO);
        // 35 is 3 (Yes, No, Cancel) + 32 (question). Without a default-button part the first
        // button, Yes, is the default, although the row presses Cancel.
        QTest::newRow("35 yes/no/cancel") << 35 << int(QMessageBox::Cancel) << int(QMessageBox::Question)
                                          << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                          << int(QMessageBox::Yes) << int(IDCANCEL);
        // 0x200 makes the third button the default, here Ignore. No icon part is set, so the
        // request has to carry NoIcon.
        QTest::newRow("abort/retry/ignore third") << (2 | 0x200) << int(QMessageBox::Ignore)
                                                  << int(QMessageBox::NoIcon)
                                                  << int(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore)
                                                  << int(QMessageBox::Ignore) << int(IDIGNORE);
        // NoButton stands for a window closed without a choice. With Ok and Cancel on offer the
        // result has to be IDCANCEL, not the default Ok.
        QTest::newRow("closed counts as cancel") << 1 << int(QMessageBox::NoButton) << int(QMessageBox::NoIcon)
                                                 << int(QMessageBox::Ok | QMessageBox::Cancel)
                                                 << int(QMessageBox::Ok) << int(IDCANCEL);
    }
    void showMsg()
    {
        QFETCH(int, flags);
        QFETCH(int, press);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, result);
        // The qualified name is needed: the int fetched above is also called press and hides the
        // helper function. The responder stays in force until r goes out of scope at the end of
        // the test.
        ScopedResponder r([&](const DialogRequest &) { return TestQxsubMsg::press(QMessageBox::StandardButton(press)); });
        QCOMPARE(ShowMsg(QStringLiteral("text"), flags), result);
        const DialogRequest &q = Dialogs::recorded().last();
        QCOMPARE(int(q.icon), icon);
        QCOMPARE(int(q.buttons), buttons);
        QCOMPARE(int(q.defaultButton), defaultButton);
    }

    void messageTextIsCleaned()
    {
        ScopedResponder r([](const DialogRequest &) { return press(QMessageBox::Ok); });
        // The run of bracketed prefixes at the front is dropped and the text from "ERROR:" on is
        // kept, quotes included.
        ShowMsg(QStringLiteral("[AnyDAC][Phys][PG][libpq] ERROR: relation \"x\" does not exist"), 48);
        QCOMPARE(Dialogs::recorded().last().text, QStringLiteral("ERROR: relation \"x\" does not exist"));
        // Once the prefixes are gone only " : " is left, which would tell the user nothing, so a
        // fixed syntax-error text takes its place.
        ShowMsg(QStringLiteral("[AnyDAC][Phys][PG][libpq] : "), 48);
        QCOMPARE(Dialogs::recorded().last().text, QStringLiteral("ERROR: SQL構文エラー"));
        // Traced by its parts: %s gives 表, %.2d turns 3 into 03, %5s pads "ab" on the left to five
        // places, %-3d pads 7 on the right to three, and %% gives a single percent sign.
        ShowMsgFmt(QStringLiteral("%s: %.2d件 %5s|%-3d|%%"), {QStringLiteral("表"), 3, QStringLiteral("ab"), 7}, 64);
        QCOMPARE(Dialogs::recorded().last().text, QStringLiteral("表: 03件    ab|7  |%"));
    }

    void checkBoxes_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("icon");
        QTest::newRow("52 warning") << 52 << int(QMessageBox::Warning);
        QTest::newRow("16 error") << 16 << int(QMessageBox::Critical);
        QTest::newRow("64 information") << 64 << int(QMessageBox::Information);
        // Flags without an icon part still give the information icon here, whereas ShowMsg records
        // NoIcon for flags 1 in the rows further up.
        QTest::newRow("0 information") << 0 << int(QMessageBox::Information);
        QTest::newRow("292 question") << 292 << int(QMessageBox::Question);
    }
    void checkBoxes()
    {
        QFETCH(int, flags);
        QFETCH(int, icon);
        // The two start values differ, so a swapped order or a lost state shows up in the
        // comparison of the request's states.
        bool cascade = true, other = false;
        // Copies the states it was offered and turns on the second one, so true, false becomes
        // true, true. Index 1 exists because the call below passes two boxes.
        ScopedResponder r([](const DialogRequest &q) {
            DialogAnswer a;
            a.button = QMessageBox::No;
            a.checkStates = q.checkStates;
            a.checkStates[1] = true;
            return a;
        });
        const int result = ShowMsgCheck(QStringLiteral("削除しますか？"), flags,
                                        {{QStringLiteral("CASCADE"), &cascade}, {QStringLiteral("other"), &other}});
        const DialogRequest &q = Dialogs::recorded().last();
        QCOMPARE(q.kind, DialogKind::CheckMessage);
        QCOMPARE(int(q.icon), icon);
        QCOMPARE(q.checkItems, QStringList({QStringLiteral("CASCADE"), QStringLiteral("other")}));
        // The request must still show the states from before the answer; the changed ones are
        // found only in the caller's variables.
        QCOMPARE(q.checkStates, QList<bool>({true, false}));
        // the states come back whatever was pressed
        QVERIFY(cascade);
        QVERIFY(other);
        QCOMPARE(result, IDNO);
        // Of the flags in the table only 292 has the second-button part, so the default button is
        // checked for that row alone.
        if (flags == 292)
            QCOMPARE(q.defaultButton, QMessageBox::No);
    }

    void inputDialog()
    {
        bool flag = false;
        QString value = QStringLiteral("old");
        {
            // The answer carries a new value and a ticked box along with Cancel. Neither may reach
            // the caller, unlike the check-box message, where the states come back after No as
            // well. The inner block ends this responder before the next one is set.
            ScopedResponder r([](const DialogRequest &) {
                DialogAnswer a;
                a.button = QMessageBox::Cancel;
                a.value = QStringLiteral("new");
                a.checkStates = {true};
                return a;
            });
            QVERIFY(!InputDialog(QStringLiteral("件数"), QStringLiteral("prompt"), value,
                                 {{QStringLiteral("c"), &flag}}, false));
            QCOMPARE(value, QStringLiteral("old"));
            QVERIFY(!flag);
            const DialogRequest &q = Dialogs::recorded().last();
            QCOMPARE(q.caption, QStringLiteral("件数"));
            QCOMPARE(q.maxLength, 255);
            QVERIFY(!q.numeric);
        }
        // The value depends on q.numeric, so the comparison further down also proves that the
        // number mode reached the request: a plain request would give "x".
        ScopedResponder r([](const DialogRequest &q) {
            DialogAnswer a;
            a.button = QMessageBox::Ok;
            a.value = q.numeric ? QStringLiteral("12345678901") : QStringLiteral("x");
            a.checkStates = {true};
            return a;
        });
        QVERIFY(InputDialog(QStringLiteral("件数"), QStringLiteral("prompt"), value, {{QStringLiteral("c"), &flag}}, true));
        // Number mode allows 9 characters instead of 255. The answer has 11 digits, so 12345678901
        // is cut to its first nine, 123456789.
        QCOMPARE(Dialogs::recorded().last().maxLength, 9);
        QCOMPARE(value, QStringLiteral("123456789"));
        QVERIFY(flag);
    }

    // The real check-box dialog: the boxes sit between the text and the
    // buttons, never over either; 292 makes No the default and first in the
    // tab order; the boxes' states come back after No.
    void checkDialogLayout_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void checkDialogLayout()
    {
        QFETCH(int, items);
        // With a responder set no window would open and the layout could not be measured.
        QVERIFY(!Dialogs::hasResponder());
        // The dialog reads and writes these through the pointers in the list, so the array must
        // outlive the call. Only the first box starts ticked.
        bool storage[3] = {true, false, false};
        TqxCheckItems list;
        for (int i = 0; i < items; ++i)
            list << TqxCheckItem{QStringLiteral("CASCADE オプション %1 を付けて削除する").arg(i), &storage[i]};
        // Problems are collected as text because a QVERIFY inside the lambda would leave just the
        // lambda, not the test. They are judged after the dialog has closed.
        QString problem;
        bool seen = false;
        whenModal([&](QWidget *dlg) {
            seen = true;
            QLabel *message = nullptr;
            for (QLabel *l : dlg->findChildren<QLabel *>())
                if (l->text() == QStringLiteral("削除しますか？"))
                    message = l;
            // The message label is found by its text. A missing label or a button count other than
            // two makes every later measurement pointless, so the check stops there.
            const QList<QPushButton *> buttons = dlg->findChildren<QPushButton *>();
            if (!message || buttons.size() != 2) {
                problem = QStringLiteral("no message or not two buttons");
                return;
            }
            QPushButton *no = nullptr;
            int buttonsTop = INT_MAX;
            // Finds the upper edge of the highest button, the limit for all boxes, and the No
            // button by its English or Japanese caption, since the caption depends on the language
            // in use.
            for (QPushButton *b : buttons) {
                buttonsTop = qMin(buttonsTop, b->mapTo(dlg, QPoint(0, 0)).y());
                if (b->text().contains(QStringLiteral("No"), Qt::CaseInsensitive) || b->text().contains(QStringLiteral("いいえ")))
                    no = b;
            }
            // All positions are mapped to the dialog's coordinates, because the widgets may have
            // different parents and their own positions could not be compared.
            const QRect text(message->mapTo(dlg, QPoint(0, 0)), message->size());
            int lastBottom = text.bottom();
            for (int i = 0; i < items; ++i) {
                auto *cb = dlg->findChild<QCheckBox *>(QStringLiteral("Check%1").arg(i));
                if (!cb || !cb->isVisible()) {
                    problem = QStringLiteral("box %1 missing").arg(i);
                    return;
                }
                const QRect g(cb->mapTo(dlg, QPoint(0, 0)), cb->size());
                // QRect::bottom() is the last row inside the rectangle, so equal values already
                // overlap. A label at 10 with height 20 ends at 29, and the first box may start at
                // 30.
                if (g.top() <= lastBottom || g.bottom() >= buttonsTop)
                    problem += QStringLiteral("box %1 at %2..%3 overlaps (above ends %4, buttons start %5); ")
                                   .arg(i).arg(g.top()).arg(g.bottom()).arg(lastBottom).arg(buttonsTop);
                // A box narrower than its size hint would show its long caption cut off.
                if (g.width() < cb->sizeHint().width())
                    problem += QStringLiteral("box %1 cut; ").arg(i);
                // Each box becomes the lower limit for the next one, which checks their order from
                // top to bottom as well as the gaps.
                lastBottom = g.bottom();
            }
            // Default and focus are checked separately: the first decides what Enter presses, the
            // second what Space presses and where tabbing starts.
            if (!no || !no->isDefault() || dlg->focusWidget() != no) {
                problem += QStringLiteral("No is not the default with the focus; ");
                return;
            }
            // The first box goes from true to false, and then No closes the dialog. This shows
            // that a change made by the user is written back even when the answer is No.
            auto *first = dlg->findChild<QCheckBox *>(QStringLiteral("Check0"));
            first->setChecked(!first->isChecked());
            no->click();
        });
        const int result = ShowMsgCheck(QStringLiteral("削除しますか？"), 292, list);
        // Tells a dialog that was never seen from one without problems; in both cases the problem
        // text would be empty.
        QVERIFY(seen);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(result, IDNO);
        QCOMPARE(storage[0], false); // toggled in the dialog
        for (int i = 1; i < items; ++i)
            QCOMPARE(storage[i], false);
    }

    // The real input dialog in number mode: the program's numeric edit,
    // showing the value selected, so typing replaces it and only digits stay.
    void inputDialogNumberMode()
    {
        QVERIFY(!Dialogs::hasResponder());
        QString problem;
        whenModal([&](QWidget *dlg) {
            auto *edit = dlg->findChild<TqxNumEdit *>();
            if (!edit) {
                problem = QStringLiteral("no numeric edit");
                return;
            }
            // The start value must be fully selected and the field focused, or the typed keys
            // would be added to 250 instead of replacing it.
            if (edit->selectedText() != QStringLiteral("250") || dlg->focusWidget() != edit)
                problem = QStringLiteral("value not selected: '%1'").arg(edit->selectedText());
            if (edit->maxLength() != 9)
                problem += QStringLiteral(" max length %1").arg(edit->maxLength());
            // Five keys are typed and the letter is refused; the point is accepted, so 12.0 is
            // what comes back.
            QTest::keyClicks(edit, QStringLiteral("1a2.0"));
            dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QString value = QStringLiteral("250");
        QVERIFY(InputDialog(QStringLiteral("件数"), QStringLiteral("レコード件数"), value, {}, true));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(value, QStringLiteral("12.0"));
    }

    // A real process writing to both streams: LF and CR LF line ends, a
    // last line without an end, a non-zero exit code.
    void toolRunner()
    {
        // The word "partial" is written in two halves with a pause between them, so a reader that
        // ends a line at each chunk would report "par" and "tial". The pauses also spread the
        // output over several reads.
        const QString script = QStringLiteral(
            "printf 'out1\\nout2\\r\\n'; printf 'err1\\n' >&2; sleep 0.2; "
            "printf 'par'; sleep 0.2; printf 'tial\\nlast'; printf 'errlast' >&2; exit 3");
        QsciScintilla memo;
        memo.setText(QStringLiteral("start"));
        QStringList seen;
        const int code = ExecToolToMemo(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, &memo,
                                        [&](const QString &line) { seen << line; });
        QCOMPARE(code, 3);
        // The two streams are separate pipes, so the order between their lines is not fixed. The
        // whole set is compared sorted, and order is checked only within standard output.
        QStringList sorted = seen;
        sorted.sort();
        QCOMPARE(sorted, QStringList({QStringLiteral("err1"), QStringLiteral("errlast"), QStringLiteral("last"),
                                      QStringLiteral("out1"), QStringLiteral("out2"), QStringLiteral("partial")}));
        // standard output keeps its order
        QVERIFY(seen.indexOf(QStringLiteral("out1")) < seen.indexOf(QStringLiteral("out2")));
        QVERIFY(seen.indexOf(QStringLiteral("out2")) < seen.indexOf(QStringLiteral("partial")));
        QVERIFY(seen.indexOf(QStringLiteral("partial")) < seen.indexOf(QStringLiteral("last")));
        // the memo got one line each after what it held
        QStringList memoLines = memo.text().split(QRegularExpression(QStringLiteral("\r?\n")));
        QCOMPARE(memoLines.first(), QStringLiteral("start"));
        // The memo and the callback must see the same lines in the same order, whatever way the
        // two streams were mixed in this run.
        QCOMPARE(memoLines.mid(1), seen);
        int line = -1, index = -1;
        memo.getCursorPosition(&line, &index);
        // After the run the cursor stands at the start of the memo's last line, not where it was
        // before.
        QCOMPARE(line, memo.lines() - 1);
        QCOMPARE(index, 0);
    }

    void toolRunnerFailures()
    {
        // A program that cannot be started gives a code of its own, and so does one ended by a
        // signal: in the next call the shell kills itself. The null memo shows that output needs
        // no editor.
        QCOMPARE(ExecToolToMemo(QStringLiteral("/nonexistent/tool"), {}, nullptr), int(ToolNotStarted));
        QCOMPARE(ExecToolToMemo(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, nullptr),
                 int(ToolCrashed));
        // arguments go to the tool as they are, never through a shell
        QStringList seen;
        // A shell would take the semicolon as the end of a command and run a second echo. One
        // unchanged line proves that the text arrived as a single argument.
        QCOMPARE(ExecToolToMemo(QStringLiteral("/bin/echo"), {QStringLiteral("a b; echo c")}, nullptr,
                                [&](const QString &l) { seen << l; }),
                 0);
        QCOMPARE(seen, QStringList({QStringLiteral("a b; echo c")}));
    }

    // A tool that does not end by itself is stopped by Esc typed into a
    // window or by the bound of the wait; it is killed, not waited for.
    void toolRunnerStops()
    {
        // Gives the key press a window to go to; the tool run itself opens none.
        QWidget target;
        target.show();
        QStringList seen;
        // One Esc, once the tool has shown that it runs (a second one would
        // be a second word from the user); then the run's end is waited
        // for, 20 s at most: then the tool is stopped and the test fails.
        bool returned = false;
        bool pressed = false;
        qxtest::Poll esc(
            QStringLiteral("the tool to stop at Esc"),
            [&] {
                if (returned)
                    return true;
                if (!seen.isEmpty() && !pressed) {
                    // Set before the key is sent, so that a poll running again while the key is
                    // handled does not send another.
                    pressed = true;
                    QTest::keyClick(&target, Qt::Key_Escape);
                }
                return false;
            },
            [] { StopExternalTool(); });
        // exec replaces the shell by sleep, so the process that gets killed is the sleeping one
        // and no child stays behind for 600 s. The word "up" arrives first and tells the poll that
        // Esc may be sent.
        const int code = ExecToolToMemo(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("echo up; exec sleep 600")}, nullptr,
                                        [&](const QString &l) { seen << l; });
        returned = true;
        QVERIFY2(esc.failure().isEmpty(), qPrintable(esc.failure()));
        QCOMPARE(code, int(ToolStopped));
        QCOMPARE(seen, QStringList{QStringLiteral("up")});

        // The last argument, 100, bounds the wait, far below the 600 s the tool would take. A
        // stopped run reports Stopped and not Crashed although it was killed, and its exit code is
        // -1.
        const TqxToolRun bounded =
            RunExternalTool(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, {}, nullptr, 100);
        QVERIFY(bounded.Started);
        QVERIFY(bounded.Stopped);
        QVERIFY(!bounded.Crashed);
        QCOMPARE(bounded.ExitCode, -1);
    }

    // The tool gets the environment it is given, and only that.
    void toolRunnerEnvironment()
    {
        // Set in the program's own environment but left out of env. If the two were merged, the
        // second pair of brackets in the output would not be empty.
        qputenv("QX_TOOL_INHERITED", "from the program");
        QProcessEnvironment env;
        env.insert(QStringLiteral("QX_TOOL_GIVEN"), QStringLiteral("a b;c"));
        QStringList seen;
        const TqxToolRun r = RunExternalTool(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo \"[$QX_TOOL_GIVEN][$QX_TOOL_INHERITED]\"")},
            [&](const QString &l) { seen << l; }, &env);
        // Removed before the checks, because a failing check returns at once and would leave the
        // variable set for later tests.
        qunsetenv("QX_TOOL_INHERITED");
        QVERIFY(r.Started);
        QCOMPARE(r.ExitCode, 0);
        QCOMPARE(seen, QStringList{QStringLiteral("[a b;c][]")});
    }

    void shortPath()
    {
        // An existing folder comes back with a slash added at its end; a path that does not exist
        // gives an empty string rather than the input.
        QTemporaryDir dir;
        QCOMPARE(GetShortPath(dir.path()), dir.path() + QLatin1Char('/'));
        QCOMPARE(GetShortPath(dir.path() + QStringLiteral("/missing")), QString());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// below it; without that the meta-object code would be missing at link time.
QX_TEST_MAIN(TestQxsubMsg)
#include "tst_qxsub_msg.moc"
