#pragma once

#include "season/Standings.h"

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QLabel;
class SeasonChartView;
class SeasonStandings;
class TForm1;

// The season's chart in a pane below the results view while standings are
// shown: Points and Positions on two tabs, a legend beside the chart whose
// entries add or remove a competitor's line and bring it forward while the
// pointer is over them, and the competitor of the table line the caret is on
// drawn bold. The pane's top edge drags to resize it.
// - "Show chart" in the view's context menu, there while standings are shown,
//   shows and hides it; the choice and the pane's height are saved with the
//   window's settings as the values "ChartShown" and "ChartHeight".
// - The chart's context menu saves it as PNG or SVG, beside the season's
//   folder by default, asking before it replaces a file.
// - When a file is shown again the pane goes and the view has its place back.
//
// Owned by the form; attach it once the form and the standings exist.
// The pane's controls are made the first time standings are shown, and the
// chart module is loaded then; without it the pane says that charts are not
// installed, and the standings work as before.
class ChartPane final : public QWidget {
    Q_OBJECT
public:
    ChartPane(TForm1& form, SeasonStandings& standings);

    // The chart, its legend and its tabs; only while HasChart().
    bool HasChart() const { return m_chart != nullptr; }
    SeasonChartView& Chart() const { return *m_chart; }
    QListWidget& Legend() const { return *m_legend; }
    QTabBar& Tabs() const { return *m_tabs; }
    // What the pane says in the chart's place when the module is missing;
    // null otherwise.
    QLabel* MissingNote() const { return m_missing; }
    QAction* ShowAction() const { return m_showAction; }
    QAction* SavePngAction() const { return m_savePng; }
    QAction* SaveSvgAction() const { return m_saveSvg; }

    // Whether the user wants the pane while standings are shown.
    bool WantShown() const;
    void SetWantShown(bool shown);
    // The height the user gave the pane (it is smaller while the window is
    // too low for it).
    int ChosenHeight() const { return m_height; }
    void SetChosenHeight(int height);

    // Draws only these competitors' lines (a competitor's season shows
    // theirs with the leader's); empty: the lines chosen before come back.
    void ShowOnlyLines(const std::vector<std::string>& keys);

    enum class Format { Png, Svg };
    // Where a save is suggested: beside the season's folder, named after it
    // and the chart shown, e.g. "2026-points.svg".
    std::string Suggested(Format format) const;
    // Asks where to save, starting from `suggested`: the platform's save
    // dialog unless replaced (tests answer it). Nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& suggested, Format format)> ChooseTarget;
    // Asks the size of the picture, starting from `suggested`: a small dialog
    // unless replaced (tests answer it). Nothing when cancelled.
    std::function<std::optional<QSize>(QSize suggested)> ChooseSize;
    // Saves the chart shown at `path` at `size` (the size last chosen in this
    // run, at first kSaveSize, when empty), with its title, axis labels and
    // a legend naming every line. An existing file is replaced only after a
    // yes; a failure is reported. True when the file was written.
    bool Save(const std::string& path, Format format, QSize size = {});
    // The whole save as the menu runs it: suggest, choose the place and the
    // size, save; a no to replacing a file asks for the place again.
    void RunSave(Format format);

    static constexpr QSize kSaveSize {1200, 700};
    // The sizes a picture can be saved at.
    static constexpr QSize kSmallestSave {320, 200};
    static constexpr QSize kLargestSave {8000, 8000};

    // Saved settings under the window's key.
    static constexpr const char* ShownValue = "ChartShown";
    static constexpr const char* HeightValue = "ChartHeight";
    static constexpr int kDefaultHeight = 240;
    static constexpr int kMinimumHeight = 120;
    // What the pane leaves the results view at the least.
    static constexpr int kViewMinimum = 80;
    // The table's rows and race columns that showing standings makes room for.
    static constexpr int kTableRows = 10;
    static constexpr int kTableRaces = 6;
    // Below this much room for the table (a few rows) the chart collapses.
    static constexpr int kTableCollapseBelow = 120;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pane's controls, made the first time standings are shown.
    void build();
    void standingsShown(const Standings& standings, const SeasonData& season, const SeasonOptions& options);
    void standingsHidden();
    void applyPlace();
    QSize tableRoom() const;
    void makeRoom();
    void fillLegend();
    void checkLegend();
    void legendClicked(QListWidgetItem* item);
    void legendEntered(QListWidgetItem* item);
    void followCaret();
    void scheduleFollowCaret();
    // Saves without asking; a failure is reported. True when written.
    bool write(const std::string& path, Format format, QSize size) const;
    // The chart as export and print add it.
    struct ShownPicture picture() const;

    TForm1& m_form;
    SeasonStandings& m_standings;
    QWidget* m_handle = nullptr;
    QTabBar* m_tabs = nullptr;
    SeasonChartView* m_chart = nullptr;
    QWidget* m_chartWidget = nullptr;
    QLabel* m_missing = nullptr;
    QListWidget* m_legend = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_savePng = nullptr;
    QAction* m_saveSvg = nullptr;

    std::string m_folder;
    QSize m_saveSize = kSaveSize;
    bool m_active = false; // standings are shown
    int m_height = kDefaultHeight;
    int m_inset = 0; // what the view gives up now
    bool m_followPending = false;
    // The lines chosen before ShowOnlyLines, until they come back.
    std::optional<std::vector<std::string>> m_keysBefore;
    std::optional<int> m_dragFrom; // global y where a drag of the top edge began
    int m_dragHeight = 0;
};
