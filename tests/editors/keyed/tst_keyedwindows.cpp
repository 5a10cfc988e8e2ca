#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/ui/qxnamebox.h"

#include "editors/ddlrun/fddlexec.h"
#include "editors/constraint/fconst.h"
#include "editors/define/qxdefhelp.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "editors/index/findex.h"
#include "editors/keyed_register.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "editors/frames/rstorage.h"
#include "shell/controls/qxgrid.h"
#include "core/editor/qxmemo.h"
#include "core/sql/qxshownname.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "editors/rule/frule.h"
#include "editors/trigger/ftrigger.h"

#include <QBuffer>
#include <QGroupBox>
#include <QHash>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

// The index, constraint, trigger and rule windows on the real server: each
// loads a fixture object of every variety, compiles it unchanged, compiles
// one change and reads the object back with the server's own text of it; a
// compile that fails leaves the old object in place.
class TestKeyedWindows : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    // The server's text of an object, read over a connection of its own.
    QString serverText(const QString &sql)
    {
        const QString v = qxtest::peerValue(db, sql);
        return v.isEmpty() ? QStringLiteral("<none>") : v;
    }
    QString indexdef(const QString &name)
    {
        return serverText("SELECT pg_get_indexdef(c.oid) FROM pg_class c WHERE c.relname = '" + name + "'");
    }
    QString constraintdef(const QString &name)
    {
        return serverText("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = '" + name + "'");
    }
    QString triggerdef(const QString &name)
    {
        return serverText("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = '" + name + "'");
    }
    QString ruledef(const QString &name)
    {
        return serverText("SELECT pg_get_ruledef(oid) FROM pg_rewrite WHERE rulename = '" + name + "'");
    }
    static QStringList messages()
    {
        QStringList out;
        for (const qxui::DialogRequest &r : qxui::Dialogs::recorded())
            out << r.text;
        return out;
    }
    // Compiles the window's change; the script window closes by itself when
    // every statement succeeded.
    static void compile(TqxDefineForm *w)
    {
        qxui::Dialogs::clearRecorded();
        w->SetModified(true);
        w->Compile(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A compile that ends in the silent abort before any statement runs (an
    // entry refused or an object that cannot be changed).
    static bool compileAborts(TqxDefineForm *w)
    {
        try {
            w->Compile(w);
        } catch (const qxui::EAbort &) {
            return true;
        }
        return false;
    }
    // The window the object list opens for object `name` (kind `code`) of
    // schema s, table `table`.
    template <class W>
    W *openFromList(ObjectKind::Code code, const QString &name, const QString &table)
    {
        return qobject_cast<W *>(session->OpenObject(code, QStringLiteral("s"), name, omDefine, false, 0, 0, table));
    }
    // A compile whose statements fail: the script window stops, is closed
    // (answering Yes to its question) and the compile ends silently.
    static bool compileFails(TqxDefineForm *w)
    {
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting()) {
                timer->stop();
                timer->deleteLater();
                x->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            }
        });
        timer->start(5);
        w->SetModified(true);
        const bool aborted = compileAborts(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return aborted && !TfrmDDLExec::Current();
    }

    // An index's INCLUDE, new in PostgreSQL 11: left out before.
    static QString includeBigC() { return qxtest::since(110000, QStringLiteral(" INCLUDE (\"Big C\")")); }

    // Table s.cm with an index, a check, a trigger and a rule, each with the
    // comment "it's" + line break + "multi" (made anew when they are there).
    void commentedObjects()
    {
        qxtest::execOn(db, qxtest::forServer(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS s.cm(a int, b int);"
            "DROP INDEX IF EXISTS s.cmi; CREATE INDEX cmi ON s.cm (a);"
            "ALTER TABLE s.cm DROP CONSTRAINT IF EXISTS cmk; ALTER TABLE s.cm ADD CONSTRAINT cmk CHECK (a > 0);"
            "DROP TRIGGER IF EXISTS cmt ON s.cm; CREATE TRIGGER cmt BEFORE INSERT ON s.cm FOR EACH ROW EXECUTE FUNCTION s.f();"
            "CREATE OR REPLACE RULE cmr AS ON INSERT TO s.cm DO ALSO NOTHING;"
            "COMMENT ON INDEX s.cmi IS E'it''s\\nmulti';"
            "COMMENT ON CONSTRAINT cmk ON s.cm IS E'it''s\\nmulti';"
            "COMMENT ON TRIGGER cmt ON s.cm IS E'it''s\\nmulti';"
            "COMMENT ON RULE cmr ON s.cm IS E'it''s\\nmulti';")));
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        RegisterKeyedEditors();
        db = qxtest::createDatabase(QStringLiteral("keyedwin"));
        qxtest::execOn(db, QStringLiteral(
            "CREATE SCHEMA s;"
            "CREATE TABLE s.t(a int, b text, \"Big C\" int, d jsonb, r int4range, bx box);"
            "CREATE TABLE s.p(x int, y int, CONSTRAINT p_key UNIQUE (x, y));"
            "CREATE TABLE s.log(b text);"
            "CREATE VIEW s.v AS SELECT a, b FROM s.t;"
            "CREATE FUNCTION s.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE INDEX gx ON s.t USING gin (d jsonb_path_ops);"
            "CREATE UNIQUE INDEX px ON s.t (lower(b) DESC NULLS LAST, ((a + 1)))") + includeBigC() + qxtest::forServer(QStringLiteral(" WHERE a > 0;"
            "ALTER TABLE s.t ADD CONSTRAINT xk EXCLUDE USING gist (r WITH &&, bx WITH &&);"
            "ALTER TABLE s.t ADD CONSTRAINT fk FOREIGN KEY (a, \"Big C\") REFERENCES s.p(x, y) MATCH FULL "
            "ON UPDATE CASCADE ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED;"
            "ALTER TABLE s.t ADD CONSTRAINT ck CHECK (a > 0 AND \"Big C\" > 0);"
            "CREATE TRIGGER log_after_insert BEFORE UPDATE OF a, \"Big C\" ON s.t FOR EACH ROW "
            "WHEN (old.a IS DISTINCT FROM new.a) EXECUTE FUNCTION s.f('x', 'it''s');"
            "CREATE RULE rk AS ON UPDATE TO s.t WHERE lower(new.b) = 'a' DO INSTEAD NOTHING;")));
        main = std::make_unique<TfrmMain>();
        const qxtest::ServerParams p = qxtest::server();
        session = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("public"), p.user, p.password);
    }
    void cleanupTestCase()
    {
        if (session)
            session->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
    // every question is answered Yes (the script window's "処理を中断しますか？"
    // among them); messages are recorded
    void init()
    {
        qxui::Dialogs::setResponder([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            return a;
        });
    }
    void cleanup()
    {
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxui::Dialogs::setResponder(nullptr);
    }

    // A GIN index with an operator class opens through the registered entry
    // point, shows its method and key as they are and compiles to nothing.
    void indexGin()
    {
        const QString before = indexdef("gx");
        auto *w = openFromList<TfrmIndex>(ObjectKind::Index, QStringLiteral("gx"), QString());
        QVERIFY(w);
        QCOMPARE(qxtest::shownText(w->cmbMethod), QStringLiteral("gin"));
        QVERIFY(!w->chkHash->isChecked());
        QCOMPARE(w->lstIdxCol->count(), 1);
        QCOMPARE(w->lstIdxCol->item(0)->text(), QStringLiteral("d jsonb_path_ops"));
        compile(w);
        QCOMPARE(messages(), QStringList{QStringLiteral("変更箇所が見つかりませんでした。")});
        QCOMPARE(indexdef("gx"), before);

        // the script writer: UTF-16 into a memory buffer
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        session->OutputScript(ObjectKind::Index, QStringLiteral("s"), QStringLiteral("gx"), &buf, QString(), QString(), 0, QString());
        const QString script = QString::fromUtf16(reinterpret_cast<const char16_t *>(buf.data().constData()),
                                                  buf.data().size() / 2);
        QVERIFY2(script.contains(QStringLiteral("USING gin\r\n(\"d\" jsonb_path_ops)")), qPrintable(script));
        qxtest::discardWindow(w);
    }

    // A partial expression index with INCLUDE: unchanged it stays as it is;
    // a new condition re-creates it with everything else kept; a condition
    // the server rejects leaves the old index.
    void indexPartialExpression()
    {
        const QString before = indexdef("px");
        TfrmIndex *w = TfrmIndex::Create(session, QStringLiteral("s"), QStringLiteral("px"), omDefine, QString());
        QCOMPARE(w->GetIndexType(), 1);
        QVERIFY(w->chkUnique->isChecked());
        QCOMPARE(w->txtFunc->text(), QStringLiteral("lower(b) DESC NULLS LAST, ((a + 1))"));
        QCOMPARE(w->txtWhere->text(), QStringLiteral("(a > 0)"));
        compile(w);
        QCOMPARE(messages(), QStringList{QStringLiteral("変更箇所が見つかりませんでした。")});
        QCOMPARE(indexdef("px"), before);

        w->txtWhere->setText(QStringLiteral("a > 1"));
        compile(w);
        QCOMPARE(indexdef("px"), QStringLiteral("CREATE UNIQUE INDEX px ON s.t USING btree (lower(b) DESC NULLS LAST, ((a + 1)))")
                                    + includeBigC() + QStringLiteral(" WHERE (a > 1)"));
        QVERIFY(!w->Modified());
        QCOMPARE(w->txtWhere->text(), QStringLiteral("(a > 1)"));

        w->txtWhere->setText(QStringLiteral("nosuchcolumn > 1"));
        QVERIFY(compileFails(w));
        QCOMPARE(indexdef("px"), QStringLiteral("CREATE UNIQUE INDEX px ON s.t USING btree (lower(b) DESC NULLS LAST, ((a + 1)))")
                                    + includeBigC() + QStringLiteral(" WHERE (a > 1)"));
        qxtest::discardWindow(w);
    }

    // A new tablespace is ALTER INDEX: the index keeps its identity; back to
    // the database's default tablespace the same way. The name is taken
    // whole: beside a tablespace whose name lacks the edge blanks, the one
    // named is where the index goes.
    void indexTablespaceIsAltered()
    {
        const qxtest::Tablespace plain(db, QStringLiteral("keyed_ts_%1").arg(QCoreApplication::applicationPid()));
        const qxtest::Tablespace tablespace(db, QStringLiteral(" keyed_ts_%1 ").arg(QCoreApplication::applicationPid()));
        const QString ts = tablespace.name();
        const QString oid = serverText("SELECT oid FROM pg_class WHERE relname = 'gx'");
        const QString before = indexdef("gx");
        TfrmIndex *w = TfrmIndex::Create(session, QStringLiteral("s"), QStringLiteral("gx"), omDefine, QString());
        QCOMPARE(qxtest::shownText(w->fraStorage->cmbTBS), QStringLiteral("pg_default"));
        w->fraStorage->cmbTBS->setCurrentText(ShownName(ts));
        QVERIFY(w->Modified());
        compile(w);
        QCOMPARE(serverText("SELECT t.spcname FROM pg_class c JOIN pg_tablespace t ON t.oid = c.reltablespace "
                            "WHERE c.relname = 'gx'"),
                 ts);
        QCOMPARE(serverText("SELECT oid FROM pg_class WHERE relname = 'gx'"), oid);
        QCOMPARE(indexdef("gx"), before);
        QCOMPARE(qxtest::shownText(w->fraStorage->cmbTBS), ShownName(ts));
        w->fraStorage->cmbTBS->setCurrentText(QStringLiteral("pg_default"));
        compile(w);
        QCOMPARE(serverText("SELECT reltablespace FROM pg_class WHERE relname = 'gx'"), QStringLiteral("0"));
        QCOMPARE(serverText("SELECT oid FROM pg_class WHERE relname = 'gx'"), oid);
        qxtest::discardWindow(w);
    }

    // A new index from the window: chosen columns, access method and the
    // checks on missing entries.
    void indexNew()
    {
        TfrmIndex *w = TfrmIndex::Create(session, QStringLiteral("s"), QString(), omDefine, QStringLiteral("t"));
        QCOMPARE(w->windowTitle(), QStringLiteral("INDEX - 新規"));
        w->txtName->setText(QStringLiteral("nx"));
        qxui::Dialogs::clearRecorded();
        QVERIFY(compileAborts(w));
        QCOMPARE(messages(), QStringList{QStringLiteral("インデックス列を指定して下さい。")});
        QStringList tableColumns;
        for (int i = 0; i < w->lstTabCol->count(); ++i)
            tableColumns << w->lstTabCol->item(i)->text();
        QCOMPARE(tableColumns, (QStringList{"a", "b", "Big C", "d", "r", "bx"}));
        w->lstTabCol->item(2)->setSelected(true);
        w->lstTabCol->item(0)->setSelected(true);
        w->btnIns->click();
        w->btnIns->click();   // already there: nothing added
        QCOMPARE(w->lstIdxCol->count(), 2);
        w->chkHash->click();
        QVERIFY(compileAborts(w));
        QCOMPARE(messages().last(), QStringLiteral("ハッシュ使用時は1項目のみ指定して下さい。"));
        w->chkHash->click();
        compile(w);
        QCOMPARE(indexdef("nx"), QStringLiteral("CREATE INDEX nx ON s.t USING btree (a, \"Big C\")"));
        QCOMPARE(w->windowTitle().left(19), QStringLiteral("INDEX - s.nx @ keye"));
        qxtest::discardWindow(w);
    }

    // An exclusion constraint of two elements reads every element, and
    // replacing it unchanged gives the same constraint.
    void constraintExclude()
    {
        const QString before = constraintdef("xk");
        auto *w = openFromList<TfrmConst>(ObjectKind::Constraint, QStringLiteral("xk"), QStringLiteral("t"));
        QVERIFY(w);
        QCOMPARE(w->cmbConstType->currentText(), QStringLiteral("EXCLUDE"));
        QCOMPARE(qxtest::shownText(w->cmbAccessMethod), QStringLiteral("gist"));
        QCOMPARE(w->grdExclude->Cells(0, 1), QStringLiteral("r"));
        QCOMPARE(w->grdExclude->Cells(4, 1), QStringLiteral("&&"));
        QCOMPARE(w->grdExclude->Cells(0, 2), QStringLiteral("bx"));
        QCOMPARE(w->grdExclude->Cells(4, 2), QStringLiteral("&&"));
        compile(w);
        QCOMPARE(constraintdef("xk"), before);
        QCOMPARE(before, QStringLiteral("EXCLUDE USING gist (r WITH &&, bx WITH &&)"));
        qxtest::discardWindow(w);
    }

    // A deferrable foreign key with MATCH FULL: a new ON DELETE action keeps
    // everything else.
    void constraintForeignKey()
    {
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QStringLiteral("fk"), QStringLiteral("t"));
        QCOMPARE(w->windowTitle().left(27), QStringLiteral("CONSTRAINT - s.t.fk @ keyed"));
        QCOMPARE(qxtest::shownText(w->cmbRefTable), QStringLiteral("p"));
        QCOMPARE(qxtest::shownText(w->cmbRefIndex), QStringLiteral("p_key"));
        QCOMPARE(w->DeleteAction(), 3);
        QCOMPARE(w->UpdateAction(), 2);
        QCOMPARE(w->grdForeign->Rows(1), (QStringList{"x", "a"}));
        QCOMPARE(w->grdForeign->Rows(2), (QStringList{"y", "Big C"}));
        compile(w);
        const QString unchanged = QStringLiteral("FOREIGN KEY (a, \"Big C\") REFERENCES s.p(x, y) MATCH FULL ON UPDATE "
                                                 "CASCADE ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED");
        QCOMPARE(constraintdef("fk"), unchanged);
        w->rdoDeleteAction->findChildren<QRadioButton *>().at(2)->click();
        QVERIFY(w->Modified());
        compile(w);
        QCOMPARE(constraintdef("fk"), QString(unchanged).replace("SET NULL", "CASCADE"));
        qxtest::discardWindow(w);
    }

    // A new foreign key made by keys and clicks: the referenced table box
    // lists the tables of the preset schema when it drops down, the
    // referenced index fills the key grid, the table columns are typed into
    // it with Tab moving down the grid, and the constraint is added. The
    // name and schema typed first are kept.
    void constraintNewForeignKey()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE s.child(id int, px int, py int)"));
        main->show();
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QString(), QStringLiteral("child"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("CONSTRAINT - 新規"));
        QVERIFY(qxtest::makeActive(w->txtName));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, QStringLiteral("child_fk"));
        QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("FOREIGN KEY")));
        QCOMPARE(w->pagType->currentWidget(), w->tabForeign);
        QVERIFY(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabStorage)) == false);
        QCOMPARE(qxtest::shownText(w->cmbRefSchema), QStringLiteral("s"));
        QStringList tables;
        QVERIFY(qxtest::pickShown(w->cmbRefTable, QStringLiteral("p"), &tables));
        QVERIFY2(tables.contains(QStringLiteral("child")) && tables.contains(QStringLiteral("t")),
                 qPrintable(tables.join(QLatin1Char(' '))));
        QStringList indexes;
        QVERIFY(qxtest::pickShown(w->cmbRefIndex, QStringLiteral("p_key"), &indexes));
        QCOMPARE(indexes, QStringList{QStringLiteral("p_key")});
        TqxStringGrid *g = w->grdForeign;
        QCOMPARE(g->RowCount(), 3);
        QCOMPARE(g->Cells(0, 1), QStringLiteral("x"));
        QCOMPARE(g->Cells(0, 2), QStringLiteral("y"));
        QVERIFY(qxtest::clickCell(g, g->model()->index(0, 1)));
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("px"));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Tab);
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QCOMPARE(g->Row(), 2);
        QCOMPARE(g->Col(), 1);
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("py"));
        // Shift+Tab back up, Tab down again: what was typed stays
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(g->Row(), 1);
        QVERIFY(g->InplaceEditor()->hasFocus());
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Tab);
        QTRY_COMPARE(g->Row(), 2);
        QCOMPARE(g->Rows(1), (QStringList{"x", "px"}));
        QCOMPARE(g->Rows(2), (QStringList{"y", "py"}));
        QCOMPARE(w->txtName->text(), QStringLiteral("child_fk"));
        QCOMPARE(qxtest::shownText(w->cmbSchema), QStringLiteral("s"));
        QTest::mouseClick(w->rdoUpdateAction->findChildren<QRadioButton *>().at(1), Qt::LeftButton);
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(constraintdef("child_fk"),
                 QStringLiteral("FOREIGN KEY (px, py) REFERENCES s.p(x, y) ON UPDATE RESTRICT"));
        QVERIFY(!w->IsNew());
        QVERIFY(!w->cmbConstType->isEnabled());
        qxtest::discardWindow(w);
        main->hide();
    }

    // A new foreign key whose referenced key has one column: the column is
    // picked from the cell's list, Tab leaves the grid (its only cell) for
    // the control after it, and the key typed next lands there, not in the
    // window's first box; the constraint is added on the schema and table
    // the window was opened for.
    void constraintNewForeignKeyTabLeavesGrid()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE s.p1(k int UNIQUE); CREATE TABLE s.child1(id int, pk int)"));
        main->show();
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QString(), QStringLiteral("child1"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(qxtest::makeActive(w->txtName));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, QStringLiteral("child1_fk"));
        QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("FOREIGN KEY")));
        QVERIFY(qxtest::pickShown(w->cmbRefTable, QStringLiteral("p1")));
        QVERIFY(qxtest::pickShown(w->cmbRefIndex, QStringLiteral("p1_k_key")));
        TqxStringGrid *g = w->grdForeign;
        QCOMPARE(g->RowCount(), 2);
        QVERIFY(qxtest::clickCell(g, g->model()->index(0, 1)));
        QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = g->InplaceEditor()->PickListWidget();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("pk"));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Tab);
        QWidget *to = QApplication::focusWidget();
        QVERIFY(to && to != g && !g->isAncestorOf(to));
        QVERIFY2(to->window() == w->window(), qPrintable(to->objectName()));
        QTest::keyClicks(to, QStringLiteral("Z"));
        QCOMPARE(g->Rows(1), (QStringList{"k", "pk"}));
        QCOMPARE(qxtest::shownText(w->cmbSchema), QStringLiteral("s"));
        QCOMPARE(w->txtName->text(), QStringLiteral("child1_fk"));
        QCOMPARE(qxtest::shownText(w->cmbTableName), QStringLiteral("child1"));
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(serverText(QStringLiteral("SELECT conrelid::regclass::text || ' ' || pg_get_constraintdef(oid) "
                                           "FROM pg_constraint WHERE conname = 'child1_fk'")),
                 QStringLiteral("s.child1 FOREIGN KEY (pk) REFERENCES s.p1(k)"));
        qxtest::discardWindow(w);
        main->hide();
    }

    // A schema, a table and a column whose names begin and end with a blank:
    // the new key's window lists the table's columns, the key made from them
    // stands on that table and column, the window opens it again, and its
    // script names them whole.
    void constraintKeepsBlankEdgedNames()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA \" e s \"; CREATE TABLE \" e s \".\" t b \" (\" k \" int NOT NULL, v text)"));
        main->show();
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral(" e s "), QString(), QStringLiteral(" t b "));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->cmbConstType->currentText(), QStringLiteral("PRIMARY KEY"));
        QCOMPARE(qxdef::itemTexts(w->lstTabCol), (QStringList{" k ", "v"}));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, QStringLiteral("pk edge"));
        QListWidgetItem *key = w->lstTabCol->item(0);
        QVERIFY(qxtest::clickItem(w->lstTabCol, key));
        QTest::mouseClick(w->btnIns, Qt::LeftButton);
        QCOMPARE(qxdef::itemTexts(w->lstIdxCol), QStringList{" k "});
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(serverText(QStringLiteral("SELECT conrelid::regclass::text || ' ' || pg_get_constraintdef(oid) "
                                           "FROM pg_constraint WHERE conname = 'pk edge'")),
                 QStringLiteral("\" e s \".\" t b \" PRIMARY KEY (\" k \")"));
        qxtest::discardWindow(w);

        TfrmConst *again = TfrmConst::Create(session, QStringLiteral(" e s "), QStringLiteral("pk edge"), QStringLiteral(" t b "));
        QCOMPARE(qxtest::shownText(again->cmbTableName), QStringLiteral("\" t b \""));
        QCOMPARE(qxdef::itemTexts(again->lstIdxCol), QStringList{" k "});
        qxtest::discardWindow(again);

        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TfrmConst::GetScript(session, QStringLiteral(" e s "), QStringLiteral("pk edge"), &buf, QStringLiteral(" t b "));
        const QString script = QString::fromUtf16(reinterpret_cast<const char16_t *>(buf.data().constData()),
                                                  buf.data().size() / 2);
        QVERIFY2(script.contains(QStringLiteral("\" e s \".\" t b \"")), qPrintable(script));
        QVERIFY2(script.contains(QStringLiteral("(\" k \")")), qPrintable(script));
        main->hide();
    }

    // A new exclusion constraint made by keys: on a table whose columns are
    // "ab" then "a", the element column's type-ahead keeps a typed "a" (the
    // column of that name wins over the longer one listed first), and "a"
    // is the element; Tab moves along the row inside the grid,
    // past the cells a GiST key does not take; the access methods are
    // listed as the catalog names them.
    void constraintExcludeTypedByKeys()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE s.x8(ab int4range, a int4range)"));
        main->show();
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QString(), QStringLiteral("x8"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, QStringLiteral("x8_ex"));
        QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("EXCLUDE")));
        QCOMPARE(w->pagType->currentWidget(), w->tabExclude);
        QCOMPARE(qxtest::shownText(w->cmbAccessMethod), QStringLiteral("gist"));
        QVERIFY(qxtest::shownEntries(w->cmbAccessMethod).contains(QStringLiteral("btree")));
        TqxStringGrid *g = w->grdExclude;
        QVERIFY(qxtest::clickCell(g, g->model()->index(0, 0)));
        QTRY_VERIFY(g->InplaceEditor()->hasFocus());
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("a"));
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("a"));
        QCOMPARE(g->InplaceEditor()->selectedText(), QString());
        // Tab steps along the row to the operator, over the order, NULL
        // order and operator class a GiST key has not
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(g->InplaceEditor()->hasFocus());
        QCOMPARE(g->Row(), 1);
        QCOMPARE(g->Col(), 4);
        QCOMPARE(g->Cells(0, 1), QStringLiteral("a"));
        QCOMPARE(w->txtName->text(), QStringLiteral("x8_ex"));
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("&&"));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(constraintdef(QStringLiteral("x8_ex")), QStringLiteral("EXCLUDE USING gist (a WITH &&)"));
        qxtest::discardWindow(w);
        main->hide();
    }

    // A B-tree exclusion typed by keys, Tab moving through all five cells
    // of the row: column, order, NULL order, operator class and operator.
    void constraintExcludeBtreeTabbedByKeys()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE s.x7(a int)"));
        main->show();
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QString(), QStringLiteral("x7"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(qxtest::makeActive(w->txtName));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, QStringLiteral("x7_ex"));
        QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("EXCLUDE")));
        QVERIFY(qxtest::pickShown(w->cmbAccessMethod, QStringLiteral("btree")));
        TqxStringGrid *g = w->grdExclude;
        QVERIFY(qxtest::clickCell(g, g->model()->index(0, 0)));
        const QStringList typed{"a", "DESC", "LAST", "int4_ops", "="};
        for (int c = 0; c < typed.size(); ++c) {
            QTRY_VERIFY(g->EditorMode() && g->InplaceEditor()->hasFocus());
            QCOMPARE(g->Col(), c);
            QTest::keyClicks(g->InplaceEditor(), typed.at(c));
            QTest::keyClick(g->InplaceEditor(), Qt::Key_Tab);
        }
        QCOMPARE(g->Rows(1), typed);
        QCOMPARE(w->txtName->text(), QStringLiteral("x7_ex"));
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(constraintdef(QStringLiteral("x7_ex")), QStringLiteral("EXCLUDE USING btree (a DESC NULLS LAST WITH =)"));
        qxtest::discardWindow(w);
        main->hide();
    }

    // The element column's pick list shows columns named alike apart
    // (" a" in quotes beside a); the one picked by keys is the element, and
    // the constraint stands on that column.
    void constraintExcludePickListShowsNamesApart()
    {
        qxtest::execOn(db, QStringLiteral("CREATE TABLE s.x9(\" a\" int4range, a int4range)"));
        main->show();
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QString(), QStringLiteral("x9"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTest::keyClicks(w->txtName, QStringLiteral("x9_ex"));
        QVERIFY(qxtest::pickShown(w->cmbConstType, QStringLiteral("EXCLUDE")));
        TqxStringGrid *g = w->grdExclude;
        QVERIFY(qxtest::clickCell(g, g->model()->index(0, 0)));
        QTRY_VERIFY(g->InplaceEditor()->hasFocus());
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Down, Qt::AltModifier);
        QListWidget *list = g->InplaceEditor()->PickListWidget();
        QTRY_VERIFY(list->isVisible());
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << qxtest::paintedText(list, list->model()->index(i, 0));
        QCOMPARE(shown, (QStringList{QStringLiteral("\" a\""), QStringLiteral("a")}));
        for (int i = 0; i < 3 && list->currentRow() != 0; ++i)
            QTest::keyClick(list, list->currentRow() < 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentRow(), 0);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral(" a"));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        QVERIFY(qxtest::clickCell(g, g->model()->index(0, 4)));
        QTRY_VERIFY(g->InplaceEditor()->hasFocus());
        QCOMPARE(g->Cells(0, 1), QStringLiteral(" a"));
        QTest::keyClicks(g->InplaceEditor(), QStringLiteral("&&"));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(constraintdef(QStringLiteral("x9_ex")), QStringLiteral("EXCLUDE USING gist (\" a\" WITH &&)"));
        qxtest::discardWindow(w);
        main->hide();
    }

    // A check of two parts is wrapped as a whole; one that fails on the
    // server leaves the old constraint.
    void constraintCheck()
    {
        TfrmConst *w = TfrmConst::Create(session, QStringLiteral("s"), QStringLiteral("ck"), QStringLiteral("t"));
        QCOMPARE(w->cmbConstType->currentText(), QStringLiteral("CHECK"));
        w->txtCheck->setText(QStringLiteral("(a > 1) AND\n(\"Big C\" > 0)"));
        compile(w);
        QCOMPARE(constraintdef("ck"), QStringLiteral("CHECK (((a > 1) AND (\"Big C\" > 0)))"));
        w->txtCheck->setText(QStringLiteral("nosuchcolumn > 0"));
        QVERIFY(compileFails(w));
        QCOMPARE(constraintdef("ck"), QStringLiteral("CHECK (((a > 1) AND (\"Big C\" > 0)))"));
        qxtest::discardWindow(w);
    }

    // The trigger named log_after_insert is a BEFORE UPDATE OF trigger; its
    // WHEN and its arguments (one with a quote) survive a compile; a change
    // the server rejects leaves the old trigger.
    void triggerRoundTrip()
    {
        const QString before = triggerdef("log_after_insert");
        auto *w = openFromList<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("log_after_insert"), QStringLiteral("t"));
        QVERIFY(w);
        QVERIFY(w->rdoBefore->isChecked());
        QVERIFY(!w->rdoAfter->isChecked());
        QVERIFY(w->chkUpdate->isChecked());
        QVERIFY(!w->chkInsert->isChecked());
        QVERIFY(w->chkRow->isChecked());
        QCOMPARE(w->txtUpdCol->text(), QStringLiteral("\"a\", \"Big C\""));
        QCOMPARE(w->txtWhen->text(), QStringLiteral("(OLD.A IS DISTINCT FROM NEW.A)"));
        QCOMPARE(w->txtParam->text(), QStringLiteral("'x', 'it''s'"));
        QVERIFY(!w->Modified());
        compile(w);
        QCOMPARE(messages(), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QCOMPARE(triggerdef("log_after_insert"), before);

        w->txtParam->setText(QStringLiteral("'x', 'it''s', Zed"));
        compile(w);
        QCOMPARE(triggerdef("log_after_insert"),
                 qxtest::forServer(QStringLiteral("CREATE TRIGGER log_after_insert BEFORE UPDATE OF a, \"Big C\" ON s.t FOR EACH ROW "
                                "WHEN ((old.a IS DISTINCT FROM new.a)) EXECUTE FUNCTION s.f('x', 'it''s', 'Zed')")));

        // an INSERT trigger cannot look at OLD: the server refuses
        w->chkInsert->click();
        compile(w);
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().contains(QStringLiteral("OLD")));
        QVERIFY(w->Modified());
        QCOMPARE(triggerdef("log_after_insert"),
                 qxtest::forServer(QStringLiteral("CREATE TRIGGER log_after_insert BEFORE UPDATE OF a, \"Big C\" ON s.t FOR EACH ROW "
                                "WHEN ((old.a IS DISTINCT FROM new.a)) EXECUTE FUNCTION s.f('x', 'it''s', 'Zed')")));

        // the refusal is told with the server's hint, not its first line only
        w->chkInsert->click();
        w->txtWhen->setText(QStringLiteral("s.nosuch(new.a) > 0"));
        compile(w);
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().contains(QStringLiteral("nosuch"))
                     && messages().first().contains(QStringLiteral("explicit type casts")),
                 qPrintable(messages().first()));
        QCOMPARE(triggerdef("log_after_insert"),
                 qxtest::forServer(QStringLiteral("CREATE TRIGGER log_after_insert BEFORE UPDATE OF a, \"Big C\" ON s.t FOR EACH ROW "
                                "WHEN ((old.a IS DISTINCT FROM new.a)) EXECUTE FUNCTION s.f('x', 'it''s', 'Zed')")));
        qxtest::discardWindow(w);
    }

    // A compile of an existing trigger drops the old one first; when the
    // server refuses the new one, the drop is undone with it, and the
    // message (answered by a key) and the status bar both say so: the drop
    // undone, the new trigger failed. Another session still sees the old
    // trigger.
    void triggerFailedCompileToldUndone()
    {
        qxtest::execOn(db, qxtest::forServer(QStringLiteral("CREATE TABLE s.tu(a int);"
                                          "CREATE TRIGGER tu BEFORE UPDATE ON s.tu FOR EACH ROW "
                                          "WHEN (OLD.a IS DISTINCT FROM NEW.a) EXECUTE FUNCTION s.f()")));
        const QString before = triggerdef("tu");
        QVERIFY(before.startsWith(QStringLiteral("CREATE TRIGGER tu BEFORE UPDATE ON s.tu")));
        auto *w = openFromList<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("tu"), QStringLiteral("tu"));
        QVERIFY(w);
        const auto discard = qScopeGuard([w] { qxtest::discardWindow(w); });
        QString status;
        qxui::setStatusSink([&](const QString &t) { status = t; });
        const auto unsink = qScopeGuard([] { qxui::setStatusSink(nullptr); });
        qxui::Dialogs::setResponder(nullptr);
        // an INSERT trigger cannot look at OLD: the server refuses
        QTest::mouseClick(w->chkInsert, Qt::LeftButton);
        QVERIFY(w->chkInsert->isChecked());
        qxtest::DialogKeys answer({qxtest::DialogKeys::key(Qt::Key_Return)});
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        const QStringList told = answer.texts;
        QCOMPARE(told.size(), 1);
        const QString m = told.first();
        QVERIFY2(m.contains(QStringLiteral("取り消した文: 1 件")) && m.contains(QStringLiteral("エラーになった文: CREATE TRIGGER"))
                     && m.contains(QStringLiteral("何も適用されていません")) && m.contains(QStringLiteral("OLD")),
                 qPrintable(m));
        QVERIFY2(status.contains(QStringLiteral("何も適用されていません")) && status.contains(QStringLiteral("取り消した文: 1 件"))
                     && status.contains(QStringLiteral("エラー: 1 件")),
                 qPrintable(status));
        QVERIFY(w->Modified());
        QCOMPARE(triggerdef("tu"), before);
    }

    // Inside the user's own open block a compile only makes the change
    // pending there: the window says so, another session still sees the old
    // trigger while the user's session sees the new one, and the user's
    // ROLLBACK takes the change away.
    void triggerCompileInsideTheUsersBlockIsPending()
    {
        qxtest::execOn(db, qxtest::forServer(QStringLiteral("CREATE TRIGGER pend AFTER INSERT ON s.log FOR EACH ROW "
                                          "EXECUTE FUNCTION s.f('a')")));
        const QString sql = QStringLiteral("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'pend'");
        const QString before = serverText(sql);
        auto *w = openFromList<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("pend"), QStringLiteral("log"));
        QVERIFY(w);
        qxOption.ShowDDL = false;   // no preview between the click and the run
        session->ExecuteSQL(QStringLiteral("BEGIN"));
        // the block is ended whatever the test's outcome
        const auto endBlock = qScopeGuard([this] {
            if (session->dbsMain.inTransaction())
                session->ExecuteSQL(QStringLiteral("ROLLBACK"));
        });
        w->txtParam->setFocus();
        QTest::keyClick(w->txtParam, Qt::Key_End);
        QTest::keyClicks(w->txtParam, QStringLiteral(", 'b'"));
        qxui::Dialogs::clearRecorded();
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{QStringLiteral("コンパイルは正常に終了しました。\r\n"
                                                        "変更は開いているトランザクションの中で保留中です"
                                                        "（COMMIT するまで確定しません）。")});
        QVERIFY(session->dbsMain.inTransaction());
        QCOMPARE(serverText(sql), before);
        pg::Query q(&session->dbsMain);
        q.setSQL(sql);
        q.open();
        QCOMPARE(q.fields(0).asString(),
                 qxtest::forServer(QStringLiteral("CREATE TRIGGER pend AFTER INSERT ON s.log FOR EACH ROW EXECUTE FUNCTION s.f('a', 'b')")));
        q.close();
        session->ExecuteSQL(QStringLiteral("ROLLBACK"));
        QCOMPARE(serverText(sql), before);
        qxtest::discardWindow(w);
    }

    // From the source page the text as typed replaces the trigger, without
    // a preview.
    void triggerFromSource()
    {
        qxtest::execOn(db, qxtest::forServer(QStringLiteral("CREATE TRIGGER src AFTER DELETE ON s.log EXECUTE FUNCTION s.f()")));
        qxOption.ShowDDL = true;   // the source page shows no preview all the same
        TfrmTrigger *w = TfrmTrigger::Create(session, QStringLiteral("s"), QStringLiteral("src"), omSource,
                                             QStringLiteral("log"));
        QCOMPARE(w->pagObject->currentWidget(), w->tabSource);
        QVERIFY(w->txtSource->text().startsWith(QStringLiteral("CREATE TRIGGER \"src\"\nAFTER DELETE \nON \"s\".\"log\"")));
        w->txtSource->setText(qxtest::forServer(QStringLiteral("CREATE TRIGGER src AFTER INSERT ON s.log EXECUTE FUNCTION s.f()")));
        compile(w);
        QCOMPARE(triggerdef("src"),
                 qxtest::forServer(QStringLiteral("CREATE TRIGGER src AFTER INSERT ON s.log FOR EACH STATEMENT EXECUTE FUNCTION s.f()")));
        qxtest::discardWindow(w);
    }

    // SetControlState of a new trigger: what each choice enables, checks
    // and empties.
    void triggerControlState_data()
    {
        QTest::addColumn<int>("timing");        // 0 BEFORE, 1 AFTER, 2 INSTEAD OF
        QTest::addColumn<bool>("constraint");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("events");    // I U D T
        QTest::addColumn<QString>("relation");
        QTest::addColumn<bool>("function");
        // expected
        QTest::addColumn<QString>("relationAfter");
        QTest::addColumn<QString>("truncate");  // "e" enabled, "d" disabled, "c" checked
        QTest::addColumn<QString>("rowState");
        QTest::addColumn<bool>("updColEnabled");
        QTest::addColumn<bool>("whenEnabled");
        QTest::addColumn<bool>("paramEnabled");
        QTest::addColumn<int>("timingAfter");
        QTest::newRow("instead of on a table: everything that does not apply goes")
            << 2 << false << false << "UT" << "t" << true << "" << "d" << "dc" << false << false << true << 2;
        QTest::newRow("instead of on a view keeps the view")
            << 2 << false << false << "I" << "v" << true << "v" << "d" << "dc" << false << false << true << 2;
        QTest::newRow("constraint trigger: AFTER, row level, a table")
            << 0 << true << false << "U" << "v" << true << "" << "d" << "dc" << true << true << true << 1;
        QTest::newRow("statement-level BEFORE INSERT on a view")
            << 0 << false << false << "I" << "v" << true << "v" << "d" << "e" << false << true << true << 0;
        QTest::newRow("statement-level AFTER UPDATE on a table")
            << 1 << false << false << "U" << "t" << true << "t" << "e" << "e" << true << true << true << 1;
        QTest::newRow("TRUNCATE takes away row level")
            << 1 << false << false << "T" << "t" << true << "t" << "ec" << "d" << false << true << true << 1;
        QTest::newRow("row-level AFTER INSERT needs a table")
            << 1 << false << true << "I" << "v" << true << "" << "d" << "ec" << false << true << true << 1;
        QTest::newRow("no function: no arguments")
            << 0 << false << true << "U" << "t" << false << "t" << "d" << "ec" << true << true << false << 0;
    }
    void triggerControlState()
    {
        QFETCH(int, timing);
        QFETCH(bool, constraint);
        QFETCH(bool, row);
        QFETCH(QString, events);
        QFETCH(QString, relation);
        QFETCH(bool, function);
        QFETCH(QString, relationAfter);
        QFETCH(QString, truncate);
        QFETCH(QString, rowState);
        QFETCH(bool, updColEnabled);
        QFETCH(bool, whenEnabled);
        QFETCH(bool, paramEnabled);
        QFETCH(int, timingAfter);
        TfrmTrigger *w = TfrmTrigger::Create(session, QStringLiteral("s"), QString(), omDefine, QString());
        QCOMPARE(w->windowTitle(), QStringLiteral("TRIGGER - 新規"));
        QVERIFY(!w->chkConstraint->isHidden());
        QRadioButton *timings[3] = {w->rdoBefore, w->rdoAfter, w->rdoInstead};
        timings[timing]->setChecked(true);
        w->chkConstraint->setChecked(constraint);
        w->chkRow->setChecked(row);
        w->chkInsert->setChecked(events.contains('I'));
        w->chkUpdate->setChecked(events.contains('U'));
        w->chkDelete->setChecked(events.contains('D'));
        w->chkTruncate->setChecked(events.contains('T'));
        w->cmbTableName->setCurrentText(relation);
        w->cmbFncNm->setCurrentText(function ? QStringLiteral("f") : QString());
        w->txtParam->setText(QStringLiteral("'a'"));
        w->SetControlState();
        QCOMPARE(qxtest::shownText(w->cmbTableName), relationAfter);
        auto state = [](QAbstractButton *b) {
            return QString(b->isEnabled() ? "e" : "d") + (b->isChecked() ? "c" : "");
        };
        QCOMPARE(state(w->chkTruncate), truncate);
        QCOMPARE(state(w->chkRow), rowState);
        QCOMPARE(w->txtUpdCol->isEnabled(), updColEnabled);
        QCOMPARE(w->txtWhen->isEnabled(), whenEnabled);
        QCOMPARE(w->txtParam->isEnabled(), paramEnabled);
        QCOMPARE(w->txtParam->text().isEmpty(), !paramEnabled);
        QVERIFY(timings[timingAfter]->isChecked());
        QCOMPARE(w->cmbRefTblNm->isEnabled(), constraint);
        QCOMPARE(w->chkDeferrable->isEnabled(), constraint);
        qxtest::discardWindow(w);
    }

    // Typing keeps names and literals as typed and upper-cases the rest.
    void triggerTyping()
    {
        TfrmTrigger *w = TfrmTrigger::Create(session, QStringLiteral("s"), QString(), omDefine, QStringLiteral("t"));
        w->chkUpdate->click();
        w->cmbFncNm->setCurrentText(QStringLiteral("f"));
        w->txtWhen->setFocus();
        QTest::keyClicks(w->txtWhen, QStringLiteral("new.b <> 'MiXed'"));
        QCOMPARE(w->txtWhen->text(), QStringLiteral("NEW.B <> 'MiXed'"));
        QTest::keyClicks(w->txtParam, QStringLiteral("'Keep', as is"));
        QCOMPARE(w->txtParam->text(), QStringLiteral("'Keep', as is"));
        QCOMPARE(w->CurrentDef().args, (QStringList{"Keep", "as is"}));
        qxtest::discardWindow(w);
    }

    // The columns of UPDATE OF typed by keys are the columns the server
    // reads for them, whichever way names are written: an unquoted name has
    // A to Z folded and no other letter (ÄB is the column "Äb", not its twin
    // "äb"); a quoted one is the column it spells. Read back from the
    // trigger's column numbers.
    void triggerUpdateOfTypedColumns_data()
    {
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("columns");
        QTest::newRow("capital umlaut, names quoted") << true << "Äb" << "ÄB" << "Äb";
        QTest::newRow("capital umlaut, names folded") << false << "Äb" << "ÄB" << "Äb";
        QTest::newRow("small umlaut") << false << "äb" << "äB" << "äb";
        QTest::newRow("quoted capital") << false << "\"Äb\"" << "\"Äb\"" << "Äb";
        QTest::newRow("both twins") << true << "\"äb\", Äb" << "\"äb\", ÄB" << "Äb,äb";
    }
    void triggerUpdateOfTypedColumns()
    {
        QFETCH(bool, keepCase);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, columns);
        const bool saved = qxOption.UseLowerName;
        const auto restore = qScopeGuard([&] { qxOption.UseLowerName = saved; });
        qxOption.UseLowerName = keepCase;
        qxtest::execOn(db, qxtest::forServer(QStringLiteral("CREATE TABLE IF NOT EXISTS s.tw(a int, \"Äb\" int, \"äb\" int);"
                                          "DROP TRIGGER IF EXISTS tw ON s.tw;"
                                          "CREATE TRIGGER tw BEFORE UPDATE OF a ON s.tw FOR EACH ROW "
                                          "EXECUTE FUNCTION s.f()")));
        auto *w = openFromList<TfrmTrigger>(ObjectKind::Trigger, QStringLiteral("tw"), QStringLiteral("tw"));
        QVERIFY(w);
        const auto discard = qScopeGuard([w] { qxtest::discardWindow(w); });
        w->txtUpdCol->setFocus();
        QTest::keyClick(w->txtUpdCol, Qt::Key_A, Qt::ControlModifier);
        // key by key, each key sending its letter (ä as well as Ä)
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, w->txtUpdCol, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        QCOMPARE(w->txtUpdCol->text(), shown);
        qxui::Dialogs::clearRecorded();
        QTest::mouseClick(w->tolMain->widgetForAction(w->actCompile), Qt::LeftButton);
        QCOMPARE(messages(), QStringList{QStringLiteral("コンパイルは正常に終了しました。")});
        QCOMPARE(serverText(QStringLiteral(
                     "SELECT string_agg(a.attname, ',' ORDER BY a.attnum) FROM pg_trigger t "
                     "CROSS JOIN LATERAL unnest(t.tgattr::int2[]) AS u(n) "
                     "JOIN pg_attribute a ON a.attrelid = t.tgrelid AND a.attnum = u.n WHERE t.tgname = 'tw'")),
                 columns);
    }

    // A rule with a parenthesised condition keeps it; a change is made by
    // DROP and CREATE in one transaction, and a failing CREATE keeps the rule.
    void ruleRoundTrip()
    {
        const QString before = ruledef("rk");
        auto *w = openFromList<TfrmRule>(ObjectKind::Rule, QStringLiteral("rk"), QStringLiteral("t"));
        QVERIFY(w);
        QVERIFY(w->rdoUpdate->isChecked());
        QVERIFY(w->rdoInstead->isChecked());
        QCOMPARE(w->txtWhere->text(), QStringLiteral("(lower(new.b) = 'a'::text)"));
        QCOMPARE(w->txtAction->text(), QString());
        compile(w);
        QCOMPARE(ruledef("rk"), before);

        w->txtAction->setText(QStringLiteral("INSERT INTO s.log VALUES (new.b)"));
        compile(w);
        QCOMPARE(ruledef("rk"), QStringLiteral("CREATE RULE rk AS\n    ON UPDATE TO s.t\n   WHERE (lower(new.b) = 'a'::text) "
                                               "DO INSTEAD  INSERT INTO s.log (b)\n  VALUES (new.b);"));
        const QString changed = ruledef("rk");
        w->txtAction->setText(QStringLiteral("INSERT INTO s.nosuchtable VALUES (1)"));
        QVERIFY(compileFails(w));
        QCOMPARE(ruledef("rk"), changed);
        qxtest::discardWindow(w);
    }

    // Each of the four windows changes its object by DROP + CREATE; the
    // object's comment (a quote and a line break in it) is there afterwards,
    // byte for byte, read over a connection of its own.
    void commentKept_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("control");   // the box typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("readBack");  // the comment, read over SQL
        QTest::addColumn<QString>("changed");   // the server's text of the new definition
        QTest::newRow("index") << 46 << "cmi" << "txtWhere" << "a > 1"
                               << "SELECT obj_description('s.cmi'::regclass, 'pg_class')"
                               << "SELECT pg_get_indexdef('s.cmi'::regclass)";
        QTest::newRow("constraint") << 66 << "cmk" << "txtCheck" << "a > 1"
                                    << "SELECT obj_description(oid, 'pg_constraint') FROM pg_constraint WHERE conname = 'cmk'"
                                    << "SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'cmk'";
        QTest::newRow("trigger") << 57 << "cmt" << "txtWhen" << "new.a > 1"
                                 << "SELECT obj_description(oid, 'pg_trigger') FROM pg_trigger WHERE tgname = 'cmt'"
                                 << "SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgname = 'cmt'";
        QTest::newRow("rule") << 127 << "cmr" << "txtWhere" << "new.a > 1"
                              << "SELECT obj_description(oid, 'pg_rewrite') FROM pg_rewrite WHERE rulename = 'cmr'"
                              << "SELECT pg_get_ruledef(oid) FROM pg_rewrite WHERE rulename = 'cmr'";
    }
    void commentKept()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, readBack);
        QFETCH(QString, changed);
        commentedObjects();
        const QString comment = QStringLiteral("it's\nmulti");
        QCOMPARE(serverText(readBack), comment);
        const QString before = serverText(changed);

        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(code);
        QVERIFY(kind);
        auto *w = openFromList<TqxDefineForm>(*kind, name, QStringLiteral("cm"));
        QVERIFY(w);
        main->show();
        w->show();
        QWidget *box = w->findChild<QWidget *>(control);
        QVERIFY(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QVERIFY(w->Modified());
        qxui::Dialogs::clearRecorded();
        w->Compile(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(serverText(changed) != before, qPrintable(messages().join('|')));
        QVERIFY2(serverText(changed).contains(QStringLiteral("> 1")), qPrintable(serverText(changed)));
        QCOMPARE(serverText(readBack), comment);
        qxtest::discardWindow(w);
    }

    // The same DROP + CREATE after another session gave the object another
    // comment while the window was open: the window made its definition
    // from what it read, and would put the old comment back, so the compile
    // (its button clicked) is refused with a message answered by a key, and
    // nothing runs: the other session's comment and the old definition stay.
    void changedSinceReadRefused_data() { commentKept_data(); }
    void changedSinceReadRefused()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, readBack);
        QFETCH(QString, changed);
        commentedObjects();
        const QString before = serverText(changed);
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(code);
        QVERIFY(kind);
        auto *w = openFromList<TqxDefineForm>(*kind, name, QStringLiteral("cm"));
        QVERIFY(w);
        main->show();
        w->show();
        QWidget *box = w->findChild<QWidget *>(control);
        QVERIFY(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        const QHash<int, QString> object = {{46, QStringLiteral("INDEX s.cmi")},
                                            {66, QStringLiteral("CONSTRAINT cmk ON s.cm")},
                                            {57, QStringLiteral("TRIGGER cmt ON s.cm")},
                                            {127, QStringLiteral("RULE cmr ON s.cm")}};
        qxtest::execOn(db, QStringLiteral("COMMENT ON %1 IS 'later'").arg(object.value(code)));
        qxui::Dialogs::setResponder(nullptr);
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QWidget *button = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!TfrmDDLExec::Current());
        QCOMPARE(keys.texts.size(), 1);
        QVERIFY2(keys.texts.first().startsWith(QStringLiteral("画面を開いた後に"))
                     && keys.texts.first().contains(QStringLiteral("の定義が変更されています。")),
                 qPrintable(keys.texts.first()));
        QCOMPARE(serverText(changed), before);
        QCOMPARE(serverText(readBack), QStringLiteral("later"));
        QVERIFY(w->Modified());   // the change is still the user's to make
        qxtest::discardWindow(w);
    }

    // The script writers of the four kinds: the CREATE text only, never a
    // DROP, and nothing for an object that does not exist.
    void scripts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("first");
        QTest::newRow("index") << 46 << "gx" << "" << "CREATE INDEX \"gx\"";
        QTest::newRow("constraint") << 66 << "xk" << "t" << "ALTER TABLE \"s\".\"t\" ADD CONSTRAINT \"xk\"";
        QTest::newRow("trigger") << 57 << "log_after_insert" << "t" << "CREATE TRIGGER \"log_after_insert\"";
        QTest::newRow("rule") << 127 << "rk" << "t" << "CREATE OR REPLACE RULE \"rk\" AS";
        QTest::newRow("missing trigger") << 57 << "nosuch" << "t" << "";
    }
    void scripts()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, first);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        qxui::Dialogs::clearRecorded();
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(code);
        QVERIFY(kind);
        session->OutputScript(*kind, QStringLiteral("s"), name, &buf, QString(), QString(), 0, table);
        const QString script = QString::fromUtf16(reinterpret_cast<const char16_t *>(buf.data().constData()),
                                                  buf.data().size() / 2);
        QCOMPARE(script.section(QStringLiteral("\r\n"), 0, 0), first);
        QVERIFY(!script.contains(QStringLiteral("DROP")));
        QVERIFY(messages().isEmpty());   // script mode shows nothing
    }

    // An index of a TOAST table loads read-only: nothing is compiled or
    // deleted.
    void indexOfToastTable()
    {
        const QString toast = serverText("SELECT i.relname FROM pg_class t JOIN pg_index x ON x.indrelid = t.reltoastrelid "
                                         "JOIN pg_class i ON i.oid = x.indexrelid WHERE t.relname = 't'");
        TfrmIndex *w = TfrmIndex::Create(session, QStringLiteral("pg_toast"), toast, omDefine, QString());
        QVERIFY(!w->MayChangeObject());
        QVERIFY(!w->actDelete->isEnabled());
        w->SetModified(true);
        QVERIFY(compileAborts(w));
        QCOMPARE(indexdef(toast).left(13), QStringLiteral("CREATE UNIQUE"));
        qxtest::discardWindow(w);
    }

    // Delete asks first and, with "CASCADE オプション" ticked, drops with CASCADE.
    void ruleDelete()
    {
        qxtest::execOn(db, QStringLiteral("CREATE RULE gone AS ON DELETE TO s.log DO ALSO NOTHING"));
        TfrmRule *w = TfrmRule::Create(session, QStringLiteral("s"), QStringLiteral("gone"), omDefine, QStringLiteral("log"));
        QPointer<TfrmRule> alive(w);
        QStringList asked;
        qxui::Dialogs::setResponder([&](const qxui::DialogRequest &r) {
            asked << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Yes;
            a.checkStates = {true};
            return a;
        });
        w->actDelete->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(asked, (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        QCOMPARE(ruledef("gone"), QStringLiteral("<none>"));
        QVERIFY(!alive);
    }

    // A view's own SELECT rule opens read-only and is never dropped.
    void ruleOfView()
    {
        TfrmRule *w = TfrmRule::Create(session, QStringLiteral("s"), QStringLiteral("_RETURN"), omDefine, QStringLiteral("v"));
        QVERIFY(w->ReadOnly());
        QVERIFY(!w->tabDefine->isEnabled());
        QVERIFY(!w->actDelete->isEnabled());
        QVERIFY(w->txtAction->text().contains(QStringLiteral("FROM s.t")));
        w->SetModified(true);
        QVERIFY(compileAborts(w));
        QVERIFY(serverText("SELECT count(*) FROM s.v") == QStringLiteral("0"));
        qxtest::discardWindow(w);
    }
};

QX_TEST_MAIN(TestKeyedWindows)
#include "tst_keyedwindows.moc"
