#include "platform/core/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t scalar(char32_t c)
{
    return U_IS_SURROGATE(c) || c > 0x10FFFF ? kReplacement : c;
}

} // namespace

std::string ToUtf8(std::u32string_view text)
{
    std::string out(text.size() * U8_MAX_LENGTH, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    std::size_t length = 0;
    for (char32_t c : text)
        U8_APPEND_UNSAFE(bytes, length, scalar(c));
    out.resize(length);
    return out;
}

void AppendUtf8(std::string& out, char32_t c)
{
    uint8_t bytes[U8_MAX_LENGTH];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, scalar(c));
    out.append(reinterpret_cast<const char*>(bytes), length);
}

std::u32string FromUtf8(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

QString ToQString(std::u32string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char32_t c : text) {
        c = scalar(c);
        if (c < 0x10000) {
            out.append(QChar(static_cast<char16_t>(c)));
        } else {
            out.append(QChar(static_cast<char16_t>(U16_LEAD(c))));
            out.append(QChar(static_cast<char16_t>(U16_TRAIL(c))));
        }
    }
    return out;
}

std::u32string FromQString(const QString& text)
{
    std::u32string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        out.push_back(U_IS_SURROGATE(c) ? kReplacement : static_cast<char32_t>(c));
    }
    return out;
}

char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

bool IsEmojiPresentation(char32_t c)
{
    return c == 0xFE0F || (c >= 0x231A && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION));
}

int CellWidth(char32_t c)
{
    if (c < 0x1100)
        return 1; // Latin, Greek, Cyrillic and the rest below the first wide block
    const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}
