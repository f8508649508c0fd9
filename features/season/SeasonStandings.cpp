// The season's standings in the window: the table and the competitor's
// season in the results view's place, and what goes with showing them.

#include "features/season/SeasonStandings.h"

#include "controls/QelFileListBox.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "features/season/CompetitorSeason.h"
#include "features/season/PointsDialog.h"
#include "features/season/SeasonWorker.h"
#include "features/season/StandingsModel.h"
#include "features/season/StandingsPages.h"
#include "features/season/StandingsTable.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Registry.h"
#include "platform/widgets/ErrorReport.h"
#include "season/SeasonRules.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"
#include "window/Main.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// One line of text, shortened with "…" at its end when it is wider than the
// room it has; the whole of it in the tooltip.
class ElidingLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(
            room, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

} // namespace

SeasonStandings::SeasonStandings(TForm1& form, QAction* reload)
    : QObject(&form)
    , m_form(form)
{
    readSaved();
    // The table's model holds the standings shown; the views come with the first.
    m_model = new StandingsModel(this);
    m_model->SetShowPlaces(m_places);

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

    // Window shortcuts, so that they step the tables whatever has focus;
    // enabled only while there are tables to step through.
    const auto tableStep = [this](const char* name, const QString& text, QKeyCombination key, int delta) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, delta] { StepTable(delta); });
        m_form.addAction(action);
        return action;
    };
    m_nextTable = tableStep("NextTableAction", QStringLiteral("Next table"), Qt::CTRL | Qt::Key_PageDown, 1);
    m_previousTable = tableStep("PreviousTableAction", QStringLiteral("Previous table"), Qt::CTRL | Qt::Key_PageUp, -1);

    // F5 stays the window's one Reload: while standings are shown, it reads
    // the season again too.
    if (reload) {
        connect(reload, &QAction::triggered, this, [this] {
            if (m_shown)
                start(Why::User, true);
        });
    }

    AttachHandler(form.OnSaveSettings, this, [this](TRegistry& registry) { saveSettings(registry); });
    // Choosing a file (or clearing the view) puts the view back in the table's place.
    connect(&form, &TForm1::InPlaceChanged, this, &SeasonStandings::inPlaceChanged);
    // A reading asked for goes when a file is chosen before it is shown.
    AttachHandler(form.OnShowFile, this, [this](const std::string&) {
        if (!m_shown && IsBusy())
            hide();
    });
    // Another folder without files shows no file: the standings of the one
    // before are no longer the folder's.
    // Looked at from the event loop: a list being destroyed resets its model too.
    connect(form.QelFileListBox1->model(), &QAbstractItemModel::modelReset, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if ((m_shown || IsBusy()) && m_form.QelFileListBox1->Directory() != m_folder) {
                hide();
                m_form.ShowInPlace({});
            }
        });
    });

    m_watch.OnChange = [this](const FolderWatch::Change& change) { changed(change); };
    m_writes.OnWrite = [this](bool done) { changed({false, true, done}); };
    // The season's rules are read with its races: an edit of them is one too.
    m_writes.AlsoTell(kSeasonRulesFile);
    m_settle.OnSettled = [this] {
        if (m_shown)
            start(Why::Disk, true);
    };
    m_progress.setInterval(100);
    connect(&m_progress, &QTimer::timeout, this, &SeasonStandings::showProgress);
}

SeasonStandings::~SeasonStandings() = default;

const Standings& SeasonStandings::Shown() const
{
    return m_model->Shown();
}

void SeasonStandings::Show()
{
    start(Why::User, true);
}

