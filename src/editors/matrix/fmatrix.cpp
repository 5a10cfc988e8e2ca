/*
 * Shows a cross table for the objects selected in the object list, either their dependencies or
 * their columns, and outputs it as a workbook or to the clipboard. Reload is the centre: opening,
 * refreshing and changing the page lead to it, it fills FGrid through the matrix functions, and
 * showGrid copies the result into the table widget. One table widget serves the three pages and
 * moves to the one in front. Both outputs read FGrid rather than the widget, so they give what was
 * last loaded. The first two rows and columns hold headings, which the delegate draws itself.
 */
#include "editors/matrix/fmatrix.h"
#include "core/ui/qxrunrecord.h"

#include "platform/base/qxwords.h"
#include "shell/forms/qxwinpos.h"
#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_list.h"
#include "shell/objectlist/fobject_rows.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/ui/qxsub_copyask.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "platform/xlsx/xlsx.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/base/objectkind.h"
#include "platform/ui/qxpagetabs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// showGrid stores the cell's object code under this role and MatrixDelegate reads it to choose the
// icon; 0 means no icon.
constexpr int kObjectRole = Qt::UserRole + 1;

// Gives an empty icon for code 0 or when no provider is set. Painting an empty icon draws nothing,
// so callers need not test for it.
QIcon iconOf(int code)
{
    return code > 0 && TObjectListPart::ImageProvider ? TObjectListPart::ImageProvider(code) : QIcon();
}

// Header texts of the columns stand upright (rotated by 90 degrees); the
// names of the rows carry their kind's icon.
class MatrixDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tests overlap, so their order counts. Rows 0 and 1 from column 1 on are upright
    // headings; column 0 below the first row holds row names. The third test then catches what is
    // left of the heading area, the top left cell and column 1 from row 2 down. Cells from row 2
    // and column 2 on reach the standard painting.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int col = index.column();
        const QRect r = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        const int code = index.data(kObjectRole).toInt();
        if (row <= 1 && col >= 1) {
            p->save();
            p->fillRect(r, option.palette.button());
            // Moves the origin to the bottom left corner so that the text, turned by -90 degrees,
            // runs upwards. Row 1 starts 22 pixels up instead of 2, which leaves room for the 16
            // pixel icon below it.
            p->translate(r.left() + 2, r.bottom() - (row == 0 ? 2 : 22));
            p->rotate(-90);
            // After the rotation the cell's height is the length available to the text: a cell 20
            // wide and 100 high gives a rectangle of 100 by 18.
            p->drawText(QRect(0, 0, r.height(), r.width() - 2), Qt::AlignLeft | Qt::AlignVCenter, text);
            p->restore();
            if (row == 1 && code > 0)
                iconOf(code).paint(p, QRect(r.left() + 1, r.bottom() - 20, 16, 16));
            return;
        }
        if (col == 0 && row > 0) {
            p->save();
            p->fillRect(r, option.palette.button());
            if (code > 0)
                iconOf(code).paint(p, QRect(r.left() + 2, r.top(), 16, 16));
            p->drawText(r.adjusted(20, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            p->restore();
            return;
        }
        if (col <= 1 || row <= 1) {
            p->save();
            p->fillRect(r, option.palette.button());
            p->drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            p->restore();
            return;
        }
        // The option is const, so a copy carries the centring. It holds because showGrid sets no
        // alignment on the items, which would otherwise take precedence.
        QStyleOptionViewItem o(option);
        o.displayAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(p, o, index);
    }
};

} // namespace

// The owner and the controls must be in place before Reload, which reads the owner's selection and
// the current page.
TfrmMatrix::TfrmMatrix(TfrmObject *AOwner) : TqxForm(AOwner)
{
    setObjectName(QStringLiteral("frmMatrix"));
    SetOwnerForm(AOwner);
    build();
    FormCreated();
    CreateTaskButton();
    SetFormImage(this, 1);
    Reload(this);
}

TfrmMatrix::~TfrmMatrix() = default;

