/*
 * Compares generated SQL as lists of lines, in which every statement ends with an entry ";" of its
 * own. Role and tablespace definitions are filled in by hand, passed to the writers singly or as
 * an old and a new state, and the result must match to the letter. The password tests work on SQL
 * text instead: they find the literals after PASSWORD, then mask them or replace them by
 * verifiers. No server is asked, and each test builds its own definitions, so none depends on what
 * another one left.
 */
#include "qxtest.h"

#include "core/qxsub.h"
#include "ddl/passwordliteral.h"
#include "platform/ui/qxexcept.h"
#include "ddl/role.h"
#include "ddl/tablespace.h"

// The statements of the role and tablespace writers, compared with the
// text the user is to see; the masking of passwords in what is shown.
class TestRoleDDL : public QObject
{
    Q_OBJECT

    static ddl::RoleDef user()
    {
        // The starting point of the role tests. alterUser relies on the positions: memberOf[0] is
        // r1 without the admin option, memberOf[1] is r2 with it, and schemas[0] is "app" with
        // USAGE but no grant option.
        ddl::RoleDef d;
        d.found = true;
        d.name = QStringLiteral("Alice");
        d.memberOf = {{QStringLiteral("r1"), false}, {QStringLiteral("r2"), true}};
        ddl::RoleSchemaGrant s;
        s.schema = QStringLiteral("app");
        s.usage = true;
        d.schemas = {s};
        return d;
    }

private slots:
    void initTestCase() { qxsubInitialize(); }

    // A new user with a password: every attribute named, INHERIT as the
    // server's default, the verifier (never a clear text) as the password,
    // no expiry as 'infinity', then memberships and schema grants.
    void createUser()
    {
        ddl::RoleDef d = user();
        ddl::RoleScriptOptions o;
        o.passwordVerifier = QStringLiteral("SCRAM-SHA-256$4096:abc$def:ghi");
        // A grant repeats the option it was given: r2 holds the admin option and gets WITH ADMIN
        // OPTION, r1 does not.
        QCOMPARE(ddl::roleCreateSQL(d, o, sqltext::NameCase::Quoted),
                 QStringList({"CREATE USER \"Alice\"", "NOSUPERUSER", "NOCREATEDB", "NOCREATEROLE", "INHERIT",
                              "NOREPLICATION", "PASSWORD 'SCRAM-SHA-256$4096:abc$def:ghi'", "VALID UNTIL 'infinity'",
                              "CONNECTION LIMIT -1", ";", "GRANT \"r1\" TO \"Alice\"", ";",
                              "GRANT \"r2\" TO \"Alice\" WITH ADMIN OPTION", ";",
                              "GRANT USAGE ON SCHEMA \"app\" TO \"Alice\"", ";"}));
        // Without login the statement is CREATE ROLE, since CREATE USER implies LOGIN in
        // PostgreSQL. The password clause has to go as well, although the options still carry the
        // verifier.
        d.login = false;
        d.comment = QStringLiteral("it's");
        const QStringList role = ddl::roleCreateSQL(d, o, sqltext::NameCase::Quoted);
        QCOMPARE(role.first(), QStringLiteral("CREATE ROLE \"Alice\""));
        QVERIFY(!role.join(QLatin1Char('\n')).contains(QLatin1String("PASSWORD")));
        // The comment is the last statement, and the very last entry is its ";", hence size() - 2.
        // The quote in "it's" is doubled.
        QCOMPARE(role.at(role.size() - 2), QStringLiteral("COMMENT ON ROLE \"Alice\" IS 'it''s'"));
    }