void SeasonStandings::buildViews()
{
    if (m_page)
        return;
    m_page = new QWidget(&m_form);
    m_page->setObjectName(QStringLiteral("StandingsPage"));
    m_page->hide();
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_rulesLine = new ElidingLabel(m_page);
    m_rulesLine->setObjectName(QStringLiteral("StandingsRules"));
    m_rulesLine->setTextFormat(Qt::PlainText);
    m_rulesLine->setContentsMargins(4, 0, 4, 0);
    m_rulesLine->hide();
    m_tabs = new QTabBar(m_page);
    m_tabs->setObjectName(QStringLiteral("StandingsTables"));
    m_tabs->setDocumentMode(true);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    // Reached by the keys of the window; the table keeps the focus.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->hide();
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < m_tables.size())
            ChooseTable(m_tables[static_cast<std::size_t>(index)].id);
    });
    m_stack = new QStackedWidget(m_page);
    m_table = new StandingsTable(*m_model, m_stack);
    m_competitor = new CompetitorView(m_stack);
    m_problem = new QLabel(m_stack);
    m_problem->setObjectName(QStringLiteral("StandingsProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_problem->setMargin(8);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_problem->setFocusPolicy(Qt::StrongFocus);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_competitor);
    m_stack->addWidget(m_problem);
    // The adjustments and the entries that match nothing: a few lines, more
    // by scrolling.
    m_notes = new QPlainTextEdit(m_page);
    m_notes->setObjectName(QStringLiteral("StandingsNotes"));
    m_notes->setReadOnly(true);
    m_notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_notes->setMaximumHeight(m_notes->fontMetrics().lineSpacing() * 4 + 2 * m_notes->frameWidth() + 8);
    m_notes->hide();
    layout->addWidget(m_rulesLine);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_notes);
    m_page->setFocusProxy(m_table);
    connect(m_table, &StandingsTable::Opened, this, &SeasonStandings::OpenCompetitor);
    connect(m_table, &StandingsTable::CurrentChanged, this, &SeasonStandings::CurrentChanged);
    connect(m_table, &StandingsTable::CopyRefused, this,
        [this](long long) { m_form.SetStatus(this, "Too many cells to copy at once: select fewer"); });
    connect(m_competitor, &CompetitorView::BackRequested, this, &SeasonStandings::Back);
}

TQelRichEdit* SeasonStandings::exportedView()
{
    if (!m_shown)
        return nullptr;
    if (!m_exported) {
        m_exported = new TQelRichEdit(m_page);
        m_exported->setObjectName(QStringLiteral("StandingsExported"));
        m_exported->hide();
        m_exportedStale = true;
    }
    if (m_exportedStale) {
        m_exported->Clear();
        m_exportedStale = false;
        // Export and print have no bound of the view's: a table past it is
        // written in full by the headless formats, and here as far as it goes.
        try {
            WriteStandings(m_exported->Document(), Shown());
        } catch (const std::exception& e) {
            m_form.SetStatus(this, "Season standings: " + ErrorReportText(e.what()));
        }
    }
    return m_exported;
}

void SeasonStandings::display(SeasonResult result)
{
    buildViews();
    const bool again = m_shown;
    const std::optional<std::string> current = again ? m_table->CurrentKey() : std::nullopt;
    const int column = m_table->currentIndex().column();
    m_season = result.season;
    m_exportedStale = true;
    // The worker went back to the competitors' table when the one chosen is
    // no longer the season's.
    m_options.table = result.options.table;
    // Shared, not copied: a season of thousands of races is megabytes of results.
    m_model->SetStandings(std::make_shared<const Standings>(std::move(result.standings)));
    // The caret stays on the same competitor (and the same race, while it is
    // there) when races come or go and options change.
    if (current && m_table->SetCurrentKey(*current)) {
        if (column >= 0 && column < m_model->columnCount())
            m_table->SetCurrentCell(m_model->index(m_table->currentIndex().row(), column));
    } else if (m_model->rowCount() > 0) {
        m_table->SetCurrentCell(m_model->index(0, StandingsModel::Name));
    }
    if (CompetitorShown() && m_competitor->Shown()) {
        if (const auto season = CompetitorSeasonOf(Shown(), m_competitor->Shown()->key))
            m_competitor->Show(*season);
        else
            Back();
    }
    if (m_stack->currentWidget() == m_problem) {
        m_stack->setCurrentWidget(m_table);
        m_page->setFocusProxy(m_table);
    }
    showRulesAndNotes(Shown());
    const std::string name = FileSystem::NameOf(m_folder);
    const std::string path = FileSystem::Join(m_folder, (name.empty() ? std::string("season") : name) + " standings");
    if (!again) {
        m_shown = true;
        m_stack->setCurrentWidget(m_table);
        InPlaceView view;
        view.widget = m_page;
        view.path = path;
        view.exported = [this] { return static_cast<TRichEdit*>(exportedView()); };
        // Export and print make a table of their own, with the chart when it is shown.
        view.html = [this](const std::string&) {
            const std::optional<ShownPicture> chart = m_form.PictureOfShown ? m_form.PictureOfShown() : std::nullopt;
            return StandingsHtml(Shown(), chart ? std::string_view(chart->svg) : std::string_view());
        };
        view.htmlAll = [this](const std::string&) {
            const std::optional<ShownPicture> chart = m_form.PictureOfShown ? m_form.PictureOfShown() : std::nullopt;
            if (!m_season)
                return StandingsHtml(Shown(), chart ? std::string_view(chart->svg) : std::string_view());
            return AllStandingsHtml(
                *m_season, m_options, Shown(), chart ? std::string_view(chart->svg) : std::string_view());
        };
        view.pages = [this](QPagedPaintDevice& device, const QString&, int first, int last) {
            const std::optional<ShownPicture> chart = m_form.PictureOfShown ? m_form.PictureOfShown() : std::nullopt;
            PrintStandings(device, Shown(), chart ? chart->paint : StandingsChartPainter(), 0.5, first, last);
        };
        view.find = [this](const std::u32string& text, int step) {
            if (CompetitorShown())
                Back();
            return m_table->Find(text, step);
        };
        m_form.ShowInPlace(std::move(view));
    }
    syncTabs();
    m_form.QelLabel1->SetCaption(QString::fromStdString(StandingsCaption(Shown())));
    m_form.SetStatus(this, StandingsStatus(Shown()));

    m_optionsMenu->menuAction()->setVisible(true);
    syncMenu();
    m_watch.Watch(m_folder, {});
    m_writes.Watch(m_folder);
    emit StandingsShown(Shown(), *m_season, result.options);
    emit CurrentChanged();
}

