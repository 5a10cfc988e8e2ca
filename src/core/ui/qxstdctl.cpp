/*
 * Implements entry controls that hold a saved value and route keys before Qt's own classes see
 * them. A Tab press is caught in event(), since QWidget::event() would already have moved the
 * focus before keyPressEvent() ran; Enter and the arrows are handled in keyPressEvent(), and what
 * is not taken goes to the Qt base class. Gaining the focus may retake the saved value, and the
 * text field and combo box recolour themselves when enabled or disabled. The numeric field adds a
 * validator that rewrites its text on each change, so its readers can rely on a plain decimal
 * form.
 */
#include "core/ui/qxstdctl.h"

#include "platform/ui/qxexcept.h"

#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLocale>
#include <QValidator>

#include <climits>
#include <cmath>

// An empty string counts as blank. Only code units up to 32 do, so tab and newline are blank,
// while a no-break space (160) or an ideographic space (12288) is text.
bool qxIsBlankText(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 32)
            return false;
    return true;
}

QWidget *FocusChainBeside(const QWidget *control, bool next)
{
    // walked from the control itself, not from its editor
    QWidget *top = control->window();
    QWidget *w = const_cast<QWidget *>(control);
    for (;;) {
        // The chain is a ring, so a walk that finds nothing comes back to `control` and ends
        // there.
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == control)
            return nullptr;
        // A widget with a focus proxy is passed over because focus given to it would land on
        // another widget.
        if (control->isAncestorOf(w) || w->isWindow() || w->window() != top || w->focusProxy())
            continue;
        // isVisibleTo(top) asks whether the widget would show along with its window, so the search
        // also works before the window is shown.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(top))
            return w;
    }
}

