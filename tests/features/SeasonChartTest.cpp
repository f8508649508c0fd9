// The season's chart below the standings: where the pane goes and goes away,
// its saved state, the legend, hover and the table's highlight, live
// updates, and the saved pictures.

#include "controls/QelRichEdit.h"
#include "features/export/ResultsExport.h"
#include "features/follow/FileFollower.h"
#include "features/season/ChartModule.h"
#include "features/season/ChartPane.h"
#include "features/season/SeasonStandings.h"
#include "features/season/StandingsModel.h"
#include "features/season/StandingsTable.h"
#include "platform/widgets/Question.h"
#include "support/Process.h"
#include "widgets/Input.h"
#include "widgets/Keystroke.h"
#include "window/SettingsFixture.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QValueAxis>
#include <memory>
#include <set>

namespace {

// Bob leads on f1 points; Cy did not finish the first race; Dee starts late.
const std::string kRace1 = "1,60000,A,$F00Ann\r\n2,61000,B,Bob\r\n3,DNF,C,Cy\r\n";
const std::string kRace2 = "1,60000,B,Bob\r\n2,61000,A,$F00Ann\r\n3,62000,D,Dee\r\n";
const std::string kRace3 = "1,60000,B,Bob\r\n2,61000,C,Cy\r\n3,62000,A,$F00Ann\r\n";

std::uint32_t dword(const SettingsValue* value)
{
    if (!value || value->type != REG_DWORD || value->data.size() != 4)
        return 0xFFFFFFFF;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = n * 256 + static_cast<unsigned char>(value->data[static_cast<std::size_t>(i)]);
    return n;
}

// The module as the build makes it; the program looks beside itself.
void UseBuiltModule()
{
    SetChartModuleFolders({QStringLiteral(RANQOR_CHART_MODULE_DIR)});
}

// The chart module draws with Qt Charts: a chart is one of its views.
QChartView& ViewOf(SeasonChartView& chart)
{
    auto* view = qobject_cast<QChartView*>(chart.Widget());
    EXPECT_NE(view, nullptr);
    return *view;
}

// The series drawn for a competitor, named by their key; null when not shown.
QLineSeries* SeriesOf(SeasonChartView& chart, const std::string& key)
{
    for (QAbstractSeries* series : ViewOf(chart).chart()->series())
        if (series->objectName() == QString::fromStdString(key))
            return qobject_cast<QLineSeries*>(series);
    return nullptr;
}

class SeasonChartTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        UseBuiltModule();
    }

    std::string Season()
    {
        if (m_season.empty()) {
            m_season = tmp.MakeDir("2026");
            tmp.MakeFile("2026/r1.csv", kRace1);
            tmp.MakeFile("2026/r2.csv", kRace2);
            tmp.MakeFile("2026/r3.csv", kRace3);
        }
        return m_season;
    }

    // A run of the program in the season folder, attached as start-up does.
    ChartPane& StartWindow() { return StartWindow(Season()); }
    ChartPane& StartWindow(const std::string& folder, QSize size = QSize(900, 640))
    {
        TForm1& form = Start(folder);
        form.resize(size);
        auto* follower = new FileFollower(form);
        standings = new SeasonStandings(form, follower->ReloadAction());
        pane = new ChartPane(form, *standings);
        exporter = new ResultsExport(form);
        QObject::connect(standings, &SeasonStandings::StandingsShown, standings, [this] { ++shown; });
        form.show();
        EXPECT_TRUE(Input::Activate(&form));
        QApplication::processEvents();
        return *pane;
    }

    // Ctrl+T, and the chart once the standings are read.
    void ShowStandings()
    {
        const int before = shown;
        Input::Key(Form1, Qt::Key_T, {}, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return shown > before; }));
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    template <class Done> static bool WaitFor(Done done, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    static TQelRichEdit& View() { return *Form1->QelRichEdit1; }

    void ChooseFile(const std::string& name)
    {
        TQelFileListBox* list = Form1->QelFileListBox1;
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name << " is not listed";
        Input::Click(list->viewport(), list->visualItemRect(found.front()).center());
        Settle();
    }

    // Clicks the legend's entry of `key`.
    void ClickLegend(const std::string& key)
    {
        QListWidget& legend = pane->Legend();
        for (int i = 0; i < legend.count(); ++i) {
            if (legend.item(i)->data(Qt::UserRole).toString().toStdString() == key) {
                legend.scrollToItem(legend.item(i));
                Input::Click(legend.viewport(), legend.visualItemRect(legend.item(i)).center());
                Settle();
                return;
            }
        }
        FAIL() << key << " is not in the legend";
    }

    SeasonStandings* standings = nullptr;
    ChartPane* pane = nullptr;
    ResultsExport* exporter = nullptr;
    int shown = 0;

private:
    std::string m_season;
};

