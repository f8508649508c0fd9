/*
 * Checks the season chart built from standings. Seasons are assembled by hand or drawn from a
 * seeded random generator, then passed through ComputeStandings and BuildChartData with the same
 * SeasonOptions. The results are compared by each line's per-race total and position, the
 * summaries and the point texts. A randomised suite re-ranks every cut of a season with a plain
 * independent method and requires the engine's standings, previous positions, counted races and
 * chart points to agree with it race by race. The colour tests check contrast ratios, how far
 * apart the palette stays under simulated colour vision deficiencies, and that a line's colour and
 * dash follow its key rather than the table order.
 */
#include "season/ChartData.h"

#include "platform/core/Unicode.h"
#include "support/CaseNames.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace {

struct Start {
    const char* name; // with markup; its key is the name folded to lower case
    // No place means the start did not finish; seasonOf records it as place 0 with the time DNF.
    std::optional<int> place;
};

// Keys drop '$' and lower-case each byte, so "Ann" gets the key "ann". Name and field keys are set
// equal, so MatchBy makes no difference for these seasons.
SeasonData seasonOf(const std::vector<std::pair<const char*, std::vector<Start>>>& races)
{
    SeasonData season;
    season.folder = "/races/2026";
    for (const auto& [file, starts] : races) {
        SeasonRace& race = season.races.emplace_back();
        race.file = file;
        for (const Start& start : starts) {
            std::string key;
            for (char c : std::string(start.name))
                if (c != '$')
                    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            SeasonRecord& record = race.records.emplace_back();
            record.name = season.texts->Text(FromUtf8(start.name));
            record.nameKey = record.fieldKey = season.texts->Key(key);
            record.place = start.place.value_or(0);
            if (!start.place)
                record.time = season.texts->Text(U"DNF");
        }
    }
    return season;
}

// Standings and chart take the same options, so a cut by after or best applies to both.
ChartData chartOf(const SeasonData& season, SeasonOptions options = {})
{
    return BuildChartData(ComputeStandings(season, options), options);
}

const ChartLine& lineOf(const ChartData& chart, const std::string& key)
{
    // Throwing rather than returning some other line makes a missing key fail the test with that
    // key named.
    for (const ChartLine& line : chart.lines)
        if (line.key == key)
            return line;
    throw std::runtime_error("no line for " + key);
}

// Totals and positions after each race, none before the first start.
std::vector<std::optional<std::pair<int, int>>> trackOf(const ChartLine& line)
{
    std::vector<std::optional<std::pair<int, int>>> track;
    for (const std::optional<ChartPoint>& point : line.after)
        track.push_back(point ? std::optional(std::pair(point->points, point->position)) : std::nullopt);
    return track;
}

using Track = std::vector<std::optional<std::pair<int, int>>>;

// Ann and Bea swap wins; Cid joins at the second race and never finishes
// better than third; Dan does not finish the last race.
SeasonData threeRaces()
{
    // "R3.CSV" checks that the ending is dropped from the label in upper case too.
    return seasonOf({
        {"r1.csv", {{"Ann", 1}, {"Bea", 2}, {"Dan", 3}}},
        {"r2.csv", {{"Bea", 1}, {"Ann", 2}, {"Cid", 3}, {"Dan", 4}}},
        {"R3.CSV", {{"Ann", 1}, {"Bea", 2}, {"Cid", 3}, {"Dan", std::nullopt}}},
    });
}

