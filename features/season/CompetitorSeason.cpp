/*
 * Builds one competitor's season from the standings and shows it in a view that takes the table's
 * place. CompetitorSeasonOf finds the row by key, copies its totals, then walks the row's results
 * in step with the standings' races, adding each race's name, time, gap and the position after it
 * from the history. CompetitorView lays out a back button, a bold title, a wrapped summary and a
 * seven-column race table. Show fills them from a season and keeps a copy for Shown. A plain
 * Escape on the view or its table, like the back button, emits BackRequested.
 */
#include "features/season/CompetitorSeason.h"

#include "platform/core/Unicode.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QString text(const std::u32string& utf32)
{
    // The UTF-32 text is converted to UTF-8 first, so both overloads end in the same QString
    // conversion.
    return QString::fromStdString(ToUtf8(utf32));
}

QString ordinal(int n)
{
    // The last two digits from 11 to 13 take "th" whatever the last digit is: 11 gives "11th" and
    // 112 gives "112th", while 21 gives "21st" and 102 gives "102nd".
    const int tens = n % 100;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
        : n % 10 == 1                             ? "st"
        : n % 10 == 2                             ? "nd"
        : n % 10 == 3                             ? "rd"
                                                  : "th";
    return QString::number(n) + QLatin1String(suffix);
}

} // namespace

std::optional<CompetitorSeason> CompetitorSeasonOf(const Standings& standings, const std::string& key)
{
    const auto& rows = standings.rows;
    // A linear search by key that stops at the first row with the key.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const StandingsRow& row) { return row.key == key; });
    if (it == rows.end())
        return std::nullopt;
    const StandingsRow& row = *it;
    CompetitorSeason season;
    season.key = row.key;
    season.name = row.name;
    season.markup = row.markup;
    season.position = row.position;
    season.points = row.points;
    // Only a row after the first gets a gap, so the leader has none. With a leader on 120 and this
    // row on 95 the gap is 25. A row tied with the leader but not first gets 0.
    if (it != rows.begin())
        season.behindLeader = rows.front().points - row.points;
    season.starts = row.starts;
    season.wins = row.wins;
    season.podiums = row.podiums;
    season.best = row.best;

    // The competitor's number in the history, for their place after each race.
    const StandingsHistory* history = standings.history.get();
    std::optional<std::uint32_t> competitor;
    if (history) {
        // The search stops at the first history competitor whose key matches. With no history, or
        // no match, every race's positionAfter stays empty.
        for (std::uint32_t c = 0; c < history->Competitors() && !competitor; ++c) {
            if (history->KeyOf(c) == key)
                competitor = c;
        }
    }
    std::size_t race = 0;
    // Each result is read by index into standings.races, so the row must have no more results than
    // the standings have races.
    for (const std::optional<RaceResult>& result : row.results) {
        CompetitorSeason::Race shown;
        std::string name = standings.races[race].file;
        // Only a name longer than four characters that ends exactly in lower-case ".csv" is cut:
        // "round1.csv" becomes "round1", while ".csv" and "R.CSV" stay as they are.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
            name.resize(name.size() - 4);
        shown.name = name;
        shown.result = result;
        if (result) {
            shown.time = RaceTimeOf(*result);
            shown.gap = GapToWinner(*result, standings.races[race]);
        }
        // Worst is the highest place number among placed, undisqualified results; value_or(0) lets
        // the first one set it. Places 3, 7 and a DSQ give 7.
        if (result && result->place && !result->disqualified)
            season.worst = std::max(season.worst.value_or(0), *result->place);
        // Races past the history's end keep no position. A race where the competitor is missing
        // from the placings also keeps none.
        if (competitor && race < history->Races()) {
            for (const StandingsHistory::Placing& placing : history->After(race)) {
                if (placing.competitor == *competitor) {
                    shown.positionAfter = placing.position;
                    break;
                }
            }
        }
        season.races.push_back(std::move(shown));
        ++race;
    }
    return season;
}

