#include "core/ui/qxnamebox.h"

#include "core/options/qxsub_option.h"
#include "core/sql/qxsub_text.h"
#include "core/ui/qxequalentry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <memory>

QString TNameDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.userType() == QMetaType::QString)
        return ShownName(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}

void ShowNamesWhole(QAbstractItemView *view)
{
    view->setItemDelegate(new TNameDelegate(view));
}

void ShowNamesWhole(QAbstractItemView *view, int column)
{
    // one delegate of the view serves all its name columns
    auto *names = view->findChild<TNameDelegate *>(QStringLiteral("nameDelegate"), Qt::FindDirectChildrenOnly);
    if (!names) {
        names = new TNameDelegate(view);
        names->setObjectName(QStringLiteral("nameDelegate"));
    }
    view->setItemDelegateForColumn(column, names);
}

void LowerCaseTyping(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (qxOption.UseLowerName)
            return;
        // as the server reads a typed word: A to Z folded, no other letter,
        // and nothing between double quotes
        QString lower = text;
        bool quoted = false;
        for (QChar &c : lower) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        }
        if (lower == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(pos);
    });
}

namespace {

// Lets the box's own key handling run first, then puts back what was typed
// where the completion passed over an entry equal to it.
class TEqualEntryFirst : public QObject
{
public:
    explicit TEqualEntryFirst(QComboBox *box) : QObject(box), FBox(box) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (FInside || e->type() != QEvent::KeyPress)
            return false;
        // only a typed character is completed
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->text().isEmpty() || !k->text().at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // the key reaches the box or its line (the box passes its keys on)
        FInside = true;
        const auto done = qScopeGuard([this] { FInside = false; });
        QCoreApplication::sendEvent(o, e);
        QLineEdit *l = FBox->lineEdit();
        const QCompleter *c = l ? l->completer() : nullptr;
        if (!c || !l->hasSelectedText() || l->selectionEnd() != l->text().size())
            return true;
        const QString typed = l->text().left(l->selectionStart());
        for (int i = 0; i < FBox->count(); ++i) {
            const QString entry = FBox->itemData(i, c->completionRole()).toString();
            if (entry.compare(typed, c->caseSensitivity()) == 0) {
                if (entry != l->text())
                    l->setText(entry);
                break;
            }
        }
        return true;
    }

private:
    QComboBox *FBox;
    bool FInside = false;
};

} // namespace

void EqualEntryFirst(QComboBox *box)
{
    auto *f = new TEqualEntryFirst(box);
    box->installEventFilter(f);
    if (QLineEdit *l = box->lineEdit())
        l->installEventFilter(f);
}

// ---------------------------------------------------------------------------
// TNameBox

TNameBox::TNameBox(QWidget *parent, Keys keys) : TqxComboBox(parent), FKeys(keys)
{
    if (keys == Keys::Plain) {
        setWantReturns(false);
        setWantArrow(false);
        setMaxVisibleItems(10);   // a drop-down's own number
    }
}

void TNameBox::setEditable(bool editable)
{
    if (FKeys == Keys::Form)
        TqxComboBox::setEditable(editable);
    else
        QComboBox::setEditable(editable);
    // A drop-down's completion fills in an entry the typed text begins in
    // its own case only: blind to case it would make "T8 of "t8 " the
    // name T8 with a blank, which no entry holds.
    if (QCompleter *c = QComboBox::completer()) {
        c->setCaseSensitivity(Qt::CaseSensitive);
        EqualEntryFirst(this);
    }
}

void TNameBox::LowerCaseTyping()
{
    if (QLineEdit *e = QComboBox::lineEdit())
        ::LowerCaseTyping(e);
}

void TNameBox::OnReturn(const std::function<void()> &f)
{
    if (QLineEdit *e = QComboBox::lineEdit())
        connect(e, &QLineEdit::returnPressed, this, f);
}