TEST_F(SeasonChartTest, PaneTakesTheViewsBottomAndGivesItBackExactlyForAFile)
{
    StartWindow();
    const QRect asPlaced = View().geometry();
    ShowStandings();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_TRUE(pane->ShowAction()->isVisible());
    const QRect view = View().geometry();
    EXPECT_EQ(view.top(), asPlaced.top());
    EXPECT_EQ(view.width(), asPlaced.width());
    EXPECT_EQ(pane->geometry().top(), view.bottom() + 1);
    EXPECT_EQ(pane->geometry().bottom(), asPlaced.bottom());
    EXPECT_EQ(pane->height(), ChartPane::kDefaultHeight);

    // The window grows: the pane keeps its height, the view takes the rest.
    Form1->resize(Form1->width() + 40, Form1->height() + 100);
    Settle();
    EXPECT_EQ(pane->height(), ChartPane::kDefaultHeight);
    EXPECT_EQ(pane->geometry().bottom(), View().geometry().bottom() + pane->height());

    ChooseFile("r1.csv");
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(pane->ShowAction()->isVisible());
    Form1->resize(Form1->width() - 40, Form1->height() - 100);
    Settle();
    EXPECT_EQ(View().geometry(), asPlaced);
}

// A start without the chart module: the standings are shown as ever, and the
// pane says what is missing where the chart would be.
TEST_F(SeasonChartTest, WithoutTheModuleStandingsWorkAndSayChartsAreNotInstalled)
{
    SetChartModuleFolders({QString::fromStdString(tmp.MakeDir("no-module"))});
    StartWindow();
    ShowStandings();
    EXPECT_EQ(standings->Model().CellText(0, StandingsModel::Name), QStringLiteral("Bob"));
    EXPECT_TRUE(standings->Table().isVisible());
    EXPECT_FALSE(pane->HasChart());
    ASSERT_NE(pane->MissingNote(), nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(pane->MissingNote()->isVisible());
    EXPECT_EQ(pane->MissingNote()->text(), QStringLiteral("Charts are not installed."));
    // The caret moving over the table and an export go on without a chart.
    Input::Click(View().viewport(), View().CharacterRect(0).center());
    Settle();
    const std::string html = tmp.Path("standings.html");
    ASSERT_TRUE(exporter->Export({html, ResultsExport::Format::Html}));
    QFile page(QString::fromStdString(html));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray written = page.readAll();
    EXPECT_TRUE(written.contains("Bob"));
    EXPECT_FALSE(written.contains("<svg"));
    // Hiding the pane gives the view its place back.
    pane->SetWantShown(false);
    Settle();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonChartTest, ShowChartChoiceAndHeightSurviveARestart)
{
    StartWindow();
    const QRect asPlaced = View().geometry();
    ShowStandings();
    // Dragging the pane's top edge up makes it taller.
    QWidget* handle = pane->findChild<QWidget*>(QStringLiteral("ChartPaneHandle"));
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->rect().center();
    Input::Send(handle, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    Input::Send(handle, QEvent::MouseMove, grip - QPoint(0, 60), Qt::LeftButton);
    Input::Send(handle, QEvent::MouseButtonRelease, grip - QPoint(0, 60), Qt::LeftButton);
    Settle();
    EXPECT_EQ(pane->height(), ChartPane::kDefaultHeight + 60);
    EXPECT_EQ(View().height() + pane->height(), asPlaced.height());

    pane->ShowAction()->trigger();
    Settle();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(View().geometry(), asPlaced);
    ASSERT_TRUE(Close());
    EXPECT_EQ(dword(Stored(ChartPane::ShownValue)), 0u);
    EXPECT_EQ(dword(Stored(ChartPane::HeightValue)), static_cast<std::uint32_t>(ChartPane::kDefaultHeight + 60));

    StartWindow();
    ShowStandings();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(pane->ShowAction()->isChecked());
    pane->ShowAction()->trigger();
    Settle();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->height(), ChartPane::kDefaultHeight + 60);
}

TEST_F(SeasonChartTest, LegendAddsAndRemovesLinesAndTheirHoverDimsTheOthers)
{
    StartWindow();
    ShowStandings();
    SeasonChartView& chart = pane->Chart();
    QChartView& view = ViewOf(chart);
    EXPECT_EQ(chart.ShownKeys(), (std::vector<std::string> {"bob", "ann", "cy", "dee"}));
    EXPECT_EQ(pane->Legend().count(), 4);

    ClickLegend("cy");
    EXPECT_EQ(SeriesOf(chart, "cy"), nullptr);
    EXPECT_EQ(pane->Legend().item(2)->checkState(), Qt::Unchecked);
    ClickLegend("cy");
    ASSERT_NE(SeriesOf(chart, "cy"), nullptr);
    EXPECT_EQ(pane->Legend().item(2)->checkState(), Qt::Checked);

    // The pointer over a legend entry: that line forward, the others faint.
    QListWidget& legend = pane->Legend();
    Input::Send(legend.viewport(), QEvent::MouseMove, legend.visualItemRect(legend.item(0)).center(), Qt::NoButton);
    Settle();
    EXPECT_EQ(chart.Hovered(), std::optional<std::string>("bob"));
    EXPECT_EQ(SeriesOf(chart, "bob")->pen().color().alpha(), 255);
    EXPECT_LT(SeriesOf(chart, "ann")->pen().color().alpha(), 100);
    EXPECT_EQ(view.chart()->series().back(), SeriesOf(chart, "bob"));
    // Removing the line under the pointer leaves nothing dimmed.
    ClickLegend("bob");
    EXPECT_EQ(SeriesOf(chart, "bob"), nullptr);
    EXPECT_EQ(SeriesOf(chart, "ann")->pen().color().alpha(), 255);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(legend.viewport(), &leave);
    Settle();
    EXPECT_EQ(chart.Hovered(), std::nullopt);
    EXPECT_EQ(SeriesOf(chart, "ann")->pen().color().alpha(), 255);
}

TEST_F(SeasonChartTest, PointerOnALineDimsTheOthers)
{
    StartWindow();
    ShowStandings();
    SeasonChartView& chart = pane->Chart();
    QChartView& view = ViewOf(chart);
    QLineSeries* ann = SeriesOf(chart, "ann");
    ASSERT_NE(ann, nullptr);
    // Ann's line half way between the first two races, in the view's pixels.
    const QPointF between = (ann->at(0) + ann->at(1)) / 2;
    const QPoint at = view.mapFromScene(view.chart()->mapToPosition(between, ann));
    Input::Send(view.viewport(), QEvent::MouseMove, at + QPoint(0, 30), Qt::NoButton);
    Input::Send(view.viewport(), QEvent::MouseMove, at, Qt::NoButton);
    Settle();
    EXPECT_EQ(chart.Hovered(), std::optional<std::string>("ann"));
    EXPECT_LT(SeriesOf(chart, "bob")->pen().color().alpha(), 100);
    // Off every line, at the chart's corner.
    Input::Send(view.viewport(), QEvent::MouseMove, QPoint(3, 3), Qt::NoButton);
    Settle();
    EXPECT_EQ(chart.Hovered(), std::nullopt);
    EXPECT_EQ(SeriesOf(chart, "bob")->pen().color().alpha(), 255);
}

TEST_F(SeasonChartTest, CaretOnATableRowHighlightsThatCompetitor)
{
    StartWindow();
    ShowStandings();
    // Click into the table's row of Cy.
    StandingsTable& table = standings->Table();
    const int cy = standings->Model().TableRowOfKey("cy");
    ASSERT_GE(cy, 0);
    Input::Click(table.viewport(), table.visualRect(standings->Model().index(cy, StandingsModel::Total)).center());
    Settle();
    EXPECT_EQ(pane->Chart().Highlighted(), std::optional<std::string>("cy"));
    EXPECT_GT(SeriesOf(pane->Chart(), "cy")->pen().widthF(), SeriesOf(pane->Chart(), "bob")->pen().widthF());
    // Down to the next row: its competitor.
    Input::Keystroke(&table, Qt::Key_Up);
    Settle();
    EXPECT_EQ(pane->Chart().Highlighted(),
        standings->Model().index(cy - 1, 0).data(StandingsModel::KeyRole).toString().toStdString());
    // A competitor's season draws their line alone with the leader's; back, the lines chosen before.
    const std::vector<std::string> before = pane->Chart().ShownKeys();
    standings->OpenCompetitor("cy");
    Settle();
    EXPECT_EQ(pane->Chart().ShownKeys(), (std::vector<std::string> {"bob", "cy"}));
    EXPECT_EQ(pane->Chart().Highlighted(), std::optional<std::string>("cy"));
    standings->Back();
    EXPECT_EQ(pane->Chart().ShownKeys(), before);
}

TEST_F(SeasonChartTest, ANewRaceAddsAPointToEveryLineAndTheSummarySaysSo)
{
    StartWindow();
    ShowStandings();
    SeasonChartView& chart = pane->Chart();
    QChartView& view = ViewOf(chart);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Season chart"));
    EXPECT_EQ(view.accessibleDescription().toStdString(),
        "Points after 3 races: Bob leads with 68, Ann second with 58, Cy third with 18");
    ClickLegend("dee");
    EXPECT_EQ(chart.ShownKeys(), (std::vector<std::string> {"bob", "ann", "cy"}));
    const int before = shown;
    tmp.MakeFile("2026/r4.csv", "1,60000,C,Cy\r\n2,61000,B,Bob\r\n3,62000,A,$F00Ann\r\n4,63000,D,Dee\r\n");
    ASSERT_TRUE(WaitFor([&] { return shown > before; }, 5000));
    Settle();
    ASSERT_EQ(chart.Data().races.size(), 4u);
    // The new table's first ten are drawn, and the legend ticks them.
    EXPECT_EQ(chart.ShownKeys(), (std::vector<std::string> {"bob", "ann", "cy", "dee"}));
    for (const std::string& key : chart.ShownKeys())
        EXPECT_EQ(SeriesOf(chart, key)->count(), key == "dee" ? 3 : 4) << key;
    for (int i = 0; i < pane->Legend().count(); ++i)
        EXPECT_EQ(pane->Legend().item(i)->checkState(), Qt::Checked) << i;
    EXPECT_EQ(view.accessibleDescription().toStdString(),
        "Points after 4 races: Bob leads with 86, Ann second with 73, Cy third with 43");

    pane->Tabs().setCurrentIndex(1);
    EXPECT_EQ(chart.Kind(), ChartKind::Positions);
    EXPECT_EQ(view.accessibleDescription().toStdString(), "Positions after 4 races: Bob leads, Ann second, Cy third");
}

TEST_F(SeasonChartTest, TheWheelOverTheLegendScrollsItAndLeavesTheTableAlone)
{
    std::string race;
    for (int i = 1; i <= 40; ++i)
        race += std::to_string(i) + ",60000,,Driver " + std::to_string(i) + "\r\n";
    tmp.MakeDir("big");
    tmp.MakeFile("big/r1.csv", race);
    StartWindow(tmp.Path("big"));
    ShowStandings();
    // The form hands the wheel to the focused control: the table.
    standings->Table().setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(standings->Table().hasFocus());
    QListWidget& legend = pane->Legend();
    ASSERT_EQ(legend.count(), 40);
    ASSERT_GT(legend.verticalScrollBar()->maximum(), 0);
    const TColor colour = View().Color();
    const QPoint middle = legend.viewport()->rect().center();
    for (int i = 0; i < 3; ++i)
        Input::Wheel(legend.viewport(), -120, QPointF(middle));
    EXPECT_GT(legend.verticalScrollBar()->value(), 0);
    // Past its end it stays there, and the table's colour stays as it was.
    for (int i = 0; i < 40; ++i)
        Input::Wheel(legend.viewport(), -120, QPointF(middle));
    EXPECT_EQ(legend.verticalScrollBar()->value(), legend.verticalScrollBar()->maximum());
    EXPECT_EQ(View().Color(), colour);
}

// What the chart draws: the keys of its series, in the standings' order,
// each with its colour; and the legend's ticked keys.
struct Drawn {
    std::vector<std::string> keys;
    std::vector<QColor> colours;
    std::vector<std::string> ticked;
};

Drawn DrawnOn(ChartPane& pane)
{
    Drawn drawn;
    SeasonChartView& chart = pane.Chart();
    for (const ChartLine& line : chart.Data().lines) {
        if (QLineSeries* series = SeriesOf(chart, line.key)) {
            drawn.keys.push_back(line.key);
            drawn.colours.push_back(series->pen().color());
        }
    }
    for (int i = 0; i < pane.Legend().count(); ++i)
        if (pane.Legend().item(i)->checkState() == Qt::Checked)
            drawn.ticked.push_back(pane.Legend().item(i)->data(Qt::UserRole).toString().toStdString());
    return drawn;
}

// The table's first ten, each drawn in a colour no other drawn line has.
void ExpectTheTablesFirstTen(ChartPane& pane, const std::string& when)
{
    SCOPED_TRACE(when);
    const Drawn drawn = DrawnOn(pane);
    std::vector<std::string> firstTen;
    for (const ChartLine& line : pane.Chart().Data().lines)
        if (firstTen.size() < 10)
            firstTen.push_back(line.key);
    EXPECT_FALSE(firstTen.empty());
    EXPECT_EQ(drawn.keys, firstTen);
    EXPECT_EQ(drawn.ticked, firstTen);
    std::set<QRgb> colours;
    for (const QColor& colour : drawn.colours)
        colours.insert(colour.rgb());
    EXPECT_EQ(colours.size(), drawn.colours.size());
}

TEST_F(SeasonChartTest, TheChartFollowsEveryChangeOfTheStandings)
{
    // Twelve competitors, so that the first ten leave some out; the points
    // scheme turned round changes who they are.
    const std::string folder = tmp.MakeDir("cup");
    auto raceOf = [](int shift) {
        std::string race;
        for (int i = 0; i < 12; ++i)
            race += std::to_string((i + shift) % 12 + 1) + ",60000,F" + std::to_string(i) + ",Driver "
                + std::to_string(i) + "\r\n";
        return race;
    };
    StartWindow(folder);
    // A season that starts empty draws once races arrive.
    ShowStandings();
    EXPECT_TRUE(pane->Chart().Data().lines.empty());
    int before = shown;
    tmp.MakeFile("cup/r1.csv", raceOf(0));
    ASSERT_TRUE(WaitFor([&] { return shown > before; }, 5000));
    Settle();
    ExpectTheTablesFirstTen(*pane, "races arrived");
    EXPECT_TRUE(pane->isVisible());
    before = shown;
    tmp.MakeFile("cup/r2.csv", raceOf(5));
    ASSERT_TRUE(WaitFor([&] { return shown > before; }, 5000));
    Settle();
    ExpectTheTablesFirstTen(*pane, "a race added");
    const Drawn two = DrawnOn(*pane);

    // Matched by field: other keys, the same people.
    SeasonOptions options = standings->Options();
    options.by = MatchBy::Field;
    standings->SetOptions(options);
    ASSERT_TRUE(WaitFor([&] { return pane->Chart().Data().lines.front().key.starts_with('f'); }, 5000));
    Settle();
    ExpectTheTablesFirstTen(*pane, "match by field");

    // Another points scheme: another first ten, none of the old ones left over.
    options.by = MatchBy::Name;
    options.points = *ParsePointsScheme("1,2,3,4,5,6,7,8,9,10,11,12");
    standings->SetOptions(options);
    ASSERT_TRUE(WaitFor([&] { return pane->Chart().Data().lines.front().key != two.keys.front(); }, 5000));
    Settle();
    ExpectTheTablesFirstTen(*pane, "points turned round");
    EXPECT_NE(DrawnOn(*pane).keys, two.keys);

    // Back to the first race, and back again: each competitor in their colour.
    options = standings->Options();
    options.points = *ParsePointsScheme("f1");
    standings->SetOptions(options);
    ASSERT_TRUE(WaitFor([&] { return DrawnOn(*pane).keys == two.keys; }, 5000));
    standings->StepAfter(-1);
    ASSERT_TRUE(WaitFor([&] { return pane->Chart().Data().races.size() == 1; }, 5000));
    Settle();
    ExpectTheTablesFirstTen(*pane, "after race 1");
    standings->StepAfter(+1);
    ASSERT_TRUE(WaitFor([&] { return pane->Chart().Data().races.size() == 2; }, 5000));
    Settle();
    EXPECT_EQ(DrawnOn(*pane).colours, two.colours);

    // A race deleted: the table of the one left.
    before = shown;
    ASSERT_TRUE(QFile::remove(QString::fromStdString(tmp.Path("cup/r1.csv"))));
    ASSERT_TRUE(WaitFor([&] { return shown > before && pane->Chart().Data().races.size() == 1; }, 5000));
    Settle();
    ExpectTheTablesFirstTen(*pane, "a race deleted");
}

TEST_F(SeasonChartTest, SavedPicturesAreWellFormedAtTheAskedSize)
{
    StartWindow();
    ShowStandings();
    EXPECT_EQ(pane->Suggested(ChartPane::Format::Svg), tmp.Path("2026-points.svg"));

    const std::string svg = tmp.Path("chart.svg");
    ASSERT_TRUE(pane->Save(svg, ChartPane::Format::Svg, QSize(640, 360)));
    const ProcessOutcome lint
        = RunProcess(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromStdString(svg)});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("width=\"") && saved.contains("viewBox=\"0 0 640 360\"")) << saved.left(400).data();
    EXPECT_TRUE(saved.contains("Points after 3 races: Bob leads with 68"));

    const std::string png = tmp.Path("chart.png");
    ASSERT_TRUE(pane->Save(png, ChartPane::Format::Png, QSize(800, 450)));
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(800, 450));
    // Drawn on white, with the leader's line in its colour somewhere on it.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    const TColor leader = pane->Chart().Colors().front();
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x) {
            const QColor c = image.pixelColor(x, y);
            drawn = std::abs(c.red() - (leader & 0xFF)) < 8 && std::abs(c.green() - ((leader >> 8) & 0xFF)) < 8
                && std::abs(c.blue() - ((leader >> 16) & 0xFF)) < 8;
        }
    }
    EXPECT_TRUE(drawn);

    // No to replacing keeps the file as it was; yes replaces it.
    const auto previous = SetQuestionAnswerer([](const std::string&) { return false; });
    EXPECT_FALSE(pane->Save(png, ChartPane::Format::Png, QSize(100, 50)));
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(800, 450));
    SetQuestionAnswerer([](const std::string&) { return true; });
    EXPECT_TRUE(pane->Save(png, ChartPane::Format::Png, QSize(100, 50)));
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(100, 50));
    SetQuestionAnswerer(previous);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonChartTest, SaveAsksTheSizeAndTheSavedChartCarriesEveryNameAndLabel)
{
    std::string race1, race2;
    for (int i = 1; i <= 14; ++i) {
        race1 += std::to_string(i) + ",60000,,Driver with a long name " + std::to_string(i) + "\r\n";
        race2 += std::to_string(15 - i) + ",60000,,Driver with a long name " + std::to_string(i) + "\r\n";
    }
    tmp.MakeDir("long");
    tmp.MakeFile("long/round one.csv", race1);
    tmp.MakeFile("long/round two.csv", race2);
    StartWindow(tmp.Path("long"), QSize(700, 480));
    ShowStandings();

    std::vector<QSize> asked;
    std::string path = tmp.Path("chart.svg");
    pane->ChooseTarget = [&](const std::string&, ChartPane::Format) { return std::optional(path); };
    pane->ChooseSize = [&](QSize suggested) {
        asked.push_back(suggested);
        return std::optional(suggested);
    };
    pane->RunSave(ChartPane::Format::Svg);
    ASSERT_EQ(asked, std::vector<QSize> {QSize(1200, 700)});
    const ProcessOutcome lint
        = RunProcess(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromStdString(path)});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 1200 700\"")));
    // Every text drawn, whole: the title, each drawn line's name, the race labels.
    QStringList texts;
    for (const QRegularExpressionMatch& text :
        QRegularExpression(QStringLiteral("<text[^>]*>([^<]*)</text>")).globalMatch(svg))
        texts << text.captured(1);
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_FALSE(all.contains(QChar(0x2026))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Points after 2 races"))) << all.toStdString();
    for (const std::string& key : pane->Chart().ShownKeys()) {
        const auto line = std::find_if(pane->Chart().Data().lines.begin(), pane->Chart().Data().lines.end(),
            [&](const ChartLine& l) { return l.key == key; });
        EXPECT_TRUE(texts.contains(QString::fromStdU32String(line->name))) << key;
    }
    EXPECT_EQ(pane->Chart().ShownKeys().size(), 10u);
    EXPECT_TRUE(texts.contains(QStringLiteral("round one")) && texts.contains(QStringLiteral("round two")))
        << all.toStdString();

    // A size chosen is the next one suggested; a PNG comes out at it.
    path = tmp.Path("chart.png");
    pane->ChooseSize = [&](QSize suggested) {
        asked.push_back(suggested);
        return std::optional(QSize(900, 500));
    };
    pane->RunSave(ChartPane::Format::Png);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(900, 500));
    const auto previous = SetQuestionAnswerer([](const std::string&) { return true; }); // replace it
    pane->RunSave(ChartPane::Format::Png);
    SetQuestionAnswerer(previous);
    EXPECT_EQ(asked.back(), QSize(900, 500));
    // Cancelled, nothing is written.
    path = tmp.Path("never.png");
    pane->ChooseSize = [](QSize) { return std::optional<QSize>(); };
    pane->RunSave(ChartPane::Format::Png);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeasonChartTest, ExportAddsTheChartShownAfterTheTable)
{
    StartWindow();
    ShowStandings();
    const std::string html = tmp.Path("standings.html");
    ASSERT_TRUE(exporter->Export({html, ResultsExport::Format::Html}));
    QFile page(QString::fromStdString(html));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    const qsizetype svg = text.indexOf("<svg");
    ASSERT_GE(svg, 0);
    EXPECT_LT(text.indexOf("Bob"), svg);
    EXPECT_LT(svg, text.indexOf("</svg>"));
    EXPECT_LT(text.indexOf("</svg>"), text.indexOf("</body>"));
    EXPECT_EQ(text.indexOf("<?xml"), -1);

    // The PDF: the table, then the chart drawn below it (its lines are
    // pictures, not text): the lower half of the page holds the chart's ink.
    const std::string pdf = tmp.Path("standings.pdf");
    ASSERT_TRUE(exporter->Export({pdf, ResultsExport::Format::Pdf}));
    const ProcessOutcome read = RunProcess(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QString::fromStdString(pdf),
            QStringLiteral("-")});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const QString pdfText = QString::fromUtf8(read.out);
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Page 1 of 1"))) << read.out;
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Bob"))) << read.out;
    const QString image = QString::fromStdString(tmp.Path("page"));
    const ProcessOutcome drawn = RunProcess(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            QString::fromStdString(pdf), image});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    const QImage picture(image + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull());
    int coloured = 0;
    for (int y = picture.height() / 2; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
        }
    EXPECT_GT(coloured, 20) << "no chart lines below the table";

    // Hidden, the chart is not exported.
    pane->ShowAction()->trigger();
    Settle();
    ASSERT_TRUE(exporter->Export({tmp.Path("plain.html"), ResultsExport::Format::Html}));
    QFile plain(QString::fromStdString(tmp.Path("plain.html")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_FALSE(plain.readAll().contains("<svg"));
}

// Names and race file names from a shared folder are text, wherever the chart
// shows them: on screen, in a saved SVG, and in the exported page.
TEST_F(SeasonChartTest, OutsideTextIsShownAsTheCharactersItHas)
{
    const std::string script = "</title><script>alert(1)</script> & <!--";
    const std::string image = "<img src=\"/dev/ptmx\">";
    Season();
    // The script's name leads; the race files' names hold tags too.
    const std::string race = "1,60000,S," + script + "\r\n2,61000,I," + image + "\r\n";
    tmp.MakeFile("2026/<u>r4.csv", race);
    tmp.MakeFile("2026/r5.csv", race);
    tmp.MakeFile("2026/r6 & <!--.csv", race);
    StartWindow();
    ShowStandings();

    QStringList shownTexts;
    for (QGraphicsItem* item : ViewOf(pane->Chart()).scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            shownTexts << text->toPlainText();
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("<u>r4"))) << shownTexts.join(QLatin1Char('|')).toStdString();

    const std::string svg = tmp.Path("chart.svg");
    ASSERT_TRUE(pane->Save(svg, ChartPane::Format::Svg, QSize(960, 480)));
    const auto xpath = [&](const char* expression) {
        const ProcessOutcome out = RunProcess(QStringLiteral("xmllint"),
            {QStringLiteral("--xpath"), QString::fromLatin1(expression), QString::fromStdString(svg)});
        EXPECT_EQ(out.exitCode, 0) << expression << ": " << out.err;
        return QString::fromUtf8(out.out).trimmed().toStdString();
    };
    EXPECT_NE(xpath("string(//*[local-name()='title'])").find(script), std::string::npos);
    EXPECT_EQ(xpath("count(//*[local-name()='script'])"), "0");
    // The legend names the image's competitor in so many characters.
    EXPECT_NE(xpath("count(//*[local-name()='text'][contains(., '<img src=')])"), "0");

    const std::string html = tmp.Path("standings.html");
    ASSERT_TRUE(exporter->Export({html, ResultsExport::Format::Html}));
    QFile page(QString::fromStdString(html));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_FALSE(page.readAll().toLower().contains("<script"));
    EXPECT_TRUE(reports.empty());
}

