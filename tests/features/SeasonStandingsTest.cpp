// Season standings in the window: Ctrl+T and the view's menu, the options
// saved with the window's settings, F5, changes on disk, and going back to a
// file.

#include "features/season/SeasonStandings.h"

#include "controls/QelRichEdit.h"
#include "features/export/ResultsExport.h"
#include "features/follow/FileFollower.h"
#include "features/season/PointsDialog.h"
#include "features/season/SeasonWorker.h"
#include "platform/widgets/StatusBar.h"
#include "season/StandingsFormats.h"
#include "support/CaseNames.h"
#include "widgets/Input.h"
#include "widgets/Keystroke.h"
#include "window/SettingsFixture.h"
#include "window/ShownResults.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <fstream>

namespace {

// Bob wins with f1 points (68 to Ann's 43); Cy did not finish the first race.
const std::string kRace1 = "1,60000,A,Ann\r\n2,61000,B,Bob\r\n3,DNF,C,Cy\r\n";
const std::string kRace2 = "1,60000,B,Bob\r\n2,61000,A,Ann\r\n";
const std::string kRace3 = "1,60000,B,Bob\r\n2,61000,C,Cy\r\n";

class SeasonStandingsTest : public SettingsFixture {
protected:
    // The season folder of three races, made once per test.
    std::string Season()
    {
        if (m_season.empty()) {
            m_season = tmp.MakeDir("season");
            tmp.MakeFile("season/r1.csv", kRace1);
            tmp.MakeFile("season/r2.csv", kRace2);
            tmp.MakeFile("season/r3.csv", kRace3);
        }
        return m_season;
    }

    // A run of the program in the season folder, with the follower and the
    // standings attached as start-up attaches them.
    SeasonStandings& StartWindow()
    {
        TForm1& form = Start(Season());
        follower = new FileFollower(form);
        standings = new SeasonStandings(form, follower->ReloadAction());
        shown = hidden = 0;
        QObject::connect(standings, &SeasonStandings::StandingsShown, standings,
            [this](const Standings&, const SeasonData&, const SeasonOptions& options) {
                ++shown;
                lastOptions = options;
            });
        QObject::connect(standings, &SeasonStandings::StandingsHidden, standings, [this] { ++hidden; });
        form.show();
        EXPECT_TRUE(Input::Activate(&form));
        QApplication::processEvents();
        return *standings;
    }

    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Input::Keystroke(Form1, key, modifiers);
        QApplication::processEvents();
    }

    // Ctrl+T, then the standings once read.
    void ShowWithKeys()
    {
        const int before = shown;
        Press(Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return shown > before; }));
    }

    template <class Done> static bool WaitFor(Done done, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    // What the library makes of the folder as it is now.
    Standings Computed(const SeasonOptions& options) { return ComputeStandings(*ReadSeason(Season()), options); }
    std::string Expected(const SeasonOptions& options)
    {
        RichEditDocument doc;
        WriteStandings(doc, Computed(options));
        return ToUtf8(doc.Text());
    }

    static TQelRichEdit& View() { return *Form1->QelRichEdit1; }

    // Opens the view's context menu with the keys and types `keys` into it
    // and the submenus it opens (access keys).
    static void UseMenu(const std::string& keys)
    {
        QTimer::singleShot(0, [keys] {
            for (char key : keys) {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr) << "no menu open for " << key;
                Input::Key(menu, Qt::Key_A + (key - 'a'), QString(QChar(key)));
            }
        });
        QContextMenuEvent event(
            QContextMenuEvent::Keyboard, QPoint(5, 5), View().viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(View().viewport(), &event);
        QApplication::processEvents();
    }

    void ChooseFile(const std::string& name)
    {
        TQelFileListBox* list = Form1->QelFileListBox1;
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name << " is not listed";
        Input::Click(list->viewport(), list->visualItemRect(found.front()).center());
        QApplication::processEvents();
    }

    // More races in the season, enough that reading them takes a while.
    void AddRaces(int count)
    {
        Season();
        for (int i = 0; i < count; ++i)
            tmp.MakeFile("season/x" + std::to_string(10000 + i) + ".csv", kRace1);
    }

    // The threads of this process that are a season worker or were started
    // by it (a thread is named after its QThread, and its own threads after it).
    static int WorkerThreads()
    {
        int count = 0;
        for (const QFileInfo& task :
            QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(task.filePath() + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Season worker")
                ++count;
        }
        return count;
    }

    FileFollower* follower = nullptr;
    SeasonStandings* standings = nullptr;
    int shown = 0;
    int hidden = 0;
    SeasonOptions lastOptions;

private:
    std::string m_season;
};

TEST_F(SeasonStandingsTest, CtrlTShowsTheFolderAndChoosingItsFileBringsTheFileBack)
{
    StartWindow();
    ChooseFile("r1.csv");
    ASSERT_EQ(LabelText(), "r1.csv");
    const std::string fileText = ViewText();

    ShowWithKeys();
    const Standings expected = Computed({});
    EXPECT_EQ(ViewText(), Expected({}));
    EXPECT_LT(ViewText().find("Bob"), ViewText().find("Ann"));
    EXPECT_EQ(LabelText(), StandingsCaption(expected));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), StandingsStatus(expected));
    EXPECT_TRUE(standings->IsShown());
    EXPECT_EQ(shown, 1);
    // No file is chosen, so the file shown before can be chosen again.
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), -1);
    EXPECT_TRUE(standings->OptionsMenu()->menuAction()->isVisible());

    ChooseFile("r1.csv");
    EXPECT_FALSE(standings->IsShown());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(LabelText(), "r1.csv");
    EXPECT_EQ(ViewText(), fileText);
    EXPECT_EQ(ShownResultsFile(*Form1), FileSystem::Join(Season(), "r1.csv"));
    EXPECT_FALSE(standings->OptionsMenu()->menuAction()->isVisible());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonStandingsTest, TheViewsMenuShowsThemToo)
{
    StartWindow();
    UseMenu("s");
    ASSERT_TRUE(WaitFor([&] { return shown == 1; }));
    EXPECT_EQ(ViewText(), Expected({}));
}

