/*
 * A list widget that gives its items two three-state boxes left of the text. An item's states live
 * in a TqxCheckListBoxDataWrapper under a private data role; getters read it through wrapper(),
 * which also checks the index, and setters change a copy and write it back. The delegate draws the
 * boxes from the same record, in slots of SlotWidth() pixels that hit() uses to tell which box was
 * clicked. User input goes through toggleL() and toggleR(), which couple the boxes and call the
 * handlers. Save() keeps a snapshot of the states by position for the later change tests.
 */
#include "shell/controls/qxchklst.h"

#include "platform/base/qxwords.h"
#include "platform/ui/qxexcept.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int WrapperRole = Qt::UserRole + 0x5143;

[[noreturn]] void listIndexError(int index)
{
    throw qxui::Error(QString::fromUtf8(qxwords::ListIndexOutOfRange).arg(index));
}
} // namespace

// Draws the two boxes in the slots left of the text, and the text in grey
// when the item's left box is disabled.
class TqxCheckListDelegate : public QStyledItemDelegate
{
public:
    explicit TqxCheckListDelegate(TqxCheckListBox *list) : QStyledItemDelegate(list), l(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const int text = option.fontMetrics.boundingRect(QStringLiteral("Wg")).height();
        const int glyph = l->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, l);
        // Room for the text, for the box with a pixel above and below it, and for what the base
        // class asks, whichever is tallest.
        s.setHeight(std::max({text, glyph + 2, s.height()}));
        s.setWidth(s.width() + 2 * l->SlotWidth());
        return s;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int w = l->SlotWidth();
        // An item without a stored record yields a default one: both boxes unchecked and enabled.
        const TqxCheckListBoxDataWrapper d = index.data(WrapperRole).value<TqxCheckListBoxDataWrapper>();
        const QRect row = option.rect;
        drawBox(painter, option, QRect(row.left(), row.top(), w, row.height()), d.FStateL,
                l->isEnabled() && !d.FDisabledL);
        drawBox(painter, option, QRect(row.left() + w, row.top(), w, row.height()), d.FStateR,
                l->isEnabled() && !d.FDisabledR);

        QStyleOptionViewItem opt = option;
        opt.rect.setLeft(row.left() + 2 * w);
        if (d.FDisabledL) {
            const QColor grey = option.palette.color(QPalette::Disabled, QPalette::Text);
            opt.palette.setColor(QPalette::Text, grey);
            opt.palette.setColor(QPalette::HighlightedText, grey);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    void drawBox(QPainter *p, const QStyleOptionViewItem &option, const QRect &slot, TCheckBoxState state,
                 bool enabled) const
    {
        QStyle *st = l->style();
        const int gw = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, l);
        const int gh = st->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, l);
        QStyleOptionButton b;
        b.initFrom(l);
        b.rect = QRect(slot.left() + (slot.width() - gw) / 2, slot.top() + (slot.height() - gh) / 2, gw, gh);
        // initFrom() copies the list's own state, such as focus and enabled; it is dropped so that
        // the box shows only its own.
        b.state = QStyle::State_None;
        if (enabled)
            b.state |= QStyle::State_Enabled;
        b.state |= state == cbChecked ? QStyle::State_On : state == cbGrayed ? QStyle::State_NoChange
                                                                            : QStyle::State_Off;
        p->save();
        if (l->Flat()) {
            // The glyph without its 3-D border, framed by a thin line.
            p->setClipRect(b.rect.adjusted(2, 2, -2, -2));
            st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, l);
            p->setClipping(false);
            p->setBrush(Qt::NoBrush);
            p->setPen(option.palette.color(QPalette::Dark));
            // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle. For
            // a 13-pixel box the clip keeps pixels 2 to 10 and the frame falls on 1 and 11, just
            // around them.
            p->drawRect(b.rect.adjusted(1, 1, -2, -2));
        } else {
            st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, l);
        }
        p->restore();
    }

    TqxCheckListBox *l;
};

