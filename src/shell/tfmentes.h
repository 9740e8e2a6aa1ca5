#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class Tfmentes;
}

// The backup window: proposes a backup name and starts "mentes.sh" to write the archive.
class Tfmentes : public QDialog {
    Q_OBJECT
public:
    explicit Tfmentes(QWidget* parent = nullptr);
    ~Tfmentes() override;

    Ui::Tfmentes* form() const { return ui.get(); }

    // The script's arguments for one backup; the name stays one argument whatever it holds.
    static QStringList backupArguments(const QString& name);
    // "A" + the six-digit date of the proposed name + "_qdrv41x".
    QString dailyName() const;
    // The archive that a backup of this name leaves in the working directory.
    static QString archivePath(const QString& name);

    // Runs the backup and waits for it; false when it failed or could not be started.
    bool Button2Click();
    void Button1Click();        // close

    // Commands of the main window.
    static void quickBackup();  // "Gyors adatmentés": today's daily backup, at once
    static void dailyBackup();  // at exit, unless today's archive exists

private:
    void FormCreate();
    static bool validName(const QString& name);
    // Starts the backup for after the program has ended, without waiting for it.
    bool startDetached();

    std::unique_ptr<Ui::Tfmentes> ui;
    QString m_date;             // yyMMdd of today's date text
    QString m_failure;          // why the last backup was not made, for the quick backup's message
};
