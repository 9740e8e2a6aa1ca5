#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class Tfvisszatoltes;
}

// The restore window: chooses a backup archive, has "mentes.sh" check it and starts the script to
// put it back and to start the program again; the program ends after it.
class Tfvisszatoltes : public QDialog {
    Q_OBJECT
public:
    explicit Tfvisszatoltes(QWidget* parent = nullptr);
    ~Tfvisszatoltes() override;

    Ui::Tfvisszatoltes* form() const { return ui.get(); }

    // The script's arguments; the archive name stays one argument whatever it holds.
    static QStringList restoreArguments(const QString& archive);
    // Checks the archive as the restore would, changing nothing.
    static QStringList checkArguments(const QString& archive);
    static QStringList restartArguments();

    void BitBtn1Click();        // choose the archive
    // Checks the archive, waiting for the script; only an archive that passes is restored, after
    // the program has ended, and the program started again.
    void bt_mentesClick();
    void button1Click();        // close

    // The main window's "Betöltés": asks, then shows the window; true when a restore was started
    // and the program must end.
    static bool MenuItem15Click(QWidget* parent);

private:
    void FormCreate();

    std::unique_ptr<Ui::Tfvisszatoltes> ui;
    QString m_dialogFolder;     // the file dialog's start folder
    QString m_dialogFile;       // the file dialog's last choice
    bool m_started = false;     // the restore was started
};
