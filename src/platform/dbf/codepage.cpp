/*
 * Converts between a table's single-byte code page and Qt strings through two iconv converters
 * opened in the constructor, one to UTF-8 and one from it. Pure ASCII input skips iconv in both
 * directions. Bytes iconv cannot convert are replaced and skipped rather than failing the call. A
 * table built once marks which upper bytes the code page leaves undefined, so undefinedAt finds
 * them without converting.
 */
#include "codepage.h"

#include "error.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace dbf {

namespace {

iconv_t handle(void* p)
{
    return static_cast<iconv_t>(p);
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Runs in through the converter; an input byte it cannot take becomes bad and is skipped.
QByteArray convert(iconv_t cd, QByteArrayView in, QByteArrayView bad)
{
    // Resets the converter's shift state so nothing carries over from an earlier call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    // A first guess at the size; on E2BIG below the buffer doubles and keeps what was already
    // written.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        // A return other than -1 means all the input was converted.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: skip one input byte (a whole UTF-8 character when encoding)
        if (size_t(bad.size()) > dstLeft) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + bad.size() + 16);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
        }
        std::copy(bad.begin(), bad.end(), dst);
        dst += bad.size();
        dstLeft -= size_t(bad.size());
        size_t skip = 1;
        // Only when encoding, where bad is the single byte "?", are the UTF-8 continuation bytes
        // after the failing lead byte skipped too, so a two-byte character gives one "?"; decoding
        // skips a single byte.
        while (skip < srcLeft && (uchar(src[skip]) & 0xC0) == 0x80 && bad.size() == 1)
            ++skip;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    return out;
}

} // namespace

CodePage::CodePage(const char* name)
    : m_name(QString::fromLatin1(name))
{
    iconv_t to = iconv_open("UTF-8", name);
    iconv_t from = iconv_open(name, "UTF-8");
    // If either converter fails to open, the other is closed before throwing, so no handle is left
    // open.
    if (to == iconv_t(-1) || from == iconv_t(-1)) {
        if (to != iconv_t(-1))
            iconv_close(to);
        if (from != iconv_t(-1))
            iconv_close(from);
        throw Error(QStringLiteral("A rendszer nem ismeri a(z) %1 kódlapot.").arg(m_name));
    }
    m_toUtf8 = to;
    m_fromUtf8 = from;
    // the code pages of the tables are single-byte ones: each upper byte stands alone
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = char(b);
        char out[8];
        char* src = &in;
        char* dst = out;
        size_t srcLeft = 1;
        size_t dstLeft = sizeof out;
        iconv(to, nullptr, nullptr, nullptr, nullptr);
        // A byte is undefined when converting it alone fails or leaves it unconsumed; all 128
        // upper bytes are tested.
        m_undefined[b - 0x80] = iconv(to, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0;
    }
    iconv(to, nullptr, nullptr, nullptr, nullptr);
}

CodePage::~CodePage()
{
    iconv_close(handle(m_toUtf8));
    iconv_close(handle(m_fromUtf8));
}

QString CodePage::decode(QByteArrayView bytes) const
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(convert(handle(m_toUtf8), bytes, "\xEF\xBF\xBD"));
}

qsizetype CodePage::undefinedAt(QByteArrayView bytes) const
{
    // Returns the index of the first undefined byte, or -1: if only the third byte is undefined,
    // the result is 2.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c >= 0x80 && m_undefined[c - 0x80])
            return i;
    }
    return -1;
}

QByteArray CodePage::encode(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    return convert(handle(m_fromUtf8), utf8, "?");
}

bool isUtf8(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace dbf
