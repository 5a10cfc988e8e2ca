#pragma once
// The print preview: the recorded pages on a sheet of paper at physical
// size, zoomable from 0.5 to 2.0 in steps of 0.25.

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

class TfrmPreview : public QDialog
{
    Q_OBJECT
public:
    // Shows the pages of the page store in place of the main window (the
    // top-level window named "frmMain", when there is one). True when the
    // user chose Print.
    static bool ShowWindow();

    explicit TfrmPreview(QWidget *parent = nullptr);
    void ShowPage();
    int Page() const { return FPage; }
    double Rate() const { return FRate; }

    QToolBar *tlbPreview;
    QAction *actPrint;
    QAction *actPrevPage;
    QAction *actNextPage;
    QAction *actZoomUp;
    QAction *actZoomDown;
    QAction *actExit;
    QScrollArea *scrPreview;
    QLabel *imgPreview;

private:
    void updateActions();

    int FPage = 1;
    double FRate = 1.0;
};
