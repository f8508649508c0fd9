/*
 * Checks ReadSeason, which reads the race files of a folder into a SeasonData. The tests cover
 * which CSV files are picked and in what order, and each record's place, time, field and name
 * together with their keys. They also cover decoding each file on its own, the files left out with
 * a reason, progress reports and cancelling. Records hold indices into the season's shared texts,
 * so the tests read them back through Text and Key. The local read helper turns a cancelled result
 * into an exception, so every other test can take the season as present.
 */
#include "platform/core/Exceptions.h"
#include "results/TestFiles.h"
#include "season/Season.h"
#include "support/CaseNames.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lists the races' file names in the season's order, for comparing against an expected list.
std::vector<std::string> raceFiles(const SeasonData& season)
{
    std::vector<std::string> files;
    for (const SeasonRace& race : season.races)
        files.push_back(race.file);
    return files;
}

// An empty optional stands for a cancelled read; no cancel flag is passed here, so it is raised as
// an exception rather than returned.
SeasonData read(const TempDir& dir)
{
    std::optional<SeasonData> season = ReadSeason(dir.Path().string());
    if (!season)
        throw std::runtime_error("the read was cancelled");
    return std::move(*season);
}

TEST(ReadSeasonFiles, CsvFilesInNaturalOrderWithoutHiddenOnesOrOtherThings)
{
    TempDir dir;
    // Only names ending in .csv, in any case, are races; the hidden file, the other extensions,
    // the bare name "csv" and a directory named like a race are all passed over.
    for (const char* name : {"r10.csv", "r2.CSV", "r1.Csv", ".r0.csv", "notes.txt", "r3.csv.bak", "csv"})
        dir.Write(name, "1,1000,,Ada\r\n");
    std::filesystem::create_directory(dir.Path() / "r4.csv");
    // A link to a race file is read as that file, while a link whose target does not exist is
    // skipped and not listed as left out.
    std::filesystem::create_symlink(dir.Path() / "r10.csv", dir.Path() / "r11.csv");
    std::filesystem::create_symlink(dir.Path() / "gone.csv", dir.Path() / "r12.csv");

    const SeasonData season = read(dir);
    EXPECT_EQ(raceFiles(season), (std::vector<std::string> {"r1.Csv", "r2.CSV", "r10.csv", "r11.csv"}));
    EXPECT_TRUE(season.leftOut.empty());
    EXPECT_EQ(season.folder, dir.Path().string());
}

TEST(ReadSeasonFiles, RecordsReadWithTheirFieldsAndKeysInFileOrder)
{
    TempDir dir;
    // The first record ends in CRLF and the second in LF. The name, as the last field, keeps its
    // comma, and fields are trimmed. Nothing from the \x1A byte on is read, so the 9,9,9 record
    // never appears.
    dir.Write("r1.csv",
        "1,83456,Team A,$F00Zo\xC3\xAB Ruiz\r\n2,84000, Blue ,Ada, Lee\nDNF,DNF,,  BEA\x1A"
        "9,9,9,ignored");
    const SeasonData season = read(dir);
    ASSERT_EQ(season.races.size(), 1u);
    const std::vector<SeasonRecord>& records = season.races[0].records;
    ASSERT_EQ(records.size(), 3u);
    // Text keeps the name with its markup as written, while Key holds the folded key without it.
    EXPECT_EQ(season.Text(records[0].name), U"$F00Zo\u00EB Ruiz");
    EXPECT_EQ(season.Key(records[0].nameKey), "zo\xC3\xAB ruiz");
    EXPECT_EQ(season.Text(records[0].field), U"Team A");
    EXPECT_EQ(season.Key(records[0].fieldKey), "team a");
    EXPECT_EQ(KeptRaceTime(records[0].time), 83456); // classified: its race time
    EXPECT_EQ(records[0].place, 1);
    EXPECT_EQ(season.Text(records[1].name), U"Ada, Lee");
    EXPECT_EQ(season.Key(records[1].fieldKey), "blue");
    EXPECT_EQ(season.Key(records[2].nameKey), "bea");
    // A time that is not a number is kept as text and leaves the record without a place.
    EXPECT_EQ(season.Text(records[2].time), U"DNF");
    EXPECT_EQ(records[2].place, 0);
    // Each text is kept once, however many records show it.
    EXPECT_EQ(records[0].fieldKey, season.texts->Key("team a"));
}

