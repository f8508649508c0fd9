// Season standings in the window: Ctrl+T and the view's menu, the options
// saved with the window's settings, F5, changes on disk, and going back to a
// file.

#include "features/season/SeasonStandings.h"

#include "controls/QelDirectoryListBox.h"
#include "controls/QelRichEdit.h"
#include "features/export/ResultsExport.h"
#include "features/find/FindBar.h"
#include "features/follow/FileFollower.h"
#include "features/season/CompetitorSeason.h"
#include "features/season/PointsDialog.h"
#include "features/season/SeasonWorker.h"
#include "features/season/StandingsModel.h"
#include "features/season/StandingsTable.h"
#include "platform/widgets/StatusBar.h"
#include "season/StandingsFormats.h"
#include "support/CaseNames.h"
#include "widgets/Input.h"
#include "widgets/Keystroke.h"
#include "window/SettingsFixture.h"
#include "window/ShownResults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

// Bob wins with f1 points (68 to Ann's 43); Cy did not finish the first race.
const std::string kRace1 = "1,60000,A,Ann\r\n2,61000,B,Bob\r\n3,DNF,C,Cy\r\n";
// The second race has Bob first and Ann second, and Cy has no record in it. With f1 points that
// gives Bob 18+25 and Ann 25+18 after two races, so Bob leads once the third race is counted.
const std::string kRace2 = "1,60000,B,Bob\r\n2,61000,A,Ann\r\n";
// In the third race Bob wins again and Cy is second. Bob reaches 18+25+25 = 68, Ann stays at 43
// and Cy has 18 from this race alone.
const std::string kRace3 = "1,60000,B,Bob\r\n2,61000,C,Cy\r\n";

// A fixture that starts the window in a temporary season folder, attaches the file follower and
// the standings feature, and counts their shown and hidden signals. The tests then drive the
// window with keys, menus and clicks. They compare what it shows with a table built directly from
// the library's computation.
class SeasonStandingsTest : public SettingsFixture {
protected:
    // The season folder of three races, made once per test.
    std::string Season()
    {
        // The folder is made only on the first call, and later calls return the same path. That
        // lets AddRaces and the tests that write a rules file add to the folder before the window
        // starts.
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
        // The follower has to exist before the standings, because the standings take its reload
        // action at construction. This is the order in which start-up attaches them.
        TForm1& form = Start(Season());
        follower = new FileFollower(form);
        standings = new SeasonStandings(form, follower->ReloadAction());
        // The counters are zeroed on every start, because some tests close the window and start it
        // again and expect the second run to count from nothing.
        shown = hidden = 0;
        // The standings object is the context of both connections, so the lambdas stop firing once
        // it is destroyed. lastOptions keeps the options of the most recent table shown, so tests
        // can check which request won.
        QObject::connect(standings, &SeasonStandings::StandingsShown, standings,
            [this](const Standings&, const SeasonData&, const SeasonOptions& options) {
                ++shown;
                lastOptions = options;
            });
        QObject::connect(standings, &SeasonStandings::StandingsHidden, standings, [this] { ++hidden; });
        form.show();
        // The window is activated so that keystrokes sent to it reach its shortcuts. The event
        // pass afterwards lets the show and activation settle before the first input.
        EXPECT_TRUE(Input::Activate(&form));
        QApplication::processEvents();
        return *standings;
    }

    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the main window Form1, not to one widget, which tests the window-level
        // shortcuts. The event pass lets queued handlers run before the caller checks anything.
        Input::Keystroke(Form1, key, modifiers);
        QApplication::processEvents();
    }

    // Ctrl+T, then the standings once read.
    void ShowWithKeys()
    {
        // The count is taken before the key, so this works after a restart and after earlier
        // shows. It waits for a new shown signal instead of a fixed number.
        const int before = shown;
        Press(Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return shown > before; }));
    }

    // Polls the condition while running the event loop in slices of at most 5 ms. It gives up
    // after `ms` milliseconds, 3000 by default, and returns the condition's final value, so one
    // that turns true right at the deadline still counts.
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
    // Every cell of a table model, headers first, a tab between cells.
    static std::string ModelText(const StandingsModel& model)
    {
        // A tab follows every cell, the last one included, and a newline ends each line. Both
        // sides of a comparison go through this same function, so the strings match exactly only
        // when every header and cell matches.
        std::string text;
        for (int column = 0; column < model.columnCount(); ++column)
            text += model.headerData(column, Qt::Horizontal).toString().toStdString() + '\t';
        text += '\n';
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                text += model.CellText(row, column).toStdString() + '\t';
            text += '\n';
        }
        return text;
    }
    // The table the library's own computation gives.
    std::string Expected(const SeasonOptions& options)
    {
        // A fresh model fed straight from the library's computation. This makes the expected text
        // independent of anything the window has done to its own model, such as sorting or the
        // places option.
        StandingsModel model;
        model.SetStandings(Computed(options));
        return ModelText(model);
    }
    // The table the window shows, or the view's text when it shows none.
    std::string TableText() const { return standings->IsShown() ? ModelText(standings->Model()) : ViewText(); }
    bool TableShows(const std::string& who) const { return TableText().find(who) != std::string::npos; }

    static TQelRichEdit& View() { return *Form1->QelRichEdit1; }

    // Opens the view's context menu with the keys and types `keys` into it
    // and the submenus it opens (access keys).
    static void UseMenu(const std::string& keys)
    {
        // The keys are queued before the menu opens, because the context menu runs its own event
        // loop and blocks until it closes. Each key looks up the popup that is active at that
        // moment, so an access key that opens a submenu sends the next key into that submenu.
        QTimer::singleShot(0, [keys] {
            for (char key : keys) {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr) << "no menu open for " << key;
                // Maps a lowercase letter to its Qt key code, so 'a' gives Qt::Key_A and 's' gives
                // Qt::Key_S, and also sends the character as text for the access-key match.
                Input::Key(menu, Qt::Key_A + (key - 'a'), QString(QChar(key)));
            }
        });
        // The menu of what the window shows: the view, or the table in its place.
        QWidget* target = View().viewport();
        if (Form1->ShownView() != &View())
            target = Form1->ShownView()->findChild<StandingsTable*>()->viewport();
        // A keyboard-reason context menu event at (5,5) of the target, with the matching global
        // point. It is delivered directly, so no mouse or focus is involved.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }

    void ChooseFile(const std::string& name)
    {
        TQelFileListBox* list = Form1->QelFileListBox1;
        // Exact matching, and the assertion demands a single hit, so a missing or duplicated name
        // fails here instead of clicking the wrong row.
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name << " is not listed";
        Input::Click(list->viewport(), list->visualItemRect(found.front()).center());
        QApplication::processEvents();
    }

    // More races in the season, enough that reading them takes a while.
    void AddRaces(int count)
    {
        // Makes the folder and its three races first, so the extra races join them.
        Season();
        // Numbering from 10000 gives every extra file name five digits. Each extra file holds the
        // first race's records, so the reading has work to do but nothing new to rank.
        for (int i = 0; i < count; ++i)
            tmp.MakeFile("season/x" + std::to_string(10000 + i) + ".csv", kRace1);
    }

    // The threads of this process that are a season worker or were started
    // by it (a thread is named after its QThread, and its own threads after it).
    static int WorkerThreads()
    {
        // Counts Linux threads by the name in each /proc/self/task/<id>/comm file. The kernel
        // keeps at most 15 characters there, and "Season worker" fits within that.
        int count = 0;
        for (const QFileInfo& task :
            QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(task.filePath() + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Season worker")
                ++count;
        }
        return count;
    }

    // The follower and standings are set by StartWindow. shown and hidden count the feature's
    // signals since the last start.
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
    // Default options mean f1 points over all three races: Bob 68, Ann 43, Cy 18.
    const Standings expected = Computed({});
    EXPECT_EQ(TableText(), Expected({}));
    // Bob's 68 ranks above Ann's 43, so his name comes first in the table text.
    EXPECT_LT(TableText().find("Bob"), TableText().find("Ann"));
    EXPECT_EQ(Form1->ShownView(), Form1->findChild<QWidget*>(QStringLiteral("StandingsPage")));
    EXPECT_FALSE(View().isVisible());
    EXPECT_EQ(LabelText(), StandingsCaption(expected));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), StandingsStatus(expected));
    EXPECT_TRUE(standings->IsShown());
    EXPECT_EQ(shown, 1);
    // No file is chosen, so the file shown before can be chosen again.
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), -1);
    // The options submenu is offered only while the standings are shown. The second check after
    // choosing the file expects it hidden again.
    EXPECT_TRUE(standings->OptionsMenu()->menuAction()->isVisible());

    ChooseFile("r1.csv");
    EXPECT_FALSE(standings->IsShown());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(LabelText(), "r1.csv");
    EXPECT_EQ(ViewText(), fileText);
    EXPECT_TRUE(View().isVisible());
    EXPECT_EQ(Form1->ShownView(), &View());
    EXPECT_EQ(ShownResultsFile(*Form1), FileSystem::Join(Season(), "r1.csv"));
    EXPECT_FALSE(standings->OptionsMenu()->menuAction()->isVisible());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonStandingsTest, TheViewsMenuShowsThemToo)
{
    StartWindow();
    UseMenu("s");
    ASSERT_TRUE(WaitFor([&] { return shown == 1; }));
    EXPECT_EQ(TableText(), Expected({}));
}

