#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace registers {

// A code that its algorithm cannot read as a whole number (the toolkit's conversion error).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text)
        : std::runtime_error(QStringLiteral("\"%1\" nem érvényes egész szám.").arg(text).toStdString()) {}
};

using CodeTaken = std::function<bool(const QString& code)>;

struct ProductCode {
    QString code;               // empty when no code is free
    bool gapSearch = false;     // the first range was used up: the slow gap search ran
};

// The next product code: after the greatest code in code
// order, the prefix character and the number in characters 2 to 5 plus one; a taken candidate
// (taken ignores letter case) moves on while its number text is below "9990", then the gap search
// looks for the first free five-digit code from "00001" to "65000". Throws ConversionError when
// characters 2 to 5 of the greatest code are not a whole number.
ProductCode nextProductCode(bool tableEmpty, const QString& greatest, const CodeTaken& taken);

// The next customer code: the greatest code as a number
// plus one, five digits wide (0 for an empty table or an empty code); a taken code moves on to the
// next free one. Throws ConversionError when the
// greatest code is not a whole number.
QString nextCustomerCode(const QString& greatest, const CodeTaken& taken);

// Delphi's StrToInt: an optional sign and decimal digits; anything else throws ConversionError.
int wholeNumber(const QString& text);

} // namespace registers
