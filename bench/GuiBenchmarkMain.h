#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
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
