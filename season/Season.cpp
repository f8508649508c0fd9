/*
 * Reads a folder of race files into a season. It lists the regular .csv files in natural name
 * order and reads them on up to eight threads. Each worker interns texts into its own SeasonData,
 * so no locking is needed. After every thread joins, joinTexts renumbers each other worker's
 * records into the first worker's SeasonTexts. The outcomes are then split, in listing order, into
 * races and left-out files. SeasonTexts stores every name, field, time text and key once, by
 * number, and caches the key of each name and field text. The folder's rules file, when there is
 * one, is read last.
 */
#include "season/Season.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Unicode.h"
#include "results/RaceTime.h"
#include "results/ResultsFile.h"
#include "results/ResultsRecord.h"
#include "season/CompetitorKey.h"
#include "season/SeasonRules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <variant>

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// -1, 0 or 1 as a sorts before, with or after b by the folded tokens alone.
int compareFolded(std::u32string_view a, std::u32string_view b)
{
    // i and j move apart, because digit runs of different lengths can compare equal. For example,
    // "a007" against "a7": both runs have value "7", and the longer raw run makes a sort after,
    // giving 1.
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
            // The test startA + 1 < endA keeps at least one digit, so "000" keeps the value "0"
            // rather than becoming empty.
            while (startA + 1 < endA && a[startA] == U'0')
                ++startA;
            std::size_t startB = j;
            while (startB + 1 < endB && b[startB] == U'0')
                ++startB;
            const std::u32string_view valueA = a.substr(startA, endA - startA);
            const std::u32string_view valueB = b.substr(startB, endB - startB);
            // Once leading zeros are gone, equal lengths make code point order the same as numeric
            // order. "9" against "10" is settled here by length alone.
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
    // The name that ran out is a prefix of the other and sorts first.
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
    // Names equal once folded, such as "Race1.csv" and "race1.csv", are ordered by their unfolded
    // code points, so 'R' comes before 'r'.
    const std::u32string charsA = FromUtf8(a);
    const std::u32string charsB = FromUtf8(b);
    if (charsA != charsB)
        return charsA < charsB;
    // Bytes that are no UTF-8 read as U+FFFD alike: their own order decides.
    return a < b;
}

bool isRaceFileName(std::string_view name)
{
    // Needs at least four bytes. ".csv" alone fails the leading-dot test, and "a.csv" passes.
    // OR-ing with 0x20 makes 'C' and 'c' alike.
    if (name.empty() || name.front() == '.' || name.size() < 4)
        return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'c' && (ext[2] | 0x20) == 's' && (ext[3] | 0x20) == 'v';
}

// A listed race file: its name bytes, its case-folded characters for sorting, and its size from
// stat, used to skip oversized files and to total the season's bytes.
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
        // errno is cleared first because a null from readdir means either the end of the folder or
        // an error, and only errno tells them apart.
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
        // The name is folded once here so that the sort's many comparisons need no folding.
        files.push_back({std::string(name), FullCaseFold(FromUtf8(name)), static_cast<std::uint64_t>(info.st_size)});
    }
    std::sort(files.begin(), files.end(),
        [](const Candidate& a, const Candidate& b) { return naturalLess(a.folded, a.name, b.folded, b.name); });
    return files;
}

// The place field as a position: a decimal whole number of 1 or more once
// trimmed of spaces; 0 when it is none. A number past what an int holds is
// refused as a bad time is, with the file: two such places would tie.
int placeNumber(std::u32string_view place)
{
    // Only U+0020 is trimmed. " 12 " gives 12; "3rd", "-1" and "0" give 0, which means
    // unclassified.
    while (!place.empty() && place.front() == U' ')
        place.remove_prefix(1);
    while (!place.empty() && place.back() == U' ')
        place.remove_suffix(1);
    if (place.empty())
        return 0;
    long long value = 0;
    for (char32_t c : place) {
        if (!isDigit(c))
            return 0;
        value = value * 10 + (c - U'0');
        // Checked after every digit, so value stays below INT_MAX * 10 + 10 and long long cannot
        // overflow.
        if (value > INT_MAX)
            throw EConvertError::InvalidInteger(ToUtf8(place));
    }
    return static_cast<int>(value);
}

