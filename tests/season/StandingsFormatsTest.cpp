/*
 * Checks how computed standings are written out: JSON, CSV, aligned text in a RichEditDocument,
 * and HTML read back as XML, along with the caption and status lines. Most tests share
 * smallSeason, a three-race season with a drop, a DNF, late starters and a left-out file, so each
 * format shows the same four rows. Text is compared through RenderText, by characters or by
 * terminal cells; HTML pages are parsed with readHtml into an HtmlTable, and their header cells,
 * body cells and styles are compared. Further tests cover names in many scripts, formula-like CSV
 * cells, control characters in file names, and a table wider than one document holds, which
 * WriteStandingsInPieces splits.
 */
#include "season/StandingsFormats.h"

#include "SeasonBuilder.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/RenderFormats.h"
#include "support/CaseNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace {

// Zoë wins every race and drops one; Bea has a DNF in the last race, which she
// drops; Cy starts only in the second race and Dee only in the last; a file
// was left out.
Standings smallSeason(int best = 2)
{
    // Zoë wins all three races, so 75 minus one dropped 25 gives 50. Bea scores 18 twice and drops
    // the DNF, for 36. Dee's 18 in r3 puts Dee above Cy's 15 from r2. The three spellings of Zoë
    // differ in markup and case yet match one competitor, whose name is shown as race 3 writes it.
    SeasonData season = MakeSeason({{{1, U"$F00Zo\u00EB"}, {2, U"Bea, \"B\""}},
        {{2, U"Bea, \"B\""}, {1, U"$F00ZO\u00CB"}, {3, U"Cy"}}, {{0, U"Bea, \"B\""}, {1, U"Zo\u00EB"}, {2, U"Dee"}}});
    // The reason is reported word for word in the left-out section of each format.
    season.leftOut = {{"broken.csv", "'1:23.456' is not a valid integer value"}};
    SeasonOptions options;
    // best keeps each competitor's two best results by default; a caller can pass another count.
    options.best = best;
    return ComputeStandings(season, options);
}

TEST(StandingsJsonOutput, TheIssuesShape)
{
    // previous is the position after two races: Zoë 1, Bea 2, Cy 3, and null for Dee, who had not
    // started. A race not started is null, a DNF has a null place and 0 points, and max and
    // contention are null with no races planned.
    EXPECT_EQ(StandingsJson(smallSeason()),
        "{\"title\": null,\n"
        " \"rules\": {\"points\": \"f1\", \"best\": 2, \"match\": \"name\", \"drops\": [], \"races\": [], "
        "\"planned\": null, \"text\": null},\n"
        " \"adjustments\": [],\n"
        " \"races\": [\n"
        "  {\"file\": \"r1.csv\", \"competitors\": 2, \"skipped\": 0},\n"
        "  {\"file\": \"r2.csv\", \"competitors\": 3, \"skipped\": 0},\n"
        "  {\"file\": \"r3.csv\", \"competitors\": 3, \"skipped\": 0}],\n"
        " \"left_out\": [\n"
        "  {\"file\": \"broken.csv\", \"reason\": \"'1:23.456' is not a valid integer value\"}],\n"
        " \"standings\": [\n"
        "  {\"position\": 1, \"name\": \"Zo\xC3\xAB\", \"markup\": \"Zo\xC3\xAB\", \"field\": \"\", \"points\": 50, "
        "\"adjustment\": 0, \"max\": null, \"contention\": null, \"starts\": 3, "
        "\"wins\": 3, \"podiums\": 3, \"best\": 1, \"previous\": 1, \"results\": [{\"place\": 1, \"points\": 25, "
        "\"counted\": true, \"adjustment\": 0, \"disqualified\": false}, {\"place\": 1, \"points\": 25, \"counted\": "
        "true, \"adjustment\": 0, \"disqualified\": false}, {\"place\": 1, \"points\": 25, "
        "\"counted\": false, \"adjustment\": 0, \"disqualified\": false}]},\n"
        "  {\"position\": 2, \"name\": \"Bea, \\\"B\\\"\", \"markup\": \"Bea, \\\"B\\\"\", \"field\": \"\", "
        "\"points\": 36, "
        "\"adjustment\": 0, \"max\": null, \"contention\": null, \"starts\": 3, \"wins\": 0, \"podiums\": 2, \"best\": "
        "2, \"previous\": 2, \"results\": [{\"place\": 2, "
        "\"points\": 18, \"counted\": true, \"adjustment\": 0, \"disqualified\": false}, {\"place\": 2, \"points\": "
        "18, \"counted\": true, \"adjustment\": 0, \"disqualified\": false}, {\"place\": null, "
        "\"points\": 0, \"counted\": false, \"adjustment\": 0, \"disqualified\": false}]},\n"
        "  {\"position\": 3, \"name\": \"Dee\", \"markup\": \"Dee\", \"field\": \"\", \"points\": 18, \"adjustment\": "
        "0, \"max\": null, \"contention\": null, \"starts\": 1, "
        "\"wins\": 0, "
        "\"podiums\": 1, \"best\": 2, \"previous\": null, \"results\": [null, null, {\"place\": 2, \"points\": 18, "
        "\"counted\": true, \"adjustment\": 0, \"disqualified\": false}]},\n"
        "  {\"position\": 4, \"name\": \"Cy\", \"markup\": \"Cy\", \"field\": \"\", \"points\": 15, \"adjustment\": 0, "
        "\"max\": null, \"contention\": null, \"starts\": 1, "
        "\"wins\": 0, "
        "\"podiums\": 1, \"best\": 3, \"previous\": 3, \"results\": [null, {\"place\": 3, \"points\": 15, "
        "\"counted\": true, \"adjustment\": 0, \"disqualified\": false}, null]}],\n"
        " \"ties\": [],\n"
        " \"notes\": []}\n");
}

