#pragma once
// The data set of the data grids: a Qt table model over the rows of one
// pg::Query (its RowStore), with the states of a record being browsed,
// edited or inserted, and the write-back of a posted record to its table.
//
// Rows are not copied: the model reads the query's row store by position and
// edits it in place (the store keeps the values as fetched beside the new
// ones until the server has accepted the change). Records are identified by
// the store's stable row ids, which survive rows inserted or deleted before
// them; the selections of the grids hold those ids.
//
// A result is editable only when its columns come from one reference to one
// table, each base column once (a self-join is read-only: which reference
// a column comes from is read from the plan the server makes for the
// statement). Generated and identity ALWAYS columns are read-only. A post
// runs one statement (UPDATE, INSERT ... RETURNING, DELETE) with every value
// bound as a parameter, inside its own transaction when the session has no
// block open, or under a savepoint inside the user's block otherwise, and it
// must touch exactly one row; anything else is rolled back and reported.
//
// The row is found by its primary key when the result holds it, otherwise by
// the old values of all its columns; an UPDATE also matches the old values of
// the columns it writes, so a change another session made meanwhile is
// reported, never overwritten. Old values match exactly, to the byte, by the
// text the server sent them as: a case-insensitive collation or the
// trailing blanks of a bpchar never make two different rows equal.
// The vertical grid and the transposed one share one model.

#include "ddl/data.h"
#include "platform/pg/pgquery.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The table a posted record is written back to (filled on the first edit
// from the catalogs), and why the result or a column cannot be edited.
struct TWriteTarget : ddl::RowTarget {
    bool loaded = false;
    QString reason;                 // why the result cannot be edited; empty = editable
    // Per result column: why the server will not take a value for it
    // (generated, identity ALWAYS); empty when it does.
    QVector<QString> columnReason;
};

class TqxGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TqxGridModel(QObject *parent = nullptr);
    ~TqxGridModel() override;

    // The query whose rows are shown; not owned. Setting it shows the rows it
    // already holds (an open query) or none.
    void setQuery(pg::Query *query);
    pg::Query *query() const { return m_query; }

    // Runs the query and shows its rows as they arrive. A failure (also the
    // cancel by Esc) propagates; the rows shown are then those the query kept.
    void Open();
    void Close();
    // Shows what the query holds now (after it was opened elsewhere).
    void Resync();
    bool Active() const { return m_active; }

    // The grid's own read-only switch (the result's structure may also make
    // it read-only, see CanModify).
    void setReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }
    // Whether the result can be edited at all; ReadOnlyReason says why not
    // (with a column: also why that column takes no value).
    bool CanModify() const;
    QString ReadOnlyReason(int col = -1) const;
    // Whether a column may take typed text (CanModify and the column is
    // neither generated nor an identity ALWAYS column).
    bool CanModifyColumn(int col) const;

    // Rows and values.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const pg::RowStore &Store() const { return m_query->rows(); }
    pg::FieldKind Kind(int col) const;
    QString FieldName(int col) const;
    pg::RowId RowIdAt(int row) const;
    int RowOf(pg::RowId id) const;     // -1 when the record is gone
    bool IsNull(int row, int col) const;
    // The value as text: NULL gives the empty text; bytea gives its bytes as
    // upper-case hexadecimal digits.
    QString ValueText(int row, int col) const;
    // What the cell editor starts with (the value as text).
    QString EditText(int row, int col) const { return ValueText(row, col); }
    // Puts typed text into the record (entering the edit state). bytea takes
    // hexadecimal digits; an empty text is NULL except for text columns.
    // Throws qxui::Error on text a column cannot take.
    void SetEditText(int row, int col, const QString &text);
    void SetValue(int row, int col, const pg::Value &value);

    // Data set states.
    TDataSetState State() const { return m_state; }
    pg::RowId EditRowId() const { return m_editId; }
    int EditRow() const;                 // -1 in browse state
    bool Modified() const { return m_modified; }
    void Edit(int row);                  // the record enters the edit state
    int Insert(int row);                 // a new record before `row`; returns its row
    int Append();
    // Writes the edited/inserted record back. When another session changed
    // the edited row since it was read, nothing is written: the user is told
    // and offered the row as it is now, the typed values kept on top of it;
    // the edit stays open either way (EAbort, the message was shown).
    void Post();
    void Cancel();                       // discards the edit; drops an inserted record
    // Leaving a record: an inserted record nothing was typed into is dropped,
    // a changed one is posted, an unchanged edit returns to browsing.
    void CheckBrowseMode();
    // Deletes the record on the server (an inserted, unposted one only here).
    void Delete(int row);

    // A batch of writes that stands or falls as one (a bulk paste or delete):
    // BeginBatch opens a transaction (BEGIN, or a savepoint inside the user's
    // block); until EndBatch the writes run in it without transactions or
    // savepoints of their own. EndBatch(true) commits it, EndBatch(false)
    // rolls it back. The records written meanwhile stay in the rows as
    // written: after a rollback the caller reads the rows again.
    void BeginBatch();
    void EndBatch(bool commit);
    // Many records inserted in a row: until EndQuietInserts the views are
    // not told of each new record, its values or the state changes; then
    // they learn of the new rows at once.
    void BeginQuietInserts();
    void EndQuietInserts();
    // Inside a batch, many inserted records written in one stream: PostLater
    // takes the record being inserted as it stands (the record is browsed
    // from then on) and keeps its INSERT; PostKept sends every kept INSERT at
    // once, each text prepared once and its values bound (pgbatch.h), and
    // puts the rows the server gave back into their records. A failure is
    // thrown and `failedRecord` (when given) set to the index, in the order
    // kept, of the record it belongs to (-1: none); the caller ends the batch
    // with a rollback and reads the rows again.
    void PostLater();
    void PostKept(int *failedRecord = nullptr);

