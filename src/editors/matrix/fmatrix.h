#pragma once
// The dependency matrix of the objects selected in a session's object list:
// what each references, what references each, and which columns the
// selected tables, views and indexes have in common. The matrix is rebuilt
// from the list's current selection at every reload or page change, and can
// be copied to the clipboard or written to an Excel workbook.

#include "editors/matrix/matrixgrid.h"
#include "shell/forms/qxforms.h"

class QAction;
class QMenu;
class QTableWidget;
class QTabWidget;

class TfrmMatrix : public TqxForm
{
    Q_OBJECT
public:
    explicit TfrmMatrix(TfrmObject *AOwner);
    ~TfrmMatrix() override;

    void Reload(QObject *Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    // The first size of the window (until one is kept): room for a few
    // dozen marks, within the child-window area.
    QSize sizeHint() const override;

    QTabWidget *pagMatrix = nullptr;
    QWidget *tabObject2 = nullptr;   // what references each object (shown first)
    QWidget *tabObject1 = nullptr;   // what each object references
    QWidget *tabField = nullptr;     // columns by table
    QTableWidget *grdMatrix = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actCopy = nullptr;
    QAction *actExit = nullptr;
    QMenu *mnuOutput = nullptr;

    const MatrixGrid &Grid() const { return FGrid; }
    // The title of the active page.
    QString PageTitle() const;

    void pagMatrixChange();
    void actCopyExecute();
    void actExcelExecute();

private:
    void build();
    void showGrid();

    MatrixGrid FGrid;
};
