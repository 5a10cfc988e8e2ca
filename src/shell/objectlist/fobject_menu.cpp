
// The object menu of the object list: its actions and their state, opening
// the selected objects in turn, executing functions, creating objects, the
// shortcuts shared with the main window, and the keys of the list and the
// find box.
#include "shell/objectlist/fobject_list.h"
#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject_host.h"

#include "platform/pg/pgconnection.h"
#include "platform/ui/qxbusy.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxexcept.h"
#include "platform/ui/qxdialogs.h"
#include "core/qxsub.h"
#include "shell/controls/qxlistrun.h"
#include "platform/base/objectkind.h"
#include "core/sql/qxshownname.h"
#include "ddl/objectref.h"

#include <QScopedValueRollback>
#include <QElapsedTimer>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

const QString EscText = QString::fromUtf8(qxwords::EscInterruptsTail);

// Gives an action (a command or a submenu's entry) the image `image`.
void giveImage(QAction *a, int image)
{
    a->setData(image);
    if (image >= 0 && TObjectListPart::ImageProvider)
        a->setIcon(TObjectListPart::ImageProvider(image));
}

QAction *makeAction(QWidget *owner, const char *name, const QString &caption, int image = -1)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    giveImage(a, image);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

// The kinds whose windows have a reference page: table, view, function,
// type, trigger, sequence, rule.
const QList<ObjectKind::Code> &crossKinds()
{
    static const QList<ObjectKind::Code> kinds = {ObjectKind::Table, ObjectKind::View, ObjectKind::Function, ObjectKind::Type,
                                     ObjectKind::Trigger, ObjectKind::Sequence, ObjectKind::Rule};
    return kinds;
}

void openRows(TObjectListPart *part, int mode, int topRecord, const QList<ObjectKind::Code> &only);

} // namespace

namespace {

QHash<QString, TObjectListPart::TObjectListCommand> &commands()
{
    static QHash<QString, TObjectListPart::TObjectListCommand> c;
    return c;
}

} // namespace

void TObjectListPart::RegisterCommand(const QString &ActionName, TObjectListCommand Command)
{
    if (Command)
        commands().insert(ActionName, std::move(Command));
    else
        commands().remove(ActionName);
}

bool TObjectListPart::HasCommand(const QString &ActionName)
{
    return commands().contains(ActionName);
}

const QStringList &TObjectListPart::CommandActionNames()
{
    static const QStringList names = {
        QStringLiteral("actCopy"),    QStringLiteral("actPaste"),   QStringLiteral("actDelete"),
        QStringLiteral("actRename"),  QStringLiteral("actIndexFragment"), QStringLiteral("actScript"),
        QStringLiteral("actPrint"),   QStringLiteral("actExport"),  QStringLiteral("actLoad"),
        QStringLiteral("actGrant"),   QStringLiteral("actMatrix"),
        QStringLiteral("actAnalyze"), QStringLiteral("actComment"), QStringLiteral("actGrep"),
        QStringLiteral("actLogon"),   QStringLiteral("actUser"),    QStringLiteral("actStorage"),
        QStringLiteral("actSession"), QStringLiteral("actLock"),    QStringLiteral("actDatabase"),
        QStringLiteral("actPerform"), QStringLiteral("actDBExport"),
    };
    return names;
}

namespace {

// The commands that change the selected objects themselves (drop, rename,
// index rebuild, privileges, data loaded into them). Opening, scripts,
// printing, the matrix and the statistics window change nothing of them.
bool changesSelectedObjects(const QString &action)
{
    static const QStringList names = {QStringLiteral("actDelete"), QStringLiteral("actRename"),
                                      QStringLiteral("actIndexFragment"), QStringLiteral("actGrant"),
                                      QStringLiteral("actLoad")};
    return names.contains(action);
}

// A command refused for the system objects of the selection: nothing was
// sent for any row.
const TRunRecord::Words Refused{"", "システムのオブジェクトを含むため、何も実行しませんでした。", "実行したオブジェクト",
                                "取り消したオブジェクト", "変更できないオブジェクト", "中断したオブジェクト",
                                "実行しなかったオブジェクト", true};

} // namespace

QString TObjectListPart::SystemObjectRefusal(const TqxListItem *item)
{
    return ddl::isSystemSchema(item->SubItem(0))
        ? QStringLiteral("システムのスキーマ ") + ShownName(item->SubItem(0))
              + QStringLiteral(" のオブジェクトは変更できません。")
        : QString();
}

