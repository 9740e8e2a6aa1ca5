#include "teladasok.h"
#include "ui_teladasok.h"

#include "choosers.h"
#include "tszamlaimp1.h"

#include "db/bindings.h"
#include "report/format.h"
#include "shell/globals.h"
#include "shell/numbering.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QAction>
#include <QKeySequence>

Teladasok* eladasok = nullptr;

using shell::globals;

namespace {

QString amount(const QVariant& v)
{
    return v.isNull() ? QString() : report::formatNumber(v.toDouble(), QStringLiteral("### ### ##0.00"));
}

QString dateOnly(const QVariant& v)
{
    return v.isNull() ? QString() : ui::dateText(v.toDate());
}

bool isCash(const QString& paymentMode)
{
    return paymentMode.startsWith(QLatin1Char('K'));
}

} // namespace

Teladasok::Teladasok(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Teladasok>())
{
    ui->setupUi(this);
    eladasok = this;
    QFont f = font();
    f.setPointSize(globals().font_size > 1 ? globals().font_size - 1 : 8);
    setFont(f);

    Table1 = new db::Dataset(QStringLiteral("mszkifej"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table2 = new db::Dataset(QStringLiteral("mktet"), this);
    Table2->setObjectName(QStringLiteral("Table2"));
    Table2->setOrder(QStringLiteral("KOD;id"));
    Table2->setMaster(Table1, QStringLiteral("KOD"), QStringLiteral("KOD"));

    // Values computed for every header row and item row.
    Table1->addCalculated(QStringLiteral("brutto_ertek"), [](const db::Dataset& d) {
        return d.number(QStringLiteral("SZAMLFT")) + d.number(QStringLiteral("AFA_ERTEK"));
    });
    Table1->addCalculated(QStringLiteral("fizetve"), [](const db::Dataset& d) {
        const bool paid = ui::dateText(d.date(QStringLiteral("TELJESITVE"))).startsWith(QLatin1Char('2'))
            || isCash(d.text(QStringLiteral("FIZMOD")));
        return paid ? QStringLiteral("F") : QString();
    });
    Table2->addCalculated(QStringLiteral("ertek"), [](const db::Dataset& d) {
        return d.number(QStringLiteral("KESZLET")) * d.number(QStringLiteral("EGYSEGAR"));
    });
    Table2->addCalculated(QStringLiteral("brutto_ertek"), [](const db::Dataset& d) {
        return d.number(QStringLiteral("ertek")) * (d.number(QStringLiteral("AFA")) / 100 + 1);
    });
    Table2->addCalculated(QStringLiteral("cafa"), [](const db::Dataset& d) -> QVariant {
        const double rate = d.number(QStringLiteral("AFA"));
        if (rate == 0)
            return globals().zero_vat_code;
        if (rate == 5)
            return QStringLiteral(" 5%");
        if (rate == 18)
            return QStringLiteral("18%");
        if (rate == 27)
            return QStringLiteral("27%");
        return QString();
    });
    connect(Table1, &db::Dataset::beforePost, this, &Teladasok::table1BeforePost);

    buildGrids();

    connect(ui->BitBtn2, &QPushButton::clicked, this, &Teladasok::BitBtn2Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &Teladasok::BitBtn4Click);
    connect(ui->BitBtn5, &QPushButton::clicked, this, &Teladasok::BitBtn5Click);
    connect(ui->BitBtn_uj_masolva, &QPushButton::clicked, this, &Teladasok::BitBtn_uj_masolvaClick);
    connect(ui->BitBtn7, &QPushButton::clicked, this, &Teladasok::BitBtn7Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // Printing, preview, closing and the online reports come with the printing work.
    for (QPushButton* b : {ui->BitBtn3, ui->BitBtn6, ui->BitBtn9, ui->BitBtn_onkent, ui->BitBtn8})
        b->setEnabled(false);

    struct Item {
        const char* caption;
        const char* shortcut;
        void (Teladasok::*run)();
    };
    const Item items[] = {
        {"Új számla", "Ins", &Teladasok::BitBtn2Click},
        {"Módosítás", "Alt+M", &Teladasok::BitBtn4Click},
        {"Sztornó,javító számla", "Del", &Teladasok::BitBtn5Click},
    };
    for (const auto& item : items) {
        auto* action = new QAction(QString::fromUtf8(item.caption), this);
        action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
        const auto run = item.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);

    showEditor = [](Tszamlaimp1& editor) { editor.exec(); };
    FormCreate();
}

Teladasok::~Teladasok()
{
    if (eladasok == this)
        eladasok = nullptr;
}

void Teladasok::buildGrids()
{
    m_headers = new db::DatasetModel(Table1, this);
    m_headers->addColumn(QStringLiteral("KOD"), QStringLiteral("Számlaszám"), 90);
    m_headers->addColumn(QStringLiteral("AVKOD"), QStringLiteral("Vevő"), 50);
    m_headers->addColumn(QStringLiteral("AVNEV1"), QStringLiteral("Neve"), 220);
    m_headers->addColumn(QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), 110, amount);
    m_headers->addColumn(QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), 100, amount);
    m_headers->addColumn(QStringLiteral("LEZARVA"), QStringLiteral("L"), 24);
    m_headers->addColumn(QStringLiteral("POTL_FT"), QStringLiteral("P"), 30);
    m_headers->addColumn(QStringLiteral("fizetve"), QStringLiteral("F"), 24);
    m_headers->addColumn(QStringLiteral("FIZMOD"), QStringLiteral("Fiz.módja"), 90);
    m_headers->addColumn(QStringLiteral("DATUM"), QStringLiteral("Kelt"), 85, dateOnly);
    m_headers->addColumn(QStringLiteral("TELJ_DAT"), QStringLiteral("Telj.dat."), 85, dateOnly);
    m_headers->attach(ui->DBGrid2);

    m_finance = new db::DatasetModel(Table1, this);
    m_finance->addColumn(QStringLiteral("KOD"), QStringLiteral("Számlaszám"), 90);
    m_finance->addColumn(QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), 110, amount);
    m_finance->addColumn(QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), 100, amount);
    m_finance->addColumn(QStringLiteral("ALAP0"), QStringLiteral("Alap 0%"), 100, amount);
    m_finance->addColumn(QStringLiteral("ALAP5"), QStringLiteral("Alap 5%"), 100, amount);
    m_finance->addColumn(QStringLiteral("ALAP18"), QStringLiteral("Alap 18%"), 100, amount);
    m_finance->addColumn(QStringLiteral("ALAP27"), QStringLiteral("Alap 27%"), 100, amount);
    m_finance->addColumn(QStringLiteral("TELJESITVE"), QStringLiteral("Kifizetve"), 90, dateOnly);
    m_finance->attach(ui->DBGrid3);
    db::bind(ui->DBE_teljesitve, Table1, QStringLiteral("TELJESITVE"));

    m_status = new db::DatasetModel(Table1, this);
    m_status->addColumn(QStringLiteral("KOD"), QStringLiteral("Számlaszám"), 90);
    m_status->addColumn(QStringLiteral("AVKOD"), QStringLiteral("Vevő"), 50);
    m_status->addColumn(QStringLiteral("AVNEV1"), QStringLiteral("és neve"), 200);
    m_status->addColumn(QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték (Ft)"), 110, amount);
    m_status->addColumn(QStringLiteral("AFA_ERTEK"), QStringLiteral("Áfa Értéke (Ft)"), 100, amount);
    m_status->addColumn(QStringLiteral("lezar_dat"), QStringLiteral("Lezárás dátuma"), 140);
    m_status->addColumn(QStringLiteral("siker_bek"), QStringLiteral("Beküldés ideje"), 140);
    m_status->addColumn(QStringLiteral("nav_status"), QStringLiteral("Beküldés státusza"), 130);
    m_status->attach(ui->DBGrid4);
    db::bind(ui->DBMemo1, Table1, QStringLiteral("MEGJEGYZES"));

    m_items = new db::DatasetModel(Table2, this);
    m_items->addColumn(QStringLiteral("CIKKSZAM"), QStringLiteral("Cikkszám"), 80);
    m_items->addColumn(QStringLiteral("NEV"), QStringLiteral("Megnevezése"), 360);
    m_items->addColumn(QStringLiteral("KESZLET"), QStringLiteral("Elad. me."), 80);
    m_items->addColumn(QStringLiteral("MEGYSEG"), QStringLiteral("m.e."), 60);
    m_items->addColumn(QStringLiteral("AFA"), QStringLiteral("ÁFA%"), 50);
    m_items->addColumn(QStringLiteral("EGYSEGAR"), QStringLiteral("Egységár"), 110, amount);
    m_items->addColumn(QStringLiteral("ertek"), QStringLiteral("Értéke"), 120, amount);
    m_items->attach(ui->DBGrid1);
}

