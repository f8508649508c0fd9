// Restoring the window's settings at start from stores as a person, another
// version or a crash may have left them.

#include "platform/core/Colors.h"
#include "platform/core/SettingsStore.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/SystemPalette.h"
#include "widgets/Input.h"
#include "window/SettingsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

class SettingsRestoreTest : public SettingsFixture {
protected:
    // The window's size and colour when nothing is restored.
    struct Design {
        int width;
        int height;
        TColor color;
    };
    Design DesignValues()
    {
        TForm1& form = Start();
        const Design design {form.Width(), form.Height(), form.QelRichEdit1->Color()};
        End();
        return design;
    }
};

} // namespace

TEST_F(SettingsRestoreTest, SavedFileThatWasDeletedOpensItsFolderAtTheFirstFile)
{
    MakeResults("races/a.csv", "Ann");
    const std::string gone = MakeResults("races/r2.csv", "Bob");
    WriteStore(Text("File", gone) + Text("Dir", tmp.Path("races")));
    ASSERT_EQ(unlink(gone.c_str()), 0);

    TForm1& form = Start();
    EXPECT_EQ(form.QelFileListBox1->FileName(), tmp.Path("races/a.csv"));
    EXPECT_EQ(LabelText(), "a.csv");
    EXPECT_TRUE(ViewShows("Ann")) << ViewText();
    EXPECT_TRUE(reports.empty());
}

TEST_F(SettingsRestoreTest, SavedFolderThatWasDeletedKeepsTheCurrentFolderAndStillRestoresColourAndSize)
{
    const std::string cwd = tmp.MakeDir("cwd");
    MakeResults("cwd/a.csv", "Ann");
    WriteStore(Text("File", tmp.Path("gone/r.csv")) + Text("Dir", tmp.Path("gone")) + Dword("Color", 0x00FFFFFF)
        + Dword("Width", 700) + Dword("Height", 400));

    TForm1& form = Start(cwd);
    EXPECT_EQ(form.QelFileListBox1->Directory(), cwd);
    EXPECT_EQ(form.QelFileListBox1->FileName(), "");
    EXPECT_EQ(form.QelRichEdit1->Color(), clWhite);
    EXPECT_EQ(form.Width(), 700);
    EXPECT_EQ(form.Height(), 400);
    EXPECT_TRUE(reports.empty());
    // The restored size is the one the window is centred with.
    form.show();
    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(form.Left(), screen.x() + std::max(0, (screen.width() - 700) / 2));
    EXPECT_EQ(form.Top(), screen.y() + std::max(0, (screen.height() - 400) / 2));
}

