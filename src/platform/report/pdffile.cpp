// The program's own PDF writer: prepared pages hold only black lines, text and pictures, and
// writing them straight costs a fraction of a general drawing engine's work.

#include "pdffile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace report {

namespace {

// Fixed object numbers: catalog 1, page tree 2, info 3, graphics state 4, resources 5. Pages refer
// to 2 and 5 by number long before finish writes them, and newObject hands out numbers from
// kFirstFree (6) on.
constexpr int kCatalog = 1, kPageTree = 2, kInfo = 3, kGraphicsState = 4, kResources = 5, kFirstFree = 6;
// Level 1 is zlib's fastest setting, chosen here over size.
constexpr int kDeflateLevel = 1;
// m_out goes to the file once it holds 1 MiB (1 << 20 = 1048576 bytes).
constexpr size_t kFlushAt = 1 << 20;
// Marks a font glyph that has no embedded number yet in Font::subsetOf.
constexpr quint16 kNoGlyph = 0xffff;

// Numbers as the printers' PDF output writes them: at most nine digits, the fraction cut off.
void appendReal(std::string& out, double v)
{
    static constexpr int kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    // Zero, NaN and magnitudes of 4e9 or more all come out as "0". The bound keeps the whole part
    // within an unsigned int.
    if (v == 0 || std::isnan(v) || std::abs(v) >= 4e9) {
        out += '0';
        return;
    }
    char buf[32];
    char* p = buf;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    unsigned int whole = static_cast<unsigned int>(v);
    // Takes the fraction as nine decimal digits, truncated rather than rounded. For 1.5 that gives
    // whole 1 and fraction 500000000.
    int fraction = static_cast<int>((v - whole) * 1000000000);
    // The floating product can land exactly on 1e9; that carries into the whole part.
    if (fraction == 1000000000) {
        ++whole;
        fraction = 0;
    }
    int n = 0;
    // With a whole part of 0, n stays 0, so all nine places go to the fraction.
    if (whole == 0) {
        *p++ = '0';
    } else {
        char digits[12];
        while (whole) {
            digits[n++] = char('0' + whole % 10);
            whole /= 10;
        }
        for (int i = n; i > 0;)
            *p++ = digits[--i];
    }
    // Integer and fraction digits share nine places. For 123.456, n is 3, places is 6, and the
    // fraction is divided by 1000. Trailing zeros are kept, so it prints about "123.456000".
    const int places = n >= 9 ? 0 : 9 - n;
    fraction = places ? fraction / kPow10[9 - places] : 0;
    if (fraction) {
        *p++ = '.';
        // Digits are filled from the right, so the leading zeros of a small fraction survive. For
        // 0.05 the nine places print as "050000000".
        for (int i = places - 1; i >= 0; --i) {
            p[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        p += places;
    }
    out.append(buf, size_t(p - buf));
}

// An operator after its numbers: "1 2 m".
void appendOperator(std::string& out, std::initializer_list<double> numbers, const char* op)
{
    // Each number is followed by a space, and the operator text carries its own newline. An empty
    // operator leaves just the numbers, as drawGlyphs uses it.
    for (double n : numbers) {
        appendReal(out, n);
        out += ' ';
    }
    out += op;
}

void appendInt(std::string& out, long long v)
{
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", v);
    out.append(buf, size_t(n));
}

// Writes the low 16 bits as four uppercase hex digits; higher bits are dropped.
void appendHex4(std::string& out, unsigned v)
{
    static const char hex[] = "0123456789ABCDEF";
    out += hex[(v >> 12) & 15];
    out += hex[(v >> 8) & 15];
    out += hex[(v >> 4) & 15];
    out += hex[v & 15];
}

// A text string: UTF-16 with its byte order mark, in hex.
void appendTextString(std::string& out, const QString& text)
{
    out += "<FEFF";
    // Each UTF-16 code unit is written on its own, so a character outside the BMP goes as its two
    // surrogate units.
    for (QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
}

// Deflates one text after another through one stream: setting a stream up and freeing it again
// for every page cost more than compressing the page.
class Compressor {
public:
    // If init fails, m_ready stays false and every deflated call returns empty.
    Compressor() { m_ready = deflateInit(&m_stream, kDeflateLevel) == Z_OK; }
    ~Compressor()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Empty when it could not be done.
    std::string deflated(const char* data, size_t size)
    {
        // deflateReset keeps zlib's allocations but starts a new stream, so each result is a
        // complete zlib stream of its own. An empty result can only mean failure, because even
        // empty input deflates to a few header bytes.
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return {};
        // compressBound is zlib's largest possible output for this input, so one Z_FINISH call is
        // expected to finish. Anything else is reported as failure.
        std::string out(compressBound(uLong(size)), '\0');
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = uInt(size);
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
        m_stream.avail_out = uInt(out.size());
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return {};
        // total_out counts from the last reset, so it is this text's compressed size.
        out.resize(m_stream.total_out);
        return out;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// ---- TrueType tables, big-endian

quint32 be(const QByteArray& a, qsizetype at, int bytes)
{
    // A read out of range gives 0 instead of failing. The parsers below therefore walk damaged
    // tables without checks of their own, seeing 0 as a count, offset or glyph.
    if (at < 0 || at + bytes > a.size())
        return 0;
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(a.at(at + i));
    return v;
}
quint16 u16(const QByteArray& a, qsizetype at) { return quint16(be(a, at, 2)); }
qint16 s16(const QByteArray& a, qsizetype at) { return qint16(be(a, at, 2)); }
quint32 u32(const QByteArray& a, qsizetype at) { return be(a, at, 4); }

void put16(QByteArray& a, qsizetype at, quint16 v)
{
    // A write past the end is dropped silently.
    if (at + 2 > a.size())
        return;
    a[at] = char(v >> 8);
    a[at + 1] = char(v);
}
void put32(QByteArray& a, qsizetype at, quint32 v)
{
    put16(a, at, quint16(v >> 16));
    put16(a, at + 2, quint16(v));
}
void add16(QByteArray& a, quint16 v)
{
    a.append(char(v >> 8));
    a.append(char(v));
}
void add32(QByteArray& a, quint32 v)
{
    add16(a, quint16(v >> 16));
    add16(a, quint16(v));
}

quint32 tableChecksum(const QByteArray& t)
{
    quint32 sum = 0;
    // Sums big-endian 32-bit words, padding the last one with zeros; the sum wraps modulo 2^32.
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? quint8(t.at(i + k)) : 0);
        sum += word;
    }
    return sum;
}

// A font file of the given tables, in the order of their tags.
QByteArray fontFile(std::map<QByteArray, QByteArray> tables)
{
    // std::map keeps tags in bytewise order, which is the sorted order a TrueType table directory
    // needs. Uppercase "OS/2" sorts before lowercase "glyf".
    const quint16 count = quint16(tables.size());
    // Finds the largest power of two not above the table count. For 7 tables that is power 4, log
    // 2, search range 64 and range shift 112 - 64 = 48.
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    add32(out, 0x00010000);
    add16(out, count);
    add16(out, quint16(power * 16));
    add16(out, log);
    add16(out, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and 16 bytes per directory entry.
    quint32 offset = 12 + 16 * count;
    qsizetype headAt = -1;
    for (auto& [tag, data] : tables) {
        out.append(tag);
        add32(out, tableChecksum(data));
        add32(out, offset);
        add32(out, quint32(data.size()));
        if (tag == "head")
            headAt = offset;
        // Each table is padded to a multiple of four bytes, so every following offset stays
        // aligned.
        offset += quint32((data.size() + 3) & ~3);
    }
    for (auto& [tag, data] : tables) {
        out.append(data);
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    // Sets head's checksum adjustment, at byte 8, so the whole file sums to the constant the
    // TrueType format prescribes. writeFont zeroes that field first, so it does not count itself.
    if (headAt >= 0)
        put32(out, headAt + 8, 0xB1B0AFBAu - tableChecksum(out));
    return out;
}

// The characters of the font's glyphs, by its character map: the first character of each glyph,
// a printable one before a control character.
std::vector<char32_t> charactersOf(const QByteArray& cmap, const std::vector<quint16>& subsetOf, size_t subsetSize)
{
    // Indexed by embedded glyph number; 0 means no character found.
    std::vector<char32_t> chars(subsetSize, 0);
    quint32 budget = 0x110000;      // a broken map is not read for ever
    auto note = [&](char32_t c, quint32 glyph) {
        --budget;
        // Skips glyph 0, glyphs outside the font, and glyphs that were never embedded.
        if (glyph == 0 || glyph >= subsetOf.size() || subsetOf[glyph] == kNoGlyph)
            return;
        char32_t& have = chars[subsetOf[glyph]];
        // The first character seen wins, except that a printable character (0x20 or above)
        // replaces a control character.
        if (have == 0 || (have < 0x20 && c >= 0x20))
            have = c;
    };
    const quint16 count = u16(cmap, 2);
    qsizetype format4 = -1, format12 = -1;
    // Encoding records start at byte 4, eight bytes each: platform, encoding and a 32-bit offset
    // into the table.
    for (quint16 i = 0; i < count; ++i) {
        const quint16 platform = u16(cmap, 4 + 8 * i), encoding = u16(cmap, 6 + 8 * i);
        const qsizetype at = u32(cmap, 8 + 8 * i);
        const quint16 format = u16(cmap, at);
        // The last matching format 12 subtable is taken, but the first matching format 4 one.
        if (format == 12 && (platform == 3 || platform == 0))
            format12 = at;
        else if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0) && format4 < 0)
            format4 = at;
    }
    // Format 12 is preferred because it reaches beyond the BMP.
    if (format12 >= 0) {
        const quint32 groups = u32(cmap, format12 + 12);
        for (quint32 g = 0; g < groups && budget; ++g) {
            const qsizetype at = format12 + 16 + 12 * qsizetype(g);
            // Each 12-byte group holds a first character, a last character and the glyph of the
            // first. The last character is clamped to 0x10FFFF.
            const quint32 first = u32(cmap, at), last = std::min<quint32>(u32(cmap, at + 4), 0x10ffff), glyph = u32(cmap, at + 8);
            for (quint32 c = first; c <= last && budget; ++c)
                note(c, glyph + (c - first));
        }
    } else if (format4 >= 0) {
        // The table stores the segment count doubled.
        const quint16 segments = u16(cmap, format4 + 6) / 2;
        // The layout is end codes at 14, two pad bytes, then start codes, deltas and range
        // offsets, each 2 * segments bytes long.
        const qsizetype ends = format4 + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                        ranges = deltas + 2 * segments;
        for (quint16 s = 0; s < segments && budget; ++s) {
            const quint16 end = u16(cmap, ends + 2 * s), start = u16(cmap, starts + 2 * s);
            const quint16 delta = u16(cmap, deltas + 2 * s), range = u16(cmap, ranges + 2 * s);
            // 0xFFFF is the closing segment's end code and maps nothing.
            for (quint32 c = start; c <= end && c != 0xffff && budget; ++c) {
                quint16 glyph;
                if (range == 0) {
                    glyph = quint16(c + delta);
                } else {
                    // A range offset counts from its own position in the table, so the glyph sits
                    // range bytes past it plus two bytes per character from the start.
                    glyph = u16(cmap, ranges + 2 * s + range + 2 * (c - start));
                    if (glyph)
                        glyph = quint16(glyph + delta);
                }
                note(c, glyph);
            }
        }
    }
    return chars;
}

} // namespace

// Compresses in a thread of its own, giving the results back in the order given.
class PdfFile::Deflater {
public:
    // The worker starts inside the constructor. m_thread is declared last, so the mutex, condition
    // variable and queues exist before run() does.
    Deflater()
        : m_thread([this] { run(); })
    {
    }
    // Jobs still queued when stop is set are not compressed. finish first pops every result
    // through writeDeflated(true).
    ~Deflater()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // One condition variable serves both the worker and pop, so every change wakes all waiters.
    void push(std::string data)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(data));
        }
        m_wake.notify_all();
    }

