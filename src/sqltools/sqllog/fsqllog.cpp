/*
 * Shows the SQL log in a modal dialog where entries can be searched, reordered, deleted and
 * picked. ShowWindow is the way in: it fills the list, restores the size, runs the dialog and
 * returns the picked row or -1. Row i of lstSQL stands for entry i of the global SQLLogList, and
 * the preview, the search and the returned row rely on that. So deleting and moving change both
 * lists together, and take effect in the log at once, even if the dialog is then cancelled.
 */
#include "sqltools/sqllog/fsqllog.h"
#include "core/ui/qxnamebox.h"
#include "platform/base/qxwords.h"
#include "sqltools/sqllog/sqllog.h"

#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxtoolkeys.h"
#include "platform/ui/qxbusy.h"
#include "core/editor/qxmemo.h"
#include "platform/text/qxjpformat.h"
#include "core/options/qxreg.h"
#include "core/ui/qxstdctl.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxsub_msg.h"
#include "core/options/qxsub_option.h"
#include "platform/text/qxtextfile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item data holding the search mark: 1 for a hit, 0 for none. Before the first search it is unset,
// which toInt reads as 0, so IsHit is false.
const int HitRole = Qt::UserRole + 1;

QString guiKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\SQLLOG");
}

// An empty hint is replaced by the caption as the tool tip. A button without a caption, such as
// btnUp, shows its icon alone; one with a caption and no hint, such as btnSelect, shows both and
// is at least 78 wide.
QToolButton *button(QToolBar *bar, const char *name, const QString &caption, const QString &hint, int image)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint.isEmpty() ? caption : hint);
    qxui::setImage(b, image);
    b->setToolButtonStyle(caption.isEmpty() || caption == hint ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        b->setMinimumWidth(78);
    bar->addWidget(b);
    return b;
}


} // namespace

TfrmSQLLog::TfrmSQLLog(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmSQLLog"));
    setWindowTitle(QStringLiteral("SQL 一覧"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    if (AOwner)
        setWindowIcon(AOwner->windowIcon());
    resize(532, 446);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bars = new QHBoxLayout;
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    btnSelect = button(tolCmd, "btnSelect", QString::fromUtf8(qxwords::SelectCaption), QString(), 15);
    btnExit = button(tolCmd, "btnExit", QString::fromUtf8(qxwords::ExitCaption), QString(), 42);
    auto *tolEdit = new QToolBar(this);
    tolEdit->setObjectName(QStringLiteral("tolEdit"));
    btnUp = button(tolEdit, "btnUp", QString(), QString::fromUtf8(qxwords::MoveUp), 35);
    btnDown = button(tolEdit, "btnDown", QString(), QString::fromUtf8(qxwords::MoveDown), 36);
    btnDel = button(tolEdit, "btnDel", QString(), QString::fromUtf8(qxwords::Delete), 41);
    tolEdit->addSeparator();
    btnFind = button(tolEdit, "btnFind", QString(), QString::fromUtf8(qxwords::Search), 23);
    pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto *fl = new QHBoxLayout(pnlFind);
    fl->setContentsMargins(2, 2, 2, 2);
    txtFind = new TqxStrEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // Return starts the search through eventFilter, so the box must not take it as text.
    txtFind->setWantReturns(false);
    fl->addWidget(txtFind);
    bars->addWidget(tolCmd);
    bars->addWidget(tolEdit);
    bars->addWidget(pnlFind, 1);
    // Alt with a button's letter runs it wherever the focus is in the
    // window (the search box, the statement), and types nothing
    qxui::ToolBarKeys(this, {tolCmd, tolEdit});
    v->addLayout(bars);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splSQL"));
    lstSQL = new QListWidget(split);
    lstSQL->setObjectName(QStringLiteral("lstSQL"));
    lstSQL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSQL->setUniformItemSizes(true);
    txtSQL = new TqxMemo(split);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setReadOnly(true);
    ApplyEditorSetting(txtSQL);
    split->addWidget(lstSQL);
    split->addWidget(txtSQL);
    split->setStretchFactor(0, 1);
    split->setSizes({326, 120});
    v->addWidget(split, 1);

    connect(btnSelect, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnSelectClick(); }); });
    connect(btnExit, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnExitClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnDelClick(); }); });
    connect(btnUp, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnUpClick(); }); });
    connect(btnDown, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnDownClick(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { qxui::guarded([this] { btnFindClick(); }); });
    connect(lstSQL, &QListWidget::itemDoubleClicked, this, [this] { qxui::guarded([this] { btnSelectClick(); }); });
    // Follows the current row and not the click, so moving with the arrow keys updates the
    // statement too.
    connect(lstSQL, &QListWidget::currentRowChanged, this, [this] { qxui::guarded([this] { lstSQLClick(); }); });
    // the search box takes the character case of names: as typed, or lower
    // case when names are written in lower case
    LowerCaseTyping(txtFind);
    // The filter has to see the keys before the two widgets do, as eventFilter gives Enter and
    // Delete a meaning of their own there.
    lstSQL->installEventFilter(this);
    txtFind->installEventFilter(this);
}

