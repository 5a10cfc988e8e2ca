/*
 * Checks, with no server or window, how an entry of one object list finds its partner in the
 * other, and how a schema's name in a script is replaced by a marker. The pairing rows give two
 * lists, the side and position to start from, and the position expected on the opposite side, or
 * -1 for none. The mapping rows give a script and its full expected text, so a name wrongly
 * replaced fails a row just as a missed one does. The tests share no state and can run in any
 * order.
 */
#include "qxtest.h"

#include "datatools/compare/compare.h"

using compare::ColSelInf;
using compare::RecSelInf;

// Lets the lists travel through QVariant, which addColumn and QFETCH use; it has to stand at
// global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(compare::ColSelInf)

namespace {

// Builds an entry with the fields these tests need. The argument text goes into both strParam and
// strArgKey, so the rows cannot tell which of the two the pairing reads.
RecSelInf entry(const QString &schema, const QString &kind, const QString &name, const QString &param = QString(),
                const QString &table = QString())
{
    RecSelInf e;
    e.strSchemaNm = schema;
    e.strObjTyp = kind;
    e.strObjNm = name;
    e.strParam = param;
    e.strArgKey = param;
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
        // Entry 0 of list 1 is looked up in list 2, where the match stands second, so the result
        // is 1: a position in the other list, not in the one searched from.
        QTest::newRow("same table") << ColSelInf{t} << ColSelInf{entry("a", "TABLE", "x"), t} << 0 << 0 << false << 1;
        QTest::newRow("other kind, same name") << ColSelInf{t} << ColSelInf{entry("a", "VIEW", "t")} << 0 << 0 << false << -1;
        QTest::newRow("other schema, by schema") << ColSelInf{t} << ColSelInf{entry("b", "TABLE", "t")} << 0 << 0 << false << -1;
        QTest::newRow("other schema, schema-free") << ColSelInf{t} << ColSelInf{entry("b", "TABLE", "t")} << 0 << 0 << true << 0;
        // With equal entries at 0 and 2 the result is 2; a search that stopped at the first hit
        // would give 0.
        QTest::newRow("the last match") << ColSelInf{t} << ColSelInf{t, entry("a", "TABLE", "u"), t} << 0 << 0 << false << 2;
        QTest::newRow("names as stored, not trimmed") << ColSelInf{t} << ColSelInf{entry("a", "TABLE", "t ")} << 0 << 0 << false
                                                      << -1;
        QTest::newRow("names keep their case") << ColSelInf{t} << ColSelInf{entry("a", "TABLE", "T")} << 0 << 0 << false << -1;
        // The argument text has to match as a whole: "int4" passes over "int4,int4" at 0, though
        // that begins the same, and pairs with 1.
        QTest::newRow("overload by argument types")
            << ColSelInf{entry("a", "FUNCTION", "f", "int4")}
            << ColSelInf{entry("a", "FUNCTION", "f", "int4,int4"), entry("a", "FUNCTION", "f", "int4"),
                         entry("a", "FUNCTION", "f", "text")}
            << 0 << 0 << false << 1;
        QTest::newRow("overload missing") << ColSelInf{entry("a", "FUNCTION", "f", "int8")}
                                          << ColSelInf{entry("a", "FUNCTION", "f", "int4")} << 0 << 0 << true << -1;
        // Trigger names are unique only within a table, so tg on t2 is passed over and tg on t1,
        // at 1, is taken.
        QTest::newRow("trigger by its table") << ColSelInf{entry("a", "TRIGGER", "tg", QString(), "t1")}
                                              << ColSelInf{entry("a", "TRIGGER", "tg", QString(), "t2"),
                                                           entry("a", "TRIGGER", "tg", QString(), "t1")}
                                              << 0 << 0 << false << 1;
        // Leaving the schema out of account does not leave out the table: t1 and t2 still keep the
        // two rules apart.
        QTest::newRow("rule on another table") << ColSelInf{entry("a", "RULE", "r", QString(), "t1")}
                                               << ColSelInf{entry("b", "RULE", "r", QString(), "t2")} << 0 << 0 << true << -1;
        // The owning table counts for triggers and rules; for a table, x against y in that field
        // must not prevent the match.
        QTest::newRow("table name ignored for a table")
            << ColSelInf{entry("a", "TABLE", "t", QString(), "x")} << ColSelInf{entry("a", "TABLE", "t", QString(), "y")}
            << 0 << 0 << false << 0;
        // Direction 1 turns the roles round: index 0 now points into list 2, and the result 1 is
        // the place of the index in list 1.
        QTest::newRow("list 2 probed in list 1") << ColSelInf{t, entry("a", "INDEX", "i"), t}
                                                 << ColSelInf{entry("a", "INDEX", "i")} << 1 << 0 << false << 1;
        // Position 3 in a list of one entry gives -1, the same answer as no partner, and must not
        // read past the end.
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

    // The schema's name is mapped where it qualifies a name, as the server
    // reads the text; inside another word, a literal, a comment or a body
    // it stays (a rule's 'keeps' and 'keep' stay apart).
    void mapSchema_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Stands in for the schema's name together with its quotes. The hex escape ends before the
        // s, which is no hex digit, so the string is one control character, the word and one more.
        const QString m = QStringLiteral("\x01schema\x01");
        QTest::newRow("quoted and plain") << "k" << "ALTER SEQUENCE \"k\".s OWNED BY k.t.id"
                                          << "ALTER SEQUENCE " + m + ".s OWNED BY " + m + ".t.id";
        // The server folds unquoted names to lower case, so K.x names schema k.
        QTest::newRow("plain name in capitals") << "k" << "SELECT K.x FROM K.t" << "SELECT " + m + ".x FROM " + m + ".t";
        // Unquoted Mixed.u folds to mixed, which is another schema, and so is the quoted "mixed";
        // only the exact quoted spelling is replaced.
        QTest::newRow("mixed case needs its quotes") << "Mixed" << "SELECT 1 FROM \"Mixed\".t, Mixed.u, \"mixed\".v"
                                                     << "SELECT 1 FROM " + m + ".t, Mixed.u, \"mixed\".v";
        // A doubled quote inside a quoted name stands for one, so the text "a""b" is the schema
        // a"b.
        QTest::newRow("quote inside the name") << "a\"b" << "TABLE \"a\"\"b\".t" << "TABLE " + m + ".t";
        // a name in Unicode escapes is the name the server reads for it
        QTest::newRow("Unicode escapes") << "k" << "SELECT 1 FROM U&\"\\006B\".t, U&\"k\\006B\".u"
                                         << "SELECT 1 FROM " + m + ".t, U&\"k\\006B\".u";
        // The reverse case: the schema's name is itself a backslash and 006B. The U& form is read
        // as k and stays, while in plain quotes a backslash is an ordinary character, so that one
        // is replaced.
        QTest::newRow("escapes spelt out") << "\\006B" << "SELECT 1 FROM U&\"\\006B\".t, \"\\006B\".u"
                                           << "SELECT 1 FROM U&\"\\006B\".t, " + m + ".u";
        QTest::newRow("inside another word") << "keep"
                                             << "CREATE RULE r AS ON DELETE TO keep.t DO ALSO NOTIFY keeps, 'keep.x'"
                                             << "CREATE RULE r AS ON DELETE TO " + m + ".t DO ALSO NOTIFY keeps, 'keep.x'";
        QTest::newRow("comment and body") << "k" << "-- k.t\nCREATE FUNCTION k.f() AS $$ SELECT k.t $$ /* k.t */"
                                          << "-- k.t\nCREATE FUNCTION " + m + ".f() AS $$ SELECT k.t $$ /* k.t */";
        QTest::newRow("not before a dot") << "k" << "SELECT k FROM t AS k" << "SELECT k FROM t AS k";
        // a table's alias (or a table's own name) equal to the schema's
        // name stands for the table, not for the schema
        QTest::newRow("alias named as the schema") << "k" << "SELECT k.a FROM k.t k"
                                                   << "SELECT k.a FROM " + m + ".t k";
        // K.b is the alias as well, since it folds to k; only the k in front of the table in FROM
        // is the schema.
        QTest::newRow("quoted alias after AS") << "k" << "SELECT \"k\".a, K.b FROM k.t AS \"k\""
                                               << "SELECT \"k\".a, K.b FROM " + m + ".t AS \"k\"";
        // Without an alias a table goes by its own name, so in k.k the first part is replaced and
        // the second is what k.a refers to.
        QTest::newRow("table named as the schema, no alias") << "k" << "SELECT k.a FROM k.k WHERE k.a > 0"
                                                             << "SELECT k.a FROM " + m + ".k WHERE k.a > 0";
        QTest::newRow("whole row of the alias") << "k" << "SELECT k.* FROM k.t k" << "SELECT k.* FROM " + m + ".t k";
        // The select list comes before the FROM that declares the alias, so k.a can only be judged
        // from what follows. The alias sits inside a join's parentheses, and k.u in the subquery
        // still names the schema.
        QTest::newRow("join group and subquery as the server prints them") << "k"
            << "SELECT k.a,\n    x.b\n   FROM (k.t k\n     JOIN ( SELECT u.b\n           FROM k.u u) x ON ((x.b = k.a)));"
            << "SELECT k.a,\n    x.b\n   FROM (" + m + ".t k\n     JOIN ( SELECT u.b\n           FROM " + m
                   + ".u u) x ON ((x.b = k.a)));";
        // The alias k covers plain column references such as k.a. A name followed by a call, a
        // type after :: or in CAST, and the first of three parts can only be qualified by a
        // schema, so these are replaced.
        QTest::newRow("calls, types and three parts keep their schema") << "k"
            << "SELECT k.f(k.a), (k.a)::k.ty, CAST(k.a AS k.ty), k.t.a FROM k.t k"
            << "SELECT " + m + ".f(k.a), (k.a)::" + m + ".ty, CAST(k.a AS " + m + ".ty), " + m + ".t.a FROM " + m + ".t k";
        // An alias lasts only to the end of its statement: the first k.a stays, but the last
        // SELECT has no alias k, so its k.a is replaced. The 'k.a' in the comment's literal stays.
        QTest::newRow("the view's own name and the statements after it") << "k"
            << "CREATE OR REPLACE VIEW k.v AS\n SELECT k.a\n   FROM k.t k;\nCOMMENT ON VIEW k.v IS 'k.a';\n"
               "COMMENT ON COLUMN k.v.a IS 'x';\nSELECT k.a FROM k.k2"
            << "CREATE OR REPLACE VIEW " + m + ".v AS\n SELECT k.a\n   FROM " + m + ".t k;\nCOMMENT ON VIEW " + m
                   + ".v IS 'k.a';\nCOMMENT ON COLUMN " + m + ".v.a IS 'x';\nSELECT " + m + ".a FROM " + m + ".k2";
        QTest::newRow("alias in a rule's action") << "k"
            << "CREATE RULE r AS ON DELETE TO k.t DO ALSO DELETE FROM k.u k WHERE (k.id = old.id)"
            << "CREATE RULE r AS ON DELETE TO " + m + ".t DO ALSO DELETE FROM " + m + ".u k WHERE (k.id = old.id)";
    }
    void mapSchema()
    {
        QFETCH(QString, schema);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The text goes first and the schema second, the reverse of the columns; both are QString,
        // so a swap would still compile.
        QCOMPARE(compare::MapSchema(text, schema), expected);
    }
};

QX_TEST_MAIN(TestCompare)
#include "tst_compare.moc"
