// Tab and Shift+Tab in every window go through the controls in the order the
// user reads them: top to bottom, left to right, the name bar before the
// page, the page's controls before the page tabs. One row per window, opened
// the way the user opens it; the focus put on its first control, Tab
// pressed again and again, the control that has the focus after each key
// written down, and the list compared with the reading order the row writes
// out (a disabled or hidden control is no stop). Shift+Tab from the first
// control goes the same way back. A control that takes Tab itself (an SQL
// editor types it) ends the walk, and Shift+Tab from the first control then
// comes to it from the other side. A grid that takes Tab steps through its
// cells and, after the last one, hands the focus to the control after it,
// where the next key typed lands. At each stop the control with the focus
// is on view and drawn otherwise than once the focus has left it: a stop
// the user cannot see (an empty list without a mark, a bar that only
// scrolls) is written into the walk with "!" after its name.
#include "qxtestpeer.h"
#include "qxclick.h"
#include "qxgridinput.h"

#include "admin/dbinfo/fdb.h"
#include "admin/roles/fuser.h"
#include "admin/roles/fuserlist.h"
#include "admin/stats/fperform.h"
#include "admin/tablespace/ftbs.h"
#include "datatools/backup/fexp.h"
#include "datatools/backup/fimp.h"
#include "datatools/datagen/fdatagen.h"
#include "datatools/loader/floader.h"
#include "editors/matrix/fmatrix.h"
#include "shell/edit/qxfinddlg.h"
#include "shell/options/feoption.h"
#include "shell/options/foption.h"
#include "sqltools/sqlwindow/fsql.h"
#include "shell/logon/flogon.h"
#include "shell/objectops/fgrep.h"
#include "shell/objectops/fsoption.h"
#include "shell/usercmd/fusrcmd.h"
#include "core/editor/qxsub_keys.h"
#include "core/qxsub.h"
#include "core/options/qxsub_globals.h"
#include "editors/keyed_register.h"
#include "editors/objwindows.h"
#include "editors/table/ftable.h"
#include "editors/define/qxwherepanel.h"
#include "data/frame/rdata.h"
#include "platform/ui/qxdialogs.h"
#include "shell/controls/qxgrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <vector>

// A step that stops the row when it failed (the helpers verify inside).
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace {

// How the row names the control with the focus: the control's own name; a
// part of a control (the line edit of a combo box, a grid's in-place editor,
// the tab bar of a page control) by the control it is part of; a group of
// radio buttons of which one is a single stop by the names of its visible
// buttons joined by "/", or by the group's name where its buttons have none.
QString nameOf(QWidget *w)
{
    if (auto *r = qobject_cast<QRadioButton *>(w); r && r->autoExclusive() && r->parentWidget()) {
        QStringList group;
        for (QObject *o : r->parentWidget()->children())
            if (auto *b = qobject_cast<QRadioButton *>(o); b && b->autoExclusive() && b->isVisible())
                group << b->objectName();
        if (!group.join(QString()).isEmpty())
            return group.join(QLatin1Char('/'));
    }
    if (auto *e = qobject_cast<TqxInplaceEditor *>(w))
        return e->Grid()->objectName();
    // a cell editor of a view: the view
    if (QWidget *p = w->parentWidget())
        if (auto *v = qobject_cast<QAbstractItemView *>(p->parentWidget()); v && v->viewport() == p)
            return nameOf(v);
    if (auto *b = qobject_cast<QToolButton *>(w); b && b->objectName().isEmpty() && b->defaultAction()
        && !b->defaultAction()->objectName().isEmpty())
        return b->defaultAction()->objectName();
    for (QWidget *x = w; x; x = x->parentWidget()) {
        const QString n = x->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            return n;
        if (x->isWindow())
            break;
    }
    return QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()));
}

// Where in the control the focus is: the current cell of a grid, so a Tab
// that keeps the focus in the grid but moves nowhere shows.
QString placeIn(QWidget *w)
{
    for (QWidget *x = w; x; x = x->parentWidget()) {
        if (auto *g = qobject_cast<TqxStringGrid *>(x))
            return QStringLiteral("%1,%2").arg(g->Col()).arg(g->Row());
        if (auto *v = qobject_cast<QAbstractItemView *>(x))
            return QStringLiteral("%1,%2").arg(v->currentIndex().column()).arg(v->currentIndex().row());
        if (x->isWindow())
            break;
    }
    return QString();
}

