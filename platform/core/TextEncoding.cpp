#include "platform/core/TextEncoding.h"

#include "platform/core/CodePageTable.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <vector>

namespace {

constexpr unsigned char kCtrlZ = 26;

struct ChoiceNames {
    EncodingChoice choice;
    const char* name; // as the user reads it
    const char* shortName; // as a command line takes it
};

constexpr std::array<ChoiceNames, 9> kChoices {{
    {EncodingChoice::Automatic, "Automatic", "auto"},
    {EncodingChoice::Utf8, "UTF-8", "utf-8"},
    {EncodingChoice::Utf16, "UTF-16", "utf-16"},
    {EncodingChoice::Utf16LE, "UTF-16 LE", "utf-16le"},
    {EncodingChoice::Utf16BE, "UTF-16 BE", "utf-16be"},
    {EncodingChoice::Windows1251, "Windows-1251 (Cyrillic)", "windows-1251"},
    {EncodingChoice::Windows1252, "Windows-1252 (Western)", "windows-1252"},
    {EncodingChoice::Iso8859_2, "ISO-8859-2 (Central European)", "iso-8859-2"},
    {EncodingChoice::Koi8R, "KOI8-R", "koi8-r"},
}};

// The entry of a table whose `Key` is `value`; the first entry for a value
// the table lacks.
template <auto Key, class Entry, std::size_t N, class Value>
const Entry& entryFor(const std::array<Entry, N>& table, Value value)
{
    const auto found
        = std::find_if(table.begin(), table.end(), [&](const Entry& entry) { return entry.*Key == value; });
    return found != table.end() ? *found : table.front();
}

const ChoiceNames& namesOf(EncodingChoice choice)
{
    return entryFor<&ChoiceNames::choice>(kChoices, choice);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

// Whether the window reads as UTF-8 rather than as the code page: at least one
// byte of 0x80 or above, and no invalid sequence. `cutByWindow` says the
// window ends only because it is full, so a sequence it cuts may go on.
bool looksLikeUtf8(std::string_view window, bool cutByWindow)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(window.data());
    const auto length = static_cast<int32_t>(window.size());
    bool nonAscii = false;
    for (int32_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0)
            continue;
        // The decoder takes the longest start of a valid sequence as one
        // fault; reaching the window's end from a lead byte, that start may
        // only be cut short.
        const bool cutShort = i == length && U8_IS_LEAD(bytes[start]);
        return cutShort && cutByWindow;
    }
    return nonAscii;
}

struct EncodingNames {
    TextEncoding encoding;
    const char* name; // as the user reads it
    const char* converter; // ICU's; none for the code page, whose table is the program's own
};

constexpr std::array<EncodingNames, 7> kEncodings {{
    {TextEncoding::Windows1251, "Windows-1251", nullptr},
    {TextEncoding::Utf8, "UTF-8", "UTF-8"},
    {TextEncoding::Utf16LE, "UTF-16", "UTF-16LE"},
    {TextEncoding::Utf16BE, "UTF-16", "UTF-16BE"},
    {TextEncoding::Windows1252, "Windows-1252", "windows-1252"},
    {TextEncoding::Iso8859_2, "ISO-8859-2", "ISO-8859-2"},
    {TextEncoding::Koi8R, "KOI8-R", "KOI8-R"},
}};

const EncodingNames& namesOf(TextEncoding encoding)
{
    return entryFor<&EncodingNames::encoding>(kEncodings, encoding);
}

} // namespace

const char* ChoiceName(EncodingChoice choice)
{
    return namesOf(choice).name;
}

const char* ChoiceShortName(EncodingChoice choice)
{
    return namesOf(choice).shortName;
}

// ICU's own name of the converter a name stands for (its aliases table:
// "cp1251", "latin2", "utf8", "koi8r", ...); empty for a name it lacks.
std::string icuConverterName(std::string_view name)
{
    // ICU compares names ignoring what is not a letter or digit, so only the
    // characters encoding names are made of reach it: "utf\u202E8" is no name.
    const auto nameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == ':' || c == '+';
    };
    if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), nameCharacter))
        return {};
    UErrorCode error = U_ZERO_ERROR;
    const char* converter = ucnv_getAlias(std::string(name).c_str(), 0, &error);
    return U_SUCCESS(error) && converter ? converter : "";
}