TEST_F(SeasonStandingsTest, ChoosingAFileWhileReadingCancelsIt)
{
    AddRaces(1500);
    StartWindow();
    standings->Show();
    const SeasonWorker& worker = standings->Worker();
    ASSERT_TRUE(WaitFor([&] { return worker.Progress().first > 0; }));
    ChooseFile("r2.csv");
    // The run really stopped, part-way through the races.
    ASSERT_TRUE(WaitFor([&] { return !worker.Computing() && worker.LastEnded().cancelled; }));
    EXPECT_LT(worker.LastEnded().read, worker.LastEnded().found);
    // Whatever the reading had done by then is never shown.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(standings->IsShown());
    EXPECT_EQ(LabelText(), "r2.csv");
    EXPECT_TRUE(ViewShows("Bob"));
    EXPECT_FALSE(ViewShows("Cy"));
}

TEST_F(SeasonStandingsTest, ClosingTheWindowWhileReadingLeavesNoThreadBehind)
{
    AddRaces(1500);
    StartWindow();
    standings->Show();
    ASSERT_TRUE(WaitFor([&] { return standings->Worker().Progress().first > 0; }));
    // The reading may have helpers of its own, named after the worker.
    EXPECT_GE(WorkerThreads(), 1);
    EXPECT_TRUE(Close());
    End();
    EXPECT_TRUE(WaitFor([] { return WorkerThreads() == 0; }));
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonStandingsTest, RapidOptionChangesAndStepsShowOnlyTheLast)
{
    StartWindow();
    ShowWithKeys();
    const int before = shown;
    // A burst, without the event loop in between: each supersedes the last.
    SeasonOptions options = standings->Options();
    for (const char* points : {"motogp", "linear", "indycar"}) {
        options.points = *ParsePointsScheme(points);
        standings->SetOptions(options);
    }
    standings->StepAfter(-1);
    standings->StepAfter(-1);
    standings->StepAfter(+1);
    options = standings->Options();
    options.best = 1;
    standings->SetOptions(options);
    EXPECT_LE(WorkerThreads(), 1);
    ASSERT_TRUE(WaitFor([&] { return !standings->IsBusy(); }));
    ASSERT_TRUE(WaitFor([&] { return shown > before; }));
    // Settled: nothing more comes.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(shown, before + 1);
    EXPECT_EQ(lastOptions.after, 2);
    EXPECT_EQ(lastOptions.best, 1);
    EXPECT_EQ(lastOptions.points.name, "indycar");
    EXPECT_EQ(ViewText(), Expected(options));
    EXPECT_EQ(WorkerThreads(), 1);
}

