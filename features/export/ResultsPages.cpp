/*
 * Lays out the results view's document on the pages of a paged device and paints them. Pages
 * measures the fonts and the paper once, then lays out every line to count rows and pages and to
 * note which lines need a text layer of their own. Paint lays each line out again and draws its
 * rows on a fixed grid under each page's header, skipping pages outside the range asked for.
 * PaintResultsPages builds Pages, adds the optional last page, paints the range and returns the
 * whole document's page count.
 */
#include "features/export/ResultsPages.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/LaidOutLine.h"
#include "platform/widgets/PdfText.h"
#include "platform/widgets/RichEdit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Points per pixel of the screen the view's sizes are given for.
constexpr double kPointsPerPixel = 72.0 / 96.0;

class Pages final {
public:
    Pages(const TRichEdit& view, const QString& title, QPagedPaintDevice& device)
        : m_view(view)
        , m_doc(view.Document())
        , m_title(title)
        , m_device(device)
        , m_lineStarts(view.Document().LineStarts())
    {
        // The view's font at the size it has on the screen.
        m_font = view.font();
        // A font sized in pixels is turned into points at 72/96, so 16 px becomes 12 pt and the
        // page matches the screen.
        if (m_font.pixelSize() > 0)
            m_font.setPointSizeF(m_font.pixelSize() * kPointsPerPixel);
        m_headerFont = QApplication::font();
        m_headerFont.setPointSizeF(std::max(m_font.pointSizeF(), 9.0));

        const QFontMetricsF body(m_font, &m_device);
        const QFontMetricsF header(m_headerFont, &m_device);
        m_rowHeight = std::ceil(body.height());
        m_ascent = body.ascent();
        // The spare height (0.75 of a header line) pads the header; paintHeader puts its text a
        // third of that spare height down.
        m_headerHeight = std::ceil(header.height() * 1.75);
        const QRect paper = device.pageLayout().paintRectPixels(device.logicalDpiY());
        m_width = paper.width();
        m_height = paper.height();
        // For example, 1000 px of paper, a 50 px header and 19 px rows give 950 / 19 = 50 rows; at
        // least one row, so a tiny page still moves on.
        m_rowsPerPage = std::max(1, static_cast<int>((paper.height() - m_headerHeight) / m_rowHeight));

        int rows = 0;
        for (int line = 0; line < lineCount(); ++line) {
            rows += layout(line)->Rows();
            // Filled in line order, so Paint can index it by line.
            m_shaped.push_back(NeedsTextLayer(characters(line)));
        }
        // Rounded up: 101 rows at 50 a page make 3 pages; an empty document still has one page.
        m_pageCount = std::max(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
    }

    int PageCount() const { return m_pageCount; }

    // One more page after the text, drawn by `paint`.
    void AddLastPage(const std::function<void(QPainter&, const QRectF&)>& paint)
    {
        m_lastPage = paint;
        // Counted here so the headers' "of N" and the page range include it.
        ++m_pageCount;
    }

    void Paint(int first, int last)
    {
        // 0 or less stands for the document's first or last page; a last beyond the document is
        // cut to its page count.
        first = first > 0 ? first : 1;
        last = last > 0 ? std::min(last, m_pageCount) : m_pageCount;
        QPainter painter;
        if (!painter.begin(&m_device))
            throw Exception("The printer could not be started");
        int page = 1;
        int row = 0;
        bool painted = false;
        // Only pages in the range are started; newPage comes only between painted pages, as the
        // device is already on its first one.
        auto startPage = [&] {
            if (page < first || page > last)
                return;
            if (painted)
                m_device.newPage();
            painted = true;
            paintHeader(painter, page);
        };
        startPage();
        // Rows on pages before `first` are still counted, so the range breaks its pages where the
        // whole document does.
        for (int line = 0; line < lineCount() && page <= last; ++line) {
            const std::unique_ptr<LaidOutLine> text = layout(line);
            for (int i = 0; i < text->Rows(); ++i) {
                // Checked before each row is drawn, so a line that wraps across the page bottom
                // goes on at the top of the next page.
                if (row == m_rowsPerPage) {
                    ++page;
                    row = 0;
                    if (page > last)
                        break;
                    startPage();
                }
                if (page >= first) {
                    // Every row on the same baseline grid, whatever fallback
                    // font a name needs.
                    DrawPageRow(painter, *text, i, QPointF(0, m_headerHeight + row * m_rowHeight), m_ascent,
                        m_shaped[static_cast<std::size_t>(line)]);
                }
                ++row;
            }
        }
        // Drawn only when its page number falls within the range, into the paper below the header.
        if (m_lastPage && m_pageCount >= first && m_pageCount <= last) {
            page = m_pageCount;
            startPage();
            m_lastPage(painter, QRectF(0, m_headerHeight, m_width, m_height - m_headerHeight));
        }
        painter.end();
    }

private:
    // The lines of the document; a final empty line is no line of its own.
    int lineCount() const
    {
        const int count = static_cast<int>(m_lineStarts.size());
        // A last line start equal to the document's length is an empty line after the final break,
        // which is not counted.
        return count > 0 && m_lineStarts.back() == m_doc.Length() ? count - 1 : count;
    }

    // The characters of a line, without its line break.
    std::u32string_view characters(int line) const
    {
        const int start = m_lineStarts[static_cast<std::size_t>(line)];
        // The next line starts two characters after this one ends, as its break takes two
        // characters; the last line runs to the document's end.
        const int end = line + 1 < static_cast<int>(m_lineStarts.size())
            ? m_lineStarts[static_cast<std::size_t>(line) + 1] - 2
            : m_doc.Length();
        return std::u32string_view(m_doc.Text())
            .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    }

    std::unique_ptr<LaidOutLine> layout(int line) const
    {
        const int start = m_lineStarts[static_cast<std::size_t>(line)];
        // Laid out at the paper's width, so a longer line wraps into more rows.
        return m_view.LayOut(start, start + static_cast<int>(characters(line).size()), m_font, &m_device, m_width);
    }

    void paintHeader(QPainter& painter, int page) const
    {
        const QFontMetricsF metrics(m_headerFont, &m_device);
        PaintPageHeader(painter, m_device, m_headerFont, m_width, m_title, page, m_pageCount,
            (m_headerHeight - metrics.height()) / 3);
    }

    const TRichEdit& m_view;
    const RichEditDocument& m_doc;
    QString m_title;
    QPagedPaintDevice& m_device;
    std::vector<int> m_lineStarts;
    std::vector<bool> m_shaped; // by line: drawn as shapes under a text layer of its own
    QFont m_font;
    QFont m_headerFont;
    double m_rowHeight = 1;
    double m_ascent = 0;
    double m_headerHeight = 0;
    double m_width = 0;
    double m_height = 0;
    std::function<void(QPainter&, const QRectF&)> m_lastPage;
    int m_rowsPerPage = 1;
    int m_pageCount = 1;
};

} // namespace

int PaintResultsPages(const TRichEdit& view, const QString& title, QPagedPaintDevice& device, int first, int last,
    const std::function<void(QPainter& painter, const QRectF& area)>& lastPage)
{
    Pages pages(view, title, device);
    if (lastPage)
        pages.AddLastPage(lastPage);
    pages.Paint(first, last);
    return pages.PageCount();
}
