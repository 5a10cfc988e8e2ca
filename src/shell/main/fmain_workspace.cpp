// The work-space strip of the main window: favourite objects of the open
// sessions, opened, executed, renamed and deleted from here. The strip keeps
// no state of its own: every refill reads the stored entries again.

#include "shell/main/fmain.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qximages.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_workspace.h"
#include "shell/controls/qxcomctrls.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxexcept.h"
#include "core/qxsub.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include "core/options/qxreg.h"
#include "platform/base/objectkind.h"
#include <QMenu>

namespace {

// Accepts drags of rows from an object list of an open session and adds them.
class TWorkSpaceDrop : public QObject
{
public:
    // The main window is also the QObject parent, so it deletes this filter along with itself and
    // FMain stays valid for as long as the filter exists.
    explicit TWorkSpaceDrop(TfrmMain *main) : QObject(main), FMain(main) {}

    // The session window whose object list the drag comes from, or none.
    static TfrmObject *SourceSession(QObject *source)
    {
        // A drag that starts in another application has a null source, which the cast passes on as
        // null. The name test also turns away rows dragged from the strip itself, since that list
        // is called lstWorkSpace.
        auto *list = qobject_cast<TqxListView *>(source);
        if (!list || list->objectName() != QLatin1String("lstObject"))
            return nullptr;
        for (QWidget *w = list->parentWidget(); w; w = w->parentWidget())
            if (auto *f = qobject_cast<TfrmObject *>(w))
                return f;
        return nullptr;
    }

protected:
    // Returning true for the drag and drop events keeps them from the list view's own handling,
    // which would otherwise decide on acceptance by its own rules. Other events pass through
    // untouched.
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The enter and move events both derive from QDropEvent, so one cast to the base
            // serves both. Acceptance is decided again on each move.
            auto *de = static_cast<QDropEvent *>(e);
            if (SourceSession(de->source()))
                de->acceptProposedAction();
            else
                de->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(e);
            TfrmObject *session = SourceSession(de->source());
            if (!session)
                return true;
            de->acceptProposedAction();
            // The strip is refilled only when at least one entry was added. The null argument
            // means that no session is left out of the refill.
            qxui::guarded([&] {
                if (objlist::AddWorkSpaceEntries(session) > 0)
                    FMain->ShowWorkSpace(nullptr);
            });
            return true;
        }
        default:
            return false;
        }
    }

private:
    TfrmMain *FMain;
};

} // namespace

