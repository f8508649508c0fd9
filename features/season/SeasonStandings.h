#pragma once

#include "platform/core/FolderWatch.h"
#include "platform/core/FolderWrites.h"
#include "platform/core/WriteSettle.h"
#include "season/Season.h"
#include "season/SeasonTables.h"
#include "season/Standings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class CompetitorView;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class SeasonWorker;
class StandingsModel;
class StandingsTable;
class TForm1;
class TQelRichEdit;
struct SeasonResult;

// The folder that the folder list shows, read as a season of races and shown
// in the results view's place as a championship table (StandingsTable).
// - Ctrl+T, or "Season standings" in the view's context menu, shows it. The
//   reading runs on a thread of its own: the status bar counts the races
//   read once it takes a while, and choosing a file, another folder or the
//   command again cancels it.
// - "Standings options" in that menu, there while standings are shown:
//   points scheme, best N results, match by name or bracket field, and the
//   race to stop after (Alt+Left and Alt+Right step it), and "Show places"
//   (places in the race columns, not points). The choices are saved with
//   the window's settings as the values "StandingsPoints", "StandingsBest",
//   "StandingsBy", "StandingsAfter" and "StandingsPlaces".
// - Enter or a double click on a row shows that competitor's season in the
//   table's place; Escape, Alt+Left or its Back button return to the table.
// - While standings are shown the file list has no file chosen; choosing one
//   shows it again. F5 (the window's Reload, passed in as `reload`) reads the
//   season again, and files added, written or removed in the folder update
//   the table once their writes have settled, keeping the user's place.
//
// - A row of tabs above the table offers the season's tables: Competitors,
//   Teams and one per class (hidden when there is only the competitors').
//   Ctrl+PgUp and Ctrl+PgDn step through them. The choice holds while the
//   folder stays the same; another folder, or a table gone from the season,
//   goes back to Competitors.
//
// The code is in rooms by job: SeasonStandingsOptions.cpp (the options, their
// menu and saved settings), SeasonStandingsReading.cpp (the worker, the
// folder's watch and settling), SeasonStandings.cpp (the table and the
// competitor's view in the window).
//
// Owned by the form; attach it once the form has been created.
class SeasonStandings final : public QObject {
    Q_OBJECT
public:
    SeasonStandings(TForm1& form, QAction* reload);
    ~SeasonStandings() override;

    bool IsShown() const { return m_shown; }
    // Reading or computing in the background.
    bool IsBusy() const;
    // The worker that reads and computes them, made on first use.
    SeasonWorker& Worker();
    // The competitor of the table's current row, or of the competitor's
    // season shown; none while standings are not shown.
    std::optional<std::string> CurrentKey() const;
    StandingsTable& Table() const { return *m_table; }
    // The room the shown page needs for `rows` rows and `races` race columns
    // of the table, with the rules line, the tables' tabs and the notes it shows besides.
    QSize RoomFor(int rows, int races) const;
    StandingsModel& Model() const { return *m_model; }
    CompetitorView& Competitor() const { return *m_competitor; }
    // The competitor's season of `key` in the table's place; Back() returns.
    void OpenCompetitor(const std::string& key);
    bool CompetitorShown() const;
    void Back();
    bool ShowPlaces() const { return m_places; }
    void SetShowPlaces(bool places);

    // The tables offered, as the tabs list them; the one chosen (an id of
    // SeasonTable, empty for the competitors').
    const std::vector<SeasonTable>& Tables() const { return m_tables; }
    const std::string& TableChosen() const { return m_options.table; }
    void ChooseTable(const std::string& id);
    // The table `delta` tabs on, wrapping round.
    void StepTable(int delta);
    QTabBar* Tabs() const { return m_tabs; }

    const SeasonOptions& Options() const { return m_options; }
    void SetOptions(const SeasonOptions& options);
    // Reads the shown folder again and shows its standings (Ctrl+T).
    void Show();
    // One race back or forward: "after race" at most the season's races,
    // past the last it is all of them.
    void StepAfter(int delta);

    // The shown standings, the season they came from.
    const Standings& Shown() const;

    QAction* ShowAction() const { return m_showAction; }
    QMenu* OptionsMenu() const { return m_optionsMenu; }
    // The watches of the shown folder, for tests that stand in for a file
    // system without notifications.
    FolderWatch& Watch() { return m_watch; }
    FolderWrites& Writes() { return m_writes; }

