#include "qxtestpeer.h"
#include "qxclick.h"
#include "qxgridinput.h"
#include "core/ui/qxnamebox.h"
#include "qxschemadump.h"

#include "editors/ddlrun/fddlexec.h"
#include "ddl/ddlscript.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "shell/controls/qxchklst.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/sql/qxsub_text.h"
#include "core/options/qxsub_optrec.h"
#include "editors/schema/fschema.h"
#include "editors/seq/fseq.h"
#include "editors/table/ftable.h"
#include "editors/view/fview.h"
#include "data/frame/rdata.h"

#include <QClipboard>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QBuffer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QAbstractItemView>

// The view, sequence and schema windows on the real server: load, change,
// compile and read back; and their scripts run into an empty database give
// the same schema dump as the original.
class TestObjWindows : public QObject
{
    Q_OBJECT

    QString db;
    QString suffix;
    std::unique_ptr<TfrmMain> main;

    TfrmObject *logon(const QString &database) { return qxtest::logon(main.get(), database); }
    // The first value of the first row, read by a connection of its own.
    QString value(const QString &sql, const QString &database = QString())
    {
        return qxtest::peerValue(database.isEmpty() ? db : database, sql);
    }
    QString role(const char *base) const { return QString::fromLatin1(base) + suffix; }
    static void closeAll(TqxForm *w, TfrmObject *s)
    {
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString dump(const QString &database) { return qxtest::schemaDump(database); }
    static QString scriptText(const QByteArray &utf16)
    {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2);
    }

