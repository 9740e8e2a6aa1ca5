// The registers' incremental search, the selection protocol and the substring filter.

#include "registertest.h"

#include "registers/incrementalsearch.h"
#include "registers/registerwindows.h"
#include "shell/registry.h"
#include "shell/startup.h"
#include "shell/tfomenu.h"
#include "registers/tfforaktar.h"
#include "registers/tfugyfelek.h"
#include "registers/titjsztj.h"
#include "registers/tvarosok.h"
#include "shell/globals.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Products in code order: 00120 12000 12500 A0001 A12 B0001 C0001 C0002 D0001 E0001 E0002.
// Names in name order (UTF-8 bytes): "50% ..." "Ablak" "Alma piros" "Csavar ..." "E00011 ..." "Ecset"
// "Körte" "Zab" "ablakkeret fenyő" "xilofon" "Árvíztűrő tükörfúrógép".
const QList<QStringList> kProducts = {
    {"A12", "Alma piros"},
    {"00120", "Ablak"},
    {"12000", "ablakkeret fenyő"},
    {"12500", "Árvíztűrő tükörfúrógép"},
    {"A0001", "Zab"},
    {"B0001", "Körte"},
    {"C0001", "Csavar hatlapfejű"},
    {"C0002", "50% kedvezmény"},
    {"D0001", "xilofon"},
    {"E0001", "Ecset"},
    {"E0002", "E00011 tömítés"},
};

// Names whose byte order differs from the alphabetical one: accented capitals, ö/ő/ü/ű, mixed case.
const QList<QStringList> kNames = {
    {"1001", "Mosonmagyaróvár"},
    {"1002", "Mátészalka"},
    {"1003", "Zalaegerszeg"},
    {"1004", "Ózd"},
    {"1005", "Orosháza"},
    {"1006", "Öttevény"},
    {"1007", "öböl"},
    {"1008", "Őrbottyán"},
    {"1009", "Üllő"},
    {"1010", "Ugod"},
    {"1011", "Érd"},
    {"1012", "Eger"},
    {"1013", "Ács"},
    {"1014", "abony"},
    {"1015", "mályva"},
    {"1016", "Budapest"},
    {"1017", "ÁBRAHÁMHEGY"},
};

// The names the grid shows, top to bottom.
QStringList gridNames(registers::RegisterWindow& w)
{
    // Collects the names from kNames so that only cells holding one of them count. Cells in the
    // grid's other columns are skipped, and a row with no such name adds nothing. The break takes
    // the first matching column, so each row adds at most one name.
    QStringList names;
    for (const QStringList& row : kNames)
        names << row.at(1);
    QStringList shown;
    QAbstractItemModel* model = w.grid()->model();
    // Reads the model row by row, so the result follows what the grid shows now, after any sort or
    // filter, and not the dataset's stored order.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text = model->data(model->index(r, c)).toString();
            if (names.contains(text)) {
                shown << text;
                break;
            }
        }
    return shown;
}

