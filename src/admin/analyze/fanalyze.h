#pragma once
// The ANALYZE dialog "統計情報": collects planner statistics for one table
// (optionally for chosen columns only) or for every object selected in the
// object list window.

#include "shell/forms/qxforms.h"

#include <memory>

class TNameBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TfrmObject;

namespace pg {
class Query;
}

class TfrmAnalyze : public TqxForm
{
    Q_OBJECT
public:
    // Shows the dialog modally on AOwner's session: with a schema or a table
    // for that table, with neither for the object list's selection.
    static void ShowWindow(TfrmObject *AOwner, const QString &i_sSchema, const QString &i_sTable);
    // The object list's command opens it.
    static void Register();

    TfrmAnalyze(TfrmObject *AOwner, const QString &i_sSchema, const QString &i_sTable);
    ~TfrmAnalyze() override;

    QLabel *lblMessage = nullptr;
    TNameBox *cmbTableName = nullptr;
    QCheckBox *chkColumn = nullptr;
    QTreeWidget *lstColumn = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    std::unique_ptr<pg::Query> qryAnalyze;

    QString L_sSchema;
    bool L_bOnly = false;

    void btnOkClick();
    // Reads the columns of the table named in the table box while
    // "列を指定する" is ticked.
    void LoadColumns();

private:
    void build();
    void runOne();
    void runSelection();
    TfrmObject *FSession;
    // The table whose columns the column list shows.
    QString FColumnsOf;
};
