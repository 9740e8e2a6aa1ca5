#pragma once

#include "ui/messageerror.h"

#include "datasource.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextOption>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

class QPrinter;
class QWidget;

namespace report {

class PreviewWindow;

constexpr double kTextInset = 0.5;     // mm between a text and its rectangle's left and right sides
constexpr double kFrameInset = 0.5;    // mm between a growing text's lines and its frame above and below
constexpr int kPdfResolution = 600;    // dots per inch of the PDF files' drawing
constexpr double kMinStretch = 0.55;   // the narrowest a figure is drawn, of its width (see View)

// A report that cannot be loaded, prepared or put out; the message is for the user.
class Error : public ui::MessageError {
public:
    using MessageError::MessageError;
};

// One thing drawn in a band, placed in millimetres from the band's top left corner.
//
// A text view's text may hold [expressions] (see Report::prepare). Its display format,
// when set, applies to the values of the expressions: a mask with 0 or # to numbers
// (formatNumber), any other to dates (formatDate); other values print as they stand. A line runs from the rectangle's top left corner to its bottom right
// corner (h = 0: horizontal). A picture is an image given by the program or a file read
// at each preparation (relative to the working directory; one that cannot be read draws
// nothing), kept in proportion and centred, or stretched over the rectangle.
//
// A text that is not wrapped and whose line is wider than its rectangle (less the insets) is
// fitted by its view's Fit, measured at the PDF files' resolution as it is drawn: Ellipsis cuts
// the line where it stops fitting and ends it in "…" (what is cut off is not drawn at all);
// Shrink, for figures (amounts, quantities, units, rates, codes), keeps every character and
// draws the line narrower, just enough to fit, down to kMinStretch of its width; a figure that
// needs more is drawn smaller as well, in its height as in its width, so that it stays whole
// inside its rectangle. A text that fits is drawn as it stands.
class View {
public:
    enum class Kind { Text, Picture, Line, Frame };
    enum Side { NoSides = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };
    enum class Fit { Ellipsis, Shrink };

    View(Kind kind, const QString& name, const QRectF& rect);

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF& mm) { m_rect = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    QString format() const { return m_format; }
    void setFormat(const QString& mask) { m_format = mask; }
    // "Arial" is drawn as Liberation Sans (and Times New Roman, Courier New as their
    // Liberation counterparts), which have the same metrics.
    void setFont(const QString& family, double pointSize, bool bold = false, bool italic = false);
    const QFont& font() const { return m_font; }
    Qt::Alignment alignment() const { return m_align; }
    void setAlignment(Qt::Alignment align) { m_align = align; }
    bool wordWrap() const { return m_wrap; }
    void setWordWrap(bool wrap) { m_wrap = wrap; }
    Fit fit() const { return m_fit; }               // of a text that is not wrapped
    void setFit(Fit fit) { m_fit = fit; }
    // How the text is measured and drawn alike: aligned, and when wrapped broken at the blanks,
    // a word longer than the line inside the word.
    QTextOption textOption() const;
    // A wrapped text that grows: its rectangle reaches down as far as its lines need for a row. The
    // views below it that share some of its width move down with it, frames, lines and framed texts
    // whose height holds it reach down with it, and its band grows by the most any view moved. A
    // framed one keeps kFrameInset between its lines and its top and bottom frame lines.
    bool grows() const { return m_grows; }
    void setGrows(bool grows) { m_grows = grows; }
    int frame() const { return m_frame; }           // Side flags of a text's frame lines
    void setFrame(int sides) { m_frame = sides; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double mm) { m_lineWidth = mm; }

    QImage picture() const { return m_picture; }
    void setPicture(const QImage& image);           // replaces the file
    QString pictureFile() const { return m_pictureFile; }
    void setPictureFile(const QString& path);       // replaces the image
    bool keepAspect() const { return m_keepAspect; }
    void setKeepAspect(bool keep) { m_keepAspect = keep; }

private:
    Kind m_kind;
    QString m_name;
    QRectF m_rect;
    bool m_visible = true;
    QString m_text;
    QString m_format;
    QFont m_font;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
    bool m_wrap = false;
    Fit m_fit = Fit::Ellipsis;
    bool m_grows = false;
    int m_frame = NoSides;
    double m_lineWidth = 0.2;
    QImage m_picture;
    QString m_pictureFile;
    bool m_keepAspect = true;
};

class Band {
public:
    enum class Type { Title, PageHeader, ColumnHeader, MasterData, Summary, PageFooter };

