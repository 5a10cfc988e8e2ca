/*
 * Edits one join line of the SQL builder in a modal dialog. The constructor loads both columns,
 * the comparison and the outer side from the line into the widgets, and nothing touches the line
 * again until a button is pressed. OK copies the widgets back through writeBack, Cancel leaves the
 * line as it was, and the delete button hands the line to the designer to be removed. None of
 * these paths writes the SQL text, so that is left to the caller.
 */
#include "sqltools/builder/fsqlbldc.h"
#include "core/ui/qxnamebox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/base/qxwords.h"
#include "shell/help/qxhhelp.h"
#include "core/ui/qxbuttonrow.h"
#include "sqltools/builder/qxsqlbld.h"
#include "core/ui/qxstdctl.h"
#include "core/ui/qxnamebox.h"

namespace {

// Builds one side of the dialog and hands its two widgets back through the reference parameters,
// so the constructor's members are set by this call and are not usable before it. The table
// pointer is read at once, so both ends of the line must have a table.
QGroupBox *columnGroup(const TqxBuildTable *t, const QString &column, TNameBox *&combo,
                       TqxCheckBox *&full, const QString &comboName, const QString &checkName,
                       QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral(" ") + ShownName(t->TableName) + QStringLiteral(" の列選択 "), parent);
    auto *lay = new QVBoxLayout(box);
    combo = new TNameBox(box);
    combo->setObjectName(comboName);
    combo->setEditable(false);
    // the entries show the columns apart from their twins and keep the
    // names themselves
    QStringList columns = t->Items;
    // The star stands for a whole row and cannot be one side of a comparison, so it is not offered
    // here.
    columns.removeAll(QStringLiteral("*"));
    SetNames(combo, columns);
    // the name itself: a column that is not there leaves the list without selection
    combo->setCurrentIndex(NameIndex(combo, column));
    full = new TqxCheckBox(box);
    full->setObjectName(checkName);
    full->setText(QStringLiteral("全行表示"));
    lay->addWidget(combo);
    lay->addWidget(full);
    return box;
}

} // namespace

TfrmSQLBldConnect::TfrmSQLBldConnect(TqxSQLDesigner *designer, TqxBuildConnect *connect, QWidget *parent)
    : QDialog(parent), FDesigner(designer), FConnect(connect)
{
    setObjectName(QStringLiteral("frmSQLBldConnect"));
    setWindowTitle(QStringLiteral("結合"));
    setProperty("HelpContext", 51100);
    auto *top = new QVBoxLayout(this);
    auto *cols = new QHBoxLayout;
    cols->addWidget(columnGroup(connect->FromTable, connect->FromColumn, cmbColumn1, chkLeftFull,
                                QStringLiteral("cmbColumn1"), QStringLiteral("chkLeftFull"), this));
    cols->addWidget(columnGroup(connect->ToTable, connect->ToColumn, cmbColumn2, chkRightFull,
                                QStringLiteral("cmbColumn2"), QStringLiteral("chkRightFull"), this));
    top->addLayout(cols);
    // The outer join is offered openly: ticking one side's "all rows"
    // makes the other side optional; one side at a time.
    chkLeftFull->setChecked(connect->JoinType == jtLeftOuter);
    chkRightFull->setChecked(connect->JoinType == jtRightOuter);
    // Ticking one box unticks the other. The untick raises toggled again, but with false, which
    // both handlers ignore, so the two cannot call each other in a loop. Both may be off, which
    // means an inner join.
    QObject::connect(chkLeftFull, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkRightFull->setChecked(false);
    });
    QObject::connect(chkRightFull, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkLeftFull->setChecked(false);
    });

    rdoConnectType = new QGroupBox(QStringLiteral(" 結合条件 "), this);
    rdoConnectType->setObjectName(QStringLiteral("rdoConnectType"));
    auto *types = new QHBoxLayout(rdoConnectType);
    // The captions must stay in the order of TqxSQLBuildConnectType, because the position of a
    // button is cast to that type and back. A line whose ConnectType has the value 2 checks the
    // third button, ">=".
    const QStringList captions = {QStringLiteral("＝"), QStringLiteral("＞"), QStringLiteral(">="),
                                  QStringLiteral("＜"), QStringLiteral("<="), QStringLiteral("!=")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *r = new QRadioButton(captions.at(i), rdoConnectType);
        r->setObjectName(QStringLiteral("rdoConnectType%1").arg(i));
        types->addWidget(r);
        FTypes << r;
    }
    FTypes.at(int(connect->ConnectType))->setChecked(true);
    top->addWidget(rdoConnectType);

    auto *buttons = NewOkCancelRow(this, btnOK, btnCancel, QStringLiteral("OK"), QStringLiteral("btnOK"));
    btnDelete = new QPushButton(QString::fromUtf8(qxwords::Delete), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnHelp = new QPushButton(QString::fromUtf8(qxwords::Help), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->insertWidget(buttons->indexOf(btnCancel), btnDelete);
    // The delete button was made after Cancel and inserted before it, so the tab order has to be
    // set to match what the row shows.
    setTabOrder(btnOK, btnDelete);
    buttons->addWidget(btnHelp);
    top->addLayout(buttons);

    QObject::connect(btnOK, &QPushButton::clicked, this, [this] {
        writeBack();
        accept();
    });
    QObject::connect(btnDelete, &QPushButton::clicked, this, [this] {
        // The line is gone after this call. The pointer is cleared and the dialog ends as
        // accepted, so a caller that gets true must not use the line without checking that it
        // still exists.
        FDesigner->DeleteConnect(FConnect);
        FConnect = nullptr;
        accept();
    });
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(btnHelp, &QPushButton::clicked, this, [] { THTMLHelp::ShowContext(51100); });
}

int TfrmSQLBldConnect::ConnectTypeIndex() const
{
    for (int i = 0; i < FTypes.size(); ++i)
        if (FTypes.at(i)->isChecked())
            return i;
    return 0;
}

void TfrmSQLBldConnect::writeBack()
{
    // A list without a selection writes an empty column name rather than the text of some entry.
    FConnect->FromColumn = cmbColumn1->currentIndex() < 0 ? QString() : PickedName(cmbColumn1);
    FConnect->ToColumn = cmbColumn2->currentIndex() < 0 ? QString() : PickedName(cmbColumn2);
    FConnect->ConnectType = TqxSQLBuildConnectType(ConnectTypeIndex());
    FConnect->JoinType = jtInner;
    if (chkLeftFull->isChecked())
        FConnect->JoinType = jtLeftOuter;
    if (chkRightFull->isChecked())
        FConnect->JoinType = jtRightOuter;
}

bool TfrmSQLBldConnect::ShowWindow(TqxSQLDesigner *designer, TqxBuildConnect *connect)
{
    TfrmSQLBldConnect dlg(designer, connect, designer ? designer->window() : nullptr);
    return dlg.exec() == QDialog::Accepted;
}
