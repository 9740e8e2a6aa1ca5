// The sales card: its lines and running total, the product choice, the work file on disk.

#include "registertest.h"

#include "dbf/table.h"
#include "registers/tforakkarton.h"
#include "registers/tfforaktar.h"
#include "registers/registerwindows.h"
#include "shell/globals.h"
#include "shell/registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// One invoice line: F (forint) or D (foreign currency), invoice, product code, quantity, unit price.
struct Line {
    // "F" sends the line to mktet, anything else to mktet_deviza.
    QString kind;
    QString invoice;
    QString product;
    double quantity;
    double price;
};

// Forint lines store the date as a QDate, foreign ones as the text "2019.03.10"; dates checks that
// both reach the work file as the same text.
void insertLines(const WorkDir& dir, const QList<Line>& lines)
{
    for (const Line& l : lines) {
        const bool forint = l.kind == QLatin1String("F");
        dir.exec(QStringLiteral("INSERT INTO %1 (KOD, CIKKSZAM, KESZLET, EGYSEGAR, DATUM) VALUES (?, ?, ?, ?, ?)")
                     .arg(forint ? "mktet" : "mktet_deviza"),
                 {l.invoice, l.product, l.quantity, l.price,
                  forint ? QVariant(QDate(2019, 3, 10)) : QVariant(QStringLiteral("2019.03.10"))});
    }
}

// Headers: forint invoices "F-..." and foreign ones "D-..."; the customer code is the invoice's last character.
void insertHeaders(const WorkDir& dir, const QStringList& invoices)
{
    // For example "F-2" goes to mszkifej with AVKOD "V2" and AVNEV1 "Vevő 2"; codes not starting
    // with 'F' go to mszkifej_deviza.
    for (const QString& kod : invoices)
        dir.exec(QStringLiteral("INSERT INTO %1 (KOD, AVKOD, AVNEV1) VALUES (?, ?, ?)")
                     .arg(kod.startsWith(QLatin1Char('F')) ? "mszkifej" : "mszkifej_deviza"),
                 {kod, QStringLiteral("V") + kod.right(1), QStringLiteral("Vevő ") + kod.right(1)});
}

void clearInvoices(const WorkDir& dir)
{
    // Emptied so that only the lines each test inserts can reach the card.
    for (const char* t : {"mktet", "mktet_deviza", "mszkifej", "mszkifej_deviza"})
        dir.exec(QStringLiteral("DELETE FROM %1").arg(t));
}

// The work file as it is on disk: "KOD|MOZGASNEV|VEVOKOD|KI_KESZLET|EGYENLEGME" per row.
QStringList workRows(const WorkDir& dir)
{
    // Reads forg100.dbf straight from disk, so the rows show what the card wrote to the file; text
    // fields are trimmed of the padding dBase stores, and numbers are printed with
    // QString::number, so 3.0 becomes "3".
    dbf::Table t(dir.file(QStringLiteral("forg100.dbf")));
    t.open();
    QStringList rows;
    for (bool ok = t.first(); ok; ok = t.next())
        rows << QStringList{t.text("KOD").trimmed(), t.text("MOZGASNEV").trimmed(), t.text("VEVOKOD").trimmed(),
                            QString::number(t.number("KI_KESZLET")), QString::number(t.number("EGYENLEGME"))}
                    .join(QLatin1Char('|'));
    return rows;
}

// Runs action on the product register once it is shown over the card.
void onChooser(std::function<void(Tfforaktar*)> action)
{
    // static_cast, so the handler may only be reached with a Tfforaktar window.
    onNextModal([action](QWidget* shown) { action(static_cast<Tfforaktar*>(shown)); }, "Tfforaktar");
}

const QString kForint = QStringLiteral("Belföldi számla");
const QString kForeign = QStringLiteral("Dev. számla");

} // namespace

