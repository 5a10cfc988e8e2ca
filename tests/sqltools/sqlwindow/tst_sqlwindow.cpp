// The SQL window driven the user's way on a real server: the text is typed,
// the run button clicked (or its key pressed), the real message boxes are
// answered by keys, result pages and the status bar are read, and what the
// commands did is read back over a second connection.
#include "qxtest.h"
#include "../sqltest.h"

#include "sqltools/sqlwindow/fsql.h"
#include "sqltools/field/ffield.h"
#include "shell/edit/qxfinddlg.h"
#include "core/editor/qxsub_assist.h"

#include "sqltools/explan/rexplan.h"
#include "sqltools/sqllog/sqllog.h"
#include "shell/controls/qxcomctrls.h"

#include "shell/edit/qxmainedit.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/frame/rdata.h"
#include "data/grid/qxdbgrid_model.h"
#include "shell/forms/qxforms.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_keys.h"
#include "shell/controls/qxstsbar.h"
#include "core/qxsub.h"

#include "platform/pg/pgquery.h"
#include "qxrelay.h"
#include "qxmemokeys.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QThread>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

using sqltest::openSession;
using sqltest::readBack;
using sqltest::resultText;
using sqltest::typeIntoCell;

// Answers the modal dialogs that come up, one after the other, by keys:
// ticks its check box with Space when asked to, then presses Return. It
// keeps what each box said.
class DialogKeys : public QObject
{
public:
    struct Seen {
        QString text;
        QStringList checks;
    };
    // ticks[i]: whether the i-th dialog's check box is ticked (none: no).
    explicit DialogKeys(QList<bool> ticks = {}) : m_ticks(std::move(ticks))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogKeys::poll);
        m_timer.start(10);
    }
    QList<Seen> seen;
    // Called when a box has come up, before it is answered.
    std::function<void()> onBox;

private:
    void poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last)
            return;
        if (qobject_cast<QFileDialog *>(dlg))
            return;
        m_last = dlg;
        if (onBox)
            onBox();
        Seen s;
        for (QLabel *l : dlg->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                s.text += l->text();
        const QList<QCheckBox *> boxes = dlg->findChildren<QCheckBox *>();
        for (QCheckBox *c : boxes)
            s.checks << c->text();
        const bool tick = seen.size() < m_ticks.size() && m_ticks.at(seen.size());
        seen << s;
        if (tick && !boxes.isEmpty() && !boxes.first()->isChecked()) {
            boxes.first()->setFocus();
            QTest::keyClick(boxes.first(), Qt::Key_Space);
        }
        QTest::keyClick(dlg, Qt::Key_Return);
    }
    QList<bool> m_ticks;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

// Answers the file dialog that comes up with a path, by keys as a user
// would: the folder typed and Return (the dialog goes there), then the
// file's name typed and the accept button pressed once the dialog takes the
// name for its choice. The dialog's folder listing (Qt's own) fills in
// while names are typed and can get in the way: a row it leaves selected
// counts instead of the typed name (typing the name again unselects it), and
// it can miss a file written after another file dialog visited the folder,
// so Open stays disabled (a user then picks another type and types the name
// again, and so does this). It answers until the dialog has taken the path,
// for 20 s at most; then it cancels the dialog and failure() says so.
class FileDialogKeys : public QObject
{
public:
    explicit FileDialogKeys(const QString &path)
        : m_path(path), m_folder(QFileInfo(path).absolutePath()), m_name(QFileInfo(path).fileName()),
          m_poll(QStringLiteral("a file dialog to take %1").arg(path), [this] { return step(); },
                 [] {
                     if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                         dlg->reject();
                 },
                 20000, 20)
    {
    }
    // The dialog was accepted with the path (asked once the test is back).
    bool done() { return m_poll.finish(); }
    QString failure() const { return m_poll.failure(); }

private:
    bool step()
    {
        if (m_accepted)
            return true;
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return false;
        if (dlg != m_dialog) {
            m_dialog = dlg;
            connect(dlg, &QDialog::accepted, this, [this, dlg] { m_accepted = dlg->selectedFiles() == QStringList{m_path}; });
        }
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *box = dlg->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *types = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!edit || !box || !types)
            return false;
        if (dlg->directory().absolutePath() != m_folder) {
            if (edit->text() != m_folder)
                type(edit, m_folder);
            else
                QTest::keyClick(edit, Qt::Key_Return);
            return false;
        }
        QPushButton *ok = box->button(dlg->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                   : QDialogButtonBox::Open);
        if (!ok)
            return false;
        if (edit->text() != m_name || (ok->isEnabled() && dlg->selectedFiles() != QStringList{m_path})) {
            type(edit, m_name);
            return false;
        }
        if (ok->isEnabled()) {
            // the click runs after this step: what it opens waits in a loop
            // of its own, where the poll goes on
            if (!m_clicking) {
                m_clicking = true;
                QTimer::singleShot(0, ok, [this, ok] {
                    m_clicking = false;
                    if (ok->isVisible())
                        QTest::mouseClick(ok, Qt::LeftButton);
                });
            }
            return false;
        }
        if (++m_refused % 25 == 0) {
            types->setFocus();
            QTest::keyClick(types, types->currentIndex() + 1 < types->count() ? Qt::Key_End : Qt::Key_Home);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        return false;
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        // The completion list of the name box goes away with Esc.
        if (edit->completer() && edit->completer()->popup()->isVisible())
            QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
    }

    const QString m_path;
    const QString m_folder;
    const QString m_name;
    QPointer<QFileDialog> m_dialog;
    bool m_accepted = false;
    bool m_clicking = false;
    int m_refused = 0;
    qxtest::Poll m_poll;
};

void closeSession(TfrmObject *session)
{
    QVERIFY(qobject_cast<QMdiSubWindow *>(session->parentWidget())->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types the lines into the editor, one Return between them.
void typeLines(TqxMemo *editor, const QStringList &lines)
{
    editor->setFocus();
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lines.at(i));
    }
}

void clearEditor(TqxMemo *editor)
{
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
}

QToolButton *button(TfrmSQL *w, const char *name)
{
    return w->findChild<QToolButton *>(QLatin1String(name));
}

void clickRun(TfrmSQL *w)
{
    QToolButton *b = button(w, "btnExec");
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The frame of a result page.
TfraData *pageFrame(TfrmSQL *w, int page)
{
    return w->pagData->widget(page)->findChild<TfraData *>();
}

QString statusText()
{
    return frmMain->stsMain->PanelText(2);
}

// The statements the server is running or ran last for `db`, other than
// those of the connection asking.
QStringList serverQueries(const QString &db)
{
    return readBack(db, QStringLiteral("SELECT query FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND pid <> pg_backend_pid() AND backend_type = 'client backend' ORDER BY pid"));
}

bool ranOnServer(const QString &db, const QString &mark)
{
    for (const QString &q : serverQueries(db))
        if (q.contains(mark))
            return true;
    return false;
}

} // namespace

class TestSqlWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qxsubInitialize();
        InstallFormSessionHooks();
        TfrmSQL::Register();
        TfrmField::Register();
    }
    void cleanupTestCase() { qxsubFinalize(); }
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.UsePartial = true;
        qxOption.Encoding = 2;
    }
    void blocksPagesAndCounts();
    void bindVariablesAskedFilledAndRefused();
    void stopOrContinueAfterAnError_data();
    void stopOrContinueAfterAnError();
    void saveAndOpenInTheChosenEncoding_data();
    void saveAndOpenInTheChosenEncoding();
    void sessionBoxSwitchesAndClosesWithItsSession();
    void escCancelsAStreamingResult();
    void historyAndPlanMode();
    void captionLettersAreKeys();
    void altChordsTypeNothing();
    void everyRunReachesTheServer();
    void keysTypedWhileTheListFillsArrive();
    void resultFrameTellsHowItsFetchEnded();
    void failedRunToldOnceWithItsTime_data();
    void failedRunToldOnceWithItsTime();
    void historyKeepsEveryRunInOrder();
    void historyWriteFailureToldOnce();
    void everyStatementOfABlockRunsOnce_data();
    void everyStatementOfABlockRunsOnce();
    void everyOutcomeOfABlockIsShown();
    void enterAfterACompletedNameBreaksTheLine_data();
    void enterAfterACompletedNameBreaksTheLine();
    void menuKeysRunTheirCommandsInTheEditor_data();
    void menuKeysRunTheirCommandsInTheEditor();
    void macroReplaysAMenuKeyAsItsCommand();
    void quotedNameTypedThroughTheListStaysAsTyped_data();
    void quotedNameTypedThroughTheListStaysAsTyped();
    void completionListShowsTwinsApartAndPutsInTheName_data();
    void completionListShowsTwinsApartAndPutsInTheName();
    void completionReadsTypedNamesAsTheServerDoes_data();
    void completionReadsTypedNamesAsTheServerDoes();
    void completionNeverSwapsATypedName_data();
    void completionNeverSwapsATypedName();
    void literalsAndCommentsStandAsTyped_data();
    void literalsAndCommentsStandAsTyped();
    void lineEndsInLiteralsGoAsTyped_data();
    void lineEndsInLiteralsGoAsTyped();
    void routineBodiesAreCode();

private:
    QString twinsDb();
    // The database of the completion tests with schema s8 (t, t8, "T8",
    // "Customer", customer_log, "Delta") and the schemas a and "a.b", made
    // afresh: every table holds one row.
    QString swapDb();
    // An SQL window on a new session of `db` in `main` (shown), completion
    // on, its editor focused; null when a step of that failed.
    static TfrmSQL *assistWindow(TfrmMain &main, const QString &db);
    QString m_twinsDb;
    QString m_caseDb;
    QString m_swapDb;
};

