#include "qxtest.h"
#include "../sqltest.h"

#include "sqltools/execscript/fexecscr.h"
#include "shell/main/fmain.h"
#include "shell/controls/qxstsbar.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include <libpq-fe.h>

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The script runner driven the user's way: the main window's command, the
// schema typed into the box, scripts picked in the file browser, the run
// started with the button and answered; the log, the rows written (read by
// a second connection) and the session's search path while the window is
// active and after it closes.
class TestExecScript : public QObject
{
    Q_OBJECT

    QString db;
    QString dir;

    QString value(const QString &sql) { return sqltest::value(db, sql); }
    static QString sessionValue(TfrmObject *s, const QString &sql)
    {
        pg::Query q(&s->dbsMain);
        q.setSQL(sql);
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }

    // Opens the runner through the main window's tool button.
    TfrmExecScript *open(TfrmMain &main)
    {
        QToolBar *bar = main.ToolBar("pnlTool");
        QWidget *button = bar ? bar->widgetForAction(main.actViewScript) : nullptr;
        if (!button || !button->isEnabled())
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto *sub = main.mdiMain->activeSubWindow();
        return sub ? qobject_cast<TfrmExecScript *>(sub->widget()) : nullptr;
    }
    // Picks files in the file browser and hands them over with "≪".
    void pick(TfrmExecScript *w, const QStringList &names)
    {
        auto *model = qobject_cast<QFileSystemModel *>(w->lstFile->model());
        QTRY_VERIFY(model->rowCount(w->lstFile->rootIndex()) >= names.size());
        for (int i = 0; i < names.size(); ++i) {
            const QModelIndex index = model->index(dir + QLatin1Char('/') + names.at(i));
            QVERIFY(index.isValid());
            QVERIFY(qxtest::clickCell(w->lstFile, index, i ? Qt::ControlModifier : Qt::NoModifier));
        }
        QTest::mouseClick(w->btnSelect, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        TfrmExecScript::Register();
        db = qxtest::createDatabase(QStringLiteral("execscript"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA scr; CREATE TABLE scr.t(a int);"));
        dir = qxtest::homeDir() + QStringLiteral("/scripts");
        QDir().mkpath(dir);
        // CR LF lines, a literal holding a ";" line, a failing block, a
        // SELECT, and a last line without a line end
        writeFile(dir + QStringLiteral("/1-main.sql"),
                  "REM the first block\r\ninsert into t values (1)\r\n;\r\n"
                  "insert into t values ('bad')\r\n;\r\n"
                  "insert into t values (length('a\r\n;\r\nb'))\r\n;\r\n"
                  "select 1\r\n;\r\n"
                  "insert into t values (2);");
        writeFile(dir + QStringLiteral("/2-more.sql"), "insert into t values (10)\n");
        // a failing block of six lines is logged as its first three and last
        writeFile(dir + QStringLiteral("/3-long.sql"), "insert into t\nvalues\n(\n'x'\n)\n-- end\n");
    }
    void cleanupTestCase() { qxsubFinalize(); }

    // A folder typed into "ファイルの場所" and Enter: the browser goes there
    // (a folder that is not there is refused, the browser stays); its list
    // shows sizes, kinds and dates as a Japanese system does, whatever the
    // program's locale.
    void typedFolderAndJapaneseList()
    {
        const QString other = qxtest::homeDir() + QStringLiteral("/other place");
        QDir().mkpath(other + QStringLiteral("/sub"));
        writeFile(other + QStringLiteral("/small.sql"), QByteArray(172, 'x'));
        TfrmMain main;
        qxOption.ScrExecDir = dir;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        sqltest::openSession(main, db);
        TfrmExecScript *w = open(main);
        QVERIFY(w);
        QCOMPARE(QDir(w->Folder()), QDir(dir));

        QLineEdit *box = w->cmbFolder->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, other);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QDir(w->Folder()), QDir(other));

        auto *model = w->lstFile->model();
        const auto cell = [&](const QString &name, int column) {
            const QModelIndex root = w->lstFile->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == name)
                    return model->index(r, column, root).data().toString();
            return QStringLiteral("<missing>");
        };
        QTRY_COMPARE(cell(QStringLiteral("small.sql"), 1), QStringLiteral("172 バイト"));
        QCOMPARE(cell(QStringLiteral("small.sql"), 2), QStringLiteral("SQL ファイル"));
        QTRY_COMPARE(cell(QStringLiteral("sub"), 2), QStringLiteral("ファイル フォルダー"));
        const QString when = cell(QStringLiteral("small.sql"), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}$")).match(when).hasMatch(),
                 qPrintable(when));
        QStringList headers;
        for (int c = 0; c < 4; ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"名前", "サイズ", "種類", "更新日時"}));

        // A folder that is not there: told, and the browser stays.
        qxtest::DialogKeys keys({qxtest::DialogKeys::key(Qt::Key_Return)});
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, other + QStringLiteral("/missing"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(keys.texts.size(), 1);
        QVERIFY2(keys.texts.at(0).contains(QStringLiteral("が見つかりません")), qPrintable(keys.texts.at(0)));
        QCOMPARE(QDir(w->Folder()), QDir(other));
        QVERIFY(w->CloseWindow());
    }

    void runScripts()
    {
        TfrmMain main;
        qxOption.ScrExecDir = dir;   // the folder the file browser opens on
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *s = sqltest::openSession(main, db);
        const QString pathBefore = sessionValue(s, QStringLiteral("SHOW search_path"));
        TfrmExecScript *w = open(main);
        QVERIFY(w);
        QCOMPARE(w->cmbDBName->currentText(), s->SessionCaption());

        // the schema typed into the box holds while the window is active;
        // with the name-case option off typed letters become lower case
        const bool was = qxOption.UseLowerName;
        qxOption.UseLowerName = false;
        auto restore = qScopeGuard([was] { qxOption.UseLowerName = was; });
        QLineEdit *schema = qxtest::textEdit(w->cmbSchema);
        schema->selectAll();
        QTest::keyClicks(schema, QStringLiteral("SCR"));
        QCOMPARE(schema->text(), QStringLiteral("scr"));
        QTest::keyClick(schema, Qt::Key_Return);
        QCOMPARE(sessionValue(s, QStringLiteral("SHOW search_path")), QStringLiteral("scr"));

        pick(w, {QStringLiteral("1-main.sql"), QStringLiteral("2-more.sql"), QStringLiteral("3-long.sql")});
        QCOMPARE(w->lstScript->count(), 3);

        QList<qxui::DialogRequest> asked;
        qxui::ScopedResponder answer([&](const qxui::DialogRequest &r) {
            asked << r;
            qxui::DialogAnswer a;
            a.button = r.kind == qxui::DialogKind::CheckMessage ? QMessageBox::Yes : QMessageBox::Ok;
            if (r.kind == qxui::DialogKind::CheckMessage)
                a.checkStates = {true, false};   // drop the scripts that ran without an error
            return a;
        });
        QTest::mouseClick(w->btnExec, Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first().text, QStringLiteral("スクリプトを実行しますか？"));
        // what the server did, one count in the message, the log's end and
        // the status bar: the SELECT ran but is not a script's statement
        const QString head = QStringLiteral("スクリプト実行が終了しました。一部の文がエラーになりました。");
        const QStringList told = asked.last().text.split(QLatin1Char('\n'));
        QCOMPARE(told.size(), 6);
        QCOMPARE(told.at(0), head);
        QCOMPARE(told.at(1), QStringLiteral("正常終了した文: 4 件"));
        QVERIFY2(told.at(2).startsWith(QStringLiteral("エラーになった文: insert into t values ('bad'): ")), qPrintable(told.at(2)));
        QCOMPARE(told.at(3), QStringLiteral("エラーになった文: select 1: SELECT 文は処理対象外です。"));
        QVERIFY2(told.at(4).startsWith(QStringLiteral("エラーになった文: insert into t: ")), qPrintable(told.at(4)));
        QCOMPARE(told.at(5), QStringLiteral("エラー: 3 件"));
        QVERIFY2(w->txtLog->text().endsWith(told.join(QStringLiteral("\r\n"))), qPrintable(w->txtLog->text()));
        QCOMPARE(main.stsMain->PanelText(2), head + QStringLiteral(" 正常終了した文: 4 件、エラー: 3 件"));
        QVERIFY(qxOption.ScriptCompDel);

        // the rows, read by another connection
        QCOMPARE(value(QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM scr.t")),
                 QStringLiteral("1,2,7,10"));
        // the failing scripts stay in the list, the other left it
        QCOMPARE(w->lstScript->count(), 2);
        QVERIFY(w->lstScript->item(0)->text().endsWith(QStringLiteral("1-main.sql")));
        QVERIFY(w->lstScript->item(1)->text().endsWith(QStringLiteral("3-long.sql")));

        const QStringList log = w->txtLog->text().split(QStringLiteral("\r\n"));
        const QString header = QStringLiteral("スクリプト実行 [ ") + QDir::toNativeSeparators(dir + QStringLiteral("/1-main.sql")) +
                               QStringLiteral(" ]");
        QCOMPARE(log.mid(0, 5), (QStringList{QString(), header, "《正常終了》", "《エラー》", "insert into t values ('bad')"}));
        QVERIFY2(log.at(5).contains(QStringLiteral("\"bad\"")), qPrintable(log.at(5)));
        const int select = log.indexOf(QStringLiteral("select 1"));
        QVERIFY(select > 5);
        QCOMPARE(log.mid(select - 2, 4), (QStringList{"《正常終了》", "《エラー》", "select 1", "SELECT 文は処理対象外です。"}));
        QCOMPARE(log.at(select + 3), QStringLiteral("《正常終了》"));
        QCOMPARE(log.at(select + 4), QString());
        QVERIFY(log.at(select + 5).endsWith(QStringLiteral("2-more.sql ]")));
        QCOMPARE(log.at(select + 6), QStringLiteral("《正常終了》"));
        QCOMPARE(log.at(select + 7), QString());
        QCOMPARE(log.mid(select + 9, 6), (QStringList{"《エラー》", "insert into t", "values", "(", "  -- (中略) --", "-- end"}));
        QVERIFY2(log.at(select + 15).contains(QStringLiteral("\"x\"")), qPrintable(log.at(select + 15)));
        // script headers in blue, failing blocks marked, nothing else
        for (int i = 0; i < log.size(); ++i) {
            const long pos = w->txtLog->positionFromLineIndex(i, 0);
            const bool blue = w->txtLog->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT,
                                                       TfrmExecScript::HeaderIndicator, pos) != 0;
            QCOMPARE(blue && !log.at(i).isEmpty(), log.at(i).startsWith(QStringLiteral("スクリプト実行 [")));
            const bool marked = (w->txtLog->markersAtLine(i) & (1 << TfrmExecScript::ErrorMarker)) != 0;
            QCOMPARE(marked, log.at(i) == QStringLiteral("《エラー》"));
        }
        QCOMPARE(sessionValue(s, QStringLiteral("SHOW search_path")), QStringLiteral("scr"));

        // Esc before the first line: nothing runs, nothing leaves the list,
        // and the message and the status bar count what was not run
        asked.clear();
        qxui::ScopedResponder escape([&](const qxui::DialogRequest &r) {
            asked << r;
            qxui::DialogAnswer a;
            a.button = r.kind == qxui::DialogKind::CheckMessage ? QMessageBox::Yes : QMessageBox::Ok;
            if (r.kind == qxui::DialogKind::CheckMessage) {
                a.checkStates = {true, false};
                QCoreApplication::postEvent(w->txtLog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
            return a;
        });
        QTest::mouseClick(w->btnExec, Qt::LeftButton);
        QCOMPARE(asked.last().text, QStringLiteral("処理を中断しました。\n正常終了した文: 0 件\n実行しなかった文: 6 件\nエラー: 0 件"));
        QCOMPARE(main.stsMain->PanelText(2),
                 QStringLiteral("処理を中断しました。 正常終了した文: 0 件、実行しなかった文: 6 件、エラー: 0 件"));
        QCOMPARE(w->lstScript->count(), 2);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM scr.t")), QStringLiteral("4"));

        // closed with its button: the session has its own path back
        QTest::mouseClick(w->btnExit, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(sessionValue(s, QStringLiteral("SHOW search_path")), pathBefore);
        QCOMPARE(s->dbsMain.param(QStringLiteral("MetaDefSchema")), QStringLiteral("public"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "上に移動" / "下に移動" are offered only where the one selected script
    // has a neighbour to change places with, following the clicks in the
    // list, the moves themselves, scripts added and scripts removed.
    void moveButtons()
    {
        TfrmMain main;
        qxOption.ScrExecDir = dir;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *s = sqltest::openSession(main, db);
        TfrmExecScript *w = open(main);
        QVERIFY(w);
        QListWidget *list = w->lstScript;
        const auto order = [list] {
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names << QFileInfo(list->item(i)->text()).fileName().left(1);
            return names.join(QString());
        };
        const auto click = [list](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QVERIFY(qxtest::clickItem(list, list->item(row), mods));
        };
        const auto offered = [w] {
            return QString::fromLatin1(w->btnUp->isEnabled() ? "U" : "-") +
                   QString::fromLatin1(w->btnDown->isEnabled() ? "D" : "-");
        };

        pick(w, {QStringLiteral("1-main.sql"), QStringLiteral("2-more.sql"), QStringLiteral("3-long.sql")});
        QCOMPARE(order(), QStringLiteral("123"));
        QCOMPARE(offered(), QStringLiteral("--"));   // nothing selected
        click(0);
        QCOMPARE(offered(), QStringLiteral("-D"));   // the first row
        QTest::mouseClick(w->btnDown, Qt::LeftButton);
        QCOMPARE(order(), QStringLiteral("213"));
        QCOMPARE(offered(), QStringLiteral("UD"));
        QTest::mouseClick(w->btnDown, Qt::LeftButton);
        QCOMPARE(order(), QStringLiteral("231"));
        QCOMPARE(offered(), QStringLiteral("U-"));   // moved onto the last row
        QTest::mouseClick(w->btnUp, Qt::LeftButton);
        QCOMPARE(order(), QStringLiteral("213"));
        QCOMPARE(offered(), QStringLiteral("UD"));
        click(2);
        QCOMPARE(offered(), QStringLiteral("U-"));
        click(0, Qt::ControlModifier);
        QCOMPARE(offered(), QStringLiteral("--"));   // two scripts selected
        // the last click left the current row on a script no longer selected:
        // the move takes the selected one
        click(0, Qt::ControlModifier);
        QCOMPARE(offered(), QStringLiteral("U-"));
        QTest::mouseClick(w->btnUp, Qt::LeftButton);
        QCOMPARE(order(), QStringLiteral("231"));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->row(list->selectedItems().first()), 1);

        // the last script gets a script below it by a new pick
        click(2);
        QCOMPARE(offered(), QStringLiteral("U-"));
        pick(w, {QStringLiteral("2-more.sql")});
        QCOMPARE(order(), QStringLiteral("2312"));
        QCOMPARE(offered(), QStringLiteral("UD"));
        // and loses it again when that script is deleted with the key
        click(3);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(order(), QStringLiteral("231"));
        click(2);
        QCOMPARE(offered(), QStringLiteral("U-"));
        click(0);
        click(1, Qt::ControlModifier);
        QTest::mouseClick(w->btnDel, Qt::LeftButton);
        QCOMPARE(order(), QStringLiteral("1"));
        click(0);
        QCOMPARE(offered(), QStringLiteral("--"));   // a list of one

        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One script picked, the list reached by Tab: Down on its only row
    // selects it, and Delete takes it out of the list.
    void downAndDeleteTakeTheOnlyScript()
    {
        TfrmMain main;
        qxOption.ScrExecDir = dir;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *s = sqltest::openSession(main, db);
        TfrmExecScript *w = open(main);
        QVERIFY(w);
        // the browser lists the folder's three scripts before one is picked
        auto *files = qobject_cast<QFileSystemModel *>(w->lstFile->model());
        QTRY_VERIFY(files->rowCount(w->lstFile->rootIndex()) >= 3);
        pick(w, {QStringLiteral("2-more.sql")});
        QCOMPARE(w->lstScript->count(), 1);
        for (int i = 0; i < 12 && QApplication::focusWidget() != w->lstScript; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->lstScript));
        QTest::keyClick(w->lstScript, Qt::Key_Down);
        QTest::keyClick(w->lstScript, Qt::Key_Delete);
        QCOMPARE(w->lstScript->count(), 0);

        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another window becoming active gives the session its path back; the
    // runner becoming active again takes its schema again.
    void deactivationRestores()
    {
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto *s = sqltest::openSession(main, db);
        const QString pathBefore = sessionValue(s, QStringLiteral("SHOW search_path"));
        TfrmExecScript *w = open(main);
        QVERIFY(w);
        QLineEdit *schema = qxtest::textEdit(w->cmbSchema);
        schema->selectAll();
        QTest::keyClicks(schema, QStringLiteral("scr"));
        QTest::keyClick(schema, Qt::Key_Return);
        QCOMPARE(sessionValue(s, QStringLiteral("SHOW search_path")), QStringLiteral("scr"));
        QMdiSubWindow *mine = main.mdiMain->activeSubWindow();
        QMdiSubWindow *other = nullptr;
        for (QMdiSubWindow *sub : main.mdiMain->subWindowList())
            if (sub != mine)
                other = sub;
        QVERIFY(other);
        main.mdiMain->setActiveSubWindow(other);
        QCOMPARE(sessionValue(s, QStringLiteral("SHOW search_path")), pathBefore);
        main.mdiMain->setActiveSubWindow(mine);
        QCOMPARE(sessionValue(s, QStringLiteral("SHOW search_path")), QStringLiteral("scr"));
        // the runner closes with its session
        QVERIFY(qobject_cast<QMdiSubWindow *>(s->parentWidget())->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.mdiMain->subWindowList().isEmpty());
    }
};

QX_TEST_MAIN(TestExecScript)
#include "tst_execscript.moc"
