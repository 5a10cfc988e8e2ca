#pragma once
// What the builder's tests share.

#include <QApplication>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QtTest>

#include <functional>

// Layout-free form of a statement: blanks collapsed, none around commas,
// before or inside parentheses (the layout is the formatter's business, not
// the builder's).
inline QString flatSQL(const QString &sql)
{
    QString s = sql.simplified();
    static const QRegularExpression comma(QStringLiteral("\\s*,\\s*"));
    static const QRegularExpression open(QStringLiteral("\\s*\\(\\s*"));
    static const QRegularExpression close(QStringLiteral("\\s+\\)"));
    s.replace(comma, QStringLiteral(","));
    s.replace(open, QStringLiteral("("));
    s.replace(close, QStringLiteral(")"));
    return s;
}

// Answers the next modal dialog with `answer` once it is up. Keys and
// mnemonics go to the active window: a dialog that is up but not active
// (another window took the activation after it was shown, as a slow machine
// may order it) is made active first, as the user's click into it would.
template <typename Dlg>
void whenShown(std::function<void(Dlg *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto *d = qobject_cast<Dlg *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (!d->isActiveWindow()) {
            d->activateWindow();
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d)) {
                QTest::qFail("the dialog could not be made active", __FILE__, __LINE__);
                d->reject();
                return;
            }
        }
        answer(d);
    });
    timer->start();
}
