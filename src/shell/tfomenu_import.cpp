// The main window's legacy import commands (the hidden "Konverzió" menu).
#include "tfomenu.h"
#include "ui_tfomenu.h"

#include "legacyimport.h"
#include "registry.h"
#include "tdolgozom.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QLabel>

using shell::legacy::Command;


// Builds the hidden strip across the top of the central widget that the 200-edition product import
// writes its progress to. legacyImport finds it only by the object name "uzenet", so the two names
// must stay the same.
void Tfomenu::createMessageStrip()
{
    auto* uzenet = new QLabel(ui->centralwidget);
    uzenet->setObjectName(QStringLiteral("uzenet"));
    uzenet->setGeometry(0, 0, width(), 28);
    uzenet->setAlignment(Qt::AlignCenter);
    uzenet->setFrameShape(QFrame::Panel);
    uzenet->setAutoFillBackground(true);
    uzenet->hide();
}

// Runs one import in the current folder and chooses the progress display by command. Products200
// reports on the message strip. Commands whose definition has no settings get the working box.
// Settings commands run with a null progress. Afterwards any open register over the replaced rows
// is refreshed, and a closing message is shown.
void Tfomenu::legacyImport(Command command)
{
    auto* uzenet = findChild<QLabel*>(QStringLiteral("uzenet"));
    // Hidden again however the command ends.
    struct Cleanup {
        QLabel* strip;
        // Runs at scope exit, even if run throws. `progress` is declared later, so it is destroyed
        // first, and only then is the strip cleared and hidden.
        ~Cleanup()
        {
            if (dolgozom)
                dolgozom->hide();
            strip->clear();
            strip->hide();
        }
    } cleanup{uzenet};

    std::unique_ptr<shell::legacy::Progress> progress;
    if (command == Command::Products200)
        progress = shell::legacy::messageStrip(uzenet);
    else if (!shell::legacy::definition(command).settings)
        progress = shell::legacy::workingBox();
    shell::legacy::run(command, QDir::currentPath(), progress.get());

    // an open register must not go on showing the rows that were replaced
    if (command == Command::Customers104 || command == Command::Customers200)
        shell::refreshInstance(QStringLiteral("Tfugyfelek"));
    if (command == Command::Products104 || command == Command::Products200)
        shell::refreshInstance(QStringLiteral("Tfforaktar"));
    // Only the command's folder picks the message: a definition whose folder is "forras" counts as
    // the 104 edition.
    const bool edition104 = QLatin1String(shell::legacy::definition(command).folder) == QLatin1String("forras");
    ui::Dialogs::message(edition104 ? QStringLiteral("Elkészült")
                                    : QStringLiteral("Az adatok beemelése befejeződött."));
}

// Each menu item starts exactly one command. The item numbers do not follow the command order.
void Tfomenu::MenuItem28Click() { legacyImport(Command::Settings104); }
void Tfomenu::MenuItem29Click() { legacyImport(Command::Customers104); }
void Tfomenu::MenuItem30Click() { legacyImport(Command::Products104); }
void Tfomenu::MenuItem31Click() { legacyImport(Command::NameDays104); }
void Tfomenu::MenuItem32Click() { legacyImport(Command::Towns104); }
void Tfomenu::MenuItem26Click() { legacyImport(Command::Invoices104); }
void Tfomenu::MenuItem33Click() { legacyImport(Command::Sounds104); }
void Tfomenu::MenuItem21Click() { legacyImport(Command::Settings200); }
void Tfomenu::MenuItem22Click() { legacyImport(Command::Customers200); }
void Tfomenu::MenuItem25Click() { legacyImport(Command::Products200); }
