/*
 * Provides a test base class that runs every case against a local StandinAuthority server and
 * resets shared state between cases, plus helpers that seed a WorkDir database and check XML
 * against schemas. initTestCase starts the server once and publishes it through the authority
 * pointer. init resets globals, issuer and clock and points the environment at the server before
 * the subclass's initCase. cleanup undoes the server faults, reply settings, clock and network
 * timeout a test may have changed before cleanupCase, and cleanupTestCase tears down in reverse.
 */
#include "online_fixtures.h"

#include "schemacheck.h"
#include "workdir.h"

#include "net/https.h"
#include "shell/globals.h"
#include "shell/navonline.h"
#include "shell/tdolgozom.h"
#include "taxreport/registerwindows.h"
#include "ui/texts.h"

#include <QDir>
#include <QTest>
#include <QFile>
#include <QProcess>

namespace fixtures {

// init fixes each case's clock at this time.
OnlineTest::OnlineTest(const QDateTime& caseTime) : m_caseTime(caseTime) {}

OnlineTest::~OnlineTest() = default;

void OnlineTest::initTestCase()
{
    m_authority = std::make_unique<StandinAuthority>();
    authority = m_authority.get();
    // QVERIFY2 returns from initTestCase on failure, so nothing later is set up against a server
    // that did not start.
    QVERIFY2(m_authority->start(), qPrintable(m_authority->lastError()));
    m_box = std::make_unique<Tdolgozom>();
    taxreport::registerWindows();
    shell::setSendPause(20);
}

void OnlineTest::init()
{
    // Reset to defaults first so values a previous case set cannot leak; setIssuer then refills
    // the issuer fields.
    shell::globals() = shell::Globals{};
    setIssuer();
    ui::Clock::fix(m_caseTime);
    // Set in every case so that initCase, which runs last, and the tested code find the server's
    // URL and CA file.
    qputenv("SZAMLAZO_NAV_URL", m_authority->url().toUtf8());
    qputenv("SZAMLAZO_NAV_CAFILE", m_authority->caFile().toUtf8());
    initCase();
}

void OnlineTest::cleanup()
{
    using Operation = StandinAuthority::Operation;
    ui::Clock::unfix();
    net::setTimeout(60000);
    // Each operation whose fault a test may set goes back to no fault, so a failure injected in
    // one case cannot reach the next.
    for (Operation op : {Operation::TokenExchange, Operation::ManageInvoice, Operation::QueryInvoiceStatus})
        m_authority->setFault(op, StandinAuthority::Fault::None);
    m_authority->setInvoiceStatus(QString());
    m_authority->setReplyShape(StandinAuthority::ReplyShape::Full);
    cleanupCase();
}

void OnlineTest::cleanupTestCase()
{
    // The authority pointer is cleared before the server it points to is destroyed.
    m_box.reset();
    authority = nullptr;
    m_authority.reset();
}

void setIssuer()
{
    auto& g = shell::globals();
    g.issuer_name = QStringLiteral("Minta Kereskedelmi és Szolgáltató Kft.");
    g.issuer_name2 = QString();
    g.issuer_postcode_town = QStringLiteral("1011 Budapest");
    g.issuer_street = QStringLiteral("Fő utca 12.");
    g.issuer_tax_number = QStringLiteral("12345678-2-41");
    g.issuer_country_code = QStringLiteral("HU");
    g.software_name = QStringLiteral("Qbk.mrv.dbfile3.gui.Unx");
    g.software_main_version = QStringLiteral("4.1.0");
    g.test_environment = true;
    g.silent_mode = false;
    g.font_size = 10;
}

void insertTechnicalUser(const WorkDir& dir, const StandinAuthority::TechnicalUser& user)
{
    // Placeholders are bound in order, so the value list must follow the column list.
    dir.exec(QStringLiteral("INSERT INTO nav_tech_user (techn_user_name, techn_user_password, techn_user_signkey, "
                            "techn_user_changekey) VALUES (?, ?, ?, ?)"),
             {user.login, user.password, user.signKey, user.exchangeKey});
}

void insertForintInvoice(const WorkDir& dir)
{
    dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, NEV2, IRSZAM, VAROS, CIM, ADOSZAM) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("00001"), QStringLiteral("Kis & Társa"), QString(), QStringLiteral("6720"),
              QStringLiteral("Szeged"), QStringLiteral("Kárász utca 5."), QString()});
    // Totals match the items below: 2 * 1000 + 1.5 * 1999.99 + 4 * 250 = 5999.985, close to 6000,
    // and VAT 540 + 149.99925 + 0 rounds to 690, giving 6690.
    dir.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, SZAMLFT, "
                            "AFA_ERTEK, MINDOSSZESEN, LEZARVA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("2019-00001"), QStringLiteral("00001"), QStringLiteral("2019-00001/BSZ"),
              QStringLiteral("2019-04-29"), QStringLiteral("2019-04-27"), QStringLiteral("2019-05-07"),
              QStringLiteral("Átutalás"), 6000.0, 690.0, 6690.0, QStringLiteral("L")});
    // The invoice key and customer code are literals matching the header; only the item values are
    // bound.
    const QString item = QStringLiteral("INSERT INTO mktet (KOD, NEV, AVKOD, KESZLET, EGYSEGAR, AFA, MEGYSEG, DATUM) "
                                        "VALUES ('2019-00001', ?, '00001', ?, ?, ?, ?, '2019-04-29')");
    dir.exec(item, {QStringLiteral("Csavar M6"), 2.0, 1000.0, 27.0, QStringLiteral("Darab")});
    dir.exec(item, {QStringLiteral("Szeg"), 1.5, 1999.99, 5.0, QStringLiteral("Kilogramm")});
    dir.exec(item, {QStringLiteral("Oktatási anyag"), 4.0, 250.0, 0.0, QStringLiteral("Doboz")});
}

