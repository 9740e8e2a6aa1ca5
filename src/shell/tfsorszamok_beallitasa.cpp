/*
 * A dialog for the first numbers of the forint and foreign-currency invoice series. Both boxes
 * start as the current year followed by "-00000". On OK both numbers are checked against one
 * pattern before anything is written. Each series whose five digits are not all zero then gets one
 * new header row whose KOD is the typed number. A series left at 00000 keeps its table unchanged.
 */
#include "tfsorszamok_beallitasa.h"
#include "ui_tfsorszamok_beallitasa.h"

#include "globals.h"
#include "numbering.h"
#include "db/dataset.h"
#include "ui/dialogs.h"

#include <QRegularExpression>

TFsorszamok_beallitasa::TFsorszamok_beallitasa(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFsorszamok_beallitasa>())
{
    ui->setupUi(this);
    connect(ui->button1, &QPushButton::clicked, this, &TFsorszamok_beallitasa::button1Click);
    FormCreate();
}

TFsorszamok_beallitasa::~TFsorszamok_beallitasa() = default;

void TFsorszamok_beallitasa::FormCreate()
{
    // The "-00000" ending is the value that button1Click skips, so leaving a box untouched changes
    // nothing for that series.
    const QString start = shell::globals().current_year + QStringLiteral("-00000");
    ui->Ed_bsz->setText(start);
    ui->Ed_dev->setText(start);
}

void TFsorszamok_beallitasa::button1Click()
{
    // The pattern is four digits, a hyphen and five digits, so "2024-00123" passes and "2024-123"
    // does not. Any four digits are accepted as the year, not only the current year.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{5}$"));
    const QString forint = ui->Ed_bsz->text().trimmed();
    const QString foreign = ui->Ed_dev->text().trimmed();
    // Both numbers are checked before any write, so a single bad number leaves both series
    // unchanged.
    for (const QString& number : {forint, foreign}) {
        if (!form.match(number).hasMatch()) {
            ui::Dialogs::message(QStringLiteral("Hibás kezdő sorszám: \"%1\".\n"
                                                "A sorszám formája: évszám, kötőjel és öt számjegy (például %2-00123).")
                                     .arg(number, shell::globals().current_year));
            return;
        }
    }
    // A placeholder header per changed series; the next invoice continues from it.
    const std::pair<shell::Series, QString> seeds[] = {{shell::Series::Forint, forint}, {shell::Series::Foreign, foreign}};
    for (const auto& [series, number] : seeds) {
        // The characters after the hyphen: for "2024-00000" this is "00000", so that series is
        // skipped.
        if (number.mid(5, 5) == QLatin1String("00000"))
            continue;
        // Each series opens its own header table and closes it again after posting its single row.
        db::Dataset headers(shell::headerTable(series));
        headers.open();
        headers.append();
        headers.setValue(QStringLiteral("KOD"), number);
        headers.post();
        headers.close();
    }
    accept();
}
