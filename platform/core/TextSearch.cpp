#include "platform/core/TextSearch.h"

#include "platform/core/Unicode.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

std::u32string folded(std::u32string_view text)
{
    std::u32string out(text.size(), U'\0');
    std::transform(text.begin(), text.end(), out.begin(), [](char32_t c) { return FoldCase(c); });
    return out;
}

} // namespace

std::vector<TextMatch> FindIgnoringCase(std::u32string_view text, std::u32string_view needle)
{
    std::vector<TextMatch> matches;
    if (needle.empty() || needle.size() > text.size())
        return matches;
    const std::u32string hay = folded(text);
    const std::u32string pattern = folded(needle);
    // Skips ahead by the pattern's length where it can, so a long name costs
    // less than a short one.
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    auto from = hay.begin();
    while (true) {
        const auto [first, last] = searcher(from, hay.end());
        if (first == hay.end())
            break;
        matches.push_back({static_cast<int>(first - hay.begin()), static_cast<int>(last - hay.begin())});
        from = last;
    }
    return matches;
}
