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

using qxtest::pickShown;
using qxtest::shownEntries;

} // namespace dttest