// A typed text of several blocks: remark lines, a string holding ";" and
// ":x", a command, two queries and a block of remarks only. The queries get
// "結果" and "結果2", each command reports its rows (the last block's box
// has no check box), and the second run numbers the pages anew.
void TestSqlWindow::blocksPagesAndCounts()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlwin"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (id int)"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    openSession(main, db);

    // The main window's SQL command opens the window on the current session.
    QVERIFY(main.actViewSQL->isEnabled());
    main.actViewSQL->trigger();
    auto *w = main.findChild<TfrmSQL *>();
    QVERIFY(w);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("SQL 実行 - ")));
    QVERIFY(!w->actExec->isEnabled());
    // The window opens ready for typing: the keys go to the editor.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == w->txtSQL
                                 || QApplication::focusWidget() == w->txtSQL->viewport(), 5000);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(w->txtSQL->text(), QStringLiteral("x"));
    w->txtSQL->clear();

    typeLines(w->txtSQL, {QStringLiteral("REM the first block"),
                          QStringLiteral("select 1 as a, ';' as semi, ':x' as colon;"),
                          QStringLiteral(";"),
                          QStringLiteral("insert into t values (1), (2)"),
                          QStringLiteral(" ; "),
                          QStringLiteral("select id from t order by id"),
                          QStringLiteral(";"),
                          QStringLiteral("REMARK nothing but remarks"),
                          QStringLiteral(""),
                          QStringLiteral(";"),
                          QStringLiteral("update t set id = id + 10")});
    QVERIFY(w->actExec->isEnabled());
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 2);
        QCOMPARE(keys.seen.at(0).text, QStringLiteral(" SQLを実行しました。\r\n(対象：2 レコード )"));
        QCOMPARE(keys.seen.at(0).checks, QStringList{QStringLiteral("以降の結果ダイアログを表示しない")});
        QCOMPARE(keys.seen.at(1).text, QStringLiteral(" SQLを実行しました。\r\n(対象：2 レコード )"));
        QCOMPARE(keys.seen.at(1).checks, QStringList());
    }
    QCOMPARE(w->pagData->count(), 2);
    QCOMPARE(w->pagData->tabText(0), QStringLiteral("結果"));
    QCOMPARE(w->pagData->tabText(1), QStringLiteral("結果2"));
    QCOMPARE(resultText(pageFrame(w, 0)), QStringLiteral("1,;,:x"));
    QCOMPARE(resultText(pageFrame(w, 1)), QStringLiteral("1|2"));
    QVERIFY2(statusText().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：")), qPrintable(statusText()));
    QCOMPARE(readBack(db, QStringLiteral("SELECT id FROM t ORDER BY id")), QStringList({"11", "12"}));

    // The next run: "以降の結果ダイアログを表示しない" ticked in the first box
    // keeps the second away; the pages are those of this run.
    {
        DialogKeys keys({true});
        // The menu's accelerators: Alt+O opens "SQL実行(&O)", E runs.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(w->txtSQL, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(w->mnuTool->isVisible());
        QTest::keyClick(w->mnuTool, Qt::Key_E);
        QCOMPARE(keys.seen.size(), 1);
    }
    QCOMPARE(w->pagData->count(), 2);
    QCOMPARE(resultText(pageFrame(w, 1)), QStringLiteral("1|2|11|12"));
    QCOMPARE(readBack(db, QStringLiteral("SELECT id FROM t ORDER BY id")), QStringList({"11", "12", "21", "22"}));

    // A selection runs alone: one query, one page; the other texts stay.
    w->txtSQL->setSelection(5, 0, 5, w->txtSQL->LineText(5).size());
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 0);
    }
    QCOMPARE(w->pagData->count(), 1);
    QCOMPARE(resultText(pageFrame(w, 0)), QStringLiteral("11|12|21|22"));
    QVERIFY(w->CloseWindow());
}

// A variable in code is asked for (the one inside a string is none); the
// value typed into the grid is bound; a value that is no integer is refused
// naming the variable; a changed name asks again.
void TestSqlWindow::bindVariablesAskedFilledAndRefused()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlbind"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (id int, name text)"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    typeLines(w->txtSQL, {QStringLiteral("insert into t values (:id, ':x' || :name)")});

    clickRun(w);
    QVERIFY(w->grdParam->isVisible());
    QCOMPARE(w->grdParam->RowCount(), 3);
    QCOMPARE(w->grdParam->Cells(0, 1), QStringLiteral("id"));
    QCOMPARE(w->grdParam->Cells(0, 2), QStringLiteral("name"));
    QCOMPARE(statusText(), QStringLiteral("バインド変数値を入力して下さい。"));
    QCOMPARE(readBack(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});

    typeIntoCell(w->grdParam, 1, 1, QStringLiteral("12a"));
    typeIntoCell(w->grdParam, 2, 1, QStringLiteral("integer"));
    typeIntoCell(w->grdParam, 1, 2, QStringLiteral("o'neil; drop table t"));
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 1);
        QVERIFY2(keys.seen.at(0).text.contains(QLatin1String("id")), qPrintable(keys.seen.at(0).text));
        QVERIFY(keys.seen.at(0).text.contains(QLatin1String("12a")));
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});

    typeIntoCell(w->grdParam, 1, 1, QStringLiteral("12"));
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 1);
        QCOMPARE(keys.seen.at(0).text, QStringLiteral(" SQLを実行しました。\r\n(対象：1 レコード )"));
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT id || '|' || name FROM t")),
             QStringList{QStringLiteral("12|:xo'neil; drop table t")});

    // Re-bound: another value runs at once.
    typeIntoCell(w->grdParam, 1, 1, QStringLiteral("13"));
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 1);
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT id FROM t ORDER BY id")), QStringList({"12", "13"}));

    // A new name is asked for; the kept one keeps its value.
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select :id + :extra as total")});
    clickRun(w);
    QCOMPARE(w->grdParam->Cells(0, 2), QStringLiteral("extra"));
    QCOMPARE(w->grdParam->Cells(1, 1), QStringLiteral("13"));
    QCOMPARE(w->grdParam->Cells(1, 2), QString());
    QCOMPARE(statusText(), QStringLiteral("バインド変数値を入力して下さい。"));
    typeIntoCell(w->grdParam, 1, 2, QStringLiteral("5"));
    typeIntoCell(w->grdParam, 2, 2, QStringLiteral("integer"));
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("18"));

    // A value left in the cell's editor (no Return) is the one that runs.
    typeIntoCell(w->grdParam, 1, 2, QStringLiteral("7"), false);
    QVERIFY(w->grdParam->EditorMode());
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("20"));

    // A text without variables hides the grid.
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select ':id'")});
    clickRun(w);
    QVERIFY(!w->grdParam->isVisible());
    QCOMPARE(resultText(w->fraData), QStringLiteral(":id"));
    QVERIFY(w->CloseWindow());
}

void TestSqlWindow::stopOrContinueAfterAnError_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("auto-commit, stop") << true << false << QStringList({"0", "1", "2"});
    QTest::newRow("auto-commit, continue") << true << true << QStringList({"0", "1", "2", "4", "5"});
    QTest::newRow("transaction, stop") << false << false << QStringList({"0", "1", "2"});
    QTest::newRow("transaction, continue") << false << true << QStringList({"0", "1", "2", "4", "5"});
}

// Five blocks, the third fails: the error box offers to go on; answered
// without the tick the run stops, with it the rest runs. Inside the user's
// open transaction the failure spoils neither the later blocks nor the row
// the user inserted before.
void TestSqlWindow::stopOrContinueAfterAnError()
{
    QFETCH(bool, autoCommit);
    QFETCH(bool, goOn);
    QFETCH(QStringList, rows);
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlerr"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (id int)"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // (The main window reads the options when it starts.)
    qxOption.UpdateToCommit = autoCommit;
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);

    // The user's own row, before the script.
    typeLines(w->txtSQL, {QStringLiteral("insert into t values (0)")});
    {
        DialogKeys keys;
        clickRun(w);
    }
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("insert into t values (1)"), QStringLiteral(";"),
                          QStringLiteral("insert into t values (2)"), QStringLiteral(";"),
                          QStringLiteral("insert into t values (1/0)"), QStringLiteral(";"),
                          QStringLiteral("insert into t values (4)"), QStringLiteral(";"),
                          QStringLiteral("insert into t values (5)")});
    {
        // Boxes: two results (the first ticked away), then the error.
        DialogKeys keys({true, goOn});
        clickRun(w);
        // The later results ask nothing: their boxes were ticked away.
        QCOMPARE(keys.seen.size(), 2);
        QVERIFY2(keys.seen.at(1).text.contains(QLatin1String("division by zero")), qPrintable(keys.seen.at(1).text));
        QCOMPARE(keys.seen.at(1).checks, QStringList{QStringLiteral("処理を続行する")});
        // The failed block's lines are selected.
        int l0, c0, l1, c1;
        w->txtSQL->getSelection(&l0, &c0, &l1, &c1);
        QCOMPARE(l0, 4);
    }
    if (!autoCommit) {
        // Nothing is visible elsewhere until the user commits.
        QCOMPARE(readBack(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
        QVERIFY(s->dbsMain.inTransaction());
        main.actDBCommit->trigger();
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT id FROM t ORDER BY id")), rows);
    QVERIFY(w->CloseWindow());
}

void TestSqlWindow::saveAndOpenInTheChosenEncoding_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ascii("select 'a;b' as j, '");
    QTest::newRow("UTF-8") << 2 << ascii + QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E") + "'";
    QTest::newRow("UTF-16") << 3
                            << QByteArray("s\0e\0l\0e\0c\0t\0 \0'\0a\0;\0b\0'\0 \0a\0s\0 \0j\0,\0 \0'\0", 40)
            + QByteArray("\xE5\x65\x2C\x67\x9E\x8A'\0", 8);
    QTest::newRow("UTF-16 big-endian") << 4
                                       << QByteArray("\0s\0e\0l\0e\0c\0t\0 \0'\0a\0;\0b\0'\0 \0a\0s\0 \0j\0,\0 \0'", 40)
            + QByteArray("\x65\xE5\x67\x2C\x8A\x9E\0'", 8);
    QTest::newRow("ANSI code page") << 0 << ascii + QByteArray("\x93\xFA\x96\x7B\x8C\xEA") + "'";
}

// The text (Japanese typed through the input method) saved in the encoding
// the Encoding option names, without a byte-order mark, and read back by
// Open into an empty editor.
void TestSqlWindow::saveAndOpenInTheChosenEncoding()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, bytes);
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlfile"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    qxOption.Encoding = encoding;
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    typeLines(w->txtSQL, {QStringLiteral("select 'a;b' as j, '")});
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("日本語"));
    QApplication::sendEvent(w->txtSQL, &ime);
    QTest::keyClicks(w->txtSQL, QStringLiteral("'"));
    const QString typed = w->txtSQL->text();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.sql"));
    {
        FileDialogKeys files(path);
        DialogKeys keys;
        QTest::mouseClick(button(w, "btnSave"), Qt::LeftButton);
        QVERIFY2(files.done(), qPrintable(files.failure()));
        QCOMPARE(keys.seen.size(), 1);
        QCOMPARE(keys.seen.at(0).text, QStringLiteral("ファイルに出力しました。"));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);

    clearEditor(w->txtSQL);
    {
        FileDialogKeys files(path);
        QTest::mouseClick(button(w, "btnOpen"), Qt::LeftButton);
        QVERIFY2(files.done(), qPrintable(files.failure()));
    }
    QCOMPARE(w->txtSQL->text(), typed);
    // Opened, not yet run: the text counts as changed.
    QVERIFY(w->txtSQL->isModified());
    QVERIFY(w->CloseWindow());
}

