// One invoice's road through the program as it is wired at start-up: the main window opens the
// forint register, the editor picks a customer and a product from the real registers, the
// invoice is stored, printed and closed.

#include "support/workdir.h"

#include "invoicing/invoiceprint.h"
#include "invoicing/registerwindows.h"
#include "invoicing/teladasok.h"
#include "invoicing/tszamlaimp1.h"
#include "registers/registerwindow.h"
#include "registers/registerwindows.h"
#include "report/report.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QtTest>
#include <QtWidgets>

using shell::globals;

namespace {

// Chooses the row whose column begins with text in the register that is now shown.
void chooseIn(QWidget* modal, const QString& column, const QString& text)
{
    // On a failed check QVERIFY returns from this helper only; the calling test keeps running.
    auto* reg = qobject_cast<registers::RegisterWindow*>(modal);
    QVERIFY(reg);
    // locateExact makes the chosen row the current one before exitClick closes the register.
    QVERIFY(reg->Table1->locateExact(column, text));
    reg->exitClick();
}

} // namespace

class TestWorkflow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The window factories are registered before any window is opened.
        registers::registerWindows();
        invoicing::registerWindows();
    }

    void invoiceFromStartToPrint()
    {
        WorkDir dir(false);
        // With the clock fixed at 2019-03-10, customer 00002's 8 days give the FIZ_HAT of
        // 2019-03-18 checked below.
        ui::Clock::fix(QDateTime(QDate(2019, 3, 10), QTime(9, 0)));
        {
            // The database is seeded directly and closed again before the main window is created.
            db::Connection::open(dir.file(QString::fromLatin1(Tfomenu::kDatabaseFile)));
            dir.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, kellsound) VALUES ('2019', 'Kiállító Kft', 0)"));
            dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, r_cimnev, FIZMOD, ATUT_HAT, ADOSZAM) "
                                    "VALUES ('00001', 'Első Vevő', '1011', 'Budapest', 'Fő utca 1.', 'Fő', '', 0, ''), "
                                    "('00002', 'Második Vevő Bt', '6720', 'Szeged', 'Tisza Lajos körút 5.', 'Tisza Lajos', "
                                    "'Átutalás', 8, '87654321-2-06')"));
            dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, MEGYSEG, ELADAR, ITJSZTJ) "
                                    "VALUES ('A0001', 'Tölgyfa polc', '27', 'db', 64000, '31.09')"));
            db::Connection::close();
        }
        Tfomenu window;
        shell::createLongLivedWindows();
        QVERIFY(child<QPushButton>(&window, "Button6")->isEnabled());

        QString pdf = dir.file(QStringLiteral("szamla.pdf"));
        // The print step writes the report to a PDF file in the work directory instead of printing
        // it.
        invoicing::setPrintOutput([pdf](const report::Report& r, QWidget*) { r.writePdf(pdf); });
        bool registerSeen = false;
        // The callback runs when Button5Click shows the forint register modally.
        onNextModal([&](QWidget* modal) {
            auto* reg = qobject_cast<Teladasok*>(modal);
            QVERIFY(reg);
            registerSeen = true;
            QVERIFY(globals().send_semaphore);
            // Runs in place of showing the editor: it picks the customer, checks the copied
            // fields, picks the product, then calls BitBtn1Click.
            reg->showEditor = [&](Tszamlaimp1& editor) {
                onNextModal([](QWidget* customers) { chooseIn(customers, QStringLiteral("KOD"), QStringLiteral("00002")); });
                editor.BitBtn3Click();
                QCOMPARE(reg->Table1->text(QStringLiteral("AVNEV1")), QStringLiteral("Második Vevő Bt"));
                QCOMPARE(reg->Table1->text(QStringLiteral("FIZMOD")), QStringLiteral("Átutalás"));
                QCOMPARE(reg->Table1->date(QStringLiteral("FIZ_HAT")), QDate(2019, 3, 18));
                onNextModal([](QWidget* products) { chooseIn(products, QStringLiteral("KOD"), QStringLiteral("A0001")); });
                editor.productPick();
                editor.BitBtn1Click();
            };
            reg->BitBtn2Click();
            // The first invoice of the year gets the number 2019-00001.
            QCOMPARE(reg->Table1->text(QStringLiteral("KOD")), QStringLiteral("2019-00001"));
            reg->BitBtn3Click();        // print
            reg->accept();
        });
        window.Button5Click();
        QVERIFY(registerSeen);
        // Printing goes back to its normal output, so later tests are not affected.
        invoicing::setPrintOutput({});

        // One polc at 64000 with 27% VAT gives 64000 × 1.27 = 81280.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT AVKOD || '|' || AVADOSZAM || '|' || r_cimnev || '|' || FIZ_HAT || '|' || "
                                           "MINDOSSZESEN || '|' || LEZARVA || '|' || POTL_FT FROM mszkifej")).toString(),
                 QStringLiteral("00002|87654321-2-06|Tisza Lajos|2019-03-18|81280.0|L|1.0"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT CIKKSZAM || '|' || NEV || '|' || AFA || '|' || KESZLET FROM mktet")).toString(),
                 QStringLiteral("A0001|Tölgyfa polc|27.0|1.0"));
        // A file over 1000 bytes shows the report was written.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // After the register closes, send_semaphore is expected to be cleared and silent_mode to
        // be set.
        QVERIFY(!globals().send_semaphore && globals().silent_mode);
        ui::Clock::unfix();
    }
};

QTEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