// Builds the strip, its menu and their connections. It has to run before the layout, style and
// popup methods, which use splWorkSpace, lstWorkSpace and the menu actions without a null test.
void TfrmMain::CreateWorkSpace()
{
    splWorkSpace = new QDockWidget(QString::fromUtf8(qxwords::Workspace), this);
    splWorkSpace->setObjectName(QStringLiteral("splWorkSpace"));
    // Without dock features the user cannot drag, float or close the strip by its title bar. It
    // moves through SetWorkSpaceAlign or LoadWorkSpaceLayout instead.
    splWorkSpace->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The strip says what it is: its title stays above the list.

    lstWorkSpace = new TqxListView(splWorkSpace);
    lstWorkSpace->setObjectName(QStringLiteral("lstWorkSpace"));
    lstWorkSpace->setToolTip(QStringLiteral(
        "頻繁に利用するオブジェクトを登録する事で、すばやくオブジェクト情報を参照できます。"));
    lstWorkSpace->setMultiSelect(true);
    lstWorkSpace->setImageProvider(qxui::imageIcon);
    lstWorkSpace->setAcceptDrops(true);
    // Rows are dragged from here onto the SQL builder's surface.
    lstWorkSpace->setDragEnabled(true);
    // In a scroll area the drag events arrive at the viewport, not at the list around it, so the
    // drop setting and the filter are both needed there.
    lstWorkSpace->viewport()->setAcceptDrops(true);
    lstWorkSpace->viewport()->installEventFilter(new TWorkSpaceDrop(this));
    objlist::SetupWorkSpaceColumns(lstWorkSpace);
    lstWorkSpace->OnEdited = [](TqxListView *, TqxListItem *item, QString &text) {
        qxui::guarded([&] { objlist::RenameWorkSpaceRow(item, text); });
    };
    // Mode -1 leaves the choice to qxOption.OpenMode, read at the moment of opening, so a changed
    // option takes effect without reconnecting.
    connect(lstWorkSpace, &QAbstractItemView::doubleClicked, this,
            [this] { qxui::guarded([this] { OpenWorkSpace(-1, false); }); });
    splWorkSpace->setWidget(lstWorkSpace);
    addDockWidget(Qt::BottomDockWidgetArea, splWorkSpace);

    popWorkSpace = new QMenu(lstWorkSpace);
    popWorkSpace->setObjectName(QStringLiteral("popWorkSpace"));
    // The entries show the images of the object list's commands of the
    // same meaning.
    auto item = [this](QMenu *menu, const char *name, const QString &text, int image) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        qxui::setImage(a, image);
        return a;
    };
    mnuWorkSpaceOpenDefine = item(popWorkSpace, "mnuWorkSpaceOpenDefine", QStringLiteral("定義情報を開く(&O)"), 17);
    mnuWorkSpaceOpenSource = item(popWorkSpace, "mnuWorkSpaceOpenSource", QStringLiteral("ソースを開く(&S)"), 88);
    mnuWorkSpaceOpenData = item(popWorkSpace, "mnuWorkSpaceOpenData", QStringLiteral("データを開く(&T)"), 220);
    mnuWorkSpaceOpenDataTop = item(popWorkSpace, "mnuWorkSpaceOpenDataTop", QStringLiteral("データを開く(件数指定)(&M)"), 220);
    mnuWorkSpaceExec = item(popWorkSpace, "mnuWorkSpaceExec", QString::fromUtf8(qxwords::ExecuteCaption), 28);
    mnuWorkSpaceRename = item(popWorkSpace, "mnuWorkSpaceRename", QStringLiteral("名前の変更(&R)"), 201);
    popWorkSpace->addSeparator();
    mnuWorkSpaceDelete = item(popWorkSpace, "mnuWorkSpaceDelete", QStringLiteral("ワークスペースからオブジェクトを削除する(&D)"), 41);
    popWorkSpace->addSeparator();
    mnuWorkSpaceAlign = popWorkSpace->addMenu(QStringLiteral("表示位置(&A)"));
    mnuWorkSpaceAlign->setObjectName(QStringLiteral("mnuWorkSpaceAlign"));
    qxui::setImage(mnuWorkSpaceAlign->menuAction(), 233);
    // An action group is exclusive by default: checking one placement clears the mark of the other
    // three.
    auto *alignGroup = new QActionGroup(mnuWorkSpaceAlign);
    // Each row carries the address of the member pointer it fills, so the loop can create the
    // action and store it in the window in one step.
    struct { QAction **action; const char *name; QString text; Qt::DockWidgetArea area; int image; } aligns[] = {
        {&mnuWorkSpaceTop, "mnuWorkSpaceTop", QStringLiteral("上(&T)"), Qt::TopDockWidgetArea, 228},
        {&mnuWorkSpaceBottom, "mnuWorkSpaceBottom", QStringLiteral("下(&B)"), Qt::BottomDockWidgetArea, 229},
        {&mnuWorkSpaceLeft, "mnuWorkSpaceLeft", QStringLiteral("左(&L)"), Qt::LeftDockWidgetArea, 230},
        {&mnuWorkSpaceRight, "mnuWorkSpaceRight", QStringLiteral("右(&R)"), Qt::RightDockWidgetArea, 231},
    };
    for (auto &a : aligns) {
        *a.action = item(mnuWorkSpaceAlign, a.name, a.text, a.image);
        (*a.action)->setCheckable(true);
        alignGroup->addAction(*a.action);
        // The area is copied because the lambda outlives this local array; capturing the row by
        // reference would leave it dangling when the action fires later.
        const Qt::DockWidgetArea area = a.area;
        connect(*a.action, &QAction::triggered, this, [this, area] { SetWorkSpaceAlign(area); });
    }
    // This matches the bottom area docked above. setChecked emits toggled but not triggered, so
    // SetWorkSpaceAlign does not run here.
    mnuWorkSpaceBottom->setChecked(true);
    mnuWorkSpaceIcon = item(popWorkSpace, "mnuWorkSpaceIcon", QStringLiteral("アイコン表示(&V)"), 218);
    mnuWorkSpaceList = item(popWorkSpace, "mnuWorkSpaceList", QStringLiteral("リスト表示(&L)"), 227);

    connect(mnuWorkSpaceOpenDefine, &QAction::triggered, this, [this] { qxui::guarded([this] { OpenWorkSpace(omDefine, false); }); });
    connect(mnuWorkSpaceOpenSource, &QAction::triggered, this, [this] { qxui::guarded([this] { OpenWorkSpace(omSource, false); }); });
    connect(mnuWorkSpaceExec, &QAction::triggered, this, [this] { qxui::guarded([this] { OpenWorkSpace(-1, true); }); });
    connect(mnuWorkSpaceOpenData, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuWorkSpaceOpenDataClick(false); }); });
    connect(mnuWorkSpaceOpenDataTop, &QAction::triggered, this, [this] { qxui::guarded([this] { mnuWorkSpaceOpenDataClick(true); }); });
    // Renaming edits in place. The row's first column, the title, must become current before the
    // editor is opened on it, and the edited text then goes through OnEdited.
    connect(mnuWorkSpaceRename, &QAction::triggered, this, [this] {
        if (TqxListItem *sel = lstWorkSpace->Selected()) {
            lstWorkSpace->setCurrentIndex(lstWorkSpace->model()->index(sel->Index(), 0));
            lstWorkSpace->edit(lstWorkSpace->currentIndex());
        }
    });
    connect(mnuWorkSpaceDelete, &QAction::triggered, this, [this] {
        qxui::guarded([this] {
            // The strip shows what the store holds afterwards.
            objlist::DeleteWorkSpaceRows(lstWorkSpace);
            ShowWorkSpace(nullptr);
        });
    });
    // These two are not in an exclusive group, so clicking the current view would clear its own
    // mark. popWorkSpacePopup sets both marks again from FWorkSpaceStyle before the menu shows.
    mnuWorkSpaceIcon->setCheckable(true);
    mnuWorkSpaceList->setCheckable(true);
    connect(mnuWorkSpaceIcon, &QAction::triggered, this, [this] { SetWorkSpaceStyle(0); });
    connect(mnuWorkSpaceList, &QAction::triggered, this, [this] { SetWorkSpaceStyle(3); });
    // Enter opens and Delete deletes, except while a title is being edited.
    lstWorkSpace->installEventFilter(this);
    // Needs the columns set up earlier, because the style hides or shows them by number.
    SetWorkSpaceStyle(0);
    lstWorkSpace->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, hence the mapping through the viewport. The
    // entries are brought up to date first, so the menu opens with the right states.
    connect(lstWorkSpace, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        popWorkSpacePopup();
        popWorkSpace->popup(lstWorkSpace->viewport()->mapToGlobal(pos));
    });

    if (mnuWorkSpace) {
        // Checked before the connection is made, so setting the initial mark does not yet act on
        // the strip's visibility.
        mnuWorkSpace->setChecked(true);
        connect(mnuWorkSpace, &QAction::toggled, splWorkSpace, &QWidget::setVisible);
    }
    // The hook is shared by the object lists and holds this window's pointer, so it must not be
    // called after the window is gone. A null argument, or one that is not a TfrmObject, gives a
    // refill with no session left out.
    TObjectListPart::ShowWorkSpaceHook = [this](TObjectListPart *erase) {
        ShowWorkSpace(dynamic_cast<TfrmObject *>(erase));
    };
}