signals:
    void stateChanged();
    // A record left the data set (deleted, or an inserted record dropped).
    void recordRemoved(pg::RowId id);
    // Rows arrived while the query runs (the count so far).
    void rowsFetched(int count);

private:
    void rowsArrived(qint64 count);
    void ensureTarget() const;
    void requireModifiable() const;
    void setState(TDataSetState s);
    void dropRow(int row);
    // Runs one write-back statement; returns the row it gave back (RETURNING)
    // when asked. Throws when it touched other than exactly one row.
    // `untouched` runs, inside the same transaction, when the statement
    // touched no row; it throws the error that says why.
    QVector<pg::Value> runWrite(const ddl::RowStatement &st, bool returning,
                                const std::function<void()> &untouched);
    // Throws unless a write touched exactly one row (n rows).
    void requireOneRow(qint64 n) const;
    // Why an UPDATE (newValues given) or DELETE touched no row: throws.
    [[noreturn]] void explainUntouched(const QVector<pg::Value> &oldValues, const QVector<pg::Value> &newValues);
    [[noreturn]] void offerReload(pg::RowId id, const QVector<pg::Value> &old, const QVector<pg::Value> &current,
                                  const QString &message);
    QString referenceProblem(pg::Connection *conn, const QString &schema, const QString &table) const;
    void rebuildPositions() const;

    pg::Query *m_query = nullptr;
    bool m_active = false;
    bool m_fetching = false;
    QElapsedTimer m_lastTold;            // rows told to the views while fetching
    int m_rowCount = 0;
    bool m_readOnly = false;
    TDataSetState m_state = TDataSetState::dsInactive;
    pg::RowId m_editId = 0;
    bool m_modified = false;
    QVector<bool> m_assigned;            // inserted record: columns the user gave a value
    mutable TWriteTarget m_target;
    mutable std::vector<qint32> m_posById;   // row id -> position, rebuilt after inserts/deletes
    mutable bool m_posValid = false;
    bool m_batch = false;
    bool m_quiet = false;
    int m_quietFrom = 0;
    int m_quietCount = 0;                // rows inserted that the views do not know yet
    void flushQuiet();
    bool m_batchSavepoints = true;       // the connection's statement savepoints before the batch
    // INSERTs kept by PostLater: their distinct texts, and per record its
    // text and values.
    struct KeptInsert {
        pg::RowId id;
        int statement;
        QVector<pg::Value> params;
    };
    QStringList m_keptTexts;
    QVector<KeptInsert> m_kept;
};
