#include "invoiceprint.h"

#include "db/dataset.h"
#include "db/error.h"
#include "invoicerules/invoicerules.h"
#include "report/datasource.h"
#include "report/format.h"
#include "report/template.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

// The compiled-in layouts live in a static library: their resource must be registered by hand.
static void registerLayouts()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(invoicing);
        return true;
    }();
    (void)done;
}

namespace invoicing {

using shell::globals;

namespace {

// Room kept between the logo and the views around it, in mm.
constexpr double kLogoGap = 1.0;

const char* const kForeignLayoutFile = "szamla_en.lrf";

ReportOutput& printOutput()
{
    static ReportOutput output;
    return output;
}

ReportOutput& previewOutput()
{
    static ReportOutput output;
    return output;
}

// A whole number written as such: 2, not 2.0.
QString wholeNumber(double value)
{
    return report::formatNumber(value, QString());
}

// A view's text that must print as it stands, even with brackets in it: it goes through a
// variable, since the text of a view is read for [expressions].
void setFixedText(report::Report& layout, report::View& view, const QString& text)
{
    const QString variable = QStringLiteral("_nyomtatas_") + view.name();
    layout.setVariable(variable, text);
    view.setText(QLatin1Char('[') + variable + QLatin1Char(']'));
}

report::View* requiredView(const report::Report& layout, const QString& name, report::View::Kind kind)
{
    report::View* view = layout.view(name);
    if (!view || view->kind() != kind)
        throw report::Error(QStringLiteral("A számla nyomtatási képéből hiányzik a(z) \"%1\" elem.").arg(name));
    return view;
}

// The view the logo is loaded into: exactly "Picture1".
report::View* logoView(const report::Report& layout)
{
    for (const auto& band : layout.bands())
        for (const auto& view : band->views())
            if (view->kind() == report::View::Kind::Picture && view->name() == QLatin1String("Picture1"))
                return view.get();
    return nullptr;
}

// The logo size from the settings in whole millimetres, as the start-up reads it, or nothing.
bool logoSize(const QString& text, double& mm)
{
    const std::optional<int> size = shell::storedLogoSize(text);
    if (!size)
        return false;
    mm = *size;
    return true;
}

const report::Band* bandOf(const report::Report& layout, const report::View& view)
{
    for (const auto& band : layout.bands())
        for (const auto& v : band->views())
            if (v.get() == &view)
                return band.get();
    return nullptr;
}

// The picture's rectangle at the wanted size from its top left corner, scaled down in proportion
// where it would reach past the paper or its band or over another view of the band.
QRectF freeRect(const report::Report& layout, const report::View& picture, const QSizeF& wanted)
{
    const QPointF at = picture.rect().topLeft();
    const report::PageSetup& page = layout.page();
    double scale = 1;
    const auto limit = [&scale](double room, double length) { scale = std::min(scale, std::max(0.0, room) / length); };
    limit(page.paperSize().width() - page.margins.left() - page.margins.right() - at.x(), wanted.width());
    const report::Band* band = bandOf(layout, picture);
    if (!band)
        return QRectF(at, wanted * scale);
    limit(band->height() - at.y(), wanted.height());
    for (const auto& view : band->views()) {
        const QRectF r = view->rect().normalized();
        if (view.get() == &picture || r.right() <= at.x() || r.bottom() <= at.y())
            continue;       // left of the picture or above it
        // the picture stays clear of it by ending before its left side or above its top
        double clear = 0;
        if (r.left() > at.x())
            clear = std::max(clear, (r.left() - kLogoGap - at.x()) / wanted.width());
        if (r.top() > at.y())
            clear = std::max(clear, (r.top() - kLogoGap - at.y()) / wanted.height());
        scale = std::min(scale, std::max(0.0, clear));
    }
    return QRectF(at, wanted * scale);
}

// The invoice number as the print shows it.
QString documentTitle(const db::Dataset& header)
{
    const QString number = header.text(QStringLiteral("kod_hosszu")).trimmed();
    return number.isEmpty() ? header.text(QStringLiteral("KOD")).trimmed() : number;
}

// A file name from the invoice number ("2026-00001/BSZ" gives "2026-00001_BSZ").
QString documentName(const db::Dataset& header)
{
    QString name = documentTitle(header);
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    return name.replace(unsafe, QStringLiteral("_"));
}

// The VAT of the invoice in forint, as the large-invoice check sees it.
double vatInForint(shell::Series series, const db::Dataset& header)
{
    const double vat = header.number(QStringLiteral("AFA_ERTEK"));
    return series == shell::Series::Foreign ? vat * header.number(QStringLiteral("ARFOLYAM")) : vat;
}

// The invoice's items walked by the report, put back where they stood.
class KeepPosition {
public:
    explicit KeepPosition(db::Dataset& dataset) : m_dataset(dataset), m_id(dataset.id()) {}
    ~KeepPosition()
    {
        if (m_id && m_dataset.isOpen() && !m_dataset.isEditing())
            m_dataset.moveToId(m_id);
    }

private:
    db::Dataset& m_dataset;
    qint64 m_id;
};

} // namespace

CopyLines copyLines(bool sheetPrinting, int copyCount, double printCount)
{
    const QString copies = QStringLiteral("Készült ") + QString::number(copyCount) + QStringLiteral(" példányban.");
    if (!sheetPrinting)
        return {copies, QString()};
    QString copy = printCount == 0 ? QStringLiteral(" Eredeti példány.") : wholeNumber(printCount) + QStringLiteral(". példány.");
    if (printCount >= copyCount)
        copy = wholeNumber(printCount + 1 - copyCount) + QStringLiteral(". hiteles másolat.");
    return {copy, copies};
}

QVariantMap printParameters(shell::Series series, const db::Dataset& header, PrintMode mode)
{
    const auto& g = globals();
    const bool print = mode == PrintMode::Print;
    const CopyLines lines = copyLines(g.sheet_printing, g.copy_count, header.number(QStringLiteral("POTL_FT")));
    QVariantMap row;
    row.insert(QStringLiteral("SOR1"), lines.copy);
    row.insert(QStringLiteral("SOR6"), lines.copies);
    if (print || g.print_late_payment_text)
        row.insert(QStringLiteral("SOR2"), g.print_late_payment_text ? g.late_payment_text : QString());
    if (print || g.print_remark)
        row.insert(QStringLiteral("SOR4"), g.print_remark ? g.invoice_remark_text : QString());
    if (!print)
        row.insert(QStringLiteral("SOR5"), QStringLiteral("Nyomtatási kép"));
    else if (series == shell::Series::Foreign)
        row.insert(QStringLiteral("SOR5"), QStringLiteral("Számla/Invoice"));
    else
        row.insert(QStringLiteral("SOR5"), QStringLiteral("Számla"));
    const QString cancelled = header.text(QStringLiteral("STORNO"));
    if (!cancelled.isEmpty())
        row.insert(QStringLiteral("SOR7"), QStringLiteral("Ez a ") + cancelled + QStringLiteral(" számla stornója"));
    return row;
}

QString amountLine(double total)
{
    // the whole forints in words, then the hundredths, both as the total's figure reads
    const PrintedAmount amount = printedAmount(total);
    const double whole = double(amount.whole);
    return QStringLiteral(" azaz ") + shell::amount_in_words(amount.negative ? -whole : whole)
           + QStringLiteral("  %1/100 Ft").arg(amount.hundredths, 2, 10, QLatin1Char('0'));
}

report::Report invoiceLayout(shell::Series series)
{
    if (series == shell::Series::Foreign)
        return report::loadTemplate(QString::fromLatin1(kForeignLayoutFile));
    registerLayouts();
    QFile file(QStringLiteral(":/invoicing/layouts/szamla.lrf"));
    if (!file.open(QIODevice::ReadOnly))
        throw report::Error(QStringLiteral("A jelentés sablon nem olvasható: szamla.lrf"));
    return report::parseTemplate(file.readAll(), QStringLiteral("szamla.lrf"));
}

void fillInvoiceViews(report::Report& layout, shell::Series series, const db::Dataset& header, const db::Dataset& settings)
{
    const auto& g = globals();
    report::View* picture = requiredView(layout, QStringLiteral("Picture1"), report::View::Kind::Picture);
    report::View* zeroVat = requiredView(layout, QStringLiteral("Memo70"), report::View::Kind::Text);

    if (series == shell::Series::Forint) {
        if (report::View* words = layout.view(QStringLiteral("azaz")))
            setFixedText(layout, *words, amountLine(header.number(QStringLiteral("MINDOSSZESEN"))));
        if (report::View* footer = layout.view(QStringLiteral("labsor")))
            setFixedText(layout, *footer, g.print_footer_line);
        if (report::View* bank = layout.view(QStringLiteral("Memobank"))) {
            const QString own = header.hasField(QStringLiteral("bank")) ? header.text(QStringLiteral("bank")) : QString();
            setFixedText(layout, *bank, own.isEmpty() ? settings.text(QStringLiteral("BANK")) : own);
        }
    }

    // A blank signer's name prints the shipped label instead of a bare line.
    if (report::View* signer = layout.view(QStringLiteral("Kiallitotta"));
        signer && signer->text().contains(QLatin1String("ALAIRAS"), Qt::CaseInsensitive)
        && settings.text(QStringLiteral("ALAIRAS")).trimmed().isEmpty())
        setFixedText(layout, *signer, QStringLiteral("Kiállította"));

    // The logo: shown or not, its size in mm when the settings give usable sizes (the width is
    // set first, so a bad height still leaves the new width), kept within the header's free room.
    picture->setVisible(g.print_logo);
    QSizeF size = picture->rect().size();
    double mm = 0;
    if (logoSize(g.logo_width_mm, mm)) {
        size.setWidth(mm);
        if (logoSize(g.logo_height_mm, mm))
            size.setHeight(mm);
    }
    picture->setRect(freeRect(layout, *picture, size));
    if (report::View* logo = logoView(layout))
        logo->setPictureFile(QStringLiteral("logo.jpg"));   // read at each preparation; none drawn when missing

    setFixedText(layout, *zeroVat, g.zero_vat_code);
}

void setPrintOutput(ReportOutput output)
{
    printOutput() = std::move(output);
}

void setPreviewOutput(ReportOutput output)
{
    previewOutput() = std::move(output);
}

void previewReport(const report::Report& report, QWidget* parent)
{
    if (previewOutput())
        previewOutput()(report, parent);
    else
        report.preview(globals().printer_index);
}

bool printInvoice(shell::Series series, db::Dataset& header, db::Dataset& items, PrintMode mode, QWidget* parent)
{
    if (!header.isOpen() || header.isEmpty()) {
        ui::Dialogs::message(QStringLiteral("Nincs kiválasztott számla."));
        return false;
    }
    const bool print = mode == PrintMode::Print;
    if (print && std::abs(vatInForint(series, header)) >= globals().online_vat_threshold
        && header.text(QStringLiteral("LEZARVA")) != QLatin1String("L")) {
        ui::Dialogs::message(QStringLiteral("Nagyértékû számla. Elõbb le kell zárni."));
        return false;
    }

    bool counting = false;
    try {
        db::Dataset settings(QStringLiteral("system"));
        settings.open();
        db::Dataset parameters(QStringLiteral("ptabla"));
        parameters.open();
        parameters.append();
        const QVariantMap row = printParameters(series, header, mode);
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            parameters.setValue(it.key(), it.value());
        parameters.post();

        report::Report layout = invoiceLayout(series);
        fillInvoiceViews(layout, series, header, settings);
        layout.setDocumentName(documentName(header));
        layout.setTitle(documentTitle(header));
        report::DatasetSource headerSource(header);
        report::DatasetSource itemSource(items);
        report::DatasetSource settingsSource(settings);
        report::DatasetSource parameterSource(parameters);
        layout.setSource(QString::fromLatin1(kHeaderSource), &headerSource);
        layout.setSource(QString::fromLatin1(kItemSource), &itemSource);
        layout.setSource(QString::fromLatin1(kSettingsSource), &settingsSource);
        layout.setSource(QString::fromLatin1(kParameterSource), &parameterSource);

        {
            KeepPosition keep(items);
            if (!print)
                previewReport(layout, parent);
            else if (printOutput())
                printOutput()(layout, parent);
            else if (!layout.print(globals().printer_index))
                return false;       // no file given for the PDF output: nothing printed
        }
        if (!print)
            return true;

        counting = true;
        header.edit();
        header.setValue(QStringLiteral("POTL_FT"), header.number(QStringLiteral("POTL_FT")) + 1);
        header.setValue(QStringLiteral("LEZARVA"), QStringLiteral("L"));
        header.post();
        return true;
    } catch (const std::exception& e) {
        ui::reportError(e);
    }
    if (counting && header.isEditing())
        header.cancel();
    return false;
}

} // namespace invoicing