void TfrmMain::SetWorkSpaceStyle(int style)
{
    // Icon styles (0 large, 1 small, 2 list) show the titles only; the
    // detail style (3) every column.
    FWorkSpaceStyle = style < 0 || style > 3 ? 0 : style;
    const bool details = FWorkSpaceStyle == 3;
    lstWorkSpace->setHeaderHidden(!details);
    // Starts at 1 so that column 0, the title, stays visible in every style.
    for (int c = 1; c < lstWorkSpace->ColumnCount(); ++c)
        lstWorkSpace->setColumnHidden(c, !details);
    lstWorkSpace->setIconSize(FWorkSpaceStyle == 0 ? QSize(32, 32) : QSize(16, 16));
}

// Returns true when the key was used up, which stops the list from handling it too. While a title
// is being edited it returns false, so Delete does not remove the row.
bool TfrmMain::WorkSpaceKey(int key)
{
    if (lstWorkSpace->IsEditing())
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        qxui::guarded([this] { OpenWorkSpace(-1, false); });
        return true;
    }
    if (key == Qt::Key_Delete) {
        // Goes through the menu action so that the key and the menu share one path, including the
        // refill afterwards.
        mnuWorkSpaceDelete->trigger();
        return true;
    }
    return false;
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstWorkSpace && event->type() == QEvent::KeyPress)
        return WorkSpaceKey(static_cast<QKeyEvent *>(event)->key());
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// These numbers are what the registry stores: 1 top, 2 bottom, 3 left, 4 right. areaOf is the
// inverse, so the two must change together or saved layouts will be read wrongly.
int alignOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: return 1;
    case Qt::LeftDockWidgetArea: return 3;
    case Qt::RightDockWidgetArea: return 4;
    default: return 2;
    }
}

