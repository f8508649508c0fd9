// ranqor-render --season against `cat` reading the same files (the I/O floor)
// and Miller totalling F1 points per name over them, all as whole processes,
// side by side: a season of 2,000 races of 60 UTF-8 records each, names with
// markup, made in a temporary folder.
//
//   bench_season_vs_miller [RUNS] [--format FORMAT] [--keep FOLDER]
//   bench_season_vs_miller --hostile
//
// Prints the median wall time and peak memory of each command over RUNS runs
// (default 5) and the ratios. Miller is `mlr` on the PATH (Debian's miller).
// --keep writes the season into FOLDER and leaves it there. --hostile times
// one run on each folder made to hurt: 1,000 races of 100 different
// competitors each, 100,000 one-line files, one 16 MB race and twelve links
// to it; each must finish or refuse within seconds, under 1 GB.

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

// The season always has this many files, named "race 1.csv" upward; main lists the same names for
// Miller and takes the last kRaces of Miller's arguments as cat's files, so all three must agree.
constexpr int kRaces = 2000;
constexpr int kRecords = 60;

// A field of competitors, each with a name in its own markup.
std::vector<std::string> competitors()
{
    // Markup cycles through seven prefixes across the first-last pairs, so one first name carries
    // different markups. For example, Ada's pairs are numbered 9 to 17, so Ada Ruiz gets markup[9
    // % 7] and becomes "$0A0$iAda$z Ruiz".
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
    // That gives 16 × 9 = 144 names. writeSeason takes the first kRecords of a shuffled order, so
    // there must be at least 60.
    return names;
}

void writeSeason(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::vector<std::string> names = competitors();
    // The fixed seed writes the same season on every run, so the timings of separate runs compare
    // like with like.
    std::mt19937 random(29);
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int race = 1; race <= kRaces; ++race) {
        std::shuffle(order.begin(), order.end(), random);
        std::string text;
        int time = 3600000;
        for (int place = 1; place <= kRecords; ++place) {
            // Adding 0 to 4999 ms each place keeps the times non-decreasing down the field,
            // starting just above 3600000.
            time += static_cast<int>(random() % 5000);
            // About one record in twenty is a DNF. Its time still advances, so the finishers below
            // it keep later times.
            const bool finished = random() % 20 != 0;
            // The four fields are place, time or DNF, club T0 to T9 (competitor index mod 10) and
            // name, ending in CR LF. Miller's "-g 4" totals by the fourth field, the name.
            text += std::to_string(place) + "," + (finished ? std::to_string(time) : std::string("DNF")) + ",T"
                + std::to_string(order[place - 1] % 10) + "," + names[order[place - 1]] + "\r\n";
        }
        // The temporary stream is flushed and closed at the end of this statement, before the next
        // race is written.
        std::ofstream(folder / ("race " + std::to_string(race) + ".csv"), std::ios::binary) << text;
    }
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