TEST(StandingsCsvOutput, QuotedPlainNamesPointsMarkersAndBlanks)
{
    // Rows end in CRLF, and a name holding a comma or quote is wrapped in quotes with the inner
    // quotes doubled. Previous and races not started are empty cells, the DNF is written as DNF,
    // and dropped results appear as plain numbers.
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
    // Dropped results, even a DNF, are in parentheses. +/- shows "=" for no move, "new" for Dee
    // and ▼1 for Cy, who was third after two races and is fourth now.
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

// A season with rules of its own: their line under the caption, the most
// each can still reach with where that leaves them, and the notes.
TEST(StandingsText, RulesLineMaxAndNotes)
{
    Standings standings = smallSeason();
    // Rules text adds a line under the caption.
    standings.rules = "F1 points \u00B7 4 races planned";
    standings.notes = {"Cy: -5 (late)"};
    // Giving rows a max adds a Max column after Pts, holding the value and its contention word.
    standings.rows[0].max = WholePoints(75);
    standings.rows[0].contention = Contention::Champion;
    standings.rows[3].max = WholePoints(40);
    standings.rows[3].contention = Contention::Out;
    RichEditDocument doc;
    WriteStandings(doc, standings);
    const std::string text = RenderText(doc, Controls::Kept);
    EXPECT_TRUE(text.starts_with("2026 season: standings after 3 of 3 races\n"
                                 "F1 points \u00B7 4 races planned\n"
                                 "\n"
                                 "Pos  +/-   Name      Pts          Max  Starts"))
        << text;
    EXPECT_NE(text.find("  1  =     Zo\xC3\xAB        50  75 champion       3"), std::string::npos) << text;
    EXPECT_NE(text.find("Cy         15       40 out       1"), std::string::npos) << text;
    EXPECT_NE(text.find("\nNotes:\n  Cy: -5 (late)\n"), std::string::npos) << text;
}

TEST(StandingsText, NamesInTheirMarkupsColours)
{
    // Going by the checks below, the first name's markup gives Red a colour and gives Italic both
    // that colour and italics; Plain is a second row with no markup.
    SeasonData season = MakeSeason({{{1, U"$F00Red$iItalic"}, {2, U"Plain"}}});
    RichEditDocument doc;
    WriteStandings(doc, ComputeStandings(season, {}));
    const std::u32string& text = doc.Text();
    const int red = static_cast<int>(text.find(U"Red"));
    const int italic = static_cast<int>(text.find(U"Italic"));
    const int plain = static_cast<int>(text.find(U"Plain"));
    ASSERT_GT(red, 0);
    // Italic keeps the colour set before it, so styles build up within a name.
    EXPECT_EQ(doc.AttributesAt(red).color, 15 * 15);
    EXPECT_FALSE(doc.AttributesAt(red).autoColor);
    EXPECT_TRUE(doc.AttributesAt(italic).style.Contains(TFontStyle::fsItalic));
    EXPECT_EQ(doc.AttributesAt(italic).color, 15 * 15);
    // Each row starts afresh in black and plain.
    EXPECT_EQ(doc.AttributesAt(plain).color, clBlack);
    EXPECT_FALSE(doc.AttributesAt(plain).style.Contains(TFontStyle::fsItalic));
    // italic + 6 is the first character after the six letters of Italic, past the end of the name,
    // where italics must have stopped.
    EXPECT_FALSE(doc.AttributesAt(italic + 6).style.Contains(TFontStyle::fsItalic));
}

TEST(StandingsText, WideNamesKeepTheColumnsAligned)
{
    // Two ideographs fill four terminal cells, fewer than the 7 of Ada Lee.
    SeasonData season = MakeSeason({{{1, U"\u5C71\u7530"}, {2, U"Ada Lee"}}});
    RichEditDocument doc;
    WriteStandings(doc, ComputeStandings(season, {}));
    const std::string text = RenderText(doc, Controls::Kept);
    // Ada Lee sets the name column at 7 cells: 4 cells plus 6 spaces and 7 letters plus 3 spaces
    // both reach 10 before the points.
    EXPECT_NE(text.find("\xE5\xB1\xB1\xE7\x94\xB0      25"), std::string::npos) << text;
    EXPECT_NE(text.find("Ada Lee   18"), std::string::npos) << text;
}

// How many cells a terminal that steps by user-perceived characters gives
// `line`: the test's own count, from the break rules and East Asian Width.
int terminalCells(const std::string& line)
{
    const std::u32string text = FromUtf8(line);
    // Each pair of consecutive boundaries encloses one grapheme cluster, so the loop steps once
    // per cluster.
    const std::vector<int> bounds = GraphemeBoundaries(text);
    int width = 0;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        // A cluster takes two cells when its first code point is East Asian Wide or Fullwidth and
        // one otherwise. A combining accent or a Thai mark adds nothing, and four ideographs make
        // eight cells.
        const auto width16 = u_getIntPropertyValue(
            static_cast<UChar32>(text[static_cast<std::size_t>(bounds[i])]), UCHAR_EAST_ASIAN_WIDTH);
        width += width16 == U_EA_WIDE || width16 == U_EA_FULLWIDTH ? 2 : 1;
    }
    return width;
}

