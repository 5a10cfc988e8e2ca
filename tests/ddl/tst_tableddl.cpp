/*
 * Checks the SQL text built from table definitions held in memory; the tests shown compare strings
 * and run no statement. Most start from base(), change a few fields, hand the result to a writer
 * such as ddl::createSQL, ddl::alterSQL or ddl::recreateSQL, and compare the returned list, in
 * which a statement's lines and its closing ";" are separate entries. Where a test has a slot of
 * the same name ending in _data, Qt Test runs that first and then the test once for each row,
 * which QFETCH reads by column name. Tests share no state, since each builds its own TableDef.
 */
#include "qxtest.h"

#include "core/qxsub.h"
#include "ddl/table.h"

#include <QDir>

// The table DDL writers on definitions written by hand: the ALTER texts for
// a table of changes, the choice between ALTER and a re-creation, and the
// re-creation script's order.
class TestTableDdl : public QObject
{
    Q_OBJECT

    // s.t (a integer, "B" varchar(10) default 'x', c integer NOT NULL key "t_pk"),
    // comment 'tc'
    static ddl::TableDef base()
    {
        // Each call builds a fresh definition, so a test may change what it gets without touching
        // another's. Many expected texts below spell out these names, types and the comment, so a
        // change here has to be carried into them.
        ddl::TableDef d;
        d.found = true;
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("t");
        d.comment = QStringLiteral("tc");
        // Takes the type three ways, as a TableColumn holds it: the bare name, the length alone,
        // and the full text, such as "character varying", "10" and "character varying(10)". The
        // three are not derived from each other here, so they must be given in agreement.
        auto col = [&](int attnum, const char *name, const char *type, const char *len, const char *text) {
            ddl::TableColumn c;
            c.attnum = attnum;
            c.name = QString::fromUtf8(name);
            c.typeName = QLatin1String(type);
            c.length = QLatin1String(len);
            c.typeText = QLatin1String(text);
            d.columns << c;
        };
        // The attnums run 1, 3, 4, with a gap as a dropped column leaves in PostgreSQL, so an
        // attnum is not an index: "B" has attnum 3 but stands at columns[1].
        col(1, "a", "integer", "", "integer");
        col(3, "B", "character varying", "10", "character varying(10)");
        col(4, "c", "integer", "", "integer");
        // The lines below count by position, not attnum: 1 is "B" and 2 is c. They have to follow
        // the three col() calls.
        d.columns[1].defaultExpr = QStringLiteral("'x'::character varying");
        d.columns[2].notNull = true;
        // The values are, in order, the name, the type letter ('p' a primary key, and further down
        // 'u', 'c' and 'f' for unique, check and foreign key), the definition and, as the fifth,
        // the comment. A sixth, given in some tests, is false for a constraint that is NOT VALID.
        d.constraints.push_back({QStringLiteral("t_pk"), QLatin1Char('p'), QStringLiteral("PRIMARY KEY (c)"), QString(), QString()});
        return d;
    }

private slots:
    // Qt Test calls a slot of this name once, before the first test, so the initialisation is done
    // by the time any writer is called.
    void initTestCase() { qxsubInitialize(); }

