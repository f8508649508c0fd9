/*
 * Checks the season rules file and the standings it drives: the fixed-point Points and how they
 * print, ParseSeasonRules' positioned error messages, the reading of every key, and
 * ReadSeasonRules' size and file-type checks. The scoring tests cover weights, per-race schemes,
 * disqualifications, adjustments, drop blocks, and the most each competitor can still reach.
 * Seasons are written in MakeSeason's shorthand and rules as TOML passed to ruled. The last test
 * draws 300 seasons with rules at random and compares the engine's standings row by row with
 * plainRuled, a separate and slower reckoning of the same table.
 */
#include "season/SeasonRules.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "results/TestFiles.h"
#include "season/RulesBuilder.h"
#include "season/SeasonBuilder.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

namespace {

// Cases named by their `name`.
template <typename Case> auto byName()
{
    // Names each case through CaseName, for the suites whose case struct has `name` where the
    // others have `what`.
    return [](const testing::TestParamInfo<Case>& info) { return CaseName(info.param.name); };
}

TEST(PointsValues, ShownWithTheDecimalsTheyNeed)
{
    // Points are hundredths, so 9000 shows as 90 and 5 as 0.05. Trailing zeros are dropped, and
    // the sign is kept on values below one, as in -0.5.
    const std::pair<Points, const char*> cases[] = {{0, "0"}, {9000, "90"}, {7250, "72.5"}, {125, "1.25"}, {5, "0.05"},
        {-500, "-5"}, {-50, "-0.5"}, {-1025, "-10.25"}};
    for (const auto& [points, text] : cases) {
        EXPECT_EQ(FormatPoints(points), text);
        EXPECT_DOUBLE_EQ(PointsAsDouble(points), std::stod(text));
    }
}

struct BadRulesCase {
    const char* name;
    std::string toml;
    std::string message;
};

class BadRules : public testing::TestWithParam<BadRulesCase> { };

TEST_P(BadRules, OneMessageWithLineAndColumn)
{
    std::variant<SeasonRules, std::string> rules = ParseSeasonRules(GetParam().toml);
    ASSERT_TRUE(std::holds_alternative<std::string>(rules));
    EXPECT_EQ(std::get<std::string>(rules), GetParam().message);
}

std::string entries(const char* entry, int count)
{
    std::string toml;
    for (int i = 0; i < count; ++i)
        toml += std::string(entry) + "\nwho = \"x\"\n";
    return toml;
}

// Each message starts with the file name and the line and column of the offending key or value; in
// best = "six" the value starts at column 8. Errors about a whole entry, such as a missing who or
// races, point at the file's first line, 1:1.
INSTANTIATE_TEST_SUITE_P(Files, BadRules,
    testing::Values(BadRulesCase {"syntax", "title = \"Cup\"\nbest = \n",
                        "season.toml:2:8: Error while parsing key-value pair: expected value, saw '\\n'"},
        BadRulesCase {"duplicate key", "best = 1\nbest = 2",
            "season.toml:2:8: Error while parsing key-value pair: cannot redefine existing integer 'best'"},
        BadRulesCase {"unknown key", "title = \"Cup\"\ntitel = \"Cup\"", "season.toml:2:1: unknown key 'titel'"},
        BadRulesCase {"unknown key in an entry", "[[race]]\nrace = 1\nwieght = 2",
            "season.toml:3:1: unknown key 'wieght' in [[race]]"},
        BadRulesCase {"wrong type", "best = \"six\"", "season.toml:1:8: best must be a whole number"},
        BadRulesCase {"negative weight", "[[race]]\nrace = 2\nweight = -1",
            "season.toml:3:10: weight must be a number of 0 or more"},
        BadRulesCase {"weight of text", "[[race]]\nrace = 2\nweight = \"2\"",
            "season.toml:3:10: weight must be a number of 0 or more"},
        BadRulesCase {"weight past the bound", "[[race]]\nrace = 2\nweight = 100.5",
            "season.toml:3:10: weight must be at most 100"},
        BadRulesCase {"three decimals", "[[race]]\nrace = 2\nweight = 0.333",
            "season.toml:3:10: weight may have at most two decimals"},
        BadRulesCase {
            "points past the bound", "points = [30, 1000001]", "season.toml:1:15: points must be from 0 to 1000000"},
        BadRulesCase {"an unknown scheme", "points = \"f2\"",
            "season.toml:1:10: points: unknown points scheme 'f2': use f1, f1-sprint, motogp, motogp-sprint, "
            "indycar, linear or a list such as 25,18,15"},
        BadRulesCase {"adjustment past the bound", "[[adjust]]\nwho = \"Ada\"\npoints = -1000000.5",
            "season.toml:3:10: points must be at least -1000000"},
        BadRulesCase {"match", "match = \"team\"", "season.toml:1:9: match must be \"name\" or \"field\""},
        BadRulesCase {"race number zero", "[[race]]\nrace = 0", "season.toml:2:8: race must be from 1 to 100000"},
        BadRulesCase {"a race in two blocks", "[[drop]]\nraces = \"1-7\"\nbest = 4\n[[drop]]\nraces = \"7,9\"",
            "season.toml:5:9: race 7 is in two [[drop]] blocks"},
        BadRulesCase {"races backwards", "[[drop]]\nraces = \"7-1\"", "season.toml:2:9: races: 7-1 runs backwards"},
        BadRulesCase {"races not numbers", "[[drop]]\nraces = \"1-x\"",
            "season.toml:2:9: races must be race numbers such as \"3\", \"1-7\" or \"1,3,5-7\""},
        BadRulesCase {"a drop without races", "[[drop]]\nbest = 4", "season.toml:1:1: [[drop]] needs races"},
        BadRulesCase {"an adjustment without who", "[[adjust]]\npoints = 1",
            "season.toml:1:1: [[adjust]] needs either who or team"},
        BadRulesCase {"a disqualification without a race", "[[adjust]]\nwho = \"Ada\"\ndisqualified = true",
            "season.toml:1:1: a disqualification needs the race"},
        BadRulesCase {"a table in place of entries", "[race]\nrace = 1",
            "season.toml:1:1: race must be written as [[race]] entries"},
        BadRulesCase {"text too long", "title = \"" + std::string(1001, 'a') + "\"",
            "season.toml:1:9: title is longer than 1000 characters"},
        BadRulesCase {
            "too many entries", entries("[[entrant]]", 1001), "season.toml:2001:1: more than 1000 [[entrant]] entries"},
        BadRulesCase {"teams from elsewhere", "[teams]\nfrom = \"car\"",
            "season.toml:2:8: from must be \"field\" or \"entrants\""},
        BadRulesCase {
            "a count past the bound", "[teams]\ncount = 1001", "season.toml:2:9: count must be from 0 to 1000"},
        BadRulesCase {"unknown key in teams", "[teams]\nbest = 2", "season.toml:2:1: unknown key 'best' in [teams]"},
        BadRulesCase {
            "unknown key in classes", "[classes]\ncount = 2", "season.toml:2:1: unknown key 'count' in [classes]"},
        BadRulesCase {"classes as a value", "classes = \"field\"",
            "season.toml:1:11: classes must be written as a [classes] section"},
        BadRulesCase {"both who and team", "[[adjust]]\nwho = \"Ada\"\nteam = \"Red\"\npoints = 1",
            "season.toml:1:1: [[adjust]] needs either who or team"},
        BadRulesCase {"a team disqualified", "[[adjust]]\nteam = \"Red\"\nrace = 1\ndisqualified = true",
            "season.toml:1:1: a team cannot be disqualified: disqualify its competitor"},
        BadRulesCase {"an entry from race 0", "[[entrant]]\nwho = \"Ada\"\nfrom = 0",
            "season.toml:3:8: from must be from 1 to 100000"},
        BadRulesCase {"a class of a number", "[[entrant]]\nwho = \"Ada\"\nclass = 2",
            "season.toml:3:9: class must be text in quotes"}),
    byName<BadRulesCase>());

TEST(SeasonRulesFile, EveryKeyRead)
{
    const SeasonRules rules = parsed(R"(title = "Club Cup 2026"
points = [30, 25, 21]
best = 6
match = "field"
planned = 16
[[drop]]
races = "1,3,5-7"
best = 2
[[race]]
race = "round 8"
points = "f1-sprint"
weight = 0.5
[[adjust]]
who = "Ada Lee"
race = 3
points = 1.25
reason = "fastest lap"
[[adjust]]
who = "Bea"
race = "round 4"
disqualified = true
[[entrant]]
who = "zoe"
name = "$F00Zoë"
[[entrant]]
who = "zoe"
team = "Comet"
class = "Am"
from = "round 5"
[[adjust]]
team = "Comet"
points = -2
[teams]
from = "entrants"
count = 2
[classes]
from = "field"
)");
    EXPECT_EQ(rules.title, "Club Cup 2026");
    EXPECT_EQ(rules.points->points, (std::vector<int> {30, 25, 21}));
    EXPECT_EQ(rules.best, 6);
    EXPECT_EQ(rules.by, MatchBy::Field);
    EXPECT_EQ(rules.planned, 16);
    ASSERT_EQ(rules.drops.size(), 1u);
    // The range 5-7 expands inclusively, so "1,3,5-7" gives five races.
    EXPECT_EQ(rules.drops[0].races, (std::vector<int> {1, 3, 5, 6, 7}));
    EXPECT_EQ(rules.drops[0].best, 2);
    ASSERT_EQ(rules.races.size(), 1u);
    EXPECT_EQ(rules.races[0].race.name, "round 8");
    EXPECT_EQ(rules.races[0].points->name, "f1-sprint");
    EXPECT_EQ(rules.races[0].weight, P(0.5));
    // A [[race]] entry without a weight leaves it unset, not 1.
    EXPECT_EQ(parsed("[[race]]\nrace = 1").races[0].weight, std::nullopt);
    ASSERT_EQ(rules.adjustments.size(), 3u);
    EXPECT_EQ(rules.adjustments[2].team, "Comet");
    // An adjustment for a team leaves who empty; a block may name one or the other, not both.
    EXPECT_EQ(rules.adjustments[2].who, "");
    EXPECT_EQ(rules.teams->from, GroupFrom::Entrants);
    EXPECT_EQ(rules.teams->count, 2);
    EXPECT_EQ(rules.classes, GroupFrom::Field);
    EXPECT_EQ(parsed("[teams]").teams->count, 0);
    EXPECT_EQ(rules.adjustments[0].race->number, 3);
    EXPECT_EQ(rules.adjustments[0].points, P(1.25));
    EXPECT_EQ(rules.adjustments[0].reason, "fastest lap");
    EXPECT_TRUE(rules.adjustments[1].disqualified);
    ASSERT_EQ(rules.entrants.size(), 2u);
    // Entrant names keep their markup as written.
    EXPECT_EQ(rules.entrants[0].name, U"$F00Zo\u00EB");
    EXPECT_EQ(rules.entrants[0].from, std::nullopt);
    EXPECT_EQ(rules.entrants[1].team, "Comet");
    EXPECT_EQ(rules.entrants[1].group, "Am");
    EXPECT_EQ(rules.entrants[1].from->name, "round 5");
}

TEST(SeasonRulesFile, ALargeFileIsRefusedUnread)
{
    TempDir dir;
    std::string toml = "title = \"Cup\"\n";
    // The text is one full kSeasonRulesLimit of comment characters after the title line, so it
    // goes past the limit and is refused. Cut back to the limit, it is read, title and all.
    toml += std::string(kSeasonRulesLimit, '#');
    EXPECT_EQ(std::get<std::string>(ReadSeasonRules(dir.Write("season.toml", toml))), "season.toml: larger than 1 MB");
    toml.resize(kSeasonRulesLimit);
    EXPECT_EQ(std::get<SeasonRules>(ReadSeasonRules(dir.Write("season.toml", toml))).title, "Cup");
}

TEST(SeasonRulesFile, ReadWithTheRacesAndABadOneMeansNoStandings)
{
    TempDir dir;
    dir.Write("r1.csv", "1,1000,,Ada\r\n2,2000,,Bea\r\n");
    dir.Write("season.toml", "title = \"Cup\"\n[[race]]\nrace = 1\nweight = 2\n");
    std::optional<SeasonData> season = ReadSeason(dir.Path().string());
    ASSERT_TRUE(season && season->rules);
    EXPECT_EQ(season->rulesError, "");
    const Standings standings = ComputeStandings(*season, {});
    EXPECT_EQ(standings.title, "Cup");
    EXPECT_EQ(StandingsCaption(standings), "Cup: standings after 1 of 1 race");
    // Race 1 at weight 2 doubles Ada's 25 default points to 50.
    EXPECT_EQ(standings.rows.at(0).points, P(50));

    // A bad rules file does not stop the races from being read: rules is left empty and rulesError
    // holds the message, which ComputeStandings then throws rather than count the season without
    // its rules.
    dir.Write("season.toml", "title = \"Cup\"\n[[race]]\nrace = 1\nweight = -2\n");
    season = ReadSeason(dir.Path().string());
    ASSERT_TRUE(season);
    EXPECT_FALSE(season->rules);
    EXPECT_EQ(season->rulesError, "season.toml:4:10: weight must be a number of 0 or more");
    try {
        ComputeStandings(*season, {});
        ADD_FAILURE() << "standings from a bad rules file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), season->rulesError);
    }
}

TEST(SeasonRulesFile, NoFileButARegularOneIsOpened)
{
    TempDir dir;
    dir.Write("r1.csv", "1,1000,,Ada\r\n");
    // A FIFO would hold the read up for as long as nobody writes to it.
    ASSERT_EQ(::mkfifo((dir.Path() / "season.toml").c_str(), 0600), 0);
    std::optional<SeasonData> season = ReadSeason(dir.Path().string());
    ASSERT_TRUE(season);
    // The FIFO is refused as not a regular file, and a missing file cannot be read; both messages
    // name the file without its folder.
    EXPECT_EQ(season->rulesError, "season.toml: is not a file");
    EXPECT_EQ(
        std::get<std::string>(ReadSeasonRules((dir.Path() / "nothing.toml").string())), "nothing.toml: cannot be read");
}

TEST(SeasonRulesScoring, NobodyToCountWithRacesPlanned)
{
    // A name of only spaces has an empty key and makes no row, yet its race still counts among the
    // races.
    const Standings standings = ruled(MakeSeason({{{1, U"  "}}}), "planned = 3");
    EXPECT_TRUE(standings.rows.empty());
    EXPECT_EQ(standings.races.size(), 1u);
}

// Weights of halves, and countback over the places as scored: Ada and Bea
// are level on 10 points and one win each; Bea's second place decides.
TEST(SeasonRulesScoring, WeightsWithHalvesAndCountbackOnThem)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Cy"}, {3, U"Ada"}}});
    // In race 1, Ada scores 10 and Bea 5. Race 2 runs at half weight, so Bea gets 5, Cy 2.5, and
    // Ada, third with only two places scored, nothing. Ada and Bea are level on 10 points with one
    // win each, and Bea's scored second place puts her ahead.
    const Standings standings = ruled(season, "points = [10, 5]\n[[race]]\nrace = \"R2\"\nweight = 0.5\n");
    EXPECT_EQ(table(standings),
        (std::vector<std::pair<std::string, Points>> {{"1 bea", P(10)}, {"2 ada", P(10)}, {"3 cy", P(2.5)}}));
    EXPECT_EQ(standings.ties, std::vector<std::string> {"Bea ahead of Ada on second places, 1 to 0 (both 10 points)"});
    EXPECT_EQ(FormatPoints(rowOf(standings, "cy").points), "2.5");
}

