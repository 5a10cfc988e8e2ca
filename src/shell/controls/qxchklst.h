#pragma once
// A list box whose every item carries two three-state check boxes drawn
// before its text: a left one (L) and a right one (R). The privilege editors
// use one item per privilege, L meaning granted and R granted with the right
// to grant it on: a user can tick R only together with L, and clearing L
// clears R. Writing states by program never couples the boxes and raises no
// event.
//
// Like the other change-tracking controls, the list keeps a snapshot of its
// states taken by Save() and answers IsChanged() for the whole list and
// IsChangedLines(i) for one item.

#include <QListWidget>

#include <functional>

enum TCheckBoxState { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

// What the list keeps per item.
struct TqxCheckListBoxDataWrapper {
    qintptr FData = 0;
    TCheckBoxState FStateL = cbUnchecked;
    TCheckBoxState FStateR = cbUnchecked;
    bool FDisabledL = false;
    bool FDisabledR = false;

    bool CheckedL() const { return FStateL == cbChecked; }
    bool CheckedR() const { return FStateR == cbChecked; }
};
Q_DECLARE_METATYPE(TqxCheckListBoxDataWrapper)

class TqxCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject *)>;

    explicit TqxCheckListBox(QWidget *parent = nullptr);

    // Indexes are 0-based item numbers; an index outside the items throws
    // "リストのインデックスが範囲を超えています (index)".
    bool CheckedL(int index) const;
    void setCheckedL(int index, bool Checked2);
    bool CheckedR(int index) const;
    void setCheckedR(int index, bool Checked);
    TCheckBoxState StateL(int index) const;
    void setStateL(int index, TCheckBoxState AState);
    TCheckBoxState StateR(int index) const;
    void setStateR(int index, TCheckBoxState AState);
    bool ItemEnabledL(int index) const;
    void setItemEnabledL(int index, bool Value);
    bool ItemEnabledR(int index) const;
    void setItemEnabledR(int index, bool Value);
    // The item's own data value (0 until set).
    qintptr ItemData(int index) const;
    void setItemData(int index, qintptr value);

    void Save();
    bool IsChanged() const;
    // True also for an index outside the items or the snapshot.
    bool IsChangedLines(int index) const;

    // A user click may produce the greyed state.
    void setAllowGrayed(bool on) { FAllowGrayed = on; }
    bool Flat() const { return FFlat; }
    void setFlat(bool on);
    // Take the snapshot whenever the list receives the focus.
    bool AutoSave() const { return FAutoSave; }
    void setAutoSave(bool on) { FAutoSave = on; }

    // Width of one box slot in pixels.
    int SlotWidth() const;

    NotifyEvent OnClickCheckL;
    NotifyEvent OnClickCheckR;

protected:
    virtual void ClickCheckL();
    virtual void ClickCheckR();

    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    friend class TqxCheckListDelegate;
    TqxCheckListBoxDataWrapper wrapper(int index) const;  // checks the index
    void store(int index, const TqxCheckListBoxDataWrapper &w);
    void toggleL(int index);
    void toggleR(int index);
    void hit(const QPoint &pos);
    static TCheckBoxState nextState(TCheckBoxState s, bool allowGrayed);
    static int snapshotValue(const TqxCheckListBoxDataWrapper &w) { return w.FStateL * 65536 + w.FStateR; }

    bool FAllowGrayed = false;
    bool FFlat = true;
    bool FAutoSave = false;
    QList<int> FSaveChecked;
};