    // The oldest result, waited for.
    std::string pop()
    {
        std::unique_lock lock(m_mutex);
        // Blocks until a result exists. A caller may only pop as many times as it pushed, which
        // m_deflating keeps track of.
        m_wake.wait(lock, [this] { return !m_done.empty(); });
        std::string out = std::move(m_done.front());
        m_done.pop_front();
        return out;
    }

private:
    void run()
    {
        Compressor compressor;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            std::string job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The lock is released while compressing, so push can queue the next page meanwhile.
            // With one worker, results come out in push order.
            lock.unlock();
            // An empty string marks a failed compression; writeDeflated turns it into m_failed.
            std::string packed = compressor.deflated(job.data(), job.size());
            lock.lock();
            m_done.push_back(std::move(packed));
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_jobs;
    std::deque<std::string> m_done;
    bool m_stop = false;
    std::thread m_thread;       // last: starts when the rest is ready
};

struct PdfFile::Font {
    std::shared_ptr<const Face> face;
    int index = 0;                  // /F<index>
    int object = 0;                 // its font dictionary
    std::vector<quint32> glyphs;    // the font's glyph of each embedded glyph
    std::vector<quint16> subsetOf;  // by the font's glyph: its embedded glyph, or kNoGlyph

    // Gives the embedded number of a font glyph, assigning the next free one on first use. Glyphs
    // outside the font get 0, which is the .notdef glyph that font() embeds first.
    quint16 use(quint32 glyph)
    {
        if (glyph >= subsetOf.size())
            return 0;
        quint16& id = subsetOf[glyph];
        if (id == kNoGlyph) {
            id = quint16(glyphs.size());
            glyphs.push_back(glyph);
        }
        return id;
    }
};

PdfFile::PdfFile(const QString& path)
    : m_file(std::make_unique<QFile>(path)), m_offsets(kFirstFree, 0)
{
    // isOpen then reports false, and finish returns false.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failed = true;
        return;
    }
    m_out.reserve(kFlushAt + 65536);
    // The header is followed by a comment line of bytes above 127. The PDF format recommends this
    // so tools treat the file as binary.
    m_out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

PdfFile::~PdfFile() = default;

bool PdfFile::isOpen() const
{
    return m_file->isOpen() && !m_failed;
}

// A number is reserved now, and its offset is filled in when beginObject writes it. That can be
// much later, as with font objects that finish writes.
int PdfFile::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size()) - 1;
}