TEST_F(SeasonStandingsTest, ChoosingAFileWhileReadingCancelsIt)
{
    // 1500 extra races make the reading last long enough that choosing a file lands while it is
    // still running.
    AddRaces(1500);
    StartWindow();
    standings->Show();
    const SeasonWorker& worker = standings->Worker();
    // The test waits until at least one race has been read, so the cancel comes part-way through
    // and not before the run starts.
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
    // The second race's file has Bob and no Cy. These two checks show the view holds that file and
    // not the standings or the first race.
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
    // The window is closed and the run ended while the reading is still going. The wait then
    // requires every worker thread to be gone within three seconds.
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
    // All three changes and the later steps happen without returning to the event loop. Only the
    // final options may reach the screen.
    for (const char* points : {"motogp", "linear", "indycar"}) {
        options.points = *ParsePointsScheme(points);
        standings->SetOptions(options);
    }
    // From all races (after = 0) a step back goes to race 2, a second step back to race 1, and a
    // step forward to race 2 again, which gives after = 2 below.
    standings->StepAfter(-1);
    standings->StepAfter(-1);
    standings->StepAfter(+1);
    options = standings->Options();
    options.best = 1;
    standings->SetOptions(options);
    // During the burst at most one worker thread may exist, so superseded requests do not each
    // start a thread of their own.
    EXPECT_LE(WorkerThreads(), 1);
    ASSERT_TRUE(WaitFor([&] { return !standings->IsBusy(); }));
    ASSERT_TRUE(WaitFor([&] { return shown > before; }));
    // Settled: nothing more comes.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Exactly one new table was shown after the burst: the one for indycar, best 1, after race 2.
    EXPECT_EQ(shown, before + 1);
    EXPECT_EQ(lastOptions.after, 2);
    EXPECT_EQ(lastOptions.best, 1);
    EXPECT_EQ(lastOptions.points.name, "indycar");
    EXPECT_EQ(TableText(), Expected(options));
    EXPECT_EQ(WorkerThreads(), 1);
}

// The season's rules file: its rules line above the table and its notes
// below, the options it sets shown as its own and not offered. Edited in
// place into a bad file, its message stands in the table's place and in the
// status bar until it is mended.
TEST_F(SeasonStandingsTest, TheRulesFileIsShownAndItsEditsFollowed)
{
    // The folder and its races are made first, so the rules file goes into an existing folder.
    Season();
    const std::string rules = tmp.MakeFile("season/season.toml",
        "title = \"Club Cup\"\npoints = \"linear\"\n[[adjust]]\nwho = \"Cy\"\npoints = -1\nreason = \"late\"\n");
    StartWindow();
    ShowWithKeys();
    auto* rulesLine = Form1->findChild<QLabel*>(QStringLiteral("StandingsRules"));
    auto* notes = Form1->findChild<QPlainTextEdit*>(QStringLiteral("StandingsNotes"));
    auto* problem = Form1->findChild<QLabel*>(QStringLiteral("StandingsProblem"));
    ASSERT_TRUE(rulesLine && notes && problem);
    EXPECT_TRUE(Form1->QelLabel1->Caption().startsWith(QStringLiteral("Club Cup")));
    EXPECT_TRUE(rulesLine->isVisible());
    EXPECT_EQ(rulesLine->text().toStdString(), standings->Shown().rules);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_TRUE(notes->toPlainText().contains(QStringLiteral("late"))) << notes->toPlainText().toStdString();
    EXPECT_TRUE(standings->Table().isVisible());
    // Exactly one action carries the rules file's name. It is the file's points scheme, checked
    // and disabled, because the file sets that option and the menu may not change it.
    std::vector<QAction*> marked;
    for (QAction* action : Form1->findChildren<QAction*>())
        if (action->text().contains(QStringLiteral("(season.toml)")))
            marked.push_back(action);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_TRUE(marked[0]->isChecked());
    EXPECT_FALSE(marked[0]->isEnabled());
    EXPECT_TRUE(marked[0]->text().startsWith(QStringLiteral("&linear"))) << marked[0]->text().toStdString();

    // A syntax error, written in place.
    const int before = shown;
    // The temporary stream truncates the file and writes it, then closes at the end of the
    // statement, so the watcher sees an edit of the same file.
    std::ofstream(rules, std::ios::trunc | std::ios::binary) << "points = [\n";
    ASSERT_TRUE(WaitFor([&] { return problem->isVisible(); }));
    EXPECT_TRUE(problem->text().startsWith(QStringLiteral("season.toml:"))) << problem->text().toStdString();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), problem->text().toStdString());
    EXPECT_FALSE(standings->Table().isVisible());
    EXPECT_FALSE(rulesLine->isVisible());

    // Mended: the table is back, under the file's rules.
    std::ofstream(rules, std::ios::trunc | std::ios::binary) << "points = \"f1\"\n";
    ASSERT_TRUE(WaitFor([&] { return standings->Table().isVisible(); }));
    EXPECT_GT(shown, before);
    EXPECT_FALSE(problem->isVisible());
    EXPECT_FALSE(notes->isVisible());
    EXPECT_EQ(standings->Shown().rows[0].points, WholePoints(68));
}

