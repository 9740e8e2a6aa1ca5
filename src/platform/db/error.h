#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Any failure of the database layer: a missing file, a failed statement, a bad column name.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db
