#pragma once

#include <QString>

namespace shell {

// Reports one invoice to the tax authority from start to end and returns the send result:
// "Hibás" when its XML is not valid, else the status word its report row holds afterwards.
// The closing time text has no effect.
QString nav_online_bekuldes(const QString& invoiceNumber, const QString& series, const QString& closingTime);

// What the last send operation achieved beyond its result: whether the authority received the
// invoice (its submission got a transaction id) and, when not, why.
struct SendReport {
    bool submitted = false;
    QString problem;
};
SendReport lastSendReport();

// The pause between the submission and the status query, in milliseconds (2000 unless changed).
void setSendPause(int ms);

} // namespace shell