TEST_F(SeasonStandingsTest, ChangesOnDiskUpdateThemKeepingThePlaceAndNeverShowTheFileBefore)
{
    // Enough competitors in the last race for the view to scroll.
    std::string many = kRace3;
    // Runners 3 to 119 are added to the third race, about 120 rows in all, so the table can
    // scroll.
    for (int i = 3; i < 120; ++i)
        many += std::to_string(i) + "," + std::to_string(62000 + i) + ",X,Runner " + std::to_string(i) + "\r\n";
    Season();
    tmp.MakeFile("season/r3.csv", many);
    StartWindow();
    ShowWithKeys();
    QScrollBar& bar = *standings->Table().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    // A current row in the middle and a scroll position halfway down. Both should survive each
    // reload below.
    ASSERT_TRUE(standings->Table().SetCurrentKey(standings->Shown().rows[60].key));
    const std::optional<std::string> current = standings->CurrentKey();
    bar.setValue(bar.maximum() / 2);
    const int place = bar.value();

    // The file shown before the standings is written: the follower leaves
    // the view to them, and they count the new record.
    {
        std::ofstream out(FileSystem::Join(Season(), "r1.csv"), std::ios::app | std::ios::binary);
        out << "4,63000,D,Dee\r\n";
    }
    // The second show counts Dee's fourth place in the first race, and the scroll position and
    // current competitor stay where they were.
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(TableText(), Expected({}));
    EXPECT_TRUE(TableShows("Dee"));
    EXPECT_EQ(bar.value(), place);
    EXPECT_EQ(standings->CurrentKey(), current);

    // A new race copied in.
    tmp.MakeFile("season/r4.csv", "1,60000,D,Dee\r\n");
    ASSERT_TRUE(WaitFor([&] { return shown == 3; }));
    EXPECT_EQ(TableText(), Expected({}));
    EXPECT_EQ(standings->Shown().races.size(), 4u);
    EXPECT_EQ(bar.value(), place);
    // The caret stays on the same competitor when a race is added.
    EXPECT_EQ(standings->CurrentKey(), current);

    // A race removed.
    ASSERT_EQ(std::remove(FileSystem::Join(Season(), "r2.csv").c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return shown == 4; }));
    EXPECT_EQ(standings->Shown().races.size(), 3u);
    EXPECT_EQ(TableText(), Expected({}));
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
    // The third race is rewritten with Cy first. The new table must match the library's view of
    // the folder as it is now.
    tmp.MakeFile("season/r3.csv", "1,60000,C,Cy\r\n2,61000,B,Bob\r\n");
    Press(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(TableText(), Expected({}));
    EXPECT_TRUE(standings->IsShown());
    // Reading again keeps the standings in place and does not select a file.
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
    // Starting from all races (0): Right stays at 0; Left goes to 2, then 1; Left at 1 stays at 1;
    // Right goes to 2, then back to 0. Steps that stay put must change nothing.
    const Step steps[] = {{Qt::Key_Right, 0}, {Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Left, 1},
        {Qt::Key_Right, 2}, {Qt::Key_Right, 0}};
    for (const Step& step : steps) {
        const int before = shown;
        // Only a real move expects a new shown signal. When the step changes nothing, the counter
        // may stay the same.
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
        EXPECT_EQ(TableText(), Expected(options));
        EXPECT_EQ(LabelText(), StandingsCaption(Computed(options)));
    }
}

// The table's headers keep the height Qt's own header measures for the same
// texts, after a step, a larger font and a sort indicator.
TEST_F(SeasonStandingsTest, TheHeadersKeepTheirSizeAcrossStepsFontsAndSorting)
{
    StartWindow();
    ShowWithKeys();
    StandingsTable& view = standings->Table();
    // A plain header is measured beside the real one, with the same parent, model, font and sort
    // indicator. Its height is what Qt's own header would need for those texts.
    const auto measured = [&](const QHeaderView& header) {
        // Beside it, for the same style sheets.
        QHeaderView plain(Qt::Horizontal, header.parentWidget());
        plain.hide();
        plain.setModel(header.model());
        plain.setFont(header.font());
        plain.setSortIndicatorShown(header.isSortIndicatorShown());
        return plain.sizeHint().height();
    };
    const int before = view.horizontalHeader()->sizeHint().height();
    QFont larger = view.font();
    // QFontInfo gives the font's real pixel size even when the font was set in points, so the
    // header text becomes three times as tall.
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 3);
    view.setFont(larger);
    // Stepping back to race 2 rebuilds the columns under the larger font, and both the scrolling
    // header and the frozen part's header must still match the measured height.
    Press(Qt::Key_Left, Qt::AltModifier);
    ASSERT_EQ(standings->Options().after, 2);
    EXPECT_GT(view.horizontalHeader()->sizeHint().height(), before);
    for (QHeaderView* header : {view.horizontalHeader(), view.Frozen().horizontalHeader()}) {
        EXPECT_EQ(header->sizeHint().height(), measured(*header));
        header->setSortIndicatorShown(true);
        EXPECT_EQ(header->sizeHint().height(), measured(*header));
    }
}

// One option changed through the view's menu with its access keys, the
// dialogs answered by the test.
struct OptionCase {
    // keys are the access keys typed into the menus, pointsAnswer and numberAnswer are what the
    // stubbed dialogs return, and storedValue names the settings entry that must exist after
    // closing.
    std::string name;
    std::string keys; // in the view's menu
    std::optional<std::string> pointsAnswer;
    std::optional<int> numberAnswer;
    SeasonOptions expected;
    std::string storedValue;
};

