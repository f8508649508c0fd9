#include "platform/core/SettingsStore.h"

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Unicode.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unicode/utf8.h>
#include <unordered_set>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The length of the well-formed UTF-8 sequence that starts `s`, or 0; with
// `character`, the character it stands for.
std::size_t utf8Length(std::string_view s, char32_t* character = nullptr)
{
    if (s.empty())
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    int32_t length = 0;
    UChar32 c;
    U8_NEXT(bytes, length, static_cast<int32_t>(std::min<std::size_t>(s.size(), U8_MAX_LENGTH)), c);
    if (c < 0)
        return 0;
    if (character)
        *character = static_cast<char32_t>(c);
    return static_cast<std::size_t>(length);
}

bool isAscii(std::string_view s)
{
    // Eight bytes at a time: a string value may be megabytes long.
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= s.size(); i += 8) {
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(s.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// C0, DEL and C1: what an editor or a terminal would not show as a letter.
bool isControl(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    return lead < 0x20 || lead == 0x7F
        || (character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
}

// A name's form for comparing names whatever their letter case. A byte that
// is no UTF-8 is kept apart from every letter, behind a byte UTF-8 never has.
std::string fold(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += AsciiLower(c);
            ++i;
            continue;
        }
        char32_t letter = 0;
        const std::size_t length = utf8Length(name.substr(i), &letter);
        if (length == 0) {
            out += '\xFF';
            out += c;
            ++i;
            continue;
        }
        AppendUtf8(out, FoldCase(letter));
        i += length;
    }
    return out;
}

// The lookup name of a key's child key or value.
std::string indexName(char kind, std::uint32_t parent, std::string_view name)
{
    std::string out(5, kind);
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(1 + i)] = static_cast<char>(parent >> (8 * i) & 0xFF);
    return out + fold(name);
}

// Counts what would be written, so a store's saved size is known before it is made.
struct SizeCounter {
    std::size_t size = 0;
    SizeCounter& operator+=(char)
    {
        ++size;
        return *this;
    }
    SizeCounter& operator+=(std::string_view text)
    {
        size += text.size();
        return *this;
    }
};

template <class Out> void appendHexByte(Out& out, unsigned char b)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
}

// A quoted string: UTF-8 letters as they are; controls, and bytes that are no
// UTF-8, escaped, so every byte survives an editor and the line stays one line.
template <class Out> void appendQuoted(Out& out, std::string_view bytes)
{
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(bytes.substr(i));
        if (length > 0 && c != '\\' && c != '"' && !isControl(bytes.substr(i, length))) {
            i += length;
            continue;
        }
        out += bytes.substr(runStart, i - runStart);
        const std::size_t escaped = std::max<std::size_t>(length, 1);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            for (std::size_t k = 0; k < escaped; ++k) {
                out += "\\x";
                appendHexByte(out, static_cast<unsigned char>(bytes[i + k]));
            }
        }
        i += escaped;
        runStart = i;
    }
    out += bytes.substr(runStart);
    out += '"';
}

