#pragma once
// What the window tests share: a value read back over a connection of the
// test's own (what the window did, seen from outside), and the modal
// dialogs a window brings up answered with keys, as a user would.

#include "qxtest.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace qxtest {

// The first value of the first row of `sql` on `db`, read by a connection of
// its own: "" for no row, "<error: ...>" when the statement failed.
inline QString peerValue(const QString &db, const QString &sql)
{
    PGconn *c = PQconnectdb(conninfo(db).constData());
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
// step (which types into it and presses keys), and the ones after the
// steps by `rest` (none: they are left to the test); records the texts of
// the labels each showed.
class DialogKeys : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;
    explicit DialogKeys(QList<Step> steps, Step rest = {}) : m_steps(std::move(steps)), m_rest(std::move(rest))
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
        if (!dlg || dlg == m_last || !dlg->isVisible() || (m_steps.isEmpty() && !m_rest))
            return;
        m_last = dlg;
        QString text;
        for (QLabel *l : dlg->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                text += l->text();
        texts << text;
        const Step step = m_steps.isEmpty() ? m_rest : m_steps.takeFirst();
        // the step runs after this call returns: a step that opens a
        // further box waits in that box's loop, where this timer must fire
        QTimer::singleShot(0, this, [d = QPointer<QDialog>(dlg), step] {
            if (d)
                step(d);
        });
    }
    QList<Step> m_steps;
    Step m_rest;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

} // namespace qxtest
