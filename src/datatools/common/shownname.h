#pragma once
// The data tools' names in lists and drop-downs are shown and read as every
// window's are (core/ui/qxnamebox.h).

#include "core/ui/qxnamebox.h"

namespace datatools {

using ::ShownName;
using ::ShowNamesWhole;
using ::PickedName;

// Gives a drop-down's entry list the same way of showing names (for boxes
// whose entries hold the names themselves as their texts).
void ShowNamesWhole(QComboBox *box);

} // namespace datatools
