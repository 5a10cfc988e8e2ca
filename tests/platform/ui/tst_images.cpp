// The program's image list: standard commands show the icon theme's icons,
// object kinds our own glyphs, and no index is ever drawn as an empty square.
#include "qxtest.h"

#include "platform/ui/qximages.h"

#include <QImage>
#include <QPixmap>
#include <QProcess>

using namespace qxui;

namespace {

QImage render(const QIcon &icon, int size = 16, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of pixels that are not transparent.
double covered(const QImage &img)
{
    if (img.isNull())
        return 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 40;
    return double(n) / (img.width() * img.height());
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The tests run on the offscreen platform, which, like a bare X
        // server, names no icon theme of its own.
        ensureIconTheme();
    }

    void themeIsChosenAndFound()
    {
        QCOMPARE(QIcon::themeName(), defaultIconTheme());
        QVERIFY2(QIcon::hasThemeIcon(QStringLiteral("edit-copy")),
                 "the icon theme that scripts/deps.sh installs is not found");
    }

    // On an X server without a desktop Qt names the index theme "hicolor"
    // and searches other folders than offscreen: the same checks, run by
    // this test program on a virtual X server of its own.
    void themeIsFoundOnAnXServer()
    {
        if (qEnvironmentVariableIsSet("QX_IMAGES_CHILD"))
            QSKIP("the run on the X server itself");
        QProcess xvfb;
        xvfb.setProgram(QStringLiteral("Xvfb"));
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("640x480x24")});
        xvfb.start();
        QVERIFY2(xvfb.waitForStarted(), "Xvfb is missing: scripts/deps.sh installs it");
        QByteArray display;
        for (int i = 0; i < 100 && !display.contains('\n'); ++i) {
            xvfb.waitForReadyRead(100);
            display += xvfb.readAllStandardOutput();
        }
        QVERIFY2(display.contains('\n'), xvfb.readAllStandardError().constData());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
        env.insert(QStringLiteral("QX_IMAGES_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("themeIsChosenAndFound"), QStringLiteral("standardCommandsShowThemeIcons")});
        const bool finished = child.waitForFinished(60000);
        const QByteArray out = child.readAll();
        xvfb.terminate();
        xvfb.waitForFinished(5000);
        QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("PASS   : TestImages::themeIsChosenAndFound()"), out.constData());
    }

    // The image indexes of standard commands, with the freedesktop icon of
    // the same meaning.
    void standardCommandsShowThemeIcons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("themeName");
        QTest::newRow("commit") << 15 << "dialog-ok-apply";
        QTest::newRow("rollback / refresh") << 16 << "view-refresh";
        QTest::newRow("log on") << 13 << "network-connect";
        QTest::newRow("log off") << 14 << "network-disconnect";
        QTest::newRow("open") << 17 << "document-open";
        QTest::newRow("undo") << 19 << "edit-undo";
        QTest::newRow("cut") << 20 << "edit-cut";
        QTest::newRow("copy") << 21 << "edit-copy";
        QTest::newRow("paste") << 22 << "edit-paste";
        QTest::newRow("find") << 23 << "edit-find";
        QTest::newRow("execute") << 28 << "media-playback-start";
        QTest::newRow("add all (first)") << 31 << "go-first";
        QTest::newRow("previous page") << 32 << "go-previous";
        QTest::newRow("next page") << 33 << "go-next";
        QTest::newRow("remove all (last)") << 34 << "go-last";
        QTest::newRow("move up") << 35 << "go-up";
        QTest::newRow("move down") << 36 << "go-down";
        QTest::newRow("delete") << 41 << "edit-delete";
        QTest::newRow("exit") << 42 << "application-exit";
        QTest::newRow("print") << 98 << "document-print";
        QTest::newRow("preview") << 99 << "document-print-preview";
        QTest::newRow("zoom in") << 100 << "zoom-in";
        QTest::newRow("zoom out") << 101 << "zoom-out";
    }
    void standardCommandsShowThemeIcons()
    {
        QFETCH(int, index);
        QFETCH(QString, themeName);
        QCOMPARE(imageKind(index), ImageKind::Theme);
        const QImage shown = render(imageIcon(index));
        QVERIFY2(covered(shown) > 0.05, "the theme icon draws nothing (is the SVG icon engine installed?)");
        QCOMPARE(shown, render(QIcon::fromTheme(themeName)));
    }

    // Object kinds, schemas, the database and users: drawn by the program,
    // each kind recognisable from the others, at list size and larger.
    void objectKindsAreDistinctGlyphs()
    {
        const QList<int> kinds = {45, 46, 47, 52, 55, 57, 58, 66, 127, // catalog kinds
                                  4,  126,                          // schema, log-in schema
                                  1,  2,  3,  68, 69,               // database, users, role, tablespace
                                  51, 61, 80, 81, 82, 75, 76};
        QHash<int, QImage> seen;
        for (int kind : kinds) {
            QCOMPARE(imageKind(kind), ImageKind::Glyph);
            for (int size : {16, 32}) {
                const QImage img = render(imageIcon(kind), size);
                QCOMPARE(img.size(), QSize(size, size));
                QVERIFY2(covered(img) > 0.15, qPrintable(QStringLiteral("kind %1 at %2 px is nearly empty")
                                                             .arg(kind)
                                                             .arg(size)));
            }
            const QImage img = render(imageIcon(kind));
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                QVERIFY2(it.value() != img,
                         qPrintable(QStringLiteral("kinds %1 and %2 look the same").arg(it.key()).arg(kind)));
            seen.insert(kind, img);
        }
    }

    // Buttons of sessions start disabled: their grey form must still show.
    void disabledGlyphStaysVisible()
    {
        const QImage normal = render(imageIcon(45));
        const QImage disabled = render(imageIcon(45), 16, QIcon::Disabled);
        QVERIFY(covered(disabled) > 0.15);
        QVERIFY(disabled != normal);
    }

    // Every index, named or not, gives an icon that draws something; an index
    // without an icon of its own gets the one placeholder.
    void everyIndexDrawsSomething()
    {
        for (int index = 0; index <= 130; ++index) {
            const QIcon icon = imageIcon(index);
            QVERIFY2(!icon.isNull() && covered(render(icon)) > 0.05,
                     qPrintable(QStringLiteral("image %1 is empty").arg(index)));
        }
        // 255: the code of a kind name the program does not know.
        for (int index : {71, 77, 78, 255}) {
            QCOMPARE(imageKind(index), ImageKind::Placeholder);
            QCOMPARE(render(imageIcon(index)), render(imageIcon(71)));
        }
        QVERIFY(covered(render(imageIcon(255))) > 0.3);
    }
};

QX_TEST_MAIN(TestImages)
#include "tst_images.moc"
