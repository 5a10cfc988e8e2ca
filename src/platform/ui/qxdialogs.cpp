#include "platform/ui/qxdialogs.h"

#include "platform/ui/qxbusy.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace qxui {

namespace {

struct State {
    QString title = QStringLiteral("Quillon");
    Dialogs::Responder responder;
    QList<DialogRequest> recorded;
};

State &state()
{
    static State s;
    return s;
}

QWidget *defaultParent(QWidget *parent)
{
    if (parent)
        return parent;
    return QApplication::activeWindow();
}

QIcon messageIcon(QMessageBox::Icon icon, const QStyle *style)
{
    switch (icon) {
    case QMessageBox::Information: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case QMessageBox::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case QMessageBox::Critical: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case QMessageBox::Question: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    default: return QIcon();
    }
}

// The buttons of a set in the order the message routines count them (the
// order of the enumeration, which is the classic creation order).
QList<QMessageBox::StandardButton> buttonsIn(QMessageBox::StandardButtons set)
{
    QList<QMessageBox::StandardButton> list;
    for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Abort,
                                          QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Cancel})
        if (set & b)
            list << b;
    return list;
}

// A short message must not cut the program title in its title bar: the
// dialog is at least as wide as the title needs (with room for the frame's
// icon and buttons).
int titleWidth(const QWidget *dlg)
{
    return QFontMetrics(dlg->font()).horizontalAdvance(dlg->windowTitle()) + 140;
}

void fitTitle(QMessageBox *box)
{
    // The box sizes itself from its layout when it is shown: a spacer as wide
    // as the title widens it.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// A dialog made on the heap for one exec(). Its parent window may be
// deleted while it is open (a window closed by a timer, a session that
// ends): the parent then deletes the dialog, exec() returns, and the
// pointer tells that nothing of the dialog may be read or deleted again.
template <class D>
class OwnedDialog
{
public:
    template <class... A>
    explicit OwnedDialog(A &&...args) : m_p(new D(std::forward<A>(args)...))
    {
    }
    ~OwnedDialog() { delete m_p.data(); }
    OwnedDialog(const OwnedDialog &) = delete;
    OwnedDialog &operator=(const OwnedDialog &) = delete;
    D &operator*() const { return *m_p; }
    bool alive() const { return !m_p.isNull(); }

private:
    QPointer<D> m_p;
};

// The dialog of a question with check boxes. It answers as the message
// box does: a bare key that is a button's mnemonic (Y for "はい(&Y)", N for
// "いいえ(&N)") presses that button, wherever the focus is in the dialog
// (a check box takes only Space).
class CheckMessageDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
            const int key = e->key();
            if (key)
                for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
                    if (qobject_cast<QCheckBox *>(b) || !b->isEnabled())
                        continue;
                    const QKeySequence mnemonic = b->shortcut();
                    if (!mnemonic.isEmpty() && mnemonic[0].key() == key) {
                        b->click();
                        return;
                    }
                }
        }
        QDialog::keyPressEvent(e);
    }
};

