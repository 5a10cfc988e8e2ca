// The Edit and View commands that reach the session: "定義情報" opening
// every object of the selected name, the table/column entry's schema and
// table, Select All in a data grid, and the options dialog switching
// auto-commit on every session.
#include "qxtest.h"
#include "qxclick.h"

#include "shell/edit/qxmainedit.h"
#include "shell/edit/qxmainentry.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "data/grid/qxdbgrid.h"
#include "data/grid/qxdbgrid_edit.h"
#include "shell/options/foption.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "shell/forms/qxforms.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// A form with one memo and one data grid under the same owner, so a test can aim the main window's
// edit commands at text or at records by moving the focus.
class EditForm : public TqxForm
{
public:
    explicit EditForm(QWidget *owner) : TqxForm(owner, true)
    {
        auto *layout = new QVBoxLayout(this);
        memo = new TqxMemo(this);
        grid = new TqxDBGridV(this);
        // The grid tests below count three selected records at once, hence multi-select on top of
        // the defaults.
        grid->SetOptions(TqxDBGridV::DefaultOptions | dgMultiSelect);
        layout->addWidget(memo);
        layout->addWidget(grid);
        // Comes last, when both controls exist and sit in the layout.
        FormCreated();
    }
    TqxMemo *memo;
    TqxDBGridV *grid;
};

// One call of a registered opener, as the test recorded it. The server picks the oid, so only
// whether one was passed is kept.
struct Opened {
    int code;
    QString schema, name, table;
    bool hasOid;
    // Orders by code alone. Two records with the same code could land either way round after
    // std::sort, so an expected list should hold each code once.
    bool operator<(const Opened &o) const { return code < o.code; }
    bool operator==(const Opened &o) const
    {
        return code == o.code && schema == o.schema && name == o.name && table == o.table && hasOid == o.hasOid;
    }
};