bool ChoiceFromName(std::string_view name, EncodingChoice& choice)
{
    for (const ChoiceNames& names : kChoices) {
        if (SameText(names.shortName, name)) {
            choice = names.choice;
            return true;
        }
    }
    const std::string converter = icuConverterName(name);
    if (converter.empty())
        return false;
    for (const ChoiceNames& names : kChoices) {
        if (names.choice != EncodingChoice::Automatic && icuConverterName(names.shortName) == converter) {
            choice = names.choice;
            return true;
        }
    }
    return false;
}

std::string ChoiceShortNames()
{
    std::string list;
    for (const ChoiceNames& names : kChoices) {
        if (!list.empty())
            list += ", ";
        list += names.shortName;
    }
    return list;
}

namespace {

// How much of a file's start tells UTF-16 without a mark: a few lines, and
// at least a few characters.
constexpr std::size_t kUtf16Window = 512;
constexpr std::size_t kUtf16Evidence = 8;

bool hasMark(std::string_view head)
{
    return head.starts_with(kUtf8Mark) || head.starts_with(kUtf16LEMark) || head.starts_with(kUtf16BEMark);
}

// The digits, commas and Latin letters of a results file have a zero high
// byte; names in other scripts (Cyrillic, say) leave some out. `window` has a
// whole number of units.
bool zeroPattern(std::string_view window, bool& bigEndian)
{
    if (window.size() < 4)
        return false;
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < window.size(); i += 2) {
        evenZeros += window[i] == '\0' ? 1 : 0;
        oddZeros += window[i + 1] == '\0' ? 1 : 0;
    }
    const std::size_t pairs = window.size() / 2;
    auto mostlyZero = [&](std::size_t zeros, std::size_t others) { return zeros * 2 >= pairs && others * 8 <= zeros; };
    if (mostlyZero(oddZeros, evenZeros)) {
        bigEndian = false;
        return true;
    }
    if (mostlyZero(evenZeros, oddZeros)) {
        bigEndian = true;
        return true;
    }
    return false;
}

// Whether the units read as text in that byte order: no NUL, no control but
// tab, line breaks and Ctrl-Z, and every surrogate paired (a lead may be cut
// by the window's end only).
bool readsAsUtf16Text(std::string_view window, bool bigEndian, bool cutByWindow)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(window.data());
    const std::size_t units = window.size() / 2;
    auto unitAt = [&](std::size_t k) -> char16_t {
        const unsigned hi = bytes[2 * k + (bigEndian ? 0 : 1)];
        const unsigned lo = bytes[2 * k + (bigEndian ? 1 : 0)];
        return static_cast<char16_t>(hi << 8 | lo);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != kCtrlZ)
            return false;
        if (U16_IS_TRAIL(u))
            return false;
        if (U16_IS_LEAD(u)) {
            if (k + 1 == units)
                return cutByWindow;
            if (!U16_IS_TRAIL(unitAt(++k)))
                return false;
        }
    }
    return true;
}

// How the file's first bytes read as UTF-16 without a mark: not at all, with
// some doubt (the zeros say so but the text does not read as text), or
// without doubt.
enum class Unmarked { No, Doubtful, Certain };

Unmarked unmarkedUtf16(std::string_view head, bool more, bool& bigEndian)
{
    if (hasMark(head))
        return Unmarked::No;
    const bool cut = more || head.size() >= kUtf16Window;
    head = head.substr(0, std::min(head.size(), kUtf16Window));
    // A file of UTF-16 has a whole number of units; only the window may cut one.
    const bool oddEnd = head.size() % 2 != 0;
    head.remove_suffix(head.size() % 2);
    if (!zeroPattern(head, bigEndian))
        return Unmarked::No;
    // A couple of characters is no evidence: a record's first line is more.
    const bool enough = head.size() >= 2 * kUtf16Evidence;
    return enough && !(oddEnd && !cut) && readsAsUtf16Text(head, bigEndian, cut) ? Unmarked::Certain
                                                                                 : Unmarked::Doubtful;
}

} // namespace

bool LooksLikeUnmarkedUtf16(std::string_view head, bool& bigEndian)
{
    return unmarkedUtf16(head, false, bigEndian) == Unmarked::Doubtful;
}

const char* EncodingName(TextEncoding encoding)
{
    return namesOf(encoding).name;
}

