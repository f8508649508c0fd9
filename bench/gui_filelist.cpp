// Paint time of one screen of the file list while scrolling through 10,000
// entries, with the theme's icons looked up for every row drawn (nothing is
// cached by the list), and with a fixed icon to show what the lookup costs.
#include "GuiBenchmarkMain.h"
#include "controls/QelFileListBox.h"
#include "platform/widgets/ShellIcons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

constexpr int entries = 10000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TQelFileListBox> box;

    Fixture()
    {
        for (int i = 0; i < entries; ++i)
            QFile(dir.filePath(QStringLiteral("race%1.csv").arg(i, 5, 10, QLatin1Char('0'))))
                .open(QIODevice::WriteOnly);
        box = std::make_unique<TQelFileListBox>();
        // The main window's file list: 217 x 237, rows of 16.
        box->resize(217, 237);
        box->SetItemHeight(16);
        box->SetMask("*.csv");
        box->SetDirectory(QFile::encodeName(dir.path()).toStdString());
        box->show();
        QApplication::processEvents();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Each iteration scrolls one screen further and paints the visible rows.
void paintScreens(benchmark::State& state)
{
    TQelFileListBox& box = *fixture().box;
    QScrollBar& bar = *box.verticalScrollBar();
    QImage target(box.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const int page = box.viewport()->height() / box.ItemHeight();
    int position = 0;
    for (auto _ : state) {
        position = (position + page) % std::max(1, bar.maximum());
        bar.setValue(position);
        QPainter painter(&target);
        box.viewport()->render(&painter);
    }
    state.counters["rows"] = page;
    state.counters["entries"] = box.Items().Count();
}

void BM_ScreenWithThemeIcons(benchmark::State& state)
{
    ShellIcons::SetLookup({});
    paintScreens(state);
}

void BM_ScreenWithFixedIcon(benchmark::State& state)
{
    const QIcon icon = ShellIcons::SolidIcon(Qt::darkGreen);
    ShellIcons::SetLookup([&icon](ShellIcons::TKind, const std::string&) { return icon; });
    paintScreens(state);
    ShellIcons::SetLookup({});
}

} // namespace

BENCHMARK(BM_ScreenWithThemeIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenWithFixedIcon)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv, [] { fixture().box.reset(); });
}
