#pragma once
// What the data tool tests share: reading a value back over a connection of
// their own, and typing and clicking the user's way.

#include "qxtestpeer.h"
#include "qxclick.h"
#include "core/options/qxsub_optrec.h"
#include "datatools/common/toolargs.h"
#include "datatools/common/toolrun.h"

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

// The whole of a database as one archive in the custom format, made by the
// dump program of this machine.
inline void dumpWhole(const QString &db, const QString &archive)
{
    const qxtest::ServerParams p = qxtest::server();
    TExpOption o;
    o.Format = 1;
    o.ExpFile = archive;
    datatools::TToolContext c;
    c.Conn = {p.host, p.port, p.user, db};
    c.DBVer = 999999;
    c.ServerVersion = 150000;
    const datatools::TToolRunResult dump =
        datatools::RunTool(QStringLiteral("pg_dump"), datatools::DumpArguments(o, c), p.user, p.password, {});
    QVERIFY2(dump.Succeeded(), qPrintable(dump.Lines.join(QLatin1Char('\n'))));
}

using qxtest::pickShown;
using qxtest::shownEntries;

} // namespace dttest
