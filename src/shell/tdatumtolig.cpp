/*
 * Implements the period dialog. The year box sets the whole year as the period, and the month and
 * quarter boxes narrow it to part of that year. OK copies the two date fields into the shared
 * globals, while cancel writes the cancel marker to both. Two buttons open the long-lived customer
 * and product registers as modal choosers and copy the chosen code and name into their fields. One
 * instance is reused for the whole run, so what was set stays between showings until the year box
 * receives focus.
 */
#include "tdatumtolig.h"
#include "ui_tdatumtolig.h"

#include "helpers.h"
#include "globals.h"
#include "registry.h"

#include "db/dataset.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QFocusEvent>
#include <QLineEdit>

using shell::globals;

namespace {

// Zero-padded two digits: 3 gives "03", 12 gives "12".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The register of that class as a chooser: shown modally with an empty search field; the text of
// `columns` of its chosen row joined by one blank, or a null string when cancelled.
QString pick(const char* className, const QString& codeColumn, const QString& nameColumn)
{
    // A register that was never created, or that is not a dialog, gives a null string, just as
    // cancelling does.
    auto* window = qobject_cast<QDialog*>(shell::instance(QString::fromLatin1(className)));
    if (!window)
        return {};
    // The chooser needs the register to hold a dataset named Table1 and a search edit named betuk;
    // if either is missing, nothing is shown.
    auto* table = window->findChild<db::Dataset*>(QStringLiteral("Table1"));
    auto* betuk = window->findChild<QLineEdit*>(QStringLiteral("betuk"));
    if (!table || !betuk)
        return {};
    betuk->clear();
    window->exec();
    // A search field holding the cancel marker after exec counts as a cancel; otherwise the text
    // is read from the dataset's current row.
    if (betuk->text() == shell::kCancelMarker)
        return {};
    return table->text(codeColumn) + QLatin1Char(' ') + table->text(nameColumn);
}

} // namespace

Tdatumtolig::Tdatumtolig(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tdatumtolig>())
{
    ui->setupUi(this);
    ui->fizmod->setCurrentIndex(0);
    ui->honapok->setCurrentIndex(-1);
    ui->negyedev->setCurrentIndex(-1);

    // The filter goes on both the combo box and its line edit, but eventFilter acts only on focus
    // changes of the combo box itself.
    ui->ev->installEventFilter(this);
    ui->ev->lineEdit()->installEventFilter(this);
    connect(ui->ev, &QComboBox::currentTextChanged, this, &Tdatumtolig::evChange);
    connect(ui->honapok, &QComboBox::activated, this, &Tdatumtolig::honapokChange);
    connect(ui->negyedev, &QComboBox::activated, this, &Tdatumtolig::negyedevChange);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tdatumtolig::BitBtn3Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tdatumtolig::BitBtn2Click);
    connect(ui->BitBtn_avkod, &QPushButton::clicked, this, &Tdatumtolig::BitBtn_avkodClick);
    connect(ui->BitBtn_cikknev, &QPushButton::clicked, this, &Tdatumtolig::BitBtn_cikknevClick);
    FormCreate();
}

Tdatumtolig::~Tdatumtolig() = default;

void Tdatumtolig::FormCreate()
{
    const auto& g = globals();
    shell::applyFontSize(this);
    // The date text starts with the four-digit year, so left(4) is the year alone.
    ui->ev->setEditText(ui::dateText(ui::Clock::today()).left(4));
    setWholeYear();
    ui->ed_bank->clear();
    ui->ed_bank->addItem(g.issuer_bank_account);
    ui->ed_bank->addItem(g.issuer_foreign_bank_account);
    // Index -1 and an empty edit text leave the bank box blank while both accounts stay available
    // as choices.
    ui->ed_bank->setCurrentIndex(-1);
    ui->ed_bank->setEditText(QString());
}

void Tdatumtolig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Entering the year box resets the period, so a showing starts on OK and keeps what was set.
    ui->BitBtn3->setFocus();
}

