/*
 * Checks, without a server, the writers that turn definitions of indexes, constraints, triggers
 * and rules into script lines, and the scanners that take the server's text of such objects apart.
 * The _data slots build one base definition and copy and change it for later rows, so a field set
 * early carries over unless it is cleared. The matching slots pass each definition to a create
 * function, and mostly to the drop function too, and compare whole lists of lines. Spaces at line
 * ends and the closing ";" lines are therefore part of what is checked.
 */
#include "qxtest.h"

#include "ddl/constraint.h"
#include "ddl/index.h"
#include "core/qxsub.h"
#include "ddl/rule.h"
#include "ddl/sqlparts.h"
#include "ddl/trigger.h"

// Declared before the test data first names them.
Q_DECLARE_METATYPE(ddl::IndexDef)
Q_DECLARE_METATYPE(ddl::ConstraintDef)
Q_DECLARE_METATYPE(ddl::TriggerDef)
Q_DECLARE_METATYPE(ddl::RuleDef)

// The pure DDL writers of indexes, constraints, triggers and rules, and the
// splitters that take the server's text of an object apart. Names are
// quoted as the default option has it (every name in double quotes).
class TestKeyedDdl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qxsubInitialize(); }

    void scanners_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::newRow("one parenthesised expression") << "(a > 0)" << true;
        // The text starts with "(" and ends with ")", yet the first parenthesis closes before AND.
        // Judging by the end characters alone would leave it without the outer pair it needs.
        QTest::newRow("two parenthesised parts") << "(a > 0) AND (b > 0)" << false;
        QTest::newRow("nested") << "((a > 0) AND (b > 0))" << true;
        QTest::newRow("no parentheses") << "a > 0" << false;
        // Parentheses inside literals are text and must not count towards the nesting depth.
        QTest::newRow("paren in a literal") << "(a = ')') OR (b = '(')" << false;
        // If the ")" within the name counted, the depth would reach zero after x and the text
        // would wrongly seem to be made of two parts.
        QTest::newRow("paren in a quoted name") << "(\"x)\" > 0)" << true;
    }
    void scanners()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QCOMPARE(ddl::isWholeParenthesised(text), whole);
        // Text that is already enclosed comes back unchanged, so parenthesise can be applied to it
        // again without piling up pairs.
        QCOMPARE(ddl::parenthesise(text), whole ? text : "(" + text + ")");
    }

    void indexElements()
    {
        // The index name contains "USING x (", so the search for the element list has to skip
        // quoted names. Elements are cut at commas outside inner parentheses, and the list ends at
        // its matching parenthesis, which keeps INCLUDE and WHERE out.
        QCOMPARE(ddl::indexDefElements(QStringLiteral(
                     "CREATE INDEX \"USING x (\" ON s.t USING btree (lower(b) COLLATE \"C\" DESC, a, "
                     "((a + 1))) INCLUDE (c) WHERE (a > 0)")),
                 (QStringList{"lower(b) COLLATE \"C\" DESC", "a", "((a + 1))"}));
        QCOMPARE(ddl::indexDefElements(QStringLiteral("CREATE INDEX g ON s.t USING gin (d jsonb_path_ops)")),
                 QStringList{"d jsonb_path_ops"});
    }

    void createIndex_data()
    {
        QTest::addColumn<ddl::IndexDef>("def");
        QTest::addColumn<bool>("tablespace");
        QTest::addColumn<QStringList>("lines");
        // No method is set here, and the expected text has USING btree, so btree is the default of
        // a new definition.
        ddl::IndexDef d;
        d.schema = "s";
        d.name = "ix";
        d.table = "t";
        // A key is a column name and the text that follows it. The name gets quoted and the text
        // is copied: "b" with its order becomes "b" DESC NULLS LAST, with the quotes around the
        // name alone.
        d.keys = {{"a", ""}, {"b", "DESC NULLS LAST"}};
        QTest::newRow("btree columns with order")
            << d << true
            << QStringList{"CREATE INDEX \"ix\"", "ON \"s\".\"t\"", "USING btree", "(\"a\", \"b\" DESC NULLS LAST)", ";"};
        ddl::IndexDef g = d;
        g.method = "gin";
        g.unique = false;
        g.keys = {{"d", "jsonb_path_ops"}};
        g.tablespace = "fast";
        g.options.insert("fastupdate", "off");
        QTest::newRow("gin with opclass, storage parameter and tablespace")
            << g << true
            << QStringList{"CREATE INDEX \"ix\"", "ON \"s\".\"t\"", "USING gin", "(\"d\" jsonb_path_ops)",
                           "WITH (fastupdate = 'off')", "TABLESPACE \"fast\"", ";"};
        // The definition is the same as in the row above; the script option alone decides whether
        // its tablespace is written.
        QTest::newRow("tablespace left out when asked") << g << false
            << QStringList{"CREATE INDEX \"ix\"", "ON \"s\".\"t\"", "USING gin", "(\"d\" jsonb_path_ops)",
                           "WITH (fastupdate = 'off')", ";"};
        ddl::IndexDef p = d;
        p.unique = true;
        // With an empty name the text is the whole key and is written as it stands. That is why a
        // + 1 already carries the parentheses that SQL asks for around an expression.
        p.keys = {{"", "lower(b)"}, {"", "((a + 1)) DESC"}};
        p.include = {"c", "Big C"};
        p.predicate = "(a > 0)";
        p.nullsNotDistinct = true;
        // PostgreSQL fixes the order of these clauses: INCLUDE, then NULLS NOT DISTINCT, and WHERE
        // at the end. The predicate is already enclosed and gets no second pair.
        QTest::newRow("unique partial expression index with INCLUDE")
            << p << true
            << QStringList{"CREATE UNIQUE INDEX \"ix\"", "ON \"s\".\"t\"", "USING btree", "(lower(b), ((a + 1)) DESC)",
                           "INCLUDE (\"c\", \"Big C\")", "NULLS NOT DISTINCT", "WHERE (a > 0)", ";"};
    }
    void createIndex()
    {
        QFETCH(ddl::IndexDef, def);
        QFETCH(bool, tablespace);
        QFETCH(QStringList, lines);
        ddl::IndexScriptOptions o;
        // The prefix is finished text put directly before the quoted table name, so it carries its
        // own quotes and the dot.
        o.tablePrefix = "\"s\".";
        o.tablespace = tablespace;
        QCOMPARE(ddl::createIndexSQL(def, o, sqltext::NameCase::Quoted), lines);
    }

    // What ALTER INDEX can do is an ALTER; everything else a re-create.
    void alterIndex()
    {
        ddl::IndexDef o;
        o.schema = "s";
        o.name = "ix";
        o.table = "t";
        o.keys = {{"a", ""}};
        o.options.insert("fillfactor", "70");
        ddl::IndexDef n = o;
        // Equal definitions must give an empty script, so saving without a change sends nothing.
        QVERIFY(ddl::alterIndexSQL(o, n, sqltext::NameCase::Quoted).isEmpty());
        n.tablespace = "fast";
        n.options.remove("fillfactor");
        n.options.insert("deduplicate_items", "off");
        QVERIFY(!ddl::indexNeedsRecreate(o, n));
        // Each kind of change is a statement of its own, in the order tablespace, options set,
        // options reset. fillfactor is missing from the new definition, so it is reset to its
        // default and not merely left out.
        QCOMPARE(ddl::alterIndexSQL(o, n, sqltext::NameCase::Quoted),
            (QStringList{"ALTER INDEX \"s\".\"ix\" SET TABLESPACE \"fast\"", ";",
                "ALTER INDEX \"s\".\"ix\" SET (deduplicate_items = 'off')", ";",
                "ALTER INDEX \"s\".\"ix\" RESET (fillfactor)", ";"}));
        // The copy has to be taken before the next line changes o: n then has no tablespace while
        // o is in "fast". An empty one is written as "pg_default", because SET TABLESPACE needs a
        // name.
        n = o;
        o.tablespace = "fast";
        QCOMPARE(ddl::alterIndexSQL(o, n, sqltext::NameCase::Quoted),
            (QStringList{"ALTER INDEX \"s\".\"ix\" SET TABLESPACE \"pg_default\"", ";"}));
        // The unary plus turns each lambda into a plain function pointer. Every lambda has a type
        // of its own, and the list in the loop needs elements of one type.
        for (auto change : {+[](ddl::IndexDef &d) { d.method = "hash"; }, +[](ddl::IndexDef &d) { d.unique = true; },
                            +[](ddl::IndexDef &d) { d.keys[0].text = "DESC"; },
                            +[](ddl::IndexDef &d) { d.include = {"b"}; },
                            +[](ddl::IndexDef &d) { d.predicate = "(a > 0)"; }}) {
            // A fresh copy for each change makes sure that this change alone calls for the
            // re-create.
            ddl::IndexDef c = o;
            change(c);
            QVERIFY(ddl::indexNeedsRecreate(o, c));
        }
        QCOMPARE(ddl::dropIndexSQL(o, sqltext::NameCase::Quoted), (QStringList{"DROP INDEX \"s\".\"ix\"", ";"}));
    }

    void createConstraint_data()
    {
        QTest::addColumn<ddl::ConstraintDef>("def");
        QTest::addColumn<bool>("usingIndex");
        QTest::addColumn<QStringList>("lines");
        const QString head = "ALTER TABLE \"s\".\"t\" ADD CONSTRAINT \"c\"";
        ddl::ConstraintDef d;
        d.schema = "s";
        d.table = "t";
        d.name = "c";
        // The kinds are the letters PostgreSQL keeps in pg_constraint: p for primary key, u
        // unique, c check, f foreign key and x exclusion.
        d.kind = 'p';
        d.columns = {"a", "b"};
        QTest::newRow("primary key") << d << false << QStringList{head, "PRIMARY KEY (\"a\", \"b\")", ";"};
        // The row above already holds its own copy, so this affects the rows from here on, and the
        // copies taken from d below inherit the tablespace.
        d.tablespace = "fast";
        QTest::newRow("primary key with its index's tablespace")
            << d << true << QStringList{head, "PRIMARY KEY (\"a\", \"b\")", "USING INDEX", "TABLESPACE \"fast\"", ";"};
        ddl::ConstraintDef u = d;
        u.kind = 'u';
        // With no tablespace there is nothing to write after USING INDEX, so the clause is left
        // out although the row asks for it.
        u.tablespace.clear();
        u.include = {"z"};
        u.deferrable = true;
        QTest::newRow("deferrable unique with INCLUDE")
            << u << true << QStringList{head, "UNIQUE (\"a\", \"b\") INCLUDE (\"z\") DEFERRABLE", ";"};
        // The copy still has columns and the tablespace "fast", but a check has no index, so
        // neither may show up even with usingIndex set.
        ddl::ConstraintDef c = d;
        c.kind = 'c';
        // The line break becomes a space, and the two parts get an outer pair of parentheses,
        // since CHECK needs one pair around the whole condition.
        c.check = "(a > 0) AND\n(b > 0)";
        QTest::newRow("check of two parts is wrapped, one line")
            << c << true << QStringList{head, "CHECK ((a > 0) AND (b > 0))", ";"};
        // Line breaks between tokens turn into single spaces, while those inside the quoted and
        // the dollar-quoted literal stay, because changing them would change the value compared
        // with.
        c.check = "(a <> 'x\r\ny') AND\r\n(b <> $$\n$$)";
        QTest::newRow("check on one line, its literals' line breaks kept")
            << c << true << QStringList{head, "CHECK ((a <> 'x\r\ny') AND (b <> $$\n$$))", ";"};
        c.check = "(a > 0)";
        c.notValid = true;
        c.noInherit = true;
        QTest::newRow("enclosed check as it stands, NO INHERIT, NOT VALID")
            << c << false << QStringList{head, "CHECK (a > 0) NO INHERIT NOT VALID", ";"};
        ddl::ConstraintDef f = d;
        f.kind = 'f';
        f.fkColumns = {"a", "b"};
        f.refSchema = "r";
        f.refTable = "p";
        f.refColumns = {"x", "y"};
        // The letters are those of pg_constraint: f is MATCH FULL here, and for the actions c is
        // CASCADE and d SET DEFAULT.
        f.match = 'f';
        f.onUpdate = 'c';
        f.onDelete = 'd';
        f.deferrable = true;
        f.initiallyDeferred = true;
        f.notValid = true;
        QTest::newRow("foreign key keeps MATCH, actions, deferral and NOT VALID")
            << f << true
            << QStringList{head,
                           "FOREIGN KEY (\"a\", \"b\") REFERENCES \"r\".\"p\"(\"x\", \"y\") MATCH FULL ON UPDATE CASCADE "
                           "ON DELETE SET DEFAULT DEFERRABLE INITIALLY DEFERRED NOT VALID",
                           ";"};
        // MATCH SIMPLE, letter s, is the default and is not written. NO ACTION, letter a, is a
        // default too, yet it is written out, so the two are not handled alike.
        f.match = 's';
        f.onUpdate = 'a';
        f.onDelete = 'n';
        f.deferrable = f.initiallyDeferred = f.notValid = false;
        QTest::newRow("simple foreign key")
            << f << false
            << QStringList{head,
                           "FOREIGN KEY (\"a\", \"b\") REFERENCES \"r\".\"p\"(\"x\", \"y\") ON UPDATE NO ACTION "
                           "ON DELETE SET NULL",
                           ";"};
        ddl::ConstraintDef x = d;
        x.kind = 'x';
        x.method = "gist";
        x.tablespace.clear();
        // An element holds column, expression, operator class, order, NULLS placement and
        // operator. ASC with NULLS LAST is the default order and is left out, which also suits
        // GiST, as that method has no sort order. The middle element has neither column nor
        // expression and is skipped without leaving a stray comma.
        x.elements = {{"r", "", "range_ops", "ASC", "LAST", "&&"}, {"", "", "", "", "", ""},
                      {"b", "", "", "", "", "="}};
        // Unlike the predicate of the index rows, this one comes without parentheses, and the
        // writer adds them.
        x.predicate = "a > 0";
        QTest::newRow("exclusion: empty rows skipped, every element its operator")
            << x << true
            << QStringList{head, "EXCLUDE USING gist (\"r\" range_ops WITH &&, \"b\" WITH =)", "WHERE (a > 0)", ";"};
        ddl::ConstraintDef xb = x;
        xb.method = "btree";
        xb.predicate.clear();
        // DESC puts nulls first by default, yet the expected text states NULLS LAST in full. For b
        // the default ASC is dropped and NULLS FIRST, which departs from the default, is kept. The
        // third element is an expression and is not quoted.
        xb.elements = {{"a", "", "int4_ops", "DESC", "LAST", "="}, {"b", "", "", "ASC", "FIRST", "="},
                       {"", "lower(c)", "", "", "", "="}};
        QTest::newRow("exclusion with order and NULLS placement")
            << xb << false
            << QStringList{head,
                           "EXCLUDE USING btree (\"a\" int4_ops DESC NULLS LAST WITH =, \"b\" NULLS FIRST WITH =, "
                           "lower(c) WITH =)",
                           ";"};
    }
    void createConstraint()
    {
        QFETCH(ddl::ConstraintDef, def);
        QFETCH(bool, usingIndex);
        QFETCH(QStringList, lines);
        ddl::ConstraintScriptOptions o;
        o.tablePrefix = "\"s\".";
        o.usingIndex = usingIndex;
        QCOMPARE(ddl::createConstraintSQL(def, o, sqltext::NameCase::Quoted), lines);
        // The drop depends on schema, table and name alone, so one expected text fits all rows as
        // long as they keep s, t and c.
        QCOMPARE(ddl::dropConstraintSQL(def, sqltext::NameCase::Quoted),
            (QStringList{"ALTER TABLE \"s\".\"t\" DROP CONSTRAINT \"c\"", ";"}));
    }

    void triggerParts()
    {
        ddl::TriggerDef d;
        // The number is the bit mask of pg_trigger: 1 for row level, 2 before, 4 insert, 8 delete,
        // 16 update, 32 truncate and 64 instead of.
        ddl::applyTriggerType(d, 2 | 16 | 1);   // BEFORE UPDATE, row
        QVERIFY(d.timing == ddl::TriggerTiming::Before && d.onUpdate && d.row && !d.onInsert && !d.onDelete);
        // The same definition is used again on purpose: the update flag of the call before must be
        // cleared, not just the new flags set.
        ddl::applyTriggerType(d, 64 | 4 | 8 | 1);
        QVERIFY(d.timing == ddl::TriggerTiming::InsteadOf && d.onInsert && d.onDelete && !d.onUpdate);
        // With neither the bit for before nor the one for instead of, the timing is after; without
        // bit 1 the trigger is at statement level.
        ddl::applyTriggerType(d, 32);
        QVERIFY(d.timing == ddl::TriggerTiming::After && d.onTruncate && !d.row);

        // Each argument ends in a zero byte: 2 bytes for a, 5 for it's and 1 for the empty one
        // make 8, and the ninth is the literal's own terminator. The length is given because the
        // text would otherwise end at the first zero, and the count 3 tells the empty last
        // argument from the end of the list.
        QCOMPARE(ddl::splitTriggerArgs(QByteArray("a\0it's\0\0", 9), 3), (QStringList{"a", "it's", ""}));
        // The words WHEN and "(" also occur in the trigger's name and in a literal, so the scanner
        // has to skip quoted text. Only the outer pair of parentheses is removed from the
        // condition.
        QCOMPARE(ddl::triggerWhen(QStringLiteral(
                     "CREATE TRIGGER \"when (x)\" BEFORE UPDATE OF a, b ON s.t FOR EACH ROW "
                     "WHEN ((old.a IS DISTINCT FROM new.a) AND (new.b <> 'WHEN (')) EXECUTE FUNCTION s.f('x')")),
                 QStringLiteral("(old.a IS DISTINCT FROM new.a) AND (new.b <> 'WHEN (')"));
        QCOMPARE(ddl::triggerWhen(QStringLiteral(
                     "CREATE TRIGGER log_after_insert AFTER INSERT ON s.t FOR EACH ROW EXECUTE FUNCTION s.f()")),
                 QString());
        // Commas inside quotes do not separate arguments, and spaces around an argument are
        // dropped. A quoted argument is unescaped, so 'it''s' gives it's, but the bare it''s keeps
        // both quotes. The E literal holds a doubled backslash, which becomes one.
        QCOMPARE(ddl::parseTriggerArgs(QStringLiteral("'a, b', it''s, 'it''s' , E'c\\\\d'")),
                 (QStringList{"a, b", "it''s", "it's", "c\\d"}));
        QCOMPARE(ddl::formatTriggerArgs({"a", "it's"}), QStringLiteral("'a', 'it''s'"));
        // Formatting and then parsing must give the same values back, also for a comma, a quote
        // and a backslash.
        QCOMPARE(ddl::parseTriggerArgs(ddl::formatTriggerArgs({"x, y", "it's", "back\\slash"})),
                 (QStringList{"x, y", "it's", "back\\slash"}));
        // Case matters inside literals and quoted names, so they stay as they are; the server
        // folds bare words to lower case, so raising those changes nothing.
        QCOMPARE(ddl::upperOutsideQuotes(QStringLiteral("new.a <> 'mixed Case' and \"Col\" > 0")),
                 QStringLiteral("NEW.A <> 'mixed Case' AND \"Col\" > 0"));
        // the server folds only A to Z back: new.ä stays the column ä
        QCOMPARE(ddl::upperOutsideQuotes(QStringLiteral("new.ä > 0")), QStringLiteral("NEW.ä > 0"));
    }

    void createTrigger_data()
    {
        QTest::addColumn<ddl::TriggerDef>("def");
        QTest::addColumn<QStringList>("lines");
        ddl::TriggerDef d;
        d.schema = "s";
        d.table = "t";
        d.name = "log_after_insert";
        d.timing = ddl::TriggerTiming::Before;
        d.onUpdate = true;
        d.updateColumns = {"a", "b"};
        d.row = true;
        d.when = "old.a IS DISTINCT FROM new.a";
        d.funcSchema = "s";
        d.funcName = "f";
        d.args = {"x", "it's"};
        // The event line ends in a space, which is part of the expected text. The condition was
        // stored without parentheses and gets them here.
        QTest::newRow("before update of columns, when, two arguments")
            << d
            << QStringList{"CREATE TRIGGER \"log_after_insert\"", "BEFORE UPDATE OF \"a\", \"b\" ", "ON \"s\".\"t\"",
                           "FOR EACH ROW", "WHEN (old.a IS DISTINCT FROM new.a)",
                           "EXECUTE PROCEDURE \"s\".\"f\"('x', 'it''s')", ";"};
        ddl::TriggerDef a = d;
        a.timing = ddl::TriggerTiming::After;
        a.onInsert = a.onDelete = a.onTruncate = true;
        a.onUpdate = true;
        a.row = false;
        a.when.clear();
        a.args.clear();
        a.updateColumns = {"a"};
        // The events come in a fixed order, and the column list stays with UPDATE, ahead of OR
        // TRUNCATE. Statement level is PostgreSQL's default, so no FOR EACH line is written.
        QTest::newRow("statement-level after, events in their order")
            << a
            << QStringList{"CREATE TRIGGER \"log_after_insert\"", "AFTER INSERT OR DELETE OR UPDATE OF \"a\" OR TRUNCATE ",
                           "ON \"s\".\"t\"", "EXECUTE PROCEDURE \"s\".\"f\"()", ";"};
        ddl::TriggerDef c = d;
        c.constraint = true;
        c.timing = ddl::TriggerTiming::After;
        c.updateColumns.clear();
        c.when = "(new.a > 0)";
        c.refSchema = "r";
        c.refTable = "p";
        c.deferrable = c.initiallyDeferred = true;
        c.args.clear();
        // CREATE TRIGGER cannot make a disabled trigger, so the state D needs an ALTER TABLE as a
        // second statement after it.
        c.enabled = 'D';
        QTest::newRow("disabled deferred constraint trigger")
            << c
            << QStringList{"CREATE CONSTRAINT TRIGGER \"log_after_insert\"", "AFTER UPDATE ", "ON \"s\".\"t\"",
                           "FROM \"r\".\"p\"", "DEFERRABLE ", "INITIALLY DEFERRED", "FOR EACH ROW", "WHEN (new.a > 0)",
                           "EXECUTE PROCEDURE \"s\".\"f\"()", ";",
                           "ALTER TABLE \"s\".\"t\" DISABLE TRIGGER \"log_after_insert\"", ";"};
        ddl::TriggerDef v = d;
        v.timing = ddl::TriggerTiming::InsteadOf;
        // The copy still lists the update columns a and b. With the update event off they must not
        // appear, as a column list belongs to UPDATE alone.
        v.onUpdate = false;
        v.onInsert = true;
        v.when.clear();
        v.args.clear();
        v.oldTable.clear();
        QTest::newRow("instead of insert on a view")
            << v
            << QStringList{"CREATE TRIGGER \"log_after_insert\"", "INSTEAD OF INSERT ", "ON \"s\".\"t\"", "FOR EACH ROW",
                           "EXECUTE PROCEDURE \"s\".\"f\"()", ";"};
        // Copied from a, this is an after trigger at statement level with onUpdate still set, so
        // clearing the other three events leaves UPDATE alone.
        ddl::TriggerDef r = a;
        r.onInsert = r.onDelete = r.onTruncate = false;
        r.updateColumns.clear();
        r.oldTable = "old rows";
        r.newTable = "nt";
        QTest::newRow("transition tables")
            << r
            << QStringList{"CREATE TRIGGER \"log_after_insert\"", "AFTER UPDATE ", "ON \"s\".\"t\"",
                           "REFERENCING OLD TABLE AS \"old rows\" NEW TABLE AS \"nt\"", "EXECUTE PROCEDURE \"s\".\"f\"()",
                           ";"};
    }
    void createTrigger()
    {
        QFETCH(ddl::TriggerDef, def);
        QFETCH(QStringList, lines);
        ddl::TriggerScriptOptions o;
        o.tablePrefix = "\"s\".";
        QCOMPARE(ddl::createTriggerSQL(def, o, sqltext::NameCase::Quoted), lines);
        // The last argument adds CASCADE. The result is one string without a ";" line, unlike the
        // drops of the other objects, which are script lines.
        QCOMPARE(ddl::dropTriggerSQL(def, sqltext::NameCase::Quoted, true),
            QStringLiteral("DROP TRIGGER \"log_after_insert\" ON \"s\".\"t\" CASCADE"));
    }

    void splitRule_data()
    {
        QTest::addColumn<QString>("ruledef");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("actions");
        // DO INSTEAD NOTHING gives empty actions, and the condition keeps the parentheses the
        // server wrote.
        QTest::newRow("parenthesised condition keeps its parentheses")
            << "CREATE RULE r AS ON UPDATE TO s.t WHERE (lower(new.b) = 'a'::text) DO INSTEAD NOTHING;"
            << "(lower(new.b) = 'a'::text)" << "";
        // This WHERE comes after DO and so belongs to the action, which leaves the condition
        // empty. The two spaces after DO and the final ";" are not part of the actions.
        QTest::newRow("no condition, the action has a WHERE")
            << "CREATE RULE r AS ON DELETE TO s.t DO  DELETE FROM s.u WHERE (u.a = old.a);" << ""
            << "DELETE FROM s.u WHERE (u.a = old.a)";
        // WHERE and DO also occur in the rule's name, the table's name and a literal; only the
        // ones outside quotes divide the text. ALSO is a keyword of the rule and does not go into
        // the actions.
        QTest::newRow("condition with a literal holding DO and WHERE")
            << "CREATE RULE \"WHERE DO\" AS ON INSERT TO s.\"DO\" WHERE (new.b = ' DO WHERE ') DO ALSO "
               "INSERT INTO s.log (b) VALUES (new.b);"
            << "(new.b = ' DO WHERE ')" << "INSERT INTO s.log (b) VALUES (new.b)";
        // The parentheses around the list and the ";" inside it stay, and just the ";" that ends
        // the whole rule is removed.
        QTest::newRow("several actions")
            << "CREATE RULE r AS ON INSERT TO s.t DO INSTEAD ( INSERT INTO s.a VALUES (new.a); INSERT INTO s.b VALUES (new.a); );"
            << "" << "( INSERT INTO s.a VALUES (new.a); INSERT INTO s.b VALUES (new.a); )";
    }
    void splitRule()
    {
        QFETCH(QString, ruledef);
        QFETCH(QString, condition);
        QFETCH(QString, actions);
        QString c, a;
        ddl::splitRuleDefinition(ruledef, &c, &a);
        QCOMPARE(c, condition);
        QCOMPARE(a, actions);
    }

    void createRule_data()
    {
        QTest::addColumn<ddl::RuleDef>("def");
        QTest::addColumn<QStringList>("lines");
        ddl::RuleDef d;
        d.schema = "s";
        d.table = "t";
        d.name = "r";
        // Events are the digits PostgreSQL stores in pg_rewrite: 2 is update and 3 is insert.
        // Actions are left empty here, which the writer puts down as NOTHING.
        d.event = '2';
        d.instead = true;
        d.condition = "(lower(new.b) = 'a'::text)";
        QTest::newRow("instead, condition, nothing")
            << d
            << QStringList{"CREATE OR REPLACE RULE \"r\" AS", "ON UPDATE TO \"s\".\"t\"", "WHERE",
                           "(lower(new.b) = 'a'::text)", "DO INSTEAD", "NOTHING", ";"};
        // The definition is changed in place, which is possible because the row above has its own
        // copy. Without INSTEAD the line is "DO " with a space at its end, and the action text is
        // cut into lines at its line breaks.
        d.event = '3';
        d.instead = false;
        d.condition.clear();
        d.actions = "INSERT INTO s.log VALUES (new.a);\nNOTIFY t";
        QTest::newRow("also, actions as they stand")
            << d
            << QStringList{"CREATE OR REPLACE RULE \"r\" AS", "ON INSERT TO \"s\".\"t\"", "DO ",
                           "INSERT INTO s.log VALUES (new.a);", "NOTIFY t", ";"};
    }
    void createRule()
    {
        QFETCH(ddl::RuleDef, def);
        QFETCH(QStringList, lines);
        QCOMPARE(ddl::createRuleSQL(def, {"\"s\"."}, sqltext::NameCase::Quoted), lines);
        QCOMPARE(ddl::dropRuleSQL(def, sqltext::NameCase::Quoted, true),
            (QStringList{"DROP RULE \"r\" ON \"s\".\"t\" CASCADE", ";"}));
    }
};

QX_TEST_MAIN(TestKeyedDdl)
#include "tst_keyedddl.moc"
