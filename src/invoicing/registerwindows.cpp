#include "registerwindows.h"

#include "teladasok.h"

#include "shell/registry.h"

namespace invoicing {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Teladasok"), [](QWidget* parent) { return new Teladasok(parent); });
}

} // namespace invoicing