TEST(StandingsText, ColumnsLineUpInTerminalCellsWhateverTheScript)
{
    // Chinese, Devanagari with vowel signs, Thai with marks above and below,
    // Hebrew, Persian, and a name with a combining accent.
    const std::vector<std::u32string> names {U"\u5C71\u7530\u592A\u90CE",
        U"\u0938\u0940\u0924\u093E \u0915\u0935\u093F\u0924\u093E",
        U"\u0E2A\u0E21\u0E0A\u0E32\u0E22 \u0E43\u0E08\u0E14\u0E35", U"\u05D3\u05E0\u05D4 \u05DB\u05D4\u05DF",
        U"\u0632\u0647\u0631\u0627 \u0631\u0636\u0627\u06CC\u06CC", U"Zoe\u0301 Ruiz", U"Ada Lee"};
    // The names take places 1 to 7 in list order, so row i of the table is names[i].
    std::vector<Rec> records;
    for (std::size_t i = 0; i < names.size(); ++i)
        records.push_back({static_cast<int>(i) + 1, names[i]});
    SeasonData season;
    season.folder = "/seasons/2026";
    SeasonRace race {"r1.csv", {}};
    for (const Rec& rec : records)
        race.records.push_back(MakeRecord(season, rec));
    season.races.push_back(std::move(race));
    std::string text;
    // The pieces are concatenated, so the check covers the whole text as the headless formats
    // produce it.
    WriteStandingsInPieces(ComputeStandings(season, {}),
        [&text](const RichEditDocument& piece, bool) { text += RenderText(piece, Controls::Kept); });

    // Every row's points end in the terminal cell the header's "Pts" ends in,
    // and so does the last column.
    std::vector<std::string> lines;
    // Splits on newlines; a final line without a newline is not kept.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // The caption, a blank line and the header precede the rows.
    ASSERT_GE(lines.size(), names.size() + 3) << text;
    const std::string& head = lines[2];
    // The terminal cell where Pts ends, counted from the start of the line.
    const int pointsEnd = terminalCells(head.substr(0, head.find("Pts") + 3));
    const int lineEnd = terminalCells(head);
    for (std::size_t row = 0; row < names.size(); ++row) {
        const std::string& line = lines[3 + row];
        const std::string points = FormatPoints(ComputeStandings(season, {}).rows[row].points);
        // Finds the points cell by the two spaces on each side of it, then measures up to its last
        // digit.
        const std::size_t at = line.find("  " + points + "  ");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(terminalCells(line.substr(0, at + 2 + points.size())), pointsEnd) << line;
        EXPECT_EQ(terminalCells(line), lineEnd) << line;
    }
    // The widest name sets the column: four ideographs take eight cells.
    EXPECT_NE(text.find("\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E     25"), std::string::npos) << text;
}