void insertForeignInvoice(const WorkDir& dir)
{
    dir.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, NEV2, IRSZAM, VAROS, CIM, ADOSZAM) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("00002"), QStringLiteral("Minta Export"), QStringLiteral("Kft."), QStringLiteral("1138"),
              QStringLiteral("Budapest"), QStringLiteral("Váci út 99."), QStringLiteral("87654321-2-13")});
    // Net 2 * 450.25 + 30 = 930.5, VAT 27% of it 251.235 rounded to 251.24, total 1181.74.
    dir.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVKOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, "
                            "SZAMLFT, AFA_ERTEK, MINDOSSZESEN, DEVIZAKOD, ARFOLYAM, LEZARVA) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("2019-00001"), QStringLiteral("00002"), QStringLiteral("2019-00001/DEV"),
              QStringLiteral("2019-05-02"), QStringLiteral("2019-05-02"), QStringLiteral("2019-05-02"),
              QStringLiteral("Készpénz"), 930.5, 251.24, 1181.74, QStringLiteral("EUR"), 390.5, QStringLiteral("L")});
    const QString item = QStringLiteral("INSERT INTO mktet_deviza (KOD, NEV, AVKOD, KESZLET, EGYSEGAR, AFA, MEGYSEG, DATUM) "
                                        "VALUES ('2019-00001', ?, '00002', ?, ?, ?, ?, '2019.05.02')");
    dir.exec(item, {QStringLiteral("Laptop"), 2.0, 450.25, 27.0, QStringLiteral("Darab")});
    dir.exec(item, {QStringLiteral("Szállítás"), 1.0, 30.0, 27.0, QStringLiteral("Saját")});
}

QString schemaDir()
{
    return StandinAuthority::schemaDir();
}

QString schemaProblems(const QString& file, const QString& schemaName)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + file;
    return schemaCheck(f.readAll(), schemaDir() + QLatin1Char('/') + schemaName);
}

void enableSchemaCheck(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/xml_most"));
    // QFile::copy does not overwrite, so a schema already there stays; the copy takes the
    // lowercase name invoicedata.xsd.
    QFile::copy(schemaDir() + QStringLiteral("/invoiceData.xsd"), folder + QStringLiteral("/xml_most/invoicedata.xsd"));
    QFile marker(folder + QStringLiteral("/xmlchk_nincs.sh"));
    marker.open(QIODevice::WriteOnly);
    marker.close();
    QFile script(folder + QStringLiteral("/xmlchk.sh"));
    script.open(QIODevice::WriteOnly);
    // The script validates $2 against the schema in $1 and sends all output to valid.txt in the
    // working directory.
    script.write("xmllint --noout --schema \"$1\" \"$2\" > valid.txt 2>&1\n");
}

} // namespace fixtures
