/*
 * Lays the standings out as a paged table on a QPagedPaintDevice, with the lists and chart after
 * it, and wraps that in an in-memory PDF export. Pages builds the text of every column once,
 * measures it at the body size to choose the orientation, shrinks the font to the page width down
 * to a floor, and groups the non-fixed columns into bands that fit beside the fixed ones. The
 * constructor then does a dry run of the layout with no painter to count the pages. Paint repeats
 * the same run with a painter, so each painted page carries its number out of the true total.
 * PrintStandings is a single construct-and-paint pass, and StandingsPdf drives it into a byte
 * buffer.
 */
#include "features/season/StandingsPages.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/LaidOutLine.h"
#include "platform/widgets/PdfText.h"
#include "results/NameMarkup.h"
#include "results/ResultsDisplay.h"
#include "season/ChartData.h"
#include "season/StandingsFormats.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// The table's type at its natural size, and the least it is scaled down to
// before it goes on across pages: smaller is hard to read on paper.
constexpr double kBodyPoints = 9;
constexpr double kSmallestPoints = 6.5;
// A name column never takes more of the page than this, so that some
// results stand beside it.
constexpr double kMostNameShare = 0.4;

// One printed column. The cells are text made once in makeColumns. The width is set by measure and
// may later be cut by band.
struct Column {
    QString head;
    std::vector<QString> cells; // by row; the name column draws the rows' names instead
    // Filled only for race columns; every other column leaves it empty and is drawn undimmed.
    std::vector<bool> dimmed; // by row: a result that does not count
    bool name = false;
    bool left = false;
    double width = 0;
};

// A name as the view draws it, without the view's gap before it.
struct Name {
    // The name's text with leading spaces stripped; the offsets in formats count from this
    // stripped text.
    std::u32string characters;
    std::vector<LaidOutLine::Format> formats;
    bool textLayer = false;
};

// Renders the markup into a RichEditDocument and shifts each run left by the stripped spaces.
// Example: text "  Ann" gives first = 2, and a run [0,5) becomes [0,3); a run lying wholly in the
// spaces, [0,2), becomes [0,0) and is dropped. All-space text gives first = size and an empty
// name.
Name nameOf(std::u32string_view markup)
{
    RichEditDocument doc;
    WritelnNik(doc, markup);
    const std::u32string& text = doc.Text();
    const int first = static_cast<int>(std::min(text.find_first_not_of(U' '), text.size()));
    Name name;
    name.characters = text.substr(static_cast<std::size_t>(first));
    for (const RichEditDocument::Run& run : doc.Runs()) {
        const int from = std::max(run.start, first) - first;
        const int to = std::min(run.end, doc.Length()) - first;
        if (from < to)
            name.formats.push_back({from, to, CharFormatOf(run.attributes, Qt::black)});
    }
    name.textLayer = NeedsTextLayer(name.characters);
    return name;
}