TEST(SeasonRulesScoring, EachRaceByItsOwnSchemeTheFilesOverTheOptions)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    SeasonOptions options;
    options.points = *ParsePointsScheme("linear");
    options.best = 1;
    // The file sets the points, not `best`: the option's best 1 stays.
    const Standings standings = ruled(season, "points = \"f1\"\n[[race]]\nrace = 2\npoints = \"f1-sprint\"\n", options);
    // Ada scores 25 and Bea 18 under F1 in race 1. Bea's sprint win in race 2 scores 8, below her
    // 18, so best 1 keeps 25 for Ada and 18 for Bea.
    EXPECT_EQ(table(standings), (std::vector<std::pair<std::string, Points>> {{"1 ada", P(25)}, {"2 bea", P(18)}}));
    EXPECT_EQ(rowOf(standings, "bea").results[1]->points, P(8));
    EXPECT_EQ(standings.rules, "F1 points \u00B7 best 1 \u00B7 r2 scores F1 sprint points");
    // Ranks accepts options that differ only in points, which the file overrides, but refuses a
    // different best.
    EXPECT_TRUE(standings.history->Ranks(options));
    options.points = *ParsePointsScheme("motogp"); // overridden by the file all the same
    EXPECT_TRUE(standings.history->Ranks(options));
    options.best = 2;
    EXPECT_FALSE(standings.history->Ranks(options));
}