TEST(ChartData, TotalsAndPositionsAfterEachRace)
{
    const ChartData chart = chartOf(threeRaces());
    EXPECT_EQ(chart.races, (std::vector<std::string> {"r1", "r2", "R3"}));
    // Places 1, 2, 1 give 25 + 18 + 25, so the totals run 25, 43, 68.
    EXPECT_EQ(trackOf(lineOf(chart, "ann")), (Track {{{25, 1}}, {{43, 1}}, {{68, 1}}}));
    // Level with Ann after the second race on points, wins and seconds: the
    // lead is shared.
    EXPECT_EQ(trackOf(lineOf(chart, "bea")), (Track {{{18, 2}}, {{43, 1}}, {{61, 2}}}));
    // Cid did not start race 1, so he has no point there. Fifteen for third in each later race
    // makes 15 and then 30, which passes Dan's 27 in race 3.
    EXPECT_EQ(trackOf(lineOf(chart, "cid")), (Track {std::nullopt, {{15, 4}}, {{30, 3}}}));
    // Dan adds 12 for fourth to his 15, then nothing for not finishing, so he stays on 27 and
    // drops to fourth.
    EXPECT_EQ(trackOf(lineOf(chart, "dan")), (Track {{{15, 3}}, {{27, 3}}, {{27, 4}}}));
}

TEST(ChartData, DroppedResultsLeaveTheTotalAsTheStandingsCountIt)
{
    SeasonOptions best2;
    best2.best = 2;
    const ChartData chart = chartOf(threeRaces(), best2);
    // Ann's third result replaces her second once it is among her best two.
    EXPECT_EQ(trackOf(lineOf(chart, "ann")), (Track {{{25, 1}}, {{43, 1}}, {{50, 1}}}));
    // Bea keeps her earlier 18 of two equal scores: the last race is not counted.
    EXPECT_EQ(trackOf(lineOf(chart, "bea")), (Track {{{18, 2}}, {{43, 1}}, {{43, 2}}}));
    // Index 2 is the third race, and the text marks a result that the best-two rule leaves out of
    // the total.
    EXPECT_EQ(ChartPointText(chart, lineOf(chart, "bea"), 2),
        "Bea\nR3: place 2, 18 points (not counted)\nTotal 43, position 2");
    EXPECT_EQ(
        ChartPointText(chart, lineOf(chart, "dan"), 2), "Dan\nR3: not classified, 0 points\nTotal 27, position 4");
    // Cid has no record in r1, so the text gives no points and no total for that race.
    EXPECT_EQ(ChartPointText(chart, lineOf(chart, "cid"), 0), "Cid\nr1: did not start");
}

TEST(ChartData, AfterRaceKEndsTheChartThere)
{
    SeasonOptions after2;
    after2.after = 2;
    const ChartData chart = chartOf(threeRaces(), after2);
    // Cutting after race 2 drops R3 from the labels and from every line's track.
    EXPECT_EQ(chart.races, (std::vector<std::string> {"r1", "r2"}));
    EXPECT_EQ(trackOf(lineOf(chart, "ann")), (Track {{{25, 1}}, {{43, 1}}}));
    EXPECT_EQ(trackOf(lineOf(chart, "cid")), (Track {std::nullopt, {{15, 4}}}));
    // Ann and Bea are level on 43 with one win and one second each, so both share the lead and Dan
    // is third.
    EXPECT_EQ(ChartSummary(chart, ChartKind::Points),
        "Points after 2 races: Ann shares the lead with 43, Bea shares the lead with 43, Dan third with 27");
}

TEST(ChartData, SummaryNamesTheLeaderAndWhoFollows)
{
    const ChartData chart = chartOf(threeRaces());
    EXPECT_EQ(ChartSummary(chart, ChartKind::Points),
        "Points after 3 races: Ann leads with 68, Bea second with 61, Cid third with 30");
    EXPECT_EQ(ChartSummary(chart, ChartKind::Positions), "Positions after 3 races: Ann leads, Bea second, Cid third");
    // An empty season has no races, so the summary says so instead of naming anyone.
    EXPECT_EQ(ChartSummary(chartOf(seasonOf({})), ChartKind::Points), "Points: no races to chart");
    const ChartData one = chartOf(seasonOf({{"only.csv", {{"Zoë", 1}}}}));
    // One race gives the singular "race", and a name outside ASCII comes through unchanged.
    EXPECT_EQ(ChartSummary(one, ChartKind::Points), "Points after 1 race: Zoë leads with 25");
}

