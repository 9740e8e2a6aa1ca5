#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace shell {

// The windows of the other subsystems, as the main window knows them: by class name.
// Each library registers its windows at start-up (registerWindows() of registers, invoicing,
// reports, taxreport), so that the shell depends on none of them.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;

void registerWindow(const QString& className, WindowFactory factory);
bool hasWindow(const QString& className);
// A new window of that class, or nullptr when no library provides it.
QWidget* createWindow(const QString& className, QWidget* parent = nullptr);

// The windows that live for the whole run, created once at start-up.
void setInstance(const QString& className, QWidget* window);
QWidget* instance(const QString& className);
// Rereads the open tables of a long-lived window, when there is one.
void refreshInstance(const QString& className);

} // namespace shell