// Reads the parts of one value line from left to right.
class Cursor {
public:
    explicit Cursor(std::string_view text)
        : m_text(text)
    {
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    void SkipBlanks()
    {
        while (!AtEnd() && isBlank(m_text[m_pos]))
            ++m_pos;
    }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Keywords ignore letter case: a person may type DWORD.
    bool TakeWord(std::string_view word)
    {
        if (m_text.size() - m_pos < word.size() || !SameText(m_text.substr(m_pos, word.size()), word))
            return false;
        m_pos += word.size();
        return true;
    }

    // The quoted string's bytes. With `earlier`, a string in the text of an
    // earlier version: turned back into code page bytes when every letter has one.
    std::optional<std::string> Quoted(bool earlier = false)
    {
        const std::size_t start = m_pos;
        bool letters = false;
        auto text = quoted(nullptr, letters);
        if (!text || !earlier || !letters)
            return text;
        // Only strings with letters beyond ASCII differ, so only they are read again.
        m_pos = start;
        bool inCodePage = true;
        auto converted = quoted(&inCodePage, letters);
        return inCodePage ? converted : text;
    }

    // 1 to 8 hex digits.
    std::optional<std::uint32_t> Hex32()
    {
        std::uint32_t value = 0;
        std::size_t count = 0;
        for (int d; (d = HexDigitValue(Peek())) >= 0; ++m_pos, ++count) {
            if (count == 8)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        if (count == 0)
            return std::nullopt;
        return value;
    }

    // 0x and hex digits, or a decimal number from -2147483648 to 4294967295.
    std::optional<std::uint32_t> Integer()
    {
        if (TakeWord("0x"))
            return Hex32();
        const bool negative = Take('-');
        std::uint64_t value = 0;
        std::size_t count = 0;
        for (; Peek() >= '0' && Peek() <= '9'; ++m_pos, ++count) {
            value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        if (count == 0 || (negative && value > 0x80000000ull))
            return std::nullopt;
        return static_cast<std::uint32_t>(negative ? 0x100000000ull - value : value);
    }

    // Bytes as two hex digits each, separated by commas; possibly none.
    std::optional<std::string> HexBytes()
    {
        std::string out;
        SkipBlanks();
        if (AtEnd())
            return out;
        for (;;) {
            SkipBlanks();
            if (m_text.size() - m_pos < 2)
                return std::nullopt;
            const int high = HexDigitValue(m_text[m_pos]);
            const int low = HexDigitValue(m_text[m_pos + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            m_pos += 2;
            SkipBlanks();
            if (AtEnd())
                return out;
            if (!Take(','))
                return std::nullopt;
        }
    }

private:
    // The string up to its closing quote; `letters` tells whether it held
    // letters beyond ASCII. With `inCodePage`, those are turned into code
    // page bytes, and it tells whether every one had a byte there.
    std::optional<std::string> quoted(bool* inCodePage, bool& letters)
    {
        if (!Take('"'))
            return std::nullopt;
        // As long as the text up to the closing quote at most, and its zero.
        std::size_t end = m_pos;
        while ((end = nextSpecial(end)) < m_text.size() && m_text[end] == '\\')
            end += 2;
        if (end >= m_text.size())
            return std::nullopt;
        std::string out;
        out.reserve(end - m_pos + 1);
        std::size_t runStart = m_pos;
        auto flush = [&]() {
            const std::string_view run = m_text.substr(runStart, m_pos - runStart);
            if (isAscii(run)) {
                out += run;
                return true;
            }
            if (!isUtf8(run))
                return false;
            letters = true;
            if (!inCodePage) {
                out += run;
                return true;
            }
            const QString text = QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size()));
            const std::string bytes = ToCodePage(text);
            *inCodePage = *inCodePage && FromCodePage(bytes) == text;
            out += bytes;
            return true;
        };
        while ((m_pos = nextSpecial(m_pos)) < m_text.size()) {
            const char c = m_text[m_pos];
            if (!flush())
                return std::nullopt;
            ++m_pos;
            if (c == '"')
                return out;
            switch (Peek()) {
            case '\\':
            case '"':
                out += Peek();
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                if (m_text.size() - m_pos < 3)
                    return std::nullopt;
                const int high = HexDigitValue(m_text[m_pos + 1]);
                const int low = HexDigitValue(m_text[m_pos + 2]);
                if (high < 0 || low < 0)
                    return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                m_pos += 2;
                break;
            }
            default:
                return std::nullopt;
            }
            ++m_pos;
            runStart = m_pos;
        }
        return std::nullopt;
    }

    // Where the next quote or backslash from `from` stands, or the end. A
    // string is as long as its line may be, so the search runs as memchr.
    std::size_t nextSpecial(std::size_t from)
    {
        if (from >= m_text.size())
            return m_text.size();
        // The next quote is kept: backslashes may stand before it in any number.
        if (m_quote < from || m_quote == std::string_view::npos) {
            const void* quote = std::memchr(m_text.data() + from, '"', m_text.size() - from);
            m_quote = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - m_text.data()) : m_text.size();
        }
        const void* backslash = std::memchr(m_text.data() + from, '\\', m_quote - from);
        return backslash ? static_cast<std::size_t>(static_cast<const char*>(backslash) - m_text.data()) : m_quote;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_quote = std::string_view::npos;
};

std::string dwordData(std::uint32_t value)
{
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

// A string value that the quoted form can carry: its text and one final zero.
bool isPlainText(const std::string& data)
{
    return !data.empty() && data.find('\0') == data.size() - 1;
}

} // namespace

std::string RefusalText(SettingsRefusal refusal)
{
    switch (refusal) {
    case SettingsRefusal::None:
        break;
    case SettingsRefusal::Unreadable:
        return "cannot be read";
    case SettingsRefusal::NotAFile:
        return "is not a regular file";
    case SettingsRefusal::TooLarge:
        return "is larger than " + std::to_string(SettingsStore::MaxTextSize >> 20) + " MB";
    case SettingsRefusal::TooMany:
        return "holds more than " + std::to_string(SettingsStore::MaxEntries) + " keys and values";
    case SettingsRefusal::TooDeep:
        return "has keys more than " + std::to_string(SettingsStore::MaxDepth) + " deep";
    case SettingsRefusal::NoRoom:
        return "is full, with no room left for Ranqor's own settings";
    }
    return {};
}

struct SettingsStore::ParseState {
    // The key the value lines belong to; none under a key line that did not parse.
    std::optional<std::uint32_t> key;
    bool keySeen = false;
    // The text carries the mark, so its strings are the names as they are.
    bool marked = false;
    SettingsRefusal refusal = SettingsRefusal::None;
};

std::optional<SettingsPath> SettingsStore::SplitPath(std::string_view path)
{
    SettingsPath out;
    if (path.empty())
        return out;
    for (;;) {
        if (out.size() > MaxDepth)
            return std::nullopt;
        const auto end = path.find('\\');
        out.emplace_back(path.substr(0, end));
        if (end == std::string_view::npos)
            break;
        path.remove_prefix(end + 1);
    }
    // The key path may end with a separator.
    if (out.back().empty())
        out.pop_back();
    if (out.size() > MaxDepth)
        return std::nullopt;
    for (const auto& name : out) {
        if (name.empty())
            return std::nullopt;
        // A key line has no escapes: its names are written as they are.
        for (std::size_t i = 0; i < name.size();) {
            const std::size_t length = utf8Length(std::string_view(name).substr(i));
            if (length == 0 || isControl(std::string_view(name).substr(i, length)))
                return std::nullopt;
            i += length;
        }
    }
    return out;
}

std::string SettingsStore::JoinPath(const SettingsPath& path)
{
    std::string out;
    for (const auto& name : path) {
        if (!out.empty())
            out += '\\';
        out += name;
    }
    return out;
}

SettingsStore::SettingsStore()
{
    Key root;
    root.listed = false;
    m_keys.push_back(std::move(root));
}

std::optional<std::uint32_t> SettingsStore::find(const SettingsPath& path) const
{
    std::uint32_t index = 0;
    for (const auto& name : path) {
        const auto it = m_index.find(indexName('K', index, name));
        if (it == m_index.end())
            return std::nullopt;
        index = it->second;
    }
    return index;
}

std::uint32_t SettingsStore::create(const SettingsPath& path)
{
    std::uint32_t index = 0;
    if (path.empty())
        m_keys.front().listed = true;
    m_deepest = std::max(m_deepest, path.size());
    for (const auto& name : path) {
        const auto [it, added] = m_index.try_emplace(indexName('K', index, name), 0);
        if (added) {
            it->second = static_cast<std::uint32_t>(m_keys.size());
            ++m_keys[index].children;
            m_keys.push_back(Key {name, index, 0, true, {}});
        }
        index = it->second;
    }
    return index;
}

SettingsPath SettingsStore::pathOf(std::uint32_t index) const
{
    SettingsPath path;
    for (; index > 0; index = m_keys[index].parent)
        path.push_back(m_keys[index].name);
    std::reverse(path.begin(), path.end());
    return path;
}

std::optional<SettingsPath> SettingsStore::FindKey(const SettingsPath& path) const
{
    const auto index = find(path);
    if (!index)
        return std::nullopt;
    return pathOf(*index);
}

SettingsPath SettingsStore::CreateKey(const SettingsPath& path)
{
    return pathOf(create(path));
}

const SettingsValue* SettingsStore::FindValue(const SettingsPath& keyPath, std::string_view name) const
{
    const auto index = find(keyPath);
    if (!index)
        return nullptr;
    const auto it = m_index.find(indexName('V', *index, name));
    return it == m_index.end() ? nullptr : &m_keys[*index].values[it->second];
}

void SettingsStore::SetValue(const SettingsPath& keyPath, const std::string& name, std::uint32_t type, std::string data)
{
    setValue(create(keyPath), name, type, std::move(data));
}

void SettingsStore::setValue(std::uint32_t index, const std::string& name, std::uint32_t type, std::string data)
{
    Key& key = m_keys[index];
    const auto [it, added] = m_index.try_emplace(indexName('V', index, name), 0);
    if (!added) {
        SettingsValue& value = key.values[it->second];
        value.type = type;
        value.data = std::move(data);
        return;
    }
    it->second = static_cast<std::uint32_t>(key.values.size());
    key.values.push_back(SettingsValue {name, type, std::move(data)});
    ++m_valueCount;
}

std::optional<SettingsStore> SettingsStore::Parse(std::string_view text, SettingsRefusal* refusal)
{
    auto refuse = [&](SettingsRefusal why) -> std::optional<SettingsStore> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (text.size() > MaxTextSize)
        return refuse(SettingsRefusal::TooLarge);
    SettingsStore store;
    ParseState state;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (;;) {
        const auto end = text.find('\n');
        // Every line written ends with a line break; one without was cut off.
        if (end == std::string_view::npos)
            break;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!store.parseLine(trimmed(line), state))
            return refuse(state.refusal);
    }
    const SettingsRefusal why = store.Refusal();
    if (why != SettingsRefusal::None)
        return refuse(why);
    if (refusal)
        *refusal = SettingsRefusal::None;
    return store;
}

bool SettingsStore::parseLine(std::string_view line, ParseState& state)
{
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return true;
    if (line.front() == '[') {
        state.keySeen = true;
        state.key.reset();
        if (line.size() < 2 || line.back() != ']')
            return true;
        const std::string_view name = line.substr(1, line.size() - 2);
        // Counted before the names are taken apart, so a path of a million
        // levels costs no more than its text.
        const auto separators = static_cast<std::size_t>(std::count(name.begin(), name.end(), '\\'));
        if (separators + !name.ends_with('\\') > MaxDepth) {
            state.refusal = SettingsRefusal::TooDeep;
            return false;
        }
        if (const auto path = SplitPath(name))
            state.key = create(*path);
        return withinEntries(state);
    }
    if (!state.keySeen && SameText(line, Mark)) {
        state.marked = true;
        return true;
    }
    if (!state.key)
        return true;

    Cursor cursor(line);
    const auto name = cursor.Quoted();
    if (!name)
        return true;
    cursor.SkipBlanks();
    if (!cursor.Take('='))
        return true;
    cursor.SkipBlanks();

    std::uint32_t type = REG_NONE;
    std::optional<std::string> data;
    const bool expand = cursor.TakeWord("expand:");
    if (expand || cursor.Peek() == '"') {
        type = expand ? REG_EXPAND_SZ : REG_SZ;
        data = cursor.Quoted(!state.marked);
        // The stored text ends with its zero byte.
        if (data)
            data->push_back('\0');
    } else if (cursor.TakeWord("dword:")) {
        type = REG_DWORD;
        if (const auto value = cursor.Integer())
            data = dwordData(*value);
    } else if (cursor.TakeWord("hex:")) {
        type = REG_BINARY;
        data = cursor.HexBytes();
    } else if (cursor.TakeWord("hex(")) {
        const auto number = cursor.Hex32();
        if (number && cursor.TakeWord("):")) {
            type = *number;
            data = cursor.HexBytes();
        }
    }
    if (!data)
        return true;
    cursor.SkipBlanks();
    if (!cursor.AtEnd())
        return true;
    setValue(*state.key, *name, type, std::move(*data));
    return withinEntries(state);
}

std::size_t SettingsStore::entries() const
{
    return m_keys.size() - 1 + m_valueCount;
}

bool SettingsStore::withinEntries(ParseState& state) const
{
    if (entries() <= MaxEntries)
        return true;
    state.refusal = SettingsRefusal::TooMany;
    return false;
}

namespace {

// One value's line.
template <class Out> void appendValueLine(Out& out, const SettingsValue& value)
{
    appendQuoted(out, value.name);
    out += '=';
    if (value.type == REG_SZ && isPlainText(value.data)) {
        appendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == REG_EXPAND_SZ && isPlainText(value.data)) {
        out += "expand:";
        appendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = number << 8 | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "dword:0x%08X", number);
        out += std::string_view(buffer);
    } else {
        char buffer[32];
        if (value.type == REG_BINARY)
            std::snprintf(buffer, sizeof buffer, "hex:");
        else
            std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
        out += std::string_view(buffer);
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i > 0)
                out += ',';
            appendHexByte(out, static_cast<unsigned char>(value.data[i]));
        }
    }
    out += '\n';
}