TqxCheckListBox::TqxCheckListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new TqxCheckListDelegate(this));
    setUniformItemSizes(true);
}

int TqxCheckListBox::SlotWidth() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 2;
}

void TqxCheckListBox::setFlat(bool on)
{
    if (FFlat == on)
        return;
    FFlat = on;
    viewport()->update();
}

TqxCheckListBoxDataWrapper TqxCheckListBox::wrapper(int index) const
{
    if (index < 0 || index >= count())
        listIndexError(index);
    const QVariant v = item(index)->data(WrapperRole);
    return v.isValid() ? v.value<TqxCheckListBoxDataWrapper>() : TqxCheckListBoxDataWrapper();
}

void TqxCheckListBox::store(int index, const TqxCheckListBoxDataWrapper &w)
{
    // Takes the index as checked: the setters call wrapper() first, which throws for a bad one.
    QListWidgetItem *it = item(index);
    it->setData(WrapperRole, QVariant::fromValue(w));
    viewport()->update(visualItemRect(it));
}

bool TqxCheckListBox::CheckedL(int index) const { return wrapper(index).CheckedL(); }
bool TqxCheckListBox::CheckedR(int index) const { return wrapper(index).CheckedR(); }
TCheckBoxState TqxCheckListBox::StateL(int index) const { return wrapper(index).FStateL; }
TCheckBoxState TqxCheckListBox::StateR(int index) const { return wrapper(index).FStateR; }
bool TqxCheckListBox::ItemEnabledL(int index) const { return !wrapper(index).FDisabledL; }
bool TqxCheckListBox::ItemEnabledR(int index) const { return !wrapper(index).FDisabledR; }
qintptr TqxCheckListBox::ItemData(int index) const { return wrapper(index).FData; }

void TqxCheckListBox::setCheckedL(int index, bool Checked2)
{
    setStateL(index, Checked2 ? cbChecked : cbUnchecked);
}

void TqxCheckListBox::setCheckedR(int index, bool Checked)
{
    setStateR(index, Checked ? cbChecked : cbUnchecked);
}

void TqxCheckListBox::setStateL(int index, TCheckBoxState AState)
{
    TqxCheckListBoxDataWrapper w = wrapper(index);
    if (w.FStateL == AState)
        return;
    w.FStateL = AState;
    store(index, w);
}

void TqxCheckListBox::setStateR(int index, TCheckBoxState AState)
{
    TqxCheckListBoxDataWrapper w = wrapper(index);
    if (w.FStateR == AState)
        return;
    w.FStateR = AState;
    store(index, w);
}

void TqxCheckListBox::setItemEnabledL(int index, bool Value)
{
    TqxCheckListBoxDataWrapper w = wrapper(index);
    // The record keeps the inverse, a disabled flag, so that a fresh item starts enabled.
    if (w.FDisabledL == !Value)
        return;
    w.FDisabledL = !Value;
    store(index, w);
}

void TqxCheckListBox::setItemEnabledR(int index, bool Value)
{
    TqxCheckListBoxDataWrapper w = wrapper(index);
    if (w.FDisabledR == !Value)
        return;
    w.FDisabledR = !Value;
    store(index, w);
}

void TqxCheckListBox::setItemData(int index, qintptr value)
{
    TqxCheckListBoxDataWrapper w = wrapper(index);
    w.FData = value;
    // Written directly, without the repaint request of store(), because this value is not drawn.
    item(index)->setData(WrapperRole, QVariant::fromValue(w));
}

void TqxCheckListBox::Save()
{
    FSaveChecked.clear();
    FSaveChecked.reserve(count());
    // A snapshot value packs both states into one int: left checked and right greyed is 1 * 65536
    // + 2 = 65538. Disabled flags and item data are not in it, so altering those does not count as
    // a change.
    for (int i = 0; i < count(); ++i)
        FSaveChecked.append(snapshotValue(wrapper(i)));
}

