// Names in the script output and its script-name table taken whole: a name
// picked from a list of the catalog is the very name, blanks at its ends and
// all, on its way into the setting, into the statements and back; and a
// schema is another schema than its twin that differs only in blanks, so
// the script of an object in " s8" written from a session in s8 keeps its
// schema prefix.
#include "qxtest.h"
#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include "core/qxsub.h"
#include "core/sql/qxshownname.h"
#include "data/nametable/fnametbl.h"
#include "data/frame/rdata.h"
#include "editors/ddlrun/objopsrun.h"
#include "editors/table/ftable.h"
#include "platform/text/qxtextfile.h"
#include "platform/ui/qxdialogs.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/fsoption.h"
#include "shell/objectops/objectops.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// The fixture: two schemas apart only by a blank, and in them tables of the
// script-name table's layout whose names differ only in blanks, beside the
// tables the scripts are written of.
const char *const kFixture = R"SQL(
    CREATE SCHEMA s8;
    CREATE SCHEMA " s8";
    CREATE TABLE s8." nt8" (owner varchar(255), object_name varchar(255), object_type varchar(255), script_name varchar(255));
    CREATE TABLE s8.nt8 (LIKE s8." nt8");
    CREATE TABLE s8."nt8 " (LIKE s8." nt8");
    CREATE TABLE " s8".nt8 (LIKE s8." nt8");
    CREATE SCHEMA " ";
    CREATE TABLE " ".nt8 (LIKE s8." nt8");
    CREATE TABLE s8.t8 (a int);
    CREATE TABLE " s8".t8 (a int);
)SQL";

const QStringList kNameTables = {"s8.\" nt8\"", "s8.nt8", "s8.\"nt8 \"", "\" s8\".nt8", "\" \".nt8"};

// Makes the tree node of schema `schema` (below the database node) the
// current one and fills the list, as the user's click does.
void showSchema(TfrmObject *s, const QString &schema)
{
    TqxTreeNode *root = s->lstTree->Node(0);
    TqxTreeNode *node = nullptr;
    for (int i = 0; root && i < root->Count(); ++i)
        if (root->Child(i)->Text() == schema || root->Child(i)->Text() == ShownName(schema))
            node = root->Child(i);
    QVERIFY2(node, qPrintable(schema));
    {
        const QSignalBlocker block(s->lstTree);
        s->lstTree->setCurrentItem(node);
    }
    s->ShowObject(false);
}

qxui::DialogAnswer yes()
{
    qxui::DialogAnswer a;
    a.button = QMessageBox::Yes;
    return a;
}

} // namespace

