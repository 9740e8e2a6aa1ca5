/*
 * Drives the invoicing module's printing end to end as a Qt test. Each test fills SQL tables
 * through insertRow and its wrappers, calls invoicing::printInvoice or a list printer in Print or
 * Preview mode, and inspects what came out. init points the print and preview output hooks at
 * capture, which records each prepared report's view texts and logo in a Shown; single tests swap
 * the print hook for one that writes a PDF, and cleanup clears both hooks and the pinned clock.
 * PDFs are read back with the poppler tools pdftotext, pdfinfo and pdftoppm, for text, title, word
 * boxes in mm and rendered pixels. Tests that touch the database create a WorkDir first, and most
 * then assert on ptabla, on the header's POTL_FT and LEZARVA through headerState, and on the
 * messages ui::Dialogs recorded.
 */
#include "support/shownlines.h"
#include "support/workdir.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "invoicing/invoiceprint.h"
#include "invoicing/registerlists.h"
#include "invoicing/teladasok.h"
#include "report/preview.h"
#include "report/report.h"
#include "shell/globals.h"
#include "shell/tfomenu.h"
#include "shell/tregisztracio1.h"
#include "ui/dialogs.h"
#include "ui/printers.h"
#include "ui/texts.h"

#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>
#include <QtWidgets>

#include <memory>

using invoicing::PrintMode;
using shell::globals;
using shell::Series;

// Registers Series and PrintMode with Qt's meta-type system, so they can be test data columns read
// back with QFETCH.
Q_DECLARE_METATYPE(Series)
Q_DECLARE_METATYPE(PrintMode)

namespace {

// The date init pins the clock to, at 10:00, so anything dated from the current time is the same
// on every run.
const QDate kToday(2026, 3, 2);
// The exact text largeInvoice expects as the only dialog when an open invoice over the VAT
// threshold is sent to print; tests decode it with fromUtf8 before comparing.
const char* const kLargeMessage = "Nagyértékû számla. Elõbb le kell zárni.";
constexpr double kUnit = 25.4 / 72;    // a report unit in mm

// Inserts one row and binds every value through a placeholder. Names, marks and values are built
// in one pass over the map, so the nth column always lines up with the nth bound value;
// QVariantMap iterates in key order, so the columns come out sorted by name, not in the order they
// were written.
void insertRow(const QString& table, const QVariantMap& columns)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    db::Connection::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values);
}

// Writes the settings row the print reads the seller's data from. Later tests change single
// columns with UPDATE system, so they depend on this row existing.
void insertSettings()
{
    insertRow(QStringLiteral("system"),
              {{"AKTEV", "2026"}, {"TULAJDONOS", "Kis Vállalkozás Kft."}, {"TULAJDON1", "Asztalosműhely"},
               {"ADOSZAM", "12345678-2-41"}, {"euadoszam", "HU12345678"}, {"IRSZAM", "1011"}, {"VAROS", "Budapest"},
               {"CIM", "Fő utca 12."}, {"BANK", "11711041-20012345-00000000"}, {"email", "szamla@kisvall.hu"},
               {"swiftkod", "OTPVHUHB"}, {"iban_code", "HU42117110412001234500000000"}, {"ALAIRAS", "Kiállította"}});
}

// A forint invoice of 1000 Ft net at 27 % with two items; columns override the defaults.
void insertForint(const QString& kod, const QVariantMap& columns = {})
{
    // The defaults agree with the two items inserted below: 2 × 400 + 1 × 200 = 1000 net, 27 % of
    // that is 270, total 1270. A test that changes a total through columns leaves the items alone,
    // so the header and the items then need not agree.
    QVariantMap row{{"KOD", kod}, {"kod_hosszu", kod + QStringLiteral("/BSZ")}, {"AVKOD", "00001"},
                    {"AVNEV1", "Példa Bt."}, {"AVNEV2", "Építőanyag-kereskedés"}, {"AVIRSZAM", "6720"},
                    {"AVVAROS", "Szeged"}, {"AVCIM", "Tisza Lajos körút 5."}, {"AVADOSZAM", "87654321-2-06"},
                    {"FIZMOD", "Átutalás"}, {"RENDMOD", "Megrendelés 17"}, {"DATUM", "2026-02-10"},
                    {"TELJ_DAT", "2026-02-09"}, {"FIZ_HAT", "2026-02-18"}, {"SZAMLFT", 1000.0}, {"AFA_ERTEK", 270.0},
                    {"MINDOSSZESEN", 1270.0}, {"ALAP27", 1000.0}, {"afa27", 270.0}, {"ossz27", 1270.0},
                    {"ALAP0", 0.0}, {"ALAP5", 0.0}, {"ALAP18", 0.0}, {"POTL_FT", 0.0}};
    // An override replaces a default key by key; a column the defaults lack, such as STORNO or
    // LEZARVA, is simply added to the row.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        row.insert(it.key(), it.value());
    insertRow(QStringLiteral("mszkifej"), row);
    // The first item's gross value is 2 × 400 × 1.27 = 1016, the figure filledViews expects in the
    // Brutto view.
    insertRow(QStringLiteral("mktet"), {{"KOD", kod}, {"NEV", "Tölgyfa polc"}, {"ITJ", "31.09"}, {"KESZLET", 2.0},
                                        {"EGYSEGAR", 400.0}, {"AFA", 27.0}, {"MEGYSEG", "db"}});
    insertRow(QStringLiteral("mktet"), {{"KOD", kod}, {"NEV", "Szerelés"}, {"ITJ", "43.32"}, {"KESZLET", 1.0},
                                        {"EGYSEGAR", 200.0}, {"AFA", 27.0}, {"MEGYSEG", "óra"}});
}

// A foreign-currency invoice of 100 EUR net at 27 % and the given rate.
void insertForeign(const QString& kod, const QVariantMap& columns = {})
{
    // The totals agree with the one item below: 4 × 25 = 100 EUR net, 27 EUR VAT, 127 EUR gross.
    // At ARFOLYAM 400 the forint values are 40 000, 10 800 and 50 800.
    QVariantMap row{{"KOD", kod}, {"kod_hosszu", kod + QStringLiteral("/DEV")}, {"AVKOD", "00002"},
                    {"AVNEV1", "Alpine Trading GmbH"}, {"AVIRSZAM", "1010"}, {"AVVAROS", "Wien"},
                    {"AVCIM", "Ringstraße 1."}, {"AVADOSZAM", "ATU12345678"}, {"FIZMOD", "Átutalás"},
                    {"DATUM", "2026-02-10"}, {"TELJ_DAT", "2026-02-09"}, {"FIZ_HAT", "2026-02-25"},
                    {"DEVIZAKOD", "EUR"}, {"ARFOLYAM", 400.0}, {"BANK", "XX-12345678-12345678"}, {"NYELV", "Angol"},
                    {"SZAMLFT", 100.0}, {"AFA_ERTEK", 27.0}, {"MINDOSSZESEN", 127.0}, {"ALAP27", 100.0},
                    {"afa27", 27.0}, {"ossz27", 127.0}, {"POTL_FT", 0.0}};
    // As in insertForint, entries in columns overwrite the defaults or add new columns.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        row.insert(it.key(), it.value());
    insertRow(QStringLiteral("mszkifej_deviza"), row);
    // The foreign item also carries cafa, its VAT rate as text; printItems and longestFigures add
    // the same value to every foreign item they write.
    insertRow(QStringLiteral("mktet_deviza"), {{"KOD", kod}, {"NEV", "Consulting"}, {"ITJ", "70.22"}, {"KESZLET", 4.0},
                                               {"EGYSEGAR", 25.0}, {"AFA", 27.0}, {"MEGYSEG", "óra"}, {"cafa", "27%"}});
}

// The foreign-currency register's two tables with the values it computes for every row.
struct ForeignTables {
    // The foreign series' header and items. The foreign print reads these datasets and has no
    // register window.
    db::Dataset header{QStringLiteral("mszkifej_deviza")};
    db::Dataset items{QStringLiteral("mktet_deviza")};

    ForeignTables()
    {
        // Headers sort by KOD and items by KOD then id, so an invoice's items come out in the
        // order they were inserted.
        header.setOrder(QStringLiteral("KOD"));
        items.setOrder(QStringLiteral("KOD;id"));
        items.setMaster(&header, QStringLiteral("KOD"), QStringLiteral("KOD"));
        // Shorthand that reads a numeric column by its Latin-1 name; every calculated column below
        // uses it.
        const auto n = [](const db::Dataset& d, const char* c) { return d.number(QString::fromLatin1(c)); };
        // Calculated header columns the print reads. With SZAMLFT 100, AFA_ERTEK 27 and ARFOLYAM
        // 400: brutto_ertek is 127, szamlft_ft 40 000, afa_ertek_ft 10 800 and brutto_ertek_ft 50
        // 800.
        header.addCalculated(QStringLiteral("brutto_ertek"), [n](const db::Dataset& d) { return n(d, "SZAMLFT") + n(d, "AFA_ERTEK"); });
        header.addCalculated(QStringLiteral("szamlft_ft"), [n](const db::Dataset& d) { return n(d, "SZAMLFT") * n(d, "ARFOLYAM"); });
        header.addCalculated(QStringLiteral("afa_ertek_ft"), [n](const db::Dataset& d) { return n(d, "AFA_ERTEK") * n(d, "ARFOLYAM"); });
        header.addCalculated(QStringLiteral("brutto_ertek_ft"), [n](const db::Dataset& d) {
            return (n(d, "SZAMLFT") + n(d, "AFA_ERTEK")) * n(d, "ARFOLYAM");
        });
        // Item values: KESZLET 4 at EGYSEGAR 25 gives ertek 100, and at AFA 27 brutto_ertek is 100
        // × 1.27 = 127.
        items.addCalculated(QStringLiteral("ertek"), [n](const db::Dataset& d) { return n(d, "KESZLET") * n(d, "EGYSEGAR"); });
        items.addCalculated(QStringLiteral("brutto_ertek"), [n](const db::Dataset& d) {
            return n(d, "KESZLET") * n(d, "EGYSEGAR") * (n(d, "AFA") / 100 + 1);
        });
        // Both datasets open only after their order, master link and calculated columns are set,
        // header first, then items.
        header.open();
        items.open();
    }
};

// What an output was given: the prepared pages as texts by view name (lower case).
struct Shown {
    // How many outputs this Shown has recorded. capture keeps the count and resets everything
    // else, so a test can count prints and previews.
    int count = 0;
    // Texts keyed by lower-case view name, in page order. A view placed on several rows, such as
    // an item column, has one entry per row.
    QHash<QString, QStringList> texts;
    // logoPlaced turns true when a view named Picture1 was placed. logoDrawn is true only if that
    // placement carried a picture. logoRect holds the placed box in mm.
    bool logoPlaced = false;
    bool logoDrawn = false;
    QRectF logoRect;

    // Returns the first text placed for the view, or an empty string if the view was never placed.
    // The argument must already be in lower case to match the keys.
    QString text(const char* view) const { return texts.value(QString::fromLatin1(view)).value(0); }
};

// Records one output: the count rises by one, and the texts and logo data are rebuilt from the
// prepared pages, so they describe only the latest report. If Picture1 is placed twice, the last
// placement wins.
void capture(const report::Report& r, Shown& into)
{
    into = Shown{into.count + 1, {}, false, false, {}};
    for (const report::Page& page : r.prepare()) {
        for (const report::Placed& item : page.items) {
            into.texts[item.view->name().toLower()] << item.text;
            if (item.view->name() == QLatin1String("Picture1")) {
                into.logoPlaced = true;
                into.logoDrawn = !item.picture.isNull();
                into.logoRect = item.rect;
            }
        }
    }
}

// Every page's text, laid out as on paper (-layout) and written to standard output by the trailing
// "-". Each page ends with a form feed, which forintPdf counts.
QString pdfText(const QString& file)
{
    return runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// The title in a PDF's document information, as pdfinfo reads it.
QString pdfTitle(const QString& file)
{
    // Static so the pattern compiles once. Multiline mode lets ^ and $ match the Title line inside
    // pdfinfo's full output; a PDF without a title yields an empty string.
    static const QRegularExpression title(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption);
    return title.match(runProgram(QStringLiteral("pdfinfo"), {file})).captured(1);
}

// The words of each page of a PDF with their boxes in mm from the page's top left corner.
QList<QList<std::pair<QString, QRectF>>> pdfPageWords(const QString& file, int lastPage = 0)
{
    // Matches either a word element, with its four coordinates and its text, or the start of a
    // page element. A match without the first group is the page marker; it opens a new list, so
    // each word lands on its own page.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>|<page "));
    QStringList args{QStringLiteral("-bbox")};
    // -l makes pdftotext stop after that page, so pdfWords reads only page 1 instead of the whole
    // document.
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    const QString html = runProgram(QStringLiteral("pdftotext"), args << file << QStringLiteral("-"));
    QList<QList<std::pair<QString, QRectF>>> pages;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(1).isNull()) {
            pages.append(QList<std::pair<QString, QRectF>>());
            continue;
        }
        // Coordinates come in points from the page's top left corner. Each is scaled by kUnit, so
        // a word with xMin 72 starts at 25.4 mm.
        const auto mm = [&w](int i) { return w.captured(i).toDouble() * kUnit; };
        pages.last().append({w.captured(5), QRectF(QPointF(mm(1), mm(2)), QPointF(mm(3), mm(4)))});
    }
    return pages;
}

// The words of a PDF's first page with their boxes in mm from the top left corner.
QList<std::pair<QString, QRectF>> pdfWords(const QString& file)
{
    // Returns the first page's list, or an empty list if the PDF gave no page; value(0) does not
    // fail on an empty result.
    return pdfPageWords(file, 1).value(0);
}

// The words of a row of text: those whose top lies within [top, bottom) and right of `left`, joined by blanks,
// with the box around them.
std::pair<QString, QRectF> wordsIn(const QList<std::pair<QString, QRectF>>& words, double left, double top, double bottom)
{
    QStringList texts;
    QRectF box;
    for (const auto& [text, rect] : words) {
        // A word belongs to the row by its top alone: a word whose top lies above `top` is left
        // out even if it reaches into the row. Its right edge is never checked.
        if (rect.left() >= left && rect.top() >= top && rect.top() < bottom) {
            texts << text;
            // The union of the chosen boxes. It stays a null rect, with empty joined text, when no
            // word matched.
            box |= rect;
        }
    }
    return {texts.join(QLatin1Char(' ')), box};
}

// The line drawn nearest above a view, in the view's band.
QRectF lineAbove(const report::Report& layout, const report::View& view)
{
    // Looks at the lines in every band that holds the view. It keeps the line that lies lowest
    // while its top is still at or above the view's top and its span covers the view's horizontal
    // centre. The result is a null rect if no line qualifies; coordinates are the layout's own, in
    // mm.
    QRectF found;
    for (const auto& band : layout.bands()) {
        if (!band->view(view.name()))
            continue;
        for (const auto& v : band->views())
            if (v->kind() == report::View::Kind::Line && v->rect().top() <= view.rect().top()
                && (found.isNull() || v->rect().top() > found.top()) && v->rect().left() <= view.rect().center().x()
                && v->rect().right() >= view.rect().center().x())
                found = v->rect();
    }
    return found;
}

// A PDF's page (the first unless told) rendered at dpi (as an uncompressed picture: packing a PNG
// took pdftoppm longer than drawing the page).
QImage renderedPage(const QString& file, const QString& workDir, int dpi, int page = 1)
{
    // With -f and -l equal, pdftoppm renders only that page, and -singlefile drops the page-number
    // suffix, so the picture is always prefix.ppm. Each call overwrites the previous one.
    const QString prefix = workDir + QStringLiteral("/oldal");
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                    QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), file, prefix});
    return QImage(prefix + QStringLiteral(".ppm"));
}