// The page read back as XML: the header cells with their scope, and the
// cells of every body row.
struct HtmlTable {
    std::vector<std::pair<QString, QString>> heads; // text, scope
    // Each header cell's title attribute, kept in step with heads.
    std::vector<QString> headTitles;
    std::vector<std::vector<QString>> rows; // cell texts
    // Each body cell's class attribute, kept in step with rows.
    std::vector<std::vector<QString>> rowClasses;
    std::vector<QString> rowScopes; // the scope of each row's header cell
    std::vector<QString> nameStyles; // each row's first span style in its name
    QString caption, rules, style;
    // Set by any svg element, that is, a chart written inline.
    bool chart = false;
    bool script = false;
    std::vector<QString> items; // list items under the table
};

// Parses StandingsHtml output with an XML reader, so the page must also be well-formed XML; a
// parse error fails the calling test through the check at the end.
HtmlTable readHtml(const std::string& html)
{
    HtmlTable table;
    QXmlStreamReader xml(QString::fromStdString(html));
    bool inHead = false, inBody = false;
    // Points at the text of the cell being read, and only between its start and end tags: the next
    // emplace_back may move the vectors, so it is cleared at each cell's end.
    QString* cell = nullptr;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            // readElementText reads to the element's end, so caption, rules, style and list-item
            // text never reach the character branch.
            if (name == "thead")
                inHead = true;
            else if (name == "tbody")
                inBody = true;
            else if (name == "script")
                table.script = true;
            else if (name == "svg")
                table.chart = true;
            else if (name == "h1")
                table.caption = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (name == "p" && attributes.value("class") == u"rules")
                table.rules = xml.readElementText();
            else if (name == "style")
                table.style = xml.readElementText();
            else if (name == "li")
                table.items.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (name == "tr" && inBody) {
                // A body row opens empty cell and class lists and an empty name style, so the cell
                // and span branches can append through back().
                table.rows.emplace_back();
                table.rowClasses.emplace_back();
                table.nameStyles.emplace_back();
            } else if ((name == "th" || name == "td") && (inHead || inBody)) {
                // A header cell records its scope and title when it opens; its text arrives later
                // through character events.
                if (inHead) {
                    table.heads.emplace_back(QString(), attributes.value("scope").toString());
                    table.headTitles.push_back(attributes.value("title").toString());
                    cell = &table.heads.back().first;
                } else {
                    table.rows.back().emplace_back();
                    table.rowClasses.back().push_back(attributes.value("class").toString());
                    if (name == "th")
                        table.rowScopes.push_back(attributes.value("scope").toString());
                    cell = &table.rows.back().back();
                }
            } else if (name == "span" && inBody && table.nameStyles.back().isEmpty())
                table.nameStyles.back() = attributes.value("style").toString();
        } else if (xml.isCharacters() && cell) {
            *cell += xml.text();
        } else if (xml.isEndElement()) {
            const QString name = xml.name().toString();
            if (name == "th" || name == "td")
                cell = nullptr;
            else if (name == "thead")
                inHead = false;
            else if (name == "tbody")
                inBody = false;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return table;
}