TEST_F(SeasonStandingsTest, ChangesOnDiskUpdateThemKeepingThePlaceAndNeverShowTheFileBefore)
{
    // Enough competitors in the last race for the view to scroll.
    std::string many = kRace3;
    for (int i = 3; i < 120; ++i)
        many += std::to_string(i) + "," + std::to_string(62000 + i) + ",X,Runner " + std::to_string(i) + "\r\n";
    Season();
    tmp.MakeFile("season/r3.csv", many);
    StartWindow();
    ShowWithKeys();
    QScrollBar& bar = *View().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(bar.maximum() / 2);
    const int place = bar.value();

    // The file shown before the standings is written: the follower leaves
    // the view to them, and they count the new record.
    {
        std::ofstream out(FileSystem::Join(Season(), "r1.csv"), std::ios::app | std::ios::binary);
        out << "4,63000,D,Dee\r\n";
    }
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(ViewText(), Expected({}));
    EXPECT_TRUE(ViewShows("Dee"));
    EXPECT_EQ(bar.value(), place);

    // A new race copied in.
    tmp.MakeFile("season/r4.csv", "1,60000,D,Dee\r\n");
    ASSERT_TRUE(WaitFor([&] { return shown == 3; }));
    EXPECT_EQ(ViewText(), Expected({}));
    EXPECT_EQ(standings->Shown().races.size(), 4u);
    EXPECT_EQ(bar.value(), place);

    // A race removed.
    ASSERT_EQ(std::remove(FileSystem::Join(Season(), "r2.csv").c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return shown == 4; }));
    EXPECT_EQ(standings->Shown().races.size(), 3u);
    EXPECT_EQ(ViewText(), Expected({}));
    EXPECT_TRUE(standings->IsShown());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonStandingsTest, F5ReadsThemAgain)
{
    StartWindow();
    ShowWithKeys();
    // As on a file system that sends no notifications.
    standings->Watch().Stop();
    standings->Writes().Stop();
    tmp.MakeFile("season/r3.csv", "1,60000,C,Cy\r\n2,61000,B,Bob\r\n");
    Press(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(ViewText(), Expected({}));
    EXPECT_TRUE(standings->IsShown());
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), -1);
}

TEST_F(SeasonStandingsTest, AltLeftAndAltRightStepTheRace)
{
    StartWindow();
    // Not shown: the keys do nothing.
    Press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(standings->Options().after, 0);
    ShowWithKeys();

    struct Step {
        int key;
        int after; // 0: all races
    };
    const Step steps[] = {{Qt::Key_Right, 0}, {Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Left, 1},
        {Qt::Key_Right, 2}, {Qt::Key_Right, 0}};
    for (const Step& step : steps) {
        const int before = shown;
        const bool moves = step.after != standings->Options().after;
        Press(step.key, Qt::AltModifier);
        if (moves) {
            // The table after another race is a look-up in the history
            // shown: there at once, with nothing left to compute.
            EXPECT_GT(shown, before);
            EXPECT_FALSE(standings->IsBusy());
        }
        EXPECT_EQ(standings->Options().after, step.after);
        EXPECT_EQ(lastOptions.after, step.after);
        SeasonOptions options;
        options.after = step.after;
        EXPECT_EQ(ViewText(), Expected(options));
        EXPECT_EQ(LabelText(), StandingsCaption(Computed(options)));
    }
}

// One option changed through the view's menu with its access keys, the
// dialogs answered by the test.
struct OptionCase {
    std::string name;
    std::string keys; // in the view's menu
    std::optional<std::string> pointsAnswer;
    std::optional<int> numberAnswer;
    SeasonOptions expected;
    std::string storedValue;
};

SeasonOptions with(const std::function<void(SeasonOptions&)>& change)
{
    SeasonOptions options;
    change(options);
    return options;
}

class SeasonOptionsTest : public SeasonStandingsTest, public testing::WithParamInterface<OptionCase> { };

