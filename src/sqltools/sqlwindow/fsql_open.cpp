/*
 * Opens a SQL window and runs the given statement at once; text and plan button are set before the
 * run.
 */
#include "sqltools/sqlwindow/fsql.h"

#include "sqltools/common/sqlbind.h"

#include "core/editor/qxmemo.h"

#include <QAction>

TfrmSQL *TfrmSQL::OpenStatement(TfrmObject *Owner, const QString &SQL, bool Plan)
{
    auto *w = new TfrmSQL(Owner);
    w->txtSQL->setText(sqlbind::NamePositionalParameters(SQL));
    if (Plan && !w->btnExplan->isChecked())
        w->btnExplan->setChecked(true);
    w->actExecExecute();
    return w;
}