void Teladasok::FormCreate()
{
    Table1->open();
    Table2->open();
    ui->PageControl1->setCurrentIndex(0);
}

void Teladasok::FormActivate()
{
    // A header still being inserted or edited is the editor's: leave it alone.
    if (Table1->isEditing() || Table2->isEditing())
        return;
    Table1->refresh();
    Table2->refresh();
    ui->DBGrid2->setFocus();
}

void Teladasok::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Teladasok::table1BeforePost()
{
    const double base5 = Table1->number(QStringLiteral("ALAP5"));
    const double base18 = Table1->number(QStringLiteral("ALAP18"));
    const double base27 = Table1->number(QStringLiteral("ALAP27"));
    Table1->setValue(QStringLiteral("afa0"), 0.0);
    Table1->setValue(QStringLiteral("afa5"), base5 / 100 * 5);
    Table1->setValue(QStringLiteral("afa18"), base18 / 100 * 18);
    Table1->setValue(QStringLiteral("afa27"), base27 / 100 * 27);
    Table1->setValue(QStringLiteral("ossz0"), Table1->number(QStringLiteral("ALAP0")));
    Table1->setValue(QStringLiteral("ossz5"), base5 / 100 * 105);
    Table1->setValue(QStringLiteral("ossz18"), base18 / 100 * 118);
    Table1->setValue(QStringLiteral("ossz27"), base27 / 100 * 127);
    Table1->setValue(QStringLiteral("CTELJESITVE"), Table1->value(QStringLiteral("fizetve")));
    Table1->setValue(QStringLiteral("kerekites"),
                     ui::roundHalfEven(Table1->number(QStringLiteral("brutto_ertek")) - Table1->number(QStringLiteral("MINDOSSZESEN")), 0));
}

