#include "features/season/chart/SeasonChart.h"

#include "platform/core/Unicode.h"
#include "platform/widgets/EmojiFace.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QCursor>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QLegend>
#include <QLineF>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The colours a chart is drawn in, besides its lines.
struct Look {
    QColor background;
    QColor text;
    QColor grid;
};

// How a line is drawn: normal, the one under the pointer, dimmed behind it,
// or the competitor chosen in the table.
enum class Role { Normal, Hovered, Dimmed, Highlighted };

constexpr int kNameTag = 0; // item data: marks a name at a line's end
constexpr int kNamePoint = 1; // item data: the value the name stands beside
constexpr int kNameKey = 2; // item data: the competitor's key
constexpr double kNameGap = 6; // pixels between a line's last dot and its name
constexpr double kHoverDistance = 5; // how near a line the pointer finds it, in pixels

// Qt Charts lays out titles, axis labels and legend entries as rich text:
// every text from outside (names, race file names) goes there escaped, so
// that it shows the characters it has and never loads what a tag names, with
// its emoji in the emoji face, so that a skin tone stays with its emoji on
// screen, on paper and in a saved picture.
QString richSafe(const QString& text)
{
    return EmojiRichText(FromQString(text));
}

QString richSafe(const std::string& utf8)
{
    return richSafe(QString::fromStdString(utf8));
}