void SeasonStandings::hide()
{
    if (m_worker)
        m_worker->Cancel();
    m_progress.stop();
    m_settle.Stop();
    m_rereadAfter = false;
    m_watch.Stop();
    m_writes.Stop();
    // The count of races, or of races read, goes with the table.
    m_form.ClearStatus(this);
    if (!m_shown)
        return;
    m_shown = false;
    m_season.reset();
    m_model->SetStandings(std::make_shared<const Standings>());
    if (m_exported)
        m_exported->Clear();
    m_exportedStale = true;
    m_stack->setCurrentWidget(m_table);
    m_optionsMenu->menuAction()->setVisible(false);
    syncMenu();
    m_tables.clear();
    syncTabs();
    emit StandingsHidden();
}

QSize SeasonStandings::RoomFor(int rows, int races) const
{
    QSize room = m_table->RoomFor(rows, races);
    const int spacing = m_page->layout()->spacing();
    for (const QWidget* part : {static_cast<const QWidget*>(m_rulesLine), static_cast<const QWidget*>(m_tabs),
             static_cast<const QWidget*>(m_notes)})
        if (part && !part->isHidden())
            room.rheight() += std::min(part->sizeHint().height(), part->maximumHeight()) + spacing;
    return room;
}

void SeasonStandings::showRulesAndNotes(const Standings& standings)
{
    m_rulesLine->setText(QString::fromStdString(standings.rules));
    m_rulesLine->setToolTip(m_rulesLine->text());
    m_rulesLine->setVisible(!standings.rules.empty());
    QStringList notes;
    for (const std::string& note : standings.notes)
        notes << QString::fromStdString(note);
    // A step to another race mostly keeps the notes: laid out again only when they change.
    const QString text = notes.join(QLatin1Char('\n'));
    if (text != m_notes->toPlainText())
        m_notes->setPlainText(text);
    m_notes->setVisible(!notes.isEmpty());
}

void SeasonStandings::showRulesProblem(SeasonResult result)
{
    // The folder's races are shown by nothing until the file is mended: an
    // empty table under the message, watched as ever, so the mend is seen.
    const std::string problem = result.rulesError;
    result.standings = Standings {};
    result.standings.folder = m_folder;
    display(std::move(result));
    Back();
    m_problem->setText(QString::fromStdString(problem));
    m_stack->setCurrentWidget(m_problem);
    m_page->setFocusProxy(m_problem);
    const std::string name = FileSystem::NameOf(m_folder);
    m_form.QelLabel1->SetCaption(QString::fromStdString((name.empty() ? std::string("Season") : name) + " season"));
    m_form.SetStatus(this, problem);
}