// The most a value line can take for any data of the value's type and size:
// its name as written, "=", the data's longest form and the line break. A
// string escapes a byte in four at most ("\xHH"); a string with a zero inside
// it, and every type without a text form, is written as hex, three a byte.
std::size_t largestValueLine(const SettingsValue& value)
{
    SizeCounter name;
    appendQuoted(name, value.name);
    const std::size_t n = value.data.size();
    char prefix[32];
    const int prefixLength = value.type == REG_BINARY ? std::snprintf(prefix, sizeof prefix, "hex:")
                                                      : std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    std::size_t data = static_cast<std::size_t>(prefixLength) + (n > 0 ? 3 * n - 1 : 0);
    if (value.type == REG_DWORD && n == 4)
        data = std::string_view("dword:0x00000000").size();
    else if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && n > 0)
        data = std::max(data, (value.type == REG_EXPAND_SZ ? std::string_view("expand:").size() : 0) + 2 + 4 * (n - 1));
    return name.size + 1 + data + 1;
}

} // namespace

template <class Out> void SettingsStore::serializeTo(Out& out) const
{
    out += Mark;
    out += "\n; Each [key] under the user's root, then its values.\n"
           "; \"text\", expand:\"text\", dword:0x00000000 or decimal, hex:00,01 or hex(type):00,01.\n"
           "; Edit only while Ranqor is closed; it rewrites this file when it saves.\n";
    for (std::size_t index = 0; index < m_keys.size(); ++index) {
        const Key& key = m_keys[index];
        // A key with keys below it is written by their lines.
        if (key.values.empty() && (key.children > 0 || !key.listed))
            continue;
        out += "\n[";
        out += JoinPath(pathOf(static_cast<std::uint32_t>(index)));
        out += "]\n";
        for (const SettingsValue& value : key.values)
            appendValueLine(out, value);
    }
}

