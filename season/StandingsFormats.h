#pragma once

#include "season/Standings.h"

#include <functional>
#include <string>
#include <string_view>

class RichEditDocument;

// The table, then the tie explanations and the files left out, written into a
// results view's document (fixed pitch, aligned, the names in their markup's
// colours and styles, as WritelnNik shows them), so that text, ANSI, HTML,
// find, copy, export and print work as on a results file. Passes on
// EOutOfResources when the view is full; what was written stays.
void WriteStandings(RichEditDocument& view, const Standings& standings);
// The same for headless formats, whatever the season's size: `piece` gets
// the document each time it is full and at the end (`midLine` when the
// piece stops inside a line that the next one goes on with).
using StandingsPiece = std::function<void(const RichEditDocument& piece, bool midLine)>;
void WriteStandingsInPieces(const Standings& standings, const StandingsPiece& piece);
// {"title": ..., "rules": {...}, "adjustments": [...], "races": [...],
// "left_out": [...], "standings": [...], "ties": [...], "notes": [...]};
// each row has its shown record's "markup" and bracket "field". Points are
// numbers with the decimals they need.
std::string StandingsJson(const Standings& standings);
// The same handed to `write` a part at a time, for output of any size.
void WriteStandingsJson(const Standings& standings, const std::function<void(std::string_view)>& write);
// RFC 4180, plain names, one column per race with the points. A name or
// file name cell that begins with = + - @, a tab or a carriage return gets
// a leading single quote, so spreadsheets show it as text; numbers stay numbers.
std::string StandingsCsv(const Standings& standings);
// The standings as one HTML page (well-formed XML as well, so that tools
// that read XHTML read it): the caption and the rules line, a <table> with
// the race names as headers, a header row and name column that stay in sight
// while the table scrolls, names in their markup's colours as isolates of
// their own; then the chart (`chartSvg`, an SVG document or element; none
// when empty), the ties, the notes and the files left out. Needs no script
// and follows the reader's light or dark scheme. Handed to `write` a part at
// a time, for seasons of any size.
void WriteStandingsHtml(
    const Standings& standings, std::string_view chartSvg, const std::function<void(std::string_view)>& write);
std::string StandingsHtml(const Standings& standings, std::string_view chartSvg = {});
// Every table of the season as one HTML page, "Club Cup 2026: all tables
// after 7 of 16 races": a section per table in SeasonTables' order, each as
// StandingsHtml writes it. `shown` (with its chart) stands for its own table;
// the others are computed from `season` with `options`, one at a time.
void WriteAllStandingsHtml(const SeasonData& season, const SeasonOptions& options, const Standings& shown,
    std::string_view chartSvg, const std::function<void(std::string_view)>& write);
std::string AllStandingsHtml(
    const SeasonData& season, const SeasonOptions& options, const Standings& shown, std::string_view chartSvg = {});
// What a race's cell of the table shows: the points, "DSQ", or a
// non-finish marker as itself; in parentheses when the result does not
// count; nothing for a race not started.
std::string StandingsRaceCell(const std::optional<RaceResult>& result);
// The +/- cell: "▲2", "▼1", "=", "new", or nothing after the first race.
std::string StandingsChangeCell(const StandingsRow& row, bool afterFirstRace);
// "2026 season: standings after 7 of 12 races" (the folder's own name first),
// or with the season's title and races planned, "Club Cup 2026: standings
// after 7 of 16 races"
std::string StandingsCaption(const Standings& standings);
// "champion", "in", "out"; empty when not known
std::string ContentionWord(Contention contention);
// The Max cell: the most the row can still reach and where that leaves it,
// e.g. "161 in", "90 out", "120 champion".
std::string StandingsMaxCell(const StandingsRow& row);
// "12 races, 48 competitors; 1 file left out" ("8 teams" for the team table)
std::string StandingsStatus(const Standings& standings);