void SeasonStandings::inPlaceChanged()
{
    if (m_shown && m_form.InPlace().widget != m_page)
        hide();
}

std::optional<std::string> SeasonStandings::CurrentKey() const
{
    if (!m_shown)
        return std::nullopt;
    if (CompetitorShown() && m_competitor->Shown())
        return m_competitor->Shown()->key;
    return m_table->CurrentKey();
}

bool SeasonStandings::CompetitorShown() const
{
    return m_page && m_stack->currentWidget() == m_competitor;
}

void SeasonStandings::OpenCompetitor(const std::string& key)
{
    if (!m_shown)
        return;
    const std::optional<CompetitorSeason> season = CompetitorSeasonOf(Shown(), key);
    if (!season)
        return;
    m_competitor->Show(*season);
    m_stack->setCurrentWidget(m_competitor);
    m_page->setFocusProxy(m_competitor);
    m_competitor->setFocus(Qt::OtherFocusReason);
    std::vector<std::string> keys {key};
    if (!Shown().rows.empty() && Shown().rows.front().key != key)
        keys.push_back(Shown().rows.front().key);
    emit ChartKeysAsked(keys);
    emit CurrentChanged();
}

void SeasonStandings::Back()
{
    if (!CompetitorShown())
        return;
    const bool focused = m_competitor->isAncestorOf(QApplication::focusWidget());
    m_stack->setCurrentWidget(m_table);
    m_page->setFocusProxy(m_table);
    if (m_competitor->Shown())
        m_table->SetCurrentKey(m_competitor->Shown()->key);
    if (focused)
        m_table->setFocus(Qt::OtherFocusReason);
    emit ChartKeysAsked({});
    emit CurrentChanged();
}

namespace {

bool sameTable(const std::string& a, const std::string& b)
{
    const auto plain = [](const std::string& id) { return id == kCompetitorsTable ? std::string() : id; };
    if (a.rfind(kClassTablePrefix, 0) == 0 && b.rfind(kClassTablePrefix, 0) == 0)
        return ClassKeyOf(a) == ClassKeyOf(b);
    return plain(a) == plain(b);
}

} // namespace

void SeasonStandings::syncTabs()
{
    if (!m_tabs)
        return;
    if (m_shown && m_season && m_season->rulesError.empty())
        m_tables = SeasonTables(*m_season, m_options);
    else
        m_tables.clear();
    const QSignalBlocker quiet(m_tabs);
    bool same = m_tabs->count() == static_cast<int>(m_tables.size());
    for (int i = 0; same && i < m_tabs->count(); ++i)
        same = m_tabs->tabData(i).toString().toStdString() == m_tables[static_cast<std::size_t>(i)].id
            && m_tabs->tabText(i) == QString::fromStdString(m_tables[static_cast<std::size_t>(i)].label);
    if (!same) {
        while (m_tabs->count() > 0)
            m_tabs->removeTab(m_tabs->count() - 1);
        for (const SeasonTable& table : m_tables) {
            // A class's name may hold an ampersand: shown, not a mnemonic.
            const int index
                = m_tabs->addTab(QString::fromStdString(table.label).replace(QLatin1Char('&'), QLatin1String("&&")));
            m_tabs->setTabData(index, QString::fromStdString(table.id));
        }
    }
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        if (sameTable(m_tables[i].id, m_options.table))
            m_tabs->setCurrentIndex(static_cast<int>(i));
    }
    const bool several = m_tables.size() > 1;
    m_tabs->setVisible(several);
    m_nextTable->setEnabled(several);
    m_previousTable->setEnabled(several);
}

void SeasonStandings::ChooseTable(const std::string& id)
{
    if (sameTable(id, m_options.table))
        return;
    SeasonOptions options = m_options;
    options.table = id == kCompetitorsTable ? std::string() : id;
    SetOptions(options);
}

void SeasonStandings::StepTable(int delta)
{
    if (!m_shown || m_tables.size() < 2 || delta == 0)
        return;
    const int count = static_cast<int>(m_tables.size());
    int current = 0;
    for (int i = 0; i < count; ++i) {
        if (sameTable(m_tables[static_cast<std::size_t>(i)].id, m_options.table))
            current = i;
    }
    const int next = ((current + delta) % count + count) % count;
    ChooseTable(m_tables[static_cast<std::size_t>(next)].id);
}