using FileOutcome = std::variant<std::monostate, SeasonRace, LeftOutFile>;

// How often the cancel flag is polled inside a file: once every 4096 lines.
constexpr std::size_t kCancelPollLines = 4096;

// One file read whole; monostate when cancelled.
FileOutcome readRace(
    const std::string& folder, const Candidate& candidate, const std::atomic<bool>* cancel, SeasonData& into)
{
    // The size comes from the listing, so a file past the limit is left out without being opened.
    if (candidate.size > kSeasonFileLimit)
        return LeftOutFile {candidate.name, "larger than 16 MB"};
    SeasonRace race {candidate.name, {}};
    // A record takes a few dozen bytes: room for the likely count saves
    // moving every record each time the list grows.
    race.records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(candidate.size / 24 + 1, 4096)));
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
            // ReadLine is given the remaining budget. A false result leaves the file out as larger
            // than the limit.
            if (!file.ReadLine(line, budget))
                return LeftOutFile {candidate.name, "larger than 16 MB"};
            // Each line uses its characters plus one for the line end. Taking the min keeps the
            // unsigned budget from wrapping below zero.
            budget -= std::min(budget, line.size() + 1);
            const ResultsRecord record = ResultsRecord::Split(line);
            const std::optional<std::int32_t> milliseconds = RaceTimeMilliseconds(ToUtf8(record.time));
            // A place counts only when the time reads as a non-negative number of milliseconds.
            // Otherwise the record is unclassified, with place 0.
            const int place = milliseconds && *milliseconds >= 0 ? placeNumber(record.place) : 0;
            race.records.push_back(into.Record(record.name, record.bracket, place, record.time, milliseconds));
        }
        file.Close();
    } catch (const EInOutError& e) {
        return LeftOutFile {candidate.name, e.Message()};
    } catch (const EConvertError& e) {
        return LeftOutFile {candidate.name, e.Message()};
    }
    // A file that read cleanly but gave no records is left out too.
    if (race.records.empty())
        return LeftOutFile {candidate.name, "no records"};
    return race;
}

// A season's records read by one worker, with texts numbered in its own
// SeasonTexts until they join the season's.
struct Share {
    // The worker's own texts. Records in its outcomes hold these numbers until joinTexts renumbers
    // them.
    SeasonData data;
    std::vector<std::size_t> files; // the indices of the outcomes it read
};

// `from`'s records renumbered into `into`'s texts.
void joinTexts(SeasonTexts& into, const SeasonTexts& from, std::vector<FileOutcome>& outcomes,
    const std::vector<std::size_t>& files)
{
    // Maps each of the share's text numbers, and separately each key number, to the season's
    // number, interning whatever the season lacks.
    std::vector<std::uint32_t> texts(from.TextCount());
    for (std::size_t t = 0; t < texts.size(); ++t)
        texts[t] = into.Text(from.TextAt(static_cast<std::uint32_t>(t)));
    std::vector<std::uint32_t> keys(from.KeyCount());
    for (std::size_t k = 0; k < keys.size(); ++k)
        keys[k] = into.Key(from.KeyAt(static_cast<std::uint32_t>(k)));
    // kNoText has no entry in either map, so it passes through unchanged.
    auto text = [&](std::uint32_t n) { return n == kNoText ? kNoText : texts[n]; };
    auto key = [&](std::uint32_t n) { return n == kNoText ? kNoText : keys[n]; };
    for (std::size_t file : files) {
        // Only the outcomes this share read are visited; left-out outcomes hold no records.
        if (auto* race = std::get_if<SeasonRace>(&outcomes[file])) {
            for (SeasonRecord& r : race->records)
                r = SeasonRecord {key(r.nameKey), key(r.fieldKey), text(r.name), text(r.field),
                    r.place > 0 ? r.time : text(r.time), r.place}; // a classified record's time is no text
        }
    }
}

