/*
 * Checks the shell's stand-alone helpers and two Tfomenu statics against tables of inputs and
 * expected outputs. Most checks are data-driven: a _data slot feeds rows to the slot of the same
 * name. Checks that touch the database or files first set up a WorkDir. Messages are read back
 * through ui::Dialogs::shown(), and started processes through ui::ProcessRunner.
 */
#include "support/workdir.h"

#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/tfomenu.h"
#include "db/dataset.h"
#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>

class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Zero gives an empty string, not a word.
        QTest::newRow("0") << 0.0 << "";
        QTest::newRow("1") << 1.0 << "EGY";
        QTest::newRow("10") << 10.0 << "TIZ";
        // Tens and units are joined with "en" or "on", as in TIZenEGY and HUSZonEGY.
        QTest::newRow("11") << 11.0 << "TIZenEGY";
        QTest::newRow("20") << 20.0 << "HUSZ";
        QTest::newRow("21") << 21.0 << "HUSZonEGY";
        QTest::newRow("100") << 100.0 << "EGYszáz";
        QTest::newRow("110") << 110.0 << "EGYszázTIZ";
        QTest::newRow("1000") << 1000.0 << "EGYezer";
        // Each group's digits are upper case, and the group words "ezer" and "száz" are lower case
        // between them.
        QTest::newRow("1234") << 1234.0 << "EGYezerKETTŐszázHARMINCNÉGY";
        QTest::newRow("2001") << 2001.0 << "KETTŐezerEGY";
        QTest::newRow("10005") << 10005.0 << "TIZezerÖT";
        QTest::newRow("12345") << 12345.0 << "TIZenKETTŐezerHÁROMszázNEGYVENÖT";
        QTest::newRow("1 000 000") << 1000000.0 << "EGYmillió";
        QTest::newRow("1 010 000") << 1010000.0 << "EGYmillióTIZezer";
        QTest::newRow("2 500 000") << 2500000.0 << "KETTŐmillióÖTszázezer";
        // 2.5 rounds half to even, so it is read as 2.
        QTest::newRow("2.5 halves to even") << 2.5 << "KETTŐ";
        QTest::newRow("negative") << -1500.0 << "mínuszEGYezerÖTszáz";
        // -0.3 rounds to zero, so only the sign word is left.
        QTest::newRow("negative below one") << -0.3 << "mínusz";
        QTest::newRow("billions") << 2000000001.0 << "KETTŐmilliárdEGY";
    }

    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(shell::amount_in_words(amount), words);
    }

    void padWithZeros_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("7/5") << 7 << 5 << "00007";
        // A value longer than the width is returned whole, not cut.
        QTest::newRow("too long stays") << 123456 << 5 << "123456";
        QTest::newRow("0/2") << 0 << 2 << "00";
        // The zeros go in front of the sign: "-5" padded to 3 gives "0-5".
        QTest::newRow("negative") << -5 << 3 << "0-5";
    }

    void padWithZeros()
    {
        QFETCH(int, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(shell::pad_with_zeros(value, width), text);
    }

    void unitCodes_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("code");
        // Matching is exact: lower-case "darab", unaccented "Ora" and the empty text all fall back
        // to OWN.
        const char* table[][2] = {
            {"Darab", "PIECE"}, {"Kilogramm", "KILOGRAM"}, {"Tonna", "TON"}, {"Kilowatt óra", "KWH"},
            {"Nap", "DAY"}, {"Óra", "HOUR"}, {"Perc", "MINUTE"}, {"Hónap", "MONTH"}, {"Liter", "LITER"},
            {"Kilométer", "KILOMETER"}, {"Köbméter", "CUBIC_METER"}, {"Méter", "METER"},
            {"Folyóméter", "LINEAR_METER"}, {"Karton", "CARTON"}, {"Csomag", "PACK"}, {"Saját", "OWN"},
            {"darab", "OWN"}, {"Ora", "OWN"}, {"", "OWN"},
        };
        for (const auto& row : table)
            QTest::newRow(row[0][0] ? row[0] : "empty") << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
    }

    void unitCodes()
    {
        QFETCH(QString, unit);
        QFETCH(QString, code);
        QCOMPARE(shell::Me_Nav_Konv(unit), code);
    }

    // A logo size typed in the settings must be whole; one stored by older data is rounded.
    void logoSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("typed");     // 0: refused
        QTest::addColumn<int>("stored");    // 0: not usable
        QTest::newRow("40") << "40" << 40 << 40;
        QTest::newRow("blanks around") << " 40 " << 40 << 40;
        // A decimal comma with a zero fraction is still accepted as typed.
        QTest::newRow("zero fraction") << "40,0" << 40 << 40;
        QTest::newRow("decimal comma") << "40,5" << 0 << 40;
        // A stored value rounds half to even: 41.5 gives 42, and 40.5 in the row above gives 40.
        QTest::newRow("decimal point, halves to even") << "41.5" << 0 << 42;
        QTest::newRow("below a half") << "40.49" << 0 << 40;
        QTest::newRow("1") << "1" << 1 << 1;
        QTest::newRow("0.5 rounds to 0") << "0.5" << 0 << 0;
        QTest::newRow("0") << "0" << 0 << 0;
        QTest::newRow("negative") << "-40" << 0 << 0;
        QTest::newRow("999") << "999" << 999 << 999;
        QTest::newRow("999.4") << "999.4" << 0 << 999;
        // 1000 is out of range both typed and stored, so 999 is the largest size.
        QTest::newRow("1000") << "1000" << 0 << 0;
        QTest::newRow("a huge number") << "99999999999999999999" << 0 << 0;
        QTest::newRow("letters") << "széles" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }

    void logoSizes()
    {
        QFETCH(QString, text);
        QFETCH(int, typed);
        QFETCH(int, stored);
        QCOMPARE(shell::typedLogoSize(text).value_or(0), typed);
        QCOMPARE(shell::storedLogoSize(text).value_or(0), stored);
    }

    void timeTexts()
    {
        ui::Clock::fix(QDateTime(QDate(2019, 4, 29), QTime(9, 5, 3)));
        // The hour has no leading zero, while minutes and seconds have two digits.
        QCOMPARE(shell::NowStringbe(), QStringLiteral("2019.04.29. 9:05:03"));
        ui::Clock::unfix();
        // Budapest is UTC+2 in summer, UTC+1 in winter
        QCOMPARE(shell::datetostr_hosszu(QDateTime(QDate(2019, 7, 1), QTime(1, 30, 0))), QStringLiteral("2019-06-30 23:30:00"));
        QCOMPARE(shell::datetostr_hosszu(QDateTime(QDate(2019, 1, 15), QTime(14, 5, 9))), QStringLiteral("2019-01-15 13:05:09"));
    }

    void monthPeriod_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("period");     // empty: no period
        QTest::newRow("leap February") << "2024" << 2 << "2024.02.01-2024.02.29";
        QTest::newRow("December") << "2019" << 12 << "2019.12.01-2019.12.31";
        QTest::newRow("April") << "2019" << 4 << "2019.04.01-2019.04.30";
        // Rows with an empty period expect no value: a year with letters or five digits, or month
        // 13.
        QTest::newRow("not a year") << "20x9" << 3 << "";
        QTest::newRow("five digits") << "20190" << 3 << "";
        QTest::newRow("no such month") << "2019" << 13 << "";
    }

    void monthPeriod()
    {
        QFETCH(QString, year);
        QFETCH(int, month);
        QFETCH(QString, period);
        const auto p = shell::monthPeriod(year, month);
        // A value is printed as "from-to"; no value gives an empty text to compare.
        QCOMPARE(p ? ui::dateText(p->first) + QLatin1Char('-') + ui::dateText(p->second) : QString(), period);
    }

    void copyFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("5000 bytes") << 5000;
    }

    void copyFile()
    {
        QFETCH(int, size);
        WorkDir dir(false);
        QByteArray content(size, '\0');
        // The bytes get the varying pattern i*7, so a mistake in order or length shows.
        for (int i = 0; i < size; ++i)
            content[i] = char(i * 7);
        dir.write(QStringLiteral("be.bin"), content);
        // The target starts longer than the source, so an exact match proves it was cut to size;
        // in the empty row it must end up empty.
        dir.write(QStringLiteral("ki.bin"), "régi, hosszabb tartalom, amit felül kell írni");
        shell::copy_file(dir.file(QStringLiteral("be.bin")), dir.file(QStringLiteral("ki.bin")));
        QFile out(dir.file(QStringLiteral("ki.bin")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), content);
        // A source that does not exist must throw std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 shell::copy_file(dir.file(QStringLiteral("nincs.bin")), dir.file(QStringLiteral("x.bin"))));
    }

    void addressWarning_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("warned");
        QTest::newRow("complete") << "" << false;
        QTest::newRow("no street name part") << "r_cimnev" << true;
        QTest::newRow("no postcode") << "IRSZAM" << true;
        QTest::newRow("no town") << "VAROS" << true;
        QTest::newRow("no address") << "CIM" << true;
    }

    void addressWarning()
    {
        QFETCH(QString, missing);
        QFETCH(bool, warned);
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, r_cimnev) VALUES "
                                "('00001', 'Vevő', '1011', 'Budapest', 'Fő utca 1.', 'Fő')"));
        // Each row blanks one of the four address columns in the single customer.
        if (!missing.isEmpty())
            dir.exec(QStringLiteral("UPDATE ugyfelek SET %1 = ''").arg(missing));
        db::Dataset customer(QStringLiteral("ugyfelek"));
        customer.open();
        Tfomenu::nav_cim_ell(customer);
        // A gap gives exactly one message, which starts with the incomplete-address text and a
        // carriage return.
        QCOMPARE(ui::Dialogs::shown().size(), warned ? 1 : 0);
        if (warned)
            QVERIFY(ui::Dialogs::shown().first().startsWith(QStringLiteral("Hiányos az ügyfél címadata.\r")));
    }

    // The sound effect reaches hang.sh as one argument, found by its whole code.
    void soundEffects_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");      // empty: nothing played
        QTest::newRow("welcome") << true << "udv" << "udv.wav";
        // The stored name has blanks around it and starts with "-n"; it must arrive trimmed and
        // whole as one argument, not read as an option.
        QTest::newRow("blanks and a dash in the name") << true << "furcsa" << "-n hang fájl.wav";
        // "ud" is only the start of "udv", and a partial code plays nothing.
        QTest::newRow("unknown code plays nothing") << true << "ud" << "";
        QTest::newRow("sounds off") << false << "udv" << "";
    }

    void soundEffects()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, code);
        QFETCH(QString, file);
        WorkDir dir;
        dir.exec(QStringLiteral("INSERT INTO hang (KOD, NEV, HANGFILE) VALUES ('furcsa', 'x', '  -n hang fájl.wav ')"));
        // a stub in place of the player records what it was given
        dir.write(QStringLiteral("hang.sh"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done > hang_args.txt\n");
        shell::globals().sounds_enabled = enabled;
        if (file.isEmpty()) {
            // nothing is started at all
            Tfomenu::hang(code);
            QCOMPARE(ui::ProcessRunner::recorded(), QList<QStringList>());
            return;
        }
        ui::ProcessRunner::record(false);
        Tfomenu::hang(code);
        const QString args = dir.file(QStringLiteral("hang_args.txt"));
        // Waits until the stub has written its file, since hang returns before the script ends.
        QTRY_VERIFY(QFile::exists(args) && QFileInfo(args).size() > 0);
        QFile f(args);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The player gets the full path of the file, then ">" and "hanghiba.txt" as separate
        // literal arguments.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[%1/%2][>][hanghiba.txt]").arg(dir.path(), file));
    }

    void soundStartFailureIsReported()
    {
        WorkDir dir;
        shell::globals().sounds_enabled = true;
        // Every start fails, so hang must report it with exactly one message.
        ui::ProcessRunner::failStarts(true);
        Tfomenu::hang(QStringLiteral("nincs"));
        QCOMPARE(ui::Dialogs::shown(), QStringList({"Hiba a hangfile lejátszásakor."}));
    }

    // The shipped player ends quietly where there is no sound device or no player.
    void shippedPlayerEndsQuietly()
    {
        WorkDir dir(false);
        ui::ProcessRunner::record(false);
        const int code = ui::ProcessRunner::runAndWait(
            {QStringLiteral("hang.sh"), dir.file(QStringLiteral("nincs ilyen.wav")), QStringLiteral(">"), QStringLiteral("hanghiba.txt")},
            dir.path(), 30000);
        // Exit code 0 means a missing file ends the player without an error.
        QCOMPARE(code, 0);
    }
};

QTEST_MAIN(TestHelpers)
#include "test_helpers.moc"
