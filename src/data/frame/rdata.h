#pragma once
// The result frame: one query on the owner's session, shown in the vertical
// grid (records as rows) or the horizontal one (records as columns), both
// over one model, with edit mode, insert and delete of records, navigation,
// sorting by a column number, copy of the whole result, a memo editor and a
// date picker for cells, aggregates of one column, and per-table column
// widths kept in the table's history file.
//
// Owners set SQL, call Prepare, then Open. The table window also sets
// TableName (schema "." table), which names the history file; the table and
// view windows' count box (txtRecord) limits the rows.

#include "data/grid/qxdbgrid.h"
#include "data/grid/qxdbgridh.h"

#include "platform/pg/pgquery.h"

#include <QFrame>

#include <memory>

class QAction;
class QDateTimeEdit;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;

class TfraData : public QFrame
{
    Q_OBJECT

public:
    explicit TfraData(QWidget *AOwner = nullptr);
    ~TfraData() override;

    // The query; its connection is the owner's session (bound by Open when
    // the owners left it unset).
    pg::Query *qryData() const { return m_query.get(); }
    TqxGridModel *Model() const { return m_model; }
    void SetConnection(pg::Connection *connection);

    QString SQL() const { return FSQL; }
    void SetSQL(const QString &sql);          // also clears the sort
    QString TableName() const { return FTableName; }
    // Schema "." table; the history file is named after both parts (the
    // two-part form keeps a schema name holding "." apart).
    void SetTableName(const QString &name);
    void SetTableName(const QString &schema, const QString &table);
    bool GridType() const { return FGridType; }   // true: vertical grid
    void SetGridType(bool vertical);
    QString Sort() const { return FSort; }
    bool Desc() const { return FDesc; }

    // The text Prepare gave the query (sort added) and Open sent (limit added).
    QString PreparedSQL() const { return m_prepared; }

    void Prepare();
    void Open();
    void Close();
    bool Active() const;
    bool Editable() const;
    // Whether the statement may be sent again to refresh, sort, re-read or
    // write out the result: a query that only reads. A statement that
    // changes data (INSERT ... RETURNING, a data-changing WITH, SELECT INTO)
    // or is no query at all is never sent again by the frame.
    bool RerunSafe() const;

    // Sorts by the 1-based column number: a new column ascending, the same
    // one again the other way round; the query is opened again.
    void SortByColumn(int column);

    // Commands of the tool bar and the menus.
    void btnUpdateClick();
    void btnGridTypeClick();
    void btnCopyClick();
    void btnDelClick();
    void btnInsClick();
    void btnFirstClick();
    void btnPrevClick();
    void btnNextClick();
    void btnLastClick();
    void btnExcelClick();
    // The aggregate over the column of the last column pop-up: "COUNT",
    // "SUM", "AVG", "MAX" or "MIN".
    void ShowAggregate(const QString &func);
    // Edits the current cell with the memo dialog or the date picker.
    void EditCell();

    // The clipboard text of the whole result (without touching the clipboard).
    // `copied` (when given) gets the rows taken before Esc stopped the copy.
    QString ResultCopyText(bool header, const QString &separator, int *copied = nullptr);

    void qryDataAfterOpenClose();
    void qryDataBeforeClose();

    TqxDBGridV *grdData1 = nullptr;
    TqxDBGridH *grdData2 = nullptr;
    QToolBar *tolLeft = nullptr;
    QScrollArea *scrButton = nullptr;
    QDateTimeEdit *dtpInputDate = nullptr;
    QAction *btnUpdate = nullptr;
    QAction *btnGridType = nullptr;
    QAction *btnExcel = nullptr;
    QAction *btnCopy = nullptr;
    QAction *btnIns = nullptr;
    QAction *btnDel = nullptr;
    QAction *btnFirst = nullptr;
    QAction *btnPrev = nullptr;
    QAction *btnNext = nullptr;
    QAction *btnLast = nullptr;
    QMenu *popRecord = nullptr;
    QMenu *popColumn = nullptr;
    QAction *mnuIns = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuDel = nullptr;
    QAction *mnuSort = nullptr;
    QAction *mnugroup = nullptr;
    QAction *mnuCount = nullptr;
    QAction *mnuSum = nullptr;
    QAction *mnuAverage = nullptr;
    QAction *mnuMax = nullptr;
    QAction *mnuMin = nullptr;

    // The column of the last column pop-up (a data column / field row).
    int SelectedColumn = -1;
    int SelectedRow = -1;

    // The comment of a field as the owner's column grid shows it (the
    // field's name without one).
    QString FieldComment(int field) const { return fieldComment(field); }

    // The file that keeps this table's column widths.
    QString HistoryFileName() const;

signals:
    // The query was opened or closed.
    void dataOpened();
    void dataClosed();

private:
    enum class OwnerKind { Other, Table, View };
    OwnerKind ownerKind() const;
    QString rowLimit() const;
    QString fieldComment(int field) const;
    int currentRecord() const;
    int currentField() const;
    void moveTo(int row);
    void goToRecord(int row);
    void applyWidths();
    int clampWidth() const;
    void updateActions();
    void ensureConnection();
    void pickDate(int row, int field);

    std::unique_ptr<pg::Query> m_query;
    TqxGridModel *m_model = nullptr;
    QString FSQL;
    QString FTableName;
    QString FSort;
    bool FDesc = false;
    bool FGridType = false;
    QString m_prepared;
    QString m_histSchema;
    QString m_histTable;
    int m_dateRow = -1;
    int m_dateField = -1;
};

namespace xlsout {
// The result frame's Excel button: asks for the target, re-reads the data
// when asked to, writes and saves the workbook, and reports.
void ExportResult(TfraData *frame);
} // namespace xlsout
