#include "features/season/SeasonStandings.h"

#include "controls/QelFileListBox.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "features/season/PointsDialog.h"
#include "features/season/SeasonWorker.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Registry.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/StatusBar.h"
#include "results/NameMarkup.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"
#include "window/Main.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <exception>
#include <stdexcept>

namespace {

// The access keys of the preset schemes, in the order the presets come.
QString presetText(const std::string& name)
{
    static const std::pair<const char*, const char*> texts[] = {
        {"f1", "&f1"},
        {"f1-sprint", "f1-&sprint"},
        {"motogp", "&motogp"},
        {"motogp-sprint", "motogp-s&print"},
        {"indycar", "&indycar"},
        {"linear", "&linear"},
    };
    for (const auto& [preset, text] : texts) {
        if (name == preset)
            return QString::fromUtf8(text);
    }
    return QString::fromStdString(name);
}

// The points of a preset, as its entry shows them.
QString pointsText(const PointsScheme& scheme)
{
    if (scheme.linear)
        return QStringLiteral("competitors − place + 1");
    QStringList points;
    for (std::size_t i = 0; i < scheme.points.size() && i < 10; ++i)
        points << QString::number(scheme.points[i]);
    if (scheme.points.size() > 10)
        points << QStringLiteral("…");
    return points.join(QLatin1Char(' '));
}

bool isPreset(const std::string& name)
{
    const std::vector<std::string> presets = PresetSchemeNames();
    return std::find(presets.begin(), presets.end(), name) != presets.end();
}

// "after" as a number of races: 0 for all of them.
int racesAfter(int after, int races)
{
    return after <= 0 || after >= races ? 0 : after;
}

// The line of the table's first row in `doc`: the rows follow the lines that
// head the table, one line each, and each shows its competitor's name.
int firstRowLine(const RichEditDocument& doc, const Standings& standings)
{
    if (standings.rows.empty())
        return -1;
    const std::vector<int> starts = doc.LineStarts();
    const std::u32string& text = doc.Text();
    const auto lineShows = [&](std::size_t line, const StandingsRow& row) {
        const std::size_t from = static_cast<std::size_t>(starts[line]);
        const std::size_t to = line + 1 < starts.size() ? static_cast<std::size_t>(starts[line + 1]) : text.size();
        return std::u32string_view(text).substr(from, to - from).find(PlainName(row.markup)) != std::u32string::npos;
    };
    // The heading is a few lines; looking further would only cost. The
    // first few rows place the table (a view that filled up holds only the
    // first rows, the last of them perhaps cut short).
    constexpr std::size_t kHeadingAtMost = 16;
    constexpr std::size_t kRowsLooked = 3;
    for (std::size_t first = 0; first < kHeadingAtMost && first < starts.size(); ++first) {
        const std::size_t rows = std::min({standings.rows.size(), starts.size() - first, kRowsLooked});
        bool all = true;
        for (std::size_t r = 0; r < rows && all; ++r)
            all = lineShows(first + r, standings.rows[r]);
        if (all)
            return static_cast<int>(first);
    }
    return -1;
}

} // namespace

SeasonStandings::SeasonStandings(TForm1& form, QAction* reload)
    : QObject(&form)
    , m_form(form)
{
    readSaved();

    AskPoints = [this](const std::string& current) { return PointsDialog::Ask(&m_form, current); };
    AskNumber = [this](const QString& title, const QString& label, int value, int min, int max) -> std::optional<int> {
        bool ok = false;
        const int number = QInputDialog::getInt(&m_form, title, label, value, min, max, 1, &ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    };

    m_showAction = new QAction(QStringLiteral("&Season standings"), this);
    m_showAction->setObjectName(QStringLiteral("SeasonStandingsAction"));
    m_showAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_showAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_showAction, &QAction::triggered, this, &SeasonStandings::Show);
    form.addAction(m_showAction);
    form.QelRichEdit1->addAction(m_showAction);
    buildMenu();

    // F5 stays the window's one Reload: while standings are shown, it reads
    // the season again too.
    if (reload) {
        connect(reload, &QAction::triggered, this, [this] {
            if (m_shown)
                start(Why::User, true);
        });
    }

    AttachHandler(form.OnShowFile, this, [this](const std::string& fileName) { showFile(fileName); });
    AttachHandler(form.OnSaveSettings, this, [this](TRegistry& registry) { saveSettings(registry); });
    // The file list has no file chosen while standings are shown; choosing
    // one, even the file shown before, shows it again.
    connect(form.QelFileListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { QTimer::singleShot(0, this, &SeasonStandings::listSelected); });
    // Another folder without files shows no file: the standings of the one
    // before are no longer the folder's.
    // Looked at from the event loop: a list being destroyed resets its model too.
    connect(form.QelFileListBox1->model(), &QAbstractItemModel::modelReset, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if ((m_shown || IsBusy()) && m_form.QelFileListBox1->Directory() != m_folder) {
                hide();
                m_form.SetShownInstead({});
            }
        });
    });

    m_watch.OnChange = [this](const FolderWatch::Change& change) { changed(change); };
    m_writes.OnWrite = [this](bool done) { changed({false, true, done}); };
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_firstPending.invalidate();
        if (m_shown)
            start(Why::Disk, true);
    });
    m_progress.setInterval(100);
    connect(&m_progress, &QTimer::timeout, this, &SeasonStandings::showProgress);
}

