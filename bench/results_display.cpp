// WritelnResults of a file that fills the results view to its capacity, and of
// a 1 GB file whose reading must stop at the capacity; peak memory of both.
//
//   bench_results_display [benchmark options]
//   bench_results_display --write-full-capacity FILE   (writes the file and exits; for the process comparison)
//
// Memory: the peak RSS of a fresh process that renders one file once, for an
// empty file, the full-capacity file and the 1 GB file, printed after the benchmarks.

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/RaceTime.h"
#include "results/ResultsDisplay.h"
#include "results/ResultsFile.h"
#include "results/ResultsRecord.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak RSS of this program run afresh to render path once (see --render-once).
long PeakRssOfOneRenderKb(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/proc/self/exe", "bench_results_display", "--render-once", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Invented competitors; every name carries several colour and style codes.
std::string NameOf(std::size_t i)
{
    static const std::array<const char*, 8> first
        = {"Alva", "Teodor", "Wenna", "Mirek", "Ilse", "Corin", "Perrin", "Tamsin"};
    static const std::array<const char*, 8> last
        = {"Brennick", "Kalmar", "Dusk", "Ostravan", "Varrow", "Halloway", "Vask", "Orrel"};
    static const std::array<const char*, 4> colour = {"$F00", "$00F", "$0A0", "$a50"};
    return std::string(colour[i % 4]) + "$i" + first[i % 8] + "$z " + colour[(i / 4) % 4] + "$s" + last[(i / 8) % 8]
        + "$g$i" + (i % 3 == 0 ? " Jr" : "");
}

// Length of a record's display line, its line break included.
std::size_t DisplayLength(const std::string& line)
{
    const ResultsRecord r = ResultsRecord::Split(line);
    RichEditDocument scratch;
    WritelnNik(scratch, r.name);
    return std::max<std::size_t>(2, r.place.size()) + 3 + FormatRaceTime(std::string(r.time)).size()
        + static_cast<std::size_t>(scratch.Length()) + 3 + 1 + r.bracket.size() + 1 + 2;
}

// Records (CR LF) whose display lines fill the view as far as whole lines go.
std::string FullCapacityFile(std::size_t* records)
{
    static const std::array<const char*, 5> clubs = {"RDG", "NRT", "FJL", "SOL", "OAK"};
    std::string bytes;
    std::size_t shown = 0;
    for (std::size_t i = 0;; ++i) {
        const std::string time = i % 50 == 49 ? "DNF" : std::to_string(3600000 + 997 * i);
        const std::string line = std::to_string(i + 1) + "," + time + "," + clubs[i % 5] + "," + NameOf(i);
        const std::size_t length = DisplayLength(line);
        if (shown + length > RichEditDocument::kCapacity) {
            if (records)
                *records = i;
            return bytes;
        }
        shown += length;
        bytes += line + "\r\n";
    }
}

std::string g_fullPath;
std::string g_hugePath;
std::size_t g_fullRecords = 0;
std::uintmax_t g_hugeSize = 0;

void BM_FullCapacityFile(benchmark::State& state)
{
    RichEditDocument doc;
    for (auto _ : state) {
        WritelnResults(doc, g_fullPath);
        benchmark::DoNotOptimize(doc.Length());
    }
    if (doc.Lines().Count() != static_cast<int>(g_fullRecords))
        state.SkipWithError("not every record was shown");
    state.counters["records"] = static_cast<double>(g_fullRecords);
    state.counters["chars"] = doc.Length();
}

void BM_OneGigabyteFile(benchmark::State& state)
{
    RichEditDocument doc;
    bool stoppedAtCapacity = true;
    for (auto _ : state) {
        try {
            WritelnResults(doc, g_hugePath);
            stoppedAtCapacity = false;
        } catch (const EOutOfResources&) {
        }
        benchmark::DoNotOptimize(doc.Length());
    }
    if (!stoppedAtCapacity)
        state.SkipWithError("reading did not stop at the capacity");
    state.counters["file_MB"] = static_cast<double>(g_hugeSize) / 1e6;
    state.counters["chars"] = doc.Length();
}

// Where the time goes: the file read, split and formatted without writing...
void BM_ReadSplitFormatOnly(benchmark::State& state)
{
    std::string line;
    for (auto _ : state) {
        ResultsFile file(g_fullPath);
        std::size_t n = 0;
        while (!file.Eof()) {
            file.ReadLine(line);
            const ResultsRecord r = ResultsRecord::Split(line);
            n += FormatRaceTime(std::string(r.time)).size();
        }
        file.Close();
        benchmark::DoNotOptimize(n);
    }
}

// ...and the document's cost of one append, as the name markup makes them.
void BM_DocumentAppendOneCharacter(benchmark::State& state)
{
    RichEditDocument doc;
    int n = 0;
    for (auto _ : state) {
        if (++n == 60000) {
            state.PauseTiming();
            doc.Clear();
            n = 0;
            state.ResumeTiming();
        }
        doc.SetSelText(doc.SelText() + "x");
    }
}

BENCHMARK(BM_OneGigabyteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullCapacityFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadSplitFormatOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentAppendOneCharacter)->Unit(benchmark::kNanosecond);

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The full-capacity records over and over, written in pieces so the file never sits in memory.
bool WriteHugeFile(const std::string& path, const std::string& block, std::uintmax_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += block;
    for (std::uintmax_t written = 0; written < size && out; written += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-full-capacity")
        return WriteFile(argv[2], FullCapacityFile(nullptr)) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--render-once") {
        RichEditDocument doc;
        try {
            WritelnResults(doc, argv[2]);
        } catch (const Exception&) {
        }
        return 0;
    }

    std::string dir = (std::filesystem::temp_directory_path() / ("ranqor-bench-" + std::string(6, 'X'))).string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string block = FullCapacityFile(&g_fullRecords);
    g_fullPath = dir + "/full.csv";
    g_hugePath = dir + "/huge.csv";
    bool ok = WriteFile(g_fullPath, block) && WriteHugeFile(g_hugePath, block, 1000000000);
    if (ok) {
        g_hugeSize = std::filesystem::file_size(g_hugePath);
        std::printf("full-capacity file: %zu records, %zu bytes; big file: %ju bytes\n", g_fullRecords, block.size(),
            g_hugeSize);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        const std::string empty = dir + "/empty.csv";
        WriteFile(empty, "");
        std::printf("peak RSS of one render in a fresh process: empty file %ld kB, full-capacity file %ld kB, "
                    "1 GB file %ld kB\n",
            PeakRssOfOneRenderKb(empty), PeakRssOfOneRenderKb(g_fullPath), PeakRssOfOneRenderKb(g_hugePath));
    } else {
        std::fprintf(stderr, "cannot write the benchmark files in %s\n", dir.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
