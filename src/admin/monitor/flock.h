#pragma once
// The lock monitor "ロック情報": the locks held or awaited in the database of
// the window's session (pg_locks with the database, the process and the
// relation); a lock that waits is drawn in red.

#include "admin/monitor/fmonitor.h"

class TfrmLock : public TfrmMonitor
{
    Q_OBJECT
public:
    explicit TfrmLock(TfrmObject *AOwner);

    static TfrmLock *ShowWindow(TfrmObject *AOwner);
    static void Register();

    TqxListView *lstLock = nullptr;
    // The window's menu item, which does nothing.
    QAction *actNone = nullptr;

protected:
    void LoadRows() override;
    QColor RowColor(TqxListItem *Item) const override;
};
