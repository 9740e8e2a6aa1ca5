#pragma once

#include "ui/messageerror.h"

#include <QString>
#include <stdexcept>

namespace db {

// Any failure of the database layer: a missing file, a failed statement, a bad column name.
class Error : public ui::MessageError {
public:
    using MessageError::MessageError;
};

} // namespace db
