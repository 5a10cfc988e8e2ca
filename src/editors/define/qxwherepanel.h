#pragma once
// The condition panel of a data page (tables and views): a free condition
// with its history, a row limit, and a grid with one row per column where
// the user types equal / not equal / lower and upper bound / LIKE values and
// a sort order. GetDataSQL turns it into the page's SELECT.
//
// The value cells and the free condition are the user's own SQL (a value
// like now() - interval '1 day' is meant as typed); the column names always
// go in quoted, and a sort cell may only hold its place number and ASC or
// DESC, so nothing typed there reaches the statement.

#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>

class TfraData;
namespace pg { class Connection; }

class QLabel;
class QToolButton;
class TqxComboBox;
class TqxNumEdit;
class TqxStringGrid;

class TqxWherePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TqxWherePanel(QWidget *parent = nullptr);

    // Shows the rows the panel selects (FieldList: the chosen columns, all
    // without a choice) of Schema.ObjectName in Frame, on Connection.
    void ShowData(TfraData *Frame, pg::Connection *Connection, const QString &Schema, const QString &ObjectName,
                  const QStringList &FieldList);

    // The object the panel selects from and whose condition history the
    // free condition offers; loads the history.
    void SetObject(const QString &Schema, const QString &ObjectName);
    // Where the panel takes its object from (schema and name as the catalog
    // names them), asked again for every SELECT: the object a window holds
    // changes (a new one made, one renamed), and the panel follows it.
    std::function<QPair<QString, QString>()> OnObject;
    // Rebuilds the grid for the columns (names and type texts, in order),
    // keeping what the user typed for names still present. With the
    // WhereAutoQuote option on, the value cells of character columns become
    // quoted literals (LIKE values without a wildcard get "%" both sides).
    void SetColumns(const QStringList &Names, const QStringList &Types);
    QStringList ColumnNames() const;

    // "SELECT <fields> FROM <schema>.<name>" with the grid's WHERE and ORDER
    // BY and the free condition; the free condition goes to the top of its
    // history (20 kept). Shows a message and raises the silent abort for a
    // row limit of 0 or a sort cell it cannot read. Fields empty: "*".
    QString GetDataSQL(const QStringList &ShowFields);
    // The row limit; 0 when the box is empty.

    // Shows or hides the grid and its buttons (btnWhere's state).
    void SetGridShown(bool on);

    QToolButton *btnExec = nullptr;           // "データを表示"
    QToolButton *btnField = nullptr;          // "表示項目の指定"
    QToolButton *btnWhere = nullptr;          // "抽出条件・ソート順設定"
    QToolButton *btnGrdWhereClear = nullptr;  // "抽出条件・ソート順設定クリア"
    QToolButton *btnExecSQL = nullptr;        // "指定した条件のSELECT文をクリップボードに出力"
    TqxComboBox *cmbWhere = nullptr;
    QLabel *lblRecord = nullptr;
    TqxNumEdit *txtRecord = nullptr;
    TqxStringGrid *grdWhere = nullptr;

    // What btnExec / Enter (show the data) and btnField (choose the columns)
    // do: the holding window's work.
    std::function<void()> OnExec;
    std::function<void()> OnField;
    // The fields the SELECT of btnExecSQL lists.
    std::function<QStringList()> OnShowFields;

    void btnGrdWhereClearClick();
    void btnExecSQLClick();

private:
    // Takes up the object OnObject names when it is another one.
    void followObject();

    QString FSchema;
    QString FObjectName;
};

class TqxDefineForm;

// The data page of the table and view windows, as BuildDataPage makes it.
struct TDataPage {
    QWidget *Tab = nullptr;
    TqxWherePanel *Where = nullptr;
    TfraData *Data = nullptr;
};

// Makes the data page of `Form`: the condition panel above the result frame
// (in the splitter "splWhere"), inserted into the window's pages at `Index`
// as "データ". The panel's run reloads the window; its column picker chooses
// and orders `ShowFields` and then calls `ShowData`.
TDataPage BuildDataPage(TqxDefineForm *Form, int Index, QStringList *ShowFields, std::function<void()> ShowData);
// Shows the rows of the window's object on its data page (nothing for an
// object not made yet).
void ShowDataPage(TqxDefineForm *Form, const TDataPage &Page, const QStringList &ShowFields);
// The chosen columns (ShowFields) that a reloaded definition still has.
QStringList KeptFields(const QStringList &ShowFields, const QStringList &Names);
