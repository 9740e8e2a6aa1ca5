/*
 * Checks the invoice numbering helpers and the TFsorszamok_beallitasa start-number dialog against
 * a WorkDir database. nextNumber seeds a header table with codes and calls nextInvoiceNumber,
 * which must return the next YYYY-NNNNN code or throw NumberingError without changing the table's
 * row count. longNumberAndKey and pendingReports test functions that take plain values.
 * startDialog types start codes into the dialog, presses button1 and reads back which placeholder
 * rows were stored and whether the dialog was accepted.
 */
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/numbering.h"
#include "shell/tfsorszamok_beallitasa.h"
#include "ui/dialogs.h"

#include <QtTest>
#include <QtWidgets>

using shell::Series;

class TestNumbering : public QObject {
    Q_OBJECT

private slots:
    void nextNumber_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QStringList>("existing");     // in the order the rows were stored
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("expected");         // empty: refused
        // The series is passed as an int because the data column holds an int; it is cast back to
        // Series in the test.
        const int forint = int(Series::Forint);
        const int foreign = int(Series::Foreign);
        QTest::newRow("empty series") << forint << QStringList{} << "2019" << "2019-00001";
        QTest::newRow("after 00099") << forint << QStringList{"2019-00099"} << "2019" << "2019-00100";
        // A new year without a seed continues from the old counter: after 2019-00041, the first
        // 2020 number is 2020-00042.
        QTest::newRow("new year, no seed") << forint << QStringList{"2019-00041"} << "2020" << "2020-00042";
        QTest::newRow("after the year's seed") << forint << QStringList{"2019-00041", "2020-00001"} << "2020" << "2020-00002";
        // A blank sixth character counts as no stored number, so counting restarts at 00001.
        QTest::newRow("blank sixth character") << forint << QStringList{"12345     "} << "2019" << "2019-00001";
        // An empty last code also restarts at 00001, even though 00005 was stored earlier.
        QTest::newRow("empty last number") << forint << QStringList{"2019-00005", ""} << "2019" << "2019-00001";
        QTest::newRow("placeholder taken over") << forint << QStringList{"2019-00123"} << "2019" << "2019-00124";
        // The forint series continues from the last stored row (00007 gives 00008), while the
        // foreign series continues from the highest number (00050 gives 00051).
        QTest::newRow("forint: last stored wins") << forint << QStringList{"2019-00050", "2019-00007"} << "2019" << "2019-00008";
        QTest::newRow("foreign: highest number wins") << foreign << QStringList{"2019-00050", "2019-00007"} << "2019" << "2019-00051";
        QTest::newRow("non-digit placeholder") << forint << QStringList{"2019-00A12"} << "2019" << "";
        QTest::newRow("too short") << forint << QStringList{"2019-"} << "2019" << "";
        // 99999 has no five-digit successor, so the number is refused.
        QTest::newRow("last number 99999") << forint << QStringList{"2019-99999"} << "2019" << "";
        // The last stored 00007 would give 00008, but 00008 already exists, so the number is
        // refused.
        QTest::newRow("next one already given") << forint << QStringList{"2019-00008", "2019-00007"} << "2019" << "";
    }

    void nextNumber()
    {
        QFETCH(int, series);
        QFETCH(QStringList, existing);
        QFETCH(QString, year);
        QFETCH(QString, expected);
        WorkDir dir;
        const QString table = shell::headerTable(Series(series));
        for (const QString& kod : existing)
            dir.exec(QStringLiteral("INSERT INTO %1 (KOD) VALUES (?)").arg(table), {kod});
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(shell::NumberingError, shell::nextInvoiceNumber(Series(series), year));
            // The call is repeated inside try so the exception's message can be checked, which the
            // throw check alone does not give access to.
            try {
                shell::nextInvoiceNumber(Series(series), year);
            } catch (const shell::NumberingError& e) {
                QVERIFY(!e.message().isEmpty());
            }
        } else {
            QCOMPARE(shell::nextInvoiceNumber(Series(series), year), expected);
        }
        QCOMPARE(dir.count(table), int(existing.size()));   // nothing is appended here
    }

    void longNumberAndKey_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("longNumber");
        QTest::addColumn<QString>("key");
        // The site code is added after BSZ or DEV in the long number only; the key never carries
        // it, so "2019-00042/BSZ/02" has the key "2019-00042/BSZ".
        QTest::newRow("forint") << int(Series::Forint) << "" << "2019-00042/BSZ" << "2019-00042/BSZ";
        QTest::newRow("forint, site 02") << int(Series::Forint) << "02" << "2019-00042/BSZ/02" << "2019-00042/BSZ";
        QTest::newRow("foreign") << int(Series::Foreign) << "" << "2019-00042/DEV" << "2019-00042/DEV";
        QTest::newRow("foreign, site A1") << int(Series::Foreign) << "A1" << "2019-00042/DEV/A1" << "2019-00042/DEV";
    }

    void longNumberAndKey()
    {
        QFETCH(int, series);
        QFETCH(QString, site);
        QFETCH(QString, longNumber);
        QFETCH(QString, key);
        QCOMPARE(shell::longInvoiceNumber(QStringLiteral("2019-00042"), Series(series), site), longNumber);
        QCOMPARE(shell::invoiceKey(QStringLiteral("2019-00042"), Series(series)), key);
    }

    void pendingReports_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("validity");
        QTest::addColumn<bool>("pending");
        const char* words[] = {"", "Rendben", "Rendben (mfr)", "Elutasítva", "Hiba!", "Befogadva", "Feldolgozás alatt", "rendben"};
        // A report is pending only when its status is one of the open words and its validity is
        // exactly "Valid". Lower-case "rendben" counts as open, so the status check is
        // case-sensitive; 8 words × 3 validities make 24 rows.
        const bool open[] = {true, false, false, false, true, true, true, true};
        for (int i = 0; i < 8; ++i) {
            for (const char* validity : {"Valid", "Hibás!", ""}) {
                const bool valid = qstrcmp(validity, "Valid") == 0;
                QTest::addRow("\"%s\" x \"%s\"", words[i], validity)
                    << QString::fromUtf8(words[i]) << QString::fromUtf8(validity) << (open[i] && valid);
            }
        }
    }

    void pendingReports()
    {
        QFETCH(QString, status);
        QFETCH(QString, validity);
        QFETCH(bool, pending);
        QCOMPARE(shell::reportPending(status, validity), pending);
    }

    void startDialog_data()
    {
        QTest::addColumn<QString>("forint");
        QTest::addColumn<QString>("foreign");
        QTest::addColumn<QStringList>("forintRows");
        QTest::addColumn<QStringList>("foreignRows");
        QTest::addColumn<bool>("refused");
        // A start code of "2019-00000" means unchanged and stores no row.
        QTest::newRow("both unchanged") << "2019-00000" << "2019-00000" << QStringList{} << QStringList{} << false;
        QTest::newRow("forint only") << "2019-00123" << "2019-00000" << QStringList{"2019-00123"} << QStringList{} << false;
        QTest::newRow("foreign only") << "2019-00000" << "2019-00017" << QStringList{} << QStringList{"2019-00017"} << false;
        QTest::newRow("both") << "2019-00123" << "2019-00017" << QStringList{"2019-00123"} << QStringList{"2019-00017"} << false;
        QTest::newRow("letters") << "2019-00A23" << "2019-00000" << QStringList{} << QStringList{} << true;
        // One invalid field refuses both: here the valid foreign code 00017 is not stored either.
        QTest::newRow("four digits") << "2019-0123" << "2019-00017" << QStringList{} << QStringList{} << true;
        QTest::newRow("no year") << "-00123" << "2019-00000" << QStringList{} << QStringList{} << true;
    }

    void startDialog()
    {
        QFETCH(QString, forint);
        QFETCH(QString, foreign);
        QFETCH(QStringList, forintRows);
        QFETCH(QStringList, foreignRows);
        QFETCH(bool, refused);
        WorkDir dir;
        shell::globals().current_year = QStringLiteral("2019");
        TFsorszamok_beallitasa dialog;
        // Both fields default to the current year set just above, followed by 00000.
        QCOMPARE(child<QLineEdit>(&dialog, "Ed_bsz")->text(), QStringLiteral("2019-00000"));
        QCOMPARE(child<QLineEdit>(&dialog, "Ed_dev")->text(), QStringLiteral("2019-00000"));
        child<QLineEdit>(&dialog, "Ed_bsz")->setText(forint);
        child<QLineEdit>(&dialog, "Ed_dev")->setText(foreign);
        dialog.button1Click();
        auto rows = [&](const char* table) {
            return dir.scalar(QStringLiteral("SELECT group_concat(KOD) FROM %1").arg(QString::fromLatin1(table)))
                .toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        };
        QCOMPARE(rows("mszkifej"), forintRows);
        QCOMPARE(rows("mszkifej_deviza"), foreignRows);
        // A refusal shows exactly one message and leaves the dialog result at 0; a valid entry
        // shows nothing and accepts.
        QCOMPARE(ui::Dialogs::shown().size(), refused ? 1 : 0);
        QCOMPARE(dialog.result(), refused ? 0 : int(QDialog::Accepted));
        // the placeholder has no long number, customer or amounts
        if (!forintRows.isEmpty())
            QVERIFY(dir.scalar(QStringLiteral("SELECT kod_hosszu FROM mszkifej")).isNull());
    }
};

// QTEST_MAIN supplies main with an application object and runs each private slot.
QTEST_MAIN(TestNumbering)
#include "test_numbering.moc"