TEST(ChartData, TheFirstTenOfTheStandingsAreShownByDefault)
{
    // Names are dealt in reverse, so l wins and a finishes twelfth. The default keeps the first
    // ten of the standings, l down to c, and leaves b and a out.
    std::vector<Start> starts;
    static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    for (int i = 0; i < 12; ++i)
        starts.push_back({names[11 - i], i + 1});
    const ChartData chart = chartOf(seasonOf({{"r1.csv", starts}}));
    EXPECT_EQ(DefaultChartKeys(chart), (std::vector<std::string> {"l", "k", "j", "i", "h", "g", "f", "e", "d", "c"}));
}

// A season drawn at random: late starters, shared places, non-finishes,
// places past the points and records without a key.
SeasonData randomSeason(unsigned seed)
{
    // A fixed seed makes each drawn season the same on every run.
    std::mt19937 random(seed);
    SeasonData season;
    season.folder = "/races/random";
    for (int r = 0; r < 14; ++r) {
        SeasonRace& race = season.races.emplace_back();
        race.file = "r" + std::to_string(r + 1) + ".csv";
        // Each race has between 3 and 12 records.
        const int field = 3 + static_cast<int>(random() % 10);
        for (int i = 0; i < field; ++i) {
            SeasonRecord& record = race.records.emplace_back();
            // The pool of competitors grows by two each race, from 4 in the first to 20 from the
            // ninth on, so later races bring new starters. The same competitor can be drawn twice
            // in one race.
            const int who = static_cast<int>(random() % std::min(20, 4 + 2 * r));
            // About one record in 40 gets no name key.
            record.nameKey = random() % 40 == 0 ? kNoText : season.texts->Key("c" + std::to_string(who));
            // There are only five team keys, so matching by field merges several competitors into
            // one row.
            record.fieldKey = season.texts->Key("team" + std::to_string(who % 5));
            record.name = season.texts->Text(FromUtf8("C" + std::to_string(who)));
            // One record in eight is a non-finisher. The rest take places from 1 to field + 2, so
            // places repeat and can exceed the number of starters.
            if (random() % 8 != 0)
                record.place = 1 + static_cast<int>(random() % static_cast<unsigned>(field + 2));
            else
                record.time = season.texts->Text(U"DNF");
        }
    }
    return season;
}

struct AgreementCase {
    const char* what;
    const char* points;
    int best;
    MatchBy by;
    unsigned seed;
};

// One row of a table worked out plainly, from nothing, for one cut of the
// season: what the engine's history must agree with.
struct PlainRow {
    std::string key;
    int position = 0;
    int points = 0;
    std::map<std::size_t, bool> counted; // by race started: whether it counts
    std::vector<int> places; // classified places, best first
};

