#pragma once
// Two lists side by side, the target list on the left and the available
// list on the right, with the four buttons between them (all in, the
// selected in, the selected out, all out), as the backup and loader windows
// choose schemas, tables and columns. Moved rows keep their further columns
// and go to the end of the other list; nothing is re-sorted. A double click
// or Enter in the available list and a double click or Delete in the target
// list move the selected rows too.

#include <QObject>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;
class TqxListView;

class TListPair : public QObject
{
    Q_OBJECT
public:
    // Names: the two lists' and the buttons' object names, in the order
    // target, available, all in, in, out, all out.
    TListPair(QWidget *parent, const QStringList &names, const QString &selectCaption,
              const QString &allCaption);

    QWidget *panel = nullptr;
    QLabel *lblSelect = nullptr;
    QLabel *lblAll = nullptr;
    TqxListView *lstSelect = nullptr;
    TqxListView *lstAll = nullptr;
    QToolButton *btnAddAll = nullptr;
    QToolButton *btnAdd = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnDelAll = nullptr;

    // Both lists emptied and given these columns (caption, width).
    void SetColumns(const QList<QPair<QString, int>> &columns);
    void Clear();

    // Moves the selected rows (or all) from one list to the end of the other.
    static void MoveRows(TqxListView *from, TqxListView *to, bool all);
    // Keeps the target rows that an available row matches on its first
    // `keyColumns` columns (exactly, case included), taking that available
    // row out; drops the others.
    void Reconcile(int keyColumns);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