TEST(ReadSeasonFiles, EachFileDecodedOnItsOwn)
{
    TempDir dir;
    // The three files hold the same name in three encodings: one behind a UTF-16LE byte-order
    // mark, one in a single-byte code page and one in UTF-8. All must decode to the same text, so
    // no file's encoding may carry over to the next.
    dir.Write("r1.csv", "\xFF\xFE" + Utf16LE(u"1,1000,,\u0416\u0435\u043D\u044F\r\n"));
    dir.Write("r2.csv", "1,1000,,\xC6\xE5\xED\xFF\r\n"); // Windows-1251
    dir.Write("r3.csv", "1,1000,,\xD0\x96\xD0\xB5\xD0\xBD\xD1\x8F\r\n");
    const SeasonData season = read(dir);
    ASSERT_EQ(season.races.size(), 3u);
    for (const SeasonRace& race : season.races) {
        ASSERT_EQ(race.records.size(), 1u) << race.file;
        EXPECT_EQ(season.Text(race.records[0].name), U"\u0416\u0435\u043D\u044F") << race.file;
    }
}

struct PlaceCase {
    std::string what;
    std::string line;
    int position; // 0: not classified
};

class ClassifiedRecord : public testing::TestWithParam<PlaceCase> { };

TEST_P(ClassifiedRecord, PositionFromPlaceAndTime)
{
    TempDir dir;
    dir.Write("r1.csv", GetParam().line + "\r\n");
    const SeasonData season = read(dir);
    // When the file was left out, its reason is printed, so the failure says why.
    ASSERT_EQ(season.races.size(), 1u) << (season.leftOut.empty() ? "" : season.leftOut[0].reason);
    EXPECT_EQ(season.races[0].records.at(0).place, GetParam().position);
}

// A place counts only when it is a plain positive whole number within int range, spaces and
// leading zeros allowed, and the time is not negative and not a word. A time of 0 still
// classifies.
INSTANTIATE_TEST_SUITE_P(Records, ClassifiedRecord,
    testing::Values(PlaceCase {"first", "1,83456,,Ada", 1}, PlaceCase {"place with spaces", "  12 ,83456,,Ada", 12},
        PlaceCase {"leading zero", "03,0,,Ada", 3}, PlaceCase {"zero time counts", "2,0,,Ada", 2},
        PlaceCase {"non finish", "3,DNF,,Ada", 0}, PlaceCase {"did not start", "3,DNS,,Ada", 0},
        PlaceCase {"minus one marker", "3,-1,,Ada", 0}, PlaceCase {"negative time", "3,-5000,,Ada", 0},
        PlaceCase {"place zero", "0,1000,,Ada", 0}, PlaceCase {"place with a sign", "+3,1000,,Ada", 0},
        PlaceCase {"place with a fraction", "3.0,1000,,Ada", 0}, PlaceCase {"place a word", "DSQ,1000,,Ada", 0},
        PlaceCase {"empty place", ",1000,,Ada", 0}, PlaceCase {"largest place", "2147483647,1000,,Ada", 2147483647}),
    ByWhat {});

