/*
 * Checks ComputeStandings on small seasons built with MakeSeason, one initializer list of records
 * per race, together with the options that steer it: points scheme, best results, match key and
 * the race to stop after. Assertions read rows by key with rowOf or compare a whole table order
 * with keysInOrder. They cover per-race competitor and skipped counts, shared positions and the
 * sentences in ties. ParsePointsScheme is checked for its presets and its messages, an oversized
 * season for EOutOfResources, and StandingsHistory for cancellation and lookups. With default
 * options the expected points follow 25, 18, 15, 12, 10 and so on down to 4 for eighth.
 */
#include "season/Standings.h"

#include "SeasonBuilder.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "season/StandingsHistory.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Options with only the points scheme set; the text must parse, because the optional from
// ParsePointsScheme is dereferenced without a check.
SeasonOptions withPoints(std::string_view scheme)
{
    SeasonOptions options;
    options.points = *ParsePointsScheme(scheme);
    return options;
}

// Linear search by key; a missing row throws, so the test reports which key was absent instead of
// reading past the rows.
const StandingsRow& rowOf(const Standings& standings, std::string_view key)
{
    for (const StandingsRow& row : standings.rows) {
        if (row.key == key)
            return row;
    }
    throw std::runtime_error("no row " + std::string(key));
}

// Keys in table order, so a whole ranking is compared in one assertion.
std::vector<std::string> keysInOrder(const Standings& standings)
{
    std::vector<std::string> keys;
    for (const StandingsRow& row : standings.rows)
        keys.push_back(row.key);
    return keys;
}

struct SchemeCase {
    std::string what;
    std::string scheme;
    int position;
    int competitors; // in the race, for linear
    int points;
};

class PointsForPosition : public testing::TestWithParam<SchemeCase> { };

// Fills one race with competitors - 1 others, all placed first, then the tested record at its
// position, so a linear scheme sees the full count. The linear cases fit competitors + 1 -
// position, never below 0: fifth of five gives 5 + 1 - 5 = 1, ninth of five gives 0.
TEST_P(PointsForPosition, ScoresThePositionInTheScheme)
{
    const SchemeCase& c = GetParam();
    SeasonData season = MakeSeason({{}});
    for (int i = 1; i < c.competitors; ++i)
        season.races[0].records.push_back(MakeRecord(season, {1, U"Other " + FromUtf8(std::to_string(i))}));
    season.races[0].records.push_back(MakeRecord(season, {c.position, U"Tested"}));
    const Standings standings = ComputeStandings(season, withPoints(c.scheme));
    // The key is the name in lower case, so the record named Tested is found as tested.
    const StandingsRow& last = rowOf(standings, "tested");
    // results holds one optional entry per race; asserting first keeps the dereference below from
    // running on an empty one.
    ASSERT_TRUE(last.results[0]);
    EXPECT_EQ(last.results[0]->points, WholePoints(c.points));
}

// For each preset the cases take a last scoring place and the first place past the list, which
// must score 0; ByWhat names each case from its what text.
INSTANTIATE_TEST_SUITE_P(Schemes, PointsForPosition,
    testing::Values(SchemeCase {"f1 win", "f1", 1, 1, 25}, SchemeCase {"f1 tenth", "f1", 10, 1, 1},
        SchemeCase {"f1 past the list", "f1", 11, 1, 0}, SchemeCase {"f1 sprint first", "f1-sprint", 1, 1, 8},
        SchemeCase {"f1 sprint eighth", "f1-sprint", 8, 1, 1}, SchemeCase {"f1 sprint ninth", "f1-sprint", 9, 1, 0},
        SchemeCase {"motogp second", "motogp", 2, 1, 20}, SchemeCase {"motogp fifteenth", "motogp", 15, 1, 1},
        SchemeCase {"motogp sixteenth", "motogp", 16, 1, 0},
        SchemeCase {"motogp sprint first", "motogp-sprint", 1, 1, 12},
        SchemeCase {"motogp sprint ninth", "motogp-sprint", 9, 1, 1},
        SchemeCase {"motogp sprint tenth", "motogp-sprint", 10, 1, 0}, SchemeCase {"indycar win", "indycar", 1, 1, 50},
        SchemeCase {"indycar tenth", "indycar", 10, 1, 20}, SchemeCase {"indycar 25th", "indycar", 25, 1, 5},
        SchemeCase {"indycar 33rd", "indycar", 33, 1, 5}, SchemeCase {"indycar 34th", "indycar", 34, 1, 0},
        SchemeCase {"linear first of five", "linear", 1, 5, 5}, SchemeCase {"linear fifth of five", "linear", 5, 5, 1},
        SchemeCase {"linear past the field", "linear", 9, 5, 0}, SchemeCase {"custom fourth", "30,25,21,18", 4, 1, 18},
        SchemeCase {"custom past the list", "30,25,21,18", 5, 1, 0}),
    ByWhat {});

