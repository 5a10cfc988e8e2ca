#pragma once
// Printer metrics, the page store and recorded pages.
//
// TqxPrinter describes the current printer in dots and millimetres: paper,
// printable area and its offsets. Besides the system's printers it offers
// printing to a PDF file (always the last entry of Printers()), so a machine
// without printers can still print and preview.
//
// TqxPrintdata records pages: each page is a TMetafileEx (a QPicture that
// reports the printer's resolution and printable area, so that text is
// measured and laid out as it will print). Pages stay in the store after
// EndDoc until the next BeginDoc; the preview and the print job read them.

#include <QPicture>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPrinter;

struct TSizeI {
    int Width = 0;
    int Height = 0;
};

class TqxPrinter
{
public:
    TqxPrinter();
    ~TqxPrinter();
    TqxPrinter(const TqxPrinter &) = delete;
    TqxPrinter &operator=(const TqxPrinter &) = delete;

    // The printers offered: the system's, then the PDF file entry.
    QStringList Printers() const;
    static QString PdfPrinterName();
    int PrinterIndex() const { return m_index; }
    // Selects another printer with its default settings.
    void SetPrinterIndex(int index);
    // The index of the system's default printer (the PDF entry without one).
    int DefaultPrinterIndex() const;
    bool IsPdf() const;
    // The PDF file to write; empty: asked for when printing starts.
    QString OutputFileName() const;
    void SetOutputFileName(const QString &file);

    int Orientation() const;          // 0 portrait, 1 landscape
    void SetOrientation(int orientation);

    // Reads every metric of the current printer.
    void Refresh();
    // Collation and copies handed to the printer (its device settings).
    void BeginSetting() {}
    void SetCollate(bool collate);
    void SetCopies(int copies);
    void EndSetting() {}

    QSize DPI() const { return m_dpi; }
    TSizeI PrintableSize() const { return m_printableSize; }
    TSizeI PaperSize() const { return m_paperSize; }
    int LeftMargin() const { return m_left; }
    int TopMargin() const { return m_top; }
    int RightMargin() const { return m_right; }
    int BottomMargin() const { return m_bottom; }
    bool SupportCollate() const { return m_supportCollate; }
    bool SupportCopies() const { return m_supportCopies; }
    int MaxCopies() const { return m_maxCopies; }

    int MMToDPIX(double mm) const;
    int MMToDPIY(double mm) const;
    double DPIXToMM(int dots) const;
    double DPIYToMM(int dots) const;
    int GetPrintableWidth(double mmLeftMargin, double mmRightMargin) const;
    int GetPrintableHeight(double mmTopMargin, double mmBottomMargin) const;

    // The printer itself, set up for the current choice.
    QPrinter *Printer() const { return m_printer.get(); }

private:
    void makePrinter();

    std::unique_ptr<QPrinter> m_printer;
    QStringList m_system;
    int m_index = 0;
    int m_orientation = 0;
    QString m_pdfFile;
    QSize m_dpi{600, 600};
    TSizeI m_printableSize, m_paperSize;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    bool m_supportCollate = false, m_supportCopies = false;
    int m_maxCopies = 999;
};

// The one printer object of the program.
TqxPrinter &GlobalPrinter();

// A recorded page. It reports the printer's resolution and printable area as
// its own metrics, so fonts and text layout recorded on it match the paper.
class TMetafileEx : public QPicture
{
public:
    TMetafileEx(QSize dpi, QSize size);
    QSize dpi() const { return m_dpi; }

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    QSize m_dpi;
    QSize m_size;
};

class TqxPrintdataError : public std::runtime_error
{
public:
    explicit TqxPrintdataError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class TqxPrintdata
{
public:
    TqxPrintdata();
    ~TqxPrintdata();
    TqxPrintdata(const TqxPrintdata &) = delete;
    TqxPrintdata &operator=(const TqxPrintdata &) = delete;

    void BeginDoc();
    void NewPage();
    void EndDoc();
    QPainter *Canvas() const;
    // The page with that index; only once recording is complete.
    const TMetafileEx &GetPage(int index) const;
    int PageCount() const { return int(m_pages.size()); }
    bool Printing() const { return m_printing; }

private:
    void finishCanvas();

    bool m_printing = false;
    std::vector<std::unique_ptr<TMetafileEx>> m_pages;
    std::unique_ptr<QPainter> m_canvas;
};

// The page store of the program (the main window's print data).
TqxPrintdata &prtData();

// Draws a recorded page with its origin at `at` (painter coordinates in
// the page's own dots). Playing a picture scales it by the target's
// resolution over the screen's; that scaling is taken back here.
void DrawPage(QPainter &painter, const QPointF &at, const QPicture &page);

// Font size in points as a pixel size at the given resolution: recorded
// pages carry pixel sizes, so they draw the same on any device.
int pointsToDots(double points, int dpi);
