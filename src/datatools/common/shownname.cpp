#include "datatools/common/shownname.h"

#include "core/sql/qxsub_text.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace datatools {

namespace {

bool unseen(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

QString ShownName(const QString &name)
{
    if (name.isEmpty() || (!unseen(name.front()) && !unseen(name.back()) && name.front() != QLatin1Char('"')))
        return name;
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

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

void ShowNamesWhole(QComboBox *box)
{
    // the box does not own the delegate it is given
    box->setItemDelegate(new TNameDelegate(box));
}

QString PickedName(const QComboBox *box)
{
    const QString text = box->currentText();
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return text;
    return TrimSpace(text);
}

} // namespace datatools
