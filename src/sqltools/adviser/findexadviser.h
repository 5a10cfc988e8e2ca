#pragma once
// The index adviser ("インデックスアドバイザ"): takes one SELECT, UPDATE or
// DELETE statement, runs it with EXPLAIN ANALYZE to see which indexes the
// plan uses, lists every index of the statement's tables with its use, and
// proposes B-tree indexes from the columns its conditions name. A proposal
// can be renamed, measured (the index is made, the plan timed before and
// after, everything undone) and created through the DDL preview and the
// script window; an existing index can be opened or dropped.
//
// Whatever the adviser runs to look (EXPLAIN ANALYZE, ANALYZE, the trial
// index) runs inside a transaction level of its own that is rolled back: a
// savepoint inside the user's open block, so the user's pending work is
// neither committed nor discarded. A data-modifying statement really runs
// under EXPLAIN ANALYZE, so the adviser asks first.

#include "shell/forms/qxsessionform.h"
#include "sqltools/common/bindgrid.h"

#include "sqltools/adviser/adviser.h"

#include "platform/pg/pgquery.h"

#include <QHash>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QToolBar;
class TqxMemo;
class TqxNumEdit;
class TqxStringGrid;
class TqxTreeNode;
class TqxTreeView;

class TfrmIndexAdviser : public TqxSessionForm
{
    Q_OBJECT
public:
    explicit TfrmIndexAdviser(TfrmObject *AOwner);
    ~TfrmIndexAdviser() override;

    static void Register();
    // A new adviser on Owner's session analysing SQL at once; positional
    // parameters ($1, ...) become bind variables listed for their values.
    static TfrmIndexAdviser *OpenStatement(TfrmObject *Owner, const QString &SQL);

    // The analysis (解析).
    void actExecExecute();
    // Measures the selected proposal (テスト).
    void actTestExecute();
    // Creates the selected proposal through the DDL preview (作成).
    void actCreateExecute();
    void actNameChangeExecute();
    void actOpenIndexExecute();
    void actDropIndexExecute();

    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QToolBar *tolMain = nullptr;
    QAction *actExec = nullptr;
    QAction *actPrev = nullptr;
    QAction *actNext = nullptr;
    QAction *actLog = nullptr;
    QAction *actExit = nullptr;
    QAction *actCreate = nullptr;
    QAction *actTest = nullptr;
    QAction *actNameChange = nullptr;
    QAction *actOpenIndex = nullptr;
    QAction *actDropIndex = nullptr;
    TqxNumEdit *txtColCount = nullptr;
    TqxMemo *txtSQL = nullptr;
    TqxBindGrid *grdParam = nullptr;
    TqxTreeView *lstIndex = nullptr;
    TqxTreeView *lstNewIndex = nullptr;
    QPushButton *btnCreate = nullptr;
    QPushButton *btnTest = nullptr;
    QSplitter *splMain = nullptr;
    QSplitter *splParam = nullptr;

    pg::Query qrySQL;
    pg::Query qryTest;
    int HistoryPos = -1;

protected:
    void SessionChanged(TfrmObject *Old) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildControls();
    void updateActions();
    void setStatus(const QString &text);
    // The statement of the editor: its selection, or the whole text.
    QString statementText() const;
    // Lists the statement's bind variables in the grid; false when their
    // values are to be typed first.
    bool prepareBindGrid(const QString &sql);
    // The plan lines of EXPLAIN ANALYZE of the statement, inside a level of
    // its own that is rolled back; the prelude statements run first in the
    // same level.
    QStringList measure(const QString &sql, const QStringList &prelude);
    bool confirmDataChange(const QString &sql);
    // Lists the indexes of each table the statement reads and returns them
    // by table (the tables the catalog holds; their oid).
    QHash<quint32, QVector<adviser::ExistingIndex>> fillExisting(const QStringList &usedIndexes);
    void fillProposals(QVector<adviser::ConditionWord> words,
                       const QHash<quint32, QVector<adviser::ExistingIndex>> &existing);
    TqxTreeNode *selectedProposal() const;
    TqxTreeNode *selectedIndex() const;
    // The CREATE INDEX statement of a proposal, as script lines.
    QStringList proposalCreateSQL(TqxTreeNode *node) const;

    QVector<adviser::Table> FTables;
    adviser::StatementKind FKind = adviser::StatementKind::None;
};
