#include "shell/forms/qxwinpos.h"

#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"

#include <QMdiSubWindow>
#include <QWidget>

static QString guiKey(const QString &key)
{
    return qxRegistryKey + QStringLiteral("\\GUI\\") + key;
}

// A window inside the child-window area is placed and sized by its frame;
// its own geometry is only the frame's contents.
static QWidget *frameOf(QWidget *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    return sub ? static_cast<QWidget *>(sub) : window;
}

void LoadWindowPos(QWidget *window, const QString &key)
{
    window = frameOf(window);
    TqxRegistry reg;
    if (!reg.KeyExists(guiKey(key)) || !reg.OpenKey(guiKey(key), false))
        return;
    const QRect r = window->geometry();
    const int left = reg.GetInteger(QStringLiteral("Left"), r.left());
    const int top = reg.GetInteger(QStringLiteral("Top"), r.top());
    const int width = reg.GetInteger(QStringLiteral("Width"), r.width());
    const int height = reg.GetInteger(QStringLiteral("Height"), r.height());
    reg.CloseKey();
    if (width > 0 && height > 0)
        window->setGeometry(left, top, width, height);
}

void SaveWindowPos(QWidget *window, const QString &key)
{
    window = frameOf(window);
    // a maximised or minimised window keeps the place it had before
    if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    WriteWindowSettings(guiKey(key), [window](TqxRegistry &reg) { WriteGeometry(reg, window->geometry()); });
}
