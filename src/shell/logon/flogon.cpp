/*
 * Builds the log-on dialog and handles what the user does in it: picking a stored profile,
 * reordering the list, typing the connection fields and confirming them. Selecting a profile
 * copies its columns, and the password held in the item's data, into the edit fields; the checks
 * on OK then look at the fields and not at the list. actOkExecute() trims and checks them and
 * closes the dialog with accept() only when they pass. OK is enabled by user name and password,
 * the move and delete buttons by the selection.
 */
#include "shell/logon/flogon.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qximages.h"
#include "shell/logon/flogon_internal.h"

#include "platform/ui/qxdialogs.h"
#include "core/ui/qxbuttonrow.h"
#include "core/ui/qxstdctl.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>


using namespace logon_internal;

// ---------------------------------------------------------------------------
// The dialog

TfrmLogon::TfrmLogon(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogon"));
    setWindowTitle(QStringLiteral("ログオン"));
    // With CustomizeWindowHint only the parts named here are requested, so the title bar asks for
    // no close button; the user leaves with the cancel button or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    actUp = new QAction(QString::fromUtf8(qxwords::MoveUpward), this);
    actUp->setObjectName(QStringLiteral("actUp"));
    actDown = new QAction(QString::fromUtf8(qxwords::MoveDownward), this);
    actDown->setObjectName(QStringLiteral("actDown"));
    actDel = new QAction(QString::fromUtf8(qxwords::Delete), this);
    actDel->setObjectName(QStringLiteral("actDel"));
    actOk = new QAction(QStringLiteral("接続"), this);
    actOk->setObjectName(QStringLiteral("actOk"));
    actCancel = new QAction(QString::fromUtf8(qxwords::Cancel), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));

    lblUserID = new QLabel(QStringLiteral("接続先リスト"), this);
    lstUserID = new QTreeWidget(this);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    lstUserID->setRootIsDecorated(false);
    lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The titles have to follow the order of enum Column (user, host, database, schema, port),
    // because the items are read by those indexes.
    lstUserID->setHeaderLabels({QString::fromUtf8(qxwords::UserId), QStringLiteral("サーバー"),
                                QString::fromUtf8(qxwords::Database), QString::fromUtf8(qxwords::Schema),
                                QStringLiteral("ポート")});
    lstUserID->setColumnWidth(ColUser, 100);
    lstUserID->setColumnWidth(ColHost, 120);
    lstUserID->setColumnWidth(ColDatabase, 100);
    lstUserID->setColumnWidth(ColSchema, 100);
    lstUserID->header()->setStretchLastSection(true);
    // The filter lets eventFilter() see Enter and Delete before the tree handles them.
    lstUserID->installEventFilter(this);

    // A tool button takes text, icon and enabled state from its default action, so enabling or
    // disabling the action is enough for the three list buttons.
    auto toolButton = [this](QAction *a, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(a);
        return b;
    };
    qxui::setImage(actUp, 35);
    qxui::setImage(actDown, 36);
    qxui::setImage(actDel, 41);
    btnUp = toolButton(actUp, "btnUp");
    btnDown = toolButton(actDown, "btnDown");
    btnDel = toolButton(actDel, "btnDel");

    auto edit = [this](const char *name, int maxLength) {
        auto *e = new TqxStrEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    txtUserID = edit("txtUserID", 255);
    txtPassword = edit("txtPassword", 255);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtHost = edit("txtHost", 255);
    txtPort = new TqxNumEdit(this);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // Five characters are just enough for the highest port, 65535.
    txtPort->setMaxLength(5);
    txtPort->setAllowMinus(true);
    txtDatabase = edit("txtDatabase", 255);
    txtSchema = edit("txtSchema", 255);

    chkSave = new QCheckBox(QStringLiteral("接続先リストに登録する"), this);
    chkSave->setObjectName(QStringLiteral("chkSave"));

    // btnOk and btnCancel have no value before this call, so it must stay ahead of the connects
    // and of actOkUpdate(), which use them.
    QHBoxLayout *okCancel = NewOkCancelRow(this, btnOk, btnCancel, actOk->text(), QStringLiteral("btnOk"),
                                           actCancel->text());

    // Layout: the profile list with its buttons on top, the fields below.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUp);
    buttons->addWidget(btnDown);
    buttons->addWidget(btnDel);
    buttons->addStretch();

    auto *fields = new QGridLayout;
    int row = 0;
    // row is captured by reference and grows with each field, so the check box placed after the
    // last call lands in the row below the schema.
    auto addField = [&](const QString &label, QWidget *w) {
        fields->addWidget(new QLabel(label, this), row, 0);
        fields->addWidget(w, row, 1);
        ++row;
    };
    addField(QStringLiteral("ユーザーＩＤ"), txtUserID);
    addField(QString::fromUtf8(qxwords::Password), txtPassword);
    addField(QStringLiteral("サーバー"), txtHost);
    addField(QStringLiteral("ポート"), txtPort);
    addField(QString::fromUtf8(qxwords::Database), txtDatabase);
    addField(QStringLiteral("接続スキーマ"), txtSchema);
    fields->addWidget(chkSave, row, 1);

    auto *top = new QVBoxLayout(this);
    top->addWidget(lblUserID);
    top->addLayout(buttons);
    top->addWidget(lstUserID, 1);
    top->addLayout(fields);
    top->addLayout(okCancel);
    resize(520, 480);

    connect(actOk, &QAction::triggered, this, &TfrmLogon::actOkExecute);
    connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
    connect(actCancel, &QAction::triggered, this, &TfrmLogon::actCancelExecute);
    connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    connect(actUp, &QAction::triggered, this, &TfrmLogon::actUpExecute);
    connect(actDown, &QAction::triggered, this, &TfrmLogon::actDownExecute);
    // The fields are filled first, then the buttons follow the new selection. Moving a profile
    // blocks this signal, so moveSelected() refreshes the buttons itself.
    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this, [this] {
        lstUserIDSelectItem();
        actUpDownDelUpdate();
    });
    connect(lstUserID, &QTreeWidget::itemDoubleClicked, this, [this] { actOkExecute(); });
    connect(txtUserID, &QLineEdit::textChanged, this, &TfrmLogon::actOkUpdate);
    connect(txtPassword, &QLineEdit::textChanged, this, &TfrmLogon::actOkUpdate);
    // No signal has fired yet, so the starting states are set by hand: with empty fields and an
    // empty list all of these commands start disabled.
    actOkUpdate();
    actUpDownDelUpdate();
}

