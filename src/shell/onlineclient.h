#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace shell {

// The online client as the send operation drives it: one invoice's report row, the four online
// operations on that row, and what the row then holds. The tax-report library provides it
// (setOnlineClientFactory), so the shell does not depend on that library.
class OnlineClient {
public:
    virtual ~OnlineClient() = default;

    // Moves to the report row of the invoice, adding the row when there is none; false (after a
    // message) when the number and series make no invoice key.
    virtual bool positionOn(const QString& invoiceNumber, const QString& series) = 0;

    virtual void BitBtn_szamla_osszerakasa_xmlbeClick() = 0;   // build and check the invoice XML
    virtual void PngBitBtn_tokenexchangeClick() = 0;           // token exchange
    virtual void BitBtn_manageInvoiceClick() = 0;              // submission
    virtual void BitBtn_QueryInvoiceStatusClick() = 0;         // status query

    // The row's szamla_valid, read again from the table.
    virtual QString invoiceValidity() = 0;
    // Stores "Valid" and the time of closing (a local time text) in the row.
    virtual void markClosed(const QString& localTime) = 0;
    // The row's status word (result_kod).
    virtual QString statusWord() = 0;

    // Whether the last token exchange left a decoded token, and the last submission got a
    // transaction id; the last failure met, as the user should read it.
    virtual bool tokenReady() = 0;
    virtual bool submitted() = 0;
    virtual QString lastProblem() = 0;
    // While held, the client keeps its failures for lastProblem() instead of showing them.
    virtual void holdMessages(bool hold) = 0;
};

using OnlineClientFactory = std::function<std::unique_ptr<OnlineClient>()>;

void setOnlineClientFactory(OnlineClientFactory factory);
// A new client, or nullptr when no library provides one.
std::unique_ptr<OnlineClient> createOnlineClient();

} // namespace shell