// Text for a failed comparison: {52, "public", "emp", "", true} becomes "52 public.emp [] oid",
// and several records are joined with "; ".
QString describe(const QList<Opened> &list)
{
    QStringList out;
    for (const Opened &o : list)
        out << QStringLiteral("%1 %2.%3 [%4]%5").arg(o.code).arg(o.schema, o.name, o.table, o.hasOid ? " oid" : "");
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestMainEditDb : public QObject
{
    Q_OBJECT

    QString m_db;
    // Texts of the dialogs that are not Custom, in the order they came up since init.
    QStringList m_messages;
    // The button given to every dialog that is not Custom; a test changes it before the step that
    // asks.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    // Handles Custom dialogs and returns their result. While it is empty they are rejected.
    std::function<int(QDialog *)> m_custom;
    std::unique_ptr<qxui::ScopedResponder> m_responder;

    // Logs on with the schema "public", which the tests below rely on for names without a schema
    // and for the entry without a selection.
    TfrmObject *openSession(TfrmMain &main)
    {
        const auto s = qxtest::server();
        return new TfrmObject(&main, s.host, s.port, m_db, QStringLiteral("public"), s.user, s.password);
    }
    // Waits until the focus has really arrived, since the request may take effect only after
    // events are processed.
    void focus(QWidget *w)
    {
        w->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }

private slots:
    void initTestCase()
    {
        // Comes before the rest because the test database is created on that server.
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        RegisterGridEditTarget();
        m_db = qxtest::createDatabase(QStringLiteral("mainedit"));
        // In public, a table, a check constraint, a function and a trigger share the name emp,
        // which gives the four windows expected below. The trigger returns NEW, so the three rows
        // still go in. The delete test empties gridrows, a table of its own, and so leaves emp at
        // the three records that the Select All test counts.
        qxtest::execOn(m_db, qxtest::forServer(QStringLiteral(
            "CREATE TABLE emp (id int PRIMARY KEY, name text, CONSTRAINT emp CHECK (id > 0));"
            "CREATE FUNCTION emp() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER emp BEFORE INSERT ON emp FOR EACH ROW EXECUTE FUNCTION emp();"
            "CREATE SCHEMA other; CREATE TABLE other.emp (id int);"
            "CREATE SCHEMA \"Other\"; CREATE TABLE \"Other\".\"EMP\" (id int);"
            "INSERT INTO emp VALUES (1, 'a'), (2, 'b'), (3, 'c');"
            "CREATE TABLE gridrows (id int PRIMARY KEY); INSERT INTO gridrows VALUES (1), (2), (3);")));
    }
    void cleanupTestCase() { qxsubFinalize(); }
    void init()
    {
        m_messages.clear();
        // A handler may capture locals of the test that set it, so it must not survive into the
        // next one.
        m_custom = nullptr;
        m_answer = QMessageBox::Ok;
        // Answers dialogs in place of a user. Custom ones go to m_custom and leave no text in
        // m_messages.
        m_responder = std::make_unique<qxui::ScopedResponder>([this](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (r.kind == qxui::DialogKind::Custom) {
                a.result = m_custom ? m_custom(r.dialog) : QDialog::Rejected;
                return a;
            }
            m_messages << r.text;
            a.button = m_answer;
            return a;
        });
    }
    // Released here, so that init never builds a new responder while the old one is still alive.
    void cleanup() { m_responder.reset(); }

    void definitionOpensEveryObjectOfTheName();
    void tableColumnEntryTakesSchemaAndTable();
    void gridSelectAllTakesTheCellTextFirst();
    void gridDeleteAsksFirst();
    void optionsSwitchAutoCommitOnEverySession();
};

// "定義情報": every kind of object with the selected name opens, each in
// its own window; a name without objects is reported.
void TestMainEditDb::definitionOpensEveryObjectOfTheName()
{
    QList<Opened> opened;
    // Each kind gets an opener that only records its arguments. It holds a reference to the local
    // list, which is why the openers are taken out again at the end.
    for (ObjectKind::Code code : {ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                  ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Constraint,
                                  ObjectKind::Rule})
        RegisterOpenObject(code, [&opened, code](TfrmObject *, const QString &schema, const QString &name, TOpenMode,
                                                 int, quint32 oid, const QString &table) {
            opened << Opened{code, schema, name, table, oid > 0};
            return nullptr;
        });
    TfrmMain main;
    TfrmObject *session = openSession(main);
    QVERIFY(session);
    auto *form = new EditForm(session);
    main.show();
    // A widget gets the application's focus only in the active window, so the focus calls below
    // depend on this.
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // Listed by rising code, because the lists are compared position by position after sorting.
    // Only the function comes with an oid and without a table.
    const QList<Opened> expected = {
        {45, "public", "emp", "emp", false},
        {52, "public", "emp", "", true},
        {57, "public", "emp", "emp", false},
        {66, "public", "emp", "emp", false},
    };
    // With the schema and without it (the log-on schema).
    // Bare words are read folded, as the server reads them.
    for (const QString &text : {QStringLiteral("public.emp"), QStringLiteral("emp"), QStringLiteral("PUBLIC.Emp"),
                                QStringLiteral("\"public\".EMP"), QStringLiteral("\"emp\"")}) {
        opened.clear();
        form->memo->setText(QStringLiteral("select * from ") + text);
        // "select * from " is 14 characters long, so for "emp" the selection runs from column 14
        // to 17 and leaves out the rest of the statement.
        form->memo->setSelection(0, 14, 0, 14 + int(text.size()));
        focus(form->memo);
        QAction *open = main.findChild<QAction *>(QStringLiteral("actEditOpen"));
        QVERIFY(open->isEnabled());
        open->trigger();
        // The order in which the windows open is not part of the test.
        std::sort(opened.begin(), opened.end());
        QVERIFY2(opened == expected, qPrintable(text + ": " + describe(opened)));
        QVERIFY(m_messages.isEmpty());
    }
    // Another schema holds only a table of that name; its twin in capitals
    // is named only in quotes.
    const QList<Opened> other = {{45, "other", "emp", "emp", false}};
    const QList<Opened> otherCaps = {{45, "Other", "EMP", "EMP", false}};
    // The second case has no quotes, so Other.EMP folds to other.emp and must find the lower-case
    // table, not its twin.
    for (const auto &[text, want] : {std::pair{QStringLiteral("other.emp"), other},
                                     std::pair{QStringLiteral("Other.EMP"), other},
                                     std::pair{QStringLiteral("\"Other\".\"EMP\""), otherCaps}}) {
        opened.clear();
        form->memo->setText(text);
        form->memo->selectAll(true);
        // Called directly, without the action; the memo still has the focus from the loop above.
        main.Edit->actEditOpenExecute();
        QVERIFY2(opened == want, qPrintable(text + ": " + describe(opened)));
    }

    opened.clear();
    form->memo->setText(QStringLiteral("nosuch"));
    form->memo->selectAll(true);
    main.Edit->actEditOpenExecute();
    QVERIFY(opened.isEmpty());
    // The messages were not cleared since init, so this also shows that none of the lookups above
    // reported anything.
    QCOMPARE(m_messages, QStringList{QStringLiteral("オブジェクト nosuch は見つかりませんでした。")});

    for (ObjectKind::Code code : {ObjectKind::Table, ObjectKind::Index, ObjectKind::View, ObjectKind::Function,
                                  ObjectKind::Type, ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Constraint,
                                  ObjectKind::Rule})
        RegisterOpenObject(code, nullptr);
}

void TestMainEditDb::tableColumnEntryTakesSchemaAndTable()
{
    TMainEntryArgs got;
    // Keeps the arguments of the latest call. The handler refers to a local, so it is removed at
    // the end of the test.
    RegisterMainEntry(QStringLiteral("actViewField"), [&](const TMainEntryArgs &a) { got = a; });
    TfrmMain main;
    TfrmObject *session = openSession(main);
    auto *form = new EditForm(session);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(main.actViewField->isEnabled());

    // The selection goes as written: the picker reads the name in it as
    // the server would (a case folded here would name another table).
    form->memo->setText(QStringLiteral("public.\"Emp\""));
    form->memo->selectAll(true);
    focus(form->memo);
    main.actViewField->trigger();
    QCOMPARE(got.Owner, session);
    QCOMPARE(got.Text, QStringLiteral("public.\"Emp\""));
    // The text is not split up for the entry: Table stays empty although the selection names one.
    QCOMPARE(got.Table, QString());

    // Without a selection: the log-on schema and no table.
    form->memo->setCursorPosition(0, 0);
    main.actViewField->trigger();
    QCOMPARE(got.Schema, QStringLiteral("public"));
    QCOMPARE(got.Table, QString());
    // The first call had filled Text, so finding it empty also shows that the entry was called
    // again.
    QCOMPARE(got.Text, QString());
    RegisterMainEntry(QStringLiteral("actViewField"), nullptr);
}

// A partly selected cell text is selected whole first; the next Select All
// selects every record.
void TestMainEditDb::gridSelectAllTakesTheCellTextFirst()
{
    TfrmMain main;
    TfrmObject *session = openSession(main);
    auto *form = new EditForm(session);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    pg::Query query(&session->dbsMain);
    query.setSQL(QStringLiteral("SELECT id, name FROM emp ORDER BY id"));
    TqxGridModel model;
    model.setQuery(&query);
    form->grid->SetDataModel(&model);
    model.Open();
    focus(form->grid);
    QVERIFY(qxtest::clickCell(form->grid, model.index(0, 1)));
    // Typing opens the cell's editor, which then holds the focus and is picked up from there.
    QTest::keyClicks(form->grid, QStringLiteral("xyz"));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selects a single character, so that the first Select All has something left to extend.
    editor->setSelection(1, 1);
    QAction *all = main.findChild<QAction *>(QStringLiteral("actEditSelectAll"));
    all->trigger();
    QCOMPARE(editor->selectedText(), editor->text());
    QCOMPARE(form->grid->SelectedRows()->Count(), 0);
    all->trigger();
    QCOMPARE(form->grid->SelectedRows()->Count(), 3);
    // The model is a local and goes before the main window does, so the grid must let go of it
    // first.
    form->grid->SetDataModel(nullptr);
}

// The main window's delete on a grid without a cell editor deletes the
// selected records, after asking; Cancel keeps them.
void TestMainEditDb::gridDeleteAsksFirst()
{
    TfrmMain main;
    TfrmObject *session = openSession(main);
    auto *form = new EditForm(session);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    pg::Query query(&session->dbsMain);
    query.setSQL(QStringLiteral("SELECT id FROM gridrows ORDER BY id"));
    TqxGridModel model;
    model.setQuery(&query);
    form->grid->SetDataModel(&model);
    model.Open();
    focus(form->grid);
    QAction *all = main.findChild<QAction *>(QStringLiteral("actEditSelectAll"));
    QAction *del = main.findChild<QAction *>(QStringLiteral("actEditDelete"));
    QVERIFY(all && del);
    all->trigger();
    QCOMPARE(form->grid->SelectedRows()->Count(), 3);
    auto count = [&] {
        // Asks the server, not the grid, so the count shows what really happened to the table.
        pg::Query *q = session->OpenSQL(QStringLiteral("SELECT count(*) FROM gridrows"));
        return q->fields(0).asInteger();
    };
    m_answer = QMessageBox::Cancel;
    del->trigger();
    // One question covers all three records.
    QCOMPARE(m_messages, QStringList{QStringLiteral("レコードを削除しますか？")});
    QCOMPARE(count(), 3);
    m_answer = QMessageBox::Ok;
    // Selects again, so the second delete does not depend on the selection outlasting the Cancel.
    all->trigger();
    del->trigger();
    QCOMPARE(count(), 0);
    form->grid->SetDataModel(nullptr);
}

// Auto-commit switched off in the options dialog: every session opens a
// transaction at once; switched on again: every session commits.
void TestMainEditDb::optionsSwitchAutoCommitOnEverySession()
{
    // Set before the sessions open, so both start with auto-commit on and outside a transaction.
    qxOption.UpdateToCommit = true;
    TfrmMain main;
    TfrmObject *a = openSession(main);
    TfrmObject *b = openSession(main);
    QVERIFY(!a->dbsMain.inTransaction() && !b->dbsMain.inTransaction());
    bool tick = false;
    // Takes tick by reference, so the same handler unticks the box in the first pass and ticks it
    // in the second.
    m_custom = [&tick](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOption *>(d);
        // Any other dialog is turned down. The cast to int gives both returns the one type that
        // the lambda needs.
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->chkUpdateToCommit->setChecked(tick);
        dlg->btnOk->click();
        return dlg->result();
    };
    // With tick false, OK stores the option as off, and both sessions must be in a transaction
    // although no statement was run on them here.
    main.actToolOption->trigger();
    QVERIFY(!qxOption.UpdateToCommit);
    QVERIFY(a->dbsMain.inTransaction() && b->dbsMain.inTransaction());
    tick = true;
    main.actToolOption->trigger();
    QVERIFY(qxOption.UpdateToCommit);
    // Nothing here commits explicitly, so the transactions were ended by accepting the dialog.
    QVERIFY(!a->dbsMain.inTransaction() && !b->dbsMain.inTransaction());
}

QX_TEST_MAIN(TestMainEditDb)
#include "tst_mainedit_db.moc"
