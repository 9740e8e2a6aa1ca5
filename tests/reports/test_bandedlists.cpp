// The banded invoice lists and the turnover reports, run through the main window's handlers
// with the query-period dialog answered on screen: which rows, in what order, with what
// figures, and the scratch columns the turnover reports keep.
#include "support/workdir.h"

#include "db/connection.h"
#include "reports/bandedreport.h"
#include "reports/registerwindows.h"
#include "report/format.h"
#include "report/report.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/shellwindows.h"
#include "shell/tdatumtolig.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using shell::globals;

namespace {

// Expected amounts go through this mask so they can be compared, as text, with what the report
// placed or printed.
const QString kMask = QStringLiteral("### ### ### ##0, Ft");

// Turns a figure into the text the tests expect for it; the result depends only on
// report::formatNumber and the mask.
QString money(double value)
{
    return report::formatNumber(value, kMask);
}

// What one run put into the preview: the texts of each view, by view name.
struct Shown {
    // Number of previews the handler opened; 0 means it stopped before showing anything, as on an
    // invalid date.
    int count = 0;
    // Texts are appended page by page, in placing order, so a column's list is the report's row
    // order.
    QHash<QString, QStringList> texts;
    // A view that placed nothing gives an empty list, because QHash::value returns a
    // default-constructed value.
    QStringList column(const char* name) const { return texts.value(QString::fromLatin1(name)); }
    // Empty QString when the view placed nothing.
    QString first(const char* name) const { return column(name).value(0); }
};

// One showing of the period dialog: the texts to type and the button that closes it.
struct Answer {
    // Typed into Datumtol as it stands; the reports show the typed text, not a reformatted date.
    QString from;
    QString to;
    // Typed into Ed_avkod; an empty text means no customer filter.
    QString customer;
    // True clicks BitBtn3, false clicks BitBtn2; forintLists expects globals().period_from to be
    // "xxx" after BitBtn2 but the list to be shown anyway.
    bool ok = true;
};

// Answers the period dialog's showings in order; records whether the customer pick was enabled.
void answerPeriod(QList<Answer> answers, QList<bool>* pickEnabled)
{
    // Ends the chain: with no answers left, nothing is armed for a further showing.
    if (answers.isEmpty())
        return;
    // The lambda owns a copy of the list and is mutable, so takeFirst consumes its own copy;
    // pickEnabled must outlive every showing it answers.
    onNextModal([answers, pickEnabled](QWidget* modal) mutable {
        // Cannot run on an empty list, because the chain is armed only after the emptiness check
        // above.
        const Answer a = answers.takeFirst();
        child<QLineEdit>(modal, "Datumtol")->setText(a.from);
        child<QLineEdit>(modal, "Datumig")->setText(a.to);
        child<QLineEdit>(modal, "Ed_avkod")->setText(a.customer);
        *pickEnabled << child<QPushButton>(modal, "BitBtn_avkod")->isEnabled();
        // The enabled state is recorded before the click, so it is the state the handler left for
        // this showing.
        QTest::mouseClick(child<QPushButton>(modal, a.ok ? "BitBtn3" : "BitBtn2"), Qt::LeftButton);
        // Arms the next showing with the remaining answers, so the n-th showing of the dialog gets
        // the n-th Answer.
        answerPeriod(answers, pickEnabled);
    });
}

// "-layout" keeps a label and its amount on one line, so "Nettó érték összesen: " plus the amount
// can be found as one string; "-" sends the text to standard output.
QString pdfText(const QString& file)
{
    return runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// The title in a PDF's document information, as pdfinfo reads it.
QString pdfTitle(const QString& file)
{
    // MultilineOption lets ^ and $ match at each line of pdfinfo's output; with no Title line,
    // captured(1) is empty.
    static const QRegularExpression title(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption);
    return title.match(runProgram(QStringLiteral("pdfinfo"), {file})).captured(1);
}

// The rows sit on the period edges. With 2024.03.01–03.31 by DATUM, 00001 (first day), 00002 (last
// day) and 00005 fall in; 00003 (04-01) and 00004 (02-29) do not. By TELJ_DAT, 00002 (02-28) drops
// out and 00003 and 00004 come in. 00004 is inserted after 00005, so number order must come from
// the query, not from insertion. TELJESITVE is NULL, empty, 1999, 2019 or 2024 to cover the unpaid
// cases.
void insertForint(const WorkDir& dir)
{
    // KOD, AVKOD, DATUM, TELJ_DAT, TELJESITVE (payment date), gross, VAT, net
    dir.exec(QStringLiteral(
        "INSERT INTO mszkifej (KOD, kod_hosszu, AVKOD, AVNEV1, FIZMOD, DATUM, TELJ_DAT, FIZ_HAT, TELJESITVE, MINDOSSZESEN, AFA_ERTEK, SZAMLFT) VALUES "
        "('2024-00001', '2024-00001/BSZ', '00012', 'Kovács Bt', 'Készpénz', '2024-03-01', '2024-03-05', '2024-03-09', NULL, 1270, 270, 1000),"
        "('2024-00002', '2024-00002/BSZ', '0001', 'Rövid Kft', 'Átutalás', '2024-03-31', '2024-02-28', '2024-04-08', '2024-04-02', 2540, 540, 2000),"
        "('2024-00003', '2024-00003/BSZ', '00012', 'Kovács Bt', 'Átutalás', '2024-04-01', '2024-03-31', '2024-04-09', '1999-12-31', 127, 27, 100),"
        "('2024-00005', '2024-00005/BSZ', '00013', 'Nagy Zrt', 'Átutalás', '2024-03-15', '2024-03-02', '2024-03-23', '', 635, 135, 500),"
        "('2024-00004', '2024-00004/BSZ', '00013', 'Nagy Zrt', 'Készpénz', '2024-02-29', '2024-03-01', '2024-03-01', '2019-05-05', 10, 2, 8)"));
    // the year change's seed of the next year, not filled in: no invoice
    dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD, kod_hosszu) VALUES ('2025-00001', '2025-00001/BSZ')"));
}

// Forint gross is ARFOLYAM times MINDOSSZESEN: 400×100 = 40000 for 00002, 390.5×10 = 3905 for
// 00001, 400×50 = 20000 for 00003. In March, 00003 falls in only by fulfilment date (03-03),
// because its DATUM is 05-01.
void insertForeign(const WorkDir& dir)
{
    dir.exec(QStringLiteral(
        "INSERT INTO mszkifej_deviza (KOD, kod_hosszu, AVKOD, AVNEV1, FIZMOD, DEVIZAKOD, ARFOLYAM, DATUM, TELJ_DAT, FIZ_HAT, TELJESITVE, "
        "MINDOSSZESEN, AFA_ERTEK, SZAMLFT) VALUES "
        "('2024-00002', '2024-00002/DEV', '00012', 'Kovács Bt', 'Átutalás', 'EUR', 400, '2024-03-10', '2024-03-02', '2024-03-20', NULL, 100, 21.26, 78.74),"
        "('2024-00001', '2024-00001/DEV', '00013', 'Nagy Zrt', 'Átutalás', 'USD', 390.5, '2024-03-20', '2024-03-25', '2024-03-30', '2024-03-25', 10, 2.13, 7.87),"
        "('2024-00003', '2024-00003/DEV', '00012', 'Kovács Bt', 'Átutalás', 'EUR', 400, '2024-05-01', '2024-03-03', '2024-05-10', NULL, 50, 10.63, 39.37)"));
}

// Items of March 2024 and around it, forint and foreign, for the turnover reports.
void insertItems(const WorkDir& dir)
{
    // The stored 5 and 77 are stale figures; the turnover report must overwrite them, and 00014,
    // which has no items, must go to 0.
    dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ertek, brutto_ertek) VALUES "
                            "('00013', 'Béta Kft', 5, 5), ('00012', 'Alfa Bt', 5, 5), ('00014', 'Cézár Zrt', 77, 77)"));
    // ERTEK 9 is stale and is rewritten; KESZLET must stay 5, 1 and 2 after the report, as
    // productTurnover checks.
    dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, MEGYSEG, KESZLET, ERTEK) VALUES "
                            "('A0002', 'Fenyő léc', 'm', 1, 9), ('A0001', 'Tölgy deszka', 'db', 5, 9), ('A0003', 'Csiszolás', 'óra', 2, 9)"));
    // KOD, AVKOD, CIKKSZAM, KESZLET, EGYSEGAR, AFA, DATUM
    dir.exec(QStringLiteral(
        "INSERT INTO mktet (KOD, AVKOD, CIKKSZAM, KESZLET, EGYSEGAR, AFA, DATUM) VALUES "
        "('2024-00001', '00012', 'A0001', 2, 1000, 27, '2024-03-31'),"      // the last day counts
        "('2024-00002', '00012', 'A0001', -1, 1000, 27, '2024-03-10'),"     // a storno reduces
        "('2024-00003', '00012', 'A0001', 7, 1000, 27, '2024-04-01'),"      // the day after does not
        "('2024-00004', '0001', 'A000', 3, 100, 27, '2024-03-05'),"         // no such customer or product
        "('2024-00005', '99999', 'Z9999', 3, 100, 27, '2024-03-05')"));
    // The only foreign header: rate 400 for 2024-00001. Its March item gives 2×10×400 = 8000 net,
    // 10160 gross at 27%.
    dir.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, ARFOLYAM) VALUES ('2024-00001', 400)"));
    // Foreign item dates use dots, forint item dates dashes; both forms must parse. The 04-01 row
    // lies outside March and inside April.
    dir.exec(QStringLiteral(
        "INSERT INTO mktet_deviza (KOD, AVKOD, CIKKSZAM, KESZLET, EGYSEGAR, AFA, DATUM) VALUES "
        "('2024-00001', '00013', 'A0002', 2, 10, 27, '2024.03.15'),"
        "('2024-00099', '00013', 'A0002', 5, 10, 27, '2024.03.15'),"        // no header: its quantity, no value
        "('2024-00001', '00013', 'A0002', 1, 10, 27, '2024.04.01')"));
}

} // namespace

