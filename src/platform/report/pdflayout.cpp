/*
 * Lays texts out into glyph runs for the PDF file, either in the calling thread or in worker
 * threads beside it. layOutLines breaks a QTextLayout into lines. PdfLayouter turns each line's
 * glyph runs into embeddable faces and glyph text; it keeps its own cache of faces in front of the
 * shared, locked PdfFaces map. LayoutCrew hands one vector of jobs to its workers in rounds.
 * Within a round, start() announces the jobs, the workers and finish()'s caller take jobs from one
 * atomic counter, and finish() waits until every worker has counted itself off.
 */
#include "pdflayout.h"

#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace report {

// Lines a laid-out text as QPainter::drawText lines it, in a box of this size (its width where
// lines wrap); the size the lines take.
QSizeF layOutLines(QTextLayout& layout, Qt::LayoutDirection direction, bool wrap, const QSizeF& box, qreal leading)
{
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    if (!wrap)
        option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Without wrapping, the line width is so large that no line breaks; the box's width matters
    // only where lines wrap.
    const qreal lineWidth = wrap ? std::max<qreal>(0, box.width()) : 0x01000000;
    qreal width = 0;
    qreal height = -leading;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height);     // lines on whole device units
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // The line that reaches the box's height is kept, but any text after it gets no line.
        if (height >= box.height())
            break;
    }
    layout.endLayout();
    return {width, height};
}

std::shared_ptr<const PdfFile::Face> PdfFaces::of(const QRawFont& raw)
{
    const QString key = PdfFile::faceKey(raw);
    if (key.isEmpty())
        return nullptr;
    // The face is read under the lock, so threads meeting it at once read its tables once. A null
    // face, for a font with nothing to embed, is cached like any other.
    std::lock_guard lock(m_mutex);
    auto it = m_faces.find(key);
    if (it == m_faces.end())
        it = m_faces.emplace(key, PdfFile::face(raw)).first;
    return it->second;
}

void PdfLayouter::layOut(const PdfTextJob& job, const QFont& font)
{
    QTextLayout layout(job.text, font);
    const QSizeF size = layOutLines(layout, m_direction, job.wrap, job.box, job.leading);
    PdfText& out = *job.out;
    out.width = size.width();
    out.height = size.height();
    out.lines.resize(layout.lineCount());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        PdfText::Line& to = out.lines[i];
        to.advance = line.horizontalAdvance();
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            PdfText::Run& r = to.runs.emplace_back();
            r.face = face(raw);
            r.pixelSize = raw.pixelSize();
            r.ids = run.glyphIndexes();
            r.text = m_writer.write(r.ids, run.positions());
            // A single run with a null face makes the whole text not embeddable.
            out.embeddable = out.embeddable && r.face;
        }
    }
}

std::shared_ptr<const PdfFile::Face> PdfLayouter::face(const QRawFont& raw)
{
    // Looking through the sizes this layouter has met first means the shared lock is taken once
    // per size of a font in each thread.
    for (const auto& [known, face] : m_known)
        if (known == raw)
            return face;
    return m_known.emplace_back(raw, m_faces.of(raw)).second;
}

LayoutCrew::LayoutCrew(int threads, PdfFaces& faces, Qt::LayoutDirection direction)
{
    for (int i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>();
        Worker* w = worker.get();
        w->thread.reset(QThread::create([this, w, &faces, direction] { work(*w, faces, direction); }));
        m_workers.push_back(std::move(worker));
    }
    for (const auto& w : m_workers)
        w->thread->start();
    // a thread the system would not start leaves its share to the others
    std::erase_if(m_workers, [](const std::unique_ptr<Worker>& w) { return !w->thread->isRunning() && !w->thread->isFinished(); });
}

LayoutCrew::~LayoutCrew()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock so that a worker between its check and its wait cannot
        // miss the wake-up.
        m_stop = true;
    }
    m_wake.notify_all();
    for (const auto& w : m_workers)
        w->thread->wait();
}

void LayoutCrew::start(const std::vector<PdfTextJob>& jobs, const std::vector<QFont>& fonts)
{
    // Only fonts added since the last round are copied, by number, so earlier numbers keep their
    // copies. This happens before the round is announced, while the workers wait.
    for (const auto& w : m_workers)
        while (w->fonts.size() < fonts.size())
            w->fonts.push_back(ownCopy(fonts[w->fonts.size()]));
    {
        std::lock_guard lock(m_mutex);
        m_jobs = &jobs;
        m_next = 0;
        // Every worker counts itself off, even one that finds no job left, so finish() waits until
        // each has seen this round.
        m_busy = int(m_workers.size());
        m_failure = nullptr;
        ++m_round;
    }
    m_wake.notify_all();
}

void LayoutCrew::finish(PdfLayouter& mine, const std::vector<QFont>& fonts)
{
    const std::vector<PdfTextJob>& jobs = *m_jobs;
    std::exception_ptr failure;
    try {
        // The calling thread draws from the same atomic counter as the workers, so each job is
        // laid out once; with no workers it lays out every job.
        for (size_t i; (i = m_next++) < jobs.size();)
            mine.layOut(jobs[i], fonts[size_t(jobs[i].font)]);
    } catch (...) {
        failure = std::current_exception();
        // Pushing the counter to the end stops every thread from taking further jobs.
        m_next = jobs.size();
    }
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_busy == 0; });
    m_jobs = nullptr;
    if (!failure)
        failure = m_failure;
    if (failure)
        std::rethrow_exception(failure);
}

// A copy of a font that shares nothing with it: a shared font would drop one thread's engines
// for the other's at each turn. The copy is made through a device of another resolution and
// back to the file's.
QFont LayoutCrew::ownCopy(const QFont& font)
{
    QImage other(1, 1, QImage::Format_Mono);
    other.setDotsPerMeterY(qRound((PdfFile::kResolution + 1) / 0.0254));
    QImage file(1, 1, QImage::Format_Mono);
    file.setDotsPerMeterY(qRound(PdfFile::kResolution / 0.0254));
    return QFont(QFont(font, &other), &file);
}

void LayoutCrew::work(Worker& w, PdfFaces& faces, Qt::LayoutDirection direction)
{
    PdfLayouter layouter(faces, direction);
    quint64 seen = 0;
    for (;;) {
        const std::vector<PdfTextJob>* jobs = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // Waiting for an unseen round number means a round started before this worker reached
            // its wait is still taken.
            m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
            if (m_stop)
                return;
            seen = m_round;
            jobs = m_jobs;
        }
        std::exception_ptr failure;
        try {
            for (size_t i; (i = m_next++) < jobs->size();)
                layouter.layOut((*jobs)[i], w.fonts[size_t((*jobs)[i].font)]);
        } catch (...) {
            failure = std::current_exception();
            m_next = jobs->size();
        }
        std::lock_guard lock(m_mutex);
        // Only the first worker failure of a round is kept.
        if (failure && !m_failure)
            m_failure = failure;
        if (--m_busy == 0)
            m_done.notify_all();
    }
}

} // namespace report