// Where the dark blue of the test logo lies on a PDF's first page, in mm.
QRectF bluePart(const QString& file, const QString& workDir)
{
    // At 100 dpi a pixel is 0.254 mm, fine enough for the 0.6 mm tolerance that logoPlacement
    // allows.
    const int dpi = 100;
    const QImage page = renderedPage(file, workDir, dpi).convertToFormat(QImage::Format_RGB32);
    QRect found;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (const QRgb c = line[x]; qBlue(c) > 100 && qRed(c) < 60 && qGreen(c) < 60)
                found |= QRect(x, y, 1, 1);
    }
    // Converts pixel edges to mm; if no pixel matched, the result is an empty rect at the origin.
    const double mm = 25.4 / dpi;
    return QRectF(found.left() * mm, found.top() * mm, found.width() * mm, found.height() * mm);
}

// Why a rendered page does not show its words whole: a word outside the paper, without ink, or over
// another word; empty when every word is drawn clear of the others.
QString inkFault(const QImage& page, const QList<std::pair<QString, QRectF>>& words, double px)
{
    // Expects a Grayscale8 image, one byte per pixel, because the scan below reads the bytes
    // directly.
    Q_ASSERT(page.format() == QImage::Format_Grayscale8);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const auto& [word, box] = words.at(i);
        // Treats the page as A4, 210 × 297 mm; a word box reaching past it is reported before
        // anything else.
        if (!QRectF(0, 0, 210, 297).contains(box))
            return word + QStringLiteral(": off the paper");
        const auto inked = [&] {
            // Scans the box rounded outwards to whole pixels and clamped at the image's last row
            // and column; any byte under 128 counts as ink. With px = 150 / 25.4 ≈ 5.9, a box from
            // 10 to 12 mm covers rows 59 to 71.
            for (int y = qFloor(box.top() * px); y <= qMin(qCeil(box.bottom() * px), page.height() - 1); ++y) {
                const uchar* line = page.constScanLine(y);
                for (int x = qFloor(box.left() * px); x <= qMin(qCeil(box.right() * px), page.width() - 1); ++x)
                    if (line[x] < 128)
                        return true;
            }
            return false;
        };
        if (!inked())
            return word + QStringLiteral(": no ink");
        // Compares each word only with later ones, so each pair is checked once. Shrinking the box
        // by 0.05 mm on each side lets neighbouring words touch without counting as an overlap.
        // Only the first fault found is returned.
        for (qsizetype j = i + 1; j < words.size(); ++j)
            if (box.adjusted(0.05, 0.05, -0.05, -0.05).intersects(words.at(j).second))
                return word + QStringLiteral(" / ") + words.at(j).first;
    }
    return {};
}

// A column of the last print parameter row (an empty text is stored as NULL).
QString parameter(const WorkDir& dir, const char* column)
{
    // Reads the ptabla row with the highest id; the tests treat it as the row the latest print or
    // preview stored. ifnull turns NULL into an empty string, so callers can compare against "".
    return dir.scalar(QStringLiteral("SELECT ifnull(%1, '') FROM ptabla ORDER BY id DESC LIMIT 1").arg(QString::fromLatin1(column))).toString();
}

// The phrase repeated to exactly `length` characters, ending in a letter.
QString filled(const QString& phrase, int length)
{
    // Example: filled("ab", 5) builds "ab ab " and cuts it to "ab ab". filled("ab", 3) cuts to "ab
    // ", and the final blank becomes X, giving "abX". So the result is exactly `length` long and
    // never ends in a blank.
    QString text;
    while (text.size() < length)
        text += phrase + QLatin1Char(' ');
    text.truncate(length);
    if (text.endsWith(QLatin1Char(' ')))
        text.back() = QLatin1Char('X');
    return text;
}

// Returns the header's print count and closed flag as "count|flag": an invoice never printed reads
// "0|", and after one print "1|L". CAST makes a stored 1.0 read as "1", so the result compares
// against QString::number of a whole count.
QString headerState(const WorkDir& dir, const QString& table, const QString& kod)
{
    return dir.scalar(QStringLiteral("SELECT CAST(ifnull(POTL_FT,0) AS INTEGER) || '|' || ifnull(LEZARVA,'') FROM %1 WHERE KOD=?").arg(table), {kod})
        .toString();
}

} // namespace

// The test cases that QTEST_MAIN runs. QtTest runs the private slots in declaration order, with
// init before and cleanup after each one; every *_data slot feeds rows to the slot of the same
// name.
class TestPrint : public QObject {
    Q_OBJECT

    Shown m_printed;
    // Filled by capture through the hooks set in init: m_printed by Print outputs, m_previewed by
    // Preview outputs. A test that replaces the print hook with a PDF writer leaves m_printed
    // untouched, unless its hook calls capture itself.
    Shown m_previewed;

    // The forint register standing on an invoice.
    std::unique_ptr<Teladasok> forintRegister(const QString& kod)
    {
        // Creates the forint register and, for a non-empty code, moves its Table1 to that invoice.
        // A code that is not found aborts the whole test run with qFatal, not just the current
        // test. An empty code leaves the register where it opened, which noCurrentInvoice relies
        // on.
        auto reg = std::make_unique<Teladasok>();
        if (!kod.isEmpty() && !reg->Table1->locateExact(QStringLiteral("KOD"), kod))
            qFatal("no invoice %s", qPrintable(kod));
        return reg;
    }

    bool printForint(const QString& kod, PrintMode mode)
    {
        auto reg = forintRegister(kod);
        // Passes the register's header and item tables, and the register itself as parent. The
        // register is destroyed when this returns, so anything shown must outlive it;
        // previewWindow checks this.
        return invoicing::printInvoice(Series::Forint, *reg->Table1, *reg->Table2, mode, reg.get());
    }

    bool printForeign(const QString& kod, PrintMode mode)
    {
        ForeignTables t;
        if (!t.header.locateExact(QStringLiteral("KOD"), kod))
            qFatal("no invoice %s", qPrintable(kod));
        // The foreign print gets no parent widget and works on a freshly opened ForeignTables
        // placed on kod; the datasets are destroyed on return.
        return invoicing::printInvoice(Series::Foreign, t.header, t.items, mode, nullptr);
    }

    bool printAny(Series series, const QString& kod, PrintMode mode)
    {
        return series == Series::Forint ? printForint(kod, mode) : printForeign(kod, mode);
    }