// The argv pointers point into command's strings, which the caller keeps alive until the child has
// exec'd or exited.
Run runOnce(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only stdout is discarded, so the output costs no terminal time; stderr still shows.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        // If exec fails, the child leaves at once with 127 rather than running on in the parent's
        // code, and the caller sees status 127.
        std::_Exit(127);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    // The time spans fork to reap, so it includes process start-up. ru_maxrss comes from wait4 for
    // this child alone. A child that did not exit normally reports 128.
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
        WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

Run median(const std::vector<std::string>& command, int runs)
{
    // The result of this first run is discarded.
    runOnce(command); // the page cache and the loader warmed for both alike
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(runOnce(command));
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    // Sorting is by time only, so peakKb and status come from the median run itself. With 5 runs,
    // index 2 is the third fastest; with 4, it is the upper middle.
    return all[all.size() / 2];
}

std::string numbered(const char* stem, int n)
{
    return std::string(stem) + std::to_string(n) + ".csv";
}

void hostile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ranqor-hostile-XXXXXX").string();
    const std::filesystem::path root(::mkdtemp(pattern.data()));
    auto report = [](const char* what, const std::filesystem::path& folder) {
        // Each hostile folder gets one run with JSON output. The exit status is printed so that a
        // refusal shows as such.
        const Run run = runOnce({RANQOR_RENDER_BINARY, "--season", folder.string(), "--format", "json"});
        std::printf("  %-42s %8.3f s  peak %8ld kB  exit %d\n", what, run.seconds, run.peakKb, run.status);
    };
    std::printf("hostile folders, one run each\n");

    const std::filesystem::path distinct = root / "distinct";
    std::filesystem::create_directories(distinct);
    // This makes 100,000 competitors, each named only once ("Driver R-P"), with an empty club
    // field.
    for (int race = 1; race <= 1000; ++race) {
        std::string text;
        for (int place = 1; place <= 100; ++place)
            text += std::to_string(place) + ",1000,,Driver " + std::to_string(race) + "-" + std::to_string(place)
                + "\r\n";
        std::ofstream(distinct / numbered("race ", race), std::ios::binary) << text;
    }
    report("1,000 races of 100 different competitors", distinct);
    std::filesystem::remove_all(distinct);

    const std::filesystem::path many = root / "many";
    std::filesystem::create_directories(many);
    for (int file = 1; file <= 100000; ++file)
        std::ofstream(many / numbered("r", file), std::ios::binary) << "1,1000,,Driver " << file << "\r\n";
    report("100,000 one-line files", many);
    std::filesystem::remove_all(many);

    const std::filesystem::path links = root / "links";
    std::filesystem::create_directories(links);
    {
        std::ofstream big(links / "race 1.csv", std::ios::binary);
        std::size_t size = 0;
        // The check comes before each line, and each line is shorter than 64 bytes, so the file
        // ends between 16 MiB − 64 bytes and just under 16 MiB.
        for (int place = 1; size < 16 * 1024 * 1024 - 64; ++place) {
            const std::string line = std::to_string(place) + ",1000,,Driver " + std::to_string(place) + "\r\n";
            big << line;
            size += line.size();
        }
    }
    report("one 16 MB race", links);
    // Links 2 to 13 make twelve names for one file. Removing the original leaves only those
    // twelve.
    for (int link = 2; link <= 13; ++link)
        std::filesystem::create_hard_link(links / "race 1.csv", links / numbered("race ", link));
    std::filesystem::remove(links / "race 1.csv");
    report("twelve links to a 16 MB race", links);
    std::filesystem::remove_all(root);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--hostile") {
        hostile();
        return 0;
    }
    int runs = 5;
    std::string format = "json";
    std::filesystem::path keep;
    // Any argument that is not "--format" or "--keep" followed by a value is read as the run
    // count. A trailing "--format" or a non-number gives atoi 0, which becomes 1.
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
    // A kept folder is written but never removed at the end.
    const std::filesystem::path folder = !keep.empty() ? keep : std::filesystem::path(::mkdtemp(pattern.data()));
    writeSeason(folder);

    std::vector<std::string> render {RANQOR_RENDER_BINARY, "--season", folder.string(), "--format", format};
    // With an implicit header, the fields are named 1 to 4. Miller arrays index from 1, so place 1
    // scores 25 and place 3 scores 15. Places outside 1 to 10 score 0.
    std::vector<std::string> miller {"mlr", "--icsv", "--implicit-csv-header", "--allow-ragged-csv-input", "--ojson",
        "put", "$pts = (is_int($1) && $1 >= 1 && $1 <= 10) ? [25,18,15,12,10,8,6,4,2,1][$1] : 0", "then", "stats1",
        "-a", "sum", "-f", "pts", "-g", "4", "then", "sort", "-nr", "pts_sum"};
    for (int race = 1; race <= kRaces; ++race)
        miller.push_back((folder / ("race " + std::to_string(race) + ".csv")).string());

    std::vector<std::string> cat {"cat"};
    // Cat gets exactly the same paths, copied from Miller's last kRaces arguments.
    cat.insert(cat.end(), miller.end() - kRaces, miller.end());

    const Run ours = median(render, runs);
    const Run floor = median(cat, runs);
    const Run theirs = median(miller, runs);
    std::printf("season of %d races, %d records each; median of %d runs\n", kRaces, kRecords, runs);
    std::printf("  ranqor-render --season --format %-5s %8.3f s  peak %7ld kB  exit %d\n", format.c_str(), ours.seconds,
        ours.peakKb, ours.status);
    std::printf("  cat (the same files)                  %8.3f s  peak %7ld kB  exit %d\n", floor.seconds, floor.peakKb,
        floor.status);
    std::printf("  mlr ... stats1 -a sum ... sort        %8.3f s  peak %7ld kB  exit %d\n", theirs.seconds,
        theirs.peakKb, theirs.status);
    std::printf(
        "  ratio (ours / cat's)                  %8.3f  (target: at most 1.25)\n", ours.seconds / floor.seconds);
    std::printf("  ratio (ours / Miller's)               %8.3f\n", ours.seconds / theirs.seconds);
    std::printf("  peak memory                           %8.1f MB (target: at most 32)\n", ours.peakKb / 1024.0);
    if (keep.empty())
        std::filesystem::remove_all(folder);
    // Only ranqor-render's and Miller's exit codes decide success; cat's status is printed but not
    // checked.
    return ours.status == 0 && theirs.status == 0 ? 0 : 1;
}
