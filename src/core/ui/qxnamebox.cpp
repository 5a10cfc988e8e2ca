#include "core/ui/qxnamebox.h"

#include <QAbstractItemView>
#include <QComboBox>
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

QString NameAt(const QComboBox *box, int index)
{
    if (index < 0 || index >= box->count())
        return QString();
    const QVariant data = box->itemData(index);
    return data.userType() == QMetaType::QString ? data.toString() : box->itemText(index);
}

int NameIndex(const QComboBox *box, const QString &name)
{
    for (int i = 0; i < box->count(); ++i)
        if (NameAt(box, i) == name)
            return i;
    return -1;
}

void AddName(QComboBox *box, const QString &name)
{
    box->addItem(ShownName(name), name);
}

void SetNames(QComboBox *box, const QStringList &names)
{
    const QSignalBlocker block(box);
    const bool typed = box->isEditable();
    const QString text = box->currentText();
    const QString picked = typed ? QString() : PickedName(box);
    box->clear();
    for (const QString &n : names)
        AddName(box, n);
    if (typed)
        box->setEditText(text);
    else
        box->setCurrentIndex(NameIndex(box, picked));
}

int ShownIndex(const QComboBox *box)
{
    const QString text = box->currentText();
    const int current = box->currentIndex();
    if (current >= 0 && box->itemText(current) == text)
        return current;
    return box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString PickedName(const QComboBox *box)
{
    const int shown = ShownIndex(box);
    if (shown >= 0)
        return NameAt(box, shown);
    return box->isEditable() ? NameOfTyped(box->currentText()) : QString();
}

void SetPickedName(QComboBox *box, const QString &name)
{
    const int i = NameIndex(box, name);
    if (i >= 0) {
        box->setCurrentIndex(i);
        if (box->isEditable())
            box->setEditText(box->itemText(i));
    } else if (box->isEditable()) {
        box->setEditText(ShownName(name));
    }
}