void PdfFile::beginObject(int id)
{
    // The offset is bytes already flushed plus bytes still buffered, which is the object's true
    // position in the file.
    m_offsets[size_t(id)] = m_written + qint64(m_out.size());
    appendInt(m_out, id);
    m_out += " 0 obj\n";
}

// A stream object; the dictionary names the stream's filter, if any.
void PdfFile::writeObject(int id, const QByteArray& dictionary, const char* data, size_t size)
{
    beginObject(id);
    m_out += "<<";
    m_out.append(dictionary.constData(), size_t(dictionary.size()));
    m_out += " /Length ";
    // /Length is the byte count of the data as stored, after any compression.
    appendInt(m_out, static_cast<long long>(size));
    m_out += " >>\nstream\n";
    m_out.append(data, size);
    m_out += "\nendstream\nendobj\n";
    flush(false);
}

// The pages' contents compressed, in turn: all of them, or those more than a few pages behind.
// They are written at the same places whenever their compressing ends, so that a file written
// again is the same file.
void PdfFile::writeDeflated(bool all)
{
    // Up to four page contents stay in flight, so their compression overlaps with building the
    // pages that follow.
    constexpr size_t kBehind = 4;
    while (!m_deflating.empty() && (all || m_deflating.size() > kBehind)) {
        // Results come back in push order, so the front result belongs to the front reserved
        // contents object.
        const std::string packed = m_deflater->pop();
        // A failed page is still written, with an empty stream, so the object numbers stay in
        // step.
        if (packed.empty())
            m_failed = true;
        writeObject(m_deflating.front(), QByteArrayLiteral(" /Filter /FlateDecode"), packed.data(), packed.size());
        m_deflating.erase(m_deflating.begin());
    }
}

void PdfFile::writeStream(int id, const QByteArray& dictionary, const char* data, size_t size)
{
    // Compressed on the calling thread with a fresh stream; used for pictures, font programs and
    // character maps.
    const std::string packed = Compressor().deflated(data, size);
    if (packed.empty())
        m_failed = true;
    writeObject(id, dictionary + " /Filter /FlateDecode", packed.data(), packed.size());
}

