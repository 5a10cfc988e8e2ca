#pragma once
// The execution-plan frame: asks the server for the plan of one statement
// with "EXPLAIN (FORMAT TEXT)" and shows it as a tree, one node per plan
// operation, with the estimated cost, row count and row width beside it.
// The plan can be copied to the clipboard and written to an Excel workbook.
//
// How a window uses it:
//   fra->SetConnection(&session->dbsMain);   // the session the plan runs on
//   fra->SetSQL(statement);                  // the statement to explain
//   // optional: bind the statement's parameters on fra->qryPlan
//   // (qryPlan->setSQL(statement); qryPlan->paramByName(..).setAsString(..))
//   fra->ShowData();                         // server errors propagate
// A caller that ran EXPLAIN ANALYZE itself shows its output with
// ShowPlanRows(statement, rows); the actual figures stay in the node texts
// and are also parsed into the plan records.
//
// The parsing is plain functions (BuildPlanLines, ParsePlanLines) so that
// other windows reading plans share it.

#include "shell/controls/qxcomctrls.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class QAction;
class QHeaderView;
class QToolBar;
class QToolButton;

namespace pg {
class Connection;
class Query;
} // namespace pg

// One line of a plan: its tree level (0 the statement header, 1 the root
// operation, 2 its children, ...), the operation with its detail lines, and
// the figures of its "(cost=... rows=... width=...)" part; for EXPLAIN
// ANALYZE also those of "(actual time=... rows=... loops=...)".
struct TTreDtlInf {
    int intLv = 0;
    QString strOperation;
    QString strCost;
    QString strRows;
    QString strWidth;
    QString strActualTime;
    QString strActualRows;
    QString strLoops;
};
using TTreInf = QVector<TTreDtlInf>;

// The plan's lines from the rows of EXPLAIN's output: a header line (the
// statement's first word and " STATEMENT"; "CREATE TABLE AS" for CREATE),
// then one line per operation and per sub-plan label (InitPlan, SubPlan,
// CTE); a detail row (a filter, a join condition, sort keys, ...) is joined
// to the line above it with one blank; the summary rows at the left margin
// (planning and execution time, triggers, JIT) go to the header line.
QStringList BuildPlanLines(const QString &sql, const QStringList &rows);
// The lines as records, with their tree levels taken from the indentation.
TTreInf ParsePlanLines(const QStringList &lines);

class TfraExplan : public QWidget
{
    Q_OBJECT
public:
    explicit TfraExplan(QWidget *AOwner = nullptr);
    ~TfraExplan() override;

    // The session connection the plans are read on.
    void SetConnection(pg::Connection *connection);

    // The statement to explain (kept with CR LF line ends).
    void SetSQL(const QString &Value);
    QString SQL() const { return FSQL; }

    // Shows the plan when the plan button is down; otherwise nothing.
    void ShowData();
    // Asks the server for the plan and fills the tree.
    void ShowPlan();
    // Fills the tree from EXPLAIN output rows already read.
    void ShowPlanRows(const QString &sql, const QStringList &rows);
    // The records of the plan shown, in tree order.
    const TTreInf &PlanLines() const { return FLines; }

    // Header captions and widths; the first section is the operation, the
    // others show the cost, the estimated rows and the width.
    void SetSections(const QList<TqxHeaderSection> &sections);

    // The cells of a node's line in the copy and the workbook.
    QStringList PlanCells(const TqxTreeNode *node, int level) const;

    void btnPlanClick();
    void btnCopyClick();
    void btnExcelClick();

    QToolBar *tolLeft = nullptr;
    QToolButton *btnPlan = nullptr;
    QToolButton *btnExcel = nullptr;
    QToolButton *btnCopy = nullptr;
    QWidget *pnlBody = nullptr;
    QWidget *pnlPlan = nullptr;
    TqxTreeView *lstPlan = nullptr;
    QHeaderView *hedPlan = nullptr;
    std::unique_ptr<pg::Query> qryPlan;
    std::unique_ptr<pg::Query> qryData;

private:
    void fillTree(const TTreInf &records);
    QString nodeLine(const TqxTreeNode *node, int level) const;
    QList<QPair<const TqxTreeNode *, int>> nodesInOrder() const;
    QString FSQL;
    TTreInf FLines;
};