// The control the row names for the widget with the focus: the grid of a
// cell editor, the line edit's box, a radio button or a tool button itself.
QWidget *controlOf(QWidget *w)
{
    if (auto *e = qobject_cast<TqxInplaceEditor *>(w))
        return e->Grid();
    if (qobject_cast<QRadioButton *>(w) || qobject_cast<QToolButton *>(w))
        return w;
    for (QWidget *x = w; x; x = x->parentWidget()) {
        if (!x->objectName().isEmpty() && !x->objectName().startsWith(QLatin1String("qt_")))
            return x;
        if (x->isWindow())
            break;
    }
    return w;
}

QImage picture(QWidget *w)
{
    return w ? w->grab().toImage() : QImage();
}

bool takesTabAsText(QWidget *w)
{
    for (QWidget *x = w; x && !x->isWindow(); x = x->parentWidget())
        if (qobject_cast<QsciScintilla *>(x))
            return true;
    return false;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A control of the row's chain: "*" after a name marks a control that takes
// Tab as typing (the walk ends there), "#" a grid (the key typed after Tab
// leaves it lands in the next control).
QString bare(QString n)
{
    while (n.endsWith(QLatin1Char('*')) || n.endsWith(QLatin1Char('#')))
        n.chop(1);
    return n;
}

// Presses Tab (or Shift+Tab) from `first` until the focus comes back to it,
// leaves the window, stops moving or a control keeps the key; the controls
// passed, `first` included. `onLeave` is called with the control the focus
// came to each time it went from one control to another.
QStringList walk(QWidget *window, QWidget *first, bool back,
    const std::function<bool(const QString &from, const QString &to)> &onLeave = {})
{
    QStringList seen{nameOf(first)};
    QString last = seen.last();
    QString place = placeIn(first);
    // The control is seen to have the focus when it is on view and drawn
    // otherwise with the focus than without it. The first control, given
    // the focus by the test and not by a key, is drawn without it once the
    // walk has left it and with it when the walk comes back.
    const QPointer<QWidget> firstControl = controlOf(first);
    QImage firstLeft;
    auto unseen = [&seen](int at) { seen[at] += QLatin1Char('!'); };
    for (int i = 0; i < 400; ++i) {
        QWidget *from = focused();
        if (!from)
            return seen << QStringLiteral("<no focus>");
        const QPointer<QWidget> fromControl = controlOf(from);
        const QImage withFocus = picture(fromControl);
        QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *now = focused();
        if (!now)
            return seen << QStringLiteral("<no focus>");
        // A dialog's default button is drawn alike with the focus and
        // without it (the style marks the default button as the focused
        // one): not told here.
        const auto *button = qobject_cast<QPushButton *>(fromControl.data());
        if (fromControl && now != from && controlOf(now) != fromControl && !(button && button->isDefault())) {
            if (i == 0)
                firstLeft = picture(fromControl);
            else if (!fromControl->isVisible() || picture(fromControl) == withFocus)
                unseen(int(seen.size()) - 1);
        }
        if (now != window && !window->isAncestorOf(now))
            return seen << QStringLiteral("<outside: %1>").arg(nameOf(now));
        if (now == first || (first->focusProxy() && now == first->focusProxy())) {
            if (firstControl && !firstLeft.isNull() && picture(firstControl) == firstLeft)
                unseen(0);
            return seen;
        }
        const QString name = nameOf(now);
        const QString at = placeIn(now);
        if (name == last) {
            if (takesTabAsText(now)) {
                seen.last() += QLatin1Char('*');
                return seen;
            }
            if (at == place)
                return seen << QStringLiteral("<stuck in %1 at %2>").arg(name, at);
            place = at;
            continue;
        }
        if (onLeave && !onLeave(last, name))
            return seen << name;
        // a control that takes Tab as typing is where the walk ends
        if (takesTabAsText(now)) {
            QWidget *before = now;
            QTest::keyClick(now, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            if (focused() == before)
                return seen << name + QLatin1Char('*');
            QTest::keyClick(focused(), back ? Qt::Key_Tab : Qt::Key_Backtab, back ? Qt::NoModifier : Qt::ShiftModifier);
        }
        seen << name;
        last = name;
        place = at;
    }
    return seen << QStringLiteral("<endless>");
}

// The text a key typed into the control put there, for the controls that
// show typing.
QString typedText(QWidget *w)
{
    for (QWidget *x = w; x && !x->isWindow(); x = x->parentWidget()) {
        if (auto *g = qobject_cast<TqxStringGrid *>(x))
            return g->EditorMode() ? g->InplaceEditor()->text() : g->Cells(g->Col(), g->Row());
        if (auto *c = qobject_cast<QComboBox *>(x))
            return c->isEditable() ? static_cast<QComboBox *>(c)->lineEdit()->text() : QString();
        if (auto *e = qobject_cast<QLineEdit *>(x))
            return e->text();
    }
    return QString();
}

bool showsTyping(QWidget *w)
{
    for (QWidget *x = w; x && !x->isWindow(); x = x->parentWidget()) {
        if (auto *c = qobject_cast<QComboBox *>(x))
            return c->isEditable() && c->isEnabled();
        if (auto *e = qobject_cast<QLineEdit *>(x))
            return !e->isReadOnly();
    }
    return false;
}

} // namespace

class TestFocusChain : public QObject
{
    Q_OBJECT

    QString db;
    std::unique_ptr<TfrmMain> main;
    TfrmObject *session = nullptr;

    // The window the object list opens for the object (a new one when the
    // name is empty), shown and active.
    QWidget *open(ObjectKind::Code kind, const QString &schema, const QString &name, const QString &table = QString(),
                  TOpenMode mode = omDefine)
    {
        auto *w = session->OpenObject(kind, schema, name, mode, false, 0, 0, table);
        if (w) {
            w->show();
            if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
                return nullptr;
        }
        return w;
    }

    // A window made by its constructor (a tool window of the session or a
    // dialog of the main window), shown and active.
    QWidget *shown(QWidget *w)
    {
        if (!w)
            return nullptr;
        w->show();
        if (!QTest::qWaitForWindowExposed(w) || !qxtest::makeActive(w))
            return nullptr;
        return w;
    }

    using Opener = std::function<QWidget *(TestFocusChain *)>;
    struct Row {
        const char *name;
        Opener open;
        // the controls in reading order, the first one first
        QStringList chain;
    };
    static const std::vector<Row> &rows();

private slots:
    void initTestCase()
    {
        QX_REQUIRE_SERVER();
        qxsubInitialize();
        InstallFormSessionHooks();
        qxOption.ShowDDL = false;
        RegisterViewSeqSchemaWindows();
        RegisterKeyedEditors();
        TfrmTable::Register();
        db = qxtest::createDatabase(QStringLiteral("focuschain"));
        qxtest::execOn(db,
            QStringLiteral("CREATE SCHEMA s;"
                           "CREATE TABLE s.w (a int PRIMARY KEY, b text);"
                           "CREATE INDEX w_b ON s.w (b);"
                           "CREATE VIEW s.v AS SELECT a, b FROM s.w;"
                           "CREATE FUNCTION s.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
                           "CREATE TRIGGER w_t BEFORE INSERT ON s.w FOR EACH ROW EXECUTE FUNCTION s.f();"
                           "CREATE RULE w_r AS ON UPDATE TO s.w DO ALSO NOTIFY w;"
                           "CREATE SEQUENCE s.q;"
                           "CREATE TABLE s.d (note text, id int PRIMARY KEY);"
                           "INSERT INTO s.d VALUES ('one', 1), ('two', 2);"));
        // a caret that blinks would be drawn or not as the picture is taken
        QApplication::setCursorFlashTime(0);
        qxui::Dialogs::setResponder(nullptr);
        main = std::make_unique<TfrmMain>();
        main->resize(1100, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        session = qxtest::logon(main.get(), db);
    }
    void cleanupTestCase()
    {
        if (session)
            qxtest::closeSession(session);
        main.reset();
    }

    void tabGoesInReadingOrder_data()
    {
        QTest::addColumn<int>("which");
        for (size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << int(i);
    }
    void tabGoesInReadingOrder()
    {
        QFETCH(int, which);
        Row row = rows()[size_t(which)];
        row.chain.removeAll(QString());   // a control this server does not show
        QPointer<QWidget> w = row.open(this);
        auto gone = qScopeGuard([this, &w] {
            // a Tab typed into an editor is a change: not kept
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_N));
            qxtest::discardWindow(w);
            for (QMdiSubWindow *sub : main->mdiMain->subWindowList())
                if (sub->widget() != session)
                    qxtest::discardWindow(sub->widget());
        });
        QVERIFY(w);
        QString firstName = bare(row.chain.first());
        QWidget *first = w->findChild<QWidget *>(firstName.section(QLatin1Char('/'), 0, 0));
        // a page control named first: the walk starts on its tabs
        if (auto *pages = qobject_cast<QTabWidget *>(first))
            first = pages->tabBar();
        if (firstName == QLatin1String("?")) {
            // a row still to be written: its walk from the window's first stop
            for (QWidget *x = w->nextInFocusChain(); x && x != w; x = x->nextInFocusChain())
                if (w->isAncestorOf(x) && x->isVisible() && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus)) {
                    first = x;
                    break;
                }
            QVERIFY(first);
            firstName = nameOf(first);
        }
        QVERIFY2(first, qPrintable(firstName + QStringLiteral(": no such control")));
        auto start = [&] {
            first->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY2_WITH_TIMEOUT(focused() && nameOf(focused()) == firstName,
                qPrintable(QStringLiteral("the focus is on %1").arg(focused() ? nameOf(focused()) : QStringLiteral("nothing"))),
                5000);
        };

        // forward to the first control that keeps Tab, or round
        QStringList ahead;
        for (const QString &n : row.chain) {
            ahead << n;
            if (n.endsWith(QLatin1Char('*')))
                break;
        }
        // back from the first control to the last control that keeps Tab
        QStringList behind{row.chain.first()};
        for (int i = int(row.chain.size()) - 1; i > 0; --i) {
            behind << row.chain.at(i);
            if (row.chain.at(i).endsWith(QLatin1Char('*')))
                break;
        }
        auto withoutGridMarks = [](QStringList l) {
            for (QString &n : l)
                if (n.endsWith(QLatin1Char('#')))
                    n.chop(1);
            return l;
        };
        STEP(start());
        const QStringList forward = walk(w, focused(), false);
        STEP(start());
        const QStringList backward = walk(w, focused(), true);
        if (qEnvironmentVariableIsSet("QX_FOCUS_DUMP")) {
            // where each stop stands in the window, to read the walk against the layout
            QStringList at;
            for (const QString &n : forward) {
                QWidget *c = w->findChild<QWidget *>(bare(n).section(QLatin1Char('/'), 0, 0));
                if (c)
                    at << QStringLiteral("%1@%2,%3").arg(bare(n)).arg(c->mapTo(w, QPoint(0, 0)).x()).arg(c->mapTo(w, QPoint(0, 0)).y());
                else
                    at << bare(n);
            }
            qInfo().noquote() << row.name << "\n  Tab:      " << forward.join(QStringLiteral(", "))
                              << "\n  Shift+Tab:" << backward.join(QStringLiteral(", ")) << "\n  at:       " << at.join(QStringLiteral(" "));
        }
        QCOMPARE(forward, withoutGridMarks(ahead));
        QCOMPARE(backward, withoutGridMarks(behind));

        // after Tab out of each grid, the key typed lands in the next control
        for (int i = 0; i < row.chain.size(); ++i) {
            if (!row.chain.at(i).endsWith(QLatin1Char('#')))
                continue;
            const QString grid = bare(row.chain.at(i));
            const QString next = bare(row.chain.value(i + 1, row.chain.first()));
            STEP(start());
            bool left = false;
            walk(w, focused(), false, [&](const QString &from, const QString &) {
                left = from == grid;
                return !left;
            });
            QVERIFY2(left, qPrintable(QStringLiteral("Tab never left %1").arg(grid)));
            QWidget *at = focused();
            QCOMPARE(nameOf(at), next);
            const QString before = typedText(at);
            QTest::keyClick(at, Qt::Key_Z);
            QCOMPARE(nameOf(focused()), next);
            if (showsTyping(at))
                QVERIFY2(typedText(focused()).compare(before + QLatin1Char('z'), Qt::CaseInsensitive) == 0
                        || typedText(focused()).compare(QStringLiteral("z"), Qt::CaseInsensitive) == 0,
                    qPrintable(QStringLiteral("%1 shows [%2] after z").arg(next, typedText(focused()))));
        }
    }

    // On the data page a value typed into a condition cell is kept as Tab
    // leaves the condition grid; the focus comes to the rows, on view and
    // marked, and the text typed next replaces the current cell's value
    // (the cell editor holds it selected) and reaches the server when the
    // record is left by Down.
    void dataPageTabFromConditionToRows()
    {
        auto *w = qobject_cast<TfrmTable *>(
            open(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("d"), QString(), omData));
        auto gone = qScopeGuard([this, w] {
            qxtest::DialogKeys keys({}, qxtest::DialogKeys::key(Qt::Key_N));
            qxtest::discardWindow(w);
        });
        QVERIFY(w);
        TqxWherePanel *p = w->pnlWhere;
        if (!p->btnWhere->isChecked())
            QTest::mouseClick(p->btnWhere, Qt::LeftButton);
        if (!w->fraData->btnUpdate->isChecked())
            QTest::mouseClick(w->fraData->tolLeft->widgetForAction(w->fraData->btnUpdate), Qt::LeftButton);
        QTRY_COMPARE(w->fraData->Model()->rowCount() > 0, true);
        TqxStringGrid *g = p->grdWhere;
        int rowId = -1;
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->Cells(0, r) == QLatin1String("id"))
                rowId = r;
        QVERIFY2(rowId > 0, "the condition grid lists no row for id");
        STEP(qxtest::typeIntoCell(g, 1, rowId, QStringLiteral("1"), false));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(g->Cells(1, rowId), QStringLiteral("1"));
        QWidget *at = focused();
        QVERIFY(at);
        QCOMPARE(nameOf(at), QStringLiteral("grdData1"));
        QVERIFY(at->isVisible());
        // the record the rows show first (the server's order)
        const QString id = w->fraData->Model()->ValueText(w->fraData->grdData1->CurrentRecord(), 1);
        QVERIFY(!id.isEmpty());
        // each key to where the focus is: the first one opens the cell's editor
        for (const QChar c : QStringLiteral("typed"))
            QTest::keyClick(focused(), c.toLatin1());
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(qxtest::peerValue(db, QStringLiteral("SELECT string_agg(id::text, ',') FROM s.d WHERE note = 'typed'")),
            id);
    }
};