// A number outside the known ones, such as 0 or 9, falls back to the bottom.
Qt::DockWidgetArea areaOf(int align)
{
    switch (align) {
    case 1: return Qt::TopDockWidgetArea;
    case 3: return Qt::LeftDockWidgetArea;
    case 4: return Qt::RightDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
    }
}

} // namespace

// The placement comes before the size, because the area decides whether the size is a height or a
// width.
void TfrmMain::LoadWorkSpaceLayout(TqxRegistry &reg)
{
    const bool visible = reg.GetBool(QStringLiteral("WorkSpace"), true);
    SetWorkSpaceStyle(reg.GetInteger(QStringLiteral("WorkSpaceStyle"), 0));
    const int align = reg.GetInteger(QStringLiteral("WorkSpaceAlign"), 2);
    const Qt::DockWidgetArea area = areaOf(align);
    if (dockWidgetArea(splWorkSpace) != area) {
        // removeDockWidget also hides the strip, so the visibility has to be set after the move.
        removeDockWidget(splWorkSpace);
        addDockWidget(area, splWorkSpace);
    }
    splWorkSpace->setVisible(visible);
    if (mnuWorkSpace)
        mnuWorkSpace->setChecked(visible);
    // At most half the client area; below 2 it becomes 1.
    const bool vertical = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    const QSize client = centralWidget() ? centralWidget()->size() : size();
    int value = reg.GetInteger(QStringLiteral("WorkSpaceSize"), DefaultWorkSpaceSize());
    if (value < 2)
        value = 1;
    // With a client height of 600, a stored 400 for a bottom strip becomes 300, while a stored 200
    // stays.
    value = qMin(value, (vertical ? client.height() : client.width()) / 2);
    // The lower bound matters when the client area is 0 or 1 pixel: half of that is 0, and
    // resizeDocks needs sizes above zero.
    resizeDocks({splWorkSpace}, {qMax(value, 1)}, vertical ? Qt::Vertical : Qt::Horizontal);
    FWorkSpaceSize = value;
}

// Room for a large icon of 32, two lines of title, a fixed 16 and the strip's own caption. With
// both fonts 15 high this gives 32 + 30 + 16 + 15 = 93. The same figure serves as the width at the
// left or right.
int TfrmMain::DefaultWorkSpaceSize() const
{
    const int line = lstWorkSpace->fontMetrics().height();
    return 32 + 2 * line + 16 + splWorkSpace->fontMetrics().height();
}

void TfrmMain::SaveWorkSpaceLayout(TqxRegistry &reg)
{
    // isHidden tells whether the strip itself was hidden. isVisible would also be false when just
    // the main window is not shown, and the strip would then be stored as switched off.
    reg.WriteBool(QStringLiteral("WorkSpace"), !splWorkSpace->isHidden());
    reg.WriteInteger(QStringLiteral("WorkSpaceStyle"), FWorkSpaceStyle);
    const int align = alignOf(dockWidgetArea(splWorkSpace));
    reg.WriteInteger(QStringLiteral("WorkSpaceAlign"), align);
    const bool vertical = align == 1 || align == 2;
    // A strip never laid out (the window not shown) keeps the size it was given.
    const int size = splWorkSpace->isVisible() ? (vertical ? splWorkSpace->height() : splWorkSpace->width())
                                               : FWorkSpaceSize;
    // A size of 0 is not written, so the value stored earlier remains.
    if (size > 0)
        reg.WriteInteger(QStringLiteral("WorkSpaceSize"), size);
}

// EraseForm is a session to leave out although the combo box still lists it. If another session
// has the same caption, that caption stays in the list on its account.
void TfrmMain::ShowWorkSpace(TfrmObject *EraseForm)
{
    if (!lstWorkSpace)
        return;
    QStringList captions;
    for (int i = 0; i < cmbDBName->count(); ++i) {
        TfrmObject *f = DBForm(i);
        if (f && f != EraseForm && !captions.contains(cmbDBName->itemText(i)))
            captions << cmbDBName->itemText(i);
    }
    objlist::FillWorkSpaceList(lstWorkSpace, captions);
}