TEST_P(SeasonOptionsTest, TheMenuChangesItAndARestartKeepsIt)
{
    const OptionCase& c = GetParam();
    SeasonStandings& feature = StartWindow();
    feature.AskPoints = [&](const std::string&) { return c.pointsAnswer; };
    feature.AskNumber = [&](const QString&, const QString&, int, int, int) { return c.numberAnswer; };
    ShowWithKeys();

    UseMenu(c.keys);
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(ViewText(), Expected(c.expected));
    EXPECT_EQ(lastOptions.points.name, c.expected.points.name);
    EXPECT_EQ(lastOptions.best, c.expected.best);
    EXPECT_EQ(lastOptions.by, c.expected.by);
    EXPECT_EQ(lastOptions.after, c.expected.after);

    ASSERT_TRUE(Close());
    EXPECT_NE(Stored(c.storedValue), nullptr);
    SeasonStandings& again = StartWindow();
    EXPECT_EQ(again.Options().points.name, c.expected.points.name);
    EXPECT_EQ(again.Options().points.points, c.expected.points.points);
    EXPECT_EQ(again.Options().best, c.expected.best);
    EXPECT_EQ(again.Options().by, c.expected.by);
    EXPECT_EQ(again.Options().after, c.expected.after);
    ShowWithKeys();
    EXPECT_EQ(ViewText(), Expected(c.expected));
}

// A custom list cancelled, or a number dialog cancelled, changes nothing.
TEST_F(SeasonStandingsTest, ACancelledDialogChangesNothing)
{
    SeasonStandings& feature = StartWindow();
    feature.AskPoints = [](const std::string&) { return std::nullopt; };
    feature.AskNumber = [](const QString&, const QString&, int, int, int) { return std::nullopt; };
    ShowWithKeys();
    for (const std::string keys : {"opc", "obn", "oar"})
        UseMenu(keys);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(feature.Options().points.name, "f1");
    EXPECT_EQ(feature.Options().best, 0);
    EXPECT_EQ(feature.Options().after, 0);
    const auto checked = [](QMenu* menu) {
        QStringList names;
        for (QAction* action : menu->actions()) {
            if (action->isChecked())
                names << action->text();
        }
        return names;
    };
    const QList<QAction*> submenus = feature.OptionsMenu()->actions();
    EXPECT_EQ(checked(submenus[0]->menu()).join('|').toStdString(), "&f1\t25 18 15 12 10 8 6 4 2 1");
    EXPECT_EQ(checked(submenus[1]->menu()).join('|').toStdString(), "&All results");
    EXPECT_EQ(checked(submenus[3]->menu()).join('|').toStdString(), "&All races");
}

INSTANTIATE_TEST_SUITE_P(Options, SeasonOptionsTest,
    testing::Values(
        OptionCase {"points motogp", "opm", {}, {},
            with([](SeasonOptions& o) { o.points = *ParsePointsScheme("motogp"); }), SeasonStandings::PointsValue},
        OptionCase {"custom points", "opc", "30, 20, 10", {},
            with([](SeasonOptions& o) { o.points = *ParsePointsScheme("30, 20, 10"); }), SeasonStandings::PointsValue},
        OptionCase {"best one", "obn", {}, 1, with([](SeasonOptions& o) { o.best = 1; }), SeasonStandings::BestValue},
        OptionCase {
            "by field", "omb", {}, {}, with([](SeasonOptions& o) { o.by = MatchBy::Field; }), SeasonStandings::ByValue},
        OptionCase {
            "after race two", "oar", {}, 2, with([](SeasonOptions& o) { o.after = 2; }), SeasonStandings::AfterValue}),
    [](const testing::TestParamInfo<OptionCase>& info) { return CaseName(info.param.name); });

TEST_F(SeasonStandingsTest, EachRowsLineGivesItsCompetitorsKey)
{
    StartWindow();
    ShowWithKeys();
    const Standings& table = standings->Shown();
    const std::vector<int> starts = View().Document().LineStarts();
    std::vector<std::string> keys;
    for (int line = -1; line <= static_cast<int>(starts.size()); ++line) {
        if (const auto key = standings->KeyAtLine(line)) {
            keys.push_back(*key);
            const int end = line + 1 < static_cast<int>(starts.size()) ? starts[line + 1] : View().Document().Length();
            const std::string text = ToUtf8(View().Document().Text().substr(starts[line], end - starts[line]));
            const StandingsRow& row = table.rows[keys.size() - 1];
            EXPECT_NE(text.find(ToUtf8(row.name)), std::string::npos) << text;
        }
    }
    std::vector<std::string> rows;
    for (const StandingsRow& row : table.rows)
        rows.push_back(row.key);
    EXPECT_EQ(keys, rows);
    EXPECT_EQ(standings->KeyAtLine(0), std::nullopt); // the heading

    ChooseFile("r1.csv");
    EXPECT_EQ(standings->KeyAtLine(0), std::nullopt);
}