// The window on the first of two sessions: Down in the session box moves it
// to the second (the last run's pages go); closing the first session leaves
// it; closing its own closes it.
void TestSqlWindow::sessionBoxSwitchesAndClosesWithItsSession()
{
    QX_REQUIRE_SERVER();
    const QString dbA = qxtest::createDatabase(QStringLiteral("sqlsessa"));
    const QString dbB = qxtest::createDatabase(QStringLiteral("sqlsessb"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *a = openSession(main, dbA);
    TfrmObject *b = openSession(main, dbB);
    QPointer<TfrmSQL> w = new TfrmSQL(a);
    QCOMPARE(w->cmbDBName->currentIndex(), 0);
    typeLines(w->txtSQL, {QStringLiteral("select current_database()"), QStringLiteral(";"), QStringLiteral("select 2")});
    clickRun(w);
    QCOMPARE(w->pagData->count(), 2);
    QCOMPARE(resultText(w->fraData), dbA);

    QTest::keyClick(w->cmbDBName, Qt::Key_Down);
    QCOMPARE(w->OwnerForm(), b);
    QCOMPARE(w->windowTitle(), QStringLiteral("SQL 実行 - ") + b->SessionCaption());
    QCOMPARE(w->pagData->count(), 1);
    QVERIFY(!w->fraData->Active());

    closeSession(a);
    QVERIFY(w);
    clickRun(w);
    QCOMPARE(resultText(w->fraData), dbB);
    QCOMPARE(w->pagData->count(), 2);

    closeSession(b);
    QVERIFY(!w);
}

// A million rows stream into the page: the first ones are in the grid while
// the rest arrive, Esc stops the statement (its message box answered by
// key), and the window goes on working.
void TestSqlWindow::escCancelsAStreamingResult()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlesc"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    typeLines(w->txtSQL, {QStringLiteral("select g, repeat('x', 50) from generate_series(1, 1000000) g")});
    qint64 seenWhileArriving = 0;
    QTimer esc;
    connect(&esc, &QTimer::timeout, this, [&] {
        const int n = w->fraData->Model()->rowCount();
        if (n > 0 && seenWhileArriving == 0) {
            seenWhileArriving = n;
            QTest::keyClick(w->txtSQL, Qt::Key_Escape);
        }
    });
    esc.start(1);
    {
        DialogKeys keys;
        clickRun(w);
        esc.stop();
        QCOMPARE(keys.seen.size(), 1);
        QVERIFY2(keys.seen.at(0).text.contains(QLatin1String("cancel")), qPrintable(keys.seen.at(0).text));
    }
    QVERIFY(seenWhileArriving > 0);
    QVERIFY(seenWhileArriving < 1000000);
    // The status bar says the run was stopped and how long it ran, not a
    // count still going or a time of nothing.
    const QString cancelled = QStringLiteral("処理を中断しました。 処理時間(HH:MM:SS.Ms)：");
    QVERIFY2(statusText().startsWith(cancelled), qPrintable(statusText()));
    QVERIFY2(statusText().mid(cancelled.size()) != QLatin1String("00:00:00.000"), qPrintable(statusText()));

    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select 'still here'")});
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("still here"));
    QVERIFY(w->CloseWindow());
}

// Each run of a changed text becomes the newest history entry; Previous
// and Next walk back and forth. Plan mode shows the plan page in place of
// the results and explains the first block with the bind grid's value.
void TestSqlWindow::historyAndPlanMode()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlplan"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (id int)"));
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    typeLines(w->txtSQL, {QStringLiteral("select 'first'")});
    clickRun(w);
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select 'second'")});
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("second"));
    QTest::mouseClick(button(w, "btnPrev"), Qt::LeftButton);
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select 'first'"));
    QTest::mouseClick(button(w, "btnNext"), Qt::LeftButton);
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select 'second'"));

    QToolButton *plan = nullptr;
    for (QToolButton *b : w->tolOption->findChildren<QToolButton *>())
        if (b->defaultAction() == w->btnExplan)
            plan = b;
    QVERIFY(plan);
    QTest::mouseClick(plan, Qt::LeftButton);
    QVERIFY(w->pagExplan->isVisible());
    QVERIFY(!w->pagData->isVisible());
    // The cost, rows and width columns keep their widths; the operation
    // takes the rest.
    QCOMPARE(w->fraExplan->hedPlan->sectionSize(0), w->width() - 329);
    QCOMPARE(w->fraExplan->hedPlan->sectionSize(1), 100);
    QCOMPARE(w->fraExplan->hedPlan->sectionSize(2), 80);
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select id from t where id = :id"), QStringLiteral(";"),
                          QStringLiteral("delete from t")});
    clickRun(w);
    QCOMPARE(statusText(), QStringLiteral("バインド変数値を入力して下さい。"));
    typeIntoCell(w->grdParam, 1, 1, QStringLiteral("7"));
    typeIntoCell(w->grdParam, 2, 1, QStringLiteral("integer"));
    clickRun(w);
    QStringList nodes;
    for (QTreeWidgetItemIterator it(w->fraExplan->lstPlan); *it; ++it)
        nodes << (*it)->text(0);
    QVERIFY2(nodes.join(QLatin1Char('|')).contains(QLatin1String("Seq Scan on t")), qPrintable(nodes.join(QLatin1Char('|'))));
    // Only the first block was explained: nothing was deleted.
    QVERIFY(!nodes.join(QLatin1Char('|')).contains(QLatin1String("Delete")));
    QVERIFY(w->CloseWindow());
}

// The tool buttons answer the letter their caption marks with the focus in
// the editor: Alt+E runs the text (although the main window's 編集(&E) has
// the letter too), Alt+N and Alt+P step through the history; Alt+O stays the
// window's own menu's.
void TestSqlWindow::captionLettersAreKeys()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlkeys"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    typeLines(w->txtSQL, {QStringLiteral("select 41 + 1 as answer")});
    // The keys go where the user's keys go: to the control with the focus.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor == w->txtSQL || editor == w->txtSQL->viewport());
    QTest::keyClick(editor, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(resultText(w->fraData), QStringLiteral("42"));
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select 41 + 1 as answer"));
    QVERIFY(!main.Edit->mnuEdit->isVisible());

    // The run made the text the newest entry: Next goes past it to an
    // empty editor, Previous brings it back.
    QTest::keyClick(editor, Qt::Key_N, Qt::AltModifier);
    QVERIFY(w->txtSQL->text().isEmpty());
    QTest::keyClick(editor, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select 41 + 1 as answer"));

    QTest::keyClick(editor, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(w->mnuTool->isVisible(), 5000);
    QTest::keyClick(w->mnuTool, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!w->mnuTool->isVisible(), 5000);
    QVERIFY(w->CloseWindow());
}

// An Alt chord that no menu or button of the window takes types nothing
// into the text (nor opens anything); the keys typed next go on where the
// caret was, and the text runs as the user typed it.
void TestSqlWindow::altChordsTypeNothing()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlalt"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    typeLines(w->txtSQL, {QStringLiteral("select 4")});
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor == w->txtSQL || editor == w->txtSQL->viewport());
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_K}) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(w->txtSQL->text(), QStringLiteral("select 4"));
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2 as answer"));
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select 42 as answer"));
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("42"));
    QVERIFY(w->CloseWindow());
}

// Run after run, each reaches the server and shows its own result, by the
// button and by the window's menu, which stands in the main menu bar while
// the window is active (and leaves it for the object list's menu when that
// window is active). The status bar tells the time, not a count in progress.
void TestSqlWindow::everyRunReachesTheServer()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlagain"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    auto *w = main.findChild<TfrmSQL *>();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == w->txtSQL
                                 || QApplication::focusWidget() == w->txtSQL->viewport(), 5000);
    QVERIFY(main.menuBar()->actions().contains(w->mnuTool->menuAction()));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("select 1 as first_run"));
    clickRun(w);
    QVERIFY2(statusText().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：")), qPrintable(statusText()));
    QCOMPARE(resultText(w->fraData), QStringLiteral("1"));
    QVERIFY(ranOnServer(db, QStringLiteral("first_run")));

    // Select all, type over it, click again.
    w->txtSQL->setFocus();
    QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->txtSQL, QStringLiteral("select 2 as second_run"));
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select 2 as second_run"));
    QVERIFY(w->actExec->isEnabled());
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("2"));
    QVERIFY2(ranOnServer(db, QStringLiteral("second_run")), qPrintable(serverQueries(db).join(QLatin1Char('|'))));

    // And once more through the menu in the main menu bar: Alt+O, E.
    QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->txtSQL, QStringLiteral("select 3 as third_run"));
    QTest::keyClick(w->txtSQL, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(w->mnuTool->isVisible(), 5000);
    QTest::keyClick(w->mnuTool, Qt::Key_E);
    QTRY_COMPARE_WITH_TIMEOUT(resultText(w->fraData), QStringLiteral("3"), 5000);
    QVERIFY2(statusText().startsWith(QStringLiteral("処理時間(HH:MM:SS.Ms)：")), qPrintable(statusText()));
    QVERIFY(ranOnServer(db, QStringLiteral("third_run")));

    // The object list active: its menu in the bar, the SQL window's gone.
    main.ShowChildWindow(s);
    QTRY_VERIFY(!main.menuBar()->actions().contains(w->mnuTool->menuAction()));
    QVERIFY(main.menuBar()->actions().contains(s->mnuObject->menuAction()));
    main.ShowChildWindow(w);
    QTRY_VERIFY(main.menuBar()->actions().contains(w->mnuTool->menuAction()));
    QVERIFY(!main.menuBar()->actions().contains(s->mnuObject->menuAction()));
    QAction *entry = w->mnuTool->menuAction();
    QVERIFY(w->CloseWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!main.menuBar()->actions().contains(entry));
}

// Keys typed right after "." while the completion list is read from a
// server that is slow to answer reach the list and the editor in the order
// typed: none is lost to the wait.
void TestSqlWindow::keysTypedWhileTheListFillsArrive()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlassist"));
    qxtest::execOn(db, QStringLiteral("CREATE SCHEMA sales; CREATE TABLE sales.orders (id int, note text); "
                                      "CREATE TABLE sales.customers (id int)"));
    qxOption.CodeAssist = true;
    qxtest::TcpRelay relay;
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    const qxtest::ServerParams p = qxtest::server();
    auto *s = new TfrmObject(&main, QStringLiteral("127.0.0.1"), QString::number(relay.port()), db,
                             QStringLiteral("public"), p.user, p.password);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    typeLines(w->txtSQL, {QStringLiteral("select * from sales")});

    // The server's answers wait a while; meanwhile the user types on at
    // 10 ms a key.
    const QString rest = QStringLiteral("orders where note is null");
    int typed = 0;
    int typedDuringWait = 0;
    bool waiting = false;
    QTimer typist;
    typist.setInterval(10);
    connect(&typist, &QTimer::timeout, this, [&] {
        if (typed >= rest.size())
            return;
        QTest::keyClick(QApplication::focusWidget(), rest.at(typed++).toLatin1());
        if (waiting)
            ++typedDuringWait;
    });
    relay.stallOpen();
    QTimer::singleShot(400, this, [&] { relay.resume(); });
    typist.start();
    waiting = true;
    QTest::keyClick(w->txtSQL, '.');
    waiting = false;
    QTRY_COMPARE_WITH_TIMEOUT(typed, int(rest.size()), 10000);
    typist.stop();
    QVERIFY2(typedDuringWait >= 5, qPrintable(QString::number(typedDuringWait)));
    QTRY_COMPARE_WITH_TIMEOUT(w->txtSQL->text(), QStringLiteral("select * from sales.orders where note is null"), 5000);
    QVERIFY(w->CloseWindow());
}