TEST(PointsSchemes, PresetsInTheirOrderAndEachParses)
{
    const std::vector<std::string> names = PresetSchemeNames();
    // The same order as the list in the unknown-scheme message below.
    EXPECT_EQ(names, (std::vector<std::string> {"f1", "f1-sprint", "motogp", "motogp-sprint", "indycar", "linear"}));
    for (const std::string& name : names) {
        const std::optional<PointsScheme> scheme = ParsePointsScheme(name);
        ASSERT_TRUE(scheme) << name;
        EXPECT_EQ(scheme->name, name);
        EXPECT_EQ(scheme->linear, name == "linear");
    }
    // indycar's list runs to 33 places; in a custom list spaces around items are dropped and 0 is
    // a valid value.
    EXPECT_EQ(ParsePointsScheme("indycar")->points.size(), 33u);
    EXPECT_EQ(ParsePointsScheme(" 30, 25 ,0")->points, (std::vector<int> {30, 25, 0}));
}

struct BadSchemeCase {
    std::string what;
    std::string text;
    std::string error;
};

// A custom list of count ones; ones(101) is one value past the limit of 100.
std::string ones(int count)
{
    std::string list = "1";
    for (int i = 1; i < count; ++i)
        list += ",1";
    return list;
}

class BadPointsScheme : public testing::TestWithParam<BadSchemeCase> { };

TEST_P(BadPointsScheme, NothingAndAPlainMessage)
{
    std::string error;
    // On failure the message goes to the error string and the result is empty.
    EXPECT_FALSE(ParsePointsScheme(GetParam().text, &error));
    EXPECT_EQ(error, GetParam().error);
}

// Item numbers count from 1, so 25,,15 lacks number 2 and the trailing comma in 25,18, lacks
// number 3; names keep their letter case, so F1 is unknown.
INSTANTIATE_TEST_SUITE_P(Texts, BadPointsScheme,
    testing::Values(BadSchemeCase {"empty", "", "no points scheme given"},
        BadSchemeCase {"unknown name", "F1",
            "unknown points scheme 'F1': use f1, f1-sprint, motogp, motogp-sprint, indycar, linear or a list such as "
            "25,18,15"},
        BadSchemeCase {"empty item", "25,,15", "points number 2 is missing"},
        BadSchemeCase {"trailing comma", "25,18,", "points number 3 is missing"},
        BadSchemeCase {"negative", "25,-3", "'-3' is not a whole number of 0 or more"},
        BadSchemeCase {"fraction", "25,2.5", "'2.5' is not a whole number of 0 or more"},
        BadSchemeCase {"huge", "25,99999999999", "'99999999999' is more than 100000"},
        BadSchemeCase {"too many", ones(101), "more than 100 points values"}),
    ByWhat {});

TEST(StandingsRecords, DuplicateAndNamelessRecordsSkippedAndCountedPerRace)
{
    // Five records in one race: $F00ADA with a trailing space reduces to the key ada and repeats
    // Ada, while $i and a lone space leave no name. That makes 2 competitors and 3 skipped, and
    // Ada keeps the markup of her first record.
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"$F00ADA "}, {3, U"$i"}, {4, U"Bea"}, {5, U" "}}});
    const Standings standings = ComputeStandings(season, {});
    ASSERT_EQ(standings.races.size(), 1u);
    EXPECT_EQ(standings.races[0].competitors, 2);
    EXPECT_EQ(standings.races[0].skipped, 3);
    EXPECT_EQ(keysInOrder(standings), (std::vector<std::string> {"ada", "bea"}));
    // The second record of a key in one race is never merged into the first.
    EXPECT_EQ(rowOf(standings, "ada").points, WholePoints(25));
    EXPECT_EQ(rowOf(standings, "ada").markup, U"Ada");
    // Bea scores her own place, not a place closed up.
    EXPECT_EQ(rowOf(standings, "bea").points, WholePoints(12));
}

