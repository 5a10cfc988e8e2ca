/*
 * Builds and runs the modal options dialog, from its tabbed pages to the effect of its values on
 * the open windows. The constructor creates the controls page by page, then LoadControls copies
 * qxOption and the Format variables into them. Edits stay in the controls until OK, when FormOk
 * checks the numbers, StoreControls writes the values back, ApplyShortcuts hands the edited keys
 * to the main window's actions and ApplyObjectLists updates the open object lists. Cancel skips
 * all of that. Several lists and radio groups store their item index as the option value, so the
 * order of their items is part of the stored data.
 */
#include "shell/options/foption.h"

#include "platform/base/qxwords.h"
#include "shell/help/qxhhelp.h"

#include "shell/main/fmain.h"
#include "shell/objectlist/fobject.h"
#include "shell/options/qxradiogroup.h"
#include "core/ui/qxbuttonrow.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qximages.h"
#include "core/editor/qxmemo.h"
#include "core/ui/qxstdctl.h"
#include "core/qxsub.h"
#include "platform/base/objectkind.h"
#include "platform/ui/qxpagetabs.h"
#include "core/ui/qxequalentry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QSet>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The line break puts Latin letters on the first line and Japanese on the second, so a family can
// be judged for both scripts. The bytes are UTF-8 and have to go through QString::fromUtf8 before
// display.
const char *const kSampleText = "ABCxzy\r\nあいう亜井宇";

// The groups of the shortcut page and their actions, in order.
const struct {
    // Heading of a top-level row in the shortcut tree. Such a row carries no action name, which is
    // how ShortCutKey tells it from a command.
    const char *group;
    // Object names of actions, looked up through mainAction. A name that finds no action gets no
    // row in the tree, so the table may list more than the main window offers.
    QStringList actions;
} kShortcutGroups[] = {
    {"ファイルメニュー", {"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "actFileExit"}},
    {"編集メニュー",
     {"actEditUndo", "actEditRedo", "actEditCut", "actEditCopy", "actEditPaste", "actEditDelete",
      "actEditRename", "actEditSelectAll", "actEditSelectMode", "actEditFind", "actEditFindNext",
      "actEditFindPrev", "actEditReplace", "actEditJump", "actEditFormat", "actEditComment",
      "actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR", "actEditMacroSave",
      "actEditMacroExec", "actEditOpen"}},
    {"オブジェクトリストメニュー",
     {"actNew", "actOpen", "actOpenDefine", "actOpenSource", "actOpenData", "actOpenDataTop", "actExec",
      "actScript", "actPrint", "actCross", "actMatrix", "actGrant", "actAnalyze", "actDelete", "actGrep",
      "actExport", "actLoad"}},
    {"表示メニュー", {"actViewSQL", "actViewScript", "actViewField", "actViewTemplate"}},
    {"管理メニュー",
     {"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase",
      "actAdminPerform", "actAdminExport", "actAdminImport", "actAdminLoad"}},
    {"ツールメニュー",
     {"actToolCommandSetup", "actToolReportSetup", "actViewComp", "actToolIndexAdviser", "actViewSQLCatch",
      "actViewSQLCRUD", "actToolOption", "actToolEditorOption", "actToolScriptOption"}},
};

// Item data role in column 0 of the shortcut tree that holds the object name of the row's action.
// LoadControls sets it on command rows; ShortCutKey, ShortCutTaken and ApplyShortcuts use it to
// get from a row back to its action.
constexpr int ActionRole = Qt::UserRole + 1;

// Searches just the direct children of the main window, so an action of the same name deeper down,
// for instance in a window inside it, is not picked up. The result is null without a main window
// or without a match, and callers have to test it.
QAction *mainAction(const QString &name)
{
    return frmMain ? frmMain->findChild<QAction *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

// The object name is copied into a QString during the call, so a caller may pass a pointer into a
// temporary byte array, as buildDefinePage does with the names it puts together.
QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// maxLength limits the characters typed and with them the largest value: 3 allows up to 999. Lower
// bounds and tighter ranges are left to FormOk.
TqxNumEdit *number(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new TqxNumEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setMaximumWidth(90);
    return e;
}

QLineEdit *text(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QListWidget *fontList(QWidget *parent, const char *name, const QStringList &families)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->addItems(families);
    l->setMinimumHeight(90);
    return l;
}

// The label's own font doubles as state: fontSizeLeft reads the family and size back from it, so
// the sample remembers the last size that was applied.
QLabel *sample(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QString::fromUtf8(kSampleText), parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(44);
    return l;
}

// The position of a caption in items is the number that ItemIndex reports and StoreControls saves.
// Inserting or reordering captions would change the meaning of values already stored.
TqxRadioGroup *radio(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                     int columns = 1)
{
    auto *r = new TqxRadioGroup(title, items, parent, columns);
    r->setObjectName(QLatin1String(name));
    return r;
}

// A folder or file text box with its button, in one row.
QWidget *pathRow(QWidget *parent, QLineEdit *edit, QPushButton **button, const char *buttonName)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    h->addWidget(edit, 1);
    *button = new QPushButton(QStringLiteral("..."), row);
    (*button)->setObjectName(QLatin1String(buttonName));
    (*button)->setMaximumWidth(30);
    h->addWidget(*button);
    return row;
}

// A family that is not in the list, such as a font no longer installed, leaves nothing selected.
// That state matters on OK: selectedFont then returns the stored name, so the setting survives
// although the list could not show it.
void selectFont(QListWidget *list, const QString &name)
{
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentItem(found.first());
}

// current is the answer when nothing is selected. StoreControls passes the stored family here,
// which keeps an unlisted font from being replaced by an empty name.
QString selectedFont(QListWidget *list, const QString &current)
{
    const QList<QListWidgetItem *> sel = list->selectedItems();
    return sel.isEmpty() ? current : sel.first()->text();
}

// Zero or a negative size falls back to 10 points, because QFont does not accept a point size
// below 1. The fallback touches the sample alone, not the number in the box.
void setSampleFont(QLabel *label, const QString &family, int size)
{
    QFont f(family);
    f.setPointSize(size > 0 ? size : 10);
    label->setFont(f);
}

// A folder as the options keep it: ending in a separator.
QString folderValue(const QString &text)
{
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))
        return text;
    return text.trimmed() + QLatin1Char('/');
}

// An answer without paths, as after a cancelled dialog, gives an empty string. Callers take that
// as no choice and leave their text box alone.
QString chooseFolder(const QString &start, const QString &title)
{
    qxui::DialogRequest r;
    r.kind = qxui::DialogKind::Folder;
    r.text = title;
    r.directory = start;
    const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
    return a.paths.isEmpty() ? QString() : a.paths.first();
}

} // namespace

TfrmOption::TfrmOption(QWidget *AOwner) : TqxForm(AOwner, false)
{
    // Freed by ShowWindow, not by closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QString::fromUtf8(qxwords::Options));
    setModal(true);

    pagOption = new QTabWidget(this);
    qxui::PageTabsLast(pagOption, this);
    pagOption->setObjectName(QStringLiteral("pagOption"));
    // Every page's tab stays in sight: the dialog is as wide as its tabs
    // rather than hiding the last of them behind scroll arrows.
    pagOption->setUsesScrollButtons(false);
    // The order of these calls is the order of the tabs. buildDetailPage has to come after
    // buildSQLPage and buildDataPage because it connects boxes those two create; run earlier, it
    // would use pointers that are not set yet.
    buildObjectPage();
    buildDefinePage();
    buildSQLPage();
    buildDataPage();
    buildFormatPage();
    buildKeyPage();
    buildOutputPage();
    buildDetailPage();

    auto *buttons = NewOkCancelRow(this, btnOk, btnCancel);
    btnHelp = new QPushButton(QString::fromUtf8(qxwords::Help), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnHelp, &QPushButton::clicked, this, [this] { THTMLHelp::ShowContext(THTMLHelp::ContextOfWidget(this)); });
    // The dialog closes only when FormOk returns true, so a refused value leaves it open with the
    // user's entries intact. The checks and the storing both run inside guarded, which puts an
    // exception from either in its hands instead of letting it leave the slot.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (qxui::guarded([this] {
                if (FormOk())
                    accept();
            }))
            return;
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    buttons->addWidget(btnHelp);
    auto *top = new QVBoxLayout(this);
    top->addWidget(pagOption);
    top->addLayout(buttons);

    // Needs the controls of all the pages, so it can't move above the build calls. The signal
    // connections exist by now too, which means that filling the controls can already trigger
    // their handlers.
    LoadControls();
    pagOption->setCurrentIndex(0);
}

TfrmOption::~TfrmOption() = default;

QWidget *TfrmOption::addPage(const QString &caption)
{
    auto *page = new QWidget(pagOption);
    pagOption->addTab(page, caption);
    return page;
}

