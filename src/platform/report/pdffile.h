#pragma once

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFile;

namespace report {

// A PDF file written as prepared pages draw it: pages of their own paper size, black lines, text
// as placed glyphs of the fonts' TrueType outlines (only the glyphs used are embedded), pictures.
// Coordinates are device units of kResolution per inch from the page's top left corner, as the
// printers' drawing has them.
class PdfFile {
public:
    static constexpr int kResolution = 600;

    // The file is opened at once: isOpen() tells whether it could be.
    explicit PdfFile(const QString& path);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    bool isOpen() const;
    void setCreator(const QString& creator) { m_creator = creator; }
    void setTitle(const QString& title) { m_title = title; }

    void beginPage(const QSizeF& mm);

    // Lines and rectangles are stroked in black with square ends and mitred corners.
    void setLineWidth(qreal width);
    void strokeLines(const QLineF* lines, qsizetype count);
    void strokeRect(const QRectF& rect);
    // A TrueType font's names and the tables the file embeds of it, read from any size of it.
    struct Face {
        QString family;
        QString style;
        QString key;            // one font file's face
        QByteArray head, hhea, maxp, hmtx, loca, glyf, os2, post, cmap;
    };
    // The face of a font, read in the calling thread; null when it has no TrueType outlines to embed.
    static std::shared_ptr<const Face> face(const QRawFont& raw);
    // The head table's checksum with the names: the same for every size of one face.
    static QString faceKey(const QRawFont& raw);

    // A run's glyphs in the file's terms, each placed from the one before, still by their numbers
    // in the font; written in any thread, one writer a thread.
    struct GlyphText {
        QPointF first;          // the first glyph's position in the run
        std::string text;       // empty for no glyphs
    };
    class GlyphWriter {
    public:
        GlyphText write(const QList<quint32>& ids, const QList<QPointF>& positions);

    private:
        void appendStep(std::string& out, double step);
        // A glyph's step from the one before, with its space: the few distinct steps of a
        // document are written out once.
        struct Step {
            double value = 0;
            std::uint8_t length = 0;    // of text; 0 while unused
            char text[23];
        };
        std::array<Step, 512> m_steps{};
    };

    // A run of glyphs put in the file's terms once, to be drawn at any origin.
    struct Glyphs {
        const std::string* head = nullptr;     // the font, as the file keeps it
        QPointF first;          // the first glyph's position in the run
        std::string tail;       // the glyphs, each placed from the one before; empty for none
    };
    // The run's glyphs in the font as the file embeds it.
    Glyphs glyphs(const std::shared_ptr<const Face>& face, qreal pixelSize, const QList<quint32>& ids, GlyphText text);
    // The glyphs at their positions plus origin.
    void drawGlyphs(const Glyphs& glyphs, const QPointF& origin);
    void drawImage(const QImage& image, const QRectF& target);
    // Drawing up to endClip() shows only inside the rectangle.
    void clip(const QRectF& rect);
    void endClip();

    // Writes the fonts and the document's structure; false when the file could not be written.
    bool finish();

private:
    struct Font;
    class Deflater;
    int newObject();
    void beginObject(int id);
    void writeStream(int id, const QByteArray& dictionary, const char* data, size_t size);     // deflated
    void writeObject(int id, const QByteArray& dictionary, const char* data, size_t size);
    void writeDeflated(bool all);
    int addImage(const QImage& image);
    void endPage();
    Font* font(const std::shared_ptr<const Face>& face);
    void writeFont(Font& font);
    void flush(bool all);

    std::unique_ptr<QFile> m_file;
    bool m_failed = false;
    std::string m_out;              // written and not yet flushed to the file
    qint64 m_written = 0;           // bytes flushed before m_out
    std::vector<qint64> m_offsets;  // of each object, by its number (0 unused)
    QString m_creator;
    QString m_title;

    // the page being drawn
    bool m_inPage = false;
    QSizeF m_pagePoints;
    std::string m_content;
    qreal m_lineWidth = -1;         // in force on the page, -1 when not set
    std::vector<int> m_pages;       // page objects

    std::vector<std::unique_ptr<Font>> m_fonts;
    std::map<std::pair<int, qreal>, std::string> m_heads;     // each font and size's text operators
    std::vector<std::pair<const Face*, Font*>> m_faces;     // each face met so far
    std::vector<std::pair<QImage, int>> m_images;     // each picture once with its object, /Im<index>

    // Pages' contents are compressed beside the drawing, and written in turn.
    std::unique_ptr<Deflater> m_deflater;
    std::vector<int> m_deflating;   // their objects, oldest first
};

} // namespace report
