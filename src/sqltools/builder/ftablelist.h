#pragma once
// The SQL builder's table picker: the tables and views of one schema of the
// session (partitioned tables, foreign tables and materialized views among
// them), filtered by a search text; the chosen ones come back as
// "schema.name" for the builder to add.

#include <QDialog>

class TNameBox;
class QListWidget;
class QToolButton;
class TObjectSession;
class TqxComboBox;
class TqxStrEdit;

class TfrmTableList : public QDialog
{
    Q_OBJECT
public:
    TfrmTableList(TObjectSession *owner, QWidget *parent = nullptr);
    ~TfrmTableList() override;

    // Shows the picker modally and appends one "schema.name" (or the name
    // alone when no schema is chosen) per chosen object to `tableList`.
    static void ShowWindow(TObjectSession *owner, QStringList &tableList);

    // The chosen names, in list order.
    QStringList Chosen() const;
    void FillList();

    QToolButton *btnSelect;
    QToolButton *btnExit;
    QToolButton *btnTable;
    QToolButton *btnView;
    TNameBox *cmbSchema;
    TqxStrEdit *txtFindTable;
    QListWidget *lstTable;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void toggleClicked(QToolButton *button);
    TObjectSession *FOwner;
};