void TfrmMatrix::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tolMain"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto make = [this](const char *name, const QString &caption, int image) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        qxui::setImage(a, image);
        return a;
    };
    actRefresh = make("actRefresh", QString::fromUtf8(qxwords::RefreshCaption), 16);
    actOutput = make("actOutput", QString::fromUtf8(qxwords::OutputOCaption), 36);
    actExcel = make("actExcel", QString::fromUtf8(qxwords::ExcelOutputCaption), 44);
    actCopy = make("actCopy", QString::fromUtf8(qxwords::ClipboardOutputCaption), 21);
    actExit = make("actExit", QString::fromUtf8(qxwords::ExitCaption), 42);
    mnuOutput = new QMenu(QStringLiteral("マトリックス表(&O)"), this);
    mnuOutput->addAction(actExcel);
    mnuOutput->addAction(actCopy);
    actOutput->setMenu(mnuOutput);
    bar->addAction(actRefresh);
    bar->addAction(actOutput);
    // The tool bar creates the button when the action is added, so it can be fetched only
    // afterwards. actOutput has no handler of its own; a click opens its menu at once.
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(actOutput)))
        b->setPopupMode(QToolButton::InstantPopup);
    bar->addAction(actExit);
    qxui::ToolBarKeys(this, {bar});
    layout->addWidget(bar);

    pagMatrix = new QTabWidget(this);
    qxui::PageTabsLast(pagMatrix, this);
    pagMatrix->setObjectName(QStringLiteral("pagMatrix"));
    tabObject2 = new QWidget;
    tabObject1 = new QWidget;
    tabField = new QWidget;
    for (QWidget *page : {tabObject2, tabObject1, tabField}) {
        // Each page needs its own layout, because pagMatrixChange puts the table into the layout
        // of whichever page comes to the front.
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
    }
    pagMatrix->addTab(tabObject2, QStringLiteral("OBJECT＼被参照"));
    pagMatrix->addTab(tabObject1, QStringLiteral("OBJECT＼参照"));
    pagMatrix->addTab(tabField, QStringLiteral("項目＼表"));
    layout->addWidget(pagMatrix, 1);

    // Starts on tabObject2, the page added first and therefore the current one.
    grdMatrix = new QTableWidget(tabObject2);
    grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
    grdMatrix->horizontalHeader()->hide();
    grdMatrix->verticalHeader()->hide();
    grdMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // nothing in it is typed into: Tab goes on to the page tabs
    grdMatrix->setTabKeyNavigation(false);
    grdMatrix->setItemDelegate(new MatrixDelegate(grdMatrix));
    tabObject2->layout()->addWidget(grdMatrix);

    // Connected after the pages are added: adding the first page emits currentChanged, which would
    // call Reload before the table exists.
    connect(pagMatrix, &QTabWidget::currentChanged, this, [this] { pagMatrixChange(); });
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(this); });
    connect(actExcel, &QAction::triggered, this, [this] { qxui::guarded([this] { actExcelExecute(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { qxui::guarded([this] { actCopyExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
}

QSize TfrmMatrix::sizeHint() const
{
    // In a main area of 700 by 600 the limit is 630 by 540, so the hint becomes 630 by 480. The
    // minimum size still wins over that limit.
    QSize size(720, 480);
    if (frmMain && frmMain->mdiMain && frmMain->mdiMain->isVisible())
        size = size.boundedTo(frmMain->mdiMain->viewport()->size() * 9 / 10);
    return size.expandedTo(minimumSizeHint());
}

void TfrmMatrix::LoadWindowSize()
{
    LoadWindowPos(this, QStringLiteral("MATRIX"));
}

void TfrmMatrix::SaveWindowSize()
{
    SaveWindowPos(this, QStringLiteral("MATRIX"));
}

QString TfrmMatrix::PageTitle() const
{
    return pagMatrix->tabText(pagMatrix->currentIndex());
}

// Moves the table to the page in front, then reloads, since each page shows a different matrix.
// setParent hides a widget, hence the call to show().
void TfrmMatrix::pagMatrixChange()
{
    QWidget *page = pagMatrix->currentWidget();
    if (grdMatrix->parentWidget() != page) {
        grdMatrix->setParent(page);
        page->layout()->addWidget(grdMatrix);
        grdMatrix->show();
    }
    Reload(this);
}

// Rebuilds the matrix from the current selection. Both paths call FGrid.finish() before
// showGrid(); without an owner window the result is a table without objects.
void TfrmMatrix::Reload(QObject *)
{
    TfrmObject *s = OwnerForm();
    const QString caption = QStringLiteral("マトリックス表 - ") + (s ? s->SessionCaption() : QString());
    setWindowTitle(caption);
    SetTaskCaption(caption);
    FGrid.clear();
    if (!s) {
        FGrid.finish();
        showGrid();
        return;
    }
    QWidget *page = pagMatrix->currentWidget();
    const QList<TqxListItem *> rows = s->lstObject ? s->lstObject->SelectedItems() : QList<TqxListItem *>();
    // Where the arguments of a function stand in the list depends on how the list is displayed, so
    // the position is worked out once before the loop.
    const int argSub = objlist::FunctionArgumentsSubItem(s->g_TreeDispState, qxOption.TreeData);
    std::exception_ptr failure;
    int stoppedAt = -1;   // the rows read before Esc stopped the reading
    {
        qxui::BusyScope busy;
        grdMatrix->setUpdatesEnabled(false);
        // Its destructor runs on a normal end, on Esc and after an error alike, so the table is
        // not left with its updates switched off.
        struct Restore {
            TfrmMatrix *w;
            TfrmObject *s;
            ~Restore()
            {
                w->grdMatrix->setUpdatesEnabled(true);
                s->setDefMessage();
            }
        } restore{this, s};
        try {
            int count = 0;
            for (TqxListItem *row : rows) {
                // Tested before a row is read, so stoppedAt counts finished rows: Esc noticed
                // before the third row gives 2. Stopping before the first gives 0, which is why -1
                // stands for not stopped.
                if (qxui::escapePressed()) {
                    stoppedAt = count;
                    break;
                }
                qxui::setProgress(++count, rows.size());
                matrix::Object o;
                o.kind = ObjectKind::fromNumber(row->ImageIndex(), ObjectKind::Unknown);
                o.name = row->Caption();
                o.schema = row->SubItem(0);
                // PostgreSQL functions may share a name and differ in their arguments, so the name
                // alone does not identify one.
                if (o.kind == ObjectKind::Function) {
                    o.detail = row->SubItem(argSub);
                    o.oid = row->SubItem(8).toUInt();   // 0 when the list has none
                } else if (o.kind == ObjectKind::Trigger || o.kind == ObjectKind::Rule) {
                    o.detail = row->SubItem(11);
                }
                // Both object pages use the same function and differ in its last flag; the
                // remaining page collects columns instead.
                if (page == tabObject1)
                    matrix::addDependencyRow(FGrid, s->dbsMain, o, false);
                else if (page == tabObject2)
                    matrix::addDependencyRow(FGrid, s->dbsMain, o, true);
                else
                    matrix::addColumnsOf(FGrid, s->dbsMain, o);
            }
        } catch (...) {
            // Held back until the block ends, so that the busy state and the status message are
            // reset before the error is shown.
            failure = std::current_exception();
        }
    }
    // the rows built so far stay; an error shows once the window takes
    // input again
    FGrid.finish();
    showGrid();
    if (failure)
        qxui::showException(failure);
    else if (stoppedAt >= 0) {
        // the table holds the rows read before Esc, no more
        static const TRunRecord::Words words{"", "", "表に入れたオブジェクト", "", "", "", "表に入れなかったオブジェクト", false};
        TRunRecord::stoppedAt(words, rows.size(), stoppedAt).tell();
    }
}

// Copies FGrid into the widget and sizes the headings. Cells with neither text nor code get no
// item; the delegate then reads an empty text and code 0 for them.
void TfrmMatrix::showGrid()
{
    grdMatrix->clear();
    grdMatrix->setRowCount(FGrid.rowCount());
    grdMatrix->setColumnCount(FGrid.colCount());
    const QFontMetrics fm(font());
    // Caps a heading at 300 pixels, so one long name cannot stretch the table without limit.
    auto width = [&fm](const QString &t) { return qMin(300, fm.horizontalAdvance(t)); };
    int h0 = 20, h1 = 20, w0 = 40, w1 = 40;
    for (int r = 0; r < FGrid.rowCount(); ++r)
        for (int c = 0; c < FGrid.colCount(); ++c) {
            const QString t = FGrid.text(c, r);
            const int code = FGrid.object(c, r);
            if (t.isEmpty() && !code)
                continue;
            auto *item = new QTableWidgetItem(t);
            item->setData(kObjectRole, code);
            grdMatrix->setItem(r, c, item);
        }
    // These headings stand upright, so their text width becomes the row height. A text of 80
    // pixels asks for 86 in row 0 and 106 in row 1, where the delegate also draws an icon.
    for (int c = 1; c < FGrid.colCount(); ++c) {
        h0 = qMax(h0, width(FGrid.text(c, 0)) + 6);
        h1 = qMax(h1, width(FGrid.text(c, 1)) + 26);
    }
    // Here the text lies flat and sets the column width; the larger addition belongs to column 0,
    // which carries the icon.
    for (int r = 1; r < FGrid.rowCount(); ++r) {
        w0 = qMax(w0, width(FGrid.text(0, r)) + 26);
        w1 = qMax(w1, width(FGrid.text(1, r)) + 6);
    }
    grdMatrix->setRowHeight(0, h0);
    grdMatrix->setRowHeight(1, h1);
    grdMatrix->setColumnWidth(0, w0);
    grdMatrix->setColumnWidth(1, w1);
    // A data column has to hold one line of upright heading text, so the font's height decides its
    // width and not the cell's content.
    for (int c = 2; c < FGrid.colCount(); ++c)
        grdMatrix->setColumnWidth(c, fm.height() + 8);
}

void TfrmMatrix::actCopyExecute()
{
    // Esc leaves the clipboard as it was: no part of a matrix
    CopyRowsToClipboard(
        FGrid.rowCount(),
        [this](int r) {
            QStringList cells;
            for (int c = 0; c < FGrid.colCount(); ++c)
                cells << FGrid.text(c, r);
            return cells;
        },
        [this] {
            if (TfrmObject *s = OwnerForm())
                s->setDefMessage();
        },
        CopyOnEsc::KeepClipboard);
}

void TfrmMatrix::actExcelExecute()
{
    // Without a configured extension, .xlsx is used for the suggested name and the dialog's
    // filter.
    QString ext = qxOption.ExcelExt.toLower();
    if (ext.isEmpty())
        ext = QStringLiteral(".xlsx");
    QString dir = qxOption.ExcelDir;
    // The slash is added to a directory that is set: /data gives /data/MATRIX.xlsx as the starting
    // name. An empty directory stays empty, since a slash alone would point to the root.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    qxui::DialogRequest req;
    req.kind = qxui::DialogKind::SaveFile;
    req.text = QString::fromUtf8(qxwords::ExcelOutput);
    req.filter = QStringLiteral("Excelファイル (*%1);;すべてのファイル (*)").arg(ext);
    req.fileName = GetUniqueFileName(dir + QStringLiteral("MATRIX") + ext);
    req.directory = qxOption.ExcelDir;
    req.parent = this;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(req);
    // No path means the dialog was cancelled.
    if (a.paths.isEmpty())
        return;
    const QString path = a.paths.first();
    // Without a form workbook in the options, the target path itself is passed as the template.
    const QString templ = qxOption.ExcelFormMatrix.isEmpty() ? path : qxOption.ExcelFormMatrix;

    bool saved = false;
    {
        qxui::BusyScope busy;
        TfrmObject *s = OwnerForm();
        // Resets the status message when the block is left, also when writing throws; guarded()
        // deals with the error in the caller.
        struct Restore {
            TfrmObject *s;
            ~Restore()
            {
                if (s)
                    s->setDefMessage();
            }
        } restore{s};
        int row = 0;
        const int total = FGrid.rowCount();
        // The callback advances the progress display and returns true once Esc is pressed, which
        // asks the writer to stop.
        saved = matrix::writeWorkbook(FGrid, path, templ, qxOption.ExcelMatrixRow, qxOption.ExcelMatrixCol,
                                      PageTitle(), [&] {
                                          qxui::setProgress(++row, total);
                                          return qxui::escapePressed();
                                      });
    }
    // stopped by Esc: nothing was written, the file stays as it was
    if (!saved) {
        TRunRecord::stoppedAt(TRunRecord::RowsWritten, FGrid.rowCount(), 0, QStringLiteral("ファイルは保存していません。")).tell();
        return;
    }
    ShowMsg(QString::fromUtf8(qxwords::FileWritten), MB_ICONINFORMATION);
    // Remembered after a successful write, so a cancelled or stopped output does not change where
    // the next dialog starts.
    qxOption.ExcelDir = QFileInfo(path).absolutePath();
}