// A result frame (as on the table window's data page) whose rows took long
// enough to show their count in the status bar: once the last row is in the
// bar says so with the time taken; a fetch stopped by Esc says it was
// stopped, after how many rows and how long.
void TestSqlWindow::resultFrameTellsHowItsFetchEnded()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlframe"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    TfraData frame;
    frame.SetConnection(&s->dbsMain);
    frame.show();
    frame.SetSQL(QStringLiteral("select g, repeat('x', 20) from generate_series(1, 300000) g"));
    frame.Prepare();
    frame.Open();
    QCOMPARE(frame.Model()->rowCount(), 300000);
    const QString done = QStringLiteral("300000件処理しました。 処理時間(HH:MM:SS.Ms)：");
    QVERIFY2(statusText().startsWith(done), qPrintable(statusText()));

    frame.SetSQL(QStringLiteral("select g, repeat('x', 50) from generate_series(1, 5000000) g"));
    frame.Prepare();
    QTimer esc;
    bool pressed = false;
    connect(&esc, &QTimer::timeout, this, [&] {
        if (!pressed && frame.Model()->rowCount() > 0) {
            pressed = true;
            QTest::keyClick(&frame, Qt::Key_Escape);
        }
    });
    esc.start(5);
    QVERIFY_THROWS_EXCEPTION(pg::Error, frame.Open());
    esc.stop();
    const QString stopped = QStringLiteral("処理を中断しました（");
    QVERIFY2(statusText().startsWith(stopped), qPrintable(statusText()));
    QVERIFY2(!statusText().endsWith(QLatin1String("00:00:00.000")), qPrintable(statusText()));
    QVERIFY(!statusText().contains(QStringLiteral("処理中")));
    frame.Close();
}

void TestSqlWindow::failedRunToldOnceWithItsTime_data()
{
    QTest::addColumn<bool>("stall");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("atLeastMs");
    // The server fails the statement after it has run for 0.8 s.
    QTest::newRow("server error after a while")
        << false << QStringLiteral("select 1 / (extract(epoch from clock_timestamp()) * 0)::int from pg_sleep(0.8)")
        << QStringList{QStringLiteral("division by zero")} << QStringLiteral("エラーのため処理を終了しました。")
        << 800;
    // The link stalls: Esc asks for a cancel that does not get through, a
    // second Esc a second later gives the connection up. The session's
    // question is the only box; the status bar gives the reason.
    QTest::newRow("given up on a stalled link")
        << true << QStringLiteral("select 1")
        << QStringList{QStringLiteral("作業は失われています"), QStringLiteral("再接続しますか")}
        << QStringLiteral("キャンセルした文の終わりがサーバーから届かないため、データベースとの接続を切断しました。")
        << 1000;
}

// A run that fails is told once, in one box, and the status bar gives what
// happened and the time the run took until then. The window goes on working
// afterwards (after a lost connection on the session logged on again).
void TestSqlWindow::failedRunToldOnceWithItsTime()
{
    QFETCH(bool, stall);
    QFETCH(QString, sql);
    QFETCH(QStringList, told);
    QFETCH(QString, status);
    QFETCH(int, atLeastMs);
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlfail"));
    qxtest::TcpRelay relay;
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    const qxtest::ServerParams p = qxtest::server();
    auto *s = new TfrmObject(&main, QStringLiteral("127.0.0.1"), QString::number(relay.port()), db,
                             QStringLiteral("public"), p.user, p.password);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    typeLines(w->txtSQL, {sql});
    if (stall) {
        // The timers fire while the window waits for the statement: the
        // second Esc comes atLeastMs after the first, so the run took longer.
        relay.stall();
        QTimer::singleShot(300, w, [w, atLeastMs] {
            QTest::keyClick(w->txtSQL, Qt::Key_Escape);
            QTimer::singleShot(atLeastMs, w, [w] { QTest::keyClick(w->txtSQL, Qt::Key_Escape); });
        });
    }
    {
        DialogKeys keys;
        // The network is back by the time the user answers.
        keys.onBox = [&relay] { relay.resume(); };
        clickRun(w);
        QCOMPARE(keys.seen.size(), 1);
        for (const QString &t : told)
            QVERIFY2(keys.seen.at(0).text.contains(t), qPrintable(keys.seen.at(0).text));
    }
    const QString took = status + QStringLiteral(" 処理時間(HH:MM:SS.Ms)：");
    QVERIFY2(statusText().startsWith(took), qPrintable(statusText()));
    const QTime time = QTime::fromString(statusText().mid(took.size()), QStringLiteral("HH:mm:ss.zzz"));
    QVERIFY2(time.isValid() && time.msecsSinceStartOfDay() >= atLeastMs, qPrintable(statusText()));

    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select 'still here'")});
    clickRun(w);
    QCOMPARE(resultText(w->fraData), QStringLiteral("still here"));
    QVERIFY(w->CloseWindow());
}

// Every run of a changed text is in the history, in the order run, whatever
// became of its statement: one the server refused and one stopped with Esc
// are both kept, newest first, in the list and in the index on disk. The
// entry of the stopped run is on disk while its statement still runs, so a
// program that dies during a long fetch keeps it.
void TestSqlWindow::historyKeepsEveryRunInOrder()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlhist"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QString refused = QStringLiteral("select * from hist_no_such_table");
    const QString stopped = QStringLiteral("select pg_sleep(60) as hist_stopped");
    typeLines(w->txtSQL, {refused});
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 1);
        QVERIFY2(keys.seen.at(0).text.contains(QLatin1String("hist_no_such_table")), qPrintable(keys.seen.at(0).text));
    }
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {stopped});
    // The timer fires only while the window waits for the statement (the run
    // sends it before it looks at events): the entry is looked for on disk
    // then, and Esc follows.
    QString onDisk;
    bool looked = false;
    QTimer esc;
    connect(&esc, &QTimer::timeout, this, [&] {
        if (looked)
            return;
        looked = true;
        QDeadlineTimer bound(10000);
        while (!(sqllog::ReadEntry(0, onDisk) && onDisk == stopped) && !bound.hasExpired())
            QThread::msleep(5);
        QTest::keyClick(w->txtSQL, Qt::Key_Escape);
    });
    esc.start(50);
    {
        DialogKeys keys;
        clickRun(w);
        esc.stop();
        QCOMPARE(keys.seen.size(), 1);
        QVERIFY2(keys.seen.at(0).text.contains(QLatin1String("cancel")), qPrintable(keys.seen.at(0).text));
    }
    QVERIFY(looked);
    QCOMPARE(onDisk, stopped);
    QCOMPARE(w->FLog, 0);
    QString text;
    QVERIFY(sqllog::ReadEntry(0, text));
    QCOMPARE(text, stopped);
    QVERIFY(sqllog::ReadEntry(1, text));
    QCOMPARE(text, refused);
    // The index on disk lists them as the list does.
    QFile idx(sqllog::Folder() + QStringLiteral("SQLLOG.IDX"));
    QVERIFY(idx.open(QIODevice::ReadOnly));
    QString index = QString::fromUtf8(idx.readAll());
    if (index.startsWith(QChar(0xfeff)))
        index.remove(0, 1);
    QCOMPARE(index.split(QStringLiteral("\r\n")).mid(0, 2), SQLLogList.mid(0, 2));
    QVERIFY(w->CloseWindow());
}

// A history folder that cannot be written: the run still goes out, and the
// failure is told once, before the run's own message; the list and the
// position stay as they were.
void TestSqlWindow::historyWriteFailureToldOnce()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlhistfail"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE t (id int)"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    {
        QFile blocker(home.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("a file where the folder should be");
    }
    const QString tempDir = qxOption.TempDir;
    qxOption.TempDir = home.filePath(QStringLiteral("blocked/temp/"));
    const QStringList list = SQLLogList;
    const QString told = QStringLiteral("ファイルのアクセスに失敗しました。OSの権限を見直してください。");

    typeLines(w->txtSQL, {QStringLiteral("insert into t values (1)")});
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 2);
        QVERIFY2(keys.seen.at(0).text.contains(told), qPrintable(keys.seen.at(0).text));
        QVERIFY2(keys.seen.at(1).text.contains(QStringLiteral("(対象：1 レコード )")), qPrintable(keys.seen.at(1).text));
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT id FROM t")), QStringList{QStringLiteral("1")});
    QCOMPARE(SQLLogList, list);
    QCOMPARE(w->FLog, -1);

    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select 'shown anyway'")});
    {
        DialogKeys keys;
        clickRun(w);
        QCOMPARE(keys.seen.size(), 1);
        QVERIFY2(keys.seen.at(0).text.contains(told), qPrintable(keys.seen.at(0).text));
    }
    QCOMPARE(resultText(w->fraData), QStringLiteral("shown anyway"));
    QCOMPARE(SQLLogList, list);
    qxOption.TempDir = tempDir;
    QVERIFY(w->CloseWindow());
}

// A table whose changes are counted, one row in `hits` per statement that
// reaches it, and a table to read from.
void createCountedTables(const QString &db)
{
    qxtest::execOn(db, qxtest::forServer(QStringLiteral(
                           "CREATE TABLE src (k int PRIMARY KEY); INSERT INTO src VALUES (1), (2);"
                           "CREATE TABLE t (i int); INSERT INTO t VALUES (1);"
                           "CREATE TABLE hits (n int);"
                           "CREATE FUNCTION count_hit() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN INSERT INTO hits VALUES (1); RETURN NULL; END$$;"
                           "CREATE TRIGGER t_hits AFTER INSERT OR UPDATE OR DELETE ON t "
                           "FOR EACH STATEMENT EXECUTE FUNCTION count_hit()")));
}

