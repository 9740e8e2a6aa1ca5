#pragma once

#include "db/dataset.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class Tfomenu;
}

// The main window: the program's hub. Its creation runs the start-up of the settings row and
// the program-wide values; closing it ends the program.
class Tfomenu : public QMainWindow {
    Q_OBJECT
public:
    // The designed height of the logo panel, which start-up scales by the logo's proportions.
    static constexpr int kLogoPanelHeight = 111;
    static const char* const kDatabaseFile;

    explicit Tfomenu(QWidget* parent = nullptr);
    ~Tfomenu() override;

    Ui::Tfomenu* form() const { return ui.get(); }

    // The main window's own table components.
    db::Dataset* Table1;            // system
    db::Dataset* tptabla;           // ptabla
    db::Dataset* tonline_szamlak;   // nav_online_szamlak
    db::Dataset* dbsound;           // hang
    db::Dataset* tszinek;           // szinek

    // Plays the sound effect with this code when sounds are on; an unknown code plays nothing.
    static void hang(const QString& code);
    static bool nav_kornyezet_eles();
    // The newer columns; errors (a column that exists) are ignored.
    static void ujmezokkesziteseClick();
    // Warns when the customer's address is incomplete.
    static void nav_cim_ell(const db::Dataset& customer);

    static void ZConnection1BeforeConnect();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void copySettings();
    void loadPictures();
    void setPrinterPanel();
    void scaleLogoPanel();

    std::unique_ptr<Ui::Tfomenu> ui;
};

extern Tfomenu* fomenu;
