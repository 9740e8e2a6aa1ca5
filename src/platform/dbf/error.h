#pragma once

#include "ui/messageerror.h"

#include <QString>
#include <stdexcept>

namespace dbf {

// A dBase file that cannot be created, opened, read or written, or a value that does not fit its field.
class Error : public ui::MessageError {
public:
    using MessageError::MessageError;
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
