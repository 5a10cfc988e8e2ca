#pragma once
// The script runner "スクリプト実行": runs SQL script files on one session.
// The user picks files in the file browser (or drops them on the window)
// into the list of scripts, orders the list and runs it: each file is cut
// into statement blocks at ";" lines, each block is executed, and the log
// shows the outcome of every block (script headers in blue, failing blocks
// marked). Esc stops the run before the next line.
//
// The window may run under another schema than the session's: while it is
// the active window the session's search path is the schema chosen in the
// window; when another window becomes active, when the window closes or its
// session is switched, the session gets back the search path it had.

#include "shell/forms/qxsessionform.h"

#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QFileSystemModel;
struct TRunRecord;
class QListWidget;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class TNameBox;
class TqxMemo;
class TfrmObject;

namespace pg {
class Query;
}

class TfrmExecScript : public TqxSessionForm
{
    Q_OBJECT
public:
    explicit TfrmExecScript(TfrmObject *AOwner);
    ~TfrmExecScript() override;

    // Opens a new runner on the session (the main window's current one).
    static TfrmExecScript *ShowWindow(TfrmObject *AOwner);
    // The main window's script command opens it (called once at start).
    static void Register();

    QAction *actExec = nullptr;
    QAction *actSelect = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QAction *actDelete = nullptr;
    QAction *actExit = nullptr;
    QToolBar *tolCmd = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
    QToolButton *btnDel = nullptr;
    QWidget *pnlSchema = nullptr;
    TNameBox *cmbSchema = nullptr;
    QWidget *pnlHeader = nullptr;
    QListWidget *lstScript = nullptr;
    QSplitter *spl1 = nullptr;
    QSplitter *spl2 = nullptr;
    QWidget *pnlFile = nullptr;
    QToolButton *btnSelect = nullptr;
    QComboBox *cmbFolder = nullptr;
    QTreeView *lstFile = nullptr;
    TqxMemo *txtLog = nullptr;
    std::unique_ptr<pg::Query> qryExec;

    // Log marks: the indicator that draws script headers in blue, and the
    // marker of a failing block's line.
    enum { HeaderIndicator = 9, ErrorMarker = 1 };

    // The schema the window holds the session's search path on.
    QString L_sOpenSchema;

    void actExecExecute();
    void actSelectExecute();
    void actUpExecute();
    void actDownExecute();
    void actDeleteExecute();
    // Appends files to the list of scripts (sorted by name).
    void AddScripts(QStringList paths);
    // The folder the file browser shows.
    void SetFolder(const QString &path);
    QString Folder() const;

    void LoadWindowSize() override;
    void SaveWindowSize() override;
    void Activate() override;

protected:
    void SessionChanged(TfrmObject *Old) override;
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void updateActions();
    int movableRow() const;
    void updateScrollRange();
    // Puts the session's search path on `schema` (remembering the path it
    // had the first time) or, with an empty text, back on the remembered one.
    void applySchema(const QString &schema);
    void restoreSchema();
    void deactivate();
    void move(int delta);
    void log(const QString &line, bool header = false);
    // Runs one block and notes its outcome in `record`; false when the run
    // must stop.
    bool runBlock(QStringList lines, int script, TRunRecord &record);
    void fillSchemas();

    QFileSystemModel *FFiles = nullptr;
    // The session whose search path the window changed, and the path it had.
    QPointer<TfrmObject> FSwitched;
    QString FSavedPath;
    QString FSavedSchema;
    bool FActive = false;
    bool FRunning = false;
    bool FLogStarted = false;
};
