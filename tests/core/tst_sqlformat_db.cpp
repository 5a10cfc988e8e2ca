#include "qxtest.h"

#include "sqltext/sqlformat.h"
#include "core/editor/qxsub_reserve.h"
#include "sqlcorpus.h"

#include <libpq-fe.h>

#include <memory>

// The formatter on the server: every statement of the corpus, formatted with
// each option set, runs and gives what the original gives (its rows, column
// names and command tags, and the state that a check query reads after it),
// and its tokens are the original's.
class TestSqlFormatDb : public QObject
{
    Q_OBJECT
    std::unique_ptr<qxtest::Peer> m_conn;
    QSet<QString> m_keywords;

    // Sends `sql` (one or several statements) and describes every result:
    // status, command tag, column names and rows; an error by its message.
    QString exec(const QString &sql)
    {
        QStringList out;
        if (!PQsendQuery(m_conn->get(), sql.toUtf8().constData()))
            return QStringLiteral("send failed: ") + QString::fromUtf8(PQerrorMessage(m_conn->get()));
        while (PGresult *r = PQgetResult(m_conn->get())) {
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR) {
                out << QStringLiteral("ERROR ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            } else {
                QStringList cols;
                for (int c = 0; c < PQnfields(r); ++c)
                    cols << QString::fromUtf8(PQfname(r, c));
                out << QString::fromUtf8(PQcmdStatus(r)) + QLatin1Char('|') + cols.join(QLatin1Char(','));
                for (int row = 0; row < PQntuples(r); ++row) {
                    QStringList vals;
                    for (int c = 0; c < PQnfields(r); ++c)
                        vals << (PQgetisnull(r, row, c) ? QStringLiteral("<null>")
                                                        : QString::fromUtf8(PQgetvalue(r, row, c)));
                    out << vals.join(QLatin1Char('|'));
                }
            }
            PQclear(r);
        }
        return out.join(QLatin1Char('\n'));
    }

    // Runs one text in a transaction that is rolled back, so every run starts
    // from the same data.
    QString run(const QString &sql, const QString &check)
    {
        exec(QStringLiteral("BEGIN"));
        exec(sqlcorpus::resetSequences());
        QString result = exec(sql);
        if (!check.isEmpty())
            result += QStringLiteral("\n-- check\n") + exec(check);
        exec(QStringLiteral("ROLLBACK"));
        return result;
    }

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        const QString db = qxtest::createDatabase(QStringLiteral("format"));
        qxtest::execOn(db, sqlcorpus::fixture());
        m_conn = std::make_unique<qxtest::Peer>(db);
        QStringList words;
        AddDefaultReserveWords(words);
        for (const QString &w : qAsConst(words))
            m_keywords.insert(w.toUpper());
    }

    void formattedRunsAlike_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("wrap");
        QTest::addColumn<int>("since");
        // the statements in the words of the test server (a trigger's
        // EXECUTE PROCEDURE before 11): those are what get formatted there
        for (const sqlcorpus::Entry &e : sqlcorpus::corpus())
            QTest::newRow(e.name) << qxtest::forServer(e.sql) << e.check << e.wrap << e.since;
    }
    void formattedRunsAlike()
    {
        QFETCH(QString, sql);
        QFETCH(QString, check);
        QFETCH(QString, wrap);
        QFETCH(int, since);
        const QString tooOld = qxtest::newerThanServer(since, QString::fromLatin1(QTest::currentDataTag()));
        if (!tooOld.isEmpty())
            QSKIP(qPrintable(tooOld));
        auto whole = [&](const QString &text) {
            return wrap.isEmpty() ? text : QString(wrap).replace(QStringLiteral("%BODY%"), text);
        };
        const QString expected = run(whole(sql), check);
        QVERIFY2(!expected.contains(QStringLiteral("ERROR")), qPrintable(expected));
        for (const QString &o : sqlcorpus::optionSets()) {
            const QString formatted = FormatSQL(sql, sqlcorpus::parseOptions(o), m_keywords);
            QVERIFY2(sqlcorpus::sameMeaning(sqlcorpus::tokens(sql), sqlcorpus::tokens(formatted)),
                     qPrintable(QStringLiteral("options [%1]: tokens changed\n%2").arg(o, formatted)));
            const QString got = run(whole(formatted), check);
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("options [%1]\n%2\n--- gave\n%3\n--- expected\n%4")
                                    .arg(o, formatted, got, expected)));
        }
    }
};

QX_TEST_MAIN(TestSqlFormatDb)
#include "tst_sqlformat_db.moc"
