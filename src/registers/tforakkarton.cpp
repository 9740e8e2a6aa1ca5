/*
 * Builds the sales card for one product: a dialog whose grid shows the rows of a work file in the
 * working directory, filled with that product's lines from the forint and foreign-currency invoice
 * item tables. The constructor connects the read-only CardModel to the work table and opens or
 * creates the file. The first showEvent defers openCard, which asks the product register for a
 * product and then either rejects the dialog or runs FormActivate. FormActivate empties the work
 * table and calls copyLines twice with one shared running total. The chosen product is passed
 * along through the shell globals selected_product_code and selected_product_name.
 */
#include "tforakkarton.h"
#include "ui_tforakkarton.h"

#include "registerwindow.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "ui/dialogs.h"
#include "ui/texts.h"
#include "ui/views.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

// A relative name: table1BeforeOpen resolves it against the current directory, so the file used
// follows the working directory.
const QString Tforakkarton::kWorkFile = QStringLiteral("forg100.dbf");

namespace {

// One grid column: the work-file field it shows, the header title and a width in pixels.
struct Column {
    const char* field;
    QString title;
    int width;                          // 0: the grid's default
};

// Built once, on the first call. A column's position here is its model column index.
// CardModel::data treats indices 5 and up (KI_KESZLET, KIEGYSEGAR, EGYENLEGME) as numbers, so
// inserting a column before them shifts that split.
const QList<Column>& gridColumns()
{
    static const QList<Column> columns = {
        {"KOD", QStringLiteral("Biz.szám"), 90},
        {"DATUM", QStringLiteral("Dátum"), 100},
        {"MOZGASNEV", QStringLiteral("Bizonylat tipus"), 150},
        {"VEVOKOD", QStringLiteral("Vevő"), 0},
        {"VEVONEV", QStringLiteral("vevőnév"), 200},
        {"KI_KESZLET", QStringLiteral("Elad.me"), 70},
        {"KIEGYSEGAR", QStringLiteral("Egységár"), 70},
        {"EGYENLEGME", QStringLiteral("Egyenleg "), 70},
    };
    return columns;
}

// The work file's rows for the grid, read-only.
class CardModel : public QAbstractTableModel {
public:
    CardModel(dbf::Table* table, QObject* parent) : QAbstractTableModel(parent), m_table(table)
    {
        // Each rowsReset from the table becomes an immediate begin/end reset pair, so the view
        // requeries its row count and cells.
        connect(table, &dbf::Table::rowsReset, this, [this] { beginResetModel(); endResetModel(); });
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A closed table reports no rows, so the grid stays empty when FormCreate could not open
        // the file.
        return parent.isValid() || !m_table->isOpen() ? 0 : m_table->recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : gridColumns().size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Column& c = gridColumns().at(index.column());
        const bool number = index.column() >= 5;
        if (role == Qt::TextAlignmentRole && number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The cell is read by field name from the table on every request; an invalid value gives
        // an empty cell.
        const QVariant v = m_table->valueAt(index.row(), QString::fromLatin1(c.field));
        if (!v.isValid())
            return {};
        // Numbers print with up to 15 significant digits in 'g' form, so 12.5 shows "12.5" and 3.0
        // shows "3". Text is trimmed of surrounding blanks.
        return number ? QVariant(QString::number(v.toDouble(), 'g', 15)) : QVariant(v.toString().trimmed());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return gridColumns().at(section).title;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    dbf::Table* m_table;
};

} // namespace

// This field list is used only when the file is missing. IDOKOD is 13 characters: DATUM's 12 plus
// the '0' that copyLines appends.
QVector<dbf::Field> Tforakkarton::workFields()
{
    using F = dbf::Field;
    return {
        F::text(QStringLiteral("KOD"), 10),
        F::text(QStringLiteral("IDOKOD"), 13),
        F::text(QStringLiteral("DATUM"), 12),
        F::text(QStringLiteral("MOZGASNEM"), 3),
        F::text(QStringLiteral("MOZGASNEV"), 20),
        F::text(QStringLiteral("VEVOKOD"), 5),
        F::text(QStringLiteral("VEVONEV"), 40),
        F::number(QStringLiteral("BE_KESZLET"), 16, 4),
        F::number(QStringLiteral("KI_KESZLET"), 16, 4),
        F::number(QStringLiteral("BEEGYSEGAR"), 16, 4),
        F::number(QStringLiteral("KIEGYSEGAR"), 16, 4),
        F::number(QStringLiteral("EGYENLEGME"), 16, 4),
        F::number(QStringLiteral("EGYENLEGFT"), 16, 4),
    };
}

Tforakkarton::Tforakkarton(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tforakkarton>())
{
    ui->setupUi(this);
    // The table is created without a path; table1BeforeOpen sets the real path before FormCreate
    // opens it.
    m_table1 = new dbf::Table(QString(), this);
    m_table1->setObjectName(QStringLiteral("table1"));
    m_model = new CardModel(m_table1, this);
    ui->DBGrid1->setModel(m_model);
    // Only positive widths are applied, so VEVOKOD keeps the grid's default width.
    for (int i = 0; i < gridColumns().size(); ++i)
        if (gridColumns().at(i).width > 0)
            ui->DBGrid1->setColumnWidth(i, gridColumns().at(i).width);
    ui::showCutTextsInTooltips(ui->DBGrid1);
    connect(ui->button1, &QPushButton::clicked, this, &Tforakkarton::Button1Click);
    // Centred on the primary screen; without a screen, the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

Tforakkarton::~Tforakkarton() = default;

void Tforakkarton::table1BeforeOpen()
{
    m_table1->setPath(QDir::current().filePath(kWorkFile));
}

void Tforakkarton::FormCreate()
{
    // Clearing m_built lets the next FormActivate rebuild the card.
    m_built = false;
    table1BeforeOpen();
    // A dbf::Error from either create or open ends in a single message. FormActivate and rowCount
    // both check isOpen, so after a failure the card shows the product fields but no rows.
    try {
        if (!m_table1->exists())
            m_table1->create(workFields());
        m_table1->open();
    } catch (const dbf::Error& e) {
        ui::Dialogs::error(QStringLiteral("A munkafájl (%1) nem nyitható meg: %2").arg(kWorkFile, e.message()));
    }
}

void Tforakkarton::Button1Click() { close(); }

void Tforakkarton::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_opened makes the product chooser run on the first show only.
    if (!m_opened) {
        m_opened = true;
        // the chooser runs once the card's own exec() has started
        QTimer::singleShot(0, this, &Tforakkarton::openCard);
    }
}

void Tforakkarton::openCard()
{
    // A cancelled or impossible choice rejects the dialog before FormActivate fills anything.
    if (!chooseProduct()) {
        reject();
        return;
    }
    FormActivate();
}

bool Tforakkarton::chooseProduct()
{
    // The register is found by class name in the shell registry. A missing instance, or one
    // without Table1, counts as no choice.
    auto* products = qobject_cast<registers::RegisterWindow*>(shell::instance(QStringLiteral("Tfforaktar")));
    if (!products || !products->Table1)
        return false;
    const bool chosen = products->choose(QString(), QStringLiteral("Kiválasztás"));
    products->clearSearch();
    // Even an accepted choice fails when the register's table is closed or empty, because there is
    // no current row to read KOD and NEV from.
    if (!chosen || !products->Table1->isOpen() || products->Table1->isEmpty())
        return false;
    shell::Globals& g = shell::globals();
    g.selected_product_code = products->Table1->text(QStringLiteral("KOD"));
    g.selected_product_name = products->Table1->text(QStringLiteral("NEV"));
    return true;
}

void Tforakkarton::FormActivate()
{
    if (m_built)
        return;
    m_built = true;
    const shell::Globals& g = shell::globals();
    // The product fields are filled before the isOpen check, so they show even when the work file
    // is unusable.
    ui->Ed_cikkszam->setText(g.selected_product_code);
    ui->Ed_cikknev->setText(g.selected_product_name);
    if (!m_table1->isOpen())
        return;
    try {
        // The loop removes whatever rows zap leaves reachable; it stops once first() finds no row.
        m_table1->zap();
        while (m_table1->first())
            m_table1->remove();
        // One total is shared by both calls: forint lines come first, then currency lines. For
        // example, forint quantities 2 and 3 followed by a currency line of 4 give balances of 2,
        // 5 and 9.
        double total = 0;
        copyLines(QStringLiteral("mktet"), QStringLiteral("mszkifej"), QStringLiteral("Belföldi számla"), true, total);
        copyLines(QStringLiteral("mktet_deviza"), QStringLiteral("mszkifej_deviza"), QStringLiteral("Dev. számla"), false, total);
    } catch (const dbf::Error& e) {
        // Cancelling drops a half-filled appended row; rows already posted stay in the table.
        m_table1->cancel();
        ui::Dialogs::error(QStringLiteral("A munkafájl (%1) nem írható: %2").arg(kWorkFile, e.message()));
    }
    // Returns to the first row in every case, including after an error.
    m_table1->first();
}

void Tforakkarton::copyLines(const QString& itemTable, const QString& headerTable, const QString& kind,
                             bool dateColumn, double& total)
{
    const QString code = shell::globals().selected_product_code;
    db::Dataset items(itemTable);
    db::Dataset headers(headerTable);
    // rows of equal product code keep the order they were stored in
    items.setOrder(QStringLiteral("CIKKSZAM;id"));
    items.open();
    headers.open();
    // the exact code: a partial or case-blind search could start past the product's own rows
    if (code.isEmpty() || !items.locateExact(QStringLiteral("CIKKSZAM"), code))
        return;
    // Walks forward from the first matching row for as long as CIKKSZAM stays equal. This relies
    // on the CIKKSZAM order keeping all of the product's rows adjacent.
    while (!items.eof() && items.text(QStringLiteral("CIKKSZAM")) == code) {
        const QString invoice = items.text(QStringLiteral("KOD"));
        // a line whose invoice is missing gets no customer rather than another invoice's
        const bool found = headers.locateExact(QStringLiteral("KOD"), invoice);
        const QString date = dateColumn ? ui::dateText(items.date(QStringLiteral("DATUM")))
                                        : items.text(QStringLiteral("DATUM")).trimmed();
        const double quantity = items.number(QStringLiteral("KESZLET"));
        // The total grows before the row is written, so each row's EGYENLEGME includes its own
        // quantity.
        total += quantity;
        m_table1->append();
        m_table1->setValue(QStringLiteral("KOD"), invoice);
        m_table1->setValue(QStringLiteral("MOZGASNEV"), kind);
        // IDOKOD is the date text with '0' appended.
        m_table1->setValue(QStringLiteral("IDOKOD"), date + QLatin1Char('0'));
        m_table1->setValue(QStringLiteral("DATUM"), date);
        m_table1->setValue(QStringLiteral("VEVOKOD"), found ? headers.text(QStringLiteral("AVKOD")) : QString());
        m_table1->setValue(QStringLiteral("VEVONEV"), found ? headers.text(QStringLiteral("AVNEV1")) : QString());
        m_table1->setValue(QStringLiteral("KI_KESZLET"), quantity);
        m_table1->setValue(QStringLiteral("KIEGYSEGAR"), items.number(QStringLiteral("EGYSEGAR")));
        m_table1->setValue(QStringLiteral("EGYENLEGME"), total);
        // Each row is posted on its own; an error here propagates to FormActivate's catch.
        m_table1->post();
        // The loop also ends as soon as next() fails, even if eof() has not yet reported true.
        if (!items.next())
            break;
    }
}
