#pragma once
// The session and lock monitors: read-only lists of what goes on in the
// database of one session, read when the window opens, when another session
// is chosen in the window and on request ("最新(&R)" or the main window's
// reload), never by themselves. The row of the window's own session is
// drawn in blue; the pane under the list shows the statement of the
// selected row.

#include "shell/forms/qxsessionform.h"

#include <QColor>
#include <QSize>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TqxListItem;
class TqxListView;
class TqxMemo;

namespace pg {
class Query;
}

class TfrmMonitor : public TqxSessionForm
{
    Q_OBJECT
public:
    ~TfrmMonitor() override;

    QAction *actRefresh = nullptr;
    QAction *actExit = nullptr;
    QToolBar *tolCmd = nullptr;
    QMenu *mnuTool = nullptr;
    TqxListView *lstMonitor = nullptr;
    QSplitter *splMain = nullptr;
    TqxMemo *txtQuery = nullptr;

    // Refills the list on the window's session (also "最新(&R)").
    void Reload(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // The column names of pg_stat_activity for a server version: the
    // process id and the statement (procpid and current_query before 9.2).
    static QString PidColumn(int ServerVersion);
    static QString QueryColumn(int ServerVersion);

    // The colours of the rows.
    static const QColor OwnRowColor;
    static const QColor WaitRowColor;

protected:
    TfrmMonitor(TfrmObject *AOwner, const QString &Caption, const QString &Key, const QString &MenuCaption);
    // Builds the controls (the descendant's commands before "最新(&R)" and
    // "終了(&X)", its menu items, its list's columns by SetupList), then
    // selects the window's session, which reads the list.
    void BuildControls(const QList<QAction *> &Commands, const QList<QAction *> &MenuItems,
                       const std::function<void(TqxListView *)> &SetupList);
    // Fills lstMonitor from the server.
    virtual void LoadRows() = 0;
    virtual QColor RowColor(TqxListItem *Item) const;
    // The selection changed.
    virtual void SelectionChanged();
    void SessionChanged(TfrmObject *Old) override;

    std::unique_ptr<pg::Query> FQuery;

private:
    QString FKey;
    QString FMenuCaption;
    QSize FDesignedSize;
};