void Teladasok::tetelbeolv()
{
    szamlaimp1->table1.load(*Table1);
}

void Teladasok::tetelki()
{
    szamlaimp1->table1.save(*Table1, Table2);
}

void Teladasok::appendHeader(const QString& number)
{
    const QDate today = ui::Clock::today();
    Table1->append();
    Table1->setValue(QStringLiteral("KOD"), number);
    Table1->setValue(QStringLiteral("EGYEDIVEVO"), 1);
    Table1->setValue(QStringLiteral("DATUM"), today);
    Table1->setValue(QStringLiteral("FIZ_HAT"), today);
    Table1->setValue(QStringLiteral("TELJ_DAT"), today);
    Table1->setValue(QStringLiteral("kod_hosszu"), shell::longInvoiceNumber(number, shell::Series::Forint, globals().site_code));
}

bool Teladasok::runEditor()
{
    showEditor(*szamlaimp1);
    return edit_mode != invoicing::kCancelMarker;
}

void Teladasok::cashCompletion()
{
    if (!isCash(Table1->text(QStringLiteral("FIZMOD"))))
        return;
    Table1->setValue(QStringLiteral("TELJESITVE"), Table1->value(QStringLiteral("DATUM")));
    Table1->setValue(QStringLiteral("STELJESITVE"), ui::dateText(Table1->date(QStringLiteral("TELJESITVE"))));
}

// After a confirmed edit: the header and its items are stored together, or not at all.
void Teladasok::finishEditing(bool modify)
{
    const qint64 rowId = Table1->id();
    try {
        db::Transaction transaction;
        Table1->post();
        tetelki();
        transaction.commit();
    } catch (const std::exception&) {
        // nothing of this edit was stored: show the table as it is in the database
        if (Table1->isEditing())
            Table1->cancel();
        Table1->close();
        Table1->open();
        if (!modify) {
            Table1->last();
            throw;
        }
        ui::Dialogs::message(QStringLiteral("table1.post hiba."));
        Table1->moveToId(rowId);
    }
    Table2->refresh();
}

// A command that makes a new header: its number is computed first, refused with a message.
static bool nextNumber(QString& number)
{
    try {
        number = shell::nextInvoiceNumber(shell::Series::Forint, globals().current_year);
        return true;
    } catch (const shell::NumberingError& e) {
        ui::Dialogs::message(e.message());
        return false;
    }
}

void Teladasok::BitBtn2Click()
{
    edit_mode = QStringLiteral("INS");
    QString number;
    if (!nextNumber(number))
        return;
    Tszamlaimp1 editor(this);
    szamlaimp1 = &editor;
    appendHeader(number);
    Table1->setValue(QStringLiteral("FIZMOD"), QStringLiteral("Készpénz"));
    tetelbeolv();
    if (runEditor()) {
        cashCompletion();
        finishEditing(false);
    } else {
        Table1->cancel();
    }
    szamlaimp1 = nullptr;
    ui->DBGrid2->setFocus();
}

