#include "platform/core/TextSearch.h"

#include "platform/core/Unicode.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unordered_map>

namespace {

// ICU works on UTF-16: `fill` writes into `out` with room for `capacity`
// units and answers how many it needed; a second call gets them all.
template <class Fill> std::u16string grown(std::size_t capacity, Fill fill)
{
    std::u16string out(capacity, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = fill(out.data(), static_cast<int32_t>(out.size()), error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), u'\0');
        error = U_ZERO_ERROR;
        length = fill(out.data(), static_cast<int32_t>(out.size()), error);
    }
    if (U_FAILURE(error))
        return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::u16string decomposed(const UNormalizer2* nfd, const std::u16string& text)
{
    return grown(text.size() * 4 + 4, [&](char16_t* out, int32_t capacity, UErrorCode& error) {
        return unorm2_normalize(nfd, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
            reinterpret_cast<UChar*>(out), capacity, &error);
    });
}

// Text as it is compared: decomposed, folded by Unicode's full case folding
// ("ß" is "ss"), decomposed again (Unicode's canonical caseless match), so
// "é" and "e" with a combining accent are one, in any letter case.
std::u32string matchingForm(std::u32string_view text)
{
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&error);
    if (U_FAILURE(error))
        return std::u32string(text);
    const QString units = ToQString(text);
    const std::u16string source(
        reinterpret_cast<const char16_t*>(units.utf16()), static_cast<std::size_t>(units.size()));
    const std::u16string first = decomposed(nfd, source);
    const std::u16string folded = grown(first.size() * 3 + 4, [&](char16_t* out, int32_t capacity, UErrorCode& e) {
        return u_strFoldCase(reinterpret_cast<UChar*>(out), capacity, reinterpret_cast<const UChar*>(first.data()),
            static_cast<int32_t>(first.size()), U_FOLD_CASE_DEFAULT, &e);
    });
    const std::u16string result = decomposed(nfd, folded);
    return FromQString(QString::fromUtf16(result.data(), static_cast<qsizetype>(result.size())));
}

} // namespace

std::vector<TextMatch> FindIgnoringCase(std::u32string_view text, std::u32string_view needle)
{
    std::vector<TextMatch> matches;
    if (needle.empty() || text.empty())
        return matches;
    const std::u32string pattern = matchingForm(needle);
    if (pattern.empty())
        return matches;
    // As browsers find: a search typed without accents passes over them.
    const bool withoutAccents = std::none_of(pattern.begin(), pattern.end(), IsAccentMark);
    auto formOf = [withoutAccents](std::u32string_view cluster) {
        std::u32string form = matchingForm(cluster);
        if (withoutAccents)
            std::erase_if(form, IsAccentMark);
        return form;
    };

    // The text in its matching form, each of its characters knowing the
    // user-perceived character of the text it comes from.
    const std::vector<int> boundaries = GraphemeBoundaries(text);
    std::u32string hay;
    std::vector<int> origin; // by character of `hay`: the index of its cluster
    hay.reserve(text.size());
    origin.reserve(text.size());
    // Most text repeats few characters: each one's form is looked up once.
    std::unordered_map<char32_t, std::u32string> known;
    for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
        const auto start = static_cast<std::size_t>(boundaries[k]);
        const std::u32string_view cluster = text.substr(start, static_cast<std::size_t>(boundaries[k + 1]) - start);
        if (cluster.size() == 1 && cluster[0] < 0x80) {
            hay.push_back(FoldCase(cluster[0]));
            origin.push_back(static_cast<int>(k));
            continue;
        }
        std::u32string own;
        const std::u32string* form = &own;
        if (cluster.size() == 1) {
            auto [it, added] = known.try_emplace(cluster[0]);
            if (added)
                it->second = formOf(cluster);
            form = &it->second;
        } else {
            own = formOf(cluster);
        }
        hay.append(*form);
        origin.insert(origin.end(), form->size(), static_cast<int>(k));
    }

    // A match begins and ends with whole characters of the text: "s" is not
    // found in "ß", nor "e" in "é" when the search has accents of its own.
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    auto from = hay.begin();
    while (true) {
        const auto [first, last] = searcher(from, hay.end());
        if (first == hay.end())
            break;
        const auto f = static_cast<std::size_t>(first - hay.begin());
        const auto l = static_cast<std::size_t>(last - hay.begin());
        const bool whole = (f == 0 || origin[f - 1] != origin[f]) && (l == hay.size() || origin[l] != origin[l - 1]);
        if (!whole) {
            from = first + 1;
            continue;
        }
        matches.push_back(
            {boundaries[static_cast<std::size_t>(origin[f])], boundaries[static_cast<std::size_t>(origin[l - 1]) + 1]});
        from = last;
    }
    return matches;
}