struct DisqualifiedCase {
    const char* name;
    std::vector<std::pair<int, std::u32string>> race; // place, name
    std::string toml;
    std::vector<std::pair<std::string, std::optional<int>>> places; // as scored, in the race's order
};

class Disqualified : public testing::TestWithParam<DisqualifiedCase> { };

// Everyone classified behind a disqualified record moves up one place; a
// record sharing its place keeps it; points and countback go by the new places.
TEST_P(Disqualified, TheRecordsBehindMoveUp)
{
    const DisqualifiedCase& c = GetParam();
    SeasonData season = MakeSeason({});
    SeasonRace race {"r1.csv", {}};
    for (const auto& [place, name] : c.race)
        race.records.push_back(MakeRecord(season, {place, name}));
    season.races.push_back(race);
    const Standings standings = ruled(season, c.toml);
    for (const auto& [key, place] : c.places) {
        const StandingsRow& row = rowOf(standings, key);
        const RaceResult result = *row.results[0];
        EXPECT_EQ(result.place, place) << key;
        // Only a record whose place was taken away is disqualified; the non-finisher keyed dnf has
        // no place without being disqualified.
        EXPECT_EQ(result.disqualified, !place && key != "dnf") << key;
        // Points are the F1 scheme's entry at the new place, as whole points, or 0 without a
        // place.
        EXPECT_EQ(row.points, place ? WholePoints((*ParsePointsScheme("f1")).points[*place - 1]) : 0) << key;
        // A disqualified record still counts as a start.
        EXPECT_EQ(row.starts, 1) << key;
    }
}