std::string megabytes(std::uint64_t bytes)
{
    // Rounded up to whole mebibytes: 1 byte shows as "1 MB" and 0 bytes as "0 MB".
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

// The processors this process may run on.
unsigned usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask may allow fewer processors than the machine has. When it cannot be read,
    // hardware_concurrency is used; it may be 0, hence the floor of 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Files per worker below which another thread costs more than it saves.
constexpr std::size_t kFilesPerThread = 16;
// The upper bound on worker threads, whatever the processor count.
constexpr unsigned kMostThreads = 8;

// Marks a text whose key has not been computed yet. It differs from kNoText, which is a real
// result: the empty key.
constexpr std::uint32_t kUnkeyed = kNoText - 1;

// The number of `text` among `kept`, which holds it from now on.
template <typename Text, typename Map>
std::uint32_t intern(std::deque<Text>& kept, Map& numbers, typename Map::key_type text, std::size_t& size)
{
    // Unequal sizes mean ForgetLookups cleared the map, so it is rebuilt from the kept texts
    // before searching. This works because the deque's strings never move, and the map holds views
    // into them.
    if (numbers.size() != kept.size()) {
        // Forgotten: every text kept is found again.
        numbers.reserve(kept.size());
        for (std::size_t n = 0; n < kept.size(); ++n)
            numbers.emplace(kept[n], static_cast<std::uint32_t>(n));
    }
    if (const auto it = numbers.find(text); it != numbers.end())
        return it->second;
    const auto number = static_cast<std::uint32_t>(kept.size());
    // The map's view points into the deque's own copy, not the caller's text, so it stays valid
    // after the caller's buffer is gone.
    numbers.emplace(kept.emplace_back(text), number);
    // The length is counted in characters for texts and in bytes for keys, and both go into the
    // one total.
    size += text.size();
    return number;
}

} // namespace

std::uint32_t SeasonTexts::Text(std::u32string_view text)
{
    return intern(m_texts, m_textNumbers, text, m_size);
}

std::uint32_t SeasonTexts::Key(std::string_view key)
{
    // The empty key is never stored: kNoText stands for it, so a name of nothing but spaces has no
    // key.
    return key.empty() ? kNoText : intern(m_keys, m_keyNumbers, key, m_size);
}

void SeasonTexts::ForgetLookups()
{
    // The key caches go too. keyed grows them again and recomputes each key the first time it is
    // asked for.
    m_textNumbers = {};
    m_keyNumbers = {};
    m_nameKeys = {};
    m_fieldKeys = {};
}

std::uint32_t SeasonTexts::NameKeyOf(std::uint32_t name)
{
    return keyed(m_nameKeys, name, &NameKey);
}

std::uint32_t SeasonTexts::FieldKeyOf(std::uint32_t field)
{
    return keyed(m_fieldKeys, field, &CompetitorKey);
}

std::uint32_t SeasonTexts::keyed(
    std::vector<std::uint32_t>& keys, std::uint32_t text, std::string (*key)(std::u32string_view))
{
    // One resize covers every text interned so far. New entries start as kUnkeyed.
    if (keys.size() <= text)
        keys.resize(m_texts.size(), kUnkeyed);
    // Computed once per distinct text. A name repeated in forty races goes through the Unicode
    // folding only once.
    if (keys[text] == kUnkeyed)
        keys[text] = Key(key(m_texts[text]));
    return keys[text];
}

const std::u32string& SeasonTexts::TextAt(std::uint32_t number) const
{
    // A static empty string lets kNoText return a reference like any other number does.
    static const std::u32string none;
    return number == kNoText ? none : m_texts[number];
}

