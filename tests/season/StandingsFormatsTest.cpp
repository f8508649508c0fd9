#include "season/StandingsFormats.h"

#include "SeasonBuilder.h"
#include "platform/core/RichEditDocument.h"
#include "results/RenderFormats.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Zoë wins every race and drops one; Bea has a DNF in the last race, which she
// drops; Cy starts only in the second race and Dee only in the last; a file
// was left out.
Standings smallSeason(int best = 2)
{
    SeasonData season = MakeSeason({{{1, U"$F00Zo\u00EB"}, {2, U"Bea, \"B\""}},
        {{2, U"Bea, \"B\""}, {1, U"$F00ZO\u00CB"}, {3, U"Cy"}}, {{0, U"Bea, \"B\""}, {1, U"Zo\u00EB"}, {2, U"Dee"}}});
    season.leftOut = {{"broken.csv", "'1:23.456' is not a valid integer value"}};
    SeasonOptions options;
    options.best = best;
    return ComputeStandings(season, options);
}

TEST(StandingsJsonOutput, TheIssuesShape)
{
    EXPECT_EQ(StandingsJson(smallSeason()),
        "{\"races\": [\n"
        "  {\"file\": \"r1.csv\", \"competitors\": 2, \"skipped\": 0},\n"
        "  {\"file\": \"r2.csv\", \"competitors\": 3, \"skipped\": 0},\n"
        "  {\"file\": \"r3.csv\", \"competitors\": 3, \"skipped\": 0}],\n"
        " \"left_out\": [\n"
        "  {\"file\": \"broken.csv\", \"reason\": \"'1:23.456' is not a valid integer value\"}],\n"
        " \"standings\": [\n"
        "  {\"position\": 1, \"name\": \"Zo\xC3\xAB\", \"markup\": \"Zo\xC3\xAB\", \"points\": 50, \"starts\": 3, "
        "\"wins\": 3, \"podiums\": 3, \"best\": 1, \"previous\": 1, \"results\": [{\"place\": 1, \"points\": 25, "
        "\"counted\": true}, {\"place\": 1, \"points\": 25, \"counted\": true}, {\"place\": 1, \"points\": 25, "
        "\"counted\": false}]},\n"
        "  {\"position\": 2, \"name\": \"Bea, \\\"B\\\"\", \"markup\": \"Bea, \\\"B\\\"\", \"points\": 36, "
        "\"starts\": 3, \"wins\": 0, \"podiums\": 2, \"best\": 2, \"previous\": 2, \"results\": [{\"place\": 2, "
        "\"points\": 18, \"counted\": true}, {\"place\": 2, \"points\": 18, \"counted\": true}, {\"place\": null, "
        "\"points\": 0, \"counted\": false}]},\n"
        "  {\"position\": 3, \"name\": \"Dee\", \"markup\": \"Dee\", \"points\": 18, \"starts\": 1, \"wins\": 0, "
        "\"podiums\": 1, \"best\": 2, \"previous\": null, \"results\": [null, null, {\"place\": 2, \"points\": 18, "
        "\"counted\": true}]},\n"
        "  {\"position\": 4, \"name\": \"Cy\", \"markup\": \"Cy\", \"points\": 15, \"starts\": 1, \"wins\": 0, "
        "\"podiums\": 1, \"best\": 3, \"previous\": 3, \"results\": [null, {\"place\": 3, \"points\": 15, "
        "\"counted\": true}, null]}]}\n");
}

TEST(StandingsCsvOutput, QuotedPlainNamesPointsMarkersAndBlanks)
{
    EXPECT_EQ(StandingsCsv(smallSeason()),
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r2.csv,r3.csv\r\n"
        "1,Zo\xC3\xAB,50,3,3,3,1,1,25,25,25\r\n"
        "2,\"Bea, \"\"B\"\"\",36,3,0,2,2,2,18,18,DNF\r\n"
        "3,Dee,18,1,0,1,2,,,,18\r\n"
        "4,Cy,15,1,0,1,3,3,,15,\r\n");
}