SeasonStandings::~SeasonStandings() = default;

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

void SeasonStandings::readSaved()
{
    // Each value on its own: one missing or of another type keeps its default.
    ReadSavedSettings([this](TRegistry& registry) {
        if (auto scheme = ParsePointsScheme(registry.ReadString(PointsValue)))
            m_options.points = *scheme;
    });
    ReadSavedSettings([this](TRegistry& registry) { m_options.best = std::max(0, registry.ReadInteger(BestValue)); });
    ReadSavedSettings([this](TRegistry& registry) {
        m_options.by = registry.ReadString(ByValue) == "field" ? MatchBy::Field : MatchBy::Name;
    });
    ReadSavedSettings([this](TRegistry& registry) { m_options.after = std::max(0, registry.ReadInteger(AfterValue)); });
}

void SeasonStandings::saveSettings(TRegistry& registry) const
{
    registry.WriteString(PointsValue, m_options.points.name);
    registry.WriteInteger(BestValue, m_options.best);
    registry.WriteString(ByValue, m_options.by == MatchBy::Field ? "field" : "name");
    registry.WriteInteger(AfterValue, m_options.after);
}

void SeasonStandings::buildMenu()
{
    m_optionsMenu = new QMenu(QStringLiteral("Standings &options"), &m_form);
    m_optionsMenu->menuAction()->setVisible(false);
    m_form.QelRichEdit1->addAction(m_optionsMenu->menuAction());

    QMenu* points = m_optionsMenu->addMenu(QStringLiteral("&Points"));
    m_pointsGroup = new QActionGroup(this);
    for (const std::string& name : PresetSchemeNames()) {
        const std::optional<PointsScheme> scheme = ParsePointsScheme(name);
        QAction* action = points->addAction(presetText(name) + QLatin1Char('\t') + pointsText(*scheme));
        action->setCheckable(true);
        action->setData(QString::fromStdString(name));
        m_pointsGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] { choosePoints(name); });
    }
    m_customPoints = points->addAction(QStringLiteral("&Custom…"));
    m_customPoints->setCheckable(true);
    m_pointsGroup->addAction(m_customPoints);
    connect(m_customPoints, &QAction::triggered, this, &SeasonStandings::chooseCustomPoints);

    QMenu* best = m_optionsMenu->addMenu(QStringLiteral("Count &best"));
    auto* bestGroup = new QActionGroup(this);
    m_bestAll = best->addAction(QStringLiteral("&All results"));
    m_bestN = best->addAction(QStringLiteral("Best &N…"));
    for (QAction* action : {m_bestAll, m_bestN}) {
        action->setCheckable(true);
        bestGroup->addAction(action);
    }
    connect(m_bestAll, &QAction::triggered, this, [this] {
        SeasonOptions options = m_options;
        options.best = 0;
        SetOptions(options);
    });
    connect(m_bestN, &QAction::triggered, this, &SeasonStandings::chooseBest);

    QMenu* by = m_optionsMenu->addMenu(QStringLiteral("&Match by"));
    auto* byGroup = new QActionGroup(this);
    m_byName = by->addAction(QStringLiteral("&Name"));
    m_byField = by->addAction(QStringLiteral("&Bracket field"));
    for (QAction* action : {m_byName, m_byField}) {
        action->setCheckable(true);
        byGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] {
            SeasonOptions options = m_options;
            options.by = action == m_byField ? MatchBy::Field : MatchBy::Name;
            SetOptions(options);
        });
    }

    QMenu* after = m_optionsMenu->addMenu(QStringLiteral("&After race"));
    auto* afterGroup = new QActionGroup(this);
    m_afterAll = after->addAction(QStringLiteral("&All races"));
    m_afterAll->setCheckable(true);
    afterGroup->addAction(m_afterAll);
    connect(m_afterAll, &QAction::triggered, this, [this] {
        SeasonOptions options = m_options;
        options.after = 0;
        SetOptions(options);
    });
    m_afterRace = after->addAction(QStringLiteral("&Race…"));
    m_afterRace->setCheckable(true);
    afterGroup->addAction(m_afterRace);
    connect(m_afterRace, &QAction::triggered, this, &SeasonStandings::chooseAfter);
    after->addSeparator();
    m_afterEarlier = after->addAction(QStringLiteral("&Earlier race"));
    m_afterEarlier->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_afterLater = after->addAction(QStringLiteral("&Later race"));
    m_afterLater->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    for (QAction* action : {m_afterEarlier, m_afterLater}) {
        // Their keys work wherever the focus is in the window, while
        // standings are shown.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        m_form.addAction(action);
    }
    connect(m_afterEarlier, &QAction::triggered, this, [this] { StepAfter(-1); });
    connect(m_afterLater, &QAction::triggered, this, [this] { StepAfter(+1); });
    syncMenu();
}

