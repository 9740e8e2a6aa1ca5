#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A local stand-in for the tax authority's Online Invoice interface 1.1: HTTPS on 127.0.0.1 with
// a certificate made by the openssl command when it starts (its CA is trusted through
// SZAMLAZO_NAV_CAFILE). Every request is checked against invoiceApi.xsd (by libxml2), then the
// technical user's password hash and the request signature (with the CRC-32 of the invoice for
// a submission) are checked. It runs in a thread of its own.
class StandinAuthority {
public:
    enum class Operation { TokenExchange, ManageInvoice, QueryInvoiceStatus, QueryTaxpayer };
    enum class Fault {
        None,
        ErrorStatus,    // HTTP 500 with the authority's XML error answer
        HtmlPage,       // HTTP 503 with an HTML page
        NotXml,         // HTTP 200 with a body that is not XML
        Silent,         // reads the request and never answers
        Slow,           // answers normally after a delay
        DeepNesting,    // HTTP 200 with a reply nested 100 000 levels deep
        Oversized,      // HTTP 200 with a reply longer than the client's body limit, no length announced
        ManyAttributes, // HTTP 200 with a reply whose root carries 200 000 attributes (2.3 MB)
    };

    // How the replies are written, all of them valid against invoiceApi.xsd: with every optional
    // block; without any optional element (the processing results and the validation messages
    // that setInvoiceStatus asks for stay: they are what the status query is about); or with a
    // namespace prefix and extra whitespace.
    enum class ReplyShape { Full, Minimal, Prefixed };

    struct TechnicalUser {
        QString login;
        QString password;
        QString signKey;
        QString exchangeKey;        // 16 characters: the AES-128 key of the exchange token
        QString taxNumber;          // 8 digits
    };

    // What arrived: the request as sent, whether it passed the schema, and the answer given
    // ("OK" or the error code the authority would give).
    struct Received {
        Operation operation;
        QString path;
        QByteArray body;
        bool schemaValid = false;
        QString verdict;
    };

    StandinAuthority();
    ~StandinAuthority();
    StandinAuthority(const StandinAuthority&) = delete;
    StandinAuthority& operator=(const StandinAuthority&) = delete;

    // Makes the certificates and listens on a free port of 127.0.0.1; false when it cannot.
    bool start();
    // Closes the listening port: later connections are refused.
    void stop();

    QString url() const;            // "https://127.0.0.1:PORT"
    QString caFile() const;         // the CA that signed the server's certificate
    QString otherCaFile() const;    // a CA that signed nothing the server shows
    QString lastError() const;

    void setTechnicalUser(const TechnicalUser& user);
    TechnicalUser technicalUser() const;
    void setFault(Operation operation, Fault fault, int delayMs = 0);
    void setReplyShape(ReplyShape shape);
    // The schema check of every request (on unless switched off, for timing the client alone).
    void setSchemaCheck(bool on);
    // Whether a connection stays open for the next request after an answer (on unless switched
    // off: then each answer closes its connection), and how many connections were taken so far.
    void setKeepAlive(bool on);
    int connectionCount() const;
    // The processing status every status query reports from now on ("DONE", "ABORTED", "ERROR",
    // "RECEIVED", "PROCESSING"), with an optional validation code ("WARN") and message. Without
    // it (or after an empty status), a submitted invoice that passes invoiceData.xsd is DONE, any
    // other ABORTED.
    void setInvoiceStatus(const QString& status, const QString& validationCode = {}, const QString& message = {});

    QList<Received> received() const;
    QList<Received> received(Operation operation) const;
    // What arrived after the first `before` requests, once `count` of them are there: a request
    // that the client gave up waiting for is recorded when the stand-in has read and checked it.
    QList<Received> awaitReceived(int before, int count) const;
    QStringList issuedTokens() const;       // the plain tokens, in order
    QString lastTransactionId() const;
    QByteArray lastInvoice() const;         // the decoded invoice of the last accepted submission

    static QString schemaDir();
    // The URL path of an operation ("/invoiceService/tokenExchange").
    static QString path(Operation operation);
    // The client's time-out for the operation made silent, in milliseconds: short, as only that
    // request is meant to time out; every other request keeps the client's usual time-out.
    static void shortTimeoutFor(Operation operation);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// AES-128-ECB encryption with PKCS#7 padding, as the authority encrypts the exchange token.
QByteArray standinEncryptToken(const QByteArray& plain, const QByteArray& key);