// Bea shares second with Cy and is disqualified, so Cy keeps 2 while Dee and Eve move from 4 and 5
// up to 3 and 4. With Ada and Cy both out, Bea moves up one place and Dee two. A race can be named
// as 1 or "r1", and who matches whatever its case.
INSTANTIATE_TEST_SUITE_P(Races, Disqualified,
    testing::Values(DisqualifiedCase {"a shared place",
                        {{1, U"Ada"}, {2, U"Bea"}, {2, U"Cy"}, {4, U"Dee"}, {5, U"Eve"}, {0, U"Dnf"}},
                        "[[adjust]]\nwho = \"Bea\"\nrace = 1\ndisqualified = true",
                        {{"ada", 1}, {"bea", std::nullopt}, {"cy", 2}, {"dee", 3}, {"eve", 4}, {"dnf", std::nullopt}}},
        DisqualifiedCase {"two in one race", {{1, U"Ada"}, {2, U"Bea"}, {3, U"Cy"}, {4, U"Dee"}},
            "[[adjust]]\nwho = \"Ada\"\nrace = 1\ndisqualified = true\n"
            "[[adjust]]\nwho = \"Cy\"\nrace = \"r1\"\ndisqualified = true",
            {{"ada", std::nullopt}, {"bea", 1}, {"cy", std::nullopt}, {"dee", 2}}},
        DisqualifiedCase {"not classified", {{1, U"Ada"}, {2, U"Bea"}, {0, U"Cy"}},
            "[[adjust]]\nwho = \"cy\"\nrace = 1\ndisqualified = true", {{"ada", 1}, {"bea", 2}, {"cy", std::nullopt}}}),
    byName<DisqualifiedCase>());

TEST(SeasonRulesScoring, AnAdjustmentGoesWithItsRaceWhenItIsDropped)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    // A bonus of 10 lifts Ada's second race above the first; a bonus of 1 does not.
    const auto bonus = [&](int points) {
        return ruled(season,
            "best = 1\n[[adjust]]\nwho = \"Ada\"\nrace = 2\npoints = " + std::to_string(points)
                + "\nreason = \"fastest lap\"\n");
    };
    // With a bonus of 10, race 2 scores 18 + 10 = 28, beats race 1's 25 and is the one counted.
    // With a bonus of 1 it scores 19, race 1's 25 is kept, and the bonus is dropped with its race.
    const StandingsRow big = rowOf(bonus(10), "ada");
    EXPECT_EQ(big.points, P(28));
    EXPECT_FALSE(big.results[0]->counted);
    EXPECT_EQ(big.results[1]->points, P(28));
    EXPECT_EQ(big.results[1]->adjustment, P(10));
    const Standings small = bonus(1);
    const StandingsRow& ada = rowOf(small, "ada");
    EXPECT_EQ(ada.points, P(25));
    EXPECT_FALSE(ada.results[1]->counted);
    EXPECT_EQ(ada.results[1]->points, P(19));
    EXPECT_EQ(small.notes, std::vector<std::string> {"Ada: +1 in r2 (fastest lap)"});
}

TEST(SeasonRulesScoring, AnAdjustmentInARaceNotStartedIsAResultOfItsOwn)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    // Ada has no record in race 2, yet her -2.5 there becomes a result of its own. It is not
    // started and has no place, but it counts in her total of 25 - 2.5 + 18 = 40.5 and not in her
    // starts.
    const Standings standings = ruled(season, "[[adjust]]\nwho = \"Ada\"\nrace = 2\npoints = -2.5\n");
    const StandingsRow& ada = rowOf(standings, "ada");
    EXPECT_EQ(ada.points, P(25 - 2.5 + 18));
    EXPECT_EQ(ada.starts, 2);
    ASSERT_TRUE(ada.results[1]);
    EXPECT_FALSE(ada.results[1]->started);
    EXPECT_EQ(ada.results[1]->place, std::nullopt);
    EXPECT_EQ(ada.results[1]->points, P(-2.5));
    EXPECT_EQ(ada.name, U"Ada");
    // The table after race 2 has it too.
    EXPECT_EQ(standings.history->After(1)[1].points, P(22.5));
}

TEST(SeasonRulesScoring, ASeasonAdjustmentCountsAfterTheDrops)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    const Standings standings = ruled(season,
        "best = 1\n[[adjust]]\nwho = \"ADA\"\npoints = -5\nreason = \"causing a collision\"\n"
        "[[adjust]]\nwho = \"Bea\"\npoints = 0.25\n");
    // Best 1 first keeps each competitor's 25, and only then do the season adjustments apply: Ada
    // 25 - 5 = 20, Bea 25 + 0.25 = 25.25.
    EXPECT_EQ(table(standings), (std::vector<std::pair<std::string, Points>> {{"1 bea", P(25.25)}, {"2 ada", P(20)}}));
    EXPECT_EQ(rowOf(standings, "ada").adjustment, P(-5));
    // Notes show who as written in the file, so ADA keeps its capitals.
    EXPECT_EQ(standings.notes, (std::vector<std::string> {"ADA: -5 (causing a collision)", "Bea: +0.25"}));
    EXPECT_EQ(standings.rules, "F1 points \u00B7 best 1 \u00B7 2 adjustments");
}