// A message dialog with one check box per item between the text and the
// buttons: icon and text ("Message") on top, the boxes ("Check0", ...)
// below in item order, the buttons at the bottom. The default button is the
// one asked for (else the first) and comes first in the tab order.
DialogAnswer showCheckMessage(const DialogRequest &r)
{
    OwnedDialog<CheckMessageDialog> owned(defaultParent(r.parent));
    QDialog &dlg = *owned;
    dlg.setObjectName(QStringLiteral("dlgCheckMessage"));
    dlg.setWindowTitle(r.caption);
    dlg.setMinimumWidth(titleWidth(&dlg));
    auto *top = new QVBoxLayout(&dlg);
    auto *textRow = new QHBoxLayout;
    const QIcon icon = messageIcon(r.icon, dlg.style());
    if (!icon.isNull()) {
        auto *image = new QLabel(&dlg);
        image->setObjectName(QStringLiteral("Image"));
        const int size = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
        image->setPixmap(icon.pixmap(size, size));
        image->setAlignment(Qt::AlignTop);
        textRow->addWidget(image, 0, Qt::AlignTop);
    }
    auto *message = new QLabel(r.text, &dlg);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textRow->addWidget(message, 1);
    top->addLayout(textRow);
    QList<QCheckBox *> boxes;
    for (int i = 0; i < r.checkItems.size(); ++i) {
        auto *cb = new QCheckBox(r.checkItems.at(i), &dlg);
        cb->setObjectName(QStringLiteral("Check%1").arg(i));
        cb->setChecked(i < r.checkStates.size() && r.checkStates.at(i));
        top->addWidget(cb);
        boxes << cb;
    }
    auto *buttonBox = new QDialogButtonBox(&dlg);
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    const QList<QMessageBox::StandardButton> order = buttonsIn(r.buttons);
    QList<QPushButton *> pushButtons;
    for (QMessageBox::StandardButton b : order) {
        QPushButton *pb = buttonBox->addButton(QDialogButtonBox::StandardButton(int(b)));
        QObject::connect(pb, &QPushButton::clicked, &dlg, [&dlg, &clicked, b] {
            clicked = b;
            dlg.done(QDialog::Accepted);
        });
        pushButtons << pb;
    }
    top->addWidget(buttonBox);
    QPushButton *def = nullptr;
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i) == r.defaultButton)
            def = pushButtons.at(i);
    if (!def && !pushButtons.isEmpty())
        def = pushButtons.first();
    if (def) {
        def->setDefault(true);
        def->setFocus();
        // the default button first, then the others, then the boxes
        QWidget *prev = def;
        for (QPushButton *pb : std::as_const(pushButtons))
            if (pb != def) {
                QWidget::setTabOrder(prev, pb);
                prev = pb;
            }
        for (QCheckBox *cb : std::as_const(boxes)) {
            QWidget::setTabOrder(prev, cb);
            prev = cb;
        }
    }
    DialogAnswer a;
    if (dlg.exec() != QDialog::Accepted || !owned.alive())
        clicked = order.contains(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::NoButton;
    a.button = clicked;
    if (!owned.alive())
        return a;
    for (QCheckBox *cb : boxes)
        a.checkStates << cb->isChecked();
    return a;
}

