/*
 * Reads code texts as whole numbers and derives the next free product or customer code from the
 * greatest one, stepping past codes the caller's taken test reports.
 */
#include "codes.h"

#include "shell/helpers.h"

namespace registers {

int wholeNumber(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int value = t.toInt(&ok, 10);
    // The text is trimmed first, so " 12 " gives 12; a failure reports the untrimmed text.
    if (!ok || t.isEmpty())
        throw ConversionError(text);
    return value;
}

ProductCode nextProductCode(bool tableEmpty, const QString& greatest, const CodeTaken& taken)
{
    QString prefix = QStringLiteral("0");
    int number = 1;
    if (!tableEmpty) {
        prefix = greatest.left(1);
        number = wholeNumber(greatest.mid(1, 4));
    }
    ++number;
    QString candidate = prefix + shell::pad_with_zeros(number, 4);
    // The number text is compared as a string, so stepping stops at "9990" even when that code is
    // taken.
    while (taken(candidate) && shell::pad_with_zeros(number, 4) < QStringLiteral("9990")) {
        ++number;
        candidate = prefix + shell::pad_with_zeros(number, 4);
    }
    ProductCode result;
    if (taken(candidate)) {
        // the first range is used up: the first free digit-only code, without a prefix
        result.gapSearch = true;
        candidate = QStringLiteral("00001");
        while (taken(candidate) && candidate < QStringLiteral("65000"))
            candidate = shell::pad_with_zeros(candidate.toInt() + 1, 5);
        // When "65000" is also taken, the code stays empty with gapSearch set.
        if (taken(candidate))
            return result;
    }
    result.code = candidate;
    return result;
}

QString nextCustomerCode(const QString& greatest, const CodeTaken& taken)
{
    // An empty greatest code starts from 0, so the first code is 1 padded.
    qint64 number = greatest.isEmpty() ? 0 : wholeNumber(greatest);
    QString code;
    do {
        ++number;
        code = shell::pad_with_zeros(qint32(number), 5);
    } while (taken(code));
    return code;
}

} // namespace registers