    // Asks for a custom points list, starting from `current`; nothing when
    // cancelled. A dialog unless replaced (tests answer it).
    std::function<std::optional<std::string>(const std::string& current)> AskPoints;
    // Asks for a whole number from `min` to `max`; nothing when cancelled.
    std::function<std::optional<int>(const QString& title, const QString& label, int value, int min, int max)>
        AskNumber;

    // Writes to the folder settle as a followed file's do.
    static constexpr int kQuietAfterWriteMs = WriteSettle::kQuietAfterWriteMs;
    static constexpr int kQuietAfterCloseMs = WriteSettle::kQuietAfterCloseMs;
    static constexpr int kLongestWaitMs = WriteSettle::kLongestWaitMs;
    // Competitors in a season whose table after another race is made on the
    // window's thread; more, and the worker makes it.
    static constexpr std::size_t kLookUpHereAtMost = 20'000;
    // Progress is shown once a reading has taken this long.
    static constexpr int kProgressAfterMs = 300;

    // Values under the window's settings key.
    static constexpr const char* PointsValue = "StandingsPoints";
    static constexpr const char* BestValue = "StandingsBest";
    static constexpr const char* ByValue = "StandingsBy";
    static constexpr const char* AfterValue = "StandingsAfter";
    static constexpr const char* PlacesValue = "StandingsPlaces";

signals:
    // Each time standings are shown or computed again, with the options in force.
    void StandingsShown(const Standings& standings, const SeasonData& season, const SeasonOptions& options);
    // The view went back to a file, or was cleared.
    void StandingsHidden();
    // The competitor of the current row changed, or the competitor's season
    // was opened or closed (see CurrentKey).
    void CurrentChanged();
    // Lines to draw alone on the chart while a competitor's season is shown
    // (theirs and the leader's); empty: the lines chosen before.
    void ChartKeysAsked(const std::vector<std::string>& keys);

private:
    enum class Why { User, Options, Disk };

    void buildMenu();
    void readSaved();
    void saveSettings(class TRegistry& registry) const;
    void start(Why why, bool reread);
    void finished(SeasonResult& result);
    void display(SeasonResult result);
    // The season's rules line above the table and its notes below it.
    void showRulesAndNotes(const Standings& standings);
    // The season's rules file is wrong: its message in the table's place.
    void showRulesProblem(SeasonResult result);
    void hide();
    void buildViews();
    void inPlaceChanged();
    TQelRichEdit* exportedView();
    void changed(const FolderWatch::Change& change);
    void showProgress();
    // The tabs as the season shown has tables, the chosen one current.
    void syncTabs();
    void syncMenu();
    void choosePoints(const std::string& name);
    void chooseCustomPoints();
    void chooseBest();
    void chooseAfter();

    TForm1& m_form;
    SeasonOptions m_options;
    std::unique_ptr<SeasonWorker> m_worker;
    Why m_why = Why::User;
    bool m_shown = false;
    bool m_places = false;
    // A change on disk arrived while a reading ran: read again after it.
    bool m_rereadAfter = false;

    std::string m_folder;
    std::shared_ptr<const SeasonData> m_season;
    StandingsModel* m_model = nullptr;
    // What is shown in the view's place: the season's rules line, the table
    // (or a competitor's season, or what is wrong with the rules file), and
    // the notes under it.
    QWidget* m_page = nullptr;
    QLabel* m_rulesLine = nullptr;
    QTabBar* m_tabs = nullptr;
    std::vector<SeasonTable> m_tables;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_problem = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    StandingsTable* m_table = nullptr;
    CompetitorView* m_competitor = nullptr;
    // The standings as text, written only when export or print asks.
    TQelRichEdit* m_exported = nullptr;
    bool m_exportedStale = true;

    FolderWatch m_watch;
    FolderWrites m_writes;
    WriteSettle m_settle;
    QTimer m_progress;
    QElapsedTimer m_running;

    QAction* m_showAction = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QActionGroup* m_pointsGroup = nullptr;
    QAction* m_customPoints = nullptr;
    QAction* m_bestAll = nullptr;
    QAction* m_bestN = nullptr;
    QAction* m_byName = nullptr;
    QAction* m_byField = nullptr;
    QAction* m_afterAll = nullptr;
    QAction* m_afterEarlier = nullptr;
    QAction* m_afterLater = nullptr;
    QAction* m_afterRace = nullptr;
    QAction* m_placesAction = nullptr;
    QAction* m_nextTable = nullptr;
    QAction* m_previousTable = nullptr;
};
