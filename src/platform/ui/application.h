#pragma once

#include <QApplication>

namespace ui {

// The application object: an error that escapes a handler is caught here and shown through
// Dialogs::error instead of ending the program. Its locale is Hungarian whatever the system's.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the error dialog for an exception that reached the top of a handler.
void reportError(const std::exception& e);

} // namespace ui