class TestScriptNames : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    QStringList messages;

    TfrmObject *logon(const QString &schema)
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, schema, p.user, p.password);
        s->show();
        return s;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmNameTable::Register();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("scriptnames"));
        qxtest::execOn(db, QString::fromUtf8(kFixture));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase() { main.reset(); }
    void init()
    {
        qxOption.UpdateToCommit = true;
        qxOption.UseLowerName = true;   // every name in double quotes
        qxOption.Encoding = 2;
        ScriptOption = TScriptOption();
        messages.clear();
        for (const QString &t : kNameTables)
            qxtest::execOn(db, "TRUNCATE " + t);
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // The setting of a name table reads back the names it was written of,
    // and names that very table in the statements; a part typed without
    // quotes still loses the blanks around it.
    void settingReadsBackWhole_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("quoted");   // what the statements name
        QTest::newRow("plain") << "s8" << "nt8" << "s8.nt8" << "\"s8\".\"nt8\"";
        QTest::newRow("leading blank") << "s8" << " nt8" << "s8.\" nt8\"" << "\"s8\".\" nt8\"";
        QTest::newRow("trailing blank") << "s8" << "nt8 " << "s8.\"nt8 \"" << "\"s8\".\"nt8 \"";
        QTest::newRow("schema with a blank") << " s8" << "nt8" << "\" s8\".nt8" << "\" s8\".\"nt8\"";
        QTest::newRow("tab and ideographic space") << "\ts8" << "nt8\u3000" << "\"\ts8\".\"nt8\u3000\""
                                                   << "\"\ts8\".\"nt8\u3000\"";
        QTest::newRow("dot and quotes") << "a.b" << "\"q\" x" << "\"a.b\".\"\"\"q\"\" x\""
                                        << "\"a.b\".\"\"\"q\"\" x\"";
    }
    void settingReadsBackWhole()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, setting);
        QFETCH(QString, quoted);
        QCOMPARE(TfrmNameTable::JoinName(schema, table), setting);
        QString s, t;
        TfrmNameTable::SplitName(setting, s, t);
        QCOMPARE(s, schema);
        QCOMPARE(t, table);
        QCOMPARE(QuoteQualifiedName(setting, qxNameCase()), quoted);
    }

    // A setting typed by hand is read one way by the name-table window and
    // by the statements that name the table: a part that is one whole
    // double-quoted name stands for the name inside, any other part for
    // itself without the blanks around it (so no part ends a name early).
    void typedSettingReadOneWay_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("quoted");   // what the statements name
        QTest::newRow("quote inside, not doubled") << "s8.\"a\"b\"" << "s8" << "\"a\"b\"" << "\"s8\".\"\"\"a\"\"b\"\"\"";
        QTest::newRow("quote inside, doubled") << "s8.\"a\"\"b\"" << "s8" << "a\"b" << "\"s8\".\"a\"\"b\"";
        // the quotes pair up as they stand, so the dot is inside them
        QTest::newRow("schema, quote inside") << "\"a\"b\".t" << "" << "\"a\"b\".t" << "\"\"\"a\"\"b\"\".t\"";
        QTest::newRow("text after the quotes") << "\"t\"x" << "" << "\"t\"x" << "\"\"\"t\"\"x\"";
        QTest::newRow("a lone quote") << "s8.\"" << "s8" << "\"" << "\"s8\".\"\"\"\"";
        QTest::newRow("quoted parts, blanks around") << " \"s8 \" . \" t\" " << "s8 " << " t" << "\"s8 \".\" t\"";
        QTest::newRow("typed parts, blanks around") << " s8 . nt8 " << "s8" << "nt8" << "\"s8\".\"nt8\"";
    }
    void typedSettingReadOneWay()
    {
        QFETCH(QString, setting);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, quoted);
        QString s, t;
        TfrmNameTable::SplitName(setting, s, t);
        QCOMPARE(s, schema);
        QCOMPARE(t, table);
        QCOMPARE(QuoteQualifiedName(setting, qxNameCase()), quoted);
    }

    // The script-name table window: the schema and the table picked from
    // the lists (F4 and a click) are registered as they are, the initial
    // rows go into that table and no other, and the caption names it apart
    // from its twins.
    void nameTableWindowTakesThePickedTable_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("captionStart");
        // 登録 by Alt+C with the focus in the table box, not clicked
        QTest::addColumn<bool>("byKey");
        QTest::newRow("leading blank") << "s8" << " nt8" << "s8.\" nt8\"" << "スクリプト名テーブル編集 - s8.\" nt8\" @ " << false;
        QTest::newRow("trailing blank") << "s8" << "nt8 " << "s8.\"nt8 \"" << "スクリプト名テーブル編集 - s8.\"nt8 \" @ " << false;
        QTest::newRow("schema with a blank") << " s8" << "nt8" << "\" s8\".nt8"
                                             << "スクリプト名テーブル編集 - \" s8\".nt8 @ " << false;
        QTest::newRow("plain") << "s8" << "nt8" << "s8.nt8" << "スクリプト名テーブル編集 - s8.nt8 @ " << false;
        QTest::newRow("plain, 登録 by Alt+C") << "s8" << "nt8" << "s8.nt8" << "スクリプト名テーブル編集 - s8.nt8 @ " << true;
        QTest::newRow("schema named by a blank") << " " << "nt8" << "\" \".nt8" << "スクリプト名テーブル編集 - \" \".nt8 @ " << false;
    }
    void nameTableWindowTakesThePickedTable()
    {
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, setting);
        QFETCH(QString, captionStart);
        QFETCH(bool, byKey);
        TfrmObject *s = logon(QStringLiteral("public"));
        QString caption;
        bool done = false;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            if (q.kind == qxui::DialogKind::Message) {
                messages << q.text;
                return yes();
            }
            if (q.kind == qxui::DialogKind::CheckMessage) {
                messages << q.text;
                qxui::DialogAnswer a = yes();
                a.checkStates = q.checkStates;   // the table's own schema only
                return a;
            }
            if (q.kind != qxui::DialogKind::Custom)
                return qxui::DialogAnswer{};
            auto *w = qobject_cast<TfrmNameTable *>(q.dialog);
            w->show();
            [&] {
                QVERIFY(qxtest::makeActive(w));
                QVERIFY(qxtest::pickShown(w->cmbSchema, ShownName(schema)));
                QVERIFY(qxtest::pickShown(w->cmbName, ShownName(table)));
                // 登録: the button's own part, or its key where the focus is
                QToolButton *b = w->btnCommitButton;
                if (byKey) {
                    QWidget *focus = QApplication::focusWidget();
                    QVERIFY(focus && w->isAncestorOf(focus));
                    QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier);
                    QCOMPARE(qxtest::shownText(w->cmbName), ShownName(table));
                } else {
                    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
                }
                QTRY_VERIFY(w->fraData->Active());
                caption = w->windowTitle();
                // 初期データ登録 from the button's drop-down menu, by keys
                QTimer::singleShot(0, w, [w] {
                    QTRY_VERIFY(w->popCommit->isVisible());
                    QTest::keyClick(w->popCommit, Qt::Key_Down);
                    QTest::keyClick(w->popCommit, Qt::Key_Return);
                });
                QTest::mousePress(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
                QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
                QTRY_VERIFY(!w->popCommit->isVisible());
                done = true;
            }();
            w->hide();
            return qxui::DialogAnswer{};
        });
        TfrmNameTable::ShowWindow(s);
        QVERIFY(done);
        QCOMPARE(messages, QStringList{"初期データを登録しますか？"});
        QVERIFY2(caption.startsWith(captionStart), qPrintable(caption));
        QCOMPARE(TfrmScriptOption::NameTableOf(db), setting);

        // read back as another session sees it: rows in the picked table
        // only, each of an object of its schema
        qxtest::Peer peer(db);
        for (const QString &t : kNameTables) {
            const int rows = peer.number("SELECT count(*) FROM " + t);
            if (t == setting) {
                QVERIFY2(rows > 0, qPrintable(t));
                QCOMPARE(peer.number("SELECT count(*) FROM " + t + " WHERE owner <> " + QuoteLiteral(schema)), 0);
                QCOMPARE(peer.number("SELECT count(*) FROM " + t + " WHERE object_name = " + QuoteLiteral(table)
                                     + " AND object_type = 'TABLE'"),
                         1);
            } else {
                QVERIFY2(rows == 0, qPrintable(t + ": " + QString::number(rows)));
            }
        }
        qxtest::closeSession(s);
    }

    // The script output dialog: a table picked from its list of the log-on
    // schema's tables is handed on and stored so that it names that table.
    void scriptDialogTakesThePickedTable()
    {
        TfrmObject *s = logon(QStringLiteral("s8"));
        TfrmScriptOption d(s);
        d.show();
        QVERIFY(qxtest::makeActive(&d));
        QVERIFY(qxtest::pickShown(d.cmbNameTable, QStringLiteral("\" nt8\"")));
        QCOMPARE(d.NameTableText(), QStringLiteral("\" nt8\""));
        d.StoreControls();
        QCOMPARE(TfrmScriptOption::NameTableOf(db), QStringLiteral("\" nt8\""));
        QCOMPARE(QuoteQualifiedName(TfrmScriptOption::NameTableOf(db), qxNameCase()), QStringLiteral("\" nt8\""));
        // typed: kept as typed; the blanks around a part without quotes go
        // where it names a table, a part in quotes is the name inside
        qxtest::textEdit(d.cmbNameTable)->clear();
        QTest::keyClicks(d.cmbNameTable, QStringLiteral("  s8.nt8 "));
        QCOMPARE(d.NameTableText(), QStringLiteral("  s8.nt8 "));
        d.StoreControls();
        QCOMPARE(QuoteQualifiedName(TfrmScriptOption::NameTableOf(db), qxNameCase()), QStringLiteral("\"s8\".\"nt8\""));
        qxtest::textEdit(d.cmbNameTable)->clear();
        QTest::keyClicks(d.cmbNameTable, QStringLiteral("s8.\" nt8\" "));
        d.StoreControls();
        QCOMPARE(QuoteQualifiedName(TfrmScriptOption::NameTableOf(db), qxNameCase()), QStringLiteral("\"s8\".\" nt8\""));
        d.close();
        qxtest::closeSession(s);
    }

    // The script of a table written from a session in s8 with the schema
    // prefix "only for other schemas": the table of " s8" keeps its prefix,
    // the one of s8 does without, and run into an empty database (search
    // path s8, as the session had) each script makes its table where it was.
    void scriptPrefixForAnotherSchema_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("create");     // the line that makes the table
        QTest::addColumn<QString>("madeIn");     // where the replay made it
        QTest::newRow("schema with a blank") << " s8" << "CREATE TABLE \" s8\".\"t8\"" << " s8";
        QTest::newRow("the session's schema") << "s8" << "CREATE TABLE \"t8\"" << "s8";
    }
    void scriptPrefixForAnotherSchema()
    {
        QFETCH(QString, schema);
        QFETCH(QString, create);
        QFETCH(QString, madeIn);
        QTemporaryDir tmp;
        TfrmObject *s = logon(QStringLiteral("s8"));
        QCOMPARE(s->dbsMain.param(QStringLiteral("MetaDefSchema")), QStringLiteral("s8"));
        showSchema(s, schema);
        qxtest::selectRows(s, {"t8"});
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            if (q.kind == qxui::DialogKind::Message) {
                messages << q.text;
                return yes();
            }
            qxui::DialogAnswer a;
            if (q.kind != qxui::DialogKind::Custom)
                return a;
            auto *o = qobject_cast<TfrmScriptOption *>(q.dialog);
            o->show();
            [&] {
                QVERIFY(qxtest::makeActive(o));
                o->txtDir->setFocus();
                o->txtDir->clear();
                QTest::keyClicks(o->txtDir, tmp.path());
                auto *other = o->findChild<QRadioButton *>(QStringLiteral("rdoOwner1"));
                QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(4, other->height() / 2));
                QVERIFY(other->isChecked());
                QTest::mouseClick(o->btnOk, Qt::LeftButton);
            }();
            a.result = o->result();
            o->hide();
            return a;
        });
        s->mnuObjectClick();
        QVERIFY(s->actScript->isEnabled());
        s->actScript->trigger();
        QCOMPARE(messages, QStringList{"スクリプトが出力されました。"});
        QCOMPARE(ScriptOption.Owner, 1);

        QFile f(tmp.path() + "/t8.SQL");
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(QDir(tmp.path()).entryList().join(',')));
        const QString script = qxtext::decode(f.readAll(), qxtext::Encoding::UTF8);
        QVERIFY2(script.split(QRegularExpression(QStringLiteral("\r?\n"))).contains(create), qPrintable(script));

        const QString empty = qxtest::createDatabase(QStringLiteral("scriptnames_replay"));
        qxtest::execOn(empty, "CREATE SCHEMA s8; CREATE SCHEMA \" s8\"; SET search_path = s8;\n" + script);
        qxtest::Peer peer(empty);
        QCOMPARE(peer.column("SELECT n.nspname || '|' || a.attname FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                             "WHERE c.relname = 't8' ORDER BY 1"),
                 QStringList{madeIn + "|a"});
        qxtest::closeSession(s);
        qxtest::execOn(QStringLiteral("postgres"), "DROP DATABASE \"" + empty + "\" WITH (FORCE)");
    }
};

QX_TEST_MAIN(TestScriptNames)
#include "tst_scriptnames.moc"
