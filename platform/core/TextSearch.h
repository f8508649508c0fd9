#pragma once

#include <string_view>
#include <vector>

// Finding text in the results view's characters, letter case ignored.

struct TextMatch {
    int start = 0;
    int end = 0; // exclusive

    bool operator==(const TextMatch&) const = default;
};

// Every place where `needle` stands in `text`, letter case ignored by
// Unicode's simple case folding (FoldCase), from left to right and not
// overlapping (after a match the search goes on behind it). None for an
// empty needle.
std::vector<TextMatch> FindIgnoringCase(std::u32string_view text, std::u32string_view needle);
