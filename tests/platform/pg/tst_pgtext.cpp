#include "qxtest.h"

#include "platform/pg/pgparams.h"
#include "platform/pg/pgrowstore.h"

// The parts of the data-access layer that need no server: named-parameter
// translation and the row store.
class TestPgText : public QObject
{
    Q_OBJECT
private slots:
    void translate_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "SELECT * FROM t WHERE a = :A AND b = :b"
                               << "SELECT * FROM t WHERE a = $1 AND b = $2" << QStringList{"A", "b"};
        QTest::newRow("repeated name binds once")
            << "SELECT :x, :y, :X" << "SELECT $1, $2, $1" << QStringList{"x", "y"};
        QTest::newRow("cast") << "SELECT :v::int, a::text" << "SELECT $1::int, a::text"
                              << QStringList{"v"};
        QTest::newRow("quotes") << "SELECT ':a', \":b\", 'it''s :c', :d"
                                << "SELECT ':a', \":b\", 'it''s :c', $1" << QStringList{"d"};
        QTest::newRow("E string with backslash quote")
            << "SELECT E'x\\' :a', :b" << "SELECT E'x\\' :a', $1" << QStringList{"b"};
        QTest::newRow("dollar quotes")
            << "SELECT $$ :a $$, $fn$ :b $x$ $fn$, :c" << "SELECT $$ :a $$, $fn$ :b $x$ $fn$, $1"
            << QStringList{"c"};
        QTest::newRow("comments")
            << "SELECT 1 -- :a\n/* :b /* :c */ :d */ , :e" << "SELECT 1 -- :a\n/* :b /* :c */ :d */ , $1"
            << QStringList{"e"};
        QTest::newRow("positional $1 stays") << "SELECT $1, :a" << "SELECT $1, $1" << QStringList{"a"};
        QTest::newRow("no names") << "SELECT 1" << "SELECT 1" << QStringList{};
        // The server ends a "--" comment at a lone CR as well.
        QTest::newRow("comment ended by CR") << "SELECT 1 -- :a\r, :b" << "SELECT 1 -- :a\r, $1"
                                             << QStringList{"b"};
        QTest::newRow("dollar tag with a non-ASCII character")
            << QString::fromUtf8("SELECT $\xC3\x97$ :a $\xC3\x97$, :b")
            << QString::fromUtf8("SELECT $\xC3\x97$ :a $\xC3\x97$, $1") << QStringList{"b"};
        QTest::newRow("$ inside a name is no quote") << "SELECT a$b$ + :x, $b$ :y $b$"
                                                      << "SELECT a$b$ + $1, $b$ :y $b$" << QStringList{"x"};
        QTest::newRow("U& literal knows no backslash") << "SELECT U&'\\' , :a, ':b'"
                                                        << "SELECT U&'\\' , $1, ':b'" << QStringList{"a"};
    }
    void translate()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        const pg::ParsedSql p = pg::translateNamedParams(sql);
        QCOMPARE(p.text, expected);
        QCOMPARE(p.names, names);
    }

    // A position the server reports in the text it was sent ($n, counted in
    // characters) maps back to the text as the user wrote it (:NAME, counted
    // in QString characters).
    void originalPosition_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("expected");
        // "SELECT :long_name, nosuch" is sent as "SELECT $1, nosuch"
        QTest::newRow("before the name") << "SELECT :long_name, nosuch" << 1 << 1;
        QTest::newRow("on the name") << "SELECT :long_name, nosuch" << 8 << 8;
        QTest::newRow("inside $n") << "SELECT :long_name, nosuch" << 9 << 8;
        QTest::newRow("after the name") << "SELECT :long_name, nosuch" << 12 << 20;
        QTest::newRow("after three names") << "SELECT :a, :bb, :ccc, x" << 20 << 23;
        QTest::newRow("repeated name") << "SELECT :abc, :abc, x" << 16 << 20;
        QTest::newRow("no names") << "SELECT x" << 8 << 8;
        QTest::newRow("no position") << "SELECT :a" << 0 << 0;
        // U+20BB7 is one character for the server and two QString characters
        QTest::newRow("outside the BMP") << QString::fromUtf8("SELECT '\xF0\xA0\xAE\xB7', :abc, x") << 17 << 20;
    }
    void originalPosition()
    {
        QFETCH(QString, sql);
        QFETCH(int, server);
        QFETCH(int, expected);
        QCOMPARE(pg::originalPosition(pg::translateNamedParams(sql), server), expected);
    }

    // Which statements end or open the block, which must not run in a
    // subtransaction, and which are ordinary statements inside the block.
    void statementKinds_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("query");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("noSubtransaction");
        QTest::addColumn<bool>("commits");
        QTest::newRow("select") << "  /* c */ -- x\n select 1" << true << false << false << false;
        QTest::newRow("with") << "(WITH a AS (SELECT 1) SELECT * FROM a)" << true << false << false << false;
        QTest::newRow("insert") << "insert into t values (1)" << false << false << false << false;
        QTest::newRow("begin") << "BEGIN" << false << true << true << false;
        QTest::newRow("start") << "start transaction read only" << false << true << true << false;
        QTest::newRow("commit") << "Commit;" << false << true << true << true;
        QTest::newRow("end") << "END" << false << true << true << true;
        QTest::newRow("commit and chain") << "commit and chain" << false << true << true << true;
        QTest::newRow("rollback") << "ROLLBACK" << false << true << true << false;
        QTest::newRow("abort") << "abort" << false << true << true << false;
        QTest::newRow("prepare transaction") << "PREPARE TRANSACTION 'x'" << false << true << true << true;
        QTest::newRow("commit prepared") << "COMMIT PREPARED 'x'" << false << true << true << false;
        QTest::newRow("rollback prepared") << "rollback prepared 'x'" << false << true << true << false;
        QTest::newRow("rollback to") << "rollback to savepoint a" << false << false << false << false;
        QTest::newRow("rollback work to") << "ROLLBACK WORK TO a" << false << false << false << false;
        QTest::newRow("savepoint") << "SAVEPOINT a" << false << false << false << false;
        QTest::newRow("release") << "release savepoint a" << false << false << false << false;
        QTest::newRow("prepare name") << "PREPARE transaction_q AS SELECT 1" << false << false << false << false;
        QTest::newRow("prepare quoted") << "PREPARE \"transaction\" AS SELECT 1" << false << false << false << false;
        QTest::newRow("set transaction") << "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE" << false << false << true << false;
        QTest::newRow("set session characteristics") << "set session characteristics as transaction read only" << false << false << true << false;
        QTest::newRow("set local isolation") << "SET LOCAL transaction_isolation = 'serializable'" << false << false << true << false;
        QTest::newRow("set other") << "SET search_path TO a" << false << false << false << false;
        QTest::newRow("set session other") << "SET SESSION search_path TO a" << false << false << false << false;
    }
    void statementKinds()
    {
        QFETCH(QString, sql);
        QFETCH(bool, query);
        QFETCH(bool, control);
        QFETCH(bool, noSubtransaction);
        QFETCH(bool, commits);
        QCOMPARE(pg::looksLikeQuery(sql), query);
        QCOMPARE(pg::isTransactionControl(sql), control);
        QCOMPARE(pg::needsNoSubtransaction(sql), noSubtransaction);
        QCOMPARE(pg::endsBlockByCommit(sql), commits);
    }

    // NULL and the empty text stay apart; long values survive the packing.
    void storeValues()
    {
        pg::RowStore s;
        s.setFields({{"a"}, {"b"}, {"c"}});
        const QByteArray big(70000, 'x');
        const char *v1[] = {"", nullptr, big.constData()};
        const int l1[] = {0, 0, int(big.size())};
        s.appendRow(v1, l1);
        const char *v2[] = {"ä", "2", nullptr};
        const int l2[] = {2, 1, 0};
        s.appendRow(v2, l2);
        QCOMPARE(s.rowCount(), 2);
        QVERIFY(!s.isNull(0, 0));
        QCOMPARE(s.text(0, 0), QString(""));
        QVERIFY(s.isNull(0, 1));
        QCOMPARE(s.text(0, 2).size(), 70000);
        QCOMPARE(s.text(1, 0), QString::fromUtf8("ä"));
        QCOMPARE(s.text(1, 1), QString("2"));
        QVERIFY(s.isNull(1, 2));
        QCOMPARE(s.fieldIndex("B"), 1);
    }

    // Rows packed one after the other over several arena blocks keep their
    // values: a row's room is reserved before its values are written, and
    // what it did not use must go to the next row without overlapping.
    // NULLs come with whatever length the fetch loop left beside them.
    void storeManyRows()
    {
        pg::RowStore s;
        s.setFields({{"id"}, {"name"}, {"note"}});
        const int rows = 150000;   // about 8 MB: more than one block
        const QByteArray longText(300, 'z');
        for (int i = 0; i < rows; ++i) {
            const QByteArray id = QByteArray::number(i);
            const QByteArray name = "name " + QByteArray(i % 40, 'a' + char(i % 26));
            const bool noteNull = i % 3 == 0;
            const char *v[] = {id.constData(), name.constData(), noteNull ? nullptr : longText.constData()};
            const int l[] = {int(id.size()), int(name.size()), noteNull ? 9999 : int(longText.size()) - i % 7};
            s.appendRow(v, l);
        }
        QCOMPARE(s.rowCount(), rows);
        for (int i = 0; i < rows; ++i) {
            if (s.text(i, 0) != QString::number(i)
                || s.text(i, 1) != QStringLiteral("name ") + QString(i % 40, QChar('a' + i % 26))
                || s.isNull(i, 2) != (i % 3 == 0)
                || (i % 3 && s.text(i, 2) != QString(300 - i % 7, QLatin1Char('z'))))
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(i)));
        }
    }

    // Values from empty to several MB, longer than any arena block, between
    // small rows: each row is found again where it was packed, also rows
    // fetched after rows inserted or edited locally, and the empty text
    // stays apart from NULL in edited values too.
    void storeLongValuesAndLocalRows()
    {
        pg::RowStore s;
        s.setFields({{"n"}, {"v"}});
        const QVector<int> sizes = {0, 1, 126, 127, 128, 16383, 16384, 70000, 3 << 20, 5, 9 << 20, 0, 1 << 20, 7};
        auto valueOf = [](int row, int size) {
            QByteArray v(size, char('a' + row % 26));
            if (size > 2)
                v[size - 1] = '!';   // a value cut short or run into the next shows
            return v;
        };
        auto append = [&](int row) {
            const int size = sizes[row % sizes.size()];
            const QByteArray n = QByteArray::number(row);
            const QByteArray v = valueOf(row, size);
            const bool null = row % 5 == 4;
            const char *vals[] = {n.constData(), null ? nullptr : v.constData()};
            const int lens[] = {int(n.size()), null ? -1 : int(v.size())};
            s.appendRow(vals, lens);
        };
        auto check = [&](pg::RowId id, int row) {
            QCOMPARE(s.textById(id, 0), QString::number(row));
            if (row % 5 == 4) {
                QVERIFY(s.isNullById(id, 1));
                return;
            }
            QVERIFY(!s.isNullById(id, 1));
            int len = -1;
            const char *p = s.dataById(id, 1, &len);
            QVERIFY(p);
            QCOMPARE(QByteArray(p, len), valueOf(row, sizes[row % sizes.size()]));
        };
        for (int row = 0; row < 30; ++row)
            append(row);
        // Local changes in the middle; then the fetch goes on.
        const pg::RowId edited = s.rowId(10);
        s.setValues(edited, {QByteArray(""), pg::Value()});
        const pg::RowId inserted = s.insertRow(3, {pg::Value(), QByteArray("")});
        for (int row = 30; row < 45; ++row)
            append(row);
        QCOMPARE(s.rowCount(), 46);

        QVERIFY(!s.isNullById(edited, 0));
        QCOMPARE(s.textById(edited, 0), QString(""));
        QVERIFY(s.isNullById(edited, 1));
        QVERIFY(s.isNullById(inserted, 0));
        QVERIFY(!s.isNullById(inserted, 1));
        QCOMPARE(s.values(inserted), (QVector<pg::Value>{pg::Value(), QByteArray("")}));
        QCOMPARE(s.positionOf(inserted), 3);
        for (int row = 0; row < 45; ++row) {
            const pg::RowId id = s.rowId(row < 3 ? row : row + 1);
            if (id == edited) {
                QCOMPARE(s.originalText(id, 0), QString::number(row));
                continue;
            }
            check(id, row);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("row %1").arg(row)));
        }
        s.revertRow(edited);
        check(edited, 10);

        // Cleared, the store starts again from the first row.
        s.clearRows();
        QCOMPARE(s.rowCount(), 0);
        for (int row = 0; row < 3; ++row)
            append(row);
        for (int row = 0; row < 3; ++row)
            check(s.rowId(row), row);
    }

    // Local inserts and deletes keep every row's identity; an edited row
    // keeps its fetched values until accepted or reverted.
    void storeEditing()
    {
        pg::RowStore s;
        s.setFields({{"a"}});
        for (const char *v : {"r0", "r1", "r2"}) {
            const int l = 2;
            s.appendRow(&v, &l);
        }
        const pg::RowId id2 = s.rowId(2);
        const pg::RowId ins = s.insertRow(1, {QByteArray("new")});
        QCOMPARE(s.rowCount(), 4);
        QCOMPARE(s.text(1, 0), QString("new"));
        QCOMPARE(s.positionOf(id2), 3);
        QCOMPARE(s.state(ins), pg::RowStore::RowState::Inserted);

        const pg::RowId id0 = s.rowId(0);
        s.deleteRow(0);
        QCOMPARE(s.positionOf(id0), -1);
        QCOMPARE(s.positionOf(id2), 2);
        QCOMPARE(s.deletedRows(), QVector<pg::RowId>{id0});
        s.deleteRow(s.positionOf(ins));   // an inserted row leaves no trace
        QCOMPARE(s.deletedRows().size(), 1);

        s.setValues(id2, {pg::Value()});
        QVERIFY(s.isNullById(id2, 0));
        QCOMPARE(s.originalText(id2, 0), QString("r2"));
        QCOMPARE(s.state(id2), pg::RowStore::RowState::Modified);
        s.setValues(id2, {QByteArray("again")});
        QCOMPARE(s.originalText(id2, 0), QString("r2"));   // still the fetched one
        s.revertRow(id2);
        QCOMPARE(s.textById(id2, 0), QString("r2"));
        QCOMPARE(s.state(id2), pg::RowStore::RowState::Fetched);
        s.setValues(id2, {QByteArray("kept")});
        s.acceptRow(id2);
        QCOMPARE(s.originalText(id2, 0), QString("kept"));
    }
};

QX_TEST_MAIN(TestPgText)
#include "tst_pgtext.moc"