// Finds a page by its visible caption and gives -1 when none matches. The captions FormOk hands to
// refuse must therefore stay identical to those given to addPage; after renaming a tab in one
// place only, the refusal would no longer bring up its page.
int TfrmOption::PageIndex(const QString &caption) const
{
    for (int i = 0; i < pagOption->count(); ++i)
        if (pagOption->tabText(i) == caption)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Pages

void TfrmOption::buildObjectPage()
{
    QWidget *p = addPage(QStringLiteral("オブジェクトリスト"));
    auto *v = new QVBoxLayout(p);
    // Index 0 is schema first and 1 is object type first. ApplyObjectLists relies on this order
    // when it picks btnTree1 for 0 and btnTree2 for anything else.
    rdoSort = radio(p, "rdoSort", QStringLiteral("ツリー順序"),
                    {QStringLiteral("スキーマ → オブジェクトタイプ 順"),
                     QStringLiteral("オブジェクトタイプ → スキーマ 順")});
    v->addWidget(rdoSort);
    auto *types = new QGroupBox(QStringLiteral("表示するオブジェクトタイプ"), p);
    auto *th = new QHBoxLayout(types);
    // Each row pairs the address of a member pointer with the texts and image of its button, so
    // the loop below can both create the button and store it in the member. A new object type
    // needs a row here plus a line in LoadControls and in StoreControls.
    const struct {
        QToolButton **button;
        const char *name;
        const char *hint;
        int image;
    } buttons[] = {
        {&btnTable, "btnTable", qxwords::Table, ObjectKind::Table},   {&btnIndex, "btnIndex", qxwords::Index, ObjectKind::Index},
        {&btnView, "btnView", qxwords::View, ObjectKind::View},       {&btnFunc, "btnFunc", qxwords::Function, ObjectKind::Function},
        {&btnType, "btnType", qxwords::TypeLabel, ObjectKind::Type},       {&btnTrigger, "btnTrigger", qxwords::Trigger, ObjectKind::Trigger},
        {&btnSeq, "btnSeq", qxwords::Sequence, ObjectKind::Sequence},     {&btnConst, "btnConst", "制約", ObjectKind::Constraint},
        {&btnRule, "btnRule", qxwords::Rule, ObjectKind::Rule},
    };
    for (const auto &b : buttons) {
        auto *t = new QToolButton(types);
        t->setObjectName(QLatin1String(b.name));
        t->setCheckable(true);
        t->setToolTip(QString::fromUtf8(b.hint));
        // The caption is set besides the image, so the button still has a text to fall back on
        // where no icon is shown.
        t->setText(QString::fromUtf8(b.hint));
        qxui::setImage(t, b.image);
        th->addWidget(t);
        *b.button = t;
    }
    th->addStretch();
    v->addWidget(types);
    chkUserFirst = check(p, "chkUserFirst", QStringLiteral("接続スキーマを一番最初に表示する"));
    chkData = check(p, "chkData", QStringLiteral("オブジェクト固有の詳細情報を表示する"));
    chkProgress = check(p, "chkProgress", QStringLiteral("一覧表示中の途中経過を表示する"));
    chkRowSelect = check(p, "chkRowSelect", QStringLiteral("オブジェクト選択時、行全体を反転する"));
    chkDelErr = check(p, "chkDelErr", QStringLiteral("オブジェクト一括削除時のエラーを無視する"));
    chkFind = check(p, "chkFind", QStringLiteral("絞り込み検索機能を表示する"));
    chkFindAuto = check(p, "chkFindAuto", QStringLiteral("総称検索を行う ( LIKE '%検索値%' )"));
    for (QCheckBox *c : {chkUserFirst, chkData, chkProgress, chkRowSelect, chkDelErr, chkFind, chkFindAuto})
        v->addWidget(c);
    v->addStretch();
    // This reacts to changes only. When chkFind starts unchecked and is loaded as unchecked,
    // toggled is not emitted, so LoadControls sets the enabled state of chkFindAuto itself.
    connect(chkFind, &QCheckBox::toggled, chkFindAuto, &QWidget::setEnabled);
}

void TfrmOption::buildDefinePage()
{
    QWidget *p = addPage(QString::fromUtf8(qxwords::DefinitionInfo));
    auto *v = new QVBoxLayout(p);
    auto *f = new QFormLayout;
    cmbOpenMode = new QComboBox(p);
    cmbOpenMode->setObjectName(QStringLiteral("cmbOpenMode"));
    // The item index is cast to TOpenMode in StoreControls, so these entries must keep the order
    // of that enumeration.
    cmbOpenMode->addItems({QString::fromUtf8(qxwords::DefinitionInfo), QStringLiteral("ソース情報"), QString::fromUtf8(qxwords::Data)});
    f->addRow(QStringLiteral("初期表示タブ"), cmbOpenMode);
    v->addLayout(f);
    chkShowDDL = check(p, "chkShowDDL", QStringLiteral("定義変更時に実行される DDL 文を表示する"));
    chkCloseDDL = check(p, "chkCloseDDL",
                        QStringLiteral("定義変更時にエラーが発生しなかった場合、自動で DDL 実行画面を閉じる"));
    chkShowStorageSource = check(p, "chkShowStorageSource", QStringLiteral("SQL文に領域情報を含める"));
    chkShowColumnSource = check(p, "chkShowColumnSource", QStringLiteral("SQL文に項目名を含める(VIEW)"));
    chkBackupData = check(p, "chkBackupData", QStringLiteral("テーブル再作成時に、データ退避テーブルを作成する"));
    chkDefaultAutoQuote = check(
        p, "chkDefaultAutoQuote",
        QStringLiteral("省略時値に文字列を指定した際、シングルクォーテーションを自動付加する(TABLE)"));
    for (QCheckBox *c : {chkShowDDL, chkCloseDDL, chkShowStorageSource, chkShowColumnSource, chkBackupData,
                         chkDefaultAutoQuote})
        v->addWidget(c);

    // Builds one group for saving sources, used once for the state before a change and once for
    // the state after it. It runs only while buildDefinePage is active, so capturing p and v by
    // reference is fine. The created controls go back through the pointers, and the object names
    // follow the same pattern with Before or After, for example chkAfterSrcDialog.
    auto sourceGroup = [&](bool after, QCheckBox **main, QCheckBox **dialog, QCheckBox **renum,
                           QCheckBox **head, QLineEdit **dir, QPushButton **button) {
        const char *prefix = after ? "After" : "Before";
        auto *g = new QGroupBox(p);
        auto *gv = new QGridLayout(g);
        *main = check(g, after ? "chkAfterSource" : "chkBeforeSource",
                      after ? QStringLiteral("変更後のソースを保存する") : QStringLiteral("変更前のソースを保存する"));
        *dialog = check(g, QStringLiteral("chk%1SrcDialog").arg(QLatin1String(prefix)).toLatin1().constData(),
                        QStringLiteral("ダイアログ表示"));
        *renum = check(g, QStringLiteral("chk%1SrcRenum").arg(QLatin1String(prefix)).toLatin1().constData(),
                       QStringLiteral("自動採番"));
        *head = check(g, QStringLiteral("chk%1SrcHead").arg(QLatin1String(prefix)).toLatin1().constData(),
                      QStringLiteral("修正履歴"));
        *dir = text(g, after ? "txtAfterSource" : "txtBeforeSource");
        QWidget *row = pathRow(g, *dir, button, after ? "btnAfterSource" : "btnBeforeSource");
        gv->addWidget(*main, 0, 0, 1, 3);
        gv->addWidget(*dialog, 1, 0);
        gv->addWidget(*renum, 1, 1);
        gv->addWidget(*head, 1, 2);
        gv->addWidget(new QLabel(QString::fromUtf8(qxwords::OutputTarget), g), 2, 0);
        gv->addWidget(row, 2, 1, 1, 2);
        v->addWidget(g);
        QCheckBox *m = *main;
        // A list of plain pointers, copied into the handler below. The out-parameters belong to
        // the call of sourceGroup and are gone when the box is toggled later, so the handler can't
        // refer to them.
        QList<QWidget *> dependents = {*dialog, *renum, *head, *dir, *button};
        connect(m, &QCheckBox::toggled, this, [dependents](bool on) {
            for (QWidget *w : dependents)
                w->setEnabled(on);
        });
        // Taken out of the out-parameter for the same reason: the click handler runs long after
        // this lambda has returned and needs its own copy of the pointer.
        QLineEdit *edit = *dir;
        connect(*button, &QPushButton::clicked, this, [edit] {
            const QString d = chooseFolder(edit->text(), QString::fromUtf8(qxwords::ChooseOutput));
            if (!d.isEmpty())
                edit->setText(d);
        });
    };
    sourceGroup(false, &chkBeforeSource, &chkBeforeSrcDialog, &chkBeforeSrcRenum, &chkBeforeSrcHead,
                &txtBeforeSource, &btnBeforeSource);
    sourceGroup(true, &chkAfterSource, &chkAfterSrcDialog, &chkAfterSrcRenum, &chkAfterSrcHead, &txtAfterSource,
                &btnAfterSource);
    v->addStretch();
}

void TfrmOption::buildSQLPage()
{
    QWidget *p = addPage(QStringLiteral("SQL実行"));
    auto *v = new QVBoxLayout(p);
    QStringList families = QFontDatabase::families();
    families.sort();
    auto *builder = new QGroupBox(QString::fromUtf8(qxwords::SqlBuilder), p);
    auto *bh = new QHBoxLayout(builder);
    // Makes one font chooser out of list, size box and sample, and connects the three. It is
    // called for the diagram and the grid part, whose members are filled through the
    // out-parameters; the handlers keep copies of the pointers in l, s and n.
    auto fontPart = [&](const QString &title, const char *listName, const char *sizeName, const char *sampleName,
                        QListWidget **list, TqxNumEdit **size, QLabel **label) {
        auto *g = new QGroupBox(title, builder);
        auto *gv = new QVBoxLayout(g);
        *list = fontList(g, listName, families);
        *size = number(g, sizeName, 3);
        *label = sample(g, sampleName);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("サイズ(pt)"), g));
        row->addWidget(*size);
        row->addStretch();
        gv->addWidget(*list);
        gv->addLayout(row);
        gv->addWidget(*label);
        bh->addWidget(g);
        QListWidget *l = *list;
        QLabel *s = *label;
        TqxNumEdit *n = *size;
        // The size is read at the moment of the click, so a number just typed is used together
        // with the newly chosen family.
        connect(l, &QListWidget::itemClicked, this,
                [s, n](QListWidgetItem *item) { setSampleFont(s, item->text(), n->ValueInt()); });
        // Fires on Enter and when the box loses focus, not on each digit. The sample thus doesn't
        // jump through size 1 while 12 is being typed.
        connect(n, &QLineEdit::editingFinished, this, [this, n, s] { fontSizeLeft(n, s); });
    };
    fontPart(QStringLiteral(" ダイアグラム部 "), "lstDiagramFontName", "txtDiagramFontSize", "lblDiagramSample",
             &lstDiagramFontName, &txtDiagramFontSize, &lblDiagramSample);
    fontPart(QStringLiteral(" グリッド部 "), "lstGridFontName", "txtGridFontSize", "lblGridSample",
             &lstGridFontName, &txtGridFontSize, &lblGridSample);
    v->addWidget(builder);
    auto *exec = new QGroupBox(QStringLiteral("SQL実行"), p);
    auto *ef = new QFormLayout(exec);
    txtSQLBuf = number(exec, "txtSQLBuf", 3);
    ef->addRow(QStringLiteral("SQL履歴数"), txtSQLBuf);
    chkUsePartial = check(exec, "chkUsePartial", QStringLiteral("文字選択された範囲のSQLのみを実行する"));
    ef->addRow(chkUsePartial);
    v->addWidget(exec);
    v->addStretch();
}