TEST(StandingsText, AlignedTableThenRacesTiesAndLeftOutFiles)
{
    RichEditDocument doc;
    WriteStandings(doc, smallSeason());
    EXPECT_EQ(RenderText(doc, Controls::Kept),
        "2026 season: standings after 3 of 3 races\n"
        "\n"
        "Pos  +/-   Name      Pts  Starts  Wins  Podiums  Best    1    2      3\n"
        "  1  =     Zo\xC3\xAB        50       3     3        3     1   25   25   (25)\n"
        "  2  =     Bea, \"B\"   36       3     0        2     2   18   18  (DNF)\n"
        "  3  new   Dee        18       1     0        1     2               18\n"
        "  4  \u25BC"
        "1    Cy         15       1     0        1     3        15\n"
        "\n"
        "Races:\n"
        "  1  r1.csv: 2 competitors\n"
        "  2  r2.csv: 3 competitors\n"
        "  3  r3.csv: 3 competitors\n"
        "\n"
        "Left out:\n"
        "  broken.csv: '1:23.456' is not a valid integer value\n");
}

TEST(StandingsText, NamesInTheirMarkupsColours)
{
    SeasonData season = MakeSeason({{{1, U"$F00Red$iItalic"}, {2, U"Plain"}}});
    RichEditDocument doc;
    WriteStandings(doc, ComputeStandings(season, {}));
    const std::u32string& text = doc.Text();
    const int red = static_cast<int>(text.find(U"Red"));
    const int italic = static_cast<int>(text.find(U"Italic"));
    const int plain = static_cast<int>(text.find(U"Plain"));
    ASSERT_GT(red, 0);
    EXPECT_EQ(doc.AttributesAt(red).color, 15 * 15);
    EXPECT_FALSE(doc.AttributesAt(red).autoColor);
    EXPECT_TRUE(doc.AttributesAt(italic).style.Contains(TFontStyle::fsItalic));
    EXPECT_EQ(doc.AttributesAt(italic).color, 15 * 15);
    // Each row starts afresh in black and plain.
    EXPECT_EQ(doc.AttributesAt(plain).color, clBlack);
    EXPECT_FALSE(doc.AttributesAt(plain).style.Contains(TFontStyle::fsItalic));
    EXPECT_FALSE(doc.AttributesAt(italic + 6).style.Contains(TFontStyle::fsItalic));
}

TEST(StandingsText, WideNamesKeepTheColumnsAligned)
{
    SeasonData season = MakeSeason({{{1, U"\u5C71\u7530"}, {2, U"Ada Lee"}}});
    RichEditDocument doc;
    WriteStandings(doc, ComputeStandings(season, {}));
    const std::string text = RenderText(doc, Controls::Kept);
    EXPECT_NE(text.find("\xE5\xB1\xB1\xE7\x94\xB0      25"), std::string::npos) << text;
    EXPECT_NE(text.find("Ada Lee   18"), std::string::npos) << text;
}

struct CaptionCase {
    std::string what;
    std::string folder;
    int after;
    int leftOut;
    std::string caption;
    std::string status;
};

class CaptionAndStatus : public testing::TestWithParam<CaptionCase> { };

TEST_P(CaptionAndStatus, SayTheRoundAndTheCounts)
{
    const CaptionCase& c = GetParam();
    SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Cy"}}, {{1, U"Ada"}}});
    season.folder = c.folder;
    for (int i = 0; i < c.leftOut; ++i)
        season.leftOut.push_back({"x" + std::to_string(i) + ".csv", "no records"});
    SeasonOptions options;
    options.after = c.after;
    const Standings standings = ComputeStandings(season, options);
    EXPECT_EQ(StandingsCaption(standings), c.caption);
    EXPECT_EQ(StandingsStatus(standings), c.status);
}

INSTANTIATE_TEST_SUITE_P(Seasons, CaptionAndStatus,
    testing::Values(CaptionCase {"whole season", "/data/2026", 0, 1, "2026 season: standings after 3 of 3 races",
                        "3 races, 3 competitors; 1 file left out"},
        CaptionCase {"after one race", "/data/2026/", 1, 0, "2026 season: standings after 1 of 3 races",
            "3 races, 2 competitors"},
        CaptionCase {"two left out", "/data/Club cup", 2, 2, "Club cup season: standings after 2 of 3 races",
            "3 races, 3 competitors; 2 files left out"},
        CaptionCase {"folder named by dots", "/data/2026/r/..", 0, 0, "2026 season: standings after 3 of 3 races",
            "3 races, 3 competitors"}),
    ByWhat {});

TEST(CaptionAndStatusEmpty, NoRacesSaidSo)
{
    Standings standings;
    standings.folder = "/data/2027";
    EXPECT_EQ(StandingsCaption(standings), "2027 season: no races");
    EXPECT_EQ(StandingsStatus(standings), "0 races, 0 competitors");
}

} // namespace