TfrmLogon::~TfrmLogon() = default;

// Enter in the list confirms the dialog just as a double-click does. Returning true ends the key
// here, so neither the tree nor the dialog acts on it a second time.
bool TfrmLogon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstUserID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            actOkExecute();
            return true;
        }
        if (key == Qt::Key_Delete) {
            actDel->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogon::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is the dialog's first stop; with no profile in it there is
    // nothing to pick, and the dialog opens on the first field to type in.
    if (event->spontaneous() || lstUserID->topLevelItemCount() > 0)
        return;
    // Focus already placed on another field is respected; only no focus at all, or focus on the
    // empty list, is moved on. Spontaneous show events, such as those after restoring a minimised
    // window, were left out above so that they do not shift the user's focus.
    QWidget *at = focusWidget();
    if (at && at != lstUserID)
        return;
    if (QWidget *first = FocusChainBeside(lstUserID, true))
        first->setFocus(Qt::OtherFocusReason);
}

void TfrmLogon::actOkUpdate()
{
    // btnOk is a plain push button that merely triggers the action and does not follow its enabled
    // state, so both are set.
    const bool ok = !txtUserID->text().isEmpty() && !txtPassword->text().isEmpty();
    actOk->setEnabled(ok);
    btnOk->setEnabled(ok);
}