TfrmSQLLog::~TfrmSQLLog() = default;

// Returning true ends the handling of a key, so neither the widget nor the dialog acts on it a
// second time. Enter depends on the focus: in the list it picks the entry, in the search box it
// starts the search.
bool TfrmSQLLog::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == lstSQL && enter) {
            qxui::guarded([this] { btnSelectClick(); });
            return true;
        }
        if (o == lstSQL && k->key() == Qt::Key_Delete) {
            qxui::guarded([this] { btnDelClick(); });
            return true;
        }
        if (o == txtFind && enter) {
            qxui::guarded([this] { btnFindClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Adds one row for each log entry, whatever happens while reading it, so that row numbers and log
// positions stay equal.
void TfrmSQLLog::FillList()
{
    lstSQL->clear();
    for (const QString &name : SQLLogList) {
        QString caption;
        const QString path = sqllog::EntryPath(name);
        QString text;
        if (!path.isEmpty() && sqllog::ReadEntryFile(name, text)) {
            const QDateTime when = QFileInfo(path).lastModified();
            if (when.isValid()) {
                // The caption is the file's time, four blanks and up to the first five lines of
                // the statement joined by blanks, which keeps the row on a single line.
                const QStringList lines = qxtext::splitLines(text).mid(0, 5);
                caption = qxjp::dateTimeText(when) + QStringLiteral("    ") + lines.join(QLatin1Char(' '));
            }
        }
        // an unreadable entry keeps its place as an empty line
        lstSQL->addItem(caption);
    }
}

bool TfrmSQLLog::IsHit(int i) const
{
    const QListWidgetItem *item = lstSQL->item(i);
    return item && item->data(HitRole).toInt() == 1;
}

void TfrmSQLLog::lstSQLClick()
{
    QString text;
    sqllog::ReadEntry(lstSQL->currentRow(), text);
    txtSQL->setText(text);
    // Setting the text is itself an edit, so the undo history is emptied to keep nothing of the
    // entry shown before.
    txtSQL->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    txtSQL->setCursorPosition(0, 0);
}

void TfrmSQLLog::btnSelectClick()
{
    FIsSelect = true;
    // Without a current row there is nothing to return, so the dialog stays open.
    if (lstSQL->currentRow() >= 0)
        accept();
}

void TfrmSQLLog::btnExitClick()
{
    lstSQL->setCurrentRow(-1);
    reject();
}

// Handles closing by the window frame. QDialog::closeEvent rejects a visible dialog, so ShowWindow
// then returns -1.
void TfrmSQLLog::closeEvent(QCloseEvent *e)
{
    if (!FIsSelect) {
        lstSQL->setCurrentRow(-1);
        lstSQL->clear();
    }
    FIsSelect = false;
    QDialog::closeEvent(e);
}

void TfrmSQLLog::btnDelClick()
{
    // Goes from the last row up, so that a removal does not shift the rows still to be tested:
    // with rows 1 and 3 selected, 3 goes first and 1 keeps its place.
    for (int i = lstSQL->count() - 1; i >= 0; --i) {
        if (!lstSQL->item(i)->isSelected())
            continue;
        if (i < SQLLogList.size())
            SQLLogList.removeAt(i);
        // takeItem hands the item over to the caller, which has to delete it. The entry leaves the
        // log list here; its file is not touched.
        delete lstSQL->takeItem(i);
    }
}

// Exchanges the current row with its neighbour, delta being -1 for up and 1 for down. A move past
// either end does nothing: from row 0 with delta -1, j is -1.
void TfrmSQLLog::moveItem(int delta)
{
    if (lstSQL->selectedItems().size() > 1) {
        ShowMsg(QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"), MB_ICONWARNING);
        return;
    }
    if (lstSQL->selectedItems().size() != 1)
        return;
    const int i = lstSQL->currentRow();
    const int j = i + delta;
    if (i < 0 || j < 0 || j >= lstSQL->count())
        return;
    // The log has to be changed before setCurrentRow below, because that makes lstSQLClick read
    // the entry by its row number.
    if (i < SQLLogList.size() && j < SQLLogList.size())
        SQLLogList.swapItemsAt(i, j);
    QListWidgetItem *item = lstSQL->takeItem(i);
    lstSQL->insertItem(j, item);
    lstSQL->setCurrentRow(j);
    // Leaves the moved row as the single selected one, so that pressing the button again passes
    // the test for one selected row.
    lstSQL->clearSelection();
    item->setSelected(true);
}

void TfrmSQLLog::btnUpClick()
{
    moveItem(-1);
}

void TfrmSQLLog::btnDownClick()
{
    moveItem(1);
}

void TfrmSQLLog::btnFindClick()
{
    const QString find = txtFind->text();
    // A search of blanks alone leaves the earlier marks as they are. Otherwise the text is used
    // untrimmed, so blanks around a word count as part of it.
    if (find.trimmed().isEmpty())
        return;
    qxui::WaitCursor wait;
    const QString upper = find.toUpper();
    for (int i = 0; i < lstSQL->count() && i < SQLLogList.size(); ++i) {
        QString text;
        if (!sqllog::ReadEntry(i, text))
            continue; // an unreadable entry keeps its mark
        // Both sides are upper-cased, so "select" also finds "Select". Each entry that can be read
        // is marked anew, and a default brush takes the blue of an earlier hit away.
        const bool hit = text.toUpper().contains(upper);
        QListWidgetItem *item = lstSQL->item(i);
        item->setData(HitRole, hit ? 1 : 0);
        item->setForeground(hit ? QBrush(Qt::blue) : QBrush());
    }
    lstSQL->viewport()->update();
}

int TfrmSQLLog::ShowWindow(QWidget *AOwner)
{
    TfrmSQLLog w(AOwner);
    w.FillList();
    if (AOwner) {
        // Puts the dialog near the owner's top left corner, moved right by the height of a title
        // bar.
        const QPoint origin = AOwner->mapToGlobal(QPoint(0, 0));
        const int caption = w.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        w.move(origin.x() + caption, origin.y());
    }
    {
        TqxRegistry reg;
        if (reg.KeyExists(guiKey()) && reg.OpenKey(guiKey(), false)) {
            const int width = reg.GetInteger(QStringLiteral("Width"), w.width());
            const int height = reg.GetInteger(QStringLiteral("Height"), w.height());
            reg.CloseKey();
            // The size set in the constructor stays when the key is missing or a stored value is
            // not positive.
            if (width > 0 && height > 0)
                w.resize(width, height);
        }
    }
    // Saves the size on each way out, even when exec throws. The guard is declared after w and so
    // is destroyed before it, while the dialog still exists.
    struct SaveSize {
        TfrmSQLLog &w;
        ~SaveSize()
        {
            // A minimized or maximized size is not stored, so the last normal size remains.
            if (w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
                return;
            WriteWindowSettings(guiKey(), [&](TqxRegistry &reg) { WriteFrameSize(reg, &w); });
        }
    } save{w};
    const int rc = qxui::Dialogs::exec(&w);
    if (rc != QDialog::Accepted)
        return -1;
    // The row counts in the log as it stands now, after deletions and moves made in the dialog, so
    // the caller can use it as an index into SQLLogList.
    return w.lstSQL->currentRow();
}
