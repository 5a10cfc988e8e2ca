// The libraries below the user interface on their own: quoting with the
// name case passed in, and the DDL writers taking the case they are given
// rather than a setting of the program.

#include "namecase.h"
#include "schema.h"
#include "sqlquote.h"
#include "texthelp.h"

#include <QtTest>

using sqltext::NameCase;
Q_DECLARE_METATYPE(NameCase)

class TestCoreLayers : public QObject
{
    Q_OBJECT
private slots:
    void quoteIdent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<NameCase>("nameCase");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("catalog");
        QTest::newRow("lower, bare") << "orders" << NameCase::Lower << "orders" << "orders";
        QTest::newRow("lower, all quoted") << "orders" << NameCase::Quoted << "\"orders\"" << "\"orders\"";
        QTest::newRow("mixed case") << "Orders" << NameCase::Lower << "\"Orders\"" << "\"Orders\"";
        QTest::newRow("key word") << "user" << NameCase::Lower << "\"user\"" << "\"user\"";
        QTest::newRow("hyphen") << "a-b" << NameCase::Lower << "\"a-b\"" << "\"a-b\"";
        QTest::newRow("blank") << "a b" << NameCase::Lower << "\"a b\"" << "\"a b\"";
        QTest::newRow("leading digit") << "1st" << NameCase::Lower << "\"1st\"" << "\"1st\"";
        QTest::newRow("Japanese") << "受注" << NameCase::Lower << "受注" << "受注";
        // A name typed in quotes stays as typed; a catalog name that looks
        // quoted is a name like any other.
        QTest::newRow("looks quoted") << "\"t\"" << NameCase::Quoted << "\"t\"" << "\"\"\"t\"\"\"";
        QTest::newRow("quote inside") << "\"a\"b" << NameCase::Lower << "\"\"\"a\"\"b\"" << "\"\"\"a\"\"b\"";
    }

    void quoteIdent()
    {
        QFETCH(QString, name);
        QFETCH(NameCase, nameCase);
        QFETCH(QString, ident);
        QFETCH(QString, catalog);
        QCOMPARE(sqltext::quoteIdent(name, nameCase), ident);
        QCOMPARE(sqltext::quoteCatalogIdent(name, nameCase), catalog);
    }

    void literalAndTypeTexts()
    {
        QCOMPARE(sqltext::quoteLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
        QCOMPARE(sqltext::quoteLiteral(QStringLiteral("C:\\tmp")), QStringLiteral("E'C:\\\\tmp'"));
        QCOMPARE(sqltext::typeModText(QStringLiteral("numeric"), (10 << 16 | 2) + 4), QStringLiteral("10,2"));
        QCOMPARE(sqltext::typeModText(QStringLiteral("character varying"), 24), QStringLiteral("20"));
        QCOMPARE(sqltext::typeModText(QStringLiteral("timestamp without time zone"), 3), QStringLiteral("3"));
        QCOMPARE(sqltext::intervalTypeText(QStringLiteral("interval[]"), 6 << 16 | 0xFFFF),
                 QStringLiteral("interval YEAR TO MONTH[]"));
        QCOMPARE(sqltext::displayWidth(QStringLiteral("ab受注")), 6);
        QCOMPARE(sqltext::removeFileNameChars(QStringLiteral("..")), QStringLiteral("__"));
    }

    // The writers quote in the case they are given; without a source every
    // name is quoted, and a scope restores what was there before it.
    void ddlTakesTheCaseGiven()
    {
        ddl::setNameCaseSource(nullptr);
        QCOMPARE(ddl::schemaDropSQL(QStringLiteral("sales")).value(0), QStringLiteral("DROP SCHEMA \"sales\""));
        {
            ddl::NameCaseScope lower(NameCase::Lower);
            QCOMPARE(ddl::schemaDropSQL(QStringLiteral("sales")).value(0), QStringLiteral("DROP SCHEMA sales"));
            QCOMPARE(ddl::schemaDropSQL(QStringLiteral("Sales")).value(0), QStringLiteral("DROP SCHEMA \"Sales\""));
        }
        QCOMPARE(ddl::nameCase(), NameCase::Quoted);
        NameCase given = NameCase::Lower;
        ddl::setNameCaseSource([&given] { return given; });
        QCOMPARE(ddl::schemaDropSQL(QStringLiteral("sales")).value(0), QStringLiteral("DROP SCHEMA sales"));
        given = NameCase::Quoted;
        QCOMPARE(ddl::schemaDropSQL(QStringLiteral("sales")).value(0), QStringLiteral("DROP SCHEMA \"sales\""));
        ddl::setNameCaseSource(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestCoreLayers)
#include "tst_corelayers.moc"
