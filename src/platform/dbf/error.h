#pragma once

#include <QString>
#include <stdexcept>

namespace dbf {

// A dBase file that cannot be created, opened, read or written, or a value that does not fit its field.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A format or field type that the reader recognises but cannot handle yet.
class NotSupported : public Error {
public:
    explicit NotSupported(const QString& feature)
        : Error(feature + QStringLiteral(": not supported yet")), m_feature(feature) {}
    QString feature() const { return m_feature; }

private:
    QString m_feature;
};

} // namespace dbf
