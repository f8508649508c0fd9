#include "platform/core/SettingsStore.h"

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstdio>

namespace {

QString fold(std::string_view name)
{
    return FromCodePage(name).toUpper();
}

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

// Text of the file into program text. Nothing for bytes that are not UTF-8.
std::optional<std::string> fromUtf8(std::string_view utf8)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    if (decoder.hasError())
        return std::nullopt;
    return ToCodePage(text);
}

void appendUtf8(std::string& out, std::string_view bytes)
{
    if (!bytes.empty())
        out += FromCodePage(bytes).toUtf8().toStdString();
}

void appendHexByte(std::string& out, unsigned char b)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
}

// A quoted string whose controls are escaped, so every byte survives an editor
// and the line stays one line. 0x98 has no letter in the code page.
void appendQuoted(std::string& out, std::string_view bytes)
{
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char* escape = nullptr;
        switch (b) {
        case '\\':
            escape = "\\\\";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            if (b >= 0x20 && b != 0x7F && b != 0x98)
                continue;
        }
        appendUtf8(out, bytes.substr(runStart, i - runStart));
        if (escape) {
            out += escape;
        } else {
            out += "\\x";
            appendHexByte(out, b);
        }
        runStart = i + 1;
    }
    appendUtf8(out, bytes.substr(runStart));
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
        if (m_text.size() - m_pos < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = m_text[m_pos + i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        m_pos += word.size();
        return true;
    }

    std::optional<std::string> Quoted()
    {
        if (!Take('"'))
            return std::nullopt;
        std::string out;
        std::size_t runStart = m_pos;
        auto flush = [&]() {
            auto run = fromUtf8(m_text.substr(runStart, m_pos - runStart));
            if (run)
                out += *run;
            return run.has_value();
        };
        while (!AtEnd()) {
            const char c = m_text[m_pos];
            if (c != '"' && c != '\\') {
                ++m_pos;
                continue;
            }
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
    std::string_view m_text;
    std::size_t m_pos = 0;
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

std::optional<SettingsPath> SettingsStore::SplitPath(std::string_view path)
{
    SettingsPath out;
    if (path.empty())
        return out;
    for (;;) {
        const auto end = path.find('\\');
        out.emplace_back(path.substr(0, end));
        if (end == std::string_view::npos)
            break;
        path.remove_prefix(end + 1);
    }
    // The key path may end with a separator.
    if (out.back().empty())
        out.pop_back();
    for (const auto& name : out) {
        if (name.empty())
            return std::nullopt;
        for (unsigned char c : name) {
            if (c < 0x20 || c == 0x7F)
                return std::nullopt;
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

qsizetype SettingsStore::find(const SettingsPath& path) const
{
    qsizetype index = 0;
    for (const auto& name : path) {
        const auto& children = m_keys[static_cast<std::size_t>(index)].children;
        const auto it = children.constFind(fold(name));
        if (it == children.constEnd())
            return -1;
        index = *it;
    }
    return index;
}

qsizetype SettingsStore::create(const SettingsPath& path)
{
    qsizetype index = 0;
    if (path.empty())
        m_keys.front().listed = true;
    for (const auto& name : path) {
        const QString folded = fold(name);
        const auto it = m_keys[static_cast<std::size_t>(index)].children.constFind(folded);
        if (it != m_keys[static_cast<std::size_t>(index)].children.constEnd()) {
            index = *it;
            continue;
        }
        const auto child = static_cast<qsizetype>(m_keys.size());
        m_keys.push_back(Key {name, index, true, {}, {}, {}});
        m_keys[static_cast<std::size_t>(index)].children.insert(folded, child);
        index = child;
    }
    return index;
}

SettingsPath SettingsStore::pathOf(qsizetype index) const
{
    SettingsPath path;
    for (; index > 0; index = m_keys[static_cast<std::size_t>(index)].parent)
        path.push_back(m_keys[static_cast<std::size_t>(index)].name);
    std::reverse(path.begin(), path.end());
    return path;
}

std::optional<SettingsPath> SettingsStore::FindKey(const SettingsPath& path) const
{
    const qsizetype index = find(path);
    if (index < 0)
        return std::nullopt;
    return pathOf(index);
}

SettingsPath SettingsStore::CreateKey(const SettingsPath& path)
{
    return pathOf(create(path));
}

const SettingsValue* SettingsStore::FindValue(const SettingsPath& keyPath, std::string_view name) const
{
    const qsizetype index = find(keyPath);
    if (index < 0)
        return nullptr;
    const Key& key = m_keys[static_cast<std::size_t>(index)];
    const auto it = key.valueIndex.constFind(fold(name));
    return it == key.valueIndex.constEnd() ? nullptr : &key.values[static_cast<std::size_t>(*it)];
}

void SettingsStore::SetValue(const SettingsPath& keyPath, const std::string& name, std::uint32_t type, std::string data)
{
    setValue(create(keyPath), name, type, std::move(data));
}

void SettingsStore::setValue(qsizetype index, const std::string& name, std::uint32_t type, std::string data)
{
    Key& key = m_keys[static_cast<std::size_t>(index)];
    const QString folded = fold(name);
    const auto it = key.valueIndex.constFind(folded);
    if (it != key.valueIndex.constEnd()) {
        SettingsValue& value = key.values[static_cast<std::size_t>(*it)];
        value.type = type;
        value.data = std::move(data);
        return;
    }
    key.valueIndex.insert(folded, static_cast<qsizetype>(key.values.size()));
    key.values.push_back(SettingsValue {name, type, std::move(data)});
}

SettingsStore SettingsStore::Parse(std::string_view text)
{
    SettingsStore store;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    qsizetype currentKey = -1;
    for (;;) {
        const auto end = text.find('\n');
        // Every line written ends with a line break; one without was cut off.
        if (end == std::string_view::npos)
            break;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        store.parseLine(trimmed(line), currentKey);
    }
    return store;
}

void SettingsStore::parseLine(std::string_view line, qsizetype& currentKey)
{
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return;
    if (line.front() == '[') {
        currentKey = -1;
        if (line.size() < 2 || line.back() != ']')
            return;
        const auto name = fromUtf8(line.substr(1, line.size() - 2));
        const auto path = name ? SplitPath(*name) : std::nullopt;
        if (path)
            currentKey = create(*path);
        return;
    }
    if (currentKey < 0)
        return;

    Cursor cursor(line);
    const auto name = cursor.Quoted();
    if (!name)
        return;
    cursor.SkipBlanks();
    if (!cursor.Take('='))
        return;
    cursor.SkipBlanks();

    std::uint32_t type = REG_NONE;
    std::optional<std::string> data;
    const bool expand = cursor.TakeWord("expand:");
    if (expand || cursor.Peek() == '"') {
        type = expand ? REG_EXPAND_SZ : REG_SZ;
        data = cursor.Quoted();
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
        return;
    cursor.SkipBlanks();
    if (!cursor.AtEnd())
        return;
    setValue(currentKey, *name, type, std::move(*data));
}

std::string SettingsStore::Serialize() const
{
    std::string out = "; Ranqor settings: each [key] under the user's root, then its values.\n"
                      "; \"text\", expand:\"text\", dword:0x00000000 or decimal, hex:00,01 or hex(type):00,01.\n"
                      "; Edit only while Ranqor is closed; it rewrites this file when it saves.\n";
    for (std::size_t index = 0; index < m_keys.size(); ++index) {
        const Key& key = m_keys[index];
        // A key with keys below it is written by their lines.
        if (key.values.empty() && (!key.children.isEmpty() || !key.listed))
            continue;
        out += "\n[";
        appendUtf8(out, JoinPath(pathOf(static_cast<qsizetype>(index))));
        out += "]\n";
        for (const SettingsValue& value : key.values) {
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
                out += buffer;
            } else {
                if (value.type == REG_BINARY) {
                    out += "hex:";
                } else {
                    char buffer[32];
                    std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
                    out += buffer;
                }
                for (std::size_t i = 0; i < value.data.size(); ++i) {
                    if (i > 0)
                        out += ',';
                    appendHexByte(out, static_cast<unsigned char>(value.data[i]));
                }
            }
            out += '\n';
        }
    }
    return out;
}
