#pragma once
// What the backup and restore windows share: the tool bar with the session
// box, the three pages (選択, オプション, 結果ログ), the log-on user and role
// options, the log file, the tool field, and running the tool with its
// output in the log pane.

#include "datatools/common/toolargs.h"
#include "datatools/common/toolrun.h"
#include "shell/forms/qxsessionform.h"

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TNameBox;
class TqxListView;
class TqxMemo;
class TqxRadioGroup;
class TqxStrEdit;

// The window's size under the key GUI\`key` (only in the normal state).
void LoadToolWindowSize(QWidget *w, const QString &key, int width, int height);
void SaveToolWindowSize(QWidget *w, const QString &key);

// The tool bar of the data tool windows: "実行(&E)", "終了(&X)" (which
// closes the window), a separator and the session panel. Alt with a
// caption's letter presses its button while the focus is in the window.
QToolBar *BuildToolBar(TqxForm *w, QWidget *sessionPanel, QToolButton *&exec, QToolButton *&exit);
// A titled group of check boxes (one below the other), and a box in it.
QGroupBox *NewCheckGroup(QWidget *parent, const char *title);
QCheckBox *AddCheck(QGroupBox *group, const char *name, const char *caption);
// Check boxes paired with the option record's Boolean fields: the window
// fills them from the record when it opens and writes them back when a run
// starts.
using TFlagBoxes = QVector<QPair<QCheckBox *, bool *>>;
void ShowFlags(const TFlagBoxes &flags);
void StoreFlags(const TFlagBoxes &flags);
// The target rows of a list: its captions with their first further column.
QVector<datatools::TToolTarget> ListTargets(const TqxListView *list);
// The schema column and the name of each selected row of the object list,
// as the catalog holds them; false when no row is selected.
bool SelectedObjects(TfrmObject *session, QStringList &schemas, QStringList &names);

class TfrmToolBase : public TqxSessionForm
{
    Q_OBJECT
public:
    TfrmToolBase(TfrmObject *AOwner, const QString &CaptionPrefix, const QString &SizeKey, int Width,
                 int Height);

    QToolBar *tolCmd = nullptr;
    QToolButton *btnExec = nullptr;
    QToolButton *btnExit = nullptr;
    QTabWidget *pagMain = nullptr;
    QWidget *tabSelect = nullptr;
    QWidget *tabOption = nullptr;
    QWidget *tabLog = nullptr;
    TqxRadioGroup *rdoUserID = nullptr;
    QLabel *lblUserID = nullptr;
    TqxStrEdit *txtUserID = nullptr;
    TNameBox *cmbRoleName = nullptr;
    QCheckBox *chkLog = nullptr;
    TqxStrEdit *txtLogFile = nullptr;
    QToolButton *btnLogFile = nullptr;
    TqxStrEdit *txtPgm = nullptr;
    QToolButton *btnPgm = nullptr;
    TqxMemo *txtLog = nullptr;

    // The option boxes both tools have (the rest are each window's own).
    QGroupBox *grpSection = nullptr;
    QCheckBox *chkPreData = nullptr, *chkSecData = nullptr, *chkPostData = nullptr;
    QCheckBox *chkData = nullptr, *chkSchema = nullptr;
    QCheckBox *chkOwner = nullptr, *chkGrants = nullptr, *chkTablespaces = nullptr, *chkSecuritylbl = nullptr;
    QCheckBox *chkCreateDataBase = nullptr, *chkTrigger = nullptr, *chkAuthorization = nullptr;

    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // The shared boxes with their fields of a tool's option record (both
    // records name them alike); each window adds its own.
    template<class TOption>
    TFlagBoxes SharedFlagBoxes(TOption &o) const
    {
        return {{chkPreData, &o.PreData},         {chkSecData, &o.SecData},
                {chkPostData, &o.PostData},       {chkData, &o.Data},
                {chkSchema, &o.Schema},           {chkOwner, &o.Owner},
                {chkGrants, &o.Grants},           {chkTablespaces, &o.Tablespaces},
                {chkSecuritylbl, &o.Securitylbl}, {chkCreateDataBase, &o.CreateDataBase},
                {chkTrigger, &o.Trigger},         {chkAuthorization, &o.Authorization}};
    }

