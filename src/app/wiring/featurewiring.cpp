/*
 * Fills the callback slots of the user list, the statement lists and the view window with
 * functions that open or drive another feature's window. The functions capture nothing and get
 * their session, connection or statement with each call.
 */
#include "app/wiring/featurewiring.h"

#include "datatools/backup/fexp.h"
#include "admin/roles/fuserlist.h"
#include "editors/view/fview.h"
#include "platform/base/qxwords.h"
#include "sqltools/explan/rexplan.h"
#include "sqltools/adviser/findexadviser.h"
#include "sqltools/sqlcatch/fsqlstatbase.h"
#include "sqltools/sqlwindow/fsql.h"

void WireFeatureCommands()
{
    TfrmUserList::SetBackupHandler([](TfrmObject *Session, const QStringList &Schemas) {
        TfrmExp::OpenForSchemas(Session, Schemas);
    });
    TfrmSQLStatBase::SetPlanWindow([](TfrmObject *Session, const QString &SQL) {
        TfrmSQL::OpenStatement(Session, SQL, true);
    });
    TfrmSQLStatBase::SetAdviserWindow([](TfrmObject *Session, const QString &SQL) {
        TfrmIndexAdviser::OpenStatement(Session, SQL);
    });
}

void RegisterViewPlanPage()
{
    TViewPlanFrame f;
    f.Create = [](QWidget *parent) -> QWidget * {
        auto *fra = new TfraExplan(parent);
        fra->SetSections({{QString::fromUtf8(qxwords::Operation), 400, Qt::AlignLeft},
                          {QStringLiteral("COST"), 341, Qt::AlignRight},
                          {QStringLiteral("BYTE"), 80, Qt::AlignRight},
                          {QStringLiteral("WIDTH"), 80, Qt::AlignRight}});
        return fra;
    };
    // The cast holds only for a frame that Create made. Connection and statement are set first
    // because ShowData takes no arguments; a statement of nothing but blanks or line breaks trims
    // to an empty text, and ShowData is not called.
    f.Show = [](QWidget *frame, pg::Connection *connection, const QString &sql) {
        auto *fra = static_cast<TfraExplan *>(frame);
        fra->SetConnection(connection);
        fra->SetSQL(sql);
        if (!fra->SQL().trimmed().isEmpty())
            fra->ShowData();
    };
    TfrmView::SetPlanFrame(std::move(f));
}