TEST(ReadSeasonLeftOut, EveryReasonNamedAndTheRestStands)
{
    TempDir dir;
    // Each file after r1 is left out for its own reason while r1 is still read: a time that is not
    // an integer, an empty file, data that ends at its first byte, a file one byte past
    // kSeasonFileLimit, a line with nothing in its time field, and a place past the int range.
    dir.Write("r1.csv", "1,1000,,Ada\r\n");
    dir.Write("r2.csv", "1,1000,,Ada\r\n2,1:23.456,,Bea\r\n");
    dir.Write("r3.csv", "");
    dir.Write("r4.csv",
        "\x1A"
        "1,1000,,Ada\r\n");
    dir.Write("r5.csv", "1,1000,,Ada\r\n");
    // resize_file pads r5 past the limit, so its reason is its size; r6, exactly at the limit,
    // passes the size check and fails on its content instead.
    std::filesystem::resize_file(dir.Path() / "r5.csv", kSeasonFileLimit + 1);
    dir.Write("r6.csv", std::string(kSeasonFileLimit, 'x'));
    // Past an int, places of any size would tie: refused as a bad time is.
    dir.Write("r7.csv", "1,1000,,Ada\r\n 2147483648 ,1000,,Bea\r\n");
    const SeasonData season = read(dir);
    EXPECT_EQ(raceFiles(season), std::vector<std::string> {"r1.csv"});
    // leftOut keeps file order, so it is compared against the expected list index by index.
    ASSERT_EQ(season.leftOut.size(), 6u);
    const std::pair<std::string, std::string> expected[] = {{"r2.csv", "'1:23.456' is not a valid integer value"},
        {"r3.csv", "no records"}, {"r4.csv", "no records"}, {"r5.csv", "larger than 16 MB"},
        {"r6.csv", "'' is not a valid integer value"}, {"r7.csv", "'2147483648' is not a valid integer value"}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(season.leftOut[i].file, expected[i].first);
        EXPECT_EQ(season.leftOut[i].reason, expected[i].second) << expected[i].first;
    }
}

TEST(ReadSeasonLeftOut, UnreadableFileHasTheViewsMessage)
{
    // chmod 0 stops every reader but root, so the test is skipped under root rather than failing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    dir.Write("r1.csv", "1,1000,,Ada\r\n");
    ::chmod(dir.Write("r2.csv", "1,1000,,Ada\r\n").c_str(), 0);
    const SeasonData season = read(dir);
    ASSERT_EQ(season.leftOut.size(), 1u);
    // Only the unreadable file is left out, and its reason is the message of the read error
    // itself.
    EXPECT_EQ(season.leftOut[0].reason, "File access denied");
}

TEST(ReadSeasonFolder, MissingFolderIsAnError)
{
    TempDir dir;
    try {
        // A folder that does not exist raises EInOutError instead of giving an empty season or an
        // empty optional.
        ReadSeason((dir.Path() / "none").string());
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Invalid filename");
    }
}

TEST(ReadSeasonFolder, ProgressEndsAtEveryFileAndCancelReturnsNothing)
{
    TempDir dir;
    // Each file gets a race time that is unique to it, so a record joined to the wrong race, or a
    // time mistaken for a text, would show.
    for (int i = 1; i <= 40; ++i)
        dir.Write("r" + std::to_string(i) + ".csv", "1," + std::to_string(1000 + i) + ",,Ada\r\n0,DNS,,Bea\r\n");
    std::size_t lastRead = 0, lastFound = 0;
    // Progress reports pairs of (read, found); read never goes back, and the last report must have
    // every file both read and found.
    const std::optional<SeasonData> season = ReadSeason(dir.Path().string(), [&](std::size_t read, std::size_t found) {
        EXPECT_GE(read, lastRead);
        lastRead = read;
        lastFound = found;
    });
    ASSERT_TRUE(season);
    EXPECT_EQ(season->races.size(), 40u);
    EXPECT_EQ(season->races[39].file, "r40.csv");
    EXPECT_EQ(lastRead, 40u);
    EXPECT_EQ(lastFound, 40u);
    // Enough files for more than one worker: the texts each numbered on its
    // own join the season's, and a race time, which is no text, stays.
    for (int i = 1; i <= 40; ++i) {
        const std::vector<SeasonRecord>& records = season->races[static_cast<std::size_t>(i - 1)].records;
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(KeptRaceTime(records[0].time), 1000 + i);
        EXPECT_EQ(season->Text(records[1].time), U"DNS");
        EXPECT_EQ(season->Text(records[1].name), U"Bea");
    }

    // With cancel already set, the read gives back nothing at all rather than a partial season.
    const std::atomic<bool> cancel {true};
    EXPECT_FALSE(ReadSeason(dir.Path().string(), {}, &cancel));
}

} // namespace
