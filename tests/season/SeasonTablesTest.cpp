/*
 * Checks the team and class tables a season can rank besides its competitors: teams taken from the
 * records' field or from [[entrant]] entries, classes re-ranked among their own records, and the
 * list of tables that the rules make available. Each test builds races with MakeSeason, writes its
 * rules as TOML text, and picks a table through SeasonOptions::table. That value is "competitors",
 * "teams", or "class:" followed by a class name, which is matched regardless of case. Results are
 * read back through table(), rowOf(), the standings' notes and ties, and the caption and status
 * lines, which name the table.
 */
#include "season/SeasonTables.h"

#include "platform/core/Exceptions.h"
#include "season/RulesBuilder.h"
#include "season/SeasonBuilder.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Options that differ from the defaults only in the table ranked; every other option keeps its
// default.
SeasonOptions tableOf(std::string table)
{
    SeasonOptions options;
    options.table = std::move(table);
    return options;
}

// Ranks the teams table under the rules in toml, so a test gives only the season and its rules
// text.
Standings teamsOf(const SeasonData& season, std::string_view toml)
{
    return ruled(season, toml, tableOf("teams"));
}

// Three races; Cy moves from Blue to Red for the last one. The same teams
// are given by the bracket field (the team's name written differently in
// race 2, shown as the last race has it) and by entries.
struct TeamSourceCase {
    const char* name;
    SeasonData season;
    std::string toml;
};

// Runs the same expectations over both ways of naming teams, so the field and the entries must
// yield identical tables.
class TeamSource : public testing::TestWithParam<TeamSourceCase> { };

TEST_P(TeamSource, ATeamChangeMovesNoPointsAlreadyScored)
{
    const TeamSourceCase& c = GetParam();
    const Standings teams = teamsOf(c.season, c.toml);
    // With the default 25, 18, 15: Red takes 25 + 18 in r1, 18 + 15 in r2 and, with Cy, 25 + 18 +
    // 15 in r3, so 43 + 33 + 58 = 134. Blue has only Cy's 15 and 25, so 40, and no result in r3.
    EXPECT_EQ(table(teams), (std::vector<std::pair<std::string, Points>> {{"1 red", P(134)}, {"2 blue", P(40)}}));
    EXPECT_EQ(teams.rows[0].name, U"Red");
    EXPECT_EQ(teams.rows[0].results[0]->points, P(43));
    EXPECT_EQ(teams.rows[0].results[2]->points, P(58));
    EXPECT_EQ(teams.rows[1].results[2], std::nullopt);
    // Cy is listed once in each team's members, having scored for both.
    EXPECT_EQ(teams.rows[0].members, (std::vector<std::u32string> {U"Ada", U"Bea", U"Cy"}));
    EXPECT_EQ(teams.rows[1].members, std::vector<std::u32string> {U"Cy"});
    // The caption names the table, "teams", where the competitors' table says standings.
    EXPECT_EQ(StandingsCaption(teams), "2026 season: teams after 3 of 3 races");
    EXPECT_EQ(StandingsStatus(teams), "3 races, 2 teams");
    // Cy keeps every point in the competitors' table.
    EXPECT_EQ(rowOf(ruled(c.season, c.toml), "cy").points, P(65));
}

