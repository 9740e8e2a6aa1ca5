/*
 * Building blocks for reports assembled in code. Reports are shown through a replaceable preview
 * hook. The period, to-date and customer fields are read from the Tdatumtolig dialog. The standard
 * head variables are filled, and head, footer and column texts are laid out on bands. SummingRows
 * is a data source that keeps running totals. The head and footer texts refer to "[name]"
 * variables that setHeadTexts fills, so a report built with addHead or addFooter also needs
 * setHeadTexts.
 */
#include "bandedreport.h"

#include "db/dataset.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/registry.h"
#include "ui/messageerror.h"
#include "ui/texts.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

namespace {

ListPreview& listPreview()
{
    // A single hook for the whole program, empty until setListPreview is called.
    static ListPreview preview;
    return preview;
}

QDialog* periodDialog()
{
    // Looked up by class name in the shell registry on every call. A missing dialog throws
    // MessageError, which controlText, and so periodValues, pass on.
    auto* dialog = qobject_cast<QDialog*>(shell::instance(QStringLiteral("Tdatumtolig")));
    if (!dialog)
        throw ui::MessageError(QStringLiteral("A lekérdezés időszakának ablaka nem érhető el."));
    return dialog;
}

QString controlText(const char* name)
{
    auto* edit = periodDialog()->findChild<QLineEdit*>(QString::fromLatin1(name));
    // A missing edit gives an empty string rather than an error.
    return edit ? edit->text() : QString();
}

const QString kSumPrefix = QStringLiteral("sum_");

} // namespace

void setListPreview(ListPreview preview)
{
    listPreview() = std::move(preview);
}

void showReport(const report::Report& report, QWidget* parent)
{
    // When the hook is empty, the report's own preview runs on the printer index from the globals.
    if (listPreview())
        listPreview()(report, parent);
    else
        report.preview(shell::globals().printer_index);
}

PeriodValues periodValues()
{
    // The values are from-date, to-date and customer code, in that order, taken as typed;
    // periodDate does the validation.
    return {controlText("Datumtol"), controlText("Datumig"), controlText("Ed_avkod")};
}

QDate periodDate(const QString& text)
{
    const QDate date = ui::parseDateText(text);
    if (!date.isValid())
        throw ui::MessageError(QStringLiteral("\"%1\" nem érvényes dátum.").arg(text));
    return date;
}

void showPeriodDialogWithCustomer()
{
    QDialog* dialog = periodDialog();
    auto* pick = dialog->findChild<QPushButton*>(QStringLiteral("BitBtn_avkod"));
    // The customer pick button is enabled only for this exec and disabled afterwards.
    if (pick)
        pick->setEnabled(true);
    dialog->exec();
    if (pick)
        pick->setEnabled(false);
}

void setHeadTexts(report::Report& report, const PeriodValues& period, const QString& printTimePrefix)
{
    const auto& g = shell::globals();
    report.setVariable(QStringLiteral("rlfotulajnev"), g.issuer_name);
    report.setVariable(QStringLiteral("rlfotulajcim"), g.issuer_street);
    report.setVariable(QStringLiteral("RLfoprogramnev"), g.program_title);
    report.setVariable(QStringLiteral("RLfoverzio"), g.program_version_text);
    report.setVariable(QStringLiteral("RLreportlabsor"), g.print_footer_line);
    report.setVariable(QStringLiteral("RLdatumtolig"), period.from + QStringLiteral(" - ") + period.to);
    // The prefix goes in front of the long date-and-time text of ui::Clock::now.
    report.setVariable(QStringLiteral("RLdatumoraperc"), printTimePrefix + shell::datetostr_hosszu(ui::Clock::now()));
}

report::View* addText(report::Band* band, const QString& name, const QRectF& mm, const QString& text, double points, bool bold,
                      Qt::Alignment align)
{
    report::View* view = band->addText(name, mm, text);
    view->setFont(QStringLiteral("Arial"), points, bold);
    view->setAlignment(align);
    return view;
}

