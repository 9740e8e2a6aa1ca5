#include "startup.h"

#include "folderlock.h"
#include "helpers.h"
#include "tadat.h"
#include "tcimlap.h"
#include "tdolgozom.h"
#include "tfomenu.h"
#include "registry.h"
#include "shellwindows.h"

#include "db/error.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace shell {

void createLongLivedWindows()
{
    // In this order; each lives until the program ends. A register that no library
    // provides yet is left out.
    auto create = [](const char* className) {
        const QString name = QString::fromLatin1(className);
        if (QWidget* window = createWindow(name, fomenu))
            setInstance(name, window);
    };
    create("Tfforaktar");
    new Tadat(fomenu);
    create("Tfugyfelek");
    create("Titjsztj");
    create("Tvarosok");
    new Tdolgozom(fomenu);
    create("Tdatumtolig");
}

bool installToolkitTranslation(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;      // without it the toolkit's dialogs stay in English
        return false;
    }
    return QApplication::installTranslator(translator);
}

int runProgram(QApplication& app)
{
    app.setApplicationName(QStringLiteral("szamlazo"));
    app.setApplicationDisplayName(QStringLiteral("Számlázó program %1 Online").arg(shell::programVersion()));
    installToolkitTranslation(app);
    registerShellWindows();
    registerBackupAndSettingsWindows();

    // Two programs in one folder would share the database and the item work file.
    const FolderLock lock(QDir::currentPath());
    if (!lock.acquired()) {
        ui::Dialogs::error(lock.refusal() + QStringLiteral("\nA program leáll."));
        return 1;
    }

    std::unique_ptr<Tfomenu> main;
    try {
        main = std::make_unique<Tfomenu>();
    } catch (const db::Error& e) {
        ui::Dialogs::error(e.message() + QStringLiteral("\nA program leáll."));
        return 1;
    }

    auto* splash = new Tcimlap;
    splash->show();
    QApplication::processEvents();
    createLongLivedWindows();
    splash->hide();
    delete splash;

    main->show();
    return app.exec();
}

} // namespace shell
