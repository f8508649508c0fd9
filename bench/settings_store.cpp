// The per-user settings store: reading and writing its text for key paths of
// growing depth (the cost must follow the text's size, not its depth squared),
// and a whole save as a window's close makes it, for a small and a large store.
//
//   bench_settings_store [benchmark options]

#include "platform/core/Registry.h"
#include "platform/core/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One key path `depth` levels deep with a value at the bottom.
std::string DeepStore(int depth)
{
    std::string text = "[";
    for (int level = 0; level < depth; ++level)
        text += (level ? "\\k" : "k") + std::to_string(level);
    return text + "]\n\"V\"=dword:1\n";
}

void BM_ParseDeepKey(benchmark::State& state)
{
    const std::string text = DeepStore(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsStore::Parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDeepKey)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParseAndSaveDeepKey(benchmark::State& state)
{
    const std::string text = DeepStore(static_cast<int>(state.range(0)));
    std::size_t saved = 0;
    for (auto _ : state) {
        SettingsStore store = SettingsStore::Parse(text);
        store.SetValue({"Software", "Brevanta", "Ranqor"}, "Width", REG_DWORD, std::string(4, '\1'));
        saved = store.Serialize().size();
        benchmark::DoNotOptimize(saved);
    }
    state.counters["input_bytes"] = static_cast<double>(text.size());
    state.counters["saved_bytes"] = static_cast<double>(saved);
}
BENCHMARK(BM_ParseAndSaveDeepKey)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A store of `count` plain string values, as another program might leave.
std::string WideStore(int count)
{
    std::string text = "[Other\\Program]\n";
    for (int i = 0; i < count; ++i)
        text += "\"Value" + std::to_string(i) + "\"=\"" + std::string(40, 'x') + "\"\n";
    return text;
}

void BM_ParseWideStore(benchmark::State& state)
{
    const std::string text = WideStore(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsStore::Parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseWideStore)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SerializeWideStore(benchmark::State& state)
{
    const SettingsStore store = SettingsStore::Parse(WideStore(static_cast<int>(state.range(0))));
    std::size_t size = 0;
    for (auto _ : state) {
        size = store.Serialize().size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SerializeWideStore)->Arg(10000)->Unit(benchmark::kMillisecond);

// The five writes of a close and the one replace of the file, in a store that
// also holds `extra` values of other programs' keys (large stores: 16 MB).
void BM_CloseSave(benchmark::State& state)
{
    const auto extra = static_cast<int>(state.range(0));
    // tmpfs when there is one: the figure is our work, not the disk's.
    const std::filesystem::path root = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    const std::filesystem::path home = root / ("ranqor-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "ranqor");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::ofstream(home / "ranqor" / "settings.ini", std::ios::binary) << WideStore(extra);
    for (auto _ : state) {
        TRegistry registry;
        registry.OpenKey("\\Software\\Brevanta\\Ranqor\\", true);
        registry.WriteString("File", "/home/ann/races/r1.csv");
        registry.WriteString("Dir", "/home/ann/races");
        registry.WriteInteger("Color", static_cast<std::int32_t>(0x80000005u));
        registry.WriteInteger("Width", 806);
        registry.WriteInteger("Height", 320);
        registry.CloseKey();
    }
    state.counters["store_bytes"] = static_cast<double>(std::filesystem::file_size(home / "ranqor" / "settings.ini"));
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_CloseSave)->Arg(0)->Arg(250000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
