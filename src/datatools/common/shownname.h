#pragma once
// Names read from the catalog as the data tools' lists and drop-downs show
// them. The entries keep each name byte for byte; only what is painted
// differs: a name with blanks (or other invisible characters) at either end,
// or one that starts with a double quote, is shown in double quotes with its
// quotes doubled, so that "lead" and " lead" or "trail" and "trail " read
// apart. Every other name is shown as it is.

#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QComboBox;

namespace datatools {

QString ShownName(const QString &name);

// Paints the texts of a list or of a drop-down's entries as ShownName does.
class TNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Gives the view (each of its columns) or the drop-down's entry list that
// way of showing names.
void ShowNamesWhole(QAbstractItemView *view);
void ShowNamesWhole(QComboBox *box);

// The name in an editable drop-down: its text as it stands when that is one
// of the entries (a name picked from the catalog's list, kept whole), else
// the typed text without the blanks around it.
QString PickedName(const QComboBox *box);

} // namespace datatools
