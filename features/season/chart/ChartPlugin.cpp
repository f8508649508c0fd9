// The chart module's entry: the one object the program finds in it.

#include "features/season/ChartModule.h"
#include "features/season/chart/SeasonChart.h"

#include <QObject>

class ChartPlugin final : public QObject, public SeasonChartModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SeasonChartModule_iid)
    Q_INTERFACES(SeasonChartModule)
public:
    SeasonChartView* CreateChart(QWidget* parent) override { return new SeasonChart(parent); }
};

#include "ChartPlugin.moc"
