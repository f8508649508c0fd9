#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The per-user settings as a tree of keys with typed values, and its text
// form. Key and value names are single-byte program text and compare ignoring
// letter case; a name keeps the spelling it was first stored with.
//
// Text form, one item a line (UTF-8, every line ends with a line break):
//   [Software\Brevanta\Ranqor]        a key, its path from the user's root
//   "File"="/home/ann/r1.csv"         a string, with \\ \" \n \r \t \xHH escapes
//   "Path"=expand:"$HOME/races"       a string the platform would expand
//   "Color"=dword:0x80000005          a 32-bit integer (decimal is read too)
//   "Blob"=hex:01,02,ff               binary data; hex(N): data of type N
//   ; or #                            a comment
// A line that does not parse is skipped, and so are the value lines under a
// key line that does not parse; a last line without its line break is taken
// as cut off and skipped as well. A key line stands for the keys above it too,
// so a key is written only when it holds values or no keys of its own: the
// text stays as long as what was read, however deep its keys go.
//
// Keys form a tree looked up one name at a time, so reading, finding and
// writing cost time in proportion to the text, whatever the depth of its paths.
class SettingsStore final {
public:
    SettingsStore();

    static SettingsStore Parse(std::string_view text);
    std::string Serialize() const;

    // "a\b\c" or "a\b\c\" into its key names; "" is the root. Nothing when a
    // name inside is empty or holds a control character.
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
        qsizetype parent = -1;
        // Whether the key is written even without values or keys below it:
        // every key but the root, which is listed only when named on its own.
        bool listed = true;
        QHash<QString, qsizetype> children;
        std::vector<SettingsValue> values;
        QHash<QString, qsizetype> valueIndex;
    };

    qsizetype find(const SettingsPath& path) const;
    qsizetype create(const SettingsPath& path);
    SettingsPath pathOf(qsizetype index) const;
    void setValue(qsizetype index, const std::string& name, std::uint32_t type, std::string data);
    void parseLine(std::string_view line, qsizetype& currentKey);

    std::vector<Key> m_keys;
};