void TestSqlWindow::everyStatementOfABlockRunsOnce_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("plan");
    QTest::addColumn<QStringList>("rows");   // t afterwards
    QTest::addColumn<int>("hits");           // statements that reached t
    QTest::newRow("query and insert") << "select k from src; insert into t values (5)" << false
                                      << QStringList({"1", "5"}) << 1;
    QTest::newRow("query and update") << "select k from src; update t set i = i + 1" << false
                                      << QStringList({"2"}) << 1;
    QTest::newRow("query and delete") << "select k from src; delete from t where i = 1" << false
                                      << QStringList() << 1;
    QTest::newRow("plan of a query and a delete") << "select k from src; delete from t" << true
                                                  << QStringList({"1"}) << 0;
}

// A block of a query and a command on one line, with the results editable
// (the default): the command reaches the server once, however often the
// window plans or reads the query. In plan mode such a block explains
// nothing and says why.
void TestSqlWindow::everyStatementOfABlockRunsOnce()
{
    QFETCH(QString, block);
    QFETCH(bool, plan);
    QFETCH(QStringList, rows);
    QFETCH(int, hits);
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlonce"));
    createCountedTables(db);
    qxOption.UpdateMode = true;
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->fraData->btnUpdate->isChecked());
    if (plan) {
        QToolButton *planButton = nullptr;
        for (QToolButton *b : w->tolOption->findChildren<QToolButton *>())
            if (b->defaultAction() == w->btnExplan)
                planButton = b;
        QVERIFY(planButton);
        QTest::mouseClick(planButton, Qt::LeftButton);
        QVERIFY(w->pagExplan->isVisible());
    }
    typeLines(w->txtSQL, {block});
    {
        DialogKeys keys;
        clickRun(w);
        QTRY_COMPARE(keys.seen.size(), 1);
        if (plan) {
            QVERIFY2(keys.seen.at(0).text.contains(QStringLiteral("1 つの文だけ"))
                         && keys.seen.at(0).text.contains(QStringLiteral("2 個の文")),
                     qPrintable(keys.seen.at(0).text));
            QCOMPARE(w->fraExplan->lstPlan->topLevelItemCount(), 0);
        } else {
            QCOMPARE(keys.seen.at(0).text, QStringLiteral(" SQLを実行しました。\r\n(対象：%1 レコード )").arg(1));
        }
    }
    if (!plan) {
        QCOMPARE(resultText(w->fraData), QStringLiteral("1|2"));
        // The user starts to edit the query's first cell: the window checks
        // whether the rows can be written.
        TfraData *f = w->fraData;
        QAbstractItemView *g = f->GridType() ? static_cast<QAbstractItemView *>(f->grdData1)
                                             : static_cast<QAbstractItemView *>(f->grdData2);
        const QModelIndex first = g->model()->index(0, 0);
        QVERIFY(qxtest::clickCell(g, first));
        QTest::keyClick(g, Qt::Key_F2);
        QVERIFY(f->Editable());
        QWidget *editor = f->GridType() ? static_cast<QWidget *>(f->grdData1->CellEditor())
                                        : static_cast<QWidget *>(f->grdData2->CellEditor());
        QTest::keyClick(editor && editor->isVisible() ? editor : static_cast<QWidget *>(g), Qt::Key_Escape);
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT i FROM t ORDER BY i")), rows);
    QCOMPARE(readBack(db, QStringLiteral("SELECT count(*) FROM hits")), QStringList{QString::number(hits)});
    QVERIFY(w->CloseWindow());
}

// Every statement of a block shows what it did, as if ";" lines stood
// between them: a query's rows on a page of its own, a command's count in
// its box, a failure in a box that stops the run unless ticked to go on.
void TestSqlWindow::everyOutcomeOfABlockIsShown()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlmany"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE d (a int); INSERT INTO d VALUES (1), (2), (3)"));
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // A query and a DELETE, run with the caret on the second line.
    typeLines(w->txtSQL, {QStringLiteral("select count(*) from d;"), QStringLiteral("delete from d where a = 2;")});
    QCOMPARE(w->txtSQL->CaretLine(), 1);
    {
        DialogKeys keys;
        clickRun(w);
        QTRY_COMPARE(keys.seen.size(), 1);
        QCOMPARE(keys.seen.at(0).text, QStringLiteral(" SQLを実行しました。\r\n(対象：1 レコード )"));
        QCOMPARE(keys.seen.at(0).checks, QStringList());
    }
    QCOMPARE(w->pagData->count(), 1);
    QCOMPARE(resultText(w->fraData), QStringLiteral("3"));
    QCOMPARE(readBack(db, QStringLiteral("SELECT a FROM d ORDER BY a")), QStringList({"1", "3"}));

    // Two queries on one line: two pages.
    clearEditor(w->txtSQL);
    typeLines(w->txtSQL, {QStringLiteral("select 1 as one; select 2 as two")});
    clickRun(w);
    QCOMPARE(w->pagData->count(), 2);
    QCOMPARE(w->pagData->tabText(0), QStringLiteral("結果"));
    QCOMPARE(w->pagData->tabText(1), QStringLiteral("結果2"));
    QCOMPARE(pageFrame(w, 0)->Model()->FieldName(0), QStringLiteral("one"));
    QCOMPARE(resultText(pageFrame(w, 0)), QStringLiteral("1"));
    QCOMPARE(pageFrame(w, 1)->Model()->FieldName(0), QStringLiteral("two"));
    QCOMPARE(resultText(pageFrame(w, 1)), QStringLiteral("2"));

    // A failure in the middle: the box offers to go on; untouched, the run
    // stops there, ticked, the rest runs.
    for (const bool goOn : {false, true}) {
        clearEditor(w->txtSQL);
        const QString mark = goOn ? QStringLiteral("20") : QStringLiteral("10");
        typeLines(w->txtSQL, {QStringLiteral("insert into d values (%1); select * from missing; insert into d values (%1 + 1)")
                                  .arg(mark)});
        DialogKeys keys({false, goOn, false});
        clickRun(w);
        QTRY_COMPARE(keys.seen.size(), goOn ? 3 : 2);
        QCOMPARE(keys.seen.at(0).text, QStringLiteral(" SQLを実行しました。\r\n(対象：1 レコード )"));
        QCOMPARE(keys.seen.at(0).checks, QStringList{QStringLiteral("以降の結果ダイアログを表示しない")});
        QVERIFY2(keys.seen.at(1).text.contains(QLatin1String("missing")), qPrintable(keys.seen.at(1).text));
        QCOMPARE(keys.seen.at(1).checks, QStringList{QStringLiteral("処理を続行する")});
        if (goOn)
            QCOMPARE(keys.seen.at(2).checks, QStringList());
    }
    QCOMPARE(readBack(db, QStringLiteral("SELECT a FROM d ORDER BY a")), QStringList({"1", "3", "10", "20", "21"}));
    QVERIFY(w->CloseWindow());
}

void TestSqlWindow::enterAfterACompletedNameBreaksTheLine_data()
{
    QTest::addColumn<int>("msPerKey");
    QTest::newRow("10 ms a key") << 10;
    QTest::newRow("60 ms a key") << 60;
}

// Typing on through the completion lists that "." opens: a list that
// offers only the name typed does not take the Enter that follows it, and
// no key typed while a list opens or fills is lost.
void TestSqlWindow::enterAfterACompletedNameBreaksTheLine()
{
    QFETCH(int, msPerKey);
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlenter"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE customer (id int PRIMARY KEY, name text, email text)"));
    TfrmMain main;
    TfrmSQL *w = assistWindow(main, db);
    QVERIFY(w);

    // The keys as the user types them: a pause (ms) before some of them.
    struct Step {
        int key;
        QString text;
        int pauseBefore;
    };
    QVector<Step> steps;
    const auto typeText = [&](const QString &text, int pause = 0) {
        for (int i = 0; i < text.size(); ++i)
            steps.append({0, text.mid(i, 1), i == 0 ? pause : 0});
    };
    typeText(QStringLiteral("select c.name from customer c where c.name"));
    steps.append({Qt::Key_Return, QStringLiteral("\r"), 250});
    typeText(QStringLiteral("and c.email"));
    steps.append({Qt::Key_Return, QStringLiteral("\r"), 600});
    typeText(QStringLiteral("x"));

    // A key every msPerKey, also while the window waits for the server (the
    // timer fires in its wait as the keyboard's keys would come).
    int next = 0;
    int idle = 0;
    QTimer typist;
    typist.setInterval(msPerKey);
    connect(&typist, &QTimer::timeout, this, [&] {
        if (next >= steps.size())
            return;
        if (idle < steps.at(next).pauseBefore / msPerKey) {
            ++idle;
            return;
        }
        idle = 0;
        const Step st = steps.at(next++);
        QWidget *to = QApplication::focusWidget();
        if (st.key)
            QTest::keyClick(to, Qt::Key(st.key));
        else
            QTest::keyClick(to, st.text.at(0).toLatin1());
    });
    typist.start();
    QTRY_COMPARE_WITH_TIMEOUT(next, int(steps.size()), 30000);
    typist.stop();
    QTRY_COMPARE_WITH_TIMEOUT(w->txtSQL->text(),
                              QStringLiteral("select c.name from customer c where c.name\nand c.email\nx"), 5000);
    QVERIFY(!w->txtSQL->CodeAssist());
    QVERIFY(w->CloseWindow());
}

// What a menu command does to the SQL window, read after its key.
enum class KeyEffect { FieldPicker, Commented, NoZoomNoChange, SecondSqlWindow, FindDialog, ReplaceDialog,
                       JumpedToLine1, AllSelected, Copied, UpperCased };

void TestSqlWindow::menuKeysRunTheirCommandsInTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("shortcutOf");   // an action given this key as the user's setting, or ""
    QTest::addColumn<bool>("boxMode");
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("after");        // the editor's text after the key
    const int ctrl = int(Qt::ControlModifier);
    const QString text = QStringLiteral("select 1\r\nselect 2");
    // The editor control has keys of its own for these two (line swap, zoom).
    QTest::newRow("Ctrl+T: table and column picker") << int(Qt::Key_T) << ctrl << "" << false
                                                      << int(KeyEffect::FieldPicker) << text;
    QTest::newRow("Ctrl+-: comment") << int(Qt::Key_Minus) << ctrl << "" << false << int(KeyEffect::Commented)
                                     << "select 1\r\n--select 2";
    QTest::newRow("Ctrl+- while the comment command is off") << int(Qt::Key_Minus) << ctrl << "" << true
                                                             << int(KeyEffect::NoZoomNoChange) << text;
    // A key the user gave a command (shortcut settings): Ctrl+U is the
    // editor control's lower-case key.
    QTest::newRow("Ctrl+U set for upper case") << int(Qt::Key_U) << ctrl << "actEditUpperCase" << false
                                               << int(KeyEffect::UpperCased) << "select 1\r\nSELECT 2";
    // The other keys the menus show.
    QTest::newRow("Ctrl+S: SQL window") << int(Qt::Key_S) << ctrl << "" << false << int(KeyEffect::SecondSqlWindow)
                                        << text;
    QTest::newRow("Ctrl+F: find") << int(Qt::Key_F) << ctrl << "" << false << int(KeyEffect::FindDialog) << text;
    QTest::newRow("Ctrl+R: replace") << int(Qt::Key_R) << ctrl << "" << false << int(KeyEffect::ReplaceDialog)
                                     << text;
    QTest::newRow("Ctrl+G: line jump") << int(Qt::Key_G) << ctrl << "" << false << int(KeyEffect::JumpedToLine1)
                                       << text;
    QTest::newRow("Ctrl+A: select all") << int(Qt::Key_A) << ctrl << "" << false << int(KeyEffect::AllSelected)
                                        << text;
    QTest::newRow("Ctrl+C: copy") << int(Qt::Key_C) << ctrl << "" << false << int(KeyEffect::Copied) << text;
}

