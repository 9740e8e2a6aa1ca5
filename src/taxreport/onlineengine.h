#pragma once

#include "net/https.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QObject;

namespace db {
class Dataset;
}

namespace taxreport {

class ReplyReader;
struct InvoiceSource;

// Everything the online client does, without its window: the request frame, the invoice XML,
// the token exchange, the submission and the status query, all working on the current row of
// Table1 (nav_online_szamlak). TFnavonline_indy is this engine with a window around it; the send
// operation and the benchmark use the engine alone. Each operation has a file of its own (tokenexchange.cpp,
// invoicedocument.cpp, manageinvoice.cpp, queryinvoicestatus.cpp, querytaxpayer.cpp) over the
// request frame and transport of onlineframe.cpp; the report row and the credentials are in
// onlineengine.cpp.
class OnlineEngine {
public:
    OnlineEngine();
    virtual ~OnlineEngine();
    OnlineEngine(const OnlineEngine&) = delete;
    OnlineEngine& operator=(const OnlineEngine&) = delete;

    // Opens Table1 (by id) and loads the technical user with the highest id.
    void FormCreate();

    // The table components.
    db::Dataset* Table1 = nullptr;          // nav_online_szamlak
    db::Dataset* tnav_tech_user = nullptr;  // nav_tech_user

    // Moves Table1 to the report row of the invoice, adding the row when there is none.
    // False, with a message, when the number and series make no valid invoice key.
    bool locateInvoice(const QString& invoiceNumber, const QString& series);

    // The operations (the sender is ignored).
    void BitBtn_szamla_osszerakasa_xmlbeClick(QObject* Sender = nullptr);
    void PngBitBtn_tokenexchangeClick(QObject* Sender = nullptr);
    void BitBtn_manageInvoiceClick(QObject* Sender = nullptr);
    void BitBtn_QueryInvoiceStatusClick(QObject* Sender = nullptr);
    // Asks the authority about kExampleTaxNumber; the current row only decides the work folder.
    void BitBtn_vevoadoszam_ellClick(QObject* Sender = nullptr);
    void BitBtn_aes128ecb_SyaAesClick(QObject* Sender = nullptr);
    void Btn_handshake_xmlbe_es_memobaClick(QObject* Sender = nullptr);
    void Png_HandShake_to_memo(QObject* Sender = nullptr);
    void Png_tokenexchange_to_memo(QObject* Sender = nullptr);
    void Png_ManageInvoice_to_memoClick(QObject* Sender = nullptr);

    // Sets the invoice work folder from the current row's invoice key, creating it; false, with
    // a message, when the row holds no valid key.
    bool setWorkFolder();

    // Request writers: each writes its request file into the invoice work folder, which must be set.
    void tokenexchange_rakdossze();
    void ManageInvoice_rakdossze();
    void queryInvoiceStatus_rakdossze(const QString& transactionId);
    void queryTaxpayer_rakdossze(const QString& taxNumber);
    // A token exchange request of the current credentials, its request id made with prefix,
    // written to fileName in the work folder; Table1 is not touched.
    void writeTokenExchange(const QString& prefix, const QString& fileName);

    // Replaces the technical user the requests are signed with.
    void setCredentials(const QString& login, const QString& password, const QString& signKey, const QString& exchangeKey);

    // POSTs the last written request to the authority's host (test or production) + path.
    net::Reply postRequest(const QString& path);
    // One request of the invoice services: posted to path, its reply (when one came) kept as
    // lastReply and in replyFile, `kept` run then, and read into `reader` as `root` or the
    // general error replies. The problem of the step that failed: connection, error status,
    // size, reading; empty when the reply reads.
    struct Exchange {
        bool kept = false;      // a reply came and was kept
        QString problem;
    };
    Exchange exchange(const QString& path, const QString& replyFile, const QString& root, ReplyReader& reader,
                      const std::function<void()>& kept = {});

    // Finishing steps of the invoice XML.
    void XML_sortorles(const QString& fileName);
    QString ValidXML(const QString& document, const QString& schema);

