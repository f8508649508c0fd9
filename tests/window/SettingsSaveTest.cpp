// Saving the window's settings at close, and what the next start makes of them.

#include "platform/core/CodePage.h"
#include "platform/core/Colors.h"
#include "platform/core/Registry.h"
#include "window/SettingsFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class SettingsSaveTest : public SettingsFixture {
protected:
    // The stored value's type and data; strings keep their zero byte,
    // integers are 4 bytes with the least significant first.
    void ExpectStored(const std::string& name, std::uint32_t type, const std::string& data)
    {
        const SettingsValue* value = Stored(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->type, type) << name;
        EXPECT_EQ(value->data, data) << name;
    }
    void ExpectStoredText(const std::string& name, const std::string& text) { ExpectStored(name, REG_SZ, text + '\0'); }
    void ExpectStoredInteger(const std::string& name, std::int32_t number)
    {
        const auto bits = static_cast<std::uint32_t>(number);
        const std::string data {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8 & 0xFF),
            static_cast<char>(bits >> 16 & 0xFF), static_cast<char>(bits >> 24 & 0xFF)};
        ExpectStored(name, REG_DWORD, data);
    }
};

// Processes events until `done` holds or a second has passed.
template <class Done> bool WaitFor(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST_F(SettingsSaveTest, FirstStartRestoresNothingAndTheFirstCloseStoresAllFiveValuesWithTheirTypes)
{
    const std::string cwd = tmp.MakeDir("cwd");
    MakeResults("cwd/a.csv", "Ann");
    TForm1& form = Start();
    EXPECT_EQ(form.QelFileListBox1->Directory(), cwd);
    EXPECT_EQ(form.QelFileListBox1->FileName(), "");
    EXPECT_EQ(form.QelRichEdit1->Color(), clWindow);
    const int width = form.Width();
    const int height = form.Height();

    ASSERT_TRUE(Close());
    ExpectStoredText("File", "");
    ExpectStoredText("Dir", cwd);
    // The system window colour keeps its top bit: 0x80000005.
    ExpectStored("Color", REG_DWORD, std::string("\x05\x00\x00\x80", 4));
    ExpectStoredInteger("Width", width);
    ExpectStoredInteger("Height", height);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsSaveTest, NothingSelectedStoresAnEmptyFileAndTheNextStartShowsTheFoldersFirstFile)
{
    const std::string first = tmp.MakeDir("first");
    MakeResults("first/b.csv", "Bob");
    MakeResults("first/A.CSV", "Ann");
    Start(first);
    ASSERT_EQ(Form1->QelFileListBox1->FileName(), "");
    ASSERT_TRUE(Close());
    ExpectStoredText("File", "");
    ExpectStoredText("Dir", first);

    TForm1& form = Start(tmp.MakeDir("elsewhere"));
    EXPECT_EQ(form.QelFileListBox1->Directory(), first);
    EXPECT_EQ(form.QelFileListBox1->FileName(), first + "/A.CSV");
    EXPECT_EQ(LabelText(), "A.CSV");
    EXPECT_TRUE(ViewShows("Ann")) << ViewText();
    EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsSaveTest, TheNextStartShowsTheSavedFolderAlsoWhenItIsTheCurrentFolder)
{
    // The common case of a first run: close at once, start again from the same place.
    const std::string cwd = tmp.MakeDir("cwd");
    MakeResults("cwd/a.csv", "Ann");
    Start(cwd);
    ASSERT_TRUE(Close());
    ExpectStoredText("Dir", cwd);

    TForm1& form = Start(cwd);
    EXPECT_EQ(form.QelFileListBox1->FileName(), cwd + "/a.csv");
    EXPECT_TRUE(ViewShows("Ann")) << ViewText();
}

TEST_F(SettingsSaveTest, SelectedFileIsStoredWithItsFolderAndShownAgainBeforeTheWindowIsShown)
{
    MakeResults("races/a.csv", "Ann");
    const std::string saved = MakeResults("races/r2.csv", "Bob");
    TForm1& first = Start();
    first.QelFileListBox1->SetFileName(saved);
    ASSERT_EQ(first.QelFileListBox1->FileName(), saved);
    ASSERT_TRUE(Close());
    ExpectStoredText("File", saved);
    ExpectStoredText("Dir", tmp.Path("races"));

    TForm1& form = Start();
    // Named and shown by the end of creation, before anything is drawn ...
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.QelFileListBox1->FileName(), saved);
    EXPECT_EQ(LabelText(), "r2.csv");
    EXPECT_TRUE(ViewShows("Bob")) << ViewText();
    // ... and the first showing keeps it rather than reading the folder again.
    form.show();
    EXPECT_EQ(form.QelFileListBox1->FileName(), saved);
    EXPECT_EQ(LabelText(), "r2.csv");
    EXPECT_TRUE(ViewShows("Bob")) << ViewText();
    EXPECT_TRUE(reports.empty());
}

