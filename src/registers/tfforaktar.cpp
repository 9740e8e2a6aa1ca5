/*
 * Implements the product register: a RegisterWindow over the cikktorzs table, with a calculated
 * gross price column, a code-ordered grid, the substring filter and the product list printing. New
 * and edited rows take the same path: the table is put into append or edit state, Tfcikkimp edits
 * the current row in place, and runEntryDialog then reads edit_mode to cancel or post the row and
 * to keep the search's order. A new row gets its code from nextProductCode, fed with the greatest
 * code and the set of taken codes, both read from the table by queries.
 */
#include "tfforaktar.h"
#include "ui_tfforaktar.h"

#include "codes.h"
#include "tfcikkimp.h"

#include "db/bindings.h"
#include "invoicerules/invoicerules.h"
#include "shell/helpers.h"
#include "shell/globals.h"
#include "ui/dialogs.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>

// The live instance, set in the constructor before FormCreate and cleared only by that instance's
// destructor.
Tfforaktar* fforaktar = nullptr;

const QString Tfforaktar::kDeleteQuestion = QStringLiteral(" Valoban akarja törölni az adatsort ?");

namespace {

const QString kCode = QStringLiteral("KOD");

} // namespace

Tfforaktar::Tfforaktar(QWidget* parent)
    : RegisterWindow(parent), ui(std::make_unique<Ui::Tfforaktar>())
{
    ui->setupUi(this);
    // Table1 must exist before the model and initRegister, which both take it; the calculated
    // column is worked out for each row from its AFA and ELADAR.
    Table1 = new db::Dataset(QStringLiteral("cikktorzs"), this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->addCalculated(QStringLiteral("brutto_egysegar1"), [](const db::Dataset& d) {
        return grossUnitPrice(d.text(QStringLiteral("AFA")), d.number(QStringLiteral("ELADAR")));
    });

    auto* model = new db::DatasetModel(Table1, this);
    model->setObjectName(QStringLiteral("Datasource1"));
    model->addColumn(kCode, QStringLiteral("Sorsz."), 60);
    model->addColumn(QStringLiteral("NEV"), QStringLiteral("Megnevezés"), 236);
    model->addColumn(QStringLiteral("MEGYSEG"), QStringLiteral("M.e."), 45);
    model->addColumn(QStringLiteral("AFA"), QStringLiteral("AFA"), 40);
    model->addColumn(QStringLiteral("ELADAR"), QStringLiteral("Nettó eladási ár ( Ft)"), 165, registers::formatAmount);
    model->addColumn(QStringLiteral("brutto_egysegar1"), QStringLiteral("Bruttó eladási ár (Ft)"), 165, registers::formatAmount);

    Setup setup;
    setup.grid = ui->DBGrid1;
    setup.betuk = ui->betuk;
    setup.exit = ui->button1;
    setup.cancel = ui->button3;
    setup.codeColumn = kCode;
    setup.nameColumn = QStringLiteral("NEV");
    setup.deleteQuestion = kDeleteQuestion;
    setup.positionsOnPreset = true;
    // Called after Table1 and the model are made, as the setup requires.
    initRegister(setup, model);
    initFilter(ui->mszuro, ui->msturomezonev);
    db::bind(ui->DBMemo1, Table1, QStringLiteral("INFORMACIO"));

    connect(ui->BitBtn1, &QPushButton::clicked, this, &Tfforaktar::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &Tfforaktar::BitBtn2Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &Tfforaktar::BitBtn4Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &Tfforaktar::BitBtn3Click);
    connect(ui->betuk, &QLineEdit::returnPressed, this, &Tfforaktar::betukKeyPress);
    connect(ui->MenuItem1, &QAction::triggered, this, &Tfforaktar::BitBtn1Click);
    connect(ui->MenuItem2, &QAction::triggered, this, &Tfforaktar::BitBtn2Click);
    connect(ui->MenuItem3, &QAction::triggered, this, &Tfforaktar::BitBtn4Click);
    connect(ui->MenuItem4, &QAction::triggered, this, &Tfforaktar::BitBtn3Click);
    connect(ui->MenuItem5, &QAction::triggered, this, &Tfforaktar::Button1Click);
    connect(ui->MenuItem6, &QAction::triggered, this, &Tfforaktar::Button3Click);
    // The printed product list "raklistakod.lrf".
    ui->BitBtn3->setEnabled(bool(registers::productListPrinter()));
    ui->MenuItem4->setEnabled(bool(registers::productListPrinter()));

    fforaktar = this;
    // FormCreate runs last, after the global is set and every connection is made.
    FormCreate();
}

Tfforaktar::~Tfforaktar()
{
    if (fforaktar == this)
        fforaktar = nullptr;
}

void Tfforaktar::FormCreate()
{
    shell::applyFontSize(this);
    Table1->open();
    clearSearch();
    sort_mode = 1;      // always: the product register has no sort buttons
    // Ordered by code from the start, not only from the first keystroke on, so that no keystroke
    // pays for ordering the whole table (100 000 rows: about 25 ms).
    m_search->applySortMode(sort_mode);
}

QVariant Tfforaktar::grossUnitPrice(const QString& afa, double netPrice)
{
    // An empty AFA gives a null value, which formatAmount shows as empty; text that is not a whole
    // number gives 0.
    if (afa.isEmpty())
        return {};
    bool ok = false;
    const int rate = afa.trimmed().toInt(&ok);
    if (!ok)
        return 0.0;
    // the gross of one unit, as a currency value: four decimals
    return std::round(invoicing::itemGross({1, netPrice, double(rate)}) * 10000.0) / 10000.0;
}

void Tfforaktar::betukKeyPress()
{
    // Enter in the search field moves the focus to the grid and repeats the search; the text
    // passed to repeat is written back to the field afterwards.
    ui->DBGrid1->setFocus();
    QString text = searchText();
    m_search->repeat(text, sort_mode);
    setSearchText(text);
}

void Tfforaktar::runEntryDialog()
{
    {
        // The dialog lives in its own scope, so it is destroyed and fcikkimp cleared before the
        // row is posted or cancelled.
        Tfcikkimp dialog(this);
        dialog.exec();
    }
    // edit_mode holds the cancel marker only when the dialog's cancel path set it; otherwise the
    // pending insert or edit is posted.
    if (edit_mode == kCancelMarker) {
        Table1->cancel();
        return;
    }
    Table1->post();
    // the stored row takes its place in the order
    m_search->refreshKeepingIndex();
}

void Tfforaktar::BitBtn1Click()
{
    edit_mode = QStringLiteral("INS");
    // the filter goes off (its text stays), the table is ordered by code
    switchFilterOff();
    m_search->applySortMode(1);
    Table1->last();

    // The greatest code and the codes taken are read from the table itself; the existence test
    // ignores letter case and compares in memory.
    QSqlQuery greatestQuery = db::Connection::query(QStringLiteral("SELECT KOD FROM cikktorzs ORDER BY KOD DESC, rowid DESC LIMIT 1"));
    // empty is true only when the table has no row; greatest then stays a null string.
    const bool empty = !greatestQuery.next();
    const QString greatest = empty ? QString() : greatestQuery.value(0).toString();
    QSet<QString> taken;
    QSqlQuery codes = db::Connection::query(QStringLiteral("SELECT KOD FROM cikktorzs"));
    // Codes are stored case-folded, so the lookup below finds a taken code whatever its letter
    // case.
    while (codes.next())
        taken.insert(codes.value(0).toString().toCaseFolded());
    const registers::ProductCode next = registers::nextProductCode(
        empty, greatest, [&taken](const QString& code) { return taken.contains(code.toCaseFolded()); });

    if (next.gapSearch)
        ui::Dialogs::message(QStringLiteral("Elérte a kódszámrendszer felső határát.\nLassú müködésű kódhézag keresés következik."));
    // An empty code means no free code was found; no row is appended, and the register closes
    // through cancelClick.
    if (next.code.isEmpty()) {
        ui::Dialogs::message(QStringLiteral("Nincs lehetőség uj tétel felvitelére.\nKérjen tanácsot a program szerzőjétől."));
        // The register closes without a new row; a caller using it as a chooser reads the cancel
        // marker, never a row.
        cancelClick();
        return;
    }

    // The new row is appended with the defaults the entry dialog then shows: the next code, the
    // default VAT rate, a placeholder name, stock 1 and the unit "Db".
    Table1->last();
    Table1->append();
    Table1->setValue(kCode, next.code);
    Table1->setValue(QStringLiteral("AFA"), QString::number(invoicing::kDefaultVatRate));
    Table1->setValue(QStringLiteral("NEV"), QStringLiteral("ures"));
    Table1->setValue(QStringLiteral("KESZLET"), 1.0);
    Table1->setValue(QStringLiteral("MEGYSEG"), QStringLiteral("Db"));
    runEntryDialog();
    ui->DBGrid1->setFocus();
}

void Tfforaktar::BitBtn2Click()
{
    // An empty table has no row to edit; edit_mode is left as it was.
    if (Table1->isEmpty())
        return;
    edit_mode = QStringLiteral("MOD");
    Table1->edit();
    runEntryDialog();
    ui->DBGrid1->setFocus();
}

void Tfforaktar::BitBtn3Click()
{
    // Does nothing when no printer was set.
    if (const auto& print = registers::productListPrinter())
        print(*Table1, this);
}