void TfrmOption::buildDataPage()
{
    QWidget *p = addPage(QString::fromUtf8(qxwords::Data));
    auto *v = new QVBoxLayout(p);
    QStringList families = QFontDatabase::families();
    families.sort();
    auto *result = new QGroupBox(QStringLiteral(" 結果表示 "), p);
    auto *rg = new QGridLayout(result);
    lstDataFontName = fontList(result, "lstDataFontName", families);
    txtDataFontSize = number(result, "txtDataFontSize", 3);
    lblDataSample = sample(result, "lblDataSample");
    rdoDataShowMode = radio(result, "rdoDataShowMode", QStringLiteral("横方向出力時の表示方法"),
                            {QString::fromUtf8(qxwords::Standard), QStringLiteral("左寄せ"), QStringLiteral("右寄せ")});
    txtDataColWidthH = number(result, "txtDataColWidthH", 3);
    txtDataColWidthV = number(result, "txtDataColWidthV", 3);
    rg->addWidget(lstDataFontName, 0, 0, 3, 1);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("サイズ(pt)"), result));
    sizeRow->addWidget(txtDataFontSize);
    rg->addLayout(sizeRow, 0, 1);
    rg->addWidget(lblDataSample, 1, 1);
    rg->addWidget(rdoDataShowMode, 2, 1);
    auto *widths = new QFormLayout;
    widths->addRow(QStringLiteral("横方向出力時の列幅(字数)"), txtDataColWidthH);
    widths->addRow(QStringLiteral("縦方向出力時の最大列幅(字数)"), txtDataColWidthV);
    rg->addLayout(widths, 3, 0, 1, 2);
    v->addWidget(result);
    connect(lstDataFontName, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        setSampleFont(lblDataSample, item->text(), txtDataFontSize->ValueInt());
    });
    connect(txtDataFontSize, &QLineEdit::editingFinished, this,
            [this] { fontSizeLeft(txtDataFontSize, lblDataSample); });

    auto *top = new QFormLayout;
    // Nine characters keep the largest entry, 999999999, within a 32-bit int.
    txtDefTopRecord = number(p, "txtDefTopRecord", 9);
    top->addRow(QStringLiteral("件数を指定して開く場合の既定レコード件数"), txtDefTopRecord);
    v->addLayout(top);
    auto *tv = new QGroupBox(QStringLiteral(" テーブル・ビューのデータ表示 "), p);
    auto *tvl = new QVBoxLayout(tv);
    chkShowWhereGrid = check(tv, "chkShowWhereGrid", QStringLiteral("抽出条件・ソート順設定画面を予め開いておく"));
    chkWhereAutoQuote = check(tv, "chkWhereAutoQuote",
                              QStringLiteral("抽出条件に文字列を指定した際、シングルクォーテーションを自動付加する"));
    tvl->addWidget(chkShowWhereGrid);
    tvl->addWidget(chkWhereAutoQuote);
    v->addWidget(tv);
    chkUpdateMode = check(p, "chkUpdateMode", QStringLiteral("初期状態をデータ編集可能にする"));
    chkAddStripe = check(p, "chkAddStripe", QStringLiteral("グリッドを一行ごとに色分けする"));
    v->addWidget(chkUpdateMode);
    v->addWidget(chkAddStripe);
    auto *dates = new QGroupBox(QStringLiteral("日付型の表示書式"), p);
    auto *df = new QFormLayout(dates);
    cmbDateFormat = new QComboBox(dates);
    cmbDateFormat->setObjectName(QStringLiteral("cmbDateFormat"));
    // Being editable lets a format outside the list be typed, and lets LoadControls show a stored
    // one: setCurrentText on a box that can't be edited ignores a text it doesn't find among the
    // items.
    cmbDateFormat->setEditable(true);
    EqualEntryFirst(cmbDateFormat);
    cmbDateFormat->addItems({QStringLiteral("yy/MM/dd"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("MM/dd/yy"),
                             QStringLiteral("MM/dd/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("dd/MM/yyyy")});
    cmbTimeFormat = new QComboBox(dates);
    cmbTimeFormat->setObjectName(QStringLiteral("cmbTimeFormat"));
    cmbTimeFormat->setEditable(true);
    EqualEntryFirst(cmbTimeFormat);   // HH:mm typed beside the HH:mm:ss before it
    cmbTimeFormat->addItems({QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"), QStringLiteral("hh:mm:ss")});
    df->addRow(QStringLiteral("日付"), cmbDateFormat);
    df->addRow(QStringLiteral("時刻"), cmbTimeFormat);
    v->addWidget(dates);
    v->addStretch();
}

void TfrmOption::buildFormatPage()
{
    QWidget *p = addPage(QStringLiteral("整形出力"));
    auto *g = new QGridLayout(p);
    auto *indentRow = new QHBoxLayout;
    txtIndent = number(p, "txtIndent", 2);
    indentRow->addWidget(new QLabel(QString::fromUtf8(qxwords::Indent), p));
    indentRow->addWidget(txtIndent);
    indentRow->addStretch();
    g->addLayout(indentRow, 0, 0);
    // Shared by the reserved word and the item conversion, so index 0 is upper case, 1 lower case
    // and 2 unchanged in both.
    const QStringList change = {QStringLiteral("大文字"), QStringLiteral("小文字"), QStringLiteral("変更しない")};
    rdoItemReturn = radio(p, "rdoItemReturn", QStringLiteral("項目の改行"),
                          {QStringLiteral("1行ずつ"), QStringLiteral("なし")});
    rdoReservePos = radio(p, "rdoReservePos", QStringLiteral("予約語の位置"),
                          {QStringLiteral("右揃え"), QStringLiteral("左揃え")});
    rdoCommaPos = radio(p, "rdoCommaPos", QStringLiteral("カンマの位置"),
                        {QStringLiteral("行頭"), QStringLiteral("行末")});
    rdoAndPos = radio(p, "rdoAndPos", QStringLiteral("AND(OR)の位置"), {QStringLiteral("行頭"), QStringLiteral("行末")});
    rdoReserveTran = radio(p, "rdoReserveTran", QStringLiteral("予約語の変換"), change);
    rdoItemTran = radio(p, "rdoItemTran", QStringLiteral("項目の変換"), change);
    // Row 0 already holds the indent box. The six groups take rows 1 to 6 and leave row at 7,
    // which then serves as the row span that stretches the preview over the whole left column.
    int row = 1;
    for (TqxRadioGroup *r : {rdoItemReturn, rdoReservePos, rdoCommaPos, rdoAndPos, rdoReserveTran, rdoItemTran}) {
        g->addWidget(r, row++, 0);
        connect(r, &TqxRadioGroup::Clicked, this, [this] {
            // The positions of comma and AND matter only when items are broken one per line, index
            // 0 of rdoItemReturn. The rule is evaluated on a click in any of the groups, so a
            // single handler serves them all, and LoadControls repeats it for the stored values.
            const bool oneEach = rdoItemReturn->ItemIndex() == 0;
            rdoCommaPos->setEnabled(oneEach);
            rdoAndPos->setEnabled(oneEach);
            ShowFormatSample();
        });
    }
    txtFormat = new TqxMemo(p);
    txtFormat->setObjectName(QStringLiteral("txtFormat"));
    txtFormat->setReadOnly(true);
    txtFormat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtFormat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->addWidget(txtFormat, 0, 1, row, 1);
    g->setColumnStretch(1, 1);
    // A point typed into the indent box is dropped at once.
    connect(txtIndent, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.contains(QLatin1Char('.'))) {
            QString cleaned = t;
            cleaned.remove(QLatin1Char('.'));
            // setText emits textChanged again with the cleaned text, so the preview is handled in
            // that nested call. Returning right after it avoids doing the same work twice.
            txtIndent->setText(cleaned);
            return;
        }
        // PreIndent is the indent the preview was last drawn with. A change of text that leaves
        // the number alone, such as 4 becoming 04, doesn't format the sample again.
        if (txtIndent->ValueInt() != PreIndent)
            ShowFormatSample();
    });
}

void TfrmOption::buildKeyPage()
{
    QWidget *p = addPage(QStringLiteral("キー操作"));
    auto *v = new QVBoxLayout(p);
    lstShortCut = new QTreeWidget(p);
    lstShortCut->setObjectName(QStringLiteral("lstShortCut"));
    // Column 0 shows the command and carries its name under ActionRole. Column 1 holds the key as
    // portable text and is the working copy of the assignment: ShortCutKey edits it, ShortCutTaken
    // compares against it and ApplyShortcuts finally reads it.
    lstShortCut->setColumnCount(2);
    lstShortCut->setHeaderLabels({QStringLiteral("機能"), QString::fromUtf8(qxwords::Shortcut)});
    lstShortCut->header()->resizeSection(0, 260);
    lstShortCut->setStyleSheet(
        QStringLiteral("QTreeView::item:selected { color: white; background: palette(highlight); }"));
    // The keys are caught in eventFilter before the tree sees them. Without the filter a letter
    // would start the tree's own search and an assigned key would run its command.
    lstShortCut->installEventFilter(this);
    // F1 is one of the keys to assign here, not the help
    lstShortCut->setProperty("TakesHelpKey", true);
    v->addWidget(lstShortCut);
    v->addWidget(new QLabel(QStringLiteral("キーを押すとショートカットが設定されます。スペースキーで解除します。"), p));
}

void TfrmOption::buildOutputPage()
{
    QWidget *p = addPage(QStringLiteral("外部出力"));
    auto *v = new QVBoxLayout(p);
    // Used for the Excel and the clipboard titles alike. The index is cast to TTitleMode when
    // storing, so the order here has to match that enumeration.
    const QStringList titles = {QString::fromUtf8(qxwords::ColumnName), QString::fromUtf8(qxwords::Comment), QString::fromUtf8(qxwords::NoOutput)};

    auto *excel = new QGroupBox(QStringLiteral(" EXCEL出力 "), p);
    auto *eg = new QGridLayout(excel);
    txtExcelDir = text(excel, "txtExcelDir");
    eg->addWidget(new QLabel(QStringLiteral("デフォルトの出力先"), excel), 0, 0);
    eg->addWidget(pathRow(excel, txtExcelDir, &btnExcelDir, "btnExcelDir"), 0, 1, 1, 2);
    rdoExcel = radio(excel, "rdoExcel", QStringLiteral(" 出力方向 "), {QString::fromUtf8(qxwords::Vertical), QString::fromUtf8(qxwords::Horizontal)});
    rdoExcelTitle = radio(excel, "rdoExcelTitle", QString::fromUtf8(qxwords::ColumnTitleOutput), titles);
    eg->addWidget(rdoExcel, 1, 0);
    eg->addWidget(rdoExcelTitle, 1, 1);
    chkExcelRefresh = check(excel, "chkExcelRefresh", QString::fromUtf8(qxwords::RereadBeforeOutput));
    chkExcelDialog = check(excel, "chkExcelDialog", QStringLiteral("標準ダイアログを使用する"));
    eg->addWidget(chkExcelRefresh, 2, 0, 1, 2);
    eg->addWidget(chkExcelDialog, 3, 0, 1, 2);
    v->addWidget(excel);

    auto *forms = new QGroupBox(QStringLiteral(" フォームファイル名 "), p);
    auto *fg = new QGridLayout(forms);
    txtFormSQL = text(forms, "txtFormSQL");
    txtSQLTop = number(forms, "txtSQLTop", 5);
    cmbSQLLeft = new QComboBox(forms);
    cmbSQLLeft->setObjectName(QStringLiteral("cmbSQLLeft"));
    // Produces 256 column letters in spreadsheet style, with the item index as the zero-based
    // column. Index 25 gives Z. Index 26 gives AA, since 26 / 26 - 1 is 0 and 26 % 26 is 0. The
    // last one, 255, gives IV: 255 / 26 - 1 is 8, the letter I, and 255 % 26 is 21, the letter V.
    for (int i = 0; i < 256; ++i) {
        QString letters;
        if (i >= 26)
            letters += QChar(QLatin1Char(char('A' + i / 26 - 1)));
        letters += QChar(QLatin1Char(char('A' + i % 26)));
        cmbSQLLeft->addItem(letters);
    }
    txtFormMatrix = text(forms, "txtFormMatrix");
    txtMatrixRow = number(forms, "txtMatrixRow", 5);
    txtMatrixCol = number(forms, "txtMatrixCol", 3);
    fg->addWidget(new QLabel(QStringLiteral("ＳＱＬ結果"), forms), 0, 0);
    fg->addWidget(pathRow(forms, txtFormSQL, &btnFormSQL, "btnFormSQL"), 0, 1, 1, 4);
    fg->addWidget(new QLabel(QStringLiteral("開始行"), forms), 1, 1);
    fg->addWidget(txtSQLTop, 1, 2);
    fg->addWidget(new QLabel(QString::fromUtf8(qxwords::Digits), forms), 1, 3);
    fg->addWidget(cmbSQLLeft, 1, 4);
    fg->addWidget(new QLabel(QStringLiteral("マトリックス表"), forms), 2, 0);
    fg->addWidget(pathRow(forms, txtFormMatrix, &btnFormMatrix, "btnFormMatrix"), 2, 1, 1, 4);
    fg->addWidget(new QLabel(QStringLiteral("頁行数"), forms), 3, 1);
    fg->addWidget(txtMatrixRow, 3, 2);
    fg->addWidget(new QLabel(QStringLiteral("桁数"), forms), 3, 3);
    fg->addWidget(txtMatrixCol, 3, 4);
    v->addWidget(forms);

    auto *clip = new QGroupBox(QStringLiteral(" クリップボード出力 "), p);
    auto *ch = new QHBoxLayout(clip);
    rdoPasteColumn = radio(clip, "rdoPasteColumn", QStringLiteral("項目区切り文字"),
                           {QStringLiteral("TAB"), QStringLiteral("カンマ")});
    rdoPasteTitle = radio(clip, "rdoPasteTitle", QString::fromUtf8(qxwords::ColumnTitleOutput), titles);
    chkPasteDialog = check(clip, "chkPasteDialog", QStringLiteral("出力時に確認ダイアログを表示する"));
    ch->addWidget(rdoPasteColumn);
    ch->addWidget(rdoPasteTitle);
    ch->addWidget(chkPasteDialog);
    v->addWidget(clip);

    auto *files = new QGroupBox(QStringLiteral(" ファイル入出力 "), p);
    auto *ff = new QFormLayout(files);
    txtFileDir = text(files, "txtFileDir");
    ff->addRow(QStringLiteral("デフォルトの出力先"), pathRow(files, txtFileDir, &btnFileDir, "btnFileDir"));
    cmbEncoding = new QComboBox(files);
    cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
    // The index is the stored encoding number, 0 to 4. LoadControls checks against exactly this
    // range, so another entry needs its upper limit raised as well.
    cmbEncoding->addItems({QStringLiteral("SHIFT-JIS"), QStringLiteral("UTF-7"), QStringLiteral("UTF-8"),
                           QStringLiteral("UTF-16 (LE)"), QStringLiteral("UTF-16 (BE)")});
    ff->addRow(QStringLiteral("テキストファイルの形式"), cmbEncoding);
    v->addWidget(files);
    v->addStretch();

    // Both folder buttons work alike, so one loop connects them. Each handler holds its own copy
    // of the edit pointer; the loop variable no longer exists when a button is clicked.
    for (auto pair : {std::make_pair(txtExcelDir, btnExcelDir), std::make_pair(txtFileDir, btnFileDir)}) {
        QLineEdit *edit = pair.first;
        connect(pair.second, &QPushButton::clicked, this, [edit] {
            const QString d = chooseFolder(edit->text(), QString::fromUtf8(qxwords::ChooseOutput));
            if (!d.isEmpty())
                edit->setText(d);
        });
    }
    for (auto pair : {std::make_pair(txtFormSQL, btnFormSQL), std::make_pair(txtFormMatrix, btnFormMatrix)}) {
        QLineEdit *edit = pair.first;
        connect(pair.second, &QPushButton::clicked, this, [edit] {
            QString name = edit->text();
            if (name.endsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/')))
                name.chop(1);
            edit->setText(name);
            qxui::DialogRequest r;
            r.kind = qxui::DialogKind::OpenFile;
            r.fileName = name;
            r.filter = ExcelFileFilter + QString::fromUtf8(qxwords::AllFilesFilterTail);
            const qxui::DialogAnswer a = qxui::Dialogs::ask(r);
            if (!a.paths.isEmpty())
                edit->setText(a.paths.first());
        });
    }
}

void TfrmOption::buildDetailPage()
{
    QWidget *p = addPage(QStringLiteral("詳細設定"));
    auto *v = new QVBoxLayout(p);
    auto *other = new QGroupBox(QStringLiteral(" その他設定 "), p);
    auto *f = new QFormLayout(other);
    txtCrossLevel = number(other, "txtCrossLevel", 3);
    f->addRow(QStringLiteral("クロスリファレンス 最大階層"), txtCrossLevel);
    txtTempDir = text(other, "txtTempDir");
    f->addRow(QStringLiteral("作業ファイル作成先"), pathRow(other, txtTempDir, &btnTempDir, "btnTempDir"));
    txtDataGenCommit = number(other, "txtDataGenCommit", 7);
    auto *commit = new QHBoxLayout;
    commit->addWidget(txtDataGenCommit);
    commit->addWidget(new QLabel(QStringLiteral("件ごと"), other));
    commit->addStretch();
    f->addRow(QStringLiteral("データ生成ツール コミット件数"), commit);
    v->addWidget(other);
    chkUseUpperName = check(p, "chkUseUpperName", QStringLiteral("英大文字のオブジェクト名を使用可能にする"));
    chkCodeAssist = check(p, "chkCodeAssist", QStringLiteral("各種エディット時にコード補完を行う"));
    chkUpdateToCommit = check(p, "chkUpdateToCommit", QStringLiteral("編集時に自動的に COMMIT する"));
    v->addWidget(chkUseUpperName);
    v->addWidget(chkCodeAssist);
    v->addWidget(chkUpdateToCommit);
    v->addStretch();
    connect(btnTempDir, &QPushButton::clicked, this, [this] {
        const QString d = chooseFolder(txtTempDir->text(), QStringLiteral("作業ファイル作成先を選択して下さい。"));
        if (!d.isEmpty())
            txtTempDir->setText(d);
    });
    // Leaving these boxes puts the data font size back into the sample.
    for (TqxNumEdit *e : {txtSQLBuf, txtDataColWidthH, txtDataColWidthV, txtCrossLevel, txtDataGenCommit})
        connect(e, &QLineEdit::editingFinished, this, [this] { fontSizeLeft(txtDataFontSize, lblDataSample); });
}

// ---------------------------------------------------------------------------
// Values in and out

void TfrmOption::LoadControls()
{
    const TqxOption &o = qxOption;
    rdoSort->SetItemIndex(o.TreeSort);
    btnTable->setChecked(o.ShowTable);
    btnIndex->setChecked(o.ShowIndex);
    btnView->setChecked(o.ShowView);
    btnFunc->setChecked(o.ShowFunc);
    btnType->setChecked(o.ShowType);
    btnTrigger->setChecked(o.ShowTrigger);
    btnSeq->setChecked(o.ShowSeq);
    btnConst->setChecked(o.ShowConst);
    btnRule->setChecked(o.ShowRule);
    chkUserFirst->setChecked(o.UserFirst);
    chkData->setChecked(o.TreeData);
    chkProgress->setChecked(o.Progress);
    chkRowSelect->setChecked(o.RowSelect);
    chkDelErr->setChecked(o.DelErr);
    chkFind->setChecked(o.Find);
    chkFindAuto->setChecked(o.FindAuto);
    // Set directly because the toggled signal is not emitted when the box already has the loaded
    // state.
    chkFindAuto->setEnabled(o.Find);

    // A mode beyond the list shows as no selection. StoreControls skips the index -1, so such a
    // value is still there after OK.
    cmbOpenMode->setCurrentIndex(int(o.OpenMode) < cmbOpenMode->count() ? int(o.OpenMode) : -1);
    chkShowDDL->setChecked(o.ShowDDL);
    chkCloseDDL->setChecked(o.CloseDDL);
    chkShowStorageSource->setChecked(o.ShowStorageSource);
    chkShowColumnSource->setChecked(o.ShowColumnSource);
    chkBackupData->setChecked(o.BackupData);
    chkDefaultAutoQuote->setChecked(o.DefaultAutoQuote);
    chkBeforeSource->setChecked(o.SaveBeforeSrc);
    chkBeforeSrcDialog->setChecked(o.SaveBeforeSrcDialog);
    chkBeforeSrcRenum->setChecked(o.SaveBeforeSrcRenum);
    chkBeforeSrcHead->setChecked(o.SaveBeforeSrcHead);
    txtBeforeSource->setText(o.SaveBeforeSrcDir);
    chkAfterSource->setChecked(o.SaveAfterSrc);
    chkAfterSrcDialog->setChecked(o.SaveAfterSrcDialog);
    chkAfterSrcRenum->setChecked(o.SaveAfterSrcRenum);
    chkAfterSrcHead->setChecked(o.SaveAfterSrcHead);
    txtAfterSource->setText(o.SaveAfterSrcDir);
    // The dependent boxes follow their switch from the start.
    for (QWidget *w : {static_cast<QWidget *>(chkBeforeSrcDialog), static_cast<QWidget *>(chkBeforeSrcRenum),
                       static_cast<QWidget *>(chkBeforeSrcHead), static_cast<QWidget *>(txtBeforeSource),
                       static_cast<QWidget *>(btnBeforeSource)})
        w->setEnabled(o.SaveBeforeSrc);
    for (QWidget *w : {static_cast<QWidget *>(chkAfterSrcDialog), static_cast<QWidget *>(chkAfterSrcRenum),
                       static_cast<QWidget *>(chkAfterSrcHead), static_cast<QWidget *>(txtAfterSource),
                       static_cast<QWidget *>(btnAfterSource)})
        w->setEnabled(o.SaveAfterSrc);

    selectFont(lstDiagramFontName, o.DiagramFontName);
    txtDiagramFontSize->setText(QString::number(o.DiagramFontSize));
    setSampleFont(lblDiagramSample, o.DiagramFontName, o.DiagramFontSize);
    selectFont(lstGridFontName, o.GridFontName);
    txtGridFontSize->setText(QString::number(o.GridFontSize));
    setSampleFont(lblGridSample, o.GridFontName, o.GridFontSize);
    txtSQLBuf->setText(QString::number(o.SQLBuf));
    chkUsePartial->setChecked(o.UsePartial);

    selectFont(lstDataFontName, o.DataFontName);
    txtDataFontSize->setText(QString::number(o.DataFontSize));
    setSampleFont(lblDataSample, o.DataFontName, o.DataFontSize);
    rdoDataShowMode->SetItemIndex(o.DataShowMode);
    txtDataColWidthH->setText(QString::number(o.DataColWidthH));
    txtDataColWidthV->setText(QString::number(o.DataColWidthV));
    txtDefTopRecord->setText(QString::number(o.DefTopRecord));
    chkShowWhereGrid->setChecked(o.ShowWhereGrid);
    chkWhereAutoQuote->setChecked(o.WhereAutoQuote);
    chkUpdateMode->setChecked(o.UpdateMode);
    chkAddStripe->setChecked(o.AddStripe);
    cmbDateFormat->setCurrentText(o.DateFormat);
    cmbTimeFormat->setCurrentText(o.TimeDelphi);

    // Set before the text so that the indent counts as already shown. The blocker keeps the
    // handler of txtIndent quiet as well; it could otherwise format a preview while SampleSQL is
    // empty and the radio groups are not filled.
    PreIndent = FormatIndent;
    {
        const QSignalBlocker block(txtIndent);
        txtIndent->setText(QString::number(FormatIndent));
    }
    rdoItemReturn->SetItemIndex(FormatItemReturn);
    rdoReservePos->SetItemIndex(FormatReservePos);
    rdoCommaPos->SetItemIndex(FormatCommaPos);
    rdoAndPos->SetItemIndex(FormatAndPos);
    rdoReserveTran->SetItemIndex(FormatReserveTrans);
    rdoItemTran->SetItemIndex(FormatItemTrans);
    // Same rule as in the click handler of the format page, applied to the stored value so that
    // the two groups start in the right state.
    rdoCommaPos->setEnabled(FormatItemReturn == 0);
    rdoAndPos->setEnabled(FormatItemReturn == 0);
    // Covers the constructs the format options act on: a comment, several columns, AND in two
    // clauses and lists in GROUP BY and ORDER BY. It is kept in a member because ShowFormatSample
    // formats the same source again on each change and must not start from its own output.
    SampleSQL = QStringLiteral(
        "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE S01.COL01 = "
        "S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT NULL ORDER BY COL1, "
        "COL2 DESC; END;");
    // Uses the stored settings, the same ones the controls were just filled with. Later previews
    // come from DialogFormatOptions.
    txtFormat->setText(FormatSQL(SampleSQL, StoredFormatOptions()));

    // The shortcut tree.
    lstShortCut->clear();
    // The tree starts from the keys the actions have right now. It holds copies, so changes made
    // here reach the actions only through ApplyShortcuts.
    for (const auto &g : kShortcutGroups) {
        auto *top = new QTreeWidgetItem(lstShortCut, {QString::fromUtf8(g.group)});
        for (const QString &name : g.actions) {
            QAction *a = mainAction(name);
            if (!a)
                continue;
            QString caption = a->text();
            // An ampersand marks the mnemonic letter in a menu text. A tree item would print it,
            // so it goes: Copy(&C) is listed as Copy(C).
            caption.remove(QLatin1Char('&'));
            // PortableText does not depend on the language of the system. ShortCutTaken compares
            // these strings and ApplyShortcuts parses them, so all three places have to use the
            // same format. An action without a key gets an empty cell.
            auto *child = new QTreeWidgetItem(top, {caption, a->shortcut().toString(QKeySequence::PortableText)});
            child->setData(0, ActionRole, name);
        }
    }
    lstShortCut->expandAll();
    if (lstShortCut->topLevelItemCount() > 0)
        lstShortCut->scrollToItem(lstShortCut->topLevelItem(0), QAbstractItemView::PositionAtTop);

    txtExcelDir->setText(o.ExcelDir);
    rdoExcel->SetItemIndex(o.ExcelMode);
    rdoExcelTitle->SetItemIndex(int(o.ExcelTitle));
    chkExcelRefresh->setChecked(o.ExcelRefresh);
    chkExcelDialog->setChecked(o.ExcelDialog);
    txtFormSQL->setText(o.ExcelForm);
    // The option counts rows from 0 and the box from 1: a stored 0 is shown as 1. StoreControls
    // subtracts the 1 again.
    txtSQLTop->setText(QString::number(o.ExcelTop + 1));
    // Valid columns are 0 to 255, the entries made in buildOutputPage. Anything else selects
    // nothing, and StoreControls then leaves the stored column as it was.
    cmbSQLLeft->setCurrentIndex(o.ExcelLeft >= 0 && o.ExcelLeft < 256 ? o.ExcelLeft : -1);
    txtFormMatrix->setText(o.ExcelFormMatrix);
    txtMatrixRow->setText(QString::number(o.ExcelMatrixRow));
    txtMatrixCol->setText(QString::number(o.ExcelMatrixCol));
    rdoPasteColumn->SetItemIndex(o.PasteColumn);
    chkPasteDialog->setChecked(o.PasteDialog);
    rdoPasteTitle->SetItemIndex(int(o.PasteTitle));
    txtFileDir->setText(o.FileDir);
    // Unlike the column above, an encoding outside 0 to 4 is shown as the first entry, and that
    // entry is what OK stores.
    cmbEncoding->setCurrentIndex(o.Encoding >= 0 && o.Encoding <= 4 ? o.Encoding : 0);

    txtCrossLevel->setText(QString::number(o.CrossLevel));
    txtTempDir->setText(o.TempDir);
    txtDataGenCommit->setText(QString::number(o.DataGenCommit));
    chkUseUpperName->setChecked(o.UseLowerName);
    chkCodeAssist->setChecked(o.CodeAssist);
    chkUpdateToCommit->setChecked(o.UpdateToCommit);
}

// Collects the format page as it stands, without touching the stored settings. It serves both the
// preview and StoreControls. A group with nothing chosen gives a negative index, which is passed
// on as it is; StoreControls filters it out.
TqxFormatOptions TfrmOption::DialogFormatOptions() const
{
    TqxFormatOptions f;
    f.Indent = txtIndent->ValueInt();
    f.ItemReturn = rdoItemReturn->ItemIndex();
    f.ReservePos = rdoReservePos->ItemIndex();
    f.CommaPos = rdoCommaPos->ItemIndex();
    f.AndPos = rdoAndPos->ItemIndex();
    f.ReserveTrans = rdoReserveTran->ItemIndex();
    f.ItemTrans = rdoItemTran->ItemIndex();
    return f;
}

void TfrmOption::ShowFormatSample()
{
    // The preview gets the dialog's values; the stored settings stay as
    // they are until OK.
    PreIndent = txtIndent->ValueInt();
    txtFormat->setReadOnly(false);
    txtFormat->setText(FormatSQL(SampleSQL, DialogFormatOptions()));
    txtFormat->setReadOnly(true);
}

// Runs when a size box is left. It starts from the label's current font, so the family stays and
// just the size changes. The numbers are not refused here; that waits for FormOk.
void TfrmOption::fontSizeLeft(TqxNumEdit *size, QLabel *label)
{
    QFont f = label->font();
    // An emptied box gets back the size the sample is drawn with. After clearing a box whose
    // sample stands at 12 points, leaving it shows 12 again.
    if (size->text().trimmed().isEmpty()) {
        size->setText(QString::number(f.pointSize()));
        return;
    }
    bool ok = false;
    const int n = size->text().trimmed().toInt(&ok);
    // Text that is no number, or a number below 1, draws the sample at 10 points and leaves the
    // entry itself in the box.
    f.setPointSize(ok && n > 0 ? n : 10);
    label->setFont(f);
}

// The page comes to the front first, so the message appears over the control it speaks of and the
// focus then lands on a visible box. The result is constantly false, which lets FormOk report and
// leave in one return statement.
bool TfrmOption::refuse(const QString &page, QWidget *control, const QString &message)
{
    pagOption->setCurrentIndex(PageIndex(page));
    ShowMsg(message, MB_ICONWARNING);
    control->setFocus();
    return false;
}

// All checks come before the first write, so a refusal leaves the options as they were. The first
// failing value ends the run; the user sees one message at a time.
bool TfrmOption::FormOk()
{
    // Both limits are included: for 1 to 65535, the values 1 and 65535 pass while 0 and 65536 are
    // refused.
    const auto within = [](TqxNumEdit *e, int low, int high) {
        return e->ValueInt() >= low && e->ValueInt() <= high;
    };
    if (txtDataFontSize->ValueInt() == 0)
        return refuse(QString::fromUtf8(qxwords::Data), txtDataFontSize, QStringLiteral("サイズ(pt)は1以上の整数で入力して下さい。"));
    if (txtDiagramFontSize->ValueInt() == 0)
        return refuse(QStringLiteral("SQL実行"), txtDiagramFontSize,
                      QStringLiteral("ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"));
    if (txtGridFontSize->ValueInt() == 0)
        return refuse(QStringLiteral("SQL実行"), txtGridFontSize,
                      QStringLiteral("グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"));
    if (txtDefTopRecord->ValueInt() <= 0)
        return refuse(QString::fromUtf8(qxwords::Data), txtDefTopRecord,
                      QStringLiteral("件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"));
    // The user's row number is checked here, counted from 1. After the shift in StoreControls the
    // stored range is 0 to 65534.
    if (!within(txtSQLTop, 1, 65535))
        return refuse(QStringLiteral("外部出力"), txtSQLTop, QStringLiteral("開始行は1から65535までの整数で入力して下さい。"));
    if (!within(txtMatrixRow, 1, 65535))
        return refuse(QStringLiteral("外部出力"), txtMatrixRow,
                      QStringLiteral("頁行数は1から65535までの整数で入力して下さい。"));
    if (!within(txtMatrixCol, 1, 255))
        return refuse(QStringLiteral("外部出力"), txtMatrixCol, QStringLiteral("桁数は1から255までの整数で入力して下さい。"));

    // Has to be read before StoreControls overwrites it. ApplyObjectLists compares it with the new
    // value to decide whether the trees must be rebuilt.
    const int oldTreeSort = qxOption.TreeSort;
    StoreControls();
    ApplyShortcuts();
    // Reads the new values out of qxOption, so it can only follow StoreControls.
    ApplyObjectLists(oldTreeSort);
    return true;
}

// Writes straight into qxOption and the Format variables and checks next to nothing itself, so it
// should be reached through FormOk. Where a group or list may have no selection, a negative index
// keeps the former value instead of storing -1.
void TfrmOption::StoreControls()
{
    TqxOption &o = qxOption;
    o.TreeSort = rdoSort->ItemIndex() < 0 ? o.TreeSort : rdoSort->ItemIndex();
    o.ShowTable = btnTable->isChecked();
    o.ShowIndex = btnIndex->isChecked();
    o.ShowView = btnView->isChecked();
    o.ShowFunc = btnFunc->isChecked();
    o.ShowType = btnType->isChecked();
    o.ShowTrigger = btnTrigger->isChecked();
    o.ShowSeq = btnSeq->isChecked();
    o.ShowConst = btnConst->isChecked();
    o.ShowRule = btnRule->isChecked();
    o.UserFirst = chkUserFirst->isChecked();
    o.TreeData = chkData->isChecked();
    o.Progress = chkProgress->isChecked();
    o.RowSelect = chkRowSelect->isChecked();
    o.DelErr = chkDelErr->isChecked();
    o.Find = chkFind->isChecked();
    o.FindAuto = chkFindAuto->isChecked();

    if (cmbOpenMode->currentIndex() >= 0)
        o.OpenMode = TOpenMode(cmbOpenMode->currentIndex());
    o.ShowDDL = chkShowDDL->isChecked();
    o.CloseDDL = chkCloseDDL->isChecked();
    o.ShowStorageSource = chkShowStorageSource->isChecked();
    o.ShowColumnSource = chkShowColumnSource->isChecked();
    o.BackupData = chkBackupData->isChecked();
    o.DefaultAutoQuote = chkDefaultAutoQuote->isChecked();
    o.SaveBeforeSrc = chkBeforeSource->isChecked();
    o.SaveBeforeSrcDialog = chkBeforeSrcDialog->isChecked();
    o.SaveBeforeSrcRenum = chkBeforeSrcRenum->isChecked();
    o.SaveBeforeSrcHead = chkBeforeSrcHead->isChecked();
    // Folders pass through folderValue, so readers of these options find a separator at the end
    // and can append a file name directly.
    o.SaveBeforeSrcDir = folderValue(txtBeforeSource->text());
    o.SaveAfterSrc = chkAfterSource->isChecked();
    o.SaveAfterSrcDialog = chkAfterSrcDialog->isChecked();
    o.SaveAfterSrcRenum = chkAfterSrcRenum->isChecked();
    o.SaveAfterSrcHead = chkAfterSrcHead->isChecked();
    o.SaveAfterSrcDir = folderValue(txtAfterSource->text());

    // The stored name is both the fallback and the target: with no font selected the assignment
    // changes nothing.
    o.DiagramFontName = selectedFont(lstDiagramFontName, o.DiagramFontName);
    o.DiagramFontSize = txtDiagramFontSize->ValueInt();
    o.GridFontName = selectedFont(lstGridFontName, o.GridFontName);
    o.GridFontSize = txtGridFontSize->ValueInt();
    o.SQLBuf = txtSQLBuf->ValueInt();
    o.UsePartial = chkUsePartial->isChecked();

    o.DataFontName = selectedFont(lstDataFontName, o.DataFontName);
    o.DataFontSize = txtDataFontSize->ValueInt();
    if (rdoDataShowMode->ItemIndex() >= 0)
        o.DataShowMode = rdoDataShowMode->ItemIndex();
    o.DataColWidthH = txtDataColWidthH->ValueInt();
    o.DataColWidthV = txtDataColWidthV->ValueInt();
    o.DefTopRecord = txtDefTopRecord->ValueInt();
    o.ShowWhereGrid = chkShowWhereGrid->isChecked();
    o.WhereAutoQuote = chkWhereAutoQuote->isChecked();
    o.UpdateMode = chkUpdateMode->isChecked();
    o.AddStripe = chkAddStripe->isChecked();
    o.DateFormat = cmbDateFormat->currentText();
    o.TimeDelphi = cmbTimeFormat->currentText();
    // Derives the database notation from the format the user sees. HH:mm:ss becomes hh24:mm:ss in
    // the first step and hh24:mi:ss in the second. Case is ignored, so hh:mm:ss ends up the same.
    // TimeOracle is always computed from TimeDelphi, never edited by itself.
    QString oracle = o.TimeDelphi;
    oracle.replace(QStringLiteral("hh"), QStringLiteral("hh24"), Qt::CaseInsensitive);
    oracle.replace(QStringLiteral("mm"), QStringLiteral("mi"), Qt::CaseInsensitive);
    o.TimeOracle = oracle;

    const TqxFormatOptions f = DialogFormatOptions();
    FormatIndent = f.Indent;
    // The format settings are separate variables, not fields of qxOption. Each index is taken over
    // only when something is chosen in its group; the indent above has no such state and is copied
    // as it is.
    if (f.ItemReturn >= 0) FormatItemReturn = f.ItemReturn;
    if (f.ReservePos >= 0) FormatReservePos = f.ReservePos;
    if (f.CommaPos >= 0) FormatCommaPos = f.CommaPos;
    if (f.AndPos >= 0) FormatAndPos = f.AndPos;
    if (f.ReserveTrans >= 0) FormatReserveTrans = f.ReserveTrans;
    if (f.ItemTrans >= 0) FormatItemTrans = f.ItemTrans;

    o.ExcelDir = folderValue(txtExcelDir->text());
    if (rdoExcel->ItemIndex() >= 0)
        o.ExcelMode = rdoExcel->ItemIndex();
    if (rdoExcelTitle->ItemIndex() >= 0)
        o.ExcelTitle = TTitleMode(rdoExcelTitle->ItemIndex());
    o.ExcelRefresh = chkExcelRefresh->isChecked();
    o.ExcelDialog = chkExcelDialog->isChecked();
    o.ExcelForm = txtFormSQL->text();
    // Back from the row counted from 1 to the stored one counted from 0: an entry of 5 is stored
    // as 4. FormOk has made sure that the entry is at least 1, so the result can't be negative.
    o.ExcelTop = txtSQLTop->ValueInt() - 1;
    if (cmbSQLLeft->currentIndex() >= 0)
        o.ExcelLeft = cmbSQLLeft->currentIndex();
    o.ExcelFormMatrix = txtFormMatrix->text();
    o.ExcelMatrixRow = txtMatrixRow->ValueInt();
    o.ExcelMatrixCol = txtMatrixCol->ValueInt();
    if (rdoPasteColumn->ItemIndex() >= 0)
        o.PasteColumn = rdoPasteColumn->ItemIndex();
    o.PasteDialog = chkPasteDialog->isChecked();
    if (rdoPasteTitle->ItemIndex() >= 0)
        o.PasteTitle = TTitleMode(rdoPasteTitle->ItemIndex());
    o.FileDir = folderValue(txtFileDir->text());
    o.Encoding = cmbEncoding->currentIndex();

    o.CrossLevel = txtCrossLevel->ValueInt();
    o.TempDir = folderValue(txtTempDir->text());
    o.DataGenCommit = txtDataGenCommit->ValueInt();
    o.UseLowerName = chkUseUpperName->isChecked();
    o.CodeAssist = chkCodeAssist->isChecked();
    o.UpdateToCommit = chkUpdateToCommit->isChecked();
}

// Gives each listed action the key shown in column 1. An empty cell parses to an empty sequence,
// which takes the action's key away. setShortcut replaces the whole set of keys, so an action that
// had alternatives keeps just the one from the tree.
void TfrmOption::ApplyShortcuts()
{
    for (int i = 0; i < lstShortCut->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = lstShortCut->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *node = top->child(j);
            if (QAction *a = mainAction(node->data(0, ActionRole).toString()))
                a->setShortcut(QKeySequence::fromString(node->text(1), QKeySequence::PortableText));
        }
    }
    // Called once after the loop, when all the actions have their final keys, so that what the
    // main window does with them is not based on a half-changed set.
    if (frmMain)
        frmMain->SetShortCut();
}

// Brings the object lists that are already open in line with the new options. It does nothing
// without a main window.
void TfrmOption::ApplyObjectLists(int oldTreeSort)
{
    if (!frmMain)
        return;
    for (QMdiSubWindow *sub : frmMain->mdiMain->subWindowList(QMdiArea::CreationOrder)) {
        // The MDI area can hold other kinds of windows. The cast gives null for them and they are
        // passed over.
        auto *session = qobject_cast<TfrmObject *>(sub->widget());
        if (!session)
            continue;
        // Rebuilding a tree is limited to a real change of order. The button is checked before
        // ShowTree is called, so the new order is already selected when the tree is built.
        if (qxOption.TreeSort != oldTreeSort) {
            (qxOption.TreeSort == 0 ? session->btnTree1 : session->btnTree2)->setChecked(true);
            session->ShowTree();
        }
        // These two are plain display properties and are set on each pass, whether they changed or
        // not.
        session->pnlFind->setVisible(qxOption.Find);
        session->lstObject->setAllColumnsShowFocus(qxOption.RowSelect);
    }
}

// ---------------------------------------------------------------------------
// Shortcut keys

namespace {

// The keys a shortcut is made of: Delete, digits and letters (only with a
// modifier), F1 to F10 and the punctuation keys.
bool shortcutKey(int key, bool *needsModifier)
{
    *needsModifier = false;
    if (key == Qt::Key_Delete)
        return true;
    // Only this branch sets needsModifier. Ctrl+S can be a shortcut, while a bare S would take a
    // letter away from typing; Delete, the function keys and the punctuation below are accepted on
    // their own.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        *needsModifier = true;
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return true;
    // Space is not in this list. Both callers test for it separately, because it removes a
    // shortcut instead of forming one.
    switch (key) {
    case Qt::Key_Semicolon: case Qt::Key_Equal: case Qt::Key_Comma: case Qt::Key_Minus:
    case Qt::Key_Period: case Qt::Key_Slash: case Qt::Key_QuoteLeft: case Qt::Key_BracketLeft:
    case Qt::Key_Backslash: case Qt::Key_BracketRight:
        return true;
    default:
        return false;
    }
}

} // namespace

// Changes the text of the current row and nothing else; the action keeps its old key until OK.
// Keys that can't be used are dropped silently, and a message appears only for a duplicate.
void TfrmOption::ShortCutKey(int key, Qt::KeyboardModifiers mods)
{
    QTreeWidgetItem *node = lstShortCut->currentItem();
    // Group headings have no action name, so a key pressed on one of them has no effect.
    if (!node || node->data(0, ActionRole).toString().isEmpty())
        return;
    if (key == Qt::Key_Space) {
        node->setText(1, QString());
        return;
    }
    bool needsModifier = false;
    if (!shortcutKey(key, &needsModifier))
        return;
    // Reduces the modifiers to the three a shortcut may contain. The keypad flag, for one, drops
    // out, so Ctrl+5 from the keypad is recorded like Ctrl+5 from the main keys. Shift alone is
    // enough to satisfy needsModifier.
    const Qt::KeyboardModifiers held = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (needsModifier && !held)
        return;
    const QKeySequence keys{QKeyCombination(held, Qt::Key(key))};
    // Tested before the row is changed, so a refused key leaves the former one in place. The row
    // itself is exempt, which makes entering its present key again harmless.
    if (ShortCutTaken(keys, node)) {
        ShowMsgFmt(QStringLiteral("同じ%sが既に存在しています。"), {QString::fromUtf8(qxwords::Shortcut)}, MB_ICONWARNING);
        return;
    }
    node->setText(1, keys.toString(QKeySequence::PortableText));
}

// Answers in two steps: first the rows of the tree, by their edited text, then the rest of the
// program, by live keys. The node being edited is left out of the first step, and actions found in
// the tree are left out of the second.
bool TfrmOption::ShortCutTaken(const QKeySequence &keys, const QTreeWidgetItem *node) const
{
    // The tree's commands count with the keys the tree holds now.
    QSet<const QAction *> listed;
    const QString keyText = keys.toString(QKeySequence::PortableText);
    for (int i = 0; i < lstShortCut->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = lstShortCut->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *other = top->child(j);
            // Remembered so that the later search skips it. If a row gives up Ctrl+S, its action
            // still has that key until OK; without this set the freed key could not be given to
            // another row in the same session.
            if (const QAction *a = mainAction(other->data(0, ActionRole).toString()))
                listed.insert(a);
            if (other != node && other->text(1) == keyText)
                return true;
        }
    }
    // Without a main window there are no other commands to collide with, and the tree alone
    // decides.
    if (!frmMain)
        return false;
    // Every other command of the program with that key: the main window's
    // actions and those of everything it holds (menu items of their own,
    // user commands, the windows inside and their shortcuts). A key of
    // another command would make both dead. Keys that work only inside one
    // control (the object list's copies of the main commands, which follow
    // them) do not compete.
    const auto local = [](Qt::ShortcutContext c) {
        return c == Qt::WidgetShortcut || c == Qt::WidgetWithChildrenShortcut;
    };
    // (this dialog's own controls hold none of the program's commands)
    const auto mine = [this](const QObject *o) {
        for (; o; o = o->parent())
            if (o == this)
                return true;
        return false;
    };
    // One action can turn up several times, as a child object and again in the action lists of one
    // or more widgets. The set keeps each of them once.
    QSet<QAction *> actions;
    for (QAction *a : frmMain->findChildren<QAction *>())
        if (!mine(a))
            actions.insert(a);
    for (QAction *a : frmMain->actions())
        actions.insert(a);
    // Catches actions that were added to a widget but belong to an object outside the main window,
    // which the search by child objects can't find.
    for (QWidget *w : frmMain->findChildren<QWidget *>())
        if (!mine(w))
            for (QAction *a : w->actions())
                actions.insert(a);
    for (QAction *a : std::as_const(actions))
        if (!listed.contains(a) && !local(a->shortcutContext()) && a->shortcuts().contains(keys))
            return true;
    // QShortcut objects are no actions and hold their keys themselves, so they need a search of
    // their own with the same two exceptions.
    for (QShortcut *sc : frmMain->findChildren<QShortcut *>())
        if (!mine(sc) && !local(sc->context()) && sc->keys().contains(keys))
            return true;
    return false;
}

// Handles three stages of a key stroke on the shortcut tree: the override request, the press and
// the release. The assignment happens on the release alone. Keys that can't be part of a shortcut,
// such as the arrows, go on to the base class, so the tree can still be walked with the keyboard.
bool TfrmOption::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstShortCut) {
        const auto type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            auto *ke = static_cast<QKeyEvent *>(event);
            bool needsModifier = false;
            const int key = ke->key();
            // needsModifier is ignored at this point: a letter without a modifier is held back
            // from the tree as well. ShortCutKey tests it afterwards and drops the key.
            if (key == Qt::Key_Space || shortcutKey(key, &needsModifier)) {
                // The key belongs to the tree: no application shortcut, no
                // keyboard search; it is taken when released.
                if (type == QEvent::ShortcutOverride) {
                    // Accepting the override tells Qt to deliver the key as an ordinary press
                    // instead of firing a matching shortcut. Without it, pressing a key that is
                    // already assigned would run its command.
                    event->accept();
                    return true;
                }
                // A key held down can send repeated releases; these are skipped, so one stroke is
                // taken once. The modifiers are those at the moment of release: letting go of Ctrl
                // before S leaves a bare S, which is not accepted.
                if (type == QEvent::KeyRelease && !ke->isAutoRepeat())
                    ShortCutKey(key, ke->modifiers());
                return true;
            }
        }
    }
    return TqxForm::eventFilter(watched, event);
}

// Runs the dialog modally and returns true only when it was closed through OK; the options have
// been stored and applied by then. The unique_ptr deletes the dialog on return, which is why the
// constructor switches off deletion on closing: both together would free it twice.
bool TfrmOption::ShowWindow()
{
    std::unique_ptr<TfrmOption> dlg(new TfrmOption(frmMain));
    return qxui::Dialogs::exec(dlg.get()) == QDialog::Accepted;
}