TColor tcolor(const QColor& color)
{
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

QColor qcolor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

Look lightLook()
{
    return {Qt::white, QColor(0x20, 0x20, 0x20), QColor(0xDD, 0xDD, 0xDD)};
}

// The desktop's colours: the chart sits in the window beside the lists.
Look lookOf(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    QColor grid = base.lightness() > 128 ? base.darker(115) : base.lighter(160);
    return {base, text, grid};
}

QPen penFor(const LineStyle& style, Role role, ChartKind kind)
{
    QColor c = qcolor(style.color);
    double width = kind == ChartKind::Positions ? 2.5 : 2;
    switch (role) {
    case Role::Normal:
        break;
    case Role::Hovered:
        width += 1.5;
        break;
    case Role::Dimmed:
        c.setAlpha(50);
        break;
    case Role::Highlighted:
        width += 2.5;
        break;
    }
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // A line drawn in a colour another drawn line has already.
    static constexpr Qt::PenStyle dashes[]
        = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    if (style.dash > 0) {
        pen.setStyle(dashes[static_cast<std::size_t>(style.dash) % std::size(dashes)]);
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

// The room the axes' labels have: the plot area once the chart is laid
// out, else the chart's size less what its margins, title and labels take.
QSizeF plotRoom(const QChart& chart, QSizeF size)
{
    const QRectF plot = chart.plotArea();
    if (plot.width() > 1 && plot.height() > 1)
        return plot.size();
    return QSizeF(std::max(1.0, size.width() - 80), std::max(1.0, size.height() - 50));
}

// Race labels, thinned so that they never run into each other nor get
// shortened: every race when there is room, else every second, third, ...
void labelRaces(QCategoryAxis& axis, const ChartData& data, double width)
{
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    const int races = static_cast<int>(data.races.size());
    const QFontMetricsF metrics(axis.labelsFont());
    double longest = metrics.averageCharWidth();
    for (const std::string& label : data.races)
        longest = std::max(longest, metrics.horizontalAdvance(QString::fromStdString(label)));
    // A label has its race's share of the width; with a gap of two characters.
    const double labelWidth = longest + 2 * metrics.averageCharWidth();
    const int room = std::max(1, static_cast<int>(width / labelWidth));
    const int step = std::max(1, (races + room - 1) / room);
    for (int race = 0; race < races; race += step)
        axis.append(richSafe(data.races[static_cast<std::size_t>(race)]), race);
    axis.setRange(-0.4, std::max(0, races - 1) + 0.4);
}

// How many labels fit one above the other on `height` pixels with room for
// a whole line of text between two, so that none is shortened.
int labelRows(const QAbstractAxis& axis, double height)
{
    const double line = QFontMetricsF(axis.labelsFont()).height();
    return std::max(1, static_cast<int>(height / (line * 2)));
}

// Places on the position axis, as many as fit.
void spacePositions(QCategoryAxis& axis, double height)
{
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    const int bottom = std::max(1, static_cast<int>(std::lround(axis.max() - 0.5)));
    const int rows = labelRows(axis, height);
    const int step = std::max(1, (bottom + rows - 1) / rows);
    for (int place = 1; place <= bottom; place += step)
        axis.append(QString::number(place), place);
    axis.setRange(0.5, bottom + 0.5);
}

constexpr const char* kMostPoints = "ranqorMostPoints";

// Points on the points axis at a round step, as many as fit.
void spacePoints(QValueAxis& axis, double height)
{
    const int rows = labelRows(axis, height);
    // The highest total drawn, kept on the axis: its range is rounded up here
    // and must not creep up with every fitting.
    const double top = std::max(1.0, axis.property(kMostPoints).toDouble());
    double step = 1;
    for (double scale = 1;; scale *= 10) {
        const double steps[] = {scale, 2 * scale, 5 * scale};
        const double* fits = std::find_if(
            std::begin(steps), std::end(steps), [&](double candidate) { return std::ceil(top / candidate) <= rows; });
        if (fits != std::end(steps)) {
            step = *fits;
            break;
        }
    }
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0);
    axis.setTickInterval(step);
    axis.setRange(0, std::ceil(top / step) * step);
}

// The axes' labels fitted to the room the chart gives them.
void fitAxes(QChart& chart, const ChartData& data, ChartKind kind, QSizeF size)
{
    const QSizeF room = plotRoom(chart, size);
    if (auto* x = qobject_cast<QCategoryAxis*>(chart.axes(Qt::Horizontal).value(0)))
        labelRaces(*x, data, room.width());
    QAbstractAxis* y = chart.axes(Qt::Vertical).value(0);
    if (auto* places = qobject_cast<QCategoryAxis*>(y); places && kind == ChartKind::Positions)
        spacePositions(*places, room.height());
    if (auto* points = qobject_cast<QValueAxis*>(y); points && kind == ChartKind::Points)
        spacePoints(*points, room.height());
}

std::vector<std::size_t> shownLines(const ChartData& data, const std::set<std::string>& shown)
{
    std::vector<std::size_t> lines;
    for (std::size_t i = 0; i < data.lines.size(); ++i)
        if (shown.contains(data.lines[i].key))
            lines.push_back(i);
    return lines;
}

void clearChart(QChart& chart)
{
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    for (QGraphicsItem* item : chart.childItems())
        if (item->data(kNameTag).toBool())
            delete item;
}

// Draws `lines` of `data` into `chart`; the series by key.
std::map<std::string, QLineSeries*> drawChart(QChart& chart, const ChartData& data,
    const std::vector<std::size_t>& lines, ChartKind kind, const std::vector<LineStyle>& styles, const Look& look,
    QSizeF size)
{
    clearChart(chart);
    chart.setBackgroundBrush(look.background);
    chart.setBackgroundRoundness(0);
    chart.setTitleBrush(look.text);
    chart.legend()->hide();

    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsBrush(look.text);
    x->setGridLineColor(look.grid);
    x->setLinePenColor(look.grid);
    int most = 1;
    for (std::size_t index : lines)
        for (const std::optional<ChartPoint>& point : data.lines[index].after)
            if (point)
                most = std::max(most, kind == ChartKind::Points ? point->points : point->position);
    QAbstractAxis* y = nullptr;
    if (kind == ChartKind::Points) {
        auto* points = new QValueAxis;
        points->setLabelFormat(QStringLiteral("%i"));
        points->setProperty(kMostPoints, most);
        points->setRange(0, most);
        y = points;
    } else {
        // 1 at the top; whole places only, labelled as many as fit.
        auto* places = new QCategoryAxis;
        places->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        places->setReverse(true);
        places->setRange(0.5, most + 0.5);
        y = places;
    }
    y->setLabelsBrush(look.text);
    y->setGridLineColor(look.grid);
    y->setLinePenColor(look.grid);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);

    std::map<std::string, QLineSeries*> series;
    const QFontMetricsF metrics(chart.font());
    double longestName = 0;
    for (std::size_t index : lines) {
        const ChartLine& line = data.lines[index];
        auto* s = new QLineSeries;
        const QString name = ToQString(line.name);
        // The legend shows the series' name.
        s->setName(richSafe(name));
        // Found by its key from outside the module.
        s->setObjectName(QString::fromStdString(line.key));
        QPointF last;
        for (std::size_t race = 0; race < line.after.size(); ++race) {
            if (!line.after[race])
                continue;
            const int value = kind == ChartKind::Points ? line.after[race]->points : line.after[race]->position;
            last = QPointF(static_cast<double>(race), value);
            s->append(last);
        }
        s->setPen(penFor(styles[index], Role::Normal, kind));
        if (kind == ChartKind::Positions) {
            s->setPointsVisible(true);
            s->setMarkerSize(7);
            // The name as the characters it has, its emoji drawn whole.
            auto* tag = new QGraphicsTextItem(&chart);
            tag->document()->setDocumentMargin(0);
            tag->setHtml(richSafe(name));
            tag->setDefaultTextColor(qcolor(styles[index].color));
            tag->setData(kNameTag, true);
            tag->setData(kNamePoint, last);
            tag->setData(kNameKey, QString::fromStdString(line.key));
            tag->setZValue(10);
            longestName = std::max(longestName, metrics.horizontalAdvance(name));
        }
        chart.addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        series.emplace(line.key, s);
    }

    const int nameRoom
        = kind == ChartKind::Positions ? static_cast<int>(std::min(longestName, size.width() / 3) + 2 * kNameGap) : 16;
    chart.setMargins(QMargins(8, 8, nameRoom, 8));
    fitAxes(chart, data, kind, size);
    return series;
}

// Puts each name at its line's end, once the plot area is known.
void placeNames(QChart& chart)
{
    if (chart.series().isEmpty())
        return;
    QAbstractSeries* any = chart.series().front();
    for (QGraphicsItem* item : chart.childItems()) {
        if (!item->data(kNameTag).toBool())
            continue;
        const QPointF at = chart.mapToPosition(item->data(kNamePoint).toPointF(), any);
        const QRectF box = item->boundingRect();
        item->setPos(at.x() + kNameGap, at.y() - box.height() / 2);
    }
}

// A chart of its own at `size`, painted into `target`.
void paintChart(QPainter& painter, const QRectF& target, QSize size, const ChartData& data,
    const std::set<std::string>& shown, ChartKind kind)
{
    const Look look = lightLook();
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->resize(size);
    // What the chart shows, short enough to stand whole above it; the whole
    // summary is the picture's description.
    const std::string summary = ChartSummary(data, kind);
    chart->setTitle(richSafe(summary.substr(0, summary.find(": "))));
    const std::vector<std::size_t> lines = shownLines(data, shown);
    drawChart(*chart, data, lines, kind, LineStyles(data, lines, tcolor(look.background)), look, QSizeF(size));
    // On paper nobody can hover: the points' lines are named beside the
    // chart (the positions' lines carry their names at their ends).
    if (kind == ChartKind::Points) {
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->setLabelColor(look.text);
        // Small, and smaller still when that is what it takes to name every
        // line drawn on a low chart.
        QFont font = chart->legend()->font();
        const double natural = QFontMetricsF(font).height() * 0.8;
        const double fits
            = (size.height() - 60.0) / (1.6 * static_cast<double>(std::max<std::size_t>(1, lines.size())));
        font.setPixelSize(std::max(6, static_cast<int>(std::min(natural, fits))));
        chart->legend()->setFont(font);
        chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
        chart->legend()->show();
    }
    // The layout is otherwise done on the next pass of the event loop; the
    // axes are fitted again to the plot area it leaves them.
    chart->layout()->activate();
    fitAxes(*chart, data, kind, QSizeF(size));
    chart->layout()->invalidate();
    chart->layout()->activate();
    placeNames(*chart);
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

} // namespace

SeasonChart::SeasonChart(QWidget* parent)
    : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("SeasonChart"));
    setRenderHint(QPainter::Antialiasing);
    setAccessibleName(QStringLiteral("Season chart"));
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->legend()->hide();
    connect(chart(), &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        // The labels fitted to the room the layout left them, once for each
        // new room: fitting may move the plot area a little again.
        if (plot.size().toSize() != m_fittedTo) {
            m_fittedTo = plot.size().toSize();
            fitAxes(*chart(), m_data, m_kind, QSizeF(size()));
        }
        placeNames(*chart());
    });
}