void Teladasok::BitBtn5Click()
{
    if (Table1->isEmpty())
        return;
    edit_mode = QStringLiteral("INSST");
    Tszamlaimp1 editor(this);
    szamlaimp1 = &editor;
    QVariantMap taken;
    for (const char* column : {"AVKOD", "KOD", "FIZMOD", "AVNEV1", "AVNEV2", "AVCIM", "AVIRSZAM", "AVVAROS"})
        taken.insert(QString::fromLatin1(column), Table1->value(QString::fromLatin1(column)));
    tetelbeolv();
    dbf::Table& work = editor.table1.table();
    for (bool more = work.first(); more; more = work.next()) {
        work.edit();
        work.setValue(QStringLiteral("KESZLET"), -work.number(QStringLiteral("KESZLET")));
        work.post();
    }
    work.first();
    QString number;
    if (!nextNumber(number)) {
        szamlaimp1 = nullptr;
        return;
    }
    appendHeader(number);
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (it.key() != QLatin1String("KOD"))
            Table1->setValue(it.key(), it.value());
    Table1->setValue(QStringLiteral("STORNO"), taken.value(QStringLiteral("KOD")));
    if (runEditor()) {
        cashCompletion();
        finishEditing(false);
    } else {
        Table1->cancel();
    }
    szamlaimp1 = nullptr;
    ui->DBGrid2->setFocus();
}

void Teladasok::BitBtn_uj_masolvaClick()
{
    if (Table1->isEmpty())
        return;
    edit_mode = QStringLiteral("INS");
    Tszamlaimp1 editor(this);
    szamlaimp1 = &editor;
    QVariantMap taken;
    for (const char* column : {"AVKOD", "FIZMOD", "AVNEV1", "AVNEV2", "AVCIM", "AVIRSZAM", "AVVAROS"})
        taken.insert(QString::fromLatin1(column), Table1->value(QString::fromLatin1(column)));
    tetelbeolv();
    QString number;
    if (!nextNumber(number)) {
        szamlaimp1 = nullptr;
        return;
    }
    // the customer register stands on the copied invoice's customer
    if (invoicing::Chooser customers = invoicing::chooser("Tfugyfelek"); customers && customers.table->isOpen())
        customers.table->locate(QStringLiteral("KOD"), taken.value(QStringLiteral("AVKOD")).toString());
    appendHeader(number);
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        Table1->setValue(it.key(), it.value());
    Table1->setValue(QStringLiteral("STORNO"), QString());
    if (runEditor()) {
        cashCompletion();
        finishEditing(false);
    } else {
        Table1->cancel();
    }
    szamlaimp1 = nullptr;
    ui->DBGrid2->setFocus();
}

void Teladasok::BitBtn4Click()
{
    if (Table1->isEmpty())
        return;
    if (Table1->text(QStringLiteral("LEZARVA")) == QLatin1String("L")) {
        ui::Dialogs::message(QStringLiteral("A számla lezárva, nem módosítható."));
        return;
    }
    Tszamlaimp1 editor(this);
    szamlaimp1 = &editor;
    edit_mode = QStringLiteral("MOD");
    Table1->edit();
    tetelbeolv();
    if (runEditor()) {
        const QString number = Table1->text(QStringLiteral("KOD"));
        if (isCash(Table1->text(QStringLiteral("FIZMOD")))) {
            cashCompletion();
            Table1->setValue(QStringLiteral("kod_hosszu"), shell::longInvoiceNumber(number, shell::Series::Forint, globals().site_code));
        } else if (Table1->text(QStringLiteral("kod_hosszu")).isEmpty()) {
            // a placeholder header becomes a real invoice: it gets its long number too
            Table1->setValue(QStringLiteral("kod_hosszu"), shell::longInvoiceNumber(number, shell::Series::Forint, globals().site_code));
        }
        finishEditing(true);
    } else {
        Table1->cancel();
    }
    szamlaimp1 = nullptr;
    ui->DBGrid2->setFocus();
}

void Teladasok::BitBtn7Click()
{
    if (Table1->isEmpty())
        return;
    Table1->edit();
    Table1->clearValue(QStringLiteral("TELJESITVE"));
    Table1->post();
}
