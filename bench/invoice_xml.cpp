// invoice-xml DIR --count N: the invoice XML of N forint invoices built, checked (without the
// optional schema check) and encoded, as the online client does before each report; beside it the
// floor: the same files written with the same bytes, nothing built.

#include "commands.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "shell/globals.h"
#include "taxreport/onlineengine.h"
#include "taxreport/onlineframe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>
#include <exception>

namespace {

// The issuer and software values that start-up would take from the settings row.
void loadIssuer()
{
    auto& g = shell::globals();
    db::Dataset system(QStringLiteral("system"));
    system.open();
    g.issuer_name = system.text(QStringLiteral("TULAJDONOS"));
    g.issuer_name2 = system.text(QStringLiteral("TULAJDON1"));
    g.issuer_tax_number = system.text(QStringLiteral("ADOSZAM"));
    g.issuer_postcode_town = system.text(QStringLiteral("IRSZAM")) + QLatin1Char(' ') + system.text(QStringLiteral("VAROS"));
    g.issuer_street = system.text(QStringLiteral("CIM"));
    g.issuer_country_code = QStringLiteral("HU");
    g.software_name = QStringLiteral("Qbk.mrv.dbfile3.gui.Unx");
    g.software_main_version = QStringLiteral("4.1.0");
    g.silent_mode = true;
}

int runInvoiceXml(const QStringList& args)
{
    const std::optional<bench::DirCount> given = bench::dirAndCount("invoice-xml", args);
    if (!given)
        return 2;
    const int count = given->count;
    if (!bench::enterXmlWorkDir("invoice-xml", given->dir))
        return 1;
    loadIssuer();

    // the invoices with the most items first
    QStringList numbers;
    int items = 0;
    QSqlQuery q = db::Connection::query(
        QStringLiteral("SELECT KOD, count(*) AS n FROM mktet GROUP BY KOD ORDER BY n DESC, KOD LIMIT ?"), {count});
    while (q.next()) {
        numbers << q.value(0).toString();
        items += q.value(1).toInt();
    }
    if (numbers.isEmpty()) {
        std::fprintf(stderr, "invoice-xml: mktet is empty\n");
        return 1;
    }

    taxreport::OnlineEngine engine;
    engine.FormCreate();
    // the report rows are the send operation's: added first, outside the timing
    QElapsedTimer rowTimer;
    rowTimer.start();
    {
        db::Transaction transaction;
        for (const QString& number : numbers)
            engine.locateInvoice(number, QStringLiteral("BSZ"));
        transaction.commit();
    }
    const qint64 rowsMs = rowTimer.elapsed();

    int valid = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& number : numbers) {
        if (!engine.locateInvoice(number, QStringLiteral("BSZ")))
            continue;
        engine.BitBtn_szamla_osszerakasa_xmlbeClick();
        if (engine.Table1->text(QStringLiteral("szamla_valid")) == QLatin1String("Valid"))
            ++valid;
    }
    const qint64 elapsed = std::max<qint64>(timer.elapsed(), 1);
    const double rate = numbers.size() * 1000.0 / double(elapsed);

    // The floor: each build writes the document, the scratch copy, the document again from it and
    // the base64 text; here the finished documents' bytes go to the same files.
    QList<QPair<QByteArray, QByteArray>> written;
    for (const QString& number : numbers) {
        const QString folder = QStringLiteral("xml_most/") + number + QStringLiteral("BSZ/");
        QFile document(folder + QStringLiteral("szamla.xml"));
        QFile base64(folder + QStringLiteral("szamla_base64_encode.txt"));
        if (document.open(QIODevice::ReadOnly) && base64.open(QIODevice::ReadOnly))
            written.append({document.readAll(), base64.readAll()});
    }
    // written as the program writes its work files
    const auto put = [](const QString& path, const QByteArray& bytes) {
        try {
            taxreport::frame::writeOwnerOnly(path, bytes);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    QElapsedTimer floorTimer;
    floorTimer.start();
    bool floorOk = true;
    for (int i = 0; i < written.size(); ++i) {
        const QString folder = QStringLiteral("xml_most/") + numbers.at(i) + QStringLiteral("BSZ/");
        const QString document = folder + QStringLiteral("szamla.xml");
        floorOk = put(document, written.at(i).first) && put(QStringLiteral("work.xml"), written.at(i).first)
            && put(document, written.at(i).first) && put(folder + QStringLiteral("szamla_base64_encode.txt"), written.at(i).second)
            && floorOk;
    }
    const qint64 floorMs = std::max<qint64>(floorTimer.elapsed(), 1);

    std::printf("invoice-xml: %lld invoices (%d items, %.1f per invoice) built, checked and encoded in %lld ms; %d valid\n",
                qlonglong(numbers.size()), items, double(items) / numbers.size(), elapsed, valid);
    std::printf("(report rows found or added beforehand in %lld ms)\n", rowsMs);
    std::printf("%.0f invoices/s\n", rate);
    std::printf("floor: the same %lld invoices' files written (document, scratch copy, copy back, base64) in %lld ms%s: %.0f invoices/s\n",
                qlonglong(written.size()), floorMs, floorOk ? "" : " (some failed)", written.size() * 1000.0 / double(floorMs));
    std::printf("target: >= 200 invoices/s: %s\n", rate >= 200 ? "met" : "NOT MET");
    return 0;
}

const bool registered = bench::registerCommand("invoice-xml", "DIR --count N", runInvoiceXml);

} // namespace
