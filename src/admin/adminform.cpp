/*
 * Supplies the administration windows with their shared parts: actions and tool bars, commands
 * that hand a session to an opener, a stored window size, and list colouring. An action's object
 * name matters beyond the action itself, because the tool bar derives its button's name from it.
 * Loading and saving a size go through the same frame and key helpers, so what one writes the
 * other finds. The colour delegate asks a function supplied by the window on each paint, and falls
 * back to the usual colour when it has none.
 */
#include "admin/adminform.h"

#include "shell/edit/qxmainentry.h"
#include "shell/objectlist/fobject.h"
#include "shell/controls/qxcomctrls.h"
#include "shell/forms/qxforms.h"
#include "platform/ui/qximages.h"
#include "platform/ui/qxtoolkeys.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/options/qxsub_option.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

namespace admin {

QAction *MakeAction(QWidget *owner, const char *name, const QString &caption, int image)
{
    QAction *a = qxui::newAction(owner, name, caption, image);
    // An action's shortcut works only while the action belongs to a widget, so it is added to the
    // window and does not depend on a tool bar.
    owner->addAction(a);
    return a;
}

QHBoxLayout *SessionBar(TqxSessionForm *Form, QToolBar *Bar)
{
    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(Bar);
    Bar->addSeparator();
    bars->addWidget(Form->pnlName);
    Form->cmbDBName->setMinimumWidth(340);
    bars->addStretch(1);
    return bars;
}

void RegisterSessionCommands(const QString &MainEntry, const QString &ListCommand,
                             const std::function<void(TfrmObject *)> &Open)
{
    // The opener is captured by copy, since the registered function is called long after this one
    // has returned.
    RegisterMainEntry(MainEntry, [Open](const TMainEntryArgs &args) {
        if (args.Owner)
            Open(args.Owner);
    });
    TObjectListPart::RegisterCommand(ListCommand, [Open](TObjectListPart *part) {
        if (auto *s = dynamic_cast<TfrmObject *>(part))
            Open(s);
    });
}

QToolBar *MakeToolBar(QWidget *owner, const QList<QAction *> &actions)
{
    auto *bar = new QToolBar(owner);
    bar->setObjectName(QStringLiteral("tolCmd"));
    qxui::ToolBarKeys(owner, {bar});
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction *a : actions) {
        bar->addAction(a);
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
            // The first three letters are dropped: "actStop" becomes "btnStop". An action name
            // without a three-letter prefix would lose part of itself.
            b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
            b->setMinimumWidth(78);
        }
    }
    return bar;
}

namespace {

// Inside the MDI area the subwindow carries the border and the window state, so sizes are read and
// set there; a free window is its own frame.
QWidget *frameOf(TqxForm *Form)
{
    return qobject_cast<QMdiSubWindow *>(Form->parentWidget()) ? Form->parentWidget() : Form;
}

bool normalState(QWidget *frame)
{
    return !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

QString guiKey(const QString &Key)
{
    return qxRegistryKey + QStringLiteral("\\GUI\\") + Key;
}

} // namespace

void LoadFormSize(TqxForm *Form, const QString &Key, const QSize &Designed)
{
    QWidget *frame = frameOf(Form);
    if (!normalState(frame))
        return;
    QSize size = frame->size();
    // The designed size is that of the form alone, so the border is added as the difference of the
    // two hints. With a design of 600x400, a frame hint of 616x440 and a form hint of 600x410, the
    // frame gets 616x430.
    if (frame != Form && Designed.isValid())
        size = Designed + frame->sizeHint() - Form->sizeHint();
    else if (Designed.isValid())
        size = Designed;
    TqxRegistry reg;
    if (!reg.OpenKey(guiKey(Key), true))
        return;
    const int width = reg.GetInteger(QStringLiteral("Width"), size.width());
    const int height = reg.GetInteger(QStringLiteral("Height"), size.height());
    reg.CloseKey();
    if (width > 0 && height > 0)
        frame->resize(width, height);
}

void SaveFormSize(TqxForm *Form, const QString &Key)
{
    QWidget *frame = frameOf(Form);
    if (!normalState(frame))
        return;
    WriteWindowSettings(guiKey(Key), [frame](TqxRegistry &reg) { WriteFrameSize(reg, frame); });
}

TRowColorDelegate::TRowColorDelegate(TqxListView *List, ColorOf Color)
    : QStyledItemDelegate(List), FList(List), FColor(std::move(Color))
{
}

void TRowColorDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills the option, palette included, so it must come before the colour is set
    // or it would overwrite it.
    QStyledItemDelegate::initStyleOption(option, index);
    try {
        // The function is empty after Detach, and a paint may ask for a row the list no longer
        // has.
        if (!FColor || index.row() < 0 || index.row() >= FList->ItemCount())
            return;
        const QColor c = FColor(FList->Item(index.row()));
        if (c.isValid()) {
            // Only the normal text role changes; a selected row is still drawn with the
            // highlighted text colour.
            option->palette.setColor(QPalette::Text, c);
        }
    } catch (...) {
        // the row keeps its usual colour
    }
}

void MakeReportList(TqxListView *List)
{
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setRootIsDecorated(false);
    QPalette p = List->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    List->setPalette(p);
}

int RowPid(const QString &Caption)
{
    bool ok = false;
    const int pid = Caption.trimmed().toInt(&ok);
    return ok ? pid : 0;
}

} // namespace admin
