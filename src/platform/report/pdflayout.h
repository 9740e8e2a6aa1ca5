#pragma once

// Texts laid out for the PDF file writer: in the drawing thread, or in threads beside it that lay
// out the texts of the next pages while the drawing thread draws these.

#include "pdffile.h"

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <QVarLengthArray>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QTextLayout;
class QThread;

namespace report {

// Lines a laid-out text as QPainter::drawText lines it, in a box of this size (its width where
// lines wrap); the size the lines take.
QSizeF layOutLines(QTextLayout& layout, Qt::LayoutDirection direction, bool wrap, const QSizeF& box, qreal leading);

// The faces of the fonts met while texts are laid out for one PDF file, shared by the threads
// that lay them out: each face's tables are read once.
class PdfFaces {
public:
    std::shared_ptr<const PdfFile::Face> of(const QRawFont& raw);

private:
    std::mutex m_mutex;
    std::map<QString, std::shared_ptr<const PdfFile::Face>> m_faces;
};

// A text laid out for the PDF file: its size, and of each line its advance and its glyphs.
// A document holds thousands of them: a short text's lines and runs are kept in place.
struct PdfText {
    struct Run {
        std::shared_ptr<const PdfFile::Face> face;
        qreal pixelSize = 0;
        QList<quint32> ids;
        PdfFile::GlyphText text;
    };
    struct Line {
        qreal advance = 0;
        QVarLengthArray<Run, 1> runs;
        QVarLengthArray<PdfFile::Glyphs, 1> glyphs;     // the runs in the file's terms, made when first drawn
    };
    qreal width = 0;
    qreal height = 0;
    bool embeddable = true;
    QVarLengthArray<Line, 1> lines;
};

// What laying a text out for the PDF file takes.
struct PdfTextJob {
    int font;           // the font's number among the fonts handed over with the jobs
    QString text;
    bool wrap;
    QSizeF box;
    qreal leading;      // of the font
    PdfText* out;
};

// Lays texts out for the PDF file in fonts that belong to the calling thread: a font's engines
// are its thread's, and glyph runs are read where they were made.
class PdfLayouter {
public:
    PdfLayouter(PdfFaces& faces, Qt::LayoutDirection direction) : m_faces(faces), m_direction(direction) {}
    void layOut(const PdfTextJob& job, const QFont& font);

private:
    std::shared_ptr<const PdfFile::Face> face(const QRawFont& raw);

    PdfFaces& m_faces;
    const Qt::LayoutDirection m_direction;
    PdfFile::GlyphWriter m_writer;
    std::vector<std::pair<QRawFont, std::shared_ptr<const PdfFile::Face>>> m_known;     // each size of a font met
};

// Threads that lay texts out beside the drawing thread, for the pages of one file.
class LayoutCrew {
public:
    LayoutCrew(int threads, PdfFaces& faces, Qt::LayoutDirection direction);
    ~LayoutCrew();
    LayoutCrew(const LayoutCrew&) = delete;
    LayoutCrew& operator=(const LayoutCrew&) = delete;

    // Starts laying the jobs out; the jobs and the fonts by their number as the calling thread
    // resolved them stay as they are until finish().
    void start(const std::vector<PdfTextJob>& jobs, const std::vector<QFont>& fonts);
    // Takes a share of what is left with `mine` in the calling thread's fonts, and waits for the rest.
    void finish(PdfLayouter& mine, const std::vector<QFont>& fonts);

private:
    struct Worker {
        std::unique_ptr<QThread> thread;
        std::vector<QFont> fonts;       // its own copies, by their number
    };
    static QFont ownCopy(const QFont& font);
    void work(Worker& w, PdfFaces& faces, Qt::LayoutDirection direction);

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::vector<PdfTextJob>* m_jobs = nullptr;
    std::atomic<size_t> m_next = 0;
    int m_busy = 0;
    quint64 m_round = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

} // namespace report