// In the field case, "RED", "red" and " Red  " all land in one team, so matching ignores case and
// surrounding spaces. In the entrants case, both the dated "Cy" entry and the lowercase "cy" entry
// match the same competitor, and the dated one takes over from r3 whatever its order in the list.
INSTANTIATE_TEST_SUITE_P(Teams, TeamSource,
    testing::Values(TeamSourceCase {"from the field",
                        MakeSeason({{{1, U"Ada", U"Red"}, {2, U"Bea", U"Red"}, {3, U"Cy", U"Blue"}},
                            {{1, U"Cy", U"Blue"}, {2, U"Ada", U"RED"}, {3, U"Bea", U"red"}},
                            {{1, U"Cy", U" Red  "}, {2, U"Ada", U"Red"}, {3, U"Bea", U"Red"}}}),
                        "[teams]\nfrom = \"field\""},
        TeamSourceCase {"from entrants",
            MakeSeason({{{1, U"Ada"}, {2, U"Bea"}, {3, U"Cy"}}, {{1, U"Cy"}, {2, U"Ada"}, {3, U"Bea"}},
                {{1, U"Cy"}, {2, U"Ada"}, {3, U"Bea"}}}),
            "[teams]\nfrom = \"entrants\"\n"
            "[[entrant]]\nwho = \"Ada\"\nteam = \"Red\"\n[[entrant]]\nwho = \"Bea\"\nteam = \"Red\"\n"
            "[[entrant]]\nwho = \"Cy\"\nteam = \"Red\"\nfrom = \"r3\"\n"
            "[[entrant]]\nwho = \"cy\"\nteam = \"Blue\"\n"}),
    [](const testing::TestParamInfo<TeamSourceCase>& info) { return CaseName(info.param.name); });

// With count = 1 and two results of equal points, the better place scores:
// it is what countback reads. Scored by the worse place, Zeta and Alpha
// would be level on every place and Alpha first by name.
TEST(TeamTable, CountTakesTheBetterPlaceAmongEqualPoints)
{
    // Race 1 gives Zeta 10 and 10 and Alpha 5; race 2 gives Alpha 10 and Zeta 5. With count = 1,
    // each team ends on 10 + 5 = 15.
    const SeasonData season = MakeSeason({{{2, U"Ada", U"Zeta"}, {1, U"Bea", U"Zeta"}, {3, U"Cy", U"Alpha"}},
        {{2, U"Dee", U"Alpha"}, {3, U"Ada", U"Zeta"}}});
    const Standings teams = teamsOf(season, "points = [10, 10, 5]\n[teams]\ncount = 1");
    EXPECT_EQ(table(teams), (std::vector<std::pair<std::string, Points>> {{"1 zeta", P(15)}, {"2 alpha", P(15)}}));
    EXPECT_EQ(teams.rows[0].members, (std::vector<std::u32string> {U"Bea", U"Ada"}));
    // Bea's win is the result that scores for Zeta in r1, so Zeta is credited with it.
    EXPECT_EQ(teams.rows[0].wins, 1);
    // Level on points, the tie goes to countback, and wins is the first place count that differs.
    EXPECT_EQ(teams.ties, std::vector<std::string> {"Zeta ahead of Alpha on wins, 1 to 0 (both 15 points)"});
}

// Best 1 drops a team's weaker race; countback reads the places of the
// scoring results of every race.
TEST(TeamTable, DropsAndCountback)
{
    // Red scores 25 + 18 in r1 and 12 for Ada's fourth in r2; Blue scores 15 in r1 and 25 + 18 in
    // r2. Best 1 leaves each team on 43.
    const SeasonData season = MakeSeason({{{1, U"Ada", U"Red"}, {2, U"Bea", U"Red"}, {3, U"Cy", U"Blue"}},
        {{1, U"Cy", U"Blue"}, {2, U"Dee", U"Blue"}, {4, U"Ada", U"Red"}}});
    const Standings teams = teamsOf(season, "best = 1\n[teams]");
    EXPECT_EQ(table(teams), (std::vector<std::pair<std::string, Points>> {{"1 blue", P(43)}, {"2 red", P(43)}}));
    // rows[1] is Red: its r2 result of 12 is dropped and its r1 result of 43 is kept.
    EXPECT_FALSE(teams.rows[1].results[1]->counted);
    EXPECT_TRUE(teams.rows[1].results[0]->counted);
    // Countback reads places in dropped races too: wins are 1 to 1 and seconds 1 to 1, then Cy's
    // third in r1, a dropped race for Blue, settles it.
    EXPECT_EQ(teams.ties, std::vector<std::string> {"Blue ahead of Red on third places, 1 to 0 (both 43 points)"});
}

