/*
 * Runs the template lists of the forint invoice headers. exec() sets the mszkifej filter, opens
 * the dataset and loads the layout from the list's template file. It exposes the rows under the
 * source name "tmszkifej" through HeaderRows, which lets only a fixed set of column names through.
 * It then puts the footer line into the "labsor" views, shows the preview and closes the dataset.
 */
#include "tnyomtatasok.h"

#include "db/dataset.h"
#include "invoicerules/invoicerules.h"
#include "report/datasource.h"
#include "report/template.h"
#include "shell/globals.h"
#include "shell/numbering.h"
#include "ui/application.h"

#include <exception>

namespace reports {

namespace {

// The band source the templates name.
const QString kSource = QStringLiteral("tmszkifej");

// The header columns a template may read; the long invoice number and the reporting state are
// not among them.
QStringList headerColumns()
{
    QStringList columns = {
        "KOD", "NEV", "AVKOD", "UIKOD", "EGYEDIVEVO", "BIZSZAM", "AFA_ERTEK", "SZAMLFT", "KEDVEZMENY", "POTL_FT",
        "POTL_NKELL", "POTL_DATUM", "FIZMOD", "RENDMOD", "DRENDNEV", "DCSEKKSZAM", "SZLSZAM", "F_KOD", "SZURO",
        "TELJESITVE", "LEZARVA", "STORNO", "AVNEV1", "AVCIM", "AVIRSZAM", "MEGJEGYZES", "NY_PELDANY", "CTELJESITVE",
        "AVNEV2", "AVVAROS", "AVADOSZAM", "DATUM", "TELJ_DAT", "FIZ_HAT", "CDATUM", "CFIZ_HAT", "CTELJ_DAT",
        "MINDOSSZESEN", "STELJESITVE", "cteljesitve_jelz", "kerekites", "id",
    };
    // Each VAT rate adds its base, VAT and gross column names, so the list grows with
    // invoicing::kVatRates.
    for (const int rate : invoicing::kVatRates)
        columns << invoicing::baseColumn(rate) << invoicing::vatColumn(rate) << invoicing::grossColumn(rate);
    return columns;
}

// Built once, at static initialisation, and shared by every HeaderRows.
const QStringList kColumns = headerColumns();

class HeaderRows : public report::DataSource {
public:
    explicit HeaderRows(db::Dataset& table) : m_rows(table) {}
    void first() override { m_rows.first(); }
    void next() override { m_rows.next(); }
    bool eof() const override { return m_rows.eof(); }
    // Names are matched without regard to case, so a template may spell a column in either case.
    bool hasField(const QString& name) const override { return kColumns.contains(name, Qt::CaseInsensitive); }
    // A column that the table has but the list leaves out reads as an empty QVariant, not as the
    // table's value.
    QVariant value(const QString& name) const override { return hasField(name) ? m_rows.value(name) : QVariant(); }

private:
    report::DatasetSource m_rows;
};

} // namespace

} // namespace reports

Tnyomtatasok::Tnyomtatasok(reports::InvoiceList list, QWidget* parent)
    : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("nyomtatasok"));
    // The dataset is a child of the dialog; it is opened only in exec() and closed again at its
    // end.
    tmszkifej = new db::Dataset(QStringLiteral("mszkifej"), this);
    tmszkifej->setObjectName(QStringLiteral("tmszkifej"));
}

Tnyomtatasok::~Tnyomtatasok() = default;

QString Tnyomtatasok::templateFile(reports::InvoiceList list)
{
    return list == reports::InvoiceList::Unpaid ? QStringLiteral("szamlak_fizetetlen.lrf") : QStringLiteral("szamlak.lrf");
}

void Tnyomtatasok::frreportEnterRect(report::Report& frreport)
{
    // Every band and view is walked. Only text views named "labsor", in any case, get the footer
    // line; views of other kinds with that name are left alone.
    for (const auto& band : frreport.bands())
        for (const auto& view : band->views())
            if (view->kind() == report::View::Kind::Text && view->name().compare(QLatin1String("labsor"), Qt::CaseInsensitive) == 0)
                view->setText(shell::globals().print_footer_line);
}

int Tnyomtatasok::exec()
{
    const bool unpaidOnly = m_list == reports::InvoiceList::Unpaid;
    // The filter is installed again at each run, replacing the previous one. It captures only the
    // flag, not the dialog.
    tmszkifej->setFilter([unpaidOnly](const db::Dataset& row) {
        if (shell::isUnfilledSeed(row.date(QStringLiteral("DATUM")), row.text(QStringLiteral("AVKOD"))))
            return false;
        // For the unpaid list, a row counts as unpaid when its STELJESITVE text is empty.
        return !unpaidOnly || row.text(QStringLiteral("STELJESITVE")).isEmpty();
    });
    int result = QDialog::Rejected;
    try {
        tmszkifej->open();
        // The template is read from its file at every run, so a changed file shows at the next
        // run. A load failure throws and is reported in the handler below.
        report::Report frreport = report::loadTemplate(templateFile(m_list));
        reports::HeaderRows rows(*tmszkifej);
        frreport.setSource(reports::kSource, &rows);
        frreportEnterRect(frreport);
        reports::showReport(frreport, parentWidget());
        result = QDialog::Accepted;
    } catch (const std::exception& e) {
        ui::reportError(e);
    }
    // The dataset is closed on both the success path and the failure path.
    tmszkifej->close();
    return result;
}
