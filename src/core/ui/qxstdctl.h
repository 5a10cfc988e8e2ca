#pragma once
// Change-tracking data-entry controls of the definition windows and dialogs.
//
// Each control keeps a snapshot of its value taken by Save() and answers
// IsChanged() against it, so a window can generate ALTER clauses only for
// what the user changed; the text controls also answer IsNull() (nothing but
// blanks entered). With AutoSave on, the snapshot is retaken every time the
// control receives the focus.
//
// Keyboard: with WantReturns (default on) Enter moves to the next control and
// is swallowed; with WantTabs (default off) the control keeps Tab instead of
// leaving; with WantArrow (default on) the arrow keys leave a text field at
// its edges (Up/Down always) and a combo box on Left/Right.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <functional>

// True when `s` holds nothing but blanks and control characters.
bool qxIsBlankText(const QString &s);

// The control Tab (next) or Shift+Tab reaches from `control` in its
// window's focus chain, passing over the control's own parts: a cell editor
// made when first needed sits at the end of the chain, and Tab from it would
// otherwise go round to the window's first control. None when the window
// has no other control that takes Tab.
QWidget *FocusChainBeside(const QWidget *control, bool next);

class TqxStrEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSave MEMBER FAutoSave)
    Q_PROPERTY(bool WantArrow MEMBER FWantArrow)
    Q_PROPERTY(bool WantReturns MEMBER FWantReturns)
    Q_PROPERTY(bool WantTabs MEMBER FWantTabs)
public:
    explicit TqxStrEdit(QWidget *parent = nullptr);

    void Save() { FSaveValue = text(); }
    bool IsChanged() const { return text() != FSaveValue; }
    bool IsNull() const { return qxIsBlankText(text()); }
    QString SaveValue() const { return FSaveValue; }

    bool AutoSave() const { return FAutoSave; }
    void setAutoSave(bool on) { FAutoSave = on; }
    bool WantArrow() const { return FWantArrow; }
    void setWantArrow(bool on) { FWantArrow = on; }
    bool WantReturns() const { return FWantReturns; }
    void setWantReturns(bool on) { FWantReturns = on; }
    bool WantTabs() const { return FWantTabs; }
    void setWantTabs(bool on) { FWantTabs = on; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    void moveFocus(bool next) { focusNextPrevChild(next); }

    QString FSaveValue;
    bool FAutoSave = false;
    bool FWantArrow = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

// A text field that accepts a decimal number only: every change of its text
// keeps the digits and the last point, and a leading minus when AllowMinus
// is on and the text held a "-" anywhere.
class TqxNumEdit : public TqxStrEdit
{
    Q_OBJECT
    Q_PROPERTY(bool AllowMinus READ AllowMinus WRITE setAllowMinus)
public:
    explicit TqxNumEdit(QWidget *parent = nullptr);

    bool AllowMinus() const { return FAllowMinus; }
    void setAllowMinus(bool on);

    // The text as a number; 0 when it is not one (or empty).
    double ValueFloat() const;
    // ValueFloat to the nearest integer, halves to the even neighbour.
    int ValueInt() const;
    // Show the number. An empty field stays empty for 0, so an unset
    // optional value stays distinguishable from an explicit zero.
    void setValueFloat(double value);
    void setValueInt(int value);

    // What the field keeps of `text`.
    static QString FilterText(const QString &text, bool allowMinus, int *cursor = nullptr);

protected:
    void focusInEvent(QFocusEvent *e) override;

private:
    void showNumber(const QString &number);
    bool FAllowMinus = false;
};

class TqxComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSave MEMBER FAutoSave)
    Q_PROPERTY(bool WantArrow MEMBER FWantArrow)
    Q_PROPERTY(bool WantReturns MEMBER FWantReturns)
    Q_PROPERTY(bool WantTabs MEMBER FWantTabs)
public:
    explicit TqxComboBox(QWidget *parent = nullptr);

    // Editable (drop-down) or not (drop-down list); typing is never
    // completed from the items.
    void setEditable(bool editable);

    QString Text() const { return currentText(); }
    void Save() { FSaveValue = currentText(); }
    bool IsChanged() const { return currentText() != FSaveValue; }
    bool IsNull() const { return qxIsBlankText(currentText()); }

    bool AutoSave() const { return FAutoSave; }
    void setAutoSave(bool on) { FAutoSave = on; }
    bool WantArrow() const { return FWantArrow; }
    void setWantArrow(bool on) { FWantArrow = on; }
    bool WantReturns() const { return FWantReturns; }
    void setWantReturns(bool on) { FWantReturns = on; }
    bool WantTabs() const { return FWantTabs; }
    void setWantTabs(bool on) { FWantTabs = on; }

    // Runs each time the list drops down, before it shows (a list read when
    // it is asked for; a failure is shown and the list drops down as it
    // is); the typed text stays.
    std::function<void()> OnDropDown;
    void showPopup() override;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    void moveFocus(bool next) { focusNextPrevChild(next); }

private:
    QString FSaveValue;
    bool FAutoSave = false;
    bool FWantArrow = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

class TqxCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSave MEMBER FAutoSave)
    Q_PROPERTY(bool WantArrow MEMBER FWantArrow)
    Q_PROPERTY(bool WantReturns MEMBER FWantReturns)
    Q_PROPERTY(bool WantTabs MEMBER FWantTabs)
public:
    explicit TqxCheckBox(QWidget *parent = nullptr);
    explicit TqxCheckBox(const QString &text, QWidget *parent = nullptr);

    void Save() { FSaveValue = checkState(); }
    bool IsChanged() const { return checkState() != FSaveValue; }

    bool AutoSave() const { return FAutoSave; }
    void setAutoSave(bool on) { FAutoSave = on; }
    bool WantReturns() const { return FWantReturns; }
    void setWantReturns(bool on) { FWantReturns = on; }
    bool WantTabs() const { return FWantTabs; }
    void setWantTabs(bool on) { FWantTabs = on; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    Qt::CheckState FSaveValue = Qt::Unchecked;
    bool FAutoSave = false;
    bool FWantArrow = true;  // kept for the forms; check boxes do no arrow handling
    bool FWantReturns = true;
    bool FWantTabs = false;
};

class TqxRadioButton : public QRadioButton
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSave MEMBER FAutoSave)
    Q_PROPERTY(bool WantArrow MEMBER FWantArrow)
    Q_PROPERTY(bool WantReturns MEMBER FWantReturns)
    Q_PROPERTY(bool WantTabs MEMBER FWantTabs)
public:
    explicit TqxRadioButton(QWidget *parent = nullptr);
    explicit TqxRadioButton(const QString &text, QWidget *parent = nullptr);

    void Save() { FSaveValue = isChecked(); }
    bool IsChanged() const { return isChecked() != FSaveValue; }

    bool AutoSave() const { return FAutoSave; }
    void setAutoSave(bool on) { FAutoSave = on; }
    bool WantReturns() const { return FWantReturns; }
    void setWantReturns(bool on) { FWantReturns = on; }
    bool WantTabs() const { return FWantTabs; }
    void setWantTabs(bool on) { FWantTabs = on; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    bool FSaveValue = false;
    bool FAutoSave = false;
    bool FWantArrow = true;  // kept for the forms; radio buttons do no arrow handling
    bool FWantReturns = true;
    bool FWantTabs = false;
};

// A list box whose selectAll() (the main window's Select All) selects every
// item when it allows multiple selection. It keeps no snapshot.
class TqxListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TqxListBox(QWidget *parent = nullptr) : QListWidget(parent) {}
};
