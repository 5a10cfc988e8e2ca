#include "../datatools/datatoolstest.h"
#include "qxschemadump.h"

#include "admin/analyze/fanalyze.h"
#include "admin/roles/fuserlist.h"
#include "app/wiring/featurewiring.h"
#include "datatools/backup/fimp.h"
#include "datatools/datatools_register.h"
#include "datatools/loader/floader.h"
#include "editors/ddlrun/objopsrun.h"
#include "editors/constraint/fconst.h"
#include "editors/frames/rstorage.h"
#include "editors/index/findex.h"
#include "editors/schema/fschema.h"
#include "editors/seq/fseq.h"
#include "editors/table/ftable.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/objectops.h"
#include "shell/options/qxradiogroup.h"
#include "sqltools/source/fsource.h"
#include "core/qxsub.h"
#include "core/options/qxsub_option.h"
#include "core/ui/qxnamebox.h"
#include "platform/ui/qxdialogs.h"
#include "qxclick.h"
#include "qxgridinput.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>

#include <functional>

using dttest::click;
using dttest::typeInto;

// Every box where a name is typed reads it by one rule, typed key by key into
// the real box: a rename in the role list, the schema list and the object
// list, the paste's new-name dialog, a new schema's owner box, the restore
// window's schema, table and role boxes, and the loader's and the analyze
// dialog's schema and table boxes. A bare word is the name without the
// blanks around it, A to Z folded while names are folded; a quoted word is
// the name inside its quotes; a text that names nothing (an unclosed quote,
// text after the closing one) is refused with a message before any
// statement or run. What the server holds afterwards is read back over a
// connection of the test's own.
class TestTypedNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<TfrmMain> main;
    QString db;        // the renames' and the paste's database
    QString archive;   // holds app.lead, app." lead" and app."Lead"
    QString noArchive; // why there is none: the pg_dump installed cannot dump this server
    QTemporaryDir tmp;
    QString pid;
    int rowNumber = 0;

    QString value(const QString &d, const QString &sql) { return qxtest::peerValue(d, sql); }

    // A session on the test's database whose own schema is app (the object
    // list renames in the session's schema), shown and active.
    TfrmObject *appSession()
    {
        const qxtest::ServerParams p = qxtest::server();
        auto *s = new TfrmObject(main.get(), p.host, p.port, db, QStringLiteral("app"), p.user, p.password);
        s->show();
        return qxtest::makeActive(s) ? s : nullptr;
    }

    // The names a catalog holds that end in `suffix`, "|" between them.
    QString namesEndingIn(const QString &d, const QString &catalog, const QString &column, const QString &where,
                          const QString &suffix)
    {
        return value(d, QStringLiteral("SELECT coalesce(string_agg(%2, '|' ORDER BY %2), '') FROM %1 WHERE %3 "
                                       "right(%2, %4) = '%5'")
                            .arg(catalog, column, where)
                            .arg(suffix.size())
                            .arg(suffix));
    }

    // F2 on the row of `from`, `edit` pressing its keys in the editor, and
    // Enter; the message boxes that come are answered with Enter.
    static void editInPlace(TqxListView *l, const QString &from, const std::function<void(QLineEdit *)> &edit,
                            QStringList &said)
    {
        int row = -1;
        for (int i = 0; i < l->ItemCount(); ++i)
            if (l->Item(i)->Caption() == from)
                row = i;
        QVERIFY2(row >= 0, qPrintable(from));
        QVERIFY(qxtest::clickCell(l, l->model()->index(row, 0)));
        QTest::keyClick(l, Qt::Key_F2);
        QPointer<QLineEdit> editor;
        QVERIFY(QTest::qWaitFor([&] { return (editor = l->viewport()->findChild<QLineEdit *>()) != nullptr; }, 5000));
        edit(editor);
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!l->IsEditing(), 5000);
        said = keys.texts;
    }
    // The row's text replaced by `typed`.
    static void renameByKeys(TqxListView *l, const QString &from, const QString &typed, QStringList &said)
    {
        editInPlace(l, from, [&](QLineEdit *e) {
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, typed);
        }, said);
    }

    // The names a catalog holds that contain `part`, "|" between them.
    QString namesHolding(const QString &d, const QString &catalog, const QString &column, const QString &where,
                         const QString &part)
    {
        return value(d, QStringLiteral("SELECT coalesce(string_agg(%2, '|' ORDER BY %2), '') FROM %1 WHERE %3 "
                                       "strpos(%2, '%4') > 0")
                            .arg(catalog, column, where, part));
    }
    void dropRolesHolding(const QString &part)
    {
        for (const QString &r : namesHolding(QStringLiteral("postgres"), QStringLiteral("pg_roles"),
                                             QStringLiteral("rolname"), QString(), part)
                                    .split(QLatin1Char('|'), Qt::SkipEmptyParts))
            qxtest::execOn(QStringLiteral("postgres"),
                           QStringLiteral("DROP ROLE \"%1\"").arg(QString(r).replace('"', QStringLiteral("\"\""))));
    }

    TfrmUserList *userListPage(TfrmObject *s, int page)
    {
        TfrmUserList *w = TfrmUserList::Create(s);
        QTabBar *tabs = w->pagUser->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        return w;
    }

    // The restore window on a fresh database holding an empty schema app:
    // mode "テーブル指定", the archive, `schema` and `table` typed and 追加;
    // then, with a role typed, 実行 answered Yes. The tables of app
    // afterwards, "|" between them.
    QString restoreTyped(const QString &schema, const QString &table, const QString &role, QStringList &said)
    {
        const QString dst = qxtest::createDatabase(QStringLiteral("typedres"));
        qxtest::execOn(dst, QStringLiteral("CREATE SCHEMA app"));
        TfrmImp *r = TfrmImp::ShowWindow(qxtest::logon(main.get(), dst));
        if (!r)
            return QStringLiteral("<no window>");
        const auto close = qScopeGuard([r] {
            TfrmObject *s = r->OwnerForm();
            qxtest::discardWindow(r);
            qxtest::closeSession(s);
        });
        click(r->rdoMode->Button(2));
        typeInto(r->txtImpFile, archive);
        typeInto(qxtest::textEdit(r->cmbSchema), schema);
        typeInto(r->txtFromTable, table);
        {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            click(r->btnAddUser);
            said << keys.texts;
        }
        if (r->lstSchema->ItemCount() == 1) {
            typeInto(qxtest::textEdit(r->cmbRoleName), role);
            dttest::clickTab(r->pagMain, r->tabOption);
            if (r->chkLog->isChecked())
                click(r->chkLog);
            // a refusal comes before the question, which is answered Yes
            qxtest::DialogKeys keys({}, [](QDialog *d) {
                if (qobject_cast<QMessageBox *>(d) && qobject_cast<QMessageBox *>(d)->button(QMessageBox::Yes))
                    qxtest::yesByKeys(d);
                else
                    QTest::keyClick(d, Qt::Key_Return);
            });
            click(r->btnExec);
            said << keys.texts;
            said.removeAll(QStringLiteral("リストアを開始します。よろしいですか？"));
        }
        return value(dst, QStringLiteral("SELECT coalesce(string_agg(relname, '|' ORDER BY relname), '') FROM pg_class "
                                         "WHERE relnamespace = 'app'::regnamespace AND relkind = 'r'"));
    }

    // A new object's window: the name typed into its name bar, then 作成;
    // the message boxes that come are answered with Enter.
    static void createTyped(TqxDefineForm *w, const QString &typed, QStringList &said,
                            QLineEdit *alsoTyped = nullptr, const QString &alsoText = QString())
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (alsoTyped)
            typeInto(alsoTyped, alsoText);
        QTest::mouseClick(w->txtName, Qt::LeftButton);
        QTRY_VERIFY(w->txtName->hasFocus());
        QTest::keyClick(w->txtName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w->txtName, typed);
        QWidget *compile = w->tolMain->widgetForAction(w->actCompile);
        QVERIFY(compile && compile->isEnabled());
        qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
        QTest::mouseClick(compile, Qt::LeftButton);
        said = keys.texts;
        qxtest::discardWindow(w);
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        QVERIFY(tmp.isValid());
        qxsubInitialize();
        RegisterDataToolWindows();
        WireFeatureCommands();
        objops::RegisterObjectOperations();
        InstallObjectOpsRunner();
        TfrmTable::Register();   // the paste writes a table's script through it
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        pid = QString::number(QCoreApplication::applicationPid());
        db = qxtest::createDatabase(QStringLiteral("typednames"));
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA app"));
        const QString source = qxtest::createDatabase(QStringLiteral("typedsrc"));
        qxtest::execOn(source, QStringLiteral("CREATE SCHEMA app; CREATE TABLE app.lead(a int);"
                                              "CREATE TABLE app.\" lead\"(a int); CREATE TABLE app.\"Lead\"(a int);"));
        archive = tmp.filePath(QStringLiteral("typed.dmp"));
        noArchive = qxtest::pgDumpUnfit();
        if (noArchive.isEmpty())
            dttest::dumpWhole(source, archive);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        qxui::Dialogs::setResponder(nullptr);
    }

    void cleanup() { qxOption.UseLowerName = true; }

    // box × typed text (key by key; "%1" stands for the row's own suffix) →
    // the name the server holds afterwards (among the row's names) and the
    // refusal said, if any.
    void typedNameReadByOneRule_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("refusal");
        const QString unclosed = QStringLiteral("名前 %1 の二重引用符が閉じていません。");
        const QString after = QStringLiteral("名前 %1 は読めません。二重引用符で囲んだ名前の後には何も書けません。");
        for (const char *box : {"role rename", "schema rename", "object rename"}) {
            // renames start from walk_from%1
            QTest::addRow("%s: blank after a bare word", box) << box << false << "walkb%1 " << "walkb%1" << "";
            QTest::addRow("%s: blanks around, case kept", box) << box << true << " WalkB%1 " << "WalkB%1" << "";
            QTest::addRow("%s: quoted", box) << box << false << "\"WalkB%1\"" << "WalkB%1" << "";
            QTest::addRow("%s: unclosed quote", box) << box << false << "\"WalkB%1" << "walk_from%1"
                                                     << unclosed.arg("\"WalkB%1");
            QTest::addRow("%s: text after the quote", box) << box << false << "\"Walk\"B%1" << "walk_from%1"
                                                           << after.arg("\"Walk\"B%1");
        }
        // new objects' name bars
        for (const char *box : {"new schema", "new sequence"}) {
            QTest::addRow("%s: quoted", box) << box << false << "\"Walk%1\"" << "Walk%1" << "";
            QTest::addRow("%s: blanks around", box) << box << true << " walk%1 " << "walk%1" << "";
            QTest::addRow("%s: capitals folded", box) << box << false << "WALK%1" << "walk%1" << "";
            QTest::addRow("%s: unclosed quote", box) << box << false << "\"Walk%1" << "" << unclosed.arg("\"Walk%1");
        }
        // the owner box of a new schema (its name walk%1)
        QTest::newRow("new schema: owner, unclosed quote") << "new schema owner" << false << "\"Walk%1" << ""
                                                           << unclosed.arg("\"Walk%1");
        // the paste copies app.paste_src%1
        QTest::newRow("paste name: quoted") << "paste name" << false << "\"T9%1\"" << "T9%1" << "";
        QTest::newRow("paste name: blanks around") << "paste name" << true << " t9%1 " << "t9%1" << "";
        QTest::newRow("paste name: capitals folded") << "paste name" << false << "T9%1" << "t9%1" << "";
        QTest::newRow("paste name: unclosed quote") << "paste name" << false << "\"T9%1" << ""
                                                    << unclosed.arg("\"T9%1");
        // the archive holds app.lead, app." lead" and app."Lead"
        QTest::newRow("restore table: quoted blank") << "restore table" << false << "\" lead\"" << " lead" << "";
        QTest::newRow("restore table: bare blanks") << "restore table" << false << " lead " << "lead" << "";
        QTest::newRow("restore table: capitals folded") << "restore table" << false << "LEAD" << "lead" << "";
        QTest::newRow("restore table: quoted capitals") << "restore table" << false << "\"Lead\"" << "Lead" << "";
        QTest::newRow("restore table: unclosed quote") << "restore table" << false << "\"Lead" << ""
                                                       << unclosed.arg("\"Lead");
        QTest::newRow("restore schema: blanks around") << "restore schema" << false << " app " << "lead" << "";
        QTest::newRow("restore schema: unclosed quote") << "restore schema" << false << "\"app" << ""
                                                        << unclosed.arg("\"app");
        QTest::newRow("restore role: unclosed quote") << "restore role" << false << "\"WalkR" << ""
                                                      << unclosed.arg("\"WalkR");
    }
    void typedNameReadByOneRule()
    {
        QFETCH(QString, box);
        QFETCH(bool, keepCase);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QFETCH(QString, refusal);
        if (box.startsWith(QLatin1String("restore ")) && !noArchive.isEmpty())
            QSKIP(qPrintable(noArchive));
        const QString suffix = QStringLiteral("_%1_%2").arg(pid).arg(++rowNumber);
        typed.replace(QStringLiteral("%1"), suffix);
        held.replace(QStringLiteral("%1"), suffix);
        refusal.replace(QStringLiteral("%1"), suffix);
        qxOption.UseLowerName = keepCase;
        const QString from = QStringLiteral("walk_from") + suffix;
        QStringList said;
        QString now;
        if (box == QLatin1String("role rename")) {
            const auto drop = qScopeGuard([&] { dropRolesHolding(suffix); });
            qxtest::execOn(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(from));
            TfrmObject *s = qxtest::logon(main.get(), db);
            TfrmUserList *w = userListPage(s, 1);
            renameByKeys(w->lstObject, from, typed, said);
            qxtest::discardWindow(w);
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_roles"), QStringLiteral("rolname"), QString(), suffix);
        } else if (box == QLatin1String("schema rename")) {
            qxtest::execOn(db, QStringLiteral("CREATE SCHEMA %1").arg(from));
            TfrmObject *s = qxtest::logon(main.get(), db);
            TfrmUserList *w = userListPage(s, 2);
            renameByKeys(w->lstObject, from, typed, said);
            qxtest::discardWindow(w);
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_namespace"), QStringLiteral("nspname"), QString(), suffix);
        } else if (box == QLatin1String("object rename")) {
            qxtest::execOn(db, QStringLiteral("CREATE TABLE app.%1(a int)").arg(from));
            TfrmObject *s = appSession();
            QVERIFY(s);
            qxtest::showNode(s, {QStringLiteral("app"), QStringLiteral("TABLE")});
            renameByKeys(s->lstObject, from, typed, said);
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_class"), QStringLiteral("relname"),
                                QStringLiteral("relnamespace = 'app'::regnamespace AND relkind = 'r' AND"), suffix);
        } else if (box == QLatin1String("paste name")) {
            const QString source = QStringLiteral("paste_src") + suffix;
            qxtest::execOn(db, QStringLiteral("CREATE TABLE app.%1(a int)").arg(source));
            TfrmObject *s = appSession();
            QVERIFY(s);
            qxtest::showNode(s, {QStringLiteral("app"), QStringLiteral("TABLE")});
            TqxListItem *row = qxtest::listRow(s, source);
            QVERIFY(row);
            QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0)));
            s->mnuObjectClick();
            QVERIFY(s->actCopy->isEnabled());
            s->actCopy->trigger();
            qxtest::showNode(s, {QStringLiteral("app")});
            const qxtest::DialogKeys::Step name = [typed](QDialog *d) {
                auto *edit = d->findChild<QLineEdit *>();
                QVERIFY(edit);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, typed);
                QTest::keyClick(edit, Qt::Key_Return);
            };
            // a refused name is asked for again: Esc ends the paste there
            qxtest::DialogKeys keys(refusal.isEmpty() ? QList<qxtest::DialogKeys::Step>{name}
                                                      : QList<qxtest::DialogKeys::Step>{name, qxtest::DialogKeys::key(Qt::Key_Return),
                                                                                        qxtest::DialogKeys::key(Qt::Key_Escape)});
            s->mnuObjectClick();
            QVERIFY(s->actPaste->isEnabled());
            s->actPaste->trigger();
            said = keys.texts.mid(1, refusal.isEmpty() ? -1 : 1);
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_class"), QStringLiteral("relname"),
                                QStringLiteral("relnamespace = 'app'::regnamespace AND relkind = 'r' AND relname <> '")
                                    + source + QStringLiteral("' AND"),
                                suffix);
        } else if (box == QLatin1String("new schema")) {
            TfrmObject *s = qxtest::logon(main.get(), db);
            createTyped(new TfrmSchema(s, QString(), omDefine), typed, said);
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_namespace"), QStringLiteral("nspname"), QString(), suffix);
        } else if (box == QLatin1String("new schema owner")) {
            TfrmObject *s = qxtest::logon(main.get(), db);
            auto *w = new TfrmSchema(s, QString(), omDefine);
            createTyped(w, QStringLiteral("walk") + suffix, said, qxtest::textEdit(w->cmbOwner), typed);
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_namespace"), QStringLiteral("nspname"), QString(), suffix);
        } else if (box == QLatin1String("new sequence")) {
            TfrmObject *s = qxtest::logon(main.get(), db);
            // a new sequence is made once a value of its own is typed
            auto *w = new TfrmSeq(s, QStringLiteral("app"), QString(), omDefine);
            createTyped(w, typed, said, w->txtLastNo, QStringLiteral("5"));
            qxtest::closeSession(s);
            now = namesEndingIn(db, QStringLiteral("pg_class"), QStringLiteral("relname"),
                                QStringLiteral("relnamespace = 'app'::regnamespace AND relkind = 'S' AND"), suffix);
        } else if (box == QLatin1String("restore table")) {
            now = restoreTyped(QStringLiteral("app"), typed, QString(), said);
        } else if (box == QLatin1String("restore schema")) {
            now = restoreTyped(typed, QStringLiteral("lead"), QString(), said);
        } else if (box == QLatin1String("restore role")) {
            now = restoreTyped(QStringLiteral("app"), QStringLiteral("lead"), typed, said);
        } else {
            QFAIL(qPrintable(box));
        }
        if (refusal.isEmpty()) {
            // a restore or a compile says it is done; nothing else is said
            said.removeAll(QStringLiteral("インポートを完了しました。"));
            said.removeAll(QStringLiteral("コンパイルは正常に終了しました。"));
            QCOMPARE(said, QStringList());
        } else {
            QCOMPARE(said, QStringList{refusal});
        }
        QCOMPARE(now, held);
    }

    // The in-place rename of a list of names starts from the name as it is
    // typed, so a few keys pressed in it (End, a Left or so, "2", Enter)
    // rename to the shown name plus those keys, with the name-case option
    // on and off: a name with capitals or blanks at its ends starts in
    // quotes, and an edit left as it was renames nothing. The names the
    // server holds afterwards are read back.
    void inPlaceEditStartsFromTheName_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("keepCase");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("lefts");   // Left presses after End
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        // %1 stands for the row's own suffix
        QTest::newRow("object: capitals, folding") << "object" << false << "Foo%1" << 1 << "2" << "Foo%12";
        QTest::newRow("object: capitals, case kept") << "object" << true << "Foo%1" << 0 << "2" << "Foo%12";
        QTest::newRow("object: lower case, folding") << "object" << false << "foo%1" << 0 << "2" << "foo%12";
        QTest::newRow("object: blanks at the ends") << "object" << false << " foo%1 " << 1 << "2" << " foo%1 2";
        QTest::newRow("object: left as it was") << "object" << false << "Foo%1" << 0 << "" << "Foo%1";
        QTest::newRow("role: capitals, folding") << "role" << false << "Walk%1" << 1 << "2" << "Walk%12";
        QTest::newRow("role: blank at the end, case kept") << "role" << true << "walk%1 " << 1 << "2" << "walk%1 2";
        QTest::newRow("schema: capitals, folding") << "schema" << false << "Walk%1" << 1 << "2" << "Walk%12";
        QTest::newRow("schema: blank at the end, left as it was") << "schema" << false << "walk%1 " << 0 << ""
                                                                  << "walk%1 ";
    }
    void inPlaceEditStartsFromTheName()
    {
        QFETCH(QString, list);
        QFETCH(bool, keepCase);
        QFETCH(QString, from);
        QFETCH(int, lefts);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        const QString suffix = QStringLiteral("_%1_%2").arg(pid).arg(++rowNumber);
        from.replace(QStringLiteral("%1"), suffix);
        held.replace(QStringLiteral("%1"), suffix);
        qxOption.UseLowerName = keepCase;
        const auto keys = [&](QLineEdit *e) {
            QTest::keyClick(e, Qt::Key_End);
            for (int i = 0; i < lefts; ++i)
                QTest::keyClick(e, Qt::Key_Left);
            QTest::keyClicks(e, typed);
        };
        const QString quoted = QLatin1Char('"') + from + QLatin1Char('"');
        QStringList said;
        QString now;
        if (list == QLatin1String("object")) {
            qxtest::execOn(db, QStringLiteral("CREATE TABLE app.%1(a int)").arg(quoted));
            TfrmObject *s = appSession();
            QVERIFY(s);
            qxtest::showNode(s, {QStringLiteral("app"), QStringLiteral("TABLE")});
            editInPlace(s->lstObject, from, keys, said);
            qxtest::closeSession(s);
            now = namesHolding(db, QStringLiteral("pg_class"), QStringLiteral("relname"),
                               QStringLiteral("relnamespace = 'app'::regnamespace AND relkind = 'r' AND"), suffix);
        } else {
            const bool role = list == QLatin1String("role");
            const auto drop = qScopeGuard([&] {
                if (role)
                    dropRolesHolding(suffix);
            });
            qxtest::execOn(db, (role ? QStringLiteral("CREATE ROLE %1 NOLOGIN") : QStringLiteral("CREATE SCHEMA %1"))
                                   .arg(quoted));
            TfrmObject *s = qxtest::logon(main.get(), db);
            TfrmUserList *w = userListPage(s, role ? 1 : 2);
            editInPlace(w->lstObject, from, keys, said);
            qxtest::discardWindow(w);
            qxtest::closeSession(s);
            now = role ? namesHolding(db, QStringLiteral("pg_roles"), QStringLiteral("rolname"), QString(), suffix)
                       : namesHolding(db, QStringLiteral("pg_namespace"), QStringLiteral("nspname"), QString(), suffix);
        }
        QCOMPARE(said, QStringList());
        QCOMPARE(now, held);
    }

    // A tool's box where a name is typed for its run: a text that names
    // nothing is said as such (what is wrong with it, not the tool's own
    // "choose a name"), the message answered by a key, and nothing runs.
    void toolRefusesTypedTextThatNamesNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        const QString unclosed = QStringLiteral("名前 %1 の二重引用符が閉じていません。");
        const QString after = QStringLiteral("名前 %1 は読めません。二重引用符で囲んだ名前の後には何も書けません。");
        QTest::newRow("load: schema, unclosed quote") << "load schema" << "\"app" << unclosed.arg("\"app");
        QTest::newRow("load: table, unclosed quote") << "load table" << "\"Tool_t" << unclosed.arg("\"Tool_t");
        QTest::newRow("load: table, text after the quote") << "load table" << "\"tool\"_t" << after.arg("\"tool\"_t");
        QTest::newRow("unload: table, unclosed quote") << "unload table" << "\"Tool_t" << unclosed.arg("\"Tool_t");
        QTest::newRow("analyze: table, unclosed quote") << "analyze table" << "\"Tool_t" << unclosed.arg("\"Tool_t");
        QTest::newRow("analyze: table, text after the quote") << "analyze table" << "\"tool\"_t"
                                                              << after.arg("\"tool\"_t");
        // the window's own words stay for a blank box
        QTest::newRow("analyze: blank") << "analyze table" << "  " << "テーブルを指定してください。";
        QTest::newRow("load: blank table") << "load table" << " " << "テーブルを選択して下さい。";
    }
    void toolRefusesTypedTextThatNamesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        qxOption.UseLowerName = false;
        qxtest::execOn(db, QStringLiteral("CREATE TABLE IF NOT EXISTS app.tool_t(a int)"));
        const QString data = tmp.filePath(QStringLiteral("tool_t.dat"));
        {
            QFile f(data);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("7\n");
        }
        const QString out = tmp.filePath(QStringLiteral("unload"));
        QVERIFY(QDir().mkpath(out));
        QStringList said;
        TfrmObject *s = qxtest::logon(main.get(), db);
        if (box == QLatin1String("analyze table")) {
            const auto retype = [typed](QDialog *d) {
                auto *w = qobject_cast<TfrmAnalyze *>(d);
                QVERIFY(w);
                QLineEdit *edit = qxtest::textEdit(w->cmbTableName);
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, typed);
                QTest::mouseClick(w->btnOk, Qt::LeftButton);
            };
            qxtest::DialogKeys keys({retype, qxtest::DialogKeys::key(Qt::Key_Return),
                                     qxtest::DialogKeys::key(Qt::Key_Escape)});
            TfrmAnalyze::ShowWindow(s, QStringLiteral("app"), QStringLiteral("tool_t"));
            said = keys.texts.mid(1, 1);   // the analyze dialog comes first, and again after the message
            QCOMPARE(keys.texts.size(), 3);
        } else {
            TfrmLoader *w = TfrmLoader::ShowWindow(s, {}, {});
            QVERIFY(w);
            if (box == QLatin1String("unload table")) {
                typeInto(w->txtSaveDir, out);
                click(w->rdoOutput->Button(1));
                typeInto(qxtest::textEdit(w->cmbSchemaTo), QStringLiteral("app"));
                typeInto(qxtest::textEdit(w->cmbTableTo), typed);
            } else {
                dttest::clickTab(w->pagLoader, w->tabLoad);
                typeInto(w->txtDataFile, data);
                const bool schema = box == QLatin1String("load schema");
                typeInto(qxtest::textEdit(w->cmbSchemaFrom), schema ? typed : QStringLiteral("app"));
                typeInto(qxtest::textEdit(w->cmbTableFrom), schema ? QStringLiteral("tool_t") : typed);
            }
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            click(w->btnExec);
            said = keys.texts;
            qxtest::discardWindow(w);
        }
        qxtest::closeSession(s);
        QCOMPARE(said, QStringList{refusal});
        QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM app.tool_t")), QStringLiteral("0"));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
    }

    // A definition window's box read for its statement: the base schema box
    // (a new sequence's, a new function's), a new index's table box, and the
    // tablespace box of a new table, index and key. A text that names nothing is said as
    // such, the message answered by a key, and nothing is made: no
    // relation, routine or constraint the row names is on the server.
    void definitionWindowRefusesTypedTextThatNamesNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        const QString unclosed = QStringLiteral("名前 %1 の二重引用符が閉じていません。");
        const QString after = QStringLiteral("名前 %1 は読めません。二重引用符で囲んだ名前の後には何も書けません。");
        QTest::newRow("sequence: schema, unclosed quote") << "sequence schema" << "\"app" << unclosed.arg("\"app");
        QTest::newRow("sequence: schema, text after the quote") << "sequence schema" << "\"ap\"p"
                                                                << after.arg("\"ap\"p");
        QTest::newRow("function: schema, unclosed quote") << "function schema" << "\"app" << unclosed.arg("\"app");
        QTest::newRow("index: table, unclosed quote") << "index table" << "\"def_t" << unclosed.arg("\"def_t");
        QTest::newRow("index: tablespace, unclosed quote") << "index tablespace" << "\"pg_default"
                                                           << unclosed.arg("\"pg_default");
        QTest::newRow("table: tablespace, unclosed quote") << "table tablespace" << "\"pg_default"
                                                           << unclosed.arg("\"pg_default");
        QTest::newRow("key: tablespace, text after the quote") << "key tablespace" << "\"pg\"_default"
                                                               << after.arg("\"pg\"_default");
        // a refusal of the definition page's entries while another page is
        // shown goes to that page without asking to compile first (which
        // compiled again, and refused again, without end)
        QTest::newRow("key: no column, compiled from the storage page") << "key without column" << "pg_default"
                                                                        << QStringLiteral("列を指定して下さい。");
    }
    void definitionWindowRefusesTypedTextThatNamesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        qxOption.UseLowerName = false;
        qxtest::execOn(db, QStringLiteral("CREATE TABLE IF NOT EXISTS app.def_t(a int NOT NULL)"));
        const QString name = QStringLiteral("defbox_%1_%2").arg(pid).arg(++rowNumber);
        QStringList said;
        TfrmObject *s = qxtest::logon(main.get(), db);
        QVERIFY(s);
        const auto compile = [&](QWidget *w, QToolBar *bar, QAction *act) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QWidget *button = bar->widgetForAction(act);
            QVERIFY(button && button->isEnabled());
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_Return));
            QTest::mouseClick(button, Qt::LeftButton);
            said = keys.texts;
        };
        const auto typeName = [&](QLineEdit *e) {
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClicks(e, name);
        };
        // a page changed with entries made asks whether to compile first:
        // No goes on with the entries as they are
        const auto showPage = [](QTabWidget *pages, QWidget *page) {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_N));
            dttest::clickTab(pages, page);
            QCOMPARE(pages->currentWidget(), page);
        };
        const auto pickFirstColumn = [](QListWidget *from, QAbstractButton *add) {
            QTRY_VERIFY(from->count() > 0);
            QVERIFY(qxtest::clickItem(from, from->item(0)));
            QTest::mouseClick(add, Qt::LeftButton);
        };
        if (box == QLatin1String("sequence schema")) {
            auto *w = new TfrmSeq(s, QStringLiteral("app"), QString(), omDefine);
            w->show();
            typeInto(qxtest::textEdit(w->cmbSchema), typed);
            createTyped(w, name, said, w->txtLastNo, QStringLiteral("5"));
        } else if (box == QLatin1String("function schema")) {
            TfrmSource *w = TfrmSource::Create(s, QStringLiteral("app"), QString(), ObjectKind::Function, omDefine, 0);
            QVERIFY(w);
            w->show();
            // the schema first: with no name yet nothing is written for it
            typeInto(qxtest::textEdit(w->cmbSchema), typed);
            typeName(w->txtName);
            compile(w, w->tolMain, w->actCompile);
            qxtest::discardWindow(w);
        } else if (box == QLatin1String("table tablespace")) {
            TfrmTable *w = TfrmTable::Create(s, QStringLiteral("app"), QString(), omDefine, 0);
            QVERIFY(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            typeName(w->txtName);
            qxtest::typeIntoCell(w->grdColumn, 1, 1, QStringLiteral("a"));
            qxtest::typeIntoCell(w->grdColumn, 2, 1, QStringLiteral("int"));
            showPage(w->pagObject, w->tabStorage);
            typeInto(qxtest::textEdit(w->fraStorage->cmbTBS), typed);
            compile(w, w->tolMain, w->actCompile);
            // the table window asks again on closing with its entries: No
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_N));
            qxtest::discardWindow(w);
        } else if (box == QLatin1String("key tablespace") || box == QLatin1String("key without column")) {
            TfrmConst *w = TfrmConst::Create(s, QStringLiteral("app"), QString(), QStringLiteral("def_t"));
            QVERIFY(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QCOMPARE(w->cmbConstType->currentText(), QStringLiteral("PRIMARY KEY"));
            typeName(w->txtName);
            if (box == QLatin1String("key tablespace"))
                pickFirstColumn(w->lstTabCol, w->btnIns);
            showPage(w->pagObject, w->tabStorage);
            typeInto(qxtest::textEdit(w->fraStorage->cmbTBS), typed);
            compile(w, w->tolMain, w->actCompile);
            if (box == QLatin1String("key without column"))
                QCOMPARE(w->pagObject->currentWidget(), w->tabDefine);
            qxtest::discardWindow(w);
        } else {
            TfrmIndex *w = TfrmIndex::Create(s, QStringLiteral("app"), QString(), omDefine, QStringLiteral("def_t"));
            QVERIFY(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            typeName(w->txtName);
            pickFirstColumn(w->lstTabCol, w->btnIns);
            if (box == QLatin1String("index table")) {
                typeInto(qxtest::textEdit(w->cmbTableName), typed);
            } else {
                showPage(w->pagObject, w->tabStorage);
                typeInto(qxtest::textEdit(w->fraStorage->cmbTBS), typed);
            }
            compile(w, w->tolMain, w->actCompile);
            qxtest::discardWindow(w);
        }
        qxtest::closeSession(s);
        QCOMPARE(said, QStringList{refusal});
        QCOMPARE(namesHolding(db, QStringLiteral("pg_class"), QStringLiteral("relname"), QString(), name), QString());
        QCOMPARE(namesHolding(db, QStringLiteral("pg_proc"), QStringLiteral("proname"), QString(), name), QString());
        QCOMPARE(namesHolding(db, QStringLiteral("pg_constraint"), QStringLiteral("conname"), QString(), name),
                 QString());
    }
};

QX_TEST_MAIN(TestTypedNames)
#include "tst_typednames.moc"
