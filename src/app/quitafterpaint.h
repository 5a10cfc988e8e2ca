#pragma once
// Start-up measurement: with QX_QUIT_AFTER_PAINT set to the object name of a
// top-level window, the program quits as soon as that window has been shown
// and painted for the first time, after printing "painted=1" (and, when the
// launcher gave its start time in QX_BENCH_T0_NS, "launch_ms=" since then).
// Without the variable nothing is installed: the program is unchanged.
//
// Header only, and Qt only, so that the skeleton program the start-up is
// compared with detects its paint in exactly the same way.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

class TQuitAfterPaint : public QObject
{
public:
    TQuitAfterPaint(const QString &windowName, QObject *parent) : QObject(parent), FName(windowName) {}

    // Reads the variable once; call right after the application object exists.
    static void Install()
    {
        const QByteArray name = qgetenv("QX_QUIT_AFTER_PAINT");
        if (name.isEmpty())
            return;
        qApp->installEventFilter(new TQuitAfterPaint(QString::fromUtf8(name), qApp));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (FSeen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget *>(watched)->window()->objectName() != FName)
            return false;
        // The window and its children are painted in one pass of the event
        // that brought this paint: report once that pass is over, before
        // whatever else the pass queued (a high-priority event goes first).
        FSeen = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        std::printf("painted=1\n");
        if (const char *t0 = std::getenv("QX_BENCH_T0_NS")) {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
            std::printf("launch_ms=%.2f\n", double(now - std::strtoll(t0, nullptr, 10)) / 1e6);
        }
        std::fflush(stdout);
        // Leaves every running event loop, a modal dialog's included, and
        // drops the work the paint queued: the process ends here.
        QCoreApplication::exit(0);
        QCoreApplication::removePostedEvents(nullptr);
        return true;
    }

private:
    QString FName;
    bool FSeen = false;
};
