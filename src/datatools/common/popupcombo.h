#pragma once
// An editable name drop-down that fills its entries each time it drops down
// (beforePopup) and, when asked, keeps typed text in lower case. Its
// entries are names as every name box holds them (core/ui/qxnamebox.h):
// each shows its name as ShownName writes it and keeps the name itself as
// its data, so the box is read with PickedName (or BoxName below) and set
// with SetPickedName.

#include <QComboBox>

#include <functional>

class TPopupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TPopupCombo(QWidget *parent, bool lowerCase = true);
    std::function<void()> beforePopup;
    void showPopup() override;
    // Replaces the entries by `names`, keeping the text typed in the box.
    void SetEntries(const QStringList &names);
};

namespace datatools {

// The name a name box of the loader or the test-data window holds, whose
// Parts keep typed text as it is: the picked entry's name (PickedName);
// otherwise the text the user typed, blanks included, except that a text
// written as ShownName writes a name (in double quotes, as SetPickedName
// puts a name into a box without its entry) stands for that name.
QString BoxName(const QComboBox *box);

} // namespace datatools
