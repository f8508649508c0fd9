#pragma once

#include "features/season/ChartModule.h"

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

// The season's chart as Qt Charts draws it: Points or Positions (a dot at
// each race and the name at the line's end). Hovering a line also tells its
// point. Each series is named by its competitor's key.
class SeasonChart final : public QChartView, public SeasonChartView {
    Q_OBJECT
public:
    explicit SeasonChart(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void SetData(ChartData data) override;
    const ChartData& Data() const override { return m_data; }
    void Clear() override;
    ChartKind Kind() const override { return m_kind; }
    void SetKind(ChartKind kind) override;
    bool IsLineShown(const std::string& key) const override { return m_shown.contains(key); }
    void SetLineShown(const std::string& key, bool shown) override;
    void SetShownKeys(const std::vector<std::string>& keys) override;
    std::vector<std::string> ShownKeys() const override;
    const std::vector<TColor>& Colors() const override { return m_colors; }
    void SetOnLinesChanged(std::function<void()> handler) override { m_onLinesChanged = std::move(handler); }
    const std::optional<std::string>& Hovered() const override { return m_hovered; }
    void SetHovered(const std::optional<std::string>& key) override;
    const std::optional<std::string>& Highlighted() const override { return m_highlighted; }
    void SetHighlighted(const std::optional<std::string>& key) override;
    QByteArray Svg(QSize size) const override;
    QImage Image(QSize size) const override;
    void Paint(QPainter& painter, const QRectF& target) const override;

    // The series drawn for a competitor, for tests; null when not shown.
    QLineSeries* SeriesOf(const std::string& key) const;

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
    std::vector<LineStyle> m_styles;
    std::vector<TColor> m_colors; // the styles' colours, as the legend shows them
    ChartKind m_kind = ChartKind::Points;
    std::set<std::string> m_shown;
    std::optional<std::string> m_hovered;
    std::optional<std::string> m_highlighted;
    std::map<std::string, QPointer<QLineSeries>> m_series;
    bool m_hasData = false;
    QSize m_fittedTo; // the plot area the axes were last fitted to
    std::function<void()> m_onLinesChanged;
};