QString TObjectListPart::RowObjectName(const TqxListItem *item)
{
    return ShownName(item->SubItem(0)) + QLatin1Char('.') + ShownName(item->Caption());
}

QList<QAction *> TObjectListPart::commandActions() const
{
    QList<QAction *> out;
    for (const QString &name : CommandActionNames())
        if (QAction *a = FWindow->findChild<QAction *>(name, Qt::FindDirectChildrenOnly))
            out << a;
    return out;
}

// The commands without their work stay disabled; the kind-specific New
// commands need the window of their kind, execution its window.
void TObjectListPart::updateCommandActions()
{
    for (QAction *a : commandActions())
        if (!HasCommand(a->objectName()))
            a->setEnabled(false);
    for (QAction *a : {actNewTable, actNewIndex, actNewView, actNewFunc, actNewType, actNewTrigger, actNewSeq,
                       actNewConst, actNewRule, actNew})
        a->setEnabled(a->data().toInt() >= 0 && ListCanOpenObject(ObjectKind::fromNumber(a->data().toInt(), ObjectKind::None)));
    if (!ListCanExecProc())
        actExec->setEnabled(false);
}

QAction *TObjectListPart::MainWindowAction(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w->findChild<QAction *>(name);
    return nullptr;
}

void TObjectListPart::buildActions()
{
    QWidget *w = FWindow;
    actLogon = makeAction(w, "actLogon", QStringLiteral("接続(&C)"), 13);
    actUser = makeAction(w, "actUser", QString::fromUtf8(qxwords::UserInfoCaption), 2);
    actStorage = makeAction(w, "actStorage", QString::fromUtf8(qxwords::TablespaceInfoCaption), ObjectKind::Tablespace);
    actSession = makeAction(w, "actSession", QString::fromUtf8(qxwords::SessionInfoCaption), 5);
    actLock = makeAction(w, "actLock", QString::fromUtf8(qxwords::LockInfoCaption), 6);
    actDatabase = makeAction(w, "actDatabase", QString::fromUtf8(qxwords::ServerInfoCaption), 1);
    actPerform = makeAction(w, "actPerform", QString::fromUtf8(qxwords::PerformanceInfoCaption), 107);
    actDBExport = makeAction(w, "actDBExport", QStringLiteral("バックアップ(&P)"), 7);

    actNewTable = makeAction(w, "actNewTable", QStringLiteral("テーブル(&T)"), ObjectKind::Table);
    actNewIndex = makeAction(w, "actNewIndex", QStringLiteral("インデックス(&I)"), ObjectKind::Index);
    actNewView = makeAction(w, "actNewView", QStringLiteral("ビュー(&V)"), ObjectKind::View);
    actNewFunc = makeAction(w, "actNewFunc", QStringLiteral("ファンクション(&F)"), ObjectKind::Function);
    actNewType = makeAction(w, "actNewType", QStringLiteral("タイプ(&O)"), ObjectKind::Type);
    actNewTrigger = makeAction(w, "actNewTrigger", QStringLiteral("トリガー(&G)"), ObjectKind::Trigger);
    actNewSeq = makeAction(w, "actNewSeq", QStringLiteral("シーケンス(&Q)"), ObjectKind::Sequence);
    actNewConst = makeAction(w, "actNewConst", QStringLiteral("制約(&N)"), ObjectKind::Constraint);
    actNewRule = makeAction(w, "actNewRule", QStringLiteral("ルール(&R)"), ObjectKind::Rule);
    actNew = makeAction(w, "actNew", QString::fromUtf8(qxwords::NewObjectCaption));
    actCopy = makeAction(w, "actCopy", QString::fromUtf8(qxwords::CopyCaption), 21);
    actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actPaste = makeAction(w, "actPaste", QStringLiteral("貼り付け(&V)"), 22);
    actPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    actDelete = makeAction(w, "actDelete", QString::fromUtf8(qxwords::DeleteCaption), 41);
    actRename = makeAction(w, "actRename", QString::fromUtf8(qxwords::RenameCaption), 201);
    actOpen = makeAction(w, "actOpen", QString::fromUtf8(qxwords::OpenCaption), 17);
    actOpenDefine = makeAction(w, "actOpenDefine", QString::fromUtf8(qxwords::OpenDefinition), 17);
    actOpenData = makeAction(w, "actOpenData", QString::fromUtf8(qxwords::OpenData), 220);
    actOpenDataTop = makeAction(w, "actOpenDataTop", QString::fromUtf8(qxwords::OpenDataCounted), 220);
    actOpenSource = makeAction(w, "actOpenSource", QString::fromUtf8(qxwords::OpenSource), 88);
    actIndexFragment = makeAction(w, "actIndexFragment", QString::fromUtf8(qxwords::RebuildIndex), 16);
    actScript = makeAction(w, "actScript", QString::fromUtf8(qxwords::ScriptOutputCaption), 18);
    actPrint = makeAction(w, "actPrint", QString::fromUtf8(qxwords::PrintCaption), 98);
    actExport = makeAction(w, "actExport", QString::fromUtf8(qxwords::BackupRCaption), 7);
    actLoad = makeAction(w, "actLoad", QString::fromUtf8(qxwords::LoadCaption), 9);
    actGrant = makeAction(w, "actGrant", QString::fromUtf8(qxwords::PrivilegesCaption), 91);
    actCross = makeAction(w, "actCross", QString::fromUtf8(qxwords::CrossReferenceCaption), 92);
    actMatrix = makeAction(w, "actMatrix", QString::fromUtf8(qxwords::MatrixCaption), 106);
    actAnalyze = makeAction(w, "actAnalyze", QString::fromUtf8(qxwords::StatisticsCaption), 89);
    actComment = makeAction(w, "actComment", QStringLiteral("コメントチェック(&O)"), 93);
    actExec = makeAction(w, "actExec", QString::fromUtf8(qxwords::ExecuteCaption), 28);
    actGrep = makeAction(w, "actGrep", QString::fromUtf8(qxwords::FullTextSearch), 24);
    actAddWorkSpace = makeAction(w, "actAddWorkSpace", QStringLiteral("ワークスペースに追加(&W)"), 221);
    actAddWorkSpace->setToolTip(QStringLiteral("ワークスペースに追加|選択中のオブジェクトをワークスペースに追加する事により、すばやくオブジェクトを参照できます。"));

    const auto on = [](QAction *a, std::function<void()> f) {
        QObject::connect(a, &QAction::triggered, a, [f] { qxui::guarded(f); });
    };
    on(actOpen, [this] { actOpenExecute(); });
    on(actOpenDefine, [this] { actOpenDefineExecute(); });
    on(actOpenSource, [this] { actOpenSourceExecute(); });
    on(actOpenData, [this] { actOpenDataExecute(); });
    on(actOpenDataTop, [this] { actOpenDataTopExecute(); });
    // each selected object's window on its reference page; the kinds
    // without one open nothing
    on(actCross, [this] { openRows(this, int(omCross), 0, crossKinds()); });
    on(actExec, [this] { actExecExecute(); });
    on(actAddWorkSpace, [this] { actAddWorkSpaceExecute(); });
    for (QAction *a : commandActions())
        on(a, [this, a] {
            const auto it = commands().constFind(a->objectName());
            if (it == commands().constEnd())
                return;
            // A command that would change a system object of the selection
            // runs for no row: one over several rows never half-happens.
            if (changesSelectedObjects(a->objectName())) {
                TRunRecord refused(Refused);
                const QList<TqxListItem *> rows = lstObject->SelectedItems();
                for (const TqxListItem *i : rows)
                    if (const QString why = SystemObjectRefusal(i); !why.isEmpty())
                        refused.Failed << TRunRecord::failureLine(RowObjectName(i), why);
                if (!refused.Failed.isEmpty()) {
                    for (const TqxListItem *i : rows)
                        if (SystemObjectRefusal(i).isEmpty())
                            refused.NotRun << RowObjectName(i);
                    refused.tell();
                    return;
                }
            }
            (*it)(this);
        });
    for (QAction *a : {actNewTable, actNewIndex, actNewView, actNewFunc, actNewType, actNewTrigger, actNewSeq,
                       actNewConst, actNewRule, actNew})
        on(a, [this, a] { actNewExecute(a); });

    // The object menu; the main window merges it into its menu bar.
    mnuObject = new QMenu(QStringLiteral("オブジェクトリスト(&O)"), w);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    QObject::connect(mnuObject, &QMenu::aboutToShow, mnuObject, [this] { mnuObjectClick(); });
    mnuNew1 = mnuObject->addMenu(QString::fromUtf8(qxwords::NewObjectCaption));
    mnuNew1->setObjectName(QStringLiteral("mnuNew1"));
    mnuNew1Action = mnuNew1->menuAction();
    giveImage(mnuNew1Action, 234);
    mnuNew1->addActions({actNewTable, actNewIndex, actNewView, actNewFunc, actNewType, actNewTrigger, actNewSeq,
                         actNewConst, actNewRule});
    mnuObject->addAction(actNew);
    mnuObject->addActions({actCopy, actPaste, actDelete, actRename});
    mnuObject->addSeparator();
    mnuObject->addActions({actOpenDefine, actOpenData, actOpenDataTop, actOpenSource, actIndexFragment});
    mnuObject->addSeparator();
    mnuObject->addAction(actScript);
    mnuReport = mnuObject->addMenu(QStringLiteral("レポート出力(&X)"));
    mnuReport->setObjectName(QStringLiteral("mnuReport"));
    giveImage(mnuReport->menuAction(), 44);
    mnuObject->addActions({actPrint, actExport, actLoad});
    mnuObject->addSeparator();
    if (QAction *field = MainWindowAction(QStringLiteral("actViewField")))
        mnuObject->addAction(field);
    mnuObject->addActions({actGrant, actCross, actMatrix, actAnalyze, actComment});
    mnuCommand = mnuObject->addMenu(QStringLiteral("ユーザー定義コマンド(&U)"));
    mnuCommand->setObjectName(QStringLiteral("mnuCommand"));
    giveImage(mnuCommand->menuAction(), 28);
    mnuObject->addSeparator();
    mnuObject->addActions({actExec, actGrep, actAddWorkSpace});
    // actOpen is the list's double click and Enter, not a menu entry.
}