TEST(StandingsHtmlOutput, ATableWithHeadersScopesAndEveryRow)
{
    Standings standings = smallSeason();
    // Reading back "<3> races & more" unchanged shows the rules line is escaped.
    standings.rules = "F1 points \u00B7 best 2 \u00B7 <3> races & more";
    standings.notes = {"Kai: \u22125 points, causing a collision"};
    // Row 1's markup sets a colour and mixes in Hebrew; the cell text keeps the name without the
    // markup.
    standings.rows[1].markup = U"$00FBea <&> \u05D3\u05E0\u05D4";
    // A chart passed in appears in the page as an svg element; with none given, as in the next
    // test, no svg appears.
    const std::string svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                            "height=\"10\"><title>Points</title></svg>";
    const HtmlTable table = readHtml(StandingsHtml(standings, svg));

    EXPECT_EQ(table.caption, "2026 season: standings after 3 of 3 races");
    EXPECT_EQ(table.rules, QString::fromUtf8("F1 points \u00B7 best 2 \u00B7 <3> races & more"));
    std::vector<QString> heads, scopes;
    for (const auto& [text, scope] : table.heads) {
        heads.push_back(text);
        scopes.push_back(scope);
    }
    EXPECT_EQ(heads,
        (std::vector<QString> {"Pos", "+/-", "Name", "Pts", "Starts", "Wins", "Podiums", "Best", "r1", "r2", "r3"}));
    EXPECT_EQ(scopes, std::vector<QString>(heads.size(), "col"));
    // Race headers show the file name without .csv, with the full name in the title.
    EXPECT_EQ(table.headTitles.back(), "r3.csv");

    // Every row, its name the row's header, a dropped result marked as such.
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[0],
        (std::vector<QString> {"1", "=", QString::fromUtf8("Zo\u00EB"), "50", "3", "3", "3", "1", "25", "25", "(25)"}));
    // Zoë's dropped r3 result has the class dropped; counted results have no class.
    EXPECT_EQ(table.rowClasses[0].back(), "dropped");
    EXPECT_EQ(table.rowClasses[0][8], "");
    EXPECT_EQ(table.rows[1][2], QString::fromUtf8("Bea <&> \u05D3\u05E0\u05D4"));
    EXPECT_EQ(table.rows[1].back(), "(DNF)");
    EXPECT_EQ(table.rows[2], (std::vector<QString> {"3", "new", "Dee", "18", "1", "0", "1", "2", "", "", "18"}));
    EXPECT_EQ(table.rows[3][1], QString::fromUtf8("\u25BC1"));
    EXPECT_EQ(table.rowScopes, std::vector<QString>(4, "row"));
    // The name's first span carries the markup's colour as CSS.
    EXPECT_TRUE(table.nameStyles[1].contains("color:#")) << table.nameStyles[1].toStdString();

    // Sticky header and name column, both colour schemes, no script, the chart inline.
    EXPECT_TRUE(table.style.contains("position: sticky; top: 0"));
    EXPECT_TRUE(table.style.contains("position: sticky; left: 0"));
    EXPECT_TRUE(table.style.contains("prefers-color-scheme: dark"));
    EXPECT_FALSE(table.script);
    EXPECT_TRUE(table.chart);
    // Notes come first, then the left-out files.
    EXPECT_EQ(table.items,
        (std::vector<QString> {QString::fromUtf8("Kai: \u22125 points, causing a collision"),
            "broken.csv: '1:23.456' is not a valid integer value"}));
}

TEST(StandingsHtmlOutput, MaxAndContentionWhenTheSeasonPlansItsRaces)
{
    Standings standings = smallSeason();
    EXPECT_EQ(readHtml(StandingsHtml(standings)).heads.size(), 11u); // no Max column without a plan
    standings.rows[0].max = WholePoints(100);
    standings.rows[0].contention = Contention::In;
    standings.rows[3].max = WholePoints(40);
    standings.rows[3].contention = Contention::Out;
    const HtmlTable table = readHtml(StandingsHtml(standings));
    ASSERT_EQ(table.heads.size(), 12u);
    EXPECT_EQ(table.heads[4].first, "Max");
    // Max and contention share one cell. A row without a max leaves it empty, and an out row gets
    // the class out.
    EXPECT_EQ(table.rows[0][4], "100 in");
    EXPECT_EQ(table.rows[1][4], "");
    EXPECT_EQ(table.rows[3][4], "40 out");
    EXPECT_EQ(table.rowClasses[3][4], "out");
    EXPECT_FALSE(table.chart);
}

