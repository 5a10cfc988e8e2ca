/*
 * Reads a printer's resolution and margins into plain numbers, and records pages as pictures that
 * claim those same numbers. Refresh copies the metrics out of the QPrinter; NewPage takes the
 * resolution and printable size from GlobalPrinter for each page, and DrawPage later plays a page
 * at its true size. Recording runs BeginDoc, NewPage for each further page, then EndDoc, and pages
 * can be fetched only after that. Choosing a printer or an orientation leaves the metrics as they
 * were until Refresh is called.
 */
#include "platform/print/qxprinter.h"

#include "platform/base/qxwords.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QScreen>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

// ---- TqxPrinter ---------------------------------------------------------------

TqxPrinter::TqxPrinter()
{
    // The names are read once and fix the meaning of every index. The index must be set before
    // makePrinter, which asks IsPdf what to build.
    m_system = QPrinterInfo::availablePrinterNames();
    m_index = DefaultPrinterIndex();
    makePrinter();
    Refresh();
}

TqxPrinter::~TqxPrinter() = default;

QString TqxPrinter::PdfPrinterName() { return QStringLiteral("PDF ファイル"); }

QStringList TqxPrinter::Printers() const { return m_system + QStringList{PdfPrinterName()}; }

int TqxPrinter::DefaultPrinterIndex() const
{
    // Without a default printer the search gives -1 and the PDF entry is taken: with three system
    // printers at 0 to 2, that is index 3.
    const int i = m_system.indexOf(QPrinterInfo::defaultPrinterName());
    return i >= 0 ? i : int(m_system.size());
}

bool TqxPrinter::IsPdf() const { return m_index >= int(m_system.size()); }

QString TqxPrinter::OutputFileName() const { return m_pdfFile; }

void TqxPrinter::SetOutputFileName(const QString &file)
{
    m_pdfFile = file;
    // A system printer given a file name would print into that file, so the name is only kept
    // until makePrinter sets up the PDF entry.
    if (IsPdf())
        m_printer->setOutputFileName(file);
}

void TqxPrinter::SetPrinterIndex(int index)
{
    // An index equal to the number of system printers is valid, being the PDF entry.
    if (index < 0 || index > int(m_system.size()))
        index = DefaultPrinterIndex();
    // Choosing the same printer again keeps the object, and with it the settings already made on
    // it.
    if (index == m_index && m_printer)
        return;
    m_index = index;
    makePrinter();
}

