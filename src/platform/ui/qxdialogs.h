#pragma once
// Every message box, check-box box, input box, file or folder dialog and
// custom modal dialog of the program goes through qxui::Dialogs, so that tests
// can answer them (setResponder) and see what was asked (recorded). Without a
// responder the real Qt dialogs are shown. The caption of every box is the
// program title (setTitle, done once at start).

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QLineEdit;
class QWidget;

namespace qxui {

enum class DialogKind {
    Message,       // a message box: text, icon, buttons
    CheckMessage,  // a message box with one check box per item
    Input,         // one value: text (up to maxLength) or number (numeric)
    OpenFile,      // choose an existing file
    OpenFiles,     // choose several existing files
    SaveFile,      // choose a file name to write
    Folder,        // choose a folder
    Custom,        // a modal QDialog of the program (log-on, options, ...)
};

struct DialogRequest {
    DialogKind kind = DialogKind::Message;
    QString caption;            // the program title unless given
    QString text;               // message, prompt, or file dialog title
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QStringList checkItems;     // CheckMessage / Input: the check boxes
    QList<bool> checkStates;    // their initial states
    QString value;              // Input: initial value
    int maxLength = 255;        // Input: longest text
    bool numeric = false;       // Input: digits only (up to 9)
    // Input: makes the edit box (the program's numeric edit, say); a plain
    // line edit without it.
    std::function<QLineEdit *(QWidget *parent)> makeEditor;
    QString directory;          // file dialogs: start folder
    QString filter;             // file dialogs: "Text (*.txt);;All (*)"
    QString fileName;           // file dialogs: proposed name
    QDialog *dialog = nullptr;  // Custom: the dialog about to be executed
    QWidget *parent = nullptr;
};

struct DialogAnswer {
    QMessageBox::StandardButton button = QMessageBox::NoButton; // Message kinds; Ok/Cancel for the rest
    QList<bool> checkStates;    // CheckMessage / Input
    QString value;              // Input
    QStringList paths;          // file and folder dialogs: the chosen paths (empty: cancelled)
    int result = 0;             // Custom: the dialog's result code (QDialog::Accepted / Rejected)
};

class Dialogs
{
public:
    using Responder = std::function<DialogAnswer(const DialogRequest &)>;

    // Shows (or, with a responder, answers) one request; records it.
    static DialogAnswer ask(DialogRequest request);

    // Convenience forms.
    static QMessageBox::StandardButton message(const QString &text,
                                               QMessageBox::Icon icon = QMessageBox::Information,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               QWidget *parent = nullptr);
    // Runs a modal dialog of the program; a responder may fill it in and
    // return the result instead of showing it.
    static int exec(QDialog *dialog);

    static void setTitle(const QString &title);
    static QString title();

    // Tests: answer requests instead of showing them (nullptr: show again).
    static void setResponder(Responder responder);
    static bool hasResponder();
    static const QList<DialogRequest> &recorded();
    static void clearRecorded();
};

// A responder for tests that answers every request with `button` (Custom:
// rejected, file dialogs: cancelled) and is installed for the lifetime of the
// object.
class ScopedResponder
{
public:
    explicit ScopedResponder(Dialogs::Responder responder);
    ~ScopedResponder();
    ScopedResponder(const ScopedResponder &) = delete;
    ScopedResponder &operator=(const ScopedResponder &) = delete;
};

} // namespace qxui
