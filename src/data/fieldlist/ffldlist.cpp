/*
 * Lets the user pick which columns of a table to show, by moving names between a list of chosen
 * columns and a list of the remaining ones. ShowWindow drives a run: it builds the dialog, fills
 * both lists from the catalog, restores the stored size, runs the dialog modally and hands the
 * chosen names back through the caller's list. The two lists are the only record of the choice, so
 * buttons, double clicks and keys all end in the same move routine. Size and maximized state are
 * kept in the registry between runs.
 */
#include "data/fieldlist/ffldlist.h"

#include "ddl/lookup.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "platform/pg/pgquery.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qximages.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxnamebox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString windowKey()
{
    return qxRegistryKey + QStringLiteral("\\GUI\\FIELDLIST");
}

// Moves the selected (or all) items of `from` to the end of `to`, in order.
void moveItems(QListWidget *from, QListWidget *to, bool all)
{
    // Row numbers are collected before anything changes, since taking items out shifts the rows
    // behind them.
    QList<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (all || from->item(i)->isSelected())
            rows << i;
    // Only the text is carried over, into a new item, so any other data set on an item would be
    // lost in a move.
    for (int r : rows)
        to->addItem(from->item(r)->text());
    // Runs from the last row up so that the numbers still to come stay valid: with rows 1 and 3,
    // removing 1 first would turn 3 into 2. takeItem gives up ownership, hence the delete.
    for (int k = rows.size() - 1; k >= 0; --k)
        delete from->takeItem(rows[k]);
}

