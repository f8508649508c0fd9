// The season's options: their menu, the steps through the races, and their
// saved settings.

#include "controls/QelRichEdit.h"
#include "features/season/SeasonStandings.h"
#include "features/season/SeasonWorker.h"
#include "features/season/StandingsModel.h"
#include "platform/core/Registry.h"
#include "platform/widgets/ErrorReport.h"
#include "season/SeasonRules.h"
#include "season/StandingsHistory.h"
#include "window/Main.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>

namespace {

// The access keys of the preset schemes, in the order the presets come.
QString presetText(const std::string& name)
{
    // Each preset's menu text puts '&' before its access key letter, and no two presets share one,
    // so "motogp-sprint" takes 'p' because 'm' and 's' are already taken by "motogp" and
    // "f1-sprint".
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
    // A name not in the table still shows, just as it stands and with no access key.
    return QString::fromStdString(name);
}

// The points of a preset, as its entry shows them.
QString pointsText(const PointsScheme& scheme)
{
    // A linear scheme has no fixed list of points, so its rule is shown as a formula instead.
    if (scheme.linear)
        return QStringLiteral("competitors − place + 1");
    QStringList points;
    // Only the first ten values are listed. A list of twelve shows ten numbers and then "…", and a
    // list of ten shows all ten with no ellipsis.
    for (std::size_t i = 0; i < scheme.points.size() && i < 10; ++i)
        points << QString::number(scheme.points[i]);
    if (scheme.points.size() > 10)
        points << QStringLiteral("…");
    return points.join(QLatin1Char(' '));
}

bool isPreset(const std::string& name)
{
    // A scheme counts as custom exactly when its name is none of the preset names.
    const std::vector<std::string> presets = PresetSchemeNames();
    return std::find(presets.begin(), presets.end(), name) != presets.end();
}

// "after" as a number of races: 0 for all of them.
int racesAfter(int after, int races)
{
    // For example, with 10 races: after 3 gives 3, after 10 or 12 gives 0 (all races), and any
    // negative gives 0. With no races at all, every value gives 0.
    return after <= 0 || after >= races ? 0 : after;
}

} // namespace

void SeasonStandings::readSaved()
{
    // Each value on its own: one missing or of another type keeps its default.
    ReadSavedSettings([this](TRegistry& registry) {
        // A stored name that does not parse as a scheme leaves the current scheme in force.
        if (auto scheme = ParsePointsScheme(registry.ReadString(PointsValue)))
            m_options.points = *scheme;
    });
    // A negative count is clamped to 0, which means all results count.
    ReadSavedSettings([this](TRegistry& registry) { m_options.best = std::max(0, registry.ReadInteger(BestValue)); });
    ReadSavedSettings([this](TRegistry& registry) {
        // Any stored text other than "field" reads as matching by name.
        m_options.by = registry.ReadString(ByValue) == "field" ? MatchBy::Field : MatchBy::Name;
    });
    // A negative value becomes 0 (all races). A value beyond the season's races is read as all
    // races later, by racesAfter.
    ReadSavedSettings([this](TRegistry& registry) { m_options.after = std::max(0, registry.ReadInteger(AfterValue)); });
    ReadSavedSettings([this](TRegistry& registry) { m_places = registry.ReadBool(PlacesValue); });
}

void SeasonStandings::saveSettings(TRegistry& registry) const
{
    // Only the scheme's name is saved. readSaved rebuilds the scheme from that name with
    // ParsePointsScheme, so the name must parse back to the same points.
    registry.WriteString(PointsValue, m_options.points.name);
    registry.WriteInteger(BestValue, m_options.best);
    registry.WriteString(ByValue, m_options.by == MatchBy::Field ? "field" : "name");
    registry.WriteInteger(AfterValue, m_options.after);
    registry.WriteBool(PlacesValue, m_places);
}

