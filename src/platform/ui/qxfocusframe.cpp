#include "platform/ui/qxfocusframe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qxui {

namespace {

// The view draws nothing that tells the focus: a list, tree or grid with no
// row (or no column), a text box without a caret.
bool drawsNoFocus(const QWidget *area)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(area)) {
        const QAbstractItemModel *m = view->model();
        return !m || m->rowCount(view->rootIndex()) == 0 || m->columnCount(view->rootIndex()) == 0;
    }
    constexpr Qt::TextInteractionFlags caret = Qt::TextEditable | Qt::TextSelectableByKeyboard;
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(area))
        return !(text->textInteractionFlags() & caret);
    if (const auto *text = qobject_cast<const QTextEdit *>(area))
        return !(text->textInteractionFlags() & caret);
    return false;
}

// Watches focus and painting of the whole application. The frame is drawn
// as the view's area is painted, its background filled and before the view
// draws on it: an empty list draws nothing there, and a text box's text
// keeps clear of its edge, so the frame stays seen.
class FocusFrame : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::Paint && type != QEvent::FocusIn && type != QEvent::FocusOut)
            return false;
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (type != QEvent::Paint) {
            // a view repaints only its current item or its caret as the
            // focus comes and goes; these have neither
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && drawsNoFocus(area))
                area->viewport()->update();
            return false;
        }
        auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (!area || area->viewport() != w || !area->hasFocus() || !drawsNoFocus(area))
            return false;
        QPainter p(w);
        QPen pen(w->palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(w->rect().adjusted(1, 1, -2, -2));
        return false;
    }
};

} // namespace

void installFocusFrame()
{
    static FocusFrame *frame = nullptr;
    if (frame || !qApp)
        return;
    frame = new FocusFrame(qApp);
    qApp->installEventFilter(frame);
}

} // namespace qxui