    // Each row names a change, which alterTexts() turns into an edited definition, and the exact
    // lines expected for it. The blanks after a column name are part of the comparison: they pad
    // the name so that what follows is lined up.
    void alterTexts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        const QString alt = QStringLiteral("ALTER TABLE \"s\".\"t\"");
        // An empty change matches no branch in alterTexts(), so both definitions are equal and not
        // even a bare ALTER TABLE line may come out.
        QTest::newRow("nothing") << QString() << QStringList();
        // Default and NOT NULL go into the ADD COLUMN itself, while the comment needs a statement
        // of its own, as PostgreSQL has no clause for it in ALTER TABLE.
        QTest::newRow("add last") << QStringLiteral("add")
            << QStringList{alt, QStringLiteral("    ADD COLUMN \"d e\"                          numeric(6,2) DEFAULT 0 NOT NULL"), QStringLiteral(";"),
                           QStringLiteral("COMMENT ON COLUMN \"s\".\"t\".\"d e\" IS 'new'"), QStringLiteral(";")};
        // The order matters: the type change still speaks of "a", in the USING cast too, so the
        // rename to "A 1" has to come after it.
        QTest::newRow("type change and rename") << QStringLiteral("retype")
            << QStringList{alt, QStringLiteral("    ALTER COLUMN \"a\"                             TYPE bigint USING \"a\"::bigint"), QStringLiteral(";"),
                           alt + QStringLiteral(" RENAME COLUMN \"a\" TO \"A 1\""), QStringLiteral(";")};
        // The old key goes first, because the new one takes the same name. Between the two only
        // "a" gets SET NOT NULL, since c has it already from base().
        QTest::newRow("key moved") << QStringLiteral("key")
            << QStringList{alt + QStringLiteral(" DROP CONSTRAINT \"t_pk\""), QStringLiteral(";"),
                           alt, QStringLiteral("    ALTER COLUMN \"a\"                             SET NOT NULL"), QStringLiteral(";"),
                           alt, QStringLiteral("    ADD CONSTRAINT \"t_pk\" PRIMARY KEY (\"a\", \"c\")"), QStringLiteral(";")};
        // Only the constraint goes. Column c keeps notNull in the edited definition, so no DROP
        // NOT NULL is expected along with it.
        QTest::newRow("key dropped") << QStringLiteral("nokey")
            << QStringList{alt + QStringLiteral(" DROP CONSTRAINT \"t_pk\""), QStringLiteral(";")};
        // An emptied comment is written as '' and not skipped: without the statement the old text
        // 'tc' would stay on the table. PostgreSQL takes an empty string as removing the comment.
        QTest::newRow("comment emptied") << QStringLiteral("comment")
            << QStringList{QStringLiteral("COMMENT ON TABLE \"s\".\"t\" IS ''"), QStringLiteral(";")};
        // Two changes on one column give two ALTER TABLE statements, NOT NULL first and the
        // default after it, and not one statement with two clauses.
        QTest::newRow("NOT NULL set, default dropped") << QStringLiteral("notnull")
            << QStringList{alt, QStringLiteral("    ALTER COLUMN \"B\"                             SET NOT NULL"), QStringLiteral(";"),
                           alt, QStringLiteral("    ALTER COLUMN \"B\"                             DROP DEFAULT"), QStringLiteral(";")};
        QTest::newRow("column dropped") << QStringLiteral("drop")
            << QStringList{alt + QStringLiteral(" DROP COLUMN \"B\""), QStringLiteral(";")};
    }
    // Edits a copy of base() by the row's keyword and compares the text for the difference. A
    // keyword misspelt in the data would match no branch and leave the definition as it was, which
    // shows as a mismatch with the expected lines.
    void alterTexts()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        const ddl::TableDef before = base();
        ddl::TableDef after = before;
        if (change == QLatin1String("add")) {
            // No attnum is set on this column, which is what sets a new column apart from the
            // loaded ones with 1, 3 and 4.
            ddl::TableColumn c;
            c.name = QStringLiteral("d e");
            c.typeName = QStringLiteral("numeric");
            c.length = QStringLiteral("6,2");
            // The full type text is composed from name and length, here "numeric(6,2)", and is
            // what the ADD COLUMN line has to show.
            c.typeText = ddl::composeType(c.typeName, c.length);
            c.defaultExpr = QStringLiteral("0");
            c.notNull = true;
            c.comment = QStringLiteral("new");
            after.columns << c;
        } else if (change == QLatin1String("retype")) {
            // Name and type both change while the attnum stays 1. The expected text is therefore a
            // type change and a rename of one column, not a drop and an add, which would lose its
            // values.
            after.columns[0].typeName = after.columns[0].typeText = QStringLiteral("bigint");
            after.columns[0].name = QStringLiteral("A 1");
        } else if (change == QLatin1String("key")) {
            // The definition is given with bare names, and the expected line has them quoted as
            // "a" and "c": the names in the key are written anew in the chosen case style.
            after.constraints[0].definition = QStringLiteral("PRIMARY KEY (a, c)");
            // A primary key makes its columns NOT NULL, so the edited definition says so for a,
            // and this is where the SET NOT NULL in the expected text comes from.
            after.columns[0].notNull = true;
        } else if (change == QLatin1String("nokey")) {
            after.constraints.clear();
        } else if (change == QLatin1String("comment")) {
            after.comment.clear();
        } else if (change == QLatin1String("notnull")) {
            after.columns[1].notNull = true;
            after.columns[1].defaultExpr.clear();
        } else if (change == QLatin1String("drop")) {
            // Position 1 is "B". The two columns left keep their order, so the change can still be
            // made with ALTER.
            after.columns.removeAt(1);
        }
        // ALTER texts are compared only for changes that do not need a re-creation. Checking this
        // first keeps each row within what alterSQL is asked to express.
        QVERIFY(!ddl::needsRecreate(before, after));
        QCOMPARE(ddl::alterSQL(before, after, sqltext::NameCase::Quoted), expected);
    }

    // ALTER wherever the order of the existing columns stays; a column
    // moved, or a new one before an existing one, needs a re-creation.
    void recreateOrAlter_data()
    {
        // A row lists the columns of the edited table by attnum, with base() being 1, 3, 4. New
        // columns at the end and a missing one keep the relative order of the rest; {3, 1, 4}
        // turns it round, and {1, 0, 3, 4} puts a new column before existing ones, a place ADD
        // COLUMN cannot reach.
        QTest::addColumn<QList<int>>("attnums");   // the new column order; 0 a new column
        QTest::addColumn<bool>("recreate");
        QTest::newRow("same") << QList<int>{1, 3, 4} << false;
        QTest::newRow("two added at the end") << QList<int>{1, 3, 4, 0, 0} << false;
        QTest::newRow("middle one deleted") << QList<int>{1, 4} << false;
        QTest::newRow("moved up") << QList<int>{3, 1, 4} << true;
        QTest::newRow("inserted between") << QList<int>{1, 0, 3, 4} << true;
    }
    void recreateOrAlter()
    {
        QFETCH(QList<int>, attnums);
        QFETCH(bool, recreate);
        const ddl::TableDef before = base();
        ddl::TableDef after = before;
        after.columns.clear();
        for (int a : attnums) {
            // columnByAttnum gives a position in columns, for instance 1 for attnum 3. Any attnum
            // other than 0 in the data has to be one that base() holds, as the result is used
            // directly as an index.
            ddl::TableColumn c = a ? before.columns.at(before.columnByAttnum(a)) : ddl::TableColumn();
            if (!a) {
                // The name comes from the columns gathered so far, which keeps two new ones apart:
                // {1, 3, 4, 0, 0} gives n3 and n4.
                c.name = QStringLiteral("n%1").arg(after.columns.size());
                c.typeName = c.typeText = QStringLiteral("text");
            }
            after.columns << c;
        }
        QCOMPARE(ddl::needsRecreate(before, after), recreate);
    }

    // The CREATE text of a fresh table, and the type texts.
    void createText()
    {
        // The comment holds a quote, to see it doubled in the SQL literal: it's becomes 'it''s'.
        // Columns without a comment get no COMMENT line.
        ddl::TableDef d = base();
        d.columns[0].comment = QStringLiteral("it's");
        // The key's definition appears as it was loaded, with c bare, though the style is Quoted:
        // here only the constraint's own name is quoted. The last column line ends in a comma
        // because the constraint follows it, and the constraint has none.
        QCOMPARE(ddl::createSQL(d, sqltext::NameCase::Quoted),
            (QStringList{"CREATE TABLE \"s\".\"t\"", "(", "    \"a\"                             integer,",
                "    \"B\"                             character varying(10) DEFAULT 'x'::character varying,",
                "    \"c\"                             integer NOT NULL,", "    CONSTRAINT \"t_pk\" PRIMARY KEY (c)",
                ")", ";", "COMMENT ON TABLE \"s\".\"t\" IS 'tc'", ";", "COMMENT ON COLUMN \"s\".\"t\".\"a\" IS 'it''s'",
                ";"}));
        // The length belongs to the element type, so it goes in before the brackets of an array:
        // "character varying[]" with 5 gives "character varying(5)[]". With an empty length the
        // name comes back unchanged, without empty parentheses.
        QCOMPARE(ddl::composeType(QStringLiteral("character varying[]"), QStringLiteral("5")), QStringLiteral("character varying(5)[]"));
        QCOMPARE(ddl::composeType(QStringLiteral("numeric"), QStringLiteral("8,2")), QStringLiteral("numeric(8,2)"));
        QCOMPARE(ddl::composeType(QStringLiteral("text"), QString()), QStringLiteral("text"));
        // the server's own spelling: the precision of a time type after its
        // first word, an interval's after its fields
        QCOMPARE(ddl::composeType(QStringLiteral("timestamp with time zone"), QStringLiteral("6")),
                 QStringLiteral("timestamp(6) with time zone"));
        QCOMPARE(ddl::composeType(QStringLiteral("time without time zone[]"), QStringLiteral("3")),
                 QStringLiteral("time(3) without time zone[]"));
        QCOMPARE(ddl::composeType(QStringLiteral("interval hour to second"), QStringLiteral("2")),
                 QStringLiteral("interval hour to second(2)"));
        QCOMPARE(ddl::composeType(QStringLiteral("interval hour to minute"), QString()),
                 QStringLiteral("interval hour to minute"));
        // The stamp is month, day, hour, minute and second, so 5 March, 07:08:09 gives 0305070809.
        // The 25 letters of the name are cut to 19, and with the underscore and the ten digits the
        // result is 30 characters long.
        QCOMPARE(ddl::backupTableName(QStringLiteral("abcdefghijklmnopqrstuvwxy"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))),
                 QStringLiteral("abcdefghijklmnopqrs_0305070809"));
    }

    // Written in lower case, a plain lower-case name stands bare and every
    // other name keeps its double quotes, in each part of the script alike:
    // the table and its columns, the key, the tablespace, the owner, an
    // index and the grants.
    void createTextLowerCase()
    {
        // The names are mixed on purpose: t, a, c, t_pk and reader may stand bare, while "B",
        // "Fast", "Writer" and "t_B_idx" have capitals and "owner one" a blank. Bare, PostgreSQL
        // would fold the capitals to lower case and so look for another object.
        ddl::TableDef d = base();
        d.storage.tablespace = QStringLiteral("Fast");
        d.owner = QStringLiteral("owner one");
        d.currentUser = QStringLiteral("me");
        d.aclDefault = false;
        // An access entry is written as grantee, grantor, privilege and a last part, divided by
        // "|". The last part is empty here; the identity test below puts g there for a grant
        // option.
        d.acl = QStringList{QStringLiteral("reader|owner one|SELECT|")};
        d.columns[1].acl = QStringList{QStringLiteral("Writer|owner one|UPDATE|")};
        ddl::TableIndex ix;
        // The index is given by its parts in def instead of a definition text, and it comes out on
        // four lines, CREATE INDEX, ON, USING and the keys. Tests that fill ix.definition expect a
        // single line.
        ix.def.found = true;
        ix.def.name = QStringLiteral("t_B_idx");
        ix.def.keys << ddl::IndexKey{QStringLiteral("B"), QString()};
        d.indexes << ix;
        // The order is that of dependence: the table, then its comment, its owner, its index and
        // last the grants. The owner has no entry in the access list, so the REVOKE is not
        // followed by a grant back. A column's grant names the column in parentheses after the
        // privilege.
        const QStringList expected{"CREATE TABLE s.t", "(",
            "    a                               integer,",
            "    \"B\"                             character varying(10) DEFAULT 'x'::character varying,",
            "    c                               integer NOT NULL,", "    CONSTRAINT t_pk PRIMARY KEY (c)", ")",
            "TABLESPACE \"Fast\"", ";", "COMMENT ON TABLE s.t IS 'tc'", ";",
            "ALTER TABLE s.t OWNER TO \"owner one\"", ";", "CREATE INDEX \"t_B_idx\"", "ON s.t", "USING btree",
            "(\"B\")", ";", "REVOKE ALL ON TABLE s.t FROM \"owner one\"", ";", "GRANT SELECT ON TABLE s.t TO reader",
            ";", "GRANT UPDATE (\"B\") ON TABLE s.t TO \"Writer\"", ";"};
        QCOMPARE(ddl::createSQL(d, sqltext::NameCase::Lower), expected);
    }

    // Data-script files stay in the chosen folder whatever the names hold.
    // A key written from its columns keeps what the loaded key has after
    // them only while its columns are the loaded key's own.
    void keyFromColumns_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QStringList>("loadedColumns");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("PRIMARY KEY (c)") << QStringList{"c"} << QStringList{"c"}
                               << QStringLiteral("PRIMARY KEY (\"c\")");
        QTest::newRow("include and deferrable")
            << QStringLiteral("PRIMARY KEY (c, \"B\") INCLUDE (a) DEFERRABLE INITIALLY DEFERRED") << QStringList{"c", "B"}
            << QStringList{"c", "B"} << QStringLiteral("PRIMARY KEY (\"c\", \"B\") INCLUDE (a) DEFERRABLE INITIALLY DEFERRED");
        // The ")" inside "x) y" must not be taken for the end of the column list. If it were, the
        // column names would be wrong and the kept tail would begin in the middle of a name.
        QTest::newRow("bracket in a quoted name") << QStringLiteral("PRIMARY KEY (\"x) y\", c) WITH (fillfactor='70')")
            << QStringList{"x) y", "c"} << QStringList{"x) y", "c"}
            << QStringLiteral("PRIMARY KEY (\"x) y\", \"c\") WITH (fillfactor='70')");
        // Blanks within double quotes are part of the name, even where the name is a single blank,
        // so the names may not be trimmed after the list is split.
        QTest::newRow("blanks at either end of a quoted name")
            << QStringLiteral("PRIMARY KEY (\" a\", \"b \", \" \")") << QStringList{" a", "b ", " "}
            << QStringList{" a", "b ", " "} << QStringLiteral("PRIMARY KEY (\" a\", \"b \", \" \")");
        // With a now in the key, the old INCLUDE (a) is not carried over: the tail was written for
        // the key (c) and need not fit another one.
        QTest::newRow("columns changed") << QStringLiteral("PRIMARY KEY (c) INCLUDE (a)") << QStringList{"c"}
                                         << QStringList{"c", "a"} << QStringLiteral("PRIMARY KEY (\"c\", \"a\")");
    }
    void keyFromColumns()
    {
        QFETCH(QString, loaded);
        QFETCH(QStringList, loadedColumns);
        QFETCH(QStringList, columns);
        QFETCH(QString, written);
        ddl::TableDef d = base();
        d.constraints[0].definition = loaded;
        d.constraints[0].comment = QStringLiteral("k");
        // Reading comes first: keyColumns() takes the names out of the definition text without
        // their quotes. Writing is then checked with the row's own columns, so a fault in reading
        // and one in writing show up separately.
        QCOMPARE(d.keyColumns(), loadedColumns);
        const ddl::TableConstraint pk = ddl::primaryKeyFor(d, columns, d.name, sqltext::NameCase::Quoted);
        QCOMPARE(pk.definition, written);
        // The name and the comment are those of the loaded key, even where the columns have
        // changed: "t_pk" and "k" stay, whatever the definition becomes.
        QCOMPARE(pk.name, QStringLiteral("t_pk"));
        QCOMPARE(pk.comment, QStringLiteral("k"));
    }

    // A copy's index is made on the copy and named by the server, however
    // the names of the original are written.
    void copyIndexes_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("copied");
        QTest::newRow("plain names") << QStringLiteral("CREATE INDEX t_i ON s.t USING btree (a)")
                                     << QStringLiteral("CREATE INDEX ON \"o\".\"n x\" USING btree (a)");
        // The first ON here stands inside the index's quoted name and the table's name holds a
        // doubled quote, so the place of the table can only be found by reading quoted names as a
        // whole, not by searching for " ON ".
        QTest::newRow("quoted, with ON in the name") << QStringLiteral("CREATE UNIQUE INDEX \"i ON s.t\" ON \"S 1\".\"T\"\"q\" USING btree (a)")
                                                     << QStringLiteral("CREATE UNIQUE INDEX ON \"o\".\"n x\" USING btree (a)");
        // ONLY stays in the copied definition, and so does the predicate. Whether ONLY is written
        // in the end is settled by createSQL from the table's relkind, as
        // partitionedIndexKeepsItsLiteral() shows.
        QTest::newRow("partitioned") << QStringLiteral("CREATE INDEX p_i ON ONLY s.p USING btree (a) WHERE (a > 0)")
                                     << QStringLiteral("CREATE INDEX ON ONLY \"o\".\"n x\" USING btree (a) WHERE (a > 0)");
    }
    void copyIndexes()
    {
        QFETCH(QString, index);
        QFETCH(QString, copied);
        ddl::TableDef d = base();
        ddl::TableIndex ix;
        ix.schema = QStringLiteral("s");
        ix.name = QStringLiteral("t_i");
        ix.definition = index;
        ix.comment = QStringLiteral("c");
        d.indexes << ix;
        const ddl::TableDef withIndexes =
            ddl::tableCopyDef(d, QStringLiteral("o"), QStringLiteral("n x"), true, sqltext::NameCase::Quoted);
        QCOMPARE(withIndexes.indexes.at(0).definition, copied);
        // Name and comment are emptied along with the definition: a name kept here would speak of
        // the original's index, while the copy's is still to be named by the server.
        QVERIFY(withIndexes.indexes.at(0).name.isEmpty() && withIndexes.indexes.at(0).comment.isEmpty());
        // The flag for the indexes also shows in the key's name: with it the copy's key stays
        // "t_pk", without it the key is named after the new table, "PK_n x".
        QCOMPARE(withIndexes.constraints.at(0).name, QStringLiteral("t_pk"));
        const ddl::TableDef without =
            ddl::tableCopyDef(d, QStringLiteral("o"), QStringLiteral("n x"), false, sqltext::NameCase::Quoted);
        QVERIFY(without.indexes.isEmpty());
        QCOMPARE(without.constraints.at(0).name, QStringLiteral("PK_n x"));
    }

    // The copy's index and the constraints an index stands behind take the
    // names confirmed for them, found by the exact name (a name that only
    // begins like another keeps its own); a confirmed name, or a schema,
    // that reads as if quoted is a name of its own and quoted again.
    void copyTakesTheConfirmedIndexNames()
    {
        ddl::TableDef d = base();
        d.constraints[0].name = QStringLiteral("t_pkey");
        // "t_pkey2" begins with the confirmed name "t_pkey" and has no pair of its own below, so
        // it must come out unchanged; replacing by prefix would turn it into "n_pkey2".
        d.constraints.push_back({QStringLiteral("t_pkey2"), QLatin1Char('u'), QStringLiteral("UNIQUE (a)"), QString(), QString()});
        ddl::TableIndex ix;
        ix.schema = QStringLiteral("s");
        ix.name = QStringLiteral("t_v");
        ix.definition = QStringLiteral("CREATE INDEX t_v ON s.t USING btree (a)");
        d.indexes << ix;
        // Schema and index name are handed over with quote characters in them. As these belong to
        // the name, writing them doubles each and adds the outer pair, so "d" with its quotes
        // becomes """d""".
        const ddl::TableDef copy = ddl::tableCopyDef(d, QStringLiteral("\"d\""), QStringLiteral("n"), true,
                                                     sqltext::NameCase::Quoted,
                                                     {{QStringLiteral("t_pkey"), QStringLiteral("n_pkey")},
                                                      {QStringLiteral("t_v"), QStringLiteral("\"i\"")}});
        ddl::TableScriptOptions o;
        o.privileges = false;
        const QStringList script = ddl::createSQL(copy, sqltext::NameCase::Quoted, o);
        const QString text = script.join(QLatin1Char('\n'));
        // script.contains needs a whole entry of the list to match, while text.contains finds a
        // part of the joined script. The comma after the first constraint shows that the second
        // follows it.
        QVERIFY2(script.contains(QStringLiteral("CREATE TABLE \"\"\"d\"\"\".\"n\""))
                     && text.contains(QLatin1String("    CONSTRAINT \"n_pkey\" PRIMARY KEY (c),"))
                     && text.contains(QLatin1String("    CONSTRAINT \"t_pkey2\" UNIQUE (a)"))
                     && script.contains(QStringLiteral("CREATE INDEX \"\"\"i\"\"\" ON \"\"\"d\"\"\".\"n\" USING btree (a)")),
                 qPrintable(text));
    }

    // A serial column's copy draws on a sequence of the copy's own, made
    // anew (a sequence of that name standing already fails the script, it
    // is never shared) with the original's steps; the column keeps its type
    // and its nullability, which the serial type would make NOT NULL.
    void serialCopyMakesItsOwnSequence()
    {
        ddl::TableDef d = base();
        // This reference points into d.columns, so the columns must not be added to, moved or
        // replaced while it is in use.
        ddl::TableColumn &a = d.columns[0];
        a.ownedSequence = QStringLiteral("s.t_a_seq");
        a.sequenceType = QStringLiteral("integer");
        // The values differ from a sequence's defaults, so a copy that lost an option, or wrote a
        // plain serial in its place, would not match.
        a.sequenceOptions = QStringLiteral("START WITH 5 INCREMENT BY 10 MAXVALUE 900 CACHE 3 CYCLE");
        a.defaultExpr = QStringLiteral("nextval('s.t_a_seq'::regclass)");
        ddl::TableScriptOptions o;
        o.privileges = false;
        // The first round gives no name and expects the one made from the new table and the
        // column, n_a_seq. The second passes a confirmed name for column a, which has to be used
        // in its place.
        for (const QString &named : {QString(), QStringLiteral("n_a_seq1")}) {
            const QString seq = QStringLiteral("\"o\".\"") + (named.isEmpty() ? QStringLiteral("n_a_seq") : named)
                + QLatin1Char('"');
            QVector<QPair<QString, QString>> names;
            if (!named.isEmpty())
                names << qMakePair(QStringLiteral("a"), named);
            const QStringList script = ddl::createSQL(
                ddl::tableCopyDef(d, QStringLiteral("o"), QStringLiteral("n"), false, sqltext::NameCase::Quoted, {}, names),
                sqltext::NameCase::Quoted, o);
            const QString text = script.join(QLatin1Char('\n'));
            // The sequence is made first, as the column's default names it, and OWNED BY is a
            // statement of its own, since it needs the table to exist. value(0) gives an empty
            // string for an empty script, so that case fails the check without reading past the
            // end. The column's line has nothing after its default, so no NOT NULL has slipped in.
            QVERIFY2(script.value(0)
                             == QStringLiteral("CREATE SEQUENCE ") + seq
                                 + QStringLiteral(" AS integer START WITH 5 INCREMENT BY 10 MAXVALUE 900 CACHE 3 CYCLE")
                         && text.contains(QStringLiteral("    \"a\"                             integer DEFAULT nextval('")
                                          + QString(seq).replace(QLatin1Char('\''), QStringLiteral("''"))
                                          + QStringLiteral("'::regclass),\n"))
                         && script.contains(QStringLiteral("ALTER SEQUENCE %1 OWNED BY \"o\".\"n\".\"a\"").arg(seq))
                         && !text.contains(QLatin1String("serial")) && !text.contains(QLatin1String("t_a_seq")),
                     qPrintable(text));
        }
    }

    // An identity's sequence is written with its table: named in the
    // column's options where the server would name it otherwise, in the
    // schema as the table is named, and its access list given after the
    // table's (the owner's own privileges taken first, as a new sequence has
    // them all). A copy's sequence is its own, named by the server, bare.
    void identitySequenceWrittenWithTheTable_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("schemaPrefix");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QStringList>("grants");
        // Gives the statements expected for one sequence, its name already written as SQL. The
        // owner's two privileges are joined in one GRANT, while app's, which carries the grant
        // option, stands by itself.
        const auto grantsOn = [](const QString &seq) {
            return QStringList{QStringLiteral("REVOKE ALL ON SEQUENCE %1 FROM \"own\"").arg(seq), QStringLiteral(";"),
                               QStringLiteral("GRANT SELECT, USAGE ON SEQUENCE %1 TO \"own\"").arg(seq), QStringLiteral(";"),
                               QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO \"app\" WITH GRANT OPTION").arg(seq),
                               QStringLiteral(";")};
        };
        // For table t and column a the server would choose t_a_seq itself, so the options need no
        // SEQUENCE NAME. "A seq" could not be guessed and has to be written out.
        QTest::newRow("named as the server names it") << "t_a_seq" << true << false << "(START WITH 5)"
                                                      << grantsOn(QStringLiteral("\"s\".\"t_a_seq\""));
        QTest::newRow("renamed") << "A seq" << true << false << "(SEQUENCE NAME \"s\".\"A seq\" START WITH 5)"
                                 << grantsOn(QStringLiteral("\"s\".\"A seq\""));
        QTest::newRow("renamed, no schema prefix") << "A seq" << false << false << "(SEQUENCE NAME \"A seq\" START WITH 5)"
                                                   << grantsOn(QStringLiteral("\"A seq\""));
        // The copy is of a table whose sequence was renamed and has its own access list, so both
        // have something to lose: neither the name nor the grants may follow, and only START WITH
        // 5 does.
        QTest::newRow("copy") << "A seq" << true << true << "(START WITH 5)" << QStringList();
    }
    void identitySequenceWrittenWithTheTable()
    {
        QFETCH(QString, sequence);
        QFETCH(bool, schemaPrefix);
        QFETCH(bool, copy);
        QFETCH(QString, identity);
        QFETCH(QStringList, grants);
        ddl::TableDef d = base();
        d.owner = d.currentUser = QStringLiteral("own");
        ddl::TableColumn &a = d.columns[0];
        a.identity = QLatin1Char('d');
        a.identityOptions = QStringLiteral("START WITH 5");
        // The sequence is held in two forms, the qualified name with its quotes as SQL writes it,
        // s."A seq", and the bare name in the next field.
        a.identitySequence = QStringLiteral("s.\"") + sequence + QLatin1Char('"');
        a.sequenceName = sequence;
        a.sequenceAclDefault = false;
        // the owner gave up UPDATE on it
        a.sequenceAcl = QStringList{QStringLiteral("own|own|SELECT|"), QStringLiteral("own|own|USAGE|"),
                                    QStringLiteral("app|own|USAGE|g")};
        // The assignment replaces the columns that a refers to, so a may not be used after it.
        if (copy)
            d = ddl::tableCopyDef(d, QStringLiteral("s"), QStringLiteral("t2"), false, sqltext::NameCase::Quoted);
        ddl::TableScriptOptions o;
        o.schemaPrefix = schemaPrefix;
        const QStringList script = ddl::createSQL(d, sqltext::NameCase::Quoted, o);
        const QString text = script.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("    \"a\"                             integer GENERATED BY DEFAULT AS IDENTITY ")
                               + identity + QStringLiteral(",\n")),
                 qPrintable(text));
        // For the copy the word SEQUENCE may not appear at all, which rules out SEQUENCE NAME as
        // well as a grant. Otherwise the six expected entries must be the very last of the script,
        // hence the slice counted from its end.
        if (grants.isEmpty())
            QVERIFY2(!text.contains(QLatin1String("SEQUENCE")), qPrintable(text));
        else
            QCOMPARE(script.mid(script.size() - grants.size()), grants);
    }

    // The name of a serial's sequence as the server gives it: within 63
    // bytes, the longer part shortened first (the column's when both are
    // as long), never in the middle of a character.
    void serialSequenceNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("pass");
        QTest::addColumn<QString>("name");
        const QString x60(60, QLatin1Char('x'));
        QTest::newRow("short") << "t" << "id" << 0 << "t_id_seq";
        QTest::newRow("taken once") << "t" << "id" << 1 << "t_id_seq1";
        // Of the 63 bytes "_id_seq" takes 7, which leaves 56 for the table. The number of a later
        // pass counts as well: with "_id_seq2" it is 8 and 55.
        QTest::newRow("long table") << x60 << "id" << 0 << QString(56, QLatin1Char('x')) + "_id_seq";
        QTest::newRow("long table, second pass") << x60 << "id" << 2 << QString(55, QLatin1Char('x')) + "_id_seq2";
        // The underscore and "_seq" take 5 bytes, and the 58 left are shared, 29 for each part.
        QTest::newRow("both as long") << QString(40, QLatin1Char('a')) << QString(40, QLatin1Char('b')) << 0
                                      << QString(29, QLatin1Char('a')) + "_" + QString(29, QLatin1Char('b')) + "_seq";
        // The 30 characters are 90 bytes in UTF-8. Of the 56 that may stay, 18 characters fill 54;
        // a nineteenth would need 57, so the name ends at 61 bytes and not at the full 63.
        QTest::newRow("three-byte characters") << QString(30, QChar(0x3042)) << "id" << 0
                                               << QString(18, QChar(0x3042)) + "_id_seq";
    }
    void serialSequenceNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, pass);
        QFETCH(QString, name);
        QCOMPARE(ddl::serialSequenceName(table, column, pass), name);
        // The limit is counted in UTF-8 bytes, as PostgreSQL does, and not in QString's
        // characters. The check is on the expected name, so it also guards the rows of the data.
        QVERIFY(name.toUtf8().size() <= 63);
    }

    // A partitioned table's index is made on its partitions too: the
    // header's ON ONLY goes; the same words in its predicate's literal stay.
    void partitionedIndexKeepsItsLiteral()
    {
        ddl::TableDef d = base();
        // This makes the table a partitioned one, and it is what the dropping of ONLY is tied to
        // in this test.
        d.relkind = QLatin1Char('p');
        ddl::TableIndex ix;
        ix.schema = QStringLiteral("s");
        ix.name = QStringLiteral("p_i");
        // The words ON ONLY stand three times: in the index's quoted name, in the header and in a
        // literal. Only the middle one may go, so a plain text replacement would not do.
        ix.definition = QStringLiteral("CREATE INDEX \"p ON ONLY\" ON ONLY s.t USING btree (a) WHERE (c <> ' ON ONLY ')");
        d.indexes << ix;
        const QStringList script = ddl::createSQL(d, sqltext::NameCase::Quoted);
        QVERIFY2(script.contains(
                     QStringLiteral("CREATE INDEX \"p ON ONLY\" ON s.t USING btree (a) WHERE (c <> ' ON ONLY ')")),
                 qPrintable(script.join(QLatin1Char('\n'))));
    }

    void dataScriptPath_data()
    {
        // Mode 1 gives each table a file, mode 2 one file _DATA.SQL for the rows of all, where the
        // table's own file name plays no part. schemaFirst decides which folder is outside: s/DATA
        // or DATA/s.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("subDir");
        QTest::addColumn<bool>("schemaFirst");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("scriptFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("per table, schema first") << 1 << false << true << "s" << "t.SQL" << "/out/s/DATA/t.SQL";
        QTest::newRow("per table, object first") << 1 << false << false << "s" << "t.SQL" << "/out/DATA/s/t.SQL";
        // a script file name taken from the name table keeps its own extension
        QTest::newRow("per table, named file") << 1 << false << true << "s" << "t_2.txt" << "/out/s/DATA/t_2.txt";
        // In mode 2 the sub folder is named by the schema, or TABLE with the object first. Without
        // a sub folder the file lies directly in the chosen one, even though the third row asks
        // for the schema first.
        QTest::newRow("one file, sub folder") << 2 << true << true << "s" << "t.SQL" << "/out/s/_DATA.SQL";
        QTest::newRow("one file, object first") << 2 << true << false << "s" << "t.SQL" << "/out/TABLE/_DATA.SQL";
        QTest::newRow("one file, flat") << 2 << false << true << "s" << "t.SQL" << "/out/_DATA.SQL";
        // A schema of ".." would be a step up as a folder, so its dots become "__". In the file
        // name it is enough that the slashes go: "../../etc/x.SQL" turns into "....etcx.SQL",
        // which is a single odd name and no path.
        QTest::newRow("names climbing out") << 1 << false << true << ".." << "../../etc/x.SQL" << "/out/__/DATA/....etcx.SQL";
        QTest::newRow("separators in names") << 1 << false << true << "a\\b" << "c:d.SQL" << "/out/ab/DATA/cd.SQL";
    }
    void dataScriptPath()
    {
        QFETCH(int, mode);
        QFETCH(bool, subDir);
        QFETCH(bool, schemaFirst);
        QFETCH(QString, schema);
        QFETCH(QString, scriptFile);
        QFETCH(QString, expected);
        const QString path = ddl::dataScriptPath(QStringLiteral("/out/"), mode, subDir, schemaFirst, schema, scriptFile);
        QCOMPARE(path, expected);
        // cleanPath works out any ".." first. Without it a path such as /out/../x would still
        // begin with /out/ and pass.
        QVERIFY(QDir::cleanPath(path).startsWith(QLatin1String("/out/")));
    }

    // What newer and older servers keep on a column or a table, written as
    // they keep it: a VIRTUAL generated column as VIRTUAL, a NOT NULL's
    // own name (one named as the server names it written plainly), NO
    // INHERIT, a NOT NULL never checked against the rows added after the
    // table with its name and comment, and a table's OIDs in its WITH list.
    void serverKeptParts_data()
    {
        // The rows share two integer columns, a and x, with no key and no comment, so that only
        // the tweak on x or on the table shows. x is the last entry, hence no comma after it.
        QTest::addColumn<QString>("tweak");
        QTest::addColumn<QStringList>("expected");
        const QString head = QStringLiteral("CREATE TABLE \"s\".\"t\"");
        const QString a = QStringLiteral("    \"a\"                             integer,");
        const QString x = QStringLiteral("    \"x\"                             integer");
        const QStringList tail{QStringLiteral(")"), QStringLiteral(";")};
        QTest::newRow("virtual") << "virtual"
            << QStringList{head, "(", a, x + " GENERATED ALWAYS AS ((a * 2)) VIRTUAL"} + tail;
        QTest::newRow("stored") << "stored"
            << QStringList{head, "(", a, x + " GENERATED ALWAYS AS ((a * 2)) STORED"} + tail;
        QTest::newRow("NOT NULL of its own name") << "named"
            << QStringList{head, "(", a, x + " CONSTRAINT \"x must\" NOT NULL"} + tail;
        QTest::newRow("NOT NULL named by the server") << "server name"
            << QStringList{head, "(", a, x + " NOT NULL"} + tail;
        QTest::newRow("NOT NULL NO INHERIT") << "no inherit"
            << QStringList{head, "(", a, x + " NOT NULL NO INHERIT"} + tail;
        // In the table x stands with no NOT NULL at all. The constraint is added afterwards by its
        // name, because NOT VALID belongs to the ALTER TABLE form, and its comment can only follow
        // once it exists.
        QTest::newRow("NOT NULL not valid") << "not valid"
            << QStringList{head, "(", a, x} + tail
                   + QStringList{"ALTER TABLE \"s\".\"t\"", "    ADD CONSTRAINT \"nn_x\" NOT NULL \"x\" NOT VALID", ";",
                                 "COMMENT ON CONSTRAINT \"nn_x\" ON \"s\".\"t\" IS 'unchecked'", ";"};
        // OIDS is not one of the stored options but a flag of the table, written first in the list
        // and without quotes, while fillfactor is quoted as an option's value.
        QTest::newRow("WITH OIDS") << "oids"
            << QStringList{head, "(", a, x, ")", "WITH (", "    OIDS = TRUE,", "    fillfactor = '70'", ")", ";"};
    }
    void serverKeptParts()
    {
        QFETCH(QString, tweak);
        QFETCH(QStringList, expected);
        ddl::TableDef d;
        d.found = true;
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("t");
        for (const char *n : {"a", "x"}) {
            ddl::TableColumn c;
            // Numbered from the count before the column is added: a gets 1 and x gets 2.
            c.attnum = int(d.columns.size()) + 1;
            c.name = QLatin1String(n);
            c.typeName = c.typeText = QStringLiteral("integer");
            d.columns << c;
        }
        ddl::TableColumn &x = d.columns[1];
        if (tweak == QLatin1String("virtual") || tweak == QLatin1String("stored")) {
            x.generated = QStringLiteral("(a * 2)");
            x.generatedVirtual = tweak == QLatin1String("virtual");
        } else if (tweak == QLatin1String("oids")) {
            d.storage.withOids = true;
            d.storage.options.insert(QStringLiteral("fillfactor"), QStringLiteral("70"));
        } else {
            x.notNull = true;
            // t_x_not_null is what the server makes of table t and column x, so it is written as a
            // plain NOT NULL, in the "no inherit" row too. A name that differs, such as "x must",
            // needs the CONSTRAINT clause.
            x.notNullName = tweak == QLatin1String("named") ? QStringLiteral("x must")
                          : tweak == QLatin1String("not valid") ? QStringLiteral("nn_x")
                                                                : QStringLiteral("t_x_not_null");
            x.notNullNoInherit = tweak == QLatin1String("no inherit");
            x.notNullValidated = tweak != QLatin1String("not valid");
            if (!x.notNullValidated)
                x.notNullComment = QStringLiteral("unchecked");
        }
        ddl::TableScriptOptions o;
        o.privileges = false;
        QCOMPARE(ddl::createSQL(d, sqltext::NameCase::Quoted, o), expected);
    }

    // With the rows going in after the table, what was never checked
    // against them (a CHECK and a NOT NULL, NOT VALID) is left to follow
    // them, comments included; a re-creation adds it after the rows too.
    // A copy's NOT NULL named by the server takes the copy's name, one of
    // its own keeps it.
    void notValidAfterTheRows()
    {
        ddl::TableDef d = base();
        // The false at the end marks the CHECK as not validated, in agreement with NOT VALID in
        // its text. Both the flag and the comment 'later' are followed through the checks below.
        d.constraints.push_back({QStringLiteral("a_pos"), QLatin1Char('c'), QStringLiteral("CHECK ((a > 0)) NOT VALID"),
                                 QString(), QStringLiteral("later"), false});
        ddl::TableColumn &a = d.columns[0];
        a.notNull = true;
        a.notNullName = QStringLiteral("nn_a");
        a.notNullValidated = false;
        ddl::TableScriptOptions o;
        o.privileges = false;
        // Set to false, createSQL leaves out what belongs after the rows, and afterRowsSQL gives
        // just that part. The two texts together make up the table, so a constraint must appear in
        // one of them and not in both.
        o.afterRows = false;
        const QString created = ddl::createSQL(d, sqltext::NameCase::Quoted, o).join(QLatin1Char('\n'));
        QVERIFY2(!created.contains(QLatin1String("NOT VALID")) && !created.contains(QLatin1String("later"))
                     && !created.contains(QLatin1String("nn_a")),
                 qPrintable(created));
        QCOMPARE(ddl::afterRowsSQL(d, sqltext::NameCase::Quoted, o),
                 (QStringList{"ALTER TABLE \"s\".\"t\"", "    ADD CONSTRAINT \"a_pos\" CHECK ((a > 0)) NOT VALID", ";",
                              "COMMENT ON CONSTRAINT \"a_pos\" ON \"s\".\"t\" IS 'later'", ";",
                              "ALTER TABLE \"s\".\"t\"", "    ADD CONSTRAINT \"nn_a\" NOT NULL \"a\" NOT VALID", ";"}));

        ddl::TableDef after = d;
        // Puts c before a and "B", a change of order that ALTER cannot make and that leads to a
        // re-creation.
        after.columns.move(2, 0);
        ddl::RecreateOptions r;
        r.backupName = QStringLiteral("t_0101000000");
        const QStringList s = ddl::recreateSQL(d, after, r, sqltext::NameCase::Quoted);
        const int insert = s.indexOf(QStringLiteral("INSERT INTO \"s\".\"t\""));
        const int added = s.indexOf(QStringLiteral("    ADD CONSTRAINT \"nn_a\" NOT NULL \"a\" NOT VALID"));
        // indexOf gives -1 for a line that is missing, so both comparisons fail if either is
        // absent. Added before the INSERT, the constraint would be checked against each row coming
        // back, and old rows that break it would stop the script.
        QVERIFY2(insert > 0 && added > insert, qPrintable(s.join(QLatin1Char('\n'))));
        QCOMPARE(s.count(QStringLiteral("    ADD CONSTRAINT \"nn_a\" NOT NULL \"a\" NOT VALID")), 1);
        QVERIFY(s.contains(QStringLiteral("    \"a\"                             integer,")));

        ddl::TableDef named = base();
        named.columns[0].notNull = true;
        // As t_a_not_null is the server's name for table t, the copy named u has to drop it; kept
        // as it is, it would read as a name chosen by hand and be written out as a CONSTRAINT. "c
        // held" was chosen, so it stays.
        named.columns[0].notNullName = QStringLiteral("t_a_not_null");
        named.columns[2].notNullName = QStringLiteral("c held");
        const ddl::TableDef copy = ddl::tableCopyDef(named, QStringLiteral("s"), QStringLiteral("u"), false, sqltext::NameCase::Quoted);
        const QString copied = ddl::createSQL(copy, sqltext::NameCase::Quoted, o).join(QLatin1Char('\n'));
        QVERIFY2(copied.contains(QLatin1String("\"a\"                             integer NOT NULL,"))
                     && copied.contains(QLatin1String("integer CONSTRAINT \"c held\" NOT NULL")),
                 qPrintable(copied));
    }

    // The re-creation: copy first, DROP without CASCADE, rows back by
    // column, the copy dropped at the end; no COMMIT anywhere.
    void recreateOrder()
    {
        const ddl::TableDef before = base();
        ddl::TableDef after = before;
        after.columns.move(2, 0);
        // After the move the order is c, a, "B", so position 2 is now "B". The INSERT below must
        // then name only c and a, in the new order.
        after.columns.removeAt(2);   // "B" goes
        ddl::RecreateOptions o;
        o.backupName = QStringLiteral("t_0101000000");
        const QStringList s = ddl::recreateSQL(before, after, o, sqltext::NameCase::Quoted);
        const QString text = s.join(QLatin1Char('\n'));
        QVERIFY(!text.contains(QLatin1String("COMMIT"), Qt::CaseInsensitive));
        // DROP TABLE without CASCADE fails when something else, a view for instance, still depends
        // on the table. With it those objects would be dropped as well, and the script would not
        // bring them back.
        QVERIFY(!text.contains(QLatin1String("CASCADE"), Qt::CaseInsensitive));
        const int copy = s.indexOf(QStringLiteral("CREATE TABLE \"s\".\"t_0101000000\""));
        const int drop = s.indexOf(QStringLiteral("DROP TABLE \"s\".\"t\""));
        const int insert = s.indexOf(QStringLiteral("INSERT INTO \"s\".\"t\""));
        const int dropCopy = s.indexOf(QStringLiteral("DROP TABLE \"s\".\"t_0101000000\""));
        // Only the first index is tested against 0; the others are found too, since each must be
        // greater than the one before it. The rows are in the copy before the table is dropped,
        // and the copy goes only after they are back.
        QVERIFY(copy >= 0 && copy < drop && drop < insert && insert < dropCopy);
        // The column list and the SELECT name the same columns in the same order, so a value lands
        // by name and not by its position in the old table.
        QCOMPARE(s.at(insert + 1), QStringLiteral("  (\"c\", \"a\")"));
        QCOMPARE(s.at(insert + 2), QStringLiteral("  SELECT \"c\", \"a\" FROM \"s\".\"t_0101000000\""));
    }

    // A table with its rows: every foreign key, whatever it references (its
    // own table, deferred or not), follows the rows with its comment, as
    // do the constraints never validated; the checked CHECK and the key
    // stay with the table. Without rows the table's text keeps its keys in
    // CREATE TABLE. A re-creation adds each key once, after the rows.
    void foreignKeysAfterTheRows()
    {
        ddl::TableDef d = base();
        d.constraints.push_back({QStringLiteral("a_pos"), QLatin1Char('c'), QStringLiteral("CHECK ((a > 0))"), QString(), QString()});
        // A key to the table itself would fail on a row that points to one not yet inserted, if it
        // were checked at once. This one is deferred, yet it still goes after the rows like the
        // other two.
        d.constraints.push_back({QStringLiteral("t_self"), QLatin1Char('f'),
                                 QStringLiteral("FOREIGN KEY (a) REFERENCES s.t(c) DEFERRABLE INITIALLY DEFERRED"), QString(),
                                 QStringLiteral("to itself")});
        d.constraints.push_back({QStringLiteral("t_o"), QLatin1Char('f'), QStringLiteral("FOREIGN KEY (a) REFERENCES s.o(id)"),
                                 QString(), QString()});
        d.constraints.push_back({QStringLiteral("t_nv"), QLatin1Char('f'), QStringLiteral("FOREIGN KEY (a) REFERENCES s.o(id) NOT VALID"),
                                 QString(), QString(), false});
        ddl::TableScriptOptions o;
        o.privileges = false;
        o.afterRows = false;
        const QString created = ddl::createSQL(d, sqltext::NameCase::Quoted, o).join(QLatin1Char('\n'));
        QVERIFY2(!created.contains(QLatin1String("FOREIGN KEY")) && !created.contains(QLatin1String("to itself")), qPrintable(created));
        QVERIFY2(created.contains(QLatin1String("CONSTRAINT \"a_pos\" CHECK ((a > 0))"))
                     && created.contains(QLatin1String("CONSTRAINT \"t_pk\" PRIMARY KEY (c)")),
                 qPrintable(created));
        // The keys come in the order of the constraints list, each in its own ALTER TABLE, and a
        // comment directly after the key it belongs to.
        QCOMPARE(ddl::afterRowsSQL(d, sqltext::NameCase::Quoted, o),
                 (QStringList{"ALTER TABLE \"s\".\"t\"",
                              "    ADD CONSTRAINT \"t_self\" FOREIGN KEY (a) REFERENCES s.t(c) DEFERRABLE INITIALLY DEFERRED", ";",
                              "COMMENT ON CONSTRAINT \"t_self\" ON \"s\".\"t\" IS 'to itself'", ";",
                              "ALTER TABLE \"s\".\"t\"", "    ADD CONSTRAINT \"t_o\" FOREIGN KEY (a) REFERENCES s.o(id)", ";",
                              "ALTER TABLE \"s\".\"t\"", "    ADD CONSTRAINT \"t_nv\" FOREIGN KEY (a) REFERENCES s.o(id) NOT VALID", ";"}));

        // The same definition written for a table without its rows: nothing has to wait, so the
        // key stands within CREATE TABLE.
        o.afterRows = true;
        const QString text = ddl::createSQL(d, sqltext::NameCase::Quoted, o).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QLatin1String("    CONSTRAINT \"t_self\" FOREIGN KEY (a) REFERENCES s.t(c) DEFERRABLE INITIALLY DEFERRED")),
                 qPrintable(text));

        ddl::TableDef after = d;
        after.columns.move(2, 0);
        ddl::RecreateOptions r;
        r.backupName = QStringLiteral("t_0101000000");
        const QStringList s = ddl::recreateSQL(d, after, r, sqltext::NameCase::Quoted);
        const int insert = s.indexOf(QStringLiteral("INSERT INTO \"s\".\"t\""));
        for (const char *key : {"t_self", "t_o", "t_nv"}) {
            const QString add = QStringLiteral("    ADD CONSTRAINT \"%1\" ").arg(QLatin1String(key));
            int at = -1, n = 0;
            // Counts a key in either form, added by ALTER or written inside CREATE TABLE, and at
            // most once for each entry. With n at 1 the place kept in at is the only one, so the
            // comparison with the INSERT covers both forms.
            for (int i = 0; i < s.size(); ++i)
                if (s.at(i).startsWith(add) || s.at(i).contains(QStringLiteral("CONSTRAINT \"%1\" FOREIGN").arg(QLatin1String(key)))) {
                    at = i;
                    ++n;
                }
            QVERIFY2(n == 1 && insert > 0 && at > insert, qPrintable(key + QLatin1Char('\n') + s.join(QLatin1Char('\n'))));
        }
        // The comment is looked for apart from the key, since writing it in both the table's part
        // and the part after the rows would leave the key's own count at 1.
        QCOMPARE(s.count(QStringLiteral("COMMENT ON CONSTRAINT \"t_self\" ON \"s\".\"t\" IS 'to itself'")), 1);
    }

    // What the table is, whatever else the script leaves out: its rows'
    // OIDs without the storage options; a partition's NOT NULL its parent
    // gives it left to PARTITION OF (it stays the parent's), its own one
    // written.
    void whatTheTableIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        // Storage options are switched off in whatTheTableIs(), so fillfactor is missing from the
        // WITH list. OIDS stays, because it says what the rows have and not how they are stored.
        QTest::newRow("WITH OIDS without storage options")
            << "oids"
            << QStringList{"CREATE TABLE \"s\".\"t\"", "(", "    \"a\"                             integer,",
                           "    \"c\"                             integer", ")", "WITH (", "    OIDS = TRUE", ")", ";"};
        // Column a is missing from the list altogether: its type comes from the parent and so does
        // its NOT NULL. A partition lists only columns with something of their own, in the WITH
        // OPTIONS form, which gives no type.
        QTest::newRow("partition NOT NULL inherited and own")
            << "partition"
            << QStringList{"CREATE TABLE \"s\".\"t\" PARTITION OF \"s\".\"p\"", "(", "    \"c\" WITH OPTIONS NOT NULL", ")",
                           "FOR VALUES IN (1)", ";"};
    }
    void whatTheTableIs()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        ddl::TableDef d;
        d.found = true;
        d.schema = QStringLiteral("s");
        d.name = QStringLiteral("t");
        for (const char *n : {"a", "c"}) {
            ddl::TableColumn c;
            c.attnum = int(d.columns.size()) + 1;
            c.name = QLatin1String(n);
            c.typeName = c.typeText = QStringLiteral("integer");
            d.columns << c;
        }
        if (kind == QLatin1String("oids")) {
            d.storage.withOids = true;
            d.storage.options.insert(QStringLiteral("fillfactor"), QStringLiteral("70"));
        } else {
            // The parent's name is already SQL, quotes included, and appears unchanged in the
            // expected line, unlike d.name, which is quoted by the writer.
            d.partitionOf = QStringLiteral("\"s\".\"p\"");
            d.partitionBound = QStringLiteral("FOR VALUES IN (1)");
            d.columns[0].notNull = true;
            // Both columns are NOT NULL, and this flag is the difference under test: without it a
            // would be written like c.
            d.columns[0].notNullInherited = true;
            d.columns[1].notNull = true;
            d.columns[1].notNullName = QStringLiteral("t_c_not_null");
        }
        ddl::TableScriptOptions o;
        o.privileges = false;
        o.storage = false;
        QCOMPARE(ddl::createSQL(d, sqltext::NameCase::Quoted, o), expected);
    }
};

// The class is declared in a .cpp, so moc's output for it is included below, after the class that
// it needs to see in full.
QX_TEST_MAIN(TestTableDdl)
#include "tst_tableddl.moc"