// The keys the window's menus show, pressed in the SQL editor, run the
// menus' commands, also where the editor control binds the same key to
// something of its own, and also a key the user set; the text changes only
// as the command says.
void TestSqlWindow::menuKeysRunTheirCommandsInTheEditor()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, shortcutOf);
    QFETCH(bool, boxMode);
    QFETCH(int, effect);
    QFETCH(QString, after);
    QX_REQUIRE_SERVER();
    const QString db = twinsDb();
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (!shortcutOf.isEmpty()) {
        auto *a = main.findChild<QAction *>(shortcutOf);
        QVERIFY(a);
        a->setShortcut(QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key))));
    }
    TqxMemo *e = w->txtSQL;
    e->setText(QStringLiteral("select 1\r\nselect 2"));
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    e->setCursorPosition(1, 3);
    if (effect == int(KeyEffect::UpperCased) || effect == int(KeyEffect::Copied))
        e->setSelection(1, 0, 1, 8);
    if (boxMode) {
        main.Edit->actEditSelectMode->trigger();
        QVERIFY(main.Edit->actEditSelectMode->isChecked());
    }
    const int windows = int(main.findChildren<TfrmSQL *>().size());
    QApplication::clipboard()->clear();

    // The line jump asks for the line: "1" and Return, as the user answers.
    QTimer answer;
    QDeadlineTimer deadline(20000);
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || deadline.hasExpired())
            return;
        if (auto *line = box->findChild<QLineEdit *>()) {
            line->setFocus();
            QTest::keyClicks(line, QStringLiteral("1"));
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start(20);
    QTest::keyClick(e, Qt::Key(key), Qt::KeyboardModifiers(mods));
    answer.stop();

    switch (KeyEffect(effect)) {
    case KeyEffect::FieldPicker:
        QTRY_VERIFY(s->FieldWindow && s->FieldWindow->isVisible());
        s->FieldWindow->close();
        break;
    case KeyEffect::Commented:
    case KeyEffect::NoZoomNoChange:
    case KeyEffect::UpperCased:
        break;   // the text tells
    case KeyEffect::SecondSqlWindow:
        QTRY_COMPARE(int(main.findChildren<TfrmSQL *>().size()), windows + 1);
        break;
    case KeyEffect::FindDialog:
        QTRY_VERIFY(main.Edit->FindDialog()->isVisible());
        main.Edit->FindDialog()->close();
        break;
    case KeyEffect::ReplaceDialog:
        QTRY_VERIFY(main.Edit->ReplaceDialog()->isVisible());
        main.Edit->ReplaceDialog()->close();
        break;
    case KeyEffect::JumpedToLine1:
        QCOMPARE(e->CaretLine(), 0);
        break;
    case KeyEffect::AllSelected:
        QCOMPARE(e->selectedText(), e->text());
        break;
    case KeyEffect::Copied:
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("select 2"));
        break;
    }
    QCOMPARE(e->text(), after);
    // The editor's own zoom key did not act.
    QCOMPARE(int(e->SendScintilla(QsciScintillaBase::SCI_GETZOOM)), 0);
    for (TfrmSQL *o : main.findChildren<TfrmSQL *>())
        if (o != w)
            QVERIFY(o->CloseWindow());
    QVERIFY(w->CloseWindow());
}

// A key macro recorded with a menu's key in it replays the key as the
// command it ran while recording (the comment command, not the editor
// control's zoom).
void TestSqlWindow::macroReplaysAMenuKeyAsItsCommand()
{
    QX_REQUIRE_SERVER();
    const QString db = twinsDb();
    TfrmMain main;
    QVERIFY(sqltest::showMain(main));
    TfrmObject *s = openSession(main, db);
    auto *w = new TfrmSQL(s);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TqxMemo *e = w->txtSQL;
    e->setText(QStringLiteral("select 1\r\nselect 2"));
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    e->setCursorPosition(0, 0);
    main.Edit->actEditMacroSave->trigger();   // マクロ記録開始
    QTest::keyClick(e, Qt::Key_X);
    QTest::keyClick(e, Qt::Key_Minus, Qt::ControlModifier);
    main.Edit->actEditMacroSave->trigger();   // マクロ記録終了
    QCOMPARE(e->text(), QStringLiteral("--xselect 1\r\nselect 2"));
    e->setCursorPosition(1, 0);
    QTest::keyClick(e, Qt::Key_M, Qt::ControlModifier);   // マクロ実行
    QCOMPARE(e->text(), QStringLiteral("--xselect 1\r\n--xselect 2"));
    QCOMPARE(int(e->SendScintilla(QsciScintillaBase::SCI_GETZOOM)), 0);
    QVERIFY(w->CloseWindow());
}

// A database with tables whose names read alike bare: twins by blanks at
// their ends and by case, one holding a point, one in quotes of its own.
TfrmSQL *TestSqlWindow::assistWindow(TfrmMain &main, const QString &db)
{
    qxOption.CodeAssist = true;
    if (!sqltest::showMain(main))
        return nullptr;
    TfrmObject *s = openSession(main, db);
    if (!s)
        return nullptr;
    auto *w = new TfrmSQL(s);
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    w->txtSQL->setFocus();
    return QTest::qWaitFor([w] { return w->txtSQL->hasFocus(); }) ? w : nullptr;
}

QString TestSqlWindow::twinsDb()
{
    if (m_twinsDb.isEmpty()) {
        m_twinsDb = qxtest::createDatabase(QStringLiteral("sqltwins"));
        qxtest::execOn(m_twinsDb, QStringLiteral("CREATE SCHEMA s8; CREATE TABLE s8.\" t8\" (id int); "
                                                 "CREATE TABLE s8.t8 (id int); CREATE TABLE s8.\"t8 \" (id int); "
                                                 "CREATE TABLE s8.\"T8\" (id int); CREATE TABLE s8.\"a.b\" (id int); "
                                                 "CREATE TABLE s8.\"\"\"u8\"\"\" (id int); "
                                                 "CREATE TABLE public.\"a.b\" (id int)"));
    }
    return m_twinsDb;
}

void TestSqlWindow::quotedNameTypedThroughTheListStaysAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("listed");   // a list opened on the way (at "s8.")
    QTest::newRow("blank at the start") << "select * from s8.\" t8\" where true" << true;
    QTest::newRow("blank at the end") << "select * from s8.\"t8 \" where true" << true;
    QTest::newRow("point") << "select * from s8.\"a.b\" where true" << true;
    QTest::newRow("upper case") << "select * from s8.\"T8\" where true" << true;
    QTest::newRow("comma, percent, semicolon") << "select * from s8.\"t8,%;x\" where true" << true;
    // The point inside the quotes opens no list (which would put in its
    // one match at once).
    QTest::newRow("point, unqualified") << "select * from \"a.b\" where true" << false;
}

// A quoted name typed key by key after the list that "." opened: the
// blank, point, comma typed inside the quotes are part of the name, not
// keys that take an entry of the list; the text is what was typed.
void TestSqlWindow::quotedNameTypedThroughTheListStaysAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, listed);
    QX_REQUIRE_SERVER();
    const QString db = twinsDb();
    TfrmMain main;
    TfrmSQL *w = assistWindow(main, db);
    QVERIFY(w);
    bool opened = false;
    for (const QChar c : typed) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        opened = opened || w->txtSQL->CodeAssist();
    }
    QCOMPARE(opened, listed);
    QCOMPARE(w->txtSQL->text(), typed);
    QVERIFY(!w->txtSQL->CodeAssist());
    QVERIFY(w->CloseWindow());
}

void TestSqlWindow::completionListShowsTwinsApartAndPutsInTheName_data()
{
    QTest::addColumn<QString>("shown");   // the row as the list shows it
    QTest::addColumn<QString>("written"); // what taking it puts in
    QTest::newRow("blank at the start") << "\" t8\"" << "\" t8\"";
    QTest::newRow("bare") << "t8" << "t8";
    QTest::newRow("blank at the end") << "\"t8 \"" << "\"t8 \"";
    QTest::newRow("upper case") << "T8" << "\"T8\"";
    QTest::newRow("in quotes of its own") << "\"\"\"u8\"\"\"" << "\"\"\"u8\"\"\"";
}

// The list that "." opens shows names that read alike bare apart, as every
// list of names does; the row taken (Down keys and Enter) puts in the name
// of its table, quoted as the name needs, not its shown text.
void TestSqlWindow::completionListShowsTwinsApartAndPutsInTheName()
{
    QFETCH(QString, shown);
    QFETCH(QString, written);
    QX_REQUIRE_SERVER();
    const QString db = twinsDb();
    TfrmMain main;
    TfrmSQL *w = assistWindow(main, db);
    QVERIFY(w);
    QTest::keyClicks(w->txtSQL, QStringLiteral("select * from s8."));
    TqxCodeAssist *list = w->txtSQL->CodeAssist();
    QVERIFY(list);
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    for (const QString &twin : {QStringLiteral("\" t8\""), QStringLiteral("t8"), QStringLiteral("\"t8 \""),
                                QStringLiteral("T8"), QStringLiteral("\"\"\"u8\"\"\"")})
        QVERIFY2(rows.count(twin) == 1, qPrintable(rows.join(QLatin1Char('|'))));
    QCOMPARE(rows.size(), 6);
    const int row = int(rows.indexOf(shown));
    for (int i = 0; i < row; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(0), shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!w->txtSQL->CodeAssist());
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select * from s8.") + written);
    QVERIFY(w->CloseWindow());
}