// Holds the device and the standings by reference, so both must outlive it. One object serves one
// PageCount and one Paint, and both passes go through run so their layout agrees.
class Pages final {
public:
    Pages(QPagedPaintDevice& device, const Standings& standings, const StandingsChartPainter& chart, double aspect)
        : m_device(device)
        , m_standings(standings)
        , m_chart(chart)
        , m_aspect(std::clamp(aspect, 0.1, 2.0))
    {
        makeColumns();
        m_font = QApplication::font();
        m_font.setPointSizeF(kBodyPoints);
        measure();
        double width = 0;
        for (const Column& column : m_columns)
            width += column.width;
        // The natural height counts the header row as one more row.
        const double height = m_rowHeight * static_cast<double>(m_standings.rows.size() + 1);
        // The orientation must be set before paintRectPixels is read, since the printable
        // rectangle depends on it.
        m_device.setPageOrientation(width > height ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QRect paper = m_device.pageLayout().paintRectPixels(m_device.logicalDpiY());
        m_width = paper.width();
        m_height = paper.height();
        if (width > m_width) {
            // Example: a natural width of 2000 on a page 1000 wide gives 9 × 1000 / 2000 = 4.5,
            // raised to 6.5; the table then still overflows and goes on into more bands.
            m_font.setPointSizeF(std::max(kSmallestPoints, kBodyPoints * m_width / width));
            measure();
        }
        // Run after the last measure, because the widths depend on the font size.
        band();
        m_headFont = m_font;
        m_headFont.setBold(true);
        m_titleFont = QApplication::font();
        // The title never drops below 9 points, even when the body was shrunk.
        m_titleFont.setPointSizeF(std::max(m_font.pointSizeF(), 9.0));
        const QFontMetricsF title(m_titleFont, &m_device);
        // m_top reserves the title with room below it, plus a line for the rules when there are
        // any; paintTop draws inside this space.
        m_top = std::ceil(title.height() * 1.75);
        if (!m_standings.rules.empty())
            m_top += std::ceil(QFontMetricsF(m_font, &m_device).height() * 1.5);
        // One row of the page goes to the header. Example: height 1000, top 100, row 20 gives 45
        // rows, of which 44 are body rows; at least 1 even on a tiny page.
        m_rowsPerPage = std::max(1, static_cast<int>((m_height - m_top) / m_rowHeight) - 1);
        // The dry run paints nothing but counts every page, so paintTop can print the total during
        // Paint.
        m_pageCount = run(nullptr);
    }

    int PageCount() const { return m_pageCount; }

    // Paints pages `first` to `last` (from 1; 0: from the first, to the last).
    void Paint(int first, int last)
    {
        m_first = first;
        m_last = last;
        QPainter painter;
        // The constructor's layout already ran, so a failing device fails only here, before
        // anything is drawn.
        if (!painter.begin(&m_device))
            throw Exception("The printer could not be started");
        run(&painter);
        painter.end();
    }

private:
    // Columns in order Pos, the change column (only with more than one race), Name, Pts, then Max
    // (only when some row knows it), Starts, Wins, Podiums, Best, and one column per race.
    void makeColumns()
    {
        const Standings& s = m_standings;
        const bool hasPrevious = s.races.size() > 1;
        const bool hasMax = std::any_of(s.rows.begin(), s.rows.end(), [](const StandingsRow& r) { return r.max; });
        // The columns are filled through references: none may move.
        m_columns.reserve(9 + s.races.size());
        auto add = [this](const QString& head, bool left = false) -> Column& {
            Column& column = m_columns.emplace_back();
            column.head = head;
            column.left = left;
            return column;
        };
        auto number = [](int value) { return QString::number(value); };
        Column& position = add(QStringLiteral("Pos"));
        Column* change = hasPrevious ? &add(QStringLiteral("+/-"), true) : nullptr;
        Column& name = add(QStringLiteral("Name"), true);
        name.name = true;
        Column& points = add(QStringLiteral("Pts"));
        // The fixed columns, repeated on every page, end with Pts; Max and the counts band with
        // the races.
        m_fixed = m_columns.size();
        Column* max = hasMax ? &add(QStringLiteral("Max")) : nullptr;
        Column& starts = add(QStringLiteral("Starts"));
        Column& wins = add(QStringLiteral("Wins"));
        Column& podiums = add(QStringLiteral("Podiums"));
        Column& best = add(QStringLiteral("Best"));
        const std::size_t firstRace = m_columns.size();
        for (const RaceSummary& race : s.races)
            add(QString::fromStdString(RaceLabel(race.file)));
        for (const StandingsRow& row : s.rows) {
            position.cells.push_back(number(row.position));
            if (change)
                change->cells.push_back(QString::fromStdString(StandingsChangeCell(row, true)));
            points.cells.push_back(QString::fromStdString(FormatPoints(row.points)));
            if (max) {
                QString cell = row.max ? QString::fromStdString(FormatPoints(*row.max)) : QString();
                if (row.contention == Contention::Champion)
                    cell += QStringLiteral(" champion");
                else if (row.contention == Contention::Out)
                    cell += QStringLiteral(" out");
                // Trimmed, so a row with no max but a contention tag gets no leading space.
                max->cells.push_back(cell.trimmed());
            }
            starts.cells.push_back(number(row.starts));
            wins.cells.push_back(number(row.wins));
            podiums.cells.push_back(number(row.podiums));
            best.cells.push_back(row.best ? number(*row.best) : QString());
            // A row's results follow the races' order, so the n-th result goes into the n-th race
            // column.
            std::size_t race = firstRace;
            for (const std::optional<RaceResult>& result : row.results) {
                Column& column = m_columns[race++];
                column.cells.push_back(ShownText(QString::fromStdString(StandingsRaceCell(result))));
                // Only a result that exists and does not count is dimmed; an empty race cell is
                // not.
                column.dimmed.push_back(result && !result->counted);
            }
        }
    }

    // Takes the row height as 1.35 font heights and the padding as 0.8 average character widths on
    // each side. Each width is the widest of the bold head and the cells; the name column has no
    // cells, so it is measured from the plain names.
    void measure()
    {
        const QFontMetricsF body(m_font, &m_device);
        QFont bold = m_font;
        bold.setBold(true);
        const QFontMetricsF head(bold, &m_device);
        m_rowHeight = std::ceil(body.height() * 1.35);
        m_ascent = body.ascent();
        m_padding = body.averageCharWidth() * 0.8;
        for (Column& column : m_columns) {
            double widest = head.horizontalAdvance(column.head);
            if (column.name) {
                for (const StandingsRow& row : m_standings.rows)
                    widest = std::max(widest, body.horizontalAdvance(ToQString(PlainName(row.markup))));
            }
            for (const QString& cell : column.cells)
                widest = std::max(widest, body.horizontalAdvance(cell));
            column.width = std::ceil(widest + 2 * m_padding);
        }
    }

    // The columns after the fixed ones, in bands that fit beside them.
    void band()
    {
        double fixed = 0;
        for (std::size_t c = 0; c < m_fixed; ++c) {
            Column& column = m_columns[c];
            if (column.name)
                column.width = std::min(column.width, std::floor(m_width * kMostNameShare));
            fixed += column.width;
        }
        const double room = std::max(1.0, m_width - fixed);
        m_bands.clear();
        std::vector<std::size_t> current;
        double used = 0;
        for (std::size_t c = m_fixed; c < m_columns.size(); ++c) {
            const double width = std::min(m_columns[c].width, room);
            m_columns[c].width = width;
            if (!current.empty() && used + width > room) {
                m_bands.push_back(std::move(current));
                current.clear();
                used = 0;
            }
            current.push_back(c);
            used += width;
        }
        // Never empty: Starts, Wins, Podiums and Best always follow the fixed columns.
        m_bands.push_back(std::move(current));
    }

    // Lays out every page, painting them on `painter` when given; the pages.
    int run(QPainter* painter)
    {
        int page = 0;
        // The painter while the page is one asked for; pages outside the
        // range are laid out all the same, so that each keeps its number.
        QPainter* on = nullptr;
        bool painted = false;
        auto newPage = [&] {
            ++page;
            // A bound of 0 leaves that end of the range open.
            on = painter && (m_first <= 0 || page >= m_first) && (m_last <= 0 || page <= m_last) ? painter : nullptr;
            if (!on)
                return;
            // The first painted page is the one the painter opened with; only later painted pages
            // call newPage. Skipped pages therefore leave no blank sheets.
            if (painted)
                m_device.newPage();
            painted = true;
            paintTop(*on, page);
        };
        const std::size_t rows = m_standings.rows.size();
        // At least one block, so standings with no rows still print a page with the header row.
        const std::size_t blocks = std::max<std::size_t>(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
        double y = 0;
        for (std::size_t block = 0; block < blocks; ++block) {
            const std::size_t from = block * m_rowsPerPage;
            const std::size_t to = std::min(rows, from + m_rowsPerPage);
            for (const std::vector<std::size_t>& columns : m_bands) {
                newPage();
                std::vector<std::size_t> shown;
                for (std::size_t c = 0; c < m_fixed; ++c)
                    shown.push_back(c);
                shown.insert(shown.end(), columns.begin(), columns.end());
                if (on)
                    paintTable(*on, shown, from, to);
                // Where the table on the last page ends: its header row plus its body rows below
                // m_top.
                y = m_top + m_rowHeight * static_cast<double>(to - from + 1);
            }
        }

        // Under the table: the ties, the notes and the files left out.
        const QFontMetricsF body(m_font, &m_device);
        // One empty row between the table and what follows.
        y += m_rowHeight;
        auto paragraph = [&](const QString& text, bool bold, double indent) {
            QFont font = m_font;
            font.setBold(bold);
            const QFontMetricsF metrics(font, &m_device);
            const QRectF room(indent, 0, m_width - indent, m_height);
            // Measured word-wrapped over the width left of the indent. A paragraph that would
            // cross the page bottom starts a new page at m_top, which the dry run counts too.
            const double height
                = std::ceil(metrics.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text).height());
            if (y + height > m_height) {
                newPage();
                y = m_top;
            }
            if (on) {
                on->setFont(font);
                on->setPen(Qt::black);
                on->drawText(QRectF(indent, y, m_width - indent, height), Qt::TextWordWrap | Qt::AlignLeft, text);
            }
            y += height;
        };
        auto list = [&](const QString& heading, const std::vector<std::string>& items) {
            if (items.empty())
                return;
            // Half a line before each heading; an empty list adds nothing at all.
            y += body.height() * 0.5;
            paragraph(heading, true, 0);
            for (const std::string& item : items)
                paragraph(ShownText(QString::fromStdString(item)), false, body.averageCharWidth() * 2);
        };
        list(QStringLiteral("Ties"), m_standings.ties);
        list(QStringLiteral("Notes"), m_standings.notes);
        std::vector<std::string> leftOut;
        for (const LeftOutFile& file : m_standings.leftOut)
            leftOut.push_back(file.file + ": " + file.reason);
        list(QStringLiteral("Left out"), leftOut);

        if (m_chart) {
            // The page's width at the chart's proportions, on a page of its
            // own when what is left of this one is too low.
            const double room = m_height - m_top;
            // The chart is as wide as the page unless its height would exceed the room below the
            // header. Example: width 1000 at aspect 0.5 gives 500 × 1000; at aspect 2 with 800 of
            // room it gives height 800 and width 400, centred.
            const double height = std::min(room, m_width * m_aspect);
            const double width = height / m_aspect;
            y += m_rowHeight;
            if (y + height > m_height) {
                newPage();
                y = m_top;
            }
            if (on) {
                on->save();
                m_chart(*on, QRectF((m_width - width) / 2, y, width, height));
                on->restore();
            }
        }
        // In the dry run this is the total page count.
        return page;
    }

    // Draws the caption with "page of m_pageCount", then the rules elided to a single line inside
    // the space that m_top reserves.
    void paintTop(QPainter& painter, int page) const
    {
        const QFontMetricsF metrics(m_titleFont, &m_device);
        const double gap = metrics.height() * 0.25;
        PaintPageHeader(painter, m_device, m_titleFont, m_width, QString::fromStdString(StandingsCaption(m_standings)),
            page, m_pageCount, gap);
        if (!m_standings.rules.empty()) {
            painter.save();
            painter.setFont(m_font);
            painter.setPen(QColor(0x40, 0x40, 0x40));
            const QFontMetricsF body(m_font, &m_device);
            const QString rules
                = body.elidedText(ShownText(QString::fromStdString(m_standings.rules)), Qt::ElideRight, m_width);
            painter.drawText(QRectF(0, metrics.height() + gap + metrics.height() * 0.4, m_width, body.height()),
                Qt::AlignLeft | Qt::AlignVCenter, rules);
            painter.restore();
        }
    }

    // Paints one page's slice: the shaded header row with elided heads, the body rows for
    // standings rows from to to, a light rule under each row, and a darker vertical rule closing
    // the fixed columns.
    void paintTable(QPainter& painter, const std::vector<std::size_t>& columns, std::size_t from, std::size_t to)
    {
        double width = 0;
        for (std::size_t c : columns)
            width += m_columns[c].width;
        // Line thickness follows the resolution. Example: 1200 dpi gives 6 device units; 200 dpi
        // or less gives 1.
        const double line = std::max(1.0, m_device.logicalDpiY() / 200.0);
        painter.save();
        // The header row, on every page.
        painter.fillRect(QRectF(0, m_top, width, m_rowHeight), QColor(0xE8, 0xEA, 0xED));
        painter.setFont(m_headFont);
        painter.setPen(Qt::black);
        double x = 0;
        for (std::size_t c : columns) {
            const Column& column = m_columns[c];
            const QRectF cell(x + m_padding, m_top, column.width - 2 * m_padding, m_rowHeight);
            const QFontMetricsF metrics(m_headFont, &m_device);
            painter.drawText(cell, (column.left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                metrics.elidedText(column.head, Qt::ElideRight, cell.width()));
            x += column.width;
        }
        painter.setFont(m_font);
        for (std::size_t row = from; row < to; ++row) {
            const double y = m_top + m_rowHeight * static_cast<double>(row - from + 1);
            x = 0;
            for (std::size_t c : columns) {
                const Column& column = m_columns[c];
                const QRectF cell(x + m_padding, y, column.width - 2 * m_padding, m_rowHeight);
                if (column.name) {
                    paintName(painter, row, cell);
                } else {
                    // The bounds check makes every non-race column undimmed.
                    const bool dimmed = row < column.dimmed.size() && column.dimmed[row];
                    painter.setPen(dimmed ? QColor(0x70, 0x70, 0x70) : QColor(Qt::black));
                    painter.drawText(
                        cell, (column.left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, column.cells[row]);
                }
                x += column.width;
            }
            painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), line));
            painter.drawLine(QPointF(0, y + m_rowHeight), QPointF(width, y + m_rowHeight));
        }
        // The fixed columns apart from the rest.
        double fixed = 0;
        for (std::size_t c = 0; c < m_fixed; ++c)
            fixed += m_columns[c].width;
        painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), line));
        // The divider spans the header and this page's rows only.
        painter.drawLine(
            QPointF(fixed, m_top), QPointF(fixed, m_top + m_rowHeight * static_cast<double>(to - from + 1)));
        painter.restore();
    }

    // Each paint lays the name out afresh from its markup and centres it vertically in the row. An
    // empty name draws nothing.
    void paintName(QPainter& painter, std::size_t row, const QRectF& cell)
    {
        const Name name = nameOf(m_standings.rows[row].markup);
        if (name.characters.empty())
            return;
        const LaidOutLine laidOut(
            name.characters, m_font, &m_device, name.formats, {{0, static_cast<int>(name.characters.size())}});
        const QFontMetricsF metrics(m_font, &m_device);
        painter.save();
        // The clip lets a name run into its right padding but never into the next column.
        painter.setClipRect(cell.adjusted(0, 0, m_padding, 0));
        const double top = cell.top() + (cell.height() - metrics.height()) / 2;
        DrawPageRow(painter, laidOut, 0, QPointF(cell.left(), top), m_ascent, name.textLayer);
        painter.restore();
    }

    QPagedPaintDevice& m_device;
    const Standings& m_standings;
    StandingsChartPainter m_chart;
    double m_aspect = 0.5;
    std::vector<Column> m_columns;
    std::size_t m_fixed = 0; // the first columns, on every page
    // The indexes of the non-fixed columns, one list per band; each band is printed beside the
    // fixed columns.
    std::vector<std::vector<std::size_t>> m_bands;
    QFont m_font, m_headFont, m_titleFont;
    double m_rowHeight = 1, m_ascent = 0, m_padding = 0;
    double m_width = 0, m_height = 0, m_top = 0;
    std::size_t m_rowsPerPage = 1;
    int m_pageCount = 1;
    // The page range asked for; 0 leaves that end open.
    int m_first = 0, m_last = 0;
};

} // namespace

// Lays out the pages, then paints the range asked for. The return value is always the whole count,
// even when only some pages were painted.
int PrintStandings(QPagedPaintDevice& device, const Standings& standings, const StandingsChartPainter& chart,
    double chartAspect, int first, int last)
{
    Pages pages(device, standings, chart, chartAspect);
    pages.Paint(first, last);
    return pages.PageCount();
}

// Prints into a QByteArray through a QBuffer. The paper is US Letter when the locale uses the US
// measurement system and A4 otherwise, with 15 mm margins on every side.
QByteArray StandingsPdf(const Standings& standings, const StandingsChartPainter& chart, double chartAspect)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(StandingsCaption(standings)));
    writer.setCreator(QStringLiteral("Ranqor"));
    // The paper of the reader's country.
    writer.setPageSize(
        QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    PrintStandings(writer, standings, chart, chartAspect);
    buffer.close();
    // The buffer is closed before the text maps are mended in the finished bytes.
    MendPdfTextMaps(pdf);
    return pdf;
}
