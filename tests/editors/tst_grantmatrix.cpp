#include "qxtestpeer.h"
#include "qxgridinput.h"

#include "data/fieldlist/ffldlist.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/grant/fgrant.h"
#include "editors/matrix/fmatrix.h"
#include "editors/define/qxwherepanel.h"
#include "data/frame/rdata.h"
#include "platform/pg/pgquery.h"
#include "editors/view/fview.h"
#include "editors/objwindows.h"
#include "shell/controls/qxchklst.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxgrid.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxreg.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_optrec.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QCheckBox>
#include <QClipboard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

// The bulk privilege window and the dependency matrix on the real server,
// over a real object list selection; and the view window's data page.
class TestGrantMatrix : public QObject
{
    Q_OBJECT

    QString db;
    QString suffix;
    std::unique_ptr<TfrmMain> main;
    QStringList asked;

    QString value(const QString &sql) { return qxtest::peerValue(db, sql); }
    QString role(const char *base) const { return QString::fromLatin1(base) + suffix; }
    // The privileges a role holds on an object, "*" after those it may
    // grant on, sorted: e.g. "SELECT*,UPDATE".
    QString privs(const QString &aclExpr, const QString &grantee)
    {
        return value(QStringLiteral("SELECT coalesce(string_agg(privilege_type || CASE WHEN is_grantable THEN '*' "
                                    "ELSE '' END, ',' ORDER BY privilege_type), '') FROM aclexplode((%1)) "
                                    "WHERE grantee = '%2'::regrole")
                         .arg(aclExpr, grantee));
    }
    static QString relAcl(const QString &rel)
    {
        return QStringLiteral("SELECT coalesce(relacl, acldefault('r', relowner)) FROM pg_class WHERE oid = '%1'::regclass").arg(rel);
    }
    static QString funAcl(const QString &fn)
    {
        return QStringLiteral("SELECT coalesce(proacl, acldefault('f', proowner)) FROM pg_proc WHERE oid = '%1'::regprocedure").arg(fn);
    }

