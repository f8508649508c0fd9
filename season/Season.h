#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A folder of results files read as a season: one race per file.

enum class MatchBy { Name, Field };

struct SeasonRules;

// Where a record has no text of a kind (no key, no time).
inline constexpr std::uint32_t kNoText = UINT32_MAX;

// Every text of a season kept once, by number: a season repeats its names in
// every race, so a record holds numbers and the texts stay few.
class SeasonTexts final {
public:
    // The number of the text (a name or field as read, or a time field).
    std::uint32_t Text(std::u32string_view text);
    // The number of a competitor key (UTF-8); kNoText for the empty key.
    std::uint32_t Key(std::string_view key);
    // The keys of a name field and of a bracket field, worked out once per
    // distinct text: keying goes through the Unicode tables.
    std::uint32_t NameKeyOf(std::uint32_t name);
    std::uint32_t FieldKeyOf(std::uint32_t field);

    // The text or key of a number; empty for kNoText.
    const std::u32string& TextAt(std::uint32_t number) const;
    const std::string& KeyAt(std::uint32_t number) const;
    std::size_t TextCount() const { return m_texts.size(); }
    std::size_t KeyCount() const { return m_keys.size(); }
    // The characters held, texts and keys together.
    std::size_t Size() const { return m_size; }
    // Lets go of what finds a text's number, once a season is read: it is
    // made again when asked for.
    void ForgetLookups();

private:
    std::uint32_t keyed(std::vector<std::uint32_t>& keys, std::uint32_t text, std::string (*key)(std::u32string_view));

    // Deques: a string that never moves keeps the view its index holds valid.
    std::deque<std::u32string> m_texts;
    std::deque<std::string> m_keys;
    std::unordered_map<std::u32string_view, std::uint32_t> m_textNumbers;
    std::unordered_map<std::string_view, std::uint32_t> m_keyNumbers;
    std::vector<std::uint32_t> m_nameKeys; // by text number; kUnkeyed until asked
    std::vector<std::uint32_t> m_fieldKeys;
    std::size_t m_size = 0;
};

// One record that took part in a race, as the standings need it: numbers of
// texts in the season's SeasonTexts.
struct SeasonRecord {
    std::uint32_t nameKey = kNoText; // the plain-name key (trimmed, spaces folded, NFC, full case folding)
    std::uint32_t fieldKey = kNoText; // the bracket field's key, treated the same way
    std::uint32_t name = kNoText; // the name field as read, with its markup
    std::uint32_t field = kNoText; // the bracket field as read
    // Classified (place > 0): the race time in milliseconds, 0 to INT32_MAX
    // as the reader allows it, or kNoText when it has none (a team's result).
    // Unclassified: the number of its time field's text (a non-finish marker
    // shows as itself). One field for both keeps a record at 24 bytes.
    std::uint32_t time = kNoText;
    std::int32_t place = 0; // classified: the place as a whole number >= 1; 0 otherwise
};

// The race time of a record kept as SeasonRecord::time keeps it: none for
// kNoText.
inline std::optional<std::int32_t> KeptRaceTime(std::uint32_t time)
{
    if (time == kNoText)
        return std::nullopt;
    return static_cast<std::int32_t>(time);
}

struct SeasonRace {
    std::string file; // the file's name, without its folder (UTF-8 bytes of the name)
    // The file's records in file order; duplicates and nameless ones are
    // skipped later, by the ranking, per MatchBy.
    std::vector<SeasonRecord> records;
};

struct LeftOutFile {
    std::string file;
    std::string reason; // UTF-8: the view's message, "no records" or "larger than 16 MB"
};

struct SeasonData {
    std::string folder;
    std::shared_ptr<SeasonTexts> texts = std::make_shared<SeasonTexts>();
    std::vector<SeasonRace> races; // natural order; left-out files are not among them
    std::vector<LeftOutFile> leftOut; // natural order
    // The folder's season.toml when it has one that reads well; when it does
    // not, `rulesError` says why ("season.toml:12:10: ...") and the season
    // has no standings.
    std::shared_ptr<const SeasonRules> rules;
    std::string rulesError;

    const std::u32string& Text(std::uint32_t number) const { return texts->TextAt(number); }
    const std::string& Key(std::uint32_t number) const { return texts->KeyAt(number); }
    // A record of the given fields, its texts and keys taken into `texts`.
    // `place` 0 is unclassified and keeps its time field, `time`; a
    // classified one keeps `milliseconds`, its race time (a negative one is
    // none).
    SeasonRecord Record(std::u32string_view name, std::u32string_view field, int place, std::u32string_view time,
        std::optional<std::int32_t> milliseconds);
    // The same with the race time read from `time`: none when it holds none.
    SeasonRecord Record(std::u32string_view name, std::u32string_view field, int place, std::u32string_view time);
};

// Files larger than this are left out unread.
inline constexpr std::uint64_t kSeasonFileLimit = 16 * 1024 * 1024;
// The race files of one season together: far above any league's (a season
// of 2,000 races of 60 is under 5 MB), and what keeps a folder of copies or
// links of one large race from taking the machine's memory.
inline constexpr std::uint64_t kSeasonBytesLimit = 128 * 1024 * 1024;

// Natural order of file names: compared after case folding, token by token; a
// run of ASCII digits by its value (the shorter run first when equal) and
// where "0" would sort among other characters; any other character by its
// code point; names still equal by their original code points. True when a
// sorts before b.
bool NaturalLess(std::string_view a, std::string_view b);

// What keeps `folder` from being read as a season, said plainly: what it is
// when it is no folder ("is a file", "is a FIFO", "is a device", ...) or why
// it cannot be reached ("no such folder", "a loop of symbolic links", "the
// name is too long", ...); nothing when it is a folder. Without the path.
std::optional<std::string> SeasonFolderProblem(const std::string& folder);

// Reads every race file of `folder`: its regular files whose names end in
// ".csv" in any case and do not start with ".". `progress(read, found)` is
// called from the calling thread now and then; `cancel`, when given, is polled
// between files and inside long files, and a cancelled read returns nothing.
// Throws EInOutError when the folder itself cannot be listed, and
// EOutOfResources, saying so, when its race files together pass
// kSeasonBytesLimit. Safe to call from any thread (no Qt objects with thread
// affinity).
std::optional<SeasonData> ReadSeason(const std::string& folder,
    const std::function<void(std::size_t read, std::size_t found)>& progress = {},
    const std::atomic<bool>* cancel = nullptr);