CompetitorView::CompetitorView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CompetitorView"));
    setAccessibleName(QStringLiteral("Competitor's season"));
    setAutoFillBackground(true);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("CompetitorBack"));
    m_back->setText(QStringLiteral("◀ Back"));
    m_back->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back->setToolTip(QStringLiteral("Back to the standings (Escape, Alt+Left)"));
    connect(m_back, &QToolButton::clicked, this, &CompetitorView::BackRequested);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("CompetitorTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("CompetitorSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_races = new QTableWidget(this);
    m_races->setObjectName(QStringLiteral("CompetitorRaces"));
    m_races->setAccessibleName(QStringLiteral("Races"));
    m_races->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_races->verticalHeader()->hide();
    m_races->verticalHeader()->setDefaultSectionSize(m_races->fontMetrics().height() + 4);
    m_races->setColumnCount(7);
    m_races->setHorizontalHeaderLabels({QStringLiteral("Race"), QStringLiteral("Place"), QStringLiteral("Time"),
        QStringLiteral("Gap"), QStringLiteral("Points"), QStringLiteral("Counted"), QStringLiteral("Pos after")});
    m_races->horizontalHeader()->setStretchLastSection(true);
    // The filter sits on both the table and the view, so Escape is caught whichever of them has
    // the focus.
    m_races->installEventFilter(this);
    installEventFilter(this);
    // Focus given to the view goes on to the race table.
    setFocusProxy(m_races);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_back);
    top->addWidget(m_title, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addLayout(top);
    column->addWidget(m_summary);
    column->addWidget(m_races, 1);
}

void CompetitorView::Show(const CompetitorSeason& season)
{
    // The copy is taken first, so Shown matches what the labels and table are about to show.
    m_season = season;
    m_title->setText(QStringLiteral("%1: %2, %3 points")
                         .arg(text(season.name), ordinal(season.position), text(FormatPoints(season.points))));
    QStringList facts;
    if (season.behindLeader)
        facts << QStringLiteral("%1 behind the leader").arg(text(FormatPoints(*season.behindLeader)));
    // Only exactly 1 takes the singular: 0 gives "0 starts" and 1 gives "1 start".
    const auto count = [](int n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    facts << count(season.starts, "start", "starts") + QStringLiteral(", ") + count(season.wins, "win", "wins")
            + QStringLiteral(", ") + count(season.podiums, "podium", "podiums");
    facts << QStringLiteral("best %1, worst %2")
                 .arg(season.best ? ordinal(*season.best) : QStringLiteral("–"),
                     season.worst ? ordinal(*season.worst) : QStringLiteral("–"));
    // One entry per race; a dash stands for a race with no position after it.
    QStringList history;
    for (const CompetitorSeason::Race& race : season.races)
        history << (race.positionAfter ? QString::number(*race.positionAfter) : QStringLiteral("–"));
    facts << QStringLiteral("position after each race: ") + history.join(QLatin1Char(' '));
    m_summary->setText(facts.join(QStringLiteral(" · ")));

    // The row count follows the races. setItem replaces any item left from an earlier Show.
    m_races->setRowCount(static_cast<int>(season.races.size()));
    int row = 0;
    for (const CompetitorSeason::Race& race : season.races) {
        const auto& result = race.result;
        QString place, counted;
        if (result) {
            // The order matters: DSQ first, then the numeric place, then the result's time text,
            // or "NC" when that is empty. A race with no result shows "did not start" and an empty
            // Counted cell.
            place = result->disqualified ? QStringLiteral("DSQ")
                : result->place          ? QString::number(*result->place)
                                         : (result->time.empty() ? QStringLiteral("NC") : text(result->time));
            counted = result->counted ? QStringLiteral("counted") : QStringLiteral("dropped");
        } else {
            place = QStringLiteral("did not start");
        }
        // The seven cells follow the header order set in the constructor. Points stay empty when
        // there is no result.
        const QStringList cells {text(race.name), place, text(race.time.value_or("")), text(race.gap.value_or("")),
            result ? text(FormatPoints(result->points)) : QString(), counted,
            race.positionAfter ? QString::number(*race.positionAfter) : QString()};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Only the race name in column 0 keeps the default alignment.
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_races->setItem(row, column, item);
        }
        ++row;
    }
    // Every column to its contents: all seven fit in the table's room at the window's first size.
    m_races->resizeColumnsToContents();
    // The caret goes to the first cell only when there are races.
    if (m_races->rowCount() > 0)
        m_races->setCurrentCell(0, 0);
}

bool CompetitorView::eventFilter(QObject* watched, QEvent* event)
{
    // Only a plain Escape is taken, and the event is consumed so the table does not handle it too.
    // Everything else goes to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == m_races || watched == this)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            emit BackRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