// Starts from default options and applies one change, so each case's expected options differ from
// the defaults in a single field.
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
    // The dialogs are replaced by lambdas that return the case's answer, so no modal dialog blocks
    // the test.
    feature.AskPoints = [&](const std::string&) { return c.pointsAnswer; };
    feature.AskNumber = [&](const QString&, const QString&, int, int, int) { return c.numberAnswer; };
    ShowWithKeys();

    UseMenu(c.keys);
    // The first show came from Ctrl+T, so a second one is the table under the changed option.
    ASSERT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_EQ(TableText(), Expected(c.expected));
    EXPECT_EQ(lastOptions.points.name, c.expected.points.name);
    EXPECT_EQ(lastOptions.best, c.expected.best);
    EXPECT_EQ(lastOptions.by, c.expected.by);
    EXPECT_EQ(lastOptions.after, c.expected.after);

    // Closing saves the settings, and the second start reads them back. Points, best, by and after
    // must all come back as the menu left them.
    ASSERT_TRUE(Close());
    EXPECT_NE(Stored(c.storedValue), nullptr);
    SeasonStandings& again = StartWindow();
    EXPECT_EQ(again.Options().points.name, c.expected.points.name);
    EXPECT_EQ(again.Options().points.points, c.expected.points.points);
    EXPECT_EQ(again.Options().best, c.expected.best);
    EXPECT_EQ(again.Options().by, c.expected.by);
    EXPECT_EQ(again.Options().after, c.expected.after);
    ShowWithKeys();
    EXPECT_EQ(TableText(), Expected(c.expected));
}

// A custom list cancelled, or a number dialog cancelled, changes nothing.
TEST_F(SeasonStandingsTest, ACancelledDialogChangesNothing)
{
    SeasonStandings& feature = StartWindow();
    feature.AskPoints = [](const std::string&) { return std::nullopt; };
    feature.AskNumber = [](const QString&, const QString&, int, int, int) { return std::nullopt; };
    ShowWithKeys();
    // Custom points, best n and after race, each with its dialog answered by a cancel. None of
    // them may start a new computation.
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
    // Submenus 0, 1 and 3 hold the points, best and after choices. Each still has its default
    // checked: f1, all results and all races.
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

TEST_F(SeasonStandingsTest, EachRowGivesItsCompetitorAndTheKeysMoveTheCurrentRow)
{
    StartWindow();
    ShowWithKeys();
    const Standings& table = standings->Shown();
    StandingsTable& view = standings->Table();
    ASSERT_EQ(standings->Model().rowCount(), static_cast<int>(table.rows.size()));
    // Each row's KeyRole in the first column gives the key of the competitor in the same row of
    // the shown standings.
    for (int row = 0; row < standings->Model().rowCount(); ++row)
        EXPECT_EQ(standings->Model().index(row, 0).data(StandingsModel::KeyRole).toString().toStdString(),
            table.rows[static_cast<std::size_t>(row)].key);
    // The table has the keys; the chart follows its current row.
    EXPECT_EQ(QApplication::focusWidget(), &view);
    EXPECT_EQ(standings->CurrentKey(), table.rows[0].key);
    Input::Keystroke(&view, Qt::Key_Down);
    EXPECT_EQ(standings->CurrentKey(), table.rows[1].key);
    // Ctrl+End goes to the last row, and the current key follows it.
    Input::Keystroke(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(standings->CurrentKey(), table.rows.back().key);

    ChooseFile("r1.csv");
    // Going back to a file leaves no current competitor.
    EXPECT_EQ(standings->CurrentKey(), std::nullopt);
}

TEST_F(SeasonStandingsTest, ALargeTableIsShownWholeAndSteppedWithoutABox)
{
    // 300 races of 40: far past the view's capacity as text.
    Season();
    // Races 4 to 300, 40 runners each. Runner names rotate with (i + race) % 40, so places change
    // from race to race. With the first three races that makes 300 race columns.
    for (int race = 4; race <= 300; ++race) {
        std::string records;
        for (int i = 1; i <= 40; ++i)
            records += std::to_string(i) + "," + std::to_string(60000 + i) + ",X,Runner "
                + std::to_string((i + race) % 40) + "\r\n";
        tmp.MakeFile("season/r" + std::to_string(race) + ".csv", records);
    }
    StartWindow();
    ShowWithKeys();
    EXPECT_TRUE(reports.empty());
    const StandingsModel& model = standings->Model();
    EXPECT_EQ(model.rowCount(), static_cast<int>(standings->Shown().rows.size()));
    EXPECT_EQ(model.columnCount(), StandingsModel::FixedColumns + 300);
    // The last race's column, whole.
    const Standings expected = Computed({});
    // Race index 299 is the 300th race, the last column.
    const int last = model.RaceColumn(299);
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.CellText(row, last).toStdString(),
            StandingsRaceCell(expected.rows[static_cast<std::size_t>(row)].results[299]));
    EXPECT_EQ(TableText(), Expected({}));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), StandingsStatus(expected));
    // From all races, Left gives after 299, Left gives 298, and Right gives 299 again. Each step
    // waits for its own show.
    for (const int key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right}) {
        const int before = shown;
        Press(key, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return shown > before; }));
    }
    SeasonOptions options;
    options.after = 299;
    EXPECT_EQ(TableText(), Expected(options));
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonStandingsTest, HeadersSortAndPosRestoresTheOrder)
{
    StartWindow();
    ShowWithKeys();
    StandingsTable& view = standings->Table();
    const StandingsModel& model = standings->Model();
    const auto names = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.CellText(row, StandingsModel::Name).toStdString());
        return out;
    };
    const std::vector<std::string> standingsOrder = names();
    ASSERT_EQ(standingsOrder, (std::vector<std::string> {"Bob", "Ann", "Cy"}));
    const auto click = [&](int column) {
        // Columns below kFrozenColumns sit in the frozen part and are clicked on its header. The
        // others are scrolled into view first and clicked 5 pixels inside their section.
        QHeaderView* header
            = column < StandingsModel::kFrozenColumns ? view.Frozen().horizontalHeader() : view.horizontalHeader();
        view.scrollTo(model.index(0, column));
        Input::Click(header->viewport(), QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        QApplication::processEvents();
    };
    // The first click on Name sorts names up, and a second click on the same header sorts them
    // down.
    click(StandingsModel::Name);
    EXPECT_EQ(names(), (std::vector<std::string> {"Ann", "Bob", "Cy"}));
    click(StandingsModel::Name);
    EXPECT_EQ(names(), (std::vector<std::string> {"Cy", "Bob", "Ann"}));
    // Race 1: Ann won it, Bob second, Cy did not finish.
    click(model.RaceColumn(0));
    EXPECT_EQ(names(), (std::vector<std::string> {"Ann", "Bob", "Cy"}));
    // Clicking Pos gives back the order the standings computed and marks Pos as the sort column.
    click(StandingsModel::Pos);
    EXPECT_EQ(names(), standingsOrder);
    EXPECT_EQ(model.SortColumn(), StandingsModel::Pos);
}