namespace {

// Shift+Tab usually arrives as Key_Backtab, hence both keys. Combinations with Ctrl or Alt are
// left to Qt.
bool isTab(const QKeyEvent *k)
{
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
           && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isReturn(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Text controls paint their background in the window colour when enabled
// and in the button-face colour when disabled.
void applyEnabledColour(QWidget *w)
{
    QPalette p = w->palette();
    // The colours come from the application's palette, not the widget's own, whose Base an earlier
    // call here has already overwritten.
    const QPalette app = QApplication::palette(w);
    const QColor c = w->isEnabled() ? app.color(QPalette::Active, QPalette::Base)
                                    : app.color(QPalette::Active, QPalette::Button);
    // All three groups get the same colour, so the background does not depend on which group the
    // style paints with.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, c);
    w->setPalette(p);
}

// Corrects the text instead of refusing it: the input is rewritten in place and the answer is
// always Acceptable. The edit is also the QObject parent, so it owns the filter and outlives its
// use of `e`.
class NumFilter : public QValidator
{
public:
    NumFilter(TqxNumEdit *edit) : QValidator(edit), e(edit) {}
    State validate(QString &input, int &pos) const override
    {
        input = TqxNumEdit::FilterText(input, e->AllowMinus(), &pos);
        return Acceptable;
    }

private:
    TqxNumEdit *e;
};

} // namespace

// ---------------------------------------------------------------------------
// TqxStrEdit

TqxStrEdit::TqxStrEdit(QWidget *parent) : QLineEdit(parent) {}

bool TqxStrEdit::event(QEvent *e)
{
    if (FWantTabs && e->type() == QEvent::KeyPress && isTab(static_cast<QKeyEvent *>(e))) {
        // Kept here: an ignored Tab would travel on to the parent, which
        // moves the focus.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

// Enter is accepted here, so it does not travel on to a dialog and press its default button.
void TqxStrEdit::keyPressEvent(QKeyEvent *e)
{
    if (FWantReturns && isReturn(e)) {
        moveFocus(true);
        e->accept();
        return;
    }
    if (FWantArrow) {
        bool move = false, next = true;
        switch (e->key()) {
        case Qt::Key_Left:
            // With a selection, Left stays in the field and acts on the selection. Right has no
            // such test: a numeric field, fully selected on focus with its cursor at the end, is
            // left by the first Right.
            move = cursorPosition() == 0 && !hasSelectedText();
            next = false;
            break;
        case Qt::Key_Right:
            move = cursorPosition() == text().size();
            break;
        case Qt::Key_Up:
            move = true;
            next = false;
            break;
        case Qt::Key_Down:
            move = true;
            break;
        default:
            break;
        }
        if (move) {
            moveFocus(next);
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

// Every gain of focus counts, including the window becoming active again, so with AutoSave
// IsChanged() compares with the text at the latest of these.
void TqxStrEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (FAutoSave)
        Save();
}

void TqxStrEdit::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        applyEnabledColour(this);
}

// ---------------------------------------------------------------------------
// TqxNumEdit

TqxNumEdit::TqxNumEdit(QWidget *parent) : TqxStrEdit(parent)
{
    // The filter runs inside the edit's own change handling, so the text
    // is already filtered when textChanged reaches the form.
    setValidator(new NumFilter(this));
}

// Text already in the field is not filtered again until its next change. Turn this on before
// showing a negative number: with it off, -5 is shown as 5.
void TqxNumEdit::setAllowMinus(bool on)
{
    FAllowMinus = on;
}

// With minus allowed, "1.2.3-" becomes "-12.3": the sign moves to the front and only the last
// point stays. A cursor at 6 starts at 1 for the sign and gains one for each of the four kept
// characters before it, ending at 5.
QString TqxNumEdit::FilterText(const QString &text, bool allowMinus, int *cursor)
{
    const int lastPoint = int(text.lastIndexOf(QLatin1Char('.')));
    const bool minus = allowMinus && text.contains(QLatin1Char('-'));
    QString out;
    out.reserve(text.size() + 1);
    if (minus)
        out.append(QLatin1Char('-'));
    int newCursor = minus ? 1 : 0;
    const int oldCursor = cursor ? *cursor : 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only ASCII digits pass, so full-width digits are dropped. Without a point lastPoint is
        // -1 and matches no index.
        const bool keep = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || i == lastPoint;
        if (!keep)
            continue;
        out.append(c);
        if (i < oldCursor)
            ++newCursor;
    }
    if (cursor)
        *cursor = std::min(newCursor, int(out.size()));
    return out;
}

double TqxNumEdit::ValueFloat() const
{
    // The filter leaves only digits, one point and a leading minus, so the
    // text is read with the point as decimal separator whatever the locale.
    bool ok = false;
    const double d = QLocale::c().toDouble(text(), &ok);
    // Partial entries the filter lets through, such as a lone "-" or ".", fail to parse and read
    // as 0.
    return ok && std::isfinite(d) ? d : 0.0;
}

int TqxNumEdit::ValueInt() const
{
    // 2.5 gives 2 and 3.5 gives 4. The limits are tested before the cast, because converting a
    // double outside int's range is undefined; 3000000000 thus yields INT_MAX.
    const double r = std::nearbyint(ValueFloat());  // ties to even
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

// A zero replaces existing text but is not written into an empty field.
void TqxNumEdit::showNumber(const QString &number)
{
    if (!text().isEmpty())
        setText(number);
    else if (number != QLatin1String("0"))
        setText(number);
}

// Without the fixed notation, "1e-05" would be filtered to "105", or "-105" with AllowMinus. A NaN
// or infinity is treated as 0, so it too leaves an empty field empty.
void TqxNumEdit::setValueFloat(double value)
{
    // Plain decimal notation: an exponent form ("1e-05") would come out of
    // the filter as a different number.
    showNumber(std::isfinite(value) ? QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest)
                                    : QStringLiteral("0"));
}

void TqxNumEdit::setValueInt(int value)
{
    showNumber(QString::number(value));
}

void TqxNumEdit::focusInEvent(QFocusEvent *e)
{
    // The base class goes first so the snapshot is taken; selecting all then lets typing replace
    // the old number.
    TqxStrEdit::focusInEvent(e);
    selectAll();
}

// ---------------------------------------------------------------------------
// TqxComboBox

TqxComboBox::TqxComboBox(QWidget *parent) : QComboBox(parent)
{
    setMaxVisibleItems(20);
}

// QComboBox::setEditable() is not virtual, so this version runs only when called through
// TqxComboBox. Qt installs a completer along with a new line edit, so it has to be removed after
// the base call.
void TqxComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable)
        setCompleter(nullptr);
}

bool TqxComboBox::event(QEvent *e)
{
    if (FWantTabs && e->type() == QEvent::KeyPress && isTab(static_cast<QKeyEvent *>(e))) {
        // Kept here: an ignored Tab would travel on to the parent, which
        // moves the focus.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        e->accept();
        return true;
    }
    return QComboBox::event(e);
}

// The callback runs before the base call, so the popup opens with the refreshed items. Refilling
// may change the current text; an editable box gets its typed text back, while a plain list keeps
// whatever item the callback left current.
void TqxComboBox::showPopup()
{
    if (OnDropDown) {
        const QString typed = currentText();
        // a list that cannot be read shows its failure and drops down as it is
        qxui::guarded(OnDropDown);
        if (isEditable() && currentText() != typed)
            setCurrentText(typed);
    }
    QComboBox::showPopup();
}

void TqxComboBox::keyPressEvent(QKeyEvent *e)
{
    if (FWantReturns && isReturn(e)) {
        moveFocus(true);
        e->accept();
        return;
    }
    // Up and Down are left to QComboBox, which uses them to change the item. Without a line edit
    // there is no cursor to move, so Left and Right leave at once.
    if (FWantArrow && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        const QLineEdit *le = lineEdit();
        bool move;
        if (e->key() == Qt::Key_Left)
            move = !le || (le->cursorPosition() == 0 && !le->hasSelectedText());
        else
            move = !le || le->cursorPosition() == le->text().size();
        if (move) {
            moveFocus(e->key() == Qt::Key_Right);
            e->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(e);
}

void TqxComboBox::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    if (FAutoSave)
        Save();
}

// EnabledChange also arrives when a parent is enabled or disabled, so the colour follows that too.
// Setting the palette raises a different change event, so this does not recurse.
void TqxComboBox::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        applyEnabledColour(this);
}

// ---------------------------------------------------------------------------
// TqxCheckBox

TqxCheckBox::TqxCheckBox(QWidget *parent) : QCheckBox(parent) {}
TqxCheckBox::TqxCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

bool TqxCheckBox::event(QEvent *e)
{
    if (FWantTabs && e->type() == QEvent::KeyPress && isTab(static_cast<QKeyEvent *>(e))) {
        // Kept here: an ignored Tab would travel on to the parent, which
        // moves the focus.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        e->accept();
        return true;
    }
    return QCheckBox::event(e);
}

// Space and the other keys reach QCheckBox, so Enter only moves on and never toggles the box.
void TqxCheckBox::keyPressEvent(QKeyEvent *e)
{
    if (FWantReturns && isReturn(e)) {
        focusNextPrevChild(true);
        e->accept();
        return;
    }
    QCheckBox::keyPressEvent(e);
}

void TqxCheckBox::focusInEvent(QFocusEvent *e)
{
    QCheckBox::focusInEvent(e);
    if (FAutoSave)
        Save();
}

// ---------------------------------------------------------------------------
// TqxRadioButton

TqxRadioButton::TqxRadioButton(QWidget *parent) : QRadioButton(parent) {}
TqxRadioButton::TqxRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent) {}

bool TqxRadioButton::event(QEvent *e)
{
    if (FWantTabs && e->type() == QEvent::KeyPress && isTab(static_cast<QKeyEvent *>(e))) {
        // Kept here: an ignored Tab would travel on to the parent, which
        // moves the focus.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        e->accept();
        return true;
    }
    return QRadioButton::event(e);
}

// Enter moves on without selecting the button. Arrow keys go to QRadioButton, which uses them to
// move within the group.
void TqxRadioButton::keyPressEvent(QKeyEvent *e)
{
    if (FWantReturns && isReturn(e)) {
        focusNextPrevChild(true);
        e->accept();
        return;
    }
    QRadioButton::keyPressEvent(e);
}

void TqxRadioButton::focusInEvent(QFocusEvent *e)
{
    QRadioButton::focusInEvent(e);
    if (FAutoSave)
        Save();
}
