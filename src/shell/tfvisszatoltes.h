#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class Tfvisszatoltes;
}

// The restore window: chooses a backup archive and starts "mentes.sh" to put it back and to
// start the program again; the program ends after it.
class Tfvisszatoltes : public QDialog {
    Q_OBJECT
public:
    explicit Tfvisszatoltes(QWidget* parent = nullptr);
    ~Tfvisszatoltes() override;

    Ui::Tfvisszatoltes* form() const { return ui.get(); }

    // The script's arguments; the archive name stays one argument whatever it holds.
    static QStringList restoreArguments(const QString& archive);
    static QStringList restartArguments();

    void BitBtn1Click();        // choose the archive
    void bt_mentesClick();      // start the restore and the restart
    void button1Click();        // close

    // The main window's "Betöltés": asks, then shows the window; true when the program must end.
    static bool MenuItem15Click(QWidget* parent);

private:
    void FormCreate();

    std::unique_ptr<Ui::Tfvisszatoltes> ui;
    QString m_dialogFolder;     // the file dialog's start folder
    QString m_dialogFile;       // the file dialog's last choice
};