    // An invoice of these items (code 31.09 at 27 % unless they say otherwise) printed to a PDF file.
    bool printItems(Series series, const QList<QVariantMap>& items, const QString& pdf)
    {
        // Builds invoice 2026-00001 from scratch, then replaces its items with the given ones. The
        // header totals keep the insertForint or insertForeign defaults, whatever the items add up
        // to.
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        const QString kod = QStringLiteral("2026-00001");
        const bool forint = series == Series::Forint;
        forint ? insertForint(kod) : insertForeign(kod);
        const QString table = forint ? QStringLiteral("mktet") : QStringLiteral("mktet_deviza");
        // Removes the default items so only the given ones print.
        db::Connection::exec(QStringLiteral("DELETE FROM ") + table);
        for (const QVariantMap& given : items) {
            // Defaults every item gets. Keys in `given` win, because insert(map) replaces keys the
            // maps share, so a test can change ITJ or AFA per item.
            QVariantMap item{{"KOD", kod}, {"ITJ", "31.09"}, {"AFA", 27.0}};
            if (!forint)
                item.insert(QStringLiteral("cafa"), QStringLiteral("27%"));
            item.insert(given);
            insertRow(table, item);
        }
        // Replaces init's capture hook, so m_printed stays empty and the test reads the PDF
        // instead.
        invoicing::setPrintOutput([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        return printAny(series, kod, PrintMode::Print);
    }

private slots:
    void init()
    {
        // Starts every test from default globals, then sets the values every invoice prints: two
        // copies, the footer text, a 20 × 10 mm logo size, and the late-payment and remark texts.
        // Flags such as sheet_printing keep their default unless a test sets them.
        globals() = shell::Globals{};
        auto& g = globals();
        g.current_year = QStringLiteral("2026");
        g.zero_vat_code = QStringLiteral("AM");
        // largeInvoice's rows sit around this limit: in forints, a VAT of 100 000 or more is
        // refused while the invoice is open.
        g.online_vat_threshold = 100000;
        g.copy_count = 2;
        g.print_footer_line = QStringLiteral("Számlázó program 4.1.8 Online");
        g.logo_width_mm = QStringLiteral("20");
        g.logo_height_mm = QStringLiteral("10");
        g.late_payment_text = QStringLiteral("Késedelmes fizetés esetén késedelmi kamatot számítunk fel.");
        g.invoice_remark_text = QStringLiteral("Köszönjük, hogy nálunk vásárolt.");
        // Pins the clock for every test, so dates taken from now match kToday.
        ui::Clock::fix(QDateTime(kToday, QTime(10, 0)));
        m_printed = Shown{};
        m_previewed = Shown{};
        // Both hooks write into members through this, so cleanup must clear them before the test
        // object goes away.
        invoicing::setPrintOutput([this](const report::Report& r, QWidget*) { capture(r, m_printed); });
        invoicing::setPreviewOutput([this](const report::Report& r, QWidget*) { capture(r, m_previewed); });
    }

    void cleanup()
    {
        // Clearing a hook removes the test's output, so the print or preview takes its own path
        // again. failedPrint and previewWindow clear hooks to reach the real printer path and the
        // real preview window.
        invoicing::setPrintOutput({});
        invoicing::setPreviewOutput({});
        ui::Clock::unfix();
    }

    void copyLines_data()
    {
        // With sheet_printing off, the copy line is always "Készült N példányban." and the copies
        // line is empty. With it on, the line depends on the prints already made (POTL_FT). Below
        // the copy count: 0 prints gives " Eredeti példány.", n prints gives "n. példány.". From
        // the copy count on: "(n − copies + 1). hiteles másolat.". E.g. copies 2 and 3 prints
        // gives "2. hiteles másolat.".
        QTest::addColumn<bool>("sheets");
        QTest::addColumn<int>("copies");
        QTest::addColumn<double>("printed");
        QTest::addColumn<QString>("copyLine");
        QTest::addColumn<QString>("copiesLine");
        QTest::newRow("continuous, first print") << false << 2 << 0.0 << "Készült 2 példányban." << "";
        QTest::newRow("continuous, fifth print") << false << 2 << 4.0 << "Készült 2 példányban." << "";
        // Zero copies prints the count as it stands.
        QTest::newRow("continuous, no copies") << false << 0 << 0.0 << "Készült 0 példányban." << "";
        QTest::newRow("sheets of 2, first") << true << 2 << 0.0 << " Eredeti példány." << "Készült 2 példányban.";
        QTest::newRow("sheets of 2, second") << true << 2 << 1.0 << "1. példány." << "Készült 2 példányban.";
        QTest::newRow("sheets of 2, third") << true << 2 << 2.0 << "1. hiteles másolat." << "Készült 2 példányban.";
        QTest::newRow("sheets of 2, fourth") << true << 2 << 3.0 << "2. hiteles másolat." << "Készült 2 példányban.";
        QTest::newRow("sheets of 3, third") << true << 3 << 2.0 << "2. példány." << "Készült 3 példányban.";
        QTest::newRow("sheets of 1, first") << true << 1 << 0.0 << " Eredeti példány." << "Készült 1 példányban.";
        QTest::newRow("sheets of 1, second") << true << 1 << 1.0 << "1. hiteles másolat." << "Készült 1 példányban.";
        // With zero copies even the first print is a certified copy; its number is the prints
        // already made plus one, so 2 earlier prints give "3. hiteles másolat.".
        QTest::newRow("sheets of 0, first") << true << 0 << 0.0 << "1. hiteles másolat." << "Készült 0 példányban.";
        QTest::newRow("sheets of 0, third") << true << 0 << 2.0 << "3. hiteles másolat." << "Készült 0 példányban.";
    }

    void copyLines()
    {
        QFETCH(bool, sheets);
        QFETCH(int, copies);
        QFETCH(double, printed);
        QFETCH(QString, copyLine);
        QFETCH(QString, copiesLine);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        // POTL_FT is preset to the prints already made. The preview must show the line the next
        // print will get and leave the header alone. The print must then store that line in SOR1
        // and the copies line in SOR6, print both, raise POTL_FT by one and set LEZARVA to L.
        insertForint(QStringLiteral("2026-00001"), {{"POTL_FT", printed}});
        globals().sheet_printing = sheets;
        globals().copy_count = copies;

        // the preview shows the line the next print gets, and changes nothing
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));
        QCOMPARE(m_previewed.text("peldany"), copyLine);
        // QString::number(0.0) gives "0", matching headerState's integer CAST; e.g. printed 4.0
        // expects "4|" before the print and "5|L" after.
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QString::number(printed) + QLatin1Char('|'));

        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(parameter(dir, "SOR1"), copyLine);
        QCOMPARE(parameter(dir, "SOR6"), copiesLine);
        QCOMPARE(m_printed.text("peldany"), copyLine);
        QCOMPARE(m_printed.text("peldanyszam"), copiesLine);
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QString::number(printed + 1) + QStringLiteral("|L"));
    }

    void largeInvoice_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<double>("vat");         // in the invoice's currency
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("printed");
        const auto F = Series::Forint;
        const auto D = Series::Foreign;
        const auto P = PrintMode::Print;
        // vat is the header's AFA_ERTEK in the invoice's currency and rate its ARFOLYAM; the limit
        // applies to vat × rate in forints. 250 × 400 = 100 000 and −375 × 400 = −150 000 are
        // refused, while 250 × 399.99 = 99 997.5 prints. A negative (storno) amount counts by its
        // size, and a closed invoice (LEZARVA L) prints whatever its amount.
        QTest::newRow("exactly 100000, open") << F << P << 100000.0 << 1.0 << "" << false;
        QTest::newRow("storno of -150000, open") << F << P << -150000.0 << 1.0 << "" << false;
        QTest::newRow("99999.99, open") << F << P << 99999.99 << 1.0 << "" << true;
        QTest::newRow("-99999.99, open") << F << P << -99999.99 << 1.0 << "" << true;
        QTest::newRow("exactly 100000, closed") << F << P << 100000.0 << 1.0 << "L" << true;
        QTest::newRow("-150000, closed") << F << P << -150000.0 << 1.0 << "L" << true;
        QTest::newRow("foreign 250 at 400, open") << D << P << 250.0 << 400.0 << "" << false;
        QTest::newRow("foreign -375 at 400, open") << D << P << -375.0 << 400.0 << "" << false;
        QTest::newRow("foreign 250 at 399.99, open") << D << P << 250.0 << 399.99 << "" << true;
        QTest::newRow("foreign 250 at 400, closed") << D << P << 250.0 << 400.0 << "L" << true;
    }

    // A large open invoice is refused before anything is stored; the rest print, count and close.
    void largeInvoice()
    {
        QFETCH(Series, series);
        QFETCH(PrintMode, mode);
        QFETCH(double, vat);
        QFETCH(double, rate);
        QFETCH(QString, closed);
        QFETCH(bool, printed);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        const QString kod = QStringLiteral("2026-00007");
        const QVariantMap columns{{"AFA_ERTEK", vat}, {"LEZARVA", closed}, {"ARFOLYAM", rate}};
        const QString table = series == Series::Forint ? QStringLiteral("mszkifej") : QStringLiteral("mszkifej_deviza");
        if (series == Series::Forint) {
            // The forint header gets no ARFOLYAM column, so the rate matters only in the foreign
            // rows.
            QVariantMap forint = columns;
            forint.remove(QStringLiteral("ARFOLYAM"));
            insertForint(kod, forint);
        } else {
            insertForeign(kod, columns);
        }

        QCOMPARE(printAny(series, kod, mode), printed);
        if (printed) {
            // An accepted print shows no dialog at all, so this also rules out any other warning
            // on the way.
            QCOMPARE(ui::Dialogs::shown(), QStringList());
            QCOMPARE(m_printed.count, 1);
            QCOMPARE(dir.count(QStringLiteral("ptabla")), 1);
            QCOMPARE(headerState(dir, table, kod), QStringLiteral("1|L"));
        } else {
            // The refusal is the only dialog, compared with kLargeMessage decoded from UTF-8; no
            // output is made, no ptabla row is stored and the header keeps "0|".
            QCOMPARE(ui::Dialogs::shown(), QStringList{QString::fromUtf8(kLargeMessage)});
            QCOMPARE(m_printed.count, 0);
            QCOMPARE(dir.count(QStringLiteral("ptabla")), 0);
            QCOMPARE(headerState(dir, table, kod), QStringLiteral("0|"));
            // the preview has no such check and changes nothing
            QVERIFY(printAny(series, kod, PrintMode::Preview));
            QCOMPARE(m_previewed.count, 1);
            QCOMPARE(headerState(dir, table, kod), QStringLiteral("0|"));
        }
    }

    void parameterRow_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<bool>("flags");        // print_late_payment_text and print_remark
        QTest::addColumn<QString>("expected");  // SOR2|SOR3|SOR4|SOR5|SOR8
        const QString late = QStringLiteral("Késedelmes fizetés esetén késedelmi kamatot számítunk fel.");
        const QString remark = QStringLiteral("Köszönjük, hogy nálunk vásárolt.");
        // SOR5 holds the title: Számla for a forint print, Számla/Invoice for a foreign print,
        // Nyomtatási kép for any preview. SOR2 and SOR4 hold the late-payment text and the remark
        // only when their flags are on; SOR3 and SOR8 stay empty.
        QTest::newRow("forint print") << Series::Forint << PrintMode::Print << false << "|||Számla|";
        QTest::newRow("forint print, texts") << Series::Forint << PrintMode::Print << true << late + "||" + remark + "|Számla|";
        QTest::newRow("forint preview") << Series::Forint << PrintMode::Preview << false << "|||Nyomtatási kép|";
        QTest::newRow("forint preview, texts") << Series::Forint << PrintMode::Preview << true
                                               << late + "||" + remark + "|Nyomtatási kép|";
        QTest::newRow("foreign print") << Series::Foreign << PrintMode::Print << false << "|||Számla/Invoice|";
        QTest::newRow("foreign print, texts") << Series::Foreign << PrintMode::Print << true
                                              << late + "||" + remark + "|Számla/Invoice|";
        QTest::newRow("foreign preview, texts") << Series::Foreign << PrintMode::Preview << true
                                                << late + "||" + remark + "|Nyomtatási kép|";
    }

    void parameterRow()
    {
        QFETCH(Series, series);
        QFETCH(PrintMode, mode);
        QFETCH(bool, flags);
        QFETCH(QString, expected);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        series == Series::Forint ? insertForint(QStringLiteral("2026-00001")) : insertForeign(QStringLiteral("2026-00001"));
        globals().print_late_payment_text = flags;
        globals().print_remark = flags;
        // A preview stores its parameter row just as a print does, hence the single ptabla row in
        // both modes.
        QVERIFY(printAny(series, QStringLiteral("2026-00001"), mode));
        QCOMPARE(dir.count(QStringLiteral("ptabla")), 1);
        QStringList row;
        for (const char* c : {"SOR2", "SOR3", "SOR4", "SOR5", "SOR8"})
            row << parameter(dir, c);
        QCOMPARE(row.join(QLatin1Char('|')), expected);
        // the layout reads the row just stored
        const Shown& shown = mode == PrintMode::Print ? m_printed : m_previewed;
        // row.at(3) is SOR5 and row.at(0) is SOR2. The cim and keses views must show exactly these
        // stored values, and keses nothing when the flag is off.
        QCOMPARE(shown.text("cim"), row.at(3));
        QCOMPARE(shown.text("keses"), flags ? row.at(0) : QString());
    }

    // Every print and every preview appends its own row; earlier rows stay as they were.
    void oneRowPerPrintAndPreview()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForint(QStringLiteral("2026-00001"));
        insertForint(QStringLiteral("2026-00002"));
        // Row id 1 is seeded by hand, so the check can tell old rows from new ones and see that
        // later prints never rewrite it.
        dir.exec(QStringLiteral("INSERT INTO ptabla (SOR1) VALUES ('régi')"));
        // With sheet_printing on, SOR1 changes with the print count, so each row shows the count
        // it was stored at.
        globals().sheet_printing = true;
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));
        QVERIFY(printForint(QStringLiteral("2026-00002"), PrintMode::Print));
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        // Expected order for 2026-00001 unless noted: a preview before any print (Eredeti
        // példány), its print (Eredeti példány, count becomes 1), another preview ("1. példány.",
        // the line the next print gets), the first print of 2026-00002, and the second print
        // (count 2). SOR5 tells previews from prints. No blank follows the colon for "1.
        // példány.", because only " Eredeti példány." starts with a blank.
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT SOR5 || ':' || SOR1 FROM ptabla WHERE id > 1 ORDER BY id"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        QCOMPARE(rows, QStringList({"Nyomtatási kép: Eredeti példány.", "Számla: Eredeti példány.", "Nyomtatási kép:1. példány.",
                                    "Számla: Eredeti példány.", "Számla:1. példány."}));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT SOR1 FROM ptabla WHERE id = 1")).toString(), QStringLiteral("régi"));
        QCOMPARE(m_printed.count, 3);
        QCOMPARE(m_previewed.count, 2);
        // Only the two prints of 2026-00001 count; its previews do not.
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QStringLiteral("2|L"));
    }

    void bank_data()
    {
        QTest::addColumn<QVariant>("own");
        QTest::addColumn<QString>("shown");
        // The header's own bank column wins when it holds text. NULL or empty falls back to the
        // settings' BANK, and text with brackets prints as it stands.
        QTest::newRow("no bank of its own") << QVariant() << "11711041-20012345-00000000";
        QTest::newRow("empty bank") << QVariant(QString()) << "11711041-20012345-00000000";
        QTest::newRow("own bank") << QVariant(QStringLiteral("10918001-00000012-34560001")) << "10918001-00000012-34560001";
        QTest::newRow("brackets print as they stand") << QVariant(QStringLiteral("[BANK] 123")) << "[BANK] 123";
    }

    void bank()
    {
        QFETCH(QVariant, own);
        QFETCH(QString, shown);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        // Writes the lower-case bank column into the header; an invalid QVariant inserts NULL.
        insertForint(QStringLiteral("2026-00001"), {{"bank", own}});
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(m_printed.text("memobank"), shown);
        // The preview must pick the bank the same way the print does.
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));
        QCOMPARE(m_previewed.text("memobank"), shown);
    }

    void stornoNote_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QVariant>("storno");
        QTest::addColumn<QString>("note");
        // A header whose STORNO names another invoice prints the storno sentence in SOR7 and in
        // the storno view; an empty or NULL STORNO prints nothing.
        QTest::newRow("forint storno") << Series::Forint << QVariant(QStringLiteral("2026-00001")) << "Ez a 2026-00001 számla stornója";
        QTest::newRow("foreign storno") << Series::Foreign << QVariant(QStringLiteral("2026-00001")) << "Ez a 2026-00001 számla stornója";
        QTest::newRow("not a storno") << Series::Forint << QVariant(QString()) << "";
        QTest::newRow("NULL storno") << Series::Forint << QVariant() << "";
    }

    void stornoNote()
    {
        QFETCH(Series, series);
        QFETCH(QVariant, storno);
        QFETCH(QString, note);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        // AFA_ERTEK is negative, as in a storno, and small enough to pass the large-invoice check:
        // −27 × 400 = −10 800 on the foreign header.
        const QVariantMap columns{{"STORNO", storno}, {"AFA_ERTEK", -27.0}};
        series == Series::Forint ? insertForint(QStringLiteral("2026-00002"), columns) : insertForeign(QStringLiteral("2026-00002"), columns);
        QVERIFY(printAny(series, QStringLiteral("2026-00002"), PrintMode::Print));
        QCOMPARE(parameter(dir, "SOR7"), note);
        QCOMPARE(m_printed.text("storno"), note);
    }

    void amountLine_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("line");
        // Forints go into words and the hundredths into two digits, rounded half away from zero.
        // 6054.5 gives 50/100, 201.635 gives 64, and 99.999 rounds up to EGYszáz and 00. A
        // negative total starts with mínusz, and one below one forint has no words, as −0.125
        // shows.
        QTest::newRow("fillér") << 6054.5 << " azaz HATezerÖTVENNÉGY  50/100 Ft";
        QTest::newRow("half forint, odd") << 6055.5 << " azaz HATezerÖTVENÖT  50/100 Ft";
        QTest::newRow("whole") << 1234567.0 << " azaz EGYmillióKETTŐszázHARMINCNÉGYezerÖTszázHATVANHÉT  00/100 Ft";
        QTest::newRow("unrounded total") << 201.635 << " azaz KETTŐszázEGY  64/100 Ft";
        QTest::newRow("rounds up to a whole") << 99.999 << " azaz EGYszáz  00/100 Ft";
        QTest::newRow("one fillér") << 10.01 << " azaz TIZ  01/100 Ft";
        QTest::newRow("storno") << -6054.5 << " azaz mínuszHATezerÖTVENNÉGY  50/100 Ft";
        QTest::newRow("half a fillér up") << 5020.945 << " azaz ÖTezerHUSZ  95/100 Ft";
        // The double nearest 2.675 lies slightly below it, yet the row expects 68, so the rounding
        // must treat the value as the half and round up.
        QTest::newRow("stored just below the half") << 2.675 << " azaz KETTŐ  68/100 Ft";
        QTest::newRow("storno, half a fillér") << -5020.945 << " azaz mínuszÖTezerHUSZ  95/100 Ft";
        QTest::newRow("storno below one forint") << -0.125 << " azaz mínusz  13/100 Ft";
    }

    void amountLine()
    {
        QFETCH(double, total);
        QFETCH(QString, line);
        QCOMPARE(invoicing::amountLine(total), line);
    }

    void totalInWords_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("words");
        // Each total ends in a 5 at the thousandths, where rounding the figure and the words
        // separately could part ways. 5020.945 must print as 5 020.95 and 95/100, and 99999.995
        // must carry over to 100 000.00 and EGYszázezer.
        QTest::newRow("0.005") << 0.005 << "0.01 Ft" << " azaz   01/100 Ft";
        QTest::newRow("1.005") << 1.005 << "1.01 Ft" << " azaz EGY  01/100 Ft";
        QTest::newRow("2.675") << 2.675 << "2.68 Ft" << " azaz KETTŐ  68/100 Ft";
        QTest::newRow("5020.945") << 5020.945 << "5 020.95 Ft" << " azaz ÖTezerHUSZ  95/100 Ft";
        QTest::newRow("99999.995") << 99999.995 << "100 000.00 Ft" << " azaz EGYszázezer  00/100 Ft";
        QTest::newRow("1234567.125") << 1234567.125 << "1 234 567.13 Ft"
                                     << " azaz EGYmillióKETTŐszázHARMINCNÉGYezerÖTszázHATVANHÉT  13/100 Ft";
        QTest::newRow("2000000000.005") << 2000000000.005 << "2 000 000 000.01 Ft" << " azaz KETTŐmilliárd  01/100 Ft";
        QTest::newRow("storno -5020.945") << -5020.945 << "-5 020.95 Ft" << " azaz mínuszÖTezerHUSZ  95/100 Ft";
        QTest::newRow("storno -12.345") << -12.345 << "-12.35 Ft" << " azaz mínuszTIZenKETTŐ  35/100 Ft";
        QTest::newRow("storno -0.125") << -0.125 << "-0.13 Ft" << " azaz mínusz  13/100 Ft";
    }

    // The printed total in figures and in words, whose thousandths are 5: the same forints and hundredths.
    void totalInWords()
    {
        QFETCH(double, total);
        QFETCH(QString, figure);
        QFETCH(QString, words);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForint(QStringLiteral("2026-00001"), {{"MINDOSSZESEN", total}});
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        // osszesen holds the figure, with blanks between thousands; azaz holds the words.
        QCOMPARE(m_printed.text("osszesen"), figure);
        QCOMPARE(m_printed.text("azaz"), words);
        // In the figure the hundredths are the first group (digits after the point); in the words
        // they are the second (digits before /100). So every row checks that the two views agree.
        static const QRegularExpression hundredths(QStringLiteral("\\.(\\d\\d) Ft$|  (\\d\\d)/100 Ft$"));
        QCOMPARE(hundredths.match(words).captured(2), hundredths.match(figure).captured(1));
    }

    void plainQuantities_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("printed");
        // Values that %g-style formatting would write in exponent form or cut short, e.g. 0.000001
        // as 1e-06. The print must show each as written; 2.5 and 0.125 must stay unchanged.
        for (const Series series : {Series::Forint, Series::Foreign}) {
            const char* name = series == Series::Forint ? "forint" : "foreign";
            QTest::addRow("%s, a millionth", name) << series << 0.000001 << "0.000001";
            QTest::addRow("%s, a negative hundred-thousandth", name) << series << -0.00001 << "-0.00001";
            QTest::addRow("%s, 2.5 as before", name) << series << 2.5 << "2.5";
            QTest::addRow("%s, 0.125 as before", name) << series << 0.125 << "0.125";
        }
    }

    // A quantity prints in plain notation, in the PDF's text.
    void plainQuantities()
    {
        QFETCH(Series, series);
        QFETCH(double, quantity);
        QFETCH(QString, printed);
        WorkDir dir;
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QVERIFY(printItems(series, {{{"NEV", "Csavar"}, {"KESZLET", quantity}, {"EGYSEGAR", 1000.0}, {"MEGYSEG", "db"}}}, pdf));
        QStringList column;
        // Keeps only words lying wholly between 86 and 99 mm from the left edge, which the test
        // takes as the quantity column on both layouts.
        for (const auto& [word, box] : pdfWords(pdf))
            if (box.left() >= 86 && box.right() <= 99)
                column << word;
        QVERIFY2(column.contains(printed), qPrintable(column.join(QLatin1Char('|'))));
        // Any digit followed by e and a digit anywhere in the text counts as exponent notation, so
        // no other printed value may look like 1e5 either.
        static const QRegularExpression exponent(QStringLiteral("\\de[-+]?\\d"));
        QVERIFY(!pdfText(pdf).contains(exponent));
    }

    void rateAsStored_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("totalFt");
        // The rate prints with at least two decimals and any further ones it has: 389.1 as 389.10,
        // 2.583317 in full. The forint total is the 127 EUR gross times that rate: 127 × 389.1234
        // = 49 418.67 and 127 × 2.583317 = 328.08.
        QTest::newRow("four decimals") << 389.1234 << "389.1234 Ft/EUR" << "49 418.67 ( HUF )";
        QTest::newRow("one decimal") << 389.1 << "389.10 Ft/EUR" << "49 415.70 ( HUF )";
        QTest::newRow("whole") << 389.0 << "389.00 Ft/EUR" << "49 403.00 ( HUF )";
        QTest::newRow("as before") << 400.0 << "400.00 Ft/EUR" << "50 800.00 ( HUF )";
        QTest::newRow("six decimals") << 2.583317 << "2.583317 Ft/EUR" << "328.08 ( HUF )";
    }

    // The foreign invoice prints the rate its forint totals were reckoned with.
    void rateAsStored()
    {
        QFETCH(double, rate);
        QFETCH(QString, printed);
        QFETCH(QString, totalFt);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForeign(QStringLiteral("2026-00001"), {{"ARFOLYAM", rate}});
        QVERIFY(printForeign(QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(m_printed.text("arfolyam"), printed);
        QCOMPARE(m_printed.text("osszesenft"), totalFt);
    }

    // The views the print fills itself on the forint invoice; the foreign one has only Memo70.
    void filledViews()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        // The forint total becomes 1 234 567.25 while the items still add up to 1000, so the
        // expected azaz text shows the words follow MINDOSSZESEN. zero_vat_code TAM must reach
        // Memo70 on both layouts.
        insertForint(QStringLiteral("2026-00001"), {{"MINDOSSZESEN", 1234567.25}});
        insertForeign(QStringLiteral("2026-00001"));
        globals().zero_vat_code = QStringLiteral("TAM");

        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(m_printed.text("azaz"),
                 QStringLiteral(" azaz EGYmillióKETTŐszázHARMINCNÉGYezerÖTszázHATVANHÉT  25/100 Ft"));
        QCOMPARE(m_printed.text("labsor"), QStringLiteral("Számlázó program 4.1.8 Online"));
        QCOMPARE(m_printed.text("memo70"), QStringLiteral("TAM"));
        QCOMPARE(m_printed.text("ssz"), QStringLiteral("1."));
        // ssz numbers the items from 1 in their printed order.
        QCOMPARE(m_printed.texts.value(QStringLiteral("ssz")), QStringList({"1.", "2."}));
        QCOMPARE(m_printed.texts.value(QStringLiteral("nev")), QStringList({"Tölgyfa polc", "Szerelés"}));
        // afa shows the item's AFA of 27 with a percent sign.
        QCOMPARE(m_printed.text("afa"), QStringLiteral("27%"));
        QCOMPARE(m_printed.text("brutto"), QStringLiteral("1 016.00 Ft"));

        QVERIFY(printForeign(QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(m_printed.text("memo70"), QStringLiteral("TAM"));
        // The foreign layout has no words line and no bank memo, so capture recorded no text for
        // either.
        QVERIFY(!m_printed.texts.contains(QStringLiteral("azaz")));
        QVERIFY(!m_printed.texts.contains(QStringLiteral("memobank")));
    }

    void failedPrint_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<bool>("toPdf");
        QTest::addColumn<QString>("message");
        // A PDF path inside folders that do not exist cannot be written. With the hook cleared,
        // the print goes to printer index 999, which no printer has. The PDF message is matched by
        // prefix, because the path follows it.
        QTest::newRow("forint, PDF not writable") << Series::Forint << true << "A PDF fájl nem írható: ";
        QTest::newRow("forint, no such printer") << Series::Forint << false << "A kiválasztott nyomtató nem érhető el.";
        QTest::newRow("foreign, PDF not writable") << Series::Foreign << true << "A PDF fájl nem írható: ";
    }

    // A print that fails leaves the invoice uncounted and open; its parameter row stays.
    void failedPrint()
    {
        QFETCH(Series, series);
        QFETCH(bool, toPdf);
        QFETCH(QString, message);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        series == Series::Forint ? insertForint(QStringLiteral("2026-00001")) : insertForeign(QStringLiteral("2026-00001"));
        const QString unwritable = dir.file(QStringLiteral("nincs/ilyen/szamla.pdf"));
        if (toPdf)
            invoicing::setPrintOutput([unwritable](const report::Report& r, QWidget*) { r.writePdf(unwritable); });
        else
            invoicing::setPrintOutput({});
        // Only the row with the cleared hook puts output to a printer; the PDF rows hand the
        // report to their hook.
        globals().printer_index = 999;
        QVERIFY(!printAny(series, QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QVERIFY2(ui::Dialogs::shown().first().startsWith(message), qPrintable(ui::Dialogs::shown().first()));
        const QString table = series == Series::Forint ? QStringLiteral("mszkifej") : QStringLiteral("mszkifej_deviza");
        // The parameter row stored before the output failed stays, yet the invoice remains
        // uncounted and open.
        QCOMPARE(headerState(dir, table, QStringLiteral("2026-00001")), QStringLiteral("0|"));
        QCOMPARE(dir.count(QStringLiteral("ptabla")), 1);
    }

    void forintPdf()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForint(QStringLiteral("2026-00001"), {{"MEGJEGYZES", "Szállítás a megrendelő telephelyére."}});
        globals().sheet_printing = true;
        globals().print_late_payment_text = true;
        globals().print_remark = true;
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        invoicing::setPrintOutput([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        const QString text = pdfText(pdf);
        // pdftotext ends each page with a form feed, so one \f means the invoice fits on a single
        // page.
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        // Covers the seller from insertSettings, the buyer, order and dates from insertForint in
        // the printed YYYY.MM.DD form, both items with their values, the 27 % summary row, the
        // remark and the texts switched on above, and the footer set in init.
        for (const char* expected :
             {"Számla", " Eredeti példány.", "Készült 2 példányban.", "Eladó:", "Kis Vállalkozás Kft.", "Asztalosműhely",
              "1011 Budapest", "Fő utca 12.", "12345678-2-41", "11711041-20012345-00000000", "szamla@kisvall.hu", "Vevő",
              "Példa Bt.", "Építőanyag-kereskedés", "6720 Szeged", "Tisza Lajos körút 5.", "87654321-2-06", "Megjegyzés",
              "Fizetés módja", "Teljesítés dátuma", "Számla kelte", "Fizetési határidő", "Számlaszám", "Megrendelés 17",
              "Átutalás", "2026.02.09", "2026.02.10", "2026.02.18", "2026-00001/BSZ", "Késedelmes fizetés esetén",
              "Ssz:", "TEAOR", "Termék szolgáltatás megnevezése", "Mennyisége", "Nettó eár:", "Nettó érték:", "ÁFA %",
              "Bruttó érték", "31.09", "Tölgyfa polc", "400.00 Ft", "800.00 Ft", "1 016.00 Ft", "Szerelés", "óra",
              "Alap (Ft)", "ÁFA (Ft)", "Össz. ( Ft )", "27 %", "1 000.00", "1 270.00", "AM", "Számla végösszege ÁFA nélkül:",
              "1 000.00 Ft", "ÁFA összege:", "270.00 Ft", "Összesen:", "1 270.00 Ft", "azaz", "00/100 Ft",
              "Szállítás a megrendelő telephelyére.", "Átvevő", "Kiállította", "Köszönjük, hogy nálunk vásárolt.",
              "Számlázó program 4.1.8 Online"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(!text.contains(QLatin1String("[?")), qPrintable(text));
        // The PDF's document title is the invoice's long code, kod_hosszu, not KOD.
        QCOMPARE(pdfTitle(pdf), QStringLiteral("2026-00001/BSZ"));
    }

    void foreignPdf()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        // A storno of 2026-00002 with every amount negative, so the forint values print as −100 ×
        // 400 = −40 000, −27 × 400 = −10 800 and −127 × 400 = −50 800. The VAT of −10 800 Ft
        // passes the large-invoice check, so the print goes through and closes the header.
        insertForeign(QStringLiteral("2026-00003"), {{"STORNO", "2026-00002"}, {"SZAMLFT", -100.0}, {"AFA_ERTEK", -27.0},
                                                     {"ALAP27", -100.0}, {"afa27", -27.0}, {"ossz27", -127.0}});
        const QString pdf = dir.file(QStringLiteral("szamla_en.pdf"));
        invoicing::setPrintOutput([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        QVERIFY(printForeign(QStringLiteral("2026-00003"), PrintMode::Print));
        const QString text = pdfText(pdf);
        // The bilingual labels are checked exactly as the layout spells them.
        for (const char* expected :
             {"Számla/Invoice", "Készült 2 példányban.", "Eladó:/Supplier:", "Kis Vállalkozás Kft.", "HU12345678", "Swift:",
              "OTPVHUHB", "XX-12345678-12345678", "IBAN", "HU42117110412001234500000000", "Vevő:/Byer:", "Alpine Trading GmbH",
              "1010 Wien", "Comment", "Way of payment", "Date of completion", "Invoice date", "Payment due", "Invoice number",
              "2026-00003/DEV", "Donation", "Qantity", "Net.unit price", "Gross value:", "(EUR)", "Consulting", "25.00",
              "100.00", "127.00", "Alap (EUR)", "Aktuális árfolyam:", "400.00", "Nettó értek:/ Net sum:", "-100.00 EUR",
              "-40 000.00 ( HUF )", "ÁFA összege: /VAT sum:", "-10 800.00 ( HUF )", "Összesen: / Total sum:", "-127.00 EUR",
              "-50 800.00 ( HUF )", "Ez a 2026-00002 számla stornója", "Átvevő", "Kiállította"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(!text.contains(QLatin1String("[?")), qPrintable(text));
        QCOMPARE(pdfTitle(pdf), QStringLiteral("2026-00003/DEV"));
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej_deviza"), QStringLiteral("2026-00003")), QStringLiteral("1|L"));
    }

    void brokenForeignLayout_data()
    {
        QTest::addColumn<PrintMode>("mode");
        QTest::addColumn<QString>("cut");       // text removed from the shipped layout
        QTest::addColumn<QString>("message");
        // The exact elements as they stand in the shipped foreign layout. The test cuts one of
        // them out of the file, so printing meets a layout without it; an empty cut deletes the
        // whole file instead.
        const QString picture = QStringLiteral("<picture name=\"Picture1\" x=\"12\" y=\"6\" w=\"35\" h=\"18\" fit=\"keep\"/>");
        const QString memo = QStringLiteral("<text name=\"Memo70\" x=\"12\" y=\"22\" w=\"14\" h=\"4.5\" size=\"7\" valign=\"center\" frame=\"all\">TAM</text>");
        QTest::newRow("print without Picture1") << PrintMode::Print << picture << "A számla nyomtatási képéből hiányzik a(z) \"Picture1\" elem.";
        QTest::newRow("preview without Picture1") << PrintMode::Preview << picture << "A számla nyomtatási képéből hiányzik a(z) \"Picture1\" elem.";
        QTest::newRow("print without Memo70") << PrintMode::Print << memo << "A számla nyomtatási képéből hiányzik a(z) \"Memo70\" elem.";
        QTest::newRow("no layout file") << PrintMode::Print << QString() << "A jelentés sablon nem olvasható: szamla_en.lrf";
    }

    void brokenForeignLayout()
    {
        QFETCH(PrintMode, mode);
        QFETCH(QString, cut);
        QFETCH(QString, message);
        WorkDir dir;
        insertSettings();
        insertForeign(QStringLiteral("2026-00001"));
        // Reads the layout file found in the working directory; this test inserts its rows without
        // calling Tfomenu::ujmezokkesziteseClick.
        QFile shipped(dir.file(QStringLiteral("szamla_en.lrf")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QString layout = QString::fromUtf8(shipped.readAll());
        shipped.close();
        if (cut.isEmpty()) {
            QVERIFY(shipped.remove());
        } else {
            // Checks the cut text is really there; if the layout ever wrote the element
            // differently, the test fails here instead of printing a complete layout.
            QVERIFY(layout.contains(cut));
            dir.write(QStringLiteral("szamla_en.lrf"), layout.remove(cut).toUtf8());
        }
        // Print and preview alike must stop on the broken layout with exactly one message, put
        // nothing out and leave the header at "0|".
        QVERIFY(!printForeign(QStringLiteral("2026-00001"), mode));
        QCOMPARE(ui::Dialogs::shown(), QStringList{message});
        QCOMPARE(m_printed.count + m_previewed.count, 0);
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej_deviza"), QStringLiteral("2026-00001")), QStringLiteral("0|"));
    }

    void noCurrentInvoice_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<PrintMode>("mode");
        QTest::newRow("forint print") << Series::Forint << PrintMode::Print;
        QTest::newRow("forint preview") << Series::Forint << PrintMode::Preview;
        QTest::newRow("foreign print") << Series::Foreign << PrintMode::Print;
    }

    void noCurrentInvoice()
    {
        QFETCH(Series, series);
        QFETCH(PrintMode, mode);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        bool done = true;
        // No invoice is located: the forint register is created with an empty code, and the
        // foreign datasets are opened without being placed, with no invoice rows inserted in
        // either.
        if (series == Series::Forint) {
            auto reg = forintRegister(QString());
            done = invoicing::printInvoice(series, *reg->Table1, *reg->Table2, mode, reg.get());
        } else {
            ForeignTables t;
            done = invoicing::printInvoice(series, t.header, t.items, mode, nullptr);
        }
        QVERIFY(!done);
        // The print must give up with this one message before storing a ptabla row or putting
        // anything out.
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Nincs kiválasztott számla.")});
        QCOMPARE(dir.count(QStringLiteral("ptabla")), 0);
        QCOMPARE(m_printed.count + m_previewed.count, 0);
    }

    void logo_data()
    {
        QTest::addColumn<bool>("printLogo");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QSizeF>("size");      // mm
        // size is the placed box in mm. Sizes parse with either a point or a comma and round half
        // to even, so 20.5 gives 20 and 21,5 gives 22. A width or height that is not a number
        // falls back to 35 or 18 mm. Without logo.jpg the box is still placed at the set size but
        // nothing is drawn; with print_logo off nothing is placed.
        QTest::newRow("logo") << true << true << "20" << "10" << true << QSizeF(20, 10);
        QTest::newRow("logo not wanted") << false << true << "20" << "10" << false << QSizeF();
        QTest::newRow("logo.jpg missing") << true << false << "20" << "10" << false << QSizeF(20, 10);
        QTest::newRow("width a fraction, halves to even") << true << true << "20.5" << "10" << true << QSizeF(20, 10);
        QTest::newRow("width a fraction, rounded up") << true << true << "21,5" << "10" << true << QSizeF(22, 10);
        QTest::newRow("width not a number") << true << true << "x" << "10" << true << QSizeF(35, 18);
        QTest::newRow("height not a whole number") << true << true << "30" << "x" << true << QSizeF(30, 18);
    }

    void logo()
    {
        QFETCH(bool, printLogo);
        QFETCH(bool, file);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(bool, drawn);
        QFETCH(QSizeF, size);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForint(QStringLiteral("2026-00001"));
        insertForeign(QStringLiteral("2026-00001"));
        if (file) {
            // An 80 × 40 px dark blue JPEG, saved as logo.jpg in the working directory; the
            // missing-file row expects no picture without it.
            QImage logo(80, 40, QImage::Format_RGB32);
            logo.fill(Qt::darkBlue);
            QVERIFY(logo.save(dir.file(QStringLiteral("logo.jpg")), "JPG"));
        }
        globals().print_logo = printLogo;
        globals().logo_width_mm = width;
        globals().logo_height_mm = height;
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        // Both series print the same code from their own tables. The hook records the report and
        // writes the PDF, so the placement and the written file are checked together.
        for (Series series : {Series::Forint, Series::Foreign}) {
            invoicing::setPrintOutput([this, pdf](const report::Report& r, QWidget*) {
                capture(r, m_printed);
                r.writePdf(pdf);
            });
            QVERIFY(printAny(series, QStringLiteral("2026-00001"), PrintMode::Print));
            // The PDF must be written even when the logo file is missing or the size unusable. It
            // is then removed so the next series starts without it.
            QVERIFY(QFileInfo(pdf).size() > 0);
            QCOMPARE(m_printed.logoPlaced, printLogo);
            QCOMPARE(m_printed.logoDrawn, drawn);
            if (printLogo) {
                QCOMPARE(m_printed.logoRect.width(), size.width());
                QCOMPARE(m_printed.logoRect.height(), size.height());
            }
            QFile::remove(pdf);
        }
        // Only the forint header is checked here: it was printed once in this test, whatever the
        // logo settings.
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QStringLiteral("1|L"));
        QCOMPARE(ui::Dialogs::shown(), QStringList());
    }

    void logoPlacement_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSizeF>("size");      // mm, as printed
        for (const Series series : {Series::Forint, Series::Foreign}) {
            const char* name = series == Series::Forint ? "forint" : "foreign";
            // size is the printed box. 40 × 20 fits as set; 70 × 35 shrinks to 40 × 20 and 200 ×
            // 20 to 47 × 4.7, keeping the set proportions of 2 : 1 and 10 : 1 while clearing the
            // texts the row names.
            QTest::addRow("%s, 40 x 20", name) << series << "40" << "20" << QSizeF(40, 20);
            QTest::addRow("%s, 70 x 35: down to the seller's label", name) << series << "70" << "35" << QSizeF(40, 20);
            QTest::addRow("%s, 200 x 20: down to the title", name) << series << "200" << "20" << QSizeF(47, 4.7);
        }
    }

    // The logo prints at the millimetres set, made smaller where it would reach the texts around it:
    // the seller's block stays readable and no word lies under the picture.
    void logoPlacement()
    {
        QFETCH(Series, series);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSizeF, size);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        series == Series::Forint ? insertForint(QStringLiteral("2026-00001")) : insertForeign(QStringLiteral("2026-00001"));
        // Ten pixels per set millimetre keep the picture in the set proportion, so scaling it to
        // the box distorts nothing; 200 × 20 makes a 2000 × 200 px image.
        QImage logo(width.toInt() * 10, height.toInt() * 10, QImage::Format_RGB32);     // in the proportion set
        logo.fill(Qt::darkBlue);
        QVERIFY(logo.save(dir.file(QStringLiteral("logo.jpg")), "JPG"));
        globals().print_logo = true;
        globals().logo_width_mm = width;
        globals().logo_height_mm = height;
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        invoicing::setPrintOutput([this, pdf](const report::Report& r, QWidget*) {
            capture(r, m_printed);
            r.writePdf(pdf);
        });
        QVERIFY(printAny(series, QStringLiteral("2026-00001"), PrintMode::Print));

        const QRectF placed = m_printed.logoRect;
        // The placed size must equal the row's size to within 1e-6 mm.
        QVERIFY2(qAbs(placed.width() - size.width()) < 1e-6 && qAbs(placed.height() - size.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 x %2").arg(placed.width()).arg(placed.height())));
        // The blue pixels actually drawn must match the placed box to within 0.6 mm on every side,
        // a little over two pixels at 100 dpi.
        const QRectF drawn = bluePart(pdf, dir.path());
        QVERIFY2(qAbs(drawn.left() - placed.left()) < 0.6 && qAbs(drawn.top() - placed.top()) < 0.6
                     && qAbs(drawn.right() - placed.right()) < 0.6 && qAbs(drawn.bottom() - placed.bottom()) < 0.6,
                 qPrintable(QStringLiteral("%1 %2 %3 x %4").arg(drawn.left()).arg(drawn.top()).arg(drawn.width()).arg(drawn.height())));
        QStringList words;
        for (const auto& [text, box] : pdfWords(pdf)) {
            words << text;
            // No PDF word box may touch the drawn logo, and the seller's label and name must still
            // be printed.
            QVERIFY2(!box.intersects(drawn), qPrintable(text));
        }
        QVERIFY2(words.join(QLatin1Char(' ')).contains(QStringLiteral("Eladó:")), qPrintable(words.join(QLatin1Char(' '))));
        QVERIFY(words.join(QLatin1Char(' ')).contains(QStringLiteral("Kis Vállalkozás Kft.")));
    }

    // A stored logo size is what the start-up made of it: a fraction left by older data is
    // rounded, not thrown away; one that cannot be used is told at the start.
    void logoSizeFromStart_data()
    {
        QTest::addColumn<QString>("width");       // as stored
        QTest::addColumn<double>("printed");      // mm
        QTest::addColumn<int>("told");            // messages at the start
        // printed is the width in mm after start-up. 40.5 rounds half to even to 40, 31,5 with a
        // decimal comma to 32, and a word falls back to 20 mm with one message at start-up.
        QTest::newRow("40.5 rounded to 40") << "40.5" << 40.0 << 0;
        QTest::newRow("31,5 rounded to 32") << "31,5" << 32.0 << 0;
        QTest::newRow("not a number: 20, told") << "széles" << 20.0 << 1;
    }

    void logoSizeFromStart()
    {
        QFETCH(QString, width);
        QFETCH(double, printed);
        QFETCH(int, told);
        // With WorkDir(false) the test opens the database file itself, writes the stored size and
        // closes it again, before Tfomenu starts.
        WorkDir dir(false);
        db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
        insertSettings();
        // BDENEV gets the stored width under test and BDEUTVONAL '20', with kelllogo=1 and
        // kellsound=0. The checks below expect the logo drawn at width `printed` and height 20.
        dir.exec(QStringLiteral("UPDATE system SET BDENEV=?, BDEUTVONAL='20', kelllogo=1, kellsound=0"), {width});
        db::Connection::close();
        QImage logo(400, 200, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QVERIFY(logo.save(dir.file(QStringLiteral("logo.jpg")), "JPG"));
        // Constructing the main window runs the start-up; any message about an unusable size is
        // recorded by then, so the count is checked right after.
        Tfomenu window;
        QCOMPARE(ui::Dialogs::shown().size(), told);
        insertForint(QStringLiteral("2026-00001"));
        invoicing::setPrintOutput([this](const report::Report& r, QWidget*) { capture(r, m_printed); });
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Print));
        QVERIFY(m_printed.logoDrawn);
        QCOMPARE(m_printed.logoRect.size(), QSizeF(printed, 20));
        // The stored text stays as it was: only the size the print uses is rounded.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT BDENEV FROM system")).toString(), width);
    }

    // Every unit the program knows by name prints whole in its column, clear of the quantity and
    // the price; so do five of the widest letters, the width of a product's unit.
    void unitColumn_data()
    {
        QTest::addColumn<Series>("series");
        QTest::newRow("forint") << Series::Forint;
        QTest::newRow("foreign") << Series::Foreign;
    }

    void unitColumn()
    {
        QFETCH(Series, series);
        WorkDir dir;
        // Price 9 999 999 and quantity 1.25 make the neighbouring columns as wide as they get, and
        // WWWWW is five of the widest letters. Each unit gets its own item row named Tétel.
        const QStringList units{"Darab", "Kilogramm", "Tonna", "Kilowatt óra", "Nap", "Óra", "Perc", "Hónap", "Liter",
                                "Kilométer", "Köbméter", "Méter", "Folyóméter", "Karton", "Csomag", "Saját", "WWWWW"};
        QList<QVariantMap> items;
        for (const QString& unit : units)
            items.append({{"NEV", "Tétel"}, {"KESZLET", 1.25}, {"EGYSEGAR", 9999999.0}, {"MEGYSEG", unit}});
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QVERIFY(printItems(series, items, pdf));

        const report::Report layout = invoicing::invoiceLayout(series);
        const QRectF column = layout.view(QStringLiteral("Megyseg"))->rect();
        // The layout itself must keep the unit column between the quantity's right edge and the
        // price's left edge before any printed word is checked.
        QVERIFY(column.left() >= layout.view(QStringLiteral("Mennyiseg"))->rect().right());
        QVERIFY(column.right() <= layout.view(QStringLiteral("Egysegar"))->rect().left());
        const auto words = pdfWords(pdf);
        QList<double> rows;     // the top of each item row, from its name
        // Each item row is found by the top of its Tétel word. With 17 units, exactly 17 must be
        // found, one for each item.
        for (const auto& [text, box] : words)
            if (text == QStringLiteral("Tétel"))
                rows << box.top();
        QCOMPARE(rows.size(), units.size());
        for (qsizetype i = 0; i < units.size(); ++i) {
            const QStringList parts = units.at(i).split(QLatin1Char(' '));
            QStringList unit;
            QRectF box;
            QList<QRectF> others;
            for (const auto& [text, rect] : words) {
                // Words whose top lies within 0.5 mm of the row's Tétel belong to that row. Among
                // them, the unit's parts are joined (Kilowatt óra has two), and every other word
                // is kept to check against the unit's box.
                if (qAbs(rect.top() - rows.at(i)) >= 0.5)
                    continue;
                if (parts.contains(text)) {
                    unit << text;
                    box |= rect;
                } else {
                    others << rect;
                }
            }
            QCOMPARE(unit.join(QLatin1Char(' ')), units.at(i));
            // The unit's words together must stay inside the layout's column, give or take 0.01
            // mm, and touch no other word of the row.
            QVERIFY2(box.left() >= column.left() - 0.01 && box.right() <= column.right() + 0.01,
                     qPrintable(QStringLiteral("%1: %2 to %3").arg(units.at(i)).arg(box.left()).arg(box.right())));
            for (const QRectF& other : others)
                QVERIFY2(!other.intersects(box), qPrintable(units.at(i)));
        }
    }

    // Item names of one, two and three lines print whole inside their rows: every word between the
    // row's rules, its ink drawn there, the letters that hang below the line included; a name that
    // fits the column's width stays on one line.
    void itemNames_data()
    {
        QTest::addColumn<Series>("series");
        QTest::newRow("forint") << Series::Forint;
        QTest::newRow("foreign") << Series::Foreign;
    }

    void itemNames()
    {
        QFETCH(Series, series);
        WorkDir dir;
        struct Name {
            QString text;
            int lines;
        };
        // lines is how many distinct word tops the name must show in the PDF.
        const QList<Name> names{{"Gyapjú pulóver, nagy", 1},
                                {"Gyapjú takaró, gépi pamut, nagy méret", 1},     // nearly the column's 53 mm, on one line
                                {"Pipa és gyújtó, gyapjú megnevezésű jégtakaró típus", 2},
                                {"MŰMÁRVÁNY WC-KAGYLÓ, GYÖNGYHÁZ MOZAIK, WOLFRÁM ÁGY", 3},
                                {"Szerelés", 1}};
        QList<QVariantMap> items;
        for (const Name& name : names)
            items.append({{"NEV", name.text}, {"KESZLET", 1.0}, {"EGYSEGAR", 1000.0}, {"MEGYSEG", "db"}});
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QVERIFY(printItems(series, items, pdf));

        const int dpi = 300;
        const double px = dpi / 25.4;
        const QImage page = renderedPage(pdf, dir.path(), dpi).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!page.isNull());
        // dark compares a pixel's grey level with a threshold: 200 to find rules, so grey lines
        // count, and 128 for letter ink.
        const auto dark = [&page](int x, int y, int level) { return qGray(page.pixel(x, y)) < level; };
        // the rules drawn across the item table, in mm from the top
        QList<double> rules;
        // Rules are searched only between 13 and 197 mm across. At 300 dpi px ≈ 11.81, which gives
        // pixels 154 to 2327.
        const int left = qRound(13 * px), right = qRound(197 * px);
        for (int y = 0; y < page.height(); ++y) {
            int inked = 0;
            for (int x = left; x < right; ++x)
                inked += dark(x, y, 200);
            // A pixel row more than 95 % dark across that span is a rule. Rows within 0.5 mm of
            // the rule before belong to the same thick rule and add nothing.
            if (inked > (right - left) * 95 / 100 && (rules.isEmpty() || y / px - rules.last() > 0.5))
                rules << y / px;
        }
        const report::Report layout = invoicing::invoiceLayout(series);
        const QRectF column = layout.view(QStringLiteral("Nev"))->rect();
        const auto words = pdfWords(pdf);
        // The first rule lower than the page header's height less 2 mm opens the first item row.
        // Item i lies between rules first+i and first+i+1, which the next check requires to exist.
        const qsizetype first = std::find_if(rules.cbegin(), rules.cend(), [&](double y) {
                                    return y > layout.band(report::Band::Type::PageHeader)->height() - 2;
                                }) - rules.cbegin();
        QVERIFY(first + names.size() < rules.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const double top = rules.at(first + i), bottom = rules.at(first + i + 1);
            QStringList found;
            QSet<double> lineTops;
            for (const auto& [text, box] : words) {
                // Only words wholly inside the name column and between the row's rules count as
                // parts of the name.
                if (box.left() < column.left() || box.right() > column.right() || box.top() < top || box.bottom() > bottom)
                    continue;
                found << text;
                // Word tops are rounded to 0.1 mm; their count is the number of lines the name
                // took.
                lineTops.insert(qRound(box.top() * 10) / 10.0);
                // ink inside the word's box, and below its baseline for the letters that hang
                const QRect area(qFloor(box.left() * px), qFloor(box.top() * px), qCeil(box.width() * px), qCeil(box.height() * px));
                // The baseline is taken 0.212 × 8 report units, about 0.6 mm, above the box's
                // bottom. Ink more than one pixel below it shows a letter's lower part was drawn.
                const int baseline = qRound((box.bottom() - 0.212 * 8 * kUnit) * px);
                int ink = 0, below = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        if (dark(x, y, 128)) {
                            ++ink;
                            below += y > baseline + 1;
                        }
                QVERIFY2(ink > 0, qPrintable(text));
                // Only words containing g, j, p or y must reach below the line.
                if (text.contains(QRegularExpression(QStringLiteral("[gjpy]"))))
                    QVERIFY2(below > 0, qPrintable(text + QStringLiteral(": nothing below the line")));
            }
            QCOMPARE(found.join(QLatin1Char(' ')), names.at(i).text);
            QCOMPARE(lineTops.size(), names.at(i).lines);
        }
    }

    void signature_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("name");      // typed as "Számlakiállitó neve:"; empty: the shipped row
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QVariant>("stored");   // valid: written to the settings row as legacy data left it
        for (const Series series : {Series::Forint, Series::Foreign}) {
            const char* name = series == Series::Forint ? "forint" : "foreign";
            // Rows cover the shipped settings value, a typed name, a 40-character capital name,
            // and three stored values of an empty field (empty text, blanks, NULL). Each of those
            // three must print the shipped text Kiállította.
            QTest::addRow("%s, shipped row", name) << series << "" << "Kiállította" << QVariant();
            QTest::addRow("%s, a name", name) << series << "Kovács Péter" << "Kovács Péter" << QVariant();
            QTest::addRow("%s, 40 capitals", name) << series << "KOVÁCSNÉ SZABÓ ERZSÉBET MÁRIA, ÜGYVEZETŐ"
                                                   << "KOVÁCSNÉ SZABÓ ERZSÉBET MÁRIA, ÜGYVEZETŐ" << QVariant();
            QTest::addRow("%s, empty field", name) << series << "" << "Kiállította" << QVariant(QString(""));
            QTest::addRow("%s, blanks", name) << series << "" << "Kiállította" << QVariant(QString("   "));
            // A QVariant of type QString holding no value: valid, so it is written, and it binds
            // as SQL NULL.
            QTest::addRow("%s, NULL", name) << series << "" << "Kiállította" << QVariant(QMetaType(QMetaType::QString));
        }
    }

    // The name set as "Számlakiállitó neve:" prints under the issuer's signature line, whole.
    void signature()
    {
        QFETCH(Series, series);
        QFETCH(QString, name);
        QFETCH(QString, printed);
        QFETCH(QVariant, stored);
        WorkDir dir(false);
        Tfomenu window;     // writes the shipped settings row
        // A non-empty name is typed into the settings dialog's DBALAIRAS field over its current
        // text and accepted with button2, as a user would do it.
        if (!name.isEmpty()) {
            Tregisztracio1 settings(&window);
            settings.show();
            auto* edit = child<QLineEdit>(&settings, "DBALAIRAS");
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            typeText(edit, name);
            QTest::mouseClick(child<QPushButton>(&settings, "button2"), Qt::LeftButton);
            QCOMPARE(settings.result(), int(QDialog::Accepted));
        }
        // A valid stored value is written straight into ALAIRAS; otherwise the stored value must
        // already be the text expected on paper.
        if (stored.isValid())
            dir.exec(QStringLiteral("UPDATE system SET ALAIRAS=?"), {stored});
        else
            QCOMPARE(dir.scalar(QStringLiteral("SELECT ALAIRAS FROM system")).toString(), printed);
        series == Series::Forint ? insertForint(QStringLiteral("2026-00001")) : insertForeign(QStringLiteral("2026-00001"));
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        invoicing::setPrintOutput([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        QVERIFY(printAny(series, QStringLiteral("2026-00001"), PrintMode::Print));
        QCOMPARE(ui::Dialogs::shown(), QStringList());

        // on the line of "Átvevő", right of the middle of the page, centred under the signature line
        const auto words = pdfWords(pdf);
        QRectF receiver;
        for (const auto& [text, box] : words)
            if (text == QStringLiteral("Átvevő"))
                receiver = box;
        QVERIFY(!receiver.isNull());
        // Looks for the issuer's name right of 105 mm, the page's middle, from 0.5 mm above to 6.5
        // mm below the top of Átvevő; all words there, joined, must equal printed.
        const auto [text, box] = wordsIn(words, 105, receiver.top() - 0.5, receiver.top() + 6.5);
        QCOMPARE(text, printed);
        const report::Report layout = invoicing::invoiceLayout(series);
        const report::View* view = layout.view(QStringLiteral("Kiallitotta"));
        // The name must be centred within 0.3 mm under the signature line drawn above the
        // Kiallitotta view, and stay inside that view.
        const QRectF line = lineAbove(layout, *view);
        QVERIFY2(qAbs(box.center().x() - line.center().x()) < 0.3, qPrintable(QString::number(box.center().x())));
        QVERIFY(box.left() >= view->rect().left() && box.right() <= view->rect().right());
        // The shipped text must centre at 158 mm; a typed name must replace it entirely.
        if (name.isEmpty())
            QVERIFY2(qAbs(box.center().x() - 158) < 0.3, "where it printed before");
        else
            QVERIFY(!pdfText(pdf).contains(QStringLiteral("Kiállította")));
    }

    // The real preview window: it does not block, stays open after the register is gone, and a
    // print from it puts out the prepared pages without counting them; several can be open.
    void previewWindow()
    {
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForint(QStringLiteral("2026-00001"));
        // Clearing the hook lets the preview open its real window.
        invoicing::setPreviewOutput({});
        // Remembers the top-level widgets from before, so only windows opened here are counted.
        const auto before = QApplication::topLevelWidgets();
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));    // the register is freed here
        QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));
        QList<report::PreviewWindow*> previews;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::PreviewWindow*>(w); p && !before.contains(w))
                previews << p;
        // Two previews of the same invoice must give two visible windows, titled Nyomtatási kép,
        // with no modal widget active; each stored its parameter row.
        QCOMPARE(previews.size(), 2);
        QVERIFY(previews.first()->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(previews.first()->windowTitle(), QStringLiteral("Nyomtatási kép"));
        QCOMPARE(dir.count(QStringLiteral("ptabla")), 2);

        const QString pdf = dir.file(QStringLiteral("elonezet.pdf"));
        // The scripted answer names the file the pdf button writes. Exporting from the preview
        // must leave the header uncounted and add no ptabla row.
        ui::Dialogs::script({pdf});
        QTest::mouseClick(child<QPushButton>(previews.first(), "pdf"), Qt::LeftButton);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Nyomtatási kép")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("2026-00001")), qPrintable(text));
        QCOMPARE(pdfTitle(pdf), QStringLiteral("2026-00001/BSZ"));
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QStringLiteral("0|"));
        QCOMPARE(dir.count(QStringLiteral("ptabla")), 2);
        // its print on the PDF output offers the invoice's number, and is not counted either
        ui::Dialogs::script({ui::pdfPrinterIndex(), true});
        QTest::mouseClick(child<QPushButton>(previews.first(), "nyomtatas"), Qt::LeftButton);
        // The offered name is the long code with / turned into _, written in the working
        // directory.
        QVERIFY(pdfText(dir.file(QStringLiteral("2026-00001_BSZ.pdf"))).contains(QStringLiteral("Nyomtatási kép")));
        QCOMPARE(pdfTitle(dir.file(QStringLiteral("2026-00001_BSZ.pdf"))), QStringLiteral("2026-00001/BSZ"));
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QStringLiteral("0|"));
        for (report::PreviewWindow* p : previews)
            p->close();
        // Delivers the deferred deletions the closed windows posted, before the next part looks at
        // the top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // opened from a modal window it is that window's child, and stays open after it closes
        QDialog modal;
        QPointer<report::PreviewWindow> opened;
        QWidget* parentWhileOpen = nullptr;
        // onNextModal runs the callback while modal.exec() shows the dialog. The callback opens a
        // preview, finds it as the visible PreviewWindow, notes its parent and closes the modal.
        onNextModal([&](QWidget* w) {
            QVERIFY(printForint(QStringLiteral("2026-00001"), PrintMode::Preview));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<report::PreviewWindow*>(top); p && p->isVisible())
                    opened = p;
            parentWhileOpen = opened ? opened->parentWidget() : nullptr;
            w->close();
        });
        modal.exec();
        // While the modal was open, the preview was its child. Afterwards it is visible under
        // another parent, so closing the modal did not take it along.
        QCOMPARE(parentWhileOpen, &modal);
        QVERIFY(opened && opened->isVisible());
        QVERIFY(opened->parentWidget() != &modal);
        opened->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closing the preview and delivering the deferred deletions destroys it, so the QPointer
        // reads null.
        QVERIFY(opened.isNull());
    }

    void pdfPrinter_data()
    {
        QTest::addColumn<QVariant>("answer");   // to the file question: true takes the name offered
        QTest::addColumn<QString>("file");      // written, in the working directory
        QTest::addColumn<QString>("next");      // where the next invoice goes with the name offered
        // answer is the scripted reply to the file question. true accepts the offered name, a
        // relative path (made absolute in the working directory below) picks another folder and
        // name, and an invalid QVariant cancels.
        QTest::newRow("name offered") << QVariant(true) << "2026-00001_BSZ.pdf" << "2026-00002_BSZ.pdf";
        QTest::newRow("another folder") << QVariant(QStringLiteral("masik/elso.pdf")) << "masik/elso.pdf" << "masik/2026-00002_BSZ.pdf";
        QTest::newRow("cancelled") << QVariant() << "" << "2026-00002_BSZ.pdf";
    }

    // Where no printer is installed the PDF file output is the printer: "Számlázás" asks for the
    // file and prints the invoice into it, counted and closed as on paper.
    void pdfPrinter()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, file);
        QFETCH(QString, next);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        insertForint(QStringLiteral("2026-00001"));
        insertForint(QStringLiteral("2026-00002"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("masik")));
        globals().sheet_printing = true;
        // No print hook, and printer_index set to the PDF output, so the print must ask for a
        // file.
        globals().printer_index = ui::pdfPrinterIndex();
        invoicing::setPrintOutput({});
        const auto reg = forintRegister(QStringLiteral("2026-00001"));
        reg->show();
        QVERIFY(QTest::qWaitForWindowActive(reg.get()));
        auto* print = child<QPushButton>(reg.get(), "BitBtn3");
        QCOMPARE(print->text(), QStringLiteral("Számlázás"));

        // A string answer becomes a path inside the working directory; any other answer is passed
        // as it is.
        ui::Dialogs::script({answer.typeId() == QMetaType::QString ? QVariant(dir.file(answer.toString())) : answer});
        QTest::mouseClick(print, Qt::LeftButton);
        // The file question is the only dialog, recorded by its title.
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("Nyomtatás PDF fájlba")});
        if (file.isEmpty()) {
            // Cancelling writes no PDF anywhere and leaves the invoice uncounted and open.
            QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QStringLiteral("0|"));
            QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}), QStringList());
        } else {
            const QString text = pdfText(dir.file(file));
            for (const char* expected : {"Számla", " Eredeti példány.", "Készült 2 példányban.", "2026-00001/BSZ", "Kis Vállalkozás Kft."})
                QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("Nyomtatási kép")));
            QCOMPARE(pdfTitle(dir.file(file)), QStringLiteral("2026-00001/BSZ"));
            QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00001")), QStringLiteral("1|L"));
        }

        // the next print offers its own number in the folder chosen last
        QVERIFY(reg->Table1->locateExact(QStringLiteral("KOD"), QStringLiteral("2026-00002")));
        ui::Dialogs::script({true});
        QTest::mouseClick(print, Qt::LeftButton);
        // next is where the offered name for 2026-00002 lands: in the folder chosen last if a
        // folder was picked, otherwise in the working directory.
        QVERIFY2(pdfText(dir.file(next)).contains(QStringLiteral("2026-00002/BSZ")), qPrintable(next));
        QCOMPARE(headerState(dir, QStringLiteral("mszkifej"), QStringLiteral("2026-00002")), QStringLiteral("1|L"));
        // Two parameter rows, one per click, in every row of data; so a cancelled file question
        // still leaves its parameter row.
        QCOMPARE(dir.count(QStringLiteral("ptabla")), 2);
        reg->close();
    }

    void registerLists_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("absent");      // a row the filter hides
        // present lists the list's title, the rows shown in KOD order, the item count and the page
        // footer text; absent is the row the filter hides.
        QTest::newRow("products") << "cikktorzs" << QStringList{"Alapanyagok, számlázható tevékenységek", "A0001", "Tölgyfa deszka",
                                                                "1 250.00", "16.10", "A0003", "Tételek száma: 2", "1. oldal / 1"}
                                  << "Fenyő léc";
        QTest::newRow("classification codes") << "itjsztj" << QStringList{"TEAOR számok", "A0001", "Tölgyfa deszka", "A0003",
                                                                          "Tételek száma: 2", "1. oldal / 1"}
                                              << "Fenyő léc";
    }

    void registerLists()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, present);
        QFETCH(QString, absent);
        WorkDir dir;
        insertSettings();
        const bool products = table == QLatin1String("cikktorzs");
        const QList<QStringList> rows{{"A0003", "Csiszolás"}, {"A0001", "Tölgyfa deszka"}, {"A0002", "Fenyő léc"}};
        for (const QStringList& r : rows) {
            QVariantMap row{{"KOD", r.at(0)}, {"NEV", r.at(1)}};
            if (products) {
                row.insert(QStringLiteral("AFA"), QStringLiteral("27"));
                row.insert(QStringLiteral("ELADAR"), 1250.0);
                row.insert(QStringLiteral("MEGYSEG"), QStringLiteral("db"));
                row.insert(QStringLiteral("ITJSZTJ"), QStringLiteral("16.10"));
            }
            insertRow(table, row);
        }
        db::Dataset list(table);
        list.setOrder(QStringLiteral("KOD"));
        // The filter hides A0002 while the table still holds it, and the printed list must respect
        // that.
        list.setFilter([](const db::Dataset& d) { return d.text(QStringLiteral("KOD")) != QLatin1String("A0002"); });
        list.open();
        // The dataset stands on its last visible row, A0003, and the print must leave it there.
        list.last();
        const QString pdf = dir.file(QStringLiteral("lista.pdf"));
        // Lists go out through the preview hook, which writes the PDF here.
        invoicing::setPreviewOutput([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        QVERIFY(products ? invoicing::printProductList(list) : invoicing::printClassificationList(list));
        QCOMPARE(list.text(QStringLiteral("KOD")), QStringLiteral("A0003"));     // the current row is kept
        const QString text = pdfText(pdf);
        for (const QString& expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QVERIFY(!text.contains(absent));
        // A0001 before A0003 shows the list follows the dataset's KOD order, not insertion order,
        // in which A0003 came first.
        QVERIFY(text.indexOf(QLatin1String("A0001")) < text.indexOf(QLatin1String("A0003")));
        QCOMPARE(pdfTitle(pdf), present.first());      // the list's title

        // a missing template: a message, nothing shown
        QFile::remove(dir.file(products ? QStringLiteral("raklistakod.lrf") : QStringLiteral("vtszlista.lrf")));
        QFile::remove(pdf);
        // With the template gone, both lists must fail with the template message naming the file,
        // and write no PDF.
        QVERIFY(!(products ? invoicing::printProductList(list) : invoicing::printClassificationList(list)));
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("A jelentés sablon nem olvasható: %1")
                                                       .arg(products ? QStringLiteral("raklistakod.lrf") : QStringLiteral("vtszlista.lrf"))});
        QVERIFY(!QFile::exists(pdf));
    }

    void unbrokenNames_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        for (const Series series : {Series::Forint, Series::Foreign}) {
            const char* layout = series == Series::Forint ? "forint" : "foreign";
            // Names without blanks: 20 characters fit on one line, the longer ones must break
            // inside the word, and the 45 W's take three lines.
            QTest::addRow("%s, 20 characters", layout) << series << "DIN933_M8x40_A2_100d" << 1;
            QTest::addRow("%s, part number", layout) << series << "Csavar_M8x40_horganyzott_hatlapfejű_DIN933_100db" << 2;
            QTest::addRow("%s, 50 capitals", layout) << series << "ÁRVÍZTŰRŐTÜKÖRFÚRÓGÉPÁRVÍZTŰRŐTÜKÖRFÚRÓGÉPÁRVÍZTŰ" << 2;
            QTest::addRow("%s, 45 capital W", layout) << series << QString(45, QLatin1Char('W')) << 3;
        }
    }

    // An item name with no blank that is wider than the name column breaks inside the word: every
    // letter prints inside the column, its row grows by the lines, and no other text lies on it.
    void unbrokenNames()
    {
        QFETCH(Series, series);
        QFETCH(QString, name);
        QFETCH(int, lines);
        WorkDir dir;
        const QList<QVariantMap> items{{{"NEV", name}, {"KESZLET", 1.0}, {"EGYSEGAR", 1000.0}, {"MEGYSEG", "db"}},
                                       {{"NEV", "Szerelés"}, {"KESZLET", 1.0}, {"EGYSEGAR", 200.0}, {"MEGYSEG", "óra"}}};
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QVERIFY(printItems(series, items, pdf));

        const report::Report layout = invoicing::invoiceLayout(series);
        const QRectF column = layout.view(QStringLiteral("Nev"))->rect();
        const auto words = pdfWords(pdf);
        // the name's row: from the page header's end to the next item
        const double top = layout.band(report::Band::Type::PageHeader)->height();
        double bottom = 0;
        for (const auto& [text, box] : words)
            if (text == QStringLiteral("Szerelés"))
                bottom = box.top();
        QVERIFY(bottom > top);
        QString found;
        QSet<double> lineTops;
        for (const auto& [text, box] : words) {
            // Words starting inside the column between those two tops are the name's pieces. Each
            // must end inside the column and overlap no other word's box.
            if (box.left() < column.left() || box.left() >= column.right() || box.top() < top || box.top() >= bottom)
                continue;
            found += text;
            lineTops.insert(qRound(box.top() * 10) / 10.0);
            QVERIFY2(box.right() <= column.right(), qPrintable(QStringLiteral("%1 ends at %2 mm").arg(text).arg(box.right())));
            for (const auto& [other, otherBox] : words)
                QVERIFY2(otherBox == box || !otherBox.intersects(box), qPrintable(text + QStringLiteral(" under ") + other));
        }
        // The name has no blanks, so its pieces joined without blanks must give it back in order.
        QCOMPARE(found, name);
        QCOMPARE(lineTops.size(), lines);
    }

    void previewAsPrinted_data()
    {
        QTest::addColumn<Series>("series");
        QTest::newRow("forint") << Series::Forint;
        QTest::newRow("foreign") << Series::Foreign;
    }

    // The preview draws every item name in the lines the PDF prints it in: names that just fit the
    // column at the print's resolution and not at the screen's, and a word wider than the column.
    void previewAsPrinted()
    {
        QFETCH(Series, series);
        WorkDir dir;
        // The PDF must show the first name whole on one line, with two more lines than names in
        // all. The preview's lines in the same column must form the same list.
        const QStringList names{QStringLiteral("Villanyszerelés munkadíj horganyzott xxx"),
                                QStringLiteral("Villanyszerelés munkadíj gazdaságos 10 kiszállással"),
                                QStringLiteral("Csavar_M8x40_horganyzott_hatlapfejű_DIN933_100db"),
                                QStringLiteral("Tölgyfa polc")};
        QList<QVariantMap> items;
        for (const QString& name : names)
            items.append({{"NEV", name}, {"KESZLET", 1.0}, {"EGYSEGAR", 1000.0}, {"MEGYSEG", "db"}});
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QVERIFY(printItems(series, items, pdf));
        QPointer<report::PreviewWindow> window;
        // The preview hook asks the report for its window and keeps it in a QPointer, so a window
        // destroyed too early reads as null.
        invoicing::setPreviewOutput([&window](const report::Report& r, QWidget*) { window = r.preview(); });
        QVERIFY(printAny(series, QStringLiteral("2026-00001"), PrintMode::Preview));
        QVERIFY(window);

        const QRectF column = invoicing::invoiceLayout(series).view(QStringLiteral("Nev"))->rect();
        // the lines of the names, the other texts in the column left out
        const QString all = names.join(QLatin1Char('\n'));
        // Keeps only lines that are part of some name, dropping the column's other texts.
        const auto nameLines = [&all](const QList<ShownLine>& lines) {
            QStringList out;
            for (const ShownLine& line : lines)
                if (all.contains(line.text))
                    out << line.text;
            return out;
        };
        const QStringList printed = nameLines(pdfLines(pdf, 1, column.left(), column.right()));
        QVERIFY2(printed.contains(names.first()) && printed.size() == names.size() + 2, qPrintable(printed.join(QLatin1Char('|'))));
        // The preview's first page (index 0) is compared with the PDF's page 1, in the same
        // column.
        QCOMPARE(nameLines(previewLines(*window, 0, column.left(), column.right())), printed);
        window->close();
    }

    void remarkAtPageEnd_data()
    {
        QTest::addColumn<Series>("series");
        QTest::newRow("forint") << Series::Forint;
        QTest::newRow("foreign") << Series::Foreign;
    }

    // A remark that ends anywhere near the page's end: the views below it (the signature lines, the
    // closing texts) lie inside the page above its footer, overlapping nothing, on this page or the next.
    void remarkAtPageEnd()
    {
        QFETCH(Series, series);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        dir.exec(QStringLiteral("UPDATE system SET ALAIRAS=?"), {QStringLiteral("Kiss Péter ügyvezető")});
        // The views that follow the remark; each must appear exactly once over all pages.
        const QStringList below{"Storno", "Atvevo", "Kiallitotta", "Megjegyzes2"};
        struct Put {
            QString name;
            QRectF rect;
            bool text;
            bool line;
        };
        QList<QList<Put>> pages;        // each page's views as placed
        // Collects each page's placed views with their kind. It is cleared on each print, so it
        // holds only the latest invoice.
        invoicing::setPrintOutput([&](const report::Report& r, QWidget*) {
            pages.clear();
            for (const report::Page& page : r.prepare()) {
                pages.append(QList<Put>());
                for (const report::Placed& item : page.items)
                    pages.last() << Put{item.view->name(), item.rect, item.view->kind() == report::View::Kind::Text,
                                        item.view->kind() == report::View::Kind::Line};
            }
        });
        // Remarks of 28 to 60 lines, every ninth line empty, move the remark's end across the
        // bottom of the page. Each length prints its own invoice, 2026-00028 to 2026-00060.
        for (int lines = 28; lines <= 60; ++lines) {
            QStringList remark;
            for (int i = 1; i <= lines; ++i)
                remark << (i % 9 ? QStringLiteral("%1. sor").arg(i) : QString());
            const QString kod = QStringLiteral("2026-%1").arg(lines, 5, 10, QLatin1Char('0'));
            const QVariantMap header{{"MEGJEGYZES", remark.join(QLatin1Char('\n'))}};
            series == Series::Forint ? insertForint(kod, header) : insertForeign(kod, header);
            QVERIFY(printAny(series, kod, PrintMode::Print));
            QHash<QString, int> seen;
            for (int p = 0; p < pages.size(); ++p) {
                // The footer limit comes from the page's labsor or Lab view; the checked views
                // must end above it.
                double footer = 0;
                for (const Put& item : pages.at(p))
                    if (item.name == QLatin1String("labsor") || item.name == QLatin1String("Lab"))
                        footer = item.rect.top() - 4;     // the footer's text 4 mm below its top
                QList<const Put*> checked;
                for (const Put& item : pages.at(p)) {
                    const QString& name = item.name;
                    // Checks the remark, the views below it and any line above the footer limit;
                    // other views are skipped.
                    if (name != QLatin1String("Megjegyzes") && !below.contains(name) && !(item.line && item.rect.top() < footer))
                        continue;
                    ++seen[name];
                    // Nothing checked may start above the page or end below the footer limit, with
                    // 1e-9 mm of leeway for rounding.
                    if (item.rect.bottom() > footer + 1e-9 || item.rect.top() < 0)
                        QFAIL(qPrintable(QStringLiteral("%1 lines: %2 on page %3 at %4-%5 mm, the footer at %6 mm")
                                             .arg(lines).arg(name).arg(p + 1).arg(item.rect.top()).arg(item.rect.bottom()).arg(footer)));
                    // Each checked item is compared with the text views already checked on the
                    // page, shrunk by 0.05 mm so that touching boxes pass. Lines are compared but
                    // never added to the list, so two lines may cross each other.
                    for (const Put* other : std::as_const(checked))
                        if (item.rect.adjusted(0.05, 0.05, -0.05, -0.05).intersects(other->rect))
                            QFAIL(qPrintable(QStringLiteral("%1 lines: %2 over %3 on page %4").arg(lines).arg(name, other->name).arg(p + 1)));
                    if (item.text)
                        checked << &item;
                }
            }
            for (const QString& name : below)
                QVERIFY2(seen.value(name) == 1, qPrintable(QStringLiteral("%1 lines: %2").arg(lines).arg(name)));
        }
    }

    void framedMargin_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("rendmod");
        // Accented capitals reach high above the line, and these lower-case words hang below it,
        // so together the rows test both inner margins of the framed box.
        const QString accents = QStringLiteral("ŐŰÁÉ ÚŐÍÉ ŰÖÜÓ ÁÉŐŰ ÍÚŐÁ ÉŰÖÓ ŐŰÁÉ");
        const QString descenders = QStringLiteral("Egy gyors megrendelés gyógyszer és jó gyó");
        QTest::newRow("forint, accents") << Series::Forint << accents;
        QTest::newRow("forint, descenders") << Series::Forint << descenders;
        QTest::newRow("foreign, accents") << Series::Foreign << accents;
        QTest::newRow("foreign, descenders") << Series::Foreign << descenders;
    }

    // A framed text that grows keeps clear room between its lines and the rules above and below it.
    void framedMargin()
    {
        QFETCH(Series, series);
        QFETCH(QString, rendmod);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        const QString kod = QStringLiteral("2026-00001");
        // RENDMOD is set to the row's text, which must make the Rendmod box grow to three lines,
        // over 9 mm high.
        series == Series::Forint ? insertForint(kod, {{"RENDMOD", rendmod}}) : insertForeign(kod, {{"RENDMOD", rendmod}});
        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QRectF box;
        invoicing::setPrintOutput([&](const report::Report& r, QWidget*) {
            const QList<report::Page> pages = r.prepare();
            for (const report::Placed& item : pages.first().items)
                if (item.view->name() == QLatin1String("Rendmod"))
                    box = item.rect;
            r.writePdf(pdf);
        });
        QVERIFY(printAny(series, kod, PrintMode::Print));
        QVERIFY2(box.height() > 9, "three lines");
        const int dpi = 300;
        const double px = dpi / 25.4;
        const QImage page = renderedPage(pdf, dir.path(), dpi).convertToFormat(QImage::Format_Grayscale8);
        const auto clear = [&](double top, double bottom) {
            // clear scans a horizontal band of the box, 0.8 mm in from each side to skip the
            // frame's sides; a pixel with grey under 160 counts as ink.
            for (int y = qCeil(top * px); y <= qFloor(bottom * px); ++y)
                for (int x = qCeil((box.left() + 0.8) * px); x <= qFloor((box.right() - 0.8) * px); ++x)
                    if (qGray(page.pixel(x, y)) < 160)
                        return false;
            return true;
        };
        // The strips 0.3 to 0.4 mm inside the top and bottom rules must be blank, while the area
        // between them must hold ink.
        QVERIFY2(clear(box.top() + 0.3, box.top() + 0.4), "ink against the rule above");
        QVERIFY2(clear(box.bottom() - 0.4, box.bottom() - 0.3), "ink against the rule below");
        QVERIFY2(!clear(box.top() + 0.5, box.bottom() - 0.5), "the lines drawn");
    }

    void longestFigures_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("itj");
        QTest::addColumn<QString>("unit");
        QTest::newRow("forint") << Series::Forint << "8471 30 00 00 9" << "köteg";
        QTest::newRow("foreign") << Series::Foreign << "8471 30 00 00 99" << "négyzetméter";
        // the foreign items' code and unit hold 20 characters: drawn smaller as well as narrower
        QTest::newRow("foreign, 20 characters") << Series::Foreign << "84713000009999999999" << "négyzetméter, raklap";
    }

    // Every item and total figure at long values prints whole on one line: each character inked,
    // inside its view's box and the page, clear of every other word, the words as they were placed
    // (drawn narrower where the figure is wider than its column).
    void longestFigures()
    {
        QFETCH(Series, series);
        QFETCH(QString, itj);
        QFETCH(QString, unit);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        const bool forint = series == Series::Forint;
        // Totals near a hundred billion, the rate 389.1234 and LEZARVA L, so the closed invoice
        // passes the large-invoice check.
        const QVariantMap header{{"SZAMLFT", 99999999999.99}, {"AFA_ERTEK", 26999999999.99}, {"MINDOSSZESEN", 126999999999.98},
                                 {"ALAP27", 99999999999.99}, {"afa27", 26999999999.99}, {"ossz27", 126999999999.98},
                                 {"ALAP5", 99999999999.99}, {"ALAP18", 99999999999.99}, {"ALAP0", 99999999999.99},
                                 {"ARFOLYAM", 389.1234}, {"LEZARVA", "L"}};
        const QString kod = QStringLiteral("2026-00001");
        forint ? insertForint(kod, header) : insertForeign(kod, header);
        const QString table = forint ? QStringLiteral("mktet") : QStringLiteral("mktet_deviza");
        db::Connection::exec(QStringLiteral("DELETE FROM ") + table);
        // Quantities with four and three decimals, one of them negative, and prices in the
        // millions give each item column its widest content.
        const QList<std::pair<double, double>> items{{1234.5678, 1471986.05}, {-12345.678, 99999999.99}};
        for (const auto& [quantity, price] : items) {
            QVariantMap item{{"KOD", kod}, {"NEV", "Hűtőkompresszor"}, {"ITJ", itj}, {"AFA", 27.0}, {"KESZLET", quantity},
                             {"EGYSEGAR", price}, {"MEGYSEG", unit}};
            if (!forint)
                item.insert(QStringLiteral("cafa"), QStringLiteral("27%"));
            insertRow(table, item);
        }
        // The views checked: the item columns, the summary totals, one view per column for each of
        // the rates 5, 18, 27 and 0 (Alap5 to Ossz0), and the forint values on the foreign layout.
        QStringList figures{"Teaor", "Mennyiseg", "Megyseg", "Egysegar", "Ertek", "Afa", "Brutto", "Netto", "AfaErtek", "Osszesen"};
        for (const char* column : {"Alap", "Afa", "Ossz"})
            for (const char* rate : {"5", "18", "27", "0"})
                figures << QString::fromLatin1(column) + QString::fromLatin1(rate);
        if (!forint)
            figures << QStringLiteral("NettoFt") << QStringLiteral("AfaErtekFt") << QStringLiteral("OsszesenFt");

        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        struct Figure {
            QString view;
            QRectF rect;
            QString text;
            double stretch;
        };
        QList<Figure> placed;
        qsizetype pages = 0;
        // Records the first page's placements of those views, with the stretch each was drawn at;
        // the page count must be 1.
        invoicing::setPrintOutput([&](const report::Report& r, QWidget*) {
            const QList<report::Page> prepared = r.prepare();
            pages = prepared.size();
            for (const report::Placed& item : prepared.first().items)
                if (figures.contains(item.view->name()))
                    placed << Figure{item.view->name(), item.rect, item.text, item.stretch};
            r.writePdf(pdf);
        });
        QVERIFY(printAny(series, kod, PrintMode::Print));
        QCOMPARE(pages, 1);
        const auto words = pdfWords(pdf);
        const int dpi = 300;
        const double px = dpi / 25.4;
        const QImage page = renderedPage(pdf, dir.path(), dpi).convertToFormat(QImage::Format_Grayscale8);

        QStringList seen, quantities, codes, units;
        for (const Figure& item : placed) {
            const QString view = item.view;
            seen << view;
            if (view == QLatin1String("Mennyiseg"))
                quantities << item.text;
            else if (view == QLatin1String("Teaor"))
                codes << item.text;
            else if (view == QLatin1String("Megyseg"))
                units << item.text;
            // the longest values stay readable: at most a little over half as wide, and a code of
            // 20 characters about three quarters as high
            if (item.stretch < 0.4)
                QFAIL(qPrintable(QStringLiteral("%1: drawn at %2 of its width").arg(view).arg(item.stretch)));
            QString printed;
            for (const auto& [word, box] : words) {
                // A word belongs to the view whose box holds its centre. Its whole box must then
                // lie within 0.2 mm of that box and on the A4 page.
                if (!item.rect.contains(box.center()))
                    continue;
                printed += word;
                if (!item.rect.adjusted(-0.2, -0.2, 0.2, 0.2).contains(box) || !QRectF(0, 0, 210, 297).contains(box))
                    QFAIL(qPrintable(QStringLiteral("%1: %2 outside its box").arg(view, word)));
                // Eight pixel columns at each end of the word, about 0.68 mm at 300 dpi, must hold
                // ink, so neither end character went missing.
                int ink = 0;
                for (int y = qFloor(box.top() * px); y <= qCeil(box.bottom() * px); ++y)
                    for (int x = qFloor(box.left() * px); x <= qFloor(box.left() * px) + 7; ++x)
                        ink += qGray(page.pixel(x, y)) < 128;
                int inkRight = 0;
                for (int y = qFloor(box.top() * px); y <= qCeil(box.bottom() * px); ++y)
                    for (int x = qCeil(box.right() * px) - 7; x <= qCeil(box.right() * px); ++x)
                        inkRight += qGray(page.pixel(x, y)) < 128;
                if (ink == 0 || inkRight == 0)
                    QFAIL(qPrintable(QStringLiteral("%1: %2 not inked at its ends").arg(view, word)));
                for (const auto& [other, otherBox] : words)
                    if (otherBox != box && box.adjusted(0.05, 0.05, -0.05, -0.05).intersects(otherBox))
                        QFAIL(qPrintable(QStringLiteral("%1: %2 under %3").arg(view, word, other)));
            }
            // pdftotext splits at blanks, so the words joined without blanks must equal the view's
            // text without blanks.
            QCOMPARE(printed, QString(item.text).remove(QLatin1Char(' ')));
        }
        for (const QString& figure : figures)
            QVERIFY2(seen.contains(figure), qPrintable(figure));
        // Quantities print as stored, all decimals included, and codes and units print whole on
        // both item rows.
        QCOMPARE(quantities, (QStringList{"1234.5678", "-12345.678"}));
        QCOMPARE(codes, (QStringList{itj, itj}));
        QCOMPARE(units, (QStringList{unit, unit}));
    }

    void longestValues_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<int>("remark");     // characters of MEGJEGYZES
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("phrase");   // the remark's words, when not the usual ones
        // remark is the length of MEGJEGYZES in characters and pages the page count it must give;
        // 9 000 characters push the remark onto a second page.
        QTest::newRow("forint") << Series::Forint << 900 << 1 << QString();
        QTest::newRow("forint, remark over two pages") << Series::Forint << 9000 << 2 << QString();
        QTest::newRow("foreign") << Series::Foreign << 900 << 1 << QString();
        QTest::newRow("foreign, remark over two pages") << Series::Foreign << 9000 << 2 << QString();
        // lines that break after "-" and "/", not at blanks, over the pages
        QString broken;
        // 900 numbered words, each joined to the next by a hyphen and a slash. Its own length is
        // the remark's length, so filled returns it unchanged except its final blank, which
        // becomes X.
        for (int i = 1; i <= 900; ++i)
            broken += QStringLiteral("szó%1-kötőjeles/perjeles ").arg(i);
        QTest::newRow("forint, lines broken at - and / over four pages") << Series::Forint << int(broken.size()) << 4 << broken;
    }

    // The header's and the summary's texts at the longest values their columns hold print whole:
    // every word on the paper with its ink, inside its view's box, clear of every other word; the
    // row of framed boxes under the headings grows as one and encloses its texts.
    void longestValues()
    {
        QFETCH(Series, series);
        QFETCH(int, remark);
        QFETCH(int, pages);
        QFETCH(QString, phrase);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        const bool forint = series == Series::Forint;
        const QString caps = QStringLiteral("MŰMÁRVÁNY GYÖNGYHÁZ WOLFRÁM KERESKEDELMI");
        const QString name = QStringLiteral("Gyöngyház és Műmárvány Kereskedelmi Szolgáltató");
        // Each setting is made as long as its column holds with filled: capitals for width, the
        // long name for length, e.g. a 50-character TULAJDONOS.
        const QVariantMap settings{{"TULAJDONOS", filled(caps, 50)}, {"TULAJDON1", filled(name, 50)}, {"VAROS", filled(caps, 20)},
                                   {"CIM", filled(name, 40)}, {"BANK", filled(QStringLiteral("OTP Bank Nyrt. 11711041-20012345"), 40)},
                                   {"email", "kereskedelmi.szolgaltato.wolfram@gyongyhaz.hu"}, {"ALAIRAS", filled(caps, 40)},
                                   {"iban_code", filled(QStringLiteral("HU42 1171 1041 2001 2345 0000 0000"), 45)},
                                   {"swiftkod", filled(caps, 45)}, {"euadoszam", "HU1234567890123"}};
        // Each value is written by its own UPDATE, the column named by the map key.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            dir.exec(QStringLiteral("UPDATE system SET %1=?").arg(it.key()), {it.value()});
        // Buyer and order fields at their longest, with other lengths where the foreign layout's
        // columns differ; the forint header gets a NULL BANK.
        const QVariantMap header{
            {"AVNEV1", filled(name, 80)}, {"AVNEV2", filled(caps, 80)}, {"AVCIM", filled(name, 80)},
            {"AVIRSZAM", forint ? "9999" : "999999"}, {"AVVAROS", filled(caps, forint ? 80 : 30)},
            {"AVADOSZAM", forint ? "12345678-2-41" : "ATU12345678901234567"}, {"RENDMOD", filled(caps, 40)},
            {"FIZMOD", filled(caps, forint ? 10 : 20)}, {"BANK", forint ? QVariant() : filled(caps, 50)},
            {"MEGJEGYZES", filled(phrase.isEmpty() ? QStringLiteral("Szállítás a megrendelő telephelyére, előre egyeztetett időpontban, "
                                                                    "munkanapokon 8 és 16 óra között.")
                                                   : phrase,
                                  remark)}};
        const QString kod = QStringLiteral("2026-00001");
        forint ? insertForint(kod, header) : insertForeign(kod, header);
        const auto text = [&](const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); };
        // Pairs each view name with the text expected in it. The seller's and buyer's cities are
        // preceded by the postal code and a blank, as printed.
        QList<std::pair<QString, QString>> fields{
            {"Tulajdonos", text(settings, "TULAJDONOS")}, {"Tulajdon1", text(settings, "TULAJDON1")},
            {"EladoVaros", "1011 " + text(settings, "VAROS")}, {"EladoCim", text(settings, "CIM")},
            {"VevoNev1", text(header, "AVNEV1")}, {"VevoNev2", text(header, "AVNEV2")}, {"VevoCim", text(header, "AVCIM")},
            {"VevoVaros", text(header, "AVIRSZAM") + ' ' + text(header, "AVVAROS")}, {"VevoAdoszam", text(header, "AVADOSZAM")},
            {"Rendmod", text(header, "RENDMOD")}, {"Fizmod", text(header, "FIZMOD")}, {"Megjegyzes", text(header, "MEGJEGYZES")},
            {"Kiallitotta", text(settings, "ALAIRAS")}};
        using Fields = QList<std::pair<QString, QString>>;
        // The seller fields differ by layout. The forint one prints the tax number and the
        // settings' bank and e-mail; the foreign one prints the EU tax number, Swift, the header's
        // bank and the IBAN.
        if (forint)
            fields += Fields{{"EladoAdoszam", "12345678-2-41"}, {"Memobank", text(settings, "BANK")}, {"EladoMail", text(settings, "email")}};
        else
            fields += Fields{{"EladoAdoszam", text(settings, "euadoszam")}, {"Swift", text(settings, "swiftkod")},
                             {"Bank", text(header, "BANK")}, {"Iban", text(settings, "iban_code")}};

        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QList<QList<std::pair<QString, QRectF>>> prepared;      // each page's views by name, where they were placed
        invoicing::setPrintOutput([&](const report::Report& r, QWidget*) {
            for (const report::Page& page : r.prepare()) {
                prepared.append(QList<std::pair<QString, QRectF>>());
                for (const report::Placed& item : page.items)
                    prepared.last().append({item.view->name(), item.rect});
            }
            r.writePdf(pdf);
        });
        QVERIFY(printAny(series, kod, PrintMode::Print));
        // The PDF and the prepared report must both have the row's page count.
        const auto words = pdfPageWords(pdf);
        QCOMPARE(words.size(), pages);
        QCOMPARE(prepared.size(), pages);

        // every word on the paper, drawn, clear of the others
        const int dpi = 150;
        const double px = dpi / 25.4;
        QImage first;
        // Each page is rendered at 150 dpi (px ≈ 5.9 per mm), and every word on it is checked with
        // inkFault; the first page is kept for the rule checks.
        for (int p = 0; p < pages; ++p) {
            const QImage page = renderedPage(pdf, dir.path(), dpi, p + 1).convertToFormat(QImage::Format_Grayscale8);
            if (p == 0)
                first = page;
            const QString fault = inkFault(page, words.at(p), px);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }

        // each field whole, its words inside the box its view was given, on one page or more
        for (const auto& [view, value] : fields) {
            QString printed;
            for (int p = 0; p < pages; ++p) {
                // A field may be placed on several pages. On each page its words, found by centre,
                // are sorted by line (tops rounded to 0.1 mm) and then left to right, then
                // appended.
                for (const auto& [placedView, rect] : prepared.at(p)) {
                    if (placedView != view)
                        continue;
                    QList<std::pair<QString, QRectF>> inside;
                    for (const auto& [word, box] : words.at(p)) {
                        if (!rect.contains(box.center()))
                            continue;
                        // Besides its centre, the word's whole box must lie within 0.3 mm of the
                        // view's box.
                        QVERIFY2(rect.adjusted(-0.3, -0.3, 0.3, 0.3).contains(box), qPrintable(view + ": " + word));
                        inside << std::pair{word, box};
                    }
                    std::sort(inside.begin(), inside.end(), [](const auto& a, const auto& b) {
                        return std::pair(qRound(a.second.top() * 10), a.second.left()) < std::pair(qRound(b.second.top() * 10), b.second.left());
                    });
                    for (const auto& w : inside)
                        printed += w.first;
                }
            }
            // the page header's texts on every page, the summary's once
            const bool summary = view == QLatin1String("Megjegyzes") || view == QLatin1String("Kiallitotta");
            QCOMPARE(printed, QString(value).remove(QLatin1Char(' ')).repeated(summary ? 1 : pages));
        }

        // the framed boxes of the row end together with the frame around them, below their texts
        const auto placed = [&](const QString& view) {
            for (const auto& [placedView, rect] : prepared.first())
                if (placedView == view)
                    return rect;
            return QRectF();
        };
        // Rendmod sets the row's height: over 12 mm means four lines in a box drawn for two. Every
        // other box of the row must end at the same bottom.
        const QRectF row = placed(QStringLiteral("Rendmod"));
        QVERIFY2(row.height() > 12, "four lines in a box drawn for two");
        for (const char* box : {"Fizmod", "Teljesites", "Kelte", "Hatarido", "Szamlaszam"})
            QCOMPARE(placed(QString::fromLatin1(box)).bottom(), row.bottom());
        // rule holds when some pixel row in [top, bottom] of the first page is more than 90 % dark
        // across [left, right].
        const auto rule = [&](double top, double bottom, double left, double right) {     // a dark row across [left, right]
            for (int y = qCeil(top * px); y <= qFloor(bottom * px); ++y) {
                int dark = 0;
                for (int x = qCeil(left * px); x <= qFloor(right * px); ++x)
                    dark += qGray(first.pixel(x, y)) < 128;
                if (dark > (right - left) * px * 0.9)
                    return true;
            }
            return false;
        };
        // A rule must run across the full table width, 13 to 197 mm, within 0.3 mm of the row's
        // bottom.
        QVERIFY(rule(row.bottom() - 0.3, row.bottom() + 0.3, 13, 197));
        for (const char* box : {"Rendmod", "Fizmod"}) {
            const QRectF r = placed(QString::fromLatin1(box));
            QRectF ink;
            for (const auto& [word, w] : words.first())
                if (r.contains(w.center()))
                    ink |= w;
            // For Rendmod and Fizmod, a rule must run at the box's top and at its bottom, 1 mm in
            // from its sides. None may cross the text between, 0.4 mm inside the words' outer box.
            QVERIFY2(rule(r.top() - 0.3, r.top() + 0.3, r.left() + 1, r.right() - 1), box);
            QVERIFY2(!rule(ink.top() + 0.4, ink.bottom() - 0.4, r.left() + 1, r.right() - 1), box);
            QVERIFY2(rule(r.bottom() - 0.3, r.bottom() + 0.3, r.left() + 1, r.right() - 1), box);
        }
    }

    void settingsTexts_data()
    {
        QTest::addColumn<Series>("series");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("length");
        for (const Series series : {Series::Forint, Series::Foreign}) {
            const char* name = series == Series::Forint ? "forint" : "foreign";
            for (const char* view : {"Keses", "Megjegyzes2"}) {
                // Lengths of 60 (one line), 430 and 2000 characters, for both the late-payment
                // text (Keses) and the remark (Megjegyzes2), on both layouts.
                QTest::addRow("%s, %s, one line", name, view) << series << QString::fromLatin1(view) << 60;
                QTest::addRow("%s, %s, 430", name, view) << series << QString::fromLatin1(view) << 430;
                QTest::addRow("%s, %s, as long as it is stored", name, view) << series << QString::fromLatin1(view) << 2000;
            }
        }
    }

    // The late-payment text and the invoice remark of the settings print whole, however long: every
    // word inked, inside the box the text grew to, clear of every other view and word on the page.
    void settingsTexts()
    {
        QFETCH(Series, series);
        QFETCH(QString, view);
        QFETCH(int, length);
        WorkDir dir;
        Tfomenu::ujmezokkesziteseClick();
        insertSettings();
        const QString kod = QStringLiteral("2026-00001");
        series == Series::Forint ? insertForint(kod) : insertForeign(kod);
        const bool late = view == QLatin1String("Keses");
        const QString value = filled(QStringLiteral("Késedelmes fizetés esetén a Ptk. szerinti kamatot, behajtási "
                                                    "költségátalányt és 40 EUR-nak megfelelő összeget számítunk fel."), length);
        auto& g = globals();
        g.print_late_payment_text = late;
        // Only the text under test is switched on, so the other view takes no space.
        g.print_remark = !late;
        (late ? g.late_payment_text : g.invoice_remark_text) = value;

        const QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        QList<std::pair<QString, QRectF>> placed;      // the first page's views
        invoicing::setPrintOutput([&](const report::Report& r, QWidget*) {
            for (const report::Placed& item : r.prepare().value(0).items)
                placed.append({item.view->name(), item.rect});
            r.writePdf(pdf);
        });
        QVERIFY(printAny(series, kod, PrintMode::Print));
        // what the parameter row keeps of a long text is what prints
        const QString stored = parameter(dir, late ? "SOR2" : "SOR4");
        // The stored text keeps at least min(length, 360) characters and is a prefix of the
        // setting: 60 keeps all 60, 2000 at least 360.
        QVERIFY(stored.size() >= std::min(length, 360));
        QVERIFY(value.startsWith(stored));

        // Only the first page's words are taken.
        const auto words = pdfPageWords(pdf, 1).value(0);
        const double px = 150 / 25.4;
        const QImage page = renderedPage(pdf, dir.path(), 150).convertToFormat(QImage::Format_Grayscale8);
        const QString fault = inkFault(page, words, px);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        QRectF box;
        // box is the view's placement on the first page, grown to fit its text.
        for (const auto& [name, rect] : placed)
            if (name == view)
                box = rect;
        QVERIFY(!box.isNull());
        QString printed;
        for (const auto& [word, rect] : words) {
            if (!box.contains(rect.center()))
                continue;
            QVERIFY2(box.adjusted(-0.3, -0.3, 0.3, 0.3).contains(rect), qPrintable(word));
            printed += word;
        }
        // The printed words, blanks removed, must equal the stored text with blanks removed:
        // however much of a longer setting is stored, that is what prints.
        QCOMPARE(printed, QString(stored).remove(QLatin1Char(' ')));
        // nothing else drawn across it: lines, frames and the views below moved down
        for (const auto& [name, rect] : placed) {
            // Another view counts as across when the two boxes overlap by more than 0.01 mm on
            // both axes. Only a view enclosing the text's whole box, such as a frame around it,
            // may do so.
            const bool across = name != view && rect.left() < box.right() - 0.01 && box.left() < rect.right() - 0.01
                                && rect.top() < box.bottom() - 0.01 && box.top() < rect.bottom() - 0.01;
            const bool enclosing = rect.contains(box);      // a frame around the whole
            QVERIFY2(!across || enclosing, qPrintable(name));
        }
    }
};

// Creates the QApplication and runs TestPrint; the .moc include supplies the Q_OBJECT code for a
// class defined in this .cpp file.
QTEST_MAIN(TestPrint)
#include "test_print.moc"
