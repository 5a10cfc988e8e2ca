#pragma once
// The SQL window ("SQL 実行"): an SQL editor whose text runs on one session,
// block by block (blocks end at lines that hold only ";"), and each block
// statement by statement, split where the server ends a statement. A
// statement that returns rows shows them in a result frame, the first on
// the page "結果" and each further one on a page of its own ("結果2",
// "結果3", ...); a command reports the rows it touched. Whether a block is a query is decided
// by the server's answer, so SELECT ... FOR UPDATE and ... RETURNING show
// their rows.
//
// Bind variables (":name" in code, never inside literals, comments, quoted
// names, dollar bodies or casts) are listed in the bind grid with a value
// and a type; the values go to the server as parameters of the chosen type,
// never into the text. A run whose variables are not all listed yet fills
// the grid and asks for the values first.
//
// A failing block shows the server's message and, when more may follow,
// offers to go on. Each block runs under the session's statement savepoint
// inside the user's open transaction, so a failure spoils neither the
// following blocks nor the user's own pending work.
//
// The window belongs to the main window and can be switched to any open
// session with its session box; result pages and frames belong to the window.

#include "shell/forms/qxsessionform.h"
#include "sqltools/common/bindgrid.h"
#include "sqltools/sqllog/sqllog.h"

#include "platform/pg/pgquery.h"
#include "sqltext/sqlparse.h"

#include <QStringList>
#include <QVector>

class QAction;
class QMenu;
class QMimeData;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfraData;
class TfraExplan;
class TqxMemo;
class TqxSQLDesigner;
class TqxStringGrid;

class TfrmSQL : public TqxSessionForm
{
    Q_OBJECT
public:
    // A new window on AOwner's session (every call opens another one).
    explicit TfrmSQL(TfrmObject *AOwner);
    ~TfrmSQL() override;

    // Opens the window from the main window's and the object list's
    // commands and from user commands (at start-up).
    static void Register();
    // A new window on Owner's session holding SQL, whose positional
    // parameters ($1, ...) become bind variables; with Plan the plan mode
    // is on. The text runs at once, so a statement with parameters stops
    // with the bind grid listing them for their values.
    static TfrmSQL *OpenStatement(TfrmObject *Owner, const QString &SQL, bool Plan);

    // Runs the editor's selection (when the option allows partial runs) or
    // its whole text.
    void actExecExecute();
    void actOpenExecute();
    void actSaveExecute();
    // Plan mode on or off (btnExplan): the plan page shows in place of the
    // result pages, and a run explains the first block.
    void btnExplanClick();
    // Replaces the editor's text by the files, read in the encoding of the
    // Encoding option, sorted by name (drop and open).
    void LoadFiles(QStringList Files);

    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QMenu *mnuTool = nullptr;
    QToolBar *tolCmd = nullptr;
    QToolBar *tolOption = nullptr;
    QAction *actExec = nullptr;
    QAction *actPrev = nullptr;
    QAction *actNext = nullptr;
    QAction *actLog = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actExit = nullptr;
    QAction *btnShowDesign = nullptr;
    QAction *btnExplan = nullptr;
    QWidget *pnlSQL = nullptr;
    QWidget *pnlBuild = nullptr;
    QSplitter *splSQL = nullptr;
    QSplitter *splBuild = nullptr;
    QSplitter *splParam = nullptr;
    TqxMemo *txtSQL = nullptr;
    TqxBindGrid *grdParam = nullptr;
    QTabWidget *pagData = nullptr;
    QWidget *tabData = nullptr;
    TfraData *fraData = nullptr;
    QTabWidget *pagExplan = nullptr;
    TfraExplan *fraExplan = nullptr;
    // The lookup query of code completion.
    pg::Query qrySQL;

    // The builder panel: the design surface with its tool bar over the
    // column grid with its own. The builder writes the statement into the
    // editor and reads it from there.
    QWidget *pnlDesign = nullptr;
    QSplitter *splDesign = nullptr;
    TqxSQLDesigner *SQLDesign = nullptr;
    TqxStringGrid *grdColumn = nullptr;
    QToolBar *tolDesign = nullptr;
    QToolBar *tolColumn = nullptr;
    QToolButton *btnSQLType = nullptr;
    QMenu *popSQLType = nullptr;
    QMenu *popSQLDesign = nullptr;
    QAction *mnuSQLSelect = nullptr;
    QAction *mnuSQLInsert = nullptr;
    QAction *mnuSQLUpdate = nullptr;
    QAction *mnuSQLDelete = nullptr;
    QAction *mnuSQLCreate = nullptr;
    QAction *actInsTable = nullptr;
    QAction *actDelTable = nullptr;
    QAction *btnInsColumn = nullptr;
    QAction *btnDelColumn = nullptr;
    QAction *btnUpColumn = nullptr;
    QAction *btnDownColumn = nullptr;

    // Shows or hides the builder panel (btnShowDesign).
    void btnShowDesignClick();
    // Adds the tables chosen in the table picker.
    void actInsTableExecute();
    void actDelTableExecute();
    // The statement kind chosen in popSQLType.
    void SQLTypeChosen(TqxSQLType kind);

    // The frames of the last run's blocks, by block number (the designed
    // frame or one of the window's own).
    QVector<TfraData *> fraDatas;
    int FSQLCount = 0;
    bool FIsSelect = false;
    int FTab = 0;
    int FLog = -1;

protected:
    void SessionChanged(TfrmObject *Old) override;
    void closeEvent(QCloseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    enum class BlockResult { GoOn, Stop };
    // The run's history entry, written while the run's statements go out.
    SQLLogSaving FLogSaving;
    // Tells of the history entry's files (a failure to write them) once
    // they are written: before the run's first message, and at its end.
    void tellHistory();
    void runText();
    struct RunState {
        qint64 elapsedMs = 0;
        bool noMoreResultBoxes = false;
        bool continueAfterErrors = false;
        int lastEditorLine = 0;
    };

    void buildControls();
    void updateActions();
    void clearResults();
    BlockResult runBlock(QStringList lines, int firstLine, int endLine, RunState &run);
    // One statement of a block; `more`: whether anything of the run may
    // follow it (its boxes then offer to go on, or to show no more).
    BlockResult runStatement(const QString &sql, int firstLine, int endLine, bool more, RunState &run);
    void runPlan(QStringList lines);
    void applyPlanWidths();
    // Lists the run's variables in the bind grid; false when values are to
    // be typed first (the grid changed or was hidden).
    bool prepareBindGrid(const QStringList &names);
    void showElapsed(qint64 ms);
    void setStatus(const QString &text);
    QString layoutKey() const;

    void buildDesignPanel(QWidget *parent);
    void updateDesignActions();
    // The builder takes the editor's text apart when the panel is shown.
    void designReadsText();
    // Tables and views dragged from the owner session's object list or the
    // work-space list.
    bool designAccepts(const QMimeData *data) const;
    bool designDrop(const QMimeData *data);
    void columnButton(int which);
    // Adds the named tables to the design (one only for INSERT, UPDATE and
    // DELETE) and writes the text when any was added.
    void addDesignTables(const QStringList &names);
};