void SeasonStandings::buildMenu()
{
    // The options submenu hangs off the results view's actions and stays hidden here until
    // standings are shown.
    m_optionsMenu = new QMenu(QStringLiteral("Standings &options"), &m_form);
    m_optionsMenu->menuAction()->setVisible(false);
    m_form.QelRichEdit1->addAction(m_optionsMenu->menuAction());

    QMenu* points = m_optionsMenu->addMenu(QStringLiteral("&Points"));
    m_pointsGroup = new QActionGroup(this);
    // Each preset becomes a checkable entry in one exclusive group. Its data holds the preset
    // name, which syncMenu reads back to relabel and check it.
    for (const std::string& name : PresetSchemeNames()) {
        const std::optional<PointsScheme> scheme = ParsePointsScheme(name);
        // Each preset name is dereferenced unchecked here, so every name PresetSchemeNames gives
        // must parse.
        QAction* action = points->addAction(presetText(name) + QLatin1Char('\t') + pointsText(*scheme));
        action->setCheckable(true);
        action->setData(QString::fromStdString(name));
        m_pointsGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, name] { choosePoints(name); });
    }
    m_customPoints = points->addAction(QStringLiteral("&Custom…"));
    m_customPoints->setCheckable(true);
    // Custom is in the same exclusive group, so checking it unchecks every preset. It carries no
    // data, and syncMenu skips it when matching names.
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
    // "All results" is stored as best = 0.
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
        // One handler serves both entries: it picks Field when the triggering action is m_byField,
        // and Name otherwise.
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
        // These start disabled; syncMenu enables them only while standings are shown. They are
        // added to the form itself so their shortcuts work while the menu is hidden.
        action->setEnabled(false);
        m_form.addAction(action);
    }
    m_optionsMenu->addSeparator();
    m_placesAction = m_optionsMenu->addAction(QStringLiteral("Show p&laces"));
    m_placesAction->setObjectName(QStringLiteral("ShowPlacesAction"));
    m_placesAction->setCheckable(true);
    // The check starts from m_places as it stands when the menu is built.
    m_placesAction->setChecked(m_places);
    // The toggle calls SetShowPlaces, which only calls setChecked when the state differs, so the
    // signal does not loop.
    connect(m_placesAction, &QAction::toggled, this, &SeasonStandings::SetShowPlaces);
    connect(m_afterEarlier, &QAction::triggered, this, [this] { StepAfter(-1); });
    connect(m_afterLater, &QAction::triggered, this, [this] { StepAfter(+1); });
    // This brings the entries' checks, labels and enabled states in line with the options now
    // held.
    syncMenu();
}

void SeasonStandings::syncMenu()
{
    // A value the season's rules file sets is shown as the file's, and not
    // offered: the file wins over the choice saved here.
    const SeasonRules* rules = m_shown && m_season ? m_season->rules.get() : nullptr;
    // The options shown are the user's options overlaid with the rules file's values, so the menu
    // checks what is actually in force.
    const SeasonOptions options = rules ? WithRules(m_options, *rules) : m_options;
    const bool filePoints = rules && rules->points;
    // Best counts as file-set when the rules give a count or give drops in blocks.
    const bool fileBest = rules && (rules->best || !rules->drops.empty());
    const bool fileBy = rules && rules->by;
    const QString fromFile = QStringLiteral(" (") + QString::fromUtf8(kSeasonRulesFile) + QLatin1Char(')');
    auto mark = [&fromFile](bool set) { return set ? fromFile : QString(); };

    // This stays false when no preset's name matches the scheme in force, and then Custom is
    // checked instead.
    bool preset = false;
    // When the file sets the points, every entry is disabled, Custom included.
    for (QAction* action : m_pointsGroup->actions()) {
        action->setEnabled(!filePoints);
        if (action == m_customPoints)
            continue;
        const std::string name = action->data().toString().toStdString();
        const bool chosen = name == options.points.name;
        action->setText(
            presetText(name) + mark(filePoints && chosen) + QLatin1Char('\t') + pointsText(*ParsePointsScheme(name)));
        if (chosen) {
            action->setChecked(true);
            preset = true;
        }
    }
    // For a custom scheme, its list text (its name) follows the tab.
    m_customPoints->setChecked(!preset);
    m_customPoints->setText(preset ? QStringLiteral("&Custom…")
                                   : QStringLiteral("&Custom…") + mark(filePoints) + QLatin1Char('\t')
                + QString::fromStdString(options.points.name));
    // With drops from the rules file, "Best N" is checked and labelled "in blocks", and "All
    // results" is unchecked whatever the count.
    const bool blocks = rules && !rules->drops.empty();
    m_bestAll->setEnabled(!fileBest);
    m_bestN->setEnabled(!fileBest);
    // For example, best 3 with no drops checks "Best N" labelled "3", while best 0 checks "All
    // results".
    m_bestAll->setChecked(options.best == 0 && !blocks);
    m_bestN->setChecked(options.best > 0 || blocks);
    m_bestAll->setText(QStringLiteral("&All results") + mark(fileBest && options.best == 0 && !blocks));
    m_bestN->setText(blocks    ? QStringLiteral("Best &N…") + fromFile + QStringLiteral("\tin blocks")
            : options.best > 0 ? QStringLiteral("Best &N…") + mark(fileBest) + QStringLiteral("\t%1").arg(options.best)
                               : QStringLiteral("Best &N…"));
    m_byName->setEnabled(!fileBy);
    m_byField->setEnabled(!fileBy);
    m_byName->setChecked(options.by == MatchBy::Name);
    m_byField->setChecked(options.by == MatchBy::Field);
    m_byName->setText(QStringLiteral("&Name") + mark(fileBy && options.by == MatchBy::Name));
    m_byField->setText(QStringLiteral("&Bracket field") + mark(fileBy && options.by == MatchBy::Field));
    const int races = Shown().racesInSeason;
    // While hidden there is no season to clamp against, so the saved value is shown raw. While
    // shown, after 5 in a 4-race season shows as all races.
    const int after = m_shown ? racesAfter(m_options.after, races) : m_options.after;
    m_afterAll->setChecked(after == 0);
    m_afterRace->setChecked(after > 0);
    m_afterRace->setText(
        after > 0 ? QStringLiteral("&Race…\t%1 of %2").arg(after).arg(races) : QStringLiteral("&Race…"));
    // Enabled while shown even with no race to step to, so that the keys
    // never fall through to the focused list and move its choice.
    m_afterEarlier->setEnabled(m_shown);
    m_afterLater->setEnabled(m_shown);
    // "Race…" is only offered when the season has races.
    m_afterRace->setEnabled(races > 0);
}

