#include "shell/forms/qxforms.h"
#include "platform/base/qxwords.h"
#include "platform/ui/qximages.h"

#include "shell/objectlist/fobject.h"
#include "shell/objectlist/fobject_host.h"
#include "platform/ui/qxdialogs.h"
#include "platform/ui/qxpagetabs.h"
#include "core/editor/qxmemo.h"
#include "core/editor/qxsub_assist.h"
#include "shell/forms/qxpendingedit.h"
#include "core/qxsub.h"
#include "core/ui/qxfocusreturn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kTaskCaptionMax = 12;

// A child window's frame goes with its window. A window destroyed while its
// frame stays (its construction failed once it stood in the frame, as when
// its object is found gone; a window that closed itself rather than its
// frame) would leave an empty frame behind, which keeps the maximized
// state from the other windows.
class TFrameWithWindow : public QObject
{
public:
    TFrameWithWindow(QMdiSubWindow *frame, const QWidget *window) : QObject(frame), FWindow(window)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // (the window is compared, never used: it is being destroyed)
        if (event->type() == QEvent::ChildRemoved && static_cast<QChildEvent *>(event)->child() == FWindow) {
            auto *frame = static_cast<QMdiSubWindow *>(watched);
            // closed once the destruction is over; a frame the user closed
            // is hidden already
            QMetaObject::invokeMethod(
                frame,
                [frame] {
                    if (frame->isVisible() && !frame->widget())
                        frame->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QWidget *FWindow;
};

// The session whose object list window is `owner`, or none.
TfrmObject *sessionWindowOf(QWidget *owner)
{
    TSessionHost *host = SessionHost();
    if (!host || !owner)
        return nullptr;
    for (int i = 0; i < host->SessionCount(); ++i)
        // The list keeps the session's frame window; the session window
        // itself sits inside it.
        if (host->SessionWindow(i) == owner || static_cast<QWidget *>(host->Session(i)) == owner)
            return host->Session(i);
    return nullptr;
}

// The session a new window works on, from whoever creates it.
TfrmObject *sessionOf(QWidget *owner)
{
    if (!owner)
        return nullptr;
    if (TSessionHost *host = SessionHost(); host && owner == host->HostWindow())
        return host->CurrentSession();
    if (auto *form = qobject_cast<TqxForm *>(owner))
        return form->OwnerForm();
    return sessionWindowOf(owner);
}

} // namespace

TqxForm::TqxForm(QWidget *AOwner, bool MdiChild)
    : QDialog(MdiChild ? nullptr : AOwner)
    , FMdiChild(MdiChild)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (MdiChild)
        setWindowFlags(Qt::Widget);
    FUseLowerName = qxOption.UseLowerName;

    // A window goes with the child window that created it.
    if (auto *form = qobject_cast<TqxForm *>(AOwner))
        connect(form, &QObject::destroyed, this, &TqxForm::destroyWithOwner);
    FOwnerForm = sessionOf(AOwner);
    closeWithSession();

    // Ctrl+PgUp / Ctrl+PgDn switch pages wherever the focus is in the window
    // and never reach the window's other key handlers.
    auto *prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    prev->setContext(Qt::WidgetWithChildrenShortcut);
    connect(prev, &QShortcut::activated, this, [this] { switchPage(-1); });
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] { switchPage(+1); });
}

void TqxForm::destroyWithOwner()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        delete sub;
    else
        delete this;
}

void TqxForm::closeWithSession()
{
    // A window never outlives its session, also when the main window
    // created it: it goes with the session's object list window.
    disconnect(FSessionLink);
    TSessionHost *host = SessionHost();
    if (!FOwnerForm || !host)
        return;
    for (int i = 0; i < host->SessionCount(); ++i)
        if (host->Session(i) == FOwnerForm) {
            if (QWidget *window = host->SessionWindow(i))
                FSessionLink = connect(window, &QObject::destroyed, this, &TqxForm::destroyWithOwner);
            return;
        }
}

TqxForm::~TqxForm()
{
    try {
        if (TSessionHost *host = SessionHost())
            host->MergeChildMenus(MergedMenus(), false);
        if (FTaskButton)
            delete FTaskButton.data();
    } catch (...) {
        // Failures while a window is destroyed are of no further interest.
    }
}