TEST(StandingsRecords, UnclassifiedScoreNothingButStartAndSharedPlacesShare)
{
    const SeasonData season
        = MakeSeason({{{1, U"Ada"}, {3, U"Bea"}, {3, U"Cy"}, {0, U"Dee"}, {0, U"Eve", U"", U"-7000"}}, {{1, U"Dee"}}});
    const Standings standings = ComputeStandings(season, {});
    EXPECT_EQ(rowOf(standings, "bea").points, WholePoints(15));
    EXPECT_EQ(rowOf(standings, "cy").points, WholePoints(15));
    EXPECT_EQ(rowOf(standings, "bea").position, rowOf(standings, "cy").position);
    const StandingsRow& dee = rowOf(standings, "dee");
    EXPECT_EQ(dee.starts, 2);
    EXPECT_EQ(dee.points, WholePoints(25));
    ASSERT_TRUE(dee.results[0]);
    EXPECT_EQ(dee.results[0]->place, std::nullopt);
    EXPECT_EQ(dee.results[0]->points, 0);
    EXPECT_EQ(dee.results[0]->time, U"DNF");
    const StandingsRow& eve = rowOf(standings, "eve");
    EXPECT_EQ(eve.starts, 1);
    EXPECT_EQ(eve.points, WholePoints(0));
    EXPECT_EQ(eve.best, std::nullopt);
    EXPECT_FALSE(eve.results[1]);
}

TEST(StandingsRecords, LinearCountsOnlyTheRecordsThatTookPart)
{
    // Four records, one of them a second record of Ada: three took part.
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}, {3, U"ada"}, {3, U"Cy"}}});
    // Linear over the three that took part: Ada's first gives 3 and Cy's third gives 1.
    const Standings standings = ComputeStandings(season, withPoints("linear"));
    EXPECT_EQ(rowOf(standings, "ada").points, WholePoints(3));
    EXPECT_EQ(rowOf(standings, "cy").points, WholePoints(1));
}

TEST(StandingsRows, CountsBestAndShownName)
{
    // Four spellings of one name across races: colour codes, letter case, a double space and a
    // composed versus decomposed e with diaeresis all reduce to one key. Places 2, 1, 3 give 18 +
    // 25 + 15, three podiums and best 1; race four, where only Bea ran, leaves Zoe's fourth result
    // empty.
    const SeasonData season = MakeSeason(
        {{{2, U"$F00Zo\u00EB  Ruiz"}}, {{1, U"ZO\u00CB RUIZ"}}, {{3, U"$00FZoe\u0308 Ruiz"}}, {{0, U"Bea"}}});
    const Standings standings = ComputeStandings(season, {});
    const StandingsRow& zoe = standings.rows.at(0);
    EXPECT_EQ(zoe.key, "zo\xC3\xAB ruiz");
    EXPECT_EQ(zoe.points, WholePoints(18 + 25 + 15));
    EXPECT_EQ(zoe.starts, 3);
    EXPECT_EQ(zoe.wins, 1);
    EXPECT_EQ(zoe.podiums, 3);
    EXPECT_EQ(zoe.best, 1);
    // markup keeps the last race's raw text, while name is the plain form with colour codes
    // dropped, one space and the composed letter.
    EXPECT_EQ(zoe.markup, U"$00FZoe\u0308 Ruiz");
    EXPECT_EQ(zoe.name, U"Zo\u00EB Ruiz");
    EXPECT_EQ(zoe.results.size(), 4u);
    EXPECT_FALSE(zoe.results[3]);
}

TEST(StandingsRows, MatchByFieldKeysTheBracketAndShowsTheName)
{
    // Matching by the bracket field trims it, so #7 and ' #7 ' are one key; Ada wins twice for 50,
    // the shown name is the later Ada L., and Bea's empty field is skipped in race one.
    const SeasonData season = MakeSeason({{{1, U"Ada", U"#7"}, {2, U"Bea", U""}}, {{1, U"Ada L.", U" #7 "}}});
    SeasonOptions options;
    options.by = MatchBy::Field;
    const Standings standings = ComputeStandings(season, options);
    ASSERT_EQ(standings.rows.size(), 1u);
    EXPECT_EQ(standings.rows[0].key, "#7");
    EXPECT_EQ(standings.rows[0].points, WholePoints(50));
    EXPECT_EQ(standings.rows[0].markup, U"Ada L.");
    EXPECT_EQ(standings.races[0].skipped, 1);
}