void TestSqlWindow::completionReadsTypedNamesAsTheServerDoes_data()
{
    QTest::addColumn<QString>("before");    // the statement so far
    QTest::addColumn<QString>("typed");     // then typed key by key
    QTest::addColumn<QStringList>("shown"); // the list that "." opens, as shown
    QTest::addColumn<QString>("take");      // the row taken
    QTest::addColumn<QString>("result");    // the text after taking it
    const QString twins = QStringLiteral("select * from s8.t \"A\", s8.u a where ");
    QTest::newRow("quoted alias") << twins << "\"A\"." << QStringList{"*", "ta", "tb"} << "tb"
                                  << twins + "\"A\".tb";
    QTest::newRow("bare alias") << twins << "a." << QStringList{"*", "ua", "ub"} << "ub" << twins + "a.ub";
    QTest::newRow("bare alias in capitals") << twins << "A." << QStringList{"*", "ua", "ub"} << "ua"
                                            << twins + "A.ua";
    QTest::newRow("quoted lower-case alias") << twins << "\"a\"." << QStringList{"*", "ua", "ub"} << "ub"
                                             << twins + "\"a\".ub";
    QTest::newRow("bare schema in capitals") << "select * from " << "S8." << QStringList{"t", "u"} << "u"
                                             << "select * from S8.u";
    QTest::newRow("quoted schema in capitals") << "select * from " << "\"S8\"." << QStringList{"T", "w"} << "T"
                                               << "select * from \"S8\".\"T\"";
    const QString dotted = QStringLiteral("select * from \"s8.t\".u z where ");
    QTest::newRow("alias of a table in a schema with a point") << dotted << "z." << QStringList{"*", "za", "zb"}
                                                               << "zb" << dotted + "z.zb";
}

// A name typed before "." stands for what the server would read: a bare
// word with A to Z folded to lower case, a quoted one exactly; so "A" and a
// are two aliases, and S8 is the schema s8, not "S8". The row taken puts in
// the name of its column or table.
void TestSqlWindow::completionReadsTypedNamesAsTheServerDoes()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, take);
    QFETCH(QString, result);
    QX_REQUIRE_SERVER();
    if (m_caseDb.isEmpty()) {
        m_caseDb = qxtest::createDatabase(QStringLiteral("sqlcase"));
        qxtest::execOn(m_caseDb, QStringLiteral("CREATE SCHEMA s8; CREATE TABLE s8.t (ta int, tb int); "
                                                "CREATE TABLE s8.u (ua int, ub int); "
                                                "CREATE SCHEMA \"S8\"; CREATE TABLE \"S8\".\"T\" (id int); "
                                                "CREATE TABLE \"S8\".w (id int); "
                                                "CREATE SCHEMA \"s8.t\"; CREATE TABLE \"s8.t\".u (za int, zb int)"));
    }
    TfrmMain main;
    TfrmSQL *w = assistWindow(main, m_caseDb);
    QVERIFY(w);
    TqxMemo *e = w->txtSQL;
    e->setText(before);
    QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : typed)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTRY_VERIFY(e->CodeAssist());
    TqxCodeAssist *list = e->CodeAssist();
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    QCOMPARE(rows, shown);
    const int row = int(rows.indexOf(take));
    for (int i = 0; i < row; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(0), take);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!e->CodeAssist());
    QCOMPARE(e->text(), result);
    QVERIFY(w->CloseWindow());
}

namespace {

// Every table of the schemas s8, a and "a.b" as "schema.table=rows", the
// names written as SQL, read over a connection of its own.
QStringList tablesAndRows(const QString &db)
{
    QStringList out = readBack(
        db, QStringLiteral("SELECT format('%I.%I=%s', n.nspname, c.relname, "
                           "(xpath('/row/n/text()', query_to_xml(format('SELECT count(*) AS n FROM %I.%I', "
                           "n.nspname, c.relname), false, true, '')))[1]) "
                           "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname IN ('s8', 'a', 'a.b') AND c.relkind = 'r'"));
    out.sort();
    return out;
}

// The tables as tablesAndRows gives them, each with one row, but for the
// changes: "table=rows", or a table alone for one that is gone.
QStringList tablesAfter(const QStringList &changes)
{
    QMap<QString, QString> rows;
    for (const char *t : {"s8.t", "s8.t8", "s8.\"T8\"", "s8.\"Customer\"", "s8.customer_log", "s8.\"Delta\"",
                          "\"a.b\".c", "a.\"b.c\""})
        rows.insert(QString::fromUtf8(t), QStringLiteral("1"));
    for (const QString &c : changes) {
        const int eq = int(c.indexOf(QLatin1Char('=')));
        if (eq < 0)
            rows.remove(c);
        else
            rows.insert(c.left(eq), c.mid(eq + 1));
    }
    QStringList out;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    out.sort();
    return out;
}

} // namespace

QString TestSqlWindow::swapDb()
{
    if (m_swapDb.isEmpty())
        m_swapDb = qxtest::createDatabase(QStringLiteral("sqlswap"));
    qxtest::execOn(m_swapDb, QStringLiteral(
        "DROP SCHEMA IF EXISTS s8, a, \"a.b\" CASCADE; CREATE SCHEMA s8; CREATE SCHEMA a; CREATE SCHEMA \"a.b\";"
        "CREATE TABLE s8.t (id int); CREATE TABLE s8.t8 (id int); CREATE TABLE s8.\"T8\" (id int);"
        "CREATE TABLE s8.\"Customer\" (id int); CREATE TABLE s8.customer_log (id int);"
        "CREATE TABLE s8.\"Delta\" (id int);"
        "CREATE TABLE \"a.b\".c (id int); CREATE TABLE a.\"b.c\" (id int);"
        "INSERT INTO s8.t VALUES (1); INSERT INTO s8.t8 VALUES (1); INSERT INTO s8.\"T8\" VALUES (1);"
        "INSERT INTO s8.\"Customer\" VALUES (1); INSERT INTO s8.customer_log VALUES (1);"
        "INSERT INTO s8.\"Delta\" VALUES (1);"
        "INSERT INTO \"a.b\".c VALUES (1); INSERT INTO a.\"b.c\" VALUES (1)"));
    return m_swapDb;
}

void TestSqlWindow::completionNeverSwapsATypedName_data()
{
    QTest::addColumn<QString>("keys");         // typed key by key: "\n" Enter, "\t" Tab
    QTest::addColumn<QString>("text");         // the editor's text then
    QTest::addColumn<QStringList>("changes");  // the tables the run changed
    const QStringList t8Emptied{"s8.t8=0"};
    QTest::newRow("t8, space") << "DELETE FROM s8.t8 WHERE 1 = 1" << "DELETE FROM s8.t8 WHERE 1 = 1" << t8Emptied;
    QTest::newRow("t8, semicolon") << "DELETE FROM s8.t8;" << "DELETE FROM s8.t8;" << t8Emptied;
    QTest::newRow("t8, comma; t, semicolon") << "TRUNCATE s8.t8, s8.t;" << "TRUNCATE s8.t8, s8.t;"
                                             << QStringList{"s8.t8=0", "s8.t=0"};
    // With the word's own entry highlighted among several rows, one Enter
    // ends the word and breaks the line.
    QTest::newRow("t8, Enter") << "DELETE FROM s8.t8\nWHERE 1 = 1" << "DELETE FROM s8.t8\nWHERE 1 = 1"
                               << t8Emptied;
    QTest::newRow("t8, Tab") << "DELETE FROM s8.t8\tWHERE 1 = 1" << "DELETE FROM s8.t8\tWHERE 1 = 1" << t8Emptied;
    QTest::newRow("t8, point") << "DELETE FROM s8.t8 WHERE s8.t8.id = 1" << "DELETE FROM s8.t8 WHERE s8.t8.id = 1"
                               << t8Emptied;
    QTest::newRow("t, space") << "DELETE FROM s8.t WHERE 1 = 1" << "DELETE FROM s8.t WHERE 1 = 1"
                              << QStringList{"s8.t=0"};
    QTest::newRow("t, Enter") << "DELETE FROM s8.t\nWHERE 1 = 1" << "DELETE FROM s8.t\nWHERE 1 = 1"
                              << QStringList{"s8.t=0"};
    QTest::newRow("T8 bare, Enter") << "DELETE FROM s8.T8\nWHERE 1 = 1" << "DELETE FROM s8.t8\nWHERE 1 = 1"
                                    << t8Emptied;
    // A bare word in capitals names the lower-case table; the list puts in
    // that name as it writes it.
    QTest::newRow("T8 bare, space") << "DELETE FROM s8.T8 WHERE 1 = 1" << "DELETE FROM s8.t8 WHERE 1 = 1"
                                    << t8Emptied;
    QTest::newRow("T8 bare, Tab") << "DELETE FROM s8.T8\tWHERE 1 = 1" << "DELETE FROM s8.t8\tWHERE 1 = 1"
                                  << t8Emptied;
    QTest::newRow("T8 quoted, space") << "DELETE FROM s8.\"T8\" WHERE 1 = 1" << "DELETE FROM s8.\"T8\" WHERE 1 = 1"
                                      << QStringList{"s8.\"T8\"=0"};
    // No table customer: the word stays as typed, "Customer" beside it is
    // never taken for it, nor customer_log which it begins.
    QTest::newRow("customer, space") << "DROP TABLE IF EXISTS s8.customer CASCADE"
                                     << "DROP TABLE IF EXISTS s8.customer CASCADE" << QStringList();
    QTest::newRow("customer, semicolon") << "DROP TABLE IF EXISTS s8.customer;" << "DROP TABLE IF EXISTS s8.customer;"
                                         << QStringList();
    QTest::newRow("customer, comma") << "DROP TABLE IF EXISTS s8.customer, s8.t8;"
                                     << "DROP TABLE IF EXISTS s8.customer, s8.t8;" << QStringList{"s8.t8"};
    // Enter takes the highlighted name that continues the word in its own
    // case, never its twin in capitals.
    QTest::newRow("customer_l, Enter") << "DELETE FROM s8.customer_l\n WHERE 1 = 1"
                                       << "DELETE FROM s8.customer_log WHERE 1 = 1"
                                       << QStringList{"s8.customer_log=0"};
    QTest::newRow("customer, Enter") << "DELETE FROM s8.customer\n WHERE 1 = 1"
                                     << "DELETE FROM s8.customer_log WHERE 1 = 1"
                                     << QStringList{"s8.customer_log=0"};
    // Only a name in another case shows: nothing is highlighted, and Enter
    // breaks the line.
    QTest::newRow("delta, Enter") << "DROP TABLE IF EXISTS s8.delta\n" << "DROP TABLE IF EXISTS s8.delta\n"
                                  << QStringList();
    // Tab completes the word with the name that continues it.
    QTest::newRow("cust, Tab") << "DELETE FROM s8.cust\tWHERE 1 = 1" << "DELETE FROM s8.customer_log\tWHERE 1 = 1"
                               << QStringList{"s8.customer_log=0"};
    // A schema holding one table lists it after the point; the name typed
    // on is not put in twice.
    QTest::newRow("quoted and dotted names") << "DELETE FROM \"a.b\".c x USING a.\"b.c\" y"
                                             << "DELETE FROM \"a.b\".c x USING a.\"b.c\" y"
                                             << QStringList{"\"a.b\".c=0"};
}