void PdfFile::flush(bool all)
{
    // Waits until the buffer reaches the threshold, unless all asks for everything now.
    if (m_out.size() < kFlushAt && !all)
        return;
    // After a failure no more is written, but m_written still grows so the offsets stay
    // consistent.
    if (!m_failed && m_file->write(m_out.data(), qint64(m_out.size())) != qint64(m_out.size()))
        m_failed = true;
    m_written += qint64(m_out.size());
    m_out.clear();
}

void PdfFile::beginPage(const QSizeF& mm)
{
    // An open page is ended first, so calling beginPage twice in a row is allowed.
    endPage();
    m_inPage = true;
    // Converts the size in millimetres to PDF points; for example, A4's height of 297 mm becomes
    // about 841.89 points.
    m_pagePoints = QPageSize(mm, QPageSize::Millimeter).sizePoints();
    m_content.clear();
    m_content.reserve(65536);
    // No width equals -1, so the page's first setLineWidth is always written.
    m_lineWidth = -1;
    // device units, y down, over the page's points
    m_content += "/GSa gs\n";
    // A device unit becomes 72 / kResolution points, with y flipped and shifted by the page
    // height, so device y runs down from the top. The caps, miter limit and joins follow the
    // standard PDF line operators.
    appendOperator(m_content, {72.0 / kResolution, 0, 0, -72.0 / kResolution, 0, m_pagePoints.height()}, "cm\n2 J 2 M 0 j\n");
}

void PdfFile::endPage()
{
    if (!m_inPage)
        return;
    m_inPage = false;
    // The contents number is reserved before the page object so the page can refer to it, even
    // though the contents are written later.
    const int contents = newObject();
    // The compressing thread is created only at the first page.
    if (!m_deflater)
        m_deflater = std::make_unique<Deflater>();
    m_deflater->push(std::move(m_content));
    // Gives m_content a definite empty state after the move.
    m_content = std::string();
    m_deflating.push_back(contents);
    writeDeflated(false);
    const int page = newObject();
    beginObject(page);
    // Every page shares the one resource dictionary, object 5, which lists all fonts and pictures
    // of the document.
    m_out += "<< /Type /Page /Parent 2 0 R /Resources 5 0 R /MediaBox [0 0 ";
    appendReal(m_out, m_pagePoints.width());
    m_out += ' ';
    appendReal(m_out, m_pagePoints.height());
    m_out += "] /Contents ";
    appendInt(m_out, contents);
    m_out += " 0 R >>\nendobj\n";
    m_pages.push_back(page);
}

void PdfFile::setLineWidth(qreal width)
{
    // Only changes are written. Callers that restore the graphics state set m_lineWidth to -1, so
    // the next width is written again.
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    appendOperator(m_content, {width}, "w\n");
}

void PdfFile::strokeLines(const QLineF* lines, qsizetype count)
{
    if (count <= 0)
        return;
    // All segments form one path, painted by a single S after the loop.
    for (qsizetype i = 0; i < count; ++i) {
        const QLineF& l = lines[i];
        appendOperator(m_content, {l.x1(), l.y1()}, "m\n");
        appendOperator(m_content, {l.x2(), l.y2()}, "l\n");
    }
    m_content += "S\n";
}

void PdfFile::strokeRect(const QRectF& rect)
{
    // Coordinates are device units, mapped by the page matrix from beginPage.
    appendOperator(m_content, {rect.x(), rect.y(), rect.width(), rect.height()}, "re\nS\n");
}

void PdfFile::clip(const QRectF& rect)
{
    // q saves the graphics state so endClip's Q can lift the clip. Each clip needs one endClip,
    // and nesting follows the q/Q stack.
    m_content += "q\n";
    // "re W n" sets the rectangle as the clip without painting it.
    appendOperator(m_content, {rect.x(), rect.y(), rect.width(), rect.height()}, "re W n\n");
}

void PdfFile::endClip()
{
    m_content += "Q\n";
    m_lineWidth = -1;       // the state before the clip is back
}

namespace {

QString keyOf(const QString& family, const QString& style, const QByteArray& head)
{
    // Adds the head table's 32-bit field at byte 8, so faces with the same family and style from
    // different font files get different keys.
    return family + QLatin1Char('/') + style + QLatin1Char('/') + QString::number(u32(head, 8));
}

} // namespace

QString PdfFile::faceKey(const QRawFont& raw)
{
    const QByteArray head = raw.fontTable("head");
    // A head table shorter than 54 bytes gives an empty key.
    return head.size() < 54 ? QString() : keyOf(raw.familyName(), raw.styleName(), head);
}

std::shared_ptr<const PdfFile::Face> PdfFile::face(const QRawFont& raw)
{
    auto f = std::make_shared<Face>();
    f->head = raw.fontTable("head");
    f->loca = raw.fontTable("loca");
    f->glyf = raw.fontTable("glyf");
    // Fonts whose outlines are not in glyf and loca tables give nullptr; only those outlines can
    // be embedded here.
    if (f->head.size() < 54 || f->loca.isEmpty() || f->glyf.isEmpty())
        return nullptr;
    f->family = raw.familyName();
    f->style = raw.styleName();
    f->key = keyOf(f->family, f->style, f->head);
    f->hhea = raw.fontTable("hhea");
    f->maxp = raw.fontTable("maxp");
    f->hmtx = raw.fontTable("hmtx");
    f->os2 = raw.fontTable("OS/2");
    f->post = raw.fontTable("post");
    f->cmap = raw.fontTable("cmap");
    return f;
}

