#pragma once
// The session monitor "セッション情報": the server processes connected to
// the database of the window's session (pg_stat_activity), and ending one.

#include "admin/monitor/fmonitor.h"

class TfrmSession : public TfrmMonitor
{
    Q_OBJECT
public:
    explicit TfrmSession(TfrmObject *AOwner);

    // Opens the monitor of the session, or brings its open one to the front.
    static TfrmSession *ShowWindow(TfrmObject *AOwner);
    // The main window's and the object list's commands open it.
    static void Register();

    QAction *actKill = nullptr;
    TqxListView *lstSession = nullptr;

    // Ends the server process of the selected row after asking.
    void actKillExecute();
    void actKillUpdate();

    // The text of the "状態" column: the state (before 9.2 "wait" or "not
    // wait"), followed by what the process waits for when it waits on a
    // lock.
    static QString StateText(int ServerVersion, const QString &State, bool Waiting, const QString &WaitType,
                             const QString &WaitEvent);

protected:
    void LoadRows() override;
    void SelectionChanged() override;
    bool eventFilter(QObject *o, QEvent *e) override;
};