EncodingDecision DecideEncoding(std::string_view head, bool more, EncodingChoice choice)
{
    switch (choice) {
    case EncodingChoice::Automatic:
        break;
    case EncodingChoice::Utf8:
        return {TextEncoding::Utf8, head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0};
    case EncodingChoice::Utf16:
        if (head.starts_with(kUtf16BEMark))
            return {TextEncoding::Utf16BE, kUtf16BEMark.size()};
        return {TextEncoding::Utf16LE, head.starts_with(kUtf16LEMark) ? kUtf16LEMark.size() : 0};
    case EncodingChoice::Utf16LE:
        return {TextEncoding::Utf16LE, head.starts_with(kUtf16LEMark) ? kUtf16LEMark.size() : 0};
    case EncodingChoice::Utf16BE:
        return {TextEncoding::Utf16BE, head.starts_with(kUtf16BEMark) ? kUtf16BEMark.size() : 0};
    case EncodingChoice::Windows1251:
        return {TextEncoding::Windows1251, 0};
    case EncodingChoice::Windows1252:
        return {TextEncoding::Windows1252, 0};
    case EncodingChoice::Iso8859_2:
        return {TextEncoding::Iso8859_2, 0};
    case EncodingChoice::Koi8R:
        return {TextEncoding::Koi8R, 0};
    }

    if (head.starts_with(kUtf8Mark))
        return {TextEncoding::Utf8, kUtf8Mark.size()};
    if (head.starts_with(kUtf16LEMark))
        return {TextEncoding::Utf16LE, kUtf16LEMark.size()};
    if (head.starts_with(kUtf16BEMark))
        return {TextEncoding::Utf16BE, kUtf16BEMark.size()};
    bool bigEndian = false;
    if (unmarkedUtf16(head, more, bigEndian) == Unmarked::Certain)
        return {bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE, 0};

    std::string_view window = head.substr(0, kEncodingWindow);
    bool cutByWindow = more || head.size() > kEncodingWindow;
    const auto ctrlZ = window.find(static_cast<char>(kCtrlZ));
    if (ctrlZ != std::string_view::npos) {
        window = window.substr(0, ctrlZ);
        cutByWindow = false;
    }
    return {looksLikeUtf8(window, cutByWindow) ? TextEncoding::Utf8 : TextEncoding::Windows1251, 0};
}

struct TextDecoder::Converter {
    UConverter* converter = nullptr;
    std::vector<UChar> units;
    UChar pendingLead = 0; // a lead surrogate whose trail comes with the next units

    ~Converter()
    {
        if (converter)
            ucnv_close(converter);
    }
};

TextDecoder::TextDecoder(TextEncoding encoding)
    : m_encoding(encoding)
{
    const char* name = namesOf(encoding).converter;
    if (!name)
        return;
    m_converter = std::make_unique<Converter>();
    UErrorCode error = U_ZERO_ERROR;
    m_converter->converter = ucnv_open(name, &error);
    // ICU's default answer to a fault is U+FFFD for each maximal subpart.
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("no converter for ") + name);
}

TextDecoder::~TextDecoder() = default;

void TextDecoder::Decode(std::string_view bytes, bool last, std::u32string& out)
{
    if (!m_converter) {
        // The code page: one character per byte, from the table.
        const std::size_t at = out.size();
        out.resize(at + bytes.size());
        char32_t* dst = out.data() + at;
        for (unsigned char b : bytes)
            *dst++ = CodePageToUnicode(b);
        return;
    }

    Converter& c = *m_converter;
    // No input byte gives more than one UTF-16 unit, but for a sequence left
    // from the last call, whose faults can come out now.
    c.units.resize(bytes.size() + 8);
    out.reserve(out.size() + c.units.size());
    const char* source = bytes.data();
    const char* sourceEnd = source + bytes.size();
    for (;;) {
        UChar* target = c.units.data();
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(
            c.converter, &target, c.units.data() + c.units.size(), &source, sourceEnd, nullptr, last, &error);
        const UChar* unit = c.units.data();
        for (; unit != target; ++unit) {
            if (c.pendingLead != 0) {
                const UChar lead = c.pendingLead;
                c.pendingLead = 0;
                if (U16_IS_TRAIL(*unit)) {
                    out.push_back(static_cast<char32_t>(U16_GET_SUPPLEMENTARY(lead, *unit)));
                    continue;
                }
                out.push_back(0xFFFD);
            }
            if (U16_IS_LEAD(*unit))
                c.pendingLead = *unit;
            else
                out.push_back(U16_IS_SURROGATE(*unit) ? char32_t {0xFFFD} : static_cast<char32_t>(*unit));
        }
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    if (last && c.pendingLead != 0) {
        out.push_back(0xFFFD);
        c.pendingLead = 0;
    }
}
