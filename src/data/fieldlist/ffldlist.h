#pragma once
// The column picker: the user chooses and orders a subset of a table's or
// view's columns. The chosen ones stand on the left, the others on the
// right; names moved to a list go to its end. The window's size is kept
// under GUI\FIELDLIST.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TfrmObject;

class TfrmFieldList : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFieldList(QWidget *parent = nullptr);

    // Shows the columns of Schema.TableName on the session `AOwner`, those
    // in FieldList (as written or quoted as identifiers) chosen; on
    // "選択(&S)" with at least one chosen column FieldList becomes the chosen
    // raw names in their order. Returns whether FieldList was replaced.
    static bool ShowWindow(TfrmObject *AOwner, const QString &Schema, const QString &TableName,
                           QStringList &FieldList);

    // Fills the two lists from the table's columns (in column order) and the
    // caller's list.
    void Fill(const QStringList &columns, const QStringList &fieldList);
    QStringList Chosen() const;
    QStringList Available() const;

    void btnInsClick();
    void btnDelClick();
    void btnInsAllClick();
    void btnDelAllClick();

    QListWidget *lstSelect = nullptr;
    QListWidget *lstAll = nullptr;
    QLabel *lblAll = nullptr;
    QToolBar *tolInsDel = nullptr;
    QToolButton *btnInsAll = nullptr;
    QToolButton *btnIns = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnDelAll = nullptr;
    QToolButton *btnSelect = nullptr;
    QToolButton *btnExit = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void loadSize();
    void saveSize();
};
