// Tables copied and pasted with their data into another schema, the user's
// way: Ctrl+C on the object list's rows, Ctrl+V with another schema chosen
// in the tree, every name question answered by keys (the table's name as
// offered, a new name typed for each index). Read back over a connection of
// the test's own, the copies hold what the originals hold: columns,
// defaults, constraints with their names, validation and the rows they let
// stand (a NOT VALID check or foreign key over a row it would refuse, a
// NOT VALID NOT NULL over a NULL on 18), a foreign key on the table itself
// with child rows standing before their parents, every digit of float8 and
// real values, identity and serial sequences where they stood; each index
// under the name typed for it. A serial whose NOT NULL was dropped comes
// with its NULL and a sequence of the copy's own that steps as the
// original's. A foreign key pasted by a session of another search path
// references what the original references. A partitioned table's copy is
// told before the run to come without partitions and rows. A paste that
// fails part-way says, when it undoes the failed object, which objects stay.
#include "qxtest.h"
#include "qxtestpeer.h"
#include "qxclick.h"

#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_optrec.h"
#include "editors/ddlrun/fddlexec.h"
#include "editors/ddlrun/objopsrun.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/controls/qxstsbar.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectops/objectops.h"
#include "platform/ui/qxdialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// The fixture of schema pr, each step from the first server that has it.
struct FixtureStep {
    int since;
    const char *sql;
};
const FixtureStep fixture[] = {
    {100000, "CREATE SCHEMA pr; CREATE SCHEMA pc;"},
    // a foreign key on the table itself, a parent's row standing after its
    // children's (its update wrote it anew at the end); one more, never
    // validated, over a row whose parent is missing
    {100000, R"(CREATE TABLE pr."Tree ""q"".x" (id int CONSTRAINT "Tree pk" PRIMARY KEY, parent int, up int,
                    CONSTRAINT tree_parent_fk FOREIGN KEY (parent) REFERENCES pr."Tree ""q"".x" (id));
                INSERT INTO pr."Tree ""q"".x" VALUES (1, NULL, NULL), (2, 1, 99), (3, 2, 1);
                UPDATE pr."Tree ""q"".x" SET id = id WHERE id = 1;
                ALTER TABLE pr."Tree ""q"".x" ADD CONSTRAINT " up fk" FOREIGN KEY (up)
                    REFERENCES pr."Tree ""q"".x" (id) NOT VALID;)"},
    // a CHECK never validated over a row it refuses, with a comment; an
    // exclusion constraint and a partial expression index
    {100000, R"(CREATE TABLE pr.chk (a int, b text DEFAULT 'd''x',
                    CONSTRAINT chk_ex EXCLUDE USING btree (b WITH =));
                INSERT INTO pr.chk VALUES (-1, 'neg'), (2, NULL);
                ALTER TABLE pr.chk ADD CONSTRAINT "chk pos" CHECK (a > 0) NOT VALID;
                COMMENT ON CONSTRAINT "chk pos" ON pr.chk IS 'not checked';
                CREATE INDEX "chk.b ""i""" ON pr.chk (lower(b)) WHERE a > 0;)"},
    // floats that need every digit; an identity and a serial moved on past
    // their rows
    {100000, R"(CREATE TABLE pr.fl (id int GENERATED ALWAYS AS IDENTITY (START WITH 10 INCREMENT BY 5)
                    CONSTRAINT "fl key" PRIMARY KEY, s serial, d float8, r real, CONSTRAINT fl_r UNIQUE (r));
                INSERT INTO pr.fl (d, r) VALUES (0.1::float8 + 0.2, 1::real / 3),
                    (1.7976931348623157e308, 2::real / 3), (-0.1::float8 / 3, 0.1::real * 3), (NULL, NULL);
                DELETE FROM pr.fl WHERE d IS NULL;)"},
    // a NOT NULL never validated over a NULL, with a comment
    {180000, R"(CREATE TABLE pr.nn (id int, e int);
                INSERT INTO pr.nn VALUES (1, NULL), (2, 5);
                ALTER TABLE pr.nn ADD CONSTRAINT nn_e NOT NULL e NOT VALID;
                COMMENT ON CONSTRAINT nn_e ON pr.nn IS 'not checked';)"},
};

