#pragma once
// The history window "SQL 一覧": the entries of the SQL history, newest
// first, each as its file's date and first lines, with a preview of the
// chosen entry; entries can be deleted from the list, moved up and down,
// and searched for a text. ShowWindow returns the chosen entry's index into
// SQLLogList, or -1 when the window was closed without a choice.

#include <QDialog>

class QListWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TqxMemo;
class TqxStrEdit;

class TfrmSQLLog : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSQLLog(QWidget *AOwner);
    ~TfrmSQLLog() override;

    static int ShowWindow(QWidget *AOwner);

    QListWidget *lstSQL = nullptr;
    TqxMemo *txtSQL = nullptr;
    QToolBar *tolCmd = nullptr;
    QToolButton *btnSelect = nullptr;
    QToolButton *btnExit = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnFind = nullptr;
    QWidget *pnlFind = nullptr;
    TqxStrEdit *txtFind = nullptr;

    // The list's item texts, one per SQLLogList entry.
    void FillList();
    void btnSelectClick();
    void btnExitClick();
    void btnDelClick();
    void btnUpClick();
    void btnDownClick();
    void btnFindClick();
    void lstSQLClick();
    // Whether item i is marked as a search hit.
    bool IsHit(int i) const;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void moveItem(int delta);
    bool FIsSelect = false;
};
