/*
 * Tests the legacy data import handlers of Tfomenu, one menu entry per source table of the 1.0.4
 * and 2.0.0 editions. Each test makes a fresh WorkDir, builds dBase tables with dbffixture in the
 * edition's source folder, and runs a MenuItem…Click handler. It then checks the dialogs that
 * ui::Dialogs recorded, the rows left in the database (read back through SQL), and the state of
 * the dolgozom progress box. Success cases trace how each field is converted. Failure cases run
 * through failure() and assert that the target table still holds exactly the rows it had before.
 */
#include "support/dbffixture.h"
#include "support/workdir.h"

#include "registers/registerwindows.h"
#include "shell/globals.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "shell/tdolgozom.h"
#include "shell/tfomenu.h"
#include "db/dataset.h"
#include "ui/dialogs.h"

#include <QtTest>
#include <QtWidgets>

using dbffixture::Column;
using dbffixture::Level;

namespace {

// Dialog texts expected after a successful 1.0.4 or 2.0.0 import; tests compare
// ui::Dialogs::shown() to a list holding only one of them, so any extra dialog also fails the
// test.
const QString kDone104 = QStringLiteral("Elkészült");
const QString kDone200 = QStringLiteral("Az adatok beemelése befejeződött.");

using Handler = void (Tfomenu::*)();

// Wraps sql as a subquery and joins its column r with '|' into one string, so a whole table is
// checked with one QCOMPARE; the inner query must name its output r. Because SQLite's || gives
// NULL when any operand is NULL and group_concat skips NULLs, a row with a null field silently
// drops out unless the query wraps that field in ifnull.
QString rows(const WorkDir& dir, const QString& sql)
{
    return dir.scalar(QStringLiteral("SELECT group_concat(r, '|') FROM (%1)").arg(sql)).toString();
}

// The 1.0.4 customer table: codes, names in 852, a long memo.
dbffixture::Table customerTable(const QList<QVariantList>& rowList)
{
    dbffixture::Table t;
    // Column order and widths matter beyond this helper: rows list values in this order,
    // faultsLeaveTheTarget indexes column 8 (TELEFAX) and value 4 (TAVOLSAG), and its memo-pointer
    // offset is summed from these widths, counting the memo column as 10 bytes.
    t.columns = {{"KOD", 'C', 5}, {"NEV1", 'C', 40}, {"NEV2", 'C', 40}, {"IRSZAM", 'C', 4}, {"TAVOLSAG", 'N', 5},
                 {"VAROS", 'C', 20}, {"SZAMLASZAM", 'C', 30}, {"TELEFON", 'C', 15}, {"TELEFAX", 'C', 15},
                 {"INFORMACIO", 'M'}, {"FIZMOD", 'C', 10}, {"ATUT_HAT", 'N', 3}, {"KEDVEZMENY", 'N', 2},
                 {"CIM", 'C', 30}};
    t.rows = rowList;
    return t;
}

// The 1.0.4 invoice headers and their items.
dbffixture::Table invoiceHeaderTable(const QList<QVariantList>& rowList)
{
    dbffixture::Table t;
    // The 'D' columns take QDate values here; the import is expected to store them as ISO text
    // such as 2003-01-02.
    t.columns = {{"KOD", 'C', 10}, {"AVKOD", 'C', 5}, {"AVIRSZAM", 'C', 4}, {"AVCIM", 'C', 25}, {"POTL_FT", 'N', 3},
                 {"NY_PELDANY", 'N', 2}, {"FIZMOD", 'C', 10}, {"SZAMLFT", 'N', 12}, {"DATUM", 'D'},
                 {"FIZ_HAT", 'D'}, {"TELJ_DAT", 'D'}};
    t.rows = rowList;
    return t;
}

dbffixture::Table invoiceItemTable(const QList<QVariantList>& rowList)
{
    dbffixture::Table t;
    // DATUM is a 'D' column; failingItemsKeepTheOldInvoices feeds it a string that is not a valid
    // date to make the item import fail.
    t.columns = {{"KOD", 'C', 10}, {"CIKKSZAM", 'C', 5}, {"NEV", 'C', 50}, {"ITJ", 'C', 15}, {"AVKOD", 'C', 5},
                 {"KESZLET", 'N', 10, 2}, {"EGYSEGAR", 'N', 12, 2}, {"AFA", 'N', 2}, {"MEGYSEG", 'C', 5},
                 {"DATUM", 'D'}, {"ERTEK", 'N', 12}, {"AFAERTEK", 'N', 12, 2}};
    t.rows = rowList;
    return t;
}

} // namespace

// Qt Test driver; each private slot is one test, with init and cleanup run around every one of
// them.
class TestLegacyImport : public QObject {
    Q_OBJECT

    std::unique_ptr<Tdolgozom> m_box;

