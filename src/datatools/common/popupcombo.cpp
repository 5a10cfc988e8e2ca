#include "datatools/common/popupcombo.h"

#include "datatools/common/shownname.h"
#include "platform/ui/qxexcept.h"

#include <QLineEdit>

TPopupCombo::TPopupCombo(QWidget *parent, bool lowerCase) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    datatools::ShowNamesWhole(this);
    if (lowerCase)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
            const QString lower = t.toLower();
            if (lower != t) {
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

void TPopupCombo::SetEntries(const QStringList &entries)
{
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(entries);
    setEditText(text);
}
