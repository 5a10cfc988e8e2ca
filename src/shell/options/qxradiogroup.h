#pragma once
// A titled group of radio buttons with one chosen item, addressed by its
// index (the item order), as the option dialogs show their choices.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TqxRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TqxRadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr,
                  int columns = 1);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    // The radio button of item `index`.
    class QRadioButton *Button(int index) const;

signals:
    // The user chose an item.
    void Clicked(int index);

private:
    QButtonGroup *FGroup;
};
