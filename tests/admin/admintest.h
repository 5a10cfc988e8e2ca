#pragma once
// What the tests of the administration windows share: a second connection
// that reads what the windows did, and the real message boxes and dialogs
// answered with keys as a user would.

#include "qxtest.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace admintest {

// One value read over a connection of its own ("<error: ...>" on failure,
// "" for no row).
inline QString value(const QString &db, const QString &sql)
{
    PGconn *c = PQconnectdb(qxtest::conninfo(db).constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    QString v;
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        v = QStringLiteral("<error: %1>").arg(QString::fromUtf8(PQresultErrorMessage(r)));
    else if (PQntuples(r) > 0)
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(c);
    return v;
}

// Answers the modal dialogs that come up, one after the other, each by its
// step (which types into it and presses keys); records the texts they showed.
class DialogKeys : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;
    explicit DialogKeys(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogKeys::poll);
        m_timer.start(10);
    }
    // A step that presses one key on the dialog.
    static Step key(Qt::Key k)
    {
        return [k](QDialog *d) { QTest::keyClick(d, k); };
    }
    QStringList texts;

private:
    void poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last || !dlg->isVisible() || m_steps.isEmpty())
            return;
        m_last = dlg;
        QString text;
        for (QLabel *l : dlg->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                text += l->text();
        texts << text;
        // the step runs after this call returns: a step that opens a
        // further box waits in that box's loop, where this timer must fire
        QTimer::singleShot(0, this, [d = QPointer<QDialog>(dlg), step = m_steps.takeFirst()] {
            if (d)
                step(d);
        });
    }
    QList<Step> m_steps;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

} // namespace admintest
