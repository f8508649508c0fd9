#pragma once

#include "season/Season.h"
#include "season/Standings.h"

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class QThread;
class StandingsHistory;

// What one reading of a season gave.
struct SeasonResult {
    std::shared_ptr<const SeasonData> season;
    Standings standings;
    SeasonOptions options;
    // Why the folder could not be read; empty when it was.
    std::string error;
    // What is wrong with the season's rules file, which leaves no standings;
    // empty when it is right or there is none. `season` is the one read.
    std::string rulesError;
};

// One request to the worker: what to compute, and how far it got.
struct SeasonRun {
    std::uint64_t id = 0;
    std::string folder;
    // Computed from when given, or else the folder is read anew.
    std::shared_ptr<const SeasonData> season;
    // The season's history when it ranks as `options` do: the standings
    // are a look-up there.
    std::shared_ptr<const StandingsHistory> history;
    SeasonOptions options;
    std::atomic<bool> cancel {false};
    std::atomic<std::size_t> read {0};
    std::atomic<std::size_t> found {0};
};

// The whole computation of a run: the season read (unless given) and its
// standings, stopping soon after `run.cancel` is set. A result with neither a
// season nor an error was cancelled.
SeasonResult ComputeSeasonRun(SeasonRun& run);

// Reads a season and computes its standings on one thread of its own, one
// run at a time, the latest request winning: starting another cancels the
// one under way, whose result is never delivered, and requests that came in
// meanwhile are dropped unread. The result comes back through the event loop.
class SeasonWorker final : public QObject {
    Q_OBJECT
public:
    explicit SeasonWorker(QObject* parent = nullptr);
    // Cancels the run and lets its thread end; the thread is waited for
    // only briefly, and otherwise ends on its own.
    ~SeasonWorker() override;

    // Computes with `options`, from `season` when given, or else from the
    // folder read anew.
    void Start(const std::string& folder, std::shared_ptr<const SeasonData> season, const SeasonOptions& options,
        std::shared_ptr<const StandingsHistory> history = nullptr);
    void Cancel();
    // A run asked for whose result has not come back.
    bool Running() const { return m_current != nullptr; }
    // Races read and races found by the run so far.
    std::pair<std::size_t, std::size_t> Progress() const;

    // The worker's thread is inside a computation (perhaps one cancelled
    // and not yet stopped).
    bool Computing() const;
    // How far the last computation that ended got, races read of found,
    // and whether it was cancelled.
    struct Ended {
        std::size_t read = 0;
        std::size_t found = 0;
        bool cancelled = false;
    };
    Ended LastEnded() const;

    // The longest the destructor waits for the thread.
    static constexpr int kLongestWaitMs = 40;

    // What this object and its thread share; the thread may outlive it.
    struct Shared;

signals:
    // The result is the receiver's: it may move the standings out (a table
    // of a hundred thousand rows is not copied on the window's thread).
    void Finished(SeasonResult& result);

private:
    void done(std::uint64_t id, const std::shared_ptr<SeasonResult>& result);

    std::shared_ptr<SeasonRun> m_current;
    std::uint64_t m_nextId = 1;
    QThread* m_thread = nullptr;
    QObject* m_computer = nullptr;
    std::shared_ptr<Shared> m_shared;
};
