#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A folder of results files read as a season: one race per file.

enum class MatchBy { Name, Field };

// One record that took part in a race, as the standings need it.
struct SeasonEntry {
    std::string nameKey; // the plain-name key (trimmed, spaces folded, NFC, full case folding), UTF-8
    std::string fieldKey; // the bracket field's key, treated the same way
    std::u32string name; // the name field as read, with its markup
    std::u32string field; // the bracket field as read
    std::optional<int> position; // classified: the place as a whole number >= 1; none otherwise
    std::u32string time; // the time field as read (a non-finish marker is shown as itself)
};

struct SeasonRace {
    std::string file; // the file's name, without its folder (UTF-8 bytes of the name)
    // The file's records in file order; duplicates and nameless ones are
    // skipped later, by ComputeStandings, per MatchBy.
    std::vector<SeasonEntry> entries;
};

struct LeftOutFile {
    std::string file;
    std::string reason; // UTF-8: the view's message, "no records" or "larger than 16 MB"
};

struct SeasonData {
    std::string folder;
    std::vector<SeasonRace> races; // natural order; left-out files are not among them
    std::vector<LeftOutFile> leftOut; // natural order
};

// Files larger than this are left out unread.
inline constexpr std::uint64_t kSeasonFileLimit = 16 * 1024 * 1024;

// Natural order of file names: compared after case folding, token by token; a
// run of ASCII digits by its value (the shorter run first when equal) and
// where "0" would sort among other characters; any other character by its
// code point; names still equal by their original code points. True when a
// sorts before b.
bool NaturalLess(std::string_view a, std::string_view b);

// Reads every race file of `folder`: its regular files whose names end in
// ".csv" in any case and do not start with ".". `progress(read, found)` is
// called from the calling thread now and then; `cancel`, when given, is polled
// between files and inside long files, and a cancelled read returns nothing.
// Throws EInOutError when the folder itself cannot be listed. Safe to call
// from any thread (no Qt objects with thread affinity).
std::optional<SeasonData> ReadSeason(const std::string& folder,
    const std::function<void(std::size_t read, std::size_t found)>& progress = {},
    const std::atomic<bool>* cancel = nullptr);
