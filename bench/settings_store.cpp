// The per-user settings store: what reading a store, and a start and a close
// of the window, cost for stores of the shapes its bounds accept and refuse.
// Whatever the file holds, a start and a close must stay well within a second
// and tens of MB. Counters: text_MB, the file; peak_MB, the most heap in use
// at once beyond what was in use before (every allocation of the process is
// counted); accepted, whether the store is read.
//
//   bench_settings_store [benchmark options]

#include "platform/core/Registry.h"
#include "platform/core/SettingsStore.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

const std::string settingsKey = "\\Software\\Brevanta\\Ranqor\\";
const std::string windowValues = "[Software\\Brevanta\\Ranqor]\n\"File\"=\"/home/ann/races/r1.csv\"\n"
                                 "\"Dir\"=\"/home/ann/races\"\n\"Color\"=dword:0x80000005\n"
                                 "\"Width\"=dword:0x00000326\n\"Height\"=dword:0x00000140\n";

std::string Nested(std::size_t depth, const std::function<std::string(std::size_t)>& name)
{
    std::string text = windowValues + "[";
    for (std::size_t level = 0; level < depth; ++level)
        text += (level ? "\\" : "") + name(level);
    return text + "]\n\"V\"=dword:1\n";
}

std::string Siblings(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "[k" + std::to_string(i) + "]\n";
    return text + windowValues;
}

// The settings files the benchmarks read, by name.
std::string Store(const std::string& shape)
{
    if (shape == "window")
        return windowValues;
    if (shape == "nested_100000")
        return Nested(100000, [](std::size_t level) { return "k" + std::to_string(level); });
    if (shape == "nested_1000000_one_letter")
        return Nested(1000000, [](std::size_t) { return std::string("a"); });
    if (shape == "nested_at_bound") // a value at every level: each level's line repeats the path above
    {
        std::string text = windowValues;
        std::string path;
        for (std::size_t level = 3; level < SettingsStore::MaxDepth; ++level) {
            path += "\\k" + std::to_string(level);
            text += "[Software\\Brevanta\\Ranqor" + path + "]\n\"V\"=dword:1\n";
        }
        return text;
    }
    if (shape == "siblings_500000")
        return Siblings(500000);
    if (shape == "siblings_at_bound")
        return Siblings(SettingsStore::MaxEntries - 9); // and the follower's value
    if (shape == "dword_1_15MB") {
        std::string text = windowValues;
        for (std::size_t i = 0; text.size() < 15 * 1024 * 1024; ++i)
            text += "\"v" + std::to_string(i) + "\"=dword:1\n";
        return text;
    }
    if (shape == "one_string_at_bound")
        return windowValues + "\"Big\"=\"" + std::string(SettingsStore::MaxTextSize - 1024, 'x') + "\"\n";
    if (shape == "values_at_bound") { // as many values as fit, with long names
        std::string text = windowValues;
        const std::string name(SettingsStore::MaxTextSize / SettingsStore::MaxEntries - 30, 'n');
        for (std::size_t i = 0; i < SettingsStore::MaxEntries - 9; ++i)
            text += "\"" + name + std::to_string(i) + "\"=dword:1\n";
        return text;
    }
    std::abort();
}

// Heap in use and its peak, counted at every allocation of the process.
std::atomic<long long> heapInUse {0};
std::atomic<long long> heapPeak {0};

void counted(void* block, int sign)
{
    if (!block)
        return;
    const long long now = heapInUse += sign * static_cast<long long>(malloc_usable_size(block));
    for (long long peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) { }
}

// The most heap in use at once from here on, in MB beyond the heap in use now.
class PeakMemory {
public:
    PeakMemory() { heapPeak = m_start = heapInUse.load(); }
    double Megabytes() const { return static_cast<double>(heapPeak - m_start) / (1024 * 1024); }

private:
    long long m_start = 0;
};

void BM_Parse(benchmark::State& state, const std::string& shape)
{
    const std::string text = Store(shape);
    PeakMemory peak;
    bool accepted = false;
    for (auto _ : state) {
        const auto store = SettingsStore::Parse(text);
        accepted = store.has_value();
        benchmark::DoNotOptimize(store);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / (1024 * 1024);
    state.counters["peak_MB"] = peak.Megabytes();
    state.counters["accepted"] = accepted;
}

// The settings file in a folder of its own (tmpfs when there is one: the
// figure is our work, not the disk's), as XDG_CONFIG_HOME names it.
class StoreFolder {
public:
    explicit StoreFolder(const std::string& text)
    {
        const std::filesystem::path root = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        m_home = root / ("ranqor-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_home / "ranqor");
        setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
        std::ofstream(m_home / "ranqor" / "settings.ini", std::ios::binary) << text;
    }
    ~StoreFolder() { std::filesystem::remove_all(m_home); }

private:
    std::filesystem::path m_home;
};

// What a start and a close of the window ask of the store: the window's five
// values and the follower's one read at the start; the key opened, six
// values written and the file replaced at the close.
void BM_StartAndClose(benchmark::State& state, const std::string& shape)
{
    const StoreFolder folder(Store(shape));
    PeakMemory peak;
    bool accepted = false;
    for (auto _ : state) {
        for (const char* reader : {"window", "follower"}) {
            TRegistry registry;
            accepted = registry.OpenKey(settingsKey, false);
            if (accepted) {
                registry.ReadString("File");
                registry.ReadString("Dir");
                benchmark::DoNotOptimize(registry.ReadInteger(reader == std::string("window") ? "Width" : "Color"));
            }
        }
        TRegistry registry;
        if (registry.OpenKey(settingsKey, true)) {
            registry.WriteString("File", "/home/ann/races/r1.csv");
            registry.WriteString("Dir", "/home/ann/races");
            registry.WriteInteger("Color", static_cast<std::int32_t>(0x80000005u));
            registry.WriteInteger("Width", 806);
            registry.WriteInteger("Height", 320);
            registry.WriteInteger("Follow", 1);
            registry.CloseKey();
        }
    }
    state.counters["peak_MB"] = peak.Megabytes();
    state.counters["accepted"] = accepted;
}

#define SETTINGS_SHAPE(shape)                                                                                          \
    BENCHMARK_CAPTURE(BM_Parse, shape, #shape)->Unit(benchmark::kMillisecond);                                         \
    BENCHMARK_CAPTURE(BM_StartAndClose, shape, #shape)->Unit(benchmark::kMillisecond)

SETTINGS_SHAPE(window);
SETTINGS_SHAPE(nested_100000);
SETTINGS_SHAPE(nested_1000000_one_letter);
SETTINGS_SHAPE(nested_at_bound);
SETTINGS_SHAPE(siblings_500000);
SETTINGS_SHAPE(siblings_at_bound);
SETTINGS_SHAPE(dword_1_15MB);
SETTINGS_SHAPE(values_at_bound);
SETTINGS_SHAPE(one_string_at_bound);

} // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    counted(block, +1);
    return block;
}
void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    counted(block, +1);
    return block;
}
void* realloc(void* block, std::size_t size)
{
    counted(block, -1);
    void* moved = __libc_realloc(block, size);
    counted(moved ? moved : size ? block : nullptr, +1);
    return moved;
}
void* memalign(std::size_t alignment, std::size_t size)
{
    void* block = __libc_memalign(alignment, size);
    counted(block, +1);
    return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    *out = memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* block)
{
    counted(block, -1);
    __libc_free(block);
}
}

BENCHMARK_MAIN();
