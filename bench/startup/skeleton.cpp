// The smallest program of the same shape as ours at start-up: a main window
// with a menu bar of six menus, three tool bars with images and a status bar,
// shown and painted, then it quits (QX_QUIT_AFTER_PAINT=frmSkeleton, the same
// paint detection as ours).
//   bench_startup_skeleton ja|latin
// "ja" gives the menus and commands Japanese captions as ours has (the same
// glyph fallback to a Japanese font), "latin" plain ASCII captions.

#include "app/quitafterpaint.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cstring>
#include <iterator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TQuitAfterPaint::Install();
    const bool ja = argc < 2 || std::strcmp(argv[1], "latin") != 0;

    QMainWindow w;
    w.setObjectName(QStringLiteral("frmSkeleton"));
    w.setWindowTitle(QStringLiteral("Skeleton"));
    w.setCentralWidget(new QMdiArea(&w));

    struct Menu {
        const char *ja, *latin;
        const char *items[5];
    };
    const Menu menus[] = {
        {"ファイル(&F)", "&File", {"コミット(&C)", "ロールバック(&R)", "データベース接続(&L)", "データベース切断(&D)", "終了(&X)"}},
        {"編集(&E)", "&Edit", {"元に戻す(&U)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "検索(&F)"}},
        {"表示(&V)", "&View", {"SQL実行(&S)", "スクリプト実行", "表・列", "ツールバー", "ステータスバー"}},
        {"ツール(&T)", "&Tools", {"オブジェクト比較(&C)", "SQLキャッチ(&T)", "オプション(&P)...", "エディタオプション(&E)...", "レポート出力"}},
        {"ウィンドウ(&W)", "&Window", {"重ねて表示(&C)", "上下に並べて表示(&H)", "左右に並べて表示(&V)", "全てを最小化(&M)", "閉じる(&L)"}},
        {"ヘルプ(&H)", "&Help", {"目次(&C)", "サポート情報(&S)", "バージョン情報(&A)", "ホームページ", "更新の確認"}},
    };
    const QStyle::StandardPixmap images[] = {
        QStyle::SP_FileIcon,          QStyle::SP_DirOpenIcon,     QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_BrowserReload,
        QStyle::SP_ArrowBack,         QStyle::SP_ArrowForward,    QStyle::SP_FileDialogNewFolder,
        QStyle::SP_TrashIcon,         QStyle::SP_ComputerIcon,    QStyle::SP_DriveHDIcon,
    };
    QList<QAction *> actions;
    int n = 0;
    for (const Menu &m : menus) {
        QMenu *menu = w.menuBar()->addMenu(ja ? QString::fromUtf8(m.ja) : QString::fromLatin1(m.latin));
        for (const char *item : m.items) {
            const QString caption = ja ? QString::fromUtf8(item) : QStringLiteral("Command %1").arg(++n);
            QAction *a = menu->addAction(w.style()->standardIcon(images[actions.size() % std::size(images)]), caption);
            actions.append(a);
        }
    }
    for (int b = 0; b < 3; ++b) {
        QToolBar *bar = w.addToolBar(QStringLiteral("Bar %1").arg(b + 1));
        bar->setIconSize(QSize(16, 16));
        for (int i = 0; i < 8; ++i)
            bar->addAction(actions.at(b * 8 + i));
    }
    w.statusBar()->showMessage(ja ? QStringLiteral("準備完了") : QStringLiteral("Ready"));

    // Our program's first start: the screen's free area, maximised.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        w.setGeometry(screen->availableGeometry());
    w.setWindowState(Qt::WindowMaximized);
    w.show();
    return app.exec();
}
