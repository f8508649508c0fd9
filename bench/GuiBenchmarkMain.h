#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <functional>

// The main() of a Google Benchmark program that needs widgets: the offscreen
// platform unless one was chosen, a QApplication for the benchmarks' lifetime.
// `cleanUp` runs while the application object still exists (widgets kept by
// the benchmarks must go before it).
inline int RunGuiBenchmarks(int argc, char** argv, const std::function<void()>& cleanUp = {})
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cleanUp)
        cleanUp();
    return 0;
}

// A number given on the command line as `NAME N`; `fallback` when not given.
inline int IntArg(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// For a benchmark that runs the window itself: the offscreen platform unless
// a platform or a display was given, and a fresh HOME and configuration
// folder for as long as this lives, so that no settings of the user's are
// read or written. Make it before the QApplication.
class FreshWindowEnvironment final {
public:
    FreshWindowEnvironment()
    {
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", m_home.path().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit().constData(), 1);
    }

private:
    QTemporaryDir m_home;
};