    Band(Type type, const QString& name, double height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Type type() const { return m_type; }
    QString name() const { return m_name; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    // The data source whose fields the band's unqualified [names] read; the master data
    // band walks it row by row. Empty: none (the master data band is then printed once).
    QString source() const { return m_source; }
    void setSource(const QString& name) { m_source = name; }

    View* add(View::Kind kind, const QString& name, const QRectF& mm);
    View* addText(const QString& name, const QRectF& mm, const QString& text);
    View* view(const QString& name) const;          // case-insensitive; nullptr when none
    const std::vector<std::unique_ptr<View>>& views() const { return m_views; }

private:
    friend class Report;
    Type m_type;
    QString m_name;
    double m_height;
    QString m_source;
    std::vector<std::unique_ptr<View>> m_views;
};

// Paper and margins in millimetres; size is the portrait size.
struct PageSetup {
    QSizeF size{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    bool landscape = false;
    QSizeF paperSize() const { return landscape ? size.transposed() : size; }
};

// A view as placed on a prepared page: rectangle in millimetres from the paper's top
// left corner, the text with its expressions replaced (and cut to fit, see View), the picture to
// draw, and how much narrower than its font the text is drawn.
struct Placed {
    const View* view;           // its name and style
    QRectF rect;
    QString text;
    QImage picture;
    double stretch = 1;         // of the text's width: below 1 for a figure shrunk to fit (see View)
};

struct Page {
    QSizeF size;                // mm, as the paper lies
    QList<Placed> items;        // in drawing order
};

// A banded report: at most one band of each type, views found by name without regard
// to case. Data sources are the program's, not owned; they must outlive prepare() and
// the output calls.
class Report {
public:
    Report() = default;
    Report(const Report& other);                    // bands and views copied; sources shared
    Report& operator=(const Report& other);
    Report(Report&&) = default;
    Report& operator=(Report&&) = default;

    const PageSetup& page() const { return m_page; }
    void setPage(const PageSetup& page) { m_page = page; }
    // The printed document's name: the print job's, and the file name offered for a PDF.
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString& name) { m_documentName = name; }
    // The title its PDF files carry: the invoice's number, the list's title.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    Band* addBand(Band::Type type, const QString& name, double height);   // replaces one of the type
    Band* band(Band::Type type) const;
    Band* band(const QString& name) const;
    View* view(const QString& name) const;          // in any band; nullptr when none
    const std::vector<std::unique_ptr<Band>>& bands() const { return m_bands; }

    void setVariable(const QString& name, const QVariant& value);
    bool hasVariable(const QString& name) const;
    QVariant variable(const QString& name) const;
    void setSource(const QString& name, DataSource* source);   // nullptr removes
    DataSource* source(const QString& name) const;

    // Lays the bands onto pages: the title on the first page, then on every page the page
    // header, the column header (on pages that hold data rows) and the page footer at the
    // bottom; the master data band once per row of its source, moving to a new page when a
    // row does not fit; the summary after the last row (on a new page when it does not fit).
    // Every band grows with its growing texts (see View::grows); the page header grown lowers the
    // page's content, and the page footer ends at the bottom margin however tall it grows. A band
    // taller than a page starts where it is and goes on over the next pages: every growing text
    // that crosses the page's end is cut between its lines, frames and lines are closed there and go
    // on at the next page's top, and any other view that crosses it moves to the next page with
    // everything below it. Nothing is put into the page footer or below it.
    //
    // Expressions in text views, between square brackets:
    //   [name]            a field of the band's source, else a variable of the program
    //   [source.name]     a field of the named source's current row ("fomenu.table1.KOD":
    //                     the source name is everything before the last dot)
    //   [PAGE#] [TOTALPAGES]   the page number and the number of pages
    //   [LINE#]           the number of the master data row (1, 2 ...; in later bands the last)
    //   [FormatFloat('mask', [name])]      formatNumber
    //   [FormatDateTime('mask', [name])]   formatDate
    // A NULL value prints as nothing; a name that is none of these prints as "[?name]", so
    // that a mistake in a layout shows in the preview.
    // Names are matched without regard to case. Throws Error for a band's source that the
    // program has not given.
    QList<Page> prepare() const;

    // Output; each prepares the pages first and throws Error when it cannot be done.
    void print(QPrinter& printer) const;
    // On the printer at printerIndex of ui::printerNames(); the PDF file output asks for the
    // file first (see askPdfFile). False when that question was cancelled: nothing printed.
    bool print(int printerIndex) const;
    // Prepares the pages and shows them in a preview window of their own that does not
    // block (see PreviewWindow); the window keeps a copy of the report, so the report, its
    // sources and the caller's windows and tables may go away while it stays open. It belongs
    // to the program's main window (closes with it), when there is one. A print started from
    // it offers the printer at printerIndex first.
    PreviewWindow* preview(int printerIndex = 0) const;
    void writePdf(const QString& path) const;

private:
    PageSetup m_page;
    QString m_documentName;
    QString m_title;
    std::vector<std::unique_ptr<Band>> m_bands;
    QHash<QString, QVariant> m_variables;           // by case-folded name
    QHash<QString, DataSource*> m_sources;          // by case-folded name
};

// Asks for the PDF file to write, offering documentName + ".pdf" in the folder of the last PDF
// file chosen (the working directory at first). Empty when cancelled.
QString askPdfFile(const QString& caption, const QString& documentName);

// Prepared pages of one or more reports into one PDF file with this title, each page in its own
// size. The views the pages refer to must still exist. The file is replaced only when it was
// written whole; throws Error when it cannot be written.
void writePdf(const QList<Page>& pages, const QString& path, const QString& title = QString());

} // namespace report