// Each block counts its own best results, the earlier race among equal
// ones; a race in no block always counts.
TEST(SeasonRulesScoring, BlocksWithEqualScores)
{
    // Ada scores 25, 25, 18, 18 and 15. Each block keeps the earlier of its two equal results, and
    // race 5, in no block, counts, giving 58. The rules text names only the blocks, not the
    // season's best 3.
    const SeasonData season = MakeSeason(
        {{{1, U"Ada"}}, {{1, U"Ada"}}, {{2, U"Ada"}, {1, U"Bea"}}, {{2, U"Ada"}, {1, U"Bea"}}, {{3, U"Ada"}}});
    const Standings standings
        = ruled(season, "best = 3\n[[drop]]\nraces = \"1-2\"\nbest = 1\n[[drop]]\nraces = \"3,4\"\nbest = 1\n");
    const StandingsRow& ada = rowOf(standings, "ada");
    EXPECT_EQ(ada.points, P(25 + 18 + 15));
    std::vector<bool> counted;
    for (const std::optional<RaceResult>& result : ada.results)
        counted.push_back(result->counted);
    EXPECT_EQ(counted, (std::vector<bool> {true, false, true, false, true}));
    EXPECT_EQ(standings.rules, "F1 points \u00B7 best 1 of races 1\u20132 and 1 of races 3\u20134");
}

struct ContentionCase {
    const char* name;
    std::string toml;
    int after;
    std::vector<std::tuple<std::string, std::optional<Points>, Contention>> rows; // key, max, where it stands
};

class StillToWin : public testing::TestWithParam<ContentionCase> { };

// Three races run: Ada won them all (75), Bea was second (54), Eve never finished.
TEST_P(StillToWin, TheMostEachCanReachAgainstTheLeader)
{
    const ContentionCase& c = GetParam();
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}, {0, U"Eve"}},
        {{1, U"Ada"}, {2, U"Bea"}, {0, U"Eve"}}, {{1, U"Ada"}, {2, U"Bea"}, {0, U"Eve"}}});
    SeasonOptions options;
    options.after = c.after;
    const Standings standings = ruled(season, c.toml, options);
    for (const auto& [key, max, contention] : c.rows) {
        const StandingsRow& row = rowOf(standings, key);
        EXPECT_EQ(row.max, max) << key;
        EXPECT_EQ(row.contention, contention) << key;
    }
}

// Ada has 75 and Bea 54. A race of double points to come adds 50, so Eve's 50 stays below 75 and
// she is out. Half points add 12.5, leaving Bea at 66.5, out, and Ada champion. After race 2, Ada
// has 50 and a full race adds 25, so Bea reaches 61 and Eve 25. With best 2, the leader stands on
// 50, which Eve's 50 can still match. Without planned, nothing is known.
INSTANTIATE_TEST_SUITE_P(Seasons, StillToWin,
    testing::Values(
        ContentionCase {"double points to come", "planned = 4\n[[race]]\nrace = 4\nweight = 2", 0,
            {{"ada", P(125), Contention::In}, {"bea", P(104), Contention::In}, {"eve", P(50), Contention::Out}}},
        ContentionCase {"half points to come", "planned = 4\n[[race]]\nrace = 4\nweight = 0.5", 0,
            {{"ada", P(87.5), Contention::Champion}, {"bea", P(66.5), Contention::Out},
                {"eve", P(12.5), Contention::Out}}},
        ContentionCase {"none to come", "planned = 3", 0,
            {{"ada", P(75), Contention::Champion}, {"bea", P(54), Contention::Out}, {"eve", 0, Contention::Out}}},
        ContentionCase {"after race 2", "planned = 3", 2,
            {{"ada", P(75), Contention::In}, {"bea", P(61), Contention::In}, {"eve", P(25), Contention::Out}}},
        ContentionCase {"with drops", "planned = 4\nbest = 2\n[[race]]\nrace = 4\nweight = 2", 0,
            {{"ada", P(75), Contention::In}, {"bea", P(68), Contention::In}, {"eve", P(50), Contention::In}}},
        ContentionCase {"without planned", "best = 2", 0,
            {{"ada", std::nullopt, Contention::Unknown}, {"bea", std::nullopt, Contention::Unknown}}}),
    byName<ContentionCase>());

TEST(SeasonRulesScoring, ShownNamesAndEntriesThatMatchNothing)
{
    const SeasonData season = MakeSeason({{{1, U"$00FAda"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"ADA"}}});
    // Ada's first record carries colour markup and her second is in capitals, yet both key to ada.
    // The entrant's shown name, with its own markup, replaces the record's.
    const Standings standings = ruled(season,
        "[[entrant]]\nwho = \"ada\"\nname = \"$F00Ada L.\"\n"
        "[[entrant]]\nwho = \"Zed\"\nname = \"Z\"\n"
        "[[adjust]]\nwho = \"Zed\"\npoints = 3\n"
        "[[adjust]]\nwho = \"Bea\"\nrace = \"round 99\"\npoints = 3\n"
        "[[adjust]]\nwho = \"Bea\"\nrace = 7\npoints = 3\n"
        "[[race]]\nrace = \"final\"\nweight = 2\n");
    const StandingsRow& ada = rowOf(standings, "ada");
    EXPECT_EQ(ada.markup, U"$F00Ada L.");
    EXPECT_EQ(ada.name, U"Ada L.");
    // Ada and Bea each have a win and a second, 43 points, and share position 1, listed by key.
    // Bea's race 7 adjustment, for a race not run, is matched but adds nothing yet.
    EXPECT_EQ(table(standings), (std::vector<std::pair<std::string, Points>> {{"1 ada", P(43)}, {"1 bea", P(43)}}));
    // Here the matched adjustment's note comes first, followed by the unmatched entries: the race,
    // the adjustments, then the entrant.
    EXPECT_EQ(standings.notes,
        (std::vector<std::string> {"Bea: +3 in race 7", "Not matched: [[race]] \u201Cfinal\u201D",
            "Not matched: [[adjust]] who \u201CZed\u201D", "Not matched: [[adjust]] race \u201Cround 99\u201D",
            "Not matched: [[entrant]] who \u201CZed\u201D"}));
    ASSERT_EQ(standings.adjustments.size(), 3u);
    EXPECT_FALSE(standings.adjustments[0].matched);
    EXPECT_FALSE(standings.adjustments[1].matched);
    // An unmatched race name leaves race unset, while a number is kept even when it is past the
    // races run.
    EXPECT_EQ(standings.adjustments[1].race, std::nullopt);
    EXPECT_TRUE(standings.adjustments[2].matched);
    EXPECT_EQ(standings.adjustments[2].race, 7);
}