// A fresh printer object: another printer starts from its default settings.
void TqxPrinter::makePrinter()
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (IsPdf()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setOutputFileName(m_pdfFile);
    } else {
        m_printer->setPrinterName(m_system.value(m_index));
    }
    // The new object knows nothing of the orientation chosen before, so it is applied again.
    m_printer->setPageOrientation(m_orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int TqxPrinter::Orientation() const { return m_orientation; }

void TqxPrinter::SetOrientation(int orientation)
{
    m_orientation = orientation ? 1 : 0;
    m_printer->setPageOrientation(m_orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TqxPrinter::Refresh()
{
    QPrinter &p = *m_printer;
    // The page rectangle is the printable area: margins down to what the
    // printer cannot print on.
    QPageLayout layout = p.pageLayout();
    layout.setMargins(layout.minimumMargins());
    p.setPageLayout(layout);
    // With full page off, pageRect is the area inside the margins; the offsets below depend on
    // that.
    p.setFullPage(false);

    m_dpi = QSize(p.logicalDpiX(), p.logicalDpiY());
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    const QRectF page = p.pageRect(QPrinter::DevicePixel);
    m_paperSize = {int(std::lround(paper.width())), int(std::lround(paper.height()))};
    m_printableSize = {int(std::lround(page.width())), int(std::lround(page.height()))};
    m_left = int(std::lround(page.left() - paper.left()));
    m_top = int(std::lround(page.top() - paper.top()));
    // The far margins are what remains, so the parts add up to the paper despite rounding: 4960
    // dots of paper, 4760 printable and 100 on the left leave 100 on the right.
    m_right = m_paperSize.Width - m_printableSize.Width - m_left;
    m_bottom = m_paperSize.Height - m_printableSize.Height - m_top;
    if (IsPdf()) {
        m_supportCopies = false; // the program makes the copies itself
        m_supportCollate = false;
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(p.printerName());
        m_supportCopies = p.supportsMultipleCopies();
        m_supportCollate = m_supportCopies; // the print system collates what it copies
    }
    m_maxCopies = 999;
}

void TqxPrinter::SetCollate(bool collate) { m_printer->setCollateCopies(collate); }
void TqxPrinter::SetCopies(int copies) { m_printer->setCopyCount(copies); }

// Rounds halves to even, like the banker's rounding of the original.
static int roundEven(double v) { return int(std::nearbyint(v)); }

// At 600 dpi, 10 mm is 236.22 dots and becomes 236; DPIXToMM turns that into about 9.99 mm, so a
// round trip is not exact.
int TqxPrinter::MMToDPIX(double mm) const { return roundEven(m_dpi.width() * mm / 25.4); }
int TqxPrinter::MMToDPIY(double mm) const { return roundEven(m_dpi.height() * mm / 25.4); }
double TqxPrinter::DPIXToMM(int dots) const { return double(dots) / m_dpi.width() * 25.4; }
double TqxPrinter::DPIYToMM(int dots) const { return double(dots) / m_dpi.height() * 25.4; }

int TqxPrinter::GetPrintableWidth(double mmLeftMargin, double mmRightMargin) const
{
    // A margin smaller than the unprintable edge is raised to it. On 4960 dots at 600 dpi with
    // edges of 100, margins of 10 mm and 0 mm leave 4960 - 236 - 100 = 4624.
    return m_paperSize.Width - std::max(MMToDPIX(mmLeftMargin), m_left) - std::max(MMToDPIX(mmRightMargin), m_right);
}

int TqxPrinter::GetPrintableHeight(double mmTopMargin, double mmBottomMargin) const
{
    return m_paperSize.Height - std::max(MMToDPIY(mmTopMargin), m_top) - std::max(MMToDPIY(mmBottomMargin), m_bottom);
}

// Both live until the application object goes, not beyond: printer and
// pictures hold font and device resources of the application.
static std::unique_ptr<TqxPrinter> g_printer;
static std::unique_ptr<TqxPrintdata> g_printData;

static void freePrintObjects()
{
    g_printData.reset();
    g_printer.reset();
}

static void registerCleanup()
{
    // Both global objects register through here, and the flag keeps the routine from being added
    // twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine(freePrintObjects);
    }
}

TqxPrinter &GlobalPrinter()
{
    if (!g_printer) {
        g_printer = std::make_unique<TqxPrinter>();
        registerCleanup();
    }
    return *g_printer;
}

void DrawPage(QPainter &painter, const QPointF &at, const QPicture &page)
{
    // The resolution pictures are taken to be recorded at.
    double baseX = 100, baseY = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        baseX = baseY = 96;
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        baseX = qRound(screen->logicalDotsPerInchX());
        baseY = qRound(screen->logicalDotsPerInchY());
    }
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.translate(at);
    // Playing on a 600 dpi device from a 96 dpi base enlarges by 6.25, and the factor 96/600 =
    // 0.16 cancels it. The translation comes first so that `at` is not scaled too.
    painter.scale(baseX / device->logicalDpiX(), baseY / device->logicalDpiY());
    painter.drawPicture(0, 0, page);
    painter.restore();
}

// 9 points at 600 dpi give 75 dots. The minimum of 1 is there because QFont does not accept a
// pixel size of 0.
int pointsToDots(double points, int dpi) { return std::max(1, int(std::lround(points * dpi / 72.0))); }

// ---- TMetafileEx ---------------------------------------------------------------------

TMetafileEx::TMetafileEx(QSize dpi, QSize size) : m_dpi(dpi), m_size(size) {}

// Millimetres are cut to whole numbers: 4760 dots at 600 dpi are 201.5 mm, reported as 201.
// Metrics not listed here come from QPicture.
int TMetafileEx::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return int(m_size.width() * 25.4 / m_dpi.width());
    case PdmHeightMM: return int(m_size.height() * 25.4 / m_dpi.height());
    case PdmDpiX: case PdmPhysicalDpiX: return m_dpi.width();
    case PdmDpiY: case PdmPhysicalDpiY: return m_dpi.height();
    default: return QPicture::metric(m);
    }
}