// A team's adjustment touches the team only; a competitor's, the team through their result.
TEST(TeamTable, AdjustmentsOfTeamsAndOfTheirCompetitors)
{
    const SeasonData season = MakeSeason({{{1, U"Ada", U"Red"}, {2, U"Bea", U"Blue"}}, {{1, U"Bea", U"Blue"}}});
    // Team names in [[adjust]] match regardless of case ("red"). A team adjustment without a race
    // applies to the team's total, and one naming a team that has no row is reported rather than
    // ignored.
    const std::string toml = "[teams]\n"
                             "[[adjust]]\nteam = \"red\"\nrace = 1\npoints = -5\nreason = \"pit lane\"\n"
                             "[[adjust]]\nteam = \"Blue\"\npoints = 2.5\n"
                             "[[adjust]]\nwho = \"Bea\"\nrace = 2\npoints = 1\n"
                             "[[adjust]]\nteam = \"Green\"\npoints = 1\n";
    const Standings teams = teamsOf(season, toml);
    // Blue has 18 + 25 + Bea's 1 + 2.5 = 46.5; Red has 25 - 5 = 20.
    EXPECT_EQ(table(teams), (std::vector<std::pair<std::string, Points>> {{"1 blue", P(46.5)}, {"2 red", P(20)}}));
    EXPECT_EQ(rowOf(teams, "red").results[0]->adjustment, P(-5));
    EXPECT_EQ(rowOf(teams, "blue").adjustment, P(2.5));
    // Bea's +1 in r2 lifts Blue's r2 result from 25 to 26, while a team adjustment sits apart in
    // the row's own adjustment.
    EXPECT_EQ(rowOf(teams, "blue").results[1]->points, P(26));
    // The notes keep each team name as the TOML wrote it; Bea's adjustment is a competitor note,
    // not a team note.
    EXPECT_EQ(teams.notes,
        (std::vector<std::string> {
            "red: -5 in r1 (pit lane)", "Blue: +2.5", "Not matched: [[adjust]] team \u201CGreen\u201D"}));
    const Standings competitors = ruled(season, toml);
    // In the competitors' table, team adjustments play no part: Bea has 18 + 25 + 1 = 44 and Ada
    // 25, and the Green entry raises no note there.
    EXPECT_EQ(table(competitors), (std::vector<std::pair<std::string, Points>> {{"1 bea", P(44)}, {"2 ada", P(25)}}));
    EXPECT_EQ(competitors.notes, std::vector<std::string> {"Bea: +1 in r2"});
}

TEST(TeamTable, ContentionCountsTheSchemesBestValuesTimesTheWeight)
{
    const SeasonData season = MakeSeason({{{1, U"Ada", U"Red"}, {2, U"Bea", U"Red"}, {3, U"Cy", U"Blue"}}});
    // planned = 3 lets the table count races not yet run. Race 3 is weighted 2, and count = 2
    // keeps each team's two best results per race.
    const Standings teams = teamsOf(season, "planned = 3\n[[race]]\nrace = 3\nweight = 2\n[teams]\ncount = 2");
    // Race 2 gives at most 25 + 18, race 3 twice that.
    EXPECT_EQ(rowOf(teams, "red").max, P(43 + 43 + 86));
    // Blue, on 15 now, can still reach 144, which is past Red's 43, so Blue is still in
    // contention.
    EXPECT_EQ(rowOf(teams, "blue").max, P(15 + 43 + 86));
    EXPECT_EQ(rowOf(teams, "blue").contention, Contention::In);
    // The caption counts toward the 3 planned races, not only the 1 raced.
    EXPECT_EQ(StandingsCaption(teams), "2026 season: teams after 1 of 3 races");
}