TEST_F(SettingsRestoreTest, ColourAndSizeAreRestoredValueByValue)
{
    const Design design = DesignValues();
    struct Case {
        const char* what;
        std::string values;
        TColor color;
        int width;
        int height;
    };
    const std::vector<Case> cases {
        {"all three", Dword("Color", 0x00FFFFFE) + Dword("Width", 760) + Dword("Height", 400), 0x00FFFFFE, 760, 400},
        {"width without height", Dword("Width", 760), design.color, 760, design.height},
        {"height without width", Dword("Height", 400), design.color, design.width, design.height},
        {"colour as text", Text("Color", "16777215") + Dword("Width", 760), design.color, 760, design.height},
        {"width as text", Text("Width", "760") + Dword("Height", 400), design.color, design.width, design.height},
        {"a value the wheel made", Dword("Color", 0x7FFFFFFF), 0x7FFFFFFF, design.width, design.height},
        {"a system colour", Dword("Color", 0x8000000D), clHighlight, design.width, design.height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(c.values);
        TForm1& form = Start();
        EXPECT_EQ(form.QelRichEdit1->Color(), c.color);
        EXPECT_EQ(form.Width(), c.width);
        EXPECT_EQ(form.Height(), c.height);
        EXPECT_TRUE(reports.empty());
    }
}

// A stored size may be any 32-bit value. One too small to use (a damaged
// store, a window shrunk by hand) keeps the designed size; one beyond the
// screen (a larger screen at the last run) is fitted to its available area.
// Width and height are judged each on its own, as each is restored on its
// own. The window can be seen, grabbed and closed at once, and the next save
// stores a sane size.
TEST_F(SettingsRestoreTest, AStoredSizeGivesAUsableWindowWithinTheScreen)
{
    const Design design = DesignValues();
    constexpr int designed = -1; // the designed width or height
    constexpr int fitted = -2; // the screen's available width or height
    struct Case {
        const char* what;
        std::uint32_t width;
        std::uint32_t height;
        int expectedWidth;
        int expectedHeight;
    };
    const Case cases[] = {
        {"the smallest int", 0x80000000, 0x80000000, designed, designed},
        {"just above it", 0x80000007, 0x80000021, designed, designed},
        {"-1", 0xFFFFFFFF, 0xFFFFFFFF, designed, designed},
        {"-32768 and 0", 0xFFFF8000, 0, designed, designed},
        {"1", 1, 1, designed, designed},
        {"too narrow only", 120, 400, designed, 400},
        {"too low only", 700, 60, 700, designed},
        {"100000 by 100000", 100000, 100000, fitted, fitted},
        {"the largest value", 0x7FFFFFFF, 0x7FFFFFFF, fitted, fitted},
        {"only the width beyond", 100000, 400, fitted, 400},
        {"only the height beyond", 700, 100000, 700, fitted},
    };
    auto storedInteger = [this](const std::string& name) {
        const SettingsValue* value = Stored(name);
        EXPECT_NE(value, nullptr) << name;
        if (!value || value->data.size() != 4)
            return -1LL;
        std::uint32_t bits = 0;
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | static_cast<unsigned char>(value->data[static_cast<std::size_t>(i)]);
        return static_cast<long long>(static_cast<std::int32_t>(bits));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(Dword("Width", c.width) + Dword("Height", c.height));
        TForm1& form = Start();
        const QRect area = form.screen()->availableGeometry();
        // The designed size too is fitted to a screen smaller than it.
        auto expected = [](int e, int design, int available) {
            return e == designed ? std::min(design, available) : e == fitted ? available : e;
        };
        EXPECT_EQ(form.Width(), expected(c.expectedWidth, design.width, area.width()));
        EXPECT_EQ(form.Height(), expected(c.expectedHeight, design.height, area.height()));
        form.show();
        const QRect screen = form.screen()->geometry();
        EXPECT_TRUE(screen.contains(QRect(form.Left(), form.Top(), form.Width(), form.Height())))
            << form.Left() << "," << form.Top() << " " << form.Width() << "x" << form.Height();
        ASSERT_TRUE(Close());
        EXPECT_EQ(storedInteger("Width"), form.Width());
        EXPECT_EQ(storedInteger("Height"), form.Height());
        EXPECT_TRUE(reports.empty());
    }
    // The smallest usable size is restored; a pixel less is not.
    const int usableWidth = Start().Scaled(400);
    const int usableHeight = Form1->Scaled(200);
    WriteStore(Dword("Width", usableWidth) + Dword("Height", usableHeight - 1));
    TForm1& form = Start();
    EXPECT_EQ(form.Width(), usableWidth);
    EXPECT_EQ(form.Height(), std::min(design.height, form.screen()->availableGeometry().height()));
}

TEST_F(SettingsRestoreTest, WrongTypeOfFileOrDirIsReportedAndEndsTheRestoreButTheWindowOpens)
{
    const Design design = DesignValues();
    const std::string folder = tmp.MakeDir("races");
    MakeResults("races/a.csv", "Ann");
    const std::string colourAndSize = Dword("Color", 0x00FFFFFF) + Dword("Width", 760) + Dword("Height", 400);
    struct Case {
        std::string values;
        std::string report;
    };
    const std::vector<Case> cases {
        {Dword("File", 5) + Text("Dir", folder) + colourAndSize, "Invalid data type for 'File'"},
        {"\"File\"=hex:2f,00\n" + Text("Dir", folder) + colourAndSize, "Invalid data type for 'File'"},
        {Text("File", "") + Dword("Dir", 5) + colourAndSize, "Invalid data type for 'Dir'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        reports.clear();
        WriteStore(c.values);
        TForm1& form = Start();
        // The report's text as it stands: it ends in a quote, so no full stop.
        EXPECT_EQ(reports, std::vector<std::string> {c.report});
        EXPECT_EQ(form.QelRichEdit1->Color(), design.color);
        EXPECT_EQ(form.Width(), design.width);
        EXPECT_EQ(form.Height(), design.height);
        EXPECT_EQ(form.QelFileListBox1->FileName(), "");
        form.show();
        EXPECT_TRUE(form.isVisible());
    }
}

TEST_F(SettingsRestoreTest, SystemWindowColourIsRestoredAsTheSystemColour)
{
    WriteStore(Dword("Color", 0x80000005));
    TForm1& form = Start();
    EXPECT_EQ(form.QelRichEdit1->Color(), clWindow);
    EXPECT_EQ(static_cast<std::uint32_t>(form.QelRichEdit1->Color()), 0x80000005u);
    // Drawn in today's window colour, not as the RGB value 0x000005.
    form.show();
    const QImage shot = form.QelRichEdit1->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), ColorToQColor(clWindow));
}