TEST(StandingsBest, BestScoresCountAndEarlierRacesWinAmongEqualOnes)
{
    // Places 5, 1, 5, 8, 0 score 10, 25, 10, 4, 0. With best 2 the 25 counts, and of the two 10s
    // the one from the earlier race; best 0 and a best past the race count both count all five,
    // 49.
    const SeasonData season = MakeSeason({{{5, U"Ada"}}, {{1, U"Ada"}}, {{5, U"Ada"}}, {{8, U"Ada"}}, {{0, U"Ada"}}});
    SeasonOptions options;
    options.best = 2;
    const StandingsRow row = ComputeStandings(season, options).rows.at(0);
    EXPECT_EQ(row.points, WholePoints(25 + 10));
    std::vector<bool> counted;
    for (const auto& result : row.results)
        counted.push_back(result->counted);
    EXPECT_EQ(counted, (std::vector<bool> {true, true, false, false, false}));

    options.best = 0;
    EXPECT_EQ(ComputeStandings(season, options).rows.at(0).points, WholePoints(10 + 25 + 10 + 4));
    options.best = 9;
    EXPECT_EQ(ComputeStandings(season, options).rows.at(0).points, WholePoints(10 + 25 + 10 + 4));
}

TEST(StandingsOrder, CountbackPastSecondPlacesOverUncountedRacesToo)
{
    // Only a win scores: Ada and Bea are level on points, wins, second and
    // third places; Bea has a fourth place, Ada a fifth.
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{2, U"Ada"}, {1, U"Bea"}},
        {{3, U"Ada"}, {4, U"Bea"}, {1, U"Cy"}, {2, U"Dee"}, {3, U"Eve"}},
        {{5, U"Ada"}, {3, U"Bea"}, {1, U"Fay"}, {2, U"Gus"}, {4, U"Hal"}}});
    SeasonOptions options = withPoints("1");
    options.best = 1; // counted or not, every place is looked at
    // Cy and Fay each won once for 1 point and are level on every place, as are Dee and Gus with a
    // second each; Eve was third and Hal fourth. Level rows follow key order, and the tie sentence
    // uses the singular point.
    const Standings standings = ComputeStandings(season, options);
    EXPECT_EQ(
        keysInOrder(standings), (std::vector<std::string> {"bea", "ada", "cy", "fay", "dee", "gus", "eve", "hal"}));
    EXPECT_EQ(rowOf(standings, "bea").position, 1);
    EXPECT_EQ(rowOf(standings, "ada").position, 2);
    EXPECT_EQ(standings.ties.at(0), "Bea ahead of Ada on 4th places, 1 to 0 (both 1 point)");
}

TEST(StandingsOrder, LevelCompetitorsShareAPositionInKeyOrder)
{
    const SeasonData season = MakeSeason(
        {{{1, U"Zed"}, {2, U"bea"}, {2, U"Ada"}, {4, U"Cy"}}, {{3, U"Ada"}, {3, U"bea"}, {0, U"Dee"}, {0, U"Eve"}}});
    // Ada and bea each have a second and a third, 18 + 15 = 33, ahead of Zed's 25; Dee and Eve are
    // unclassified with 0. Level rows share a position and the next row skips, giving 1, 1, 3, 4,
    // 5, 5; tie sentences use the shown name, so bea stays lower case.
    const Standings standings = ComputeStandings(season, {});
    EXPECT_EQ(keysInOrder(standings), (std::vector<std::string> {"ada", "bea", "zed", "cy", "dee", "eve"}));
    std::vector<int> positions;
    for (const StandingsRow& row : standings.rows)
        positions.push_back(row.position);
    EXPECT_EQ(positions, (std::vector<int> {1, 1, 3, 4, 5, 5}));
    EXPECT_EQ(standings.ties,
        (std::vector<std::string> {"Ada and bea share position 1 (both 33 points, level on every place)",
            "Dee and Eve share position 5 (both 0 points, level on every place)"}));
}

