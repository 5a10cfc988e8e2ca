#include "platform/ui/qxexcept.h"

#include "platform/ui/qxdialogs.h"
#include "platform/pg/pgerror.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDebug>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTranslator>

#include <utility>

namespace qxui {

namespace {

// The text a key event carries is protected; a pointer to that member,
// taken through a class derived from the event, reaches it in any key event.
struct KeyEventText : QKeyEvent {
    static QString QKeyEvent::*member() { return &KeyEventText::m_text; }
};

// The same way to a view's own reading of what a key or click does to the
// selection.
struct ViewSelectionCommand : QAbstractItemView {
    static auto member() { return &ViewSelectionCommand::selectionCommand; }
};

// A control that would put the text of a key into a value: the text boxes,
// every drop-down (an editable one types, a fixed one jumps to the entry
// the letter begins), and any other control that takes input text (the SQL
// editor, the grids' cell editors). A completion list forwards keys to the
// box it serves, its focus proxy.
bool takesTypedText(const QWidget *w)
{
    for (; w; w = w->focusProxy()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
            || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QComboBox *>(w) || w->testAttribute(Qt::WA_InputMethodEnabled))
            return true;
    }
    return false;
}

// The item view (list, tree, grid, header) whose viewport `o` is: the
// widget an item view's mouse events are sent to.
QAbstractItemView *viewOfViewport(QObject *o)
{
    auto *w = static_cast<QWidget *>(o);
    auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
    return view && view->viewport() == w ? view : nullptr;
}

class InputFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            altChord(o, static_cast<QKeyEvent *>(e));
            rowKey(o, static_cast<QKeyEvent *>(e));
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return itemViewClick(o, static_cast<QMouseEvent *>(e));
        default:
            return false;
        }
    }

private:
    static void altChord(QObject *o, QKeyEvent *k)
    {
        // Ctrl+Alt stands for AltGr on some keyboards, which types a
        // character.
        if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier || k->text().isEmpty()
            || !takesTypedText(static_cast<QWidget *>(o)))
            return;
        // The event itself goes on, so the control's own filters, the control
        // and its parents see it once, and whether it was taken stays theirs.
        (k->*KeyEventText::member()).clear();
    }

    // A key that moves between rows and finds none to move to (Down on the
    // last row, Up on the first, any of them in a list of one row) selects
    // the current row, as a move onto it would. The focus alone makes a
    // row current without selecting it, and every list that acts on its
    // selected rows (Enter opens them, a button moves them) would otherwise
    // have a row the keys cannot pick. Shift and Ctrl keep their meaning
    // (extend; move the current row only), and a view whose own key would
    // not select there (no selection, a multi-selection list) is left as is.
    //
    // A view leaves a key it found nothing to do with unaccepted, and it
    // then goes to the view's parent, through this filter again: that
    // second passage is the moment the view is done with it.
    void rowKey(QObject *o, QKeyEvent *k)
    {
        if (k == m_rowKey.event && k->key() == m_rowKey.key && k->modifiers() == m_rowKey.modifiers
            && m_rowKey.view && o == m_rowKey.view->parentWidget()) {
            const RowKey pending = std::exchange(m_rowKey, RowKey());
            QAbstractItemView *view = pending.view;
            QItemSelectionModel *selection = view->selectionModel();
            if (!selection || QApplication::focusWidget() != view || !pending.current.isValid()
                || view->currentIndex() != pending.current || selection->isSelected(pending.current))
                return;
            const QModelIndex row = pending.current;
            const QItemSelectionModel::SelectionFlags command = (view->*ViewSelectionCommand::member())(row, k);
            if (command & QItemSelectionModel::Select)
                selection->select(row, command);
            return;
        }
        m_rowKey = RowKey();
        auto *view = qobject_cast<QAbstractItemView *>(o);
        const int key = k->key();
        if (!view || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || !(key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
                 || key == Qt::Key_Home || key == Qt::Key_End))
            return;
        m_rowKey = {k, key, k->modifiers(), view, view->currentIndex()};
    }

    // True when the event is taken here.
    static bool itemViewClick(QObject *o, QMouseEvent *m)
    {
        if (!viewOfViewport(o))
            return false;
        // The middle button has no meaning in a list or grid: its press
        // would make the row or cell under it current (a grid opens its
        // editor there, and the next middle press pastes the selection into
        // it), so the view sees none of it. Its drag neither, the press
        // having never reached the view.
        if (m->type() == QEvent::MouseMove ? m->buttons() == Qt::MiddleButton : m->button() == Qt::MiddleButton)
            return true;
        // A view reports a double click of any button, and every list that
        // acts on one (moves its entries, opens its object) would act for
        // the right button too. Only the left button's stays a double click;
        // another's second press is a plain press of that button, so its
        // menu and what its press selects stay as they are.
        if (m->type() != QEvent::MouseButtonDblClick || m->button() == Qt::LeftButton)
            return false;
        QMouseEvent press(QEvent::MouseButtonPress, m->position(), m->scenePosition(), m->globalPosition(),
                          m->button(), m->buttons(), m->modifiers(), m->pointingDevice());
        QCoreApplication::sendEvent(o, &press);
        return true;
    }

    // A row key given to an item view, until the view is done with it.
    struct RowKey {
        const QKeyEvent *event = nullptr;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QPointer<QAbstractItemView> view;
        QPersistentModelIndex current;
    };
    RowKey m_rowKey;
};

} // namespace

void installInputFilter()
{
    static InputFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new InputFilter(qApp);
    qApp->installEventFilter(filter);
}

void showException(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e) || dynamic_cast<const Reported *>(&e))
        return;
    Dialogs::message(QString::fromUtf8(e.what()), QMessageBox::Critical);
}

void showException(std::exception_ptr e)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        showException(ex);
    } catch (...) {
        Dialogs::message(QStringLiteral("予期しないエラーが発生しました。"), QMessageBox::Critical);
    }
}

QString exceptionText(const std::exception &e)
{
    if (const auto *server = dynamic_cast<const pg::Error *>(&e))
        return server->fullText();
    return QString::fromUtf8(e.what());
}

QString exceptionText(std::exception_ptr e)
{
    if (!e)
        return QString();
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return exceptionText(x);
    } catch (...) {
        return QString();
    }
}

QxApplication::QxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The program speaks Japanese whatever the system's language: Qt's own
    // texts (standard buttons, the file dialog, editing menus) too. Without
    // the translation file they stay English.
    auto *qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
    installInputFilter();
}

bool QxApplication::notify(QObject *receiver, QEvent *event)
{
    // Every command of the program runs inside some event handler; an
    // exception it throws ends the command, is shown, and the program goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return true;
    }
}

} // namespace qxui