// What the catalog holds of one schema, one line per thing, sorted, read
// with the schema first on the search path (so a copy and its original
// read alike: what names the table itself names it alone) and floats with
// every digit. An index is written without its own name (the names typed
// for the copies are compared apart), so is a constraint an index stands
// behind.
QString stateSQL(const QString &schema)
{
    return QStringLiteral(R"(
WITH rel AS (SELECT c.oid, c.relname, c.relkind, n.nspname FROM pg_class c
             JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = '%1')
SELECT string_agg(line, E'\n' ORDER BY line) FROM (
  SELECT 'table ' || quote_ident(r.relname) || ' kind=' || r.relkind::text
      || ' key=' || coalesce(pg_get_partkeydef(r.oid), '')
      || ' rows=' || (SELECT (xpath('/row/n/text()', x))[1]::text || ' ' || coalesce((xpath('/row/r/text()', x))[1]::text, '')
                      FROM query_to_xml(format('SELECT count(*) AS n, string_agg(tbl_row_::text, ''|'' '
                                               'ORDER BY tbl_row_::text) AS r FROM ONLY %I.%I tbl_row_',
                                               r.nspname, r.relname), false, true, '') AS x) AS line
  FROM rel r WHERE r.relkind IN ('r', 'p')
  UNION ALL
  SELECT 'column ' || quote_ident(r.relname) || '.' || quote_ident(a.attname) || ' #' || a.attnum
      || ' ' || format_type(a.atttypid, a.atttypmod) || ' notnull=' || a.attnotnull
      || ' default=' || coalesce(pg_get_expr(d.adbin, d.adrelid), '') || ' identity=' || a.attidentity::text
  FROM rel r JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped
  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
  WHERE r.relkind IN ('r', 'p')
  UNION ALL
  SELECT 'constraint ' || quote_ident(r.relname) || ' '
      || CASE WHEN k.contype IN ('p', 'u', 'x') THEN '(index)' ELSE quote_ident(k.conname) END || ' '
      || k.contype::text || ' ' || pg_get_constraintdef(k.oid) || ' validated=' || k.convalidated
      || ' comment=' || coalesce(obj_description(k.oid, 'pg_constraint'), '')
  FROM rel r JOIN pg_constraint k ON k.conrelid = r.oid
  UNION ALL
  SELECT 'index ' || replace(pg_get_indexdef(i.indexrelid, 0, true), quote_ident(ic.relname) || ' ON ', 'ON ')
  FROM rel r JOIN pg_index i ON i.indrelid = r.oid JOIN pg_class ic ON ic.oid = i.indexrelid
  UNION ALL
  SELECT 'sequence ' || quote_ident(r.relname) || ' start=' || s.seqstart || ' increment=' || s.seqincrement
      || ' of=' || coalesce((SELECT string_agg(dp.refobjid::regclass::text || '.' || dp.refobjsubid, ',')
                             FROM pg_depend dp WHERE dp.classid = 'pg_class'::regclass AND dp.objid = r.oid
                             AND dp.refclassid = 'pg_class'::regclass AND dp.deptype IN ('a', 'i')), '')
      || ' at=' || (SELECT (xpath('/row/last_value/text()', x))[1]::text || ' ' || (xpath('/row/is_called/text()', x))[1]::text
                    FROM query_to_xml(format('SELECT last_value, is_called FROM %I.%I', r.nspname, r.relname),
                                      false, true, '') AS x)
  FROM rel r JOIN pg_sequence s ON s.seqrelid = r.oid
) lines)")
        .arg(schema);
}

