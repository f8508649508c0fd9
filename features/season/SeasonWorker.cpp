#include "features/season/SeasonWorker.h"

#include "season/SeasonTables.h"
#include "season/StandingsHistory.h"

#include <QThread>
#include <exception>
#include <mutex>
#include <stdexcept>

SeasonResult ComputeSeasonRun(SeasonRun& run)
{
    SeasonResult result;
    result.options = run.options;
    try {
        std::shared_ptr<const SeasonData> season = run.season;
        if (!season) {
            // Said as what is wrong with the folder, not as the file error
            // reading it would meet.
            if (const std::optional<std::string> problem = SeasonFolderProblem(run.folder))
                throw std::runtime_error("Season folder \"" + run.folder + "\": " + *problem);
            std::optional<SeasonData> read = ReadSeason(
                run.folder,
                [&run](std::size_t done, std::size_t found) {
                    run.read = done;
                    run.found = found;
                },
                &run.cancel);
            if (read)
                season = std::make_shared<const SeasonData>(std::move(*read));
        }
        // A table chosen that the season no longer has (its class or teams
        // gone from it): the competitors' instead.
        if (season && season->rulesError.empty() && !run.options.table.empty()
            && SeasonTableProblem(*season, run.options)) {
            run.options.table.clear();
            result.options = run.options;
        }
        if (season && !season->rulesError.empty()) {
            result.rulesError = season->rulesError;
            if (!run.cancel)
                result.season = std::move(season);
        } else if (season && run.history && run.history->Ranks(run.options)) {
            result.standings = run.history->StandingsAfter(run.options.after);
            if (!run.cancel)
                result.season = std::move(season);
        } else if (season && !run.cancel) {
            // The history stops part-way when the run is superseded.
            if (const auto history = StandingsHistory::Compute(*season, run.options, &run.cancel)) {
                result.standings = history->StandingsAfter(run.options.after);
                if (!run.cancel)
                    result.season = std::move(season);
            }
        }
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "Unknown error";
    }
    if (run.cancel)
        result = SeasonResult {};
    return result;
}

struct SeasonWorker::Shared {
    std::mutex mutex;
    // The latest request not yet taken up.
    std::shared_ptr<SeasonRun> pending;
    Ended ended;
    // Null once the worker is gone: its results go nowhere then.
    SeasonWorker* owner = nullptr;
    std::atomic<bool> computing {false};

    // Called with the lock held, so the owner cannot go away meanwhile (its
    // destructor takes the lock); a call still queued when it goes is
    // dropped with it.
    void deliver(std::uint64_t id, const std::shared_ptr<SeasonResult>& result)
    {
        if (SeasonWorker* to = owner)
            QMetaObject::invokeMethod(
                to, [to, id, result] { to->done(id, result); }, Qt::QueuedConnection);
    }
};

namespace {

// Lives on the worker's thread and runs the latest request there.
class Computer final : public QObject {
public:
    explicit Computer(std::shared_ptr<SeasonWorker::Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    // Queued once per request; the requests that came in meanwhile were
    // replaced by the latest, so later calls find nothing to do.
    void TakeLatest()
    {
        std::shared_ptr<SeasonRun> run;
        {
            const std::lock_guard lock(m_shared->mutex);
            run = std::move(m_shared->pending);
        }
        if (!run)
            return;
        m_shared->computing = true;
        auto result = std::make_shared<SeasonResult>(ComputeSeasonRun(*run));
        const std::lock_guard lock(m_shared->mutex);
        m_shared->ended = {run->read.load(), run->found.load(), run->cancel.load()};
        m_shared->computing = false;
        m_shared->deliver(run->id, result);
    }

private:
    std::shared_ptr<SeasonWorker::Shared> m_shared;
};

} // namespace

SeasonWorker::SeasonWorker(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Season worker"));
    m_computer = new Computer(m_shared);
    m_computer->moveToThread(m_thread);
    m_thread->start();
}

SeasonWorker::~SeasonWorker()
{
    Cancel();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->pending.reset();
        m_shared->owner = nullptr;
    }
    m_thread->quit();
    // A cancelled computation stops within milliseconds; the window's close
    // waits no longer than that, and a thread still busy ends on its own and
    // takes its objects with it.
    if (m_thread->wait(QDeadlineTimer(kLongestWaitMs))) {
        delete m_computer;
        delete m_thread;
    } else {
        connect(m_thread, &QThread::finished, m_computer, &QObject::deleteLater);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

void SeasonWorker::Start(const std::string& folder, std::shared_ptr<const SeasonData> season,
    const SeasonOptions& options, std::shared_ptr<const StandingsHistory> history)
{
    Cancel();
    auto run = std::make_shared<SeasonRun>();
    run->id = m_nextId++;
    run->folder = folder;
    run->season = std::move(season);
    run->options = options;
    run->history = std::move(history);
    m_current = run;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->pending = std::move(run);
    }
    QMetaObject::invokeMethod(
        m_computer, [computer = static_cast<Computer*>(m_computer)] { computer->TakeLatest(); }, Qt::QueuedConnection);
}

void SeasonWorker::Cancel()
{
    if (m_current)
        m_current->cancel = true;
    m_current.reset();
}

std::pair<std::size_t, std::size_t> SeasonWorker::Progress() const
{
    if (!m_current)
        return {0, 0};
    return {m_current->read.load(), m_current->found.load()};
}

bool SeasonWorker::Computing() const
{
    return m_shared->computing.load();
}

SeasonWorker::Ended SeasonWorker::LastEnded() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended;
}

void SeasonWorker::done(std::uint64_t id, const std::shared_ptr<SeasonResult>& result)
{
    if (!m_current || m_current->id != id || m_current->cancel)
        return;
    m_current.reset();
    // A result without a season and without an error was cancelled.
    if (result->season || !result->error.empty())
        emit Finished(*result);
}
