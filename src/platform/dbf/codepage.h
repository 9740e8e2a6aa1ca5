#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace dbf {

// Text in a DOS or Windows code page, converted by the system's iconv. Not thread-safe:
// one converter per reader.
class CodePage {
public:
    // name as iconv knows it ("CP852", "CP1250"); throws dbf::Error when the system lacks it
    explicit CodePage(const char* name);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    QString name() const { return m_name; }
    // A byte the code page does not define reads as U+FFFD.
    QString decode(QByteArrayView bytes) const;
    // The offset of the first byte the code page does not define (0x81 in 1250); -1 when none.
    qsizetype undefinedAt(QByteArrayView bytes) const;
    // A character the code page lacks is written as '?'.
    QByteArray encode(const QString& text) const;

private:
    QString m_name;
    void* m_toUtf8 = nullptr;
    void* m_fromUtf8 = nullptr;
    bool m_undefined[128] = {};     // the bytes 0x80 to 0xFF that the code page leaves undefined
};

// Whether bytes are valid UTF-8 (plain ASCII is).
bool isUtf8(QByteArrayView bytes);

} // namespace dbf
