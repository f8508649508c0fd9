#pragma once

#include "platform/core/FolderWatch.h"
#include "platform/core/FolderWrites.h"
#include "season/Season.h"
#include "season/Standings.h"
#include "window/ViewPlace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class SeasonWorker;
class TForm1;
struct SeasonResult;

// The folder that the folder list shows, read as a season of races and shown
// in the results view as a championship table.
// - Ctrl+T, or "Season standings" in the view's context menu, shows it. The
//   reading runs on a thread of its own: the status bar counts the races
//   read once it takes a while, and choosing a file, another folder or the
//   command again cancels it.
// - "Standings options" in that menu, there while standings are shown:
//   points scheme, best N results, match by name or bracket field, and the
//   race to stop after (Alt+Left and Alt+Right step it). The choices are
//   saved with the window's settings as the values "StandingsPoints",
//   "StandingsBest", "StandingsBy" and "StandingsAfter".
// - While standings are shown the file list has no file chosen; choosing one
//   shows it again. F5 (the window's Reload, passed in as `reload`) reads the
//   season again, and files added, written or removed in the folder update
//   the table once their writes have settled, keeping the user's place.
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
    // The competitor key of a line of the view, when the view shows
    // standings and that line is a row of the table.
    std::optional<std::string> KeyAtLine(int line) const;

    const SeasonOptions& Options() const { return m_options; }
    void SetOptions(const SeasonOptions& options);
    // Reads the shown folder again and shows its standings (Ctrl+T).
    void Show();
    // One race back or forward: "after race" at most the season's races,
    // past the last it is all of them.
    void StepAfter(int delta);

    // The shown standings, the season they came from.
    const Standings& Shown() const { return m_standings; }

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
    static constexpr int kQuietAfterWriteMs = 50;
    static constexpr int kQuietAfterCloseMs = 15;
    static constexpr int kLongestWaitMs = 250;
    // Progress is shown once a reading has taken this long.
    static constexpr int kProgressAfterMs = 300;

    // Values under the window's settings key.
    static constexpr const char* PointsValue = "StandingsPoints";
    static constexpr const char* BestValue = "StandingsBest";
    static constexpr const char* ByValue = "StandingsBy";
    static constexpr const char* AfterValue = "StandingsAfter";

signals:
    // Each time standings are shown or computed again, with the options in force.
    void StandingsShown(const Standings& standings, const SeasonData& season, const SeasonOptions& options);
    // The view went back to a file, or was cleared.
    void StandingsHidden();

private:
    enum class Why { User, Options, Disk };
    using Place = ViewPlace;

    void buildMenu();
    void readSaved();
    void saveSettings(class TRegistry& registry) const;
    void start(Why why, bool reread);
    void finished(const SeasonResult& result);
    void display(const SeasonResult& result);
    void hide();
    void showFile(const std::string& fileName);
    void changed(const FolderWatch::Change& change);
    void listSelected();
    void showProgress();
    void syncMenu();
    void choosePoints(const std::string& name);
    void chooseCustomPoints();
    void chooseBest();
    void chooseAfter();
    Place place() const;
    void restorePlace(const Place& place);

    TForm1& m_form;
    SeasonOptions m_options;
    std::unique_ptr<SeasonWorker> m_worker;
    Why m_why = Why::User;
    bool m_shown = false;
    // Calling the window's own hook from here is not a user's choice.
    bool m_switching = false;
    // A change on disk arrived while a reading ran: read again after it.
    bool m_rereadAfter = false;

    std::string m_folder;
    std::shared_ptr<const SeasonData> m_season;
    Standings m_standings;
    // The status bar's text while standings are shown, the progress shown
    // while reading, and the text they replaced.
    std::string m_status;
    std::string m_progressText;
    std::string m_statusBefore;
    // The view's line of the table's first row, and how many rows the view
    // holds (fewer than the table's when it filled up).
    int m_firstRowLine = -1;
    std::size_t m_rowsShown = 0;

    FolderWatch m_watch;
    FolderWrites m_writes;
    QTimer m_settle;
    QElapsedTimer m_firstPending;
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
};
