#pragma once
// The DDL preview: shows the statements a window is about to run, read-only,
// before they run. "開始(&E)" runs them as shown, "キャンセル" abandons the
// change, "&SQL出力" saves them to a file. Shown only while the ShowDDL
// option is on.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;
class TqxMemo;

class TfrmDDLPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDDLPreview(QWidget *parent = nullptr);
    ~TfrmDDLPreview() override;

    // True at once when ShowDDL is off; otherwise true when the user pressed
    // "開始(&E)" (ASQL then receives the shown lines), false on Cancel.
    static bool ShowWindow(QStringList &ASQL, const QString &Schema, const QString &ObjName);

    TqxMemo *txtLog = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *chkModifySource = nullptr;

    QString FSchema;
    QString FObjName;
    // The statements as they run, passwords as verifiers: what a saved file holds.
    QString FRunText;

    void btnSaveClick();
};