void SeasonChart::SetData(ChartData data)
{
    m_data = std::move(data);
    std::set<std::string> keys;
    for (const ChartLine& line : m_data.lines)
        keys.insert(line.key);
    // The first ten of the table as it stands now: lines chosen for another
    // table (other options, races, or keys matched otherwise) say nothing of
    // this one.
    const std::vector<std::string> defaults = DefaultChartKeys(m_data);
    m_shown = std::set<std::string>(defaults.begin(), defaults.end());
    if (m_hovered && !keys.contains(*m_hovered))
        m_hovered.reset();
    m_hasData = true;
    rebuild();
    if (m_onLinesChanged)
        m_onLinesChanged();
}

void SeasonChart::Clear()
{
    m_data = {};
    m_hovered.reset();
    m_highlighted.reset();
    rebuild();
}

void SeasonChart::SetKind(ChartKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    rebuild();
}

void SeasonChart::SetLineShown(const std::string& key, bool shown)
{
    if (shown == IsLineShown(key))
        return;
    if (shown)
        m_shown.insert(key);
    else
        m_shown.erase(key);
    rebuild();
    if (m_onLinesChanged)
        m_onLinesChanged();
}

void SeasonChart::SetShownKeys(const std::vector<std::string>& keys)
{
    std::set<std::string> shown(keys.begin(), keys.end());
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    rebuild();
    if (m_onLinesChanged)
        m_onLinesChanged();
}

