#include "application.h"

#include "messageerror.h"
#include "dialogs.h"

namespace ui {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        Dialogs::error(QStringLiteral("Ismeretlen hiba történt."));
    }
    return false;
}

void reportError(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const MessageError*>(&e))
        Dialogs::error(error->message());
    else
        Dialogs::error(QString::fromUtf8(e.what()));
}

} // namespace ui