// Bea (2nd) is disqualified; Cy and Dee share 3rd. In the Am class, Cy and
// Dee share the first place and Eve is third; Pro ranks Ada and Fay 1, 2.
TEST(ClassTable, ReRankedWithSharedPlacesAfterTheDisqualification)
{
    // Gus has place 0, and "am" is written in lower case; both still make them Am entrants, five
    // in all with Bea, Cy and Eve.
    const SeasonData season = MakeSeason({{{1, U"Ada", U"Pro"}, {2, U"Bea", U"Am"}, {3, U"Cy", U"Am"},
        {3, U"Dee", U"am"}, {5, U"Eve", U"Am"}, {6, U"Fay", U"Pro"}, {0, U"Gus", U"Am"}}});
    const std::string toml = "[classes]\n[[adjust]]\nwho = \"Bea\"\nrace = 1\ndisqualified = true\n"
                             "[[adjust]]\nwho = \"Fay\"\npoints = 1\n";
    // The class name in the table id matches "Am" regardless of case, and the caption shows the
    // class as the records write it.
    const Standings am = ruled(season, toml, tableOf("class:AM"));
    const auto placeOf = [&am](std::string_view key) { return rowOf(am, key).results[0]->place; };
    EXPECT_EQ(placeOf("cy"), 1);
    EXPECT_EQ(placeOf("dee"), 1);
    // Eve follows two shared firsts, so she is third and scores third place's 15.
    EXPECT_EQ(placeOf("eve"), 3);
    // The disqualified result keeps its slot in Bea's row but has no place.
    EXPECT_EQ(placeOf("bea"), std::nullopt);
    EXPECT_TRUE(rowOf(am, "bea").results[0]->disqualified);
    EXPECT_EQ(rowOf(am, "eve").points, P(15));
    // The disqualified Bea still counts among the race's 5 Am entrants.
    EXPECT_EQ(am.races[0].competitors, 5);
    // Fay's adjustment belongs to the Pro table, and is no unmatched entry here.
    EXPECT_EQ(am.notes, std::vector<std::string> {"Bea: disqualified in r1"});
    EXPECT_EQ(StandingsCaption(am), "2026 season: class Am after 1 of 1 race");
    const Standings pro = ruled(season, toml, tableOf("class:Pro"));
    // Fay, sixth overall, is second in Pro: 18 plus the adjustment of 1.
    EXPECT_EQ(table(pro), (std::vector<std::pair<std::string, Points>> {{"1 ada", P(25)}, {"2 fay", P(19)}}));
}

TEST(ClassTable, AClassChangeMidSeasonScoresInEachForItsRaces)
{
    // No record carries a class, so classes come only from the [[entrant]] entries.
    const SeasonData season = MakeSeason({{{1, U"Bea"}, {2, U"Ada"}}, {{1, U"Bea"}, {2, U"Ada"}}});
    // from = 2 names a race by its number; the string form, such as "r9" below, names it another
    // way.
    const std::string toml = "[classes]\nfrom = \"entrants\"\n"
                             "[[entrant]]\nwho = \"Ada\"\nclass = \"Am\"\n"
                             "[[entrant]]\nwho = \"Ada\"\nclass = \"Pro\"\nfrom = 2\n"
                             "[[entrant]]\nwho = \"Bea\"\nclass = \"Pro\"\n";
    const Standings am = ruled(season, toml, tableOf("class:Am"));
    // Ada is Am only for race 1, where Ada is alone in the class, so first with 25.
    EXPECT_EQ(table(am), (std::vector<std::pair<std::string, Points>> {{"1 ada", P(25)}}));
    EXPECT_EQ(rowOf(am, "ada").results[1], std::nullopt);
    const Standings pro = ruled(season, toml, tableOf("class:Pro"));
    // In Pro, Ada's second place in r2 scores 18, and Bea has 25 twice.
    EXPECT_EQ(table(pro), (std::vector<std::pair<std::string, Points>> {{"1 bea", P(50)}, {"2 ada", P(18)}}));
    EXPECT_EQ(rowOf(pro, "ada").results[0], std::nullopt);
    // An entry from a race the folder does not have never holds, and says so.
    const Standings later
        = ruled(season, toml + "[[entrant]]\nwho = \"Bea\"\nclass = \"Am\"\nfrom = \"r9\"\n", tableOf("class:Pro"));
    // The extra entry points at r9, which the season lacks, so Bea stays in Pro with 50 and the
    // entry is reported.
    EXPECT_EQ(rowOf(later, "bea").points, P(50));
    EXPECT_EQ(later.notes, std::vector<std::string> {"Not matched: [[entrant]] from \u201Cr9\u201D"});
}