// Restoring a file first opens its folder, which shows the folder's first
// file, then chooses the saved one. A bad first file does not keep the saved
// file from being chosen; errors of either file are not reported, and the
// saved file's own error ends only that step.
TEST_F(SettingsRestoreTest, ErrorsWhileTheSavedFileIsShownEndOnlyThatStepAndAreNotReported)
{
    const std::string broken = "1,2650210,ALP,Ryn\r\n2,46:29.1,BRK,Senna\r\n3,2801000,ALP,Never\r\n";
    const std::string brokenToo = "1,2650210,ALP,Tam\r\n2,46:29.1,BRK,Senna\r\n3,2801000,ALP,Never\r\n";
    struct Case {
        const char* what;
        std::string first; // the folder's first file, a.csv
        std::optional<std::string> saved; // r2.csv; none: the saved file is a.csv
        const char* shown;
        const char* notShown;
    };
    const std::vector<Case> cases {
        {"the saved file is damaged", "1,1000,x,Ann\r\n", broken, "Ryn", "Never"},
        {"the folder's first file is damaged", broken, "1,1000,x,Bob\r\n", "Bob", "Ryn"},
        {"both are damaged", broken, brokenToo, "Tam", "Ryn"},
        {"the saved file is the damaged first file", broken, std::nullopt, "Ryn", "Never"},
    };
    // Started elsewhere, or from the saved file's folder, which the lists already show.
    int run = 0;
    for (const bool fromItsFolder : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromItsFolder ? " starting in its folder" : " starting elsewhere"));
            const std::string races = "races" + std::to_string(run++);
            const std::string first = tmp.MakeFile(races + "/a.csv", c.first);
            const std::string saved = c.saved ? tmp.MakeFile(races + "/r2.csv", *c.saved) : first;
            WriteStore(Text("File", saved) + Dword("Width", 760));
            TForm1& form = Start(fromItsFolder ? tmp.Path(races) : std::string());
            EXPECT_EQ(form.QelFileListBox1->FileName(), saved);
            EXPECT_EQ(LabelText(), FileSystem::NameOf(saved));
            EXPECT_TRUE(ViewShows(c.shown)) << ViewText();
            EXPECT_FALSE(ViewShows(c.notShown)) << ViewText();
            // The error ended only the file's step: the size is restored all the same.
            EXPECT_EQ(form.Width(), 760);
            EXPECT_TRUE(reports.empty());
        }
}