    // The most of a log file the log page shows: far more than a tool's
    // run prints; a larger file is refused with a message.
    static constexpr qint64 MaxLogFileBytes = qint64(16) << 20;

    // The user the tool logs on as: the session's or the one typed (read as
    // every box reads a typed name).
    QString ToolUser() const;
    // Whether the role box or the typed user names nothing (an unclosed
    // quote, say): says so, shows the box and is true, so that no tool runs.
    bool TypedNamesRefused();
    // The role the tool runs as: the one picked from the role box, whole,
    // or the one typed; empty for none.
    QString PickedRole() const;
    // What the argument builders need of the session and the window.
    datatools::TToolContext Context(int Mode, const QVector<datatools::TToolTarget> &Targets,
                                    int ToolVersion) const;

protected:
    // A check box of a window's own: where it goes, its name and caption.
    struct TCheckSpec {
        QCheckBox **Box;
        const char *Name;
        const char *Caption;
    };
    using TCheckSpecs = std::initializer_list<TCheckSpec>;
    // The titles and the window's own boxes of the option groups.
    struct TOptionGroups {
        const char *ObjectsTitle;   // after "データのみ", "スキーマのみ"
        TCheckSpecs Objects;
        const char *ExcludeTitle;   // after "所有権", "権限", "テーブルスペース"
        TCheckSpecs Exclude;        // then "セキュリティラベル"
        const char *QueryTitle;     // after "CREATE DATABASE 構文を含む"
        TCheckSpecs Query;
        TCheckSpecs Disable;        // after "トリガ"
        TCheckSpecs Other;          // after "SET SESSION AUTHORIZATION"
    };
    // Builds the six option groups in two rows of three at the top of the
    // option page and ties the boxes of data only, schema only and the
    // sections together; returns the last group ("その他").
    QGroupBox *BuildOptionGroups(const TOptionGroups &Groups);
    // Whether the format lets the user choose data only or schema only.
    virtual bool ContentChoice() const { return true; }
    // Data only, schema only and the sections exclude one another; the
    // trigger box goes with data only.
    void dataChanged();
    void schemaChanged();
    void sectionChanged();
    // Builds the frame; the descendant fills tabSelect and the top of
    // tabOption (OptionLayout) before calling FinishOptionPage.
    QVBoxLayout *OptionLayout() const { return FOptionLayout; }
    void FinishOptionPage(const QString &PgmName, const QString &PgmCaption);
    // Shows a warning, the page and focuses the control; always false.
    bool Refuse(const QString &Text, QWidget *Page, QWidget *Focus);
    // User and log options from the record's values.
    void SetUserID(const QString &UserID);
    void SetLogFile(const QString &LogFile);
    // Runs one tool per argument list, in order, each logged with its
    // command line; stops at the first that fails or cannot start. A run of
    // several lists separates them in the log by a line of "-". Writes the
    // log file and shows `DoneText` when all succeeded; otherwise says which
    // run failed with the tool's last lines. False when not all succeeded.
    // `Finish`, when given, runs after every run succeeded and before the
    // completion message; a qxui::Error it throws is reported as the failure.
    bool RunTools(const QVector<QStringList> &Runs, const QString &DoneText, const QString &FailedText,
                  const std::function<void()> &Finish = {});
    // Checks the tool's version against the server's before a run; false
    // (after telling the user) when the run must not go ahead.
    bool CheckToolVersion(int &ToolVersion, bool NewerServerRefused);
    void FillRoles();
    void closeEvent(QCloseEvent *e) override;

    QString FSizeKey;
    int FDefWidth;
    int FDefHeight;

private:
    void appendLog(const QString &Line);
    void writeLogFile();
    void reloadLogFromFile();
    QVBoxLayout *FOptionLayout = nullptr;
    bool FRunning = false;
};
