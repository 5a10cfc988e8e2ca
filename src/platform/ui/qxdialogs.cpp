#include "qxdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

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

// A message box with one check box per item under the text.
DialogAnswer showCheckMessage(const DialogRequest &r)
{
    QMessageBox box(r.icon, r.caption, r.text, r.buttons, defaultParent(r.parent));
    if (r.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(r.defaultButton);
    QList<QCheckBox *> boxes;
    QWidget *panel = new QWidget(&box);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < r.checkItems.size(); ++i) {
        auto *cb = new QCheckBox(r.checkItems.at(i), panel);
        cb->setChecked(i < r.checkStates.size() && r.checkStates.at(i));
        layout->addWidget(cb);
        boxes << cb;
    }
    // QMessageBox has no slot for extra widgets below the text other than its
    // grid layout; put the panel in the row above the buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(panel, grid->rowCount() - 1, 1, 1, grid->columnCount() - 1);
    DialogAnswer a;
    a.button = static_cast<QMessageBox::StandardButton>(box.exec());
    for (QCheckBox *cb : boxes)
        a.checkStates << cb->isChecked();
    return a;
}

DialogAnswer showInput(const DialogRequest &r)
{
    QDialog dlg(defaultParent(r.parent));
    dlg.setWindowTitle(r.caption);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(r.text, &dlg));
    auto *edit = new QLineEdit(r.value, &dlg);
    if (r.numeric)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    else
        edit->setMaxLength(r.maxLength);
    layout->addWidget(edit);
    QList<QCheckBox *> boxes;
    for (int i = 0; i < r.checkItems.size(); ++i) {
        auto *cb = new QCheckBox(r.checkItems.at(i), &dlg);
        cb->setChecked(i < r.checkStates.size() && r.checkStates.at(i));
        layout->addWidget(cb);
        boxes << cb;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    DialogAnswer a;
    a.button = dlg.exec() == QDialog::Accepted ? QMessageBox::Ok : QMessageBox::Cancel;
    a.value = edit->text();
    for (QCheckBox *cb : boxes)
        a.checkStates << cb->isChecked();
    return a;
}

DialogAnswer show(const DialogRequest &r)
{
    DialogAnswer a;
    QWidget *parent = defaultParent(r.parent);
    const QString start = r.fileName.isEmpty() ? r.directory
                          : r.directory.isEmpty() ? r.fileName
                                                  : QDir(r.directory).filePath(r.fileName);
    switch (r.kind) {
    case DialogKind::Message: {
        QMessageBox box(r.icon, r.caption, r.text, r.buttons, parent);
        if (r.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(r.defaultButton);
        a.button = static_cast<QMessageBox::StandardButton>(box.exec());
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
