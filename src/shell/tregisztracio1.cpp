/*
 * A settings dialog over the single row of the "system" table. Controls are bound to their columns
 * by object name, and the row stays in edit mode while the dialog is open. On Save, the year, the
 * copy count and the logo sizes are checked first. The checkboxes are then written to the row, the
 * shared globals are refreshed from the row, the owner line on the main window is updated, and the
 * row is posted. Cancelling discards every bound edit.
 */
#include "tregisztracio1.h"
#include "ui_tregisztracio1.h"

#include "helpers.h"
#include "globals.h"
#include "tfomenu.h"
#include "db/bindings.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QDir>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

using shell::globals;

namespace {

// Bound controls: object name, column.
const std::pair<const char*, const char*> kFields[] = {
    {"DBAKTEV", "AKTEV"},
    {"DBTULAJDONOS", "TULAJDONOS"},
    {"DBTULAJDON1", "TULAJDON1"},
    {"DBADOSZAM", "ADOSZAM"},
    {"DBeuadoszam", "euadoszam"},
    {"DBIRSZAM", "IRSZAM"},
    {"DBVAROS", "VAROS"},
    {"DBr_kerulet", "r_kerulet"},
    {"DBr_cimnev", "r_cimnev"},
    {"DBeirszam3", "r_jelleg"},
    {"DBr_hazszam", "r_hazszam"},
    {"DBr_epulet", "r_epulet"},
    {"DBr_lepcsohaz", "r_lepcsohaz"},
    {"DBr_szint", "r_szint"},
    {"DBr_ajto", "r_ajto"},
    {"DBCIM", "CIM"},
    {"DBemail", "email"},
    {"DBweb", "web"},
    {"DBtelefon", "telefon"},
    {"DBfax", "fax"},
    {"DBBANK", "BANK"},
    {"DBeubank", "eubank"},
    {"DBiban_code", "iban_code"},
    {"DBswiftkod", "swiftkod"},
    {"DBBDENEV", "BDENEV"},
    {"DBBDEUTVONAL", "BDEUTVONAL"},
    {"DBvallalkozo", "vallalkozo"},
    {"DBnyilv_szam", "nyilv_szam"},
    {"DBkisadozo", "kisadozo"},
    {"DBcegj_szam", "cegj_szam"},
    {"DBtelephelykod", "telephelykod"},
    {"DBlogika3", "logika3"},
    {"DBlogika1", "logika1"},
    {"DBleporello", "leporello"},
    {"DBALAIRAS", "ALAIRAS"},
    {"DBPELDANYSZ", "PELDANYSZ"},
    {"DBAKTHO", "AKTHO"},
    {"DBK_SZOVEG", "K_SZOVEG"},
    {"DBSZ_SZOVEG", "SZ_SZOVEG"},
};

} // namespace

