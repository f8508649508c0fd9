#include "platform/core/TextSearch.h"

#include "platform/core/CodePage.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

std::string folded(std::string_view text)
{
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(),
        [](char c) { return static_cast<char>(FoldCase(static_cast<unsigned char>(c))); });
    return out;
}

} // namespace

std::vector<TextMatch> FindIgnoringCase(std::string_view text, std::string_view needle)
{
    std::vector<TextMatch> matches;
    if (needle.empty() || needle.size() > text.size())
        return matches;
    const std::string hay = folded(text);
    const std::string pattern = folded(needle);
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