// Each test gets a fresh work directory, window and globals from init; the preview hook collects
// the report's texts into m_shown, and run fills and returns them.
class TestBandedLists : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> m_dir;
    // Destroyed in cleanup before the work directory.
    std::unique_ptr<Tfomenu> m_window;
    // Filled by the preview hook set in init; run clears it before every handler call.
    Shown m_shown;

    // Runs a handler of the main window with the period dialog answered; what the preview got.
    Shown run(void (Tfomenu::*handler)(), const QList<Answer>& answers, QList<bool>* pickEnabled = nullptr)
    {
        // Used when the caller does not need the record; it lives until the handler returns, so
        // the answers can still write to it.
        QList<bool> enabled;
        // Armed before the call, since the handler shows the dialog from within its own call.
        answerPeriod(answers, pickEnabled ? pickEnabled : &enabled);
        // Without this reset, a second run in the same test would append to the first run's texts
        // and count.
        m_shown = Shown{};
        (m_window.get()->*handler)();
        // Returned as a copy, so a later run cannot change what a test already holds.
        return m_shown;
    }

private slots:
    void initTestCase()
    {
        // Registered once for the whole test case; shell::instance looks windows up by these
        // registrations.
        shell::registerShellWindows();
        reports::registerWindows();
    }

    void init()
    {
        // Fresh globals for every test, so a period stored by one test cannot satisfy the
        // period_from check of the next.
        globals() = shell::Globals{};
        m_dir = std::make_unique<WorkDir>(false);
        m_window = std::make_unique<Tfomenu>();
        // The handlers use this dialog, and foreignLists reaches its BitBtn_avkod before the
        // handler runs.
        shell::setInstance(QStringLiteral("Tdatumtolig"), new Tdatumtolig(m_window.get()));
        auto& g = globals();
        // The brackets check that the name is placed exactly as stored.
        g.issuer_name = QStringLiteral("Minta [Kft]");
        g.issuer_street = QStringLiteral("Fő utca 1.");
        g.program_title = QStringLiteral("Számlázó program");
        g.program_version_text = QStringLiteral("4.1.8 Online");
        g.print_footer_line = QStringLiteral("Készült a Számlázó programmal");
        // A fixed clock makes the timestamp comparable; the expected 12:05:09 takes the local zone
        // to be two hours ahead of UTC on this date.
        ui::Clock::fix(QDateTime(QDate(2024, 6, 3), QTime(14, 5, 9)));
        // Replaces the on-screen preview: the report's pages are prepared and each placed text is
        // filed under its view's name.
        reports::setListPreview([this](const report::Report& r, QWidget*) {
            ++m_shown.count;
            for (const report::Page& page : r.prepare())
                for (const report::Placed& item : page.items)
                    m_shown.texts[item.view->name()] << item.text;
        });
    }

    void cleanup()
    {
        // Clears the hook, which captures this, so nothing calls into a finished test.
        reports::setListPreview({});
        ui::Clock::unfix();
        m_window.reset();
        m_dir.reset();
    }

    void forintLists_data()
    {
        QTest::addColumn<int>("list");          // 0 by invoice date, 1 by fulfilment date, 2 unpaid
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("ok");
        // The kod_hosszu texts in the order the list must show them.
        QTest::addColumn<QStringList>("numbers");
        const QString m1 = QStringLiteral("2024.03.01"), m31 = QStringLiteral("2024.03.31");
        // DATUM 03-01 and 03-31 are both included, so the period bounds are inclusive.
        QTest::newRow("first and last day included") << 0 << m1 << m31 << "" << true
                                                     << QStringList{"2024-00001/BSZ", "2024-00002/BSZ", "2024-00005/BSZ"};
        // 00004 comes before 00005, although it was inserted after it.
        QTest::newRow("by fulfilment date, in number order") << 1 << m1 << m31 << "" << true
                                                             << QStringList{"2024-00001/BSZ", "2024-00003/BSZ", "2024-00004/BSZ", "2024-00005/BSZ"};
        // In March, 00001 has a NULL payment date and 00005 an empty one; both count as unpaid.
        QTest::newRow("unpaid: no date, empty date") << 2 << m1 << m31 << "" << true << QStringList{"2024-00001/BSZ", "2024-00005/BSZ"};
        // Over the whole year, 00003's 1999-12-31 payment date still counts as unpaid, while
        // 2019-05-05 (00004) and 2024-04-02 (00002) count as paid.
        QTest::newRow("unpaid: before 2000 counts, 2019 and 2024 do not") << 2 << "2024.01.01" << "2024.12.31" << "" << true
                                                                         << QStringList{"2024-00001/BSZ", "2024-00003/BSZ", "2024-00005/BSZ"};
        // A start after the end lists nothing, but the preview is still opened once.
        QTest::newRow("empty period") << 0 << m31 << m1 << "" << true << QStringList{};
        // The code part of "00012 Kovács Bt" selects 00001 and 00003 over the whole year.
        QTest::newRow("customer 00012") << 0 << "2024.01.01" << "2024.12.31" << "00012 Kovács Bt" << true
                                        << QStringList{"2024-00001/BSZ", "2024-00003/BSZ"};
        // Dates without leading zeros are accepted when a customer is given; the heading repeats
        // them unchanged.
        QTest::newRow("customer with dates as values") << 1 << "2024.3.1" << "2024.3.31" << "00012 Kovács Bt" << true
                                                       << QStringList{"2024-00001/BSZ", "2024-00003/BSZ"};
        // "0001" does not select 00012's invoices, so the code is matched as a whole, not as a
        // prefix.
        QTest::newRow("short customer code matches only itself") << 0 << "2024.01.01" << "2024.12.31" << "0001" << true
                                                                 << QStringList{"2024-00002/BSZ"};
        const QStringList all{"2024-00001/BSZ", "2024-00002/BSZ", "2024-00003/BSZ", "2024-00004/BSZ", "2024-00005/BSZ"};
        // Even a period spanning 1899–2099 leaves out 2025-00001, which has no date.
        QTest::newRow("every date: not the year change's seed") << 0 << "1899.01.01" << "2099.12.31" << "" << true << all;
        QTest::newRow("every fulfilment date: not the seed") << 1 << "1899.01.01" << "2099.12.31" << "" << true << all;
        QTest::newRow("every unpaid one: not the seed") << 2 << "1899.01.01" << "2099.12.31" << "" << true
                                                       << QStringList{"2024-00001/BSZ", "2024-00003/BSZ", "2024-00005/BSZ"};
        // BitBtn2 closes the dialog, and the list is still shown with the typed period.
        QTest::newRow("cancelled dialog still lists") << 0 << m1 << m31 << "" << false
                                                      << QStringList{"2024-00001/BSZ", "2024-00002/BSZ", "2024-00005/BSZ"};
    }

    void forintLists()
    {
        QFETCH(int, list);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, customer);
        QFETCH(bool, ok);
        QFETCH(QStringList, numbers);
        insertForint(*m_dir);
        // Indexed by the list column: 0, 1 and 2 pick the three handlers.
        void (Tfomenu::*handlers[])() = {&Tfomenu::MenuItem48Click, &Tfomenu::MenuItem49Click, &Tfomenu::MenuItem50Click};
        const Shown s = run(handlers[list], {{from, to, customer, ok}});
        QCOMPARE(s.count, 1);
        QCOMPARE(s.column("kod_hosszu"), numbers);
        // The period line is the two typed texts joined by " - ", unchanged.
        QCOMPARE(s.first("RLdatumtolig"), from + QStringLiteral(" - ") + to);
        // The filter line is the trimmed customer text, empty when none was typed.
        QCOMPARE(s.first("RLszurosor"), customer.trimmed());
        QCOMPARE(s.first("rlfotulajnev"), QStringLiteral("Minta [Kft]"));
        QCOMPARE(s.first("RLdatumoraperc"), QStringLiteral("2024-06-03 12:05:09"));     // in UTC
        QCOMPARE(s.first("RLcim"), list == 2 ? QStringLiteral("Kifizetetlen számlák listája növekvő sorrendben")
                                             : QStringLiteral("Kiállitott számlák listája növekvő sorrendben"));
        QCOMPARE(s.first("RLszuro"), list == 1 ? QStringLiteral("( teljesítés dátuma szerint szűrve )")
                                               : QStringLiteral("( számla kelte szerint szűrve )"));
        // The period is kept in the globals only when BitBtn3 closed the dialog.
        QCOMPARE(globals().period_from, ok ? from : QStringLiteral("xxx"));
        // No message box was raised for any row.
        QCOMPARE(ui::Dialogs::shown(), QStringList());
    }

    // Sums, masks and the last column of the forint list, and the list in PDF.
    void forintListPdf()
    {
        insertForint(*m_dir);
        const QString pdf = m_dir->file(QStringLiteral("lista.pdf"));
        // The preview writes the PDF instead of collecting texts, so s is not used here.
        reports::setListPreview([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        // Unpaid in March are 00001 and 00005: VAT 270+135 = 405, net 1000+500 = 1500, gross
        // 1270+635 = 1905.
        run(&Tfomenu::MenuItem50Click, {{QStringLiteral("2024.03.01"), QStringLiteral("2024.03.31"), QString()}});
        const QString text = pdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("Kifizetetlen számlák listája növekvő sorrendben"), QStringLiteral("2024.03.01 - 2024.03.31"),
              QStringLiteral("Fiz.határidő"), QStringLiteral("2024-00005/BSZ"), QStringLiteral("00013 Nagy Zrt"), QStringLiteral("2024.03.23"),
              QStringLiteral("ÁFA érték összesen: ") + money(405), QStringLiteral("Nettó érték összesen: ") + money(1500),
              QStringLiteral("Bruttó érték összesen: ") + money(1905), QStringLiteral("Készült a Számlázó programmal"),
              QStringLiteral("Minta [Kft]")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        // 00002 was paid, so it is absent even though its DATUM is in March.
        QVERIFY(!text.contains(QStringLiteral("2024-00002/BSZ")));
        // The PDF's document title is the report title.
        QCOMPARE(pdfTitle(pdf), QStringLiteral("Kifizetetlen számlák listája növekvő sorrendben"));
    }

    void foreignLists_data()
    {
        QTest::addColumn<int>("list");          // 0 by invoice date, 1 by fulfilment date, 2 unpaid
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("gross");
        // True for the lists whose handler shows the period dialog twice.
        QTest::addColumn<bool>("asksAgain");
        QTest::newRow("by invoice date") << 0 << QStringList{"2024-00001/DEV", "2024-00002/DEV"} << QStringList{money(3905), money(40000)}
                                         << false;
        QTest::newRow("by fulfilment date") << 1 << QStringList{"2024-00001/DEV", "2024-00002/DEV", "2024-00003/DEV"}
                                            << QStringList{money(3905), money(40000), money(20000)} << true;
        QTest::newRow("unpaid") << 2 << QStringList{"2024-00002/DEV"} << QStringList{money(40000)} << true;
    }

    void foreignLists()
    {
        QFETCH(int, list);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, gross);
        QFETCH(bool, asksAgain);
        insertForeign(*m_dir);
        void (Tfomenu::*handlers[])() = {&Tfomenu::MenuItem12Click, &Tfomenu::MenuItem45Click, &Tfomenu::MenuItem51Click};
        // The first showing sets the period; a second showing, when there is one, gets the same
        // texts.
        QList<Answer> answers{{QStringLiteral("2024.03.01"), QStringLiteral("2024.03.31"), QString()}};
        if (asksAgain)
            answers << answers.first();
        QList<bool> pick;
        // The pick button is disabled before the run, so the record shows what the handler itself
        // changes.
        auto* pickButton = child<QPushButton>(shell::instance(QStringLiteral("Tdatumtolig")), "BitBtn_avkod");
        pickButton->setEnabled(false);
        const Shown s = run(handlers[list], answers, &pick);
        QCOMPARE(s.count, 1);
        // The first showing finds the button as left; for the second one the handler has enabled
        // it.
        QCOMPARE(pick, asksAgain ? (QList<bool>{false, true}) : (QList<bool>{false}));
        // After the run the button is disabled again.
        QCOMPARE(pickButton->isEnabled(), false);
        QCOMPARE(s.column("kod_hosszu"), numbers);
        QCOMPARE(s.column("brutto"), gross);
        QCOMPARE(s.first("DEVIZAKOD_fej"), QStringLiteral("Dev."));
        QCOMPARE(s.first(list == 2 ? "FIZ_HAT_fej" : "TELJ_DAT_fej"), list == 2 ? QStringLiteral("Fiz.hat.") : QStringLiteral("Telj.dátuma"));
        double sum = 0;
        // Indexed by invoice number minus one: 2024-00001, -00002 and -00003.
        const double rates[] = {390.5, 400, 400};
        const double totals[] = {10, 100, 50};
        for (const QString& n : numbers)
            sum += rates[n.mid(8, 2).toInt() - 1] * totals[n.mid(8, 2).toInt() - 1];
        // The total is in forint, summed from rate times gross as above.
        QCOMPARE(s.first("RLosszesen_mindosszesen_ft"), QStringLiteral("Bruttó érték összesen: ") + money(sum));
    }

    // The second showing of the period dialog decides the customer of the foreign lists.
    void foreignCustomerFromSecondShowing()
    {
        insertForeign(*m_dir);
        const Answer period{QStringLiteral("2024.01.01"), QStringLiteral("2024.12.31"), QString()};
        Answer withCustomer = period;
        withCustomer.customer = QStringLiteral("00013 Nagy Zrt");
        // The first showing has no customer and the second names 00013, so only 2024-00001/DEV
        // remains.
        const Shown s = run(&Tfomenu::MenuItem45Click, {period, withCustomer});
        QCOMPARE(s.column("kod_hosszu"), QStringList{"2024-00001/DEV"});
        // The filter line shows the second showing's customer.
        QCOMPARE(s.first("RLszurosor"), QStringLiteral("00013 Nagy Zrt"));
    }

    // With a customer the period is read as dates: a text that is none stops with a message.
    void invalidPeriodWithCustomer()
    {
        insertForint(*m_dir);
        // Month 13 is no date; with a customer given, this stops the handler.
        const Shown s = run(&Tfomenu::MenuItem48Click, {{QStringLiteral("2024.13.01"), QStringLiteral("2024.12.31"), QStringLiteral("00012")}});
        // No preview was opened.
        QCOMPARE(s.count, 0);
        QCOMPARE(ui::Dialogs::shown(), QStringList{QStringLiteral("\"2024.13.01\" nem érvényes dátum.")});
    }

    void customerTurnover()
    {
        insertItems(*m_dir);
        const QString pdf = m_dir->file(QStringLiteral("vevok.pdf"));
        // The hook both collects the texts and writes the PDF, so one run checks both.
        reports::setListPreview([this, pdf](const report::Report& r, QWidget*) {
            ++m_shown.count;
            for (const report::Page& page : r.prepare())
                for (const report::Placed& item : page.items)
                    m_shown.texts[item.view->name()] << item.text;
            r.writePdf(pdf);
        });
        // Although customer 00012 is typed, all three customers are listed.
        const Shown s = run(&Tfomenu::MenuItem52Click, {{QStringLiteral("2024.03.01"), QStringLiteral("2024.03.31"), QStringLiteral("00012")}});
        QCOMPARE(pdfTitle(pdf), QStringLiteral("Vásárlók forgalma név szerint növekvő sorrendben"));
        QCOMPARE(s.count, 1);
        // The figures are written back to ugyfelek: 00012 has 2×1000 − 1×1000 = 1000 net, 1270
        // gross; 00013 has 8000 and 10160 from the foreign item; 00014 drops from 77 to 0.
        QCOMPARE(m_dir->scalar(QStringLiteral("SELECT group_concat(KOD || ':' || printf('%g', ertek) || ':' || printf('%g', brutto_ertek), '|') FROM "
                                              "(SELECT * FROM ugyfelek ORDER BY KOD)")).toString(),
                 QStringLiteral("00012:1000:1270|00013:8000:10160|00014:0:0"));
        // Each name is shown after its code.
        QCOMPARE(s.column("NEV1"), (QStringList{"00012 Alfa Bt", "00013 Béta Kft", "00014 Cézár Zrt"}));
        QCOMPARE(s.column("ertek"), (QStringList{money(1000), money(8000), money(0)}));
        QCOMPARE(s.column("brutto_ertek"), (QStringList{money(1270), money(10160), money(0)}));
        // 1000+8000 = 9000 net and 1270+10160 = 11430 gross.
        QCOMPARE(s.first("RLosszesen_ertek"), money(9000));
        QCOMPARE(s.first("RLosszesen_brutto_ertek"), money(11430));
        // Unlike the invoice lists, this timestamp is prefixed with "Készült: ".
        QCOMPARE(s.first("RLdatumoraperc"), QStringLiteral("Készült: 2024-06-03 12:05:09"));
        const QString text = pdfText(pdf);
        for (const QString& expected : {QStringLiteral("Vásárlók forgalma név szerint növekvő sorrendben"), QStringLiteral("Vásárolt nettó érték"),
                                        QStringLiteral("00013 Béta Kft"), money(10160), money(11430), QStringLiteral("2024.03.01 - 2024.03.31"),
                                        QStringLiteral("Készült: 2024-06-03 12:05:09")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        QCOMPARE(ui::Dialogs::shown(), QStringList());

        // a second run over another period replaces the figures, writing only the rows whose figures change
        m_dir->exec(QStringLiteral("CREATE TEMP TABLE irasok (n INTEGER)"));
        m_dir->exec(QStringLiteral("INSERT INTO irasok VALUES (0)"));
        m_dir->exec(QStringLiteral("CREATE TEMP TRIGGER ugyfel_iras AFTER UPDATE ON main.ugyfelek BEGIN UPDATE irasok SET n = n + 1; END"));
        const QString written = QStringLiteral("SELECT n FROM irasok");
        // A customer already at 0, which should not be written.
        m_dir->exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ertek, brutto_ertek) VALUES ('00015', 'Délibáb Kft', 0, 0)"));
        // April gives 00012 7×1000 = 7000 (8890 gross) and 00013 1×10×400 = 4000 (5080 gross), so
        // only those two rows change.
        run(&Tfomenu::MenuItem52Click, {{QStringLiteral("2024.04.01"), QStringLiteral("2024.04.30"), QString()}});
        QCOMPARE(m_dir->scalar(QStringLiteral("SELECT group_concat(KOD || ':' || printf('%g', ertek) || ':' || printf('%g', brutto_ertek), '|') FROM "
                                              "(SELECT * FROM ugyfelek ORDER BY KOD)")).toString(),
                 QStringLiteral("00012:7000:8890|00013:4000:5080|00014:0:0|00015:0:0"));
        QCOMPARE(m_dir->scalar(written).toInt(), 2);
        // The same period again changes no figure and so writes no row.
        run(&Tfomenu::MenuItem52Click, {{QStringLiteral("2024.04.01"), QStringLiteral("2024.04.30"), QString()}});
        QCOMPARE(m_dir->scalar(written).toInt(), 2);
        // an empty period takes the figures back to 0 where they were not
        run(&Tfomenu::MenuItem52Click, {{QStringLiteral("2023.01.01"), QStringLiteral("2023.01.31"), QString()}});
        // quote() shows the stored type: a real zero would read 0.0, so the zeros must be stored
        // as integers.
        QCOMPARE(m_dir->scalar(QStringLiteral("SELECT group_concat(KOD || ':' || quote(ertek) || ':' || quote(brutto_ertek), '|') FROM "
                                              "(SELECT * FROM ugyfelek ORDER BY KOD)")).toString(),
                 QStringLiteral("00012:0:0|00013:0:0|00014:0:0|00015:0:0"));
        // Only 00012 and 00013 went back to 0, so two more writes.
        QCOMPARE(m_dir->scalar(written).toInt(), 4);
    }

    void productTurnover()
    {
        insertItems(*m_dir);
        const Shown s = run(&Tfomenu::MenuItem44Click, {{QStringLiteral("2024.03.01"), QStringLiteral("2024.03.31"), QString()}});
        QCOMPARE(s.count, 1);
        // Rows are ordered by name, not by code.
        QCOMPARE(s.column("NEV"), (QStringList{"A0003 Csiszolás", "A0002 Fenyő léc", "A0001 Tölgy deszka"}));
        // the foreign item without its invoice header counts its 5 pieces, but no value
        QCOMPARE(s.column("mennyiseg"), (QStringList{"0", "7", "1"}));
        QCOMPARE(s.column("MEGYSEG"), (QStringList{"óra", "m", "db"}));
        // A0002's value is only the headed item's 2×10×400 = 8000; A0001's is (2−1)×1000 = 1000.
        QCOMPARE(s.column("ERTEK"), (QStringList{money(0), money(8000), money(1000)}));
        QCOMPARE(s.first("RLosszesen_ERTEK"), money(9000));
        QCOMPARE(s.first("RLcim"), QStringLiteral("Termékek forgalma név szerint növekvő sorrendben"));
        // ERTEK is rewritten and KESZLET is left as it was.
        QCOMPARE(m_dir->scalar(QStringLiteral("SELECT group_concat(KOD || ':' || printf('%g', ERTEK) || ':' || printf('%g', KESZLET), '|') FROM "
                                              "(SELECT * FROM cikktorzs ORDER BY KOD)")).toString(),
                 QStringLiteral("A0001:1000:5|A0002:8000:1|A0003:0:2"));
    }

    // Both turnover reports list their rows in the Hungarian alphabetical order of the names.
    void turnoverInAlphabeticalOrder_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::newRow("customers") << true;
        QTest::newRow("products") << false;
    }

    void turnoverInAlphabeticalOrder()
    {
        QFETCH(bool, customers);
        const QString table = customers ? QStringLiteral("ugyfelek") : QStringLiteral("cikktorzs");
        const QString name = customers ? QStringLiteral("NEV1") : QStringLiteral("NEV");
        // Only names are stored, with no items; codes 00001–00008 follow this order.
        const QStringList stored{"Zab", "Árpa", "alma", "Őz", "Ökör", "Ugar", "cékla", "Csiga"};
        for (int i = 0; i < stored.size(); ++i)
            m_dir->exec(QStringLiteral("INSERT INTO %1 (KOD, %2) VALUES (?, ?)").arg(table, name),
                        {QStringLiteral("0000%1").arg(i + 1), stored.at(i)});
        const Shown s = run(customers ? &Tfomenu::MenuItem52Click : &Tfomenu::MenuItem44Click,
                            {{QStringLiteral("2024.03.01"), QStringLiteral("2024.03.31"), QString()}});
        QCOMPARE(s.count, 1);
        // Á follows a, Cs comes after every c, and Ő follows Ö, whatever the case.
        QCOMPARE(s.column(customers ? "NEV1" : "NEV"),
                 (QStringList{"00003 alma", "00002 Árpa", "00007 cékla", "00008 Csiga", "00005 Ökör", "00004 Őz", "00006 Ugar",
                              "00001 Zab"}));
    }

    // Names the alphabet leaves equal, empty or missing, bytes that are no UTF-8, characters
    // beyond the first plane: the report lists its rows as SQLite orders them by the collation,
    // ties by rowid, each name as the driver reads it; so it does when a name is stored as bytes.
    void turnoverInTheCollationsOrder_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<bool>("withBytes");
        QTest::newRow("customers") << true << false;
        QTest::newRow("products") << false << false;
        QTest::newRow("customers, a name stored as bytes") << true << true;
    }

    void turnoverInTheCollationsOrder()
    {
        QFETCH(bool, customers);
        QFETCH(bool, withBytes);
        const QString table = customers ? QStringLiteral("ugyfelek") : QStringLiteral("cikktorzs");
        const QString name = customers ? QStringLiteral("NEV1") : QStringLiteral("NEV");
        const QStringList stored{
            "CAST(X'00' AS TEXT)",          // a character the collation ignores
            "'\u00AD'",                    // so is a soft hyphen
            "'alma'", "'Alma'", "''", "NULL", "'ALMA'", "'Cukor'", "'Csiga'", "'cz'", "''", "NULL",
            "CAST(X'C3' AS TEXT)",          // a lead byte alone
            "CAST(X'4180' AS TEXT)",        // a continuation byte alone
            "CAST(X'EDA080' AS TEXT)",      // a surrogate written out
            "'\U0001F600 mosoly'", "'Ödön'", "'Öböl'", "'Eger'", "'Érd'", "'eger'",
        };
        // Each code is padded to five digits, so the 21st row gets "00021"; the names are spliced
        // in as SQL literals so that NULL, blobs and casts reach the table.
        for (int i = 0; i < stored.size(); ++i)
            m_dir->exec(QStringLiteral("INSERT INTO %1 (KOD, %2) VALUES ('%3', %4)")
                            .arg(table, name, QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), stored.at(i)));
        if (withBytes)
            m_dir->exec(QStringLiteral("INSERT INTO %1 (KOD, %2) VALUES ('00099', X'414243')").arg(table, name));
        QStringList expected;
        // The expected order is asked from SQLite with the same collation and rowid tie-break, so
        // the test compares the report with the database's own order rather than a fixed list.
        QSqlQuery q = db::Connection::query(QStringLiteral("SELECT KOD, %2 FROM %1 ORDER BY %2 COLLATE MAGYAR, rowid").arg(table, name));
        while (q.next())
            expected << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        const Shown s = run(customers ? &Tfomenu::MenuItem52Click : &Tfomenu::MenuItem44Click,
                            {{QStringLiteral("2024.03.01"), QStringLiteral("2024.03.31"), QString()}});
        QCOMPARE(s.count, 1);
        QCOMPARE(s.column(customers ? "NEV1" : "NEV"), expected);
    }

    // A foreign item whose date is no date stops the report before anything is written; so
    // does a period end that is no date.
    void invalidDates_data()
    {
        QTest::addColumn<bool>("customers");
        QTest::addColumn<QString>("itemDate");
        QTest::addColumn<QString>("periodEnd");
        QTest::addColumn<QString>("message");
        // February has no 30th day, so this item date is invalid.
        const QString item = QStringLiteral("A(z) 2024-00007 devizás számla tételének dátuma (\"2024.02.30\") nem érvényes dátum.");
        QTest::newRow("customers, item date") << true << "2024.02.30" << "2024.03.31" << item;
        QTest::newRow("products, item date") << false << "2024.02.30" << "2024.03.31" << item;
        QTest::newRow("customers, period end") << true << "2024.03.01" << "2024.03.32" << "\"2024.03.32\" nem érvényes dátum.";
    }

    void invalidDates()
    {
        QFETCH(bool, customers);
        QFETCH(QString, itemDate);
        QFETCH(QString, periodEnd);
        QFETCH(QString, message);
        insertItems(*m_dir);
        // The bad item belongs to customer 00014 and product A0003; its date is bound as text.
        m_dir->exec(QStringLiteral("INSERT INTO mktet_deviza (KOD, AVKOD, CIKKSZAM, KESZLET, EGYSEGAR, AFA, DATUM) VALUES "
                                   "('2024-00007', '00014', 'A0003', 1, 1, 27, ?)"),
                    {itemDate});
        // SQLite column names ignore case, so ertek also reads cikktorzs's ERTEK.
        const QString figures = QStringLiteral("SELECT group_concat(ertek, '|') FROM (SELECT ertek FROM %1 ORDER BY KOD)")
                                    .arg(customers ? QStringLiteral("ugyfelek") : QStringLiteral("cikktorzs"));
        const QString before = m_dir->scalar(figures).toString();
        const Shown s = run(customers ? &Tfomenu::MenuItem52Click : &Tfomenu::MenuItem44Click,
                            {{QStringLiteral("2024.03.01"), periodEnd, QString()}});
        QCOMPARE(s.count, 0);
        QCOMPARE(ui::Dialogs::shown(), QStringList{message});
        // The figures are unchanged, so the check stops the report before any row is written.
        QCOMPARE(m_dir->scalar(figures).toString(), before);
    }
};

QTEST_MAIN(TestBandedLists)
#include "test_bandedlists.moc"
