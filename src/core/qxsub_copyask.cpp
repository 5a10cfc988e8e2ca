/*
 * Settles the separator for copied rows from qxOption, after an optional question to the user.
 */
#include "qxsub_copyask.h"

#include "qxsub_msg.h"
#include "qxsub_option.h"

bool AskCopySeparator(QString &Separator)
{
    if (qxOption.PasteDialog) {
        bool comma = qxOption.PasteColumn == 1;
        const int answer = ShowMsgCheck(QStringLiteral("結果をクリップボードにコピーしますか？"), MB_YESNO | MB_ICONQUESTION,
                                        {{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}});
        // Stored before the answer is checked, so the box's state is kept even when the copy is
        // declined.
        qxOption.PasteColumn = comma ? 1 : 0;
        if (answer != IDYES)
            return false;
    }
    Separator = qxOption.PasteColumn == 1 ? QStringLiteral(",") : QStringLiteral("\t");
    return true;
}
