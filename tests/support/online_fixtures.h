#pragma once

#include "standin_authority.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class Tdolgozom;
class WorkDir;

// Shared fixtures of the online reporting tests: the issuer, the technical user and two invoices
// written straight into the tables.
namespace fixtures {

// The base of an online test class: the stand-in authority, the working box the client reports
// through, the online windows and a short pause before the status query, for the whole class;
// each case starts from fresh globals with the issuer, the clock fixed at the class's time and the
// client pointed at the authority, and leaves the clock free, the client's timeout as it was and
// the authority answering in full without faults.
class OnlineTest : public QObject {
    Q_OBJECT
protected:
    explicit OnlineTest(const QDateTime& caseTime);
    ~OnlineTest() override;
    // The class's own setting of each case, after the common one, and its own clean-up after it.
    virtual void initCase() {}
    virtual void cleanupCase() {}
    Tdolgozom* box() const { return m_box.get(); }

    StandinAuthority* authority = nullptr;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    const QDateTime m_caseTime;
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
// The report on a file checked against a schema of the authority (schemacheck.h); empty when it
// validates.
QString schemaProblems(const QString& file, const QString& schemaName);

// Switches the optional schema check on: the marker file, a checking script that runs xmllint,
// and the authority's invoice schema at xml_most/invoicedata.xsd, all under folder.
void enableSchemaCheck(const QString& folder);

} // namespace fixtures