// Statements typed key by key through the completion lists that "." opens,
// in a schema holding t, t8, "T8", "Customer", customer_log and "Delta":
// every key that takes an entry (space, ";", ",", ".", Enter, Tab) leaves
// the typed word naming what the server reads for it, or puts in the
// highlighted name that continues it. The run is read back over a
// second connection: the table named changed, its twins did not.
void TestSqlWindow::completionNeverSwapsATypedName()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QStringList, changes);
    QX_REQUIRE_SERVER();
    swapDb();
    QCOMPARE(tablesAndRows(m_swapDb), tablesAfter({}));
    TfrmMain main;
    TfrmSQL *w = assistWindow(main, m_swapDb);
    QVERIFY(w);
    for (const QChar c : keys) {
        QWidget *to = QApplication::focusWidget();
        QVERIFY(to);
        if (c == QLatin1Char('\n'))
            QTest::keyClick(to, Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(to, Qt::Key_Tab);
        else
            QTest::keyClick(to, c.toLatin1());
    }
    QVERIFY(!w->txtSQL->CodeAssist());
    QString told;
    {
        DialogKeys boxes;
        clickRun(w);
        QTRY_VERIFY(!boxes.seen.isEmpty());
        told = boxes.seen.first().text;
    }
    QCOMPARE(tablesAndRows(m_swapDb), tablesAfter(changes));
    QCOMPARE(w->txtSQL->text(), text);
    QVERIFY2(told.contains(QStringLiteral("SQLを実行しました")), qPrintable(told));
    QVERIFY(w->CloseWindow());
}

void TestSqlWindow::literalsAndCommentsStandAsTyped_data()
{
    QTest::addColumn<QString>("keys");    // typed key by key: "\n" Enter, "\x01" Ctrl+Space
    QTest::addColumn<QString>("value");   // the comment s8.t holds after the run, or the row a query shows
    const QString head = QStringLiteral("COMMENT ON TABLE s8.t IS ");
    QTest::newRow("literal") << head + "'copy of s8.T8 data';" << "copy of s8.T8 data";
    QTest::newRow("literal of a query") << "SELECT 'see s8.T8 here'" << "see s8.T8 here";
    QTest::newRow("escape literal, quote escaped") << head + "E'it\\'s s8. t8';" << "it's s8. t8";
    QTest::newRow("dollar body") << head + "$$s8.T8;$$;" << "s8.T8;";
    QTest::newRow("tagged dollar body") << head + "$q$s8.cu s8.T8 x$q$;" << "s8.cu s8.T8 x";
    QTest::newRow("Ctrl+Space in a literal") << head + "'s8.T\x01 y';" << "s8.T y";
    // A line break in a literal gets no indentation (auto-indent is on);
    // the line break typed (LF) reaches the server as it stands.
    QTest::newRow("literal over lines") << head + "\n    'first s8.T8\nsecond s8. x';"
                                        << "first s8.T8\nsecond s8. x";
    QTest::newRow("line comment") << head + "'kept' -- ends with s8. ok" << "kept";
    QTest::newRow("nested block comment") << head + "/* s8. /* s8.T8 */ s8. x */ 'kept';" << "kept";
}

// Inside a literal of any quoting or a comment (nested as the server nests
// block comments) the text is the user's: typed key by key, no list opens,
// nothing is put in or indented, and the server gets it byte for byte (the
// stored comment, the returned value, read back).
void TestSqlWindow::literalsAndCommentsStandAsTyped()
{
    QFETCH(QString, keys);
    QFETCH(QString, value);
    QX_REQUIRE_SERVER();
    const QString db = swapDb();
    TfrmMain main;
    // The editor setting as the settings give it to every new editor.
    struct Indent {
        bool was = prpEditor.AutoIndent;
        Indent() { prpEditor.AutoIndent = true; }
        ~Indent() { prpEditor.AutoIndent = was; }
    } indent;
    TfrmSQL *w = assistWindow(main, db);
    QVERIFY(w);
    QVERIFY(w->txtSQL->autoIndent());
    // A list opens after "s8." of the statement's head, in code, only.
    int lists = 0;
    for (const QChar c : keys) {
        QWidget *to = QApplication::focusWidget();
        QVERIFY(to);
        const bool before = w->txtSQL->CodeAssist();
        if (c == QLatin1Char('\n'))
            QTest::keyClick(to, Qt::Key_Return);
        else if (c == QChar(1))
            QTest::keyClick(to, Qt::Key_Space, Qt::ControlModifier);
        else
            QTest::keyClick(to, c.toLatin1());
        lists += !before && w->txtSQL->CodeAssist() ? 1 : 0;
    }
    QCOMPARE(lists, keys.startsWith(QLatin1String("SELECT")) ? 0 : 1);
    QVERIFY(!w->txtSQL->CodeAssist());
    QCOMPARE(w->txtSQL->text(), QString(keys).remove(QChar(1)));
    if (keys.startsWith(QLatin1String("SELECT"))) {
        clickRun(w);
        QTRY_COMPARE(w->pagData->count(), 1);
        QTRY_COMPARE(resultText(pageFrame(w, 0)), value);
    } else {
        DialogKeys boxes;
        clickRun(w);
        QTRY_VERIFY(!boxes.seen.isEmpty());
        QCOMPARE(readBack(db, QStringLiteral("SELECT obj_description('s8.t'::regclass, 'pg_class')")),
                 QStringList{value});
    }
    QVERIFY(w->CloseWindow());
}

// A literal typed over two lines holds the line break typed, this
// platform's LF, and the run sends it byte for byte: read back as bytes,
// the value has a line feed and no carriage return. So has a text pasted
// with CR LF line breaks (Ctrl+V): the editor takes them as its own.
void TestSqlWindow::lineEndsInLiteralsGoAsTyped_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("pasted");   // the text, with CR LF, pasted by Ctrl+V instead
    QTest::newRow("quoted") << "INSERT INTO crt VALUES ('a\nb')" << false;
    QTest::newRow("escape string") << "INSERT INTO crt VALUES (E'a\nb')" << false;
    QTest::newRow("dollar quoted") << "INSERT INTO crt VALUES ($q$a\nb$q$)" << false;
    QTest::newRow("after a line in code") << "INSERT INTO crt\nVALUES ('a\nb')" << false;
    QTest::newRow("pasted with CR LF") << "INSERT INTO crt\nVALUES ('a\nb')" << true;
}

void TestSqlWindow::lineEndsInLiteralsGoAsTyped()
{
    QFETCH(QString, keys);
    QFETCH(bool, pasted);
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlcrlf"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE crt (v text)"));
    TfrmMain main;
    TfrmSQL *w = assistWindow(main, db);
    QVERIFY(w);
    if (pasted) {
        QGuiApplication::clipboard()->setText(QString(keys).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->txtSQL->text(), keys);
    }
    for (const QChar c : pasted ? QString() : keys) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    {
        DialogKeys boxes;
        clickRun(w);
        QTRY_VERIFY(!boxes.seen.isEmpty());
    }
    // 'a', LF, 'b'
    QCOMPARE(sqltest::value(db, QStringLiteral("SELECT encode(convert_to(v, 'UTF8'), 'hex') FROM crt")),
             QStringLiteral("610a62"));
    QVERIFY(w->CloseWindow());
}

// The body of a function typed in the SQL window is code, as the server
// reads it: typed key by key, in a PL/pgSQL body in dollar quotes a point
// after a table's alias lists its columns, Ctrl+Space and F6 list the
// schema's tables and Enter keeps the line's indentation; in an SQL body in
// plain quotes (its own quotes doubled) a point after a schema lists its
// objects, and inside the body's literals of every quoting, its quoted
// names and its comments nothing opens. The functions made are read back.
void TestSqlWindow::routineBodiesAreCode()
{
    QX_REQUIRE_SERVER();
    const QString db = qxtest::createDatabase(QStringLiteral("sqlbody"));
    qxtest::execOn(db, QStringLiteral("CREATE TABLE public.emp9 (empno int PRIMARY KEY, ename text);"
                                      "INSERT INTO public.emp9 VALUES (3, 'x')"));
    TfrmMain main;
    struct Indent {
        bool was = prpEditor.AutoIndent;
        Indent() { prpEditor.AutoIndent = true; }
        ~Indent() { prpEditor.AutoIndent = was; }
    } indent;
    TfrmSQL *w = assistWindow(main, db);
    QVERIFY(w);
    QVERIFY(w->txtSQL->autoIndent());
    const QStringList lists = qxtest::typeIntoMemo(
        w->txtSQL,
        QStringLiteral("CREATE FUNCTION p9(n int) RETURNS int LANGUAGE plpgsql AS $$\nBEGIN\n"
                       "    PERFORM 1 FROM emp9 e WHERE e.\x1b" "empno = n;\n\x01\x1b\x02\x1b" "RETURN n;\nEND;\n$$;\n"
                       "CREATE FUNCTION q9() RETURNS text LANGUAGE sql AS 'SELECT ''a.'' || E''\\''.'' || $q$a.$q$"
                       " || (SELECT max(ename) FROM public.\x1b" "emp9) AS \"x.\" -- a.\n/* a. */';"));
    QVERIFY(!w->txtSQL->CodeAssist());
    QVERIFY2(lists.size() == 4, qPrintable(lists.join(QStringLiteral(" | "))));
    QCOMPARE(lists.at(0), QStringLiteral("*,empno,ename"));
    for (int i : {1, 2, 3})
        QVERIFY2(lists.at(i).split(QLatin1Char(',')).contains(QStringLiteral("emp9")), qPrintable(lists.at(i)));
    {
        DialogKeys boxes;
        clickRun(w);
        QTRY_VERIFY(!boxes.seen.isEmpty());
    }
    QCOMPARE(sqltest::value(db, QStringLiteral("SELECT replace(prosrc, chr(13), '') FROM pg_proc WHERE proname = 'p9'")),
             QStringLiteral("\nBEGIN\n    PERFORM 1 FROM emp9 e WHERE e.empno = n;\n    RETURN n;\n    END;\n    "));
    QCOMPARE(sqltest::value(db, QStringLiteral("SELECT public.p9(3)")), QStringLiteral("3"));
    QCOMPARE(sqltest::value(db, QStringLiteral("SELECT public.q9()")), QStringLiteral("a.'.a.x"));
    QVERIFY(w->CloseWindow());
}

QX_TEST_MAIN(TestSqlWindow)
#include "tst_sqlwindow.moc"