PdfFile::Font* PdfFile::font(const std::shared_ptr<const Face>& face)
{
    // Fast path: a Face object seen before, matched by address.
    for (const auto& [known, font] : m_faces)
        if (known == face.get())
            return font;
    Font* found = nullptr;
    // Otherwise the key is compared, so separate Face objects of one font share a single embedded
    // font.
    for (const auto& f : m_fonts)
        if (f->face->key == face->key)
            found = f.get();
    if (!found) {
        auto f = std::make_unique<Font>();
        f->face = face;
        f->index = int(m_fonts.size());
        f->object = newObject();
        // Sized by the font's glyph count from maxp, at byte 4; every entry starts unembedded.
        f->subsetOf.assign(u16(face->maxp, 4), kNoGlyph);
        // Glyph 0 is embedded first, so it always has embedded number 0.
        f->use(0);
        found = f.get();
        m_fonts.push_back(std::move(f));
    }
    m_faces.emplace_back(face.get(), found);
    return found;
}

void PdfFile::GlyphWriter::appendStep(std::string& out, double step)
{
    std::uint64_t bits;
    std::memcpy(&bits, &step, sizeof bits);
    // Hashes the double's bits into the m_steps cache. A slot keeps the formatted text of one step
    // value, so repeated advances, common in text, skip appendReal.
    Step& known = m_steps[(bits ^ (bits >> 29) ^ (bits >> 41)) % m_steps.size()];
    if (!known.length || known.value != step) {
        std::string text;
        appendReal(text, step);
        text += ' ';
        // Text too long for a slot is written directly and not cached.
        if (text.size() > sizeof known.text) {
            out += text;
            return;
        }
        known.value = step;
        known.length = std::uint8_t(text.size());
        std::memcpy(known.text, text.data(), text.size());
    }
    out.append(known.text, known.length);
}

PdfFile::GlyphText PdfFile::GlyphWriter::write(const QList<quint32>& ids, const QList<QPointF>& positions)
{
    GlyphText out;
    const qsizetype count = std::min(ids.size(), positions.size());
    if (!count)
        return out;
    // The first position is set aside. drawGlyphs adds it to the origin and writes it as the
    // operands of the first Td, which this text starts without.
    out.first = positions.at(0);
    out.text.reserve(size_t(count) * 24);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            // Each later glyph moves by its difference from the previous one. y is negated because
            // the text matrix flips y back. For positions (10, 20) then (16, 20) this writes "6 0
            // Td".
            appendStep(out.text, positions.at(i).x() - positions.at(i - 1).x());
            appendReal(out.text, positions.at(i - 1).y() - positions.at(i).y());
            out.text += ' ';
        }
        out.text += "Td <";
        // These are still the font's own glyph numbers; glyphs() overwrites each four hex digits
        // with the embedded number.
        appendHex4(out.text, ids.at(i) & 0xffff);
        out.text += "> Tj\n";
    }
    // ET closes the BT that the cached head text opens.
    out.text += "ET\n";
    return out;
}

PdfFile::Glyphs PdfFile::glyphs(const std::shared_ptr<const Face>& face, qreal pixelSize, const QList<quint32>& ids, GlyphText text)
{
    Font* f = font(face);
    Glyphs out;
    // One head text per font and pixel size, built once and reused. Tm 1 0 0 -1 turns glyphs
    // upright again under the page's y-down matrix.
    std::string& head = m_heads[{f->index, pixelSize}];
    if (head.empty()) {
        head = "BT\n/F";
        appendInt(head, f->index);
        head += ' ';
        appendReal(head, pixelSize);
        head += " Tf 1 0 0 -1 0 0 Tm\n";
    }
    out.head = &head;
    out.first = text.first;
    out.tail = std::move(text.text);
    // each glyph's number in the font becomes its number among the embedded glyphs
    size_t at = 0;
    // Walks the '<' marks in order, one per id. So ids must be the same list that was given to
    // GlyphWriter::write.
    for (const quint32 id : ids) {
        at = out.tail.find('<', at);
        if (at == std::string::npos)
            break;
        // Each call adds any new glyph to the font's subset. The subset therefore grows until
        // finish writes the font.
        const unsigned embedded = f->use(id);
        static const char hex[] = "0123456789ABCDEF";
        for (int i = 0; i < 4; ++i)
            out.tail[at + 1 + size_t(i)] = hex[(embedded >> (12 - 4 * i)) & 15];
        // Moves past the "<" and its four hex digits.
        at += 5;
    }
    return out;
}

void PdfFile::drawGlyphs(const Glyphs& glyphs, const QPointF& origin)
{
    if (glyphs.tail.empty())
        return;
    // The drawing engines place a text on 1/64 of a device unit.
    const double x = std::trunc(origin.x() * 64) / 64 + glyphs.first.x(), y = std::trunc(origin.y() * 64) / 64 + glyphs.first.y();
    m_content += *glyphs.head;
    // Writes the operands of the tail's first Td; y is negated to match the flipped text matrix.
    appendOperator(m_content, {x, -y}, "");
    m_content += glyphs.tail;
}

