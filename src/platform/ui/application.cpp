#include "application.h"

#include "messageerror.h"
#include "dialogs.h"

#include <QLocale>

namespace ui {

namespace {

// What the toolkit formats by itself (the file chooser's types and sizes) is Hungarian whatever
// the system's locale; the program's own date and number texts do not depend on it.
void useHungarianLocale()
{
    QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    // whole numbers the toolkit shows by itself (in a grid) stay without group separators
    hungarian.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(hungarian);
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    useHungarianLocale();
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
