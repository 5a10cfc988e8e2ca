#include "qxexcept.h"

#include "qxdialogs.h"

#include <QDebug>

namespace qxui {

void Abort()
{
    throw EAbort();
}

void showException(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e) || dynamic_cast<const Reported *>(&e))
        return;
    Dialogs::message(QString::fromUtf8(e.what()), QMessageBox::Critical);
}

void showException(std::exception_ptr e)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        showException(ex);
    } catch (...) {
        Dialogs::message(QStringLiteral("予期しないエラーが発生しました。"), QMessageBox::Critical);
    }
}

QxApplication::QxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool QxApplication::notify(QObject *receiver, QEvent *event)
{
    // Every command of the program runs inside some event handler; an
    // exception it throws ends the command, is shown, and the program goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return true;
    }
}

} // namespace qxui
