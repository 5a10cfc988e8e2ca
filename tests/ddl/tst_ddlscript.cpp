/*
 * Checks the functions that write and split SQL scripts, privilege statements and storage clauses,
 * comparing their output with fixed text and using no database. Most checks are pairs: a slot
 * ending in _data fills a table of rows, and Qt Test runs the slot of the same name once for each
 * row, which fetches the columns by name. The form shared by most of them is a script held as a
 * list of lines, in which a line of just ";" closes a statement. splitScript reads that form back
 * into statements, while the add, grant and alter functions write it; createClauses gives bare
 * clause lines with no closing ";".
 */
#include "qxtest.h"

#include "ddl/acl.h"
#include "ddl/ddlscript.h"
#include "ddl/storage.h"
#include "core/qxsub.h"

// Pure writers: script splitting, privilege statements and storage clauses.
class TestDdlScript : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the first test function, so the set-up holds for all
    // rows.
    void initTestCase() { qxsubInitialize(); }

    void split_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("statements");
        // splitScript puts a line feed after each line it joins, the last one included, so B1 and
        // B2 come back as "B1\nB2\n". The closing ";" line is not part of the result.
        const QString e = QStringLiteral("\n");
        QTest::newRow("two statements") << QStringList{"A", ";", "B", ";"} << QStringList{"A" + e, "B" + e};
        // The second ";" closes a statement that has no lines. It must yield no entry, or a caller
        // would send an empty statement.
        QTest::newRow(";; is an empty statement, skipped")
            << QStringList{"A", ";", ";", "B", ";"} << QStringList{"A" + e, "B" + e};
        // A line closes a statement when it is exactly ";". With a space before it the line is
        // ordinary text, so A, " ;" and B come back as a single statement.
        QTest::newRow("' ;' is a statement line")
            << QStringList{"A", " ;", "B", ";"} << QStringList{"A" + e + " ;" + e + "B" + e};
        // Lines after the last ";" still form a statement, so a script without a final ";" loses
        // nothing.
        QTest::newRow("no final ;") << QStringList{"A", ";", "B1", "B2"} << QStringList{"A" + e, "B1" + e + "B2" + e};
        // The quote opened after VALUES is still open at the line end, so the ";" line belongs to
        // the value. Looking at each line by itself would cut the INSERT in two.
        QTest::newRow("; line inside a literal")
            << QStringList{"INSERT INTO t VALUES ('x", ";", "y')", ";", "B", ";"}
            << QStringList{"INSERT INTO t VALUES ('x" + e + ";" + e + "y')" + e, "B" + e};
        QTest::newRow("; line inside a block comment")
            << QStringList{"/* a", ";", "*/ SELECT 1", ";"} << QStringList{"/* a" + e + ";" + e + "*/ SELECT 1" + e};
        // The apostrophe of "it's" stands in a comment that ends with its line. Taken as an
        // opening quote, it would hide the next ";" and join B to the first statement.
        QTest::newRow("-- comment ends at the line")
            << QStringList{"SELECT 1 -- it's", ";", "B", ";"} << QStringList{"SELECT 1 -- it's" + e, "B" + e};
        // The text from $body$ to the next $body$ is one quoted string, so the ";" line between
        // them does not close anything. The ";" after LANGUAGE does.
        QTest::newRow("; line inside a dollar body")
            << QStringList{"CREATE FUNCTION f() RETURNS int AS $body$", "BEGIN", ";", "END $body$ LANGUAGE plpgsql", ";", "B", ";"}
            << QStringList{"CREATE FUNCTION f() RETURNS int AS $body$" + e + "BEGIN" + e + ";" + e
                               + "END $body$ LANGUAGE plpgsql" + e,
                           "B" + e};
        // The tag of a dollar quote cannot start with a digit, so $1 is a parameter. Read as an
        // opening quote it would swallow the ";" that follows.
        QTest::newRow("$1 is no dollar quote")
            << QStringList{"PREPARE p AS SELECT $1", ";", "B", ";"} << QStringList{"PREPARE p AS SELECT $1" + e, "B" + e};
        // The SQL text here is E'it\'s'. In an E literal the backslash keeps the middle quote from
        // closing it; read as a plain literal, the last quote would open a new one and hide the
        // ";" line.
        QTest::newRow("escape literal with a backslash quote")
            << QStringList{"SELECT E'it\\'s'", ";", "B", ";"} << QStringList{"SELECT E'it\\'s'" + e, "B" + e};
        // The doubled quote stands for one quote character within the name, and the name is closed
        // again before the ";" line.
        QTest::newRow("quoted name with a quote")
            << QStringList{"SELECT 1 AS \"a\"\"b\"", ";", "B", ";"} << QStringList{"SELECT 1 AS \"a\"\"b\"" + e, "B" + e};
    }
    void split()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, statements);
        QCOMPARE(ddl::splitScript(script), statements);
    }

    // A statement taken into a script: its own line ends become lines, a CR
    // inside a literal, a quoted name or a body stays with the object.
    void addStatement_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF lines") << "A\nB" << QStringList{"A", "B", ";"};
        // Outside quotes CR LF is one line end and both characters go. The line end after B leaves
        // an empty line before the closing ";".
        QTest::newRow("CR LF lines") << "A\r\nB\r\n" << QStringList{"A", "B", "", ";"};
        QTest::newRow("lone CR ends a line") << "A\rB" << QStringList{"A", "B", ";"};
        // Inside the literal the text is cut at the LF only and the CR stays as the last character
        // of its line, so joining the lines with LF gives the stored value back unchanged. The CR
        // LF after the closing quote is an ordinary line end and leaves the empty line.
        QTest::newRow("CR LF in a literal") << "COMMENT ON TABLE t IS 'a\r\nb'\r\n"
                                            << QStringList{"COMMENT ON TABLE t IS 'a\r", "b'", "", ";"};
        QTest::newRow("CR LF in a body") << "AS $$x\r\ny$$" << QStringList{"AS $$x\r", "y$$", ";"};
        // Outside quotes a lone CR ends a line, as in the row "lone CR ends a line"; here it is a
        // character of the name, so the statement stays on one line.
        QTest::newRow("CR in a quoted name") << "CREATE TABLE \"a\rb\" ()" << QStringList{"CREATE TABLE \"a\rb\" ()", ";"};
    }
    void addStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, lines);
        QStringList script;
        ddl::addStatement(script, statement);
        QCOMPARE(script, lines);
    }

    // A statement ending in a quoted text: the lines of the whole statement,
    // quotes doubled, backslashes doubled in an E'' literal, the text's
    // line breaks (CR of CR LF kept) as lines.
    void addLiteralStatement_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString h = "COMMENT ON TABLE t IS ";
        QTest::newRow("one line") << h << "note" << QStringList{h + "'note'", ";"};
        QTest::newRow("empty text") << h << "" << QStringList{h + "''", ";"};
        // The second line is built from the doubled quotes around two and the quote that closes
        // the literal, which makes three quotes at its end.
        QTest::newRow("quotes over lines") << h << "it's\n'two'" << QStringList{h + "'it''s", "''two'''", ";"};
        // The backslash is on the second line, but the E prefix belongs before the opening quote
        // on the first, so the whole text has to be examined before any line is written. The final
        // backslash must be doubled, or it would escape the closing quote.
        QTest::newRow("a backslash on a later line") << h << "a'\nb\\c\\" << QStringList{h + "E'a''", "b\\\\c\\\\'", ";"};
        // Cut at each LF, the text gives a CR, an empty line, x and an empty line. The opening
        // quote goes before the first piece and the closing quote after the last.
        QTest::newRow("CR LF and empty lines") << h << "\r\n\nx\n" << QStringList{h + "'\r", "", "x", "'", ";"};
        QTest::newRow("line break in the head's quoted name")
            << "COMMENT ON TABLE \"a\nb\" IS " << "x" << QStringList{"COMMENT ON TABLE \"a", "b\" IS 'x'", ";"};
        QTest::newRow("CR line end in the head") << "COMMENT ON TABLE t\r\nIS " << "x\ny"
                                                 << QStringList{"COMMENT ON TABLE t", "IS 'x", "y'", ";"};
    }
    void addLiteralStatement()
    {
        QFETCH(QString, head);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // The script already holds a statement, which shows that the new lines are appended and
        // the earlier ones stay.
        QStringList script{"SELECT 1", ";"};
        ddl::addLiteralStatement(script, head, text);
        QCOMPARE(script, (QStringList{"SELECT 1", ";"} + lines));
    }

    // One grantee, one privilege of a table: loaded state -> current state.
    void grantStatements_data()
    {
        QTest::addColumn<QString>("grantee");
        // A state is "" for a privilege not held, "*" for one held and "G" for one held with the
        // grant option.
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("passedOn");
        QTest::addColumn<QStringList>("expected");
        const QString on = QStringLiteral(" ON TABLE \"s\".\"t\" ");
        QTest::newRow("revoke") << "bob" << "*" << "" << false << QStringList{"REVOKE SELECT" + on + "FROM \"bob\"", ";"};
        QTest::newRow("grant") << "bob" << "" << "*" << false << QStringList{"GRANT SELECT" + on + "TO \"bob\"", ";"};
        QTest::newRow("grant option only goes") << "bob" << "G" << "*" << false
                                                 << QStringList{"REVOKE GRANT OPTION FOR SELECT" + on + "FROM \"bob\"", ";"};
        // what bob passed on is not taken from others unasked: the server
        // refuses and says so
        QTest::newRow("grant option that was passed on: no CASCADE unasked")
            << "bob" << "G" << "*" << true
            << QStringList{"REVOKE GRANT OPTION FOR SELECT" + on + "FROM \"bob\"", ";"};
        // Revoking the privilege takes its grant option away too, so going from "G" to "" needs
        // one REVOKE and no GRANT OPTION FOR statement before it.
        QTest::newRow("privilege that was passed on: no CASCADE unasked")
            << "bob" << "G" << "" << true << QStringList{"REVOKE SELECT" + on + "FROM \"bob\"", ";"};
        QTest::newRow("with grant option") << "bob" << "*" << "G" << false
                                           << QStringList{"GRANT SELECT" + on + "TO \"bob\" WITH GRANT OPTION", ";"};
        // PostgreSQL does not allow a grant option for PUBLIC, so "G" is written as a plain grant.
        // For the same reason the next row, from "*" to "G", is no change at all.
        QTest::newRow("public never gets a grant option") << "public" << "" << "G" << false
                                                          << QStringList{"GRANT SELECT" + on + "TO PUBLIC", ";"};
        QTest::newRow("public * -> G: nothing") << "public" << "*" << "G" << false << QStringList{};
    }
    void grantStatements()
    {
        QFETCH(QString, grantee);
        QFETCH(QString, loaded);
        QFETCH(QString, current);
        QFETCH(bool, passedOn);
        QFETCH(QStringList, expected);
        ddl::GrantTable t;
        t.objType = ObjectKind::Table;
        t.owner = QStringLiteral("own");
        // The table is cut down to one privilege, so the loaded and current lists of the row below
        // hold one state each, at the same index.
        t.privileges = {ddl::privilegesOf(ObjectKind::Table).at(3)}; // SELECT
        ddl::GrantRow r;
        r.name = grantee;
        r.loaded = {loaded};
        r.current = {current};
        t.rows << r;
        // An entry names the grantee, the grantor, the privilege and whether it carries the grant
        // option. With the owner as grantor, the expected scripts need no change of role.
        if (!loaded.isEmpty())
            t.entries << ddl::AclEntry{grantee, QStringLiteral("own"), QStringLiteral("SELECT"), loaded == "G"};
        // Here the grantee is the grantor: carl holds SELECT through it. The expected REVOKE must
        // be the same as without this entry.
        if (passedOn)
            t.entries << ddl::AclEntry{QStringLiteral("carl"), grantee, QStringLiteral("SELECT"), false};
        QCOMPARE(ddl::grantStatements(t, ddl::grantObjectText(ObjectKind::Table, "s", "t", sqltext::NameCase::Quoted),
                     sqltext::NameCase::Quoted),
            expected);
    }

    // A privilege another role granted is revoked in that role's name.
    void revokeForeignGrantor()
    {
        ddl::GrantTable t;
        t.objType = ObjectKind::Table;
        t.owner = QStringLiteral("own");
        t.privileges = {ddl::privilegesOf(ObjectKind::Table).at(3)};
        ddl::GrantRow r;
        r.name = QStringLiteral("bob");
        r.loaded = {"*"};
        r.current = {""};
        t.rows << r;
        // The grantor is alice and not the owner. PostgreSQL ties a grant to the role that made
        // it, so the REVOKE runs between SET ROLE and RESET ROLE, and later statements run under
        // the session's own role again.
        t.entries << ddl::AclEntry{"bob", "alice", "SELECT", false};
        QCOMPARE(ddl::grantStatements(t, "TABLE x", sqltext::NameCase::Quoted),
                 (QStringList{"SET ROLE \"alice\"", ";", "REVOKE SELECT ON TABLE x FROM \"bob\"", ";", "RESET ROLE", ";"}));
    }

    void vacuumClauses()
    {
        ddl::StorageDef before;
        before.options = {{"autovacuum_vacuum_scale_factor", "2.5"}, {"autovacuum_enabled", "on"},
                          {"fillfactor", "70"}};
        before.toastOptions = {{"autovacuum_vacuum_threshold", "100"}};
        // WITH keeps the stored text, writes autovacuum booleans as TRUE/FALSE,
        // and keeps the other options too (a table made from it loses none)
        before.toastOptions.insert("toast_tuple_target", "it's");
        // Other options come first, with their stored text in quotes; the autovacuum ones follow
        // in upper case with bare values. Options of the TOAST table get the prefix TOAST. and
        // each line but the last ends in a comma.
        QCOMPARE(ddl::createClauses(before, sqltext::NameCase::Quoted),
            (QStringList{"WITH (", "    fillfactor = '70',", "    TOAST.toast_tuple_target = 'it''s',",
                "    AUTOVACUUM_ENABLED = TRUE,", "    AUTOVACUUM_VACUUM_SCALE_FACTOR = 2.5,",
                "    TOAST.AUTOVACUUM_VACUUM_THRESHOLD = 100", ")"}));
        before.toastOptions.remove("toast_tuple_target");
        ddl::StorageDef after = before;
        after.options["autovacuum_enabled"] = "false";
        after.options.remove("autovacuum_vacuum_scale_factor");
        after.toastOptions["autovacuum_vacuum_threshold"] = "100"; // unchanged
        // Changed values go into one SET and removed ones into one RESET. The enabled flag went
        // from on to false and the scale factor is gone, while the untouched TOAST threshold
        // appears in neither.
        QCOMPARE(ddl::alterVacuumStatements("s.t", before, after),
                 (QStringList{"ALTER TABLE s.t SET (", "    AUTOVACUUM_ENABLED = FALSE", ")", ";",
                              "ALTER TABLE s.t RESET (", "    AUTOVACUUM_VACUUM_SCALE_FACTOR", ")", ";"}));
        QVERIFY(ddl::alterVacuumStatements("s.t", before, before).isEmpty());
        // the same values written otherwise are no change
        ddl::StorageDef stored, shown;
        // Values are compared by meaning: 1e-3 equals 0.001 and off equals false. A comparison of
        // the texts would write an ALTER TABLE that changes nothing.
        stored.options = {{"autovacuum_vacuum_scale_factor", "1e-3"}, {"autovacuum_enabled", "off"}};
        shown.options = {{"autovacuum_vacuum_scale_factor", ddl::plainNumberText("1e-3")}, {"autovacuum_enabled", "false"}};
        QCOMPARE(shown.options.value("autovacuum_vacuum_scale_factor"), QStringLiteral("0.001"));
        QVERIFY(ddl::alterVacuumStatements("s.t", stored, shown).isEmpty());
        shown.options["autovacuum_enabled"] = "on";
        // The four lines are the SET opening, the one changed option, the closing parenthesis and
        // ";". The scale factor still counts as equal.
        QCOMPARE(ddl::alterVacuumStatements("s.t", stored, shown).size(), 4);
        QCOMPARE(ddl::plainNumberText("2.5"), QStringLiteral("2.5"));
        QCOMPARE(ddl::plainNumberText("2E+2"), QStringLiteral("200"));
    }

    void parents()
    {
        // The number in each row is the 1-based place in this list that the row came from, or 0
        // for an added row. Added parents are written first, though "new" is the last row; then p1
        // is dropped and q put in its place; p2, which no row refers to, is dropped last.
        const QStringList loaded{"\"a\".\"p1\"", "\"a\".\"p2\""};
        // row 1 overwritten, row 2 deleted, one row added
        const QVector<ddl::ParentRow> rows{{1, "\"a\".\"q\"", true}, {0, "\"a\".\"new\"", true}};
        QCOMPARE(ddl::alterParentStatements("T", rows, loaded),
                 (QStringList{"ALTER TABLE T INHERIT \"a\".\"new\"", ";", "ALTER TABLE T NO INHERIT \"a\".\"p1\"", ";",
                              "ALTER TABLE T INHERIT \"a\".\"q\"", ";", "ALTER TABLE T NO INHERIT \"a\".\"p2\"", ";"}));
    }

    // ON COMMIT is written for a temporary table only, in its place between
    // WITH and TABLESPACE.
    void onCommitClause_data()
    {
        QTest::addColumn<QChar>("persistence");
        // The enum travels as an int, which needs no metatype declaration, and onCommitClause
        // casts it back.
        QTest::addColumn<int>("onCommit");
        QTest::addColumn<QStringList>("clauses");
        const QString head = QStringLiteral("INHERITS (\"a\".\"p\")");
        const QStringList with{"WITH (", "    fillfactor = '70'", ")"};
        const QString tail = QStringLiteral("TABLESPACE \" ts\"");
        QTest::newRow("delete rows") << QChar('t') << int(ddl::OnCommit::DeleteRows)
                                     << QStringList{head} + with + QStringList{"ON COMMIT DELETE ROWS", tail};
        QTest::newRow("preserve rows") << QChar('t') << int(ddl::OnCommit::PreserveRows)
                                       << QStringList{head} + with + QStringList{"ON COMMIT PRESERVE ROWS", tail};
        QTest::newRow("drop") << QChar('t') << int(ddl::OnCommit::Drop)
                              << QStringList{head} + with + QStringList{"ON COMMIT DROP", tail};
        QTest::newRow("none") << QChar('t') << int(ddl::OnCommit::None) << QStringList{head} + with + QStringList{tail};
        // The definition still carries DeleteRows, but its persistence is not 't', so the setting
        // must leave no trace in the clauses.
        QTest::newRow("not temporary") << QChar('u') << int(ddl::OnCommit::DeleteRows)
                                       << QStringList{head} + with + QStringList{tail};
    }

    void onCommitClause()
    {
        QFETCH(QChar, persistence);
        QFETCH(int, onCommit);
        QFETCH(QStringList, clauses);
        ddl::StorageDef def;
        def.persistence = persistence;
        def.onCommit = ddl::OnCommit(onCommit);
        def.parents = QStringList{"\"a\".\"p\""};
        def.options = {{"fillfactor", "70"}};
        def.tablespace = QStringLiteral(" ts");
        // The name " ts" starts with a space and so needs its quotes even under NameCase::Lower.
        // The parent is already quoted text and is copied as it stands.
        QCOMPARE(ddl::createClauses(def, sqltext::NameCase::Lower), clauses);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it; without
// that its meta-object code would not be linked.
QX_TEST_MAIN(TestDdlScript)
#include "tst_ddlscript.moc"