    // A new view window of `schema` over the shown main window, `name`
    // typed into its name box and the box left by a click into the source
    // (`w` stays null when the window did not come up or take the keys).
    void newViewNamed(TfrmObject *s, const QString &schema, const QString &name, TfrmView *&w)
    {
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto *v = new TfrmView(s, schema, QString(), omDefine);
        QVERIFY(QTest::qWaitForWindowExposed(v));
        // a click on the name box, as on a window that has become the active one
        QVERIFY(qxtest::makeActive(v->txtName));
        QTest::mouseClick(v->txtName, Qt::LeftButton);
        QTRY_VERIFY(v->txtName->hasFocus());
        QTest::keyClicks(v->txtName, name);
        QTest::mouseClick(v->txtSource->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!v->txtName->hasFocus());
        w = v;
    }
    // A click on 作成, every real message box it opens answered by `key`;
    // the texts the boxes showed.
    static QStringList compileAnswering(TqxDefineForm *w, Qt::Key key)
    {
        qxui::Dialogs::setResponder(nullptr);
        QStringList boxes;
        QTimer answer;
        QPointer<QMessageBox> answered;   // pressed once: a button's mnemonic clicks it a moment later
        QObject::connect(&answer, &QTimer::timeout, [&boxes, &answered, key] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == answered)
                return;
            answered = box;
            boxes << box->text();
            QTest::keyClick(box, key);
        });
        answer.start(10);
        clickCompile(w);
        return boxes;
    }
    // A click on the window's 作成 (the script window closes by itself).
    static void clickCompile(TqxDefineForm *w)
    {
        QWidget *compile = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compile && compile->isEnabled());
        QTest::mouseClick(compile, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        suffix = QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("objwin"));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 LOGIN")
                           .arg(role("vs_r"), role("vs_u")));
        main = std::make_unique<TfrmMain>();
        // a script run that stops at a failure shows it and is abandoned
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, [] {
            TfrmDDLExec *w = TfrmDDLExec::Current();
            if (w && w->Waiting()) {
                qWarning("script stopped: %s", qPrintable(w->txtLog->text()));
                w->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            }
        });
        timer->start(20);
        // any question not answered by a test is a failure to see, not a hang
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &q) {
            qWarning("unexpected dialog: %s", qPrintable(q.text));
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1, %2").arg(role("vs_r"), role("vs_u")));
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1, %2").arg(role("vs_r"), role("vs_u")));
    }

    // min, max, cycle and cache become an ALTER, the last value a setval;
    // the sequence is the same object afterwards (a default depends on it,
    // a grant stays) and the next nextval follows the new last value.
    void sequenceChangeAndLastValue()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA s1; CREATE TABLE s1.t(id bigint); CREATE SEQUENCE s1.sq OWNED BY s1.t.id; "
            "CREATE TABLE s1.d(x bigint DEFAULT nextval('s1.sq')); GRANT SELECT ON s1.sq TO %1")
                                   .arg(role("vs_r")));
        const QString oid = value(QStringLiteral("SELECT 's1.sq'::regclass::oid"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmSeq(s, QStringLiteral("s1"), QStringLiteral("sq"), omDefine);
        QVERIFY(w->chkNoMin->isChecked());
        QVERIFY(w->chkNomax->isChecked());
        QVERIFY(!w->txtMax->isEnabled());
        QCOMPARE(qxtest::shownText(w->cmbTable), QStringLiteral("t"));
        QCOMPARE(qxtest::shownText(w->cmbColumn), QStringLiteral("id"));
        QVERIFY(!w->chkOwned->isChecked());
        QVERIFY(w->actInc->isEnabled());

        w->chkNoMin->click();
        w->txtMin->setText(QStringLiteral("5"));
        w->chkNomax->click();
        w->txtMax->setText(QStringLiteral("9000000000000000000"));
        w->chkCycle->click();
        w->txtCache->setText(QStringLiteral("20"));
        w->txtLastNo->setText(QStringLiteral("8000000000000000000"));
        QVERIFY(w->Modified());
        QVERIFY(!w->actInc->isEnabled());
        w->Compile(w);
        QVERIFY(!w->Modified());

        QCOMPARE(value(QStringLiteral("SELECT concat_ws(',', min_value, max_value, cycle, cache_size) "
                                      "FROM pg_sequences WHERE schemaname = 's1' AND sequencename = 'sq'")),
                 QStringLiteral("5,9000000000000000000,t,20"));
        QCOMPARE(value(QStringLiteral("SELECT 's1.sq'::regclass::oid")), oid);
        QCOMPARE(value(QStringLiteral("SELECT has_sequence_privilege('%1', 's1.sq', 'SELECT')").arg(role("vs_r"))),
                 QStringLiteral("t"));
        QCOMPARE(value(QStringLiteral("SELECT nextval('s1.sq')")), QStringLiteral("8000000000000000001"));

        // the window shows what it read back; "加算(&I)" advances and shows currval
        QCOMPARE(w->txtMin->text(), QStringLiteral("5"));
        QVERIFY(!w->chkNoMin->isChecked());
        // (the other connection's nextval took the first cache of 20)
        w->actIncExecute();
        QCOMPARE(w->pnlCurrent->text(), QStringLiteral("8000000000000000021"));

        // nothing changed: the message, nothing sent
        QString said;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            said = q.text;
            return qxui::DialogAnswer{};
        });
        w->Compile(w);
        QCOMPARE(said, QStringLiteral("変更箇所が見つかりませんでした。"));
        closeAll(w, s);
    }

    // An ascending sequence turned descending by typing -1, the no-limit
    // boxes left ticked: the limits are a descending sequence's afterwards;
    // a descending integer sequence one above the type's minimum keeps that
    // minimum through the window and its script.
    void sequenceDirection()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA IF NOT EXISTS s1; CREATE SEQUENCE s1.flip; SELECT nextval('s1.flip'), nextval('s1.flip');"
            "CREATE SEQUENCE s1.downint AS integer INCREMENT -1 MINVALUE -2147483647"));
        TfrmObject *s = logon(db);
        main->show();
        auto *w = new TfrmSeq(s, QStringLiteral("s1"), QStringLiteral("flip"), omDefine);
        w->show();
        QVERIFY(w->chkNoMin->isChecked());
        QVERIFY(w->chkNomax->isChecked());
        w->txtInc->setFocus();
        QTest::keyClick(w->txtInc, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtInc, QStringLiteral("-1"));
        QVERIFY(w->Modified());
        w->Compile(w);
        QCOMPARE(value(QStringLiteral("SELECT concat_ws(',', increment_by, min_value, max_value) "
                                      "FROM pg_sequences WHERE schemaname = 's1' AND sequencename = 'flip'")),
                 QStringLiteral("-1,-9223372036854775808,-1"));
        QCOMPARE(value(QStringLiteral("SELECT nextval('s1.flip')")), QStringLiteral("-1"));
        w->SetModified(false);
        w->close();

        auto *d = new TfrmSeq(s, QStringLiteral("s1"), QStringLiteral("downint"), omDefine);
        QVERIFY(!d->chkNoMin->isChecked());
        QCOMPARE(d->txtMin->text(), QStringLiteral("-2147483647"));
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        TfrmSeq::GetScript(s, QStringLiteral("s1"), QStringLiteral("downint"), &b);
        const QString script = scriptText(b.data());
        QVERIFY2(script.contains(QStringLiteral("MINVALUE -2147483647")), qPrintable(script));
        QVERIFY2(!script.contains(QStringLiteral("NO MINVALUE")), qPrintable(script));
        closeAll(d, s);
    }

    // A new sequence starts at the typed initial value.
    void newSequence()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS s1"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmSeq(s, QString(), QString(), omDefine);
        QVERIFY(w->IsNew());
        QVERIFY(!w->pnlCurrent->isVisible() || w->pnlCurrent->isHidden());
        w->cmbSchema->setCurrentText(QStringLiteral("s1"));
        w->txtName->setText(QStringLiteral("Neu 1"));
        w->txtLastNo->setText(QStringLiteral("10"));
        w->Compile(w);
        QVERIFY(!w->IsNew());
        QCOMPARE(value(QStringLiteral("SELECT nextval('s1.\"Neu 1\"')")), QStringLiteral("10"));
        closeAll(w, s);
    }

    // The owning table and column are picked from lists read when they drop
    // down (a table named with blanks and capitals among them); the compile
    // makes the sequence owned by exactly that column.
    void sequenceOwnedByPickedFromTheLists()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA s4; CREATE TABLE s4.\" Own T\"(other int, \"Id Col\" bigint); "
                                          "CREATE TABLE s4.\"Own T\"(x int); CREATE SEQUENCE s4.osq"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmSeq(s, QStringLiteral("s4"), QStringLiteral("osq"), omDefine);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->chkOwned->isChecked());
        QTest::mouseClick(w->chkOwned, Qt::LeftButton, {}, QPoint(4, w->chkOwned->height() / 2));
        QVERIFY(!w->chkOwned->isChecked());
        QVERIFY(w->cmbTable->isEnabled());

        // opens a combo's list with its key and clicks the entry `text`
        const auto pick = [](QComboBox *box, const QString &text) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView *list = box->view();
            QTRY_VERIFY(list->isVisible());
            const int row = box->findText(text, Qt::MatchExactly);
            QVERIFY2(row >= 0, qPrintable(text));
            QVERIFY(qxtest::clickCell(list, list->model()->index(row, 0)));
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(box->currentText(), text);
        };
        // the table's entry shows its edge blank in quotes, apart from its twin
        pick(w->cmbTable, QStringLiteral("\" Own T\""));
        QCOMPARE(w->cmbTable->count(), 2);
        pick(w->cmbColumn, QStringLiteral("Id Col"));
        QCOMPARE(w->cmbColumn->count(), 2);

        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QVERIFY(!w->Modified());
        QCOMPARE(value(QStringLiteral("SELECT a.attrelid::regclass || '.' || a.attname FROM pg_depend d "
                                      "JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
                                      "WHERE d.objid = 's4.osq'::regclass AND d.deptype = 'a'")),
                 QStringLiteral("s4.\" Own T\".Id Col"));
        closeAll(w, s);
    }

    // Owner and grants with and without grant option; then only the grant
    // option taken away.
    void schemaOwnerAndGrants()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA sc"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmSchema(s, QStringLiteral("sc"), omDefine);
        // the name row reads once: the schema has no schema box
        QStringList nameRow;
        for (QLabel *l : w->pnlName->findChildren<QLabel *>())
            if (l->isVisibleTo(w->pnlName))
                nameRow << l->text().trimmed();
        QCOMPARE(nameRow, QStringList{QStringLiteral("名前")});
        const qxtest::ServerParams p = qxtest::server();
        QCOMPARE(qxtest::shownText(w->cmbOwner), p.user);
        auto lineOf = [](TqxCheckListBox *l, const QString &text) {
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->text() == text)
                    return i;
            return -1;
        };
        // roles are global to the server: other tests may add some between two
        // loads, so the line is looked up again after every reload
        int rUsage = lineOf(w->chkRole, role("vs_r") + QStringLiteral(" [USAGE] "));
        const int uCreate = lineOf(w->chkUser, role("vs_u") + QStringLiteral(" [CREATE]"));
        const int ownerCreate = lineOf(w->chkUser, p.user + QStringLiteral(" [CREATE]"));
        QVERIFY(rUsage >= 0 && uCreate >= 0 && ownerCreate >= 0);
        // no explicit list: the owner holds both
        QVERIFY(w->chkUser->CheckedL(ownerCreate) && w->chkUser->CheckedL(ownerCreate + 1));

        w->cmbOwner->setCurrentText(role("vs_r"));
        w->chkRole->setCheckedL(rUsage, true);
        w->chkRole->setCheckedR(rUsage, true);
        w->chkUser->setCheckedL(uCreate, true);
        w->chkUsage->setChecked(true);
        w->Compile(w);
        const QString acl = QStringLiteral(
            "SELECT string_agg(CASE WHEN a.grantee = 0 THEN 'public' ELSE pg_get_userbyid(a.grantee) END "
            "|| ':' || a.privilege_type || ':' || a.is_grantable, ' ' ORDER BY 1) "
            "FROM pg_namespace n, aclexplode(n.nspacl) a WHERE n.nspname = 'sc' AND a.grantee <> n.nspowner");
        QCOMPARE(value(QStringLiteral("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = 'sc'")),
                 role("vs_r"));
        QCOMPARE(value(acl), QStringLiteral("public:USAGE:false %1:CREATE:false").arg(role("vs_u")));
        // a role's grants as the new owner: its own lines hold both, with option
        rUsage = lineOf(w->chkRole, role("vs_r") + QStringLiteral(" [USAGE] "));
        QVERIFY(w->chkRole->CheckedL(rUsage) && w->chkRole->CheckedR(rUsage));

        // grant option alone taken away: the privilege stays
        qxtest::execOn(db, QStringLiteral("ALTER SCHEMA sc OWNER TO %1").arg(p.user));
        w->Reload(w);
        rUsage = lineOf(w->chkRole, role("vs_r") + QStringLiteral(" [USAGE] "));
        QVERIFY(rUsage >= 0);
        QVERIFY(w->chkRole->item(rUsage)->text().startsWith(role("vs_r")));
        qxtest::execOn(db, QStringLiteral("GRANT USAGE ON SCHEMA sc TO %1 WITH GRANT OPTION").arg(role("vs_r")));
        w->Reload(w);
        rUsage = lineOf(w->chkRole, role("vs_r") + QStringLiteral(" [USAGE] "));
        QVERIFY(w->chkRole->CheckedR(rUsage));
        QCOMPARE(w->chkRole->item(rUsage)->foreground().color(), QColor(Qt::red));
        w->chkRole->setCheckedR(rUsage, false);
        QStringList alter;
        alter = ddl::schemaAlterSQL(QStringLiteral("sc"), p.user, p.user, w->ControlsGrants(), qxNameCase());
        QCOMPARE(alter, (QStringList{QStringLiteral("REVOKE GRANT OPTION FOR USAGE ON SCHEMA \"sc\" FROM \"%1\"")
                                         .arg(role("vs_r")),
                                     QStringLiteral(";")}));
        w->Compile(w);
        QCOMPARE(value(QStringLiteral("SELECT has_schema_privilege('%1', 'sc', 'USAGE') "
                                      "AND NOT has_schema_privilege('%1', 'sc', 'USAGE WITH GRANT OPTION')")
                           .arg(role("vs_r"))),
                 QStringLiteral("t"));
        closeAll(w, s);
    }

    // Twin roles (" sq", sq, "sq ") read apart in the schema window's
    // grantee list, each with edge blanks in double quotes; the line ticked
    // grants to its own role only.
    void schemaGranteeTwins()
    {
        const QString plain = role("sq");
        const QStringList roles{QStringLiteral(" ") + plain, plain, plain + QStringLiteral(" ")};
        const QStringList shown{QStringLiteral("\" %1\" [USAGE] ").arg(plain), plain + QStringLiteral(" [USAGE] "),
                                QStringLiteral("\"%1 \" [USAGE] ").arg(plain)};
        auto dropAll = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS sq8"));
            for (const QString &r : roles)
                qxtest::execOn(db, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
        });
        for (const QString &r : roles)
            qxtest::execOn(db, QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(r));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA sq8"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmSchema(s, QStringLiteral("sq8"), omDefine);
        QVERIFY(qxtest::makeActive(w));
        for (const QString &t : shown)
            QCOMPARE(w->chkRole->findItems(t, Qt::MatchExactly).size(), 1);
        // a list lays its lines out late: the line wholly on view, where a
        // hit at its middle finds it, before the click
        QListWidgetItem *line = w->chkRole->findItems(shown.at(0), Qt::MatchExactly).value(0);
        QVERIFY(line);
        QTRY_VERIFY([&] {
            w->chkRole->scrollToItem(line);
            const QRect r = w->chkRole->visualItemRect(line);
            return w->chkRole->viewport()->rect().contains(r) && w->chkRole->itemAt(r.center()) == line;
        }());
        QVERIFY(qxtest::clickCellAt(w->chkRole, w->chkRole->indexFromItem(line), w->chkRole->SlotWidth() / 2));
        QVERIFY(w->chkRole->CheckedL(w->chkRole->row(line)));
        QWidget *compileButton = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compileButton && compileButton->isEnabled());
        QTest::mouseClick(compileButton, Qt::LeftButton);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(a.grantee::regrole::text || ':' || a.privilege_type, ' ') "
                                      "FROM pg_namespace n, aclexplode(n.nspacl) a "
                                      "WHERE n.nspname = 'sq8' AND a.grantee <> n.nspowner")),
                 QStringLiteral("\"%1\":USAGE").arg(roles.at(0)));
        closeAll(w, s);
    }

    // A new schema's owner box lists the roles when it drops down (by F4 or
    // Alt+Down): a role picked there by keys owns the schema made.
    void newSchemaOwnerPickedByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("schema");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << QStringLiteral("so_f4");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << QStringLiteral("so_altdown");
    }
    void newSchemaOwnerPickedByKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, schema);
        TfrmObject *s = logon(db);
        main->show();
        auto *w = new TfrmSchema(s, QString(), omDefine);
        auto done = qScopeGuard([&] { closeAll(w, s); });
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(qxtest::makeActive(w->txtName));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClicks(w->txtName, schema);
        QTest::mouseClick(qxtest::textEdit(w->cmbOwner), Qt::LeftButton);
        QTRY_VERIFY(w->cmbOwner->hasFocus());
        QAbstractItemView *list = w->cmbOwner->view();
        QTest::keyClick(w->cmbOwner, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(list->isVisible());
        // the roles (other tests may add theirs meanwhile: roles are the
        // server's)
        const QStringList entries = qxtest::shownEntries(w->cmbOwner);
        const int at = int(entries.indexOf(role("vs_r")));
        QVERIFY2(at >= 0 && entries.contains(role("vs_u")) && entries.contains(qxtest::server().user),
                 qPrintable(entries.join(QLatin1Char(' '))));
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < at; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(PickedName(w->cmbOwner), role("vs_r"));
        clickCompile(w);
        QCOMPARE(value(QStringLiteral("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = '%1'").arg(schema)),
                 role("vs_r"));
    }

    // Comments from the definition page; the source page keeps the view's
    // own column names.
    void viewComments()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA IF NOT EXISTS s1; CREATE TABLE s1.vt(a int, b text); "
            "CREATE VIEW s1.v(x, \"Y y\") AS SELECT a, b FROM s1.vt"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmView(s, QStringLiteral("s1"), QStringLiteral("v"), omDefine);
        QCOMPARE(w->grdColumn->Cells(0, 1), QStringLiteral("x"));
        QCOMPARE(w->grdColumn->Cells(1, 1), QStringLiteral("integer"));
        QCOMPARE(w->grdColumn->Cells(0, 2), QStringLiteral("Y y"));
        // the plan page waits for the plan window
        QVERIFY(!w->pagObject->isTabEnabled(w->pagObject->indexOf(w->tabExplan)));
        w->txtComment->setText(QStringLiteral("ビューの説明"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w) && qxtest::makeActive(w));
        qxtest::typeIntoCell(w->grdColumn, 3, 2, QStringLiteral("it's y"));
        w->Compile(w);
        QCOMPARE(value(QStringLiteral("SELECT obj_description('s1.v'::regclass, 'pg_class')")),
                 QStringLiteral("ビューの説明"));
        QCOMPARE(value(QStringLiteral("SELECT col_description('s1.v'::regclass, 2)")), QStringLiteral("it's y"));

        w->pagObject->setCurrentWidget(w->tabSource);
        const QString src = w->txtSource->text();
        QVERIFY2(src.startsWith(QStringLiteral("CREATE OR REPLACE VIEW \"s1\".\"v\"\n    (\"x\",\"Y y\")\nAS\n")),
                 qPrintable(src));
        // compiled as it stands from the source page: the same view
        w->Compile(w);
        QCOMPARE(value(QStringLiteral("SELECT col_description('s1.v'::regclass, 2)")), QStringLiteral("it's y"));
        closeAll(w, s);
    }

    // The definition page's column grid by keys and clicks: the comment
    // cell opens the editor and it stays open on the next comment (Down, Tab);
    // any other column closes it and takes no typing; what was typed reaches
    // the server as the columns' comments.
    void viewCommentTypedByKeys()
    {
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA IF NOT EXISTS s1; CREATE TABLE s1.kt(a int, b text, c int); "
            "CREATE VIEW s1.kv(x, \"Y y\", z) AS SELECT a, b, c FROM s1.kt"));
        TfrmObject *s = logon(db);
        main->show();
        auto *w = new TfrmView(s, QStringLiteral("s1"), QStringLiteral("kv"), omDefine);
        auto done = qScopeGuard([&] { closeAll(w, s); });
        QVERIFY(QTest::qWaitForWindowExposed(w));
        TqxStringGrid *g = w->grdColumn;
        QVERIFY(qxtest::makeActive(g));
        const auto cell = [g](int c, int r) { return g->model()->index(r - g->FixedRows(), c - g->FixedCols()); };
        QVERIFY(qxtest::clickCell(g, cell(3, 1)));
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("x  note "));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Down);
        QCOMPARE(g->Row(), 2);
        QCOMPARE(g->Col(), 3);
        QVERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("it's y"));
        // the type column: no editor, and typing changes nothing
        QVERIFY(qxtest::clickCell(g, cell(1, 3)));
        QTRY_COMPARE(g->Col(), 1);
        QVERIFY(!g->EditorMode());
        QTest::keyClicks(g, QStringLiteral("9"));
        QVERIFY(!g->EditorMode());
        QCOMPARE(g->Cells(1, 3), QStringLiteral("integer"));
        // Tab on to the row's comment: the editor again
        QTest::keyClick(g, Qt::Key_Tab);
        QTest::keyClick(g, Qt::Key_Tab);
        QCOMPARE(g->Col(), 3);
        QVERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("zed"));
        clickCompile(w);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(coalesce(col_description('s1.kv'::regclass, n), '-'), '|' "
                                      "ORDER BY n) FROM generate_series(1, 3) n")),
                 QStringLiteral("x  note |it's y|zed"));
        QCOMPARE(value(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                      "WHERE attrelid = 's1.kv'::regclass AND attnum = 3")),
                 QStringLiteral("integer"));
    }

    // The source page shows a view's query as the script output writes it:
    // a table of the session's own schema under its schema, one ";" after
    // the query; the session's search path is its own afterwards, and the
    // source compiles back to the same view.
    void viewSourceIsQualified()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE public.qt(a int); "
                                          "CREATE VIEW public.qv AS SELECT a FROM public.qt WHERE a > 0"));
        TfrmObject *s = logon(db);
        auto *w = new TfrmView(s, QStringLiteral("public"), QStringLiteral("qv"), omDefine);
        w->pagObject->setCurrentWidget(w->tabSource);
        const QString src = w->txtSource->text();
        QVERIFY2(src.contains(QStringLiteral("FROM public.qt")), qPrintable(src));
        QVERIFY2(!src.contains(QRegularExpression(QStringLiteral(";\\s*;"))), qPrintable(src));
        pg::Query *q = s->OpenSQL(QStringLiteral("SELECT current_setting('search_path')"));
        QCOMPARE(q->fields(0).asString(), QStringLiteral("public"));
        q->close();
        const QString before = value(QStringLiteral("SELECT pg_get_viewdef('public.qv'::regclass)"));
        w->Compile(w);
        QCOMPARE(value(QStringLiteral("SELECT pg_get_viewdef('public.qv'::regclass)")), before);
        closeAll(w, s);
    }

    // The table, view and sequence windows, like every definition window,
    // have their button on the main window's task bar, named after their
    // object; a click on one brings its window to the front.
    void definitionWindowsOnTheTaskBar()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA tb; CREATE TABLE tb.tt(a int); "
                                          "CREATE VIEW tb.tv AS SELECT a FROM tb.tt; CREATE SEQUENCE tb.ts"));
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->tolTask->show();
        TfrmObject *s = logon(db);
        const QList<QPointer<TqxForm>> windows{
            TfrmTable::Create(s, QStringLiteral("tb"), QStringLiteral("tt"), omDefine, 0),
            new TfrmView(s, QStringLiteral("tb"), QStringLiteral("tv"), omDefine),
            new TfrmSeq(s, QStringLiteral("tb"), QStringLiteral("ts"), omDefine)};
        const QStringList names{QStringLiteral("tt"), QStringLiteral("tv"), QStringLiteral("ts")};
        for (int i = 0; i < windows.size(); ++i) {
            QToolButton *b = windows.at(i)->TaskButton();
            QVERIFY2(b, qPrintable(names.at(i)));
            QVERIFY(main->tolTask->isAncestorOf(b));
            QCOMPARE(b->text(), names.at(i));
        }
        QWidget *first = windows.first()->parentWidget();
        QVERIFY(static_cast<QWidget *>(main->mdiMain->activeSubWindow()) != first);
        QTest::mouseClick(windows.first()->TaskButton(), Qt::LeftButton);
        QCOMPARE(static_cast<QWidget *>(main->mdiMain->activeSubWindow()), first);
        for (const QPointer<TqxForm> &w : windows) {
            w->SetModified(false);
            w->CloseWindow();
        }
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->hide();
    }

    // A view whose text holds a line break inside a string constant,
    // compiled unchanged from its source page: the constant is the same
    // bytes afterwards (no carriage return crept in).
    void viewConstantLineBreak()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS s1; "
                                          "CREATE VIEW s1.lf AS SELECT E'it''s\\nmulti'::text AS c"));
        const QString bytes = QStringLiteral("SELECT encode(convert_to(c, 'UTF8'), 'hex') FROM s1.lf");
        const QString def = QStringLiteral("SELECT pg_get_viewdef('s1.lf'::regclass)");
        QCOMPARE(value(bytes), QStringLiteral("697427730a6d756c7469"));
        const QString before = value(def);
        TfrmObject *s = logon(db);
        auto *w = new TfrmView(s, QStringLiteral("s1"), QStringLiteral("lf"), omSource);
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        w->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(value(bytes), QStringLiteral("697427730a6d756c7469"));
        QCOMPARE(value(def), before);
        closeAll(w, s);
    }

    // A view whose constants hold carriage returns (CR LF, a lone CR),
    // compiled from its source page after the user added a line with the
    // editor's own line end: the constants are the same bytes afterwards,
    // whatever that line end is.
    // A new view: the name typed in its name box names the view the source
    // page's CREATE makes, blanks and capitals as typed.
    void newViewTakesTheTypedName()
    {
        TfrmObject *s = logon(db);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto *w = new TfrmView(s, QStringLiteral("public"), QString(), omDefine);
        QVERIFY(w->IsNew());
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClicks(w->txtName, QStringLiteral("New v"));
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!w->txtName->hasFocus());
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("CREATE OR REPLACE VIEW \"public\".\"New v\" AS"));
        // the query on the empty line below the header
        QTest::keyClick(w->txtSource, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Down);
        QTest::keyClicks(w->txtSource, QStringLiteral("SELECT 1 AS a"));
        QWidget *compile = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compile && compile->isEnabled());
        QTest::mouseClick(compile, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_views WHERE schemaname = 'public' AND viewname = 'New v'")),
                 QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("SELECT pg_get_viewdef('public.\"New v\"'::regclass)")), QStringLiteral(" SELECT 1 AS a;"));
        QVERIFY(!w->IsNew());
        closeAll(w, s);
        main->hide();
    }

    // The data page of a view made in its own window reads that view: the
    // name typed, then typed anew (the source's header follows it), the
    // query typed, 作成; the data tab then shows the view's row without a
    // message, and 戻す there reads it again.
    void newViewDataPage()
    {
        TfrmObject *s = logon(db);
        TfrmView *w = nullptr;
        newViewNamed(s, QStringLiteral("public"), QStringLiteral("first"), w);
        QVERIFY(w);
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClick(w->txtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtName, QStringLiteral("dv"));
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!w->txtName->hasFocus());
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("CREATE OR REPLACE VIEW \"public\".\"dv\" AS"));
        QTest::keyClick(w->txtSource, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Down);
        QTest::keyClicks(w->txtSource, QStringLiteral("SELECT 5 AS x"));
        clickCompile(w);
        QVERIFY(!w->IsNew());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_views WHERE schemaname = 'public' AND viewname = 'dv'")),
                 QStringLiteral("1"));
        QStringList said;
        qxui::Dialogs::setResponder([&said](const qxui::DialogRequest &q) {
            said << q.text;
            return qxui::DialogAnswer();
        });
        const auto restore = qScopeGuard([] {
            qxui::Dialogs::setResponder([](const qxui::DialogRequest &q) {
                qWarning("unexpected dialog: %s", qPrintable(q.text));
                qxui::DialogAnswer a;
                a.button = QMessageBox::Yes;
                return a;
            });
        });
        QTabBar *bar = w->pagObject->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagObject->indexOf(w->tabData)).center());
        QCOMPARE(w->pagObject->currentWidget(), w->tabData);
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QVERIFY(w->fraData->Active());
        QCOMPARE(w->fraData->qryData()->recordCount(), 1);
        w->fraData->qryData()->first();
        QCOMPARE(w->fraData->qryData()->fields(0).asInteger(), 5);
        QWidget *reload = w->tolMain->widgetForAction(w->actReload);
        QVERIFY(reload && reload->isEnabled());
        QTest::mouseClick(reload, Qt::LeftButton);
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(w->fraData->qryData()->recordCount(), 1);
        closeAll(w, s);
        main->hide();
    }

    // The source page completes names from the window's session: typed key
    // by key, the point after a schema opens the list of its objects (once:
    // a point inside a literal is text), a row picked by keys goes in, and
    // the view made reads as typed.
    void viewSourceCompletes()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA s8; CREATE TABLE s8.tab1 (a int); CREATE TABLE s8.tab2 (a int)"));
        qxOption.CodeAssist = true;
        TfrmObject *s = logon(db);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto *w = new TfrmView(s, QStringLiteral("public"), QString(), omDefine);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClicks(w->txtName, QStringLiteral("picked"));
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTRY_VERIFY(w->txtSource->hasFocus());
        QTest::keyClick(w->txtSource, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Down);
        int opened = 0;
        const auto type = [&](const QString &keys) {
            for (const QChar c : keys) {
                const bool before = w->txtSource->CodeAssist();
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                opened += !before && w->txtSource->CodeAssist() ? 1 : 0;
            }
        };
        type(QStringLiteral("SELECT 's8. x' || count(*) AS a FROM s8."));
        QCOMPARE(opened, 1);
        QVERIFY(w->txtSource->CodeAssist());
        type(QStringLiteral("ta"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w->txtSource->CodeAssist());
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 1, 1),
                 QStringLiteral("SELECT 's8. x' || count(*) AS a FROM s8.tab1"));
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(value(QStringLiteral("SELECT a FROM public.picked")), QStringLiteral("s8. x0"));
        QVERIFY2(value(QStringLiteral("SELECT pg_get_viewdef('public.picked'::regclass)")).contains(QStringLiteral("s8.tab1")),
                 "the picked table");
        closeAll(w, s);
        main->hide();
    }

    // A new view whose source was cleared gets its header from the names in
    // the boxes, each quoted once: a schema whose name holds double quotes
    // is that schema, not its unquoted twin, and a view name typed in
    // quotes is the name inside them, as every box reads a typed name. The
    // view lands where the header says.
    void newViewHeaderQuotesNamesOnce_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("header");
        QTest::newRow("schema named with quotes") << "\"x\"" << "v1" << "v1" << "CREATE VIEW \"\"\"x\"\"\".\"v1\" AS";
        QTest::newRow("its plain twin") << "x" << "v2" << "v2" << "CREATE VIEW \"x\".\"v2\" AS";
        QTest::newRow("view named in quotes") << "x" << "\"V3\"" << "V3" << "CREATE VIEW \"x\".\"V3\" AS";
    }
    void newViewHeaderQuotesNamesOnce()
    {
        QFETCH(QString, schema);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        QFETCH(QString, header);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS x; CREATE SCHEMA IF NOT EXISTS \"\"\"x\"\"\""));
        TfrmObject *s = logon(db);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto *w = new TfrmView(s, schema, QString(), omDefine);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->Schema(), schema);
        // the source cleared by keys, then the name typed
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Delete);
        QVERIFY(w->txtSource->text().isEmpty());
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClicks(w->txtName, typed);
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!w->txtName->hasFocus());
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0), header);
        QTest::keyClick(w->txtSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->txtSource, QStringLiteral(" 1 AS a"));
        QWidget *compile = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compile && compile->isEnabled());
        QTest::mouseClick(compile, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // read back: the view is in that schema, under that name, and only there
        QCOMPARE(value(QStringLiteral("SELECT string_agg(format('[%s].[%s]', schemaname, viewname), ' ') FROM pg_views "
                                      "WHERE viewname = %1").arg(QuoteLiteral(named))),
                 QStringLiteral("[%1].[%2]").arg(schema, named));
        QVERIFY(!w->IsNew());
        closeAll(w, s);
        main->hide();
    }

    // A new view whose header the user wrote: renaming the view in its name
    // box changes the quoted old name where the header has it, not its case
    // twin written on an earlier line ("AB" is another object than "Ab").
    void newViewRenamedInAHeaderTheUserWrote()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS x"));
        TfrmObject *s = logon(db);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto *w = new TfrmView(s, QStringLiteral("x"), QString(), omDefine);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClicks(w->txtName, QStringLiteral("Ab"));
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!w->txtName->hasFocus());
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("CREATE OR REPLACE VIEW \"x\".\"Ab\" AS"));
        // the user's own text (pasted, say) in place of the window's header
        w->txtSource->setText(QStringLiteral("-- after x.\"AB\"\nCREATE VIEW x.\"Ab\" AS SELECT 1 AS a"));
        // renamed by keys
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClick(w->txtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtName, QStringLiteral("Cd"));
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QTRY_VERIFY(!w->txtName->hasFocus());
        QCOMPARE(w->txtSource->text().split(QLatin1Char('\n')).constFirst().trimmed(), QStringLiteral("-- after x.\"AB\""));
        QCOMPARE(w->txtSource->text().split(QLatin1Char('\n')).value(1).trimmed(),
                 QStringLiteral("CREATE VIEW x.\"Cd\" AS SELECT 1 AS a"));
        closeAll(w, s);
        main->hide();
    }

    // A new view whose header the user pasted, names folded (the option
    // off): the name box changed from v8 to v9 renames the view in the
    // header only where the header names v8 as a whole name, as the server
    // reads it; a longer name that begins like it, a comment and a literal
    // stay, and the view is made where the header says.
    void newViewHeaderRenamedAsWholeName_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("views");
        QTest::newRow("a longer name") << "CREATE VIEW s8.v8_all AS SELECT 1 AS one;"
                                       << "CREATE VIEW s8.v8_all AS SELECT 1 AS one;" << "v8_all";
        QTest::newRow("a body that names it") << "CREATE VIEW s8.v8_all AS SELECT one FROM s8.v8;"
                                              << "CREATE VIEW s8.v8_all AS SELECT one FROM s8.v8;" << "v8_all";
        QTest::newRow("a comment before it") << "-- s8.v8 is old\nCREATE VIEW s8.v8 AS SELECT 1 AS one;"
                                             << "-- s8.v8 is old\nCREATE VIEW s8.v9 AS SELECT 1 AS one;" << "v9";
        QTest::newRow("written in capitals") << "CREATE VIEW s8 . V8 AS SELECT 's8.v8' AS one;"
                                             << "CREATE VIEW s8 . v9 AS SELECT 's8.v8' AS one;" << "v9";
        QTest::newRow("its quoted case twin") << "CREATE VIEW s8.\"V8\" AS SELECT 1 AS one;"
                                              << "CREATE VIEW s8.\"V8\" AS SELECT 1 AS one;" << "V8";
    }
    // The editor's text with its line ends as "\n".
    static QString sourceText(TfrmView *w) { return w->txtSource->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
    void newViewHeaderRenamedAsWholeName()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, header);
        QFETCH(QString, views);
        const bool saved = qxOption.UseLowerName;
        const auto restore = qScopeGuard([&] { qxOption.UseLowerName = saved; });
        qxOption.UseLowerName = false;
        // a table of the old name for a body to read
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS s8 CASCADE; CREATE SCHEMA s8; CREATE TABLE s8.v8 (one int)"));
        TfrmObject *s = logon(db);
        TfrmView *w = nullptr;
        newViewNamed(s, QStringLiteral("s8"), QStringLiteral("v8"), w);
        QVERIFY(w);
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("CREATE OR REPLACE VIEW s8.v8 AS"));
        // the user's own text pasted over the window's
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(sourceText(w), pasted);
        // the name box: v8 becomes v9
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClick(w->txtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtName, QStringLiteral("v9"));
        QTest::keyClick(w->txtName, Qt::Key_Tab);
        QTRY_VERIFY(!w->txtName->hasFocus());
        QCOMPARE(sourceText(w), header);
        // made, the window reads its view as the boxes name it: a header that
        // names another view made no view of that name, so the window stays
        // a new view's (nothing to read, nothing said)
        QStringList said;
        {
            qxui::ScopedResponder record([&said](const qxui::DialogRequest &q) {
                said << q.text;
                qxui::DialogAnswer a;
                a.button = QMessageBox::Ok;
                return a;
            });
            clickCompile(w);
        }
        QCOMPARE(value(QStringLiteral("SELECT string_agg(viewname, ',' ORDER BY viewname) FROM pg_views "
                                      "WHERE schemaname = 's8'")),
                 views);
        QCOMPARE(said, QStringList());
        QCOMPARE(w->IsNew(), views != QLatin1String("v9"));
        closeAll(w, s);
        main->hide();
    }

    // A new view named as a view that exists: its OR REPLACE header asks
    // before the view is replaced, No by default. No (Enter, Escape) keeps
    // the view and the window with the user's text; Yes replaces it.
    void newViewOverAnExistingOneAsks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("query");
        QTest::newRow("Enter takes the default No") << int(Qt::Key_Return) << " SELECT 1 AS a;";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << " SELECT 1 AS a;";
        QTest::newRow("Yes") << int(Qt::Key_Y) << " SELECT 42 AS a;";
    }
    void newViewOverAnExistingOneAsks()
    {
        QFETCH(int, key);
        QFETCH(QString, query);
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS s8 CASCADE; CREATE SCHEMA s8; "
                                          "CREATE VIEW s8.v9 AS SELECT 1 AS a; CREATE VIEW s8.v10 AS SELECT 1 AS a"));
        TfrmObject *s = logon(db);
        TfrmView *w = nullptr;
        newViewNamed(s, QStringLiteral("s8"), QStringLiteral("v9"), w);
        QVERIFY(w);
        QVERIFY(w->txtSource->text().section(QLatin1Char('\n'), 0, 0).startsWith(QStringLiteral("CREATE OR REPLACE VIEW ")));
        QTest::keyClick(w->txtSource, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Down);
        QTest::keyClicks(w->txtSource, QStringLiteral("SELECT 42 AS a"));
        const QString typed = w->txtSource->text();
        const QStringList boxes = compileAnswering(w, Qt::Key(key));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.constFirst().contains(QStringLiteral("既に存在します")) && boxes.constFirst().contains(QStringLiteral("s8.v9"))
                     && !boxes.constFirst().contains(QStringLiteral("v10")),
                 qPrintable(boxes.constFirst()));
        QCOMPARE(value(QStringLiteral("SELECT pg_get_viewdef('s8.v9'::regclass)")), query);
        const bool replaced = key == Qt::Key_Y;
        QCOMPARE(w->IsNew(), !replaced);
        if (!replaced)
            QCOMPARE(w->txtSource->text(), typed);
        closeAll(w, s);
        main->hide();
    }

    // An existing view's source whose header the user turned to another
    // view that exists: its OR REPLACE would replace that one, which is
    // asked first (Enter: No, both stay); its own header asks nothing.
    void viewSourceOverAnotherViewAsks_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("v9");
        QTest::addColumn<QString>("v10");
        QTest::newRow("its own") << "CREATE OR REPLACE VIEW s8.v9 AS" << false << " SELECT 42 AS a;" << " SELECT 1 AS a;";
        QTest::newRow("another view") << "CREATE OR REPLACE VIEW s8.v10 AS" << true << " SELECT 1 AS a;" << " SELECT 1 AS a;";
    }
    void viewSourceOverAnotherViewAsks()
    {
        QFETCH(QString, header);
        QFETCH(bool, asked);
        QFETCH(QString, v9);
        QFETCH(QString, v10);
        qxtest::execOn(db, QStringLiteral("DROP SCHEMA IF EXISTS s8 CASCADE; CREATE SCHEMA s8; "
                                          "CREATE VIEW s8.v9 AS SELECT 1 AS a; CREATE VIEW s8.v10 AS SELECT 1 AS a"));
        TfrmObject *s = logon(db);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto *w = new TfrmView(s, QStringLiteral("s8"), QStringLiteral("v9"), omSource);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(qxtest::makeActive(w->txtSource));
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        // the whole text typed anew: the header, then the query
        QTest::keyClick(w->txtSource, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Delete);
        QTest::keyClicks(w->txtSource, header + QStringLiteral(" SELECT 42 AS a"));
        const QStringList boxes = compileAnswering(w, Qt::Key_Return);
        QCOMPARE(boxes.filter(QStringLiteral("既に存在します")).size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(boxes.constFirst().contains(QStringLiteral("s8.v10")), qPrintable(boxes.constFirst()));
        QCOMPARE(value(QStringLiteral("SELECT pg_get_viewdef('s8.v9'::regclass)")), v9);
        QCOMPARE(value(QStringLiteral("SELECT pg_get_viewdef('s8.v10'::regclass)")), v10);
        closeAll(w, s);
        main->hide();
    }

    // The new view's schema box drops down by its arrow, Alt+Down and F4
    // with every schema of the database (those the user made and the
    // system's own, as the session lists them), and a schema picked there
    // by keys is where the view is made, its header following the pick.
    void newViewSchemaBoxByKeys()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS s8b; CREATE SCHEMA IF NOT EXISTS \"S8b\"; "
                                          "CREATE SCHEMA IF NOT EXISTS \" s8b\""));
        // every schema but the system's pg_* ones (pg_catalog kept)
        const QStringList schemas =
            value(QStringLiteral("SELECT string_agg(nspname, '|' ORDER BY nspname) FROM pg_namespace "
                                 "WHERE left(nspname, 3) <> 'pg_' OR nspname = 'pg_catalog'"))
                .split(QLatin1Char('|'));
        QVERIFY(schemas.contains(QStringLiteral("S8b")) && schemas.contains(QStringLiteral("information_schema")));
        TfrmObject *s = logon(db);
        TfrmView *w = nullptr;
        newViewNamed(s, QStringLiteral("public"), QStringLiteral("v8"), w);
        QVERIFY(w);
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("CREATE OR REPLACE VIEW \"public\".\"v8\" AS"));

        TNameBox *box = w->cmbSchema;
        QAbstractItemView *list = box->view();
        const auto names = [box] {
            QStringList out;
            for (int i = 0; i < box->count(); ++i)
                out << NameAt(box, i);
            return out;
        };
        QVERIFY(!list->isVisible());
        // its arrow
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(names(), schemas);
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(names(), schemas);
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QTest::keyClick(box, Qt::Key_F4);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(names(), schemas);
        // "S8b" picked by keys from the top of the list
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < schemas.indexOf(QStringLiteral("S8b")); ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(PickedName(box), QStringLiteral("S8b"));
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(w->txtSource->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("CREATE OR REPLACE VIEW \"S8b\".\"v8\" AS"));
        // the query on the empty line below the header
        QTest::mouseClick(w->txtSource->viewport(), Qt::LeftButton);
        QTest::keyClick(w->txtSource, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Down);
        QTest::keyClicks(w->txtSource, QStringLiteral("SELECT 1 AS a"));
        clickCompile(w);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(format('[%s].[%s]', schemaname, viewname), ' ') FROM pg_views "
                                      "WHERE viewname = 'v8'")),
                 QStringLiteral("[S8b].[v8]"));
        closeAll(w, s);
        main->hide();
    }

    void viewConstantCarriageReturns_data()
    {
        QTest::addColumn<int>("eol");
        QTest::newRow("CR LF") << int(QsciScintilla::EolWindows);
        QTest::newRow("LF") << int(QsciScintilla::EolUnix);
        QTest::newRow("CR") << int(QsciScintilla::EolMac);
    }
    void viewConstantCarriageReturns()
    {
        QFETCH(int, eol);
        const QString name = QStringLiteral("cr%1").arg(eol);
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA IF NOT EXISTS s1; "
                                          "CREATE VIEW s1.%1 AS SELECT E'r\\r\\ns'::text AS a, E'u\\rv'::text AS b").arg(name));
        const QString bytes = QStringLiteral("SELECT encode(convert_to(a || '|' || b, 'UTF8'), 'hex') FROM s1.%1").arg(name);
        const QString def = QStringLiteral("SELECT pg_get_viewdef('s1.%1'::regclass)").arg(name);
        const QString expected = QStringLiteral("720d0a73") + QStringLiteral("7c") + QStringLiteral("750d76");
        QCOMPARE(value(bytes), expected);
        const QString before = value(def);
        TfrmObject *s = logon(db);
        auto *w = new TfrmView(s, QStringLiteral("s1"), name, omSource);
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        main->show();
        w->show();
        w->txtSource->setEolMode(QsciScintilla::EolMode(eol));
        w->txtSource->setFocus();
        QTest::keyClick(w->txtSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w->txtSource, Qt::Key_Return);
        QVERIFY(w->Modified() || w->txtSource->isModified());
        QWidget *compile = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compile && compile->isEnabled());
        QTest::mouseClick(compile, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(value(bytes), expected);
        QCOMPARE(value(def), before);
        closeAll(w, s);
        main->hide();
    }

    // Compiled unchanged from their source pages: a view keeps its options
    // and check option; a materialized view is made again after the user
    // saw what goes with it, and keeps its index, grant and comment.
    void viewOptionsAndMaterializedFromSource()
    {
        QX_SKIP_BEFORE(150000, "a view's security_invoker");
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA IF NOT EXISTS s1; CREATE TABLE IF NOT EXISTS s1.base(a int, b text);"
            "CREATE VIEW s1.opt WITH (security_barrier = true, security_invoker = true) AS "
            "SELECT a, b FROM s1.base WHERE a > 0 WITH LOCAL CHECK OPTION;"
            "CREATE MATERIALIZED VIEW s1.mat AS SELECT a, count(*) AS n FROM s1.base GROUP BY a;"
            "CREATE UNIQUE INDEX mat_a ON s1.mat (a); COMMENT ON INDEX s1.mat_a IS 'key';"
            "COMMENT ON MATERIALIZED VIEW s1.mat IS 'counted'; GRANT SELECT ON s1.mat TO %1;")
                               .arg(role("vs_r")));
        const QString options = QStringLiteral("SELECT string_agg(o, ',' ORDER BY o) FROM pg_class, unnest(reloptions) o WHERE oid = 's1.opt'::regclass");
        QCOMPARE(value(options), QStringLiteral("check_option=local,security_barrier=true,security_invoker=true"));
        const QString mat = QStringLiteral(
            "SELECT concat_ws(' | ', (SELECT string_agg(indexname, ',') FROM pg_indexes WHERE schemaname = 's1' AND tablename = 'mat'),"
            " obj_description('s1.mat_a'::regclass, 'pg_class'), obj_description('s1.mat'::regclass, 'pg_class'),"
            " has_table_privilege('%1', 's1.mat', 'SELECT'), (SELECT relkind FROM pg_class WHERE oid = 's1.mat'::regclass))")
                                .arg(role("vs_r"));
        QCOMPARE(value(mat), QStringLiteral("mat_a | key | counted | t | m"));

        QStringList asked;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        TfrmObject *s = logon(db);
        auto *w = new TfrmView(s, QStringLiteral("s1"), QStringLiteral("opt"), omSource);
        w->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(value(options), QStringLiteral("check_option=local,security_barrier=true,security_invoker=true"));
        w->SetModified(false);
        w->close();

        auto *m = new TfrmView(s, QStringLiteral("s1"), QStringLiteral("mat"), omSource);
        const QString oid = value(QStringLiteral("SELECT 's1.mat'::regclass::oid"));
        m->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("mat_a")) && asked.first().contains(role("vs_r")),
                 qPrintable(asked.first()));
        QVERIFY(value(QStringLiteral("SELECT 's1.mat'::regclass::oid")) != oid);   // made again
        QCOMPARE(value(mat), QStringLiteral("mat_a | key | counted | t | m"));
        closeAll(m, s);
    }

    // Compiled unchanged from its source page, a materialized view made
    // again keeps its column grants and a column's statistics target, and a
    // view its column default and column grant, as the dump reads them. A
    // view changed since its window read it is not made again from the old
    // text: the user is told to reload, and the view stays as it is.
    void viewColumnsKeptFromSource()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA s2; CREATE TABLE s2.base(a int, b text); INSERT INTO s2.base VALUES (1, 'x');"
            "CREATE MATERIALIZED VIEW s2.mv AS SELECT a, b FROM s2.base;"
            "GRANT SELECT (a) ON s2.mv TO %1; GRANT SELECT (b) ON s2.mv TO %1 WITH GRANT OPTION;"
            "ALTER MATERIALIZED VIEW s2.mv ALTER COLUMN a SET STATISTICS 321;"
            "CREATE VIEW s2.v AS SELECT a, b FROM s2.base;"
            "ALTER VIEW s2.v ALTER COLUMN b SET DEFAULT 'dflt'; GRANT UPDATE (b) ON s2.v TO %1;")
                               .arg(role("vs_r")));
        const QStringList s2{QStringLiteral("-n"), QStringLiteral("s2")};
        const QString before = qxtest::schemaDump(db, s2);
        for (const QString &kept : {QStringLiteral("GRANT SELECT(a) ON TABLE s2.mv TO %1;").arg(role("vs_r")),
                                    QStringLiteral("GRANT SELECT(b) ON TABLE s2.mv TO %1 WITH GRANT OPTION;").arg(role("vs_r")),
                                    QStringLiteral("ALTER COLUMN a SET STATISTICS 321;"),
                                    QStringLiteral("ALTER COLUMN b SET DEFAULT 'dflt'::text;"),
                                    QStringLiteral("GRANT UPDATE(b) ON TABLE s2.v TO %1;").arg(role("vs_r"))})
            QVERIFY2(before.contains(kept), qPrintable(kept));

        QStringList asked;
        qxui::ScopedResponder r([&](const qxui::DialogRequest &q) {
            asked << q.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        TfrmObject *s = logon(db);
        const QString mvOid = QStringLiteral("SELECT 's2.mv'::regclass::oid");
        const QString oid = value(mvOid);
        auto *m = new TfrmView(s, QStringLiteral("s2"), QStringLiteral("mv"), omSource);
        m->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("GRANT (COLUMN) ") + role("vs_r")), qPrintable(asked.first()));
        QVERIFY(value(mvOid) != oid);   // made again
        auto *v = new TfrmView(s, QStringLiteral("s2"), QStringLiteral("v"), omSource);
        v->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(qxtest::schemaDump(db, s2), before);
        v->SetModified(false);
        v->close();

        // changed meanwhile: refused before anything runs
        qxtest::execOn(db, QStringLiteral("ALTER MATERIALIZED VIEW s2.mv ALTER COLUMN a SET STATISTICS 50"));
        const QString now = value(mvOid);
        asked.clear();
        m->actCompile->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("最新の情報に更新")) && asked.first().contains(QStringLiteral("COLUMN \"a\"")),
                 qPrintable(asked.first()));
        QCOMPARE(value(mvOid), now);
        QCOMPARE(value(QStringLiteral("SELECT attstattarget FROM pg_attribute WHERE attrelid = 's2.mv'::regclass AND attname = 'a'")),
                 QStringLiteral("50"));
        closeAll(m, s);
    }

    // The scripts of schemas, sequences and views run into an empty
    // database reproduce the schema dump of the original.
    void roundTrip()
    {
        QX_SKIP_UNLESS_PG_DUMP_FITS();
        const QString src = qxtest::createDatabase(QStringLiteral("objsrc"));
        const QString dst = qxtest::createDatabase(QStringLiteral("objdst"));
        struct Drop {
            QString a, b;
            ~Drop()
            {
                for (const QString &d : {a, b})
                    qxtest::execOn(QStringLiteral("postgres"),
                                   QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(d));
            }
        } drop{src, dst};
        const QString tables = QStringLiteral(
            "CREATE TABLE \"Sch 1\".t(id integer, \"名前\" text, \"q\"\"x\" numeric(10,2));");
        qxtest::execOn(src, QStringLiteral(
            // (the dump lists grants in the order they were made; the script
            // makes public's first)
            "CREATE SCHEMA \"Sch 1\"; GRANT CREATE ON SCHEMA \"Sch 1\" TO PUBLIC; "
            "GRANT USAGE ON SCHEMA \"Sch 1\" TO %1 WITH GRANT OPTION; ")
                                .arg(role("vs_r"))
                            + tables + QStringLiteral(
            "CREATE SEQUENCE \"Sch 1\".plain; "
            "CREATE SEQUENCE \"Sch 1\".\"Owned\" AS integer OWNED BY \"Sch 1\".t.id; "
            "CREATE SEQUENCE \"Sch 1\".limits INCREMENT 5 MINVALUE 10 MAXVALUE 1000 START 20 CACHE 3 CYCLE; "
            "CREATE SEQUENCE \"Sch 1\".down INCREMENT -1; "
            "CREATE VIEW \"Sch 1\".\"ビュー\"(\"列 1\", b) AS SELECT id, \"名前\" FROM \"Sch 1\".t WHERE id > 0; "
            "COMMENT ON VIEW \"Sch 1\".\"ビュー\" IS 'a view''s comment'; "
            "COMMENT ON COLUMN \"Sch 1\".\"ビュー\".b IS 'name'; "
            "CREATE MATERIALIZED VIEW \"Sch 1\".mv AS SELECT count(*) AS n FROM \"Sch 1\".t WITH NO DATA; "
            "COMMENT ON MATERIALIZED VIEW \"Sch 1\".mv IS 'counts';"));

        TfrmObject *s = logon(src);
        QStringList script;
        auto add = [&](const std::function<void(QIODevice *)> &write) {
            QBuffer b;
            b.open(QIODevice::WriteOnly);
            write(&b);
            script << scriptText(b.data()).split(QStringLiteral("\r\n"));
        };
        const QString sch = QStringLiteral("Sch 1");
        add([&](QIODevice *b) { TfrmSchema::GetScript(s, sch, b); });
        script << tables << QStringLiteral(";");
        for (const char *n : {"plain", "Owned", "limits", "down"})
            add([&](QIODevice *b) { TfrmSeq::GetScript(s, sch, QString::fromUtf8(n), b); });
        for (const QString &n : {QStringLiteral("ビュー"), QStringLiteral("mv")})
            add([&](QIODevice *b) { TfrmView::GetScript(s, sch, n, b); });
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const QString &stmt : ddl::splitScript(script))
            if (!stmt.trimmed().isEmpty())
                qxtest::execOn(dst, stmt);
        QCOMPARE(dump(dst).split(QLatin1Char('\n')), dump(src).split(QLatin1Char('\n')));
    }
};

QX_TEST_MAIN(TestObjWindows)
#include "tst_objwindows.moc"