TEST(ClassTable, LinearCountsTheClassesRecords)
{
    const SeasonData season = MakeSeason(
        {{{1, U"Ada", U"Pro"}, {2, U"Bea", U"Am"}, {3, U"Cy", U"Pro"}, {4, U"Dee", U"Am"}, {5, U"Eve", U"Am"}}});
    // Linear points give the three Am records 3, 2 and 1: the scale follows the count of the
    // class's records, not the five in the race.
    const Standings am = ruled(season, "points = \"linear\"\n[classes]", tableOf("class:am"));
    EXPECT_EQ(
        table(am), (std::vector<std::pair<std::string, Points>> {{"1 bea", P(3)}, {"2 dee", P(2)}, {"3 eve", P(1)}}));
}

TEST(SeasonTableList, CompetitorsTeamsThenClassesInOrderOfFirstRecord)
{
    // Pro and Am first appear in race 1 and Rookie in race 2; the "am" in race 2 joins Am.
    SeasonData season
        = MakeSeason({{{1, U"Ada", U"Pro"}, {2, U"Bea", U"Am"}}, {{1, U"Cy", U"Rookie"}, {2, U"Dee", U"am"}}});
    // Recomputed on each call, so it sees the rules assigned to season further down.
    const auto ids = [&] {
        std::vector<std::string> ids;
        for (const SeasonTable& t : SeasonTables(season, {}))
            ids.push_back(t.id + "/" + t.label);
        return ids;
    };
    // Without rules, only the competitors' table exists.
    EXPECT_EQ(ids(), std::vector<std::string> {"competitors/Competitors"});
    EXPECT_EQ(SeasonTableProblem(season, tableOf("teams")), "the season has no teams: its season.toml sets no [teams]");
    season.rules = std::make_shared<const SeasonRules>(parsed("[teams]\nfrom = \"entrants\"\n[classes]"));
    EXPECT_EQ(ids(),
        (std::vector<std::string> {
            "competitors/Competitors", "teams/Teams", "class:Pro/Pro", "class:Am/Am", "class:Rookie/Rookie"}));
    // Class ids match regardless of case but in full, so "Pr" matches no class.
    EXPECT_EQ(SeasonTableProblem(season, tableOf("class:AM")), std::nullopt);
    EXPECT_EQ(SeasonTableProblem(season, tableOf("class:Pr")), "the season has no class \u201CPr\u201D");
    // Computing a history for a table the season lacks throws rather than returning an empty one.
    EXPECT_THROW(StandingsHistory::Compute(season, tableOf("class:Pr")), EConvertError);
    // No entry names a team: a table of none.
    EXPECT_TRUE(ComputeStandings(season, tableOf("teams")).rows.empty());
}

// Each table is its own history: a history answers for the table it was made for.
TEST(SeasonTableList, AHistoryRanksItsOwnTableOnly)
{
    SeasonData season = MakeSeason({{{1, U"Ada", U"Red"}, {2, U"Bea", U"Blue"}}});
    season.rules = std::make_shared<const SeasonRules>(parsed("[teams]"));
    // A history made for the teams table ranks only that table.
    const auto teams = StandingsHistory::Compute(season, tableOf("teams"));
    EXPECT_TRUE(teams->Ranks(tableOf("teams")));
    EXPECT_FALSE(teams->Ranks(tableOf("competitors")));
    // Default options name the competitors' table.
    EXPECT_TRUE(StandingsHistory::Compute(season, {})->Ranks(tableOf("competitors")));
    // Each step of the history keeps the options it was computed with, table included.
    EXPECT_EQ(teams->StandingsAfter(0).options.table, "teams");
}

} // namespace