// Sets the enabled states and check marks from the current selection and layout. It must run
// before each popup, as nothing else keeps them in step with the selection.
void TfrmMain::popWorkSpacePopup()
{
    TqxListItem *sel = lstWorkSpace->Selected();
    // A row's image index doubles as the number of its object kind. No selection or an unknown
    // number gives None, which disables the data entries.
    const ObjectKind::Code code = sel ? ObjectKind::fromNumber(sel->ImageIndex(), ObjectKind::None) : ObjectKind::None;
    for (QAction *a : {mnuWorkSpaceOpenDefine, mnuWorkSpaceOpenSource, mnuWorkSpaceRename, mnuWorkSpaceDelete})
        a->setEnabled(sel != nullptr);
    const bool data = code == ObjectKind::Table || code == ObjectKind::View || code == ObjectKind::MaterializedView;
    mnuWorkSpaceOpenData->setEnabled(data);
    mnuWorkSpaceOpenDataTop->setEnabled(data);
    // Executing needs the execution window.
    mnuWorkSpaceExec->setEnabled(ObjectKind::isRoutine(code) && TfrmObject::ExecProcHook);
    // SetWorkSpaceAlign does nothing for a hidden strip, so its submenu is disabled in that case.
    mnuWorkSpaceAlign->setEnabled(splWorkSpace->isVisible());
    // The check marks: the current placement and the current view.
    switch (alignOf(dockWidgetArea(splWorkSpace))) {
    case 1: mnuWorkSpaceTop->setChecked(true); break;
    case 3: mnuWorkSpaceLeft->setChecked(true); break;
    case 4: mnuWorkSpaceRight->setChecked(true); break;
    default: mnuWorkSpaceBottom->setChecked(true); break;
    }
    // Styles 1 and 2, which can come from the stored layout, leave both entries unmarked.
    mnuWorkSpaceIcon->setChecked(FWorkSpaceStyle == 0);
    mnuWorkSpaceList->setChecked(FWorkSpaceStyle == 3);
}

void TfrmMain::SetWorkSpaceAlign(Qt::DockWidgetArea area)
{
    if (!splWorkSpace->isVisible())
        return;
    removeDockWidget(splWorkSpace);
    addDockWidget(area, splWorkSpace);
    // Needed because removeDockWidget hid the strip and adding it back does not show it.
    splWorkSpace->show();
}

// The first callback finds the session for a row's caption, and the second acts on the object in
// that session. A negative mode stands for qxOption.OpenMode; when execute is true the mode is not
// used.
void TfrmMain::OpenWorkSpace(int mode, bool execute)
{
    objlist::OpenWorkSpaceRows(
        lstWorkSpace,
        [this](const QString &caption) -> TObjectListPart * { return GetDBForm(caption); },
        [mode, execute](TObjectListPart *session, ObjectKind::Code type, const QString &schema, const QString &name,
                        quint32 oid, const QString &table) {
            if (execute)
                session->ListExecProc(schema, name, type, oid);
            else
                session->ListOpenObject(type, schema, name, mode < 0 ? int(qxOption.OpenMode) : mode, true, 0,
                                        oid, table);
        },
        execute);
}

void TfrmMain::mnuWorkSpaceOpenDataClick(bool withCount)
{
    for (TqxListItem *item : lstWorkSpace->SelectedItems()) {
        const QStringList sub = item->SubItems();
        // The sub-items are, in order, name, schema, session caption, object id and table. value()
        // gives an empty string for a missing one instead of failing. Rows whose session is not
        // found are skipped.
        TfrmObject *session = GetDBForm(sub.value(2));
        if (!session)
            continue;
        int top = 0;
        if (withCount) {
            QString value = QString::number(qxOption.DefTopRecord);
            bool makeDefault = false;
            // The count is asked for each row separately. Cancelling ends the whole loop, while
            // objects opened for earlier rows stay open.
            if (!InputDialog(qxui::Dialogs::title(), QString::fromUtf8(qxwords::RecordCount), value,
                             {{QString::fromUtf8(qxwords::MakeDefault), &makeDefault}}, true))
                return;
            if (value.trimmed().isEmpty())
                value = QStringLiteral("0");
            // Text that is not a number converts to 0, the same as an empty entry.
            top = value.trimmed().toInt();
            // Only a positive count becomes the default. With several rows selected, a new default
            // of 500 is already offered in the next row's dialog.
            if (makeDefault && top > 0)
                qxOption.DefTopRecord = top;
        }
        const std::optional<ObjectKind::Code> kind = ObjectKind::fromNumber(item->ImageIndex());
        if (!kind)
            continue;
        session->ListOpenObject(*kind, sub.value(1), sub.value(0), int(omData), true, top,
                                sub.value(3).toInt(), sub.value(4));
    }
}
