#include "season/Season.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Unicode.h"
#include "results/RaceTime.h"
#include "results/ResultsFile.h"
#include "results/ResultsRecord.h"
#include "season/CompetitorKey.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unordered_map>
#include <variant>

namespace {

// The name case-folded as natural order compares it.
std::u32string foldedName(std::string_view name)
{
    const std::u32string chars = FromUtf8(name);
    icu::UnicodeString text = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(chars.data()), static_cast<int32_t>(chars.size()));
    text.foldCase(U_FOLD_CASE_DEFAULT);
    std::u32string folded;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        folded.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return folded;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// -1, 0 or 1 as a sorts before, with or after b by the folded tokens alone.
int compareFolded(std::u32string_view a, std::u32string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitsA = isDigit(a[i]);
        const bool digitsB = isDigit(b[j]);
        if (digitsA && digitsB) {
            std::size_t endA = i;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            std::size_t endB = j;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // The value without its leading zeros: a longer run is larger.
            std::size_t startA = i;
            while (startA + 1 < endA && a[startA] == U'0')
                ++startA;
            std::size_t startB = j;
            while (startB + 1 < endB && b[startB] == U'0')
                ++startB;
            const std::u32string_view valueA = a.substr(startA, endA - startA);
            const std::u32string_view valueB = b.substr(startB, endB - startB);
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size() ? -1 : 1;
            if (const int order = valueA.compare(valueB); order != 0)
                return order < 0 ? -1 : 1;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // A run of digits stands where "0" would.
        const char32_t ca = digitsA ? U'0' : a[i];
        const char32_t cb = digitsB ? U'0' : b[j];
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool naturalLess(std::u32string_view foldedA, std::string_view a, std::u32string_view foldedB, std::string_view b)
{
    if (const int order = compareFolded(foldedA, foldedB); order != 0)
        return order < 0;
    const std::u32string charsA = FromUtf8(a);
    const std::u32string charsB = FromUtf8(b);
    if (charsA != charsB)
        return charsA < charsB;
    // Bytes that are no UTF-8 read as U+FFFD alike: their own order decides.
    return a < b;
}

bool isRaceFileName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() < 4)
        return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'c' && (ext[2] | 0x20) == 's' && (ext[3] | 0x20) == 'v';
}

struct Candidate {
    std::string name;
    std::u32string folded;
    std::uint64_t size = 0;
};

// The race files of the folder in natural order.
std::vector<Candidate> listRaceFiles(const std::string& folder)
{
    FileSystem::CheckFolder(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        throw EInOutError::FromErrno(errno);
    std::vector<Candidate> files;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw EInOutError::FromErrno(errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (!isRaceFileName(name))
            continue;
        struct stat info { };
        // Links are followed; whatever is no regular file is no race.
        if (::stat(FileSystem::Join(folder, std::string(name)).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.push_back({std::string(name), foldedName(name), static_cast<std::uint64_t>(info.st_size)});
    }
    std::sort(files.begin(), files.end(),
        [](const Candidate& a, const Candidate& b) { return naturalLess(a.folded, a.name, b.folded, b.name); });
    return files;
}

// The place field as a position: a decimal whole number of 1 or more once
// trimmed of spaces. Beyond what an int holds it stays the largest position.
std::optional<int> placeNumber(std::u32string_view place)
{
    while (!place.empty() && place.front() == U' ')
        place.remove_prefix(1);
    while (!place.empty() && place.back() == U' ')
        place.remove_suffix(1);
    if (place.empty())
        return std::nullopt;
    long long value = 0;
    for (char32_t c : place) {
        if (!isDigit(c))
            return std::nullopt;
        value = std::min<long long>(value * 10 + (c - U'0'), INT_MAX);
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<int>(value);
}

// The keys of names already seen by one reader: a season repeats its names
// in every race, and keying a name through the Unicode tables costs far
// more than looking it up. Bounded: it starts afresh when full.
class KeyCache final {
public:
    const std::string& NameKeyOf(const std::u32string& name) { return lookup(m_names, name, &NameKey); }
    const std::string& FieldKeyOf(const std::u32string& field) { return lookup(m_fields, field, &CompetitorKey); }

private:
    using Map = std::unordered_map<std::u32string, std::string>;
    static constexpr std::size_t kMostEntries = 1 << 16;

    static const std::string& lookup(Map& map, const std::u32string& text, std::string (*key)(std::u32string_view))
    {
        if (const auto it = map.find(text); it != map.end())
            return it->second;
        if (map.size() >= kMostEntries)
            map.clear();
        return map.emplace(text, key(text)).first->second;
    }

    Map m_names;
    Map m_fields;
};

using FileOutcome = std::variant<std::monostate, SeasonRace, LeftOutFile>;

constexpr std::size_t kCancelPollLines = 4096;

// One file read whole; monostate when cancelled.
FileOutcome readRace(
    const std::string& folder, const Candidate& candidate, const std::atomic<bool>* cancel, KeyCache& keys)
{
    if (candidate.size > kSeasonFileLimit)
        return LeftOutFile {candidate.name, "larger than 16 MB"};
    SeasonRace race {candidate.name, {}};
    // A record takes a few dozen bytes: room for the likely count saves
    // moving every record each time the list grows.
    race.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(candidate.size / 24 + 1, 4096)));
    try {
        ResultsFile file(FileSystem::Join(folder, candidate.name));
        std::u32string line;
        // The file may have grown since it was listed: what is read stays
        // within the limit all the same.
        std::size_t budget = kSeasonFileLimit;
        std::size_t lines = 0;
        while (!file.Eof()) {
            if (++lines % kCancelPollLines == 0 && cancel && cancel->load(std::memory_order_relaxed))
                return std::monostate {};
            if (!file.ReadLine(line, budget))
                return LeftOutFile {candidate.name, "larger than 16 MB"};
            budget -= std::min(budget, line.size() + 1);
            const ResultsRecord record = ResultsRecord::Split(line);
            const std::optional<std::int32_t> milliseconds = RaceTimeMilliseconds(ToUtf8(record.time));
            SeasonEntry entry;
            entry.name.assign(record.name);
            entry.field.assign(record.bracket);
            entry.time.assign(record.time);
            entry.nameKey = keys.NameKeyOf(entry.name);
            entry.fieldKey = keys.FieldKeyOf(entry.field);
            if (milliseconds && *milliseconds >= 0)
                entry.position = placeNumber(record.place);
            race.entries.push_back(std::move(entry));
        }
        file.Close();
    } catch (const EInOutError& e) {
        return LeftOutFile {candidate.name, e.Message()};
    } catch (const EConvertError& e) {
        return LeftOutFile {candidate.name, e.Message()};
    }
    if (race.entries.empty())
        return LeftOutFile {candidate.name, "no records"};
    return race;
}

// The processors this process may run on.
unsigned usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Files per worker below which another thread costs more than it saves.
constexpr std::size_t kFilesPerThread = 16;
constexpr unsigned kMostThreads = 8;

} // namespace

bool NaturalLess(std::string_view a, std::string_view b)
{
    return naturalLess(foldedName(a), a, foldedName(b), b);
}

std::optional<SeasonData> ReadSeason(const std::string& folder,
    const std::function<void(std::size_t read, std::size_t found)>& progress, const std::atomic<bool>* cancel)
{
    const std::vector<Candidate> files = listRaceFiles(folder);
    const std::size_t found = files.size();
    if (progress)
        progress(0, found);

    std::vector<FileOutcome> outcomes(found);
    std::atomic<std::size_t> next {0};
    std::atomic<std::size_t> done {0};
    std::atomic<bool> stopped {false};
    auto cancelled = [&] {
        return stopped.load(std::memory_order_relaxed) || (cancel && cancel->load(std::memory_order_relaxed));
    };
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&](bool reports) {
        KeyCache keys;
        for (std::size_t i = next++; i < found; i = next++) {
            if (cancelled()) {
                stopped = true;
                return;
            }
            try {
                outcomes[i] = readRace(folder, files[i], cancel, keys);
                if (std::holds_alternative<std::monostate>(outcomes[i])) {
                    stopped = true;
                    return;
                }
                const std::size_t read = ++done;
                if (reports && progress)
                    progress(read, found);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                stopped = true;
                return;
            }
        }
    };

    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>({usableProcessors(), kMostThreads, std::max<std::size_t>(1, found / kFilesPerThread)}));
    std::vector<std::thread> helpers;
    // A thread that cannot start leaves its share to the others.
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work, false);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(true);
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    if (cancelled())
        return std::nullopt;

    SeasonData season;
    season.folder = folder;
    for (FileOutcome& outcome : outcomes) {
        if (auto* race = std::get_if<SeasonRace>(&outcome))
            season.races.push_back(std::move(*race));
        else
            season.leftOut.push_back(std::move(std::get<LeftOutFile>(outcome)));
    }
    if (progress)
        progress(found, found);
    return season;
}