TEST_F(SeasonStandingsTest, CellsShowPointsOrPlacesDroppedNonFinishAndNotStarted)
{
    SeasonOptions best;
    best.best = 1;
    StandingsModel model;
    model.SetStandings(Computed(best));
    // Bob: r1 2nd (18, dropped), r2 1st (25), r3 1st (25, dropped: best one counts one of the two wins).
    const int bob = model.TableRowOfKey(Computed(best).rows[0].key);
    const int cy = model.TableRowOfKey(Computed(best).rows[2].key);
    EXPECT_EQ(model.CellText(bob, model.RaceColumn(0)).toStdString(), "(18)");
    EXPECT_EQ(model.CellText(cy, model.RaceColumn(0)).toStdString(), "(DNF)"); // no points: not among the best one
    // Cy has no record in the second race, so its cell is blank and its tooltip says he did not
    // start.
    EXPECT_EQ(model.CellText(cy, model.RaceColumn(1)).toStdString(), "");
    EXPECT_NE(model.data(model.index(bob, model.RaceColumn(0)), Qt::ForegroundRole), QVariant());
    EXPECT_EQ(model.data(model.index(cy, model.RaceColumn(1)), Qt::ToolTipRole).toString().toStdString(),
        "r2\nDid not start");
    EXPECT_NE(model.data(model.index(bob, model.RaceColumn(0)), Qt::ToolTipRole)
                  .toString()
                  .indexOf("Dropped: not among the best 1"),
        -1);
    // Under a rules file's drop blocks the reason names the block.
    const std::string bobKey = Computed(best).rows[0].key;
    // The rules file exists only while this computation reads it. It is removed straight after, so
    // later Computed calls see no drop blocks.
    const std::string rules = tmp.MakeFile("season/season.toml", "[[drop]]\nraces = \"1-2\"\nbest = 1\n");
    model.SetStandings(Computed({}));
    std::filesystem::remove(rules);
    const int bobInBlocks = model.TableRowOfKey(bobKey);
    EXPECT_NE(model.data(model.index(bobInBlocks, model.RaceColumn(0)), Qt::ToolTipRole)
                  .toString()
                  .indexOf("Dropped: not among the best 1 of races 1\u20132"),
        -1);
    // Under drop races 1–2, best 1, Bob keeps the 25 from race 2 and drops the 18 from race 1.
    // Race 3 is in no block, so its 25 counts.
    EXPECT_EQ(model.CellText(bobInBlocks, model.RaceColumn(2)).toStdString(), "25"); // in no block: counts
    model.SetStandings(Computed(best));
    model.SetShowPlaces(true);
    EXPECT_EQ(model.CellText(bob, model.RaceColumn(0)).toStdString(), "(2)");
    EXPECT_EQ(model.CellText(bob, model.RaceColumn(1)).toStdString(), "1");
    EXPECT_EQ(model.CellText(cy, model.RaceColumn(0)).toStdString(), "(DNF)"); // no points: not among the best one
    // The gaps: behind the leader and behind the one ahead.
    const Standings all = Computed({});
    model.SetStandings(all);
    // With all races, row 1 (Ann) is 68 − 43 = 25 behind the leader. The leader's own gap cell is
    // blank.
    EXPECT_EQ(model.CellText(1, StandingsModel::BehindLeader).toStdString(),
        FormatPoints(all.rows[0].points - all.rows[1].points));
    EXPECT_EQ(model.CellText(2, StandingsModel::BehindAhead).toStdString(),
        FormatPoints(all.rows[1].points - all.rows[2].points));
    EXPECT_EQ(model.CellText(0, StandingsModel::BehindLeader).toStdString(), "");
    EXPECT_EQ(model.headerData(model.RaceColumn(0), Qt::Horizontal).toString().toStdString(), "r1");
}

TEST_F(SeasonStandingsTest, ShowPlacesIsAnOptionKeptWithTheSettings)
{
    StartWindow();
    ShowWithKeys();
    auto* places = standings->OptionsMenu()->findChild<QAction*>(QStringLiteral("ShowPlacesAction"));
    ASSERT_NE(places, nullptr);
    // Triggering the action turns places on at once. Bob in row 0 shows place 1 for the second
    // race instead of 25 points.
    places->trigger();
    EXPECT_TRUE(standings->Model().ShowPlaces());
    EXPECT_EQ(standings->Model().CellText(0, standings->Model().RaceColumn(1)).toStdString(), "1");
    // Close saves the option and End finishes the run, so the fresh start has to read it back from
    // the settings.
    ASSERT_TRUE(Close());
    End();
    StartWindow();
    EXPECT_TRUE(standings->ShowPlaces());
}

TEST_F(SeasonStandingsTest, CtrlCCopiesTheSelectedCellsAsTabSeparatedLines)
{
    StartWindow();
    ShowWithKeys();
    StandingsTable& view = standings->Table();
    const StandingsModel& model = standings->Model();
    // From Pos to Total over the first two rows. The copied text shows these columns are Pos,
    // Change, Name and Total, with Bob 68 and Ann 43.
    view.selectionModel()->select(
        QItemSelection(model.index(0, StandingsModel::Pos), model.index(1, StandingsModel::Total)),
        QItemSelectionModel::ClearAndSelect);
    Input::Keystroke(&view, Qt::Key_C, Qt::ControlModifier);
    const std::string change = model.CellText(1, StandingsModel::Change).toStdString();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
        "1\t" + model.CellText(0, StandingsModel::Change).toStdString() + "\tBob\t68\n2\t" + change + "\tAnn\t43\n");
    // Ctrl+A selects the whole table, giving three lines, one per competitor. Each line has one
    // tab fewer than the number of columns.
    Input::Keystroke(&view, Qt::Key_A, Qt::ControlModifier);
    Input::Keystroke(&view, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_EQ(line.count(QLatin1Char('\t')), model.columnCount() - 1) << line.toStdString();
}

