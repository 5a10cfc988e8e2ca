#pragma once
// The modal text editor "文字列の編集" of a cell value or a column comment.
// Its position and size are kept under GUI\COMMENT.

#include <QDialog>

class QPushButton;
class TqxMemo;

class TfrmMemo : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMemo(QWidget *parent = nullptr);

    // Edits `AComment`: OK (returns 1) takes the edited text, Cancel
    // (returns 2) leaves it as it was.
    static int ShowWindow(QString &AComment);

    TqxMemo *txtComment = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadPlacement();
    void savePlacement();
};