TEST(SeasonRulesScoring, TheRulesAndAdjustmentsInTheJson)
{
    const SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    // The rules object echoes the file. best is 0 when only drops are set, and points is null for
    // a race that keeps the season's scheme.
    const std::string json = StandingsJson(ruled(season,
        "title = \"Cup\"\nplanned = 3\n[[drop]]\nraces = \"1-3\"\nbest = 2\n[[race]]\nrace = 2\nweight = 1.5\n"
        "[[adjust]]\nwho = \"Ada\"\nrace = 2\npoints = 0.5\nreason = \"pole\"\n"));
    EXPECT_TRUE(json.starts_with(
        "{\"title\": \"Cup\",\n"
        " \"rules\": {\"points\": \"f1\", \"best\": 0, \"match\": \"name\", \"drops\": [{\"races\": [1, 2, 3], "
        "\"best\": 2}], \"races\": [{\"race\": 2, \"points\": null, \"weight\": 1.5}], \"planned\": 3, \"text\": "
        "\"F1 points \xC2\xB7 best 2 of races 1\xE2\x80\x93"
        "3 \xC2\xB7 r2 counts \xC3\x97"
        "1.5 \xC2\xB7 1 adjustment "
        "\xC2\xB7 3 races planned\"},\n"
        " \"adjustments\": [\n"
        "  {\"race\": 2, \"who\": \"Ada\", \"points\": 0.5, \"disqualified\": false, \"reason\": \"pole\", "
        "\"matched\": true}],\n"))
        << json;
    // Bea scores 18 and 25 × 1.5 = 37.5, both counted under best 2 of races 1–3, for 55.5. One
    // planned race of 25 still to come raises her most to 62.5. Ada's most is 25 + 27.5 = 52.5,
    // below 55.5, so Bea is champion.
    EXPECT_NE(json.find("\"name\": \"Bea\", \"markup\": \"Bea\", \"field\": \"\", \"points\": 55.5, \"adjustment\": 0, "
                        "\"max\": 62.5, \"contention\": \"champion\""),
        std::string::npos)
        << json;
    // Ada's race 2 scores 18 × 1.5 = 27 plus the 0.5 pole bonus, 27.5, with the bonus also shown
    // apart.
    EXPECT_NE(json.find("{\"place\": 2, \"points\": 27.5, \"counted\": true, \"adjustment\": 0.5, "
                        "\"disqualified\": false}"),
        std::string::npos)
        << json;
}

// A season and its rules drawn at random: shared places, non-finishes,
// records without a key, weights, a sprint scheme, disqualifications,
// adjustments in races started and not, season adjustments, and drops by
// block or for the whole season.
struct RandomRuled {
    SeasonData season;
    std::string toml;
};

RandomRuled randomRuled(unsigned seed)
{
    // A fixed seed makes every draw repeatable, so a failing seed can be run again; pick(n) gives
    // 0 to n - 1.
    std::mt19937 random(seed);
    const auto pick = [&](unsigned n) { return static_cast<int>(random() % n); };
    RandomRuled out;
    SeasonData& season = out.season;
    season.folder = "/races/random";
    const int races = 4 + pick(6);
    for (int r = 0; r < races; ++r) {
        SeasonRace& race = season.races.emplace_back();
        race.file = "r" + std::to_string(r + 1) + ".csv";
        const int field = 2 + pick(8);
        for (int i = 0; i < field; ++i) {
            const int who = pick(12);
            // About one record in six is unplaced, and places run from 1 to field + 1, so they
            // repeat, leave gaps or go past the field.
            const int place = pick(6) == 0 ? 0 : 1 + pick(static_cast<unsigned>(field + 1));
            // About one name in thirty is a lone space and keys to nothing. who is drawn with
            // repeats, so a competitor can appear twice in one race.
            race.records.push_back(
                MakeRecord(season, {place, pick(30) == 0 ? U" " : FromUtf8("C" + std::to_string(who))}));
        }
    }
    std::string& toml = out.toml;
    // planned is 0 to 2 more than the races run, so some draws still have races to come.
    const int planned = races + pick(3);
    toml = "points = [10, 7, 5, 3, 2, 1]\nplanned = " + std::to_string(planned) + "\n";
    if (pick(2) == 0) {
        // The first block ends at a race from 1 to races - 1, and its best may be 0, which counts
        // them all. The second block, when drawn, runs two past the last race, so it takes in
        // races still to come.
        const int split = 1 + pick(static_cast<unsigned>(races - 1));
        toml += "[[drop]]\nraces = \"1-" + std::to_string(split) + "\"\nbest = " + std::to_string(pick(3)) + "\n";
        if (pick(2) == 0)
            toml += "[[drop]]\nraces = \"" + std::to_string(split + 1) + "-" + std::to_string(races + 2)
                + "\"\nbest = " + std::to_string(1 + pick(3)) + "\n";
    } else {
        toml += "best = " + std::to_string(pick(4)) + "\n";
    }
    static const char* const weights[] = {"0", "0.5", "1.25", "2"};
    // Weights and sprint schemes are drawn for every planned race. A sprint rule names its race by
    // the text R<n>, which plainRuled matches by that name.
    for (int r = 1; r <= planned; ++r) {
        if (pick(3) == 0)
            toml += "[[race]]\nrace = " + std::to_string(r) + "\nweight = " + weights[pick(4)] + "\n";
        if (pick(4) == 0)
            toml += "[[race]]\nrace = \"R" + std::to_string(r) + "\"\npoints = \"f1-sprint\"\n";
    }
    for (int a = pick(12); a > 0; --a) {
        // who runs from c0 to c13, past the C0 to C11 of the records, so some adjustments match
        // nobody; lower and upper case meet only through the folded key.
        const std::string who = "c" + std::to_string(pick(14));
        const std::string race = std::to_string(1 + pick(static_cast<unsigned>(races)));
        switch (pick(3)) {
        case 0:
            toml += "[[adjust]]\nwho = \"" + who + "\"\nrace = " + race + "\ndisqualified = true\n";
            break;
        case 1:
            // Gluing ".5" onto a whole number from -4 to 4 gives -4.5, -3.5, -2.5, -1.5, 0.5, 1.5,
            // 2.5, 3.5 and 4.5, so a race adjustment is never 0. A season adjustment, below, is
            // whole and can be 0.
            toml += "[[adjust]]\nwho = \"" + who + "\"\nrace = " + race + "\npoints = " + std::to_string(pick(9) - 4)
                + ".5\n";
            break;
        default:
            toml += "[[adjust]]\nwho = \"" + who + "\"\npoints = " + std::to_string(pick(9) - 4) + "\n";
            break;
        }
    }
    return out;
}

