#include "datatools/common/shownname.h"

#include <QComboBox>

namespace datatools {

void ShowNamesWhole(QComboBox *box)
{
    // the box does not own the delegate it is given
    box->setItemDelegate(new TNameDelegate(box));
}

} // namespace datatools
