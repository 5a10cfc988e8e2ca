#pragma once
// The captured-SQL window ("SQLキャッチ"): the statements the server's
// statement statistics hold for the session's database, one row each with
// its role, database, calls, total time in seconds and rows, filtered by a
// search text and a role. A statement can be handed to a new SQL window in
// plan mode or to the index adviser.

#include "sqltools/sqlcatch/fsqlstatbase.h"

class QLineEdit;
class QPushButton;

class TfrmSQLCatch : public TfrmSQLStatBase
{
    Q_OBJECT
public:
    // The window of Session: the open one brought to the front, or a new
    // one; none (after telling how to enable it) when the session's database
    // lacks the statistics extension.
    static TfrmSQLCatch *Open(TfrmObject *Session);
    static void Register();

    void Reload(QObject *Sender) override;
    // A new index adviser on this window's session analysing the selected
    // statement.
    void actAdviserExecute();

    QLineEdit *txtFind = nullptr;
    QPushButton *btnFind = nullptr;
    QAction *actAdviser = nullptr;

protected:
    void SessionChanged(TfrmObject *Old) override;

private:
    explicit TfrmSQLCatch(TfrmObject *AOwner);
};