std::vector<std::string> SeasonChart::ShownKeys() const
{
    std::vector<std::string> keys;
    for (std::size_t index : shownLines(m_data, m_shown))
        keys.push_back(m_data.lines[index].key);
    return keys;
}

void SeasonChart::SetHovered(const std::optional<std::string>& key)
{
    if (key == m_hovered)
        return;
    m_hovered = key;
    if (key)
        bringForward(*key);
    restyle();
}

void SeasonChart::SetHighlighted(const std::optional<std::string>& key)
{
    if (key == m_highlighted)
        return;
    m_highlighted = key;
    if (key)
        bringForward(*key);
    restyle();
}

QLineSeries* SeasonChart::SeriesOf(const std::string& key) const
{
    const auto found = m_series.find(key);
    return found == m_series.end() ? nullptr : found->second.data();
}

void SeasonChart::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_hasData)
        rebuild();
}

void SeasonChart::rebuild()
{
    const Look look = lookOf(palette());
    m_styles = LineStyles(m_data, shownLines(m_data, m_shown), tcolor(look.background));
    m_colors.clear();
    for (const LineStyle& style : m_styles)
        m_colors.push_back(style.color);
    setBackgroundBrush(look.background);
    m_series.clear();
    const std::map<std::string, QLineSeries*> drawn
        = drawChart(*chart(), m_data, shownLines(m_data, m_shown), m_kind, m_styles, look, QSizeF(size()));
    for (const auto& [key, series] : drawn) {
        m_series.emplace(key, series);
    }
    // What was forward stays forward.
    if (m_highlighted)
        bringForward(*m_highlighted);
    if (m_hovered)
        bringForward(*m_hovered);
    restyle();
    placeNames(*chart());
    describe();
}

void SeasonChart::restyle()
{
    // Only a line that is drawn can be forward.
    const QLineSeries* hovered = m_hovered ? SeriesOf(*m_hovered) : nullptr;
    for (std::size_t i = 0; i < m_data.lines.size(); ++i) {
        const std::string& key = m_data.lines[i].key;
        QLineSeries* series = SeriesOf(key);
        if (!series)
            continue;
        Role role = Role::Normal;
        if (hovered)
            role = series == hovered ? Role::Hovered : Role::Dimmed;
        else if (m_highlighted && key == *m_highlighted)
            role = Role::Highlighted;
        series->setPen(penFor(m_styles[i], role, m_kind));
    }
    // The names at the lines' ends dim with their lines.
    for (QGraphicsItem* item : chart()->childItems()) {
        if (!item->data(kNameTag).toBool())
            continue;
        const bool dimmed = hovered && item->data(kNameKey).toString().toStdString() != *m_hovered;
        item->setOpacity(dimmed ? 0.25 : 1.0);
    }
}

