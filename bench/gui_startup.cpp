// Cold start of the main window to its first finished paint, against a
// minimal Qt window started the same way, and the peak memory of the processes.
//
//   bench_gui_startup [--runs N] [--callgrind]
//
// The minimal window is this file compiled with MINIMAL_WINDOW, without the
// main window's code: an empty widget of the window's size and caption
// (bench_gui_startup_minimal), and the same with one line of text in a label
// (bench_gui_startup_label), which also pays for setting up the fonts.
//
// Every run starts a fresh process with an empty HOME and XDG folders, in a
// folder holding the example results files; the programs take turns. Each
// child does what main() does and stops the moment the first paint of its
// window has completed (painted and handed to the platform), printing its
// clock readings; the time counts from just before the process is spawned.
// Peak RSS is the child's ru_maxrss. The platform is the inherited one:
// QT_QPA_PLATFORM=offscreen, or a display (xvfb-run -a ...); offscreen when
// neither is set.
//
// With --callgrind each child also runs once under valgrind's callgrind, and
// the instructions it executed to its first paint are compared: a count that
// a busy machine does not move, printed beside the wall-clock ratio.

#ifndef MINIMAL_WINDOW
#include "app/Extensions.h"
#include "platform/widgets/Application.h"
#include "window/Main.h"
#include "window/WindowIcon.h"

#include <QIcon>
#endif

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#ifndef MINIMAL_WINDOW
// Outside any namespace, as the resource macro declares the function it calls.
static void initResources()
{
    Q_INIT_RESOURCE(ranqor);
}
#endif

namespace {

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long g_mainNs = 0;
long long g_appNs = 0;
long long g_formNs = 0;

// Ends the process once a window has been painted for the first time: after
// the expose or update request during which a top-level widget received its
// paint event has been handled, so the whole window is painted and flushed.
class FirstPaintApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
            m_windowPainted = true;
        const bool result = QApplication::notify(receiver, event);
        if (m_windowPainted && (type == QEvent::Expose || type == QEvent::UpdateRequest)) {
            std::printf("%lld %lld %lld %lld\n", g_mainNs, g_appNs, g_formNs, nowNs());
            std::fflush(stdout);
            std::_Exit(0);
        }
        return result;
    }

private:
    bool m_windowPainted = false;
};

#ifdef MINIMAL_WINDOW
int runChild(int argc, char** argv)
{
    g_mainNs = nowNs();
    FirstPaintApplication app(argc, argv);
    g_appNs = nowNs();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Race results"));
    window.resize(798, 286); // the main window's client size
#ifdef MINIMAL_WINDOW_TEXT
    QLabel label(QStringLiteral("Choise file results..."), &window);
    label.move(376, 8);
#endif
    g_formNs = nowNs();
    window.show();
    QApplication::exec();
    return 1; // closed without a paint
}

} // namespace

int main(int argc, char** argv)
{
    return runChild(argc, argv);
}
#else
// The window started as main() starts it.
int runChild(int argc, char** argv)
{
    g_mainNs = nowNs();
    initResources();
    FirstPaintApplication app(argc, argv);
    SetWindowIconOncePainted();
    QGuiApplication::setDesktopFileName(QStringLiteral("ranqor"));
    g_appNs = nowNs();
    Application.Initialize();
    Application.SetTitle("Ranqor");
    Application.CreateForm(Form1);
    AttachExtensions(*Form1);
    g_formNs = nowNs();
    Application.Run();
    return 1; // closed without a paint
}

struct Run {
    long long instructions = 0; // under callgrind only
    long long toMain = 0;
    long long toApp = 0;
    long long toWindow = 0;
    long long toPaint = 0;
    long peakKb = 0;
    long long cpu = 0; // user and system time of the whole process
};

// The instructions counted in a callgrind output file; 0 when none.
long long countedInstructions(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return 0;
    long long count = 0;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "summary: %lld", &count) == 1 || std::sscanf(line, "totals: %lld", &count) == 1)
            break;
    }
    std::fclose(file);
    return count;
}

// Spawns `program --child <start>` in `folder` with `env` and reads its clock
// readings; under callgrind when `callgrindOut` names its output file. False
// when it failed.
bool spawnOnce(const std::string& program, const std::string& folder, std::vector<char*>& env, Run& run,
    const std::string& callgrindOut = {})
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> args {program, "--child"};
    if (!callgrindOut.empty()) {
        args.insert(args.begin(), {"valgrind", "--tool=callgrind", "--quiet", "--callgrind-out-file=" + callgrindOut});
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const long long start = nowNs();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    long long mainAt = 0, appAt = 0, windowAt = 0, paintAt = 0;
    if (std::sscanf(text.c_str(), "%lld %lld %lld %lld", &mainAt, &appAt, &windowAt, &paintAt) != 4)
        return false;
    const auto ns = [](const timeval& tv) { return tv.tv_sec * 1000000000LL + tv.tv_usec * 1000LL; };
    run = {0, mainAt - start, appAt - start, windowAt - start, paintAt - start, usage.ru_maxrss,
        ns(usage.ru_utime) + ns(usage.ru_stime)};
    if (!callgrindOut.empty()) {
        run.instructions = countedInstructions(callgrindOut);
        std::remove(callgrindOut.c_str());
        return run.instructions > 0;
    }
    return true;
}

