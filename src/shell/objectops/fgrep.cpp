/*
 * Searches the DDL of objects for a text and leaves only the matching ones in the object list. The
 * dialog yields the text, the scope and the case choice; actGrepExecute then copies the rows in
 * scope, empties the list and adds each row back just long enough to build its script, deleting it
 * again when the text is not found. The global ScriptOption and the list's change handling are
 * altered during the run and put back by a local object's destructor, whichever way the function
 * is left.
 */
#include "shell/objectops/fgrep.h"

#include "core/ui/qxrunrecord.h"
#include "platform/base/qxwords.h"
#include "shell/objectops/objectops.h"
#include "shell/objectops/objectops_p.h"

#include "shell/objectlist/fobject.h"
#include "platform/ui/qxbusy.h"
#include "core/ui/qxbuttonrow.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"

#include <QElapsedTimer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmGrep::TfrmGrep(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGrep"));
    setWindowTitle(QStringLiteral("GREP"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *lbl = new QLabel(QString::fromUtf8(qxwords::SearchText), this);
    lbl->setObjectName(QStringLiteral("lblGrepWord"));
    row->addWidget(lbl);
    txtGrepWord = new QLineEdit(this);
    txtGrepWord->setObjectName(QStringLiteral("txtGrepWord"));
    row->addWidget(txtGrepWord, 1);
    lay->addLayout(row);

    rdoObject = new QGroupBox(QStringLiteral(" 対象オブジェクト "), this);
    rdoObject->setObjectName(QStringLiteral("rdoObject"));
    auto *rl = new QVBoxLayout(rdoObject);
    rdoObjectGroup = new QButtonGroup(rdoObject);
    const QStringList items = {QStringLiteral("現在選択中のオブジェクト"),
                               QStringLiteral("現在一覧表示されているオブジェクト"),
                               QStringLiteral("現在選択中のスキーマ、タイプで再検索したオブジェクト"),
                               QStringLiteral("全てのオブジェクト")};
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], rdoObject);
        r->setObjectName(QStringLiteral("rdoObject%1").arg(i));
        // The button's id is its position, so the ids 0 to 3 are the Mode values that
        // actGrepExecute switches on.
        rdoObjectGroup->addButton(r, i);
        rl->addWidget(r);
    }
    lay->addWidget(rdoObject);
    chkCharCase = new QCheckBox(QStringLiteral("大文字小文字を区別する"), this);
    chkCharCase->setObjectName(QStringLiteral("chkCharCase"));
    lay->addWidget(chkCharCase);

    lay->addLayout(NewOkCancelRow(this, btnOk, btnCancel, QString::fromUtf8(qxwords::Start)));
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGrep::btnOkClick()
{
    if (txtGrepWord->text().isEmpty()) {
        ShowMsg(QStringLiteral("検索する文字列を指定して下さい。"), MB_ICONWARNING);
        txtGrepWord->setFocus();
        return;
    }
    accept();
}

bool TfrmGrep::ShowWindow(QString &Text, int &Mode, bool &CharCase)
{
    TfrmGrep dlg;
    dlg.txtGrepWord->setText(Text);
    // A Mode without a button gives null here, and no radio button is then preset.
    if (QAbstractButton *b = dlg.rdoObjectGroup->button(Mode))
        b->setChecked(true);
    if (qxui::Dialogs::exec(&dlg) != QDialog::Accepted)
        return false;
    CharCase = dlg.chkCharCase->isChecked();
    // The text is raised to upper case once here; the search does the same to each script. "abc"
    // becomes "ABC" and so finds "Abc" in a script.
    Text = CharCase ? dlg.txtGrepWord->text() : dlg.txtGrepWord->text().toUpper();
    // checkedId is -1 when no button is checked, which becomes mode 0.
    Mode = qMax(0, dlg.rdoObjectGroup->checkedId());
    return true;
}

