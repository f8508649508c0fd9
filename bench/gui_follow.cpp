// Following a results file that is being written, in the real window with
// the follower attached as start-up attaches it:
//
// 1. latency: a full-capacity file (its display fills the results view) is
//    rewritten in place and closed; the time from the close to the end of
//    the first paint that shows the new text, settle time included.
// 2. rewrites: a writer rewrites the full-capacity file 50 times a second
//    for 10 seconds while a probe posts an event to the window's thread
//    every 5 ms; how long each waited before it was handled (the window's
//    answer to input), how many reads were made, and the resident memory
//    over the run, with the CPU time the window's thread used and how often
//    other work on the machine took the CPU from it.
//
//   bench_gui_follow [--rounds N] [--seconds S] [--rate PER_SECOND]
//
// The platform is the inherited one (QT_QPA_PLATFORM=offscreen, or a display
// under xvfb-run); offscreen when neither is set. HOME and XDG_CONFIG_HOME
// point into a temporary folder. Idle cost is measured on the real program
// by bench/follow_idle.sh.

#include "GuiBenchmarkMain.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "features/follow/FileFollower.h"
#include "features/open/OpenPath.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/Application.h"
#include "results/ResultsDisplay.h"
#include "window/Main.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Records with coloured, styled names, as many as the view holds; the last
// one names `tag`, so a view showing it shows the whole file. `scratch` is a
// path to try the fit at.
std::string fullCapacityFile(const std::string& tag, const std::string& scratch)
{
    auto record = [](int i, const std::string& name) {
        return std::to_string(i) + "," + std::to_string(3600000 + 1237 * i) + ",CLB" + std::to_string(i % 50) + ",$F00"
            + "$i" + name + "$z $00F$s" + std::to_string(i) + "\r\n";
    };
    auto fits = [&](const std::string& text) {
        FILE* f = std::fopen(scratch.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        RichEditDocument doc;
        try {
            WritelnResults(doc, scratch);
        } catch (const Exception&) {
            return false;
        }
        return true;
    };
    std::string text;
    std::string last;
    for (int i = 1;; ++i) {
        text += record(i, "Runner");
        // Lines of some 50 characters: the fit is tried near the end only.
        if (text.size() < 40000 || i % 8 != 0)
            continue;
        const std::string candidate = text + record(i + 1, tag);
        if (!fits(candidate)) {
            std::remove(scratch.c_str());
            return last;
        }
        last = candidate;
    }
}

void writeInPlace(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

// Notes the end of every paint of the view that shows `wanted`.
class PaintClock final : public QObject {
public:
    explicit PaintClock(TQelRichEdit& view)
        : m_view(view)
    {
        view.viewport()->installEventFilter(this);
    }
    std::string wanted;
    long long paintedNs = -1;
    QEventLoop* loop = nullptr; // quit once painted

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        // Painted through a nested delivery, so the clock reads the end of it.
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        if (paintedNs < 0 && !wanted.empty() && ToUtf8(m_view.Document().Text()).find(wanted) != std::string::npos) {
            paintedNs = nowNs();
            if (loop)
                loop->quit();
        }
        return true;
    }

private:
    TQelRichEdit& m_view;
    bool m_inside = false;
};

// Stamps itself when posted; the window's thread notes how long it waited.
class ProbeEvent final : public QEvent {
public:
    ProbeEvent()
        : QEvent(QEvent::User)
        , postedNs(nowNs())
    {
    }
    const long long postedNs;
};

class ProbeReceiver final : public QObject {
public:
    std::vector<long long> waits;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        waits.push_back(nowNs() - static_cast<ProbeEvent*>(event)->postedNs);
        return true;
    }
};

double percentile(std::vector<long long> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return static_cast<double>(values[index]) / 1e6;
}