void SeasonStandings::syncMenu()
{
    bool preset = false;
    for (QAction* action : m_pointsGroup->actions()) {
        if (action != m_customPoints && action->data().toString().toStdString() == m_options.points.name) {
            action->setChecked(true);
            preset = true;
        }
    }
    m_customPoints->setChecked(!preset);
    m_customPoints->setText(preset ? QStringLiteral("&Custom…")
                                   : QStringLiteral("&Custom…\t") + QString::fromStdString(m_options.points.name));
    m_bestAll->setChecked(m_options.best == 0);
    m_bestN->setChecked(m_options.best > 0);
    m_bestN->setText(
        m_options.best > 0 ? QStringLiteral("Best &N…\t%1").arg(m_options.best) : QStringLiteral("Best &N…"));
    m_byName->setChecked(m_options.by == MatchBy::Name);
    m_byField->setChecked(m_options.by == MatchBy::Field);
    const int races = m_standings.racesInSeason;
    const int after = m_shown ? racesAfter(m_options.after, races) : m_options.after;
    m_afterAll->setChecked(after == 0);
    m_afterRace->setChecked(after > 0);
    m_afterRace->setText(
        after > 0 ? QStringLiteral("&Race…\t%1 of %2").arg(after).arg(races) : QStringLiteral("&Race…"));
    // Enabled while shown even with no race to step to, so that the keys
    // never fall through to the focused list and move its choice.
    m_afterEarlier->setEnabled(m_shown);
    m_afterLater->setEnabled(m_shown);
    m_afterRace->setEnabled(races > 0);
}

void SeasonStandings::SetOptions(const SeasonOptions& options)
{
    m_options = options;
    syncMenu();
    const std::shared_ptr<const StandingsHistory> history = m_standings.history;
    if (m_shown && !IsBusy() && !m_rereadAfter && m_season && history && history->Ranks(options)) {
        // Another race of the same ranking: the history shown holds its
        // table already, so there is nothing to compute.
        m_why = Why::Options;
        Guarded([&] { display(SeasonResult {m_season, history->StandingsAfter(options.after), options, {}}); });
        return;
    }
    if (m_shown || IsBusy())
        start(Why::Options, m_rereadAfter || !m_season);
}

void SeasonStandings::Show()
{
    start(Why::User, true);
}

void SeasonStandings::StepAfter(int delta)
{
    if (!m_shown || delta == 0)
        return;
    const int races = m_standings.racesInSeason;
    const int current = racesAfter(m_options.after, races);
    int next = 0;
    if (current == 0) {
        // All races: only back, and only when there is a race to go back to.
        if (delta > 0 || races <= 1)
            return;
        next = std::max(1, races + delta);
    } else {
        next = current + delta;
        if (next < 1)
            return;
        next = racesAfter(next, races);
    }
    SeasonOptions options = m_options;
    options.after = next;
    SetOptions(options);
}

