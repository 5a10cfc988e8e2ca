#include "platform/ui/qxexcept.h"

#include "platform/ui/qxdialogs.h"
#include "platform/pg/pgerror.h"

#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

namespace qxui {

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

QString exceptionText(const std::exception &e)
{
    if (const auto *server = dynamic_cast<const pg::Error *>(&e))
        return server->fullText();
    return QString::fromUtf8(e.what());
}

QString exceptionText(std::exception_ptr e)
{
    if (!e)
        return QString();
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return exceptionText(x);
    } catch (...) {
        return QString();
    }
}

QxApplication::QxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The program speaks Japanese whatever the system's language: Qt's own
    // texts (standard buttons, the file dialog, editing menus) too. Without
    // the translation file they stay English.
    auto *qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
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