// Runs the event loop for `ms`, sleeping while nothing happens as the
// program's own loop does.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = IntArg(argc, argv, "--rounds", 30);
    const int seconds = IntArg(argc, argv, "--seconds", 10);
    const int rate = IntArg(argc, argv, "--rate", 50);
    const FreshWindowEnvironment environment;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QTemporaryDir races;
    const std::string folder = races.path().toStdString();
    const std::string path = folder + "/live.csv";
    std::vector<std::string> versions;
    for (int i = 0; i < 2; ++i)
        versions.push_back(fullCapacityFile("End" + std::to_string(i), folder + "/.fit"));
    writeInPlace(path, versions[0]);
    if (chdir(folder.c_str()) != 0)
        return 1;

    Application.Initialize();
    Application.SetTitle("Ranqor");
    Application.CreateForm(Form1);
    auto* follower = new FileFollower(*Form1);
    int reads = 0;
    QObject::connect(follower, &FileFollower::Looked, [&](bool read) { reads += read ? 1 : 0; });
    Form1->show();
    Form1->activateWindow();
    OpenPath(*Form1, path);
    runFor(500);
    RichEditDocument check;
    WritelnResults(check, path);
    std::printf("file: %zu bytes, %d characters in the view of %d (platform %s)\n", versions[0].size(), check.Length(),
        RichEditDocument::kCapacity, qPrintable(QGuiApplication::platformName()));

    // 1. From the writer's close to the new text painted.
    PaintClock clock(*Form1->QelRichEdit1);
    std::vector<long long> latencies;
    for (int round = 1; round <= rounds; ++round) {
        const int version = round % 2;
        clock.wanted = "End" + std::to_string(version);
        clock.paintedNs = -1;
        QEventLoop loop;
        clock.loop = &loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        writeInPlace(path, versions[static_cast<std::size_t>(version)]);
        const long long closedNs = nowNs();
        loop.exec();
        clock.loop = nullptr;
        if (clock.paintedNs < 0) {
            std::printf("round %d: not painted within 2 s\n", round);
            return 1;
        }
        latencies.push_back(clock.paintedNs - closedNs);
        // Past the gap the follower keeps between reads.
        runFor(2 * FileFollower::kReadGapMs);
    }
    std::printf("close to painted, %d rounds: median %.1f ms, worst %.1f ms (target <= 100 ms; settle after a "
                "close %d ms)\n",
        rounds, percentile(latencies, 0.5), percentile(latencies, 1.0), FileFollower::kQuietAfterCloseMs);

    // 2. Rewritten `rate` times a second while the window is asked to answer.
    reads = 0;
    ProbeReceiver probe;
    std::atomic<bool> running {true};
    std::atomic<int> writes {0};
    std::thread writer([&] {
        const auto period = std::chrono::microseconds(1'000'000 / rate);
        auto next = std::chrono::steady_clock::now();
        int i = 0;
        while (running) {
            writeInPlace(path, versions[static_cast<std::size_t>(i++ % 2)]);
            ++writes;
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    std::thread prober([&] {
        while (running) {
            QCoreApplication::postEvent(&probe, new ProbeEvent);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<long> rss;
    rusage usageBefore {};
    getrusage(RUSAGE_THREAD, &usageBefore);
    const long long cpuBefore = threadCpuNs();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { rss.push_back(residentKb()); });
    sampler.start(1000);
    runFor(seconds * 1000);
    sampler.stop();
    const long long cpuUsed = threadCpuNs() - cpuBefore;
    rusage usageAfter {};
    getrusage(RUSAGE_THREAD, &usageAfter);
    running = false;
    writer.join();
    prober.join();
    QApplication::processEvents();
    std::printf("%d rewrites in %d s (%d a second): %d reads; input answered after median %.2f ms, 99%% %.2f ms, "
                "worst %.2f ms (%zu probes; a frame is 16.7 ms)\n",
        writes.load(), seconds, rate, reads, percentile(probe.waits, 0.5), percentile(probe.waits, 0.99),
        percentile(probe.waits, 1.0), probe.waits.size());
    const auto late
        = std::count_if(probe.waits.begin(), probe.waits.end(), [](long long ns) { return ns > 16'700'000; });
    std::printf("probes answered later than a frame: %ld of %zu\n", static_cast<long>(late), probe.waits.size());
    // Waits with the window's thread taken off the CPU by others (the
    // machine's load) are not the window's own work: its CPU time says that.
    std::printf("window's thread: %.0f ms of CPU in %d s; taken off the CPU %ld times by other work\n",
        static_cast<double>(cpuUsed) / 1e6, seconds, usageAfter.ru_nivcsw - usageBefore.ru_nivcsw);
    std::printf("resident memory each second (kB):");
    for (long kb : rss)
        std::printf(" %ld", kb);
    std::printf("\n");

    delete Form1;
    Form1 = nullptr;
    return 0;
}
