#pragma once

#include <string>
#include <string_view>

// Who is who across races: names that differ only in markup, letter case,
// spacing or Unicode composition are one competitor.

// Trimmed of spaces at both ends, inner runs of spaces made one, NFC.
std::u32string TidyName(std::u32string_view text);
// TidyName, then full Unicode case folding; UTF-8. Empty when nothing but
// spaces is left.
std::string CompetitorKey(std::u32string_view text);
// The key of a name field: CompetitorKey of the characters its markup shows.
std::string NameKey(std::u32string_view nameField);
