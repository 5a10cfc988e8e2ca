/*
 * Helper functions for windows that edit database objects: catalog lookups, the confirm-and-drop
 * sequence, window sizes in the settings store, and column list boxes. They hold no state of their
 * own; the session, window or list comes in with each call. A delete normally runs confirmDelete
 * first and hands its cascade answer to the caller, who builds the statement for dropObject.
 */
#include "editors/define/qxdefhelp.h"

#include "platform/base/qxwords.h"
#include "shell/objectlist/fobject.h"
#include "ddl/lookup.h"
#include "core/options/qxreg.h"
#include "core/options/qxsub_globals.h"
#include "core/ui/qxrunrecord.h"
#include "core/ui/qxsub_msg.h"
#include "platform/base/qxerror.h"
#include "platform/ui/qxbusy.h"

#include "core/ui/qxnamebox.h"
#include "core/ui/qxstdctl.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>

namespace qxdef {

QString metaSchema(TfrmObject *session)
{
    return session ? session->dbsMain.param(QStringLiteral("MetaDefSchema")) : QString();
}

QStringList relationColumns(TfrmObject *session, const QString &schema, const QString &relation)
{
    // A missing session or name gives an empty list without asking the server.
    if (!session || schema.isEmpty() || relation.isEmpty())
        return {};
    return ddl::relationColumnNames(session->dbsMain, schema, relation);
}

bool confirmDelete(bool *cascade)
{
    const QString text = QString::fromUtf8(qxwords::DeleteObject);
    const int flags = MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2;
    if (!cascade)
        return ShowMsg(text, flags) == IDYES;
    *cascade = false;
    TqxCheckItems items;
    items << TqxCheckItem{QString::fromUtf8(qxwords::CascadeOption), cascade};
    return ShowMsgCheck(text, flags, items) == IDYES;
}

// Without `exec` the session is dereferenced, so it must not be null then. The function returns
// normally only after a successful drop; callers can put their closing steps right after the call.
void dropObject(TfrmObject *session, const QString &name, const QString &statement,
                const std::function<void(const QString &)> &exec, const char *done)
{
    TRunRecord::Words words = TRunRecord::Drops;
    if (done)
        words.Complete = done;
    TRunRecord record(words);
    try {
        // Lives only inside the try block: unwinding destroys it before the handler runs, so the
        // wait cursor does not outlast the statement.
        qxui::WaitCursor wait;
        if (exec)
            exec(statement);
        else
            session->ExecuteSQL(statement);
    } catch (const std::exception &e) {
        record.noteError(name, e);
        if (record.Stopped) {
            record.tell();
            qxui::Abort();
        }
        // the server's whole word follows, in its own box
        record.tellStatus();
        throw;
    }
    record.Done << name;
    record.tell();
}

// Inside an MDI area the size that counts is that of the surrounding subwindow, so load and save
// both go through here and measure the same widget.
static QWidget *frameOf(QWidget *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    return sub ? static_cast<QWidget *>(sub) : window;
}

void loadSize(QWidget *window, const QString &key)
{
    const QString path = qxRegistryKey + QStringLiteral("\\GUI\\") + key;
    TqxRegistry reg;
    if (!reg.KeyExists(path) || !reg.OpenKey(path, false))
        return;
    QWidget *w = frameOf(window);
    const int width = reg.GetInteger(QStringLiteral("Width"), w->width());
    const int height = reg.GetInteger(QStringLiteral("Height"), w->height());
    reg.CloseKey();
    // A stored width or height of zero or less leaves the window at its present size.
    if (width > 0 && height > 0)
        w->resize(width, height);
}

void saveSize(QWidget *window, const QString &key)
{
    QWidget *w = frameOf(window);
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    WriteWindowSettings(qxRegistryKey + QStringLiteral("\\GUI\\") + key,
                        [w](TqxRegistry &reg) { WriteFrameSize(reg, w); });
}

void addColumnLists(QGridLayout *grid, QWidget *parent, TqxListBox *&chosen, TqxListBox *&table)
{
    grid->addWidget(new QLabel(QStringLiteral("インデックスの列"), parent), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("テーブルの列"), parent), 0, 2);
    chosen = new TqxListBox(parent);
    chosen->setObjectName(QStringLiteral("lstIdxCol"));
    chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table = new TqxListBox(parent);
    table->setObjectName(QStringLiteral("lstTabCol"));
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // the table's columns are its names as the catalog holds them
    ShowNamesWhole(table);
    grid->addWidget(chosen, 1, 0);
    grid->addWidget(table, 1, 2);
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

bool removeItems(QListWidget *list, bool all)
{
    bool removed = false;
    // Runs from the end because taking an item shifts the later ones down: with rows 1 and 2
    // selected, removing 2 first leaves 1 in place, whereas a forward loop would skip the second.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (all || list->item(i)->isSelected()) {
            // takeItem hands ownership to the caller, so the item has to be deleted here.
            delete list->takeItem(i);
            removed = true;
        }
    }
    return removed;
}

} // namespace qxdef