    // Creates the subfolder first, because dbffixture::write is given a full path inside the work
    // directory; the folder's letter case is kept exactly as passed.
    static void write(const WorkDir& dir, const QString& file, const dbffixture::Table& table)
    {
        QDir().mkpath(QFileInfo(dir.file(file)).absolutePath());
        dbffixture::write(dir.file(file), table);
    }

    // Runs a handler that must fail; returns its message, with a note when the working box stayed.
    static QString failure(Tfomenu& window, Handler handler)
    {
        // Only ui::MessageError is caught, so any other exception escapes and fails the test; when
        // nothing is thrown, "(no error)" is returned so the caller's contains-checks fail with
        // that text printed.
        try {
            (window.*handler)();
        } catch (const ui::MessageError& e) {
            // The note lets every failure test assert that the working box was hidden again even
            // after an error, by checking the message lacks "stayed".
            return e.message() + (dolgozom->isVisible() ? QStringLiteral(" (the working box stayed)") : QString());
        }
        return QStringLiteral("(no error)");
    }

private slots:
    void init()
    {
        // Resets shell globals, gives ui::Dialogs an empty script and creates a new Tdolgozom, so
        // no test sees dialogs, settings or progress left by an earlier one.
        shell::globals() = shell::Globals{};
        ui::Dialogs::script({});
        m_box = std::make_unique<Tdolgozom>();
    }

    // Destroys the Tdolgozom made in init after each test.
    void cleanup() { m_box.reset(); }