// Codes in the dataset's record order. The tests compare this list against the order a sort mode
// or a filter should give.
QStringList visibleCodes(registers::RegisterWindow& w)
{
    // An empty or fully filtered dataset gives an empty list.
    QStringList codes;
    for (int i = 0; i < w.Table1->recordCount(); ++i)
        codes << w.Table1->valueAt(i, QStringLiteral("KOD")).toString();
    return codes;
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    // Sounds are on for every test, so each miss plays "nincs" and the process runner records it.
    // A test that needs silence switches them off itself.
    void init()
    {
        shell::globals().sounds_enabled = true;
    }

    void cleanup()
    {
        // Switched off again, so a test that turned them off or on leaves the same state behind.
        shell::globals().sounds_enabled = false;
    }

    // Each text is typed into the product register's grid one character at a time.
    void keystrokes_data()
    {
        // Each row gives the typed text, the expected search text, the current code, and how many
        // times "nincs" played.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");        // after the last keystroke
        QTest::addColumn<QString>("betuk");
        QTest::addColumn<QString>("current");   // KOD of the current row
        QTest::addColumn<int>("nincs");         // "nincs" played this often

        // The code column is searched first, in code order: 00120, 12000, 12500, and so on. "12"
        // first meets 12000, and "125" first meets 12500.
        QTest::newRow("code prefix") << "12" << true << "12" << "12000" << 0;
        QTest::newRow("longer code prefix") << "125" << true << "125" << "12500" << 0;
        QTest::newRow("whole code") << "B0001" << true << "B0001" << "B0001" << 0;
        // Both A0001 and A12 begin with "A", and A0001 comes first in code order. "A1" then passes
        // A0001 and reaches A12.
        QTest::newRow("upper-case code") << "A" << true << "A" << "A0001" << 0;
        QTest::newRow("code after a first hit") << "A1" << true << "A1" << "A12" << 0;
        // No code begins with "Ab" or "Cs", so the name column decides. "Ab" lands on Ablak
        // (00120) and "Cs" lands on Csavar (C0001).
        QTest::newRow("name prefix") << "Ab" << true << "Ab" << "00120" << 0;
        QTest::newRow("name found after the code search") << "Cs" << true << "Cs" << "C0001" << 0;
        // a: A0001 is located ignoring case and rejected, then Ablak likewise; the row stays on Ablak
        QTest::newRow("lower case rejected by the exact test") << "a" << false << "" << "00120" << 1;
        QTest::newRow("lower-case name") << "xi" << true << "xi" << "D0001" << 0;
        // Á, í and ű take two UTF-8 bytes each, so "Árvíztű" is 10 bytes and is found. One more
        // letter makes 11 bytes and is a miss, which shows the typed text is capped at 10 bytes,
        // not at 10 letters.
        QTest::newRow("accented name, 10 bytes") << "Árvíztű" << true << "Árvíztű" << "12500" << 0;
        QTest::newRow("accented name, 11 bytes in 8 letters") << "Árvíztűr" << false << "" << "12500" << 1;
        QTest::newRow("ten characters") << "Csavar hat" << true << "Csavar hat" << "C0001" << 0;
        QTest::newRow("over-long text") << "Csavar hatl" << false << "" << "C0001" << 1;
        // "E0001" still reaches the codes at five characters. At six characters, "E00011" is
        // matched only against names, and it lands on "E00011 tömítés" (E0002), not on E0001.
        QTest::newRow("five characters reach the codes") << "E0001" << true << "E0001" << "E0001" << 0;
        QTest::newRow("six characters only the names") << "E00011" << true << "E00011" << "E0002" << 0;
        // Both % and _ are taken as plain characters, not as wildcards. "50%" finds only "50%
        // kedvezmény", and "_" finds nothing.
        QTest::newRow("percent sign is a character") << "50%" << true << "50%" << "C0002" << 0;
        // A miss after a hit empties the search field but leaves the row where the hit put it.
        // "QB" misses on Q, which empties the field, so B starts a new search that lands on B0001.
        QTest::newRow("miss after a hit") << "Abx" << false << "" << "00120" << 1;
        QTest::newRow("miss, then a new search") << "QB" << true << "B" << "B0001" << 1;
        QTest::newRow("underscore matches nothing") << "_" << false << "" << "00120" << 1;
    }

    void keystrokes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(QString, betuk);
        QFETCH(QString, current);
        QFETCH(int, nincs);
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        Tfforaktar products;
        // the first row in code order, so that a miss that moves nothing is seen as staying there
        products.Table1->first();
        // Launches recorded while the window was being built are cleared, so only those caused by
        // the typing are counted.
        ui::ProcessRunner::clearRecorded();
        typeInGrid(products, typed);
        QCOMPARE(products.searchText(), betuk);
        // The search field is empty exactly when the last keystroke missed, so the expected text
        // also encodes the outcome.
        QCOMPARE(!betuk.isEmpty(), found);
        QCOMPARE(products.Table1->text(QStringLiteral("KOD")), current);
        // Every miss is counted twice: once where the sound left its trace in the work directory,
        // and once as one recorded process launch.
        QCOMPARE(nincsPlayed(dir), nincs);
        QCOMPARE(ui::ProcessRunner::recorded().size(), nincs);
        // the table is ordered by the sort mode again, and the grid shows the current row
        QCOMPARE(products.Table1->order(), QStringLiteral("KOD"));
        // The grid's highlighted row must be the dataset's position, or the user would see a
        // different row from the one the search made current.
        QCOMPARE(highlightedRow(products), products.Table1->position());
    }

    // The search engine on its own, as the bench drives it.
    void engine()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        db::Dataset table(QStringLiteral("cikktorzs"));
        table.open();
        // The search is given the code column first and the name column second, the same pair the
        // product register searches.
        registers::IncrementalSearch search(&table, QStringLiteral("KOD"), QStringLiteral("NEV"));
        // the index holds the rows in the order SQLite gives the dataset, NULL and empty texts included,
        // and a name the alphabet ignores whole (a soft hyphen), which still comes after the empty one
        dir.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('z', '\u00AD'), (NULL, ''), ('', NULL), ('a', 'Ä'), ('A', 'ä')"));
        // The rows were inserted behind the dataset, and the expected order is read straight from
        // the table. The build must therefore include them, NULL and empty values too.
        search.build();
        // Both orders are checked against SQLite itself, codes plainly and names with the MAGYAR
        // collation. Ties are broken by rowid, so equal keys keep their insertion order.
        for (const bool byName : {false, true}) {
            QSqlQuery q = db::Connection::query(byName ? QStringLiteral("SELECT rowid FROM cikktorzs ORDER BY NEV COLLATE MAGYAR, rowid")
                                                       : QStringLiteral("SELECT rowid FROM cikktorzs ORDER BY KOD, rowid"));
            std::vector<qint64> order;
            while (q.next())
                order.push_back(q.value(0).toLongLong());
            QCOMPARE(search.orderedIds(byName), order);
        }
        // The odd rows are dropped and the dataset refreshed, so the typing below sees only the
        // eleven products.
        dir.exec(QStringLiteral("DELETE FROM cikktorzs WHERE NEV IS NULL OR NEV IN ('', 'Ä', 'ä') OR KOD = 'z'"));
        table.refresh();
        QString betuk;
        // The text builds up in betuk across calls. No code begins with "K", so the name Körte is
        // found, and "Kö" then still fits Körte.
        QVERIFY(search.type(betuk, QStringLiteral("K"), 1));
        QCOMPARE(table.text(QStringLiteral("NEV")), QStringLiteral("Körte"));
        QVERIFY(search.type(betuk, QStringLiteral("ö"), 1));
        QCOMPARE(betuk, QStringLiteral("Kö"));
        // A miss returns false and also empties betuk, the same behaviour the register shows when
        // its field is cleared.
        QVERIFY(!search.type(betuk, QStringLiteral("x"), 1));
        QCOMPARE(betuk, QString());
        // The name search leaves the dataset ordered by code, as it was before.
        QCOMPARE(table.order(), QStringLiteral("KOD"));
        // a row stored after the index was built is found
        table.append();
        table.setValue(QStringLiteral("KOD"), QStringLiteral("F0001"));
        table.setValue(QStringLiteral("NEV"), QStringLiteral("Fogó"));
        // The post alone must bring the new row into the index; build is not called again.
        table.post();
        betuk.clear();
        QVERIFY(search.type(betuk, QStringLiteral("F"), 1));
        QCOMPARE(table.text(QStringLiteral("NEV")), QStringLiteral("Fogó"));
        // a deleted row is no longer found
        table.remove();
        betuk.clear();
        QVERIFY(!search.type(betuk, QStringLiteral("F"), 1));
    }

    // A keystroke finds the first row in the column's order whose text begins with the typed text
    // ignoring case (which must then match as typed), also among rows the index placed or dropped
    // after it was built.
    void firstMatchInOrder_data()
    {
        QTest::addColumn<QString>("change");    // "insert KOD NEV", "edit KOD NEV" or "delete KOD"; empty: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");     // the code of the row found; empty: none
        // Here the names are searched in byte order, so "Ablak" comes before "ablakkeret fenyő".
        // "ab" first meets Ablak ignoring case, the exact test rejects it, and the search stops
        // there instead of going on to ablakkeret. Once 00120 is deleted, ablakkeret (12000) is
        // the first match.
        QTest::newRow("code") << "" << "A1" << "A12";
        QTest::newRow("name") << "" << "Kö" << "B0001";
        QTest::newRow("first in order differs in case") << "" << "ab" << "";
        // "Kör" sorts before "Körte", so the new row wins. "Körtefa" sorts after it, so B0001
        // stays the first match.
        QTest::newRow("new row earlier in name order") << "insert F0001 Kör" << "Kö" << "F0001";
        QTest::newRow("new row later in name order") << "insert F0001 Körtefa" << "Kö" << "B0001";
        QTest::newRow("edit takes the match away") << "edit B0001 Zab2" << "Kö" << "";
        // "Ár" sorts before "Árvíztűrő…", so the edited D0001 becomes the first match instead of
        // 12500.
        QTest::newRow("edit makes an earlier match") << "edit D0001 Ár" << "Ár" << "D0001";
        QTest::newRow("delete the first match") << "delete 00120" << "ab" << "12000";
    }

    void firstMatchInOrder()
    {
        QFETCH(QString, change);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        db::Dataset table(QStringLiteral("cikktorzs"));
        table.setOrder(QStringLiteral("KOD"));
        table.open();
        registers::IncrementalSearch search(&table, QStringLiteral("KOD"), QStringLiteral("NEV"));
        search.build();
        // The change text is split into words: the verb, the code, and then the name.
        const QStringList words = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.at(0) == QLatin1String("delete")) {
            QVERIFY(table.locateExact(QStringLiteral("KOD"), words.at(1)));
            // The delete goes through the search object, on the row just located.
            search.removeCurrent();
        } else if (!words.isEmpty()) {
            if (words.at(0) == QLatin1String("edit")) {
                QVERIFY(table.locateExact(QStringLiteral("KOD"), words.at(1)));
                table.edit();
            } else {
                table.append();
                table.setValue(QStringLiteral("KOD"), words.at(1));
            }
            // The name words are joined again, so a name with spaces survives the split.
            table.setValue(QStringLiteral("NEV"), words.mid(2).join(QLatin1Char(' ')));
            table.post();
        }
        // The index must still count as built, so the match below comes from the index following
        // the change in place.
        QVERIFY(search.isBuilt());
        // The cursor starts on the first row, and a found row must be reached by the search
        // itself.
        table.first();
        QString betuk;
        // A true result must go with an expected code, and a false one with none.
        QCOMPARE(search.type(betuk, typed, 1), !found.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(table.text(QStringLiteral("KOD")), found);
    }

    // The index follows posts and deletes in place and stays the order a fresh index has.
    void indexFollowsChanges_data()
    {
        QTest::addColumn<QString>("filter");    // a name filter on the table; empty: none
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");         // followed in place, not built again
        // After each change, the index must equal a fresh index built over the same table, in both
        // orders. Only a refresh throws the index away.
        QTest::newRow("edit a name") << "" << "edit B0001 NEV=Alma zöld" << true;
        QTest::newRow("edit a code") << "" << "edit B0001 KOD=00000" << true;
        QTest::newRow("edit to the same name as another") << "" << "edit B0001 NEV=Ablak" << true;
        QTest::newRow("edit to an accented capital") << "" << "edit B0001 NEV=Ékszer" << true;
        QTest::newRow("new row differing in case only") << "" << "insert F0002 NEV=ablak" << true;
        QTest::newRow("new row") << "" << "insert F0001 NEV=Fogó" << true;
        // Code "0" with name "0" sorts first in both orders, so the row must land at the very
        // front.
        QTest::newRow("new row first in order") << "" << "insert 0 NEV=0" << true;
        // With no assignment, NEV stays unset, so the index has to place a NULL name.
        QTest::newRow("new row without a name") << "" << "insert G0001" << true;
        QTest::newRow("new row with an empty name") << "" << "insert G0002 NEV=" << true;
        QTest::newRow("delete") << "" << "delete A12" << true;
        // Under the "AB" filter, renaming Ablak to Ajtó takes it out of the filtered rows, so the
        // index has to drop it.
        QTest::newRow("filtered: edit leaves the filter") << "AB" << "edit 00120 NEV=Ajtó" << true;
        QTest::newRow("filtered: edit stays") << "AB" << "edit 00120 NEV=Abrosz" << true;
        QTest::newRow("filtered: new row outside") << "AB" << "insert H0001 NEV=Fogó" << true;
        QTest::newRow("filtered: new row inside") << "AB" << "insert H0002 NEV=Kabát" << true;
        QTest::newRow("refresh") << "" << "refresh" << false;
    }

    void indexFollowsChanges()
    {
        QFETCH(QString, filter);
        QFETCH(QString, change);
        QFETCH(bool, kept);
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        // filterKey is applied to both the filter text and each name. Matching is therefore as
        // case-blind as the register's substring filter, which finds Zab for "AB".
        auto accept = [wanted = registers::filterKey(filter)](const QString& name) { return registers::filterKey(name).contains(wanted); };
        auto open = [&](db::Dataset& table, registers::IncrementalSearch& search) {
            table.setOrder(QStringLiteral("KOD"));
            if (!filter.isEmpty()) {
                // The same predicate goes to the index and to the dataset, so both agree on which
                // rows exist. The fresh index built for comparison gets the same predicate.
                search.setRowFilter(QStringLiteral("NEV"), accept);
                table.setFilter([accept](const db::Dataset& d) { return accept(d.text(QStringLiteral("NEV"))); });
            }
            // The dataset is opened before the index is built from it.
            table.open();
            search.build();
        };
        db::Dataset table(QStringLiteral("cikktorzs"));
        registers::IncrementalSearch search(&table, QStringLiteral("KOD"), QStringLiteral("NEV"));
        open(table, search);

        // "NEV=Alma zöld" splits into two words here. They are joined again below before the split
        // at '='.
        const QStringList words = change.split(QLatin1Char(' '));
        const QString what = words.at(0);
        if (what == QLatin1String("refresh")) {
            table.refresh();
        } else if (what == QLatin1String("delete")) {
            QVERIFY(table.locateExact(QStringLiteral("KOD"), words.at(1)));
            search.removeCurrent();
        } else {
            if (what == QLatin1String("edit")) {
                QVERIFY(table.locateExact(QStringLiteral("KOD"), words.at(1)));
                table.edit();
            } else {
                table.append();
                table.setValue(QStringLiteral("KOD"), words.at(1));
            }
            // A word list of two or fewer means there is no assignment, so the row is posted with
            // only its code set.
            if (words.size() > 2) {
                const QString assignment = words.mid(2).join(QLatin1Char(' '));
                // For "NEV=" the value after '=' is empty, which stores an empty name rather than
                // NULL.
                const int eq = int(assignment.indexOf(QLatin1Char('=')));
                table.setValue(assignment.left(eq), assignment.mid(eq + 1));
            }
            table.post();
        }
        // Every row except "refresh" expects the index to have followed the change in place;
        // "refresh" expects it to be discarded.
        QCOMPARE(search.isBuilt(), kept);

        db::Dataset fresh(QStringLiteral("cikktorzs"));
        registers::IncrementalSearch freshSearch(&fresh, QStringLiteral("KOD"), QStringLiteral("NEV"));
        open(fresh, freshSearch);
        // A discarded index is rebuilt here, so the order comparison below holds for the refresh
        // case too.
        if (!search.isBuilt())
            search.build();
        QCOMPARE(search.orderedIds(false), freshSearch.orderedIds(false));
        QCOMPARE(search.orderedIds(true), freshSearch.orderedIds(true));
        // Under a filter the index holds only the rows the dataset shows, so its size must equal
        // the dataset's record count.
        QCOMPARE(int(search.orderedIds(false).size()), table.recordCount());
    }

    // An empty register: every keystroke empties the field and plays "nincs".
    void emptyRegister_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("products") << "Tfforaktar";
        QTest::newRow("customers") << "Tfugyfelek";
        QTest::newRow("classification codes") << "Titjsztj";
        QTest::newRow("towns") << "Tvarosok";
    }

    void emptyRegister()
    {
        QFETCH(QString, window);
        WorkDir dir;
        // All four registers' tables are emptied, whichever window the row names.
        for (const char* table : {"cikktorzs", "ugyfelek", "itjsztj", "varosok"})
            dir.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        std::unique_ptr<registers::RegisterWindow> w;
        if (window == QLatin1String("Tfforaktar"))
            w = std::make_unique<Tfforaktar>();
        else if (window == QLatin1String("Tfugyfelek"))
            w = std::make_unique<Tfugyfelek>();
        else if (window == QLatin1String("Titjsztj"))
            w = std::make_unique<Titjsztj>();
        else
            w = std::make_unique<Tvarosok>();
        ui::ProcessRunner::clearRecorded();
        // "1a" is two keystrokes on an empty table. Both miss, so the field stays empty and the
        // sound plays twice.
        typeInGrid(*w, QStringLiteral("1a"));
        QCOMPARE(w->searchText(), QString());
        QCOMPARE(nincsPlayed(dir), 2);
        // Each miss runs the same command: hang.sh with the nincs.wav path, and its output
        // redirected to hanghiba.txt.
        QCOMPARE(ui::ProcessRunner::recorded(),
                 QList<QStringList>({{"hang.sh", dir.file("nincs.wav"), ">", "hanghiba.txt"},
                                     {"hang.sh", dir.file("nincs.wav"), ">", "hanghiba.txt"}}));
    }

    void noSoundWhenSoundsAreOff()
    {
        WorkDir dir;
        // This overrides the value init set, for this one test.
        shell::globals().sounds_enabled = false;
        Tfforaktar products;
        ui::ProcessRunner::clearRecorded();
        typeInGrid(products, QStringLiteral("Q"));
        QCOMPARE(products.searchText(), QString());
        // The search field is still emptied, but no process is launched at all.
        QVERIFY(ui::ProcessRunner::recorded().isEmpty());
    }

    // The customer register ordered by name: a hit among the codes leaves it ordered by name.
    void sortModeIsRestored()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"),
                   {{"00001", "Zöld Kft."}, {"00002", "Alfa Bt."}, {"00003", "Béta Zrt."}});
        Tfugyfelek customers;
        // A new customer register starts ordered by code, in sort mode 1.
        QCOMPARE(customers.Table1->order(), QStringLiteral("KOD"));
        QCOMPARE(customers.sortMode(), 1);
        child<QPushButton>(&customers, "SpeedButton_nev")->click();
        QCOMPARE(customers.sortMode(), 2);
        // In name order, Alfa, Béta and Zöld give codes 00002, 00003, 00001.
        QCOMPARE(visibleCodes(customers), QStringList({"00002", "00003", "00001"}));
        // "00001" matches among the codes. The dataset must still end up ordered by name, with
        // Zöld current.
        typeInGrid(customers, QStringLiteral("00001"));
        QCOMPARE(customers.Table1->text(QStringLiteral("NEV1")), QStringLiteral("Zöld Kft."));
        QCOMPARE(customers.Table1->order(), QStringLiteral("NEV1 COLLATE MAGYAR"));
        // Zöld is the third of three names in name order, so the grid highlights row 2.
        QCOMPARE(highlightedRow(customers), 2);
        // Switching back to code order keeps the current row, 00001.
        child<QPushButton>(&customers, "SpeedButton_sorszam")->click();
        QCOMPARE(customers.Table1->order(), QStringLiteral("KOD"));
        QCOMPARE(customers.Table1->text(QStringLiteral("KOD")), QStringLiteral("00001"));
    }

    // Ordered by name, the customer and the town register follow the alphabet: an accented letter
    // sorts with its plain letter, case does not count; the search by name finds in that order.
    void alphabeticalOrder_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("landed");
        QTest::newRow("customers, má") << "ugyfelek" << "má" << "mályva";
        QTest::newRow("customers, ö") << "ugyfelek" << "ö" << "öböl";
        QTest::newRow("customers, Ó") << "ugyfelek" << "Ó" << "Ózd";
        QTest::newRow("customers, É") << "ugyfelek" << "É" << "Érd";
        QTest::newRow("towns, má") << "varosok" << "má" << "mályva";
        QTest::newRow("towns, ö") << "varosok" << "ö" << "öböl";
        QTest::newRow("towns, Ő") << "varosok" << "Ő" << "Őrbottyán";
        QTest::newRow("towns, ÁB") << "varosok" << "ÁB" << "ÁBRAHÁMHEGY";
    }

    void alphabeticalOrder()
    {
        QFETCH(QString, which);
        QFETCH(QString, typed);
        QFETCH(QString, landed);
        WorkDir dir;
        const bool customers = which == QLatin1String("ugyfelek");
        // Customers keep the name in NEV1, towns in NEV. The same seventeen names go into
        // whichever table is used.
        insertRows(dir, which, customers ? QStringLiteral("NEV1") : QStringLiteral("NEV"), kNames);
        std::unique_ptr<registers::RegisterWindow> window;
        if (customers)
            window = std::make_unique<Tfugyfelek>();
        else
            window = std::make_unique<Tvarosok>();
        child<QPushButton>(window.get(), "SpeedButton_nev")->click();
        // The list shows what the collation must do. Á and É sort with A and E: "abony" <
        // "ÁBRAHÁMHEGY" < "Ács" by their second letters b and c. Capitals make no difference:
        // "mályva" < "Mátészalka" because l < t. Ö and Ő form a group after O and within it
        // compare by the following letters, so "öböl" < "Őrbottyán" < "Öttevény". Ü comes after U.
        const QStringList alphabetical = {"abony", "ÁBRAHÁMHEGY", "Ács", "Budapest", "Eger", "Érd", "mályva",
                                          "Mátészalka", "Mosonmagyaróvár", "Orosháza", "Ózd", "öböl", "Őrbottyán",
                                          "Öttevény", "Ugod", "Üllő", "Zalaegerszeg"};
        QCOMPARE(gridNames(*window), alphabetical);
        const QString nameColumn = customers ? QStringLiteral("NEV1") : QStringLiteral("NEV");
        typeInGrid(*window, typed);
        QCOMPARE(window->searchText(), typed);
        QCOMPARE(window->Table1->text(nameColumn), landed);
        // The highlighted grid row must be the landed name's place in the alphabetical list.
        QCOMPARE(highlightedRow(*window), int(alphabetical.indexOf(landed)));
        // the order stays alphabetical after the search
        QCOMPARE(gridNames(*window), alphabetical);
    }

    // Enter in the product register's search field runs the search once more on its text.
    void enterInSearchField()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        Tfforaktar products;
        products.Table1->first();
        auto* betuk = child<QLineEdit>(&products, "betuk");
        // Text is set in the field directly, without keystrokes, so only Enter runs the search:
        // "Kör" lands on Körte (B0001).
        betuk->setText(QStringLiteral("Kör"));
        pressKey(betuk, Qt::Key_Return);
        QCOMPARE(products.Table1->text(QStringLiteral("KOD")), QStringLiteral("B0001"));
        QCOMPARE(products.searchText(), QStringLiteral("Kör"));
        // A miss on Enter empties the field, just as a missed keystroke does.
        betuk->setText(QStringLiteral("Körx"));
        pressKey(betuk, Qt::Key_Return);
        QCOMPARE(products.searchText(), QString());
    }

    // The selection protocol: Enter returns the highlighted row, Esc and "Mégse" the cancel marker.
    void choice_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");    // what the user does in the shown register
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("code");      // the current row's KOD after a choice
        // Every register is run through the same five actions. Codes 0001 to 0004 make the
        // expected rows the same everywhere.
        for (const char* w : {"Tfforaktar", "Tfugyfelek", "Titjsztj", "Tvarosok"}) {
            const QString name = QString::fromLatin1(w);
            // Starting on 0001, two Down presses reach 0003. One Down press followed by the exit
            // button chooses 0002.
            QTest::addRow("%s: two rows down, Enter", w) << name << "down down enter" << true << "0003";
            QTest::addRow("%s: Esc", w) << name << "down esc" << false << "";
            QTest::addRow("%s: exit button", w) << name << "down exit" << true << "0002";
            QTest::addRow("%s: close box", w) << name << "down close" << false << "";
            QTest::addRow("%s: typed, Enter", w) << name << "type4 enter" << true << "0004";
        }
        // Only products and customers show a cancel button, so only they get the "Mégse" rows.
        QTest::newRow("products: Mégse") << "Tfforaktar" << "down cancel" << false << "";
        QTest::newRow("customers: Mégse") << "Tfugyfelek" << "down cancel" << false << "";
    }

    void choice()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(bool, chosen);
        QFETCH(QString, code);
        WorkDir dir;
        const QList<QStringList> rows = {{"0001", "Első"}, {"0002", "Második"}, {"0003", "Harmadik"}, {"0004", "Negyedik"}};
        // The same four rows go into all four tables, so any window opens on 0001 to 0004.
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), rows);
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), rows);
        insertRows(dir, QStringLiteral("itjsztj"), QStringLiteral("NEV"), rows);
        insertRows(dir, QStringLiteral("varosok"), QStringLiteral("NEV"), rows);
        std::unique_ptr<registers::RegisterWindow> w;
        if (window == QLatin1String("Tfforaktar"))
            w = std::make_unique<Tfforaktar>();
        else if (window == QLatin1String("Tfugyfelek"))
            w = std::make_unique<Tfugyfelek>();
        else if (window == QLatin1String("Titjsztj"))
            w = std::make_unique<Titjsztj>();
        else
            w = std::make_unique<Tvarosok>();
        // The cursor starts on 0001, so the number of Down presses fixes the expected code.
        w->Table1->first();
        registers::RegisterWindow* reg = w.get();
        // The callback runs while the register is shown modally. It first checks that the shown
        // window is this register.
        inModal([reg, action](QWidget* shown) {
            QCOMPARE(shown, static_cast<QWidget*>(reg));
            for (const QString& step : action.split(QLatin1Char(' '))) {
                if (step == QLatin1String("down"))
                    pressKey(reg->grid(), Qt::Key_Down);
                else if (step == QLatin1String("enter"))
                    pressKey(reg->grid(), Qt::Key_Return);
                else if (step == QLatin1String("esc"))
                    pressKey(reg->grid(), Qt::Key_Escape);
                else if (step == QLatin1String("exit"))
                    reg->exitButton()->click();
                else if (step == QLatin1String("cancel"))
                    reg->cancelButton()->click();
                else if (step == QLatin1String("close"))
                    reg->close();
                else if (step == QLatin1String("type4"))
                    typeInGrid(*reg, QStringLiteral("0004"));
            }
        });
        // Products and customers are called with an empty preset text and a second argument; the
        // other two registers take no arguments.
        const bool result = window == QLatin1String("Tfforaktar") || window == QLatin1String("Tfugyfelek")
                                ? w->choose(QString(), QStringLiteral("Kiválaszt"))
                                : w->choose();
        QCOMPARE(result, chosen);
        QCOMPARE(w->cancelled(), !chosen);
        // A cancelled choice leaves the marker "xxx" in the search field; a real choice never
        // does.
        QCOMPARE(w->searchText() == QLatin1String("xxx"), !chosen);
        // Whatever ends the choice, the window is hidden afterwards.
        QVERIFY(!w->isVisible());
        if (chosen)
            QCOMPARE(w->Table1->text(QStringLiteral("KOD")), code);
        // the buttons are as they were before the choice
        QCOMPARE(w->exitButton()->text(), QStringLiteral("Kilépés"));
        const bool cancelShown = window == QLatin1String("Tfforaktar") || window == QLatin1String("Tfugyfelek");
        // Only products and customers have their cancel button shown once the choice is over.
        QCOMPARE(!w->cancelButton()->isHidden(), cancelShown);
    }

    // The literal protocol: the caller relabels the buttons, shows the register, reads betuk.
    void literalProtocol()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), {{"00001", "Alfa"}, {"00002", "Béta"}});
        Tfugyfelek customers;
        // On the customer register, button2 is the exit button and button3 the cancel button.
        auto* exit = child<QPushButton>(&customers, "button2");
        auto* cancel = child<QPushButton>(&customers, "button3");
        exit->setText(QStringLiteral("Kiválaszt"));
        cancel->setVisible(true);
        // The search text is set before the window is shown, so Béta (00002) is already current
        // when the modal loop starts.
        customers.setSearchText(QStringLiteral("00002"));
        inModal([&customers](QWidget*) {
            QCOMPARE(customers.Table1->text(QStringLiteral("NEV1")), QStringLiteral("Béta"));
            pressKey(customers.grid(), Qt::Key_Return);
        });
        // exec is called directly instead of choose, so the relabelling and its undoing are the
        // caller's job.
        customers.exec();
        exit->setText(QStringLiteral("Bezárás"));
        cancel->setVisible(false);
        // After Enter, betuk still holds the code the caller set, not the "xxx" cancel marker.
        QCOMPARE(customers.searchText(), QStringLiteral("00002"));
        QCOMPARE(customers.Table1->text(QStringLiteral("KOD")), QStringLiteral("00002"));
    }

    // A choice after a cancel starts with an empty search field: Enter at once is a choice.
    void choiceAfterCancel_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("products") << "Tfforaktar";
        QTest::newRow("classification codes") << "Titjsztj";
    }

    void choiceAfterCancel()
    {
        QFETCH(QString, window);
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        insertRows(dir, QStringLiteral("itjsztj"), QStringLiteral("NEV"), kProducts);
        std::unique_ptr<registers::RegisterWindow> w;
        if (window == QLatin1String("Tfforaktar"))
            w = std::make_unique<Tfforaktar>();
        else
            w = std::make_unique<Titjsztj>();
        registers::RegisterWindow* reg = w.get();
        // Esc cancels the first choice and leaves "xxx" in the field.
        inModal([reg](QWidget*) { pressKey(reg->grid(), Qt::Key_Escape); });
        QVERIFY(!w->choose());
        QCOMPARE(w->searchText(), QStringLiteral("xxx"));
        // The second choice must open with the marker gone. Enter then chooses at once and leaves
        // the field empty.
        inModal([reg](QWidget*) {
            QCOMPARE(reg->searchText(), QString());
            pressKey(reg->grid(), Qt::Key_Return);
        });
        QVERIFY(w->choose());
        QCOMPARE(w->searchText(), QString());
    }

    // Products and customers open on a preset code; the classification and town lists do not move,
    // and the typed characters are appended to the preset text.
    void presetSearchText()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        insertRows(dir, QStringLiteral("itjsztj"), QStringLiteral("NEV"),
                   {{"01", "Első"}, {"011", "Tizenegy"}, {"013", "Tizenhárom"}, {"02", "Második"}});
        Tfforaktar products;
        products.Table1->first();
        inModal([&products](QWidget*) {
            QCOMPARE(products.Table1->text(QStringLiteral("KOD")), QStringLiteral("B0001"));
            pressKey(products.grid(), Qt::Key_Return);
        });
        // The preset "b0" is lower case, yet the product register opens on B0001.
        QVERIFY(products.choose(QStringLiteral("b0")));
        QCOMPARE(products.Table1->text(QStringLiteral("KOD")), QStringLiteral("B0001"));

        Titjsztj codes;
        // The codes register starts on its last row, 02, and the preset "01" does not move it.
        codes.Table1->last();
        inModal([&codes](QWidget*) {
            QCOMPARE(codes.Table1->text(QStringLiteral("KOD")), QStringLiteral("02"));
            // The preset "01" plus the typed "3" makes "013", which lands on Tizenhárom.
            typeInGrid(codes, QStringLiteral("3"));
            QCOMPARE(codes.searchText(), QStringLiteral("013"));
            pressKey(codes.grid(), Qt::Key_Return);
        });
        QVERIFY(codes.choose(QStringLiteral("01")));
        QCOMPARE(codes.Table1->text(QStringLiteral("NEV")), QStringLiteral("Tizenhárom"));
    }

    // The substring filter: the text anywhere in the chosen column, whatever the case of its letters.
    void filter_data()
    {
        // The chooser's text selects the column. Megnevezés and név choose the name, Sorszám the
        // code, and Információ INFORMACIO. Any other text, such as "Ár", lets every row through.
        QTest::addColumn<QString>("column");    // the chooser's text
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // "ab" occurs in Ablak, ablakkeret fenyő and Zab. The results come in code order: 00120,
        // 12000, A0001.
        QTest::newRow("name") << "Megnevezés" << "ab" << QStringList({"00120", "12000", "A0001"});
        QTest::newRow("name as 'név'") << "név" << "AB" << QStringList({"00120", "12000", "A0001"});
        // "Ö" and "ö" both find tükörfúrógép (12500), Körte (B0001) and tömítés (E0002).
        QTest::newRow("accented capital finds lower case") << "Megnevezés" << "Ö" << QStringList({"12500", "B0001", "E0002"});
        QTest::newRow("accented lower case") << "Megnevezés" << "ö" << QStringList({"12500", "B0001", "E0002"});
        QTest::newRow("accented lower case finds a capital") << "Megnevezés" << "árv" << QStringList({"12500"});
        QTest::newRow("long accented capital") << "Megnevezés" << "TŰRŐ" << QStringList({"12500"});
        QTest::newRow("code") << "Sorszám" << "a" << QStringList({"A0001", "A12"});
        QTest::newRow("information") << "Információ" << "piros" << QStringList({"A12"});
        // %, _ and ' are matched as themselves. Only "50% kedvezmény" contains %, and no name
        // contains _ or '.
        QTest::newRow("percent is a character") << "Megnevezés" << "%" << QStringList({"C0002"});
        QTest::newRow("underscore is a character") << "Megnevezés" << "_" << QStringList();
        QTest::newRow("quote is a character") << "Megnevezés" << "'" << QStringList();
        QTest::newRow("other chooser text lets every row through") << "Ár" << "xyz"
            << QStringList({"00120", "12000", "12500", "A0001", "A12", "B0001", "C0001", "C0002", "D0001", "E0001", "E0002"});
    }

    void filter()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        WorkDir dir;
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), kProducts);
        // Only A12 gets an INFORMACIO text, so the information filter can find exactly one row.
        dir.exec(QStringLiteral("UPDATE cikktorzs SET INFORMACIO = 'piros alma' WHERE KOD = 'A12'"));
        Tfforaktar products;
        child<QComboBox>(&products, "msturomezonev")->setCurrentText(column);
        auto* mszuro = child<QLineEdit>(&products, "mszuro");
        mszuro->setText(text);
        pressKey(mszuro, Qt::Key_Return);
        // The filter counts as on even when it lets no row through, as with the underscore.
        QVERIFY(products.filterOn());
        QCOMPARE(visibleCodes(products), codes);
        if (!codes.isEmpty())
            QCOMPARE(products.Table1->position(), 0);
        // an empty text switches the filter off
        mszuro->clear();
        pressKey(mszuro, Qt::Key_Return);
        QVERIFY(!products.filterOn());
        // Clearing the text brings back all eleven products.
        QCOMPARE(products.Table1->recordCount(), kProducts.size());
    }

    // The search looks only at the rows the filter shows.
    void searchInFilteredRegister()
    {
        WorkDir dir;
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"),
                   {{"00001", "Alfa Kft."}, {"00002", "Béta Bt."}, {"00003", "Gamma Kft."}});
        Tfugyfelek customers;
        auto* mszuro = child<QLineEdit>(&customers, "mszuro");
        mszuro->setText(QStringLiteral("kft"));
        // The filter's key handler is called directly. "kft" matches "Kft." regardless of case,
        // leaving 00001 and 00003.
        customers.mszuroKeyPress();
        QCOMPARE(visibleCodes(customers), QStringList({"00001", "00003"}));
        // Béta begins with "B" but is filtered out, so the keystroke misses and empties the field.
        typeInGrid(customers, QStringLiteral("B"));
        QCOMPARE(customers.searchText(), QString());
        typeInGrid(customers, QStringLiteral("G"));
        QCOMPARE(customers.Table1->text(QStringLiteral("KOD")), QStringLiteral("00003"));
    }

    // Delete asks the member's question; only Yes deletes.
    void deleteQuestion_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("question");
        // The question texts are compared exactly, leading space included. The product register's
        // text differs from the other three.
        QTest::newRow("products") << "Tfforaktar" << " Valoban akarja törölni az adatsort ?";
        QTest::newRow("customers") << "Tfugyfelek" << " Valóban akarja törölni az adatsort ?";
        QTest::newRow("classification codes") << "Titjsztj" << " Valóban akarja törölni az adatsort ?";
        QTest::newRow("towns") << "Tvarosok" << " Valóban akarja törölni az adatsort ?";
    }

    void deleteQuestion()
    {
        QFETCH(QString, window);
        QFETCH(QString, question);
        WorkDir dir;
        const QList<QStringList> rows = {{"0001", "Első"}, {"0002", "Második"}};
        insertRows(dir, QStringLiteral("cikktorzs"), QStringLiteral("NEV"), rows);
        insertRows(dir, QStringLiteral("ugyfelek"), QStringLiteral("NEV1"), rows);
        insertRows(dir, QStringLiteral("itjsztj"), QStringLiteral("NEV"), rows);
        insertRows(dir, QStringLiteral("varosok"), QStringLiteral("NEV"), rows);
        std::unique_ptr<registers::RegisterWindow> w;
        if (window == QLatin1String("Tfforaktar"))
            w = std::make_unique<Tfforaktar>();
        else if (window == QLatin1String("Tfugyfelek"))
            w = std::make_unique<Tfugyfelek>();
        else if (window == QLatin1String("Titjsztj"))
            w = std::make_unique<Titjsztj>();
        else
            w = std::make_unique<Tvarosok>();
        const QString table = w->Table1->tableName();
        // The scripted answers go to the dialogs in turn: No for the first question, Yes for the
        // second.
        ui::Dialogs::script({false, true});
        w->BitBtn4Click();
        // After the No answer, the table still holds both rows.
        QCOMPARE(dir.count(table), 2);
        w->BitBtn4Click();
        QCOMPARE(dir.count(table), 1);
        QCOMPARE(ui::Dialogs::shown(), QStringList({question, question}));
        // the search no longer finds the deleted row
        typeInGrid(*w, QStringLiteral("0001"));
        QCOMPARE(w->searchText(), QString());
    }

    // Start-up creates the four registers by name after the main window; later windows find their
    // parts by the component names.
    void startUpCreatesTheRegisters()
    {
        WorkDir dir(false);
        // The main window is created first, because the registers created below must get it as
        // their parent.
        Tfomenu window;
        // The classes are registered with the shell before the long-lived windows are created by
        // name.
        registers::registerWindows();
        shell::createLongLivedWindows();
        const QList<std::pair<const char*, QWidget*>> windows = {
            {"Tfforaktar", fforaktar}, {"Tfugyfelek", fugyfelek}, {"Titjsztj", itjsztj}, {"Tvarosok", varosok}};
        for (const auto& [name, global] : windows) {
            QVERIFY(global);
            QCOMPARE(shell::instance(QString::fromLatin1(name)), global);
            QCOMPARE(global->parentWidget(), static_cast<QWidget*>(&window));
            // The registers are created hidden. Their dataset is already open, and the search
            // field and grid carry their component names.
            QVERIFY(!global->isVisible());
            QVERIFY(global->findChild<db::Dataset*>(QStringLiteral("Table1"))->isOpen());
            QVERIFY(global->findChild<QLineEdit*>(QStringLiteral("betuk")));
            QVERIFY(global->findChild<QTableView*>(QStringLiteral("DBGrid1")));
        }
        // Which buttons serve as exit and cancel differs by register. Products use button1 and
        // button3, customers button2 and button3, and the other two button1 and button2.
        const QList<std::pair<QWidget*, QStringList>> buttons = {
            {fforaktar, {"button1", "button3"}}, {fugyfelek, {"button2", "button3"}},
            {itjsztj, {"button1", "button2"}}, {varosok, {"button1", "button2"}}};
        for (const auto& [w, names] : buttons) {
            auto* reg = static_cast<registers::RegisterWindow*>(w);
            QCOMPARE(reg->exitButton(), w->findChild<QPushButton*>(names.at(0)));
            QCOMPARE(reg->cancelButton(), w->findChild<QPushButton*>(names.at(1)));
        }
        // The town register's dataset holds every row of its table.
        QCOMPARE(varosok->Table1->recordCount(), dir.count(QStringLiteral("varosok")));
    }

    // The windows are registered with the shell by class name and set their program-wide instance.
    void registeredWindows()
    {
        WorkDir dir;
        registers::registerWindows();
        for (const char* name : {"Tfforaktar", "Tfugyfelek", "Titjsztj", "Tvarosok"})
            QVERIFY(shell::hasWindow(QString::fromLatin1(name)));
        // Each window is created by class name. Creating it must set the matching program-wide
        // pointer to the new instance.
        std::unique_ptr<QWidget> a(shell::createWindow(QStringLiteral("Tfforaktar")));
        std::unique_ptr<QWidget> b(shell::createWindow(QStringLiteral("Tfugyfelek")));
        std::unique_ptr<QWidget> c(shell::createWindow(QStringLiteral("Titjsztj")));
        std::unique_ptr<QWidget> d(shell::createWindow(QStringLiteral("Tvarosok")));
        QCOMPARE(static_cast<QWidget*>(fforaktar), a.get());
        QCOMPARE(static_cast<QWidget*>(fugyfelek), b.get());
        QCOMPARE(static_cast<QWidget*>(itjsztj), c.get());
        QCOMPARE(static_cast<QWidget*>(varosok), d.get());
        QCOMPARE(a->windowTitle(), QStringLiteral("Alapanyagok, számlázható tevékenységek táblázata"));
        QCOMPARE(b->windowTitle(), QStringLiteral("Ügyfelek táblázata"));
        QCOMPARE(c->windowTitle(), QStringLiteral("TEAOR számok táblázata"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Települések táblázata"));
        // a second instance becomes the program-wide one (the query-period dialog's picks)
        {
            Tfforaktar second;
            QCOMPARE(fforaktar, &second);
        }
        // After the second instance is destroyed the pointer is null, although the first instance
        // is still alive.
        QCOMPARE(fforaktar, nullptr);
    }
};

// Creates the application object and runs every private slot of TestSearch. For the data-driven
// slots, init and cleanup run around each data row.
QTEST_MAIN(TestSearch)
#include "test_search.moc"
