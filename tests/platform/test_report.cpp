/*
 * Tests the report engine end to end: number and date masks, bracketed expressions, how bands are
 * laid out on pages, template loading, and the PDF, print and preview outputs. Most tests build a
 * Report in code, with listReport or by hand. They register a RowsSource or DatasetSource under
 * the name a band asks for, call prepare(), and check the texts and rectangles of the placed
 * items, which are in millimetres on the paper. Output tests then write a PDF and read it back
 * with the pdftotext family of tools through runProgram, comparing word boxes (converted by mm())
 * or rendered pixels with the prepared layout. Preview tests keep a QPointer to the window, let
 * the Report leave its scope, drive the window's buttons with scripted or real dialogs, and close
 * it at the end.
 */
#include "support/shownlines.h"
#include "support/troubledfolder.h"
#include "support/workdir.h"

#include "db/dataset.h"
#include "report/format.h"
#include "report/preview.h"
#include "report/report.h"
#include "report/template.h"
#include "ui/dialogs.h"
#include "ui/printers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPointer>
#include <QPushButton>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <tuple>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using report::Band;
using report::Page;
using report::Placed;
using report::Report;
using report::View;

namespace {

// Collects every placed item whose view has exactly this name, in the page's item order. The
// comparison is plain QString equality, so callers pass names as the views were created. The
// pointers point into page.items and are valid only while that Page lives.
QList<const Placed*> named(const Page& page, const QString& name)
{
    QList<const Placed*> found;
    for (const Placed& item : page.items)
        if (item.view->name() == name)
            found << &item;
    return found;
}

// The first match of named(), or nullptr when the page has none; tests that expect a possibly
// missing item verify the pointer before using it.
const Placed* first(const Page& page, const QString& name)
{
    const auto found = named(page, name);
    return found.isEmpty() ? nullptr : found.first();
}

// Runs the action and returns the message of a report::Error it throws, or an empty string when it
// returns normally. Other exception types pass on to the test framework. This lets error cases be
// checked with a single QCOMPARE against the expected message.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const report::Error& e) {
        return e.message();
    }
    return {};
}

// A word of `pdftotext -bbox` output, in points from the top left corner.
struct Word {
    QString text;
    // Left/top and right/bottom corners as pdftotext reports them, still in points; callers
    // convert with mm().
    QRectF box;
    int page = 0;       // from 0
};

// The words of the first page, or of every page.
QList<Word> words(const QString& pdf, bool everyPage = false)
{
    QList<Word> out;
    // The alternation matches either a word element with its four coordinates and its text, or the
    // start of a page element. A page match leaves group 1 null, which is how the loop below tells
    // the two apart.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>|<page "));
    // Without everyPage, -f 1 -l 1 limits the output to the first page, so every returned word
    // then has page 0.
    const QStringList pages = everyPage ? QStringList() : QStringList{QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")};
    const QString html = runProgram(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-bbox")} + pages + QStringList{pdf, QStringLiteral("-")});
    // Starts at -1 because each page element comes before that page's words, so the first page
    // marker turns the counter to 0.
    int page = -1;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(1).isNull()) {
            ++page;
            continue;
        }
        out << Word{w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                          QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())), page};
    }
    return out;
}

QString fixture(const QString& name)
{
    // Fixture files live in the source tree, not in the work directory, so tests can read them
    // wherever they run.
    return WorkDir::sourceDir() + QStringLiteral("/tests/platform/report_fixtures/") + name;
}

double mm(double points)
{
    // Converts PDF points (1/72 inch) to millimetres: 72 points give 25.4 mm, 10 points about 3.53
    // mm.
    return points * 25.4 / 72;
}

// A list in code: title 15, page header 10, column header 5, one 6 mm row per number,
// summary 20, page footer 10, on A4 with 10 mm margins.
Report listReport(bool landscape = false)
{
    Report r;
    // The default PageSetup is what the pagination tests measure: 210×297 mm paper (297×210 in
    // landscape) and rows placed at a 10 mm left margin.
    report::PageSetup page;
    page.landscape = landscape;
    r.setPage(page);
    // The footer text sits 2 mm into its 10 mm band, so on portrait paper it lands at 277 + 2 =
    // 279 mm, which pagination checks.
    r.addBand(Band::Type::PageFooter, QStringLiteral("Lab"), 10)
        ->addText(QStringLiteral("oldal"), {0, 2, 190, 6}, QStringLiteral("[PAGE#]/[TOTALPAGES]"));
    r.addBand(Band::Type::Summary, QStringLiteral("Osszesen"), 20)
        ->addText(QStringLiteral("osszesen"), {0, 0, 190, 6}, QStringLiteral("Összesen: [darab] tétel"));
    // The MasterData band reads the source "sorok". Tests register it as "sorok" or as "SOROK", so
    // source names are matched without regard to case.
    Band* rows = r.addBand(Band::Type::MasterData, QStringLiteral("Sorok"), 6);
    rows->setSource(QStringLiteral("sorok"));
    rows->addText(QStringLiteral("sor"), {0, 0, 30, 6}, QStringLiteral("[N]"));
    // Each row's amount goes through this mask: row 3's 3001.5 prints as "3 001.50 Ft".
    rows->addText(QStringLiteral("osszeg"), {140, 0, 50, 6}, QStringLiteral("[OSSZEG]"))->setFormat(QStringLiteral("### ### ##0.00 Ft"));
    r.addBand(Band::Type::ColumnHeader, QStringLiteral("Oszlopok"), 5)
        ->addText(QStringLiteral("oszlopok"), {0, 0, 190, 5}, QStringLiteral("Sorszám"));
    r.addBand(Band::Type::PageHeader, QStringLiteral("Fej"), 10)
        ->addText(QStringLiteral("fej"), {0, 0, 190, 8}, QStringLiteral("Lista, [PAGE#]. oldal"));
    // The title is added last yet is placed first on page one: its top is the 10 mm margin and the
    // page header starts 15 mm lower, at 25 mm. Band order on the page therefore follows the band
    // type, not the order of these calls.
    r.addBand(Band::Type::Title, QStringLiteral("Cim"), 15)
        ->addText(QStringLiteral("cim"), {0, 0, 190, 10}, QStringLiteral("Árvíztűrő tükörfúrógép"));
    return r;
}

// The list's number column made an item name column of an invoice: 53 mm, 8 points, wrapped, growing.
View* nameColumn(Report& list)
{
    // The existing "sor" view is changed in place, and the same pointer is returned so callers can
    // adjust it further.
    View* name = list.view(QStringLiteral("sor"));
    // Narrowed to 53 mm so longer texts must wrap. The 6 mm height is the one-line height, which
    // the row keeps when the text fits.
    name->setRect({0, 0, 53, 6});
    name->setFont(QStringLiteral("Arial"), 8);
    name->setWordWrap(true);
    name->setGrows(true);
    return name;
}

report::RowsSource numbers(int count)
{
    QList<QVariantList> rows;
    // Row i holds N = i and OSSZEG = i × 1000.5, so row 1 prints "1 000.50 Ft" and row 45 prints
    // "45 022.50 Ft". A count of 0 gives a source with both columns and no rows.
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, i * 1000.5};
    return report::RowsSource({QStringLiteral("N"), QStringLiteral("OSSZEG")}, rows);
}

} // namespace