// The names of the schema's indexes, sorted.
QString indexNamesSQL(const QString &schema)
{
    return QStringLiteral("SELECT string_agg(c.relname, '|' ORDER BY c.relname) FROM pg_class c "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = '%1' AND c.relkind IN ('i', 'I')")
        .arg(schema);
}

// The texts of a dialog's labels.
QString labels(QDialog *d)
{
    QString text;
    for (QLabel *l : d->findChildren<QLabel *>())
        text += l->text();
    return text;
}

// Types `text` into the dialog's line over what it offered, and Return.
void typeOver(QDialog *d, const QString &text)
{
    auto *edit = d->findChild<QLineEdit *>();
    QVERIFY(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The name typed for an index's copy: the name offered with "_c" at its end
// (inside its quotes when it is offered in quotes).
bool offeredQuoted(const QString &offered)
{
    return offered.startsWith(QLatin1Char('"'));
}
QString copyIndexName(const QString &offered)
{
    return offeredQuoted(offered) ? offered.chopped(1) + QStringLiteral("_c\"") : offered + QStringLiteral("_c");
}
// The name that text stands for: a bare word as it is, a quoted one
// without its quotes, each doubled quote one.
QString typedName(const QString &typed)
{
    return offeredQuoted(typed) ? typed.mid(1).chopped(1).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                : typed;
}

} // namespace

class TestPasteRoundTrip : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;

    // The state of `schema`, as the test's own connection reads it.
    QStringList state(const QString &schema)
    {
        qxtest::Peer peer(db);
        const QString set = peer.value(QStringLiteral("SELECT set_config('search_path', '%1', false), "
                                                      "set_config('extra_float_digits', '3', false)")
                                           .arg(schema));
        if (set.startsWith(QLatin1String("<error")))
            return {set};
        return peer.value(stateSQL(schema)).split(QLatin1Char('\n'));
    }
    TfrmObject *logonShown()
    {
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        if (!QTest::qWaitForWindowActive(main.get()))
            return nullptr;
        TfrmObject *s = qxtest::logon(main.get(), db);
        s->show();
        return s;
    }
    // Every row of the list selected with a click and Ctrl+A, copied with
    // Ctrl+C.
    static void copyAll(TfrmObject *s)
    {
        QVERIFY(s->lstObject->ItemCount() > 0);
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(0, 0)));
        QTest::keyClick(s->lstObject, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(s->lstObject->SelCount(), s->lstObject->ItemCount());
        QTest::keyClick(s->lstObject, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(objops::HasCopyBuffer());
    }
    static void pasteByKeys(TfrmObject *s)
    {
        s->lstObject->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(s->lstObject), 2000);
        QTest::keyClick(s->lstObject, Qt::Key_V, Qt::ControlModifier);
    }
    // The list's row `caption` clicked and copied with Ctrl+C.
    static void copyRow(TfrmObject *s, const QString &caption)
    {
        TqxListItem *row = qxtest::listRow(s, caption);
        QVERIFY2(row, qPrintable(caption));
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0)));
        QCOMPARE(s->lstObject->SelCount(), 1);
        QTest::keyClick(s->lstObject, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(objops::HasCopyBuffer());
    }
    // Ctrl+V in `s`, each table's name taken as offered with both boxes
    // ticked (indexes and rows) by Return, any other box by Return (Yes
    // where it asks); a script window that stops at a failure is ended by
    // the user. The texts of the boxes, "stopped" last when it stopped.
    QStringList pasteAsOffered(TfrmObject *s)
    {
        qxtest::DialogKeys keys({}, [](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            auto *line = d->findChild<QLineEdit *>();
            if (line && labels(d).contains(QStringLiteral("新規オブジェクト名"))) {
                const QList<QCheckBox *> boxes = d->findChildren<QCheckBox *>();
                QVERIFY2(boxes.size() == 2 && boxes.at(0)->isChecked() && boxes.at(1)->isChecked(),
                         qPrintable(labels(d)));
            }
            QTest::keyClick(line ? static_cast<QWidget *>(line) : d,
                            box && box->button(QMessageBox::Yes) ? Qt::Key_Y : Qt::Key_Return);
        });
        bool stopped = false;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting() && !stopped) {
                stopped = true;
                QTest::mouseClick(x->btnCancel, Qt::LeftButton, {}, x->btnCancel->rect().center());
            }
        });
        user.start(10);
        pasteByKeys(s);
        user.stop();
        return stopped ? keys.texts + QStringList{QStringLiteral("stopped")} : keys.texts;
    }
    // A session window on the test's database logged on to `schema`.
    TfrmObject *logonTo(const QString &schema)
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
        db = qxtest::createDatabase(QStringLiteral("pasterun"));
        for (const FixtureStep &step : fixture)
            if (qxtest::serverVersion() >= step.since)
                qxtest::execOn(db, QString::fromUtf8(step.sql));
        main = std::make_unique<TfrmMain>();
    }
    void cleanupTestCase()
    {
        main.reset();
        qxtest::execOn(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(db));
    }
    void init()
    {
        ScriptOption = TScriptOption();
        qxOption.ShowDDL = false;
        qxOption.CloseDDL = true;
        qxOption.TreeSort = 0;
        objops::ClearCopyBuffer();
    }
    void cleanup() { qxui::Dialogs::setResponder(nullptr); }

    // Every table of pr pasted with its indexes and rows into pc: pc reads
    // as pr, and each index has the name typed for it.
    void tablesPastedWithDataReadAsTheOriginals()
    {
        const QStringList original = state(QStringLiteral("pr"));
        QVERIFY2(original.size() > 20, qPrintable(original.join(QLatin1Char('\n'))));
        TfrmObject *s = logonShown();
        QVERIFY(s);
        qxtest::showNode(s, {QStringLiteral("pr"), QStringLiteral("TABLE")});
        copyAll(s);
        if (QTest::currentTestFailed())
            return;
        qxtest::showNode(s, {QStringLiteral("pc")});

        // The table's name as offered (both boxes ticked: indexes and
        // rows), a new name typed for each index; any other box (a failure)
        // taken with Return and its text kept.
        QStringList typed;
        qxtest::DialogKeys keys({}, [&typed](QDialog *d) {
            const QString text = labels(d);
            if (text.contains(QStringLiteral("新規インデックス名"))) {
                const QString name = copyIndexName(d->findChild<QLineEdit *>()->text());
                typed << name;
                typeOver(d, name);
            } else if (text.contains(QStringLiteral("新規オブジェクト名"))) {
                const QList<QCheckBox *> boxes = d->findChildren<QCheckBox *>();
                QVERIFY2(boxes.size() == 2 && boxes.at(0)->isChecked() && boxes.at(1)->isChecked(), qPrintable(text));
                QTest::keyClick(d->findChild<QLineEdit *>(), Qt::Key_Return);
            } else {
                auto *box = qobject_cast<QMessageBox *>(d);
                QTest::keyClick(d, box && box->button(QMessageBox::Yes) ? Qt::Key_Y : Qt::Key_Return);
            }
        });
        // a statement that fails stops the script window: the user ends the
        // run there (and the texts of the boxes tell what failed)
        bool stopped = false;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting() && !stopped) {
                stopped = true;
                QTest::mouseClick(x->btnCancel, Qt::LeftButton, {}, x->btnCancel->rect().center());
            }
        });
        user.start(10);
        pasteByKeys(s);
        user.stop();
        qxtest::closeSession(s);
        QVERIFY2(!stopped, qPrintable(keys.texts.join(QLatin1Char('|'))));
        const int tables = qxtest::serverVersion() >= 180000 ? 4 : 3;
        QVERIFY2(keys.texts.size() == tables + 5, qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(state(QStringLiteral("pc")), original);
        // each index under the name typed for it
        QStringList names;
        for (const QString &t : std::as_const(typed))
            names << typedName(t);
        names.sort();
        QCOMPARE(qxtest::peerValue(db, indexNamesSQL(QStringLiteral("pc"))), names.join(QLatin1Char('|')));
        QCOMPARE(qxtest::peerValue(db, indexNamesSQL(QStringLiteral("pr"))).split(QLatin1Char('|')).size(),
                 names.size());
    }

    // A serial whose NOT NULL was dropped, holding a NULL, its sequence
    // stepping by 10 between limits of its own, pasted with its rows: the
    // copy holds every row (the NULL too), its column stays nullable, and
    // its sequence is its own, with the original's steps and position, so
    // the next value it gives is the one the original would give.
    void nullableSerialKeepsItsNullAndSteps()
    {
        qxtest::execOn(db, QStringLiteral(
                               "CREATE SCHEMA ps; CREATE SCHEMA psc;"
                               "CREATE TABLE ps.ser (id serial, v text);"
                               "ALTER TABLE ps.ser ALTER COLUMN id DROP NOT NULL;"
                               "ALTER SEQUENCE ps.ser_id_seq INCREMENT BY 10 MINVALUE 5 MAXVALUE 100000 START 5 "
                               "  CACHE 3 CYCLE RESTART;"
                               "INSERT INTO ps.ser (v) VALUES ('a'), ('b');"
                               "INSERT INTO ps.ser VALUES (NULL, 'no id');"));
        TfrmObject *s = logonShown();
        QVERIFY(s);
        qxtest::showNode(s, {QStringLiteral("ps"), QStringLiteral("TABLE")});
        copyRow(s, QStringLiteral("ser"));
        if (QTest::currentTestFailed())
            return;
        qxtest::showNode(s, {QStringLiteral("psc")});
        const QStringList texts = pasteAsOffered(s);
        qxtest::closeSession(s);
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(QLatin1Char('|'))));

        const auto rows = [this](const QString &schema) {
            return qxtest::peerValue(db, QStringLiteral("SELECT string_agg(coalesce(id::text, 'NULL') || ' ' || v, ',' "
                                                        "ORDER BY v) FROM %1.ser").arg(schema));
        };
        QCOMPARE(rows(QStringLiteral("psc")), QStringLiteral("5 a,15 b,NULL no id"));
        QCOMPARE(rows(QStringLiteral("ps")), QStringLiteral("5 a,15 b,NULL no id"));
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT attnotnull FROM pg_attribute "
                                                      "WHERE attrelid = 'psc.ser'::regclass AND attname = 'id'")),
                 QStringLiteral("f"));
        // the sequence: the copy's own, stepping as the original's, standing where it stands
        const auto sequence = [this](const QString &schema) {
            return qxtest::peerValue(
                db, QStringLiteral("SELECT concat_ws(' ', s.seqrelid::regclass, s.seqstart, s.seqincrement, s.seqmin, "
                                   "s.seqmax, s.seqcycle, s.seqcache, q.last_value) FROM pg_sequence s "
                                   "JOIN pg_sequences q ON format('%I.%I', q.schemaname, q.sequencename)::regclass = s.seqrelid "
                                   "WHERE s.seqrelid = pg_get_serial_sequence('%1.ser', 'id')::regclass")
                        .arg(schema));
        };
        const QString original = sequence(QStringLiteral("ps"));
        QVERIFY2(original.startsWith(QLatin1String("ps.ser_id_seq 5 10 5 100000 t 3 ")), qPrintable(original));
        QCOMPARE(sequence(QStringLiteral("psc")), QString(original).replace(0, 2, QStringLiteral("psc")));
        const auto next = [this](const QString &schema) {
            return qxtest::peerValue(db, QStringLiteral("SELECT string_agg(v::text, ' ' ORDER BY v) FROM (SELECT "
                                                        "nextval(pg_get_serial_sequence('%1.ser', 'id')) AS v "
                                                        "FROM generate_series(1, 2)) n").arg(schema));
        };
        const QStringList copyNext = next(QStringLiteral("psc")).split(QLatin1Char(' '));
        QCOMPARE(copyNext.size(), 2);
        QCOMPARE(copyNext.at(1).toLongLong() - copyNext.at(0).toLongLong(), 10);
        QCOMPARE(copyNext.join(QLatin1Char(' ')), next(QStringLiteral("ps")));
    }

    // A table whose foreign key references cust of its own schema fa, copied
    // in a session logged on to fa and pasted into fb by a session logged on
    // to fb, which holds a cust of its own: the copy references fa.cust, as
    // the original does.
    void keyPastedAcrossSearchPathsReferencesTheOriginalsTable()
    {
        qxtest::execOn(db, QStringLiteral(
                               "CREATE SCHEMA fa; CREATE SCHEMA fb;"
                               "CREATE TABLE fa.cust (id int PRIMARY KEY); INSERT INTO fa.cust VALUES (1), (2);"
                               "CREATE TABLE fb.cust (id int PRIMARY KEY); INSERT INTO fb.cust VALUES (1), (2);"
                               "CREATE TABLE fa.ord (id int, c int CONSTRAINT ord_cust REFERENCES fa.cust (id));"
                               "INSERT INTO fa.ord VALUES (1, 1), (2, 2);"));
        main->resize(1000, 700);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        TfrmObject *a = logonTo(QStringLiteral("fa"));
        qxtest::showNode(a, {QStringLiteral("fa"), QStringLiteral("TABLE")});
        copyRow(a, QStringLiteral("ord"));
        if (QTest::currentTestFailed()) {
            qxtest::closeSession(a);
            return;
        }
        TfrmObject *b = logonTo(QStringLiteral("fb"));
        qxtest::showNode(b, {QStringLiteral("fb")});
        const QStringList texts = pasteAsOffered(b);
        qxtest::closeSession(b);
        qxtest::closeSession(a);
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT string_agg(conname || ' ' || confrelid::regclass::text, ',') "
                                                      "FROM pg_constraint WHERE conrelid = 'fb.ord'::regclass "
                                                      "AND contype = 'f'")),
                 QStringLiteral("ord_cust fa.cust"));
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT count(*) FROM fb.ord")), QStringLiteral("2"));
    }

    // A partitioned table's copy gets no partitions, so no rows: the name
    // question says so and offers no data box; the copy is partitioned the
    // same way and empty, and the original keeps its rows.
    void partitionedTableIsToldItsRowsStay()
    {
        qxtest::execOn(db, QStringLiteral(
                               "CREATE SCHEMA pp; CREATE SCHEMA ppc;"
                               "CREATE TABLE pp.meas (k int NOT NULL, v text) PARTITION BY RANGE (k);"
                               "CREATE TABLE pp.meas_lo PARTITION OF pp.meas FOR VALUES FROM (0) TO (10);"
                               "INSERT INTO pp.meas VALUES (1, 'a'), (2, 'b');"));
        TfrmObject *s = logonShown();
        QVERIFY(s);
        qxtest::showNode(s, {QStringLiteral("pp"), QStringLiteral("TABLE")});
        TqxListItem *row = qxtest::listRow(s, QStringLiteral("meas"));
        QVERIFY(row);
        QVERIFY(qxtest::clickCell(s->lstObject, s->lstObject->model()->index(row->Index(), 0)));
        QCOMPARE(s->lstObject->SelCount(), 1);
        QTest::keyClick(s->lstObject, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(objops::HasCopyBuffer());
        qxtest::showNode(s, {QStringLiteral("ppc")});
        int boxes = -1;
        qxtest::DialogKeys keys({}, [&boxes](QDialog *d) {
            if (labels(d).contains(QStringLiteral("新規オブジェクト名")))
                boxes = int(d->findChildren<QCheckBox *>().size());
            QTest::keyClick(d->findChild<QLineEdit *>() ? static_cast<QWidget *>(d->findChild<QLineEdit *>()) : d,
                            Qt::Key_Return);
        });
        pasteByKeys(s);
        qxtest::closeSession(s);
        QVERIFY2(!keys.texts.isEmpty()
                     && keys.texts.first().contains(
                         QStringLiteral("パーティションテーブルのため、パーティションとデータは貼り付けません")),
                 qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(boxes, 1);   // indexes only
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT pg_get_partkeydef('ppc.meas'::regclass) || ' '"
                                                      " || (SELECT count(*) FROM ppc.meas) || ' '"
                                                      " || (SELECT count(*) FROM pp.meas)")),
                 QStringLiteral("RANGE (k) 0 2"));
    }

    // A paste whose second table fails (its index's new name is taken by
    // the first one's copy): the user stops the script window at the
    // failure; the paste's one message names the table pasted before as
    // made, the second as failed with the server's word, and never says
    // that nothing was applied.
    void failureSaysWhichObjectsStay()
    {
        qxtest::execOn(db, QStringLiteral("CREATE SCHEMA pf; CREATE SCHEMA pfc;"
                                          "CREATE TABLE pf.a (id int); CREATE INDEX a_i ON pf.a (id);"
                                          "CREATE TABLE pf.b (id int); CREATE INDEX b_i ON pf.b (id);"));
        TfrmObject *s = logonShown();
        QVERIFY(s);
        qxtest::showNode(s, {QStringLiteral("pf"), QStringLiteral("TABLE")});
        copyAll(s);
        if (QTest::currentTestFailed())
            return;
        qxtest::showNode(s, {QStringLiteral("pfc")});
        const auto name = [](const QString &n) { return [n](QDialog *d) { typeOver(d, n); }; };
        // Yes to the question of the stop, Return to every message
        const qxtest::DialogKeys::Step answer = [](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QTest::keyClick(d, box && box->button(QMessageBox::Yes) ? Qt::Key_Y : Qt::Key_Return);
        };
        qxtest::DialogKeys keys({name(QStringLiteral("a")), name(QStringLiteral("taken")), name(QStringLiteral("b")),
                                 name(QStringLiteral("taken"))},
                                answer);
        bool stopped = false;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            TfrmDDLExec *x = TfrmDDLExec::Current();
            if (x && x->Waiting() && !stopped) {
                stopped = true;
                QTest::mouseClick(x->btnCancel, Qt::LeftButton, {}, x->btnCancel->rect().center());
            }
        });
        user.start(10);
        pasteByKeys(s);
        user.stop();
        qxtest::closeSession(s);
        QVERIFY(stopped);
        QVERIFY2(keys.texts.size() == 6, qPrintable(keys.texts.join(QLatin1Char('|'))));
        QCOMPARE(keys.texts.at(4), QStringLiteral("処理を中断しますか？"));
        const QString told = keys.texts.at(5);
        QVERIFY2(told.contains(QStringLiteral("\n貼り付けたオブジェクト: TABLE pfc.a\n"))
                     && told.contains(QStringLiteral("\n貼り付けできなかったオブジェクト: TABLE pfc.b: CREATE INDEX \"taken\""))
                     && told.contains(QStringLiteral("already exists"))
                     && !told.contains(QStringLiteral("何も適用されていません")),
                 qPrintable(told));
        // what the message says stays is there; nothing of b is
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT string_agg(c.relname, ',' ORDER BY c.relname) "
                                                      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                      "WHERE n.nspname = 'pfc'")),
                 QStringLiteral("a,taken"));
    }
};

QX_TEST_MAIN(TestPasteRoundTrip)
#include "tst_pasteroundtrip.moc"