void SeasonStandings::SetOptions(const SeasonOptions& options)
{
    // The options are stored and reflected in the menu first, even when nothing is shown and no
    // reading follows.
    m_options = options;
    syncMenu();
    const std::shared_ptr<const StandingsHistory> history = Shown().history;
    // The fast path needs standings shown, no reading running, no pending disk re-read, a season,
    // and a history whose ranking matches these options, so only the "after" race differs.
    if (m_shown && !IsBusy() && !m_rereadAfter && m_season && history && history->Ranks(options)) {
        // Another race of the same ranking: the history shown holds its
        // table already, so there is nothing to compute. A small table is
        // looked up at once; a large one on the worker, so that the window
        // never waits for its rows to be made.
        m_why = Why::Options;
        // At most kLookUpHereAtMost competitors are looked up on the window's thread; more than
        // that goes to the worker, along with the history.
        if (history->Competitors() <= kLookUpHereAtMost) {
            Guarded([&] {
                SeasonResult result;
                result.season = m_season;
                result.standings = history->StandingsAfter(options.after);
                result.options = options;
                display(std::move(result));
            });
        } else {
            Worker().Start(m_folder, m_season, options, history);
            // This timing feeds the progress shown in the status bar once the work takes long.
            m_running.start();
        }
        return;
    }
    // With standings hidden and nothing running, the options are only stored. Otherwise they are
    // recomputed, re-reading the folder if a change on disk is pending or no season has been read
    // yet.
    if (m_shown || IsBusy())
        start(Why::Options, m_rereadAfter || !m_season);
}

void SeasonStandings::StepAfter(int delta)
{
    // This does nothing unless standings are shown and the step is nonzero.
    if (!m_shown || delta == 0)
        return;
    // Alt+Left in a competitor's season goes back to the table.
    if (CompetitorShown()) {
        if (delta < 0)
            Back();
        return;
    }
    const int races = Shown().racesInSeason;
    const int current = racesAfter(m_options.after, races);
    int next = 0;
    if (current == 0) {
        // All races: only back, and only when there is a race to go back to.
        if (delta > 0 || races <= 1)
            return;
        // For example, with 10 races, stepping back from all gives race 9. A step of -15 stops at
        // race 1. A single-race season has nowhere to step back to.
        next = std::max(1, races + delta);
    } else {
        // For example, with 10 races: from 9, +1 gives 10, which racesAfter turns into 0 (all).
        // From 1, -1 gives 0, which is below 1, so the step is ignored and race 1 stays.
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
    // The dialog starts empty while a preset is in force, and from the custom list's text
    // otherwise.
    const std::optional<std::string> text
        = AskPoints(isPreset(m_options.points.name) ? std::string() : m_options.points.name);
    std::string error;
    const std::optional<PointsScheme> scheme = text ? ParsePointsScheme(*text, &error) : std::nullopt;
    // A list that fails to parse is treated like a cancel.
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
    // The dialog starts from the current count, or from 1 when all results count, and accepts 1 to
    // 10000.
    const int races = std::max(Shown().racesInSeason, 1);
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
    const int races = Shown().racesInSeason;
    // With no races there is nothing to choose; the "Race…" entry is disabled then too.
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
    // Choosing the last race is stored as 0 (all races); for example, 8 of 8 gives 0.
    options.after = racesAfter(*chosen, races);
    SetOptions(options);
}

void SeasonStandings::SetShowPlaces(bool places)
{
    m_places = places;
    // The check is only set when it differs, so the toggled signal does not call this method
    // again. The action may not exist yet.
    if (m_placesAction && m_placesAction->isChecked() != places)
        m_placesAction->setChecked(places);
    // The model exists only once the views are built; until then only the flag is kept.
    if (m_model)
        m_model->SetShowPlaces(places);
}