// The table worked out plainly from the season and its rules, each rule as
// the issue words it: what the engine's one pass must agree with.
struct PlainResult {
    std::size_t race = 0;
    Points points = 0;
    int place = 0; // as scored
    bool counted = true;
};
struct PlainRow {
    std::string key;
    Points points = 0;
    Points max = 0; // scoring the top of every race still to come
    std::vector<PlainResult> results;
    std::vector<int> places; // as scored, best first
};

std::vector<PlainRow> plainRuled(const SeasonData& season, const SeasonRules& rules)
{
    // Rows are kept in a map by key, so each competitor gets one row and the table starts in key
    // order.
    std::map<std::string, PlainRow> rows;
    const std::vector<int>& scheme = rules.points->points;
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        Points weight = kPointsScale;
        const std::vector<int>* points = &scheme;
        // Any [[race]] rule that sets points switches its race to the sprint scheme, because the
        // draw only ever names f1-sprint.
        static const std::vector<int> sprint = ParsePointsScheme("f1-sprint")->points;
        for (const RaceRule& rule : rules.races) {
            // A rule given by number matches that race, and one given by text matches the name
            // R<n> the draw wrote.
            const bool here = rule.race.number > 0 ? rule.race.number == static_cast<int>(r + 1)
                                                   : rule.race.name == "R" + std::to_string(r + 1);
            if (here && rule.weight)
                weight = *rule.weight;
            if (here && rule.points)
                points = &sprint;
        }
        std::map<std::string, Points> adjusted;
        std::set<std::string> disqualified;
        // Only adjustments bound to this race count here, and several for one competitor add up.
        for (const Adjustment& adjustment : rules.adjustments) {
            if (adjustment.race && adjustment.race->number == static_cast<int>(r + 1)) {
                adjusted[adjustment.who] += adjustment.points;
                if (adjustment.disqualified)
                    disqualified.insert(adjustment.who);
            }
        }
        // Starters are each key's first record in the race, in file order; a record with an empty
        // key, or a second record of the same key, is skipped.
        std::vector<std::pair<std::string, int>> starters;
        for (const SeasonRecord& record : season.races[r].records) {
            const std::string& key = season.Key(record.nameKey);
            if (!key.empty()
                && std::none_of(starters.begin(), starters.end(), [&](const auto& s) { return s.first == key; }))
                starters.emplace_back(key, record.place);
        }
        std::vector<int> gone; // the places of the disqualified
        for (const auto& [key, place] : starters) {
            if (disqualified.count(key) && place > 0)
                gone.push_back(place);
        }
        for (const auto& [key, place] : starters) {
            // A disqualified starter scores no place. Any other classified starter moves up by the
            // number of disqualified places strictly ahead of it, so one sharing a disqualified
            // place keeps it. With places 1, 2, 2 and 4 and one of the 2s out, the 4 becomes 3.
            int scored = disqualified.count(key) ? 0 : place;
            if (scored > 0)
                scored -= static_cast<int>(std::count_if(gone.begin(), gone.end(), [&](int g) { return g < place; }));
            // weight is in the Points scale, so a scheme's whole points times weight is already
            // Points: 10 × P(0.5) = 500, which is 5 points.
            Points result = scored > 0 && scored <= static_cast<int>(points->size())
                ? (*points)[static_cast<std::size_t>(scored - 1)] * weight
                : 0;
            result += adjusted[key];
            rows[key].key = key;
            rows[key].results.push_back({r, result, scored, true});
            if (scored > 0)
                rows[key].places.push_back(scored);
            // Erasing each starter's adjustment leaves in adjusted only those for competitors
            // without a record in this race.
            adjusted.erase(key);
        }
        // These become results of their own, but only for a non-zero sum and a key that already
        // has a row from an earlier race.
        for (const auto& [key, points] : adjusted) {
            if (points != 0 && rows.count(key))
                rows[key].results.push_back({r, points, 0, true});
        }
    }
    // Competitors who start later, with adjustments in races before: the pass above met them first in their own race.
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        for (const Adjustment& adjustment : rules.adjustments) {
            auto it = rows.find(adjustment.who);
            if (!adjustment.race || adjustment.race->number != static_cast<int>(r + 1) || it == rows.end())
                continue;
            std::vector<PlainResult>& results = it->second.results;
            // Races that already have a result were handled above. For the others, the first
            // matching adjustment sums all of its kind and adds one result, which the later ones
            // then find and skip.
            if (std::none_of(results.begin(), results.end(), [&](const PlainResult& p) { return p.race == r; })) {
                Points sum = 0;
                for (const Adjustment& same : rules.adjustments)
                    if (same.who == adjustment.who && same.race && same.race->number == static_cast<int>(r + 1))
                        sum += same.points;
                if (sum != 0)
                    results.push_back({r, sum, 0, true});
            }
        }
    }
    std::vector<PlainRow> table;
    for (auto& [key, row] : rows) {
        // Results are put back in race order, since the second pass appends earlier races after
        // later ones.
        std::sort(row.results.begin(), row.results.end(),
            [](const PlainResult& a, const PlainResult& b) { return a.race < b.race; });
        // Blocks: the file's, or the whole season's best N; races in none always count.
        std::vector<std::pair<std::vector<int>, int>> blocks;
        for (const DropBlock& block : rules.drops)
            blocks.emplace_back(block.races, block.best);
        // With no blocks, a season best N becomes one block over every race up to the larger of
        // planned and races run; a best of 0 drops nothing.
        if (blocks.empty() && rules.best.value_or(0) > 0) {
            std::vector<int> all; // the races to come too
            for (int r = 1; r <= std::max(*rules.planned, static_cast<int>(season.races.size())); ++r)
                all.push_back(r);
            blocks.emplace_back(all, *rules.best);
        }
        // The most: the results so far and the top of each race to come, drops counted.
        std::vector<PlainResult> most = row.results;
        for (int r = static_cast<int>(season.races.size()); r < *rules.planned; ++r) {
            Points weight = kPointsScale;
            for (const RaceRule& rule : rules.races)
                if (rule.race.number == r + 1 && rule.weight)
                    weight = *rule.weight;
            // Each race to come is scored as a win worth the season list's top 10 points times
            // that race's weight.
            most.push_back({static_cast<std::size_t>(r), 10 * weight, 1, true});
        }
        for (const auto& [races, best] : blocks) {
            std::vector<PlainResult*> in;
            for (PlainResult& result : most)
                if (std::count(races.begin(), races.end(), static_cast<int>(result.race + 1)))
                    in.push_back(&result);
            // stable_sort keeps the earlier race first among equal points, so the earlier of two
            // equal results is the one counted.
            std::stable_sort(
                in.begin(), in.end(), [](const PlainResult* a, const PlainResult* b) { return a->points > b->points; });
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i]->counted = best == 0 || i < static_cast<std::size_t>(best);
        }
        for (const PlainResult& result : most)
            row.max += result.counted ? result.points : 0;
        // The drops are worked again on the results alone, because the pass above marked the
        // copies in most and left row.results untouched.
        for (const auto& [races, best] : blocks) {
            std::vector<PlainResult*> in;
            for (PlainResult& result : row.results)
                if (std::count(races.begin(), races.end(), static_cast<int>(result.race + 1)))
                    in.push_back(&result);
            std::stable_sort(
                in.begin(), in.end(), [](const PlainResult* a, const PlainResult* b) { return a->points > b->points; });
            for (std::size_t i = 0; i < in.size(); ++i)
                in[i]->counted = best == 0 || i < static_cast<std::size_t>(best);
        }
        for (const PlainResult& result : row.results)
            row.points += result.counted ? result.points : 0;
        // Season adjustments apply after the drops, to both the total and the most reachable.
        for (const Adjustment& adjustment : rules.adjustments) {
            if (!adjustment.race && adjustment.who == key) {
                row.points += adjustment.points;
                row.max += adjustment.points;
            }
        }
        // Places are sorted ascending, so the countback below compares the best places first.
        std::sort(row.places.begin(), row.places.end());
        table.push_back(row);
    }
    // Rows sort by more points, then by the better place at the first difference in the sorted
    // places, then by more places, then by key. For places {1, 3} against {1, 2}, the second place
    // decides for {1, 2}.
    std::sort(table.begin(), table.end(), [](const PlainRow& a, const PlainRow& b) {
        if (a.points != b.points)
            return a.points > b.points;
        for (std::size_t i = 0; i < a.places.size() && i < b.places.size(); ++i)
            if (a.places[i] != b.places[i])
                return a.places[i] < b.places[i];
        if (a.places.size() != b.places.size())
            return a.places.size() > b.places.size();
        return a.key < b.key;
    });
    return table;
}