void TqxForm::FormCreated()
{
    InitControls();
    if (FMdiChild && SessionHost()) {
        // Every child window has its button on the task bar; its place and
        // size are those of its frame, so they are restored once the frame
        // exists.
        CreateTaskButton();
        new TFrameWithWindow(SessionHost()->ChildArea()->addSubWindow(this), this);
        LoadWindowSize();
        show();
        // What the user types next, and the window's Alt+letters, go to the
        // window: once it is set up (its constructor goes on loading it),
        // the control it put the focus on, or else its first control, takes
        // the focus.
        QMetaObject::invokeMethod(this, [this] { TakeFocus(); }, Qt::QueuedConnection);
    } else {
        LoadWindowSize();
    }
}

void TqxForm::TakeFocus()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    // the user has gone on to another window meanwhile
    if (!frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() != frame)
        return;
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        return;
    if (QWidget *control = TFocusReturn::ReturnControl(this))
        control->setFocus(Qt::OtherFocusReason);
}

bool TqxForm::CloseWindow()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return frame->close();
    return close();
}

void TqxForm::InitControls()
{
    FUseLowerName = qxOption.UseLowerName;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *memo = qobject_cast<TqxMemo *>(w)) {
            ApplyEditorSetting(w);
            // Every SQL editor of a window completes names from the
            // window's session.
            ConnectCodeAssist(memo, this, [this] {
                TCodeAssistSession session;
                if (TfrmObject *s = OwnerForm())
                    session = {&s->dbsMain, s->DBVer, s->DBAMODE};
                return session;
            });
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // the keys that step between pages reach only those on view
            qxui::KeysToShownPages(tabs);
            if (!FPageControl)
                FPageControl = tabs;
        }
    }
}

void TqxForm::SetOwnerForm(TfrmObject *Value)
{
    if (Value == FOwnerForm)
        return;
    FOwnerForm = Value;
    closeWithSession();
}

void TqxForm::SetObjType(ObjectKind::Code Value)
{
    if (Value == FObjType)
        return;
    FObjType = Value;
    SetFormImage(this, Value);
}

void TqxForm::SetIsNew(bool Value)
{
    FIsNew = Value;
    ChangedIsNew();
}

QString TqxForm::TaskCaption() const
{
    return FTaskButton ? FTaskButton->text() : QString();
}

void TqxForm::SetTaskCaption(const QString &Value)
{
    if (!FTaskButton)
        return;
    FTaskButton->setText(Value.size() > kTaskCaptionMax
                             ? Value.left(kTaskCaptionMax) + QChar(0x2026)
                             : Value);
}

void TqxForm::CreateTaskButton()
{
    if (!SessionHost() || !SessionHost()->TaskBar())
        return;
    if (!FTaskButton) {
        FTaskButton = new QToolButton;
        FTaskButton->setObjectName(QStringLiteral("btnTask"));
        FTaskButton->setCheckable(true);
        FTaskButton->setAutoExclusive(true);
        FTaskButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        FTaskButton->setProperty("qxForm", QVariant::fromValue<QObject *>(this));
        connect(FTaskButton.data(), &QToolButton::clicked, this, [this] {
            if (TSessionHost *host = SessionHost())
                host->ShowChildWindow(this);
        });
        SessionHost()->TaskBar()->addWidget(FTaskButton);
    }
    FTaskButton->setToolTip(windowTitle());
    FTaskButton->setChecked(true);
    if (FObjType)
        SetFormImage(this, FObjType);
}

QString TqxForm::GetSchemaPrefix(const QString &Schema, const QString &OwnerSchema) const
{
    return SchemaPrefix(Schema, OwnerSchema, SourceMode);
}

TfrmObject *TqxForm::SessionOf(QWidget *AOwner)
{
    return sessionOf(AOwner);
}

QString TqxForm::SchemaPrefix(const QString &Schema, const QString &OwnerSchema, TSourceMode Mode)
{
    if (Mode == smText) {
        switch (ScriptOption.Owner) {
        case 0:
            break;
        case 1:
            // catalog names: " s8" is another schema than s8
            if (Schema == OwnerSchema)
                return QString();
            break;
        default:
            return QString();
        }
    }
    if (Schema.isEmpty())
        return QString();
    return sqltext::quoteCatalogIdent(Schema, qxNameCase()) + QLatin1Char('.');
}

