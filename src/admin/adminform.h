#pragma once
// What the administration windows share: their actions and tool bars, the
// window size kept under their key, rows drawn in a colour of their own, and
// opening one window per session.

#include "shell/forms/qxsessionform.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QToolBar;
class QWidget;
class TqxForm;
class TqxListItem;
class TqxListView;

namespace admin {

// An action of the window with its object name, caption and image (-1 none).
QAction *MakeAction(QWidget *owner, const char *name, const QString &caption, int image);
// A tool bar of captioned buttons (each at least 78 pixels wide), each
// button named "btn" + the action's name without its "act". The buttons
// answer Alt with the letter their captions mark while the focus is in
// `owner`.
QToolBar *MakeToolBar(QWidget *owner, const QList<QAction *> &actions);

// The row of a session window's tool bar with its session box after it.
QHBoxLayout *SessionBar(TqxSessionForm *Form, QToolBar *Bar);

// The window of class T with Caption for the session: the open one brought
// to the front, or a new one shown.
template<class T>
T *ShowSessionWindow(TfrmObject *Owner, const QString &Caption)
{
    if (T *open = TqxSessionForm::FindOpen<T>(Caption, Owner))
        return open;
    auto *w = new T(Owner);
    w->show();
    return w;
}
// The main window's entry and the object list's command that open a window
// on their session.
void RegisterSessionCommands(const QString &MainEntry, const QString &ListCommand,
                             const std::function<void(TfrmObject *)> &Open);

// The window size under \Software\Varnholt\ZARM\GUI\<Key> ("Width",
// "Height"), read and written only while the window is in its normal state.
// Without a stored size the window gets the size it was built for,
// `Designed` (the child-window area would fit a new frame to the window's
// layout and to the area, which squeezes the tool bar).
void LoadFormSize(TqxForm *Form, const QString &Key, const QSize &Designed);
void SaveFormSize(TqxForm *Form, const QString &Key);

// Draws the text of a row in the colour its function gives (an invalid
// colour: the usual one). A failure while finding the colour only loses it.
class TRowColorDelegate : public QStyledItemDelegate
{
public:
    using ColorOf = std::function<QColor(TqxListItem *)>;
    TRowColorDelegate(TqxListView *List, ColorOf Color);

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    // Rows are drawn in their usual colour from now on: the window that
    // answers the colours is going away while its list may still paint.
    void Detach() { FColor = nullptr; }

private:
    TqxListView *FList;
    ColorOf FColor;
};

// A read-only report list: whole rows selected, the selection shown when
// the list loses the focus, no editing.
void MakeReportList(TqxListView *List);

// The process id of a row caption: the trimmed text as an integer, 0 when it
// is not one.
int RowPid(const QString &Caption);

} // namespace admin
