// The season chart of a long season (200 races, 200 competitors): from the
// standings being ready to the chart painted, and the parts of that path.
//
//   bench_gui_season_chart [benchmark options]

#include "GuiBenchmarkMain.h"
#include "features/season/ChartModule.h"
#include "season/ChartData.h"
#include "season/Standings.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>

namespace {

constexpr int kRaces = 200;
constexpr int kCompetitors = 200;

// Every competitor in every race, in an order shuffled per race; one in
// twenty does not finish.
const SeasonData& season()
{
    static const SeasonData data = [] {
        SeasonData season;
        season.folder = "/bench/season";
        std::mt19937 random(2026);
        std::vector<int> order(kCompetitors);
        std::iota(order.begin(), order.end(), 0);
        for (int race = 0; race < kRaces; ++race) {
            SeasonRace& r = season.races.emplace_back();
            r.file = "race " + std::to_string(race + 1) + ".csv";
            std::shuffle(order.begin(), order.end(), random);
            for (int place = 0; place < kCompetitors; ++place) {
                const std::string name = "Driver " + std::to_string(order[static_cast<std::size_t>(place)]);
                const bool finished = random() % 20 != 0;
                r.records.push_back(season.Record(std::u32string(U"$F60") + std::u32string(name.begin(), name.end()),
                    U"", finished ? place + 1 : 0, finished ? U"5400000" : U"DNF"));
            }
        }
        return season;
    }();
    return data;
}

const Standings& standings()
{
    static const Standings shown = ComputeStandings(season(), SeasonOptions {});
    return shown;
}

void BM_ChartData(benchmark::State& state)
{
    SeasonOptions options;
    options.best = static_cast<int>(state.range(0));
    const Standings table = ComputeStandings(season(), options);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildChartData(table, options).lines.size());
}
BENCHMARK(BM_ChartData)->Arg(0)->Arg(15)->ArgName("best")->Unit(benchmark::kMillisecond);

// Standings ready to chart painted: the data, the series and one paint of
// the chart at the size a pane has in a maximised window.
void BM_StandingsToChartPainted(benchmark::State& state)
{
    const auto kind = static_cast<ChartKind>(state.range(0));
    const bool everyLine = state.range(1) != 0;
    // The module as the build makes it.
    SetChartModuleFolders({QStringLiteral(RANQOR_CHART_MODULE_DIR)});
    SeasonChartModule* module = ChartModule();
    if (!module) {
        state.SkipWithError("the chart module is not built");
        return;
    }
    SeasonChartView& chart = *module->CreateChart(nullptr);
    const std::unique_ptr<QWidget> owner(chart.Widget());
    owner->resize(1100, 300);
    chart.SetKind(kind);
    for (auto _ : state) {
        chart.SetData(BuildChartData(standings(), SeasonOptions {}));
        if (everyLine) {
            std::vector<std::string> keys;
            for (const ChartLine& line : chart.Data().lines)
                keys.push_back(line.key);
            chart.SetShownKeys(keys);
        }
        const QPixmap painted = owner->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["lines"] = static_cast<double>(chart.ShownKeys().size());
}
BENCHMARK(BM_StandingsToChartPainted)
    ->ArgsProduct({{static_cast<int>(ChartKind::Points), static_cast<int>(ChartKind::Positions)}, {0, 1}})
    ->ArgNames({"positions", "every_line"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