    // Shared routines.
    static QString datetostr_hosszu(const QDateTime& local);   // 2019-04-29T08:05:09.000Z
    static QString datetostr_rovid(const QDateTime& local);    // 20190429080509
    static QString requestIdentifier(const QString& prefix, const QString& shortStamp);
    static QString nav_HashSHA512_b(const QString& text);      // 128 upper-case hex digits
    static QString NowStringbe();
    // An amount of the invoice document: rounded to cents half to even (the decimal it stands
    // for), then written as every amount is ("  1234.50").
    static QString nck(double amount);
    static QString fizmod_fordito(const QString& paymentMethod);
    static QString SChk1(const QString& text);
    static QString crc32Text(const QByteArray& bytes);         // unsigned decimal
    // The first three 16-byte blocks of the base64 token, each decrypted with AES-128-ECB.
    static QByteArray decodeToken(const QString& encodedToken, const QByteArray& key);
    // The authority's token checked: base64 of 64 bytes whose blocks decrypt under the key to
    // 48 printable characters and a whole block of padding. False, with the reason, otherwise.
    static bool decodeExchangeToken(const QString& encodedToken, const QByteArray& key, QByteArray* plain, QString* problem);
    // A token exchange reply read by name: the token, checked and decoded with the exchange key,
    // and its validity. The problem is empty only for an accepted exchange whose token decodes.
    struct TokenReply {
        QString funcCode;
        QString encodedToken;
        QString validFrom;
        QString validTo;
        QByteArray plainToken;
        QString problem;
    };
    static TokenReply readTokenReply(const QByteArray& bytes, const QByteArray& exchangeKey);
    // Creates "xml_most" and, when given, its folder sub, both owner-only (also when they exist).
    static void makeWorkFolder(const QString& sub = {});

    // What the last operations of this client achieved: a token decoded from this client's last
    // exchange, a transaction id from its last submission, and the last failure it met.
    bool tokenReady() const { return m_tokenReady; }
    bool submitted() const { return m_submitted; }
    QString lastProblem() const { return m_lastProblem; }
    // While held, failures are only kept in lastProblem(), for the caller to tell.
    void holdMessages(bool hold) { m_hold = hold; }
    // Splits "2019-00001/BSZ"; false when it is no invoice key.
    static bool splitInvoiceKey(const QString& key, QString* invoiceNumber, QString* series);

    // The client's state; the window shows it in the fields named beside each.
    QString requestId;              // Ed_requestid
    QString longStamp;
    QString shortStamp;
    QString invoiceNumber;
    QString series;
    QString workFolder;             // ends in "/"
    QString requestFile;
    QByteArray lastReply;
    QString exchangeToken;          // encoded after an exchange, decoded after decoding
    QString encodedToken;           // ed_nav_cserekulcs
    QString decodedToken;           // Ed_dekodolt_kulcs
    QString invoiceBase64;          // with its CR LF
    QString invoiceChecksum;
    QString transactionId;          // Ed_TrasActionId
    QString validationText;

    // The window's panes, line by line.
    QStringList m_tokenexchange;    // the token exchange request
    QStringList mhandshake;         // its reply
    QStringList M_futasido;         // run-time information
    QStringList Mmanage_invoice_reply;
    QStringList M_transaction_result;

    QString login() const { return m_login; }

    static constexpr char kSoftwareId[] = "M90271664KR300E517";
    static constexpr char kDeletionMarker[] = "torolni";
    static constexpr char kExampleTaxNumber[] = "15789934";

protected:
    // The window copies the state into its fields here.
    virtual void stateChanged() {}

    QString m_login;
    QString m_password;
    QString m_signKey;
    QString m_exchangeKey;

private:
    struct Frame {
        QString longStamp;
        QString shortStamp;
        QString requestId;
        QString passwordHash;
        QString signature;
    };

    Frame newFrame(const QString& prefix, const QString& checksum = {});
    QDomDocument readTemplate(const QString& name) const;
    void fillFrame(QDomDocument& doc, const QString& name, const Frame& frame) const;
    void writeRequest(const QDomDocument& doc, const QString& fileName);
    // A query whose request holds one value in its fifth element: framed, filled and written.
    void writeQuery(const QString& prefix, const QString& fileName, const QString& value);
    void keepReply(const QString& fileName, const QByteArray& bytes);
    QString describeReply(const net::Reply& reply, const QString& fileName) const;
    QString wholeReply(const QString& fileName) const;
    QString readHandshake();
    void fault(const QString& text);
    InvoiceSource& readInvoice(bool foreign);
    // Removes the marked elements from the built document as reading its file back would, and
    // writes the result; false, with nothing written, when the file might not read back as the
    // document stands.
    bool removeMarked(QDomDocument& doc, const QString& fileName);
    void invoiceCannotBeBuilt(const QString& problem);
    bool holds(const QString& column, const QVariant& value) const;
    void saveRow(const QList<std::pair<const char*, QVariant>>& values);
    void say(const QString& text) const;
    QString workFile(const QString& name) const { return workFolder + name; }

    std::unique_ptr<InvoiceSource> m_sources[2];   // forint, foreign currency
    bool m_tokenReady = false;
    bool m_submitted = false;
    bool m_hold = false;
    QString m_lastProblem;
    QString m_tokenProblem;     // why the last decoding gave no token
};

} // namespace taxreport
