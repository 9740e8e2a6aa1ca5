#include "support/workdir.h"

#include "ui/dialogs.h"
#include "ui/processrunner.h"
#include "ui/texts.h"

#include <QtTest>

class TestUi : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("localTime");
        QTest::newRow("afternoon") << QDateTime(QDate(2019, 4, 29), QTime(14, 5, 9)) << "2019.04.29 14:05:09" << "2019.04.29. 14:05:09";
        QTest::newRow("one-digit hour") << QDateTime(QDate(2019, 4, 29), QTime(0, 7, 9)) << "2019.04.29 00:07:09" << "2019.04.29. 0:07:09";
        QTest::newRow("midnight") << QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0)) << "2020.01.01" << "2020.01.01. 0:00:00";
    }

    void texts()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, dateTime);
        QFETCH(QString, localTime);
        QCOMPARE(ui::dateTimeText(moment), dateTime);
        QCOMPARE(ui::localTimeText(moment), localTime);
        QCOMPARE(ui::parseDateText(ui::dateText(moment.date())), moment.date());
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5") << 3.5 << 0 << 4.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("55.5") << 55.5 << 0 << 56.0;
        QTest::newRow("2.6") << 2.6 << 0 << 3.0;
        QTest::newRow("0.125 to cents") << 0.125 << 2 << 0.12;
        QTest::newRow("0.135 to cents") << 0.135 << 2 << 0.14;
        QTest::newRow("1.005 to cents") << 1.005 << 2 << 1.0;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(ui::roundHalfEven(value, decimals), expected);
    }

    void numberTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "1234,5" << true << 1234.5;
        QTest::newRow("point") << "1234.5" << true << 1234.5;
        QTest::newRow("grouped") << " 12 345,25 " << true << 12345.25;
        QTest::newRow("negative") << "-3,5" << true << -3.5;
        QTest::newRow("leading separator") << ",5" << true << 0.5;
        QTest::newRow("two separators") << "1.234,5" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    void numberTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const std::optional<double> value = ui::parseNumberText(text);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QCOMPARE(*value, expected);
    }

    void dialogsAreScripted()
    {
        ui::Dialogs::script({true, false});
        QVERIFY(ui::Dialogs::ask(QStringLiteral("első?")));
        ui::Dialogs::message(QStringLiteral("közben"));
        QVERIFY(!ui::Dialogs::ask(QStringLiteral("második?")));
        QVERIFY(!ui::Dialogs::ask(QStringLiteral("nincs több válasz")));
        QCOMPARE(ui::Dialogs::shown(), QStringList({"első?", "közben", "második?", "nincs több válasz"}));
        ui::Dialogs::unscript();
    }

    // The arguments reach the script one by one: blanks and a leading "-" change nothing.
    void processArgumentsAreNotSplit()
    {
        WorkDir dir(false);
        ui::ProcessRunner::record(false);
        dir.write(QStringLiteral("args.sh"), "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > args.txt\n");
        const int code = ui::ProcessRunner::runAndWait(
            {QStringLiteral("args.sh"), QStringLiteral("-n két szó.wav"), QStringLiteral(">"), QStringLiteral("x; rm -rf y")},
            dir.path());
        QCOMPARE(code, 0);
        QFile out(dir.file(QStringLiteral("args.txt")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(out.readAll()), QStringLiteral("[-n két szó.wav]\n[>]\n[x; rm -rf y]\n"));
    }
};

QTEST_MAIN(TestUi)
#include "test_ui.moc"
