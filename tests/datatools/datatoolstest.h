#pragma once
// What the data tool tests share: reading a value back over a connection of
// their own, and typing and clicking the user's way.

#include "qxtestpeer.h"
#include "qxclick.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace dttest {

// The first value of `sql` on `db`, read by a second connection.
inline QString value(const QString &db, const QString &sql)
{
    return qxtest::peerValue(db, sql);
}

// Replaces the field's text by typing.
inline void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Clicks a button; a radio button or check box on its mark, where it takes
// clicks.
inline void click(QAbstractButton *b)
{
    QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName() + QLatin1Char(' ') + b->text()));
    const bool marked = qobject_cast<QRadioButton *>(b) || qobject_cast<QCheckBox *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, marked ? QPoint(6, b->height() / 2) : b->rect().center());
}

inline void clickTab(QTabWidget *pages, QWidget *page)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    QCOMPARE(pages->currentWidget(), page);
}

// The texts a drop-down's entry list paints, in list order.
inline QStringList shownEntries(QComboBox *box)
{
    QStringList out;
    QAbstractItemView *view = box->view();
    const auto *d = qobject_cast<const QStyledItemDelegate *>(view->itemDelegate());
    for (int i = 0; i < box->count(); ++i) {
        const QVariant v = view->model()->index(i, box->modelColumn()).data(Qt::DisplayRole);
        out << (d ? d->displayText(v, view->locale()) : v.toString());
    }
    return out;
}

// Drops the box down with F4 and clicks the entry painted as `shown`; false
// (the list closed again) when no entry is painted so. `entries` gets the
// texts of all the entries as painted.
inline bool pickShown(QComboBox *box, const QString &shown, QStringList *entries = nullptr)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView *view = box->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000))
        return false;
    const QStringList texts = shownEntries(box);
    if (entries)
        *entries = texts;
    const int row = texts.indexOf(shown);
    if (row < 0) {
        qWarning("no entry painted as %s among %s", qPrintable(shown), qPrintable(texts.join(QLatin1Char('|'))));
        box->hidePopup();
        return false;
    }
    if (!qxtest::clickCell(view, view->model()->index(row, box->modelColumn())))
        return false;
    return QTest::qWaitFor([view] { return !view->isVisible(); }, 5000);
}

} // namespace dttest
