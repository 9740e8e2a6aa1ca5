#pragma once

#include "db/dataset.h"

#include <QMainWindow>
#include <QString>

#include <memory>

namespace Ui {
class Tfomenu;
}
namespace shell::legacy {
enum class Command;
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

    // Reports one invoice to the tax authority and returns the send result.
    static QString nav_online_bekuldes(const QString& invoiceNumber, const QString& series, const QString& closingTime);

    // The pending-report filter: the report is not finished and its invoice XML was valid.
    static bool tonline_szamlakFilterRecord(const db::Dataset& row);
    // Counts the pending online reports and asks the user to start the scheduler.
    void van_dolga_az_utemezonek();
    // Every activation of the main window counts the pending reports.
    void FormActivate();
    // Scheduler pause and resume around the windows that must not run while it sends.
    void utemezo_stop();
    void utemezo_start();

    // Commands of the main window.
    void MenuItem4Click();          // name-day calendar
    void MenuItem5Click();          // product register
    void MenuItem6Click();          // customer register
    void MenuItem7Click();          // towns
    void MenuItem8Click();          // classification codes
    void MenuItem57Click();         // query period
    void Button2Click();            // sales card
    void Button5Click();            // forint invoices
    void BitBtn6Click();            // foreign-currency invoices
    void MenuItem55Click();         // year change
    void MenuItem53Click();         // issued forint invoices list
    void MenuItem54Click();         // unpaid forint invoices list
    void MenuItem48Click();         // banded lists, hidden: forint invoices by invoice date
    void MenuItem49Click();         // forint invoices by fulfilment date
    void MenuItem50Click();         // unpaid forint invoices
    void MenuItem12Click();         // foreign-currency invoices by invoice date
    void MenuItem45Click();         // foreign-currency invoices by fulfilment date
    void MenuItem51Click();         // unpaid foreign-currency invoices
    void MenuItem52Click();         // customer turnover, hidden
    void MenuItem44Click();         // product turnover, hidden
    void MenuItem39Click();         // audit export
    void MenuItem40Click();         // PTGSZLAH export
    void MenuItem41Click();         // PTGSZLAH work tables
    void BitBtn2Click();            // settings
    void BitBtn3Click();            // about box
    void BitBtn5Click();            // sounds
    void SpeedButton_naploClick();  // change log
    void BitBtn_onlinetesztClick(); // connection test
    void BitBtn4Click();            // online diagnostics
    void Btn_online_utemezoClick(); // scheduler
    void BitBtn_gyorsadatmentesClick();
    void MenuItem14Click();         // backup
    void MenuItem15Click();         // restore
    void Btn_nyomtatokivClick();    // printer choice
    void btn_grafikaClick();        // background on or off
    void Image12DblClick();         // next background picture
    void MenuItem35Click();         // delete products and customers
    void MenuItem18Click();         // delete invoices and reports
    void MenuItem24Click();         // address fill
    void btn_vegeClick();
    void MenuItem23Click();         // exit from the menu
    // The legacy import of the hidden "Konverzió" menu: edition 1.0.4 ...
    void MenuItem28Click();         // settings
    void MenuItem29Click();         // customers
    void MenuItem30Click();         // products
    void MenuItem31Click();         // name days
    void MenuItem32Click();         // towns
    void MenuItem26Click();         // forint invoices
    void MenuItem33Click();         // sounds
    // ... and edition 2.0.0
    void MenuItem21Click();         // settings
    void MenuItem22Click();         // customers
    void MenuItem25Click();         // products

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildMenu();
    void bindCommands();
    // Shows a window of another library modally and frees it; false when none provides it.
    bool showModal(const QString& className);
    bool showLongLived(const QString& className);
    // A banded list or turnover report: the query-period dialog, then the report's window.
    void runReport(const QString& className);
    void updatePrinterPanel(int index, const QString& name);
    void copySettings();
    void loadPictures();
    void setPrinterPanel();
    void scaleLogoPanel();
    void createMessageStrip();
    void legacyImport(shell::legacy::Command command);

    std::unique_ptr<Ui::Tfomenu> ui;
    bool m_counting = false;
    bool m_skipActivation = false;
};

extern Tfomenu* fomenu;
