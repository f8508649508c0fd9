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
// Unicode's full case folding ("STRASSE" finds "Straße") and composed and
// decomposed forms alike (canonical equivalence: "é" finds "e" with a
// combining accent), from left to right and not overlapping (after a match
// the search goes on behind it). A needle without accents passes over the
// accents of the text (IsAccentMark), as browsers' find does: "jose" finds
// "José" and "ismail" finds "İsmail"; one with accents finds them exactly.
// A match is whole user-perceived characters of the text, never part of one.
// None for an empty needle.
std::vector<TextMatch> FindIgnoringCase(std::u32string_view text, std::u32string_view needle);
