// The standings of a long season in the whole window, as a person meets
// them: from Ctrl+T to the table painted, each step of Alt+Left to the
// table after the race before painted, and from a new race file's close to
// the table painted again. A season of 2,000 races of 60 records, with the
// window's features (the chart below the table among them).
//
//   bench_gui_season_window [--races N] [--records N] [--steps N] [--each]
// (--each prints every step's time, in order, after the median and worst)
//
// The longest the event loop went without turning (a stall a person would
// feel) is noted too, over the whole run.
//
// Runs on the offscreen platform unless a display is given.

#include "BenchSeason.h"
#include "GuiBenchmarkMain.h"
#include "app/Extensions.h"
#include "features/season/SeasonStandings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ErrorReport.h"
#include "window/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the table's paints: the clock stops at the first paint after a
// table was shown. The table is made when standings first show, so its
// paints are looked for among the application's.
class PaintClock final : public QObject {
public:
    PaintClock() { qApp->installEventFilter(this); }
    bool armed = false;
    qint64 paintedMs = -1;
    QElapsedTimer clock;
    QEventLoop* loop = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && armed && paintedMs < 0 && watched->parent()
            && watched->parent()->objectName() == QLatin1String("StandingsTable")) {
            // Noted once this paint is done.
            QTimer::singleShot(0, this, [this] {
                paintedMs = clock.nsecsElapsed() / 1000;
                if (loop)
                    loop->quit();
            });
            armed = false;
        }
        return false;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int races = IntArg(argc, argv, "--races", 2000);
    const int steps = IntArg(argc, argv, "--steps", 20);
    const int kRecords = IntArg(argc, argv, "--records", 60);
    const FreshWindowEnvironment environment;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QTemporaryDir season;
    const std::filesystem::path folder = season.path().toStdString();
    WriteBenchSeason(folder, races, kRecords);
    if (chdir(folder.c_str()) != 0)
        return 1;

    // A box would wait for a person here: what it says is noted instead.
    std::string said;
    SetErrorReporter([&](const std::string& text) { said = text; });
    Application.Initialize();
    Application.SetTitle("Ranqor");
    Application.CreateForm(Form1);
    AttachExtensions(*Form1);
    auto* standings = Form1->findChild<SeasonStandings*>();
    if (!standings)
        return 1;
    Form1->show();
    QApplication::processEvents();

    PaintClock paints;
    // The event loop's longest gap: a timer that should fire every
    // millisecond, and the longest it waited.
    QElapsedTimer sinceTick;
    qint64 longestGapUs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapUs = std::max(longestGapUs, sinceTick.nsecsElapsed() / 1000);
        sinceTick.start();
    });
    sinceTick.start();
    ticker.start();
    int shown = 0;
    QObject::connect(standings, &SeasonStandings::StandingsShown, [&] {
        ++shown;
        paints.armed = true;
    });
    // Runs `act` and waits for the table it brings to be painted; ms, or -1.
    auto timed = [&](const std::function<void()>& act) -> double {
        paints.paintedMs = -1;
        paints.armed = false;
        QEventLoop loop;
        paints.loop = &loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        paints.clock.start();
        act();
        if (paints.paintedMs < 0)
            loop.exec();
        paints.loop = nullptr;
        return paints.paintedMs < 0 ? -1 : paints.paintedMs / 1000.0;
    };

    const double show = timed([&] { standings->Show(); });
    std::printf("%d races of %d records (platform %s)\n", races, kRecords, qPrintable(QGuiApplication::platformName()));
    std::printf("Ctrl+T to the table painted: %.1f ms%s%s\n", show, said.empty() ? "" : "; said: ", said.c_str());

    std::vector<double> stepTimes;
    for (int i = 0; i < steps; ++i)
        stepTimes.push_back(timed([&] { standings->StepAfter(-1); }));
    std::printf("Alt+Left to the table painted, %d steps: median %.2f ms, worst %.2f ms (target < 16 ms)\n", steps,
        median(stepTimes), *std::max_element(stepTimes.begin(), stepTimes.end()));
    if (std::find_if(argv + 1, argv + argc, [](const char* arg) { return std::strcmp(arg, "--each") == 0; })
        != argv + argc) {
        for (double t : stepTimes)
            std::printf(" %.1f", t);
        std::printf("\n");
    }
    timed([&] {
        SeasonOptions all = standings->Options();
        all.after = 0;
        standings->SetOptions(all);
    });

    const double added = timed([&] { WriteBenchRace(folder, races + 1, kRecords); });
    std::printf("a new race file's close to the table painted: %.1f ms (of which the folder's writes settle %d ms "
                "after a close)\n",
        added, SeasonStandings::kQuietAfterCloseMs);
    std::printf("longest stall of the event loop: %.1f ms\n", longestGapUs / 1000.0);
    delete Form1;
    return show < 0 || added < 0 ? 1 : 0;
}