void TObjectListPart::mnuObjectClick()
{
    if (!lstObject)
        return;
    TqxTreeNode *node = lstTree->Selected();
    const int level = objlist::NodeLevel(node);
    const bool single = node && ((qxOption.TreeSort == 0 && level == 2) || (qxOption.TreeSort == 1 && (level == 1 || level == 2)));
    mnuNew1Action->setVisible(!single);
    actNew->setVisible(single);
    if (single) {
        const int image = objlist::NodeImage(node);
        actNew->setData(image);
        if (ImageProvider)
            actNew->setIcon(ImageProvider(image));
    }

    const bool any = lstObject->SelCount() > 0;
    for (QAction *a : {actRename, actOpen, actOpenDefine, actOpenSource, actOpenData, actOpenDataTop, actExec,
                       actScript, actPrint, actCross, actMatrix, actGrant, actAnalyze, actCopy, actDelete,
                       actExport, actLoad, actAddWorkSpace})
        a->setEnabled(any);
    if (QAction *m = MainWindowAction(QStringLiteral("actEditCopy")))
        actCopy->setShortcut(m->shortcut());
    if (QAction *m = MainWindowAction(QStringLiteral("actEditPaste")))
        actPaste->setShortcut(m->shortcut());
    mnuReport->setEnabled(!mnuReport->isEmpty() && any);
    mnuCommand->setEnabled(!mnuCommand->isEmpty());
    TqxListItem *first = lstObject->Selected();
    actComment->setEnabled(first && first->ImageIndex() == ObjectKind::Function);
    actIndexFragment->setEnabled(any && objlist::NodeImage(node) == ObjectKind::Index);
    // the reference pages are there once a window of such a kind is
    actCross->setEnabled(any && std::any_of(crossKinds().cbegin(), crossKinds().cend(),
                                            [this](ObjectKind::Code kind) { return ListCanOpenObject(kind); }));
    actPaste->setEnabled(SessionCopyBufferHasEntry());
    updateCommandActions();
    // A selection of system objects alone takes no command that would
    // change them; a mixed one is refused, naming them, when run.
    const QList<TqxListItem *> rows = lstObject->SelectedItems();
    const bool onlySystem = any && std::all_of(rows.cbegin(), rows.cend(), [](const TqxListItem *i) {
        return !SystemObjectRefusal(i).isEmpty();
    });
    if (onlySystem)
        for (QAction *a : commandActions())
            if (changesSelectedObjects(a->objectName()))
                a->setEnabled(false);
}