std::vector<PlainRow> plainTable(const SeasonData& season, const SeasonOptions& options, std::size_t races)
{
    // Rows and scores are keyed by the matched key, and both are built up over the races up to the
    // cut.
    std::map<std::string, PlainRow> rows;
    std::map<std::string, std::vector<std::pair<int, std::size_t>>> scores; // points and race
    for (std::size_t r = 0; r < races; ++r) {
        std::vector<std::pair<std::string, int>> starters;
        for (const SeasonRecord& record : season.races[r].records) {
            // The key follows options.by, so matching by field merges teammates into one row.
            const std::string& key = season.Key(options.by == MatchBy::Name ? record.nameKey : record.fieldKey);
            // Only a key's first record in a race counts; later duplicates in the same race and
            // empty keys are skipped.
            const bool seen = std::any_of(
                starters.begin(), starters.end(), [&](const auto& starter) { return starter.first == key; });
            if (!key.empty() && !seen)
                starters.emplace_back(key, record.place);
        }
        // inRace counts distinct starters, non-finishers included, and the linear scheme scales
        // from it.
        const int inRace = static_cast<int>(starters.size());
        for (const auto& [key, place] : starters) {
            const std::vector<int>& list = options.points.points;
            int points = 0;
            // Linear pays inRace - place + 1 and never less than 0: with 5 starters, second place
            // scores 4 and a place of 7 scores 0.
            if (place > 0 && options.points.linear)
                points = std::max(0, inRace - place + 1);
            else if (place > 0 && place <= static_cast<int>(list.size()))
                points = list[static_cast<std::size_t>(place - 1)];
            rows[key].key = key;
            // Every start gets a score, even 0, so non-finishers still show up in counted.
            scores[key].emplace_back(points, r);
            // Only classified places enter the countback.
            if (place > 0)
                rows[key].places.push_back(place);
        }
    }
    std::vector<PlainRow> table;
    for (auto& [key, row] : rows) {
        std::vector<std::pair<int, std::size_t>>& own = scores[key];
        // Stable sort by points, highest first. Equal scores keep race order, so with best N the
        // earlier of two equal results is the one that counts.
        std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < own.size(); ++i) {
            // A best of 0 counts every result.
            const bool counts = options.best == 0 || i < static_cast<std::size_t>(options.best);
            row.counted[own[i].second] = counts;
            row.points += counts ? own[i].first : 0;
        }
        // Places ascending, so index i compares each row's i-th best finish.
        std::sort(row.places.begin(), row.places.end());
        table.push_back(row);
    }
    // More points; then more wins, more second places and so on; then the key.
    const auto aheadOnPlaces = [](const std::vector<int>& a, const std::vector<int>& b) {
        // The first differing finish decides, and the lower place is ahead. If one list is a
        // prefix of the other, the longer one, with more classified finishes, is ahead.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a.size() > b.size();
    };
    std::sort(table.begin(), table.end(), [&](const PlainRow& a, const PlainRow& b) {
        if (a.points != b.points)
            return a.points > b.points;
        if (a.places != b.places)
            return aheadOnPlaces(a.places, b.places);
        // The key breaks any remaining tie, which makes the order total.
        return a.key < b.key;
    });
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Rows level on points and on every place share the earlier row's position. The next
        // distinct row takes its index + 1, so two tied for first are both 1 and the row after
        // them is 3.
        const bool level = i > 0 && table[i].points == table[i - 1].points && table[i].places == table[i - 1].places;
        table[i].position = level ? table[i - 1].position : static_cast<int>(i) + 1;
    }
    return table;
}

class ChartAgreement : public testing::TestWithParam<AgreementCase> { };

// The engine ranks the races once, one after another; the table after every
// race, the +/- column and the chart must say what a plain ranking of the
// season cut there says.
TEST_P(ChartAgreement, EveryRaceAsAPlainRankingOfTheSeasonCutThere)
{
    const AgreementCase& c = GetParam();
    const SeasonData season = randomSeason(c.seed);
    SeasonOptions options;
    options.points = *ParsePointsScheme(c.points);
    options.best = c.best;
    options.by = c.by;
    const ChartData chart = chartOf(season, options);
    ASSERT_EQ(chart.races.size(), season.races.size());
    // Holds each key's position from the previous cut. It starts empty, so no row has a previous
    // position after race 1.
    std::map<std::string, int> before;
    for (std::size_t race = 0; race < season.races.size(); ++race) {
        const std::string when = "after race " + std::to_string(race + 1);
        // Each cut reruns the standings from scratch with after set, while the chart comes from
        // one run over the whole season.
        SeasonOptions cut = options;
        cut.after = static_cast<int>(race) + 1;
        const Standings after = ComputeStandings(season, cut);
        const std::vector<PlainRow> plain = plainTable(season, options, race + 1);
        // Stops this race's checks when the row counts differ, since the rows would otherwise be
        // compared out of step.
        ASSERT_EQ(after.rows.size(), plain.size()) << when;
        std::size_t present = 0;
        // A line has a point for a race only once its competitor has started, so the count of
        // points must equal the plain table's rows.
        for (const ChartLine& line : chart.lines)
            present += line.after[race].has_value();
        EXPECT_EQ(present, plain.size()) << when;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const StandingsRow& row = after.rows[i];
            const PlainRow& expected = plain[i];
            ASSERT_EQ(row.key, expected.key) << when << ", row " << i + 1;
            // Standings points pass through WholePoints before comparing, while chart points are
            // compared with the plain integer.
            EXPECT_EQ(std::pair(row.position, row.points), std::pair(expected.position, WholePoints(expected.points)))
                << row.key << " " << when;
            const auto previous = before.find(row.key);
            // previous must be empty for a key that had no row in the last cut.
            EXPECT_EQ(row.previous, previous == before.end() ? std::nullopt : std::optional(previous->second))
                << row.key << " " << when;
            std::map<std::size_t, bool> counted;
            // Maps each started race to whether the best rule counts it, in the same form as the
            // plain row.
            for (const RaceResults::Started& started : row.results.StartedRaces())
                counted[started.race] = started.counted;
            EXPECT_EQ(counted, expected.counted) << row.key << " " << when;
            const std::optional<ChartPoint>& point = lineOf(chart, row.key).after[race];
            ASSERT_TRUE(point) << row.key << " " << when;
            EXPECT_EQ(std::pair(point->points, point->position), std::pair(expected.points, expected.position))
                << row.key << " " << when;
        }
        // The plain table, not the engine's, provides the expected previous positions for the next
        // race.
        before.clear();
        for (const PlainRow& row : plain)
            before[row.key] = row.position;
    }
}

