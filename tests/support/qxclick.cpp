#include "qxclick.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QtTest>

namespace qxtest {

// A click on a window that is not the active one makes it active, and the
// keys that follow go to it; a click sent to a widget straight does not, so
// the window is made active here first (another window may have taken the
// activation meanwhile, which a slower machine orders differently).
bool makeActive(QWidget *w)
{
    QWidget *window = w->window();
    if (window->isActiveWindow())
        return true;
    QApplication::setActiveWindow(window);
    if (QTest::qWaitForWindowActive(window))
        return true;
    qWarning("qxtest: the window %s could not be made active for the click", qPrintable(window->objectName()));
    return false;
}

namespace {

// The point `x` pixels from the left of the shown cell (its centre for
// x < 0), halfway down; `ok` false when there is none to click.
QPoint shownPoint(QAbstractItemView *view, const QModelIndex &index, int x, bool *ok)
{
    *ok = false;
    // the window made active first: activating it can lay it out anew and
    // move the cell
    if (!makeActive(view))
        return QPoint();
    const QRect cell = shownCell(view, index);
    if (cell.isEmpty())
        return QPoint();
    const QPoint at(x < 0 ? cell.center().x() : cell.left() + x, cell.center().y());
    if (!view->viewport()->rect().contains(at)) {
        qWarning("qxtest: the point (%d, %d) of the cell at row %d, column %d of %s lies outside the viewport (%dx%d)",
                 at.x(), at.y(), index.row(), index.column(), qPrintable(view->objectName()),
                 view->viewport()->width(), view->viewport()->height());
        return QPoint();
    }
    *ok = true;
    return at;
}

} // namespace

QRect shownCell(QAbstractItemView *view, const QModelIndex &index)
{
    if (!view || !index.isValid() || index.model() != view->model()) {
        qWarning("qxtest: no such cell to click in %s", view ? qPrintable(view->objectName()) : "(no view)");
        return QRect();
    }
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    if (cell.isEmpty() || !view->viewport()->rect().intersects(cell)) {
        qWarning("qxtest: the cell at row %d, column %d of %s is not on view after scrolling "
                 "(rectangle %d,%d %dx%d in a viewport of %dx%d)",
                 index.row(), index.column(), qPrintable(view->objectName()), cell.x(), cell.y(), cell.width(),
                 cell.height(), view->viewport()->width(), view->viewport()->height());
        return QRect();
    }
    // a cell wider than the viewport reaches past its edge
    return cell & view->viewport()->rect();
}

bool clickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers mods,
               Qt::MouseButton button)
{
    return clickCellAt(view, index, -1, mods, button);
}

bool clickCellAt(QAbstractItemView *view, const QModelIndex &index, int x, Qt::KeyboardModifiers mods,
                 Qt::MouseButton button)
{
    bool ok = false;
    const QPoint at = shownPoint(view, index, x, &ok);
    if (ok)
        QTest::mouseClick(view->viewport(), button, mods, at);
    return ok;
}

bool doubleClickCell(QAbstractItemView *view, const QModelIndex &index, Qt::KeyboardModifiers mods)
{
    bool ok = false;
    const QPoint at = shownPoint(view, index, -1, &ok);
    if (!ok)
        return false;
    // the test framework's double click on a widget is the second press
    // alone (a view takes it for a first press): the click comes first
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, mods, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, mods, at);
    return true;
}

bool clickSection(QHeaderView *header, int section, Qt::KeyboardModifiers mods, Qt::MouseButton button, int across)
{
    if (!header || section < 0 || section >= header->count() || header->isSectionHidden(section)) {
        qWarning("qxtest: no section %d to click in the header", section);
        return false;
    }
    const bool vertical = header->orientation() == Qt::Vertical;
    // the header scrolls with its view: the view is brought to the section
    if (auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget()); view && view->model()) {
        const QModelIndex current = view->currentIndex();
        const QModelIndex index = vertical ? view->model()->index(section, qMax(0, current.column()))
                                           : view->model()->index(qMax(0, current.row()), section);
        if (index.isValid())
            view->scrollTo(index);
    }
    // the middle of the part of the section on view (a wide one may run
    // past the viewport's end)
    const int length = vertical ? header->viewport()->height() : header->viewport()->width();
    const int from = qMax(0, header->sectionViewportPosition(section));
    const int to = qMin(length, header->sectionViewportPosition(section) + header->sectionSize(section));
    const int along = (from + to) / 2;
    const int breadth = vertical ? header->viewport()->width() : header->viewport()->height();
    const QPoint at = vertical ? QPoint(across < 0 ? breadth / 2 : across, along)
                               : QPoint(along, across < 0 ? breadth / 2 : across);
    if (from >= to || !header->viewport()->rect().contains(at)) {
        qWarning("qxtest: section %d of the header is not on view after scrolling (at %d, %d in %dx%d)", section,
                 at.x(), at.y(), header->viewport()->width(), header->viewport()->height());
        return false;
    }
    if (!makeActive(header))
        return false;
    QTest::mouseClick(header->viewport(), button, mods, at);
    return true;
}

QString paintedText(const QAbstractItemView *view, const QModelIndex &index)
{
    const QVariant v = index.data(Qt::DisplayRole);
    const auto *d = qobject_cast<const QStyledItemDelegate *>(view->itemDelegateForIndex(index));
    return d ? d->displayText(v, view->locale()) : v.toString();
}

QStringList shownEntries(QComboBox *box)
{
    QStringList out;
    QAbstractItemView *view = box->view();
    for (int i = 0; i < box->count(); ++i)
        out << paintedText(view, view->model()->index(i, box->modelColumn()));
    return out;
}

bool pickShown(QComboBox *box, const QString &shown, QStringList *entries)
{
    return pickShownAt(box, shown, 0, entries);
}

bool pickShownAt(QComboBox *box, const QString &shown, int nth, QStringList *entries)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView *view = box->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000))
        return false;
    const QStringList texts = shownEntries(box);
    if (entries)
        *entries = texts;
    int row = -1;
    for (int i = 0, seen = 0; i < texts.size() && row < 0; ++i)
        if (texts.at(i) == shown && seen++ == nth)
            row = i;
    if (row < 0) {
        qWarning("no entry %d painted as [%s] among [%s]", nth, qPrintable(shown),
                 qPrintable(texts.join(QStringLiteral("] ["))));
        box->hidePopup();
        return false;
    }
    if (!clickCell(view, view->model()->index(row, box->modelColumn())))
        return false;
    return QTest::qWaitFor([view] { return !view->isVisible(); }, 5000) && box->currentText() == shown;
}

} // namespace qxtest
