#include "collation.h"

#include "error.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

#include <sqlite3.h>

namespace db {

namespace {

const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator made(QLocale(QLocale::Hungarian, QLocale::Hungary));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(false);
        made.setIgnorePunctuation(false);
        made.compare(u"a", u"b");       // opens ICU's collator now, so that threads share it read-only
        return made;
    }();
    return c;
}

// UTF-8 to UTF-16 without allocating for names of ordinary length; SQLite checked the encoding when
// storing (a malformed byte reads as U+FFFD, as QString::fromUtf8 reads it).
class Utf16 {
public:
    Utf16(const void* data, int length)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        const auto* end = p + length;
        m_text.resize(length);      // never more units than bytes
        char16_t* out = m_text.data();
        while (p < end) {
            const unsigned c = *p;
            if (c < 0x80) {
                *out++ = char16_t(c);
                ++p;
                continue;
            }
            // the accented letters of Latin names take two bytes
            if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
                continue;
            }
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
            char32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
            ++p;
            if (extra < 0 || end - p < extra) {
                *out++ = u'\uFFFD';
                continue;
            }
            bool ok = true;
            for (int i = 0; i < extra; ++i, ++p) {
                if ((*p & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                code = (code << 6) | (*p & 0x3F);
            }
            if (!ok) {
                *out++ = u'\uFFFD';
            } else if (code >= 0x10000) {
                *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                *out++ = char16_t(code);
            }
        }
        m_text.resize(out - m_text.data());
    }
    QStringView view() const { return QStringView(m_text.constData(), m_text.size()); }
    QString text() const { return view().toString(); }

private:
    QVarLengthArray<char16_t, 128> m_text;
};

int compareCallback(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return compareNames(Utf16(a, lengthA).view(), Utf16(b, lengthB).view());
}

} // namespace

int compareNames(QStringView a, QStringView b)
{
    return collator().compare(a, b);
}

std::vector<int> nameOrder(const std::vector<StoredName>& names)
{
    // A sort key compares as the collation compares two texts that are not empty; an empty text
    // comes before every other, also before one the collation ignores whole.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const StoredName& name : names)
        keys.push_back(collator().sortKey(name.null ? QString() : Utf16(name.utf8.constData(), int(name.utf8.size())).text()));
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&names, &keys](int a, int b) {
        const StoredName& x = names[a];
        const StoredName& y = names[b];
        if (x.null != y.null)
            return x.null;
        int cmp = 0;
        if (!x.null) {
            if (x.utf8.isEmpty() != y.utf8.isEmpty())
                return x.utf8.isEmpty();
            cmp = keys[a].compare(keys[b]);
        }
        return cmp != 0 ? cmp < 0 : x.rowid < y.rowid;
    });
    return order;
}

void registerNameCollation(sqlite3* handle)
{
    if (sqlite3_create_collation_v2(handle, kNameCollation, SQLITE_UTF8, nullptr, compareCallback, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("Az adatbázis rendezési sorrendje nem állítható be: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
}

} // namespace db