bool Tdatumtolig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ev || watched == ui->ev->lineEdit()) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // the combo box and its edit pass the focus between them: react only to the focus
        // arriving from or leaving for another control
        if (event->type() == QEvent::FocusIn && watched == ui->ev && focus->reason() != Qt::PopupFocusReason)
            evEnter();
        else if (event->type() == QEvent::FocusOut && watched == ui->ev && focus->reason() != Qt::PopupFocusReason)
            evExit();
    }
    return QDialog::eventFilter(watched, event);
}

void Tdatumtolig::setWholeYear()
{
    const QString year = ui->ev->currentText();
    ui->Datumtol->setText(year + QStringLiteral(".01.01"));
    ui->Datumig->setText(year + QStringLiteral(".12.31"));
}

void Tdatumtolig::evEnter()
{
    const QString year = ui::dateText(ui::Clock::today()).left(4);
    // When the box already shows this year, setting the same text would emit no change signal, so
    // the whole year is set directly.
    if (ui->ev->currentText() != year)
        ui->ev->setEditText(year);      // evChange sets the period
    else
        setWholeYear();
}

void Tdatumtolig::evChange()
{
    setWholeYear();
}

void Tdatumtolig::evExit()
{
    setWholeYear();
}

void Tdatumtolig::setPeriod(const QString& from, const QString& nextStart, const QString& fixedEnd)
{
    QString to = fixedEnd;
    // With a fixed end the next start is never parsed; December passes one because its next start
    // would be month 13.
    if (to.isEmpty()) {
        const QDate next = ui::parseDateText(nextStart);
        if (!next.isValid()) {
            ui::Dialogs::error(QStringLiteral("\"%1\" nem érvényes dátum.").arg(nextStart));
            return;
        }
        // The end is the day before the next start: for month 02 the next start is the first of
        // month 03, and one day back gives the 28th or 29th of February.
        to = ui::dateText(next.addDays(-1));
    }
    ui->Datumtol->setText(from);
    ui->Datumig->setText(to);
}

void Tdatumtolig::honapokChange()
{
    const int m = ui->honapok->currentIndex() + 1;
    if (m < 1 || m > 12)
        return;     // the empty item chooses no month
    const QString year = ui->ev->currentText();
    setPeriod(year + QLatin1Char('.') + twoDigits(m) + QStringLiteral(".01"),
              year + QLatin1Char('.') + twoDigits(m + 1) + QStringLiteral(".01"),
              m == 12 ? year + QStringLiteral(".12.31") : QString());
}

void Tdatumtolig::negyedevChange()
{
    const int q = ui->negyedev->currentIndex() + 1;
    if (q < 1 || q > 4)
        return;
    const QString year = ui->ev->currentText();
    // Quarter q starts in month 3q-2 and the next quarter starts in month 3q+1: q=2 gives 04.01 as
    // the start and the day before 07.01 as the end.
    setPeriod(year + QLatin1Char('.') + twoDigits(3 * q - 2) + QStringLiteral(".01"),
              year + QLatin1Char('.') + twoDigits(3 * q + 1) + QStringLiteral(".01"),
              q == 4 ? year + QStringLiteral(".12.31") : QString());
}

void Tdatumtolig::BitBtn3Click()
{
    globals().period_from = ui->Datumtol->text();
    globals().period_to = ui->Datumig->text();
    accept();
}

void Tdatumtolig::BitBtn2Click()
{
    // Setting both ends to the cancel marker lets a reader of the globals tell a cancelled query
    // from a chosen period.
    globals().period_from = shell::kCancelMarker;
    globals().period_to = shell::kCancelMarker;
    reject();
}

void Tdatumtolig::BitBtn_avkodClick()
{
    const QString chosen = pick("Tfugyfelek", QStringLiteral("KOD"), QStringLiteral("NEV1"));
    // A null string means cancelled or no chooser, and the field keeps its text; an empty code and
    // name that were chosen still give a single blank.
    if (!chosen.isNull())
        ui->Ed_avkod->setText(chosen);
}

void Tdatumtolig::BitBtn_cikknevClick()
{
    const QString chosen = pick("Tfforaktar", QStringLiteral("KOD"), QStringLiteral("NEV"));
    if (!chosen.isNull())
        ui->Ed_cikkszamnev->setText(chosen);
}