void SeasonStandings::choosePoints(const std::string& name)
{
    SeasonOptions options = m_options;
    options.points = *ParsePointsScheme(name);
    SetOptions(options);
}

void SeasonStandings::chooseCustomPoints()
{
    const std::optional<std::string> text
        = AskPoints(isPreset(m_options.points.name) ? std::string() : m_options.points.name);
    std::string error;
    const std::optional<PointsScheme> scheme = text ? ParsePointsScheme(*text, &error) : std::nullopt;
    if (!scheme) {
        // Cancelled (the dialog takes no bad list): the menu shows the
        // scheme still in force.
        syncMenu();
        return;
    }
    SeasonOptions options = m_options;
    options.points = *scheme;
    SetOptions(options);
}

void SeasonStandings::chooseBest()
{
    const int races = std::max(m_standings.racesInSeason, 1);
    const std::optional<int> best = AskNumber(QStringLiteral("Count best results"),
        QStringLiteral("Count each competitor's best &results, how many:"),
        m_options.best > 0 ? m_options.best : std::min(races, 1), 1, 10000);
    if (!best) {
        syncMenu();
        return;
    }
    SeasonOptions options = m_options;
    options.best = *best;
    SetOptions(options);
}

void SeasonStandings::chooseAfter()
{
    const int races = m_standings.racesInSeason;
    if (races <= 0)
        return;
    const int after = racesAfter(m_options.after, races);
    const std::optional<int> chosen = AskNumber(QStringLiteral("Standings after race"),
        QStringLiteral("Standings after &race (1 to %1):").arg(races), after > 0 ? after : races, 1, races);
    if (!chosen) {
        syncMenu();
        return;
    }
    SeasonOptions options = m_options;
    options.after = racesAfter(*chosen, races);
    SetOptions(options);
}