int TObjectListPart::ForEachSelectedRow(const std::function<void(TqxListItem *)> &each, bool unselect, bool scroll)
{
    // The rows selected when the command starts, in list order; a row the
    // work deletes is never come back to.
    return ForEachRow(lstObject->SelectedItems(), each, unselect, scroll);
}

int TObjectListPart::ForEachRow(const QList<TqxListItem *> &rows, const std::function<void(TqxListItem *)> &each,
                                bool unselect, bool scroll)
{
    qxui::BusyScope busy;
    const int total = int(rows.size());
    setListChangeAttached(false);
    // The rows done leave the selection together (on every way out), in one
    // change rather than one per row, which costs time with each range left.
    QList<TqxListItem *> done;
    struct Restore {
        TObjectListPart *p;
        const QList<TqxListItem *> &done;
        bool unselect;
        bool all = false;
        ~Restore()
        {
            if (unselect) {
                if (all)
                    p->lstObject->clearSelection();
                else
                    p->lstObject->DeselectItems(done);
            }
            p->setDefMessage();
            p->setListChangeAttached(true);
        }
    } restore{this, done, unselect};
    // A window a row opens keeps painting, and the list's refill for a tree
    // node the user moved to just before may come due then: it waits for
    // the walk, whose rows it would free (until the outermost walk ends,
    // should a row's command walk rows again).
    const QScopedValueRollback<bool> walking(FWalkingRows, true);
    int count = 0;
    // The window is brought up to date (progress, the row in view, a waiting
    // Esc) a few dozen times a second, not for every row: with thousands of
    // quick rows the painting would cost more than the work.
    QElapsedTimer sinceShown;
    for (TqxListItem *item : rows) {
        const bool show = count == 0 || sinceShown.hasExpired(40);
        if (show ? IsEscapePressed() : qxui::escapeSeen())
            break;
        if (show) {
            if (scroll)
                item->MakeVisible();
            qxui::setProgress(count + 1, total);
            sinceShown.start();
        }
        ++count;
        each(item);
        if (unselect)
            done.append(item);
    }
    restore.all = unselect && count == total && lstObject->SelCount() == total;
    return count;
}