const std::string& SeasonTexts::KeyAt(std::uint32_t number) const
{
    static const std::string none;
    return number == kNoText ? none : m_keys[number];
}

SeasonRecord SeasonData::Record(std::u32string_view name, std::u32string_view field, int place,
    std::u32string_view time, std::optional<std::int32_t> milliseconds)
{
    SeasonRecord record;
    record.name = texts->Text(name);
    record.field = texts->Text(field);
    record.nameKey = texts->NameKeyOf(record.name);
    record.fieldKey = texts->FieldKeyOf(record.field);
    // A negative place is taken as 0, unclassified.
    record.place = std::max(place, 0);
    // An unclassified record keeps its time field as text, such as a non-finish marker. A
    // classified one stores milliseconds, or keeps kNoText when it has no usable time.
    if (record.place == 0)
        record.time = texts->Text(time);
    else if (milliseconds && *milliseconds >= 0)
        record.time = static_cast<std::uint32_t>(*milliseconds);
    return record;
}

SeasonRecord SeasonData::Record(
    std::u32string_view name, std::u32string_view field, int place, std::u32string_view time)
{
    std::int32_t milliseconds = 0;
    // The time is read as a whole number of milliseconds only for a classified record. At place 0
    // it is kept as text anyway.
    const bool read = place > 0 && TryStrToInt(ToUtf8(time), milliseconds);
    return Record(name, field, place, time, read ? std::optional(milliseconds) : std::nullopt);
}

bool NaturalLess(std::string_view a, std::string_view b)
{
    // Decodes and folds both names on every call, whereas listRaceFiles folds each name once, up
    // front.
    return naturalLess(FullCaseFold(FromUtf8(a)), a, FullCaseFold(FromUtf8(b)), b);
}

std::optional<std::string> SeasonFolderProblem(const std::string& folder)
{
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        switch (error) {
        case ENOENT:
            // stat follows links. ENOENT together with a successful lstat means the path itself is
            // a link whose target is missing.
            return std::string(::lstat(folder.c_str(), &info) == 0 ? "a symbolic link to nothing" : "no such folder");
        case ENOTDIR:
            return std::string("a part of the path is not a folder");
        case ELOOP:
            return std::string("a loop of symbolic links");
        case ENAMETOOLONG:
            return std::string("the name is too long");
        case EACCES:
            return std::string("access denied");
        default:
            return "cannot be read (" + std::string(std::strerror(error)) + ")";
        }
    }
    // A link to a folder is accepted, since stat followed it.
    if (S_ISDIR(info.st_mode))
        return std::nullopt;
    if (S_ISREG(info.st_mode))
        return std::string("is a file");
    if (S_ISFIFO(info.st_mode))
        return std::string("is a FIFO");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return std::string("is a device");
    if (S_ISSOCK(info.st_mode))
        return std::string("is a socket");
    return std::string("is not a folder");
}

