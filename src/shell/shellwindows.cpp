/*
 * Fills the registry with factories for the shell's own dialogs, so other code can build them by
 * class name without including their headers. Each factory builds a new window with the given
 * parent. Registering a name a second time keeps the later factory.
 */
#include "shellwindows.h"

#include "registry.h"
#include "tabout_bp.h"
#include "tdatumtolig.h"
#include "tfmentes.h"
#include "tfnaplo.h"
#include "tfvisszatoltes.h"
#include "tnaptar.h"
#include "tregisztracio1.h"

namespace shell {

void registerShellWindows()
{
    registerWindow(QStringLiteral("Tdatumtolig"), [](QWidget* parent) { return new Tdatumtolig(parent); });
    registerWindow(QStringLiteral("Tnaptar"), [](QWidget* parent) { return new Tnaptar(parent); });
    registerWindow(QStringLiteral("Tabout_bp"), [](QWidget* parent) { return new Tabout_bp(parent); });
    registerWindow(QStringLiteral("Tfnaplo"), [](QWidget* parent) { return new Tfnaplo(parent); });
}

void registerBackupAndSettingsWindows()
{
    // The explicit return type makes each lambda yield QWidget* as WindowFactory expects, not the
    // concrete dialog pointer.
    registerWindow(QStringLiteral("Tfmentes"), [](QWidget* parent) -> QWidget* { return new Tfmentes(parent); });
    registerWindow(QStringLiteral("Tfvisszatoltes"), [](QWidget* parent) -> QWidget* { return new Tfvisszatoltes(parent); });
    registerWindow(QStringLiteral("Tregisztracio1"), [](QWidget* parent) -> QWidget* { return new Tregisztracio1(parent); });
}

} // namespace shell