namespace {

struct OpenArgs {
    quint32 oid = 0;   // functions only; 0 (no OID) for the other kinds
    QString table;
};

OpenArgs openArgs(const TqxListItem *item)
{
    OpenArgs a;
    switch (item->ImageIndex()) {
    case ObjectKind::Function:
        a.oid = item->SubItem(8).toUInt();
        break;
    case ObjectKind::Trigger:
    case ObjectKind::Constraint:
    case ObjectKind::Rule:
        a.table = item->SubItem(11);
        break;
    default:
        break;
    }
    return a;
}

// Opens the selected rows of `part` (only those of the kinds `only` names,
// when given, whose windows are there).
void openRows(TObjectListPart *part, int mode, int topRecord, const QList<ObjectKind::Code> &only)
{
    if (part->lstObject->SelCount() == 0)
        return;
    const QList<TqxListItem *> rows = part->lstObject->SelectedItems();
    const int handled = part->ForEachSelectedRow(
        [&](TqxListItem *item) {
            const std::optional<ObjectKind::Code> row = ObjectKind::fromNumber(item->ImageIndex());
            if (!row)
                return;
            const ObjectKind::Code kind = *row;
            if (!only.isEmpty() && (!only.contains(kind) || !part->ListCanOpenObject(kind)))
                return;
            const OpenArgs a = openArgs(item);
            part->ListOpenObject(kind, item->SubItem(0), item->Caption(), mode, false, topRecord, a.oid, a.table);
        },
        true, false);
    // Esc between two rows: what was opened and what was not is told; the
    // rows not opened stay selected
    TellRowsStopped(TRunRecord::Opens, rows, handled);
}

} // namespace

void TObjectListPart::openSelected(int mode, int topRecord)
{
    openRows(this, mode, topRecord, {});
}

void TObjectListPart::actOpenExecute()
{
    openSelected(int(qxOption.OpenMode), 0);
}

void TObjectListPart::actOpenDefineExecute()
{
    openSelected(int(omDefine), 0);
}

void TObjectListPart::actOpenSourceExecute()
{
    openSelected(int(omSource), 0);
}

void TObjectListPart::actOpenDataExecute()
{
    openSelected(int(omData), 0);
}

