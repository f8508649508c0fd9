// Reading the season: the worker that reads and computes it, the progress
// said meanwhile, and the folder's changes read once their writes settle.

#include "controls/QelFileListBox.h"
#include "features/season/SeasonStandings.h"
#include "features/season/SeasonWorker.h"
#include "platform/widgets/ErrorReport.h"
#include "season/StandingsFormats.h"
#include "window/Main.h"

#include <stdexcept>

bool SeasonStandings::IsBusy() const
{
    return m_worker && m_worker->Running();
}

SeasonWorker& SeasonStandings::Worker()
{
    // Its thread starts the first time standings are asked for, not with the window.
    if (!m_worker) {
        m_worker = std::make_unique<SeasonWorker>();
        connect(m_worker.get(), &SeasonWorker::Finished, this, &SeasonStandings::finished);
    }
    return *m_worker;
}

void SeasonStandings::start(Why why, bool reread)
{
    const std::string folder = m_form.QelFileListBox1->Directory();
    if (folder.empty())
        return;
    if (folder != m_folder) {
        reread = true;
        m_folder = folder;
        // A table chosen is the folder's: another one starts at the competitors'.
        m_options.table.clear();
    }
    if (IsBusy() && why == Why::Disk) {
        // The reading under way goes on, so a folder written without a
        // pause still gets shown; the change is read after it.
        m_rereadAfter = true;
        return;
    }
    if (reread)
        m_rereadAfter = false;
    m_why = why;
    Worker().Start(folder, reread ? nullptr : m_season, m_options);
    m_running.start();
    if (!m_progress.isActive())
        QTimer::singleShot(kProgressAfterMs, this, [this] {
            if (IsBusy() && m_running.elapsed() >= kProgressAfterMs - 10) {
                showProgress();
                m_progress.start();
            }
        });
}

void SeasonStandings::showProgress()
{
    if (!IsBusy()) {
        m_progress.stop();
        return;
    }
    const auto [read, found] = m_worker->Progress();
    m_form.SetStatus(this,
        found == 0 ? std::string("Reading the season…")
                   : "Reading the season: " + std::to_string(read) + " of " + std::to_string(found) + " races");
}

void SeasonStandings::finished(SeasonResult& result)
{
    m_progress.stop();
    Guarded([&] {
        if (!result.rulesError.empty()) {
            showRulesProblem(std::move(result));
        } else if (!result.error.empty()) {
            if (m_why == Why::Disk) {
                m_form.SetStatus(this, "Reading the season again: " + ErrorReportText(result.error));
            } else {
                // The progress goes; the table's own line stays.
                if (m_shown && m_form.ShowsStatusOf(this))
                    m_form.SetStatus(this, StandingsStatus(Shown()));
                else if (!m_shown)
                    m_form.ClearStatus(this);
                throw std::runtime_error(result.error);
            }
        } else {
            display(std::move(result));
        }
    });
    if (m_rereadAfter && m_shown)
        start(Why::Disk, true);
}

void SeasonStandings::changed(const FolderWatch::Change& change)
{
    if (m_shown)
        m_settle.Changed(change.file && !change.fileDone);
}