void TfrmLogon::actOkExecute()
{
    // The element type is spelled out because the fields are of two different classes, from which
    // the list type could not be deduced. The trimmed text is written back, the password's
    // included, so whoever reads the fields after accept() gets it; a name made of blanks becomes
    // empty and is caught below.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{txtUserID, txtPassword, txtDatabase, txtSchema, txtHost, txtPort})
        e->setText(trimField(e->text()));

    const struct {
        QLineEdit *edit;
        const char *name;
    } required[] = {
        {txtUserID, qxwords::UserName},
        {txtDatabase, qxwords::Database},
        {txtHost, "ホスト"},
        {txtPort, "ポート"},
    };
    // The first empty field in table order is reported and ends the check, so the user sees one
    // message at a time. The password and the schema are not in the table: Enter or a double-click
    // in the list, which do not depend on the OK button's state, can go ahead without a password.
    for (const auto &r : required) {
        if (r.edit->text().isEmpty()) {
            qxui::Dialogs::message(QStringLiteral("%1を入力して下さい。").arg(QString::fromUtf8(r.name)),
                                   QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, this);
            return;
        }
    }
    // The loop above has already turned away an empty port, so there is text to check here.
    if (!logon::PortInRange(txtPort->text())) {
        qxui::Dialogs::message(QStringLiteral("ポートの範囲は1～65535です。"), QMessageBox::Warning,
                               QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    accept();
}

void TfrmLogon::actCancelExecute()
{
    reject();
}

void TfrmLogon::actUpDownDelUpdate()
{
    QTreeWidgetItem *item = lstUserID->currentItem();
    // The current item can be unselected, so both are asked for. Without a selection at is -1,
    // which would pass the test for actDown in any filled list (-1 < 2 with three rows); that is
    // why selected is tested there too.
    const bool selected = item && item->isSelected();
    const int at = selected ? lstUserID->indexOfTopLevelItem(item) : -1;
    actUp->setEnabled(selected && at > 0);
    actDown->setEnabled(selected && at < lstUserID->topLevelItemCount() - 1);
    actDel->setEnabled(selected);
}

void TfrmLogon::moveSelected(int delta)
{
    QTreeWidgetItem *item = lstUserID->currentItem();
    if (!item)
        return;
    const int at = lstUserID->indexOfTopLevelItem(item);
    const int to = at + delta;
    // Moving the first row up gives to = -1, and moving the last of three down gives to = 3; both
    // leave the list as it is.
    if (at < 0 || to < 0 || to >= lstUserID->topLevelItemCount())
        return;
    // Taking the item out changes the selection, and the resulting signal would run
    // lstUserIDSelectItem() and overwrite what the user has typed in the fields.
    const QSignalBlocker block(lstUserID);
    // Taking the item hands it over to this method until it is inserted again; its password and
    // key name travel with it. The target index counts in the shortened list: moving B down in A,
    // B, C leaves A, C, and inserting at 2 gives A, C, B.
    lstUserID->takeTopLevelItem(at);
    lstUserID->insertTopLevelItem(to, item);
    lstUserID->setCurrentItem(item);
    item->setSelected(true);
    // The tree's signals are still blocked here, so the buttons would otherwise keep the state of
    // the old row.
    actUpDownDelUpdate();
}

void TfrmLogon::actUpExecute()
{
    moveSelected(-1);
}

void TfrmLogon::actDownExecute()
{
    moveSelected(+1);
}

// Deselecting leaves the fields untouched. Selecting a profile without a password empties the
// password field, unlike fillPasswordFrom(), and the textChanged signal then disables OK.
void TfrmLogon::lstUserIDSelectItem()
{
    QTreeWidgetItem *item = lstUserID->currentItem();
    if (!item || !item->isSelected())
        return;
    txtUserID->setText(item->text(ColUser));
    txtDatabase->setText(item->text(ColDatabase));
    txtPassword->setText(itemPassword(item));
    txtHost->setText(item->text(ColHost));
    txtPort->setText(item->text(ColPort));
    txtSchema->setText(item->text(ColSchema));
}

// Fills in the stored password only when the item has one and its user, database, schema, host and
// port match the fields, so one profile's password is not put beside another's connection data.
// The item's five values and the five field texts go to SameProfile() in the same order; keep the
// two groups in step when changing the call.
void TfrmLogon::fillPasswordFrom(QTreeWidgetItem *item)
{
    // A profile without a saved password (none given, or no keyring) leaves
    // a password that came with the command line in place.
    if (!itemPassword(item).isEmpty()
        && logon::SameProfile(item->text(ColUser), item->text(ColDatabase), item->text(ColSchema),
                           item->text(ColHost), item->text(ColPort), txtUserID->text(),
                           txtDatabase->text(), txtSchema->text(), txtHost->text(),
                           txtPort->text()))
        txtPassword->setText(itemPassword(item));
}