TEST_F(SeasonStandingsTest, FindWorksOnTheTable)
{
    StartWindow();
    auto* find = new FindBar(*Form1);
    ShowWithKeys();
    Press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(find->Field(), nullptr);
    ASSERT_TRUE(find->isVisible());
    // Letter case ignored, as in the results view.
    for (const char c : std::string("ANN"))
        Input::Keystroke(Form1, Qt::Key_A + (c - 'A'), Qt::NoModifier, QString(QChar(c)));
    QApplication::processEvents();
    EXPECT_EQ(find->Status().toStdString(), "1 of 1");
    EXPECT_EQ(standings->CurrentKey(), standings->Shown().rows[1].key);
    EXPECT_EQ(standings->Table().Matches(), std::vector<int> {1});
    find->Field()->clear();
    // A single "b" matches only Bob's name, even though other cells could contain the letter.
    Input::Keystroke(Form1, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::processEvents();
    // "Bob" only: names, not other cells.
    EXPECT_EQ(find->Status().toStdString(), "1 of 1");
    Press(Qt::Key_Escape);
    // Closing the find bar clears the table's matches.
    find->Close();
    EXPECT_TRUE(standings->Table().Matches().empty());
}

TEST_F(SeasonStandingsTest, EnterOpensACompetitorsSeasonAndEscapeAltLeftAndBackReturn)
{
    StartWindow();
    ShowWithKeys();
    StandingsTable& view = standings->Table();
    ASSERT_TRUE(view.SetCurrentKey(standings->Shown().rows[2].key)); // Cy
    for (const int back : {0, 1, 2}) {
        // Enter opens Cy's season three times, and each time it is left a different way: Escape in
        // the races table, Alt+Left, and a click on the back button.
        Input::Keystroke(&view, Qt::Key_Return);
        ASSERT_TRUE(standings->CompetitorShown());
        const CompetitorView& competitor = standings->Competitor();
        ASSERT_TRUE(competitor.Shown());
        EXPECT_EQ(competitor.Shown()->key, standings->Shown().rows[2].key);
        if (back == 0)
            Input::Keystroke(&standings->Competitor().Races(), Qt::Key_Escape);
        else if (back == 1)
            Press(Qt::Key_Left, Qt::AltModifier);
        else
            Input::Click(&standings->Competitor().BackButton(), QPoint(5, 5));
        QApplication::processEvents();
        EXPECT_FALSE(standings->CompetitorShown());
        // Coming back restores Cy as the current row.
        EXPECT_EQ(standings->CurrentKey(), standings->Shown().rows[2].key);
    }
    // The step back went nowhere else.
    EXPECT_EQ(standings->Options().after, 0);
}

TEST_F(SeasonStandingsTest, ACompetitorsSeasonHasItsNumbers)
{
    SeasonOptions best;
    // With the best two results, Cy has only one finish: second in race 3 for 18 points. So best
    // and worst place are both 2.
    best.best = 2;
    const Standings table = Computed(best);
    const std::optional<CompetitorSeason> cy = CompetitorSeasonOf(table, table.rows[2].key);
    ASSERT_TRUE(cy);
    EXPECT_EQ(ToUtf8(cy->name), "Cy");
    EXPECT_EQ(cy->position, 3);
    EXPECT_EQ(FormatPoints(cy->points), "18");
    EXPECT_EQ(cy->behindLeader, table.rows[0].points - cy->points);
    EXPECT_EQ(cy->best, 2);
    EXPECT_EQ(cy->worst, 2);
    ASSERT_EQ(cy->races.size(), 3u);
    EXPECT_FALSE(cy->races[0].result->place); // DNF
    EXPECT_EQ(ToUtf8(cy->races[0].result->time), "DNF");
    EXPECT_FALSE(cy->races[1].result);
    EXPECT_EQ(cy->races[2].result->place, 2);
    EXPECT_EQ(cy->races[2].name, "r3");
    // Third after each race they had started by then.
    EXPECT_EQ(cy->races[0].positionAfter, 3);
    EXPECT_EQ(cy->races[2].positionAfter, 3);
    EXPECT_EQ(CompetitorSeasonOf(table, "nobody"), std::nullopt);
}

// Eve's season, with times and gaps known: a slower finish, a win, a
// non-finish, a race not started, a win after the winner's disqualification,
// and her own disqualification.
TEST_F(SeasonStandingsTest, ACompetitorsSeasonHasTimesAndGapsToTheWinner)
{
    const std::string folder = tmp.MakeDir("times");
    // Times are in milliseconds. Eve's 3662345 is 01:01:02.345, and her gap to Ann's 3600000 is
    // 62345 ms, shown as +1:02.345.
    tmp.MakeFile("times/r1.csv", "1,3600000,,Ann\r\n2,3662345,,Eve\r\n");
    tmp.MakeFile("times/r2.csv", "1,59000,,Eve\r\n2,60500,,Ann\r\n");
    tmp.MakeFile("times/r3.csv", "1,61000,,Ann\r\nDNF,DNF,,Eve\r\n");
    tmp.MakeFile("times/r4.csv", "1,60000,,Ann\r\n");
    tmp.MakeFile("times/r5.csv", "1,58000,,Ann\r\n2,63000,,Eve\r\n3,64000,,Bob\r\n");
    tmp.MakeFile("times/r6.csv", "1,60000,,Ann\r\n2,61500,,Eve\r\n");
    // Ann is disqualified from race 5 and Eve from race 6. So Eve wins race 5, and race 6 shows
    // her time with no gap.
    tmp.MakeFile("times/season.toml",
        "[[adjust]]\nwho = \"Ann\"\nrace = 5\ndisqualified = true\n"
        "[[adjust]]\nwho = \"Eve\"\nrace = 6\ndisqualified = true\n");
    const Standings table = ComputeStandings(*ReadSeason(folder), {});
    // Returns an empty key when the name is missing, and the ASSERT on the lookup then fails.
    const auto keyOf = [&](const char* name) {
        const auto row = std::find_if(
            table.rows.begin(), table.rows.end(), [&](const StandingsRow& r) { return ToUtf8(r.name) == name; });
        return row == table.rows.end() ? std::string() : row->key;
    };
    const std::optional<CompetitorSeason> eve = CompetitorSeasonOf(table, keyOf("Eve"));
    ASSERT_TRUE(eve);
    CompetitorView view;
    view.Show(*eve);
    const QTableWidget& races = view.Races();
    std::vector<std::string> headers;
    for (int column = 0; column < races.columnCount(); ++column)
        headers.push_back(races.horizontalHeaderItem(column)->text().toStdString());
    EXPECT_EQ(headers, (std::vector<std::string> {"Race", "Place", "Time", "Gap", "Points", "Counted", "Pos after"}));
    // Race, place, time, gap.
    const std::vector<std::array<std::string, 4>> expected {
        {"r1", "2", "01:01:02.345", "+1:02.345"}, {"r2", "1", "00:59.000", ""}, // the winner's own gap is blank
        {"r3", "DNF", "", ""}, {"r4", "did not start", "", ""},
        {"r5", "1", "01:03.000", ""}, // the winner disqualified: Eve won
        {"r6", "DSQ", "01:01.500", ""}, // the time she had, but no gap
    };
    ASSERT_EQ(races.rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < races.rowCount(); ++row) {
        std::array<std::string, 4> shown;
        for (int column = 0; column < 4; ++column)
            shown[column] = races.item(row, column)->text().toStdString();
        EXPECT_EQ(shown, expected[row]) << "row " << row;
    }
    // Behind the winner as scored, not the disqualified one ahead of him.
    const std::optional<CompetitorSeason> bob = CompetitorSeasonOf(table, keyOf("Bob"));
    ASSERT_TRUE(bob);
    // In race 5 Bob's 64000 is measured against Eve's 63000, which gives +1.000. Ann's faster but
    // disqualified 58000 is not used.
    EXPECT_EQ(bob->races[4].gap, "+1.000");

    StandingsModel model;
    model.SetStandings(table);
    const QString tip
        = model.data(model.index(model.TableRowOfKey(keyOf("Eve")), model.RaceColumn(0)), Qt::ToolTipRole).toString();
    EXPECT_EQ(tip.toStdString(), "r1\nPlace: 2\nTime: 01:01:02.345\nGap to the winner: +1:02.345\nPoints: 18\nCounted");
}

TEST_F(SeasonStandingsTest, ExportSavesTheStandingsBesideTheSeason)
{
    StartWindow();
    auto* exporter = new ResultsExport(*Form1);
    ShowWithKeys();
    // Export is available while the standings are shown, and it suggests a file beside the season
    // folder.
    EXPECT_TRUE(exporter->Action()->isEnabled());
    const ResultsExport::Target target = exporter->Suggested();
    EXPECT_EQ(target.path, FileSystem::Join(Season(), "season standings.html"));
    ASSERT_TRUE(exporter->Export(target));
    QFile saved(QString::fromStdString(target.path));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string html = saved.readAll().toStdString();
    // The table itself, not the view's text.
    EXPECT_NE(html.find("<table>"), std::string::npos);
    // The race header carries the race's file name as its title, which shows the export came from
    // the table model.
    EXPECT_NE(html.find("<th scope=\"col\" class=\"race\" title=\"r1.csv\">r1</th>"), std::string::npos);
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
    // The dialog starts with "25,18", which is selected and deleted before the case's text is
    // typed one character at a time.
    PointsDialog dialog(nullptr, "25,18");
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    Input::Key(edit, Qt::Key_Backspace);
    for (QChar c : QString::fromStdString(GetParam().typed))
        Input::Key(edit, c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), QString(c));
    std::string error;
    // The expected problem is the library parser's own error text for the same input, and an empty
    // text when the input is good.
    ParsePointsScheme(GetParam().typed, &error);
    EXPECT_EQ(dialog.Text(), GetParam().typed);
    EXPECT_EQ(dialog.Problem().toStdString(), GetParam().good ? std::string() : error);
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled(), GetParam().good);
}