void PdfFile::drawImage(const QImage& image, const QRectF& target)
{
    if (image.isNull())
        return;
    qsizetype index = 0;
    // QImage comparison is by contents, so an identical picture is embedded once and reused under
    // its /Im index.
    while (index < qsizetype(m_images.size()) && m_images[size_t(index)].first != image)
        ++index;
    if (index == qsizetype(m_images.size()))
        m_images.emplace_back(image, addImage(image));
    m_content += "q\n";
    // Maps the image's unit square onto the target, flipped so the first row lands at the top. A
    // target of (10, 20, 100, 50) gives "100 0 0 -50 10 70 cm".
    appendOperator(m_content, {target.width(), 0, 0, -target.height(), target.x(), target.y() + target.height()}, "cm\n/Im");
    appendInt(m_content, index);
    m_content += " Do\nQ\n";
    m_lineWidth = -1;
}

// Pictures are kept as the printers' PDF output keeps them: a colour picture as a JPEG of
// quality 94, a grey one as it stands, its transparency as a mask of what shows, in steps where
// it has them.
int PdfFile::addImage(const QImage& image)
{
    const int w = image.width(), h = image.height();
    auto dictionary = [w, h](const char* more) {
        return QByteArrayLiteral(" /Type /XObject /Subtype /Image /Width ") + QByteArray::number(w) + " /Height " + QByteArray::number(h)
               + more;
    };

    QByteArray mask;
    // Reads every pixel's alpha once, noting whether it has only the values 0 and 255, and whether
    // all of them are 255.
    if (image.hasAlphaChannel()) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        bool stepped = true, opaque = true;
        std::string alpha;
        alpha.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const int a = qAlpha(line[x]);
                alpha += char(a);
                stepped = stepped && (a == 0 || a == 255);
                opaque = opaque && a == 255;
            }
        }
        // A fully opaque picture gets no mask at all.
        if (!opaque) {
            // The mask's object number is reserved first, so the picture's dictionary can refer to
            // it.
            const int object = newObject();
            if (stepped) {
                // One bit per pixel, with rows padded to whole bytes. For width 10 the stride is
                // 2, and pixel 9 is byte 1, bit 0x40. With Decode [1 0], the set bits are the
                // pixels that show.
                const int stride = (w + 7) / 8;
                std::string bits(size_t(stride) * h, '\0');
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (alpha[size_t(y) * w + x])
                            bits[size_t(y) * stride + x / 8] |= char(0x80 >> (x % 8));
                writeStream(object, dictionary(" /ImageMask true /Decode [1 0]"), bits.data(), bits.size());
                mask = " /Mask " + QByteArray::number(object) + " 0 R";
            } else {
                // Partial transparency is kept as an 8-bit grey soft mask of the alpha values.
                writeStream(object, dictionary(" /ColorSpace /DeviceGray /BitsPerComponent 8"), alpha.data(), alpha.size());
                mask = " /SMask " + QByteArray::number(object) + " 0 R";
            }
        }
    }

    const int object = newObject();
    // RGB32 drops the alpha, which the mask above has already taken.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.allGray()) {
        std::string grey;
        grey.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x)
                grey += char(qRed(line[x]));
        }
        writeStream(object, dictionary(" /ColorSpace /DeviceGray /BitsPerComponent 8") + mask, grey.data(), grey.size());
    } else {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(94);
        // JPEG bytes go in as they are, under DCTDecode and without Flate. If no JPEG writer is
        // available, the raw RGB is deflated instead.
        if (writer.write(rgb)) {
            writeObject(object, dictionary(" /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode") + mask, jpeg.constData(),
                        size_t(jpeg.size()));
        } else {
            std::string colours;
            colours.reserve(size_t(w) * h * 3);
            for (int y = 0; y < h; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    colours += char(qRed(line[x]));
                    colours += char(qGreen(line[x]));
                    colours += char(qBlue(line[x]));
                }
            }
            writeStream(object, dictionary(" /ColorSpace /DeviceRGB /BitsPerComponent 8") + mask, colours.data(), colours.size());
        }
    }
    return object;
}

