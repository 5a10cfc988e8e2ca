// The Tool menu's two option commands of the main window.
#include "shell/main/fmain.h"
#include "shell/options/feoption.h"
#include "shell/options/foption.h"
#include "core/editor/qxmemo.h"
#include "core/qxsub.h"

#include <QApplication>


void TfrmMain::actToolOptionExecute()
{
    const bool before = qxOption.UpdateToCommit;
    if (TfrmOption::ShowWindow())
        UpdateToCommitChanged(before);
}

void TfrmMain::actToolEditorOptionExecute()
{
    if (!TfrmEditorOption::ShowWindow(&prpEditor))
        return;
    // Every open SQL editor takes the new settings at once.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *memo = qobject_cast<TqxMemo *>(w))
            ApplyEditorSetting(memo);
}
