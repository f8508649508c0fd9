#pragma once

#include <string_view>

// One line of a results file split into its fields. The fields view the line
// they were split from and are valid while it is.
struct ResultsRecord {
    std::u32string_view place; // before the first comma
    std::u32string_view time; // between the first and second commas
    std::u32string_view bracket; // between the second and third commas
    std::u32string_view name; // everything after the third comma, further commas included

    // Splits at commas from the left: each of the first three fields is the
    // text before the next comma (empty when no comma is left, which then
    // removes nothing); the name is what remains. Nothing is trimmed or unquoted.
    static ResultsRecord Split(std::u32string_view line);
};