std::optional<SeasonData> ReadSeason(const std::string& folder,
    const std::function<void(std::size_t read, std::size_t found)>& progress, const std::atomic<bool>* cancel)
{
    // Listing errors are thrown before any progress is reported.
    const std::vector<Candidate> files = listRaceFiles(folder);
    const std::size_t found = files.size();
    std::uint64_t bytes = 0;
    for (const Candidate& file : files)
        bytes += file.size <= kSeasonFileLimit ? file.size : 0;
    if (bytes > kSeasonBytesLimit)
        throw EOutOfResources("The race files add up to " + megabytes(bytes) + ", more than the "
            + megabytes(kSeasonBytesLimit) + " a season may have");
    if (progress)
        progress(0, found);

    std::vector<FileOutcome> outcomes(found);
    // next hands out file indices, so each file is claimed by one worker. done counts the files
    // finished, for progress.
    std::atomic<std::size_t> next {0};
    std::atomic<std::size_t> done {0};
    // Set by any worker that stops, so that the others stop at their next file.
    std::atomic<bool> stopped {false};
    auto cancelled = [&] {
        return stopped.load(std::memory_order_relaxed) || (cancel && cancel->load(std::memory_order_relaxed));
    };
    std::exception_ptr failure;
    std::mutex failureLock;
    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>({usableProcessors(), kMostThreads, std::max<std::size_t>(1, found / kFilesPerThread)}));
    std::vector<Share> shares(threads);
    auto work = [&](Share& share, bool reports) {
        for (std::size_t i = next++; i < found; i = next++) {
            if (cancelled()) {
                stopped = true;
                return;
            }
            try {
                outcomes[i] = readRace(folder, files[i], cancel, share.data);
                // Recorded before the monostate check. joinTexts only renumbers outcomes that hold
                // a race.
                share.files.push_back(i);
                // A monostate outcome means readRace saw the cancel flag partway through the file.
                if (std::holds_alternative<std::monostate>(outcomes[i])) {
                    stopped = true;
                    return;
                }
                // Only worker 0, on the calling thread, reports progress. The count it reports is
                // taken across all workers.
                const std::size_t read = ++done;
                if (reports && progress)
                    progress(read, found);
            } catch (...) {
                // Only the first exception is kept. Every worker that fails sets stopped.
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                stopped = true;
                return;
            }
        }
    };

    std::vector<std::thread> helpers;
    // A thread that cannot start leaves its share to the others.
    for (unsigned t = 1; t < threads; ++t) {
        try {
            // shares was sized before any thread started, so it never reallocates under a running
            // worker.
            helpers.emplace_back(work, std::ref(shares[t]), false);
        } catch (const std::system_error&) {
            break;
        }
    }
    // The calling thread reads as worker 0 and reports progress. It reads everything alone when no
    // helper could start.
    work(shares[0], true);
    for (std::thread& helper : helpers)
        helper.join();
    // Checked before cancellation. A failure also sets stopped, so the order is what makes the
    // error come out instead of a silent nullopt.
    if (failure)
        std::rethrow_exception(failure);
    if (cancelled())
        return std::nullopt;

    // The first share's texts become the season's; the others join them.
    SeasonData season;
    season.folder = folder;
    // Moving the pointer keeps share 0's numbers as they are, so its records need no renumbering.
    season.texts = std::move(shares[0].data.texts);
    for (std::size_t t = 1; t < shares.size(); ++t) {
        joinTexts(*season.texts, *shares[t].data.texts, outcomes, shares[t].files);
        // Each other share's table is freed as soon as it has been joined.
        shares[t].data.texts.reset();
    }
    // The lookups were only needed while reading. They are rebuilt when asked for if more texts
    // are added later.
    season.texts->ForgetLookups();
    // Outcomes are in listing order, so races and left-out files both keep natural order. No
    // monostate outcome is left here, since cancellation returned above.
    for (FileOutcome& outcome : outcomes) {
        if (auto* race = std::get_if<SeasonRace>(&outcome))
            season.races.push_back(std::move(*race));
        else
            season.leftOut.push_back(std::move(std::get<LeftOutFile>(outcome)));
    }
    // The season's own rules travel with its races.
    const std::string rulesPath = FileSystem::Join(folder, kSeasonRulesFile);
    // A missing rules file is no error. One that exists but fails to read or parse leaves rules
    // empty and puts the message in rulesError.
    if (struct stat info {}; ::stat(rulesPath.c_str(), &info) == 0) {
        std::variant<SeasonRules, std::string> rules = ReadSeasonRules(rulesPath);
        if (auto* read = std::get_if<SeasonRules>(&rules))
            season.rules = std::make_shared<const SeasonRules>(std::move(*read));
        else
            season.rulesError = std::get<std::string>(rules);
    }
    // The final report always equals found, even when files were left out.
    if (progress)
        progress(found, found);
    return season;
}
