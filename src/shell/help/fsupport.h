#pragma once
// The support information window: a text report of the program, the client
// library in use, the operating system, the user and the search path, which
// the user copies or prints for a support request.

#include <QChar>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// What the report states, gathered from the running system (Current) or
// given by a test.
struct TSupportEnv {
    QString Version;        // the program's version
    QString ProgramPath;    // the executable's full path
    QString LibpqPath;      // the client library file in use; empty when unknown
    int LibpqVersion = 0;   // pg::libraryVersion()
    QString OS;             // empty when unknown
    QString User;
    QStringList Groups;
    QString Path;           // the PATH variable as it stands
    QChar PathSeparator;    // ';' on Windows, ':' elsewhere

    static TSupportEnv Current();
};

class TfrmSupport : public QDialog
{
    Q_OBJECT
public:
    // The report, one line each.
    static QStringList BuildReport(const TSupportEnv &env);

    // Builds the report, shows the window modally and returns its result.
    static int ShowWindow();

    // Printing comes from the print dialog's library: it gets the title and
    // the lines to print. Without it the print command is disabled.
    using TPrintLinesProc = std::function<void(const QString &Title, const QStringList &Lines)>;
    static TPrintLinesProc PrintHook;

    explicit TfrmSupport(QWidget *parent = nullptr);

    void actExitExecute();
    void actOutputExecute();
    void actCopyExecute();
    void actPrintExecute();

    QPlainTextEdit *txtSupport = nullptr;
    QToolButton *btnOutput = nullptr;
    QAction *actOutput = nullptr;
    QAction *actCopy = nullptr;
    QAction *actPrint = nullptr;
    QPushButton *btnOK = nullptr;
};