// File and Dir are stored as the real names, for a person reading the file;
// a store of an earlier version, which wrote them through the Cyrillic code
// page, still restores its file.
TEST_F(SettingsSaveTest, FileAndFolderAreStoredAsTheirRealNames)
{
    MakeResults("café/a.csv", "Ann");
    const std::string saved = MakeResults("café/Гонки 日.csv", "Bob");
    TForm1& first = Start();
    first.QelFileListBox1->SetFileName(saved);
    ASSERT_EQ(first.QelFileListBox1->FileName(), saved);
    ASSERT_TRUE(Close());
    const std::string file = home.ReadStore();
    EXPECT_NE(file.find(Text("File", saved)), std::string::npos) << file;
    EXPECT_NE(file.find(Text("Dir", tmp.Path("café"))), std::string::npos) << file;

    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "as an earlier version wrote it" : "as saved");
        if (earlier) {
            // Each byte taken as a letter of the code page: "café" was stored as "cafГ©".
            auto asWritten = [](const std::string& path) { return FromCodePage(path).toStdString(); };
            ASSERT_NE(asWritten(tmp.Path("café")).find("cafГ©"), std::string::npos);
            WriteStore(Text("File", asWritten(tmp.Path("café/a.csv"))) + Text("Dir", asWritten(tmp.Path("café"))));
        }
        TForm1& form = Start();
        EXPECT_EQ(form.QelFileListBox1->FileName(), earlier ? tmp.Path("café/a.csv") : saved);
        EXPECT_TRUE(ViewShows(earlier ? "Ann" : "Bob")) << ViewText();
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(SettingsSaveTest, TheRootFolderIsStoredWithItsSeparator)
{
    // A results file directly in "/" when this user may make one there;
    // otherwise the root folder alone.
    std::string name = "/ranqor-settings-" + std::string(6, 'X') + ".csv"; // mkstemps's placeholder
    const int fd = mkstemps(name.data(), 4);
    std::string rootFile;
    if (fd >= 0) {
        rootFile = name;
        const std::string line = "1,1000,x,Rootie\r\n";
        const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        close(fd);
        EXPECT_TRUE(written);
    }
    struct Remove {
        std::string path;
        ~Remove()
        {
            if (!path.empty())
                unlink(path.c_str());
        }
    } remove {rootFile};

    TForm1& first = Start();
    first.QelFileListBox1->SetFileName(rootFile.empty() ? std::string("/") : rootFile);
    ASSERT_EQ(first.QelFileListBox1->Directory(), "/");
    ASSERT_TRUE(Close());
    ExpectStoredText("Dir", "/");
    if (!rootFile.empty())
        ExpectStoredText("File", rootFile);

    TForm1& form = Start();
    EXPECT_EQ(form.QelFileListBox1->Directory(), "/");
    if (!rootFile.empty()) {
        EXPECT_EQ(form.QelFileListBox1->FileName(), rootFile);
        EXPECT_EQ(LabelText(), rootFile.substr(1));
        EXPECT_TRUE(ViewShows("Rootie")) << ViewText();
    }
    if (rootFile.empty())
        std::printf("[ INFO ] no file could be made in /; only the root folder's form was checked\n");
}

TEST_F(SettingsSaveTest, MaximisedWindowStoresItsOuterSizeAndTheNextStartIsANormalWindowOfThatSize)
{
    TForm1& first = Start();
    const QSize normal = first.size();
    first.showMaximized();
    ASSERT_TRUE(WaitFor([&] { return first.isMaximized() && first.size() != normal; }));
    const int width = first.Width();
    const int height = first.Height();
    ASSERT_TRUE(Close());
    ExpectStoredInteger("Width", width);
    ExpectStoredInteger("Height", height);

    // The outer size counts a frame that a maximised window hides, so it may
    // exceed the screen's available area, to which the next start fits it.
    TForm1& form = Start();
    const QRect area = form.screen()->availableGeometry();
    EXPECT_EQ(form.Width(), std::min(width, area.width()));
    EXPECT_EQ(form.Height(), std::min(height, area.height()));
    form.show();
    EXPECT_FALSE(form.isMaximized());
}

TEST_F(SettingsSaveTest, AStoreThatCannotBeWrittenKeepsTheWindowOpenOnceAndLetsTheNextCloseEndIt)
{
    // The key is there and readable, but no save can replace the file: its
    // temporary file's name is taken by a folder, which stops root as well.
    WriteStore(Dword("Width", 700));
    const std::string before = home.ReadStore();
    ASSERT_EQ(mkdir((home.Store() + ".tmp").c_str(), 0700), 0);

    TForm1& form = Start();
    form.show();
    EXPECT_FALSE(Close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(reports, std::vector<std::string> {"Failed to set data for 'File'"});
    EXPECT_EQ(home.ReadStore(), before);

    // The same failure again: reported, and the window closes all the same.
    EXPECT_TRUE(Close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(home.ReadStore(), before);
}

TEST_F(SettingsSaveTest, AKeyThatCannotBeCreatedSavesNothingAndClosesWithoutAMessage)
{
    // The config folder lies below a regular file: no folder, no key, for root too.
    const std::string blocker = tmp.MakeFile("blocker", "");
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);

    TForm1& form = Start();
    form.show();
    EXPECT_TRUE(Close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(RegistryTestHome::ReadFile(blocker), "");
}

TEST_F(SettingsSaveTest, ARefusedSaveCanSucceedAtTheNextClose)
{
    WriteStore(Dword("Width", 700));
    const std::string blocker = home.Store() + ".tmp";
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    TForm1& form = Start();
    form.show();
    ASSERT_FALSE(Close());

    // The user frees the store and closes again: the whole save runs.
    ASSERT_EQ(rmdir(blocker.c_str()), 0);
    EXPECT_TRUE(Close());
    EXPECT_EQ(reports.size(), 1u);
    ExpectStoredInteger("Width", form.Width());
    ExpectStoredText("Dir", form.QelFileListBox1->Directory());
}
