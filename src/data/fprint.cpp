/*
 * Breaks source text into recorded pages, asks for the print settings and sends the recorded pages
 * to the printer. ShowWindow runs the settings dialog and the preview in turn, steered by
 * PrintState, and calls the caller's procedure to record the pages. PrintSource measures lines
 * with Pager, splits them with cutPage and draws title, body and page number into the store behind
 * prtData(); PrintPages replays that store. Page breaks depend on the printer and on
 * qxPrintOption, so both must be up to date before the recording starts. BeginPrint must come
 * before PrintSource.
 */
#include "data/fprint.h"

#include "data/fpreview.h"
#include "core/ui/qxbuttonrow.h"
#include "core/editor/qxsub_keys.h"
#include "core/options/qxsub_optrec.h"

#include "platform/base/qxwords.h"
#include "platform/print/qxprinter.h"
#include "platform/ui/qxbusy.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <deque>

namespace {

// Kept outside the dialog because a button of one dialog sets it and ShowWindow reads it after
// that dialog has closed.
int PrintState = 0;          // 0 finished, 1 print dialog, 2 preview
// Spares the NewPage call for the first output page, which would otherwise leave a blank page in
// front.
bool FirstPagePending = false; // the page BeginDoc opened is still unused
// The tab width in characters: the SQL editors' setting.
int tabWidth()
{
    const int w = prpEditor.TabSpaceCount;
    return w > 0 ? w : 8;
}

// The print font; a name stored empty gives the print options' default face
// (mapped to an installed gothic face at start).
QFont printFont(const QString &name)
{
    const QString family = name.trimmed().isEmpty() ? QString::fromUtf8(qxwords::DefaultFontName) : name;
    QFont font(family);
    // The hint asks for a typewriter face if the named family is not available.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// The tab distance to give a text layout so that tabs land every `distance`
// device pixels. Layouts scale the tab distance by the device's resolution
// over the screen's; measure that scale rather than assume it.
qreal tabStopFor(const QFont &font, QPaintDevice *device, qreal distance)
{
    // Lays out one tab with a known distance and scales by where it lands: if 1000 puts the next
    // character at 6250, a wanted distance of 300 needs 300 * 1000 / 6250 = 48.
    const qreal probe = 1000;
    QTextOption option;
    option.setTabStopDistance(probe);
    QTextLayout layout(QStringLiteral("\tx"), font, device);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line is wide enough that the tab cannot wrap, whatever the device's scale.
    line.setLineWidth(1e9);
    layout.endLayout();
    const qreal reached = line.cursorToX(1);
    // Without a usable measurement the distance is passed on unscaled, which also avoids dividing
    // by zero.
    return reached > 0 ? distance * probe / reached : distance;
}

// Breaks text into pages the way measuring the page text after every line
// and moving characters back one at a time would, without re-measuring the
// whole page for each line or character: a page's text is a list of
// paragraphs whose heights add up, and the break inside the overflowing
// paragraph is found by bisection over the positions of its laid-out lines.
//
// Measuring follows the text-drawing rules of the page: a line break at the
// very end of the text adds no line, and the empty text has no height.
class Pager
{
public:
    // The device must be the one the pages are drawn on and must outlive the pager, which only
    // keeps the pointer. Width and height are in its dots.
    Pager(const QFont &font, QPaintDevice *device, int width, int height)
        : m_font(font), m_device(device), m_width(std::max(1, width))
    {
        const QFontMetricsF fm(font, device);
        m_lineSpacing = std::max(1.0, fm.lineSpacing());
        // Whole rows only: a height of 1000 with a spacing of 30 gives 33 rows. At least one row
        // is assumed, so that a very low body can still take text.
        m_maxRows = std::max(1, int(std::floor(height / m_lineSpacing)));
        // the average of the 52 letters, the character width of the tab stops
        m_avgChar = std::max(1.0, fm.horizontalAdvance(QStringLiteral(
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Needs m_avgChar, so it has to follow its calculation: 8 characters of 50 dots put the
        // tab stops 400 dots apart.
        m_option.setTabStopDistance(tabStopFor(font, device, tabWidth() * m_avgChar));
        m_height = height;
    }

    double lineSpacing() const { return m_lineSpacing; }
    int maxRows() const { return m_maxRows; }
    // One row more than a page holds is enough to know that a paragraph overflows. Counting stops
    // there, so a paragraph of 500 rows counts as 34 when 33 fit, without being laid out to its
    // end.
    int cap() const { return m_maxRows + 1; }

    // Rows of one whole paragraph, counted up to cap().
    int paragraphRows(const QString &p) const
    {
        if (p.isEmpty())
            return 1;
        bool complete = false;
        // An incomplete result means that more lines exist than were asked for, hence the cap.
        const std::vector<int> s = lineStarts(p, cap(), &complete);
        return complete ? std::min(int(s.size()), cap()) : cap();
    }

    // Rows of the first q characters of p (0 < q <= |p|), up to cap().
    int prefixRows(const QString &p, const std::vector<int> &starts, bool complete, int q) const
    {
        // Finds the last line j that starts before q. Cutting the text at q can change the
        // wrapping near the cut, so the layout is repeated from line j - 1 and the j - 1 lines
        // before it are taken as they are. With starts 0, 40, 80, 120 and q = 100, j is 2: one
        // line is kept and characters 40 to 99 are laid out again, which gives 3 rows if they fill
        // two.
        int j = -1;
        for (int i = int(starts.size()) - 1; i >= 0; --i)
            if (starts[size_t(i)] < q) {
                j = i;
                break;
            }
        if (!complete && j == int(starts.size()) - 1)
            return cap(); // beyond the lines that matter
        // On the first two lines there is nothing worth skipping, or no start lies before q, so
        // the whole prefix is laid out.
        if (j <= 0)
            return layoutRows(QStringView(p).left(q));
        const int from = starts[size_t(j - 1)];
        return (j - 1) + layoutRows(QStringView(p).mid(from, q - from));
    }

    // The starts of the first lines of p: exact for min(all, need + 1) lines.
    std::vector<int> lineStarts(const QString &p, int need, bool *complete) const
    {
        const int n = int(p.size());
        // A generous guess of characters per row, twice the average, so that the first window
        // mostly suffices: a width of 4000 with letters of 50 gives 160, and need = 34 then starts
        // with 38 * 160 = 6080 characters.
        const int perRow = std::max(16, int(m_width / m_avgChar) * 2);
        int window = std::min(n, (need + 4) * perRow);
        for (;;) {
            // Moves the cut behind a surrogate pair instead of through it.
            if (window < n && QChar::isLowSurrogate(p[window].unicode()))
                ++window;
            std::vector<int> starts;
            QTextLayout layout(p.left(window), m_font, m_device);
            layout.setTextOption(m_option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(m_width);
                starts.push_back(line.textStart());
            }
            layout.endLayout();
            // The whole paragraph was laid out, so the starts are exact and may be more than the
            // caller needs.
            if (window >= n) {
                *complete = true;
                return starts;
            }
            // The last lines of a cut-off window may still change; the
            // earlier ones are final.
            if (int(starts.size()) >= need + 3) {
                // Of at least need + 3 lines found, need + 1 are kept, so two or more unsettled
                // lines at the cut are dropped.
                starts.resize(size_t(need + 1));
                *complete = false;
                return starts;
            }
            // Too few lines came out of this window. Doubling ends at the latest when the window
            // covers the whole paragraph.
            window = std::min(n, window * 2);
        }
    }

    int layoutRows(QStringView text) const
    {
        // An empty text counts one row, as in paragraphRows; whether it has height on the page is
        // decided by PageText.
        if (text.isEmpty())
            return 1;
        QTextLayout layout(text.toString(), m_font, m_device);
        layout.setTextOption(m_option);
        layout.beginLayout();
        int rows = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            ++rows;
        }
        layout.endLayout();
        return rows;
    }

    // Draws paragraphs from the top of the body, one row per line spacing.
    void draw(QPainter *painter, const std::vector<QString> &paras) const
    {
        // Counts rows over all paragraphs. Placing each line at row * m_lineSpacing, not at the
        // layout's own line heights, keeps the drawing in step with the row counts used for the
        // page breaks.
        int row = 0;
        for (size_t i = 0; i < paras.size(); ++i) {
            if (i + 1 == paras.size() && i > 0 && paras[i].isEmpty())
                break; // a final line break draws nothing
            // An empty line needs no layout but still moves the following text down by one row.
            if (paras[i].isEmpty()) {
                ++row;
                continue;
            }
            QTextLayout layout(paras[i], m_font, m_device);
            layout.setTextOption(m_option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(m_width);
                line.setPosition(QPointF(0, row * m_lineSpacing));
                ++row;
            }
            layout.endLayout();
            layout.draw(painter, QPointF(0, 0));
        }
    }

private:
    QFont m_font;
    QPaintDevice *m_device;
    int m_width;
    int m_height = 0;
    double m_lineSpacing = 1;
    int m_maxRows = 1;
    double m_avgChar = 1;
    QTextOption m_option;
};

// The text of the page being filled: paragraphs (separated by line breaks)
// with the row count of each.
struct PageText {
    // Both vectors run in parallel and must change together: rows[i] belongs to paras[i].
    std::vector<QString> paras;
    std::vector<int> rows;

    // A single empty paragraph counts as empty too, just like the empty text it stands for.
    bool empty() const { return paras.empty() || (paras.size() == 1 && paras[0].isEmpty()); }
    void clear()
    {
        paras.clear();
        rows.clear();
    }
    // An empty paragraph's height depends on its position: "a" and "" take 1 row, but once "b"
    // follows, the empty one counts and the three take 3. The sum is therefore taken anew and not
    // kept in a running total.
    int contribution(size_t i) const
    {
        // The empty text, or an empty line after a final line break, has no height.
        if (paras[i].isEmpty() && i + 1 == paras.size())
            return 0;
        return rows[i];
    }
    int totalRows() const
    {
        int sum = 0;
        for (size_t i = 0; i < paras.size(); ++i)
            sum += contribution(i);
        return sum;
    }
};

// Splits off what fits: the longest beginning of `t` that is shorter than
// `t` and measures at most the page height. Returns the page's paragraphs;
// `t` keeps the rest, less one leading CR and one leading LF.
std::vector<QString> cutPage(const Pager &pager, PageText &t)
{
    // Needs at least one paragraph in `t`. The loop looks for the first paragraph j that no longer
    // fits: with 10 rows to a page and paragraphs of 4, 4 and 5 rows, j is 2, cum is 8 and two
    // rows are left for a part of the third.
    const int maxRows = pager.maxRows();
    int cum = 0;
    size_t j = t.paras.size();
    for (size_t i = 0; i < t.paras.size(); ++i) {
        const int c = t.contribution(i);
        if (cum + c > maxRows) {
            j = i;
            break;
        }
        cum += c;
    }
    std::vector<QString> page;
    // No paragraph overflows. This case arises because PrintSource also cuts a page that is just
    // full, while the page must stay shorter than the text.
    if (j == t.paras.size()) {
        // The text fills the page exactly: its last character moves on.
        page = t.paras;
        QString &last = page.back();
        if (last.isEmpty()) {
            // The text ends with a line break: its LF goes, and with it the rest.
            page.pop_back();
            t.clear();
        } else {
            const QString moved = last.right(1);
            last.chop(1);
            t.paras = {moved};
            t.rows = {pager.paragraphRows(moved)};
        }
        return page;
    }
    const QString p = t.paras[j];
    int q = 0;
    if (!p.isEmpty()) {
        bool complete = false;
        // One line more than the free rows is enough to tell where the overflow begins.
        const std::vector<int> starts = pager.lineStarts(p, maxRows - cum + 1, &complete);
        // The full length is left out because the whole paragraph is known not to fit. For 100
        // characters the search starts with 1 to 99 and tries 50; if that fits, q becomes 50 and
        // 51 to 99 remain. It works on characters, so the break may fall inside a word.
        int lo = 1, hi = int(p.size()) - 1; // candidate lengths inside p
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (cum + pager.prefixRows(p, starts, complete, mid) <= maxRows) {
                q = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // With nothing before this paragraph, a q of 0 would give an empty page and hand the same
        // text back to the caller's loop.
        if (q == 0 && j == 0)
            q = 1; // a page holds at least one character
        if (q > 0 && q < p.size() && QChar::isLowSurrogate(p[q].unicode()))
            --q; // never split a surrogate pair
    }
    page.assign(t.paras.begin(), t.paras.begin() + qsizetype(j));
    // With q = 0 this adds an empty last paragraph, which stands for the line break and takes no
    // row.
    page.push_back(p.left(q));
    std::vector<QString> restParas(t.paras.begin() + qsizetype(j) + 1, t.paras.end());
    std::vector<int> restRows(t.rows.begin() + qsizetype(j) + 1, t.rows.end());
    if (q == 0 && p.isEmpty()) {
        // The carried text starts with the line break after an empty line.
        t.paras = restParas;
        t.rows = restRows;
    } else {
        // Wrapping starts afresh at the first carried character, so the old row count no longer
        // holds and the rows are counted again. The paragraphs behind it keep theirs.
        const QString carried = p.mid(q);
        t.paras = {carried};
        t.rows = {pager.paragraphRows(carried)};
        t.paras.insert(t.paras.end(), restParas.begin(), restParas.end());
        t.rows.insert(t.rows.end(), restRows.begin(), restRows.end());
    }
    // A lone empty paragraph is dropped, so a break at the very end of the text yields no extra
    // page.
    if (t.empty())
        t.clear();
    return page;
}

} // namespace

// ---- class-level operations ----------------------------------------------------------

void TfrmPrint::BeginPrint()
{
    // BeginDoc opens a page by itself; the flag lets PrintSource use that page before it asks for
    // a new one.
    prtData().BeginDoc();
    FirstPagePending = true;
}

void TfrmPrint::EndPrint() { prtData().EndDoc(); }

// May be called several times between BeginPrint and EndPrint. Apart from the page that BeginDoc
// opened, the text of each call starts on a new page. A source that is empty or holds only empty
// lines outputs no page.
void TfrmPrint::PrintSource(const QString &Title, const QStringList &Source, bool ResetPageNumber)
{
    TqxPrintdata &pd = prtData();
    TqxPrinter &gp = GlobalPrinter();
    // The number of pages to leave out of the printed page number: with 3 pages recorded and a
    // reset, the next page prints 4 - 3 = 1. While the opened page is still unused there is
    // nothing to leave out.
    const int base = (!ResetPageNumber || FirstPagePending) ? 0 : pd.PageCount();
    const TqxPrintOption &o = qxPrintOption;
    const int W = gp.GetPrintableWidth(o.MMLeftMargin, o.MMRightMargin);
    const int H = gp.GetPrintableHeight(o.MMTopMargin, o.MMBottomMargin);
    QFont font = printFont(o.FontName);
    // The size is set in the printer's dots, since the canvas is measured in them: 10 points at
    // 600 dpi are about 83 dots. A size of zero or less counts as 10.
    font.setPixelSize(pointsToDots(o.FontSize > 0 ? o.FontSize : 10, gp.DPI().height()));
    pd.Canvas()->setFont(font);
    // Measures on the canvas's own device and with the font used for drawing, so that the counted
    // rows match the drawn ones.
    const Pager pager(font, pd.Canvas()->device(), W, H);

    auto outputPage = [&](const std::vector<QString> &paras) {
        if (FirstPagePending)
            FirstPagePending = false;
        else
            pd.NewPage();
        // Fetched and given its font after the page change, so that nothing relies on NewPage
        // keeping either.
        QPainter *c = pd.Canvas();
        c->setFont(font);
        const int h = QFontMetrics(font, c->device()).height(); // the height of "0"
        // The origin is the top left corner of the body. The title stands in the two text heights
        // above it and the page number in the two below, both in the margins.
        c->drawText(QRect(0, -2 * h, W, 2 * h), Qt::AlignCenter | Qt::TextSingleLine, Title);
        c->drawText(QRect(0, H, W, 2 * h), Qt::AlignCenter | Qt::TextSingleLine,
                    QString::number(pd.PageCount() - base));
        pager.draw(c, paras);
    };

    PageText t;
    const double ls = pager.lineSpacing();
    // The loose test is true for a page that is just full, the strict one only for text beyond the
    // bottom: with a spacing of 30 and H = 990, 33 rows are full but not beyond, and 34 are both.
    auto overfull = [&](bool strict) {
        const double bottom = t.totalRows() * ls;
        return strict ? bottom > H : bottom >= H;
    };
    for (const QString &source : Source) {
        // A source line holding line breaks is several lines.
        const QStringList lines = source.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // The pattern tries CR LF before the single characters, so such a pair makes one break and
        // not two.
        for (const QString &line : lines) {
            // This also holds for a lone empty line, which the next line then replaces instead of
            // following it.
            if (t.empty()) {
                t.paras = {line};
                t.rows = {pager.paragraphRows(line)};
            } else {
                t.paras.push_back(line);
                t.rows.push_back(pager.paragraphRows(line));
            }
            // Cuts as soon as the page is full, so `t` holds hardly more than one page and
            // measuring stays cheap for long sources.
            if (overfull(false)) {
                outputPage(cutPage(pager, t));
                // Carried text longer than a page would otherwise print
                // beyond the bottom of the next page.
                while (!t.empty() && overfull(true))
                    outputPage(cutPage(pager, t));
            }
        }
    }
    // What is left may still exceed a page. A rest that just fills one is printed whole, without
    // the cut made above.
    if (!t.empty()) {
        while (overfull(true))
            outputPage(cutPage(pager, t));
        if (!t.empty())
            outputPage(t.paras);
    }
}

// ---- the dialog loop -------------------------------------------------------------------

void TfrmPrint::ShowWindow(const QString &Title, const PrintProc &printProc)
{
    // Without a procedure there would be nothing to record, so no dialog is shown either.
    if (!printProc)
        return;
    PrintState = 1;
    // State 1 shows the dialog, 2 the preview and 0 ends the loop. Choosing Print in the preview
    // leads back to the dialog and does not print at once.
    while (PrintState != 0) {
        if (PrintState == 1) {
            QWidget *owner = QApplication::activeWindow();
            // Each round builds a new dialog. Saved options and the chosen printer carry over
            // through the shared objects, while copies and page range start again from 1 and all
            // pages.
            std::unique_ptr<TfrmPrint> dlg(new TfrmPrint(owner));
            dlg->FTitle = Title;
            dlg->SelectPrinter();
            dlg->LoadPrintOption();
            // Preset to finished, so that cancelling or closing the dialog ends the loop. OK sets
            // 1 and Preview sets 2 before they accept.
            PrintState = 0;
            if (qxui::Dialogs::exec(dlg.get()) == QDialog::Accepted) {
                // Done for printing and preview alike and before printProc runs, because
                // PrintSource reads the paper size and the options to break the pages.
                dlg->ApplyPrinterSetting();
                dlg->SavePrintOption();
                if (PrintState == 1) {
                    printProc();
                    // Reads copies, collation and range from the dialog's controls, so the dialog
                    // must still exist here.
                    dlg->PrintPages();
                    PrintState = 0;
                }
            }
        }
        // The dialog is already destroyed at this point. The pages are recorded with the settings
        // it saved.
        if (PrintState == 2) {
            printProc();
            PrintState = TfrmPreview::ShowWindow() ? 1 : 0;
        }
    }
}

// Builds the controls, fills the font and printer lists and connects the signals last, so that the
// filling runs no handler. The stored options come in later through LoadPrintOption.
TfrmPrint::TfrmPrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("印刷"));
    auto *top = new QVBoxLayout(this);

    auto *grpPrinter = new QGroupBox(QStringLiteral(" プリンタ "), this);
    auto *pl = new QHBoxLayout(grpPrinter);
    auto *lblPrinter = new QLabel(QStringLiteral("プリンタ名(&N)"), grpPrinter);
    cmbPrinterName = new QComboBox(grpPrinter);
    cmbPrinterName->setObjectName(QStringLiteral("cmbPrinterName"));
    lblPrinter->setBuddy(cmbPrinterName);
    btnProperty = new QPushButton(QStringLiteral("プロパティ(&P)..."), grpPrinter);
    btnProperty->setObjectName(QStringLiteral("btnProperty"));
    pl->addWidget(lblPrinter);
    pl->addWidget(cmbPrinterName, 1);
    pl->addWidget(btnProperty);
    top->addWidget(grpPrinter);

    auto *grid = new QGridLayout;
    auto *grpRange = new QGroupBox(QStringLiteral(" 印刷範囲 "), this);
    auto *rl = new QGridLayout(grpRange);
    rdoRangeAll = new QRadioButton(QStringLiteral("すべて(&A)"), grpRange);
    rdoRangeAll->setObjectName(QStringLiteral("rdoRangeAll"));
    rdoRangeAll->setChecked(true);
    rdoRangeSelect = new QRadioButton(QStringLiteral("ページ指定(&G)"), grpRange);
    rdoRangeSelect->setObjectName(QStringLiteral("rdoRangeSelect"));
    txtRangeFrom = new QLineEdit(grpRange);
    txtRangeFrom->setObjectName(QStringLiteral("txtRangeFrom"));
    txtRangeTo = new QLineEdit(grpRange);
    txtRangeTo->setObjectName(QStringLiteral("txtRangeTo"));
    // Zero is allowed and, like an empty field, means no limit on that side in PrintPages.
    for (QLineEdit *e : {txtRangeFrom, txtRangeTo})
        e->setValidator(new QIntValidator(0, 999999, e));
    lblRange = new QLabel(QString::fromUtf8(qxwords::RangeSeparator), grpRange);
    rl->addWidget(rdoRangeAll, 0, 0, 1, 4);
    rl->addWidget(rdoRangeSelect, 1, 0);
    rl->addWidget(txtRangeFrom, 1, 1);
    rl->addWidget(lblRange, 1, 2);
    rl->addWidget(txtRangeTo, 1, 3);
    grid->addWidget(grpRange, 0, 0);

    auto *grpCopies = new QGroupBox(QStringLiteral(" 部数 "), this);
    auto *cl = new QGridLayout(grpCopies);
    auto *lblCopies = new QLabel(QStringLiteral("部数(&C)"), grpCopies);
    txtCopies = new QSpinBox(grpCopies);
    txtCopies->setObjectName(QStringLiteral("txtCopies"));
    txtCopies->setRange(1, 999);
    txtCopies->setValue(1);
    lblCopies->setBuddy(txtCopies);
    chkCollate = new QCheckBox(QStringLiteral("部単位で印刷"), grpCopies);
    chkCollate->setObjectName(QStringLiteral("chkCollate"));
    chkCollate->setEnabled(false);
    cl->addWidget(lblCopies, 0, 0);
    cl->addWidget(txtCopies, 0, 1);
    cl->addWidget(chkCollate, 1, 0, 1, 2);
    grid->addWidget(grpCopies, 0, 1);

    grpOrientation = new QGroupBox(QStringLiteral(" 用紙方向 "), this);
    grpOrientation->setObjectName(QStringLiteral("grpOrientation"));
    auto *ol = new QVBoxLayout(grpOrientation);
    rdoPortrait = new QRadioButton(QStringLiteral("縦"), grpOrientation);
    rdoLandscape = new QRadioButton(QStringLiteral("横"), grpOrientation);
    rdoPortrait->setChecked(true);
    ol->addWidget(rdoPortrait);
    ol->addWidget(rdoLandscape);
    grid->addWidget(grpOrientation, 1, 0);

    auto *grpMargin = new QGroupBox(QStringLiteral(" 余白(mm) "), this);
    auto *ml = new QGridLayout(grpMargin);
    // Here `col` counts pairs of label and box: pair 1 takes the grid columns 2 and 3.
    auto margin = [&](QSpinBox *&box, const char *name, const QString &label, int row, int col) {
        box = new QSpinBox(grpMargin);
        box->setObjectName(QLatin1String(name));
        box->setRange(0, 100);
        ml->addWidget(new QLabel(label, grpMargin), row, col * 2);
        ml->addWidget(box, row, col * 2 + 1);
    };
    margin(txtTopMargin, "txtTopMargin", QStringLiteral("上"), 0, 0);
    margin(txtBottomMargin, "txtBottomMargin", QStringLiteral("下"), 0, 1);
    margin(txtLeftMargin, "txtLeftMargin", QStringLiteral("左"), 1, 0);
    margin(txtRightMargin, "txtRightMargin", QStringLiteral("右"), 1, 1);
    grid->addWidget(grpMargin, 1, 1);

    auto *grpFont = new QGroupBox(QStringLiteral(" フォント "), this);
    auto *fl = new QGridLayout(grpFont);
    lstFontName = new QListWidget(grpFont);
    lstFontName->setObjectName(QStringLiteral("lstFontName"));
    lstFontName->setSortingEnabled(true);
    txtFontSize = new QLineEdit(grpFont);
    txtFontSize->setObjectName(QStringLiteral("txtFontSize"));
    txtFontSize->setMaxLength(3);
    txtFontSize->setValidator(new QIntValidator(0, 999, txtFontSize));
    fl->addWidget(lstFontName, 0, 0, 1, 3);
    fl->addWidget(new QLabel(QString::fromUtf8(qxwords::Size), grpFont), 1, 0);
    fl->addWidget(txtFontSize, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("pt."), grpFont), 1, 2);
    grid->addWidget(grpFont, 0, 2, 2, 1);
    top->addLayout(grid);

    auto *buttons = NewOkCancelRow(this, btnOk, btnCancel, QStringLiteral("印刷"));
    btnPreview = new QPushButton(QStringLiteral("プレビュー"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnHelp = new QPushButton(QString::fromUtf8(qxwords::Help), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->insertWidget(buttons->indexOf(btnCancel), btnPreview);
    buttons->addWidget(btnHelp);
    setTabOrder(btnOk, btnPreview);
    // The program has no help pages yet: no button that would do nothing.
    btnHelp->setVisible(false);
    top->addLayout(buttons);

    // The printer's fonts are the system's fonts here.
    lstFontName->addItems(QFontDatabase::families());
    cmbPrinterName->addItems(GlobalPrinter().Printers());
    cmbPrinterName->setCurrentIndex(GlobalPrinter().PrinterIndex());

    connect(btnOk, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnOkClick(); }); });
    // Preview accepts the dialog just as OK does; PrintState alone tells ShowWindow which button
    // it was.
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        PrintState = 2;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnProperty, &QPushButton::clicked, this, [this] { qxui::guarded([this] { btnPropertyClick(); }); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // SelectPrinter can set the index without calling itself.
    connect(cmbPrinterName, qOverload<int>(&QComboBox::activated), this, [this] { qxui::guarded([this] { SelectPrinter(); }); });
    // Clicked, unlike toggled, does not fire on setChecked, so loading the options leaves the
    // printer's orientation alone.
    for (QRadioButton *r : {rdoPortrait, rdoLandscape})
        connect(r, &QRadioButton::clicked, this, [this] {
            GlobalPrinter().SetOrientation(orientationItem());
            GlobalPrinter().Refresh();
        });
    for (QRadioButton *r : {rdoRangeAll, rdoRangeSelect})
        connect(r, &QRadioButton::toggled, this, &TfrmPrint::updateEnabled);
    connect(txtCopies, qOverload<int>(&QSpinBox::valueChanged), this, &TfrmPrint::updateEnabled);
    updateEnabled();
}

int TfrmPrint::orientationItem() const { return rdoLandscape->isChecked() ? 1 : 0; }

void TfrmPrint::updateEnabled()
{
    const bool range = rdoRangeSelect->isChecked();
    txtRangeFrom->setEnabled(range);
    txtRangeTo->setEnabled(range);
    lblRange->setEnabled(range);
    // A tick that stays set after the count returns to 1 has no effect on the number of passes,
    // since copies is then 1.
    chkCollate->setEnabled(txtCopies->value() > 1);
}

void TfrmPrint::btnOkClick()
{
    bool ok = false;
    int copies = txtCopies->text().toInt(&ok);
    if (!ok)
        copies = 1;
    // Leaves before PrintState is set and the dialog accepted, so no printing starts with too many
    // copies.
    if (copies > GlobalPrinter().MaxCopies()) {
        txtCopies->setFocus();
        qxui::Dialogs::message(QStringLiteral("印刷部数の値を小さくして下さい。"), QMessageBox::Warning);
        qxui::Abort();
    }
    PrintState = 1;
    accept();
}

void TfrmPrint::btnPropertyClick()
{
    // Hands the printer and orientation chosen here to the printer object first, so that the page
    // setup starts from them. After acceptance the orientation is read back and the limits are
    // refreshed.
    SelectPrinter();
    GlobalPrinter().SetOrientation(orientationItem());
    QPageSetupDialog dlg(GlobalPrinter().Printer(), this);
    if (qxui::Dialogs::exec(&dlg) == QDialog::Accepted) {
        rdoLandscape->setChecked(GlobalPrinter().Printer()->pageLayout().orientation() == QPageLayout::Landscape);
        GlobalPrinter().Refresh();
        SelectPrinter();
    }
}

void TfrmPrint::SelectPrinter()
{
    TqxPrinter &p = GlobalPrinter();
    // The index is negative when the list has no current entry; the printer object then keeps its
    // own choice.
    if (cmbPrinterName->currentIndex() >= 0)
        p.SetPrinterIndex(cmbPrinterName->currentIndex());
    p.Refresh();
    cmbPrinterName->setCurrentIndex(p.PrinterIndex());
    // Lowers a count above the new printer's maximum: 50 becomes 20 if only 20 are allowed.
    txtCopies->setRange(1, p.MaxCopies());
}

void TfrmPrint::LoadPrintOption()
{
    const TqxPrintOption &o = qxPrintOption;
    (o.Orientation == poLandscape ? rdoLandscape : rdoPortrait)->setChecked(true);
    txtTopMargin->setValue(o.MMTopMargin);
    txtBottomMargin->setValue(o.MMBottomMargin);
    txtLeftMargin->setValue(o.MMLeftMargin);
    txtRightMargin->setValue(o.MMRightMargin);
    // Both the selection and the current item are cleared, because SavePrintOption checks both to
    // decide whether a font was chosen.
    lstFontName->clearSelection();
    lstFontName->setCurrentItem(nullptr);
    const auto found = lstFontName->findItems(o.FontName, Qt::MatchExactly);
    if (!found.isEmpty()) {
        lstFontName->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    txtFontSize->setText(QString::number(o.FontSize));
}

void TfrmPrint::SavePrintOption()
{
    TqxPrintOption &o = qxPrintOption;
    o.Orientation = orientationItem() ? poLandscape : poPortrait;
    o.MMTopMargin = txtTopMargin->value();
    o.MMBottomMargin = txtBottomMargin->value();
    o.MMLeftMargin = txtLeftMargin->value();
    o.MMRightMargin = txtRightMargin->value();
    // With no font selected (the saved one is not installed) the saved name
    // stays, so that it is used again where it exists.
    if (lstFontName->currentItem() && lstFontName->currentItem()->isSelected())
        o.FontName = lstFontName->currentItem()->text();
    bool ok = false;
    const int size = txtFontSize->text().toInt(&ok);
    // An empty field or 0 keeps the stored size.
    if (ok && size > 0)
        o.FontSize = size;
}

void TfrmPrint::ApplyPrinterSetting()
{
    SelectPrinter();
    TqxPrinter &p = GlobalPrinter();
    p.SetOrientation(orientationItem());
    p.BeginSetting();
    if (p.SupportCollate())
        p.SetCollate(chkCollate->isChecked());
    // When collating is wanted but the printer cannot do it, the printer gets a single copy and
    // PrintPages repeats the document. Three such copies mean SetCopies(1) here and three passes
    // there; leaving 3 here would print nine.
    if (p.SupportCopies())
        p.SetCopies(chkCollate->isChecked() && !p.SupportCollate() ? 1 : txtCopies->value());
    p.EndSetting();
    p.Refresh();
}

void TfrmPrint::PrintPages()
{
    qxui::BusyScope busy;
    TqxPrinter &gp = GlobalPrinter();
    TqxPrintdata &pd = prtData();
    const TqxPrintOption &o = qxPrintOption;
    // The painter's origin is the corner of the printable area, so the border is already passed
    // and comes off the margin: 236 dots with a border of 100 leave 136. A wider border gives 0.
    const int x = std::max(0, gp.MMToDPIX(o.MMLeftMargin) - gp.LeftMargin());
    const int y = std::max(0, gp.MMToDPIY(o.MMTopMargin) - gp.TopMargin());
    const int copies = txtCopies->value();
    // Passes repeat the whole document and repeats each page: two pages in three copies come out
    // as 1 2 1 2 1 2 with passes = 3 and as 1 1 1 2 2 2 with repeats = 3. When the printer makes
    // the copies, both stay 1.
    int passes = 1, repeats = 1;
    if (!gp.SupportCollate()) {
        if (chkCollate->isChecked())
            passes = copies;
        else if (!gp.SupportCopies())
            repeats = copies;
    }
    // Zero means no limit, so from = 3 with an empty end prints page 3 and all that follow.
    int from = 0, to = 0;
    if (rdoRangeSelect->isChecked()) {
        from = txtRangeFrom->text().toInt();
        to = txtRangeTo->text().toInt();
    }

    QPrinter *printer = gp.Printer();
    if (gp.IsPdf() && gp.OutputFileName().isEmpty()) {
        qxui::DialogRequest req;
        req.kind = qxui::DialogKind::SaveFile;
        req.text = QStringLiteral("印刷");
        req.filter = QStringLiteral("PDF ファイル (*.pdf);;すべてのファイル (*)");
        req.fileName = FTitle + QStringLiteral(".pdf");
        const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
        // Cancelling the file question ends the printing before the painter has opened the
        // printer.
        if (a.paths.isEmpty())
            qxui::Abort();
        QString file = a.paths.first();
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".pdf");
        printer->setOutputFileName(file);
    }
    printer->setDocName(QStringLiteral("ZARM - ") + FTitle);
    QPainter painter;
    if (!painter.begin(printer))
        throw qxui::Error(QStringLiteral("印刷を開始できません。"));
    // Beginning the painter already opens a page, so newPage is called only before the later ones.
    // The flag spans all passes and repeats and is cleared by the first page really drawn, which
    // need not be page 1.
    bool first = true;
    try {
        for (int pass = 0; pass < passes; ++pass) {
            for (int i = 0; i < pd.PageCount(); ++i) {
                const int number = i + 1;
                if ((from > 0 && number < from) || (to > 0 && number > to))
                    continue;
                for (int r = 0; r < repeats; ++r) {
                    if (!first && !printer->newPage())
                        throw qxui::Error(QStringLiteral("印刷ページを追加できません。"));
                    first = false;
                    DrawPage(painter, QPointF(x, y), pd.GetPage(i));
                }
            }
        }
    } catch (...) {
        // Aborts the job before the painter ends, so that the end does not complete a partial
        // document. The output name is put back here too, or the next PDF would go to the same
        // file.
        printer->abort();
        painter.end();
        if (gp.IsPdf())
            printer->setOutputFileName(gp.OutputFileName());
        throw;
    }
    // Ending the painter completes the document, so the file name is changed only afterwards.
    painter.end();
    if (gp.IsPdf())
        printer->setOutputFileName(gp.OutputFileName()); // ask again next time
}
