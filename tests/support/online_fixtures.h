#pragma once

#include "standin_authority.h"

#include <QDateTime>
#include <QString>

#include <memory>

class Tdolgozom;
class WorkDir;

// Shared fixtures of the online reporting tests: the issuer, the technical user and two invoices
// written straight into the tables.
namespace fixtures {

// The stand-in authority of an online test class and the setting each of its cases starts from;
// the class calls it from initTestCase, init, cleanup and cleanupTestCase.
class OnlineStage {
public:
    OnlineStage();
    ~OnlineStage();
    // The authority, the working box the client reports through, the online windows and a short
    // pause before the status query; false with the authority's reason when it does not start.
    bool start();
    QString error() const;
    StandinAuthority* authority() const { return m_authority.get(); }
    Tdolgozom* box() const { return m_box.get(); }
    // Fresh globals with the issuer, the clock fixed at `now`, the client pointed at the authority.
    void beginCase(const QDateTime& now);
    // The clock free again, the client's timeout as it was, the authority answering in full
    // without faults.
    void endCase();
    void stop();

private:
    std::unique_ptr<StandinAuthority> m_authority;
    std::unique_ptr<Tdolgozom> m_box;
};

// The issuer and software values the online client reads; test host, silent mode off.
void setIssuer();
void insertTechnicalUser(const WorkDir& dir, const StandinAuthority::TechnicalUser& user);

// Forint invoice 2019-00001: items at 27 % (Darab), 5 % (Kilogramm) and 0 % (Doboz, an own unit);
// customer 00001 "Kis & Társa" without tax number.
void insertForintInvoice(const WorkDir& dir);
// Foreign-currency invoice 2019-00001 in EUR at 390.5: two items at 27 % (Darab, Saját);
// customer 00002 with a tax number.
void insertForeignInvoice(const WorkDir& dir);

QString schemaDir();
// xmllint's report on a file checked against a schema of the authority; empty when it validates.
QString schemaProblems(const QString& file, const QString& schemaName);

// Switches the optional schema check on: the marker file, a checking script that runs xmllint,
// and the authority's invoice schema at xml_most/invoicedata.xsd, all under folder.
void enableSchemaCheck(const QString& folder);

} // namespace fixtures