TEST(SeasonRulesAgreement, EveryRuleAsAPlainReadingOfIt)
{
    // The same 300 seeds give the same draws on every run, and each failure prints its seed and
    // rules, so the case can be rebuilt.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const RandomRuled drawn = randomRuled(seed);
        const SeasonRules rules = parsed(drawn.toml);
        const Standings standings = ruled(drawn.season, drawn.toml);
        const std::vector<PlainRow> plain = plainRuled(drawn.season, rules);
        ASSERT_EQ(standings.rows.size(), plain.size()) << "seed " << seed << "\n" << drawn.toml;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const StandingsRow& row = standings.rows[i];
            ASSERT_EQ(row.key, plain[i].key) << "seed " << seed << ", row " << i + 1 << "\n" << drawn.toml;
            EXPECT_EQ(row.points, plain[i].points) << "seed " << seed << " " << row.key << "\n" << drawn.toml;
            EXPECT_EQ(row.max, plain[i].max) << "seed " << seed << " " << row.key << "\n" << drawn.toml;
            // Out when the most it can reach is below the leader's total; the leader the champion when all others are.
            const bool out = plain[i].max < plain[0].points;
            const bool clinched = std::all_of(
                plain.begin() + 1, plain.end(), [&](const PlainRow& p) { return p.max < plain[0].points; });
            // With nothing to come, the row at position 1 is champion and every other row is out.
            // This goes by the engine's position, not the index, so rows sharing first place are
            // all champions.
            const bool toCome = *rules.planned > static_cast<int>(drawn.season.races.size());
            const Contention where = !toCome ? (row.position == 1 ? Contention::Champion : Contention::Out)
                : i == 0                     ? (clinched ? Contention::Champion : Contention::In)
                                             : (out ? Contention::Out : Contention::In);
            EXPECT_EQ(row.contention, where) << "seed " << seed << " " << row.key;
            std::vector<std::tuple<std::size_t, Points, int, bool>> got, expected;
            // Only started races are compared, and a negative place from the engine is taken as 0,
            // the plain reckoning's mark for no place.
            for (const RaceResults::Started& started : row.results.StartedRaces())
                got.emplace_back(started.race, started.points, std::max(started.place, 0), started.counted);
            for (const PlainResult& result : plain[i].results)
                expected.emplace_back(result.race, result.points, result.place, result.counted);
            EXPECT_EQ(got, expected) << "seed " << seed << " " << row.key << "\n" << drawn.toml;
        }
    }
}

} // namespace