TEST(StandingsJsonOutput, TiesAndTheShownRecordsField)
{
    // The field is the one of the last race started; Ann and Bea tie on points.
    SeasonData season
        = MakeSeason({{{1, U"Ann", U"Old team"}, {2, U"Bea", U"Blue"}}, {{2, U"Ann", U"New team"}, {1, U"Bea"}}});
    const std::string json = StandingsJson(ComputeStandings(season, {}));
    // Ann's field comes from race 2. Bea's is empty because Bea's last start had none; the Blue of
    // race 1 is not used.
    EXPECT_NE(json.find("\"name\": \"Ann\", \"markup\": \"Ann\", \"field\": \"New team\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"Bea\", \"markup\": \"Bea\", \"field\": \"\""), std::string::npos) << json;
    EXPECT_TRUE(
        json.ends_with(" \"ties\": [\n  \"Ann and Bea share position 1 (both 43 points, level on every place)\"],\n"
                       " \"notes\": []}\n"))
        << json;
}

// Parsers may drop an invisible format character from a string (a leading
// U+FEFF above all); none drops its escape.
TEST(StandingsJsonOutput, InvisibleFormatCharactersAreEscaped)
{
    const std::u32string name = U"\uFEFFAda\u200B\u2066x\u2069\U000E0041";
    SeasonData season = MakeSeason({{{1, name}}});
    const std::string json = StandingsJson(ComputeStandings(season, {}));
    EXPECT_NE(json.find("\"markup\": \"\\ufeffAda\\u200b\\u2066x\\u2069\\udb40\\udc41\""), std::string::npos) << json;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // A JSON parser reads the escapes back to exactly the name.
    EXPECT_EQ(doc.object().value("standings").toArray().at(0).toObject().value("markup").toString(), ToQString(name));
}

struct FormulaCase {
    std::string what;
    std::u32string name;
    // The name's expected CSV cell, exactly as written.
    std::string cell;
};

class CsvFormulaCells : public testing::TestWithParam<FormulaCase> { };

// A spreadsheet runs a text cell that begins with = + - @, a tab or a CR as a
// formula: such names and file names keep a leading quote; numbers do not.
TEST_P(CsvFormulaCells, TextThatWouldRunIsQuoted)
{
    // Bea's record makes the r1 cell -1, a number that must stay unquoted.
    SeasonData season = MakeSeason({{{1, GetParam().name}, {0, U"Bea", U"", U"-1"}}});
    // The file name heads a column, so it gets the same guard except in the plain case.
    season.races[0].file = GetParam().name == U"Plain" ? "r1.csv" : "@race.csv";
    const std::string csv = StandingsCsv(ComputeStandings(season, {}));
    const std::string header = GetParam().name == U"Plain" ? "r1.csv" : "'@race.csv";
    EXPECT_EQ(csv,
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous," + header + "\r\n1," + GetParam().cell
            + ",25,1,1,1,1,,25\r\n2,Bea,0,1,0,0,,,-1\r\n");
}