void SeasonStandings::start(Why why, bool reread)
{
    const std::string folder = m_form.QelFileListBox1->Directory();
    if (folder.empty())
        return;
    if (folder != m_folder) {
        reread = true;
        m_folder = folder;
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
    TStatusBar& bar = *m_form.StatusBar1;
    if (!m_shown && bar.SimpleText() != m_progressText)
        m_statusBefore = bar.SimpleText();
    m_progressText = found == 0
        ? std::string("Reading the season…")
        : "Reading the season: " + std::to_string(read) + " of " + std::to_string(found) + " races";
    bar.SetSimpleText(m_progressText);
}

void SeasonStandings::finished(const SeasonResult& result)
{
    m_progress.stop();
    Guarded([&] {
        if (!result.error.empty()) {
            if (m_why == Why::Disk) {
                m_form.StatusBar1->SetSimpleText("Reading the season again: " + ErrorReportText(result.error));
            } else {
                if (m_form.StatusBar1->SimpleText() == m_progressText)
                    m_form.StatusBar1->SetSimpleText(m_shown ? m_status : m_statusBefore);
                throw std::runtime_error(result.error);
            }
        } else {
            display(result);
        }
    });
    if (m_rereadAfter && m_shown)
        start(Why::Disk, true);
}

void SeasonStandings::display(const SeasonResult& result)
{
    const bool again = m_shown;
    const Place kept = again ? place() : Place {};
    if (!m_shown) {
        // Every feature learns that the view no longer shows a file (the
        // follower stops reading it into the view); the list loses its
        // choice, so that choosing any file brings files back.
        m_switching = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset {m_switching};
        if (m_form.OnShowFile)
            m_form.OnShowFile(std::string());
        m_form.QelFileListBox1->SetItemIndex(-1);
    }
    m_shown = true;
    m_season = result.season;
    m_standings = result.standings;

    TQelRichEdit& view = *m_form.QelRichEdit1;
    const bool caretAtEnd = kept.selStart == kept.selEnd && kept.selEnd == view.Document().Length();
    view.Clear();
    // A table too wide or too long for the view keeps what was written, as
    // a file too large for it does; the rest is said once all is in place.
    std::optional<std::string> problem;
    try {
        WriteStandings(view.Document(), m_standings);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    m_firstRowLine = firstRowLine(view.Document(), m_standings);
    const std::size_t lines = view.Document().LineStarts().size();
    m_rowsShown
        = m_firstRowLine < 0 ? 0 : std::min(m_standings.rows.size(), lines - static_cast<std::size_t>(m_firstRowLine));
    const std::string name = FileSystem::NameOf(m_folder);
    m_form.SetShownInstead(FileSystem::Join(m_folder, (name.empty() ? std::string("season") : name) + " standings"));
    m_form.QelLabel1->SetCaption(QString::fromStdString(StandingsCaption(m_standings)));
    TStatusBar& bar = *m_form.StatusBar1;
    if (!again && bar.SimpleText() != m_progressText)
        m_statusBefore = bar.SimpleText();
    m_status = StandingsStatus(m_standings);
    bar.SetSimpleText(m_status);
    if (again && caretAtEnd)
        restorePlace({kept.scroll, kept.atEnd, view.Document().Length(), view.Document().Length()});
    else if (again)
        restorePlace(kept);
    else
        view.SetScrollPosition({0, 0});

    m_optionsMenu->menuAction()->setVisible(true);
    syncMenu();
    m_watch.Watch(m_folder, {});
    m_writes.Watch(m_folder);
    emit StandingsShown(m_standings, *m_season, result.options);
    if (problem) {
        // A box when the user asked for the table; stepping through the
        // races or changing an option would only bring it back each time.
        if (m_why == Why::User)
            throw std::runtime_error(*problem);
        bar.SetSimpleText("Season standings: " + ErrorReportText(*problem));
    }
}

void SeasonStandings::hide()
{
    if (m_worker)
        m_worker->Cancel();
    m_progress.stop();
    m_settle.stop();
    m_firstPending.invalidate();
    m_rereadAfter = false;
    m_watch.Stop();
    m_writes.Stop();
    // The count of races, or of races read, goes with the table, unless a
    // control's hint has taken its place meanwhile.
    TStatusBar& bar = *m_form.StatusBar1;
    if ((m_shown && bar.SimpleText() == m_status) || (!m_progressText.empty() && bar.SimpleText() == m_progressText))
        bar.SetSimpleText(m_statusBefore);
    m_progressText.clear();
    if (!m_shown)
        return;
    m_shown = false;
    m_season.reset();
    m_standings = Standings {};
    m_firstRowLine = -1;
    m_rowsShown = 0;
    m_optionsMenu->menuAction()->setVisible(false);
    syncMenu();
    emit StandingsHidden();
}

void SeasonStandings::showFile(const std::string&)
{
    if (m_switching)
        return;
    // A file chosen, another folder opened or the view cleared: the
    // standings and any reading of them go.
    hide();
}

void SeasonStandings::listSelected()
{
    if (!m_shown)
        return;
    TQelFileListBox& list = *m_form.QelFileListBox1;
    if (list.selectedItems().isEmpty())
        return;
    Guarded([&] { m_form.QelFileListBox1Change(&list); });
}

void SeasonStandings::changed(const FolderWatch::Change& change)
{
    if (!m_shown)
        return;
    if (!m_firstPending.isValid())
        m_firstPending.start();
    const bool writing = change.file && !change.fileDone;
    qint64 wait = writing ? kQuietAfterWriteMs : kQuietAfterCloseMs;
    const qint64 left = kLongestWaitMs - m_firstPending.elapsed();
    if (left < wait) {
        wait = std::max<qint64>(left, kQuietAfterCloseMs);
        if (m_settle.isActive() && m_settle.remainingTime() <= wait)
            return;
    }
    m_settle.start(static_cast<int>(wait));
}

std::optional<std::string> SeasonStandings::KeyAtLine(int line) const
{
    if (!m_shown || m_firstRowLine < 0 || line < m_firstRowLine)
        return std::nullopt;
    const std::size_t row = static_cast<std::size_t>(line - m_firstRowLine);
    if (row >= m_rowsShown)
        return std::nullopt;
    return m_standings.rows[row].key;
}

SeasonStandings::Place SeasonStandings::place() const
{
    // The selection is kept where it was, also a caret after the old text.
    Place p = PlaceOf(*m_form.QelRichEdit1);
    p.caretAtEnd = false;
    return p;
}

void SeasonStandings::restorePlace(const Place& p)
{
    RestorePlace(*m_form.QelRichEdit1, p);
}
