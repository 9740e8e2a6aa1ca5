// open-register DIR: the forint invoice register window opened as the main window opens it, the
// first time in the process: the window made, its invoices read, the last one made current and the
// window shown, every invoice of every year in it.

#include "commands.h"

#include "allwindows.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "shell/registry.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

int runOpenRegister(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: szamlazo-bench open-register DIR\n");
        return 2;
    }
    if (!bench::enterWorkDir(args.at(0)))
        return 1;
    registerAllWindows();
    Tfomenu::ujmezokkesziteseClick();   // the columns the start adds, before the main window is up
    ui::Dialogs::script();              // no dialog may stop the timing

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window(shell::createWindow(QStringLiteral("Teladasok")));
    auto* headers = window ? window->findChild<db::Dataset*>(QStringLiteral("Table1")) : nullptr;
    if (!headers || !headers->isOpen()) {
        std::fprintf(stderr, "open-register: the forint invoice register did not open\n");
        return 1;
    }
    headers->last();
    window->show();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.elapsed();

    std::printf("last invoice %s %s %s %.0f Ft, %d invoices\n", qPrintable(headers->text(QStringLiteral("KOD"))),
                qPrintable(headers->text(QStringLiteral("AVNEV1"))),
                qPrintable(headers->date(QStringLiteral("DATUM")).toString(Qt::ISODate)),
                headers->number(QStringLiteral("MINDOSSZESEN")), headers->recordCount());
    std::printf("open-register: %lld ms, peak RSS %.0f MB (target < 500 ms)\n", elapsed, bench::peakRssMb());
    return 0;
}

const bool registered = bench::registerCommand("open-register", "DIR", runOpenRegister);

} // namespace