bool SettingsStore::HasRoomFor(const SettingsPath& keyPath, const std::vector<SettingsValue>& values) const
{
    if (std::max(m_deepest, keyPath.size()) > MaxDepth)
        return false;
    // The key as it would be spelled, and the keys it would add.
    SettingsPath spelled;
    std::size_t newKeys = 0;
    std::optional<std::uint32_t> index = 0;
    for (const std::string& name : keyPath) {
        if (index) {
            const auto it = m_index.find(indexName('K', *index, name));
            index = it == m_index.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
        }
        spelled.push_back(index ? m_keys[*index].name : name);
        newKeys += index ? 0 : 1;
    }
    SizeCounter size;
    serializeTo(size);
    // Its line, unless it is written already for values of its own.
    if (!index || m_keys[*index].values.empty())
        size.size += 4 + JoinPath(spelled).size();
    std::size_t newValues = 0;
    std::unordered_set<std::string> named;
    for (const SettingsValue& value : values) {
        size.size += largestValueLine(value);
        // A name given twice counts twice, and what it replaces once.
        if (!named.insert(fold(value.name)).second)
            continue;
        const auto it = index ? m_index.find(indexName('V', *index, value.name)) : m_index.end();
        if (it == m_index.end()) {
            ++newValues;
            continue;
        }
        SizeCounter replaced;
        appendValueLine(replaced, m_keys[*index].values[it->second]);
        size.size -= replaced.size;
    }
    return entries() + newKeys + newValues <= MaxEntries && size.size <= MaxTextSize;
}

std::string SettingsStore::Serialize() const
{
    SizeCounter size;
    serializeTo(size);
    std::string out;
    out.reserve(size.size);
    serializeTo(out);
    return out;
}

SettingsRefusal SettingsStore::Refusal() const
{
    if (entries() > MaxEntries)
        return SettingsRefusal::TooMany;
    if (m_deepest > MaxDepth)
        return SettingsRefusal::TooDeep;
    SizeCounter size;
    serializeTo(size);
    return size.size > MaxTextSize ? SettingsRefusal::TooLarge : SettingsRefusal::None;
}