// The leading quote is added first and CSV quoting after, so a cell holding quotes or a CR is then
// wrapped with its quotes doubled, while a tab needs no CSV quoting.
INSTANTIATE_TEST_SUITE_P(Cells, CsvFormulaCells,
    testing::Values(FormulaCase {"equals", U"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        FormulaCase {"plus", U"+1", "'+1"}, FormulaCase {"minus", U"-2+3", "'-2+3"},
        FormulaCase {"at", U"@SUM(A1)", "'@SUM(A1)"}, FormulaCase {"tab", U"\tx", "'\tx"},
        FormulaCase {"carriage return", U"\rx", "\"'\rx\""}, FormulaCase {"plain", U"Plain", "Plain"},
        FormulaCase {"inner equals", U"A=B", "A=B"}),
    ByWhat {});

// A line feed in a race file's name must not start a line of the table's text
// of its own, where it could pass for another section.
TEST(StandingsText, ControlsInFileNamesShowAsTheirPictures)
{
    SeasonData season = MakeSeason({{{1, U"Ada"}}});
    // The file name holds an LF and a CR that, written raw, would start a line reading Ties:.
    season.races[0].file = "r1\nTies:\n  Ada wins\r.csv";
    season.leftOut = {{"x\n.csv", "no records"}};
    RichEditDocument doc;
    WriteStandings(doc, ComputeStandings(season, {}));
    const std::string text = RenderText(doc, Controls::Kept);
    EXPECT_EQ(text.find("\nTies:"), std::string::npos) << text;
    // LF and CR appear as U+240A and U+240D, and a single record reads "1 competitor".
    EXPECT_NE(text.find("  1  r1\u240ATies:\u240A  Ada wins\u240D.csv: 1 competitor\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  x\u240A.csv: no records\n"), std::string::npos) << text;
}

// The view stops at its capacity; the headless formats get every line, in
// pieces that each fit, even a line longer than a piece.
TEST(StandingsText, InPiecesTheWholeTableWhateverItsWidth)
{
    SeasonData season;
    season.folder = "/seasons/wide";
    // In 14000 races, Ada wins each for 14000 × 25 = 350000, while Bea and Cy alternate in second,
    // 7000 × 18 = 126000 each.
    for (int r = 0; r < 14000; ++r) {
        SeasonRace& race = season.races.emplace_back();
        race.file = "r" + std::to_string(r + 1) + ".csv";
        race.records.push_back(season.Record(U"Ada", U"", 1, U""));
        race.records.push_back(season.Record(r % 2 ? U"Bea" : U"Cy", U"", 2, U""));
    }
    const Standings standings = ComputeStandings(season, {});
    RichEditDocument view;
    // The whole table exceeds the document's capacity, so writing it into one view throws.
    EXPECT_THROW(WriteStandings(view, standings), EOutOfResources);

    std::string whole;
    int pieces = 0;
    // midLine marks a piece that ends inside a line; the last character of its rendering is
    // dropped so that the next piece continues the same line.
    WriteStandingsInPieces(standings, [&](const RichEditDocument& piece, bool midLine) {
        ++pieces;
        EXPECT_LE(piece.Length(), RichEditDocument::kCapacity);
        std::string text = RenderText(piece, Controls::Kept);
        if (midLine)
            text.pop_back();
        whole += text;
    });
    EXPECT_GT(pieces, 2);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t end = whole.find('\n', at);
        lines.push_back(whole.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "wide season: standings after 14000 of 14000 races");
    EXPECT_TRUE(lines[2].starts_with("Pos  +/-   Name  ")) << lines[2].substr(0, 80);
    EXPECT_TRUE(lines[2].ends_with("  13999  14000"));
    // The header alone is longer than a piece holds, so pieces must split lines.
    EXPECT_GT(lines[2].size(), static_cast<std::size_t>(RichEditDocument::kCapacity));
    EXPECT_TRUE(lines[3].starts_with("  1  =     Ada   350000  ")) << lines[3].substr(0, 80);
    EXPECT_TRUE(lines[3].ends_with("     25     25"));
    // Each row is padded to the header's width.
    EXPECT_EQ(lines[3].size(), lines[2].size());
    // Bea and Cy have 7000 seconds each, so they are level on every place.
    EXPECT_EQ(lines.back(), "  Bea and Cy share position 2 (both 126000 points, level on every place)");
    EXPECT_EQ(lines[lines.size() - 2], "Ties:");
    // The races list ends four lines from the end, before a blank line and the Ties section.
    EXPECT_EQ(lines[lines.size() - 4], "  14000  r14000.csv: 2 competitors");
}

struct CaptionCase {
    std::string what;
    std::string folder;
    // The number of races counted; 0 counts them all.
    int after;
    // How many left-out files the case adds.
    int leftOut;
    std::string caption;
    std::string status;
};

class CaptionAndStatus : public testing::TestWithParam<CaptionCase> { };

TEST_P(CaptionAndStatus, SayTheRoundAndTheCounts)
{
    const CaptionCase& c = GetParam();
    // Ada and Bea race in r1, Cy in r2 and Ada in r3.
    SeasonData season = MakeSeason({{{1, U"Ada"}, {2, U"Bea"}}, {{1, U"Cy"}}, {{1, U"Ada"}}});
    season.folder = c.folder;
    for (int i = 0; i < c.leftOut; ++i)
        season.leftOut.push_back({"x" + std::to_string(i) + ".csv", "no records"});
    SeasonOptions options;
    // after limits the races counted; 0 counts all three.
    options.after = c.after;
    const Standings standings = ComputeStandings(season, options);
    EXPECT_EQ(StandingsCaption(standings), c.caption);
    EXPECT_EQ(StandingsStatus(standings), c.status);
}

// The caption names the season by the folder's last component, ignoring a trailing slash and
// resolving "..". The status counts all three races but only the competitors of the races counted,
// so after 1 there are only Ada and Bea.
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
    // A default Standings has no races, and both lines say so outright.
    Standings standings;
    standings.folder = "/data/2027";
    EXPECT_EQ(StandingsCaption(standings), "2027 season: no races");
    EXPECT_EQ(StandingsStatus(standings), "0 races, 0 competitors");
}

} // namespace