// The cases vary the scheme, the best count and the matching, each on its own seed.
INSTANTIATE_TEST_SUITE_P(ChartData, ChartAgreement,
    testing::Values(AgreementCase {"f1 every race", "f1", 0, MatchBy::Name, 1},
        AgreementCase {"f1 best 3", "f1", 3, MatchBy::Name, 2},
        AgreementCase {"linear best 5", "linear", 5, MatchBy::Name, 3},
        AgreementCase {"flat points by field", "1,1,1", 0, MatchBy::Field, 4},
        AgreementCase {"indycar best 1", "indycar", 1, MatchBy::Name, 5}),
    [](const testing::TestParamInfo<AgreementCase>& info) { return CaseName(info.param.what); });

struct LabelCase {
    std::string file;
    std::string label;
};

class RaceLabels : public testing::TestWithParam<LabelCase> { };

// Only one trailing ".csv", in any case, is removed. A name that is only ".csv" keeps it.
TEST_P(RaceLabels, DropOnlyTheCsvEnding)
{
    EXPECT_EQ(RaceLabel(GetParam().file), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(ChartData, RaceLabels,
    testing::Values(LabelCase {"r1.csv", "r1"}, LabelCase {"Race 3.CSV", "Race 3"}, LabelCase {"a.csv.csv", "a.csv"},
        LabelCase {"notes.txt", "notes.txt"}, LabelCase {".csv", ".csv"}),
    [](const testing::TestParamInfo<LabelCase>& info) { return SpelledOut(info.param.file); });

// All three channels are full, so this is white whatever the channel order.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kDarkGrey = 0x303030;

TEST(ChartColors, ContrastRatioIsWcags)
{
    // The ratio is symmetric and runs from 1 for equal colours to 21 for black against white.
    EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, kWhite), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, clBlack), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(0x123456, 0x123456), 1.0);
    // #777777 on white: the well-known 4.48.
    EXPECT_NEAR(ContrastRatio(0x777777, kWhite), 4.48, 0.005);
    // Pure red on white: 4.0; green weighs most.
    EXPECT_NEAR(ContrastRatio(clRed, kWhite), 4.0, 0.005);
    EXPECT_NEAR(ContrastRatio(clLime, clBlack), 15.3, 0.005);
}

TEST(ChartColors, EveryColourReadsOnTheBackgroundItIsDrawnOn)
{
    for (TColor background : {kWhite, 0xF0F0F0, 0x808080, kDarkGrey, 0x000000}) {
        for (TColor color : ChartPalette()) {
            // Each palette colour must reach 3:1 on white by itself.
            EXPECT_GE(ContrastRatio(color, kWhite), 3.0) << std::hex << color;
            // ChartColorOn adjusts a colour for the background. The result must reach 3:1 there,
            // and any colour that already does must stay as it is.
            const TColor shown = ChartColorOn(color, background);
            EXPECT_GE(ContrastRatio(shown, background), 3.0) << std::hex << color << " on " << background;
            if (ContrastRatio(color, background) >= 3.0) {
                EXPECT_EQ(shown, color) << "a colour that reads stays as it is";
            }
        }
    }
}