class TestSalesCard : public QObject {
    Q_OBJECT

private slots:
    // Registers the window classes once before all tests; opening needs this to create
    // "Tforakkarton" by name through shell::createWindow.
    void initTestCase() { registers::registerWindows(); }

    void lines_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QStringList>("rows");
        const QString f = kForint, d = kForeign;
        // Forint lines come first, then foreign ones, with one total across both: F-1 3 → 3, F-2 2
        // → 5, D-1 1 → 6.
        QTest::newRow("forint lines first, one running total")
            << QList<Line>{{"D", "D-1", "AB", 1, 7.5}, {"F", "F-1", "AB", 3, 100}, {"F", "F-2", "AB", 2, 100}}
            << QStringList{"F-1|" + f + "|V1|3|3", "F-2|" + f + "|V2|2|5", "D-1|" + d + "|V1|1|6"};
        // The storno line of -3 takes the total from 5 down to 2.
        QTest::newRow("storno lowers the total")
            << QList<Line>{{"F", "F-1", "AB", 3, 100}, {"F", "F-2", "AB", 2, 100}, {"F", "F-3", "AB", -3, 100}}
            << QStringList{"F-1|" + f + "|V1|3|3", "F-2|" + f + "|V2|2|5", "F-3|" + f + "|V3|-3|2"};
        // Only the exact code "AB" counts: AB1, Ab, ABC and ab are all left out.
        QTest::newRow("other codes with the same beginning or case stay out")
            << QList<Line>{{"F", "F-1", "AB1", 4, 1}, {"F", "F-2", "Ab", 5, 1}, {"F", "F-3", "AB", 1, 1},
                           {"D", "D-1", "ABC", 6, 1}, {"D", "D-2", "ab", 7, 1}}
            << QStringList{"F-3|" + f + "|V3|1|1"};
        // F-9 has no header, so its customer is empty, but the line is still listed and added: 2 +
        // 1 = 3.
        QTest::newRow("missing header gives no customer")
            << QList<Line>{{"F", "F-1", "AB", 2, 1}, {"F", "F-9", "AB", 1, 1}}
            << QStringList{"F-1|" + f + "|V1|2|2", "F-9|" + f + "||1|3"};
        QTest::newRow("no lines") << QList<Line>{{"F", "F-1", "AC", 2, 1}} << QStringList();
    }
    void lines()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QStringList, rows);
        WorkDir dir;
        clearInvoices(dir);
        insertLines(dir, lines);
        insertHeaders(dir, {"F-1", "F-2", "F-3", "D-1", "D-2"});
        // FormActivate builds the work file from the product code and name held in the globals, so
        // these are set before the card is made.
        shell::globals().selected_product_code = QStringLiteral("AB");
        shell::globals().selected_product_name = QStringLiteral("Abrosz");
        Tforakkarton card;
        card.FormActivate();
        QCOMPARE(workRows(dir), rows);
        QCOMPARE(card.table1()->recordCount(), rows.size());
        QCOMPARE(child<QLineEdit>(&card, "Ed_cikkszam")->text(), QStringLiteral("AB"));
        QCOMPARE(child<QLineEdit>(&card, "Ed_cikknev")->text(), QStringLiteral("Abrosz"));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("forint") << "F";
        QTest::newRow("foreign currency") << "D";
    }
    void dates()
    {
        QFETCH(QString, kind);
        WorkDir dir;
        clearInvoices(dir);
        insertLines(dir, {{kind, kind + "-1", "AB", 1, 1}});
        shell::globals().selected_product_code = QStringLiteral("AB");
        Tforakkarton card;
        card.FormActivate();
        dbf::Table t(dir.file(QStringLiteral("forg100.dbf")));
        t.open();
        QVERIFY(t.first());
        // Both the forint and the foreign line give DATUM "2019.03.10"; IDOKOD is that text with a
        // "0" after it for this single line.
        QCOMPARE(t.text("DATUM").trimmed(), QStringLiteral("2019.03.10"));
        QCOMPARE(t.text("IDOKOD").trimmed(), QStringLiteral("2019.03.100"));
    }

    // The card run as the main window runs it: the product chooser first, then the card.
    void opening_data()
    {
        QTest::addColumn<QStringList>("choices");     // product per opening; "" = cancel
        QTest::addColumn<QStringList>("rows");        // the work file after the last opening
        QTest::newRow("chosen") << QStringList{"AB"} << QStringList{"F-1|" + kForint + "|V1|3|3"};
        // A cancelled second choice leaves the work file from the first product, AB.
        QTest::newRow("cancelled keeps the last card")
            << QStringList{"AB", ""} << QStringList{"F-1|" + kForint + "|V1|3|3"};
        // Choosing CD rebuilds the file from CD's lines only: F-2 with 2, total 2.
        QTest::newRow("second product replaces the first")
            << QStringList{"AB", "CD"} << QStringList{"F-2|" + kForint + "|V2|2|2"};
    }
    void opening()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, rows);
        WorkDir dir;
        clearInvoices(dir);
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), {{"AB", "Abrosz"}, {"CD", "Cérna"}});
        insertLines(dir, {{"F", "F-1", "AB", 3, 1}, {"F", "F-2", "CD", 2, 1}});
        insertHeaders(dir, {"F-1", "F-2"});
        // Cleared so that the first opening starts with no product chosen.
        shell::globals().selected_product_code.clear();
        Tfforaktar products;
        // The card's chooser is this window; after each opening the checks require its search
        // text, exit caption and cancel button to be as before, and the instance is cleared again
        // before products goes out of scope.
        shell::setInstance(QStringLiteral("Tfforaktar"), &products);
        const bool cancelHidden = products.cancelButton()->isHidden();
        for (const QString& choice : choices) {
            QString captionDuringChoice;
            onChooser([&](Tfforaktar* chooser) {
                captionDuringChoice = chooser->exitButton()->text();
                if (choice.isEmpty()) {
                    // During the choice the cancel button is usable; clicking it ends the choice
                    // with no product.
                    QTest::mouseClick(chooser->cancelButton(), Qt::LeftButton);
                    return;
                }
                // Moves to the chosen product's row and confirms it with the exit button, which
                // reads "Kiválasztás" while choosing.
                chooser->Table1->locateExact(QStringLiteral("KOD"), choice);
                QTest::mouseClick(chooser->exitButton(), Qt::LeftButton);
            });
            std::unique_ptr<QWidget> window(shell::createWindow(QStringLiteral("Tforakkarton")));
            auto* card = qobject_cast<Tforakkarton*>(window.get());
            QVERIFY(card);
            bool shownAfterChoice = false;
            // a cancelled choice closes the card by itself
            onNextModal([&](QWidget* shown) {
                shownAfterChoice = shown == card && card->isVisible();
                QTest::mouseClick(child<QPushButton>(card, "button1"), Qt::LeftButton);
            });
            // exec returns only after the card has closed by either path.
            card->exec();
            QCOMPARE(captionDuringChoice, QStringLiteral("Kiválasztás"));
            QCOMPARE(shownAfterChoice, !choice.isEmpty());
            QVERIFY(!card->isVisible());
            QCOMPARE(products.searchText(), QString());
            QCOMPARE(products.exitButton()->text(), QStringLiteral("Kilépés"));
            QCOMPARE(products.cancelButton()->isHidden(), cancelHidden);
            if (!choice.isEmpty()) {
                QCOMPARE(shell::globals().selected_product_code, choice);
                QCOMPARE(child<QLineEdit>(card, "Ed_cikkszam")->text(), choice);
            }
        }
        shell::setInstance(QStringLiteral("Tfforaktar"), nullptr);
        // The work file on disk holds only what the last card that was actually opened wrote.
        QCOMPARE(workRows(dir), rows);
    }
};

// QTEST_MAIN builds the application and runs every private slot after initTestCase.
QTEST_MAIN(TestSalesCard)
#include "test_salescard.moc"
