#include "registerwindows.h"

#include "tfforaktar.h"
#include "tforakkarton.h"
#include "tfugyfelek.h"
#include "titjsztj.h"
#include "tvarosok.h"

#include "shell/registry.h"

namespace registers {

void registerWindows()
{
    // The entry dialogs Tfcikkimp and Tbevelaimp are opened only by their registers, so they are
    // not registered by name.
    shell::registerWindow(QStringLiteral("Tfforaktar"), [](QWidget* parent) { return new Tfforaktar(parent); });
    shell::registerWindow(QStringLiteral("Tfugyfelek"), [](QWidget* parent) { return new Tfugyfelek(parent); });
    shell::registerWindow(QStringLiteral("Titjsztj"), [](QWidget* parent) { return new Titjsztj(parent); });
    shell::registerWindow(QStringLiteral("Tvarosok"), [](QWidget* parent) { return new Tvarosok(parent); });
    shell::registerWindow(QStringLiteral("Tforakkarton"), [](QWidget* parent) { return new Tforakkarton(parent); });
}

} // namespace registers
