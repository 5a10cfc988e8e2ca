#include "qxtest.h"

#include "compare/compare.h"

using compare::ColSelInf;
using compare::RecSelInf;

Q_DECLARE_METATYPE(compare::ColSelInf)

namespace {

RecSelInf entry(const QString &schema, const QString &kind, const QString &name, const QString &param = QString(),
                const QString &table = QString())
{
    RecSelInf e;
    e.strSchemaNm = schema;
    e.strObjTyp = kind;
    e.strObjNm = name;
    e.strParam = param;
    e.strTblNm = table;
    return e;
}

} // namespace

// The pairing of two object lists and the part of a script that is compared.
class TestCompare : public QObject
{
    Q_OBJECT
private slots:
    void findPair_data()
    {
        QTest::addColumn<ColSelInf>("list1");
        QTest::addColumn<ColSelInf>("list2");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("schemaFree");
        QTest::addColumn<int>("expected");
        const RecSelInf t = entry("a", "TABLE", "t");
        QTest::newRow("same table") << ColSelInf{t} << ColSelInf{entry("a", "TABLE", "x"), t} << 0 << 0 << false << 1;
        QTest::newRow("other kind, same name") << ColSelInf{t} << ColSelInf{entry("a", "VIEW", "t")} << 0 << 0 << false << -1;
        QTest::newRow("other schema, by schema") << ColSelInf{t} << ColSelInf{entry("b", "TABLE", "t")} << 0 << 0 << false << -1;
        QTest::newRow("other schema, schema-free") << ColSelInf{t} << ColSelInf{entry("b", "TABLE", "t")} << 0 << 0 << true << 0;
        QTest::newRow("the last match") << ColSelInf{t} << ColSelInf{t, entry("a", "TABLE", "u"), t} << 0 << 0 << false << 2;
        QTest::newRow("names as stored, not trimmed") << ColSelInf{t} << ColSelInf{entry("a", "TABLE", "t ")} << 0 << 0 << false
                                                      << -1;
        QTest::newRow("names keep their case") << ColSelInf{t} << ColSelInf{entry("a", "TABLE", "T")} << 0 << 0 << false << -1;
        QTest::newRow("overload by argument types")
            << ColSelInf{entry("a", "FUNCTION", "f", "int4")}
            << ColSelInf{entry("a", "FUNCTION", "f", "int4,int4"), entry("a", "FUNCTION", "f", "int4"),
                         entry("a", "FUNCTION", "f", "text")}
            << 0 << 0 << false << 1;
        QTest::newRow("overload missing") << ColSelInf{entry("a", "FUNCTION", "f", "int8")}
                                          << ColSelInf{entry("a", "FUNCTION", "f", "int4")} << 0 << 0 << true << -1;
        QTest::newRow("trigger by its table") << ColSelInf{entry("a", "TRIGGER", "tg", QString(), "t1")}
                                              << ColSelInf{entry("a", "TRIGGER", "tg", QString(), "t2"),
                                                           entry("a", "TRIGGER", "tg", QString(), "t1")}
                                              << 0 << 0 << false << 1;
        QTest::newRow("rule on another table") << ColSelInf{entry("a", "RULE", "r", QString(), "t1")}
                                               << ColSelInf{entry("b", "RULE", "r", QString(), "t2")} << 0 << 0 << true << -1;
        QTest::newRow("table name ignored for a table")
            << ColSelInf{entry("a", "TABLE", "t", QString(), "x")} << ColSelInf{entry("a", "TABLE", "t", QString(), "y")}
            << 0 << 0 << false << 0;
        QTest::newRow("list 2 probed in list 1") << ColSelInf{t, entry("a", "INDEX", "i"), t}
                                                 << ColSelInf{entry("a", "INDEX", "i")} << 1 << 0 << false << 1;
        QTest::newRow("index out of range") << ColSelInf{t} << ColSelInf{t} << 0 << 3 << false << -1;
    }
    void findPair()
    {
        QFETCH(ColSelInf, list1);
        QFETCH(ColSelInf, list2);
        QFETCH(int, direction);
        QFETCH(int, index);
        QFETCH(bool, schemaFree);
        QFETCH(int, expected);
        QCOMPARE(compare::FindPair(list1, list2, direction, index, schemaFree), expected);
    }

    void removeEntryKeepsOrder()
    {
        ColSelInf l{entry("a", "TABLE", "1"), entry("a", "TABLE", "2"), entry("a", "TABLE", "3")};
        compare::RemoveEntry(l, 1);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.at(0).strObjNm, QStringLiteral("1"));
        QCOMPARE(l.at(1).strObjNm, QStringLiteral("3"));
    }

    void stripHeader_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("view from AS") << 47 << "s" << "CREATE OR REPLACE VIEW s.v\r\n    (a)\r\nAS\r\nSELECT 1\r\n;\r\n"
                                      << "AS\r\nSELECT 1\r\n;";
        QTest::newRow("view named with as") << 47 << "s" << "CREATE VIEW s.base\r\nAS SELECT 1\r\n"
                                            << "ase\r\nAS SELECT 1";
        QTest::newRow("type from AS") << 55 << "s" << "CREATE TYPE s.mood AS ENUM ('a')\r\n;\r\n" << "AS ENUM ('a')\r\n;";
        QTest::newRow("function from RETURNS")
            << 52 << "s" << "CREATE OR REPLACE FUNCTION s.f(a integer)\r\n RETURNS integer\r\n LANGUAGE sql\r\n"
            << "RETURNS integer\r\n LANGUAGE sql";
        QTest::newRow("returns in lower case") << 52 << "s" << "CREATE FUNCTION s.f() returns int" << "returns int";
        // a procedure or an aggregate has no RETURNS: compared whole, not as nothing
        QTest::newRow("procedure without RETURNS") << 52 << "s" << " CREATE PROCEDURE s.p()\r\n AS $$ $$\r\n"
                                                   << "CREATE PROCEDURE s.p()\r\n AS $$ $$";
        QTest::newRow("view without AS") << 47 << "s" << "CREATE VIEW s.v\r\n" << "CREATE VIEW s.v";
        QTest::newRow("rule without its schema name") << 127 << "public"
                                                      << "CREATE RULE r AS ON DELETE TO Public.t DO ALSO NOTIFY PUBLIC_x"
                                                      << "CREATE RULE r AS ON DELETE TO .t DO ALSO NOTIFY _x";
        QTest::newRow("rule not naming the schema") << 127 << "app" << "CREATE RULE r AS ON DELETE TO t DO NOTHING"
                                                    << "CREATE RULE r AS ON DELETE TO t DO NOTHING";
        QTest::newRow("table as it is") << 45 << "s" << "CREATE TABLE s.t (\r\n a int)\r\n;\r\n"
                                        << "CREATE TABLE s.t (\r\n a int)\r\n;\r\n";
        QTest::newRow("sequence as it is") << 58 << "s" << "  CREATE SEQUENCE s.q AS x\r\n" << "  CREATE SEQUENCE s.q AS x\r\n";
    }
    void stripHeader()
    {
        QFETCH(int, code);
        QFETCH(QString, schema);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(compare::StripHeader(code, schema, text), expected);
    }
};

QX_TEST_MAIN(TestCompare)
#include "tst_compare.moc"
