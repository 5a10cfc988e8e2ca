#pragma once
// The read-only sample text of a source window's kind (functions or types),
// read from the sample folder next to the program; one per source window,
// kept on top of the other windows.

#include "platform/base/objectkind.h"

#include <QDialog>

class QAction;
class TfrmSource;
class TqxMemo;

class TfrmSample : public QDialog
{
    Q_OBJECT
public:
    // Shows the source window's sample window (made on first use) with the
    // text of the kind; "ファイルが見つかりません。" when the file is missing.
    static void ShowWindow(TfrmSource *AOwner, ObjectKind::Code ObjectType);
    // The sample file of a kind: the program's sample folder and
    // function.sql (52) or type.sql (55).
    static QString SampleFile(ObjectKind::Code ObjectType);

    explicit TfrmSample(TfrmSource *AOwner);
    ~TfrmSample() override;

    TqxMemo *txtSample = nullptr;
    QAction *actExit = nullptr;
};
