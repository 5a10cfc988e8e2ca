// A window's code that takes a name from a name box. READER picks the way:
// the box's own reading (PickedName), which compiles, or one of the ways of
// reading what the box shows, none of which may compile.
#include "core/ui/qxnamebox.h"

#include <QLineEdit>

QString nameOf(TNameBox *box)
{
#if READER == 0
    return PickedName(box);
#elif READER == 1
    return box->currentText();
#elif READER == 2
    return box->itemText(box->currentIndex());
#elif READER == 3
    return box->lineEdit()->text();
#elif READER == 4
    return QString::number(box->findText(QStringLiteral("t8")));
#elif READER == 5
    return box->currentData(Qt::DisplayRole).toString();
#elif READER == 6
    return box->itemData(0, Qt::DisplayRole).toString();
#elif READER == 7
    return box->Text();
#endif
}