// The points axis counts in round steps with room for every label at the
// chart's height (a label with less than a line of text to itself is drawn
// as "…"), and fitting it again, as every resize does, keeps its top.
// One competitor leading three races with these totals.
ChartData OneLine(const std::u32string& name, std::vector<int> totals)
{
    ChartData data;
    data.races = {"r1", "r2", "r3"};
    ChartLine line;
    line.key = "ann";
    line.name = name;
    line.markup = name;
    line.position = 1;
    for (const int total : totals)
        line.after.push_back(ChartPoint {total, 1});
    line.results.resize(totals.size());
    data.lines.push_back(line);
    return data;
}

// A chart made by the module as the build makes it, owned by the caller.
std::unique_ptr<QWidget> MadeChart(SeasonChartView*& chart)
{
    UseBuiltModule();
    SeasonChartModule* module = ChartModule();
    EXPECT_NE(module, nullptr) << "the chart module is not in " << RANQOR_CHART_MODULE_DIR;
    chart = module ? module->CreateChart(nullptr) : nullptr;
    return std::unique_ptr<QWidget>(chart ? chart->Widget() : nullptr);
}

TEST(SeasonChartPointsAxis, StepsLeaveEveryLabelALineAndTheTopStays)
{
    SeasonChartView* made = nullptr;
    const std::unique_ptr<QWidget> owner = MadeChart(made);
    ASSERT_NE(made, nullptr);
    SeasonChartView& chart = *made;
    QChartView& view = ViewOf(chart);
    chart.SetData(OneLine(U"Ann", {25, 50, 107}));
    for (const int height : {150, 240, 150, 400}) {
        SCOPED_TRACE(height);
        view.resize(400, height);
        view.show();
        QApplication::processEvents();
        const auto* axis = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(axis, nullptr);
        // Two labels a whole line apart at least, in the plot area laid out.
        const double line = QFontMetricsF(axis->labelsFont()).height();
        const double apart = view.chart()->plotArea().height() * axis->tickInterval() / axis->max();
        EXPECT_GE(axis->max(), 107);
        EXPECT_GE(apart, 2 * line - 1) << axis->tickInterval();
        EXPECT_LT(axis->max() - axis->tickInterval(), 107) << "no step more than the totals need";
    }
}

