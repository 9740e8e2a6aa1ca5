#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace net {

// What one POST brought back: a reply with a success status, a reply with an error status
// (its body kept), or no reply at all.
struct Reply {
    enum class Outcome { Ok, HttpError, Failed };
    Outcome outcome = Outcome::Failed;
    int status = 0;             // the HTTP status code, 0 without a reply
    QString statusText;         // "500 Internal Server Error"
    QByteArray body;            // the reply body, also of an error status
    QString error;              // why it failed (Failed only), in Hungarian
    bool tooLarge = false;      // the body passed bodyLimit(): reading stopped there (Failed)

    bool ok() const { return outcome == Outcome::Ok; }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A blocking HTTPS POST: TLS 1.2 or newer, the peer's certificate checked against the system's
// trusted certificates and those of the PEM file named by SZAMLAZO_NAV_CAFILE, no redirects,
// and a time-out on the whole exchange. Every failure is returned, nothing is thrown.
Reply post(const QUrl& url, const QByteArray& body, const Headers& headers = {});

// The tax authority's hosts, with scheme, host and port replaced by SZAMLAZO_NAV_URL when it is set.
QUrl effectiveUrl(const QUrl& url);

// The time-out of one request in milliseconds (60 000 unless changed). Setting it also drops
// the time-outs set for single operations.
void setTimeout(int ms);
int timeout();
// The time-out of the requests whose URL path ends with pathEnding ("/tokenExchange"), in place
// of the general one.
void setTimeout(const QString& pathEnding, int ms);
int timeout(const QUrl& url);

// The longest reply body read, in bytes (4 MB unless changed): reading stops past it.
void setBodyLimit(qint64 bytes);
qint64 bodyLimit();

inline constexpr char kTestHost[] = "api-test.onlineszamla.nav.gov.hu";
inline constexpr char kProductionHost[] = "api.onlineszamla.nav.gov.hu";

} // namespace net