template <class T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms(long long ns)
{
    return static_cast<double>(ns) / 1e6;
}

struct Summary {
    double paintMs = 0;
    double peakMb = 0;
    double cpuMs = 0;
};

Summary report(const char* name, const std::vector<Run>& runs)
{
    std::vector<long long> toMain, toApp, toWindow, toPaint, cpu;
    std::vector<long> peak;
    // The first run may still find the libraries outside the page cache.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        toMain.push_back(runs[i].toMain);
        toApp.push_back(runs[i].toApp);
        toWindow.push_back(runs[i].toWindow);
        toPaint.push_back(runs[i].toPaint);
        peak.push_back(runs[i].peakKb);
        cpu.push_back(runs[i].cpu);
    }
    const auto [fastest, slowest] = std::minmax_element(toPaint.begin(), toPaint.end());
    const Summary summary {ms(median(toPaint)), static_cast<double>(median(peak)) / 1024.0, ms(median(cpu))};
    std::printf("%-8s first paint: median %6.1f ms (fastest %.1f, slowest %.1f, first run %.1f); median times to "
                "main() %.1f, QApplication %.1f, window built %.1f ms; CPU time median %.1f ms; peak RSS median "
                "%.1f MB\n",
        name, summary.paintMs, ms(*fastest), ms(*slowest), ms(runs.front().toPaint), ms(median(toMain)),
        ms(median(toApp)), ms(median(toWindow)), summary.cpuMs, summary.peakMb);
    return summary;
}

int runDriver(int runs, bool callgrind)
{
    namespace fs = std::filesystem;
    std::string root = (fs::temp_directory_path() / ("ranqor-startup-" + std::string(6, 'X'))).string();
    if (!mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = root + "/results";
    std::error_code ec;
    for (const char* dir : {"/home", "/config", "/cache", "/runtime", "/results"})
        fs::create_directories(root + dir, ec);
    fs::permissions(root + "/runtime", fs::perms::owner_all, ec);
    for (const auto& entry : fs::directory_iterator(RANQOR_EXAMPLES, ec))
        fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string(), ec);

    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("HOME=", 0) != 0 && var.rfind("XDG_", 0) != 0)
            settings.push_back(var);
    }
    settings.push_back("HOME=" + root + "/home");
    settings.push_back("XDG_CONFIG_HOME=" + root + "/config");
    settings.push_back("XDG_CACHE_HOME=" + root + "/cache");
    settings.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
    std::vector<char*> env;
    for (std::string& var : settings)
        env.push_back(var.data());
    env.push_back(nullptr);

    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string programs[3] = {self.string(), (self.parent_path() / "bench_gui_startup_minimal").string(),
        (self.parent_path() / "bench_gui_startup_label").string()};
    std::vector<Run> results[3];
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        for (int p = 0; p < 3 && ok; ++p) {
            Run run;
            ok = spawnOnce(programs[p], folder, env, run);
            if (ok)
                results[p].push_back(run);
            else
                std::fprintf(stderr, "%s did not paint its window\n", programs[p].c_str());
        }
    }
    // One run each under callgrind: the count does not vary from run to run.
    long long instructions[3] = {};
    for (int p = 0; p < 3 && ok && callgrind; ++p) {
        Run run;
        ok = spawnOnce(programs[p], folder, env, run, root + "/callgrind.out");
        instructions[p] = run.instructions;
        if (!ok)
            std::fprintf(stderr, "%s did not run under callgrind (is valgrind installed?)\n", programs[p].c_str());
    }
    fs::remove_all(root, ec);
    if (!ok || runs < 2)
        return 1;

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("platform %s, %d runs of each, load average %.2f %.2f %.2f\n",
        std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "xcb", runs, load[0], load[1], load[2]);
    const Summary form = report("ranqor", results[0]);
    const Summary minimal = report("minimal", results[1]);
    const Summary label = report("label", results[2]);
    // CPU time is what a busy machine disturbs least; the target is on the time.
    std::printf("ranqor / minimal: %.2f x (target <= 1.3), CPU time %.2f x; peak RSS difference %+.1f MB (target <= "
                "15 MB)\n",
        form.paintMs / minimal.paintMs, form.cpuMs / minimal.cpuMs, form.peakMb - minimal.peakMb);
    std::printf("ranqor / label:   %.2f x, CPU time %.2f x; peak RSS difference %+.1f MB\n",
        form.paintMs / label.paintMs, form.cpuMs / label.cpuMs, form.peakMb - label.peakMb);
    if (callgrind) {
        std::printf("instructions to the first paint (callgrind): ranqor %.1f M, minimal %.1f M, label %.1f M\n",
            static_cast<double>(instructions[0]) / 1e6, static_cast<double>(instructions[1]) / 1e6,
            static_cast<double>(instructions[2]) / 1e6);
        std::printf("ranqor / label:   %.2f x in instructions (target <= 1.2), %.2f x in wall-clock time\n",
            static_cast<double>(instructions[0]) / static_cast<double>(instructions[2]), form.paintMs / label.paintMs);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    int runs = 30;
    bool callgrind = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--callgrind") == 0)
            callgrind = true;
    }
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return runDriver(runs, callgrind);
}
#endif
