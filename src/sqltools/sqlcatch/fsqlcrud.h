#pragma once
// The table access matrix ("テーブルアクセス表"): for the checked tables of
// a schema, one row per captured statement that names the table, marked C,
// R, U and D by the words INSERT, SELECT, UPDATE and DELETE it holds. The
// matrix is read only on request.

#include "sqltools/sqlcatch/fsqlstatbase.h"

class TNameBox;
class QListWidget;

class TfrmSQLCRUD : public TfrmSQLStatBase
{
    Q_OBJECT
public:
    // The window of Session: the open one brought to the front, or a new
    // one; none (after telling how to enable it) when the session's database
    // lacks the statistics extension.
    static TfrmSQLCRUD *Open(TfrmObject *Session);
    static void Register();

    void Reload(QObject *Sender) override;
    // Fills lstTable with the chosen schema's tables, "*" first, all checked.
    void FillTables();

    TNameBox *cmbSchema = nullptr;
    QListWidget *lstTable = nullptr;

protected:
    void SessionChanged(TfrmObject *Old) override;

private:
    explicit TfrmSQLCRUD(TfrmObject *AOwner);
    // The schema box, the table list and the role box for the session.
    void fillSession();
};