    void hiddenMenu()
    {
        // The conversion menu exists but its action must be hidden, while both edition submenus
        // keep their items; each item is recorded as objectName plus text, with " (off)" if
        // disabled.
        WorkDir dir(false);
        Tfomenu window;
        auto* conversion = window.findChild<QMenu*>(QStringLiteral("MenuKonverzio"));
        QVERIFY(!conversion->menuAction()->isVisible());
        QStringList items;
        for (const char* name : {"MenuKonverzio104", "MenuKonverzio200"}) {
            auto* edition = window.findChild<QMenu*>(QString::fromLatin1(name));
            items << edition->title();
            for (const QAction* a : edition->actions())
                items << a->objectName() + QLatin1Char(' ') + a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        // Order matters: the 1.0.4 list ends with MenuItem26 before MenuItem33, and since no entry
        // carries " (off)", every action must be enabled.
        QCOMPARE(items, QStringList({"Számlázó program 1.0.4", "MenuItem28 Rendszeradatok", "MenuItem29 Ügyfelek",
                                     "MenuItem30 Cikktörzs", "MenuItem31 Naptár", "MenuItem32 Települések",
                                     "MenuItem26 Belfőldi számlák", "MenuItem33 Hang", "Számlázó program 2.0.0",
                                     "MenuItem21 Rendszeradatok", "MenuItem22 Ügyféltörzs", "MenuItem25 Cikktörzs"}));
        // The message strip uzenet must start hidden.
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("uzenet"))->isVisible());
    }

    // Accents through 852, the fax number also as tax number, no street address, a memo read whole.
    void customers104()
    {
        WorkDir dir(false);
        Tfomenu window;
        // Registering windows and creating the long-lived ones makes shell::instance find the
        // Tfugyfelek register; its Table1 dataset is opened before the import so the test can
        // check that an open register picks up the new rows.
        registers::registerWindows();
        shell::createLongLivedWindows();
        // A row that must be gone afterwards: the final count of 2 equals the source's row count,
        // so the import replaces the table rather than appending.
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('99999', 'Régi')"));
        auto* register_ = shell::instance(QStringLiteral("Tfugyfelek"))->findChild<db::Dataset*>(QStringLiteral("Table1"));
        register_->open();
        // 600 repeated characters make the memo far longer than any C field here, so a truncated
        // or partly read memo would not match.
        const QString memo = QStringLiteral("Megjegyzés ") + QString(600, QChar(0x151)) + QStringLiteral(" vége");
        write(dir, QStringLiteral("forras/UGYFELEK.DBF"),
              customerTable({{"00001", "Árvíztűrő Kft.", "Tükörfúrógép", "1111", 12, "Győr", "11700000-1", "1234",
                             "12345678-1-11", memo, "átutalás", 8, 5, "Fő utca 1."},
                            {"00002", "Őz Bt.", QVariant(), "9999", QVariant(), "Pécs", QVariant(), QVariant(),
                             QVariant(), QVariant(), "kp", QVariant(), QVariant(), QVariant()}}));
        window.MenuItem29Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{kDone104});
        // Only row 00001 appears because row 00002's nulls make its || result NULL. Traced:
        // TAVOLSAG 12 comes back as 12.0, TELEFAX 12345678-1-11 also fills ADOSZAM, and CIM is
        // null even though the source has a street address.
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || ';' || NEV1 || ';' || NEV2 || ';' || IRSZAM || ';' || TAVOLSAG"
                                          " || ';' || VAROS || ';' || BANK || ';' || TELEFON || ';' || TELEFAX || ';' ||"
                                          " ADOSZAM || ';' || FIZMOD || ';' || ATUT_HAT || ';' || KEDVEZMENY ||"
                                          " ';' || ifnull(CIM, 'null') AS r FROM ugyfelek ORDER BY id")),
                 QStringLiteral("00001;Árvíztűrő Kft.;Tükörfúrógép;1111;12.0;Győr;11700000-1;1234;12345678-1-11;"
                                "12345678-1-11;átutalás;8;5;null"));
        QCOMPARE(dir.scalar(QStringLiteral("SELECT INFORMACIO FROM ugyfelek WHERE KOD='00001'")).toString(), memo);
        // Row 00002 is checked separately with ifnull: an absent TELEFAX leaves ADOSZAM null, and
        // an absent TAVOLSAG stays null.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV1 || '|' || ifnull(ADOSZAM, 'null') || '|' || ifnull(TAVOLSAG, 'null')"
                                           " FROM ugyfelek WHERE KOD='00002'")).toString(),
                 QStringLiteral("Őz Bt.|null|null"));
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), 2);
        // the working box went through every row and is hidden; the open register follows
        QVERIFY(!dolgozom->isVisible());
        // The progress label ends on the last row's KOD and NEV1 and the scrollbar on 2, one step
        // per source row.
        QCOMPARE(child<QLabel>(dolgozom, "mitcsinalok")->text(), QStringLiteral("00002 Őz Bt."));
        QCOMPARE(child<QScrollBar>(dolgozom, "hol_tartok")->value(), 2);
        QCOMPARE(register_->recordCount(), 2);
    }

    // 2.5 -> 2 and 3.5 -> 4; the 2.0.0 VAT rate, an integer, arrives as text.
    void products_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Expected per row: KOD;NEV;AFA;KESZLET;BESZAR;ELADAR;OKESZLET;SZAM. KESZLET 2.5 gives 2.0
        // and 3.5 gives 4.0 in both editions; SZAM 3.5 stays 3.5 from the 1.0.4 N(6,1) column but
        // becomes 4.0 from the 2.0.0 'O' column. B2's null SZAM shows as empty.
        QTest::newRow("1.0.4") << int(Level::Four) << "forras" << kDone104
                               << "A1;Ágyú;27;2.0;10.5;4.0;12.0;3.5|B2;Íj;5;4.0;1.0;2.0;2.0;";
        QTest::newRow("2.0.0") << int(Level::Seven) << "forras_fp_szamla200" << kDone200
                               << "A1;Ágyú;27;2.0;10.5;4.0;12.0;4.0|B2;Íj;5;4.0;1.0;2.0;2.0;";
    }

    void products()
    {
        QFETCH(int, level);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        WorkDir dir(false);
        Tfomenu window;
        // Two old rows that must not survive the import; the expected output holds only A1 and B2.
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('OLD', 'régi'), ('OLD2', 'régi')"));
        const bool seven = Level(level) == Level::Seven;
        dbffixture::Table t;
        t.level = Level(level);
        t.columns = {{"KOD", 'C', 5}, {"NEV", 'C', 30}, {"INFORMACIO", 'M'}, {"AFA", seven ? 'I' : 'C', seven ? 0 : 2},
                     {"KESZLET", 'N', 8, 1}, {"BESZAR", 'N', 10, 2}, {"ELADAR", 'N', 10, 2}, {"ITJSZTJ", 'C', 12},
                     {"MEGYSEG", 'C', 5}, {"OKESZLET", 'N', 8, 1}, {"SZAM", seven ? 'O' : 'N', seven ? 0 : 6, seven ? 0 : 1},
                     {"ERTEK", 'N', 10}, {"OERTEK", 'N', 10}, {"EGYSEGAR", 'N', 10}, {"MAXBESZAR", 'N', 10},
                     {"UTBESZAR", 'N', 10}};
        // Values follow the column order above; AFA is given as text or integer to match its
        // column type.
        t.rows = {{"A1", "Ágyú", "ágyú leírása", seven ? QVariant(27) : QVariant("27"), 2.5, 10.5, 3.5, "12.34", "db",
                   12.0, 3.5, 1, 2, 3, 4, 5},
                  {"B2", "Íj", QVariant(), seven ? QVariant(5) : QVariant("5"), 3.5, 1, 1.5, QVariant(), "db", 2.5,
                   QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
        // 1.0.4 sources live in forras, 2.0.0 sources in forras_fp_szamla200, both written here
        // with a lowercase file name.
        write(dir, folder + QStringLiteral("/cikktorzs.dbf"), t);
        if (seven)
            window.MenuItem25Click();
        else
            window.MenuItem30Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{message});
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || ';' || NEV || ';' || AFA || ';' || KESZLET || ';' || BESZAR || ';'"
                                          " || ELADAR || ';' || OKESZLET || ';' || ifnull(SZAM, '') AS r FROM cikktorzs ORDER BY id")),
                 expected);
        // For both editions AFA must be stored as text and KESZLET as real, and the memo is copied
        // as is.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT typeof(AFA) || typeof(KESZLET) || INFORMACIO FROM cikktorzs WHERE KOD='A1'")).toString(),
                 QStringLiteral("textrealágyú leírása"));
        // ERTEK through UTBESZAR (1 to 5) come back as 1.0 to 5.0, showing they are stored as
        // reals, while ITJSZTJ keeps its text 12.34.
        QCOMPARE(dir.scalar(QStringLiteral("SELECT ERTEK || OERTEK || EGYSEGAR || MAXBESZAR || UTBESZAR || MEGYSEG || ITJSZTJ"
                                           " FROM cikktorzs WHERE KOD='A1'")).toString(),
                 QStringLiteral("1.02.03.04.05.0db12.34"));
        // the message strip is hidden again and empty
        auto* strip = window.findChild<QLabel*>(QStringLiteral("uzenet"));
        QVERIFY(!strip->isVisible());
        QVERIFY(strip->text().isEmpty());
        // The working box is hidden after a successful import.
        QVERIFY(!dolgozom->isVisible());
    }

    void settings_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("1.0.4") << int(Level::Four);
        QTest::newRow("2.0.0") << int(Level::Seven);
    }

    // The settings row is replaced by the source's first row.
    void settings()
    {
        QFETCH(int, level);
        WorkDir dir(false);
        Tfomenu window;
        const bool seven = Level(level) == Level::Seven;
        // telephelykod is set beforehand and expected null afterwards, so the settings row is
        // replaced as a whole rather than updated field by field.
        dir.exec(QStringLiteral("UPDATE system SET telephelykod='007', TULAJDONOS='régi'"));
        dbffixture::Table t;
        t.level = Level(level);
        t.columns = {{"AKTEV", 'C', 4}, {"AKTHO", 'C', 2}, {"TULAJDONOS", 'C', 50}, {"ADOSZAM", 'C', 13}, {"CIM", 'C', 40},
                     {"BANK", 'C', 40}, {"VAROS", 'C', 20}, {"IRSZAM", 'C', 4}, {"BDENEV", 'C', 20},
                     {"BDEUTVONAL", 'C', 40}, {"ALAIRAS", 'C', 40}, {"KELLJELSZO", 'L'}, {"KELLKESES", 'L'},
                     {"SZ_SZOVEG", 'M'}, {"K_SZOVEG", 'M'}, {"JELSZO", 'C', 8}, {"KELLSZOVEG", 'L'},
                     {"TULAJDON1", 'C', 50}, {"LEPORELLO", 'L'}, {"PELDANYSZ", seven ? 'I' : 'N', seven ? 0 : 2}};
        // Twenty values in column order; 2.0.0 adds four more columns and values below.
        QVariantList first{"2004", "AM", "Kovács és Társa Kft.", "12345678-2-13", "Fő u. 2.", "OTP", "Szőreg", "6771",
                           "SZAMLA", "C:\\SZAMLA", "Ügyvezető", true, false, "Számla szövege", "Köszönjük!", "titok",
                           true, "Kovács Ödön", false, 3};
        if (seven) {
            t.columns += QVector<Column>{{"KELLOGO", 'L'}, {"TELEFON", 'C', 20}, {"FAX", 'C', 20}, {"EMAIL", 'C', 40}};
            first += QVariantList{true, "06-62-123", "06-62-124", "iroda@example.hu"};
        }
        // The second row differs only in AKTEV, so 2004 in the result shows the first row was
        // taken; the count check shows the second was not added.
        QVariantList second = first;
        second[0] = "2005";
        t.rows = {first, second};
        // The 2.0.0 path is written in mixed case here, unlike the lowercase path in products.
        write(dir, seven ? QStringLiteral("Forras_FP_Szamla200/SYSTEM.DBF") : QStringLiteral("forras/system.dbf"), t);
        if (seven)
            window.MenuItem21Click();
        else
            window.MenuItem28Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{seven ? kDone200 : kDone104});
        QCOMPARE(dir.count(QStringLiteral("system")), 1);
        // Logical fields come back as 1 and 0, so true, false, true, false reads 1010; PELDANYSZ 3
        // must be stored as an integer in both editions.
        QCOMPARE(rows(dir, QStringLiteral("SELECT AKTEV || ';' || AKTHO || ';' || TULAJDONOS || ';' || ADOSZAM || ';' || CIM"
                                          " || ';' || BANK || ';' || VAROS || ';' || IRSZAM || ';' || BDENEV || ';' ||"
                                          " BDEUTVONAL || ';' || ALAIRAS || ';' || kelljelszo || kellkeses || kellszoveg ||"
                                          " leporello || ';' || SZ_SZOVEG || ';' || K_SZOVEG || ';' || JELSZO || ';' ||"
                                          " TULAJDON1 || ';' || PELDANYSZ || typeof(PELDANYSZ) || ';' ||"
                                          " ifnull(telephelykod, 'null') AS r FROM system")),
                 QStringLiteral("2004;AM;Kovács és Társa Kft.;12345678-2-13;Fő u. 2.;OTP;Szőreg;6771;SZAMLA;C:\\SZAMLA;"
                                "Ügyvezető;1010;Számla szövege;Köszönjük!;titok;Kovács Ödön;3integer;null"));
        if (seven)
            QCOMPARE(rows(dir, QStringLiteral("SELECT kelllogo || ';' || telefon || ';' || fax || ';' || email AS r FROM system")),
                     QStringLiteral("1;06-62-123;06-62-124;iroda@example.hu"));
    }

    void smallTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("handler");
        // Each row gives the file name, the target table and the handler name looked up in
        // smallTables.
        QTest::newRow("name days") << "naptar1.dbf" << "naptar1" << "MenuItem31";
        QTest::newRow("towns") << "varosok.dbf" << "varosok" << "MenuItem32";
        QTest::newRow("sounds") << "HANG.DBF" << "hang" << "MenuItem33";
    }

    void smallTables()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, handler);
        WorkDir dir(false);
        Tfomenu window;
        const bool sounds = table == QLatin1String("hang");
        dbffixture::Table t;
        // All three tables share KOD and NEV; only hang has the extra HANGFILE column.
        t.columns = {{"KOD", 'C', 8}, {"NEV", 'C', 25}};
        t.rows = {{"0101", "Újév, Fruzsina"}, {"0102", "Ábel"}};
        if (sounds) {
            t.columns += Column{"HANGFILE", 'C', 30};
            t.rows[0] += "hang/ujev.wav";
            t.rows[1] += "hang/abel.wav";
        }
        // The file is always written in lowercase, whatever the case in the data row.
        write(dir, QStringLiteral("forras/") + file.toLower(), t);
        // Maps the data row's handler name to the Tfomenu member to call.
        const QMap<QString, Handler> handlers{{"MenuItem31", &Tfomenu::MenuItem31Click},
                                              {"MenuItem32", &Tfomenu::MenuItem32Click},
                                              {"MenuItem33", &Tfomenu::MenuItem33Click}};
        (window.*handlers.value(handler))();
        QCOMPARE(ui::Dialogs::shown(), QStringList{kDone104});
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || ';' || NEV %1 AS r FROM %2 ORDER BY id")
                               .arg(sounds ? QStringLiteral("|| ';' || HANGFILE") : QString(), table)),
                 sounds ? QStringLiteral("0101;Újév, Fruzsina;hang/ujev.wav|0102;Ábel;hang/abel.wav")
                        : QStringLiteral("0101;Újév, Fruzsina|0102;Ábel"));
        // The progress label ends on the last row, as in customers104.
        QCOMPARE(child<QLabel>(dolgozom, "mitcsinalok")->text(), QStringLiteral("0102 Ábel"));
    }

    void invoices104()
    {
        WorkDir dir(false);
        Tfomenu window;
        // Old header and item rows that the import must remove; only 2003 invoices appear
        // afterwards.
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES ('2019-00001')"));
        dir.exec(QStringLiteral("INSERT INTO mktet (KOD) VALUES ('2019-00001')"));
        const dbffixture::Table headers = invoiceHeaderTable(
            {{"2003-00001", "00001", "6720", "Kárász utca 5.", 1, 2, "készpénz", 12700, QDate(2003, 1, 2), QDate(2003, 1, 10),
              QDate(2003, 1, 2)}});
        const dbffixture::Table items = invoiceItemTable(
            {{"2003-00001", "A1", "Fűrész", "8205", "00001", 2.5, 4000, 25, "db", QDate(2003, 1, 2), 10000, 2500},
             {"2003-00001", "B2", "Kötél", "", "00001", 1, 200, 25, "m", QDate(2003, 1, 2), 200, 50}});
        // Header and item files use mixed-case names.
        write(dir, QStringLiteral("forras/MSZKIFEJ.dbf"), headers);
        write(dir, QStringLiteral("forras/mktet.DBF"), items);
        window.MenuItem26Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{kDone104});
        // Traced: POTL_FT 1 gives 1.0 and SZAMLFT 12700 gives 12700.0 as reals, NY_PELDANY stays
        // 2, and dates become ISO text.
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || ';' || AVKOD || ';' || AVIRSZAM || ';' || AVCIM || ';' || POTL_FT"
                                          " || ';' || NY_PELDANY || ';' || FIZMOD || ';' || SZAMLFT || ';' || DATUM || ';'"
                                          " || FIZ_HAT || ';' || TELJ_DAT AS r FROM mszkifej")),
                 QStringLiteral("2003-00001;00001;6720;Kárász utca 5.;1.0;2;készpénz;12700.0;2003-01-02;2003-01-10;2003-01-02"));
        // Item B2's empty ITJ becomes null, and AFA 25 and ERTEK 200 come back as reals.
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || ';' || CIKKSZAM || ';' || NEV || ';' || ifnull(ITJ, 'null') || ';'"
                                          " || KESZLET || ';' || EGYSEGAR || ';' || AFA || ';' || MEGYSEG || ';' || DATUM ||"
                                          " ';' || ertek || ';' || AFAERTEK AS r FROM mktet ORDER BY id")),
                 QStringLiteral("2003-00001;A1;Fűrész;8205;2.5;4000.0;25.0;db;2003-01-02;10000.0;2500.0|"
                                "2003-00001;B2;Kötél;null;1.0;200.0;25.0;m;2003-01-02;200.0;50.0"));
        // After both files, the progress label shows the last item's invoice code and name.
        QCOMPARE(child<QLabel>(dolgozom, "mitcsinalok")->text(), QStringLiteral("2003-00001 Kötél"));
    }

    // 2.0.0 texts are copied as read: UTF-8, or the code page the table's header names.
    void customers200_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::newRow("Windows-1250") << "CP1250";
        QTest::newRow("UTF-8") << "UTF-8";
    }

    void customers200()
    {
        QFETCH(QString, codePage);
        WorkDir dir(false);
        Tfomenu window;
        registers::registerWindows();
        shell::createLongLivedWindows();
        // Two old rows, so the register count of 1 afterwards shows both were removed.
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('99999', 'Régi'), ('99998', 'Régi')"));
        auto* register_ = shell::instance(QStringLiteral("Tfugyfelek"))->findChild<db::Dataset*>(QStringLiteral("Table1"));
        register_->open();
        dbffixture::Table t;
        t.level = Level::Seven;
        // The header's code page is set from the data row, so both encodings must give the same
        // stored text.
        t.codePage = codePage;
        t.columns = {{"KOD", 'C', 5}, {"NEV1", 'C', 40}, {"NEV2", 'C', 40}, {"IRSZAM", 'C', 4}, {"TAVOLSAG", 'I'},
                     {"VAROS", 'C', 20}, {"BANK", 'C', 30}, {"TELEFON", 'C', 15}, {"TELEFAX", 'C', 15},
                     {"INFORMACIO", 'M'}, {"FIZMOD", 'C', 10}, {"ATUT_HAT", 'N', 3}, {"ADOSZAM", 'C', 13},
                     {"CIM", 'C', 30}};
        // TAVOLSAG is an 'I' column here and comes back as 12.0; CIM is null afterwards though the
        // source has an address, as in 1.0.4.
        t.rows = {{"00001", "Szőke Őrs Bt.", "Ügyvéd", "6000", 12, "Kecskemét", "OTP", "1", "2", "Jó ügyfél", "kp", 8,
                   "12345678-1-03", "Fő tér 1."}};
        write(dir, QStringLiteral("forras_fp_szamla200/ugyfelek.dbf"), t);
        window.MenuItem22Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{kDone200});
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || ';' || NEV1 || ';' || NEV2 || ';' || IRSZAM || ';' || TAVOLSAG ||"
                                          " ';' || VAROS || ';' || BANK || ';' || TELEFON || ';' || TELEFAX || ';' ||"
                                          " INFORMACIO || ';' || FIZMOD || ';' || ATUT_HAT || ';' || ADOSZAM || ';' ||"
                                          " ifnull(CIM, 'null') AS r FROM ugyfelek")),
                 QStringLiteral("00001;Szőke Őrs Bt.;Ügyvéd;6000;12.0;Kecskemét;OTP;1;2;Jó ügyfél;kp;8;12345678-1-03;null"));
        QCOMPARE(register_->recordCount(), 1);
        QVERIFY(!dolgozom->isVisible());
    }

    void emptySourceEmptiesTheTarget()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD) VALUES ('00001')"));
        write(dir, QStringLiteral("forras_fp_szamla200/ugyfelek.dbf"),
              [] {
                  // An empty 2.0.0 customer table: the 1.0.4 layout plus the BANK and ADOSZAM
                  // columns, so no missing-column error is raised.
                  dbffixture::Table t = customerTable({});
                  t.level = Level::Seven;
                  t.columns.append(Column{"BANK", 'C', 30});
                  t.columns.append(Column{"ADOSZAM", 'C', 13});
                  return t;
              }());
        window.MenuItem22Click();
        QCOMPARE(ui::Dialogs::shown(), QStringList{kDone200});
        // Unlike the settings import, an empty source is accepted and empties the target.
        QCOMPARE(dir.count(QStringLiteral("ugyfelek")), 0);
    }

    // Nothing is emptied when a source cannot be opened or read; the message names it.
    void faultsLeaveTheTarget_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("message");
        // Each row gives a setup word, read by faultsLeaveTheTarget, and the parts the error
        // message must contain; an empty setup writes nothing, so the source folder is missing.
        QTest::newRow("no folder") << "" << QStringList{"\"forras\" mappa"};
        QTest::newRow("no table") << "other" << QStringList{"\"ugyfelek.dbf\" tábla", "forras"};
        QTest::newRow("damaged header") << "damaged" << QStringList{"ugyfelek.dbf", "Hibás dBase fájl"};
        QTest::newRow("no memo file") << "no memo" << QStringList{"ugyfelek.dbf", "memófájl"};
        QTest::newRow("missing column") << "no column" << QStringList{"ugyfelek.dbf", "nincs TELEFAX mező"};
        QTest::newRow("bad number in row 3") << "bad number" << QStringList{"ugyfelek.dbf, 3. sor", "TAVOLSAG", "nem szám"};
        QTest::newRow("bad memo pointer in row 2") << "bad memo" << QStringList{"ugyfelek.dbf, 2. sor", "INFORMACIO", "memóblokk"};
        QTest::newRow("row 2 refused by the database") << "refused" << QStringList{"ugyfelek.dbf, 2. sor", "tiltva"};
    }

    void faultsLeaveTheTarget()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, message);
        WorkDir dir(false);
        Tfomenu window;
        // Two rows that every fault case must leave untouched.
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00007', 'Megmarad'), ('00008', 'Ez is')"));
        // Each row has a memo, so a memo file is written beside the table, which "no memo" then
        // deletes.
        dbffixture::Table t = customerTable({{"00001", "Első", "", "1111", 1, "", "", "", "", "memo", "", 1, 1, ""},
                                            {"00002", "Második", "", "1111", 1, "", "", "", "", "memo", "", 1, 1, ""},
                                            {"00003", "Harmadik", "", "1111", 1, "", "", "", "", "memo", "", 1, 1, ""}});
        const QString file = dir.file(QStringLiteral("forras/ugyfelek.dbf"));
        // "other" writes a table under a different name, so the folder exists but ugyfelek.dbf
        // does not.
        if (setup == QLatin1String("other"))
            write(dir, QStringLiteral("forras/cikktorzs.dbf"), t);
        else if (!setup.isEmpty()) {
            if (setup == QLatin1String("no column"))
                t.columns[8].name = QStringLiteral("FAX");
            if (setup == QLatin1String("bad number"))
                t.rows[2][4] = QStringLiteral("1x");
            write(dir, QStringLiteral("forras/ugyfelek.dbf"), t);
            if (setup == QLatin1String("damaged"))
                dbffixture::patch(file, 10, QByteArray("\x01\x00", 2));
            if (setup == QLatin1String("refused"))
                dir.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ugyfelek WHEN NEW.KOD = '00002' "
                                        "BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
            if (setup == QLatin1String("no memo"))
                QFile::remove(dir.file(QStringLiteral("forras/ugyfelek.dbt")));
            if (setup == QLatin1String("bad memo")) {
                // the second record's memo pointer (after the flag, KOD, NEV1 ... TELEFAX)
                const int header = 32 + 32 * t.columns.size() + 1;
                // One deletion flag byte plus all field widths: 230 bytes per record.
                const int record = 1 + 5 + 40 + 40 + 4 + 5 + 20 + 30 + 15 + 15 + 10 + 10 + 3 + 2 + 30;
                // 481 + 230 + 175 = 886, the start of the second record's 10-byte INFORMACIO
                // pointer, replaced with a large block number.
                dbffixture::patch(file, header + record + 1 + 5 + 40 + 40 + 4 + 5 + 20 + 30 + 15 + 15, "    999999");
            }
        }
        // Whatever the fault, the error must name its parts, the working box must be hidden, no
        // other dialog may be shown, and both old rows must remain.
        const QString error = failure(window, &Tfomenu::MenuItem29Click);
        for (const QString& part : message)
            QVERIFY2(error.contains(part), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("stayed")), qPrintable(error));
        QVERIFY(ui::Dialogs::shown().isEmpty());
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || NEV1 AS r FROM ugyfelek ORDER BY id")),
                 QStringLiteral("00007Megmarad|00008Ez is"));
    }

    // A text byte that the 1250 table's code page does not define stops the import with the file,
    // the row and the field named; nothing is stored in its place.
    void undefinedByteLeavesTheTarget_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("message");
        // Each row gives the column index to overwrite in row 2, the raw bytes to put there and
        // the parts the error must name.
        QTest::newRow("name") << 1 << QByteArray("Kis\x81r Bt.") << QStringList{"ugyfelek.dbf, 2. sor", "NEV1", "0x81", "CP1250"};
        QTest::newRow("memo") << 9 << QByteArray("Fizet\x90s") << QStringList{"ugyfelek.dbf, 2. sor", "INFORMACIO", "0x90"};
    }

    void undefinedByteLeavesTheTarget()
    {
        QFETCH(int, column);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, message);
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00007', 'Megmarad')"));
        dbffixture::Table t = customerTable({{"00001", "Első", "", "1111", 1, "", "", "", "", "memo", "", 1, 1, ""},
                                            {"00002", "Második", "", "1111", 1, "", "", "", "", "memo", "", 1, 1, ""}});
        // A 2.0.0 table in CP1250; BANK and ADOSZAM are appended, with empty values for both rows,
        // to match that edition's layout.
        t.level = Level::Seven;
        t.codePage = QStringLiteral("CP1250");
        t.columns.append(Column{"BANK", 'C', 30});
        t.columns.append(Column{"ADOSZAM", 'C', 13});
        for (QVariantList& row : t.rows)
            row << "" << "";
        // The bytes are set as a QByteArray in the second row, so the first row converts before
        // the fault.
        t.rows[1][column] = bytes;
        write(dir, QStringLiteral("forras_fp_szamla200/ugyfelek.dbf"), t);
        const QString error = failure(window, &Tfomenu::MenuItem22Click);
        for (const QString& part : message)
            QVERIFY2(error.contains(part), qPrintable(error));
        // Besides naming the place, the message must say that the data did not change.
        QVERIFY2(error.contains(QStringLiteral("Az adatok nem változtak.")), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("stayed")), qPrintable(error));
        QVERIFY(ui::Dialogs::shown().isEmpty());
        // The old row must remain.
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD || NEV1 AS r FROM ugyfelek ORDER BY id")), QStringLiteral("00007Megmarad"));
    }

    // The invoice import is one transaction: failing items keep the old headers too.
    void failingItemsKeepTheOldInvoices()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD) VALUES ('2019-00001')"));
        dir.exec(QStringLiteral("INSERT INTO mktet (KOD) VALUES ('2019-00001')"));
        // A valid header row and an item row whose DATUM is "20031399", which is not a valid date.
        const dbffixture::Table headers =
            invoiceHeaderTable({{"2003-00001", "00001", "6720", "", 1, 2, "", 1, QDate(2003, 1, 2), QDate(2003, 1, 2), QDate(2003, 1, 2)}});
        const dbffixture::Table items = invoiceItemTable({{"2003-00001", "A1", "Fűrész", "", "", 1, 1, 25, "", "20031399", 1, 1}});
        write(dir, QStringLiteral("forras/mszkifej.dbf"), headers);
        write(dir, QStringLiteral("forras/mktet.dbf"), items);
        const QString error = failure(window, &Tfomenu::MenuItem26Click);
        // The error must name the items file, row 1 and DATUM.
        QVERIFY2(error.contains(QStringLiteral("mktet.dbf, 1. sor")) && error.contains(QStringLiteral("DATUM")), qPrintable(error));
        // Both tables keep their old row, so the headers' successful import was undone when the
        // items failed.
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD AS r FROM mszkifej")), QStringLiteral("2019-00001"));
        QCOMPARE(rows(dir, QStringLiteral("SELECT KOD AS r FROM mktet")), QStringLiteral("2019-00001"));
    }

    void emptySettingsSourceKeepsTheRow()
    {
        WorkDir dir(false);
        Tfomenu window;
        dir.exec(QStringLiteral("UPDATE system SET TULAJDONOS='Megmarad'"));
        // A 1.0.4 settings table with all columns but no rows.
        dbffixture::Table t;
        t.columns = {{"AKTEV", 'C', 4}, {"AKTHO", 'C', 2}, {"TULAJDONOS", 'C', 50}, {"ADOSZAM", 'C', 13}, {"CIM", 'C', 40},
                     {"BANK", 'C', 40}, {"VAROS", 'C', 20}, {"IRSZAM", 'C', 4}, {"BDENEV", 'C', 20},
                     {"BDEUTVONAL", 'C', 40}, {"ALAIRAS", 'C', 40}, {"KELLJELSZO", 'L'}, {"KELLKESES", 'L'},
                     {"SZ_SZOVEG", 'M'}, {"K_SZOVEG", 'M'}, {"JELSZO", 'C', 8}, {"KELLSZOVEG", 'L'},
                     {"TULAJDON1", 'C', 50}, {"LEPORELLO", 'L'}, {"PELDANYSZ", 'N', 2}};
        write(dir, QStringLiteral("forras/system.dbf"), t);
        // Unlike an empty customer source, an empty settings source is an error naming system.dbf,
        // and the existing row is kept.
        const QString error = failure(window, &Tfomenu::MenuItem28Click);
        QVERIFY2(error.contains(QStringLiteral("system.dbf")), qPrintable(error));
        QCOMPARE(rows(dir, QStringLiteral("SELECT TULAJDONOS AS r FROM system")), QStringLiteral("Megmarad"));
    }
};

// QTEST_MAIN supplies main and runs every private slot; the .moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLegacyImport)
#include "test_legacyimport.moc"