    TfrmObject *logon() { return qxtest::logon(main.get(), db); }
    // Every question answered Yes with its boxes ticked, the texts recorded.
    qxui::Dialogs::Responder answerYes()
    {
        return [this](const qxui::DialogRequest &q) {
            asked << q.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            a.checkStates = QList<bool>(q.checkItems.size(), true);
            return a;
        };
    }
    // Shows the schema's objects and selects the named rows.
    static void select(TfrmObject *s, const QString &schema, const QStringList &names)
    {
        qxtest::showNode(s, {schema});
        qxtest::selectRows(s, names);
    }
    static void pickGrantee(TfrmGrant *w, const QString &name)
    {
        for (int i = 0; i < w->lstUser->ItemCount(); ++i)
            if (w->lstUser->Item(i)->Caption() == name) {
                w->lstUser->Item(i)->setSelected(true);
                return;
            }
        QFAIL(qPrintable("no grantee " + name));
    }
    static int line(TfrmGrant *w, const QString &keyword)
    {
        for (int i = 0; i < w->chkGrant->count(); ++i)
            if (w->chkGrant->item(i)->text().startsWith(keyword + QLatin1Char('(')))
                return i;
        return -1;
    }
    static QStringList grantedRows(TfrmGrant *w)
    {
        QStringList r;
        for (int i = 0; i < w->lstGrant->ItemCount(); ++i) {
            TqxListItem *it = w->lstGrant->Item(i);
            r << it->Caption() + QLatin1Char(' ') + it->SubItem(0) + QLatin1Char(' ') + it->SubItem(1)
                     + QLatin1Char(' ') + it->SubItem(2);
        }
        r.sort();
        return r;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();

        suffix = QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("grantmx"));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("CREATE ROLE %1 NOLOGIN; CREATE ROLE %2 NOLOGIN").arg(role("gm_r"), role("gm_x")));
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
            "CREATE SCHEMA g; "
            "CREATE TABLE g.t1(id integer PRIMARY KEY, name text); "
            "CREATE TABLE g.t2(id integer, name text, t1_id integer REFERENCES g.t1); "
            "CREATE INDEX t2_name ON g.t2(name); "
            "CREATE VIEW g.v1 AS SELECT id, name FROM g.t1; "
            "CREATE SEQUENCE g.s1; "
            "CREATE FUNCTION g.f1(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a'; "
            "CREATE FUNCTION g.tf() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'; "
            "CREATE TRIGGER trg BEFORE INSERT ON g.t2 FOR EACH ROW EXECUTE FUNCTION g.tf(); "
            "INSERT INTO g.t1 VALUES (1, 'a'), (2, 'b'), (3, 'c'); "
            "GRANT SELECT ON g.t1 TO %1"))
                           .arg(role("gm_r")));
        main = std::make_unique<TfrmMain>();
        qxOption.TreeData = false;
        // names enclosed only where they need it
        qxOption.UseLowerName = false;
        RegisterViewSeqSchemaWindows();
        qxui::Dialogs::setResponder(answerYes());
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(db, QStringLiteral("DROP OWNED BY %1, %2").arg(role("gm_r"), role("gm_x")));
        qxtest::execOn(QStringLiteral("postgres"),
                       QStringLiteral("DROP ROLE IF EXISTS %1, %2").arg(role("gm_r"), role("gm_x")));
    }

    // A table and a function selected, a role that holds SELECT on the table
    // only: SELECT grey, EXECUTE unchecked; ticking EXECUTE sends only the
    // function's GRANT and leaves the table's SELECT alone. An index in the
    // selection counts, so nothing is shown checked.
    void mixedSelection()
    {
        TfrmObject *s = logon();
        QVERIFY(TObjectListPart::HasCommand(QStringLiteral("actGrant")));
        select(s, QStringLiteral("g"), {QStringLiteral("t1"), QStringLiteral("f1"), QStringLiteral("t2_name")});
        s->mnuObjectClick();   // the menu's enabling, as when it opens
        QVERIFY(s->actGrant->isEnabled());
        s->actGrant->trigger();
        auto *w = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
        QVERIFY(w);
        QCOMPARE(w->Items().size(), 3);
        pickGrantee(w, role("gm_r"));
        QCOMPARE(w->chkGrant->StateL(line(w, "SELECT")), cbGrayed);
        QCOMPARE(w->chkGrant->StateL(line(w, "EXECUTE")), cbUnchecked);
        QVERIFY(w->chkGrant->ItemEnabledL(line(w, "EXECUTE")));
        QVERIFY(!w->chkGrant->ItemEnabledL(line(w, "USAGE")));
        // the table's owner holds its seven, without grant option, and the
        // function's owner and public hold EXECUTE
        const QString owner = qxtest::server().user;
        QVERIFY2(grantedRows(w).contains(owner + " TRUNCATE NO g.t1"), qPrintable(grantedRows(w).join('|')));
        QVERIFY(grantedRows(w).contains("public EXECUTE NO g.f1"));
        QVERIFY(grantedRows(w).contains(role("gm_r") + " SELECT NO g.t1"));

        w->chkGrant->setStateL(line(w, "EXECUTE"), cbChecked);
        asked.clear();
        w->actExec->trigger();
        QCOMPARE(asked, (QStringList{"権限を付与しますか？", "権限を付与しました。"}));
        QCOMPARE(privs(funAcl("g.f1(integer)"), role("gm_r")), QStringLiteral("EXECUTE"));
        QCOMPARE(privs(relAcl("g.t1"), role("gm_r")), QStringLiteral("SELECT"));
        // re-listed: the function now counts with the table
        QCOMPARE(w->chkGrant->StateL(line(w, "EXECUTE")), cbGrayed);

        // the selection is read again when the window becomes active
        select(s, QStringLiteral("g"), {QStringLiteral("t1")});
        w->Activate();
        QCOMPARE(w->Items().size(), 1);
        QCOMPARE(w->chkGrant->StateL(line(w, "SELECT")), cbChecked);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One pass over tables, a view, a sequence and a function: SELECT with
    // grant option where SELECT exists, the function untouched; then only
    // the grant option taken away; then the rows revoked from the list with
    // CASCADE. Each access list is read back.
    void bulkGrantAndRevoke()
    {
        TfrmObject *s = logon();
        const QStringList objects{"t1", "t2", "v1", "s1", "f1"};
        select(s, QStringLiteral("g"), objects);
        auto *w = TfrmGrant::Open(s);
        pickGrantee(w, role("gm_x"));
        const int sel = line(w, "SELECT");
        w->chkGrant->setStateL(sel, cbChecked);
        w->chkGrant->setStateR(sel, cbChecked);
        w->actExec->trigger();
        for (const char *rel : {"g.t1", "g.t2", "g.v1", "g.s1"})
            QCOMPARE(privs(relAcl(rel), role("gm_x")), QStringLiteral("SELECT*"));
        QCOMPARE(privs(funAcl("g.f1(integer)"), role("gm_x")), QString());
        // 4 of 5 objects: grey
        QCOMPARE(w->chkGrant->StateL(sel), cbGrayed);
        QCOMPARE(w->chkGrant->StateR(sel), cbGrayed);

        // the grant option alone goes; SELECT stays
        w->chkGrant->setStateL(sel, cbChecked);
        w->chkGrant->setStateR(sel, cbUnchecked);
        w->actExec->trigger();
        for (const char *rel : {"g.t1", "g.t2", "g.v1", "g.s1"})
            QCOMPARE(privs(relAcl(rel), role("gm_x")), QStringLiteral("SELECT"));

        // revoke the role's rows from the list, CASCADE ticked: what the role
        // passed on goes with its own
        qxtest::execOn(db, QStringLiteral("GRANT USAGE ON SCHEMA g TO %1; GRANT SELECT ON g.t1 TO %1 WITH GRANT OPTION; SET ROLE %1; "
                                          "GRANT SELECT ON g.t1 TO %2; RESET ROLE")
                               .arg(role("gm_x"), role("gm_r")));
        const QString passedOn = QStringLiteral("SELECT count(*) FROM pg_class c, aclexplode(c.relacl) a "
                                                "WHERE c.oid = 'g.t1'::regclass AND a.grantor = '%1'::regrole")
                                     .arg(role("gm_x"));
        QCOMPARE(value(passedOn), QStringLiteral("1"));
        w->lstGrant->clearSelection();
        int picked = 0;
        for (int i = 0; i < w->lstGrant->ItemCount(); ++i)
            if (w->lstGrant->Item(i)->Caption() == role("gm_x")) {
                w->lstGrant->Item(i)->setSelected(true);
                ++picked;
            }
        QCOMPARE(picked, 4);
        {
            // the question answered by keys: Tab to "CASCADE オプション",
            // Space ticks it, a bare Y answers Yes (the focus on the box);
            // Return closes the message
            qxui::Dialogs::setResponder(nullptr);
            auto back = qScopeGuard([this] { qxui::Dialogs::setResponder(answerYes()); });
            qxtest::DialogKeys keys({[](QDialog *d) {
                                        auto *box = d->findChild<QCheckBox *>(QStringLiteral("Check0"));
                                        QVERIFY(box);
                                        for (int i = 0; i < 8 && d->focusWidget() != box; ++i)
                                            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                                        QCOMPARE(d->focusWidget(), box);
                                        QTest::keyClick(box, Qt::Key_Space);
                                        QVERIFY(box->isChecked());
                                        QTest::keyClick(box, Qt::Key_Y);
                                    }},
                                    qxtest::DialogKeys::key(Qt::Key_Return));
            QTest::keyClick(w->lstGrant, Qt::Key_Delete);
            QCOMPARE(keys.texts, (QStringList{"オブジェクト権限を取り消しますか？", "権限を取り消しました。"}));
        }
        for (const char *rel : {"g.t1", "g.t2", "g.v1", "g.s1"})
            QCOMPARE(privs(relAcl(rel), role("gm_x")), QString());
        QCOMPARE(value(passedOn), QStringLiteral("0"));
        QCOMPARE(privs(relAcl("g.t1"), role("gm_r")), QStringLiteral("SELECT"));   // the owner's grant stays
        QVERIFY(!grantedRows(w).join(QLatin1Char('\n')).contains(role("gm_x")));

        // public: no grant option boxes
        pickGrantee(w, QStringLiteral("public"));
        QVERIFY(w->chkGrant->ItemEnabledL(sel));
        QVERIFY(!w->chkGrant->ItemEnabledR(sel));
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The three pages for a small schema: the view reads t1, t2 carries a
    // trigger, the columns page shares "id integer" and
    // marks the key column.
    void matrixPages()
    {
        TfrmObject *s = logon();
        QVERIFY(TObjectListPart::HasCommand(QStringLiteral("actMatrix")));
        select(s, QStringLiteral("g"), {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("v1")});
        s->mnuObjectClick();
        QVERIFY(s->actMatrix->isEnabled());
        s->actMatrix->trigger();
        auto *w = main->findChild<TfrmMatrix *>();
        QVERIFY(w);
        QCOMPARE(w->PageTitle(), QStringLiteral("OBJECT＼被参照"));
        const MatrixGrid &g = w->Grid();
        auto cell = [&g](const QString &rowName, const QString &colName) {
            for (int r = 2; r < g.rowCount(); ++r)
                for (int c = 2; c < g.colCount(); ++c)
                    if (g.text(0, r) == rowName && g.text(c, 1) == colName)
                        return g.text(c, r);
            return QStringLiteral("<none>");
        };
        // referenced by: t1 by the view, t2 by its trigger
        QCOMPARE(cell("t1", "v1"), QStringLiteral("○"));
        QCOMPARE(cell("t2", "t2.trg"), QStringLiteral("○"));
        QCOMPARE(g.object(0, 2), 45);

        w->pagMatrix->setCurrentWidget(w->tabObject1);
        QCOMPARE(w->grdMatrix->parentWidget(), w->tabObject1);
        QCOMPARE(cell("v1", "t1"), QStringLiteral("○"));
        // the trigger's function is what the trigger references, not its table
        QCOMPARE(cell("t2", "tf()"), QStringLiteral("<none>"));
        // the view's column for t1 appears once
        int t1Columns = 0;
        for (int c = 2; c < g.colCount(); ++c)
            t1Columns += g.text(c, 1) == QLatin1String("t1") && g.object(c, 1) == 45;
        QCOMPARE(t1Columns, 1);

        w->pagMatrix->setCurrentWidget(w->tabField);
        asked.clear();
        w->actCopy->trigger();
        QCOMPARE(asked, QStringList{"クリップボードに出力しました。"});
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("\t\tt1\tt2\tv1\r\n"
                                "\t\tg\tg\tg\r\n"
                                "id\tinteger\t◎\t○\t○\r\n"
                                "name\ttext\t○\t○\t○\r\n"
                                "t1_id\tinteger\t\t○\t\r\n"));

        // Excel output through the save dialog, A1 the page's title
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("MATRIX.xlsx"));
        qxOption.ExcelFormMatrix = dir.filePath(QStringLiteral("none.xlsx"));
        qxui::ScopedResponder r([&out](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            if (q.kind == qxui::DialogKind::SaveFile)
                a.paths = QStringList{out};
            return a;
        });
        w->actExcel->trigger();
        QVERIFY(QFileInfo::exists(out));
        QCOMPARE(qxOption.ExcelDir, dir.path());
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Twin names (edge blanks) read apart in both windows, each as its
    // name in double quotes: the grantee list and the granted rows, the
    // matrix's table and column headers. The grantee clicked is the one
    // the grant goes to; its twins get nothing.
    void twinsShownApart()
    {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const QString plain = role("gq");
        const QStringList roles{QStringLiteral(" ") + plain, plain, plain + QStringLiteral(" ")};
        for (const QString &r : roles)
            qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(r));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA q8; CREATE TABLE q8.\" t8\"(\" c\" int); CREATE TABLE q8.t8(c int); "
                                          "CREATE TABLE q8.\"t8 \"(\"c \" int)"));
        auto dropAll = qScopeGuard([&] {
            qxtest::execOn(db, QStringLiteral("DROP SCHEMA q8 CASCADE"));
            for (const QString &r : roles)
                qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r));
        });
        const auto shown = qxtest::paintedText;
        // (an earlier test's answerer went with it) every question: Yes
        qxui::ScopedResponder yes([](const qxui::DialogRequest &q) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            a.checkStates = QList<bool>(q.checkItems.size(), false);
            return a;
        });
        TfrmObject *s = logon();
        select(s, QStringLiteral("q8"), {QStringLiteral("t8")});
        s->mnuObjectClick();
        s->actGrant->trigger();
        auto *w = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
        QVERIFY(w);
        QVERIFY(qxtest::makeActive(w));
        QStringList grantees;
        int head = -1;
        for (int i = 0; i < w->lstUser->ItemCount(); ++i)
            if (roles.contains(w->lstUser->Item(i)->Caption())) {
                grantees << shown(w->lstUser, w->lstUser->model()->index(i, 0));
                if (w->lstUser->Item(i)->Caption() == roles.at(0))
                    head = i;
            }
        grantees.sort();
        QCOMPARE(grantees, (QStringList{QStringLiteral("\" %1\"").arg(plain), QStringLiteral("\"%1 \"").arg(plain), plain}));
        QVERIFY(qxtest::clickCell(w->lstUser, w->lstUser->model()->index(head, 0)));
        const int sel = line(w, "SELECT");
        QVERIFY(qxtest::clickCellAt(w->chkGrant, w->chkGrant->indexFromItem(w->chkGrant->item(sel)),
                                    w->chkGrant->SlotWidth() / 2));
        QCOMPARE(w->chkGrant->StateL(sel), cbChecked);
        w->actExec->trigger();
        QCOMPARE(privs(relAcl("q8.t8"), QStringLiteral("\"%1\"").arg(roles.at(0))), QStringLiteral("SELECT"));
        QCOMPARE(privs(relAcl("q8.t8"), QStringLiteral("\"%1\"").arg(roles.at(1))), QString());
        QCOMPARE(privs(relAcl("q8.t8"), QStringLiteral("\"%1\"").arg(roles.at(2))), QString());
        QStringList rows;
        for (int i = 0; i < w->lstGrant->ItemCount(); ++i)
            if (w->lstGrant->Item(i)->Caption() == roles.at(0))
                rows << shown(w->lstGrant, w->lstGrant->model()->index(i, 0));
        QCOMPARE(rows, QStringList{QStringLiteral("\" %1\"").arg(plain)});
        w->close();

        select(s, QStringLiteral("q8"), {QStringLiteral(" t8"), QStringLiteral("t8"), QStringLiteral("t8 ")});
        s->mnuObjectClick();
        s->actMatrix->trigger();
        auto *m = main->findChild<TfrmMatrix *>();
        QVERIFY(m);
        m->pagMatrix->setCurrentWidget(m->tabField);
        const MatrixGrid &g = m->Grid();
        QStringList tables, columns;
        for (int c = 2; c < g.colCount(); ++c)
            tables << g.text(c, 0);
        for (int r = 2; r < g.rowCount(); ++r)
            columns << g.text(0, r);
        tables.sort();
        columns.sort();
        QCOMPARE(tables, (QStringList{"\" t8\"", "\"t8 \"", "t8"}));
        QCOMPARE(columns, (QStringList{"\" c\"", "\"c \"", "c"}));
        m->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 終了(X) of the bulk privilege and matrix windows, clicked, closes the
    // window with its frame in the child-window area and takes its task
    // button: nothing is left behind. The matrix opens at a size that shows
    // its marks.
    void exitLeavesNoFrame()
    {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        TfrmObject *s = logon();
        select(s, QStringLiteral("g"), {QStringLiteral("t1"), QStringLiteral("t2")});
        s->mnuObjectClick();
        // the frames of windows the earlier cases closed go once their
        // windows are destroyed: counted after that
        QCoreApplication::sendPostedEvents();
        const int frames = main->mdiMain->subWindowList().size();
        auto clickExit = [](QWidget *w, QAction *exit) {
            QWidget *button = w->findChild<QToolBar *>(QStringLiteral("tolMain"))->widgetForAction(exit);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        s->actGrant->trigger();
        QPointer<TfrmGrant> grant = main->FindWindow<TfrmGrant>(s, TWindowObject(), false);
        QVERIFY(grant);
        QPointer<QToolButton> grantTask = grant->TaskButton();
        QVERIFY(grantTask);
        QCOMPARE(main->mdiMain->subWindowList().size(), frames + 1);
        clickExit(grant, grant->actExit);
        QVERIFY(!grant);
        QVERIFY(!grantTask);
        QCOMPARE(main->mdiMain->subWindowList().size(), frames);

        {
            // no size kept from an earlier window: the first size shows
            TqxRegistry reg;
            QVERIFY(reg.OpenKey(qxRegistryKey + QStringLiteral("\\GUI\\MATRIX"), true));
            reg.WriteInteger(QStringLiteral("Width"), 0);
            reg.CloseKey();
        }
        s->actMatrix->trigger();
        QPointer<TfrmMatrix> matrix;
        for (TfrmMatrix *m : main->findChildren<TfrmMatrix *>())
            if (m->isVisible())
                matrix = m;
        QVERIFY(matrix);
        auto *frame = qobject_cast<QMdiSubWindow *>(matrix->parentWidget());
        QVERIFY(frame);
        const QSize area = main->mdiMain->viewport()->size();
        QVERIFY2(frame->width() >= qMin(480, area.width()) && frame->height() >= qMin(320, area.height()),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(frame->width()).arg(frame->height()).arg(area.width()).arg(area.height())));
        QCOMPARE(main->mdiMain->subWindowList().size(), frames + 1);
        QPointer<QToolButton> matrixTask = matrix->TaskButton();
        QVERIFY(matrixTask);
        clickExit(matrix, matrix->actExit);
        QVERIFY(!matrix);
        QVERIFY(!matrixTask);
        QCOMPARE(main->mdiMain->subWindowList().size(), frames);

        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->hide();
    }

    // The view's data page: opened on it with a row limit, then re-run with
    // a condition and a sort order from the condition panel.
    void viewDataPage()
    {
        TfrmObject *s = logon();
        auto *w = static_cast<TfrmView *>(
            s->OpenObject(ObjectKind::View, QStringLiteral("g"), QStringLiteral("v1"), omData, false, 2, 0, QString()));
        QVERIFY(w);
        QCOMPARE(w->pagObject->currentWidget(), w->tabData);
        QVERIFY(w->pagObject->isTabEnabled(w->pagObject->indexOf(w->tabData)));
        QVERIFY(w->fraData->Active());
        QCOMPARE(w->fraData->qryData()->recordCount(), 2);
        QCOMPARE(w->pnlWhere->ColumnNames(), (QStringList{"id", "name"}));
        main->show();
        const auto hide = qScopeGuard([this] { main->hide(); });
        QVERIFY(QTest::qWaitForWindowExposed(main.get()) && qxtest::makeActive(w));
        QTest::mouseClick(w->pnlWhere->txtRecord, Qt::LeftButton);
        QTest::keyClick(w->pnlWhere->txtRecord, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->pnlWhere->txtRecord, Qt::Key_Delete);
        if (!w->pnlWhere->btnWhere->isChecked())
            QTest::mouseClick(w->pnlWhere->btnWhere, Qt::LeftButton);
        qxtest::typeIntoCell(w->pnlWhere->grdWhere, 3, 1, QStringLiteral("2"));   // id from 2 on
        qxtest::typeIntoCell(w->pnlWhere->grdWhere, 6, 1, QStringLiteral("1 desc"));
        QTest::mouseClick(w->pnlWhere->btnExec, Qt::LeftButton);
        pg::Query *q = w->fraData->qryData();
        QCOMPARE(q->recordCount(), 2);
        q->first();
        QCOMPARE(q->fields(0).asInteger(), 3);
        QVERIFY(!w->actDelete->isEnabled());   // not from the data page

        // the column picker: "name" alone, and the data page shows it alone
        qxui::ScopedResponder pick([](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (auto *picker = qobject_cast<TfrmFieldList *>(r.dialog)) {
                picker->btnDelAllClick();
                const QList<QListWidgetItem *> n = picker->lstAll->findItems(QStringLiteral("name"), Qt::MatchExactly);
                if (!n.isEmpty())
                    picker->lstAll->setCurrentItem(n.first());
                picker->btnInsClick();
                a.result = QDialog::Accepted;
            }
            return a;
        });
        QVERIFY(w->pnlWhere->btnField->isEnabled());
        w->pnlWhere->btnField->click();
        QCOMPARE(w->fraData->qryData()->fieldCount(), 1);
        QCOMPARE(w->fraData->qryData()->fields(0).fieldName(), QStringLiteral("name"));
        w->SetModified(false);
        w->close();
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};


QX_TEST_MAIN(TestGrantMatrix)
#include "tst_grantmatrix.moc"