// Each private slot is one Qt Test function. A slot with a matching _data slot runs once for each
// row added there, fetching that row's columns by name with QFETCH.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // '#' is an optional digit and '0' a required one. Blanks between placeholders print as
        // group separators only where digits exist: 1234567.891 becomes "1 234 567.89 Ft", while
        // 12.5 drops its empty groups and gives "12.50 Ft".
        const QString ft = QStringLiteral("### ### ##0.00 Ft");
        QTest::newRow("blank groups") << 1234567.891 << ft << "1 234 567.89 Ft";
        QTest::newRow("blank groups, small") << 12.5 << ft << "12.50 Ft";
        QTest::newRow("blank groups, zero") << 0.0 << ft << "0.00 Ft";
        QTest::newRow("blank groups, negative") << -1234.5 << ft << "-1 234.50 Ft";
        // Integer digits beyond the placeholders are kept rather than cut: ten digits still print
        // in full, grouped by threes.
        QTest::newRow("more digits than placeholders") << 1234567890.5 << ft << "1 234 567 890.50 Ft";
        // Commas as grouping marks in the mask still print blanks between groups, the same as the
        // blank-grouped masks.
        QTest::newRow("comma groups") << 1234567.891 << "###,###,##0.00" << "1 234 567.89";
        QTest::newRow("comma groups, under a thousand") << 999.994 << "###,###,##0.00" << "999.99";
        // Rounding happens before grouping: 999999.995 rounds to 1000000.00, which needs a new
        // group.
        QTest::newRow("carry makes a new group") << 999999.995 << "###,###,##0.00" << "1 000 000.00";
        QTest::newRow("two decimals") << 3.14159 << "0.00" << "3.14";
        // 2.675 and 1.005 are stored slightly below their halves in binary, yet they are expected
        // to round up. The formatter must therefore round the decimal value as written, not the
        // raw binary one.
        QTest::newRow("half up, 2.675") << 2.675 << "0.00" << "2.68";
        QTest::newRow("half up, 1.005") << 1.005 << "0.00" << "1.01";
        // Halves round away from zero on both signs: -0.125 gives -0.13 and -2.5 gives -3.
        QTest::newRow("half away from zero, negative") << -0.125 << "0.00" << "-0.13";
        QTest::newRow("#0 rounds half up") << 2.5 << "#0" << "3";
        QTest::newRow("#0 negative half") << -2.5 << "#0" << "-3";
        QTest::newRow("#0 under one half") << 0.4 << "#0" << "0";
        // A negative value that rounds to zero loses its sign.
        QTest::newRow("negative that rounds to zero") << -0.004 << "0.00" << "0.00";
        // Optional decimals drop trailing zeros: 1.5 prints "1.5" and 2.0 prints "2". With every
        // placeholder optional, zero prints as an empty string.
        QTest::newRow("optional decimals") << 1.5 << "#.##" << "1.5";
        QTest::newRow("optional decimals, whole") << 2.0 << "#.##" << "2";
        QTest::newRow("optional everything, zero") << 0.0 << "#.##" << "";
        // "0.0#" always keeps one decimal and shows a second only when it is not zero: 1.555
        // rounds half up to 1.56.
        QTest::newRow("one decimal at least") << 1.0 << "0.0#" << "1.0";
        QTest::newRow("one decimal at least, two at most") << 1.555 << "0.0#" << "1.56";
        QTest::newRow("leading zeros") << 42.0 << "0000" << "0042";
        QTest::newRow("#,##0") << 1234567.0 << "#,##0" << "1 234 567";
        QTest::newRow("#,##0 zero") << 0.0 << "#,##0" << "0";
        // The comma right after the last 0 neither scales the value nor prints here. 1234567.4
        // rounds to the whole 1 234 567, and the blank before Ft stays.
        QTest::newRow("list sum mask") << 1234567.4 << "### ### ### ##0, Ft" << "1 234 567 Ft";
        QTest::newRow("whole forints") << 1234.5 << "### ##0" << "1 235";
        // Semicolons split the mask into positive;negative;zero sections. The negative section
        // supplies its own signs, so -1234.5 prints in parentheses with no minus.
        QTest::newRow("negative section") << -1234.5 << "#,##0.00;(#,##0.00)" << "(1 234.50)";
        QTest::newRow("negative section, positive value") << 1234.5 << "#,##0.00;(#,##0.00)" << "1 234.50";
        QTest::newRow("zero section") << 0.0 << "#,##0.00;-#,##0.00;'nulla'" << "nulla";
        // The zero section is chosen after rounding: 0.001 rounds to 0.00 under the positive mask,
        // so 'nulla' prints.
        QTest::newRow("zero section after rounding") << 0.001 << "#,##0.00;-#,##0.00;'nulla'" << "nulla";
        // An empty negative section falls back to the positive mask with a leading minus: -5.0
        // gives "-5.00", not the '-' of the zero section.
        QTest::newRow("empty negative section") << -5.0 << "0.00;;'-'" << "-5.00";
        // Text in single or double quotes prints literally, placeholder characters included, as
        // the "0' #0'" row shows.
        QTest::newRow("quoted suffix") << 3.0 << "0.00\" db\"" << "3.00 db";
        QTest::newRow("quoted prefix") << 1500.0 << "'HUF '#,##0" << "HUF 1 500";
        QTest::newRow("quoted placeholder characters") << 7.0 << "0' #0'" << "7 #0";
        // An empty mask prints the shortest plain decimal form, with at most 15 significant digits
        // and never an exponent: 0.1 + 0.2 gives "0.3", and 1.5e20 is written out with all its
        // zeros.
        QTest::newRow("empty mask") << 1234.5 << "" << "1234.5";
        QTest::newRow("empty mask, whole") << 2.0 << "" << "2";
        QTest::newRow("empty mask, negative") << -0.25 << "" << "-0.25";
        QTest::newRow("empty mask, a millionth") << 0.000001 << "" << "0.000001";
        QTest::newRow("empty mask, negative and tiny") << -1.5e-10 << "" << "-0.00000000015";
        QTest::newRow("empty mask, 15 digits") << 0.1 + 0.2 << "" << "0.3";
        // Cut to 15 significant digits: 0.000123456789012345678 rounds to 0.000123456789012346.
        QTest::newRow("empty mask, 15 digits below one") << 0.000123456789012345678 << "" << "0.000123456789012346";
        QTest::newRow("empty mask, 10^15") << 1e15 << "" << "1000000000000000";
        QTest::newRow("empty mask, 10^20") << 1.5e20 << "" << "150000000000000000000";
        // Two required decimals followed by optional ones show a stored rate as it is: 389.1234 in
        // full, while 389.1 is padded to 389.10 and 389.0 to 389.00.
        QTest::newRow("rate as stored") << 389.1234 << "### ### ##0.00#############" << "389.1234";
        QTest::newRow("rate as stored, one decimal") << 389.1 << "### ### ##0.00#############" << "389.10";
        QTest::newRow("rate as stored, whole") << 389.0 << "### ### ##0.00#############" << "389.00";
        QTest::newRow("large") << 1e15 << "#,##0" << "1 000 000 000 000 000";
        // 0.0005 rounds half up to one unit of the third decimal.
        QTest::newRow("small fraction") << 0.0005 << "0.000" << "0.001";
    }

    // Compares report::formatNumber's result for each row's value and mask with the expected text
    // exactly, so blanks and signs count too.
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(report::formatNumber(value, mask), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // yyyy is the four-digit year and yy two digits; mm and dd are zero-padded, while m and d
        // are not. Both letter cases are accepted, as the "upper case" row shows.
        const QDate d(2019, 4, 5);
        QTest::newRow("dotted") << d << "yyyy.mm.dd" << "2019.04.05";
        QTest::newRow("short") << d << "yy.m.d" << "19.4.5";
        QTest::newRow("other order") << d << "dd/mm/yyyy" << "05/04/2019";
        QTest::newRow("upper case") << d << "YYYY-MM-DD" << "2019-04-05";
        // Quoted letters print literally instead of being read as date parts.
        QTest::newRow("quoted letters") << d << "'dmy: 'yyyy" << "dmy: 2019";
        QTest::newRow("two-digit day and month") << QDate(2018, 12, 31) << "yyyy.mm.dd" << "2018.12.31";
        // An invalid QDate formats to an empty string, whatever the mask.
        QTest::newRow("invalid") << QDate() << "yyyy.mm.dd" << "";
    }

    void formatDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(report::formatDate(date, mask), expected);
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");     // the view's display format
        QTest::addColumn<QString>("expected");
        // Each row's text goes into the single view of the one-band report that expressions()
        // builds, with the row's format as the view's display format. The row checks the text that
        // view holds after prepare().
        QTest::newRow("plain text") << "Összesen:" << "" << "Összesen:";
        QTest::newRow("field of the band's source") << "Vevő: [NEV]" << "" << "Vevő: Alma Kft";
        // Field names match regardless of case, and blanks inside the brackets are ignored.
        QTest::newRow("field, other case") << "[nev]" << "" << "Alma Kft";
        QTest::newRow("blanks inside the brackets") << "[ NEV ]" << "" << "Alma Kft";
        // The report also has a variable "nev" with other text; the field of the band's own source
        // wins over it.
        QTest::newRow("field beats a variable of the same name") << "[NEV]" << "" << "Alma Kft";
        // A qualified name picks a source by name: "tetel" finds the source registered as "Tetel".
        QTest::newRow("source.field") << "[tetel.EGYSEGAR]" << "" << "1234.5";
        // The registered name "fomenu.table1" itself contains a dot. The two qualified rows check
        // that its field is found, and that its NEV is used rather than the band source's NEV.
        QTest::newRow("dotted source name") << "[fomenu.table1.ADOSZAM]" << "" << "12345678-2-42";
        QTest::newRow("qualified name reads that source") << "[FOMENU.TABLE1.nev]" << "" << "Eladó Bt";
        QTest::newRow("text variable") << "[sor5]" << "" << "Számla";
        // Numbers from variables and fields take the view's format. Without a format they print in
        // the empty-mask form: 1234.5 stays "1234.5" and the integer 3 prints "3".
        QTest::newRow("number variable, view format") << "[osszeg]" << "### ### ##0.00 Ft" << "1 234 567.89 Ft";
        QTest::newRow("number field, no format") << "[EGYSEGAR]" << "" << "1234.5";
        QTest::newRow("integer field") << "[DB]" << "" << "3";
        // The view format applies to every number in the text, not just the first one, and leaves
        // text values untouched.
        QTest::newRow("view format on every number") << "[DB] db, [EGYSEGAR]" << "0.00" << "3.00 db, 1234.50";
        QTest::newRow("view format leaves texts") << "[NEV]" << "0.00" << "Alma Kft";
        // FormatFloat formats with its own mask. In the next row its result "1 234 568" is not
        // reformatted by the view's 0.00 format, so the function's result is treated as text.
        QTest::newRow("FormatFloat") << "[FormatFloat('### ### ##0.00 Ft', [osszeg])]" << "" << "1 234 567.89 Ft";
        QTest::newRow("FormatFloat in running text") << "Összesen: [FormatFloat('#,##0', [osszeg])] Ft" << "0.00"
                                                     << "Összesen: 1 234 568 Ft";
        // The argument may be a bare field name without brackets, and the function name matches
        // regardless of case.
        QTest::newRow("FormatFloat of a bare name") << "[formatfloat('0.0', EGYSEGAR)]" << "" << "1234.5";
        // The text field "12,5" is read as a number with a decimal comma before FormatFloat
        // formats it as 12.50.
        QTest::newRow("FormatFloat of a number text") << "[FormatFloat('0.00', [szoveges])]" << "" << "12.50";
        // Brackets and doubled quotes inside a quoted mask belong to the mask, not to the
        // expression syntax.
        QTest::newRow("bracket inside a quoted mask") << "[FormatFloat('0.00 [Ft]', [EGYSEGAR])]" << "" << "1234.50 [Ft]";
        QTest::newRow("quote inside a quoted mask") << "[FormatFloat('0 ''db''', [DB])]" << "" << "3 db";
        // With no format a date prints as yyyy.mm.dd; with a view format it uses that format
        // instead.
        QTest::newRow("date field") << "Kelt: [DATUM]" << "" << "Kelt: 2019.04.05";
        QTest::newRow("date field, view format") << "[DATUM]" << "yy.m.d" << "19.4.5";
        QTest::newRow("FormatDateTime") << "[FormatDateTime('dd/mm/yy', [DATUM])]" << "" << "05/04/19";
        // A null field prints as nothing, leaving only the text around it.
        QTest::newRow("null field") << "<[MEGJ]>" << "" << "<>";
        // Page numbers resolve within the prepared pages; this report's single band gives one page
        // and "1/1".
        QTest::newRow("page numbers") << "[PAGE#]/[TOTALPAGES]" << "" << "1/1";
        // Expressions resolve on every line of a multi-line text.
        QTest::newRow("several lines") << "[NEV]\n[SOR5]" << "" << "Alma Kft\nSzámla";
        // An unresolved name, source, field, function or argument prints its whole bracketed
        // expression with "?" after the opening bracket, so the mistake shows on the page instead
        // of failing the report.
        QTest::newRow("unknown name") << "Név: [nincsilyen]" << "" << "Név: [?nincsilyen]";
        QTest::newRow("unknown source") << "[nincs.NEV]" << "" << "[?nincs.NEV]";
        QTest::newRow("unknown field of a source") << "[fomenu.table1.NINCS]" << "" << "[?fomenu.table1.NINCS]";
        QTest::newRow("unknown function") << "[Upper([NEV])]" << "" << "[?Upper([NEV])]";
        QTest::newRow("unknown argument") << "[FormatFloat('0.00', [nincs])]" << "" << "[?FormatFloat('0.00', [nincs])]";
        // An opening bracket with no closing one stays as plain text.
        QTest::newRow("unclosed bracket") << "a [NEV" << "" << "a [NEV";
    }

    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // One row: MEGJ is null to test empty output, and szoveges holds a number as text with a
        // decimal comma.
        report::RowsSource items({QStringLiteral("NEV"), QStringLiteral("EGYSEGAR"), QStringLiteral("DB"),
                                  QStringLiteral("DATUM"), QStringLiteral("MEGJ"), QStringLiteral("szoveges")},
                                 {{QStringLiteral("Alma Kft"), 1234.5, 3, QDate(2019, 4, 5), QVariant(), QStringLiteral("12,5")}});
        // A second source under the dotted name, also with a NEV field, to tell a qualified read
        // apart from the band's own source.
        report::RowsSource settings({QStringLiteral("ADOSZAM"), QStringLiteral("NEV")},
                                    {{QStringLiteral("12345678-2-42"), QStringLiteral("Eladó Bt")}});
        Report r;
        Band* band = r.addBand(Band::Type::Title, QStringLiteral("Cim"), 10);
        band->setSource(QStringLiteral("tetel"));
        // The Title band appears once, so prepare() places exactly one item, and its text is the
        // row's result.
        band->addText(QStringLiteral("Memo1"), {0, 0, 100, 10}, text)->setFormat(format);
        r.setSource(QStringLiteral("Tetel"), &items);
        r.setSource(QStringLiteral("fomenu.table1"), &settings);
        // osszeg is a number, so view formats apply to it. SOR5 is text read back as [sor5]. nev
        // is shadowed by the band source's NEV field.
        r.setVariable(QStringLiteral("osszeg"), 1234567.891);
        r.setVariable(QStringLiteral("SOR5"), QStringLiteral("Számla"));
        r.setVariable(QStringLiteral("nev"), QStringLiteral("változó"));
        const QList<Page> pages = r.prepare();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().items.size(), 1);
        QCOMPARE(pages.first().items.first().text, expected);
    }

    void pagination_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("rowsPerPage");    // the summary goes on the last page
        // Portrait: 277 mm down to the page footer; the first page's rows start at 40 mm
        // (39 rows, the summary fits after 36), later pages' at 25 mm (42 rows).
        QTest::newRow("no rows") << false << 0 << QList<int>{0};
        QTest::newRow("one row") << false << 1 << QList<int>{1};
        // 36 rows end at 40 + 36×6 = 256 mm, and the 20 mm summary ends at 276 ≤ 277. With 37 rows
        // it would end at 282, so the summary goes alone onto page two.
        QTest::newRow("summary just fits") << false << 36 << QList<int>{36};
        QTest::newRow("summary moves on") << false << 37 << QList<int>{37, 0};
        // 39 rows end at 40 + 39×6 = 274 mm; a 40th row would end at 280, past the footer at 277.
        QTest::newRow("first page full") << false << 39 << QList<int>{39, 0};
        QTest::newRow("one row over") << false << 40 << QList<int>{39, 1};
        // 100 = 39 + 42 + 19. On a later page, 42 rows starting at 25 mm end exactly at 277.
        QTest::newRow("three pages") << false << 100 << QList<int>{39, 42, 19};
        // 123 = 39 + 42 + 42 rows fill three pages, so the summary needs a fourth page.
        QTest::newRow("last page exactly full") << false << 123 << QList<int>{39, 42, 42, 0};
        // Landscape: 190 mm down to the footer, 25 rows on the first page, 27 on the others.
        QTest::newRow("landscape") << true << 60 << QList<int>{25, 27, 8};
    }

    void pagination()
    {
        QFETCH(bool, landscape);
        QFETCH(int, count);
        QFETCH(QList<int>, rowsPerPage);
        Report r = listReport(landscape);
        report::RowsSource rows = numbers(count);
        // Registered in upper case while the band asks for "sorok", which also checks that source
        // names are matched regardless of case.
        r.setSource(QStringLiteral("SOROK"), &rows);
        r.setVariable(QStringLiteral("darab"), count);
        const QList<Page> pages = r.prepare();

        // The footer band's top is the paper height less the 10 mm bottom margin and the 10 mm
        // footer: 297 − 20 = 277 on portrait.
        const double paperHeight = landscape ? 210 : 297;
        const double footerTop = paperHeight - 20;
        QCOMPARE(pages.size(), rowsPerPage.size());
        QStringList printed;
        int summaries = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const Page& page = pages.at(p);
            QCOMPARE(page.size, landscape ? QSizeF(297, 210) : QSizeF(210, 297));
            const QString number = QString::number(p + 1);
            // The title prints on page one only, which pushes that page's header down to 25 mm.
            QCOMPARE(named(page, QStringLiteral("cim")).size(), p == 0 ? 1 : 0);
            const Placed* header = first(page, QStringLiteral("fej"));
            QVERIFY(header);
            QCOMPARE(header->text, QStringLiteral("Lista, %1. oldal").arg(number));
            QCOMPARE(header->rect.top(), p == 0 ? 25.0 : 10.0);
            const Placed* footer = first(page, QStringLiteral("oldal"));
            QVERIFY(footer);
            // Every footer reads "page/total", so the total is known even on pages laid out before
            // the last.
            QCOMPARE(footer->text, number + QLatin1Char('/') + QString::number(pages.size()));
            QCOMPARE(footer->rect.top(), footerTop + 2);

            const auto rowItems = named(page, QStringLiteral("sor"));
            QCOMPARE(rowItems.size(), rowsPerPage.at(p));
            // The column header is missing only from a page that has no rows in a non-empty list,
            // that is, a summary-only last page. With no rows at all, the single page still has
            // it.
            QCOMPARE(named(page, QStringLiteral("oszlopok")).size(), rowItems.isEmpty() && count > 0 ? 0 : 1);
            // Rows start below the 10 mm page header and, where it is printed, the 5 mm column
            // header: 10 + 10 + 5 = 25 mm on later pages, 25 + 10 + 5 = 40 mm on page one.
            double y = header->rect.top() + 10 + (rowItems.isEmpty() && count > 0 ? 0 : 5);
            for (const Placed* row : rowItems) {
                // Rows follow each other with no gap, each at the 10 mm left margin.
                QCOMPARE(row->rect.top(), y);
                QCOMPARE(row->rect.left(), 10.0);
                y += 6;
                printed << row->text;
            }
            // After the loop y is the bottom of the last row, which must not pass the footer's
            // top.
            QVERIFY(y <= footerTop);
            const auto summary = named(page, QStringLiteral("osszesen"));
            if (!summary.isEmpty()) {
                ++summaries;
                QCOMPARE(p, pages.size() - 1);
                // The summary starts right after the last row, or where rows would start on a page
                // that has none.
                QCOMPARE(summary.first()->rect.top(), y);
                QCOMPARE(summary.first()->text, QStringLiteral("Összesen: %1 tétel").arg(count));
            }
        }
        // There is exactly one summary in the whole report, and only on the last page.
        QCOMPARE(summaries, 1);
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << QString::number(i);
        // Every number is printed exactly once and in order across all the pages.
        QCOMPARE(printed, expected);
    }

    // A row taller than the page goes on a page of its own rather than looking for room forever.
    void rowTallerThanThePage()
    {
        Report r = listReport();
        // A 300 mm row cannot fit between 40 mm and the 277 mm footer on any page.
        r.band(Band::Type::MasterData)->setHeight(300);
        report::RowsSource rows = numbers(2);
        r.setSource(QStringLiteral("sorok"), &rows);
        const QList<Page> pages = r.prepare();
        // Each row takes a page of its own, starting where rows start (40 mm on page one, 25 mm on
        // page two), and the summary goes to a third page.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(first(pages.at(0), QStringLiteral("sor"))->rect.top(), 40.0);
        QCOMPARE(first(pages.at(1), QStringLiteral("sor"))->rect.top(), 25.0);
        QVERIFY(first(pages.at(2), QStringLiteral("osszesen")));
    }

    // A growing text takes the lines it needs: its row grows by as much, the views below it move
    // down with it, and a grown row that does not fit goes on the next page.
    void growingText()
    {
        Report r = listReport();
        Band* rows = r.band(Band::Type::MasterData);
        View* text = rows->view(QStringLiteral("sor"));
        text->setWordWrap(true);
        text->setGrows(true);
        // A zero-height line at the row's 6 mm bottom edge; when the text grows, the line has to
        // follow it down.
        rows->add(View::Kind::Line, QStringLiteral("vonal"), {0, 6, 190, 0});
        const QString longText = QStringLiteral("Két sorba tördelt név");
        QList<QVariantList> values;
        // Rows 2 and 39 hold a text that needs two lines in the 30 mm column; the other rows hold
        // their numbers.
        for (int i = 1; i <= 39; ++i)
            values << QVariantList{i == 2 || i == 39 ? QVariant(longText) : QVariant(i), 1.0};
        report::RowsSource source({QStringLiteral("N"), QStringLiteral("OSSZEG")}, values);
        r.setSource(QStringLiteral("sorok"), &source);
        const QList<Page> pages = r.prepare();

        QCOMPARE(pages.size(), 2);
        const auto texts = named(pages.at(0), QStringLiteral("sor"));
        const auto lines = named(pages.at(0), QStringLiteral("vonal"));
        const auto amounts = named(pages.at(0), QStringLiteral("osszeg"));
        QCOMPARE(texts.first()->rect.height(), 6.0);
        const double grown = texts.at(1)->rect.height();
        QVERIFY2(grown > 7 && grown < 9, qPrintable(QString::number(grown)));     // two lines of 10 points
        QCOMPARE(amounts.at(1)->rect.top(), texts.at(1)->rect.top());
        // The line under a grown text moves down by the growth, and the next row starts at that
        // line, so the row's height is the grown one.
        QCOMPARE(lines.at(1)->rect.top(), texts.at(1)->rect.top() + grown);
        QCOMPARE(texts.at(2)->rect.top(), lines.at(1)->rect.top());
        // the grown last row does not fit after the others: it opens the next page
        QCOMPARE(texts.size(), 38);
        QCOMPARE(first(pages.at(1), QStringLiteral("sor"))->text, longText);
        QCOMPARE(first(pages.at(1), QStringLiteral("sor"))->rect.top(), 25.0);
        QVERIFY(lines.last()->rect.top() <= 277);
    }

    void datasetSource()
    {
        WorkDir dir;
        dir.exec(QStringLiteral("CREATE TABLE proba (KOD VARCHAR(6), NEV VARCHAR(20), DATUM DATE, OSSZEG DOUBLE, "
                                "id INTEGER PRIMARY KEY AUTOINCREMENT)"));
        // K2 and K4 have NULL dates and K3 has a NULL OSSZEG, so empty values are covered in each
        // column type.
        dir.exec(QStringLiteral("INSERT INTO proba (KOD, NEV, DATUM, OSSZEG) VALUES ('K1', 'Őz', '2019-04-05', 1500.25), "
                                "('K2', 'Alma', NULL, 2), ('K3', 'Űrhajó', '2018-12-31', NULL), ('K4', 'Béla', NULL, 7)"));
        db::Dataset ds(QStringLiteral("proba"));
        ds.setOrder(QStringLiteral("KOD"));
        // The filter drops K4 before the report sees the rows, so three lines print.
        ds.setFilter([](const db::Dataset& d) { return d.text(QStringLiteral("KOD")) != QLatin1String("K4"); });
        ds.open();
        report::DatasetSource source(ds);

        Report r;
        Band* rows = r.addBand(Band::Type::MasterData, QStringLiteral("Sorok"), 5);
        rows->setSource(QStringLiteral("proba"));
        // Mixed-case [kod] and [NEV] and the qualified [proba.osszeg] all resolve. The view format
        // #,##0.00 changes only the number fields.
        rows->addText(QStringLiteral("sor"), {0, 0, 100, 5}, QStringLiteral("[kod] [NEV] [DATUM] [proba.osszeg]"))
            ->setFormat(QStringLiteral("#,##0.00"));
        r.addBand(Band::Type::Summary, QStringLiteral("Vege"), 5)
            ->addText(QStringLiteral("vege"), {0, 0, 100, 5}, QStringLiteral("Utolsó: [proba.NEV]"));
        r.setSource(QStringLiteral("proba"), &source);
        const QList<Page> pages = r.prepare();
        QCOMPARE(pages.size(), 1);
        QStringList texts;
        for (const Placed* item : named(pages.first(), QStringLiteral("sor")))
            texts << item->text;
        // NULLs print as nothing, which leaves a double blank in K2's line and a trailing blank in
        // K3's. K2's amount 2 prints as 2.00.
        QCOMPARE(texts, (QStringList{QStringLiteral("K1 Őz 2019.04.05 1 500.25"), QStringLiteral("K2 Alma  2.00"),
                                     QStringLiteral("K3 Űrhajó 2018.12.31 ")}));
        // The summary, printed after the last row, reads the source's current row, which is K3.
        QCOMPARE(first(pages.first(), QStringLiteral("vege"))->text, QStringLiteral("Utolsó: Űrhajó"));
    }

    void missingSource()
    {
        Report r = listReport();
        // No source is registered for "sorok", so prepare() throws, and the message names the
        // source as the band spells it.
        QCOMPARE(errorOf([&] { r.prepare(); }), QStringLiteral("A jelentés adatforrása nincs megadva: sorok"));
    }

    void viewsByName()
    {
        WorkDir dir;
        // The image is saved into the work directory before the template is loaded. Picture1 is
        // expected to come out 40×20 like this image, and Picture2 without a picture.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.file(QStringLiteral("logo.png"))));
        Report r = report::loadTemplate(fixture(QStringLiteral("views.lrf")));
        QVERIFY(r.view(QStringLiteral("memo70")));
        // View lookups ignore case and give the same View pointer for every spelling; bands are
        // found either by name or by type.
        QCOMPARE(r.view(QStringLiteral("MEMO70")), r.view(QStringLiteral("Memo70")));
        QCOMPARE(r.band(QStringLiteral("fej")), r.band(Band::Type::Title));
        // Unknown names give null, both for views and for bands.
        QVERIFY(!r.view(QStringLiteral("Memo71")));
        QVERIFY(!r.band(QStringLiteral("Lab")));

        Page page = r.prepare().first();
        QCOMPARE(first(page, QStringLiteral("Memo70"))->text, QStringLiteral("TAM"));
        QCOMPARE(first(page, QStringLiteral("Picture1"))->picture.size(), QSize(40, 20));
        QVERIFY(first(page, QStringLiteral("Picture2"))->picture.isNull());

        // Changes made through the looked-up views take effect on the next prepare(), and the new
        // text's [PAGE#] is resolved there.
        r.view(QStringLiteral("memo70"))->setText(QStringLiteral("AAM [PAGE#]"));
        QImage other(8, 8, QImage::Format_RGB32);
        other.fill(Qt::blue);
        r.view(QStringLiteral("picture2"))->setPicture(other);
        // A hidden view produces no placed item at all, not an empty one.
        r.view(QStringLiteral("PICTURE1"))->setVisible(false);
        page = r.prepare().first();
        QCOMPARE(first(page, QStringLiteral("Memo70"))->text, QStringLiteral("AAM 1"));
        QCOMPARE(first(page, QStringLiteral("Picture2"))->picture, other);
        QVERIFY(!first(page, QStringLiteral("Picture1")));
    }

    void templateContent()
    {
        const Report r = report::loadTemplate(fixture(QStringLiteral("content.lrf")));
        // The page size comes back as given, with landscape kept as a separate flag. The margins
        // are read in QMarginsF's order: left, top, right, bottom.
        QCOMPARE(r.page().size, QSizeF(148, 210));
        QVERIFY(r.page().landscape);
        QCOMPARE(r.page().margins, QMarginsF(5, 6, 7, 8.5));
        QCOMPARE(r.bands().size(), size_t(2));
        const Band* band = r.band(Band::Type::MasterData);
        QCOMPARE(band->name(), QStringLiteral("Tetelek"));
        QCOMPARE(band->height(), 5.5);
        QCOMPARE(band->source(), QStringLiteral("tetelek"));
        const View* text = r.view(QStringLiteral("ertek"));
        QCOMPARE(text->kind(), View::Kind::Text);
        QCOMPARE(text->rect(), QRectF(120, 0.5, 70, 5));
        // The text keeps its line break and its double blank exactly as written.
        QCOMPARE(text->text(), QStringLiteral("[ertek]\nMásodik  sor"));
        QCOMPARE(text->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(text->font().pointSizeF(), 8.5);
        QVERIFY(text->font().bold());
        QVERIFY(text->font().italic());
        QCOMPARE(text->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(text->wordWrap());
        // The frame is a set of side flags, so any combination of sides can be stored.
        QCOMPARE(text->frame(), View::Left | View::Bottom);
        QCOMPARE(text->lineWidth(), 0.1);
        QCOMPARE(text->format(), QStringLiteral("### ##0.00 Ft"));
        QCOMPARE(r.view(QStringLiteral("keret"))->kind(), View::Kind::Frame);
        QCOMPARE(r.view(QStringLiteral("kep"))->kind(), View::Kind::Picture);
        QVERIFY(!r.view(QStringLiteral("kep"))->keepAspect());
        const View* line = r.band(QStringLiteral("lab"))->views().front().get();
        QCOMPARE(line->kind(), View::Kind::Line);
        QCOMPARE(line->lineWidth(), 0.3);
    }

    void loadErrors_data()
    {
        QTest::addColumn<QByteArray>("content");    // null: no file
        QTest::addColumn<QString>("error");         // the message begins so; empty: loads
        // Every syntax message starts with the file name followed by the line where the problem
        // was found. Only that prefix of the message is compared.
        const QString bad = QStringLiteral("A jelentés sablon hibás: t.lrf, ");
        QTest::newRow("good") << QByteArray("<report><band type=\"title\" height=\"5\"><text>a</text></band></report>") << "";
        QTest::newRow("missing") << QByteArray() << "A jelentés sablon nem olvasható: t.lrf";
        QTest::newRow("empty") << QByteArray("") << bad + "1. sor: nem szabályos XML";
        QTest::newRow("not XML") << QByteArray("Számla") << bad + "1. sor: nem szabályos XML";
        QTest::newRow("mismatched tags") << QByteArray("<report>\n<band type=\"title\">\n<text>x</band>\n</report>")
                                         << bad + "3. sor: nem szabályos XML";
        QTest::newRow("unclosed root") << QByteArray("<report>\n<band type=\"title\"/>\n") << bad + "3. sor: nem szabályos XML";
        QTest::newRow("other root") << QByteArray("<jelentes/>") << bad + "1. sor: a gyökérelem nem <report>, hanem <jelentes>";
        QTest::newRow("unknown element") << QByteArray("<report>\n<band type=\"title\">\n<kep/></band></report>")
                                         << bad + "3. sor: nem várt elem: <kep>";
        // A second page element is refused on its own line, 2.
        QTest::newRow("second page") << QByteArray("<report><page/>\n<page/></report>") << bad + "2. sor: nem várt elem: <page>";
        QTest::newRow("unknown attribute") << QByteArray("<report><band type=\"title\">\n<text widht=\"5\"/></band></report>")
                                           << bad + "2. sor: ismeretlen tulajdonság: widht a <text> elemben";
        // Numbers need a decimal point; "1,5" is refused with the attribute named as written.
        QTest::newRow("decimal comma") << QByteArray("<report><band type=\"title\"><line x=\"1,5\"/></band></report>")
                                       << bad + "1. sor: hibás érték: x=\"1,5\"";
        QTest::newRow("unknown band type") << QByteArray("<report><band type=\"fejlec\"/></report>") << bad + "1. sor: hibás érték: type=\"fejlec\"";
        QTest::newRow("band without type") << QByteArray("<report><band height=\"5\"/></report>")
                                           << bad + "1. sor: a <band> elemből hiányzik a type";
        // Band types are compared regardless of case, so masterdata and MasterData count as the
        // same band, and the second one is reported.
        QTest::newRow("band twice") << QByteArray("<report><band type=\"masterdata\"/>\n<band type=\"MasterData\"/></report>")
                                    << bad + "2. sor: a(z) MasterData sáv kétszer szerepel";
        QTest::newRow("bad flag") << QByteArray("<report><band type=\"title\"><text bold=\"igen\">a</text></band></report>")
                                  << bad + "1. sor: hibás érték: bold=\"igen\"";
        QTest::newRow("bad frame side") << QByteArray("<report><band type=\"title\"><text frame=\"left felso\">a</text></band></report>")
                                        << bad + "1. sor: hibás érték: frame=\"left felso\"";
        // A text element may hold character data only, not nested elements.
        QTest::newRow("element in a text") << QByteArray("<report><band type=\"title\"><text>a<b>b</b></text></band></report>")
                                           << bad + "1. sor: a <text> elem csak szöveget tartalmazhat";
    }

    void loadErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        WorkDir dir(false);
        // A null QByteArray writes no file, for the "missing" row; the empty but non-null content
        // of the "empty" row does write a file.
        if (!content.isNull())
            dir.write(QStringLiteral("t.lrf"), content);
        // The template is loaded by the same bare name the file was written under.
        const QString message = errorOf([] { report::loadTemplate(QStringLiteral("t.lrf")); });
        if (error.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(message.startsWith(error), qPrintable(message));
    }

    void pdf_data()
    {
        QTest::addColumn<bool>("throughPrinter");
        QTest::newRow("PDF writer") << false;
        QTest::newRow("printer in PDF mode") << true;
    }

    // The texts come back from the file at their places, in the font the layout names.
    void pdf()
    {
        QFETCH(bool, throughPrinter);
        WorkDir dir(false);
        Report r = listReport();
        report::RowsSource rows = numbers(45);
        r.setSource(QStringLiteral("sorok"), &rows);
        r.setVariable(QStringLiteral("darab"), 45);
        Band* title = r.band(Band::Type::Title);
        // The title asks for bold 14-point Arial with every side framed. The fonts check below
        // expects the PDF to hold both a bold and a regular LiberationSans face.
        title->view(QStringLiteral("cim"))->setFont(QStringLiteral("Arial"), 14, true);
        title->view(QStringLiteral("cim"))->setFrame(View::AllSides);
        // A frame and a right-aligned text in the right half of the title band, to check placement
        // on both edges.
        title->add(View::Kind::Frame, QStringLiteral("keret"), {100, 0, 90, 14});
        title->addText(QStringLiteral("jobb"), {100, 2, 88, 6}, QStringLiteral("Őrült űrhajó"))->setAlignment(Qt::AlignRight);
        const QString file = dir.file(QStringLiteral("lista.pdf"));
        // Both branches must give a file that passes the same checks below.
        if (throughPrinter) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            r.print(printer);
        } else {
            r.writePdf(file);
        }

        const QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // 45 rows put 39 on page one and 6 plus the summary on page two, so the text holds two
        // form feeds.
        QCOMPARE(text.count(QLatin1Char('\f')), 2);
        // "45 022.50 Ft" is row 45's amount, 45 × 1000.5, and "1/2" and "2/2" check the page total
        // in the footers.
        for (const char* expected : {"Árvíztűrő tükörfúrógép", "Őrült űrhajó", "Lista, 1. oldal", "Lista, 2. oldal", "Sorszám",
                                     "1 000.50 Ft", "45 022.50 Ft", "Összesen: 45 tétel", "1/2", "2/2"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        const QString fonts = runProgram(QStringLiteral("pdffonts"), {file});
        QVERIFY2(fonts.contains(QLatin1String("LiberationSans-Bold")), qPrintable(fonts));
        // The pattern requires whitespace right after the face name, so "LiberationSans-Bold"
        // alone does not satisfy it.
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("LiberationSans\\s"))), qPrintable(fonts));

        // Page 1 in points: the title's left edge 10.5 mm in (margin and inset), its top under
        // 10 mm; the right-aligned text ends 0.5 mm inside its rectangle at 198 mm.
        const QList<Word> placed = words(file);
        auto find = [&](const QString& w) {
            for (const Word& word : placed)
                if (word.text == w)
                    return word.box;
            return QRectF();
        };
        const QRectF title14 = find(QStringLiteral("Árvíztűrő"));
        QVERIFY(!title14.isNull());
        // Tolerances of 0.6 mm allow for the glyphs' side bearings in pdftotext's boxes.
        QVERIFY2(qAbs(mm(title14.left()) - 10.5) < 0.6, qPrintable(QString::number(mm(title14.left()))));
        QVERIFY(mm(title14.top()) > 9.5 && mm(title14.bottom()) < 16);
        const QRectF right = find(QStringLiteral("űrhajó"));
        // The right text's box spans 100–188 mm in the band, which is 110–198 mm on the paper with
        // the margin; ending 0.5 mm inside gives 197.5.
        QVERIFY2(qAbs(mm(right.right()) - 197.5) < 0.6, qPrintable(QString::number(mm(right.right()))));
        const QRectF firstRow = find(QStringLiteral("1"));
        // Row 1's number must lie within its 6 mm row starting at 40 mm.
        QVERIFY(mm(firstRow.top()) > 39.9 && mm(firstRow.bottom()) < 46);
    }

    // One text in several views of a page: each is placed by its own font, alignment and box,
    // not as it was drawn the first time.
    void repeatedText()
    {
        WorkDir dir(false);
        Report r;
        Band* title = r.addBand(Band::Type::Title, QStringLiteral("Cim"), 80);
        const QString text = QStringLiteral("Kedvezmény mértéke");
        // The same text goes into five views that differ in font, alignment or width.
        title->addText(QStringLiteral("kicsi"), {0, 0, 60, 6}, text)->setFont(QStringLiteral("Arial"), 8);
        title->addText(QStringLiteral("nagy"), {0, 10, 100, 8}, text)->setFont(QStringLiteral("Arial"), 14, true);
        View* right = title->addText(QStringLiteral("jobbra"), {0, 20, 150, 6}, text);
        right->setFont(QStringLiteral("Arial"), 8);
        right->setAlignment(Qt::AlignRight);
        // "keskeny" is 18 mm wide and "szeles" 100 mm, both 12 mm tall with wrapping on, so only
        // the narrow one must break the two words apart.
        for (const auto& [name, top, width] : {std::tuple{"keskeny", 30.0, 18.0}, std::tuple{"szeles", 45.0, 100.0}}) {
            View* wrapped = title->addText(QString::fromLatin1(name), {0, top, width, 12}, text);
            wrapped->setFont(QStringLiteral("Arial"), 8);
            wrapped->setWordWrap(true);
        }
        const QString file = dir.file(QStringLiteral("ismetles.pdf"));
        r.writePdf(file);

        QList<QRectF> first;        // "Kedvezmény" and "mértéke" of each view, from the top
        QList<QRectF> second;
        for (const Word& w : words(file)) {
            if (w.text == QStringLiteral("Kedvezmény"))
                first << w.box;
            else if (w.text == QStringLiteral("mértéke"))
                second << w.box;
        }
        const auto byTop = [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); };
        // Sorting by top puts the boxes in band order: kicsi at 0, nagy at 10, jobbra at 20,
        // keskeny at 30 and szeles at 45 mm.
        std::sort(first.begin(), first.end(), byTop);
        std::sort(second.begin(), second.end(), byTop);
        QCOMPARE(first.size(), 5);
        QCOMPARE(second.size(), 5);
        QVERIFY2(first.at(1).width() > 1.5 * first.at(0).width(), "the 14-point bold text is as wide as the 8-point one");
        // "jobbra" spans 0–150 mm in the band, 10–160 mm on the paper; right-aligned with the 0.5
        // mm inset, its last word ends at 159.5.
        QVERIFY2(qAbs(mm(second.at(2).right()) - 159.5) < 0.6, qPrintable(QString::number(mm(second.at(2).right()))));
        // In 18 mm the two words wrap, so the second one starts more than 2 mm below the first,
        // and both lines start at the left edge, 10.5 mm.
        QVERIFY2(mm(second.at(3).top() - first.at(3).top()) > 2, "the narrow box does not wrap");
        QVERIFY(qAbs(mm(first.at(3).left()) - 10.5) < 0.6 && qAbs(mm(second.at(3).left()) - 10.5) < 0.6);
        // In 100 mm both words stay on the same line.
        QVERIFY2(qAbs(mm(second.at(4).top() - first.at(4).top())) < 0.5, "the wide box wraps");
    }

    // Frame lines go into the file together; they must look as each line drawn on its own:
    // sides that cells share, pieces of a line that touch, overlap or stand apart, other widths.
    void frameLines()
    {
        WorkDir dir(false);
        Report r;
        Band* band = r.addBand(Band::Type::Title, QStringLiteral("Cim"), 90);
        // A text view with no text, used only for its frame sides and line width.
        const auto cell = [band](const QString& name, const QRectF& mm, int sides, double width) {
            View* v = band->addText(name, mm, QString());
            v->setFrame(sides);
            v->setLineWidth(width);
        };
        for (int i = 0; i < 3; ++i)
            cell(QStringLiteral("sor%1").arg(i), {30.0 * i, 0, 30, 6}, View::AllSides, 0.2);
        // bal and resben stand apart with a 1 mm gap at 30–31; resben ends at 61 where vastag
        // starts, so those pieces touch. vastag is 0.5 wide and vekony has width 0.
        cell(QStringLiteral("bal"), {0, 10, 30, 6}, View::Top | View::Bottom, 0.2);
        cell(QStringLiteral("resben"), {31, 10, 30, 6}, View::Top | View::Bottom, 0.2);
        cell(QStringLiteral("vastag"), {61, 10, 30, 6}, View::Top, 0.5);
        cell(QStringLiteral("vekony"), {91, 10, 30, 6}, View::Top, 0);
        // felso and atfedo overlap from 30 to 40 mm along their left edges.
        cell(QStringLiteral("felso"), {0, 20, 30, 20}, View::Left | View::Right, 0.2);
        cell(QStringLiteral("atfedo"), {0, 30, 30, 20}, View::Left, 0.2);
        // "tul" runs along the cells' bottom edge at 6 mm, from 80 to 120, past the last cell's
        // end at 90.
        band->add(View::Kind::Line, QStringLiteral("tul"), {80, 6, 40, 0});
        band->add(View::Kind::Line, QStringLiteral("ferde"), {40, 20, 30, 15});
        band->add(View::Kind::Frame, QStringLiteral("keret"), {50, 40, 40, 20})->setLineWidth(0.8);
        cell(QStringLiteral("utana"), {50, 60, 40, 6}, View::AllSides, 0.2);
        const QString file = dir.file(QStringLiteral("vonalak.pdf"));
        r.writePdf(file);

        // the same lines, one call each
        const QString reference = dir.file(QStringLiteral("egyenkent.pdf"));
        {
            // The reference draws each line with its own call, antialiased, at 600 dpi. The page
            // has no margins because the prepared rectangles already include them.
            QPdfWriter writer(reference);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(210, 297), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
            writer.setResolution(600);
            QPainter p(&writer);
            p.setRenderHint(QPainter::Antialiasing);
            // f = 600 / 25.4 ≈ 23.6 device pixels per millimetre; widths and points both scale by
            // it, so a 0.2 mm pen is about 4.7 px.
            const double f = 600 / 25.4;
            const auto line = [&](double width, QPointF a, QPointF b) {
                // Square caps extend each end by half the width, so touching pieces meet without a
                // notch; miter joins give square frame corners.
                p.setPen(QPen(Qt::black, width * f, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                p.drawLine(a * f, b * f);
            };
            const QList<Page> pages = r.prepare();
            for (const Placed& item : pages.first().items) {
                const View& v = *item.view;
                const QRectF& m = item.rect;
                // Each kind is redrawn from the prepared items: a Line from its rect's top-left to
                // its bottom-right, a Frame as one rectangle, and a text's frame as one line per
                // side in its flags.
                if (v.kind() == View::Kind::Line) {
                    line(v.lineWidth(), m.topLeft(), m.bottomRight());
                } else if (v.kind() == View::Kind::Frame) {
                    p.setPen(QPen(Qt::black, v.lineWidth() * f, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    p.drawRect(QRectF(m.topLeft() * f, m.bottomRight() * f));
                } else {
                    if (v.frame() & View::Left)
                        line(v.lineWidth(), m.topLeft(), m.bottomLeft());
                    if (v.frame() & View::Top)
                        line(v.lineWidth(), m.topLeft(), m.topRight());
                    if (v.frame() & View::Right)
                        line(v.lineWidth(), m.topRight(), m.bottomRight());
                    if (v.frame() & View::Bottom)
                        line(v.lineWidth(), m.bottomLeft(), m.bottomRight());
                }
            }
        }
        // The two files are compared at three resolutions, since pixel rounding differs at each.
        for (const char* dpi : {"72", "150", "300"}) {
            QByteArray pixels[2];
            int i = 0;
            for (const QString& pdf : {file, reference}) {
                const QString out = pdf + QLatin1String(dpi);
                // With -gray and -singlefile the image is written to the given name plus ".pgm",
                // which is the file read next.
                runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QLatin1String(dpi), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, out});
                QFile image(out + QStringLiteral(".pgm"));
                QVERIFY2(image.open(QIODevice::ReadOnly), qPrintable(image.fileName()));
                pixels[i++] = image.readAll();
            }
            // Zero bytes are black pixels in an 8-bit gray image; requiring more than 100 keeps
            // two blank pages from passing.
            QVERIFY(pixels[0].count('\0') > 100);      // black lines were drawn
            // The whole images are compared byte for byte, the image header included.
            QVERIFY2(pixels[0] == pixels[1], dpi);
        }
    }

    void outputErrors()
    {
        Report r = listReport();
        report::RowsSource rows = numbers(1);
        r.setSource(QStringLiteral("sorok"), &rows);
        // A folder that does not exist gives ENOENT; the message holds the path and the system
        // error code on a second line.
        QCOMPARE(errorOf([&] { r.writePdf(QStringLiteral("/nincs/ilyen/mappa/a.pdf")); }),
                 QStringLiteral("A PDF fájl nem írható: /nincs/ilyen/mappa/a.pdf\nrendszerhiba-kód: %1").arg(ENOENT));
        const QString noPrinter = QStringLiteral("A kiválasztott nyomtató nem érhető el.");
        // Index -1 and the index one past the PDF output's are both out of range and give the same
        // no-printer message.
        QCOMPARE(errorOf([&] { r.print(-1); }), noPrinter);
        QCOMPARE(errorOf([&] { r.print(ui::pdfPrinterIndex() + 1); }), noPrinter);
        // The scripted answer is the file name the PDF output asks for, in a folder that does not
        // exist, so the failure comes from writing.
        ui::Dialogs::script({QStringLiteral("/nincs/ilyen/mappa/b.pdf")});
        QCOMPARE(errorOf([&] { r.print(ui::pdfPrinterIndex()); }),
                 QStringLiteral("A PDF fájl nem írható: /nincs/ilyen/mappa/b.pdf\nrendszerhiba-kód: %1").arg(ENOENT));
        ui::Dialogs::unscript();
    }

    // A PDF file is replaced only when the new one is written whole: a write that fails keeps the
    // file that was there and its mode, and leaves nothing beside it.
    void pdfReplacedOnlyWhole()
    {
        WorkDir dir(false);
        Report r = listReport();
        // 2000 rows make a file far beyond the 16 KB limit set below; the later check requires
        // more than 64 KB.
        report::RowsSource rows = numbers(2000);
        r.setSource(QStringLiteral("sorok"), &rows);
        r.setVariable(QStringLiteral("darab"), 2000);
        const QString file = dir.file(QStringLiteral("lista.pdf"));
        const QByteArray old = "%PDF-1.4 a régi fájl";
        dir.write(QStringLiteral("lista.pdf"), old);
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // An owner-only mode, to check that the replacement keeps the mode of the file it
        // replaces.
        QVERIFY(QFile::setPermissions(file, ownerOnly));
        // Listing hidden files too, so that a leftover temporary file would show up as a
        // difference.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        // files of this process may not grow beyond 16 KB: the write fails part of the way
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // The soft limit is set to 16 KB and the hard limit left unchanged, so the old soft limit
        // can be restored afterwards.
        const rlimit small{16 * 1024, limit.rlim_max};
        // With SIGXFSZ ignored, a write over the limit fails with EFBIG instead of the signal
        // ending the test process.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString error = errorOf([&] { r.writePdf(file); });
        // Limit and handler are restored right after the failing write, so the reads and the
        // second write below are not limited.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(error, QStringLiteral("A PDF fájl nem írható: %1\nrendszerhiba-kód: %2").arg(file).arg(EFBIG));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        kept.close();
        // The same names as before: the failed write left no partial or extra file beside the kept
        // one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

        r.writePdf(file);
        const QString text = runProgram(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        // 4 × 16384 = 65536 bytes, proving the successful write went well past the old limit.
        QVERIFY(QFileInfo(file).size() > qint64(4 * small.rlim_cur));
        QVERIFY2(text.contains(QStringLiteral("Lista, 2. oldal")) && text.contains(QStringLiteral("Összesen: 2000 tétel")), qPrintable(text));
        // For the file's owner Qt also reports the User bits; masking them out compares only the
        // owner bits with the owner-only mode.
        QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // A PDF file that a full disk or a folder without the right to write refuses says why, and
    // the file that was there stays as it was.
    void pdfWriteRefused_data()
    {
        TroubledFolder::addRows();
    }
    void pdfWriteRefused()
    {
        // The kind of trouble comes from the rows TroubledFolder::addRows added.
        QFETCH(int, trouble);
        TroubledFolder folder{TroubledFolder::Trouble(trouble)};
        if (!folder.available())
            QSKIP("a file system of its own needs root or a user namespace");
        Report r = listReport();
        report::RowsSource rows = numbers(2000);
        r.setSource(QStringLiteral("sorok"), &rows);
        r.setVariable(QStringLiteral("darab"), 2000);
        const QString file = folder.file(QStringLiteral("lista.pdf"));
        const QByteArray old = "%PDF-1.4 a régi fájl";
        folder.put(QStringLiteral("lista.pdf"), old);
        // Writes are refused only after the old file is in place, so it can be checked for changes
        // afterwards.
        folder.refuseWrites();
        const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);

        // The message's second line is the cause the folder reports for its kind of trouble.
        QCOMPARE(errorOf([&] { r.writePdf(file); }),
                 QStringLiteral("A PDF fájl nem írható: %1\n").arg(file) + folder.reason());
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void pdfTitle_data()
    {
        QTest::addColumn<QString>("output");
        // One row for each way a PDF can be written: directly, through a printer, through the PDF
        // output choice, and through the preview's two buttons.
        for (const char* output : {"writePdf", "printer in PDF mode", "PDF output", "preview: save", "preview: print"})
            QTest::newRow(output) << QString::fromLatin1(output);
    }

    // A PDF file carries the report's title, however it was written.
    void pdfTitle()
    {
        QFETCH(QString, output);
        WorkDir dir(false);
        const QString title = QStringLiteral("Kiállított belföldi számlák 2026/1");
        const QString file = dir.file(QStringLiteral("cim.pdf"));
        QPointer<report::PreviewWindow> window;
        {
            // The report and its rows live only in this scope, so the preview buttons used later
            // must work without them.
            Report r = listReport();
            report::RowsSource rows = numbers(2);
            r.setSource(QStringLiteral("sorok"), &rows);
            // The document name and the title differ, and the PDF's Title must carry the title,
            // not "lista".
            r.setDocumentName(QStringLiteral("lista"));
            r.setTitle(title);
            if (output == QLatin1String("writePdf")) {
                r.writePdf(file);
            } else if (output == QLatin1String("printer in PDF mode")) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
                r.print(printer);
            } else if (output == QLatin1String("PDF output")) {
                // The scripted answer is the file name the PDF output asks for.
                ui::Dialogs::script({file});
                QVERIFY(r.print(ui::pdfPrinterIndex()));
            } else {
                window = r.preview();
            }
        }
        if (window) {
            if (output == QLatin1String("preview: save")) {
                ui::Dialogs::script({file});
                QTest::mouseClick(child<QPushButton>(window, "pdf"), Qt::LeftButton);
            } else {
                // The print button first asks for a printer, answered with the PDF output's index,
                // and then for the file.
                ui::Dialogs::script({ui::pdfPrinterIndex(), file});
                QTest::mouseClick(child<QPushButton>(window, "nyomtatas"), Qt::LeftButton);
            }
            window->close();
            // QPointer turns null once the closed window is deleted; QTRY_VERIFY waits for that.
            QTRY_VERIFY(window.isNull());
        }
        ui::Dialogs::unscript();
        const QString info = runProgram(QStringLiteral("pdfinfo"), {file});
        // MultilineOption lets ^ and $ match the Title line inside pdfinfo's whole output.
        const QRegularExpressionMatch found = QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption).match(info);
        QVERIFY2(found.hasMatch(), qPrintable(info));
        QCOMPARE(found.captured(1), title);
        QVERIFY(runProgram(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("Lista, 1. oldal")));
    }

    // The preview is a window of its own: it does not block, outlives the report and its
    // rows, saves and prints the prepared pages, and several can be open at once.
    void preview()
    {
        WorkDir dir(false);
        QPointer<report::PreviewWindow> first;
        QPointer<report::PreviewWindow> second;
        {
            Report r = listReport();
            report::RowsSource rows = numbers(100);
            r.setSource(QStringLiteral("sorok"), &rows);
            // The first preview is made from 100 rows. The source is then replaced, and the second
            // preview, with 2 rows, is given printer index 3.
            first = r.preview();
            report::RowsSource few = numbers(2);
            r.setSource(QStringLiteral("sorok"), &few);
            second = r.preview(3);
        }
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        // The preview does not block: it is not modal, and no modal widget is active while it is
        // open.
        QVERIFY(!first->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(first->windowTitle(), QStringLiteral("Nyomtatási kép"));
        // 100 rows make 39 + 42 + 19, three pages. The first preview keeps them after the source
        // changes and both the report and the rows leave scope.
        QCOMPARE(first->pages().size(), 3);
        QCOMPARE(second->pages().size(), 1);
        QCOMPARE(first->findChild<QPrintPreviewWidget*>()->pageCount(), 3);
        QCOMPARE(second->printerIndex(), 3);
        for (const char* name : {"nagyitas", "kicsinyites", "oldalszelesseg"})
            QTest::mouseClick(child<QPushButton>(first, name), Qt::LeftButton);

        const QString pdf = dir.file(QStringLiteral("elonezet.pdf"));
        // The scripted answers are used in order: the save dialog's file, then nothing for the
        // first print (cancelled), then printer index 999, which matches no printer.
        ui::Dialogs::script({pdf, QVariant(), QVariant(999)});
        QTest::mouseClick(child<QPushButton>(first, "pdf"), Qt::LeftButton);
        const QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Three form feeds: all three prepared pages went into the file.
        QCOMPARE(text.count(QLatin1Char('\f')), 3);
        // "100 050.00 Ft" is row 100's amount, 100 × 1000.5, on the third page.
        QVERIFY2(text.contains(QStringLiteral("Lista, 3. oldal")) && text.contains(QStringLiteral("100 050.00 Ft")), qPrintable(text));
        QTest::mouseClick(child<QPushButton>(first, "nyomtatas"), Qt::LeftButton);     // cancelled
        QTest::mouseClick(child<QPushButton>(first, "nyomtatas"), Qt::LeftButton);     // no such printer
        QCOMPARE(ui::Dialogs::shown().last(), QStringLiteral("A kiválasztott nyomtató nem érhető el."));
        ui::Dialogs::unscript();

        QTest::mouseClick(child<QPushButton>(first, "bezaras"), Qt::LeftButton);
        QTRY_VERIFY(first.isNull());
        QVERIFY(second && second->isVisible());
        second->close();
        QTRY_VERIFY(second.isNull());
    }

    void previewActions_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("button");
        for (const bool landscape : {false, true}) {
            const char* paper = landscape ? "landscape" : "portrait";
            for (const char* button : {"nagyitas", "kicsinyites", "oldalszelesseg", "nyomtatas", "pdf", "bezaras"})
                QTest::addRow("%s, %s", paper, button) << landscape << QString::fromLatin1(button);
        }
    }

    // Each button of the preview on a page of either orientation: the zooms change the scale, the
    // page width settles with the page as wide as the view, print and save write the page as it lies.
    void previewActions()
    {
        QFETCH(bool, landscape);
        QFETCH(QString, button);
        WorkDir dir(false);
        QPointer<report::PreviewWindow> window;
        {
            Report r = listReport(landscape);
            report::RowsSource rows = numbers(2);
            r.setSource(QStringLiteral("sorok"), &rows);
            window = r.preview();
        }
        // Waiting until the window is exposed gives the view its real size before zoom factors are
        // compared.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* pages = window->findChild<QPrintPreviewWidget*>();
        auto* view = pages->findChild<QGraphicsView*>();
        int changes = 0;
        // Counts preview changes. At 200 the zoom mode is forced to CustomZoom to end an endless
        // fit, and the page-width check below then fails.
        connect(pages, &QPrintPreviewWidget::previewChanged, this, [&changes, pages] {
            if (++changes == 200)
                pages->setZoomMode(QPrintPreviewWidget::CustomZoom);   // a fit that never ends: stop it, and fail below
        });
        int seen = -1;
        // Returns true only when no change came since its previous call; QTRY_VERIFY keeps calling
        // it until two calls in a row see the same count.
        const auto settled = [&] {
            const bool same = seen == changes;
            seen = changes;
            return same;
        };
        QTRY_VERIFY(settled());
        // The zoom before the click, for comparing the zoom buttons' effect.
        const double zoom = pages->zoomFactor();
        const QString pdf = dir.file(QStringLiteral("kep.pdf"));
        if (button == QLatin1String("nyomtatas"))
            ui::Dialogs::script({ui::pdfPrinterIndex(), pdf});
        else if (button == QLatin1String("pdf"))
            ui::Dialogs::script({pdf});
        // Each preview button is found by its object name, which is the row's button text.
        QTest::mouseClick(child<QPushButton>(window, button.toLatin1().constData()), Qt::LeftButton);

        if (button == QLatin1String("nagyitas")) {
            QVERIFY(pages->zoomFactor() > zoom);
        } else if (button == QLatin1String("kicsinyites")) {
            QVERIFY(pages->zoomFactor() < zoom);
        } else if (button == QLatin1String("oldalszelesseg")) {
            QTRY_VERIFY(settled());
            QVERIFY2(changes < 200, "the page width is fitted again and again");
            QCOMPARE(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
            // The horizontal scale times the scene width is the width the pages take on screen;
            // fitting to width should make it match the viewport within 2 px.
            const double shown = view->transform().m11() * view->sceneRect().width();
            QVERIFY2(qAbs(shown - view->viewport()->width()) < 2, qPrintable(QString::number(shown)));
        } else if (button == QLatin1String("bezaras")) {
            QTRY_VERIFY(window.isNull());
            return;
        } else {
            // The titles of the dialogs shown tell which dialogs asked: saving asks for one file,
            // while printing asks for a printer and then for the PDF file.
            const QStringList asked = button == QLatin1String("pdf")
                                          ? QStringList{QStringLiteral("Mentés PDF-be")}
                                          : QStringList{QStringLiteral("Nyomtató választás"), QStringLiteral("Nyomtatás PDF fájlba")};
            QCOMPARE(ui::Dialogs::shown(), asked);
            const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf});
            const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
            QVERIFY2(size.hasMatch(), qPrintable(info));
            // Landscape pages must come out wider than tall in points, and portrait pages the
            // other way round.
            QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);
            QVERIFY(runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Lista, 1. oldal")));
        }
        QVERIFY(window->isVisible());
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    // The preview's print offers the toolkit's PDF file output in the print dialog, also where no
    // printer is installed, and writes the prepared pages into the file chosen after it.
    void printOnPdfOutput()
    {
        WorkDir dir(false);
        // Unscripted, so the real dialogs open and the onNextModal handlers answer them.
        ui::Dialogs::unscript();
        QPointer<report::PreviewWindow> window;
        {
            Report r = listReport();
            report::RowsSource rows = numbers(2);
            r.setSource(QStringLiteral("sorok"), &rows);
            r.setDocumentName(QStringLiteral("lista"));
            window = r.preview();
        }
        QVERIFY(QTest::qWaitForWindowActive(window));
        QStringList offered;
        bool fileNameHidden = false;
        onNextModal([&](QWidget* modal) {
            auto* printers = modal->findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(qobject_cast<QPrintDialog*>(modal) && printers);
            for (int i = 0; i < printers->count(); ++i)
                offered << printers->itemText(i);
            auto* fileName = modal->findChild<QLineEdit*>(QStringLiteral("filename"));
            fileNameHidden = fileName && !fileName->isVisible();
            // The last entry is the PDF file output; the count check below expects exactly one
            // entry beyond the installed printers.
            printers->setCurrentIndex(printers->count() - 1);
            // The nested handler is registered before OK is clicked, so it is waiting when the
            // file chooser opens.
            onNextModal([&](QWidget* chooser) {
                auto* files = qobject_cast<QFileDialog*>(chooser);
                QVERIFY(files);
                // The chooser proposes lista.pdf, taken from the document name, in the work
                // directory.
                QCOMPARE(files->selectedFiles().value(0), dir.file(QStringLiteral("lista.pdf")));
                // The name is given without an extension; the file is then expected as
                // nyomtatott.pdf.
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("nyomtatott"));
                static_cast<QDialog*>(files)->accept();     // as its Save button
            });
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(child<QPushButton>(window, "nyomtatas"), Qt::LeftButton);
        QCOMPARE(offered.size(), QPrinterInfo::availablePrinters().size() + 1);
        QVERIFY(fileNameHidden);
        const QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dir.file(QStringLiteral("nyomtatott.pdf")),
                                                              QStringLiteral("-")});
        // "2 001.00 Ft" is row 2's amount, 2 × 1000.5.
        QVERIFY2(text.contains(QStringLiteral("Lista, 1. oldal")) && text.contains(QStringLiteral("2 001.00 Ft")), qPrintable(text));
        // The preview remembers the printer chosen in the dialog.
        QCOMPARE(window->printerIndex(), ui::pdfPrinterIndex());
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void longWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        // 20 characters fit on one line in 53 mm at 8 points.
        QTest::newRow("fits") << "DIN933_M8x40_A2_100d" << 1;
        QTest::newRow("part number") << "Csavar_M8x40_horganyzott_hatlapfejű_DIN933_100db" << 2;
        // 45 capital W's are too wide for even two lines, so they must be broken inside the word
        // twice.
        QTest::newRow("45 capital W") << QString(45, QLatin1Char('W')) << 3;
        QTest::newRow("after a word") << QStringLiteral("Tétel ") + QString(40, QLatin1Char('W')) << 4;     // the blank breaks first
    }

    // A word wider than its growing text breaks inside the word: the text's rectangle grows by the
    // lines, and every letter prints inside it.
    void longWord()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        WorkDir dir(false);
        Report r = listReport();
        nameColumn(r);
        // A single row whose N is the test text, placed in the narrowed column.
        report::RowsSource rows({QStringLiteral("N"), QStringLiteral("OSSZEG")}, {{text, 1.0}});
        r.setSource(QStringLiteral("sorok"), &rows);
        // The prepared rectangle is in paper millimetres, margins included, the same frame as the
        // converted word boxes.
        const QRectF placed = first(r.prepare().first(), QStringLiteral("sor"))->rect;
        const QString pdf = dir.file(QStringLiteral("lista.pdf"));
        r.writePdf(pdf);

        QString found;
        QSet<int> tops;
        for (const Word& w : words(pdf)) {
            const QRectF box(mm(w.box.left()), mm(w.box.top()), mm(w.box.width()), mm(w.box.height()));
            // Only words whose left edge and vertical centre lie in the placed rectangle count,
            // which skips the amount column and the other bands.
            if (box.left() < placed.left() || box.left() >= placed.right() || box.center().y() < placed.top() || box.center().y() >= placed.bottom())
                continue;
            found += w.text;
            // Tops rounded to 0.1 mm, so the words of one line count as one line.
            tops.insert(qRound(box.top() * 10));
            // Every word must end inside the rectangle, allowing 0.1 mm at the bottom.
            QVERIFY2(box.right() <= placed.right() && box.bottom() <= placed.bottom() + 0.1,
                     qPrintable(QStringLiteral("%1: %2 %3 in %4 %5").arg(w.text).arg(box.right()).arg(box.bottom()).arg(placed.right()).arg(placed.bottom())));
        }
        // A break inside a word splits it into separate PDF words, but joined they give the text
        // without its blanks.
        QCOMPARE(found, QString(text).remove(QLatin1Char(' ')));
        QCOMPARE(tops.size(), lines);
        // The rectangle grows beyond its 6 mm only when the text needs more than one line.
        QCOMPARE(placed.height() > 6, lines > 1);
    }

    void oneLineFit_data()
    {
        QTest::addColumn<bool>("figure");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");             // ends in "…"
        QTest::addColumn<bool>("narrower");
        // A name far too long for the 20 mm cell.
        const QString name = QStringLiteral("Magyar Bankkártya és Szolgáltató Korlátolt Felelősségű Társaság Budapesti Fióktelepe");
        const QString net = QStringLiteral("1 817 279 680.00 Ft");
        QTest::newRow("name that fits") << false << int(Qt::AlignLeft) << "Példa Bt." << false << false;
        QTest::newRow("figure that fits") << true << int(Qt::AlignRight) << "1 270.00 Ft" << false << false;
        QTest::newRow("name cut, left") << false << int(Qt::AlignLeft) << name << true << false;
        QTest::newRow("name cut, right") << false << int(Qt::AlignRight) << name << true << false;
        QTest::newRow("name cut, centre") << false << int(Qt::AlignHCenter) << name << true << false;
        // A figure in a cell without Shrink is handled like a name and is cut.
        QTest::newRow("figure as a name is cut") << false << int(Qt::AlignRight) << net << true << false;
        // With Shrink, figures are drawn narrower in every alignment instead of being cut.
        QTest::newRow("net, right") << true << int(Qt::AlignRight) << net << false << true;
        QTest::newRow("quantity, right") << true << int(Qt::AlignRight) << "12345.6789012" << false << true;
        QTest::newRow("code, left") << true << int(Qt::AlignLeft) << "8471 30 00 00 12" << false << true;
        QTest::newRow("code, centre") << true << int(Qt::AlignHCenter) << "8471 30 00 00 12" << false << true;
    }

    // A text kept to one line that is wider than its box: a name ends in "…" where it is cut and
    // the PDF holds no more than is drawn; a figure is drawn narrower, every character inked inside
    // its box. Texts that fit are placed as they stand. The preview shows the lines the PDF holds.
    void oneLineFit()
    {
        QFETCH(bool, figure);
        QFETCH(int, alignment);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QFETCH(bool, narrower);
        WorkDir dir(false);
        Report r = listReport();
        View* cell = r.view(QStringLiteral("sor"));
        // 20 mm wide at x 20, that is 30–50 mm on the paper.
        cell->setRect({20, 0, 20, 6});
        cell->setFont(QStringLiteral("Arial"), 8);
        cell->setAlignment(Qt::Alignment(alignment) | Qt::AlignVCenter);
        // Only the figure rows set Shrink; the other rows keep the default fit.
        if (figure)
            cell->setFit(View::Fit::Shrink);
        report::RowsSource rows({QStringLiteral("N"), QStringLiteral("OSSZEG")}, {{text, 1.0}});
        r.setSource(QStringLiteral("sorok"), &rows);
        const QList<Page> pages = r.prepare();
        const Placed* item = first(pages.first(), QStringLiteral("sor"));
        QVERIFY(item);
        const QString shown = item->text;
        if (cut) {
            // A cut text ends in U+2026 with no blank before it, keeps more than five characters,
            // and the rest is a prefix of the source text.
            QVERIFY(shown.endsWith(QChar(0x2026)) && !shown.chopped(1).back().isSpace());
            QVERIFY(shown.size() > 5 && text.startsWith(shown.chopped(1)));
        } else {
            QCOMPARE(shown, text);
        }
        // The stretch drops below 1 only for shrunk figures, and it is never below kMinStretch.
        QCOMPARE(item->stretch < 1, narrower);
        QVERIFY(item->stretch >= report::kMinStretch);
        const QRectF box = item->rect;
        const QString pdf = dir.file(QStringLiteral("lista.pdf"));
        r.writePdf(pdf);

        // the words in the box's row are the text as placed, inside the box; nothing else of it in the PDF
        QStringList found;
        QRectF wordsBox;
        for (const Word& w : words(pdf)) {
            const QRectF b(mm(w.box.left()), mm(w.box.top()), mm(w.box.width()), mm(w.box.height()));
            // Words centred vertically in the box's row and starting left of 100 mm are the
            // cell's; the amount at 150–200 mm is excluded.
            if (b.center().y() < box.top() || b.center().y() > box.bottom() || b.left() >= 100)
                continue;
            found << w.text;
            wordsBox |= b;
        }
        // simplified() collapses blanks, since pdftotext reports separate words.
        QCOMPARE(found.join(QLatin1Char(' ')), shown.simplified());
        // A 0.2 mm slack allows for rounding in pdftotext's boxes.
        if (!box.adjusted(-0.2, -0.2, 0.2, 0.2).contains(wordsBox))
            QFAIL(qPrintable(QStringLiteral("words at %1..%2 mm, box %3..%4 mm").arg(wordsBox.left()).arg(wordsBox.right()).arg(box.left()).arg(box.right())));
        const QString all = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // The source words from the cut point on (shown.size() − 1 leaves the ellipsis out of the
        // count). Those longer than three letters must not occur anywhere in the PDF's text, so
        // the hidden part is not just clipped away.
        const QStringList hidden = text.mid(shown.size() - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cut)
            for (const QString& word : hidden)
                if (word.size() > 3 && all.contains(word))
                    QFAIL(qPrintable(word + QStringLiteral(" is in the PDF's text")));

        // the ink spans the words, the first and last characters included (the side bearings of "…" aside)
        const int dpi = 300;
        // At 300 dpi, px ≈ 11.81 pixels per millimetre.
        const double px = dpi / 25.4;
        runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, dir.file(QStringLiteral("oldal"))});
        const QImage page = QImage(dir.file(QStringLiteral("oldal.png"))).convertToFormat(QImage::Format_Grayscale8);
        int left = page.width(), right = -1;
        // Scans the pixel rows strictly inside the box and the columns left of 100 mm; gray darker
        // than 128 counts as ink.
        for (int y = qCeil(box.top() * px); y < qFloor(box.bottom() * px); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = 0; x < qFloor(100 * px); ++x)
                if (line[x] < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        // The ink's edges must be within 0.6 mm of the word boxes and must not leave the box.
        if (qAbs(left / px - wordsBox.left()) > 0.6 || qAbs(right / px - wordsBox.right()) > 0.6 || left / px < box.left() || right / px > box.right())
            QFAIL(qPrintable(QStringLiteral("ink at %1..%2 mm, words %3..%4 mm").arg(left / px).arg(right / px).arg(wordsBox.left()).arg(wordsBox.right())));

        // the preview draws the same line
        QPointer<report::PreviewWindow> window = r.preview();
        // Takes the first shown line whose y lies within 1 mm of the box.
        const auto line = [&box](const QList<ShownLine>& lines) {
            for (const ShownLine& l : lines)
                if (l.y > box.top() - 1 && l.y < box.bottom() + 1)
                    return l.text;
            return QString();
        };
        const QString inPdf = line(pdfLines(pdf, 1, box.left(), box.right()));
        QCOMPARE(inPdf, shown.simplified());
        QCOMPARE(line(previewLines(*window, 0, box.left(), box.right())), inPdf);
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void previewAsPrinted_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft);
        QTest::newRow("right") << int(Qt::AlignRight);
        QTest::newRow("centre") << int(Qt::AlignHCenter);
    }

    // The preview, drawn at the screen's resolution, shows every text in the lines the PDF prints:
    // texts that just fit their width at the print's resolution and not at the screen's, in each
    // alignment.
    void previewAsPrinted()
    {
        QFETCH(int, alignment);
        WorkDir dir(false);
        Report r = listReport();
        View* name = nameColumn(r);
        name->setAlignment(Qt::Alignment(alignment) | Qt::AlignTop);
        report::RowsSource rows({QStringLiteral("N"), QStringLiteral("OSSZEG")},
                                {{QStringLiteral("Villanyszerelés munkadíj horganyzott xxx"), 1.0},
                                 {QStringLiteral("Villanyszerelés munkadíj gazdaságos 10 kiszállással"), 2.0},
                                 {QStringLiteral("Villanyszerelés munkadíj gazdaságos 18"), 3.0}});
        r.setSource(QStringLiteral("sorok"), &rows);
        const QString pdf = dir.file(QStringLiteral("lista.pdf"));
        r.writePdf(pdf);
        QPointer<report::PreviewWindow> window = r.preview();

        // The column in paper coordinates: the name rectangle's 0–53 mm shifted by the 10 mm left
        // margin to 10–63 mm.
        const QRectF column = name->rect().translated(r.page().margins.left(), 0);
        const auto texts = [](const QList<ShownLine>& lines) {
            QStringList out;
            for (const ShownLine& line : lines)
                out << line.text;
            return out;
        };
        const QStringList printed = texts(pdfLines(pdf, 1, column.left(), column.right()));
        // The first text is expected whole on one PDF line, in the column.
        QVERIFY2(printed.contains(QStringLiteral("Villanyszerelés munkadíj horganyzott xxx")), qPrintable(printed.join(QLatin1Char('|'))));
        // The preview's lines in the column must equal the PDF's lines, in the same order.
        QCOMPARE(texts(previewLines(*window, 0, column.left(), column.right())), printed);
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    // Growing texts push down what lies below them in their own column: one under another their
    // growth adds up, side by side the taller column sets the band's height. A label that touches
    // a growing value's column moves with what is under that value.
    void growingColumns()
    {
        Report r;
        // A 21 mm band; the growing texts have to push what lies below them past this height.
        Band* band = r.addBand(Band::Type::Title, QStringLiteral("Cim"), 21);
        const auto text = [band](const char* name, const QRectF& mm, const QString& content, bool grows) {
            View* v = band->addText(QString::fromLatin1(name), mm, content);
            v->setWordWrap(grows);
            v->setGrows(grows);
        };
        text("a", {0, 0, 40, 5}, QStringLiteral("Első szöveg, amely a keskeny dobozban legalább három sorba tördelődik"), true);
        // cimkeB lies left of b and touches its column at 15 mm, so it is expected to move with
        // what is under a.
        text("cimkeB", {0, 5, 15, 5}, QStringLiteral("Név:"), false);
        text("b", {15, 5, 25, 5}, QStringLiteral("Második, két sorba tördelt"), true);
        text("cimkeC", {0, 10, 15, 5}, QStringLiteral("Cím:"), false);
        text("c", {15, 10, 25, 5}, QStringLiteral("alatta"), false);
        // d stands in its own column at 60–100 mm, under nothing that grows.
        text("d", {60, 0, 40, 5}, QStringLiteral("Mellette egy két sorba tördelt szöveg"), true);
        text("e", {60, 5, 40, 5}, QStringLiteral("alatta"), false);
        // A line at 20 mm spanning both columns, so it has to follow the taller column.
        band->add(View::Kind::Line, QStringLiteral("vonal"), {0, 20, 100, 0});
        r.addBand(Band::Type::Summary, QStringLiteral("Utana"), 5)->addText(QStringLiteral("utana"), {0, 0, 100, 5}, QStringLiteral("vége"));
        const QList<Page> pages = r.prepare();
        QCOMPARE(pages.size(), 1);
        const auto at = [&pages](const char* name) { return first(pages.first(), QString::fromLatin1(name))->rect; };

        QVERIFY(at("a").height() > 12 && at("b").height() > 7 && at("d").height() > 7);
        QCOMPARE(at("b").top(), at("a").bottom());
        QCOMPARE(at("cimkeB").top(), at("b").top());
        QCOMPARE(at("c").top(), at("b").bottom());
        QCOMPARE(at("cimkeC").top(), at("c").top());
        // d keeps its place at the band's top, 10 mm on the paper, because nothing above it grows.
        QCOMPARE(at("d").top(), 10.0);
        QCOMPARE(at("e").top(), at("d").bottom());
        // In one column the growths add up: a's growth plus b's, each over its 5 mm height.
        const double left = at("a").height() - 5 + at("b").height() - 5;
        QVERIFY(left > at("d").height() - 5);
        // The line moves by the larger of the columns' growths: 10 margin + 20 + left.
        QCOMPARE(at("vonal").top(), 30 + left);
        // The band's height becomes 21 + left, so the summary starts at 10 + 21 + left.
        QCOMPARE(at("utana").top(), 31 + left);
    }

    // A framed text that grows takes its row of framed boxes and the frame around them with it,
    // and its lines are drawn inside its box.
    void framedGrowth()
    {
        WorkDir dir(false);
        Report r;
        Band* band = r.addBand(Band::Type::Title, QStringLiteral("Cim"), 25);
        const QString longText = QStringLiteral("Hosszú szöveg a keretben, három sorba tördelve");
        // Three 6 mm header cells above three 8 mm body cells, side by side; only cella0 grows.
        for (int i = 0; i < 3; ++i) {
            band->addText(QStringLiteral("fej%1").arg(i), {30.0 * i, 0, 30, 6}, QStringLiteral("Fej %1").arg(i))->setFrame(View::AllSides);
            View* cell = band->addText(QStringLiteral("cella%1").arg(i), {30.0 * i, 6, 30, 8}, i == 0 ? longText : QStringLiteral("rövid"));
            cell->setFrame(View::AllSides);
            cell->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            cell->setWordWrap(true);
            cell->setGrows(i == 0);
        }
        // A frame around both rows, from 0 to 14 mm.
        band->add(View::Kind::Frame, QStringLiteral("keret"), {0, 0, 90, 14});
        // "alatta" starts 2 mm below the body cells' 14 mm bottom.
        band->addText(QStringLiteral("alatta"), {0, 16, 90, 5}, QStringLiteral("alatta"));
        const QList<Page> pages = r.prepare();
        const auto at = [&pages](const QString& name) { return first(pages.first(), name)->rect; };

        const QRectF grown = at(QStringLiteral("cella0"));
        QVERIFY2(grown.height() > 11, qPrintable(QString::number(grown.height())));     // three lines of 10 points
        for (int i = 0; i < 3; ++i) {
            // The header row does not move; only the 10 mm margin is added to its place.
            QCOMPARE(at(QStringLiteral("fej%1").arg(i)), QRectF(10 + 30.0 * i, 10, 30, 6));
            // Every cell of the body row takes cella0's grown height, so their frames line up.
            QCOMPARE(at(QStringLiteral("cella%1").arg(i)), QRectF(10 + 30.0 * i, 16, 30, grown.height()));
        }
        // The frame grows by the same amount as the row.
        QCOMPARE(at(QStringLiteral("keret")), QRectF(10, 10, 90, 6 + grown.height()));
        // The 2 mm gap under the cells is kept after growing.
        QCOMPARE(at(QStringLiteral("alatta")).top(), grown.bottom() + 2);

        const QString file = dir.file(QStringLiteral("keret.pdf"));
        r.writePdf(file);
        QStringList inside;
        for (const Word& w : words(file)) {
            const QRectF box(mm(w.box.left()), mm(w.box.top()), mm(w.box.width()), mm(w.box.height()));
            // Words centred in the grown cell must lie inside it, with 0.2 mm vertical slack, and
            // together read as the whole text.
            if (grown.contains(box.center())) {
                QVERIFY2(grown.adjusted(0, -0.2, 0, 0.2).contains(box), qPrintable(w.text));
                inside << w.text;
            }
        }
        QCOMPARE(inside.join(QLatin1Char(' ')), longText);
    }

    void grownPageBands_data()
    {
        QTest::addColumn<bool>("footer");      // the growing text is the page footer's, else the page header's
        QTest::newRow("page header") << false;
        QTest::newRow("page footer") << true;
    }

    // A page header or footer that grows: every page's rows start below the grown header and end
    // above the grown footer, which still ends at the bottom margin; a page ends only when the next
    // row does not fit.
    void grownPageBands()
    {
        QFETCH(bool, footer);
        Report r = listReport();
        View* grows = r.view(footer ? QStringLiteral("oldal") : QStringLiteral("fej"));
        // The footer text sits 2 mm into its band, 6 mm tall; the header text at 0, 8 mm tall.
        // Both are 40 mm wide, so the added text has to wrap.
        grows->setRect({0, footer ? 2.0 : 0.0, 40, footer ? 6.0 : 8.0});
        grows->setText(grows->text() + QStringLiteral(" – egy hosszabb szöveg, amely több sorba tördelődik"));
        grows->setWordWrap(true);
        grows->setGrows(true);
        report::RowsSource rows = numbers(120);
        r.setSource(QStringLiteral("sorok"), &rows);
        const QList<Page> pages = r.prepare();

        QStringList printed;
        for (int p = 0; p < pages.size(); ++p) {
            const Page& page = pages.at(p);
            const QRectF header = first(page, QStringLiteral("fej"))->rect;
            const QRectF bottom = first(page, QStringLiteral("oldal"))->rect;
            QVERIFY(footer ? bottom.height() > 10 : header.height() > 10);
            // The footer band starts 2 mm above its text.
            const double footerTop = bottom.top() - 2;
            // The footer band's height is the larger of 10 and the text height plus 4 (2 above, 2
            // below), and it always ends at 287, the paper less the 10 mm margin. A 14 mm text
            // gives an 18 mm band starting at 269.
            QVERIFY2(qAbs(footerTop + std::max(10.0, bottom.height() + 4) - 287) < 1e-9, qPrintable(QString::number(bottom.bottom())));
            // Rows start 10 mm below the header's top or 2 mm below its grown text, whichever is
            // lower, plus the 5 mm column header.
            double y = std::max(header.top() + 10, header.bottom() + 2) + 5;      // below the page header and the column header
            for (const Placed* row : named(page, QStringLiteral("sor"))) {
                QCOMPARE(row->rect.top(), y);
                y += 6;
                printed << row->text;
            }
            QVERIFY(y <= footerTop + 1e-9);
            // Any page but the last that has rows must be full: one more 6 mm row would not have
            // fit.
            if (p < pages.size() - 1 && !named(page, QStringLiteral("sor")).isEmpty())
                QVERIFY2(y + 6 > footerTop, "a row that fits went on the next page");
        }
        QCOMPARE(printed.size(), 120);
        QCOMPARE(printed.last(), QStringLiteral("120"));
    }

    // A growing text taller than the page takes the rest of the page and goes on over the next
    // ones, cut between its lines: every word printed once, inside its part's box; the views
    // below it follow its last part.
    void textOverPages()
    {
        WorkDir dir(false);
        Report r = listReport();
        Band* summary = r.band(Band::Type::Summary);
        View* text = summary->view(QStringLiteral("osszesen"));
        QString memo;
        // Every tenth sentence ends in a newline instead of a blank, so the text also has hard
        // line breaks.
        for (int i = 1; i <= 200; ++i)
            memo += QStringLiteral("%1. mondat a hosszú megjegyzésben, amely több oldalon folytatódik.%2").arg(i).arg(i % 10 ? QStringLiteral(" ") : QStringLiteral("\n"));
        memo = memo.trimmed();
        text->setText(memo);
        text->setWordWrap(true);
        text->setGrows(true);
        // "alatta" starts at 10 mm in the band, 4 mm below the text's 6 mm bottom.
        summary->addText(QStringLiteral("alatta"), {0, 10, 190, 5}, QStringLiteral("Aláírás"));
        report::RowsSource rows = numbers(30);
        r.setSource(QStringLiteral("sorok"), &rows);
        const QList<Page> pages = r.prepare();

        QVERIFY(pages.size() >= 3);
        QStringList parts;
        for (int p = 0; p < pages.size(); ++p) {
            const auto part = named(pages.at(p), QStringLiteral("osszesen"));
            QCOMPARE(part.size(), 1);
            // Page one: 40 + 30×6 = 220. Later pages hold no rows and so no column header, which
            // puts parts right under the page header at 10 + 10 = 20.
            const double top = p == 0 ? 40 + 30 * 6 : 20;      // after the rows, then below the page header
            QCOMPARE(part.first()->rect.top(), top);
            QVERIFY(part.first()->rect.bottom() <= 277 + 1e-9);
            if (p < pages.size() - 1)
                QVERIFY2(part.first()->rect.bottom() > 277 - 6, "the page's rest left empty");
            parts << part.first()->text;
        }
        // The parts joined give the memo, apart from whitespace at the cuts.
        QCOMPARE(parts.join(QLatin1Char(' ')).simplified(), memo.simplified());
        const Placed* below = first(pages.last(), QStringLiteral("alatta"));
        QVERIFY(below);
        // The 4 mm gap stays after the text's last part.
        QCOMPARE(below->rect.top(), named(pages.last(), QStringLiteral("osszesen")).first()->rect.bottom() + 4);

        const QString file = dir.file(QStringLiteral("hosszu.pdf"));
        r.writePdf(file);
        QStringList printed;
        // Words of all pages; w.page indexes the prepared pages, so each word is checked against
        // the part on its own page.
        for (const Word& w : words(file, true)) {
            const QRectF box(mm(w.box.left()), mm(w.box.top()), mm(w.box.width()), mm(w.box.height()));
            const QRectF part = named(pages.at(w.page), QStringLiteral("osszesen")).first()->rect;
            if (part.contains(box.center())) {
                QVERIFY2(part.adjusted(0, -0.2, 0, 0.2).contains(box), qPrintable(w.text));
                printed << w.text;
            }
        }
        QCOMPARE(printed.join(QLatin1Char(' ')), memo.simplified());
    }

    void tallBandOverPages_data()
    {
        QTest::addColumn<int>("texts");     // growing texts side by side
        QTest::addColumn<bool>("framed");   // a frame around them and a line beside them
        QTest::addColumn<bool>("breaks");   // lines that break after hyphens and slashes
        QTest::newRow("two texts side by side") << 2 << false << false;
        QTest::newRow("framed text") << 1 << true << false;
        QTest::newRow("hyphens and slashes") << 1 << false << true;
    }

    // A band taller than a page goes on over the pages: every growing text it holds is cut between
    // its lines, frames and lines are closed at the cut, and nothing runs into the page footer;
    // every line of every part is drawn.
    void tallBandOverPages()
    {
        QFETCH(int, texts);
        QFETCH(bool, framed);
        QFETCH(bool, breaks);
        WorkDir dir(false);
        Report r = listReport();
        Band* summary = r.band(Band::Type::Summary);
        // The summary's own text is hidden, so only the added texts make up the band.
        summary->view(QStringLiteral("osszesen"))->setVisible(false);
        QStringList memos;
        for (int t = 0; t < texts; ++t) {
            QString memo;
            for (int i = 1; i <= 900; ++i)
                memo += breaks ? QStringLiteral("szó%1-kötőjeles/perjeles ").arg(i)
                               : QStringLiteral("%1. mondat a %2. szövegben. ").arg(i).arg(t + 1);
            memos << memo.trimmed();
            // Side by side at 0 and 95 mm, 90 mm wide each; the second text uses 11 points, the
            // first 8.
            View* text = summary->addText(QStringLiteral("szoveg%1").arg(t), {t * 95.0, 0, 90, 6}, memos.last());
            text->setFont(QStringLiteral("Arial"), t ? 11 : 8);
            text->setWordWrap(true);
            text->setGrows(true);
            if (framed)
                text->setFrame(View::AllSides);
        }
        if (framed) {
            // A frame around the texts and a vertical line at 185 mm, which have to be cut and
            // closed with the texts.
            summary->add(View::Kind::Frame, QStringLiteral("keret"), {0, 0, 190, 6})->setLineWidth(0.4);
            summary->add(View::Kind::Line, QStringLiteral("vonal"), {185, 0, 0, 6});
        }
        summary->addText(QStringLiteral("alatta"), {0, 10, 190, 5}, QStringLiteral("Aláírás"));
        // Only three rows, so the summary starts early on page one.
        report::RowsSource rows = numbers(3);
        r.setSource(QStringLiteral("sorok"), &rows);
        const QList<Page> pages = r.prepare();
        QVERIFY(pages.size() >= 3);

        const double limit = 297 - 10 - 10;     // the page footer's top
        QList<QStringList> parts(texts);
        for (const Page& page : pages) {
            for (const Placed& item : page.items) {
                // normalized() keeps lines with zero width or height comparable by their bottom
                // edge.
                const QRectF box = item.rect.normalized();
                // Everything except the footer's own text must end above 277 mm.
                if (item.view->name() != QLatin1String("oldal") && box.bottom() > limit + 1e-9)
                    QFAIL(qPrintable(QStringLiteral("%1 ends at %2 mm").arg(item.view->name()).arg(box.bottom())));
            }
            for (int t = 0; t < texts; ++t)
                for (const Placed* part : named(page, QStringLiteral("szoveg%1").arg(t)))
                    parts[t] << part->text;
        }
        // Blanks are removed before comparing, since a cut between lines drops the blank there.
        for (int t = 0; t < texts; ++t)
            QCOMPARE(parts.at(t).join(QString()).remove(QLatin1Char(' ')), QString(memos.at(t)).remove(QLatin1Char(' ')));
        if (framed) {
            // On every page but the last, the frame ends within 6 mm of the limit, at the same
            // bottom as its text's part.
            for (int p = 0; p < pages.size() - 1; ++p) {
                const Placed* frame = first(pages.at(p), QStringLiteral("keret"));
                const Placed* text = first(pages.at(p), QStringLiteral("szoveg0"));
                QVERIFY(frame && text && first(pages.at(p), QStringLiteral("vonal")));
                QVERIFY2(frame->rect.bottom() > limit - 6 && text->rect.bottom() == frame->rect.bottom(), "the frame closed at the cut");
            }
        }
        const Placed* below = first(pages.last(), QStringLiteral("alatta"));
        QVERIFY(below);
        // On the last page the texts' parts end above "alatta".
        for (int t = 0; t < texts; ++t)
            for (const Placed* part : named(pages.last(), QStringLiteral("szoveg%1").arg(t)))
                QVERIFY(part->rect.bottom() <= below->rect.top());
        if (!breaks)
            return;

        // every word in the PDF's text is inked where it stands, on the page
        const QString pdf = dir.file(QStringLiteral("hosszu.pdf"));
        r.writePdf(pdf);
        const QList<Word> printed = words(pdf, true);
        QStringList joined;
        // px = 100 / 72 pixels per point, since these word boxes stay in points.
        const int dpi = 100;
        QList<QImage> rendered;
        for (int p = 1; p <= pages.size(); ++p) {
            const QString out = dir.file(QStringLiteral("oldal%1").arg(p));
            runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-f"), QString::number(p),
                                                    QStringLiteral("-l"), QString::number(p), QStringLiteral("-singlefile"), pdf, out});
            rendered << QImage(out + QStringLiteral(".pgm"));
        }
        const double px = dpi / 72.0;
        for (const Word& w : printed) {
            const QRectF box(mm(w.box.left()), mm(w.box.top()), mm(w.box.width()), mm(w.box.height()));
            // Footer words are skipped; only the band's words are checked.
            if (first(pages.at(w.page), QStringLiteral("oldal"))->rect.contains(box.center()))
                continue;       // the page footer's
            // Each word must lie on the paper's width and above the footer's top.
            if (!QRectF(0, 0, 210, limit).contains(box))
                QFAIL(qPrintable(QStringLiteral("%1 on page %2 at %3 mm").arg(w.text).arg(w.page + 1).arg(box.bottom())));
            const QImage& image = rendered.at(w.page);
            int ink = 0;
            // Counts dark pixels in the word's box; a word with none is in the PDF's text but not
            // drawn.
            for (int y = qFloor(w.box.top() * px); y <= qCeil(w.box.bottom() * px); ++y)
                for (int x = qFloor(w.box.left() * px); x <= qCeil(w.box.right() * px); ++x)
                    ink += qGray(image.pixel(x, y)) < 128;
            if (ink == 0)
                QFAIL(qPrintable(QStringLiteral("%1 on page %2 not drawn").arg(w.text).arg(w.page + 1)));
            if (const Placed* part = first(pages.at(w.page), QStringLiteral("szoveg0")); part && part->rect.contains(box.center()))
                joined << w.text;
        }
        // The words of szoveg0 joined without blanks give the memo without blanks, so a word
        // broken after its hyphen comes out in pieces and loses nothing.
        QCOMPARE(joined.join(QString()), QString(memos.first()).remove(QLatin1Char(' ')));
    }

};

TROUBLED_FOLDER_MAIN(TestReport)
#include "test_report.moc"
