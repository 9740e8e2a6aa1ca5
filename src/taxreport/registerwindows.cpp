/*
 * Registers the tax-report windows with the shell by name, each with a factory that builds it for
 * a parent, and installs the factory for the online client. That client wraps an OnlineEngine that
 * is created and initialised but never shown. It forwards the send operation's steps to the
 * engine's button handlers, with the global fomenu as sender. It reads and marks the current
 * report row through the engine's Table1.
 */
#include "registerwindows.h"

#include "onlineengine.h"
#include "tfnav_ptgszlah_export.h"
#include "tfnavonline_indy.h"
#include "tfnavonline_indy_user_test.h"
#include "tnav_export.h"
#include "tnavonline_utemezo.h"

#include "db/dataset.h"
#include "shell/onlineclient.h"
#include "shell/registry.h"
#include "shell/tfomenu.h"

namespace taxreport {

namespace {

// The send operation's view of the online client: the engine alone, as no one sees its window.
class NavOnlineClient final : public shell::OnlineClient {
public:
    // FormCreate runs at construction, before any of the calls below reach the engine.
    NavOnlineClient() : m_engine(std::make_unique<OnlineEngine>()) { m_engine->FormCreate(); }

    bool positionOn(const QString& invoiceNumber, const QString& series) override
    {
        return m_engine->locateInvoice(invoiceNumber, series);
    }
    void BitBtn_szamla_osszerakasa_xmlbeClick() override { m_engine->BitBtn_szamla_osszerakasa_xmlbeClick(fomenu); }
    void PngBitBtn_tokenexchangeClick() override { m_engine->PngBitBtn_tokenexchangeClick(fomenu); }
    void BitBtn_manageInvoiceClick() override { m_engine->BitBtn_manageInvoiceClick(fomenu); }
    void BitBtn_QueryInvoiceStatusClick() override { m_engine->BitBtn_QueryInvoiceStatusClick(fomenu); }

    QString invoiceValidity() override
    {
        // The row is refreshed first, so a validity written since the last read is seen.
        m_engine->Table1->refresh();
        return m_engine->Table1->text(QStringLiteral("szamla_valid"));
    }

    void markClosed(const QString& localTime) override
    {
        db::Dataset* t = m_engine->Table1;
        // The row is edited, both fields are set and it is posted, so the close mark and its local
        // time are stored in one posted change of the current row.
        t->edit();
        t->setValue(QStringLiteral("szamla_valid"), QStringLiteral("Valid"));
        t->setValue(QStringLiteral("lezaras_idopontja"), localTime);
        t->post();
    }

    QString statusWord() override { return m_engine->Table1->text(QStringLiteral("result_kod")); }
    bool tokenReady() override { return m_engine->tokenReady(); }
    bool submitted() override { return m_engine->submitted(); }
    QString lastProblem() override { return m_engine->lastProblem(); }
    void holdMessages(bool hold) override { m_engine->holdMessages(hold); }

private:
    std::unique_ptr<OnlineEngine> m_engine;
};

} // namespace

void registerWindows()
{
    shell::registerWindow(QStringLiteral("TFnavonline_indy"), [](QWidget* parent) { return new TFnavonline_indy(parent); });
    // the same client, shown: its activation prepares the example work folder
    shell::registerWindow(QStringLiteral("TFnavonline_indy_diagnosztika"),
                          [](QWidget* parent) { return new TFnavonline_indy(parent); });
    shell::registerWindow(QStringLiteral("Tfnavonline_indy_user_test"),
                          [](QWidget* parent) { return new Tfnavonline_indy_user_test(parent); });
    shell::registerWindow(QStringLiteral("Tnavonline_utemezo"), [](QWidget* parent) { return new Tnavonline_utemezo(parent); });
    shell::registerWindow(QStringLiteral("Tnav_export"), [](QWidget* parent) { return new Tnav_export(parent); });
    // openPtgszlahExport returns null, after a message, when the form's tables are missing.
    shell::registerWindow(QStringLiteral("Tfnav_ptgszlah_export"), [](QWidget* parent) { return openPtgszlahExport(parent); });
    // a command, not a window: it creates the tables and opens nothing
    shell::registerWindow(QStringLiteral("Tfnav_ptgszlah_tablak"), [](QWidget*) -> QWidget* { createPtgszlahTables(); return nullptr; });
    // Each call of the factory makes a new client with its own engine.
    shell::setOnlineClientFactory([] { return std::make_unique<NavOnlineClient>(); });
}

} // namespace taxreport
