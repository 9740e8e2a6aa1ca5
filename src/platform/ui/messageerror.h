#pragma once

#include <QString>
#include <stdexcept>

namespace ui {

// An error whose message is for the user: the platform's modules derive their errors from it, and
// the error dialog shows its text as it stands.
class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace ui