bool TqxForm::CloseQuery()
{
    // a record typed into and not yet written is written first
    for (QObject *o : findChildren<QObject *>())
        if (auto *pending = dynamic_cast<TPendingEdit *>(o); pending && !pending->SettlePendingEdit())
            return false;
    bool result = true;
    if (FModified && MayChangeObject()) {
        const auto answer = qxui::Dialogs::message(
            QString::fromUtf8(qxwords::ChangedCompile), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton, this);
        if (answer == QMessageBox::Yes) {
            Compile(this);
            if (FModified)
                result = false;
        } else if (answer != QMessageBox::No) {
            result = false;
        }
    }
    if (result)
        SaveWindowSize();
    return result;
}

void TqxForm::closeEvent(QCloseEvent *e)
{
    if (!CloseQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
    e->accept();
}

void TqxForm::Activate()
{
    if (TSessionHost *host = SessionHost(); FOwnerForm && host)
        host->SelectSession(FOwnerForm);
    if (FTaskButton)
        FTaskButton->setChecked(true);
}

void TqxForm::MergeMenus(const QList<QMenu *> &Menus)
{
    for (QMenu *m : Menus)
        FMenus << m;
    if (!FMdiChild || !SessionHost() || !SessionHost()->ChildArea())
        return;
    QMdiArea *area = SessionHost()->ChildArea();
    const auto merge = [this](QMdiSubWindow *active) {
        if (TSessionHost *host = SessionHost())
            host->MergeChildMenus(MergedMenus(), active && active->widget() == this);
    };
    if (!FMenusLinked) {
        FMenusLinked = true;
        connect(area, &QMdiArea::subWindowActivated, this, merge);
    }
    merge(area->activeSubWindow());
}

QList<QMenu *> TqxForm::MergedMenus() const
{
    QList<QMenu *> out;
    for (const QPointer<QMenu> &m : FMenus)
        if (m)
            out << m.data();
    return out;
}

bool TqxForm::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // A child window's activation comes from the main window's
        // child-window area (TfrmMain::ChildWindowActivated); a dialog's
        // from its own window.
        if (!FMdiChild)
            Activate();
        break;
    case QEvent::WindowTitleChange:
        if (FTaskButton)
            FTaskButton->setToolTip(windowTitle());
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

void TqxForm::keyPressEvent(QKeyEvent *e)
{
    // Esc closes a modal dialog only; a child window keeps Esc for the
    // cancelling of long loops.
    if (e->key() == Qt::Key_Escape && !isModal()) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TqxForm::switchPage(int delta)
{
    if (!FPageControl || FPageControl->count() <= 1)
        return;
    FPageControl->setFocus();
    // a page the window hides (a new object's source and data) is passed over
    const int to = qxui::ShownPageBeside(FPageControl, FPageControl->currentIndex(), delta);
    if (to >= 0)
        FPageControl->setCurrentIndex(to);
}

TqxForm *HoldingForm(const QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *f = qobject_cast<TqxForm *>(p))
            return f;
    return nullptr;
}

void SetFormImage(TqxForm *Form, int ImageIndex)
{
    if (!Form)
        return;
    // The image index travels with the window and its task button.
    qxui::setWindowImage(Form, ImageIndex);
    // A child window's frame in the main window shows the icon too; a tool
    // window's parent is its owner, whose icon stays.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(Form->parentWidget()))
        frame->setWindowIcon(Form->windowIcon());
    if (Form->TaskButton())
        qxui::setImage(Form->TaskButton(), ImageIndex);
}

void InstallFormSessionHooks()
{
    TSessionChildHooks h;
    h.OwnerOf = [](QWidget *w) -> TfrmObject * {
        auto *f = qobject_cast<TqxForm *>(w);
        return f ? f->OwnerForm() : nullptr;
    };
    h.CloseQuery = [](QWidget *w) {
        auto *f = qobject_cast<TqxForm *>(w);
        return f ? f->CloseQuery() : true;
    };
    h.DBChange = [](QWidget *w) {
        if (auto *f = qobject_cast<TqxForm *>(w))
            f->DBChange(f);
    };
    SetSessionChildHooks(std::move(h));
}