TEST(ChartColors, ALineKeepsItsColourWhenTheOrderChanges)
{
    // Plain names all take palette colours; points that grow with the place
    // turn the order round.
    const SeasonData season = seasonOf(
        {{"r1.csv", {{"Dan", 1}, {"Ann", 2}, {"Bea", 3}}}, {"r2.csv", {{"Dan", 1}, {"Ann", 2}, {"Bea", 3}}}});
    SeasonOptions upsideDown;
    // Paying 1, 5 and 9 rewards worse places, so Bea leads on 18 instead of Dan on 2.
    upsideDown.points = *ParsePointsScheme("1,5,9");
    auto colourOf = [](const ChartData& chart) {
        std::map<std::string, TColor> byKey;
        // LineColors gives one colour per line in chart.lines order; re-keying lets charts with
        // different orders be compared.
        const std::vector<TColor> colors = LineColors(chart);
        for (std::size_t i = 0; i < chart.lines.size(); ++i)
            byKey[chart.lines[i].key] = colors[i];
        return byKey;
    };
    const ChartData f1 = chartOf(season);
    const ChartData flat = chartOf(season, upsideDown);
    ASSERT_NE(f1.lines.front().key, flat.lines.front().key);
    // Equal maps mean every key kept its colour even though the lines were reordered.
    EXPECT_EQ(colourOf(f1), colourOf(flat));
}