// The reading order of each window, written from the window's layout: the
// name bar left to right, then the page from the top, then the page tabs.
const std::vector<TestFocusChain::Row> &TestFocusChain::rows()
{
    static const std::vector<Row> all = {
        {"new trigger",
            [](TestFocusChain *t) { return t->open(ObjectKind::Trigger, QStringLiteral("s"), QString()); },
            {"cmbSchema", "cmbTableName", "txtName", "rdoBefore/rdoAfter/rdoInstead", "chkInsert", "chkUpdate",
                "chkDelete", "chkTruncate", "chkRow", "txtWhen", "chkConstraint", "cmbFncSkm", "cmbFncNm", "pagObject"}},
        {"new rule", [](TestFocusChain *t) { return t->open(ObjectKind::Rule, QStringLiteral("s"), QString()); },
            {"cmbSchema", "cmbTable", "txtName", "rdoSelect/rdoInsert/rdoUpdate/rdoDelete", "rdoAlso/rdoInstead",
                "txtWhere*", "txtAction*", "pagObject"}},
        {"existing rule",
            [](TestFocusChain *t) {
                return t->open(ObjectKind::Rule, QStringLiteral("s"), QStringLiteral("w_r"), QStringLiteral("w"));
            },
            {"rdoSelect/rdoInsert/rdoUpdate/rdoDelete", "rdoAlso/rdoInstead", "txtWhere*", "txtAction*", "pagObject"}},
        {"new sequence",
            [](TestFocusChain *t) { return t->open(ObjectKind::Sequence, QStringLiteral("s"), QString()); },
            {"cmbSchema", "txtName", "txtLastNo", "chkNoMin", "chkNomax", "txtInc", "chkCycle", "txtCache", "chkOwned",
                "pagObject"}},
        {"existing sequence",
            [](TestFocusChain *t) { return t->open(ObjectKind::Sequence, QStringLiteral("s"), QStringLiteral("q")); },
            {"txtLastNo", "chkNoMin", "chkNomax", "txtInc", "chkCycle", "txtCache", "chkOwned", "pagObject"}},
        {"existing trigger",
            [](TestFocusChain *t) {
                return t->open(ObjectKind::Trigger, QStringLiteral("s"), QStringLiteral("w_t"), QStringLiteral("w"));
            },
            {"rdoBefore/rdoAfter/rdoInstead", "chkInsert", "chkUpdate", "chkDelete", "chkRow", "txtWhen", "chkConstraint",
                "cmbFncSkm", "cmbFncNm", "txtParam", "pagObject"}},
        {"new table", [](TestFocusChain *t) { return t->open(ObjectKind::Table, QStringLiteral("s"), QString()); },
            {"cmbSchema", "txtName", "txtComment", "btnColInsert", "btnColDelete", "grdColumn#", "lstConst",
                "pagObject"}},
        {"existing table",
            [](TestFocusChain *t) { return t->open(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("w")); },
            {"txtComment", "btnColInsert", "btnColDelete", "actColDown", "grdColumn#", "lstConst", "pagObject"}},
        {"new index",
            [](TestFocusChain *t) {
                return t->open(ObjectKind::Index, QStringLiteral("s"), QString(), QStringLiteral("w"));
            },
            {"cmbSchema", "txtName", "cmbTableName", "cmbIndexType", "cmbMethod", "chkUnique", "chkHash", "lstIdxCol",
                "btnIns", "btnDel", "lstTabCol", "txtWhere", "pagObject"}},
        {"existing index",
            [](TestFocusChain *t) { return t->open(ObjectKind::Index, QStringLiteral("s"), QStringLiteral("w_b")); },
            {"cmbTableName", "cmbIndexType", "cmbMethod", "chkUnique", "chkHash", "lstIdxCol", "btnIns", "btnDel",
                "lstTabCol", "txtWhere", "pagObject"}},
        {"new constraint",
            [](TestFocusChain *t) {
                return t->open(ObjectKind::Constraint, QStringLiteral("s"), QString(), QStringLiteral("w"));
            },
            {"cmbSchema", "txtName", "cmbTableName", "cmbConstType", "lstIdxCol", "btnInsAll", "btnIns", "btnDel",
                "btnDelAll", "lstTabCol", "pagObject"}},
        {"existing constraint",
            [](TestFocusChain *t) {
                return t->open(ObjectKind::Constraint, QStringLiteral("s"), QStringLiteral("w_pkey"), QStringLiteral("w"));
            },
            {"lstIdxCol", "btnInsAll", "btnIns", "btnDel", "btnDelAll", "lstTabCol", "pagObject"}},
        {"new view", [](TestFocusChain *t) { return t->open(ObjectKind::View, QStringLiteral("s"), QString()); },
            {"cmbSchema", "txtName", "txtSource*", "pagObject"}},
        {"existing view",
            [](TestFocusChain *t) { return t->open(ObjectKind::View, QStringLiteral("s"), QStringLiteral("v")); },
            {"txtComment", "grdColumn#", "pagObject"}},
        {"new schema", [](TestFocusChain *t) { return t->open(ObjectKind::Schema, QString(), QString()); },
            {"txtName", "cmbOwner", "chkCreate", "chkUsage", "chkRole", "chkUser", "pagObject"}},
        {"existing schema",
            [](TestFocusChain *t) { return t->open(ObjectKind::Schema, QString(), QStringLiteral("s")); }, {"cmbOwner", "chkCreate", "chkUsage", "chkRole", "chkUser", "pagObject"}},
        {"log-on", [](TestFocusChain *t) { return t->shown(new TfrmLogon(t->main.get())); }, {"lstUserID", "txtUserID", "txtPassword", "txtHost", "txtPort", "txtDatabase", "txtSchema", "chkSave", "btnCancel"}},
        {"full-text search", [](TestFocusChain *t) { return t->shown(new TfrmGrep(t->main.get())); }, {"txtGrepWord", "rdoObject0/rdoObject1/rdoObject2/rdoObject3", "chkCharCase", "btnOk", "btnCancel"}},
        {"script output options", [](TestFocusChain *t) { return t->shown(new TfrmScriptOption(t->session, t->main.get())); },
            {"chkOneScript", "chkDir", "chkSameName", "txtDir", "btnDialog", "cmbNameTable", "rdoOwner0/rdoOwner1/rdoOwner2",
                "chkIndex", "chkInsert", "chkStorage", "chkListViewCol", "chkGrant", "chkNullLine", "btnOk", "btnCancel"}},
        {"user commands", [](TestFocusChain *t) { return t->shown(new TfrmUserCommand(t->main.get())); }, {"lstCommand", "txtName", "txtSeq", "hotCommand", "chkDialog", "chkError", "txtSQL*"}},
        {"find and replace", [](TestFocusChain *t) { return t->shown(new TqxFindDialog(t->main.get(), true)); }, {"txtFind", "txtReplace", "chkMatchCase", "btnFindNext", "btnReplace", "btnReplaceAll", "btnCancel"}},
        {"new tablespace",
            [](TestFocusChain *t) { return t->shown(TfrmTBS::Create(t->session, QString(), omDefine)); },
            {"txtName", "cmbOwner", "txtDir", "btnDir", "grdTbsOption#", "chkRole", "txtComment", "pagObject"}},
        {"existing tablespace",
            [](TestFocusChain *t) { return t->shown(TfrmTBS::Create(t->session, QStringLiteral("pg_default"), omDefine)); },
            {"cmbOwner", "txtDir", "btnDir", "grdTbsOption#", "chkRole", "txtComment", "pagObject"}},
        {"new role", [](TestFocusChain *t) { return t->shown(TfrmRole::Create(t->session, QString(), omDefine)); },
            {"txtName", "chkSuperUser", "chkCreateDB", "chkCreateRole", "chkSucParRole", "chkReplication", "chkRole",
                "chkSchema", "lstObj", "txtComment", "pagObject"}},
        // the password and limit fields on the left, the privileges beside them
        {"new user", [](TestFocusChain *t) { return t->shown(TfrmUser::Create(t->session, QString(), omDefine)); },
            {"txtName", "txtPassword1", "txtPassword2", "chkPass", "txtConRest", "chkSuperUser", "chkCreateDB",
                "chkCreateRole", "chkSucParRole", "chkReplication", "chkRole", "chkSchema", "lstObj", "txtComment",
                "pagObject"}},
        {"existing user",
            [](TestFocusChain *t) { return t->shown(TfrmUser::Create(t->session, qxtest::server().user, omDefine)); },
            {"txtPassword1", "txtPassword2", "chkPass", "txtConRest", "chkSuperUser", "chkCreateDB", "chkCreateRole",
                "chkSucParRole", "chkReplication", "chkRole", "chkSchema", "lstObj", "txtComment", "pagObject"}},
        // the editor types Tab; the result grid, empty before a run, passes it
        // on (the button bar at its left only scrolls, no stop)
        {"SQL", [](TestFocusChain *t) { return t->shown(new TfrmSQL(t->session)); },
            {"pagData", "txtSQL*", "grdData1"}},
        // the data page, its rows shown: from the condition grid on to the
        // rows, the button bar between them no stop
        {"table data",
            [](TestFocusChain *t) -> QWidget * {
                auto *w = qobject_cast<TfrmTable *>(
                    t->open(ObjectKind::Table, QStringLiteral("s"), QStringLiteral("d"), QString(), omData));
                if (!w)
                    return nullptr;
                // the conditions shown and the rows editable, by their buttons
                if (!w->pnlWhere->btnWhere->isChecked())
                    QTest::mouseClick(w->pnlWhere->btnWhere, Qt::LeftButton);
                if (!w->fraData->btnUpdate->isChecked())
                    QTest::mouseClick(w->fraData->tolLeft->widgetForAction(w->fraData->btnUpdate), Qt::LeftButton);
                return w;
            },
            {"btnExec", "btnField", "btnWhere", "btnGrdWhereClear", "btnExecSQL", "cmbWhere", "txtRecord",
                "grdWhere#", "grdData1", "pagObject"}},
        {"statistics", [](TestFocusChain *t) { return t->shown(TfrmPerform::ShowWindow(t->session)); },
            {"txtLogCount", "chkInc", "lstDbStat", "txtHint", "pgcMain"}},
        {"server information", [](TestFocusChain *t) { return t->shown(TfrmDB::ShowWindow(t->session)); },
            {"lstDbList", "lstDbInfo", "pgcMain"}},
        {"user list", [](TestFocusChain *t) { return t->shown(TfrmUserList::Create(t->session)); },
            {"lstObject", "pagUser"}},
        {"matrix", [](TestFocusChain *t) { return t->shown(new TfrmMatrix(t->session)); },
            {"grdMatrix#", "pagMatrix"}},
        // the options page, as the window opens on it
        {"export", [](TestFocusChain *t) { return t->shown(TfrmExp::ShowWindow(t->session, 0, {}, {})); },
            {"btnExec", "btnExit", "rdoUserID", "chkPreData", "chkSecData", "chkPostData", "chkData", "chkSchema",
                "chkOwner", "chkGrants", "chkTablespaces", "chkUnlogTbl", "chkSecuritylbl", "chkCreateDataBase",
                "chkDropDataBase", "chkColumnInserts", "chkInserts", "chkDollarQuoting", "chkAuthorization", "chkOid",
                "chkQuote", "chkSerializable", "txtTimeOut", "chkLog", "txtLogFile", "btnLogFile", "txtExpPgm",
                "btnExpPgm", "pagMain"}},
        {"import", [](TestFocusChain *t) { return t->shown(TfrmImp::ShowWindow(t->session)); },
            {"btnExec", "btnExit", "rdoFormat", "txtJobNo", "cmbRoleName", "rdoMode", "txtImpFile", "btnImpFile",
                "pagMain"}},
        {"test data",
            [](TestFocusChain *t) {
                return t->shown(new TfrmDataGenerate(t->session, QStringLiteral("s"), QStringLiteral("w")));
            },
            {"rdoNormal/rdoParent/rdoUpdate", "txtCount", "lstColumn", "cmbSetType", "txtNumFrom", "txtMarume",
                "pagMain"}},
        {"loader", [](TestFocusChain *t) { return t->shown(TfrmLoader::ShowWindow(t->session, {}, {})); },
            {"btnExec", "btnExit", "txtSaveDir", "btnExpFile", "rdoOutput", "lstSelectTo", "btnAddAllTo", "btnAddTo",
                "btnDelTo", "btnDelAllTo", "lstAllTo", "rdoFormatTo", "cmbEncodingTo", "txtDelimiterTo", "txtNullTo",
                // a server before 12 has tables with OIDs: their box under the NULL text is one more stop
                qxtest::serverVersion() < 120000 ? "chkOidTo" : "", "pagLoader"}},
        {"options", [](TestFocusChain *t) { return t->shown(new TfrmOption(t->main.get())); },
            {"btnTable", "btnIndex", "btnView", "btnFunc", "btnType", "btnTrigger", "btnSeq", "btnConst", "btnRule",
                "chkUserFirst", "chkData", "chkProgress", "chkRowSelect", "chkDelErr", "chkFind", "chkFindAuto",
                "pagOption", "btnOk", "btnCancel", "btnHelp", "rdoSort"}},
        {"editor options",
            [](TestFocusChain *t) { return t->shown(new TfrmEditorOption(&prpEditor, t->main.get())); },
            {"chkAutoIndent", "chkBackSpaceUnIndent", "chkFreeCaret", "chkInTab", "chkNextLine", "chkTabIndent",
                "chkSoftTab", "spnTabSize", "chkSelMove", "pagEditor", "btnOk", "btnCancel", "btnHelp"}},
    };
    return all;
}

QX_TEST_MAIN(TestFocusChain)
#include "tst_focuschain.moc"