TEST_F(SeasonStandingsTest, ATableTooLargeForTheViewIsShownAsFarAsItGoes)
{
    // 1500 rows of some 45 characters do not fit the view.
    std::string many;
    for (int i = 1; i <= 1500; ++i)
        many += std::to_string(i) + "," + std::to_string(60000 + i) + ",X,Runner " + std::to_string(i) + "\r\n";
    Season();
    tmp.MakeFile("season/r2.csv", many);
    StartWindow();
    ShowWithKeys();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("RichEdit line insertion error"), std::string::npos);
    EXPECT_TRUE(standings->IsShown());
    EXPECT_EQ(LabelText(), StandingsCaption(standings->Shown()));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), StandingsStatus(standings->Shown()));
    EXPECT_TRUE(standings->OptionsMenu()->menuAction()->isVisible());
    EXPECT_FALSE(ShownResultsFile(*Form1).empty());
    const int lines = static_cast<int>(View().Document().LineStarts().size());
    std::optional<std::string> lastKey;
    int rows = 0;
    for (int line = 0; line < lines + 5; ++line) {
        if (auto key = standings->KeyAtLine(line)) {
            lastKey = key;
            ++rows;
        }
    }
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, static_cast<int>(standings->Shown().rows.size()));
    EXPECT_EQ(lastKey, standings->Shown().rows[rows - 1].key);

    // Read again after a change on disk, or stepped with Alt+Left and
    // Alt+Right: said in the status bar, no box.
    tmp.MakeFile("season/r4.csv", "1,60000,D,Dee\r\n");
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "Season standings: " + reports[0]);
    for (const int key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right}) {
        const int before = shown;
        Press(key, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return shown > before; }));
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(Form1->StatusBar1->SimpleText(), "Season standings: " + reports[0]);
    }
    // Asked for again, it is said again.
    ShowWithKeys();
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SeasonStandingsTest, ExportSavesTheStandingsBesideTheSeason)
{
    StartWindow();
    auto* exporter = new ResultsExport(*Form1);
    ShowWithKeys();
    EXPECT_TRUE(exporter->Action()->isEnabled());
    const ResultsExport::Target target = exporter->Suggested();
    EXPECT_EQ(target.path, FileSystem::Join(Season(), "season standings.html"));
    ASSERT_TRUE(exporter->Export(target));
    QFile saved(QString::fromStdString(target.path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string html = saved.readAll().toStdString();
    EXPECT_NE(html.find("season standings"), std::string::npos);
    EXPECT_LT(html.find("Bob"), html.find("Ann"));
    EXPECT_NE(html.find("Bob"), std::string::npos);

    // Back on a file, export names the file again.
    ChooseFile("r1.csv");
    EXPECT_EQ(exporter->Suggested().path, FileSystem::Join(Season(), "r1.html"));
}

struct PointsCase {
    std::string typed;
    bool good;
};

class PointsDialogTest : public testing::TestWithParam<PointsCase> { };

TEST_P(PointsDialogTest, SaysWhatIsWrongAsItIsTyped)
{
    PointsDialog dialog(nullptr, "25,18");
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    Input::Key(edit, Qt::Key_Backspace);
    for (QChar c : QString::fromStdString(GetParam().typed))
        Input::Key(edit, c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), QString(c));
    std::string error;
    ParsePointsScheme(GetParam().typed, &error);
    EXPECT_EQ(dialog.Text(), GetParam().typed);
    EXPECT_EQ(dialog.Problem().toStdString(), GetParam().good ? std::string() : error);
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled(), GetParam().good);
}

std::string hundredAndOne()
{
    std::string list = "1";
    for (int i = 0; i < 100; ++i)
        list += ",1";
    return list;
}

INSTANTIATE_TEST_SUITE_P(Lists, PointsDialogTest,
    testing::Values(PointsCase {"30,25,21,18", true}, PointsCase {"30, 25,x", false}, PointsCase {"", false},
        PointsCase {"30,-1", false}, PointsCase {hundredAndOne(), false}),
    [](const testing::TestParamInfo<PointsCase>& info) {
        return CaseName(info.param.typed.size() > 20 ? "a hundred and one" : "list " + info.param.typed);
    });

} // namespace
