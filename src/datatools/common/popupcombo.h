#pragma once
// An editable drop-down that fills its entries each time it drops down
// (beforePopup) and, when asked, keeps typed text in lower case. Its
// entries are names, kept whole and shown apart as ShownName does.

#include <QComboBox>

#include <functional>

class TPopupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TPopupCombo(QWidget *parent, bool lowerCase = true);
    std::function<void()> beforePopup;
    void showPopup() override;
    // Replaces the entries, keeping the text typed in the box.
    void SetEntries(const QStringList &entries);
};