// The report of an error while the settings are restored comes before any
// list has drawn an icon; it shows the same critical icon as a later one.
TEST_F(SettingsRestoreTest, ErrorBoxesAtStartUpAndLaterShowTheSameIcon)
{
    const std::string folder = tmp.MakeDir("races");
    tmp.MakeFile("races/bad.csv", "1,bad,A,Abe\r\n");
    WriteStore(Dword("File", 5));
    const ErrorReporter recorder = SetErrorReporter({});
    std::vector<QImage> icons;
    QTimer boxes;
    boxes.setInterval(5);
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        icons.push_back(box->iconPixmap().toImage());
        box->button(QMessageBox::Ok)->click();
    });
    boxes.start();
    TForm1& form = Start(folder);
    ASSERT_EQ(icons.size(), 1u) << "Invalid data type for 'File'";
    form.show();
    form.grab(); // the lists draw their entries' icons
    TQelFileListBox* files = form.QelFileListBox1;
    Input::Click(files->viewport(), files->visualItemRect(files->item(0)).center());
    boxes.stop();
    SetErrorReporter(recorder);
    ASSERT_EQ(icons.size(), 2u) << "the bad time of the chosen file";
    EXPECT_FALSE(icons[0].isNull());
    EXPECT_EQ(icons[0], icons[1]);
}

