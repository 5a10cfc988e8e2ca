#include "sqltools/sqlcatch/fsqlcatch.h"
#include "core/ui/qxnamebox.h"


#include "platform/base/qxwords.h"
#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxsub_msg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QValidator>

namespace {

const QString kCaption = QStringLiteral("SQLキャッチ");

// Whatever is typed into the search text shows in lower case (a text to
// find, not a name).
class LowerCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

} // namespace

TfrmSQLCatch *TfrmSQLCatch::Open(TfrmObject *Session)
{
    return OpenWindow<TfrmSQLCatch>(Session, kCaption, [](TfrmObject *s) { return new TfrmSQLCatch(s); });
}

void TfrmSQLCatch::Register()
{
    registerOpen(QStringLiteral("actViewSQLCatch"), [](TfrmObject *s) -> TfrmSQLStatBase * { return Open(s); });
}

TfrmSQLCatch::TfrmSQLCatch(TfrmObject *AOwner)
    : TfrmSQLStatBase(AOwner, kCaption, QStringLiteral("SQLCATCH"))
{
    setObjectName(QStringLiteral("frmSQLCatch"));
    resize(960, 600);
    excelStem = QStringLiteral("SQLCATCH");
    buildBase(QStringLiteral("SQLキャッチ(&O)"), QString::fromUtf8(qxwords::ClearCaption), QStringLiteral("lstTrace"));

    actAdviser = new QAction(QString::fromUtf8(qxwords::IndexAdviserCaption), this);
    actAdviser->setObjectName(QStringLiteral("actAdviser"));
    qxui::setImage(actAdviser, 120);
    popList->addAction(actAdviser);
    connect(actAdviser, &QAction::triggered, this, [this] { qxui::guarded([this] { actAdviserExecute(); }); });

    auto *search = new QHBoxLayout;
    search->setContentsMargins(0, 0, 0, 0);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setValidator(new LowerCaseValidator(txtFind));
    btnFind = new QPushButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QString::fromUtf8(qxwords::Search));
    // Return in the boxes runs the search itself; the button is no default.
    btnFind->setAutoDefault(false);
    qxui::setImage(btnFind, 23);
    auto *lblUser = new QLabel(QString::fromUtf8(qxwords::User), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    cmbUser->setEditable(true);
    cmbUser->setInsertPolicy(QComboBox::NoInsert);
    // a role typed in lower case as the name-case option says
    cmbUser->LowerCaseTyping();
    cmbUser->setMinimumWidth(140);
    search->addWidget(txtFind, 1);
    search->addWidget(btnFind);
    search->addWidget(lblUser);
    search->addWidget(cmbUser);
    topLayout->addLayout(search);

    lstStat->AddColumn(QStringLiteral("ﾕｰｻﾞｰ"), 100);
    lstStat->AddColumn(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ"), 100);
    lstStat->AddColumn(QStringLiteral("実行回数"), 100, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("処理時間(秒)"), 100, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("影響を受けた行"), 120, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("SQL"), 392);
    ShowNamesWhole(lstStat, 0);   // the role and the database as the catalog holds them
    ShowNamesWhole(lstStat, 1);

    connect(btnFind, &QPushButton::clicked, this, [this] { qxui::guarded([this] { Reload(this); }); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { qxui::guarded([this] { Reload(this); }); });
    cmbUser->OnReturn([this] { qxui::guarded([this] { Reload(this); }); });

    finishBuild(105, AOwner);
}

void TfrmSQLCatch::SessionChanged(TfrmObject *Old)
{
    TfrmSQLStatBase::SessionChanged(Old);
    // A failing read is told by the standard display; the list stays empty.
    qxui::guarded([this] {
        fillRoles();
        Reload(this);
    });
}

void TfrmSQLCatch::Reload(QObject *)
{
    if (!OwnerForm())
        return;
    // a role typed that names nothing (an unclosed quote ...) is said as
    // such; read as no role it would show every role's statements
    if (RefuseNoName(cmbUser, QString()))
        return;
    refill(QString(), [this](const QVector<sqlstat::StatRow> &rows) {
        for (const sqlstat::StatRow &r : rows)
            if (sqlstat::RowMatches(r, txtFind->text(), RoleFilter()))
                lstStat->AddItem(r.rolname, {r.datname, r.calls, r.seconds, r.rows, r.query});
    });
}

void TfrmSQLCatch::actAdviserExecute()
{
    if (!lstStat->Selected())
        return;
    OpenInAdviser(OwnerForm(), SelectedSQL());
}
