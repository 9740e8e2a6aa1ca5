/*
 * Each register window is registered under its class name with a factory that builds it on the
 * given parent. The two list printers are handed to the registers module.
 */
#include "registerwindows.h"

#include "teladasok.h"
#include "registerlists.h"
#include "teladasok_deviza.h"

#include "registers/registerwindow.h"

#include "shell/registry.h"

namespace invoicing {

void registerWindows()
{
    shell::registerWindow(QStringLiteral("Teladasok"), [](QWidget* parent) { return new Teladasok(parent); });
    shell::registerWindow(QStringLiteral("Teladasok_deviza"), [](QWidget* parent) { return new Teladasok_deviza(parent); });
    registers::setListPrinters(&printProductList, &printClassificationList);
}

} // namespace invoicing
