/*
 * Tests OpenPath, which opens a command-line path in the main form after the saved settings have
 * been restored. The fixture builds a current folder of result files plus a store naming another
 * saved file with a colour and size; StartWith starts the window in that folder, calls OpenPath,
 * then shows the window. Accepted path forms must show the named file, or a folder's file, while
 * colour and size still come from the store. Refused paths and bad files must leave exactly the
 * expected entries in the fixture's `reports`, and a refused path leaves the saved file showing.
 */
#include "features/open/OpenPath.h"

#include "window/SettingsFixture.h"

#include <sys/stat.h>

namespace {

// A window started with a path, as main() starts it: the saved settings are
// restored while the window is created, then the path is opened, then the
// window is shown.
class OpenPathTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        cwd = tmp.MakeDir("cwd");
        MakeResults("cwd/local.csv", "Local Runner");
        MakeResults("cwd/races/a-first.csv", "First Runner");
        MakeResults("cwd/races/season.csv", "Season Runner");
        MakeResults("cwd/races/LOUD.CSV", "Loud Runner");
        MakeResults("saved/saved.csv", "Saved Runner");
        // The stored colour and size are checked in every case, to prove that a path replaces only
        // the saved file.
        WriteStore(Text("File", tmp.Path("saved/saved.csv")) + Dword("Color", 0x123456) + Dword("Width", 760)
            + Dword("Height", 400));
    }

    void StartWith(const std::string& path)
    {
        // This order follows main(): settings are restored during Start, then the path is opened,
        // then the window is shown.
        Start(cwd);
        OpenPath(*Form1, path);
        Form1->show();
    }

    // The base against which relative arguments, expected folders and reported paths are resolved.
    std::string cwd;
};

struct PathForm {
    const char* name;
    std::string argument; // relative to the current folder unless it starts with "/"
    const char* label;
    const char* shown;
    const char* folder; // the file list's folder, relative to the current folder
};

class OpenPathForms : public OpenPathTest, public testing::WithParamInterface<PathForm> { };

