#pragma once

#include "season/Season.h"
#include "season/Standings.h"

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What one reading of a season gave.
struct SeasonResult {
    std::shared_ptr<const SeasonData> season;
    Standings standings;
    SeasonOptions options;
    // Why the folder could not be read; empty when it was.
    std::string error;
};

// Reads a season and computes its standings on a thread of its own, one
// run at a time: starting another cancels the one before, whose result is
// never delivered. The result comes back through the event loop.
class SeasonWorker final : public QObject {
    Q_OBJECT
public:
    explicit SeasonWorker(QObject* parent = nullptr);
    // Cancels the run and waits for its thread, which polls the flag often.
    ~SeasonWorker() override;

    // Computes with `options`, from `season` when given, or else from the
    // folder read anew.
    void Start(const std::string& folder, std::shared_ptr<const SeasonData> season, const SeasonOptions& options);
    void Cancel();
    bool Running() const { return m_current != nullptr; }
    // Races read and races found by the run so far.
    std::pair<std::size_t, std::size_t> Progress() const;

signals:
    void Finished(const SeasonResult& result);

private:
    struct Run {
        std::uint64_t id = 0;
        std::atomic<bool> cancel {false};
        std::atomic<std::size_t> read {0};
        std::atomic<std::size_t> found {0};
    };
    void done(std::uint64_t id, const std::shared_ptr<SeasonResult>& result);
    void reap(bool all);

    std::shared_ptr<Run> m_current;
    std::uint64_t m_nextId = 1;
    // Threads of runs that were started, with their runs; joined once they
    // report back, or at the end.
    std::vector<std::pair<std::shared_ptr<Run>, std::thread>> m_threads;
    std::vector<std::uint64_t> m_ended;
};
