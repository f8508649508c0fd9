// Closing the window while a season is read: how long the worker's owner
// takes to go (it waits for the thread no longer than a few milliseconds).
//
// Twenty rapid "step one race" requests to the standings' worker on a season
// of 2,000 races of 60 records, against one step alone, each in a process of
// its own: the most threads alive at any moment, the peak memory of each
// process and their ratio, and the time from the last request to its result.
//
//   bench_gui_season_steps [--keep FOLDER]
//
// The requests come 33 ms apart, as a key held down repeats; each steps the
// table one race back from the season already read, as Alt+Left does.

#include "BenchSeason.h"
#include "features/season/SeasonWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRaces = 2000;
constexpr int kRecords = 60;
constexpr int kSteps = 20;
constexpr int kStepMs = 33;

long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

int threads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Reads the season, then makes `steps` requests; prints the most threads
// seen, the peak memory, and the time from the last request to its result.
int runChild(int argc, char** argv, const std::string& folder, int steps)
{
    QCoreApplication app(argc, argv);
    SeasonWorker worker;
    std::shared_ptr<const SeasonData> season;
    // The most threads seen while the season was read (the reading may have
    // helpers of its own), and while the steps were computed.
    int mostReading = threads();
    int mostStepping = 0;
    int after = 0;
    QElapsedTimer sinceLast;
    QObject::connect(&worker, &SeasonWorker::Finished, &app, [&](const SeasonResult& result) {
        if (!season) {
            season = result.season;
            after = result.standings.racesInSeason;
            // The steps, one race back each, kStepMs apart.
            for (int i = 0; i < steps; ++i) {
                QTimer::singleShot(i * kStepMs, &app, [&, i] {
                    SeasonOptions options;
                    options.after = after - 1 - i;
                    worker.Start(folder, season, options);
                    sinceLast.start();
                });
            }
            return;
        }
        std::printf(
            "%d %d %ld %lld\n", mostReading, mostStepping, peakKiB(), static_cast<long long>(sinceLast.elapsed()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &app, [&] {
        int& most = season ? mostStepping : mostReading;
        most = std::max(most, threads());
    });
    sample.start(2);
    worker.Start(folder, nullptr, {});
    return QCoreApplication::exec();
}

// The time the worker's owner takes to go mid-read, as when the window is
// closed then: the worst of `times` closes, in microseconds.
long long closingMidReadUs(int argc, char** argv, const std::string& folder, int times)
{
    QCoreApplication app(argc, argv);
    long long worst = 0;
    for (int i = 0; i < times; ++i) {
        auto worker = std::make_unique<SeasonWorker>();
        worker->Start(folder, nullptr, {});
        QElapsedTimer waited;
        waited.start();
        while (worker->Progress().first < 50 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QElapsedTimer closing;
        closing.start();
        worker.reset();
        worst = std::max(worst, closing.nsecsElapsed() / 1000);
    }
    return worst;
}

struct Outcome {
    int threadsReading = 0;
    int threadsStepping = 0;
    long peakKiB = 0;
    long long lastMs = 0;
};

bool runOnce(const char* self, const std::string& folder, int steps, Outcome& outcome)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        const std::string count = std::to_string(steps);
        execl(self, self, "--child", folder.c_str(), count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0
        && std::sscanf(text.c_str(), "%d %d %ld %lld", &outcome.threadsReading, &outcome.threadsStepping,
               &outcome.peakKiB, &outcome.lastMs)
        == 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--close") == 0) {
        std::printf("%lld\n", closingMidReadUs(argc, argv, argv[2], 10));
        return 0;
    }
    namespace fs = std::filesystem;
    fs::path folder;
    bool keep = false;
    if (argc == 3 && std::strcmp(argv[1], "--keep") == 0) {
        folder = argv[2];
        keep = true;
    } else {
        folder = fs::temp_directory_path() / ("ranqor-steps-" + std::to_string(getpid()));
    }
    WriteBenchSeason(folder, kRaces, kRecords);
    Outcome one;
    Outcome rapid;
    const bool ok = runOnce(argv[0], folder.string(), 1, one) && runOnce(argv[0], folder.string(), kSteps, rapid);
    // In a process of its own too, after the others.
    std::fflush(stdout);
    const std::string close = std::string("\"") + argv[0] + "\" --close \"" + folder.string() + "\"";
    std::FILE* pipe = popen(close.c_str(), "r");
    long long closeUs = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lld", &closeUs) != 1)
            closeUs = -1;
        pclose(pipe);
    }
    if (!keep)
        fs::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "a child did not finish\n");
        return 1;
    }
    std::printf("season of %d races x %d records\n", kRaces, kRecords);
    std::printf("reading the season first: most threads %d\n", std::max(one.threadsReading, rapid.threadsReading));
    std::printf("one step:        most threads %d, peak %.1f MB, result %lld ms after the request\n",
        one.threadsStepping, static_cast<double>(one.peakKiB) / 1024.0, one.lastMs);
    std::printf("%d rapid steps:  most threads %d (target <= 2), peak %.1f MB, result %lld ms after the last request\n",
        kSteps, rapid.threadsStepping, static_cast<double>(rapid.peakKiB) / 1024.0, rapid.lastMs);
    std::printf("closing mid-read: the owner went in at most %.1f ms of 10 closes (target <= 50 ms)\n",
        static_cast<double>(closeUs) / 1000.0);
    std::printf("peak memory, rapid / one: %.2f x (target <= 1.2)\n",
        static_cast<double>(rapid.peakKiB) / static_cast<double>(one.peakKiB));
    return 0;
}
