// WritelnResults of a file that fills the results view to its capacity (ASCII
// names, Cyrillic names in the code page, the same in UTF-8), of a 1 GB file
// whose reading must stop at the capacity and of 1 GB lines in UTF-8, UTF-16
// and the code page; peak memory of each.
//
//   bench_results_display [benchmark options]
//   bench_results_display --write-full-capacity FILE   (writes the file and exits; for the process comparison)
//
// Memory: the peak RSS of a fresh process that renders one file once, for an
// empty file and each of the others, printed after the benchmarks.

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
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
#include <optional>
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
// Cyrillic names: two bytes a character in UTF-8, one in the code page.
std::string NameOf(std::size_t i, bool cyrillic)
{
    static const std::array<const char*, 8> first
        = {"Alva", "Teodor", "Wenna", "Mirek", "Ilse", "Corin", "Perrin", "Tamsin"};
    static const std::array<const char*, 8> last
        = {"Brennick", "Kalmar", "Dusk", "Ostravan", "Varrow", "Halloway", "Vask", "Orrel"};
    static const std::array<const char*, 8> firstCyrillic
        = {"\u0410\u043B\u0432\u0430", "\u0422\u0435\u043E\u0434\u043E\u0440", "\u0412\u0435\u043D\u043D\u0430",
            "\u041C\u0438\u0440\u0435\u043A", "\u0418\u043B\u044C\u0437\u0435", "\u041A\u043E\u0440\u0438\u043D",
            "\u041F\u0435\u0440\u0440\u0438\u043D", "\u0422\u0430\u043C\u0441\u0438\u043D"};
    static const std::array<const char*, 8> lastCyrillic
        = {"\u0411\u0440\u0435\u043D\u043D\u0438\u043A", "\u041A\u0430\u043B\u044C\u043C\u0430\u0440",
            "\u0414\u0430\u0441\u043A", "\u041E\u0441\u0442\u0440\u0430\u0432\u0430\u043D",
            "\u0412\u0430\u0440\u0440\u043E\u0443", "\u0425\u043E\u043B\u043B\u043E\u0443\u044D\u0439",
            "\u0412\u0430\u0441\u043A", "\u041E\u0440\u0440\u0435\u043B\u044C"};
    static const std::array<const char*, 4> colour = {"$F00", "$00F", "$0A0", "$a50"};
    const auto& firsts = cyrillic ? firstCyrillic : first;
    const auto& lasts = cyrillic ? lastCyrillic : last;
    return std::string(colour[i % 4]) + "$i" + firsts[i % 8] + "$z " + colour[(i / 4) % 4] + "$s" + lasts[(i / 8) % 8]
        + "$g$i" + (i % 3 == 0 ? " Jr" : "");
}

// Length of a record's display line in characters, its line break included.
std::size_t DisplayLength(const std::string& utf8Line)
{
    const std::u32string line = FromUtf8(utf8Line);
    const ResultsRecord r = ResultsRecord::Split(line);
    RichEditDocument scratch;
    WritelnNik(scratch, r.name);
    return std::max<std::size_t>(2, r.place.size()) + 3 + FormatRaceTime(ToUtf8(r.time)).size()
        + static_cast<std::size_t>(scratch.Length()) + 3 + 1 + r.bracket.size() + 1 + 2;
}

// The files the full-capacity benchmark reads: the same records in three forms.
enum class Form { Ascii, Windows1251, Utf8 };

// Records (CR LF) whose display lines fill the view as far as whole lines
// go, with the gap column when `gaps`.
std::string FullCapacityFile(Form form, bool gaps, std::size_t* records)
{
    static const std::array<const char*, 5> clubs = {"RDG", "NRT", "FJL", "SOL", "OAK"};
    std::string bytes;
    std::size_t shown = 0;
    GapColumns gapColumns;
    for (std::size_t i = 0;; ++i) {
        const std::string time = i % 50 == 49 ? "DNF" : std::to_string(3600000 + 997 * i);
        const std::string line
            = std::to_string(i + 1) + "," + time + "," + clubs[i % 5] + "," + NameOf(i, form != Form::Ascii);
        std::size_t length = DisplayLength(line);
        if (gaps)
            length += gapColumns.Next(time).size();
        if (shown + length > RichEditDocument::kCapacity) {
            if (records)
                *records = i;
            return bytes;
        }
        shown += length;
        bytes += (form == Form::Windows1251 ? ToCodePage(QString::fromStdString(line)) : line) + "\r\n";
    }
}

struct FullFile {
    std::string path;
    std::size_t records = 0;
    std::size_t bytes = 0;
};
std::array<FullFile, 3> g_full;
FullFile g_fullWithGaps; // the UTF-8 records, the gap column shown
std::string g_hugePath;
std::uintmax_t g_hugeSize = 0;
// One line of a gigabyte, marked as UTF-8, as UTF-16 and not at all.
std::array<std::string, 3> g_oneLinePaths;

