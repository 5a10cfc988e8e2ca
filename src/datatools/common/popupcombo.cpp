/*
 * Implements an editable combo box that refills itself before it opens, and a reader that turns
 * its content back into a name.
 */
#include "datatools/common/popupcombo.h"

#include "core/ui/qxnamebox.h"
#include "platform/ui/qxexcept.h"

#include <QLineEdit>

TPopupCombo::TPopupCombo(QWidget *parent, bool lowerCase) : QComboBox(parent)
{
    // Must come first: lineEdit() is null until the box is editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // only what the user types is turned into lower case: a picked entry
    // keeps the catalog's name
    if (lowerCase)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
            const QString lower = t.toLower();
            if (lower != t) {
                // setText puts the cursor at the end, so its place is restored. It does not emit
                // textEdited, so this handler is not entered again.
                const int pos = lineEdit()->cursorPosition();
                lineEdit()->setText(lower);
                lineEdit()->setCursorPosition(pos);
            }
        });
}

void TPopupCombo::showPopup()
{
    if (beforePopup)
        qxui::guarded(beforePopup);
    QComboBox::showPopup();
}

void TPopupCombo::SetEntries(const QStringList &names)
{
    SetNames(this, names);
}

namespace datatools {

QString BoxName(const QComboBox *box)
{
    const int shown = ShownIndex(box);
    if (shown >= 0)
        return NameAt(box, shown);
    // Quoted text counts as a name only if ShownName writes that name back as the same text.
    const QString text = box->currentText();
    const QString name = NameOfTyped(text);
    return text.startsWith(QLatin1Char('"')) && ShownName(name) == text ? name : text;
}

} // namespace datatools