std::string hundredAndOne()
{
    // "1" followed by a hundred ",1" makes 101 entries, a list the parser rejects in the case
    // below.
    std::string list = "1";
    for (int i = 0; i < 100; ++i)
        list += ",1";
    return list;
}

INSTANTIATE_TEST_SUITE_P(Lists, PointsDialogTest,
    testing::Values(PointsCase {"30,25,21,18", true}, PointsCase {"30, 25,x", false}, PointsCase {"", false},
        PointsCase {"30,-1", false}, PointsCase {hundredAndOne(), false}),
    [](const testing::TestParamInfo<PointsCase>& info) {
        // Typed lists longer than 20 characters get a fixed case name, so the generated test name
        // stays short.
        return CaseName(info.param.typed.size() > 20 ? "a hundred and one" : "list " + info.param.typed);
    });

} // namespace

TEST_F(SeasonStandingsTest, AMissingFolderIsSaidAsWhatIsWrongWithIt)
{
    StartWindow();
    // The folder is removed after the window started in it. The read must end with exactly one
    // report naming the missing folder and no standings shown.
    std::filesystem::remove_all(Season());
    standings->Show();
    ASSERT_TRUE(WaitFor([&] { return !standings->IsBusy(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("no such folder"), std::string::npos) << reports[0];
    EXPECT_FALSE(standings->IsShown());
}

TEST_F(SeasonStandingsTest, AMaxColumnComesWhenAnyRowKnowsItsMost)
{
    Standings table = Computed({});
    StandingsModel model;
    model.SetStandings(table);
    EXPECT_FALSE(model.HasMax());
    EXPECT_EQ(model.RaceColumn(0), StandingsModel::FixedColumns);
    // No computed row has a max, so this one is set by hand on row 1. A single value is enough to
    // add the column.
    table.rows[1].max = 93;
    model.SetStandings(table);
    ASSERT_TRUE(model.HasMax());
    EXPECT_EQ(model.headerData(StandingsModel::FixedColumns, Qt::Horizontal).toString(), QStringLiteral("Max"));
    EXPECT_EQ(model.CellText(1, StandingsModel::FixedColumns).toStdString(), FormatPoints(93));
    EXPECT_EQ(model.CellText(0, StandingsModel::FixedColumns).toStdString(), "");
    // The race columns move over by one, their cells with them.
    EXPECT_EQ(model.RaceColumn(0), StandingsModel::FixedColumns + 1);
    // The race columns shift right by one, and the first race's cell for row 0 still holds that
    // row's first result.
    EXPECT_EQ(model.CellText(0, model.RaceColumn(0)).toStdString(), StandingsRaceCell(table.rows[0].results[0]));
}

namespace {

// Teams from the bracket field (A, B, C) and two classes from entrants:
// Ann is Pro, Bob and Cy are Am.
const std::string kTablesRules = "[teams]\nfrom = \"field\"\n[classes]\nfrom = \"entrants\"\n"
                                 "[[entrant]]\nwho = \"Ann\"\nclass = \"Pro\"\n"
                                 "[[entrant]]\nwho = \"Bob\"\nclass = \"Am\"\n"
                                 "[[entrant]]\nwho = \"Cy\"\nclass = \"Am\"\n";

class SeasonTablesTabsTest : public SeasonStandingsTest {
protected:
    // Keeps the current options and changes only the table, so the expected text uses the same
    // points and race as the window.
    SeasonOptions TableOptions(const std::string& table) const
    {
        SeasonOptions options = standings->Options();
        options.table = table;
        return options;
    }
    // Waits for the table `id` to be shown, then checks it is the library's.
    void ExpectShown(const std::string& id, const std::string& captionPart)
    {
        // Waits until both the last signal and the shown standings name the table, so a table
        // still on its way is not checked.
        ASSERT_TRUE(WaitFor([&] { return lastOptions.table == id && standings->Shown().options.table == id; }))
            << "wanted " << id << ", shown " << lastOptions.table;
        EXPECT_EQ(standings->TableChosen(), id);
        EXPECT_EQ(TableText(), Expected(TableOptions(id)));
        EXPECT_TRUE(Form1->QelLabel1->Caption().contains(QString::fromStdString(captionPart)))
            << Form1->QelLabel1->Caption().toStdString();
        const int tab = standings->Tabs()->currentIndex();
        ASSERT_GE(tab, 0);
        // The tab's id is "competitors" where the chosen table id is empty.
        EXPECT_EQ(standings->Tables()[static_cast<std::size_t>(tab)].id, id.empty() ? "competitors" : id);
    }
};

} // namespace

TEST_F(SeasonTablesTabsTest, TabsOfferEachTableAndKeysAndClicksChooseThem)
{
    Season();
    tmp.MakeFile("season/season.toml", kTablesRules);
    StartWindow();
    ShowWithKeys();
    QTabBar* tabs = standings->Tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->isVisible());
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i)
        labels << tabs->tabText(i);
    EXPECT_EQ(labels, (QStringList {"Competitors", "Teams", "Pro", "Am"}));
    ExpectShown("", "standings after 3 of 3 races");

    // The keys work from the table, and from the file list as well.
    standings->Table().setFocus();
    // The two Down presses move the current row, so the next check can show where it goes in a
    // table without that competitor.
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ExpectShown("teams", "season: teams after 3 of 3 races");
    // Teams come from the field A, B and C, so the teams table has three rows.
    EXPECT_EQ(standings->Shown().rows.size(), 3u);
    // The caret's competitor is no team: it goes to the first row, and the
    // row it was on is no longer selected.
    EXPECT_EQ(standings->Table().currentIndex().row(), 0);
    EXPECT_EQ(
        standings->Table().selectionModel()->selectedIndexes(), QModelIndexList {standings->Table().currentIndex()});
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ExpectShown("class:Pro", "class Pro after");
    Form1->QelFileListBox1->setFocus();
    // Ctrl+PageDown works with the file list focused too.
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ExpectShown("class:Am", "class Am after");
    EXPECT_FALSE(TableShows("Ann"));
    // Past the last it comes round to the first, and back.
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ExpectShown("", "standings after");
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    ExpectShown("class:Am", "class Am after");

    // A click on a tab.
    tabs->setFocus();
    Input::Click(tabs, tabs->tabRect(1).center());
    QApplication::processEvents();
    ExpectShown("teams", "teams after");
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonTablesTabsTest, TheChoiceHoldsForTheFolderOnly)
{
    Season();
    const std::string rules = tmp.MakeFile("season/season.toml", kTablesRules);
    StartWindow();
    ShowWithKeys();
    standings->ChooseTable("class:Am");
    ExpectShown("class:Am", "class Am after 3 of 3");

    // A race added: still the class's table, with the race.
    tmp.MakeFile("season/r4.csv", "1,60000,C,Cy\r\n2,61000,A,Ann\r\n");
    // The wait uses racesInSeason because the added race changes the race count and not the table.
    ASSERT_TRUE(WaitFor([&] { return standings->Shown().racesInSeason == 4; }));
    ExpectShown("class:Am", "class Am after 4 of 4");

    // The class gone from the season: back to the competitors'.
    std::ofstream(rules, std::ios::trunc | std::ios::binary)
        << "[teams]\nfrom = \"field\"\n[classes]\nfrom = \"entrants\"\n[[entrant]]\nwho = \"Ann\"\nclass = \"Pro\"\n";
    // With Am gone from the rules there are three tables, and the chosen Am table falls back to
    // competitors.
    ASSERT_TRUE(WaitFor([&] { return standings->Tables().size() == 3u; }));
    ExpectShown("", "standings after 4 of 4");

    // Another folder with the same tables starts at the competitors' too.
    standings->ChooseTable("teams");
    ExpectShown("teams", "teams after");
    const std::string other = tmp.MakeDir("other");
    tmp.MakeFile("other/r1.csv", kRace1);
    tmp.MakeFile("other/season.toml", kTablesRules);
    // Changing folder hides the standings. Showing them in the new folder starts again at
    // competitors even though it has the same four tables.
    Form1->QelDirectoryListBox1->SetDirectory(other);
    ASSERT_TRUE(WaitFor([&] { return !standings->IsShown(); }));
    EXPECT_FALSE(standings->Tabs()->isVisible());
    ShowWithKeys();
    EXPECT_EQ(standings->TableChosen(), "");
    EXPECT_EQ(standings->Shown().folder, other);
    EXPECT_EQ(standings->Tables().size(), 4u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonTablesTabsTest, WithoutTeamsOrClassesThereAreNoTabs)
{
    StartWindow();
    ShowWithKeys();
    EXPECT_EQ(standings->Tables().size(), 1u);
    EXPECT_FALSE(standings->Tabs()->isVisible());
    // With a single table Ctrl+PageDown does nothing: no table is chosen and no new show is
    // counted.
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(standings->TableChosen(), "");
    EXPECT_EQ(shown, 1);
}

TEST_F(SeasonTablesTabsTest, ExportHoldsTheChosenTableOrAllOfThem)
{
    Season();
    tmp.MakeFile("season/season.toml", kTablesRules);
    StartWindow();
    auto* exporter = new ResultsExport(*Form1);
    ShowWithKeys();
    standings->ChooseTable("teams");
    ExpectShown("teams", "teams after");
    // Writes the export into the season folder under `name` in the given format and returns the
    // file's contents.
    const auto saved = [&](ResultsExport::Format format, const std::string& name) {
        const std::string path = FileSystem::Join(Season(), name);
        EXPECT_TRUE(exporter->Export({path, format}));
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    };
    const std::string one = saved(ResultsExport::Format::Html, "one.html");
    EXPECT_NE(one.find("<h1>season season: teams after 3 of 3 races</h1>"), std::string::npos) << one.substr(0, 2000);
    // The single-table export holds the teams table only and none of the class tables.
    EXPECT_EQ(one.find("class Pro"), std::string::npos);

    const std::string all = saved(ResultsExport::Format::HtmlAll, "all.html");
    EXPECT_NE(all.find("<h1>season season: all tables after 3 of 3 races</h1>"), std::string::npos);
    // Each table's section, in the tabs' order, holding the library's table.
    std::size_t from = 0;
    for (const char* caption : {"standings", "teams", "class Pro", "class Am"}) {
        const std::string heading = std::string("<h2>season season: ") + caption + " after 3 of 3 races</h2>";
        const std::size_t at = all.find(heading, from);
        ASSERT_NE(at, std::string::npos) << heading;
        from = at;
    }
    SeasonOptions options = standings->Options();
    options.table = "class:Am";
    const Standings am = Computed(options);
    ASSERT_EQ(am.rows.size(), 2u);
    const std::size_t amAt = all.find("class Am after");
    // In the Am section Bob comes before Cy and Ann, who is Pro, does not appear.
    EXPECT_LT(all.find("Bob", amAt), all.find("Cy", amAt));
    EXPECT_EQ(all.find("Ann", amAt), std::string::npos);
    EXPECT_TRUE(all.find("Bob", amAt) != std::string::npos);
    EXPECT_EQ(am.rows[0].name, U"Bob");
    // The page of all tables is one well-formed document.
    EXPECT_EQ(all.rfind("<html"), all.find("<html"));
    EXPECT_TRUE(all.ends_with("</html>\n"));
}