void TObjectListPart::actOpenDataTopExecute()
{
    if (lstObject->SelCount() == 0)
        return;
    QString value = QString::number(qxOption.DefTopRecord);
    bool makeDefault = false;
    if (!InputDialog(actOpenDataTop->text(), QString::fromUtf8(qxwords::RecordCount), value,
                     {{QString::fromUtf8(qxwords::MakeDefault), &makeDefault}}, true)) {
        setDefMessage();
        return;
    }
    if (value.trimmed().isEmpty())
        value = QStringLiteral("0");
    const int top = value.trimmed().toInt();
    if (makeDefault && top > 0)
        qxOption.DefTopRecord = top;
    openSelected(int(omData), top);
}

void TObjectListPart::actExecExecute()
{
    if (lstObject->SelCount() == 0)
        return;
    const QList<TqxListItem *> rows = lstObject->SelectedItems();
    const int handled = ForEachSelectedRow(
        [&](TqxListItem *item) {
            const std::optional<ObjectKind::Code> code = ObjectKind::fromNumber(item->ImageIndex());
            if (code && ObjectKind::isRoutine(*code))
                ListExecProc(item->SubItem(0), item->Caption(), *code, item->SubItem(8).toUInt());
        },
        true, true);
    // Esc between two rows: the windows opened and the rows not reached are
    // told, as for opening rows; those rows stay selected
    TellRowsStopped(TRunRecord::Opens, rows, handled);
}

void TObjectListPart::actNewExecute(QObject *Sender)
{
    int image = -1;
    if (auto *a = qobject_cast<QAction *>(Sender))
        image = a->data().toInt();
    else if (auto *b = qobject_cast<QToolButton *>(Sender))
        image = b->property("ImageIndex").isValid() ? b->property("ImageIndex").toInt()
                                                    : (b->defaultAction() ? b->defaultAction()->data().toInt() : -1);
    const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(image);
    if (image < 0 || !kind)
        return;
    ListOpenObject(*kind, ListConnection()->param(QStringLiteral("MetaDefSchema")), QString(), int(omDefine), false,
                   0, 0, QString());
}

void TObjectListPart::SetShortCut()
{
    const auto copy = [](QAction *to, const char *from) {
        if (QAction *m = MainWindowAction(QLatin1String(from)))
            to->setShortcut(m->shortcut());
    };
    copy(actNew, "actNew");
    copy(actDelete, "actEditDelete");
    copy(actRename, "actEditRename");
    const QList<QAction *> same = {actOpen,  actOpenDefine, actOpenSource, actOpenData, actOpenDataTop,
                                   actExec,  actScript,     actPrint,      actCross,    actMatrix,
                                   actGrant, actAnalyze,    actGrep,       actExport,   actLoad};
    for (QAction *a : same)
        if (QAction *m = MainWindowAction(a->objectName()))
            a->setShortcut(m->shortcut());
}

void TObjectListPart::lstObjectKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F2:
        // Renaming edits the caption and then the object; without the
        // rename command a caption must not change on its own.
        mnuObjectClick();
        if (lstObject->Selected() && actRename->isEnabled())
            actRename->trigger();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        actOpenExecute();
        break;
    case Qt::Key_Delete:
        mnuObjectClick();
        if (actDelete->isEnabled())
            actDelete->trigger();
        break;
    default:
        break;
    }
}

void TObjectListPart::lstObjectContextPopup(const QPoint &pos)
{
    mnuObjectClick();
    mnuObject->popup(lstObject->viewport()->mapToGlobal(pos));
}

void TObjectListPart::lstObjectEnter()
{
    if (actCopy->shortcut().isEmpty() && actPaste->shortcut().isEmpty()) {
        QAction *copy = MainWindowAction(QStringLiteral("actEditCopy"));
        QAction *paste = MainWindowAction(QStringLiteral("actEditPaste"));
        actCopy->setShortcut(copy ? copy->shortcut() : QKeySequence(Qt::CTRL | Qt::Key_C));
        actPaste->setShortcut(paste ? paste->shortcut() : QKeySequence(Qt::CTRL | Qt::Key_V));
    }
}

void TObjectListPart::cmbFindEnter()
{
    // Ctrl+C and Ctrl+V copy and paste text while the find box has the focus.
    actCopy->setShortcut(QKeySequence());
    actPaste->setShortcut(QKeySequence());
}

void TObjectListPart::txtFindKeyPress()
{
    ShowObject(false);
}

void TObjectListPart::btnWhereClick()
{
    ShowObject(false);
}