double addHead(report::Band* band, const QString& title, const QString& note)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The owner's name and address take x 0 to 100, and the program name and version take x 100 to
    // 190, right-aligned. The page number follows at y 10 and the title at y 12 to 19.
    addText(band, QStringLiteral("rlfotulajnev"), {0, 0, 100, 5}, QStringLiteral("[rlfotulajnev]"), 9, true);
    addText(band, QStringLiteral("rlfotulajcim"), {0, 5, 100, 5}, QStringLiteral("[rlfotulajcim]"));
    addText(band, QStringLiteral("RLfoprogramnev"), {100, 0, 90, 5}, QStringLiteral("[RLfoprogramnev]"), 8, false, right);
    addText(band, QStringLiteral("RLfoverzio"), {100, 5, 90, 5}, QStringLiteral("[RLfoverzio]"), 8, false, right);
    addText(band, QStringLiteral("RLoldal"), {150, 10, 40, 5}, QStringLiteral("[PAGE#]. oldal"), 8, false, right);
    addText(band, QStringLiteral("RLcim"), {0, 12, 190, 7}, title, 12, true, centre);
    // A note pushes the period line down by 5. With a note, the period sits at y 24 and the
    // function returns 29; without one, it sits at 19 and returns 24. The return value is where
    // column headings can start.
    double y = 19;
    if (!note.isEmpty()) {
        addText(band, QStringLiteral("RLszuro"), {0, y, 190, 5}, note, 8, false, centre);
        y += 5;
    }
    addText(band, QStringLiteral("RLdatumtolig"), {0, y, 190, 5}, QStringLiteral("[RLdatumtolig]"), 9, true, centre);
    return y + 5;
}

void addFooter(report::Report& report, const QString& name)
{
    report::Band* footer = report.addBand(report::Band::Type::PageFooter, name, 8);
    addText(footer, QStringLiteral("RLreportlabsor"), {0, 2, 130, 5}, QStringLiteral("[RLreportlabsor]"))->setFrame(report::View::Top);
    addText(footer, QStringLiteral("RLdatumoraperc"), {130, 2, 60, 5}, QStringLiteral("[RLdatumoraperc]"), 8, false,
            Qt::AlignRight | Qt::AlignVCenter)
        ->setFrame(report::View::Top);
}

void addColumns(report::Band* head, double top, report::Band* detail, const QList<Column>& columns)
{
    // Columns are placed left to right by adding up their widths; widths of 20 and 30 put the
    // second column at x 20. Number columns are right-aligned and shrink to fit.
    double x = 0;
    for (const Column& c : columns) {
        const Qt::Alignment align = (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        addText(head, c.name + QStringLiteral("_fej"), {x, top, c.width, 5}, c.heading, 8, true, align)->setFrame(report::View::Bottom);
        report::View* text = addText(detail, c.name, {x, 0, c.width, detail->height()}, c.text, 8, false, align);
        text->setFormat(c.format);
        if (c.number)
            text->setFit(report::View::Fit::Shrink);
        x += c.width;
    }
}

// Gives the left edge of the named column. An unknown name gives 0, the same as the first column.
double columnLeft(const QList<Column>& columns, const QString& name)
{
    double x = 0;
    for (const Column& c : columns) {
        if (c.name == name)
            return x;
        x += c.width;
    }
    return 0;
}

SummingRows::SummingRows(db::Dataset& rows, QStringList summed)
    : SummingRows(std::make_unique<report::DatasetSource>(rows), std::move(summed))
{
}

SummingRows::SummingRows(std::unique_ptr<report::DataSource> rows, QStringList summed)
    : m_rows(std::move(rows)), m_summed(std::move(summed)), m_sums(m_summed.size(), 0.0)
{
}

void SummingRows::first()
{
    // Resetting the sums lets a second pass over the rows start again from zero.
    m_sums.fill(0.0);
    m_rows->first();
    add();
}

void SummingRows::next()
{
    m_rows->next();
    add();
}

void SummingRows::add()
{
    // Each move adds the new current row, so the sums after row n include row n. The eof check
    // keeps the move past the last row from adding anything.
    if (m_rows->eof())
        return;
    for (qsizetype i = 0; i < m_summed.size(); ++i)
        m_sums[i] += m_rows->value(m_summed.at(i)).toDouble();
}

qsizetype SummingRows::sumIndex(const QString& name) const
{
    // The prefix is matched case-blind: "SUM_Keszlet" finds a summed field "keszlet". The result
    // is that field's position, or -1.
    if (!name.startsWith(kSumPrefix, Qt::CaseInsensitive))
        return -1;
    const QStringView field = QStringView(name).mid(kSumPrefix.size());
    for (qsizetype i = 0; i < m_summed.size(); ++i)
        if (field.compare(m_summed.at(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool SummingRows::hasField(const QString& name) const
{
    return sumIndex(name) >= 0 || m_rows->hasField(name);
}

QVariant SummingRows::value(const QString& name) const
{
    // A sum name takes priority over a real field of the same name.
    if (const qsizetype i = sumIndex(name); i >= 0)
        return m_sums.at(i);
    return m_rows->value(name);
}

} // namespace reports
