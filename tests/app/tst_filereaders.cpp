#include "qxtest.h"
#include "qxfilerights.h"

#include "core/qxsub.h"
#include "data/reports/xlsdef.h"
#include "datatools/datagen/datagen_prm.h"
#include "platform/text/qxfileread.h"
#include "platform/text/qxtextfile.h"
#include "platform/base/qxerror.h"
#include "shell/template/tpldata.h"
#include "shell/usercmd/qxdoc.h"
#include "shell/usercmd/usercmd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The readers of the files the program expects to be plain files.
enum Reader { TextFile, UserCommandDocument, UserCommand, ReportDefinition, TestDataSettings, ReferenceFile };

// Runs `reader` on `path`; what it told (its message), or "<read>" when it
// took the file.
QString readWith(Reader reader, const QString &path)
{
    try {
        switch (reader) {
        case TextFile:
            qxtext::readTextFile(path, qxtext::Encoding::UTF8);
            return QStringLiteral("<read>");
        case UserCommandDocument: {
            QDomElement body;
            QString error;
            if (qxdoc::Read(path, QStringLiteral("USERCMD"), &body, nullptr, &error) == qxdoc::ReadStatus::Ok)
                return QStringLiteral("<read>");
            return error;
        }
        case UserCommand: {
            TUserCommand cmd;
            QString error;
            if (usercmd::ReadCommand(QFileInfo(path).completeBaseName(), cmd, &error))
                return QStringLiteral("<read>");
            return error;
        }
        case ReportDefinition:
            xlsdef::load(path);
            return QStringLiteral("<read>");
        case TestDataSettings: {
            TDataGenSettings settings;
            TColParamsList cols;
            QString error;
            if (LoadDataGenSettings(path, settings, cols, &error))
                return QStringLiteral("<read>");
            return error;
        }
        case ReferenceFile:
            tpl::ReadFile(path);
            return QStringLiteral("<read>");
        }
    } catch (const qxtext::FileError &e) {
        return e.message();
    } catch (const qxui::Error &e) {
        return e.message();
    } catch (const xlsdef::FormatError &) {
        return QStringLiteral("<not a definition>");
    }
    return QString();
}

} // namespace

// Every reader of a file the program expects to be a plain file (user
// commands, report definitions, test-data settings, SQL reference files and
// the text files of the SQL window, the script runner and the history) meets
// a named pipe or a link to /dev/zero where the file should be: it returns at
// once with a message that names the path, never waiting on the pipe and
// never reading the endless device.
class TestFileReaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qxsubInitialize(); }
    void cleanupTestCase() { qxsubFinalize(); }

    void specialFileInPlaceOfAFile_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QString>("shape");
        const struct {
            Reader reader;
            const char *name;
        } readers[] = {
            {TextFile, "text file"},
            {UserCommandDocument, "user command document"},
            {UserCommand, "user command"},
            {ReportDefinition, "report definition"},
            {TestDataSettings, "test-data settings"},
            {ReferenceFile, "SQL reference"},
        };
        for (const auto &r : readers) {
            QTest::addRow("%s, named pipe", r.name) << int(r.reader) << QStringLiteral("fifo");
            QTest::addRow("%s, link to /dev/zero", r.name) << int(r.reader) << QStringLiteral("zero");
        }
    }
    void specialFileInPlaceOfAFile()
    {
        QFETCH(int, reader);
        QFETCH(QString, shape);
        // user commands live in their folder under a name of their own
        const QString dir = reader == UserCommand ? usercmd::Folder() : qxtest::homeDir() + QStringLiteral("/files/");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("special.cmd");
        QFile::remove(path);
        std::unique_ptr<qxtest::HeldPipe> pipe;
        if (shape == QLatin1String("fifo")) {
            pipe = std::make_unique<qxtest::HeldPipe>(path);
            QVERIFY(pipe->ok());
        } else {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        const QString told = readWith(Reader(reader), path);
        pipe.reset();
        QFile::remove(path);
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
        QVERIFY2(told.contains(shape == QLatin1String("fifo") ? QStringLiteral("名前付きパイプ") : QStringLiteral("デバイス")),
                 qPrintable(told));
    }
};

QX_TEST_MAIN(TestFileReaders)
#include "tst_filereaders.moc"
