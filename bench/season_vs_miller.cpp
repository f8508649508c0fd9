// ranqor-render --season against Miller totalling F1 points per name over the
// same season, both as whole processes, side by side: a season of 2,000 races
// of 60 UTF-8 records each, names with markup, made in a temporary folder.
//
//   bench_season_vs_miller [RUNS] [--format FORMAT] [--keep FOLDER]
//
// Prints the median wall time and peak memory of each command over RUNS runs
// (default 5) and their ratio. Miller is `mlr` on the PATH (Debian's miller).
// --keep writes the season into FOLDER and leaves it there.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRaces = 2000;
constexpr int kRecords = 60;

// A field of competitors, each with a name in its own markup.
std::vector<std::string> competitors()
{
    const char* first[] = {"Zo\xC3\xAB", "Ada", "Bea", "Cy", "Dee", "Eli", "Fay", "Gus", "Hal", "Ivo", "Jana",
        "\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F", "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xB7", "Ol\xC3\xA1", "Pia", "Quin"};
    const char* last[]
        = {"Ruiz", "Lee", "Novak", "Sato", "Okafor", "Berg", "Costa", "Dahl", "\xE5\xB1\xB1\xE7\x94\xB0"};
    const char* markup[] = {"", "$F00", "$0A0$i", "$s", "$00F", "$FC0$w", "$i$F0F"};
    std::vector<std::string> names;
    int n = 0;
    for (const char* f : first) {
        for (const char* l : last)
            names.push_back(std::string(markup[n++ % 7]) + f + "$z " + l);
    }
    return names;
}

void writeSeason(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::vector<std::string> names = competitors();
    std::mt19937 random(29);
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int race = 1; race <= kRaces; ++race) {
        std::shuffle(order.begin(), order.end(), random);
        std::string text;
        int time = 3600000;
        for (int place = 1; place <= kRecords; ++place) {
            time += static_cast<int>(random() % 5000);
            const bool finished = random() % 20 != 0;
            text += std::to_string(place) + "," + (finished ? std::to_string(time) : std::string("DNF")) + ",T"
                + std::to_string(order[place - 1] % 10) + "," + names[order[place - 1]] + "\r\n";
        }
        std::ofstream(folder / ("race " + std::to_string(race) + ".csv"), std::ios::binary) << text;
    }
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

Run runOnce(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
        WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

Run median(const std::vector<std::string>& command, int runs)
{
    runOnce(command); // the page cache and the loader warmed for both alike
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runOnce(command));
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return all[all.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string format = "json";
    std::filesystem::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--format" && i + 1 < argc)
            format = argv[++i];
        else if (arg == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "ranqor-season-XXXXXX").string();
    const std::filesystem::path folder = !keep.empty() ? keep : std::filesystem::path(::mkdtemp(pattern.data()));
    writeSeason(folder);

    std::vector<std::string> render {RANQOR_RENDER_BINARY, "--season", folder.string(), "--format", format};
    std::vector<std::string> miller {"mlr", "--icsv", "--implicit-csv-header", "--allow-ragged-csv-input", "--ojson",
        "put", "$pts = (is_int($1) && $1 >= 1 && $1 <= 10) ? [25,18,15,12,10,8,6,4,2,1][$1] : 0", "then", "stats1",
        "-a", "sum", "-f", "pts", "-g", "4", "then", "sort", "-nr", "pts_sum"};
    for (int race = 1; race <= kRaces; ++race)
        miller.push_back((folder / ("race " + std::to_string(race) + ".csv")).string());

    const Run ours = median(render, runs);
    const Run theirs = median(miller, runs);
    std::printf("season of %d races, %d records each; median of %d runs\n", kRaces, kRecords, runs);
    std::printf("  ranqor-render --season --format %-5s %8.3f s  peak %7ld kB  exit %d\n", format.c_str(), ours.seconds,
        ours.peakKb, ours.status);
    std::printf("  mlr ... stats1 -a sum ... sort        %8.3f s  peak %7ld kB  exit %d\n", theirs.seconds,
        theirs.peakKb, theirs.status);
    std::printf(
        "  ratio (ours / Miller's)               %8.3f  (target: at most 0.2)\n", ours.seconds / theirs.seconds);
    if (keep.empty())
        std::filesystem::remove_all(folder);
    return ours.status == 0 && theirs.status == 0 ? 0 : 1;
}
