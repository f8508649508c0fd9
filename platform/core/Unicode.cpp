#include "platform/core/Unicode.h"

#include <algorithm>
#include <cstdio>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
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

bool IsAccentMark(char32_t c)
{
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    if (c < 0x300)
        return false;
    // A mark that accents stacks on its letter in a class of its own; a mark
    // of class zero (most vowel signs) is part of spelling the letter.
    switch (u_getCombiningClass(static_cast<UChar32>(c))) {
    case 0:
    case 8: // kana voicing marks: they make another syllable
    case 9: // viramas
    case 84: // Telugu length marks
    case 91:
    case 103: // Thai and Lao vowels below
    case 118:
    case 129: // Tibetan vowels
    case 130:
    case 132:
        return false;
    default:
        return true;
    }
}

bool IsDirectionControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

char32_t ControlPicture(char32_t c)
{
    if (c == U'\t' || (c >= 0x20 && c < 0x7F) || c >= 0xA0)
        return c;
    if (c < 0x20)
        return 0x2400 + c;
    // The Cyrillic code page's one undefined byte decodes to a C1 control.
    return c == 0x7F ? 0x2421 : kReplacement;
}

void AppendShown(std::string& out, char32_t c)
{
    if (!IsDirectionControl(c)) {
        AppendUtf8(out, ControlPicture(c));
        return;
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    out += "\u27e8";
    out += name;
    out += "\u27e9";
}

QString ShownText(const QString& text)
{
    // Most names hold nothing to show otherwise: they come back as they are.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar unit) {
        const char32_t c = unit.unicode();
        return ControlPicture(c) != c || IsDirectionControl(c);
    });
    if (plain)
        return text;
    std::string shown;
    for (char32_t c : FromQString(text))
        AppendShown(shown, c);
    return QString::fromStdString(shown);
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

std::vector<int> GraphemeBoundaries(std::u32string_view text)
{
    std::vector<int> boundaries {0};
    if (text.empty())
        return boundaries;
    // ICU breaks UTF-16; the positions are mapped back to characters.
    const QString units = ToQString(text);
    std::vector<int> columnOfUnit(static_cast<std::size_t>(units.size()) + 1);
    int unit = 0;
    for (std::size_t column = 0; column < text.size(); ++column) {
        columnOfUnit[static_cast<std::size_t>(unit)] = static_cast<int>(column);
        unit += scalar(text[column]) > 0xFFFF ? 2 : 1;
    }
    columnOfUnit[static_cast<std::size_t>(unit)] = static_cast<int>(text.size());
    // Opening an iterator costs far more than giving one new text: each
    // thread keeps one.
    struct Iterator {
        UBreakIterator* breaks = nullptr;
        Iterator()
        {
            UErrorCode error = U_ZERO_ERROR;
            breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &error);
            if (U_FAILURE(error))
                breaks = nullptr;
        }
        ~Iterator()
        {
            if (breaks)
                ubrk_close(breaks);
        }
    };
    thread_local const Iterator iterator;
    UBreakIterator* breaks = iterator.breaks;
    UErrorCode error = U_ZERO_ERROR;
    if (breaks)
        ubrk_setText(breaks, reinterpret_cast<const UChar*>(units.utf16()), static_cast<int32_t>(units.size()), &error);
    if (!breaks || U_FAILURE(error)) {
        // No break data: every character stands alone.
        boundaries.resize(text.size() + 1);
        for (std::size_t i = 0; i < boundaries.size(); ++i)
            boundaries[i] = static_cast<int>(i);
        return boundaries;
    }
    for (int32_t at = ubrk_next(breaks); at != UBRK_DONE; at = ubrk_next(breaks))
        boundaries.push_back(columnOfUnit[static_cast<std::size_t>(at)]);
    // The iterator keeps no hold on a text that is gone.
    ubrk_setText(breaks, nullptr, 0, &error);
    return boundaries;
}

std::u32string Composed(std::u32string_view text)
{
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error))
        return std::u32string(text);
    const QString units = ToQString(text);
    const auto* source = reinterpret_cast<const UChar*>(units.utf16());
    const auto length = static_cast<int32_t>(units.size());
    if (unorm2_isNormalized(nfc, source, length, &error) && U_SUCCESS(error))
        return std::u32string(text);
    error = U_ZERO_ERROR;
    // A few characters (composition exclusions) come out as two or three.
    std::vector<UChar> out(static_cast<std::size_t>(length) * 3 + 1);
    const int32_t written = unorm2_normalize(nfc, source, length, out.data(), static_cast<int32_t>(out.size()), &error);
    if (U_FAILURE(error))
        return std::u32string(text);
    return FromQString(QString(reinterpret_cast<const QChar*>(out.data()), written));
}

int TextCells(std::u32string_view text)
{
    int cells = 0;
    bool joined = false; // after a zero-width joiner: part of the character before
    bool flagHalf = false; // after the first of a pair of regional indicators
    for (char32_t c : text) {
        if (c < 0x300) {
            cells += 1;
            joined = flagHalf = false;
            continue;
        }
        const auto type = u_charType(static_cast<UChar32>(c));
        // Marks, joiners, variation selectors and skin tones belong to the
        // character before them.
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR
            || (c >= 0x1F3FB && c <= 0x1F3FF)) {
            joined = c == 0x200D;
            continue;
        }
        if (joined) {
            joined = false;
            continue;
        }
        if (c >= 0x1F1E6 && c <= 0x1F1FF) {
            flagHalf = !flagHalf;
            cells += flagHalf ? 2 : 0;
            continue;
        }
        flagHalf = false;
        cells += CellWidth(c) == 2 || IsEmojiPresentation(c) ? 2 : 1;
    }
    return cells;
}
