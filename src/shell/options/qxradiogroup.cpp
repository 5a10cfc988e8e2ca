/*
 * Lays out radio buttons whose group ids equal their item order, so index and button convert
 * directly through the QButtonGroup.
 */
#include "shell/options/qxradiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TqxRadioGroup::TqxRadioGroup(const QString &title, const QStringList &items, QWidget *parent, int columns)
    : QGroupBox(title, parent), FGroup(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    // Rounds up, and items fill column by column: 5 items in 2 columns give 3 rows, so item 3
    // starts the second column.
    const int rows = (int(items.size()) + columns - 1) / qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        FGroup->addButton(b, i);
        grid->addWidget(b, i % qMax(1, rows), i / qMax(1, rows));
    }
    connect(FGroup, &QButtonGroup::idClicked, this, &TqxRadioGroup::Clicked);
}

int TqxRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TqxRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = FGroup->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: none chosen.
    FGroup->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off during this
    // loop; ItemIndex() then returns -1.
    for (QAbstractButton *b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
}

int TqxRadioGroup::Count() const
{
    return int(FGroup->buttons().size());
}

QRadioButton *TqxRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton *>(FGroup->button(index));
}