// An emoji with its skin tone is one picture: the saved chart keeps the two
// characters in one piece of text, for the emoji face to draw whole, as the
// chart on paper and on screen does.
TEST(SeasonChartText, AnEmojiWithItsSkinToneStaysOnePieceOfText)
{
    SeasonChartView* made = nullptr;
    const std::unique_ptr<QWidget> owner = MadeChart(made);
    ASSERT_NE(made, nullptr);
    made->SetData(OneLine(U"Ann \U0001F44D\U0001F3FD", {25, 50, 75}));
    const QString thumb = QString::fromUcs4(U"\U0001F44D");
    const QString tone = QString::fromUcs4(U"\U0001F3FD");
    const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    // The points chart names Ann in its legend, the positions chart at her
    // line's end.
    for (const ChartKind kind : {ChartKind::Points, ChartKind::Positions}) {
        SCOPED_TRACE(kind == ChartKind::Points ? "points" : "positions");
        made->SetKind(kind);
        int whole = 0;
        for (const QRegularExpressionMatch& piece : text.globalMatch(QString::fromUtf8(made->Svg(QSize(960, 480))))) {
            const QString content = piece.captured(1);
            EXPECT_EQ(content.contains(thumb), content.contains(tone)) << content.toStdString();
            whole += content.contains(thumb + tone);
        }
        EXPECT_GT(whole, 0) << "Ann is named with her emoji";
    }
}

} // namespace