TEST(StandingsOrder, TieOnWinsExplained)
{
    const SeasonData season = MakeSeason({{{1, U"Bea"}, {2, U"Ada"}}, {{2, U"Ada"}, {0, U"Bea"}}});
    // Scheme 10,5: Bea's win makes 10 and Ada's two seconds 5 + 5, so the win count decides.
    const Standings standings = ComputeStandings(season, withPoints("10,5"));
    EXPECT_EQ(keysInOrder(standings), (std::vector<std::string> {"bea", "ada"}));
    EXPECT_EQ(standings.ties, std::vector<std::string> {"Bea ahead of Ada on wins, 1 to 0 (both 10 points)"});
}

TEST(StandingsOrder, ARunOfLevelRowsExplainsEachPairByItsOwnPlaces)
{
    // All on 4 points: Ada by two wins, Bea and Cy with a win, two seconds and a third each.
    const SeasonData season
        = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}, {3, U"Cy"}}, {{1, U"Ada"}, {2, U"Cy"}, {3, U"Bea"}},
            {{1, U"Bea"}, {2, U"Cy"}, {3, U"Ada"}}, {{1, U"Cy"}, {2, U"Bea"}, {3, U"Ada"}}});
    // Scheme 2,1: Ada 2 + 2, Bea 1 + 0 + 2 + 1, Cy 0 + 1 + 1 + 2, all 4. Each adjacent pair gets
    // its own sentence: Ada over Bea on wins, then Bea and Cy with one win, two seconds and one
    // third each.
    const Standings standings = ComputeStandings(season, withPoints("2,1"));
    EXPECT_EQ(keysInOrder(standings), (std::vector<std::string> {"ada", "bea", "cy"}));
    EXPECT_EQ(standings.ties,
        (std::vector<std::string> {"Ada ahead of Bea on wins, 2 to 1 (both 4 points)",
            "Bea and Cy share position 2 (both 4 points, level on every place)"}));
}

// A file may give any whole place; countback orders those far beyond a race's
// size as it orders the rest, and their count takes no memory by their size.
TEST(StandingsOrder, PlacesFarBeyondARaceCountBackInOrder)
{
    // Cy wins both races; Ada is at place 2,000,000,000 twice, Bea once with 2,100,000,000 as her
    // other place, so Ada leads 2 to 1 on that place.
    const SeasonData season = MakeSeason({{{1, U"Cy"}, {2'000'000'000, U"Ada"}, {2'100'000'000, U"Bea"}},
        {{1, U"Cy"}, {2'000'000'000, U"Bea"}, {2'000'000'000, U"Ada"}}});
    // ru_maxrss is the process's peak resident size, in KiB on Linux; ranking may raise that peak
    // by less than 256 * 1024 KiB, that is 256 MiB.
    struct rusage before { };
    getrusage(RUSAGE_SELF, &before);
    const Standings standings = ComputeStandings(season, withPoints("10"));
    struct rusage after { };
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "peak KiB grew";
    EXPECT_EQ(keysInOrder(standings), (std::vector<std::string> {"cy", "ada", "bea"}));
    ASSERT_EQ(standings.ties.size(), 1u);
    // rfind at 0 tests the prefix; the wording of the place itself is left open.
    EXPECT_EQ(standings.ties[0].rfind("Ada ahead of Bea on ", 0), 0u) << standings.ties[0];
    EXPECT_NE(standings.ties[0].find("2 to 1"), std::string::npos) << standings.ties[0];
}