    void alterUser_data()
    {
        // "change" names the case in alterUser that makes the difference. The numbers are only
        // keys and do not follow the order of the rows; 0 has no case and leaves both states
        // equal, so nothing may be written.
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << 0 << QStringList();
        QTest::newRow("superuser and no inherit")
            << 1 << QStringList({"ALTER USER \"Alice\"", "SUPERUSER", "NOINHERIT", ";"});
        QTest::newRow("limit") << 2 << QStringList({"ALTER USER \"Alice\"", "CONNECTION LIMIT 5", ";"});
        QTest::newRow("expiry removed") << 3 << QStringList({"ALTER USER \"Alice\"", "VALID UNTIL 'infinity'", ";"});
        // only a membership: no ALTER statement at all
        QTest::newRow("membership added") << 4 << QStringList({"GRANT \"r3\" TO \"Alice\"", ";"});
        // the admin option lost: the option alone goes, what it passed on with it too
        QTest::newRow("admin option cleared")
            << 5 << QStringList({"REVOKE ADMIN OPTION FOR \"r2\" FROM \"Alice\" CASCADE", ";"});
        // An option on a schema privilege goes like one on a membership: USAGE itself stays, and
        // only the right to pass it on is revoked.
        QTest::newRow("schema grant option cleared")
            << 11 << QStringList({"REVOKE GRANT OPTION FOR USAGE ON SCHEMA \"app\" FROM \"Alice\" CASCADE", ";"});
        QTest::newRow("membership with admin option removed")
            << 12 << QStringList({"REVOKE \"r2\" FROM \"Alice\" CASCADE", ";"});
        // r1 was held without the admin option, so no CASCADE appears although it is chosen; the
        // row above removes r2, which had the option, and gets it.
        QTest::newRow("membership removed") << 6 << QStringList({"REVOKE \"r1\" FROM \"Alice\"", ";"});
        QTest::newRow("schema create with grant option")
            << 7 << QStringList({"GRANT CREATE ON SCHEMA \"app\" TO \"Alice\" WITH GRANT OPTION", ";"});
        QTest::newRow("schema usage revoked") << 8 << QStringList({"REVOKE USAGE ON SCHEMA \"app\" FROM \"Alice\"", ";"});
        // Old and new definition are equal here. The verifier in the options alone must bring
        // about the ALTER, because a definition does not show that a password is to change.
        QTest::newRow("password")
            << 9 << QStringList({"ALTER USER \"Alice\"", "PASSWORD 'SCRAM-SHA-256$x'", ";"});
        QTest::newRow("comment") << 10 << QStringList({"COMMENT ON ROLE \"Alice\" IS 'c'", ";"});
    }
    void alterUser()
    {
        QFETCH(int, change);
        QFETCH(QStringList, expected);
        ddl::RoleDef old = user();
        // Gives case 3 an expiry to remove. In the other cases both states hold it, so no VALID
        // UNTIL may show up.
        old.validUntil = QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5));
        // Copied before the switch: what a case alters afterwards, in either state, is the whole
        // difference.
        ddl::RoleDef now = old;
        ddl::RoleScriptOptions o;
        switch (change) {
        case 1: now.superuser = true; now.inherit = false; break;
        case 2: now.connLimit = 5; break;
        case 3: now.validUntil = QDateTime(); break;
        case 4: now.memberOf.push_back({QStringLiteral("r3"), false}); break;
        case 5: now.memberOf[1].admin = false; break;
        case 6: now.memberOf.removeFirst(); break;
        case 7: now.schemas[0].create = now.schemas[0].createGrant = true; break;
        case 8: now.schemas[0].usage = false; break;
        case 9: o.passwordVerifier = QStringLiteral("SCRAM-SHA-256$x"); break;
        case 10: now.comment = QStringLiteral("c"); break;
        // The only case that changes the old state: it held the grant option, while the copy in
        // "now" never got it, which amounts to the option being cleared.
        case 11: old.schemas[0].usageGrant = true; break;
        case 12: now.memberOf.removeLast(); break;
        default: break;
        }
        // CASCADE is chosen; it stands only where an option was held
        o.cascade = true;
        // True only where an option held before is gone: cleared in 5 and 11, lost with the
        // membership in 12. Cases 6 and 8 take away plain grants and do not count.
        QCOMPARE(ddl::roleRevokesOption(old, now), change == 5 || change == 11 || change == 12);
        QCOMPARE(ddl::roleAlterSQL(old, now, o, sqltext::NameCase::Quoted), expected);
    }

    // An expiry goes to the server in ISO 8601 with the local offset, so
    // it means the same instant whatever the server's time zone.
    void validUntilIsIso()
    {
        // The half second is there to be ignored: the text must show 18:30:15, and both times are
        // compared in whole seconds.
        const QDateTime at(QDate(2031, 12, 24), QTime(18, 30, 15, 500));
        const QString text = ddl::validUntilText(at);
        QVERIFY2(text.startsWith(QLatin1String("2031-12-24T18:30:15")), qPrintable(text));
        QCOMPARE(QDateTime::fromString(text, Qt::ISODate).toSecsSinceEpoch(), at.toSecsSinceEpoch());
    }

    void maskPasswords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("verifier") << "PASSWORD 'SCRAM-SHA-256$4096:a$b:c'" << "PASSWORD '********'";
        // The doubled quote does not end the literal. Everything from the opening to the last
        // quote becomes the mask, and the rest keeps its spelling and case.
        QTest::newRow("lower case, quote inside") << "alter user x password 'it''s' valid until 'infinity'"
                                                  << "alter user x password '********' valid until 'infinity'";
        // In SQL this reads E'a\'b'. The backslash keeps the middle quote from closing the
        // literal, and the E disappears along with it.
        QTest::newRow("escape string") << "PASSWORD E'a\\'b'" << "PASSWORD '********'";
        QTest::newRow("no password") << "GRANT r TO u" << "GRANT r TO u";
    }
    void maskPasswords()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ddl::maskPasswords(text), shown);
    }

    // A password typed on the source page goes as a verifier, in every form
    // of literal the server reads, with the role the statement names; one
    // already a verifier stays; a literal whose value is not surely known
    // stops the run instead of going out as typed. The masks hide the same
    // literals.
    void sourcePasswords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sent");   // empty: refused
        QTest::addColumn<QString>("masked");
        // The verifier is made from the value se'cret, with a single quote; the quote is doubled
        // again when the result is written as a literal.
        QTest::newRow("quote doubled") << "ALTER USER a PASSWORD 'se''cret' LOGIN"
                                       << "ALTER USER a PASSWORD 'V(a:se''cret)' LOGIN"
                                       << "ALTER USER a PASSWORD '********' LOGIN";
        // Nothing is escaped between the dollar signs. The result is an ordinary literal, so the
        // quote inside now has to be doubled.
        QTest::newRow("dollar quoted") << "ALTER USER a PASSWORD $$x'y$$" << "ALTER USER a PASSWORD 'V(a:x''y)'"
                                       << "ALTER USER a PASSWORD '********'";
        // The inner $$ does not close a literal opened with $t$, so the value is p$$q. The quoted
        // role name keeps its capital and its blank.
        QTest::newRow("tagged dollar quote") << "alter role \"B c\" password $t$p$$q$t$ login"
                                             << "alter role \"B c\" password 'V(B c:p$$q)' login"
                                             << "alter role \"B c\" password '********' login";
        // An unquoted name is folded to lower case by the server, so the verifier is made for "ab"
        // while the statement keeps "Ab". The name matters because the md5 form mixes it into the
        // hash.
        QTest::newRow("no blank before the quote") << "CREATE USER Ab PASSWORD'x'" << "CREATE USER Ab PASSWORD'V(ab:x)'"
                                                   << "CREATE USER Ab PASSWORD'********'";
        // In a standard string the backslash is an ordinary character, so the value is x and one
        // backslash. It is sent as an E string with the backslash doubled, which reads the same
        // whatever standard_conforming_strings says.
        QTest::newRow("standard string ending in a backslash")
            << "ALTER USER a PASSWORD 'x\\' VALID UNTIL 'infinity'"
            << "ALTER USER a PASSWORD E'V(a:x\\\\)' VALID UNTIL 'infinity'"
            << "ALTER USER a PASSWORD '********' VALID UNTIL 'infinity'";
        // Both forms of the escape give "a", \0061 with four digits and \+000061 with six, so the
        // value is "data".
        QTest::newRow("unicode escapes") << "ALTER USER a PASSWORD U&'d\\0061t\\+000061'"
                                         << "ALTER USER a PASSWORD 'V(a:data)'" << "ALTER USER a PASSWORD '********'";
        // A comment may stand between the keyword and its literal and is kept. The 'y' after the
        // dashes is part of a comment and not a second literal.
        QTest::newRow("comment between") << "ALTER USER a PASSWORD /*c*/ 'x' -- 'y'\n LOGIN"
                                         << "ALTER USER a PASSWORD /*c*/ 'V(a:x)' -- 'y'\n LOGIN"
                                         << "ALTER USER a PASSWORD /*c*/ '********' -- 'y'\n LOGIN";
        QTest::newRow("escape string") << "ALTER USER a PASSWORD E'a\\'b\\x41\\101\\u00e9'"
                                       << QString::fromUtf8("ALTER USER a PASSWORD 'V(a:a''bAA\xC3\xA9)'")
                                       << "ALTER USER a PASSWORD '********'";
        // Each literal goes with the role of its own statement, g for the second one. The verifier
        // is sent unchanged, yet the mask hides it too.
        QTest::newRow("two statements, a verifier kept")
            << "ALTER USER a PASSWORD 'SCRAM-SHA-256$4096:a$b:c';\nCREATE GROUP g PASSWORD 'p'"
            << "ALTER USER a PASSWORD 'SCRAM-SHA-256$4096:a$b:c';\nCREATE GROUP g PASSWORD 'V(g:p)'"
            << "ALTER USER a PASSWORD '********';\nCREATE GROUP g PASSWORD '********'";
        // The option is the login for a foreign server, which needs the password itself; a
        // verifier would be useless there. It is still hidden when shown.
        QTest::newRow("a user mapping's option is no role password")
            << "CREATE USER MAPPING FOR a SERVER s OPTIONS (password 'x')"
            << "CREATE USER MAPPING FOR a SERVER s OPTIONS (password 'x')"
            << "CREATE USER MAPPING FOR a SERVER s OPTIONS (password '********')";
        QTest::newRow("PASSWORD inside a literal is no clause") << "COMMENT ON ROLE a IS 'PASSWORD ''x'''"
                                                                << "COMMENT ON ROLE a IS 'PASSWORD ''x'''"
                                                                << "COMMENT ON ROLE a IS 'PASSWORD ''x'''";
        // SQL joins literals separated by a line break, so the password would be "xy". The first
        // piece alone would give a wrong verifier; the mask has to cover both.
        QTest::newRow("continued literal refused") << "ALTER USER a PASSWORD 'x'\n'y'" << ""
                                                   << "ALTER USER a PASSWORD '********'";
        // Without a closing quote the literal runs to the end of the text, and so does the mask.
        QTest::newRow("unclosed literal refused") << "ALTER USER a PASSWORD 'x" << "" << "ALTER USER a PASSWORD '********'";
        // With "!" as the escape character the value is "a", not the five characters typed. The
        // UESCAPE clause lies outside the literal and survives the masking.
        QTest::newRow("own unicode escape refused") << "ALTER USER a PASSWORD U&'!0061' UESCAPE '!'" << ""
                                                    << "ALTER USER a PASSWORD '********' UESCAPE '!'";
        QTest::newRow("bit string refused") << "ALTER USER a PASSWORD B'101'" << "" << "ALTER USER a PASSWORD '********'";
        QTest::newRow("bad unicode escape refused") << "ALTER USER a PASSWORD U&'\\00zz'" << ""
                                                    << "ALTER USER a PASSWORD '********'";
    }
    void sourcePasswords()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sent);
        QFETCH(QString, masked);
        // Puts the role and the decoded password into the result, so the expected text shows
        // exactly what the encryption was called with.
        auto v = [](const QString &role, const QString &clear) {
            return QStringLiteral("V(") + role + QLatin1Char(':') + clear + QLatin1Char(')');
        };
        // Checked before the branch, so the refused statements have to be masked as well.
        QCOMPARE(ddl::maskPasswords(sql), masked);
        if (sent.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(qxui::Error, ddl::encryptPasswordClauses(sql, v));
            return;
        }
        QCOMPARE(ddl::encryptPasswordClauses(sql, v), sent);
    }

    // A saved script keeps stored verifiers (running it sets the same
    // password) and never holds a password in clear.
    void savedScriptPasswords()
    {
        // Unlike maskPasswords, this one leaves both stored forms alone, the SCRAM verifier and
        // "md5" followed by 32 hex digits. Only the dollar-quoted clear text in the middle is
        // masked.
        QCOMPARE(ddl::maskClearPasswords(QStringLiteral("ALTER USER a PASSWORD 'SCRAM-SHA-256$4096:a$b:c';\n"
                                                        "ALTER USER b PASSWORD $$clear$$;\n"
                                                        "ALTER USER c PASSWORD 'md500112233445566778899aabbccddeeff'")),
                 QStringLiteral("ALTER USER a PASSWORD 'SCRAM-SHA-256$4096:a$b:c';\n"
                                "ALTER USER b PASSWORD '********';\n"
                                "ALTER USER c PASSWORD 'md500112233445566778899aabbccddeeff'"));
    }

    // With standard_conforming_strings off a backslash escapes in '...'.
    void passwordWithoutStandardStrings()
    {
        // The second argument says that standard strings are off. The text is 'x\'y': six
        // characters with its quotes, value x'y. Read as a standard string it would already end
        // after four characters, at the quote behind the backslash.
        const QVector<ddl::PasswordLiteral> l =
            ddl::findPasswordLiterals(QStringLiteral("ALTER USER a PASSWORD 'x\\'y' LOGIN"), false);
        QCOMPARE(l.size(), 1);
        QVERIFY(l.first().decoded);
        QCOMPARE(l.first().value, QStringLiteral("x'y"));
        QCOMPARE(l.first().len, 6);
    }

    // The source page's CREATE of the edited role becomes ALTER; other
    // statements and a CREATE of another role stay.
    void sourceAsAlter()
    {
        // The empty first line shows that the CREATE need not be the first entry; the lines around
        // it must come back untouched.
        const QStringList src = {"", "CREATE USER \"Alice\"", "NOSUPERUSER", ";", "GRANT \"r1\" TO \"Alice\"", ";"};
        QStringList expected = src;
        expected[1] = QStringLiteral("ALTER USER \"Alice\"");
        QCOMPARE(ddl::roleSourceAsAlter(src, QStringLiteral("Alice"), true, sqltext::NameCase::Quoted), expected);
        const QStringList other = {"CREATE USER \"Bob\"", ";"};
        QCOMPARE(ddl::roleSourceAsAlter(other, QStringLiteral("Alice"), true, sqltext::NameCase::Quoted), other);
    }

    void tablespaceStatements()
    {
        ddl::TablespaceDef d;
        d.name = QStringLiteral("ts");
        d.owner = QStringLiteral("u");
        d.location = QStringLiteral("/srv/ts");
        QCOMPARE(ddl::tablespaceCreateSQL(d, sqltext::NameCase::Quoted),
                 QStringList({"CREATE TABLESPACE \"ts\"", "  OWNER \"u\"", "  LOCATION '/srv/ts'", ";"}));
        // A copy of the definition, so the one setting given next is the only difference between
        // the two states.
        ddl::TablespaceDef now = d;
        now.randomPageCost = QStringLiteral("1.5");
        // every empty setting of a changed grid is reset
        QCOMPARE(ddl::tablespaceAlterSQL(d, now, sqltext::NameCase::Quoted),
                 QStringList({"ALTER TABLESPACE \"ts\"", " SET (random_page_cost = 1.5)", ";", "ALTER TABLESPACE \"ts\"",
                              " RESET (seq_page_cost)", ";"}));
        // a value that is no number cannot add SQL of its own
        now.randomPageCost = QStringLiteral("1); DROP TABLE x; --");
        QVERIFY(ddl::tablespaceAlterSQL(d, now, sqltext::NameCase::Quoted)
                    .at(1)
                    .contains(QLatin1String("'1); DROP TABLE x; --'")));
        // Set on the old state before it is copied, which also discards the page cost tried above;
        // from here on only the grants differ.
        d.grants = {{QStringLiteral("r1"), true}, {QStringLiteral("r2"), false}};
        now = d;
        now.grants = {{QStringLiteral("r1"), false}, {QStringLiteral("r3"), false}};
        // r1 keeps CREATE and loses just the grant option, r3 is new, r2 is gone. The entries of
        // the new state come first, the removed ones after them.
        QCOMPARE(ddl::tablespaceAlterSQL(d, now, sqltext::NameCase::Quoted),
                 QStringList({"REVOKE GRANT OPTION FOR CREATE ON TABLESPACE \"ts\" FROM \"r1\"", ";",
                              "GRANT CREATE ON TABLESPACE \"ts\" TO \"r3\"", ";",
                              "REVOKE CREATE ON TABLESPACE \"ts\" FROM \"r2\"", ";"}));
        // PostgreSQL refuses to create or drop a tablespace inside a transaction block. The
        // statement must be recognised in any entry of the list, indented and in lower case too;
        // grants may run inside one.
        QVERIFY(ddl::needsOutsideTransaction({"x", "  drop tablespace \"ts\""}));
        QVERIFY(!ddl::needsOutsideTransaction(ddl::tablespaceAlterSQL(d, now, sqltext::NameCase::Quoted)));
    }

    void storedObjectDrops_data()
    {
        // The letters are the relkind codes of pg_class, where case matters: "i" is an index and
        // "I" a partitioned one, though both are dropped with DROP INDEX.
        QTest::addColumn<QChar>("relkind");
        QTest::addColumn<QString>("drop");
        QTest::newRow("table") << QChar('r') << "DROP TABLE IF EXISTS \"s\".\"o\"";
        QTest::newRow("partitioned table") << QChar('p') << "DROP TABLE IF EXISTS \"s\".\"o\"";
        QTest::newRow("foreign table") << QChar('f') << "DROP FOREIGN TABLE IF EXISTS \"s\".\"o\"";
        QTest::newRow("index") << QChar('i') << "DROP INDEX IF EXISTS \"s\".\"o\"";
        QTest::newRow("partitioned index") << QChar('I') << "DROP INDEX IF EXISTS \"s\".\"o\"";
        QTest::newRow("sequence") << QChar('S') << "DROP SEQUENCE IF EXISTS \"s\".\"o\"";
        QTest::newRow("materialized view") << QChar('m') << "DROP MATERIALIZED VIEW IF EXISTS \"s\".\"o\"";
        // A toast table belongs to its main table and cannot be dropped by itself, so the result
        // is no statement at all.
        QTest::newRow("toast table") << QChar('t') << QString();
    }
    void storedObjectDrops()
    {
        QFETCH(QChar, relkind);
        QFETCH(QString, drop);
        ddl::StoredObject o;
        o.schema = QStringLiteral("s");
        o.name = QStringLiteral("o");
        o.relkind = relkind;
        QCOMPARE(ddl::storedObjectDropSQL(o, false, sqltext::NameCase::Quoted), drop);
    }
};

QX_TEST_MAIN(TestRoleDDL)
#include "tst_roleddl.moc"