namespace objops {

void actGrepExecute(TObjectListPart *part)
{
    TfrmObject *w = dynamic_cast<TfrmObject *>(part);
    if (!w)
        return;
    TqxListView *list = part->lstObject;
    QString text = part->cmbFind ? part->cmbFind->currentText() : QString();
    // With rows selected the dialog proposes searching those, otherwise all rows listed.
    int mode = list->SelCount() > 0 ? 0 : 1;
    bool charCase = false;
    if (!TfrmGrep::ShowWindow(text, mode, charCase) || text.isEmpty())
        return;

    // A copy of a row's contents. The list is cleared before the search, so the items themselves
    // cannot be used as its source.
    struct Candidate {
        QString caption;
        int image;
        QStringList subItems;
    };
    QList<Candidate> candidates;
    auto takeAll = [&] {
        for (int i = 0; i < list->ItemCount(); ++i) {
            TqxListItem *it = list->Item(i);
            candidates << Candidate{it->Caption(), it->ImageIndex(), it->SubItems()};
        }
    };
    switch (mode) {
    case 0:
        for (TqxListItem *it : list->SelectedItems())
            candidates << Candidate{it->Caption(), it->ImageIndex(), it->SubItems()};
        break;
    case 1:
        takeAll();
        break;
    case 2:
        // The list is queried again first, so the candidates are the fresh rows and not those
        // shown before.
        part->ShowObject(true);
        takeAll();
        break;
    default:
        if (part->lstTree->topLevelItemCount() > 0) {
            // The list is filled here, not by the tree's own refill.
            const QSignalBlocker block(part->lstTree);
            part->lstTree->setCurrentItem(part->lstTree->topLevelItem(0));
        }
        part->ShowObject(true);
        takeAll();
        break;
    }
    // Leaves before anything is changed: the list is not cleared and no option needs restoring.
    if (candidates.isEmpty())
        return;

    // The table data is no part of what is searched.
    struct Restore {
        TObjectListPart *p;
        // Taken when the object is created, so it has to be built before Insert is switched off
        // below.
        bool insert = ScriptOption.Insert;
        bool quiet = false;   // the status bar tells the run's end
        ~Restore()
        {
            ScriptOption.Insert = insert;
            if (!quiet)
                p->setDefMessage();
            p->setListChangeAttached(true);
        }
    } restore{part};
    ScriptOption.Insert = false;
    qxui::BusyScope busy;
    // The definitions of every candidate are read ahead, a few statements
    // per kind, instead of several for each object.
    QVector<ddl::ScriptObject> objects;
    objects.reserve(candidates.size());
    for (const Candidate &c : candidates)
        objects << ScriptObjectOf(c.caption, c.subItems);
    // Takes the objects in candidate order and stays alive until the function ends, so it covers
    // the whole loop.
    const ScriptsAhead ahead(w, objects);
    list->ClearItems();
    // Rows come and go for every candidate from here on; the destructor above attaches the
    // handling again.
    part->setListChangeAttached(false);
    int counter = 0;
    bool escaped = false;
    // Progress and a waiting Esc a few dozen times a second, not per object.
    QElapsedTimer sinceShown;
    for (const Candidate &c : candidates) {
        // The first pass counts as due without asking the timer, which is started only further
        // down in that same pass.
        const bool show = counter == 0 || sinceShown.hasExpired(40);
        if (show ? IsEscapePressed() : qxui::escapeSeen()) {
            escaped = true;
            // Leaving before the count is raised keeps the current object out of it. Esc noticed
            // at the fourth of 10 candidates gives 3 searched and 7 not.
            break;
        }
        ++counter;
        if (show) {
            qxui::setProgress(counter, candidates.size());
            sinceShown.start();
        }
        // RowScript works on a list item, so the row is added before it is known to match.
        TqxListItem *added = list->AddItem(c.caption, c.subItems, c.image);
        const QString ddl = RowScript(w, added);
        const bool match = charCase ? ddl.contains(text) : ddl.toUpper().contains(text);
        if (!match)
            list->DeleteItem(added);
    }
    // Where the search stood, from one record: a search stopped by Esc
    // says how many objects it searched and how many it did not (the list
    // holds the matches among those searched).
    static const TRunRecord::Words words{"検索を完了しました。", "検索を完了しました。", "検索したオブジェクト",
                                         "取り消したオブジェクト", "検索できなかったオブジェクト", "中断したオブジェクト",
                                         "検索しなかったオブジェクト", false};
    // The last objects may have fallen within the 40 ms pause, so the final count is shown once
    // more.
    qxui::setProgress(counter, candidates.size());
    if (escaped) {
        // Keeps the destructor from replacing the message about the stopped run with the default
        // one.
        restore.quiet = true;
        TRunRecord::stoppedAt(words, candidates.size(), counter).tell();
        return;
    }
    ShowMsg(QStringLiteral("検索を完了しました。"), MB_ICONINFORMATION);
}

} // namespace objops