TEST(StandingsAfter, CutToTheFirstRacesWithThePositionsBefore)
{
    const SeasonData season
        = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Cy"}, {3, U"Ada"}}, {{1, U"Cy"}, {2, U"Dee"}}});

    SeasonOptions options;
    options.after = 2;
    // after = 2 ranks the first two races, yet racesInSeason still counts three. previous is the
    // position after the race before: after race 1 Ada has 25 and Bea 18, so 1 and 2, and Cy, who
    // had not run, has none.
    const Standings two = ComputeStandings(season, options);
    EXPECT_EQ(two.racesInSeason, 3);
    ASSERT_EQ(two.races.size(), 2u);
    EXPECT_EQ(keysInOrder(two), (std::vector<std::string> {"bea", "ada", "cy"}));
    EXPECT_EQ(rowOf(two, "bea").previous, 2);
    EXPECT_EQ(rowOf(two, "ada").previous, 1);
    EXPECT_EQ(rowOf(two, "cy").previous, std::nullopt);
    EXPECT_EQ(rowOf(two, "bea").results.size(), 2u);

    // With only the first race there is no earlier race, so no row has a previous position.
    options.after = 1;
    for (const StandingsRow& row : ComputeStandings(season, options).rows)
        EXPECT_EQ(row.previous, std::nullopt) << row.key;

    // 0 and any value at or past the race count rank the whole season; Cy was third after race
    // two, and Dee first ran in race three.
    for (int after : {0, 3, 99}) {
        options.after = after;
        const Standings all = ComputeStandings(season, options);
        EXPECT_EQ(all.races.size(), 3u) << after;
        EXPECT_EQ(rowOf(all, "cy").previous, 3) << after;
        EXPECT_EQ(rowOf(all, "dee").previous, std::nullopt) << after;
    }
}

TEST(StandingsSeason, NoRacesMakeAnEmptyTableAndLeftOutFilesPassThrough)
{
    // No races give an empty table, while the files left out of the season still reach the result
    // with their reasons.
    SeasonData season;
    season.folder = "/x/2026";
    season.leftOut = {{"r1.csv", "no records"}};
    const Standings standings = ComputeStandings(season, {});
    EXPECT_TRUE(standings.rows.empty());
    EXPECT_TRUE(standings.races.empty());
    EXPECT_EQ(standings.racesInSeason, 0);
    ASSERT_EQ(standings.leftOut.size(), 1u);
    EXPECT_EQ(standings.leftOut[0].reason, "no records");
}

// Most competitors starting once make a table of competitors times races far
// beyond the records: past the bound it is refused, with the figures, before
// anything is ranked.
TEST(StandingsSeason, ATablePastTheBoundIsRefusedPlainly)
{
    SeasonData season;
    season.folder = "/x/huge";
    SeasonRace& first = season.races.emplace_back();
    first.file = "r1.csv";
    // 40,000 competitors in race one and 800 one-record races make 40,000 × 801 = 32,040,000
    // cells, just over 32,000,000; without the last race 40,000 × 800 equals the bound and is
    // accepted.
    for (int i = 1; i <= 40000; ++i)
        first.records.push_back(season.Record(FromUtf8("D " + std::to_string(i)), U"", i, U""));
    for (int r = 2; r <= 801; ++r)
        season.races.push_back({"r" + std::to_string(r) + ".csv", {season.Record(U"D 1", U"", 1, U"")}});
    try {
        ComputeStandings(season, {});
        FAIL() << "no error";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(),
            "The season is too large to rank: 40,000 competitors in 801 races make a table of 32,040,000 cells, "
            "more than the 32,000,000 a season may have");
    }
    season.races.pop_back();
    EXPECT_EQ(ComputeStandings(season, {}).rows.size(), 40000u) << "one race fewer is within the bound";
}

// A run superseded by another stops: the history of a cancelled run is none.
TEST(StandingsHistoryRun, CancelledGivesNothingAndEveryCutIsALookUp)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    // With the flag already set, Compute gives nullptr instead of a history.
    const std::atomic<bool> cancelled {true};
    EXPECT_EQ(StandingsHistory::Compute(season, {}, &cancelled), nullptr);

    const std::shared_ptr<const StandingsHistory> history = StandingsHistory::Compute(season, {});
    ASSERT_NE(history, nullptr);
    // After race 1 Ada's win leads; after race 2 both have a win and a second, 43 points each, so
    // they share position 1 in key order.
    const Standings first = history->StandingsAfter(1);
    EXPECT_EQ(keysInOrder(first), (std::vector<std::string> {"ada", "bea"}));
    EXPECT_EQ(first.history, history) << "the standings know where to look up other races";
    const Standings both = first.history->StandingsAfter(2);
    EXPECT_EQ(keysInOrder(both), (std::vector<std::string> {"ada", "bea"}));
    EXPECT_EQ(both.rows[1].position, 1) << "level on points and places";
}

} // namespace