TEST_P(OpenPathForms, NameAndShowTheFileInPlaceOfTheSavedOneWhileColourAndSizeAreRestored)
{
    const PathForm& form = GetParam();
    // The marker "<absolute>" becomes season.csv's absolute path, which is only known once SetUp
    // has made cwd.
    const std::string argument = form.argument == "<absolute>" ? cwd + "/races/season.csv" : form.argument;
    StartWith(argument);

    EXPECT_EQ(LabelText(), form.label);
    EXPECT_TRUE(ViewShows(form.shown)) << ViewText();
    EXPECT_FALSE(ViewShows("Saved Runner"));
    // `folder` is appended to cwd; "" means the current folder itself.
    EXPECT_EQ(Form1->QelFileListBox1->Directory(), cwd + form.folder);
    EXPECT_EQ(Form1->QelRichEdit1->Color(), 0x123456);
    EXPECT_EQ(Form1->Width(), 760);
    EXPECT_EQ(Form1->Height(), 400);
    // gtest only builds the message on failure, so front() is only called when `reports` is not
    // empty.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

INSTANTIATE_TEST_SUITE_P(Arguments, OpenPathForms,
    testing::Values(PathForm {"RelativeFile", "races/season.csv", "season.csv", "Season Runner", "/races"},
        PathForm {"AbsoluteFile", "<absolute>", "season.csv", "Season Runner", "/races"},
        PathForm {"DotAndDotDot", "./races/../races/./season.csv", "season.csv", "Season Runner", "/races"},
        PathForm {"FileInTheCurrentFolder", "local.csv", "local.csv", "Local Runner", ""},
        PathForm {"UpperCaseExtension", "races/LOUD.CSV", "LOUD.CSV", "Loud Runner", "/races"},
        PathForm {"FolderShowsItsFirstFile", "races", "a-first.csv", "First Runner", "/races"},
        PathForm {"FolderWithTrailingSlash", "races/", "a-first.csv", "First Runner", "/races"},
        PathForm {"CurrentFolder", ".", "local.csv", "Local Runner", ""}),
    [](const testing::TestParamInfo<PathForm>& info) { return std::string(info.param.name); });

TEST_F(OpenPathTest, AFileWhoseFolderStartsWithABadFileIsStillShown)
{
    // A file whose time "1:02" is not an integer, in the same folder as the requested file; asking
    // for season.csv must not report it.
    tmp.MakeFile("cwd/races/0-broken.csv", "1,1:02,A,Broken Runner\r\n");
    StartWith("races/season.csv");

    EXPECT_EQ(LabelText(), "season.csv");
    EXPECT_TRUE(ViewShows("Season Runner"));
    EXPECT_TRUE(reports.empty()) << "the file on the way is none of the user's business: " << reports.front();
}

TEST_F(OpenPathTest, AnInvalidTimeInTheFileItselfIsReportedOnceAndWhatWasReadStays)
{
    // The first row reads; the second fails, so only the first runner shows and exactly one report
    // is made.
    tmp.MakeFile("cwd/races/bad.csv", "1,1000,A,Good Runner\r\n2,1:02,A,Late Runner\r\n");
    StartWith("races/bad.csv");

    EXPECT_EQ(LabelText(), "bad.csv");
    EXPECT_TRUE(ViewShows("Good Runner"));
    EXPECT_FALSE(ViewShows("Late Runner"));
    EXPECT_EQ(reports, std::vector<std::string> {"'1:02' is not a valid integer value."});
}

struct Unshowable {
    const char* name;
    std::string argument;
    const char* reason;
};

class OpenPathRefused : public OpenPathTest, public testing::WithParamInterface<Unshowable> { };

// The window then opens as it would have without the argument: the saved
// file, colour and size.
TEST_P(OpenPathRefused, IsReportedOnceAndTheWindowOpensAsWithoutIt)
{
    const Unshowable& c = GetParam();
    // The text file, the hidden file and the FIFO are made for every case, so the table's
    // arguments can name them.
    tmp.MakeFile("cwd/notes.txt", "not results\n");
    tmp.MakeFile("cwd/.hidden.csv");
    ASSERT_EQ(mkfifo((cwd + "/pipe.csv").c_str(), 0600), 0);
    StartWith(c.argument);

    // An empty argument is reported as an empty path; any other is normalized against cwd, so the
    // report names the absolute path.
    const std::string full = c.argument.empty() ? "" : FileSystem::Normalize(c.argument, cwd);
    EXPECT_EQ(reports, std::vector<std::string> {"Cannot open \"" + full + "\": " + c.reason})
        << "one report, naming the path and the reason";
    EXPECT_EQ(LabelText(), "saved.csv");
    EXPECT_TRUE(ViewShows("Saved Runner"));
    EXPECT_EQ(Form1->QelFileListBox1->Directory(), tmp.Path("saved"));
    EXPECT_EQ(Form1->QelRichEdit1->Color(), 0x123456);
    EXPECT_EQ(Form1->Width(), 760);
}

INSTANTIATE_TEST_SUITE_P(Arguments, OpenPathRefused,
    testing::Values(Unshowable {"MissingFile", "nosuch.csv", "no such file or folder."},
        Unshowable {"MissingFolder", "nosuch", "no such file or folder."},
        Unshowable {"MissingFolderOnTheWay", "nosuch/season.csv", "no such file or folder."},
        Unshowable {"FileAsAFolder", "local.csv/season.csv", "no such file or folder."},
        Unshowable {"Empty", "", "no such file or folder."},
        Unshowable {"NotMatchingTheMask", "notes.txt", "not a results file (*.csv)"},
        Unshowable {"HiddenFile", ".hidden.csv", "not a results file (*.csv)"},
        Unshowable {"Fifo", "pipe.csv", "not a results file (*.csv)"}),
    [](const testing::TestParamInfo<Unshowable>& info) { return std::string(info.param.name); });

// A command line can carry a path far longer than any that exists; the box
// names its start and its end.
TEST_F(OpenPathTest, AVeryLongPathIsNamedShortened)
{
    // 5000 x's make a path far longer than the report may quote.
    const std::string name = "start-" + std::string(5000, 'x') + "-end.csv";
    StartWith(name);

    ASSERT_EQ(reports.size(), 1u);
    const std::string& report = reports.front();
    EXPECT_LT(report.size(), 300u) << report;
    // rfind at position 0 is a prefix test: the report starts with the absolute path's beginning.
    EXPECT_EQ(report.rfind("Cannot open \"" + cwd + "/start-xx", 0), 0u) << report;
    EXPECT_NE(report.find("x...x"), std::string::npos) << report;
    EXPECT_NE(report.find("xxxx-end.csv\": "), std::string::npos) << report;
    EXPECT_EQ(LabelText(), "saved.csv");
}

TEST_F(OpenPathTest, AnUnreadableFileIsReportedAndChangesNothing)
{
    // Root reads files whatever their mode, so chmod 0 would not stop the read.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string locked = MakeResults("cwd/races/locked.csv", "Locked Runner");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    StartWith("races/locked.csv");

    EXPECT_EQ(reports, std::vector<std::string> {"Cannot open \"" + locked + "\": File access denied."});
    EXPECT_EQ(LabelText(), "saved.csv");
}

} // namespace