bool TqxCheckListBox::IsChanged() const
{
    // Items are compared by position, so before the first Save() a filled list counts as changed
    // and an empty one does not.
    if (count() != FSaveChecked.size())
        return true;
    for (int i = 0; i < count(); ++i)
        if (snapshotValue(wrapper(i)) != FSaveChecked.at(i))
            return true;
    return false;
}

bool TqxCheckListBox::IsChangedLines(int index) const
{
    if (index < 0 || index >= count() || index >= FSaveChecked.size())
        return true;
    return snapshotValue(wrapper(index)) != FSaveChecked.at(index);
}

void TqxCheckListBox::ClickCheckL()
{
    if (OnClickCheckL)
        OnClickCheckL(this);
}

void TqxCheckListBox::ClickCheckR()
{
    if (OnClickCheckR)
        OnClickCheckR(this);
}

TCheckBoxState TqxCheckListBox::nextState(TCheckBoxState s, bool allowGrayed)
{
    // With greyed allowed, clicks run unchecked, greyed, checked, unchecked; without it, a greyed
    // box set by program goes to checked.
    switch (s) {
    case cbUnchecked:
        return allowGrayed ? cbGrayed : cbChecked;
    case cbChecked:
        return cbUnchecked;
    case cbGrayed:
    default:
        return cbChecked;
    }
}

void TqxCheckListBox::toggleL(int index)
{
    // Unlike the setters this ignores a bad index instead of throwing: keyPressEvent() passes
    // currentRow(), which is -1 when no item is current.
    if (index < 0 || index >= count() || !ItemEnabledL(index))
        return;
    setStateL(index, nextState(StateL(index), FAllowGrayed));
    // The handler sees the new state, already stored. It may also remove items, which is why the
    // index is tested again before the right box is looked at.
    ClickCheckL();
    // The right box cannot stay ticked without the left one.
    if (index < count() && StateL(index) == cbUnchecked && StateR(index) != cbUnchecked) {
        setStateR(index, cbUnchecked);
        ClickCheckR();
    }
}

void TqxCheckListBox::toggleR(int index)
{
    if (index < 0 || index >= count() || !ItemEnabledR(index))
        return;
    setStateR(index, nextState(StateR(index), FAllowGrayed));
    ClickCheckR();
    // Ticking the right box ticks the left one too.
    if (index < count() && StateR(index) == cbChecked && StateL(index) != cbChecked) {
        // Only a full tick reaches the left box; a right box turned grey leaves it alone.
        setStateL(index, cbChecked);
        ClickCheckL();
    }
}

void TqxCheckListBox::hit(const QPoint &pos)
{
    const QModelIndex idx = indexAt(pos);
    if (!idx.isValid())
        return;
    // Measured from the item's own edge, so scrolling does not matter. With a slot of 15 pixels, 0
    // to 14 hits the left box, 15 to 29 the right one, and the text beyond toggles nothing.
    const int x = pos.x() - visualRect(idx).left();
    const int w = SlotWidth();
    if (x >= 0 && x < w)
        toggleL(idx.row());
    else if (x >= w && x < 2 * w)
        toggleR(idx.row());
}

void TqxCheckListBox::mousePressEvent(QMouseEvent *e)
{
    // The base class goes first, so the clicked row is normally current and selected by the time a
    // handler runs.
    QListWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        hit(e->position().toPoint());
}

void TqxCheckListBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click toggles again, like every click.
    QListWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        hit(e->position().toPoint());
}

void TqxCheckListBox::keyPressEvent(QKeyEvent *e)
{
    // Space works on the left box only; with Ctrl or Alt the key keeps its meaning in the base
    // class.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        toggleL(currentRow());
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void TqxCheckListBox::focusInEvent(QFocusEvent *e)
{
    QListWidget::focusInEvent(e);
    if (FAutoSave)
        Save();
}