// Colours as people with a dichromacy see them: Machado, Oliveira and
// Fernandes' matrices at full severity, applied to linear RGB.
std::array<double, 3> Seen(TColor color, char kind)
{
    // Turns an sRGB channel into linear light, with a straight segment for the darkest values.
    auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // TColor holds red in the low byte, green in the next and blue in the third.
    const std::array<double, 3> rgb {linear(color & 0xFF), linear((color >> 8) & 0xFF), linear((color >> 16) & 0xFF)};
    static const std::map<char, std::array<std::array<double, 3>, 3>> matrices {
        {'p', {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
        {'d', {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
        {'t', {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
    };
    // 'n' applies no simulation and gives normal vision in linear RGB.
    if (kind == 'n')
        return rgb;
    std::array<double, 3> seen {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            seen[i] += matrices.at(kind)[i][j] * rgb[j];
    for (double& c : seen)
        c = std::clamp(c, 0.0, 1.0);
    return seen;
}

std::array<double, 3> Lab(const std::array<double, 3>& rgb)
{
    // Linear RGB to XYZ, with x and z divided by the white point's so that white maps to 1 in all
    // three.
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    // Lab's transfer function: a cube root above a small threshold and a straight line below it.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

TEST(ChartColors, TwelveColoursToldApartAlsoWithAColourVisionDeficiency)
{
    const std::vector<TColor>& palette = ChartPalette();
    ASSERT_GE(palette.size(), 12u);
    for (char kind : {'n', 'p', 'd', 't'}) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                const std::array<double, 3> a = Lab(Seen(palette[i], kind)), b = Lab(Seen(palette[j], kind));
                // Plain Euclidean distance in Lab for every pair of palette colours.
                const double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
                // Pairs must be at least 25 apart for normal vision and at least 12 under each
                // simulation.
                EXPECT_GE(distance, kind == 'n' ? 25.0 : 12.0)
                    << kind << ": " << std::hex << palette[i] << " and " << palette[j];
            }
        }
    }
}

// A season of `competitors` over `races`, places dealt at random; some
// miss a race, so that lines start late.
SeasonData shuffledSeason(int races, int competitors, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<int> order(static_cast<std::size_t>(competitors));
    std::iota(order.begin(), order.end(), 0);
    SeasonData season;
    season.folder = "/races/2026";
    for (int r = 0; r < races; ++r) {
        // A new shuffle for each race deals the places at random.
        std::shuffle(order.begin(), order.end(), random);
        SeasonRace& race = season.races.emplace_back();
        race.file = "r" + std::to_string(r + 1) + ".csv";
        for (int c = 0; c < competitors; ++c) {
            // The skipped slot moves with r, and each slot holds a shuffled driver, so different
            // drivers miss different races and some lines start late. Because place stays c + 1,
            // the skipped slot also leaves a gap in the places.
            if ((c + r) % 7 == 3)
                continue;
            const std::string name = "driver" + std::to_string(order[static_cast<std::size_t>(c)]);
            SeasonRecord& record = race.records.emplace_back();
            record.name = season.texts->Text(FromUtf8(name));
            record.nameKey = record.fieldKey = season.texts->Key(name);
            record.place = c + 1;
        }
    }
    return season;
}

std::map<std::string, TColor> coloursByKey(const ChartData& chart)
{
    std::map<std::string, TColor> byKey;
    // LineStyles is called with no drawn lines, and only the colours are kept.
    const std::vector<LineStyle> styles = LineStyles(chart, {});
    for (std::size_t i = 0; i < chart.lines.size(); ++i)
        byKey[chart.lines[i].key] = styles[i].color;
    return byKey;
}

TEST(ChartColors, ACompetitorKeepsTheirColourAsRacesComeAndTheTableStepsBack)
{
    // Ten races of thirty drivers give the colours every race's table to stay stable against.
    const SeasonData whole = shuffledSeason(10, 30, 7);
    const std::map<std::string, TColor> final = coloursByKey(chartOf(whole));
    for (int after = 1; after < 10; ++after) {
        // Stepping back to race K, and the season as it was when race K came in.
        SeasonOptions options;
        options.after = after;
        // The season cut to its first K races, as it stood when race K came in, unlike the whole
        // season stepped back through options.after.
        SeasonData early = whole;
        early.races.resize(static_cast<std::size_t>(after));
        // Both ways of ending at race K must give every key the colour it has in the full chart.
        for (const ChartData& chart : {chartOf(whole, options), chartOf(early)})
            for (const auto& [key, colour] : coloursByKey(chart))
                EXPECT_EQ(colour, final.at(key)) << key << " after " << after;
    }
    // Nor do other points or best results change them.
    SeasonOptions other;
    // Linear points with best 4 reorder the table but must not recolour it.
    other.points = *ParsePointsScheme("linear");
    other.best = 4;
    EXPECT_EQ(coloursByKey(chartOf(whole, other)), final);
}

TEST(ChartColors, NoTwoDrawnLinesShareAColourUntilThePaletteRunsOut)
{
    // Twenty seeds at every cut try many different table orders.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const SeasonData season = shuffledSeason(12, 25, seed);
        for (int after = 1; after <= 12; ++after) {
            SeasonOptions options;
            options.after = after;
            const ChartData chart = chartOf(season, options);
            // The table's first ten, then fourteen lines.
            for (std::size_t count : {std::size_t(10), std::size_t(14)}) {
                std::vector<std::size_t> drawn;
                // The drawn lines are the table's first count lines, or all of them when there are
                // fewer.
                for (std::size_t i = 0; i < count && i < chart.lines.size(); ++i)
                    drawn.push_back(i);
                const std::vector<LineStyle> styles = LineStyles(chart, drawn);
                std::set<TColor> colours;
                std::set<std::pair<TColor, int>> looks;
                for (std::size_t i : drawn) {
                    colours.insert(styles[i].color);
                    looks.emplace(styles[i].color, styles[i].dash);
                }
                // Colour and dash together must differ for every drawn line.
                EXPECT_EQ(looks.size(), drawn.size()) << "seed " << seed << " after " << after;
                // Colours must be distinct up to the palette's size; beyond it lines share colours
                // and are told apart by dash.
                EXPECT_EQ(colours.size(), std::min(drawn.size(), ChartPalette().size()))
                    << "seed " << seed << " after " << after;
            }
        }
    }
}

} // namespace
