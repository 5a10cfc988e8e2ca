#include "qxtest.h"
#include "qxclick.h"

#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"
#include "sqltools/sqllog/fsqllog.h"
#include "sqltools/sqllog/sqllog.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStringDecoder>
#include <QToolButton>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString folder()
{
    return SharedDataDir + QStringLiteral("temp/");
}

// The index as the next start reads it: its names, newest first.
QStringList indexNames()
{
    QString text = QString::fromLatin1(fileBytes(folder() + QStringLiteral("SQLLOG.IDX")));
    if (text.startsWith(QStringLiteral("\xef\xbb\xbf")))
        text = text.mid(3);
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Saves `text` through an editor the way a run does.
void save(TqxMemo &memo, int &position, const QString &text)
{
    memo.setText(text);
    memo.setModified(true);
    SaveSQLLogEntry(&memo, position);
}

} // namespace

// The SQL history: numbered files with an index, the slot each save takes,
// the texts as they come back in every file encoding, Previous and Next,
// damaged indexes, and the history window driven by keys and the mouse.
class TestSQLLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qxsubInitialize(); }
    void cleanupTestCase() { qxsubFinalize(); }
    void init()
    {
        QDir(folder()).removeRecursively();
        SQLLogList.clear();
        qxOption = TqxOption();
        qxui::Dialogs::clearRecorded();
    }

    // Each save takes the lowest free number; a full list drops its oldest
    // name and that number is used again; a deleted entry's number is free.
    void slotsAndIndex()
    {
        qxOption.SQLBuf = 3;
        TqxMemo memo;
        int pos = -1;
        for (const char *t : {"select 1", "select 2", "select 3"})
            save(memo, pos, QString::fromLatin1(t));
        QCOMPARE(indexNames(), (QStringList{"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}));
        QCOMPARE(pos, 0);
        QVERIFY(!memo.isModified());
        save(memo, pos, QStringLiteral("select 4"));
        QCOMPARE(indexNames(), (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
        QString text;
        QVERIFY(sqllog::ReadEntry(0, text));
        QCOMPARE(text, QStringLiteral("select 4"));

        // deleting SQLLOG2's entry frees 2; its file stays until then
        SQLLogList.removeAll(QStringLiteral("SQLLOG2.SQL"));
        QVERIFY(QFile::exists(folder() + QStringLiteral("SQLLOG2.SQL")));
        save(memo, pos, QStringLiteral("select 5"));
        QCOMPARE(SQLLogList, (QStringList{"SQLLOG2.SQL", "SQLLOG1.SQL", "SQLLOG3.SQL"}));
        QVERIFY(sqllog::ReadEntry(0, text));
        QCOMPARE(text, QStringLiteral("select 5"));

        // an unchanged editor saves nothing; SQLBuf 0 saves nothing
        SaveSQLLogEntry(&memo, pos);
        QCOMPARE(SQLLogList.size(), 3);
        qxOption.SQLBuf = 0;
        save(memo, pos, QStringLiteral("select 6"));
        QCOMPARE(SQLLogList.first(), QStringLiteral("SQLLOG2.SQL"));
        // the limit lowered below the list: no number is free
        qxOption.SQLBuf = 1;
        SQLLogList = QStringList{"SQLLOG1.SQL", "SQLLOG2.SQL", "SQLLOG3.SQL"};
        QCOMPARE(sqllog::AddEntry(QStringLiteral("x")), sqllog::SaveResult::NoFreeSlot);
        QCOMPARE(SQLLogList, (QStringList{"SQLLOG1.SQL", "SQLLOG2.SQL", "SQLLOG3.SQL"}));
    }

    // Saves started one after the other, before any of them is on disk, are
    // written in the order they started: a number taken twice holds the
    // later text, and the index is the list as the last save left it.
    void savesWrittenInOrder()
    {
        qxOption.SQLBuf = 3;
        QList<sqllog::PendingSave> saves;
        for (int i = 1; i <= 7; ++i)
            saves << sqllog::StartEntry(QStringLiteral("select %1").arg(i));
        QCOMPARE(SQLLogList, (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
        QCOMPARE(sqllog::FinishEntry(saves.last()), sqllog::SaveResult::Saved);
        QCOMPARE(indexNames(), SQLLogList);
        for (int i = 0; i < 3; ++i) {
            QString text;
            QVERIFY(sqllog::ReadEntry(i, text));
            QCOMPARE(text, QStringLiteral("select %1").arg(7 - i));
        }
        for (sqllog::PendingSave &save : saves)
            QCOMPARE(sqllog::FinishEntry(save), sqllog::SaveResult::Saved);
        QCOMPARE(SQLLogList, (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("mark");
        QString longText;
        for (int i = 0; i < 20000; ++i)
            longText += QStringLiteral("select %1 as \"列%1\" from t where a = '値';\r\n").arg(i);
        longText += QStringLiteral("-- end");
        const QString japanese = QStringLiteral("select '日本語のテキスト' as 名前\r\nfrom 表\r\n");
        const QString lf = QStringLiteral("select 1\nfrom t\n\nwhere x");
        const struct {
            int enc;
            const char *name;
            QByteArray mark;
        } encs[] = {{0, "ansi", QByteArray()},
                    {1, "utf7", QByteArray()},
                    {2, "utf8", QByteArray("\xef\xbb\xbf")},
                    {3, "utf16le", QByteArray("\xff\xfe")},
                    {4, "utf16be", QByteArray("\xfe\xff")}};
        for (const auto &e : encs) {
            QTest::addRow("%s crlf japanese", e.name) << e.enc << japanese << e.mark;
            QTest::addRow("%s long", e.name) << e.enc << longText << e.mark;
            QTest::addRow("%s lf", e.name) << e.enc << lf << e.mark;
        }
    }
    // A text comes back as it was typed, in every encoding the Encoding
    // option chooses: the file holds CR LF line ends, the editor given the
    // entry back LF ones (what is run from it goes to the server as typed
    // text does).
    void roundTrip()
    {
        QFETCH(int, encoding);
        QFETCH(QString, text);
        QFETCH(QByteArray, mark);
        qxOption.Encoding = encoding;
        TqxMemo memo;
        int pos = -1;
        save(memo, pos, text);
        const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString expected = QString(lines).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        const QByteArray bytes = fileBytes(folder() + QStringLiteral("SQLLOG1.SQL"));
        QVERIFY(bytes.startsWith(mark));
        // the Unicode forms read back by Qt's own decoder
        if (encoding >= 2) {
            QStringDecoder dec(encoding == 2 ? QStringConverter::Utf8
                               : encoding == 3 ? QStringConverter::Utf16LE
                                               : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
            QCOMPARE(QString(dec.decode(bytes.mid(mark.size()))), expected);
        }
        memo.clear();
        pos = -1;
        QVERIFY(SQLLogPrev(&memo, pos));
        QCOMPARE(pos, 0);
        QCOMPARE(memo.text(), lines);
        QVERIFY(!memo.isModified());
        QVERIFY(!memo.isUndoAvailable());
        // a file written under another encoding setting still reads
        qxOption.Encoding = encoding == 2 ? 3 : 2;
        QString again;
        if (!mark.isEmpty()) {
            QVERIFY(sqllog::ReadEntry(0, again));
            QCOMPARE(again, lines);
        }
    }

    // A password typed in a statement never reaches the history, in any
    // form of literal the server reads as one; the files are the user's
    // alone.
    void passwordsAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard") << "ALTER ROLE r PASSWORD 'Secr3t';" << "ALTER ROLE r PASSWORD '********';";
        QTest::newRow("escape string, encrypted")
            << "CREATE USER u WITH ENCRYPTED PASSWORD E'Se\\'cr3t' LOGIN"
            << "CREATE USER u WITH ENCRYPTED PASSWORD '********' LOGIN";
        QTest::newRow("unicode escapes") << "alter role r password U&'Se\\0063r3t'"
                                         << "alter role r password '********'";
        QTest::newRow("dollar quote") << "ALTER ROLE r PASSWORD $pw$Se'cr3t$pw$ VALID UNTIL 'infinity'"
                                      << "ALTER ROLE r PASSWORD '********' VALID UNTIL 'infinity'";
        QTest::newRow("comments between") << "ALTER ROLE r PASSWORD /* new */ -- here\r\n  'Secr3t'"
                                          << "ALTER ROLE r PASSWORD /* new */ -- here\r\n  '********'";
        QTest::newRow("continued on the next line") << "ALTER ROLE r PASSWORD 'Se'\r\n'cr3t'"
                                                    << "ALTER ROLE r PASSWORD '********'";
        QTest::newRow("user mapping option")
            << "CREATE USER MAPPING FOR u SERVER s OPTIONS (user 'u', password 'Secr3t')"
            << "CREATE USER MAPPING FOR u SERVER s OPTIONS (user 'u', password '********')";
        QTest::newRow("two statements") << "ALTER ROLE a PASSWORD 'one';\r\nALTER ROLE b PASSWORD 'two'"
                                        << "ALTER ROLE a PASSWORD '********';\r\nALTER ROLE b PASSWORD '********'";
        QTest::newRow("the word inside a literal is no password")
            << "COMMENT ON ROLE r IS 'password ''Secr3t'''" << "COMMENT ON ROLE r IS 'password ''Secr3t'''";
        QTest::newRow("a quoted name") << "SELECT \"password\" 'x'" << "SELECT \"password\" 'x'";
    }
    void passwordsAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        qxOption.Encoding = 2;
        TqxMemo memo;
        int pos = -1;
        save(memo, pos, text);
        const QString path = folder() + QStringLiteral("SQLLOG1.SQL");
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("\xef\xbb\xbf"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)), expected);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
    }

    void prevNext_data()
    {
        QTest::addColumn<QString>("steps");   // p = Previous, n = Next
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("new window next") << "n" << -1 << "";
        QTest::newRow("first previous: newest") << "p" << 0 << "c";
        QTest::newRow("previous twice") << "pp" << 1 << "b";
        QTest::newRow("oldest stays") << "pppp" << 2 << "a";
        QTest::newRow("next after previous empties") << "pn" << -1 << "";
        QTest::newRow("back and forth") << "pppn" << 1 << "b";
    }
    void prevNext()
    {
        QFETCH(QString, steps);
        QFETCH(int, position);
        QFETCH(QString, text);
        TqxMemo memo;
        int pos = -1;
        for (const char *t : {"a", "b", "c"})
            save(memo, pos, QString::fromLatin1(t));
        pos = -1;
        memo.setText(QStringLiteral("typed"));
        for (const QChar s : steps)
            s == QLatin1Char('p') ? SQLLogPrev(&memo, pos) : SQLLogNext(&memo, pos);
        QCOMPARE(pos, position);
        QCOMPARE(memo.text(), steps == QStringLiteral("n") ? QStringLiteral("typed") : text);
    }

    // A damaged index (binary junk, a path out of the folder, blank lines)
    // costs only its own lines: the other entries load, a save finds its
    // slot, and nothing outside the history folder is read.
    void damagedIndex()
    {
        writeBytes(folder() + QStringLiteral("SQLLOG1.SQL"), "select 'one'");
        writeBytes(folder() + QStringLiteral("SQLLOG2.SQL"), "select 'two'");
        writeBytes(SharedDataDir + QStringLiteral("outside.SQL"), "secret");
        SQLLogList = QStringList{QStringLiteral("SQLLOG2.SQL"), QString::fromLatin1("\x01\x02\xff junk"),
                                 QStringLiteral("../outside.SQL"), QString(), QStringLiteral("SQLLOG1.SQL")};
        TqxMemo memo;
        int pos = -1;
        QStringList seen;
        while (SQLLogPrev(&memo, pos))
            seen << memo.text();
        QCOMPARE(seen, (QStringList{"select 'two'", "", "", "", "select 'one'"}));
        save(memo, pos, QStringLiteral("select 'three'"));
        QCOMPARE(SQLLogList.first(), QStringLiteral("SQLLOG3.SQL"));
        QCOMPARE(SQLLogList.size(), 6);
        TfrmSQLLog w(nullptr);
        w.FillList();
        QCOMPARE(w.lstSQL->count(), 6);
        QVERIFY(w.lstSQL->item(3)->text().isEmpty());
        QVERIFY(w.lstSQL->item(5)->text().endsWith(QStringLiteral("    select 'one'")));
    }

    // A file that cannot be written leaves no entry and the user is told.
    void unwritableFolder()
    {
        writeBytes(SharedDataDir + QStringLiteral("blocked"), "a file where the folder should be");
        qxOption.TempDir = SharedDataDir + QStringLiteral("blocked/temp/");
        SQLLogList = QStringList{QStringLiteral("SQLLOG1.SQL")};
        qxui::ScopedResponder ok([](const qxui::DialogRequest &) {
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        TqxMemo memo;
        int pos = 0;
        save(memo, pos, QStringLiteral("select 1"));
        QCOMPARE(SQLLogList, QStringList{QStringLiteral("SQLLOG1.SQL")});
        QCOMPARE(qxui::Dialogs::recorded().size(), 1);
        QCOMPARE(qxui::Dialogs::recorded().first().text,
                 QStringLiteral("ファイルのアクセスに失敗しました。OSの権限を見直してください。"));
        QVERIFY(!memo.isModified());
    }

    // The history window by keys and mouse: a lower-case search marks the
    // entry written in upper case, Delete removes the selected entry, the
    // up button moves one, and Enter chooses; the close box chooses nothing.
    void historyWindow()
    {
        TqxMemo memo;
        int pos = -1;
        for (const char *t : {"SELECT * FROM ALPHA", "select * from beta", "select * from gamma"})
            save(memo, pos, QString::fromLatin1(t));
        // list: gamma, beta, ALPHA
        QString hitColour, preview;
        QList<bool> hits;
        bool clicked = true;
        qxui::ScopedResponder drive([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (r.kind != qxui::DialogKind::Custom) {
                a.button = QMessageBox::Ok;
                return a;
            }
            auto *w = qobject_cast<TfrmSQLLog *>(r.dialog);
            w->show();
            QTest::keyClicks(w->txtFind, QStringLiteral("alpha"));
            QTest::keyClick(w->txtFind, Qt::Key_Return);
            for (int i = 0; i < w->lstSQL->count(); ++i)
                hits << w->IsHit(i);
            hitColour = w->lstSQL->item(2)->foreground().color().name();
            // click beta, delete it with the key
            QListWidget *l = w->lstSQL;
            clicked = clicked && qxtest::clickItem(l, l->item(1));
            preview = w->txtSQL->text();
            QTest::keyClick(l, Qt::Key_Delete);
            // ALPHA up above gamma, then choose it with Enter
            clicked = clicked && qxtest::clickItem(l, l->item(1));
            QTest::mouseClick(w->btnUp, Qt::LeftButton);
            QTest::keyClick(l, Qt::Key_Return);
            a.result = w->result();
            return a;
        });
        QVERIFY(SQLLogChoose(nullptr, &memo, pos));
        QVERIFY(clicked);
        QCOMPARE(preview, QStringLiteral("select * from beta"));
        QCOMPARE(hits, (QList<bool>{false, false, true}));
        QCOMPARE(hitColour, QColor(Qt::blue).name());
        QCOMPARE(pos, 0);
        QCOMPARE(memo.text(), QStringLiteral("SELECT * FROM ALPHA"));
        QCOMPARE(SQLLogList, (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL"}));
    }

    // 選択 by its key with the focus in the search box: the entry clicked is
    // chosen, and the box gets no letter.
    void historyWindowSelectByKey()
    {
        TqxMemo memo;
        int pos = -1;
        for (const char *t : {"select 'a'", "select 'b'"})
            save(memo, pos, QString::fromLatin1(t));
        // list: b, a
        QString typed;
        bool clicked = false;
        qxui::ScopedResponder drive([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            if (r.kind != qxui::DialogKind::Custom) {
                a.button = QMessageBox::Ok;
                return a;
            }
            auto *w = qobject_cast<TfrmSQLLog *>(r.dialog);
            w->show();
            clicked = qxtest::makeActive(w) && qxtest::clickItem(w->lstSQL, w->lstSQL->item(1));
            QTest::mouseClick(w->txtFind, Qt::LeftButton);
            QTest::keyClicks(w->txtFind, QStringLiteral("x"));
            QTest::keyClick(w->txtFind, Qt::Key_S, Qt::AltModifier);
            typed = w->txtFind->text();
            a.result = w->result();
            return a;
        });
        QVERIFY(SQLLogChoose(nullptr, &memo, pos));
        QVERIFY(clicked);
        QCOMPARE(typed, QStringLiteral("x"));
        QCOMPARE(memo.text(), QStringLiteral("select 'a'"));
    }

    void historyWindowCloseBox()
    {
        TqxMemo memo;
        int pos = -1;
        save(memo, pos, QStringLiteral("select 1"));
        memo.setText(QStringLiteral("mine"));
        bool clicked = false;
        qxui::ScopedResponder drive([&](const qxui::DialogRequest &r) {
            qxui::DialogAnswer a;
            auto *w = qobject_cast<TfrmSQLLog *>(r.dialog);
            w->show();
            QListWidget *l = w->lstSQL;
            clicked = qxtest::clickItem(l, l->item(0));
            w->close();
            a.result = w->result();
            return a;
        });
        QVERIFY(!SQLLogChoose(nullptr, &memo, pos));
        QVERIFY(clicked);
        QCOMPARE(memo.text(), QStringLiteral("mine"));
    }
};

QX_TEST_MAIN(TestSQLLog)
#include "tst_sqllog.moc"