std::optional<std::string> SeasonChart::lineAt(QPointF scenePoint) const
{
    // The pointer finds the line drawn on top first, as the eye does.
    const QList<QAbstractSeries*> drawn = chart()->series();
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        const auto* series = static_cast<const QLineSeries*>(*it);
        const auto found = std::find_if(
            m_series.begin(), m_series.end(), [series](const auto& entry) { return entry.second == series; });
        if (found == m_series.end())
            continue;
        const QList<QPointF> values = series->points();
        QPointF previous;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QPointF at = chart()->mapToPosition(values[i], const_cast<QLineSeries*>(series));
            const QPointF from = i == 0 ? at : previous;
            // The distance from the segment between the last point and this one.
            const QPointF along = at - from;
            const double length = QPointF::dotProduct(along, along);
            const double t
                = length > 0 ? std::clamp(QPointF::dotProduct(scenePoint - from, along) / length, 0.0, 1.0) : 0.0;
            const QPointF nearest = from + t * along;
            if (QLineF(nearest, scenePoint).length() <= kHoverDistance)
                return found->first;
            previous = at;
        }
    }
    return std::nullopt;
}

void SeasonChart::tell(const std::string& key, const QPointF& value, const QPoint& global)
{
    const auto race = static_cast<long>(std::lround(value.x()));
    const auto line
        = std::find_if(m_data.lines.begin(), m_data.lines.end(), [&key](const ChartLine& l) { return l.key == key; });
    if (line == m_data.lines.end() || race < 0 || race >= static_cast<long>(m_data.races.size()))
        return;
    // A tooltip is rich text when it looks like it: this one never is.
    QToolTip::showText(global,
        Qt::convertFromPlainText(QString::fromStdString(ChartPointText(m_data, *line, static_cast<std::size_t>(race)))),
        this);
}

void SeasonChart::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    // Found here rather than by the series' own hover signal, which stops
    // once a series is drawn again on top.
    const QPointF scenePoint = mapToScene(event->position().toPoint());
    SetHovered(lineAt(scenePoint));
    if (QLineSeries* series = m_hovered ? SeriesOf(*m_hovered) : nullptr)
        tell(*m_hovered, chart()->mapToValue(scenePoint, series), event->globalPosition().toPoint());
    else
        QToolTip::hideText();
}

void SeasonChart::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    SetHovered(std::nullopt);
}

bool SeasonChart::viewportEvent(QEvent* event)
{
    // The scene would hide the text at once, having no item that tells one.
    if (event->type() == QEvent::ToolTip && m_hovered) {
        if (QLineSeries* series = SeriesOf(*m_hovered)) {
            const auto* help = static_cast<QHelpEvent*>(event);
            tell(*m_hovered, chart()->mapToValue(mapToScene(help->pos()), series), help->globalPos());
            return true;
        }
    }
    return QChartView::viewportEvent(event);
}

void SeasonChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fitAxes(*chart(), m_data, m_kind, QSizeF(size()));
}

void SeasonChart::bringForward(const std::string& key)
{
    QLineSeries* series = SeriesOf(key);
    if (!series || chart()->series().back() == series)
        return;
    // Series are drawn in the order they were added, and a series' item is
    // replaced when it is added again: do it once the event that asked for
    // it has been handled, as that item may be the one handling it.
    QMetaObject::invokeMethod(
        this,
        [this, key, series = QPointer<QLineSeries>(series)] {
            if (!series || SeriesOf(key) != series || chart()->series().back() == series)
                return;
            const QList<QAbstractAxis*> axes = series->attachedAxes();
            chart()->removeSeries(series);
            chart()->addSeries(series);
            for (QAbstractAxis* axis : axes)
                series->attachAxis(axis);
        },
        Qt::QueuedConnection);
}

void SeasonChart::describe()
{
    setAccessibleDescription(QString::fromStdString(ChartSummary(m_data, m_kind)));
}

QByteArray SeasonChart::Svg(QSize size) const
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // Written into the file as it is given: escaped, it stays text.
    generator.setTitle(QString::fromStdString(ChartSummary(m_data, m_kind)).toHtmlEscaped());
    QPainter painter(&generator);
    paintChart(painter, QRectF(QPointF(0, 0), size), size, m_data, m_shown, m_kind);
    painter.end();
    return svg;
}

QImage SeasonChart::Image(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintChart(painter, QRectF(QPointF(0, 0), size), size, m_data, m_shown, m_kind);
    painter.end();
    return image;
}

void SeasonChart::Paint(QPainter& painter, const QRectF& target) const
{
    // Laid out as on a screen a thousand pixels wide, then scaled to the
    // target, so that a page's many dots per inch do not shrink the text.
    const double aspect = target.width() > 0 ? target.height() / target.width() : 0.5;
    const QSize size(1000, std::max(1, static_cast<int>(std::lround(1000 * aspect))));
    paintChart(painter, target, size, m_data, m_shown, m_kind);
}
