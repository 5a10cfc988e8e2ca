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

// Which windows are up and which one has the activation, for a message.
inline QString windowsSeen()
{
    auto name = [](QObject *o) {
        return o ? QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('/') + o->objectName()
                 : QStringLiteral("none");
    };
    QString seen = QStringLiteral("active %1, focus window %2:").arg(name(QApplication::activeWindow()),
                                                                      name(QGuiApplication::focusWindow()));
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible())
            seen += QLatin1Char(' ') + name(t) + QLatin1String(t->isActiveWindow() ? " (active)" : "");
    return seen;
}

// Answers the next modal dialog with `answer` once it is up. Keys and
// mnemonics go to the active window: a dialog that is up but not active
// (another window took the activation after it was shown, as a slow machine
// may order it) is made active first, as the user's click into it would.
// An answer made only of events sent to the dialog's own widgets (clicks,
// a key on a focused control) does not need the activation: without
// `needActive` a dialog that could not be made active is answered all the
// same, and which window held the activation is printed.
template <typename Dlg>
void whenShown(std::function<void(Dlg *)> answer, bool needActive = true)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, needActive] {
        auto *d = qobject_cast<Dlg *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (!d->isActiveWindow()) {
            d->activateWindow();
            QApplication::setActiveWindow(d);
            if (!QTest::qWaitForWindowActive(d)) {
                const QString seen = QStringLiteral("the dialog could not be made active; ") + windowsSeen();
                if (needActive) {
                    QTest::qFail(qPrintable(seen), __FILE__, __LINE__);
                    d->reject();
                    return;
                }
                qWarning("%s", qPrintable(seen));
            }
        }
        answer(d);
    });
    timer->start();
}
