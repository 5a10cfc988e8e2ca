#include "core/ui/qxnamebox.h"

#include "core/options/qxsub_option.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

QString TNameDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.userType() == QMetaType::QString)
        return ShownName(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}

void ShowNamesWhole(QAbstractItemView *view)
{
    view->setItemDelegate(new TNameDelegate(view));
}

void ShowNamesWhole(QAbstractItemView *view, int column)
{
    // one delegate of the view serves all its name columns
    auto *names = view->findChild<TNameDelegate *>(QStringLiteral("nameDelegate"), Qt::FindDirectChildrenOnly);
    if (!names) {
        names = new TNameDelegate(view);
        names->setObjectName(QStringLiteral("nameDelegate"));
    }
    view->setItemDelegateForColumn(column, names);
}

void LowerCaseTyping(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (qxOption.UseLowerName)
            return;
        const QString lower = text.toLower();
        if (lower == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(pos);
    });
}

// ---------------------------------------------------------------------------
// TNameBox

TNameBox::TNameBox(QWidget *parent, Keys keys) : TqxComboBox(parent), FKeys(keys)
{
    if (keys == Keys::Plain) {
        setWantReturns(false);
        setWantArrow(false);
        setMaxVisibleItems(10);   // a drop-down's own number
    }
}

void TNameBox::setEditable(bool editable)
{
    if (FKeys == Keys::Form)
        TqxComboBox::setEditable(editable);
    else
        QComboBox::setEditable(editable);
}

void TNameBox::LowerCaseTyping()
{
    if (QLineEdit *e = QComboBox::lineEdit())
        ::LowerCaseTyping(e);
}

void TNameBox::OnReturn(const std::function<void()> &f)
{
    if (QLineEdit *e = QComboBox::lineEdit())
        connect(e, &QLineEdit::returnPressed, this, f);
}

void TNameBox::OnEditingFinished(const std::function<void()> &f)
{
    if (QLineEdit *e = QComboBox::lineEdit())
        connect(e, &QLineEdit::editingFinished, this, f);
}

void TNameBox::SelectText()
{
    setFocus();
    if (QLineEdit *e = QComboBox::lineEdit())
        e->selectAll();
}

QWidget *TNameBox::Editor() const
{
    return QComboBox::lineEdit();
}

void TNameBox::changeEvent(QEvent *e)
{
    // a plain drop-down keeps the style's colours when it is disabled
    if (FKeys == Keys::Form)
        TqxComboBox::changeEvent(e);
    else
        QComboBox::changeEvent(e);
}

// ---------------------------------------------------------------------------
// Reading and filling a name box (through the drop-down's own readers: the
// box's are deleted)

namespace {

const QComboBox *combo(const TNameBox *box)
{
    return box;
}

} // namespace

QString NameAt(const TNameBox *box, int index)
{
    const QComboBox *b = combo(box);
    if (index < 0 || index >= b->count())
        return QString();
    const QVariant data = b->itemData(index);
    return data.userType() == QMetaType::QString ? data.toString() : b->itemText(index);
}

int NameIndex(const TNameBox *box, const QString &name)
{
    for (int i = 0; i < box->count(); ++i)
        if (NameAt(box, i) == name)
            return i;
    return -1;
}

void AddName(TNameBox *box, const QString &name)
{
    box->addItem(ShownName(name), name);
}

void SetNames(TNameBox *box, const QStringList &names)
{
    const QSignalBlocker block(box);
    const bool typed = box->isEditable();
    const QString text = combo(box)->currentText();
    const QString picked = typed ? QString() : PickedName(box);
    box->clear();
    for (const QString &n : names)
        AddName(box, n);
    if (typed)
        box->setEditText(text);
    else
        box->setCurrentIndex(NameIndex(box, picked));
}

int ShownIndex(const TNameBox *box)
{
    const QComboBox *b = combo(box);
    const QString text = b->currentText();
    const int current = b->currentIndex();
    if (current >= 0 && b->itemText(current) == text)
        return current;
    return b->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString PickedName(const TNameBox *box)
{
    const int shown = ShownIndex(box);
    if (shown >= 0)
        return NameAt(box, shown);
    return box->isEditable() ? NameOfTyped(combo(box)->currentText()) : QString();
}

QString TypedText(const TNameBox *box)
{
    return ShownIndex(box) >= 0 || !box->isEditable() ? QString() : combo(box)->currentText();
}

void SetPickedName(TNameBox *box, const QString &name)
{
    const int i = NameIndex(box, name);
    if (i >= 0) {
        box->setCurrentIndex(i);
        if (box->isEditable())
            box->setEditText(combo(box)->itemText(i));
    } else if (box->isEditable()) {
        box->setEditText(ShownName(name));
    }
}

QListWidgetItem *AddNameItem(QListWidget *list, const QString &name, const QString &shown)
{
    auto *item = new QListWidgetItem(shown.isNull() ? ShownName(name) : shown, list);
    item->setData(Qt::UserRole, name);
    return item;
}

QString ItemName(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}
