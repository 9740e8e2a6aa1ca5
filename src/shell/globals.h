#pragma once

#include <QColor>
#include <QDate>
#include <QString>

namespace shell {

// The program-wide values: set by start-up from the settings row and the program's constants,
// read by every window, changed only by the commands that own them.
struct Globals {
    // from the settings row
    QString current_year;
    QString zero_vat_code;
    QString issuer_name;
    QString issuer_name2;
    QString issuer_tax_number;
    QString issuer_postcode;
    QString issuer_postcode_town;
    QString issuer_street;
    QString issuer_bank_account;
    QString issuer_foreign_bank_account;
    bool print_logo = false;
    int copy_count = 0;
    QString site_code;
    bool password_required = false;     // copy of kelljelszo, for the settings dialog
    bool sounds_enabled = false;
    bool print_remark = false;
    QString invoice_remark_text;
    bool print_late_payment_text = false;
    QString late_payment_text;
    bool sheet_printing = false;
    bool barcode_reader_used = false;
    bool cash_rounding = false;
    bool background_on = false;
    bool small_taxpayer = false;
    bool sole_trader = false;
    QString sole_trader_reg_number;
    QString logo_width_mm;
    QString logo_height_mm;

    // fixed by start-up
    int font_size = 0;
    QString program_title;
    QString program_version_text;
    bool locate_partial_nocase = false; // locate_options: case-insensitive, partial key
    QString print_footer_line;
    bool quick_backup_running = false;
    bool restore_pending = false;       // a restore was started: no daily backup on exit
    int background_index = 0;
    QString issuer_country_code;
    QString issuer_country_name;
    int online_vat_threshold = 0;
    QDate online_reporting_start;
    QString software_name;
    QString software_main_version;
    QString software_id;
    bool silent_mode = false;
    bool send_semaphore = false;
    bool internet_available = false;
    bool test_environment = false;
    int printer_index = 0;

    // owned by later commands
    QString period_from;
    QString period_to;
    QString selected_product_code;
    QString selected_product_name;
    QColor colour[10];                  // colour1 .. colour9 (0 unused), read at start-up, applied nowhere
};

Globals& globals();

} // namespace shell
