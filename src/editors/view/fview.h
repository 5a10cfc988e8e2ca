#pragma once
// The definition window of a view (a materialized view opens here too): the
// comment and the columns with their comments, the source (CREATE OR
// REPLACE VIEW with the column list), the privileges and the references.
// From the definition page only comments change; the query itself changes
// on the source page.
//
// The data page shows the view's rows through the condition panel and the
// result frame, as the table window does. The plan page shows the plan of
// the same query through the plan frame that a higher library registers
// (SetPlanFrame); without one the page stays disabled.

#include "editors/define/qxdefine.h"

#include <functional>
#include "ddl/view.h"

class QAction;
class TfraData;
class TqxWherePanel;
class TqxStringGrid;
class TqxStrEdit;

namespace pg {
class Connection;
}

// The plan frame of the plan page: Create makes it on the page, Show hands
// it the session and the SELECT and shows the plan.
struct TViewPlanFrame {
    std::function<QWidget *(QWidget *parent)> Create;
    std::function<void(QWidget *frame, pg::Connection *connection, const QString &sql)> Show;
};

class TfrmView : public TqxDefineFormOf<ddl::ViewDef>
{
    Q_OBJECT
public:
    static void SetPlanFrame(TViewPlanFrame frame);
    TfrmView(QWidget *AOwner, const QString &Schema, const QString &ObjectName, TOpenMode OpenMode,
             int DefTopRecord = 0);
    ~TfrmView() override;
    // Writes the view's script; with NewSchema and NewObjectName both set,
    // the script creates the view under that schema and name.
    static void GetScript(QWidget *AOwner, const QString &Schema, const QString &ObjectName, QIODevice *Stream,
                          const QString &NewSchema = QString(), const QString &NewObjectName = QString());

    void ChangedIsNew() override;
    void Reload(QObject *Sender) override;
    QString DeleteSQL(bool Cascade) const override;

    // The definition as the controls hold it.
    ddl::ViewDef ControlsDef() const;

    TqxStrEdit *txtComment = nullptr;
    TqxStringGrid *grdColumn = nullptr;
    QWidget *tabData = nullptr;
    QWidget *tabExplan = nullptr;
    QWidget *fraExplan = nullptr;   // the plan frame, when one is registered
    QAction *actDataGenerate = nullptr;
    TqxWherePanel *pnlWhere = nullptr;
    TfraData *fraData = nullptr;

    // The data page's SELECT: the chosen columns (all without a choice),
    // the condition grid, the free condition and the sort order.
    QString GetDataSQL();
    // Loads the data page from the current conditions.
    void ShowData();
    // Shows the plan of the data page's query on the plan page.
    void ShowPlan();
    QAction *actOutput = nullptr;     // the view reports

    // Leaving the name or schema box carries the new name into the source.
    void txtNameExit(bool schemaBox, const QString &before);

    QString CopySchema;
    QString CopyView;

protected:
    bool LoadDefine() override;
    bool FoundOnServer() override;
    void SaveControls() override;
    // A source that would replace a view other than the window's own asks
    // first.
    void CheckEntries() override;
    void GetSourceCreate(QStringList &S) override;
    void GetSourceAlter(QStringList &S) override;
    // A materialized view has no CREATE OR REPLACE: from the source page it
    // is dropped and made again, its indexes and privileges after it.
    void GetSourceDrop(QStringList &S) override;
    void GetSourceAfter(QStringList &S) override;

private:
    TfrmView(QWidget *AOwner, bool Visible);
    void build();
    QString prefix() const;
    void afterPageChange();

    ddl::ViewDependents FDependents;   // of the materialized view being made again
    QString FSchemaEntered;
    QString FNameEntered;
    QStringList FShowFld;   // the columns the data page selects; empty: all
};
