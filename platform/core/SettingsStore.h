#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Value types of the settings store, with the platform's numbers, so a value
// of a type the program never writes still keeps its number.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// One named value: its type and its data exactly as stored (a string keeps its
// terminating zero byte, an integer its 4 little-endian bytes).
struct SettingsValue {
    std::string name;
    std::uint32_t type = REG_NONE;
    std::string data;
};

// Key names from the root down, without separators.
using SettingsPath = std::vector<std::string>;

// Why a settings file is not taken in.
enum class SettingsRefusal { None, Unreadable, NotAFile, TooLarge, TooMany, TooDeep, NoRoom };
// The reason as the end of a sentence about the file: "is larger than 1 MB".
std::string RefusalText(SettingsRefusal refusal);

// The per-user settings as a tree of keys with typed values, and its text
// form. Names and strings are program text, UTF-8 as it comes (a file name
// keeps its bytes, valid UTF-8 or not). Key and value names compare ignoring
// letter case; a name keeps the spelling it was first stored with.
//
// Text form, one item a line (UTF-8, every line ends with a line break):
//   Ranqor settings: UTF-8            the mark of this form, ahead of any key
//   [Software\Brevanta\Ranqor]        a key, its path from the user's root
//   "File"="/home/ann/r1.csv"         a string, with \\ \" \n \r \t \xHH escapes
//   "Path"=expand:"$HOME/races"       a string the platform would expand
//   "Color"=dword:0x80000005          a 32-bit integer (decimal is read too)
//   "Blob"=hex:01,02,ff               binary data; hex(N): data of type N
//   ; or #                            a comment
// Earlier versions wrote no mark and took strings through the Cyrillic code
// page, so in a text without the mark a string value whose every letter has a
// byte in that code page is turned back into those bytes. Any other string
// (a letter outside the code page can only have been typed by a person) and
// every name are taken as they stand.
//
// A line that does not parse is skipped, and so are the value lines under a
// key line that does not parse; a last line without its line break is taken
// as cut off and skipped as well. A key line stands for the keys above it too,
// so a key is written only when it holds values or no keys of its own: the
// text stays as long as what was read, however deep its keys go.
//
// A store is bounded: at most MaxTextSize bytes of text, read or as saved,
// MaxEntries keys and values, and keys MaxDepth deep. The program's own
// settings are a few hundred bytes in eight keys and values; the bounds are a
// thousand times that, and keep any store's start and close within a few
// tens of milliseconds and MB. What lies beyond is not taken in part: the
// whole text is refused, since saving a part would lose the rest. Keys are
// looked up by name in one table, so reading, finding and writing cost time
// and memory in proportion to the text.
class SettingsStore final {
public:
    static constexpr std::size_t MaxTextSize = 1024 * 1024;
    static constexpr std::size_t MaxEntries = 10000;
    static constexpr std::size_t MaxDepth = 512;
    static constexpr std::string_view Mark = "Ranqor settings: UTF-8";

    SettingsStore();

    // The store the text holds, or nothing when the text or its store is
    // beyond the bounds; `refusal` then says which.
    static std::optional<SettingsStore> Parse(std::string_view text, SettingsRefusal* refusal = nullptr);
    std::string Serialize() const;
    // Why this store, once saved, would be refused when read back.
    SettingsRefusal Refusal() const;
    // Whether the store stays within its bounds with `values` set in `key`
    // (created when missing), each replacing any value of its name, for any
    // data of their sizes: counted from the sizes, without making that store.
    bool HasRoomFor(const SettingsPath& key, const std::vector<SettingsValue>& values) const;

    // "a\b\c" or "a\b\c\" into its key names; "" is the root. Nothing when a
    // name inside is empty, not UTF-8 or holds a control character, or when
    // the path is deeper than MaxDepth.
    static std::optional<SettingsPath> SplitPath(std::string_view path);
    static std::string JoinPath(const SettingsPath& path);

    // The path with the spelling the store keeps, or nothing when the key is missing.
    std::optional<SettingsPath> FindKey(const SettingsPath& path) const;
    // Creates the key and any missing keys above it; returns its stored spelling.
    SettingsPath CreateKey(const SettingsPath& path);
    const SettingsValue* FindValue(const SettingsPath& key, std::string_view name) const;
    // Replaces any value of that name, whatever its type; creates the key.
    void SetValue(const SettingsPath& key, const std::string& name, std::uint32_t type, std::string data);

private:
    // One key of the tree; the root is m_keys[0].
    struct Key {
        std::string name;
        std::uint32_t parent = 0;
        std::uint32_t children = 0;
        // Whether the key is written even without values or keys below it:
        // every key but the root, which is listed only when named on its own.
        bool listed = true;
        std::vector<SettingsValue> values;
    };
    struct ParseState;

    std::optional<std::uint32_t> find(const SettingsPath& path) const;
    std::uint32_t create(const SettingsPath& path);
    SettingsPath pathOf(std::uint32_t index) const;
    void setValue(std::uint32_t index, const std::string& name, std::uint32_t type, std::string data);
    // False when the line takes the store beyond its bounds.
    bool parseLine(std::string_view line, ParseState& state);
    std::size_t entries() const;
    bool withinEntries(ParseState& state) const;
    template <class Out> void serializeTo(Out& out) const;

    std::vector<Key> m_keys;
    std::size_t m_valueCount = 0;
    std::size_t m_deepest = 0;
    // Keys and values by their parent's index and their folded name.
    std::unordered_map<std::string, std::uint32_t> m_index;
};