TEST_F(SettingsRestoreTest, AFifoOrDeviceSavedAsFileOrDirDoesNotHoldUpTheStart)
{
    const std::string cwd = tmp.MakeDir("cwd");
    const std::string folder = tmp.MakeDir("races");
    MakeResults("races/a.csv", "Ann");
    const std::string fifo = tmp.Path("races/pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string values;
        std::string selected;
    };
    const std::vector<Case> cases {
        {Text("File", fifo) + Text("Dir", folder), tmp.Path("races/a.csv")},
        {Text("File", "/dev/null") + Text("Dir", folder), tmp.Path("races/a.csv")},
        {Text("File", "") + Text("Dir", fifo), ""},
        {Text("File", "") + Text("Dir", "/dev/null"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        WriteStore(c.values + Dword("Width", 760));
        TForm1& form = Start(cwd);
        EXPECT_EQ(form.QelFileListBox1->FileName(), c.selected);
        EXPECT_EQ(form.Width(), 760);
        EXPECT_TRUE(reports.empty());
    }
}

TEST_F(SettingsRestoreTest, ADamagedStoreNeverStopsTheStart)
{
    const Design design = DesignValues();
    const std::string key = "[Software\\Brevanta\\Ranqor]\n";
    struct Case {
        const char* what;
        std::string bytes;
        int width;
        int height;
    };
    const std::vector<Case> cases {
        {"binary garbage", std::string("\x00\xff\x13[\"\n\x80=dword:", 14), design.width, design.height},
        {"cut off in the last value", key + "\"Width\"=dword:760\n\"Height\"=dword:4", 760, design.height},
        {"a line that does not parse", key + "\"Width\"=dword:760\n\"Height\"=dwor:400\n", 760, design.height},
        // Width unreadable: the height after it is not restored either.
        {"a number too large", key + "\"Width\"=dword:0x1000000000\n\"Height\"=dword:400\n", design.width,
            design.height},
        {"a damaged key line", "[Software\\Brevanta\\\n\"Width\"=dword:760\n", design.width, design.height},
        {"an empty file", "", design.width, design.height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.WriteStore(c.bytes);
        TForm1& form = Start();
        EXPECT_EQ(form.Width(), c.width);
        EXPECT_EQ(form.Height(), c.height);
        EXPECT_TRUE(reports.empty());
        // The next close writes a sound store over it.
        ASSERT_TRUE(Close());
        const SettingsValue* width = Stored("Width");
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->type, REG_DWORD);
        EXPECT_NE(Stored("Dir"), nullptr);
    }
}

// Another program's key holding `values` values, its text padded to `size`
// bytes when that is given.
std::string OtherKeyStore(std::size_t values, std::size_t size = 0)
{
    SettingsStore store;
    for (std::size_t i = 0; i < values; ++i)
        store.SetValue({"Other"}, "v" + std::to_string(i), REG_DWORD, std::string(4, '\0'));
    if (size > 0) {
        const std::size_t unpadded = store.Serialize().size() + std::string_view("\"Pad\"=\"\"\n").size();
        store.SetValue({"Other"}, "Pad", REG_SZ, std::string(size - unpadded, 'x') + '\0');
    }
    return store.Serialize();
}

// A store the program refuses (too large, too deep, too many entries, full so
// that the program's own values would cross a bound at the close, or no
// file) restores nothing and is never saved over. The status bar says so once,
// in place of the first hint, until the focus moves on.
TEST_F(SettingsRestoreTest, ARefusedStoreIsSaidInTheStatusBarAndLeftAsItIs)
{
    const Design design = DesignValues();
    const std::string key = "[Software\\Brevanta\\Ranqor]\n";
    // Saved by an earlier version, this grew from 15 MB to 22.6 MB when saved.
    std::string dwords = key + Dword("Width", 700);
    while (dwords.size() < 15 * 1024 * 1024)
        dwords += "\"v" + std::to_string(dwords.size()) + "\"=dword:1\n";
    std::string values = key + Dword("Width", 700);
    for (int i = 0; i < 10000; ++i)
        values += "\"v" + std::to_string(i) + "\"=dword:1\n";
    std::string deep = key + Dword("Width", 700) + "[Software\\Brevanta\\Ranqor";
    for (int level = 0; level < 600; ++level)
        deep += "\\k";
    const std::string prefix = "Settings not restored or saved: settings.ini ";
    const std::string suffix = "; the file is left as it is";
    struct Case {
        const char* what;
        std::string text; // empty: a folder in the file's place
        std::string reason;
    };
    const std::vector<Case> cases {
        {"15 MB of dword:1", dwords, "is larger than 1 MB"},
        {"10,000 values and three keys", values, "holds more than 10000 keys and values"},
        {"a key 600 deep", deep + "]\n", "has keys more than 512 deep"},
        {"a folder", "", "is not a regular file"},
        {"9,995 entries", OtherKeyStore(9994), "is full, with no room left for Ranqor's own settings"},
        {"10,000 entries", OtherKeyStore(9999), "is full, with no room left for Ranqor's own settings"},
        {"1,048,400 bytes", OtherKeyStore(1, 1048400), "is full, with no room left for Ranqor's own settings"},
        {"1,048,576 bytes", OtherKeyStore(1, 1048576), "is full, with no room left for Ranqor's own settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home.WriteStore(c.text);
        if (c.text.empty()) {
            ASSERT_EQ(unlink(home.Store().c_str()), 0);
            ASSERT_EQ(mkdir(home.Store().c_str(), 0700), 0);
        }
        struct stat before { };
        ASSERT_EQ(stat(home.Store().c_str(), &before), 0);

        TForm1& form = Start();
        EXPECT_EQ(form.Width(), design.width);
        const std::string message = prefix + c.reason + suffix;
        EXPECT_EQ(form.StatusBar1->SimpleText(), message);
        form.show();
        ASSERT_TRUE(Input::Activate(&form));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), form.QelFileListBox1);
        EXPECT_EQ(form.StatusBar1->SimpleText(), message) << "the first hint does not hide it";
        Input::Key(form.QelFileListBox1, Qt::Key_Tab);
        EXPECT_EQ(form.StatusBar1->SimpleText(), "Choose a file type");

        EXPECT_TRUE(Close());
        EXPECT_TRUE(reports.empty());
        struct stat after { };
        ASSERT_EQ(stat(home.Store().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        if (c.text.empty())
            ASSERT_EQ(rmdir(home.Store().c_str()), 0);
        else
            EXPECT_EQ(home.ReadStore(), c.text);
    }
}