Tregisztracio1::Tregisztracio1(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tregisztracio1>())
{
    ui->setupUi(this);
    Table1 = new db::Dataset(QStringLiteral("system"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    connect(ui->button2, &QPushButton::clicked, this, &Tregisztracio1::Button2Click);
    connect(ui->button1, &QPushButton::clicked, this, &Tregisztracio1::button1Click);
    ui->szamlalogo->installEventFilter(this);
    FormCreate();
}

Tregisztracio1::~Tregisztracio1() = default;

void Tregisztracio1::FormCreate()
{
    shell::applyFontSize(this, 1);
    Table1->open();
    // An empty table gets one row first, so that first(), the bindings and edit() always have a
    // row to work on.
    if (Table1->isEmpty()) {
        Table1->append();
        Table1->setValue(QStringLiteral("ADOSZAM"), QStringLiteral("12345678-9-01"));
        Table1->post();
    }
    Table1->first();
    for (const auto& [name, column] : kFields)
        db::bind(findChild<QWidget*>(QString::fromLatin1(name)), Table1, QString::fromLatin1(column));
    ui::acceptNumberInput(ui->DBBDENEV);
    ui::acceptNumberInput(ui->DBBDEUTVONAL);
    // Edit mode starts here, so typing in the bound controls changes the row until it is posted or
    // cancelled.
    Table1->edit();
}

void Tregisztracio1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // once: a later activation must not undo the user's unsaved ticks
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void Tregisztracio1::FormActivate()
{
    if (Table1->isOpen() && !Table1->isEditing())
        Table1->edit();
    // The logo and password boxes start from the globals. The barcode-reader box starts from the
    // row's logika2 flag.
    ui->kelllogo->setChecked(globals().print_logo);
    ui->kelljelszo->setChecked(globals().password_required);
    ui->chkvonalkodolvaso->setChecked(Table1->flag(QStringLiteral("logika2")));
}

void Tregisztracio1::Button2Click()
{
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    // The copy count allows one to three digits: "2" and "0" pass, while "1000" is rejected.
    static const QRegularExpression count(QStringLiteral("^\\d{1,3}$"));
    if (!year.match(ui->DBAKTEV->text().trimmed()).hasMatch()) {
        ui::Dialogs::message(QStringLiteral("Az aktuális év négy számjegy legyen (például 2019)."));
        return;
    }
    if (!count.match(ui->DBPELDANYSZ->text().trimmed()).hasMatch()) {
        ui::Dialogs::message(QStringLiteral("A számla példányszáma egész szám legyen (például 2)."));
        return;
    }
    // the logo sizes are whole millimetres; empty leaves the default
    QStringList logoSizes;
    for (const QLineEdit* box : {ui->DBBDENEV, ui->DBBDEUTVONAL}) {
        const QString text = box->text().trimmed();
        const std::optional<int> mm = shell::typedLogoSize(text);
        // An empty box stores an empty value. Any other text must give a size, or the save stops
        // before anything is written.
        if (!text.isEmpty() && !mm) {
            ui::Dialogs::message(QStringLiteral("A logó mérete egész milliméter legyen, 1 és %1 között (például 40).")
                                     .arg(shell::kLogoSizeMax));
            return;
        }
        logoSizes << (mm ? QString::number(*mm) : QString());
    }
    auto& g = globals();
    const db::Dataset& t = *Table1;
    if (!Table1->isEditing())
        Table1->edit();
    // logoSizes was filled in box order, so index 0 belongs to DBBDENEV and index 1 to
    // DBBDEUTVONAL.
    Table1->setValue(QStringLiteral("BDENEV"), logoSizes.at(0));
    Table1->setValue(QStringLiteral("BDEUTVONAL"), logoSizes.at(1));
    // An unticked box stores false: the option can be switched off again.
    Table1->setValue(QStringLiteral("kelljelszo"), ui->kelljelszo->isChecked());
    // Read back from the row just written. The remaining globals are read from the row's current
    // bound values.
    g.password_required = t.flag(QStringLiteral("kelljelszo"));

    g.sounds_enabled = t.flag(QStringLiteral("kellsound"));
    g.print_remark = t.flag(QStringLiteral("kellszoveg"));
    g.invoice_remark_text = t.text(QStringLiteral("SZ_SZOVEG"));
    g.print_late_payment_text = t.flag(QStringLiteral("kellkeses"));
    g.late_payment_text = t.text(QStringLiteral("K_SZOVEG"));
    g.site_code = t.text(QStringLiteral("telephelykod"));
    g.issuer_name = t.text(QStringLiteral("TULAJDONOS"));
    g.issuer_name2 = t.text(QStringLiteral("TULAJDON1"));
    g.issuer_street = t.text(QStringLiteral("CIM"));
    // Postcode and town are joined with one space, for example "1011 Budapest".
    g.issuer_postcode_town = t.text(QStringLiteral("IRSZAM")) + QLatin1Char(' ') + t.text(QStringLiteral("VAROS"));

    // The main window's owner line is updated only when the main window exists and has that label.
    if (fomenu) {
        if (auto* label = fomenu->findChild<QLabel*>(QStringLiteral("labtulajdonos")))
            label->setText(g.issuer_name + QLatin1Char(' ') + g.issuer_postcode_town + QLatin1Char(' ') + g.issuer_street);
    }

    g.print_logo = ui->kelllogo->isChecked();
    // The logo choice is kept in the global and in the row alike, while the barcode box is stored
    // in the row only.
    Table1->setValue(QStringLiteral("kelllogo"), g.print_logo);
    Table1->setValue(QStringLiteral("logika2"), ui->chkvonalkodolvaso->isChecked());

    Table1->post();
    Table1->close();
    accept();
}

void Tregisztracio1::button1Click()
{
    reject();
}

void Tregisztracio1::reject()
{
    // Dropping the edit discards everything typed into the bound controls since the dialog opened.
    if (Table1->isEditing())
        Table1->cancel();
    QDialog::reject();
}

void Tregisztracio1::szamlalogoDblClick()
{
    // Loads logo.jpg from the current folder into the preview label only. Nothing is written to
    // the row.
    QImageReader reader(QDir::currentPath() + QStringLiteral("/logo.jpg"));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        ui::Dialogs::error(QStringLiteral("A logó nem tölthető be (logo.jpg): ") + reader.errorString());
        return;
    }
    ui->szamlalogo->setPixmap(QPixmap::fromImage(picture));
    ui->szamlalogo->update();
    ui::Dialogs::message(QStringLiteral("A logó betöltve. "));
}

bool Tregisztracio1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->szamlalogo && event->type() == QEvent::MouseButtonDblClick) {
        szamlalogoDblClick();
        // The double-click is consumed so the label does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
