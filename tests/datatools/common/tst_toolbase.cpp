/*
 * Drives the backup window by its tabs and checks what the log page shows and says when the log
 * path holds something unusual. Each data row names a shape to put at the path and a piece of the
 * message expected for it. A run first loads an ordinary log, so the pane holds known text, then
 * types the odd path and opens the page again. The pane must keep the earlier text in every row,
 * which would also show a read that went through by mistake.
 */
#include "qxtestpeer.h"
#include "qxfilerights.h"

#include "../datatoolstest.h"

#include "datatools/backup/fexp.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/main/fmain.h"
#include "platform/ui/qxdialogs.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>

using dttest::clickTab;
using dttest::typeInto;

// The result log page of the backup and restore windows, opened by its tab,
// shows the log file only when it is a regular file within the page's
// bound: anything else at the path is named in a message at once and the
// pane stays as it was; before the first run (no file yet) nothing is said.
class TestToolBase : public QObject
{
    Q_OBJECT

    QString db;

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        db = qxtest::createDatabase(QStringLiteral("toolbase"));
    }
    void cleanupTestCase() { qxsubFinalize(); }

    void logPageReadsOnlyAFile_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("said");   // empty: no message
        QTest::newRow("named pipe") << "fifo" << QStringLiteral("名前付きパイプ");
        QTest::newRow("link to /dev/zero") << "zero" << QStringLiteral("デバイス");
        QTest::newRow("folder") << "folder" << QStringLiteral("フォルダ");
        QTest::newRow("one byte over the bound") << "over" << QStringLiteral("上限");
        // The expected words come from the C library at run time, so the row holds in whatever
        // language the system reports errors.
        QTest::newRow("no read right") << "0200" << QString::fromLocal8Bit(std::strerror(EACCES));
        QTest::newRow("not written yet") << "missing" << QString();
    }
    void logPageReadsOnlyAFile()
    {
        QFETCH(QString, shape);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString earlier = dir.filePath(QStringLiteral("earlier.log"));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pg_dump: last run\n");
        }
        // The comma, space and apostrophe must come through typing and into the message unchanged;
        // the whole path is looked for there.
        const QString path = dir.filePath(QStringLiteral("run, it's.log"));
        const qxtest::OddFile odd(shape, path, "secret\n");
        if (shape == QLatin1String("over")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The smallest size past the bound; resize sets the length without the test having to
            // write that much text.
            QVERIFY(f.resize(TfrmToolBase::MaxLogFileBytes + 1));
        } else {
            QVERIFY(odd.ok());
        }

        TfrmMain main;
        main.show();
        TfrmExp *w = TfrmExp::ShowWindow(qxtest::logon(&main, db), 1, {}, {});
        QVERIFY(w);
        clickTab(w->pagMain, w->tabOption);
        QVERIFY(w->chkLog->isChecked());
        // Declared before the responder, whose handler appends to it by reference.
        QStringList texts;
        qxui::ScopedResponder responder{[&texts](const qxui::DialogRequest &r) {
            texts << r.text;
            qxui::DialogAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        }};
        // an earlier log, read the ordinary way
        typeInto(w->txtLogFile, earlier);
        clickTab(w->pagMain, w->tabLog);
        QCOMPARE(texts, QStringList());
        QCOMPARE(w->txtLog->text(), QStringLiteral("pg_dump: last run\n"));

        clickTab(w->pagMain, w->tabOption);
        typeInto(w->txtLogFile, path);
        {
            // A process with root's rights could read a 0200 file anyway, so the click that opens
            // the log runs inside this guard.
            qxtest::WithoutFileRightsOverride asAUser;
            clickTab(w->pagMain, w->tabLog);
        }
        if (said.isEmpty()) {
            QCOMPARE(texts, QStringList());
        } else {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.first().contains(QDir::toNativeSeparators(path)), qPrintable(texts.first()));
            QVERIFY2(texts.first().contains(said), qPrintable(texts.first()));
        }
        // Also for the missing file: silence must not mean an emptied pane.
        QCOMPARE(w->txtLog->text(), QStringLiteral("pg_dump: last run\n"));
    }
};

QX_TEST_MAIN(TestToolBase)
#include "tst_toolbase.moc"