// ---- TqxPrintdata -----------------------------------------------------------------------

TqxPrintdata::TqxPrintdata() = default;

TqxPrintdata::~TqxPrintdata()
{
    // A recording left without EndDoc still has an active painter, which must end before the
    // picture it draws on is destroyed.
    finishCanvas();
}

void TqxPrintdata::finishCanvas()
{
    if (m_canvas) {
        m_canvas->end();
        m_canvas.reset();
    }
}

void TqxPrintdata::BeginDoc()
{
    if (m_printing)
        throw TqxPrintdataError(QStringLiteral("既に印刷が開始されています。"));
    m_pages.clear();
    m_printing = true;
    NewPage();
}

void TqxPrintdata::NewPage()
{
    if (!m_printing)
        throw TqxPrintdataError(QStringLiteral("印刷が開始されていません。"));
    const TqxPrinter &p = GlobalPrinter();
    // Page and painter stay local until begin has succeeded, so a failure leaves the previous page
    // and its canvas in use.
    auto page = std::make_unique<TMetafileEx>(p.DPI(), QSize(p.PrintableSize().Width, p.PrintableSize().Height));
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(page.get()))
        throw TqxPrintdataError(QStringLiteral("印刷ページを作成できません。"));
    QFont font = canvas->font();
    font.setPixelSize(pointsToDots(9, p.DPI().height()));
    if (m_canvas) {
        // The new page goes on with the previous page's drawing state.
        font = m_canvas->font();
        canvas->setPen(m_canvas->pen());
        canvas->setBrush(m_canvas->brush());
        canvas->setCompositionMode(m_canvas->compositionMode());
        canvas->setLayoutDirection(m_canvas->layoutDirection());
    }
    canvas->setFont(font);
    // The old painter may end only now, after its state was copied. Moving the page pointer
    // afterwards does not move the picture the new painter draws on.
    finishCanvas();
    m_pages.push_back(std::move(page));
    m_canvas = std::move(canvas);
}

void TqxPrintdata::EndDoc()
{
    if (!m_printing)
        throw TqxPrintdataError(QStringLiteral("印刷が開始されていません。"));
    finishCanvas();
    m_printing = false;
}

QPainter *TqxPrintdata::Canvas() const
{
    if (!m_printing)
        throw TqxPrintdataError(QStringLiteral("印刷が開始されていません。"));
    // The pointer is good until the next NewPage or EndDoc, which destroy this painter; callers
    // fetch it again for each page.
    return m_canvas.get();
}

const TMetafileEx &TqxPrintdata::GetPage(int index) const
{
    // While recording goes on, the last picture is not complete, because its painter has not
    // ended.
    if (m_printing)
        throw TqxPrintdataError(QStringLiteral("印刷が完了していません。"));
    if (index < 0 || index >= PageCount())
        throw TqxPrintdataError(QString::fromUtf8(qxwords::ListIndexOutOfRange).arg(index));
    return *m_pages[size_t(index)];
}

TqxPrintdata &prtData()
{
    if (!g_printData) {
        g_printData = std::make_unique<TqxPrintdata>();
        registerCleanup();
    }
    return *g_printData;
}
