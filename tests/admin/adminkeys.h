#pragma once
// Answers the dialogs of the administration windows as the user does, with
// real mouse clicks and keys, and keeps what each one showed: the DDL
// preview (started), the script window (its log kept, then closed), the
// question with check boxes (the first box ticked when asked, then Yes),
// message boxes (Yes where offered, else Enter).

#include "common/fddlexec.h"
#include "fobject.h"
#include "qxcomctrls.h"
#include "qxforms.h"
#include "qxtest.h"
#include "common/fddlpreview.h"
#include "qxmemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <libpq-fe.h>

class AdminKeys : public QObject
{
public:
    explicit AdminKeys(bool tickFirstBox = false) : m_tick(tickFirstBox)
    {
        connect(&m_timer, &QTimer::timeout, this, &AdminKeys::poll);
        m_timer.start(10);
    }
    QStringList previews;   // texts of the DDL previews
    QStringList logs;       // texts of the script windows
    QStringList messages;   // texts of the message boxes and questions
    QStringList checks;     // captions of the question's check boxes

private:
    void poll()
    {
        if (TfrmDDLExec *x = TfrmDDLExec::Current(); x && x->EndProc() && x != m_lastExec) {
            m_lastExec = x;
            logs << x->txtLog->text();
            QTest::mouseClick(x->btnCancel, Qt::LeftButton);
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        if (auto *p = qobject_cast<TfrmDDLPreview *>(modal)) {
            m_last = modal;
            previews << p->txtLog->text();
            QTest::mouseClick(p->btnOK, Qt::LeftButton);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_last = modal;
            messages << box->text();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        if (modal->objectName() == QLatin1String("dlgCheckMessage")) {
            m_last = modal;
            if (auto *l = modal->findChild<QLabel *>(QStringLiteral("Message")))
                messages << l->text();
            const QList<QCheckBox *> boxes = modal->findChildren<QCheckBox *>();
            for (QCheckBox *c : boxes)
                checks << c->text();
            if (m_tick && !boxes.isEmpty() && !boxes.first()->isChecked())
                QTest::mouseClick(boxes.first(), Qt::LeftButton, {}, QPoint(6, boxes.first()->height() / 2));
            auto *bb = modal->findChild<QDialogButtonBox *>();
            QPushButton *yes = bb ? bb->button(QDialogButtonBox::Yes) : nullptr;
            if (yes)
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        }
    }

    bool m_tick;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    QPointer<TfrmDDLExec> m_lastExec;
};

namespace admintest {

// The first value of the first row, read by a connection of the test's own.
inline QString value(const QString &db, const QString &sql)
{
    PGconn *c = PQconnectdb(qxtest::conninfo(db).constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
        ? QString::fromUtf8(PQgetvalue(r, 0, 0))
        : QStringLiteral("<error: %1>").arg(QString::fromUtf8(PQresultErrorMessage(r)));
    PQclear(r);
    PQfinish(c);
    return v;
}

// A mouse click on the tool bar button of an action.
inline void clickButton(QToolBar *bar, QAction *a)
{
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

inline int rowOf(TqxListView *l, const QString &caption)
{
    for (int i = 0; i < l->ItemCount(); ++i)
        if (l->Item(i)->Caption() == caption)
            return i;
    return -1;
}

// Selects the rows by mouse: a click on the first, Ctrl+click on the rest.
inline void selectRows(TqxListView *l, const QStringList &captions)
{
    bool first = true;
    for (const QString &c : captions) {
        const int row = rowOf(l, c);
        QVERIFY2(row >= 0, qPrintable(c));
        l->scrollTo(l->model()->index(row, 0));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers() : Qt::ControlModifier,
                          l->visualRect(l->model()->index(row, 0)).center());
        first = false;
    }
    QCOMPARE(l->SelCount(), int(captions.size()));
}

// Closes a window without its questions, then the session.
inline void done(QWidget *w, TfrmObject *s)
{
    if (auto *f = qobject_cast<TqxForm *>(w)) {
        f->SetModified(false);
        f->close();
    }
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace admintest
