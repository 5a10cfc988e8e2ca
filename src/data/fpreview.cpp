/*
 * Draws recorded pages as sheets of paper in a modal dialog and tells the caller whether to print.
 * ShowWindow hides the main window while the dialog runs. The page and zoom actions change FPage
 * or FRate and call ShowPage, which paints the whole picture anew and then lets updateActions
 * enable what is still possible. The pages come from the shared store behind prtData(), so they
 * must be recorded before ShowWindow is called.
 */
#include "data/fpreview.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxtoolkeys.h"

#include "core/options/qxsub_optrec.h"

#include "platform/print/qxprinter.h"
#include "platform/ui/qxdialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

static QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

bool TfrmPreview::ShowWindow()
{
    QWidget *main = mainWindow();
    TfrmPreview preview(main);
    // The constructor draws no page, so the first one is painted here before the dialog appears.
    preview.ShowPage();
    if (main) {
        preview.setGeometry(main->geometry());
        preview.setWindowState(main->windowState());
        main->hide();
    }
    int result = QDialog::Rejected;
    // An exception out of the dialog must bring the main window back too, or it would stay hidden.
    try {
        result = qxui::Dialogs::exec(&preview);
    } catch (...) {
        if (main)
            main->show();
        throw;
    }
    if (main)
        main->show();
    return result == QDialog::Accepted;
}

TfrmPreview::TfrmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tlbPreview = new QToolBar(this);
    tlbPreview->setObjectName(QStringLiteral("tlbPreview"));
    tlbPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbPreview->setIconSize(QSize(16, 16));
    qxui::setWindowImage(this, 99);
    auto action = [&](QAction *&a, const char *name, const QString &text, int image) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        qxui::setImage(a, image);
        tlbPreview->addAction(a);
    };
    action(actPrint, "actPrint", QString::fromUtf8(qxwords::PrintCaption), 98);
    action(actPrevPage, "actPrevPage", QStringLiteral("前頁(&R)"), 32);
    action(actNextPage, "actNextPage", QStringLiteral("次頁(&N)"), 33);
    action(actZoomUp, "actZoomUp", QStringLiteral("拡大(&U)"), 100);
    action(actZoomDown, "actZoomDown", QStringLiteral("縮小(&D)"), 101);
    action(actExit, "actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    for (QAction *a : tlbPreview->actions())
        if (QWidget *b = tlbPreview->widgetForAction(a))
            b->setMinimumWidth(78);
    layout->addWidget(tlbPreview);
    // Alt with a button's letter runs it wherever the focus is in the
    // window, and types nothing
    qxui::ToolBarKeys(this, {tlbPreview});
    scrPreview = new QScrollArea(this);
    scrPreview->setObjectName(QStringLiteral("scrPreview"));
    imgPreview = new QLabel(scrPreview);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    scrPreview->setWidget(imgPreview);
    scrPreview->setAlignment(Qt::AlignCenter);
    scrPreview->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scrPreview, 1);

    connect(actPrint, &QAction::triggered, this, &QDialog::accept);
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(actPrevPage, &QAction::triggered, this, [this] {
        if (FPage > 1) {
            --FPage;
            ShowPage();
        }
    });
    connect(actNextPage, &QAction::triggered, this, [this] {
        if (FPage < prtData().PageCount()) {
            ++FPage;
            ShowPage();
        }
    });
    // Steps of 0.25 are exact in binary, so FRate meets the limits exactly: four steps up from 1.0
    // give 2.0 and two steps down give 0.5.
    connect(actZoomUp, &QAction::triggered, this, [this] {
        if (FRate < 2.0) {
            FRate += 0.25;
            ShowPage();
        }
    });
    connect(actZoomDown, &QAction::triggered, this, [this] {
        if (FRate > 0.5) {
            FRate -= 0.25;
            ShowPage();
        }
    });
    resize(800, 900);
    updateActions();
}

void TfrmPreview::updateActions()
{
    actPrevPage->setEnabled(FPage > 1);
    actNextPage->setEnabled(FPage < prtData().PageCount());
    actZoomUp->setEnabled(FRate < 2.0);
    actZoomDown->setEnabled(FRate > 0.5);
}

// The sheet at its physical size on the screen (times the zoom rate), with
// a shadow, and the page drawn at the margins measured from the paper's
// edge, never inside the printer's unprintable border.
void TfrmPreview::ShowPage()
{
    TqxPrinter &gp = GlobalPrinter();
    gp.Refresh();
    const TqxPrintOption &o = qxPrintOption;
    // The origin here is the paper's edge, so the wider of margin and border counts: a margin of
    // 236 dots gives 236 with a border of 100, and 300 with a border of 300.
    const int x = std::max(gp.MMToDPIX(o.MMLeftMargin), gp.LeftMargin());
    const int y = std::max(gp.MMToDPIY(o.MMTopMargin), gp.TopMargin());
    const TSizeI paper = gp.PaperSize();
    const QScreen *screen = QApplication::primaryScreen();
    const double screenDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Turns printer dots into screen pixels: 96 / 600 dpi at rate 1.0 gives 0.16, so a sheet 4800
    // dots wide is shown 768 pixels wide.
    const double scale = screenDpi / gp.DPI().height() * FRate;
    // The 150 extra dots hold a gap of 50 before the sheet, the shadow's offset of another 50 and
    // a gap of 50 behind the shadow.
    const QSize size(int(std::lround((paper.Width + 150) * scale)), int(std::lround((paper.Height + 150) * scale)));
    QPixmap pix(size);
    pix.fill(QColor(Qt::lightGray));
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.fillRect(QRect(100, 100, paper.Width, paper.Height), Qt::gray);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(QRect(50, 50, paper.Width, paper.Height));
        // FPage counts from 1 and the store from 0. With no recorded pages the sheet stays blank.
        if (FPage >= 1 && FPage <= prtData().PageCount())
            DrawPage(p, QPointF(x + 50, y + 50), prtData().GetPage(FPage - 1));
    }
    imgPreview->setPixmap(pix);
    // The scroll area does not resize its widget, so the label must take the new size itself for
    // the scroll bars to fit.
    imgPreview->resize(pix.size());
    updateActions();
}