void PdfFile::writeFont(Font& f)
{
    const Face& face = *f.face;
    QByteArray head = face.head, hhea = face.hhea, maxp = face.maxp;
    const QByteArray &hmtx = face.hmtx, &loca = face.loca, &glyf = face.glyf;
    // head's index format at byte 50: nonzero means 32-bit loca entries; zero means 16-bit entries
    // holding half the offset.
    const bool longOffsets = s16(head, 50) != 0;
    // hhea's count of full horizontal metrics, at byte 34.
    const quint16 metrics = u16(hhea, 34);
    // Scales font units to the 1000-unit glyph space, using the units per em at head byte 18; zero
    // gives a factor of 1. With 2048 units, an advance of 1229 becomes 600.
    const double perEm = u16(head, 18) ? 1000.0 / u16(head, 18) : 1;
    auto glyphAt = [&](quint32 g) {
        const qsizetype from = longOffsets ? u32(loca, 4 * g) : 2 * qsizetype(u16(loca, 2 * g));
        const qsizetype to = longOffsets ? u32(loca, 4 * (g + 1)) : 2 * qsizetype(u16(loca, 2 * (g + 1)));
        // An empty glyph, such as a space, or a bad range gives empty data.
        if (from >= to || to > glyf.size())
            return QByteArray();
        return glyf.mid(from, to - from);
    };

    // The glyphs, with the parts that composite glyphs are made of.
    QByteArray newGlyf, newLoca, newHmtx;
    std::vector<int> widths;
    // The size is read on each pass. Composite glyphs add their parts to f.glyphs through use(),
    // and the loop reaches those parts too. g is copied because push_back may move the vector.
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const quint32 g = f.glyphs[i];
        // The outlines only: the hinting instructions are left out, as viewers draw unhinted.
        QByteArray data = glyphAt(g);
        // A negative contour count marks a composite glyph; its components start after the 10-byte
        // header.
        if (data.size() >= 10 && s16(data, 0) < 0) {
            qsizetype at = 10;
            for (;;) {
                const quint16 flags = u16(data, at);
                if (at + 4 > data.size())
                    break;
                // Each component's glyph is renumbered to its embedded number, which embeds it if
                // needed.
                put16(data, at + 2, f.use(u16(data, at + 2)));
                // Instructions are dropped, so the last component's flag 0x0100, which announces
                // them, is cleared.
                if (!(flags & 0x0020) && (flags & 0x0100))
                    put16(data, at, flags & ~0x0100);
                // Arguments take 4 bytes with flag 0x0001, otherwise 2. A scale adds 2 bytes
                // (0x0008), separate x and y scales add 4 (0x0040), and a 2x2 matrix adds 8
                // (0x0080).
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008)
                    at += 2;
                else if (flags & 0x0040)
                    at += 4;
                else if (flags & 0x0080)
                    at += 8;
                // Without 0x0020 this is the last component. Cutting there removes the
                // instructions that follow.
                if (!(flags & 0x0020)) {
                    data.truncate(std::min(at, data.size()));
                    break;
                }
            }
        } else if (data.size() >= 12) {
            // A simple glyph's instruction length follows its contour end points. With 2 contours
            // it sits at byte 14. The instructions are removed and the length set to 0.
            const qsizetype lengthAt = 10 + 2 * qsizetype(s16(data, 0));
            const quint16 length = u16(data, lengthAt);
            if (length && lengthAt + 2 + length <= data.size()) {
                data.remove(lengthAt + 2, length);
                put16(data, lengthAt, 0);
            }
        }
        // The new loca always uses 32-bit offsets, matching head byte 50 set to 1 below. Each
        // glyph is padded to four bytes.
        add32(newLoca, quint32(newGlyf.size()));
        newGlyf.append(data);
        newGlyf.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
        // Glyphs past the full metrics share the last advance, and their side bearings follow in a
        // plain array. With 100 metrics and glyph 150, the advance is at byte 396 and the bearing
        // at 400 + 100 = 500.
        const quint32 m = std::min<quint32>(g, metrics ? metrics - 1u : 0u);
        const quint16 advance = u16(hmtx, 4 * m);
        // Every embedded glyph gets a full metric, so the new hmtx needs no short part.
        const qint16 bearing = g < metrics ? s16(hmtx, 4 * g + 2) : s16(hmtx, 4 * metrics + 2 * (g - metrics));
        add16(newHmtx, advance);
        add16(newHmtx, quint16(bearing));
        // Widths in 1000-unit space, for the /W array.
        widths.push_back(int(std::lround(advance * perEm)));
    }
    // One closing loca entry marks where the last glyph ends.
    add32(newLoca, quint32(newGlyf.size()));
    const quint16 count = quint16(f.glyphs.size());
    // Zeroed so fontFile can compute the checksum adjustment over the new file.
    put32(head, 8, 0);
    put16(head, 16, 0);     // flags: among them whole pixel sizes, which only hinting wants
    put16(head, 50, 1);
    // Both counts become the number of embedded glyphs, matching the rebuilt hmtx and loca.
    put16(hhea, 34, count);
    put16(maxp, 4, count);
    // No cmap is embedded. Text is drawn by glyph number through Identity-H, and copying goes
    // through the ToUnicode map instead.
    std::map<QByteArray, QByteArray> tables{{"glyf", newGlyf}, {"head", head}, {"hhea", hhea}, {"hmtx", newHmtx},
                                            {"loca", newLoca}, {"maxp", maxp}};
    if (!face.os2.isEmpty())
        tables.emplace("OS/2", face.os2);
    const QByteArray program = fontFile(std::move(tables));

    // names: a tag of six capitals marks a font of some glyphs only
    const QString &family = face.family, &style = face.style;
    std::string name;
    // The index in base 26, lowest digit first. Index 0 gives "AAAAAA" and index 27 gives
    // "BBAAAA".
    for (int n = f.index, i = 0; i < 6; ++i, n /= 26)
        name += char('A' + n % 26);
    name += '+';
    // Keeps only ASCII letters and digits, so "My Serif" becomes "MySerif".
    auto addName = [&name](const QString& s) {
        for (QChar c : s)
            if (c.unicode() < 128 && c.isLetterOrNumber())
                name += char(c.unicode());
    };
    addName(family);
    // Plain styles add nothing to the name.
    if (!style.isEmpty() && style != QLatin1String("Regular") && style != QLatin1String("Normal") && style != QLatin1String("Book")) {
        name += '-';
        addName(style);
    }

    const int descendant = newObject(), descriptor = newObject(), file = newObject(), unicode = newObject();
    beginObject(f.object);
    // With Identity-H and an identity CIDToGIDMap, each two-byte code in the text is the embedded
    // glyph number that glyphs() wrote.
    m_out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [";
    appendInt(m_out, descendant);
    m_out += " 0 R] /ToUnicode ";
    appendInt(m_out, unicode);
    m_out += " 0 R >>\nendobj\n";

    beginObject(descendant);
    m_out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
             + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    appendInt(m_out, descriptor);
    // The widths list starts at code 0 and runs in embedded order.
    m_out += " 0 R /CIDToGIDMap /Identity /W [0 [";
    for (int w : widths) {
        appendInt(m_out, w);
        m_out += ' ';
    }
    m_out += "]] >>\nendobj\n";

    const QByteArray& post = face.post;
    // post's italic angle at byte 4, as a 16.16 fixed-point number.
    const double italic = post.size() >= 8 ? double(qint32(u32(post, 4))) / 65536.0 : 0;
    // Text extraction takes a line's height from these.
    const double ascent = s16(hhea, 4) * perEm, descent = s16(hhea, 6) * perEm;
    beginObject(descriptor);
    m_out += "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
    // head's xMin, yMin, xMax and yMax sit at bytes 36 to 42.
    for (int at : {36, 38, 40, 42}) {
        appendReal(m_out, s16(head, at) * perEm);
        m_out += at == 42 ? "]" : " ";
    }
    m_out += " /ItalicAngle ";
    appendReal(m_out, italic);
    m_out += " /Ascent ";
    appendReal(m_out, ascent);
    m_out += " /Descent ";
    appendReal(m_out, descent);
    m_out += " /CapHeight ";
    appendReal(m_out, ascent);
    m_out += " /StemV 80 /FontFile2 ";
    appendInt(m_out, file);
    m_out += " 0 R >>\nendobj\n";

    // /Length1 gives the font program's size before compression.
    writeStream(file, " /Length1 " + QByteArray::number(program.size()), program.constData(), size_t(program.size()));

    // the text behind the glyphs, for copying and searching
    const std::vector<char32_t> chars = charactersOf(face.cmap, f.subsetOf, f.glyphs.size());
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint16, char32_t>> mapped;
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i])
            mapped.emplace_back(quint16(i), chars[i]);
    // Entries go in blocks of at most 100, the limit for a bfchar block in a CMap.
    for (size_t from = 0; from < mapped.size(); from += 100) {
        const size_t to = std::min(mapped.size(), from + 100);
        appendInt(cmap, static_cast<long long>(to - from));
        cmap += " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            cmap += '<';
            appendHex4(cmap, mapped[i].first);
            cmap += "> <";
            const char32_t c = mapped[i].second;
            // Characters beyond the BMP are written as a UTF-16 surrogate pair. U+1F600 becomes
            // D83D DE00.
            if (c > 0xffff) {
                appendHex4(cmap, 0xd800 + ((c - 0x10000) >> 10));
                appendHex4(cmap, 0xdc00 + ((c - 0x10000) & 0x3ff));
            } else {
                appendHex4(cmap, c);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(unicode, QByteArray(), cmap.data(), cmap.size());
}

bool PdfFile::finish()
{
    // A file that never opened writes nothing and reports failure.
    if (!m_file->isOpen())
        return false;
    endPage();
    // Waits for every page's contents before anything else is written.
    if (m_deflater)
        writeDeflated(true);
    // Fonts come after all pages, because drawing keeps adding glyphs to their subsets until now.
    for (const auto& f : m_fonts)
        writeFont(*f);

    beginObject(kResources);
    m_out += "<< /ExtGState << /GSa 4 0 R >> /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (const auto& f : m_fonts) {
        m_out += " /F";
        appendInt(m_out, f->index);
        m_out += ' ';
        appendInt(m_out, f->object);
        m_out += " 0 R";
    }
    m_out += " >> /XObject <<";
    for (size_t i = 0; i < m_images.size(); ++i) {
        m_out += " /Im";
        appendInt(m_out, qsizetype(i));
        m_out += ' ';
        appendInt(m_out, m_images[i].second);
        m_out += " 0 R";
    }
    m_out += " >> >>\nendobj\n";

    beginObject(kGraphicsState);
    // /GSa is set at the start of every page. It turns on automatic stroke adjustment and sets
    // smoothness to 0.02.
    m_out += "<< /Type /ExtGState /SA true /SM 0.02 /ca 1.0 /CA 1.0 /AIS false /SMask /None >>\nendobj\n";

    beginObject(kPageTree);
    m_out += "<< /Type /Pages /Kids [";
    for (int page : m_pages) {
        appendInt(m_out, page);
        m_out += " 0 R ";
    }
    m_out += "] /Count ";
    appendInt(m_out, qsizetype(m_pages.size()));
    m_out += " >>\nendobj\n";

    beginObject(kInfo);
    m_out += "<< /Creator ";
    appendTextString(m_out, m_creator);
    m_out += " /Producer ";
    appendTextString(m_out, m_creator);
    if (!m_title.isEmpty()) {
        m_out += " /Title ";
        appendTextString(m_out, m_title);
    }
    // The creation time is in UTC, hence the Z.
    m_out += " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "Z) >>\nendobj\n";

    beginObject(kCatalog);
    m_out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";

    // The cross-reference table starts here; startxref must give this offset.
    const qint64 xref = m_written + qint64(m_out.size());
    m_out += "xref\n0 ";
    appendInt(m_out, qsizetype(m_offsets.size()));
    // Object 0 is the head of the free list, as the format requires.
    m_out += "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        char entry[24];
        // Each entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, "n", then a
        // space and newline.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(m_offsets[i]));
        m_out += entry;
    }
    m_out += "trailer\n<< /Size ";
    appendInt(m_out, qsizetype(m_offsets.size()));
    m_out += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
    appendInt(m_out, xref);
    m_out += "\n%%EOF\n";
    flush(true);
    // Failures in writing, compressing, flushing or closing all end in m_failed, so the result
    // covers the whole file.
    if (!m_file->flush())
        m_failed = true;
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        m_failed = true;
    return !m_failed;
}

} // namespace report
