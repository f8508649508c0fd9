/*
 * Turns a competitor's name into a key for comparing names. It trims spaces and squeezes inner
 * runs of them, puts the text into Unicode NFC through ICU, then case-folds it to UTF-8. TidyName
 * does the spacing and composition, CompetitorKey builds on TidyName, and NameKey first takes the
 * visible characters of a marked-up name field with PlainName. Text that is all ASCII skips ICU at
 * both steps.
 */
#include "season/CompetitorKey.h"

#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"

#include <algorithm>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

bool isAscii(std::u32string_view text)
{
    // True for empty text too, so an empty or all-space name takes the ASCII paths below.
    return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

icu::UnicodeString toIcu(std::u32string_view text)
{
    return icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
}

std::u32string fromIcu(const icu::UnicodeString& text)
{
    std::u32string out;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        // Steps by UTF-16 units: a supplementary character takes two units, and U16_LENGTH moves
        // past both halves of the pair.
        i += U16_LENGTH(c);
    }
    return out;
}

// Spaces trimmed and inner runs made one; nothing else changes.
std::u32string squeezeSpaces(std::u32string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Only U+0020 counts, not tabs. For example, "  a   b " becomes "a b".
        if (c == U' ' && (out.empty() || out.back() == U' '))
            continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == U' ')
        out.pop_back();
    return out;
}

const icu::Normalizer2* nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

} // namespace

std::u32string TidyName(std::u32string_view text)
{
    std::u32string squeezed = squeezeSpaces(text);
    // ASCII is its own NFC.
    if (isAscii(squeezed))
        return squeezed;
    const icu::Normalizer2* normalizer = nfc();
    // When no normalizer can be had, or when normalizing fails below, the squeezed text is
    // returned without NFC rather than failing.
    if (!normalizer)
        return squeezed;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normal = normalizer->normalize(toIcu(squeezed), status);
    return U_SUCCESS(status) ? fromIcu(normal) : squeezed;
}

std::string CompetitorKey(std::u32string_view text)
{
    const std::u32string tidy = TidyName(text);
    if (isAscii(tidy)) {
        // Full folding of ASCII is lowering its capitals.
        std::string key(tidy.begin(), tidy.end());
        for (char& c : key)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return key;
    }
    icu::UnicodeString folded = toIcu(tidy);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    std::string key;
    folded.toUTF8String(key);
    return key;
}

std::string NameKey(std::u32string_view nameField)
{
    return CompetitorKey(PlainName(nameField));
}
