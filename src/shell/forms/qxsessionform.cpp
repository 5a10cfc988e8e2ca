/*
 * Lets a tool window move between the open sessions through a combo box whose entries carry the
 * session's address. A user's choice and SelectSession() both end in cmbDBNameSelect(), which
 * changes the owner session, rebinds the registered queries, renews the captions and then lets the
 * descendant react. Refilling the box takes a separate path that only restores the selection, so
 * running queries are left alone. The box starts empty, so FillDBNames() has to run before
 * SelectSession() can find anything.
 */
#include "shell/forms/qxsessionform.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"

#include "platform/pg/pgquery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>

namespace {

// The role under which addItem() stores its user data; SessionIn() must read the same one or every
// entry would yield no session.
constexpr int kEntryCaptionRole = Qt::UserRole;

} // namespace

TqxSessionForm::TqxSessionForm(QWidget *AOwner, const QString &CaptionPrefix)
    : TqxForm(AOwner, true)
    , FCaptionPrefix(CaptionPrefix)
{
    pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto *row = new QHBoxLayout(pnlName);
    row->setContentsMargins(4, 0, 4, 0);
    lblDBName = new QLabel(QStringLiteral("　データベース"), pnlName);
    lblDBName->setObjectName(QStringLiteral("lblDBName"));
    row->addWidget(lblDBName);
    cmbDBName = new QComboBox(pnlName);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setEditable(false);
    cmbDBName->setFocusPolicy(Qt::ClickFocus);
    cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbDBName->setMinimumContentsLength(24);
    row->addWidget(cmbDBName, 1);
    // activated comes only from the user's action, not from setCurrentIndex(), so refilling the
    // box never switches the session. Choosing the current entry again does emit it and closes the
    // queries once more.
    connect(cmbDBName, QOverload<int>::of(&QComboBox::activated), this,
            [this] { qxui::guarded([this] { cmbDBNameSelect(); }); });
}

TqxSessionForm::~TqxSessionForm() = default;

QString TqxSessionForm::SessionCaption(TfrmObject *Session)
{
    return Session ? Session->SessionCaption() : QString();
}

QStringList TqxSessionForm::SessionPlace(TfrmObject *Session)
{
    if (!Session)
        return {};
    const pg::Connection &c = Session->dbsMain;
    return {c.param(QStringLiteral("Server")), c.param(QStringLiteral("Port")), c.param(QStringLiteral("Database")),
            c.param(QStringLiteral("User_Name"))};
}

QString TqxSessionForm::ShortCaption(const QString &Caption)
{
    // 12 characters stay whole; 13 become 10 plus the ellipsis, 11 in all.
    return Caption.size() > 12 ? Caption.left(10) + QChar(0x2026) : Caption;
}

QString TqxSessionForm::EntryCaption(TfrmObject *Session) const
{
    return SessionCaption(Session);
}

TfrmObject *TqxSessionForm::SessionAt(int index) const
{
    return SessionIn(cmbDBName, index);
}

TfrmObject *TqxSessionForm::SessionIn(const QComboBox *Box, int index)
{
    if (index < 0 || index >= Box->count())
        return nullptr;
    // The entry holds a bare address that does not keep the session alive, so the box must be
    // refilled when the set of sessions changes.
    return reinterpret_cast<TfrmObject *>(Box->itemData(index, kEntryCaptionRole).value<quintptr>());
}

void TqxSessionForm::FillDBNames()
{
    FillSessionBox(cmbDBName, OwnerForm());
}

void TqxSessionForm::FillSessionBox(QComboBox *Box, TfrmObject *Selected) const
{
    const QSignalBlocker block(Box);
    Box->clear();
    TSessionHost *host = SessionHost();
    if (!host)
        return;
    int own = -1;
    for (int i = 0; i < host->SessionCount(); ++i) {
        TfrmObject *session = host->Session(i);
        if (!session)
            continue;
        Box->addItem(EntryCaption(session), QVariant::fromValue(reinterpret_cast<quintptr>(session)));
        // The entry's position can differ from i because empty slots are skipped: with sessions A,
        // none, B, the last has i = 2 but entry 1.
        if (session == Selected)
            own = Box->count() - 1;
    }
    // An own of -1 also clears the first entry, which Qt selects by itself when an empty box gets
    // an item; DBChange() relies on this to see that its session is gone.
    Box->setCurrentIndex(own);
}

bool TqxSessionForm::SelectSession(TfrmObject *Session)
{
    for (int i = 0; i < cmbDBName->count(); ++i)
        if (SessionAt(i) == Session) {
            cmbDBName->setCurrentIndex(i);
            // Called directly because setCurrentIndex() does not emit activated.
            cmbDBNameSelect();
            return true;
        }
    return false;
}

void TqxSessionForm::BindQuery(pg::Query *Query)
{
    if (Query && !FQueries.contains(Query)) {
        FQueries << Query;
        // Without a session yet, the query is only registered and gets its connection at the first
        // selection.
        if (OwnerForm())
            Query->setConnection(&OwnerForm()->dbsMain);
    }
}

void TqxSessionForm::cmbDBNameSelect()
{
    TfrmObject *session = SessionAt(cmbDBName->currentIndex());
    if (session) {
        TfrmObject *old = OwnerForm();
        // Comes first because UpdateCaption() and SessionChanged() read OwnerForm(); the old
        // session is saved before it is replaced.
        SetOwnerForm(session);
        for (pg::Query *q : std::as_const(FQueries)) {
            q->close();
            q->setConnection(&session->dbsMain);
        }
        UpdateCaption();
        SessionChanged(old);
    }
    L_strDBNmBfr = SessionPlace(OwnerForm());
}

void TqxSessionForm::UpdateCaption()
{
    const QString caption = SessionCaption(OwnerForm());
    setWindowTitle(FCaptionPrefix + QStringLiteral(" - ") + caption);
    SetTaskCaption(ShortCaption(caption));
}

void TqxSessionForm::DBChange(QObject *)
{
    // Must precede the test below, which takes an index of -1 to mean that the window's session is
    // no longer listed.
    FillDBNames();
    if (!SessionHost() || SessionHost()->SessionCount() == 0 || cmbDBName->currentIndex() < 0)
        CloseWindow();
}

TqxSessionForm *TqxSessionForm::FindOpen(const QMetaObject &AClass, const QString &Prefix, TfrmObject *Session)
{
    TSessionHost *host = SessionHost();
    if (!host || !Session || !host->ChildArea())
        return nullptr;
    // Two sessions may have the same caption: the window found is the one
    // working on this session, known by its class, session and prefix.
    const QList<QMdiSubWindow *> subs = host->ChildArea()->subWindowList(QMdiArea::CreationOrder);
    // Walks from the newest window to the oldest, so the latest match wins.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        auto *form = qobject_cast<TqxSessionForm *>((*it)->widget());
        // inherits() also accepts subclasses of AClass, and this check is what makes the
        // static_cast in the FindOpen template valid.
        if (form && form->metaObject()->inherits(&AClass) && form->OwnerForm() == Session
            && form->FCaptionPrefix == Prefix) {
            host->ShowChildWindow(form);
            return form;
        }
    }
    return nullptr;
}