QStringList texts(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

TfrmFieldList::TfrmFieldList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFieldList"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    qxui::setWindowImage(this, 12);
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto *lblSelect = new QLabel(QStringLiteral("表示する項目"), this);
    lblAll = new QLabel(QStringLiteral("選択可能な項目"), this);
    lblAll->setObjectName(QStringLiteral("lblAll"));
    lstSelect = new QListWidget(this);
    lstSelect->setObjectName(QStringLiteral("lstSelect"));
    lstAll = new QListWidget(this);
    lstAll->setObjectName(QStringLiteral("lstAll"));
    for (QListWidget *l : {lstSelect, lstAll}) {
        // the items are the catalog's column names, shown apart from their twins
        ShowNamesWhole(l);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Routes the lists' key presses through eventFilter, which gives Enter and Delete their
        // meaning here.
        l->installEventFilter(this);
    }
    tolInsDel = new QToolBar(this);
    tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
    tolInsDel->setOrientation(Qt::Vertical);
    // Each call appends its button to the vertical bar, so the order of the calls below is the
    // order from top to bottom.
    auto tool = [this](const char *name, const QString &hint, int image, void (TfrmFieldList::*slot)()) {
        auto *b = new QToolButton(tolInsDel);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        qxui::setImage(b, image);
        tolInsDel->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    btnInsAll = tool("btnInsAll", QString::fromUtf8(qxwords::AddAll), 31, &TfrmFieldList::btnInsAllClick);
    btnIns = tool("btnIns", QString::fromUtf8(qxwords::Add), 32, &TfrmFieldList::btnInsClick);
    btnDel = tool("btnDel", QString::fromUtf8(qxwords::Delete), 33, &TfrmFieldList::btnDelClick);
    btnDelAll = tool("btnDelAll", QString::fromUtf8(qxwords::DeleteAll), 34, &TfrmFieldList::btnDelAllClick);
    grid->addWidget(lblSelect, 0, 0);
    grid->addWidget(lblAll, 0, 2);
    grid->addWidget(lstSelect, 1, 0);
    grid->addWidget(tolInsDel, 1, 1, Qt::AlignCenter);
    grid->addWidget(lstAll, 1, 2);
    // Both list columns take an equal share of extra width, while the button column between them
    // gets none.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSelect = new QToolButton(this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setText(QString::fromUtf8(qxwords::SelectCaption));
    btnExit = new QToolButton(this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setText(QString::fromUtf8(qxwords::CloseCaption));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnExit);
    outer->addLayout(buttons);
    // Accepts even when nothing has been chosen; ShowWindow checks for that case afterwards.
    connect(btnSelect, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QToolButton::clicked, this, &QDialog::reject);
    // The item passed by the signal is ignored: whatever is selected at that moment moves.
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    resize(420, 320);
}

// Enter in the available list adds the selection and Delete in the chosen list removes it.
// Returning true keeps the key from the list itself; other events go on to the base class.
bool TfrmFieldList::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (o == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;
        }
        if (o == lstSelect && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmFieldList::btnInsClick()
{
    moveItems(lstAll, lstSelect, false);
}

void TfrmFieldList::btnDelClick()
{
    moveItems(lstSelect, lstAll, false);
}

void TfrmFieldList::btnInsAllClick()
{
    moveItems(lstAll, lstSelect, true);
}

void TfrmFieldList::btnDelAllClick()
{
    moveItems(lstSelect, lstAll, true);
}

// Returns the whole list in row order, whether or not the rows are highlighted.
QStringList TfrmFieldList::Chosen() const
{
    return texts(lstSelect);
}

QStringList TfrmFieldList::Available() const
{
    return texts(lstAll);
}

// Splits the columns in catalog order, so the order of fieldList is not kept and entries matching
// no column are dropped. With columns a and b, a fieldList of a puts a on the chosen side and b on
// the available side; a fieldList of both ends with both available and none chosen.
void TfrmFieldList::Fill(const QStringList &columns, const QStringList &fieldList)
{
    lstSelect->clear();
    lstAll->clear();
    for (const QString &c : columns) {
        // An entry may be stored plain or in its quoted form, so both spellings are tried.
        if (fieldList.contains(c) || fieldList.contains(sqltext::quoteCatalogIdent(c, qxNameCase())))
            lstSelect->addItem(c);
        else
            lstAll->addItem(c);
    }
    // With nothing left to choose from, the dialog starts from scratch.
    if (lstAll->count() == 0)
        btnDelAllClick();
}

void TfrmFieldList::loadSize()
{
    TqxRegistry reg;
    if (!reg.OpenKeyReadOnly(windowKey()))
        return;
    // 2 stands for maximized, matching what saveSize writes; the stored width and height are then
    // not applied.
    const int state = reg.GetInteger(QStringLiteral("WindowState"), 0);
    if (state == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // The current size serves as the default, so a missing value leaves that dimension as it is.
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
}

void TfrmFieldList::saveSize()
{
    TqxRegistry reg;
    if (!reg.OpenKey(windowKey(), true))
        return;
    const int state = isMaximized() ? 2 : 0;
    reg.WriteInteger(QStringLiteral("WindowState"), state);
    // A maximized window's dimensions are not written, so an earlier stored 500 by 400 stays in
    // the key.
    if (state == 0) {
        reg.WriteInteger(QStringLiteral("Width"), width());
        reg.WriteInteger(QStringLiteral("Height"), height());
    }
}

// Returns true only when the dialog was accepted with at least one column chosen; otherwise
// FieldList is left untouched. The names come back as the catalog spells them, even where the
// incoming entry was quoted. AOwner must not be null, as its connection and screen position are
// used.
bool TfrmFieldList::ShowWindow(TfrmObject *AOwner, const QString &Schema, const QString &TableName,
                               QStringList &FieldList)
{
    TfrmFieldList dlg(AOwner);
    pg::Connection &conn = AOwner->dbsMain;
    const TRecParam p = MakeRecParam(conn.param(QStringLiteral("Server")), conn.param(QStringLiteral("Database")), Schema,
                                     conn.param(QStringLiteral("Port")), conn.param(QStringLiteral("User_Name")),
                                     QString(), TableName, QString(), QString());
    dlg.setWindowTitle(QStringLiteral("項目一覧 - ") + GetRecParamCaption(p, 3, false));
    const QPoint origin = AOwner->mapToGlobal(QPoint(0, 0));
    // Shifts the dialog right of the owner's corner by the height of a title bar; the position is
    // worked out anew each time and never stored.
    dlg.move(origin.x() + dlg.style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
    bool replaced = false;
    try {
        // Partitioned tables, materialized views and foreign tables count too.
        dlg.Fill(ddl::relationColumnNames(conn, Schema, TableName), FieldList);
        dlg.loadSize();
        if (qxui::Dialogs::exec(&dlg) == QDialog::Accepted && dlg.lstSelect->count() > 0) {
            FieldList = dlg.Chosen();
            replaced = true;
        }
    } catch (...) {
        dlg.saveSize();
        throw;
    }
    dlg.saveSize();
    return replaced;
}
