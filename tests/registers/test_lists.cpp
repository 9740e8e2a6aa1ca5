// The classification-code list and the town list: the edit panel, the choices.

#include "registertest.h"

#include "registers/titjsztj.h"
#include "registers/tvarosok.h"
#include "db/navigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Any name other than "itjsztj" builds the town list, so "varosok" and every other value end up at
// Tvarosok.
std::unique_ptr<registers::RegisterWindow> makeList(const QString& which)
{
    if (which == QLatin1String("itjsztj"))
        return std::make_unique<Titjsztj>();
    return std::make_unique<Tvarosok>();
}

// setText alone does not emit textEdited, so the signal is raised by hand; handlers that react
// only to user edits then see the text as if it had been typed.
void typeInto(QWidget* window, const char* name, const QString& text)
{
    auto* edit = child<QLineEdit>(window, name);
    edit->setText(text);
    emit edit->textEdited(text);
}

} // namespace

// Each test slot creates a WorkDir before it builds any list window, and the data slots pick the
// window through makeList by the "which" column.
class TestLists : public QObject {
    Q_OBJECT

private slots:
    // One row per list: the window caption, the first two grid headers and the caption of the edit
    // button BitBtn3 differ between the two windows.
    void layout_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("edit");      // the edit button's caption
        QTest::newRow("classification codes") << "itjsztj" << "TEAOR számok táblázata"
                                              << QStringList({"Azonosító", "Megnevezése"}) << "Javítja";
        QTest::newRow("towns") << "varosok" << "Települések táblázata" << QStringList({"Irszám", "Település neve"}) << "Javít";
    }

    // Checks the window straight after construction: opened on its own rather than as a chooser,
    // so the cancel button is hidden and the exit button reads "Kilépés".
    void layout()
    {
        QFETCH(QString, which);
        QFETCH(QString, caption);
        QFETCH(QStringList, titles);
        QFETCH(QString, edit);
        WorkDir dir;
        auto list = makeList(which);
        QCOMPARE(list->windowTitle(), caption);
        QAbstractItemModel* model = list->grid()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), titles.at(0));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), titles.at(1));
        QCOMPARE(child<QPushButton>(list.get(), "BitBtn3")->text(), edit);
        // The cancel button stays hidden in this normal mode; the sales-card test shows the same
        // button brought back only while a list is used as a chooser.
        QVERIFY(list->cancelButton()->isHidden());
        QCOMPARE(list->exitButton()->text(), QStringLiteral("Kilépés"));
        // Sort mode 1 goes with the SpeedButton_sorszam button checked; sortButtons shows that
        // this button sets the order to KOD, and that mode 2 is the name order.
        QCOMPARE(list->sortMode(), 1);
        QVERIFY(child<QPushButton>(list.get(), "SpeedButton_sorszam")->isChecked());
        QCOMPARE(list->searchText(), QString());
        // The navigator keeps Post and Cancel but hides Insert, so new rows can only start from
        // the BitBtn1 button.
        auto* navigator = child<db::Navigator>(list.get(), "DBNavigator2");
        QVERIFY(!navigator->button(db::Navigator::Post)->isHidden());
        QVERIFY(!navigator->button(db::Navigator::Cancel)->isHidden());
        QVERIFY(navigator->button(db::Navigator::Insert)->isHidden());
        if (which == QLatin1String("itjsztj"))
            QVERIFY(!child<QPushButton>(list.get(), "button22")->isEnabled());   // the print comes later
        // The edit lengths differ by list: 16 and 40 characters for classification codes, 4 and 25
        // for towns.
        QCOMPARE(child<QLineEdit>(list.get(), "DBE_kod")->maxLength(), which == QLatin1String("itjsztj") ? 16 : 4);
        QCOMPARE(child<QLineEdit>(list.get(), "DBE_nev")->maxLength(), which == QLatin1String("itjsztj") ? 40 : 25);
    }

    // "Új" and the navigator's Post store a typed row; the search then finds it.
    void newRow_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("store");     // how the row is stored
        QTest::newRow("codes, Post") << "itjsztj" << "post";
        QTest::newRow("codes, moving to another row") << "itjsztj" << "move";
        QTest::newRow("codes, closing the window") << "itjsztj" << "exit";
        QTest::newRow("towns, Post") << "varosok" << "post";
        QTest::newRow("towns, a search keystroke") << "varosok" << "search";
    }

    void newRow()
    {
        QFETCH(QString, which);
        QFETCH(QString, store);
        WorkDir dir;
        // Two existing rows, codes 1000 and 2000, give the table a current row and let "move" go
        // back to row 1000.
        insertRows(dir, which, QStringLiteral("NEV"), {{"1000", "Első"}, {"2000", "Második"}});
        auto list = makeList(which);
        list->Table1->first();
        // BitBtn1 starts an insert and must put the focus on the code edit, which the test checks
        // before typing.
        child<QPushButton>(list.get(), "BitBtn1")->click();
        QCOMPARE(list->focusWidget(), child<QLineEdit>(list.get(), "DBE_kod"));
        QVERIFY(list->Table1->state() == db::Dataset::State::Insert);
        typeInto(list.get(), "DBE_kod", QStringLiteral("3000"));
        typeInto(list.get(), "DBE_nev", QStringLiteral("Harmadik"));
        // Four ways must each store the pending row: the navigator's Post, moving the dataset to
        // another row, closing the window, or a search keystroke in the grid.
        if (store == QLatin1String("post"))
            child<db::Navigator>(list.get(), "DBNavigator2")->button(db::Navigator::Post)->click();
        else if (store == QLatin1String("move"))
            list->Table1->first();
        else if (store == QLatin1String("exit"))
            list->exitButton()->click();
        else
            typeInGrid(*list, QStringLiteral("1"));
        // A count of exactly 3 shows the row went in once, not twice, even when closing or
        // searching also posts.
        QCOMPARE(dir.count(which), 3);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV FROM %1 WHERE KOD = '3000'").arg(which)).toString(), QStringLiteral("Harmadik"));
        // Clearing first keeps an earlier search keystroke (the "1" of the search variant) from
        // being prefixed to "Har".
        list->clearSearch();
        typeInGrid(*list, QStringLiteral("Har"));
        // The search by the name's beginning has to land on the stored row, code 3000.
        QCOMPARE(list->Table1->text(QStringLiteral("KOD")), QStringLiteral("3000"));
    }

    // The navigator's Cancel discards a new row or an edit; an untouched new row is dropped on leaving.
    void discarded_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("how");
        QTest::newRow("codes, new, Cancel") << "itjsztj" << true << "cancel";
        QTest::newRow("codes, edit, Cancel") << "itjsztj" << false << "cancel";
        QTest::newRow("towns, new, Cancel") << "varosok" << true << "cancel";
        QTest::newRow("towns, edit, Cancel") << "varosok" << false << "cancel";
        QTest::newRow("towns, untouched new row, exit") << "varosok" << true << "untouched";
    }

    // One seeded row "Első"; whether a new row or an edit, afterwards only that row with that name
    // may exist, both in the table file and as the dataset's current record.
    void discarded()
    {
        QFETCH(QString, which);
        QFETCH(bool, newRow);
        QFETCH(QString, how);
        WorkDir dir;
        insertRows(dir, which, QStringLiteral("NEV"), {{"1000", "Első"}});
        auto list = makeList(which);
        // BitBtn1 starts a new row, BitBtn3 (the "Javít"/"Javítja" button) edits the seeded one.
        child<QPushButton>(list.get(), newRow ? "BitBtn1" : "BitBtn3")->click();
        QVERIFY(list->Table1->isEditing());
        // Only the Cancel path types a name, so there is a real change to throw away; the
        // untouched path leaves by the exit button with nothing typed.
        if (how == QLatin1String("cancel")) {
            typeInto(list.get(), "DBE_nev", QStringLiteral("Átírva"));
            child<db::Navigator>(list.get(), "DBNavigator2")->button(db::Navigator::Cancel)->click();
        } else {
            list->exitButton()->click();
        }
        QVERIFY(!list->Table1->isEditing());
        QCOMPARE(dir.count(which), 1);
        QCOMPARE(dir.scalar(QStringLiteral("SELECT NEV FROM %1").arg(which)).toString(), QStringLiteral("Első"));
        // After a cancelled insert the dataset must be back on the existing row, not on an empty
        // record.
        QCOMPARE(list->Table1->text(QStringLiteral("NEV")), QStringLiteral("Első"));
    }

    // Enter in the town list's postcode edit moves to the name.
    void townEnter()
    {
        WorkDir dir;
        Tvarosok towns;
        child<QPushButton>(&towns, "BitBtn1")->click();
        pressKey(child<QLineEdit>(&towns, "DBE_kod"), Qt::Key_Return);
        QCOMPARE(towns.focusWidget(), child<QLineEdit>(&towns, "DBE_nev"));
        // Cancel ends the insert that BitBtn1 began before the window goes out of scope.
        child<db::Navigator>(&towns, "DBNavigator2")->button(db::Navigator::Cancel)->click();
    }

    // The sort buttons order by code or by name; the search then restores that order.
    void sortButtons()
    {
        WorkDir dir;
        // Codes and names are seeded out of order so that both sort orders differ from insertion
        // order.
        insertRows(dir, QStringLiteral("varosok"), QStringLiteral("NEV"), {{"9400", "Sopron"}, {"1011", "Budapest"}, {"7621", "Pécs"}});
        Tvarosok towns;
        child<QPushButton>(&towns, "SpeedButton_nev")->click();
        QCOMPARE(towns.sortMode(), 2);
        QCOMPARE(towns.Table1->order(), QStringLiteral("NEV COLLATE MAGYAR"));
        // "76" is the start of Pécs's code 7621, and the search finds it while the name order
        // stays in force.
        typeInGrid(towns, QStringLiteral("76"));
        QCOMPARE(towns.Table1->text(QStringLiteral("NEV")), QStringLiteral("Pécs"));
        QCOMPARE(towns.Table1->order(), QStringLiteral("NEV COLLATE MAGYAR"));
        // Pécs is second both in name order (Budapest, Pécs, Sopron) and in code order (1011,
        // 7621, 9400), so position 1 with Pécs current shows positions count from 0 and that the
        // current row survives the change of order.
        QCOMPARE(towns.Table1->position(), 1);
        child<QPushButton>(&towns, "SpeedButton_sorszam")->click();
        QCOMPARE(towns.Table1->order(), QStringLiteral("KOD"));
        QCOMPARE(towns.Table1->position(), 1);
    }
};

// QTEST_MAIN builds the application and runs every private slot, each fed row by row from its
// _data slot.
QTEST_MAIN(TestLists)
#include "test_lists.moc"
