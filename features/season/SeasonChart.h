#pragma once

#include "season/ChartData.h"

#include <QChartView>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLineSeries;
class QPainter;

// The season drawn as a chart: Points (each competitor's total after each
// race) or Positions (their place in the standings after each race, 1 at the
// top, a dot at each race and the name at the line's end), one line per
// competitor chosen. Hovering a line brings it forward, dims the others and
// tells its point; a highlighted competitor's line is drawn bold.
class SeasonChart final : public QChartView {
    Q_OBJECT
public:
    explicit SeasonChart(QWidget* parent = nullptr);

    // New data. The lines chosen stay chosen where their competitor still
    // is; with `firstLines`, or the first time, the default lines are chosen.
    void SetData(ChartData data, bool firstLines);
    const ChartData& Data() const { return m_data; }
    // Lets go of the data and the lines drawn; the lines chosen are kept for
    // the next data.
    void Clear();

    ChartKind Kind() const { return m_kind; }
    void SetKind(ChartKind kind);

    bool IsLineShown(const std::string& key) const { return m_shown.contains(key); }
    void SetLineShown(const std::string& key, bool shown);
    // Exactly these lines, in one redraw.
    void SetShownKeys(const std::vector<std::string>& keys);
    // The keys of the lines drawn, in the order of the standings.
    std::vector<std::string> ShownKeys() const;
    // Each line's colour on the chart's background, in the data's order.
    const std::vector<TColor>& Colors() const { return m_colors; }

    // The line under the pointer (here or in a legend), drawn forward with the
    // others dimmed; none when the pointer is over no line.
    const std::optional<std::string>& Hovered() const { return m_hovered; }
    void SetHovered(const std::optional<std::string>& key);
    const std::optional<std::string>& Highlighted() const { return m_highlighted; }
    void SetHighlighted(const std::optional<std::string>& key);

    // The chart as shown (kind, lines), drawn afresh at `size` on a light
    // background, as a file keeps it: without hover or highlight.
    QByteArray Svg(QSize size) const;
    QImage Image(QSize size) const;
    // The same, painted into `target` of a page.
    void Paint(QPainter& painter, const QRectF& target) const;

    // The series drawn for a competitor, for tests; null when not shown.
    QLineSeries* SeriesOf(const std::string& key) const;

signals:
    // The lines chosen changed.
    void LinesChanged();
    void HoveredChanged();

protected:
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void rebuild();
    void restyle();
    // The shown line within a few pixels of a point of the scene.
    std::optional<std::string> lineAt(QPointF scenePoint) const;
    void bringForward(const std::string& key);
    // Shows what the line of `key` holds at the race nearest to `value`.
    void tell(const std::string& key, const QPointF& value, const QPoint& global);
    void describe();

    ChartData m_data;
    std::vector<TColor> m_colors;
    ChartKind m_kind = ChartKind::Points;
    std::set<std::string> m_shown;
    std::optional<std::string> m_hovered;
    std::optional<std::string> m_highlighted;
    std::map<std::string, QPointer<QLineSeries>> m_series;
    bool m_hasData = false;
};