void TNameBox::OnEditingFinished(const std::function<void()> &f)
{
    if (QLineEdit *e = QComboBox::lineEdit())
        connect(e, &QLineEdit::editingFinished, this, f);
}

void TNameBox::OnPickedOrLeft(const std::function<void()> &f)
{
    auto running = std::make_shared<bool>(false);
    const auto once = [f, running] {
        if (*running)
            return;
        *running = true;
        const auto done = qScopeGuard([running] { *running = false; });
        f();
    };
    connect(this, QOverload<int>::of(&QComboBox::activated), this, once);
    OnEditingFinished(once);
}

void TNameBox::SelectText()
{
    setFocus();
    if (QLineEdit *e = QComboBox::lineEdit())
        e->selectAll();
}

QWidget *TNameBox::Editor() const
{
    return QComboBox::lineEdit();
}

void TNameBox::changeEvent(QEvent *e)
{
    // a plain drop-down keeps the style's colours when it is disabled
    if (FKeys == Keys::Form)
        TqxComboBox::changeEvent(e);
    else
        QComboBox::changeEvent(e);
}

// ---------------------------------------------------------------------------
// Reading and filling a name box (through the drop-down's own readers: the
// box's are deleted)

namespace {

const QComboBox *combo(const TNameBox *box)
{
    return box;
}

// Where an entry keeps the choice it stands for (a name's entry: nothing).
constexpr int kChoiceRole = Qt::UserRole + 1;

int choiceAt(const TNameBox *box, int index)
{
    const QVariant v = combo(box)->itemData(index, kChoiceRole);
    return v.isValid() ? v.toInt() : -1;
}

int choiceIndex(const TNameBox *box, int choice)
{
    for (int i = 0; i < box->count(); ++i)
        if (choiceAt(box, i) == choice)
            return i;
    return -1;
}

} // namespace

QString NameAt(const TNameBox *box, int index)
{
    const QComboBox *b = combo(box);
    if (index < 0 || index >= b->count() || choiceAt(box, index) >= 0)
        return QString();
    const QVariant data = b->itemData(index);
    return data.userType() == QMetaType::QString ? data.toString() : b->itemText(index);
}

int NameIndex(const TNameBox *box, const QString &name)
{
    for (int i = 0; i < box->count(); ++i)
        if (choiceAt(box, i) < 0 && NameAt(box, i) == name)
            return i;
    return -1;
}

void AddName(TNameBox *box, const QString &name)
{
    box->addItem(ShownName(name), name);
}

void AddChoice(TNameBox *box, const QString &shown, int choice)
{
    int at = 0;
    while (at < box->count() && choiceAt(box, at) >= 0)
        ++at;
    const QSignalBlocker block(box);
    const QString text = combo(box)->currentText();
    box->insertItem(at, shown);
    box->setItemData(at, choice, kChoiceRole);
    if (box->isEditable())
        box->setEditText(text);
}

int PickedChoice(const TNameBox *box)
{
    const int shown = ShownIndex(box);
    return shown >= 0 ? choiceAt(box, shown) : -1;
}

void SetPickedChoice(TNameBox *box, int choice)
{
    const int i = choiceIndex(box, choice);
    if (i < 0)
        return;
    box->setCurrentIndex(i);
    if (box->isEditable())
        box->setEditText(combo(box)->itemText(i));
}

