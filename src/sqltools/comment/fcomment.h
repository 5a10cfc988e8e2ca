#pragma once
// The comment check: for the functions selected in an object list window,
// every source line that holds or lies inside a comment, to review
// forgotten or non-conforming comments; a line opens the function's source
// window at that line; the list goes to a workbook or the clipboard.

#include "shell/forms/qxforms.h"
#include "platform/base/objectkind.h"

#include <QStringList>
#include <QVector>

class QAction;
class QTableWidget;
class QToolBar;
class TfrmObject;

class TfrmComment : public TqxForm
{
    Q_OBJECT
public:
    struct Program {
        QString name;
        QString schema;
        QString arguments;
        ObjectKind::Code code = ObjectKind::Function;
        quint32 oid = 0;
    };
    // Grid columns.
    enum { ColOid = 0, ColName = 1, ColArgs = 2, ColLine = 3, ColText = 4 };

    explicit TfrmComment(TfrmObject *AOwner);
    ~TfrmComment() override;
    // Lets the object list open the window. Run once at start-up.
    static void Register();

    void Reload(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    void actExcelExecute();
    void actCopyExecute();
    // A row's cells as the copy and the workbook write them.
    QStringList rowCells(int row) const;
    // Opens the source window of the current row's function at its line.
    void ShowSource();

    QVector<Program> ProgramList;
    QToolBar *tolMain = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actCopy = nullptr;
    QAction *actExit = nullptr;
    QAction *popSource = nullptr;
    QTableWidget *grdComment = nullptr;

private:
    void build();
};
