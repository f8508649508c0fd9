#pragma once

#include "season/ChartData.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtPlugin>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QWidget;

// The season drawn as a chart: Points (each competitor's total after each
// race) or Positions (their place in the standings after each race), one line
// per competitor chosen. Hovering a line brings it forward and dims the
// others; a highlighted competitor's line is drawn bold.
//
// The chart needs Qt Charts and Qt SVG, which a start without standings should
// not map, so it lives in a module of its own that is loaded the first time a
// chart is shown. This is all the rest of the program knows of it.
class SeasonChartView {
public:
    virtual ~SeasonChartView() = default;

    // The chart's widget; it owns this view and goes with its parent.
    virtual QWidget* Widget() = 0;

    // New data, with the default lines chosen: the first ten of its table,
    // whatever was chosen for the data before.
    virtual void SetData(ChartData data) = 0;
    virtual const ChartData& Data() const = 0;
    // Lets go of the data and the lines drawn; the lines chosen are kept for
    // the next data.
    virtual void Clear() = 0;

    virtual ChartKind Kind() const = 0;
    virtual void SetKind(ChartKind kind) = 0;

    virtual bool IsLineShown(const std::string& key) const = 0;
    virtual void SetLineShown(const std::string& key, bool shown) = 0;
    // Exactly these lines, in one redraw.
    virtual void SetShownKeys(const std::vector<std::string>& keys) = 0;
    // The keys of the lines drawn, in the order of the standings.
    virtual std::vector<std::string> ShownKeys() const = 0;
    // Each line's colour on the chart's background, in the data's order.
    virtual const std::vector<TColor>& Colors() const = 0;
    // Called whenever the lines chosen change.
    virtual void SetOnLinesChanged(std::function<void()> handler) = 0;

    // The line under the pointer (here or in a legend), drawn forward with the
    // others dimmed; none when the pointer is over no line.
    virtual const std::optional<std::string>& Hovered() const = 0;
    virtual void SetHovered(const std::optional<std::string>& key) = 0;
    virtual const std::optional<std::string>& Highlighted() const = 0;
    virtual void SetHighlighted(const std::optional<std::string>& key) = 0;

    // The chart as shown (kind, lines), drawn afresh at `size` on a light
    // background, as a file keeps it: without hover or highlight.
    virtual QByteArray Svg(QSize size) const = 0;
    virtual QImage Image(QSize size) const = 0;
    // The same, painted into `target` of a page.
    virtual void Paint(QPainter& painter, const QRectF& target) const = 0;
};

// What the chart module gives: charts.
class SeasonChartModule {
public:
    virtual ~SeasonChartModule() = default;
    virtual SeasonChartView* CreateChart(QWidget* parent) = 0;
};

#define SeasonChartModule_iid "org.ranqor.SeasonChartModule/1"
Q_DECLARE_INTERFACE(SeasonChartModule, SeasonChartModule_iid)

// The chart module, loaded the first time it is asked for and kept for the
// run; null when it is not installed (or cannot be loaded), and then the
// standings go without their chart.
SeasonChartModule* ChartModule();

// Where the module is looked for, in order: beside the program, then in the
// installed library folder (found from the program's, as installed beside it
// under one prefix). Tests point it elsewhere; a change applies to the
// next load only.
QStringList ChartModuleFolders();
void SetChartModuleFolders(const QStringList& folders);
// The module's file name in those folders.
inline constexpr const char* kChartModuleName = "ranqor-chart.so";