void SetNames(TNameBox *box, const QStringList &names)
{
    const QSignalBlocker block(box);
    const bool typed = box->isEditable();
    const QString text = combo(box)->currentText();
    // what the box shows: a choice, a name's entry, or a typed text
    const int shown = ShownIndex(box);
    const int choice = shown >= 0 ? choiceAt(box, shown) : -1;
    const QString picked = shown >= 0 && choice < 0 ? NameAt(box, shown) : QString();
    QVector<QPair<QString, int>> choices;
    for (int i = 0; i < box->count() && choiceAt(box, i) >= 0; ++i)
        choices.push_back({combo(box)->itemText(i), choiceAt(box, i)});
    box->clear();
    for (const auto &c : std::as_const(choices)) {
        box->addItem(c.first);
        box->setItemData(box->count() - 1, c.second, kChoiceRole);
    }
    for (const QString &n : names)
        AddName(box, n);
    // the entry shown before is shown again (a choice, not a name that
    // happens to read the same); a typed text stays as it was
    const int index = choice >= 0 ? choiceIndex(box, choice) : shown >= 0 ? NameIndex(box, picked) : -1;
    if (index >= 0 || !typed)
        box->setCurrentIndex(index);
    if (typed)
        box->setEditText(text);
}

int ShownIndex(const TNameBox *box)
{
    const QComboBox *b = combo(box);
    const QString text = b->currentText();
    const int current = b->currentIndex();
    if (current >= 0 && b->itemText(current) == text)
        return current;
    return b->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString PickedName(const TNameBox *box)
{
    const int shown = ShownIndex(box);
    if (shown >= 0)
        return NameAt(box, shown);
    return box->isEditable() ? NameOfTyped(combo(box)->currentText()) : QString();
}

QString TypedNameProblem(const TNameBox *box)
{
    if (ShownIndex(box) >= 0 || !box->isEditable())
        return QString();
    return ReadTypedName(combo(box)->currentText()).problem;
}

bool RefuseTypedName(TNameBox *box)
{
    const QString problem = TypedNameProblem(box);
    if (problem.isEmpty())
        return false;
    ShowMsg(problem, MB_ICONWARNING);
    box->setFocus();
    return true;
}

bool RefuseTypedName(QLineEdit *line)
{
    if (TrimSpace(line->text()).isEmpty())
        return false;
    const TTypedName typed = ReadTypedName(line->text());
    if (typed.ok())
        return false;
    ShowMsg(typed.problem, MB_ICONWARNING);
    line->setFocus();
    return true;
}

QString WhyNoName(const TNameBox *box, const QString &missing)
{
    if (!PickedName(box).isEmpty())
        return QString();
    const QString problem = TypedNameProblem(box);
    return problem.isEmpty() || TypedText(box).trimmed().isEmpty() ? missing : problem;
}

bool RefuseNoName(TNameBox *box, const QString &missing)
{
    const QString why = WhyNoName(box, missing);
    if (why.isEmpty())
        return false;
    ShowMsg(why, MB_ICONWARNING);
    box->setFocus();
    return true;
}

QString TypedText(const TNameBox *box)
{
    return ShownIndex(box) >= 0 || !box->isEditable() ? QString() : combo(box)->currentText();
}

void SetPickedName(TNameBox *box, const QString &name)
{
    const int i = NameIndex(box, name);
    if (i >= 0) {
        box->setCurrentIndex(i);
        if (box->isEditable())
            box->setEditText(combo(box)->itemText(i));
    } else if (box->isEditable()) {
        // written as typed it would read back as this name; shown as an
        // entry (a choice's) is, the name is written in quotes, so that it
        // is read back as the name
        QString shown = TypedFormOf(name);
        if (combo(box)->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            shown = QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        box->setEditText(shown);
    }
}

bool AskName(const QString &caption, const QString &prompt, QString &name, const TqxCheckItems &items)
{
    QString text = TypedFormOf(name);
    for (;;) {
        if (!InputDialog(caption, prompt, text, items, false))
            return false;
        const TTypedName typed = ReadTypedName(text);
        if (typed.ok()) {
            name = typed.name;
            return true;
        }
        ShowMsg(typed.problem, MB_ICONWARNING);
    }
}

QListWidgetItem *AddNameItem(QListWidget *list, const QString &name, const QString &shown)
{
    auto *item = new QListWidgetItem(shown.isNull() ? ShownName(name) : shown, list);
    item->setData(Qt::UserRole, name);
    return item;
}

QString ItemName(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}