void BM_FullCapacityFile(benchmark::State& state)
{
    const FullFile& file = g_full[static_cast<std::size_t>(state.range(0))];
    RichEditDocument doc;
    for (auto _ : state) {
        WritelnResults(doc, file.path);
        benchmark::DoNotOptimize(doc.Length());
    }
    if (doc.Lines().Count() != static_cast<int>(file.records))
        state.SkipWithError("not every record was shown");
    state.counters["records"] = static_cast<double>(file.records);
    state.counters["chars"] = doc.Length();
    state.counters["bytes"] = static_cast<double>(file.bytes);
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

void BM_FullCapacityFileWithGaps(benchmark::State& state)
{
    RichEditDocument doc;
    ResultsOptions options;
    options.gaps = true;
    for (auto _ : state) {
        WritelnResults(doc, g_fullWithGaps.path, options);
        benchmark::DoNotOptimize(doc.Length());
    }
    if (doc.Lines().Count() != static_cast<int>(g_fullWithGaps.records))
        state.SkipWithError("not every record was shown");
    state.counters["records"] = static_cast<double>(g_fullWithGaps.records);
    state.counters["chars"] = doc.Length();
}

// A gigabyte without a line end: the reading takes no more of it than the view could show.
void BM_OneGigabyteLine(benchmark::State& state)
{
    const std::string& path = g_oneLinePaths[static_cast<std::size_t>(state.range(0))];
    RichEditDocument doc;
    for (auto _ : state) {
        try {
            WritelnResults(doc, path);
        } catch (const Exception&) {
        }
        benchmark::DoNotOptimize(doc.Length());
    }
    state.counters["chars"] = doc.Length();
}

// Where the time goes: the file read, decoded, split and formatted without writing...
void BM_ReadSplitFormatOnly(benchmark::State& state)
{
    std::u32string line;
    for (auto _ : state) {
        ResultsFile file(g_full[static_cast<std::size_t>(state.range(0))].path);
        std::size_t n = 0;
        while (!file.Eof()) {
            file.ReadLine(line);
            const ResultsRecord r = ResultsRecord::Split(line);
            n += FormatRaceTime(ToUtf8(r.time)).size();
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
        doc.SetSelText(doc.SelText() + U"x");
    }
}

// Arguments: 0 ASCII, 1 Windows-1251, 2 UTF-8 (full files); 0 UTF-8, 1 UTF-16, 2 unmarked (one line).
BENCHMARK(BM_OneGigabyteFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OneGigabyteLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCapacityFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullCapacityFileWithGaps)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadSplitFormatOnly)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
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
        return WriteFile(argv[2], FullCapacityFile(Form::Ascii, false, nullptr)) ? 0 : 1;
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
    bool ok = true;
    const char* const forms[] = {"ascii", "windows-1251", "utf-8"};
    std::string asciiBlock;
    for (std::size_t f = 0; f < g_full.size(); ++f) {
        const std::string block = FullCapacityFile(static_cast<Form>(f), false, &g_full[f].records);
        g_full[f].path = dir + "/full-" + forms[f] + ".csv";
        g_full[f].bytes = block.size();
        ok = ok && WriteFile(g_full[f].path, block);
        std::printf("full-capacity file, %s: %zu records, %zu bytes\n", forms[f], g_full[f].records, block.size());
        if (f == 0)
            asciiBlock = block;
    }
    const std::string withGaps = FullCapacityFile(Form::Utf8, true, &g_fullWithGaps.records);
    g_fullWithGaps.path = dir + "/full-gaps.csv";
    ok = ok && WriteFile(g_fullWithGaps.path, withGaps);
    std::printf("full-capacity file with gaps, utf-8: %zu records\n", g_fullWithGaps.records);
    g_hugePath = dir + "/huge.csv";
    ok = ok && WriteHugeFile(g_hugePath, asciiBlock, 1000000000);
    const char* const marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", ""};
    for (std::size_t m = 0; m < g_oneLinePaths.size(); ++m) {
        g_oneLinePaths[m] = dir + "/one-line-" + std::to_string(m) + ".csv";
        // Sparse: the fields, then a gigabyte of zero bytes without the disk.
        ok = ok && WriteFile(g_oneLinePaths[m], std::string(marks[m]) + (m == 1 ? std::string("1\0,\0", 4) : "1,"));
        std::error_code ec;
        std::filesystem::resize_file(g_oneLinePaths[m], std::uintmax_t {1} << 30, ec);
        ok = ok && !ec;
    }
    if (ok) {
        g_hugeSize = std::filesystem::file_size(g_hugePath);
        std::printf("big file: %ju bytes\n", g_hugeSize);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        const std::string empty = dir + "/empty.csv";
        WriteFile(empty, "");
        std::printf("peak RSS of one render in a fresh process: empty file %ld kB, full-capacity files %ld, %ld, "
                    "%ld kB, 1 GB file %ld kB, 1 GB lines (UTF-8, UTF-16, unmarked) %ld, %ld, %ld kB\n",
            PeakRssOfOneRenderKb(empty), PeakRssOfOneRenderKb(g_full[0].path), PeakRssOfOneRenderKb(g_full[1].path),
            PeakRssOfOneRenderKb(g_full[2].path), PeakRssOfOneRenderKb(g_hugePath),
            PeakRssOfOneRenderKb(g_oneLinePaths[0]), PeakRssOfOneRenderKb(g_oneLinePaths[1]),
            PeakRssOfOneRenderKb(g_oneLinePaths[2]));
    } else {
        std::fprintf(stderr, "cannot write the benchmark files in %s\n", dir.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ok ? 0 : 1;
}