DialogAnswer showInput(const DialogRequest &r)
{
    OwnedDialog<QDialog> owned(defaultParent(r.parent));
    QDialog &dlg = *owned;
    dlg.setObjectName(QStringLiteral("dlgInput"));
    dlg.setWindowTitle(r.caption);
    auto *layout = new QVBoxLayout(&dlg);
    auto *prompt = new QLabel(r.text, &dlg);
    prompt->setObjectName(QStringLiteral("Prompt"));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    QLineEdit *edit = r.makeEditor ? r.makeEditor(&dlg) : new QLineEdit(&dlg);
    edit->setParent(&dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    if (r.numeric && !r.makeEditor)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    edit->setMaxLength(r.maxLength);
    edit->setText(r.value);
    edit->selectAll();
    layout->addWidget(edit);
    QList<QCheckBox *> boxes;
    for (int i = 0; i < r.checkItems.size(); ++i) {
        auto *cb = new QCheckBox(r.checkItems.at(i), &dlg);
        cb->setObjectName(QStringLiteral("Check%1").arg(i));
        cb->setChecked(i < r.checkStates.size() && r.checkStates.at(i));
        layout->addWidget(cb);
        boxes << cb;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    edit->setFocus();
    DialogAnswer a;
    const int result = dlg.exec();
    a.button = result == QDialog::Accepted && owned.alive() ? QMessageBox::Ok : QMessageBox::Cancel;
    if (!owned.alive())
        return a;
    a.value = edit->text();
    for (QCheckBox *cb : boxes)
        a.checkStates << cb->isChecked();
    return a;
}

DialogAnswer show(const DialogRequest &r)
{
    // A box may come up in the middle of a busy loop (a message at the end
    // of an output, a failure while reading): it must take its answer, so
    // the loop's input swallowing stops while the box is open.
    BusyPause pause;
    DialogAnswer a;
    QWidget *parent = defaultParent(r.parent);
    const QString start = r.fileName.isEmpty() ? r.directory
                          : r.directory.isEmpty() ? r.fileName
                                                  : QDir(r.directory).filePath(r.fileName);
    switch (r.kind) {
    case DialogKind::Message: {
        OwnedDialog<QMessageBox> owned(r.icon, r.caption, r.text, r.buttons, parent);
        QMessageBox &box = *owned;
        if (r.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(r.defaultButton);
        fitTitle(&box);
        const int result = box.exec();
        // a box deleted with its parent was answered by no one
        a.button = owned.alive() ? static_cast<QMessageBox::StandardButton>(result) : QMessageBox::NoButton;
        break;
    }
    case DialogKind::CheckMessage:
        a = showCheckMessage(r);
        break;
    case DialogKind::Input:
        a = showInput(r);
        break;
    case DialogKind::OpenFile: {
        const QString p = QFileDialog::getOpenFileName(parent, r.text, start, r.filter);
        if (!p.isEmpty())
            a.paths << p;
        break;
    }
    case DialogKind::OpenFiles:
        a.paths = QFileDialog::getOpenFileNames(parent, r.text, start, r.filter);
        break;
    case DialogKind::SaveFile: {
        const QString p = QFileDialog::getSaveFileName(parent, r.text, start, r.filter);
        if (!p.isEmpty())
            a.paths << p;
        break;
    }
    case DialogKind::Folder: {
        const QString p = QFileDialog::getExistingDirectory(parent, r.text, r.directory);
        if (!p.isEmpty())
            a.paths << p;
        break;
    }
    case DialogKind::Custom:
        a.result = r.dialog ? r.dialog->exec() : QDialog::Rejected;
        break;
    }
    if (r.kind != DialogKind::Message && r.kind != DialogKind::CheckMessage
        && r.kind != DialogKind::Input && r.kind != DialogKind::Custom)
        a.button = a.paths.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok;
    return a;
}

} // namespace

DialogAnswer Dialogs::ask(DialogRequest request)
{
    if (request.caption.isEmpty())
        request.caption = state().title;
    state().recorded << request;
    if (state().responder) {
        // Copy: the responder may replace itself.
        Responder responder = state().responder;
        return responder(request);
    }
    return show(request);
}

QMessageBox::StandardButton Dialogs::message(const QString &text, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton, QWidget *parent)
{
    DialogRequest r;
    r.kind = DialogKind::Message;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    r.parent = parent;
    return ask(r).button;
}

int Dialogs::exec(QDialog *dialog)
{
    DialogRequest r;
    r.kind = DialogKind::Custom;
    r.dialog = dialog;
    r.caption = dialog ? dialog->windowTitle() : QString();
    return ask(r).result;
}

void Dialogs::setTitle(const QString &title)
{
    state().title = title;
}

QString Dialogs::title()
{
    return state().title;
}

void Dialogs::setResponder(Responder responder)
{
    state().responder = std::move(responder);
}

bool Dialogs::hasResponder()
{
    return static_cast<bool>(state().responder);
}

const QList<DialogRequest> &Dialogs::recorded()
{
    return state().recorded;
}

void Dialogs::clearRecorded()
{
    state().recorded.clear();
}

ScopedResponder::ScopedResponder(Dialogs::Responder responder)
{
    Dialogs::setResponder(std::move(responder));
}

ScopedResponder::~ScopedResponder()
{
    Dialogs::setResponder(nullptr);
}

} // namespace qxui
