/*
 * Builds two lists with four buttons between them and moves rows from one to the other. Button
 * clicks, double clicks and the keys caught by the event filter all end in the static MoveRows,
 * which adds copies of the row texts to one list and deletes the items from the other, so a
 * pointer to an item must not be kept across a move. SetColumns belongs before the filling: it
 * empties both lists, and MoveRows takes the number of texts to carry from the source list's
 * columns. Reconcile needs both lists filled.
 */
#include "datatools/common/listpair.h"

#include "core/ui/qxnamebox.h"
#include "platform/base/qxwords.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxpagetabs.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Puts the caption and the sub-items into one list, so rows can be compared or copied whole.
// Sub-items count from 0 behind the caption: columns = 3 gives the caption, SubItem(0) and
// SubItem(1). The caption is there even for columns = 0.
QStringList rowTexts(const TqxListItem *item, int columns)
{
    QStringList out;
    out << item->Caption();
    for (int i = 0; i + 1 < columns; ++i)
        out << item->SubItem(i);
    return out;
}

TqxListView *makeList(QWidget *parent, const QString &name)
{
    auto *l = new TqxListView(parent);
    l->setObjectName(name);
    l->setMultiSelect(true);
    l->setSortID(0);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShowNamesWhole(l);
    return l;
}

} // namespace

TListPair::TListPair(QWidget *parent, const QStringList &names, const QString &selectCaption,
                     const QString &allCaption)
    : QObject(parent)
{
    panel = new QWidget(parent);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    lblSelect = new QLabel(selectCaption, panel);
    lblAll = new QLabel(allCaption, panel);
    lstSelect = makeList(panel, names.value(0));
    lstAll = makeList(panel, names.value(1));
    lblSelect->setBuddy(lstSelect);
    lblAll->setBuddy(lstAll);
    auto *buttons = new QWidget(panel);
    auto *col = new QVBoxLayout(buttons);
    col->addStretch(1);
    // Each entry holds the address of a member pointer, so the loop can store the new button in
    // its member. The order must stay that of names, whose entries 2 to 5 name these buttons; a
    // name left out gives an empty object name.
    const struct {
        QToolButton **b;
        const char *hint;
        int image;
    } defs[] = {{&btnAddAll, qxwords::AddAll, 31}, {&btnAdd, qxwords::Add, 32}, {&btnDel, qxwords::Delete, 33}, {&btnDelAll, qxwords::DeleteAll, 34}};
    int n = 2;
    for (const auto &d : defs) {
        auto *b = new QToolButton(buttons);
        b->setObjectName(names.value(n++));
        b->setToolTip(QString::fromUtf8(d.hint));
        b->setText(QString::fromUtf8(d.hint));
        qxui::setImage(b, d.image);
        col->addWidget(b);
        *d.b = b;
    }
    col->addStretch(1);
    // the buttons stand between the lists: Tab takes them in that order
    qxui::TabOrder({lstSelect, btnAddAll, btnAdd, btnDel, btnDelAll, lstAll});
    grid->addWidget(lblSelect, 0, 0);
    grid->addWidget(lblAll, 0, 2);
    grid->addWidget(lstSelect, 1, 0);
    grid->addWidget(buttons, 1, 1);
    grid->addWidget(lstAll, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(btnAddAll, &QToolButton::clicked, this, [this] { MoveRows(lstAll, lstSelect, true); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { MoveRows(lstAll, lstSelect, false); });
    connect(btnDel, &QToolButton::clicked, this, [this] { MoveRows(lstSelect, lstAll, false); });
    connect(btnDelAll, &QToolButton::clicked, this, [this] { MoveRows(lstSelect, lstAll, true); });
    // The clicked index is not used: a double click moves the whole selection.
    connect(lstAll, &QAbstractItemView::doubleClicked, this, [this] { MoveRows(lstAll, lstSelect, false); });
    connect(lstSelect, &QAbstractItemView::doubleClicked, this, [this] { MoveRows(lstSelect, lstAll, false); });
    lstAll->installEventFilter(this);
    lstSelect->installEventFilter(this);
}

bool TListPair::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Returning true keeps the key from the list's own handling. Return and the keypad's Enter
        // are different key codes, so both are tested.
        if (o == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            MoveRows(lstAll, lstSelect, false);
            return true;
        }
        if (o == lstSelect && key == Qt::Key_Delete) {
            MoveRows(lstSelect, lstAll, false);
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

void TListPair::SetColumns(const QList<QPair<QString, int>> &columns)
{
    for (TqxListView *l : {lstSelect, lstAll}) {
        l->ClearItems();
        l->ClearColumns();
        for (const auto &c : columns)
            l->AddColumn(c.first, c.second);
    }
}

void TListPair::Clear()
{
    lstSelect->ClearItems();
    lstAll->ClearItems();
}

void TListPair::MoveRows(TqxListView *from, TqxListView *to, bool all)
{
    // The items are gathered first, since deleting while walking by index would shift the rows
    // still to come.
    QList<TqxListItem *> rows;
    if (all) {
        for (int i = 0; i < from->ItemCount(); ++i)
            rows << from->Item(i);
    } else {
        rows = from->SelectedItems();
    }
    if (rows.isEmpty())
        return;
    const int columns = qMax(1, from->ColumnCount());
    to->BeginUpdate();
    from->BeginUpdate();
    for (TqxListItem *item : std::as_const(rows)) {
        const QStringList texts = rowTexts(item, columns);
        to->AddItem(texts.first(), texts.mid(1));
    }
    // Deleting waits until the copies are made, because their texts are read from these items.
    for (TqxListItem *item : std::as_const(rows))
        from->DeleteItem(item);
    from->EndUpdate();
    to->EndUpdate();
}

void TListPair::Reconcile(int keyColumns)
{
    lstSelect->BeginUpdate();
    lstAll->BeginUpdate();
    // Goes from the last row up, so deleting row i leaves the indexes still to visit unchanged. A
    // match uses up its available row: with a key twice in the target list and once in the
    // available list, the lower target row stays and the upper one goes.
    for (int i = lstSelect->ItemCount() - 1; i >= 0; --i) {
        TqxListItem *target = lstSelect->Item(i);
        const QStringList key = rowTexts(target, keyColumns);
        TqxListItem *match = nullptr;
        for (int j = 0; j < lstAll->ItemCount() && !match; ++j)
            if (rowTexts(lstAll->Item(j), keyColumns) == key)
                match = lstAll->Item(j);
        if (match)
            lstAll->DeleteItem(match);
        else
            lstSelect->DeleteItem(target);
    }
    lstAll->EndUpdate();
    lstSelect->EndUpdate();
}
