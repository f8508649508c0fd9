#include "features/season/SeasonWorker.h"

#include <algorithm>
#include <exception>

SeasonWorker::SeasonWorker(QObject* parent)
    : QObject(parent)
{
}

SeasonWorker::~SeasonWorker()
{
    Cancel();
    reap(true);
}

void SeasonWorker::Start(
    const std::string& folder, std::shared_ptr<const SeasonData> season, const SeasonOptions& options)
{
    Cancel();
    reap(false);
    auto run = std::make_shared<Run>();
    run->id = m_nextId++;
    m_current = run;
    std::thread thread([this, run, folder, season = std::move(season), options]() mutable {
        auto result = std::make_shared<SeasonResult>();
        result->options = options;
        try {
            if (!season) {
                std::optional<SeasonData> read = ReadSeason(
                    folder,
                    [&run](std::size_t done, std::size_t found) {
                        run->read = done;
                        run->found = found;
                    },
                    &run->cancel);
                if (read)
                    season = std::make_shared<const SeasonData>(std::move(*read));
            }
            if (season && !run->cancel) {
                result->standings = ComputeStandings(*season, options);
                result->season = std::move(season);
            }
        } catch (const std::exception& e) {
            result->error = e.what();
        } catch (...) {
            result->error = "Unknown error";
        }
        // Joined before this object goes, so the call finds it; a run
        // cancelled meanwhile is dropped there.
        QMetaObject::invokeMethod(
            this, [this, id = run->id, result] { done(id, result); }, Qt::QueuedConnection);
    });
    m_threads.emplace_back(run, std::move(thread));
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

void SeasonWorker::done(std::uint64_t id, const std::shared_ptr<SeasonResult>& result)
{
    m_ended.push_back(id);
    reap(false);
    if (!m_current || m_current->id != id || m_current->cancel)
        return;
    m_current.reset();
    // A result without a season and without an error was cancelled.
    if (result->season || !result->error.empty())
        emit Finished(*result);
}

void SeasonWorker::reap(bool all)
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        const bool ended = std::find(m_ended.begin(), m_ended.end(), it->first->id) != m_ended.end();
        if (all || ended) {
            it->second.join();
            std::erase(m_ended, it->first->id);
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}
