// Two paths through the shown main window to the window painted with their
// result:
//  - opening a folder of 10,000 files (1,000 of them *.csv) in the folder list,
//    as a double-click or Enter does, until its first file is named by the
//    label and shown in the results view. The folder is read twice on the way:
//    once when the folder list moves the file list there, again in the
//    window's folder handler. Two such folders take turns; before each run the
//    window goes back to their parent (no results files: label and view are
//    emptied), untimed.
//  - WritelnResults of a file that fills the results view to its capacity,
//    written by bench_results_display --write-full-capacity (next to this
//    program). WritelnResults empties the view first, so every run writes the
//    whole file; the first run starts from an empty view.
//
//   bench_gui_render [--runs N] [--file FULL]
//
// --file times WritelnResults of that file instead (names in another script, say).

#include "controls/QelDirectoryListBox.h"
#include "controls/QelFileListBox.h"
#include "controls/QelLabel.h"
#include "controls/QelRichEdit.h"
#include "platform/widgets/Application.h"
#include "window/Main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Notes when a window paint that included the watched widget has completed:
// after the expose or update request during which it was painted.
class PaintClock final : public QApplication {
public:
    using QApplication::QApplication;

    const QWidget* watched = nullptr;
    QElapsedTimer clock;
    qint64 paintedAt = -1;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && receiver == watched)
            m_sawPaint = true;
        const bool result = QApplication::notify(receiver, event);
        if (m_sawPaint && (type == QEvent::Expose || type == QEvent::UpdateRequest)) {
            m_sawPaint = false;
            if (paintedAt < 0 && clock.isValid())
                paintedAt = clock.nsecsElapsed();
        }
        return result;
    }

    // Starts the clock, runs `action` and processes events until the watched
    // widget has been painted. Returns the time the action took itself and
    // the time to painted (-1 when nothing was painted within 5 s).
    std::pair<qint64, qint64> timeToPainted(const std::function<void()>& action)
    {
        paintedAt = -1;
        clock.start();
        action();
        const qint64 acted = clock.nsecsElapsed();
        QElapsedTimer limit;
        limit.start();
        while (paintedAt < 0 && limit.elapsed() < 5000)
            processEvents(QEventLoop::AllEvents, 5);
        return {acted, paintedAt};
    }

private:
    bool m_sawPaint = false;
};

void makeFolder(const std::string& folder, const std::string& results)
{
    QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(folder)));
    char name[32];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(name, sizeof name, "/Race%05d.%s", i, i % 10 == 0 ? "csv" : "txt");
        std::ofstream(folder + name, std::ios::binary) << results;
    }
}

double ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

// Times of all runs; the first is also shown apart, as it pays for first-use
// caches.
struct Times {
    std::vector<qint64> acted;
    std::vector<qint64> painted;

    void print(const char* what, const char* actionAlone, double targetMs)
    {
        const qint64 first = painted.front();
        std::sort(acted.begin(), acted.end());
        std::sort(painted.begin(), painted.end());
        double load[3] = {};
        getloadavg(load, 3);
        std::printf("%s, %zu runs, platform %s, load %.2f %.2f %.2f:\n  painted: median %.2f ms, fastest %.2f, "
                    "slowest %.2f, first run %.2f (target <= %.0f ms); %s alone: median %.2f ms\n",
            what, painted.size(), qPrintable(QGuiApplication::platformName()), load[0], load[1], load[2],
            ms(painted[painted.size() / 2]), ms(painted.front()), ms(painted.back()), ms(first), targetMs, actionAlone,
            ms(acted[acted.size() / 2]));
    }
};

bool openFolders(PaintClock& app, const std::string& parent, int runs)
{
    std::ostringstream season;
    season << std::ifstream(RANQOR_EXAMPLES "/season.csv", std::ios::binary).rdbuf();
    const std::string folders[2] = {parent + "/a", parent + "/b"};
    for (const std::string& folder : folders)
        makeFolder(folder, season.str());

    TQelDirectoryListBox* dirs = Form1->QelDirectoryListBox1;
    Times times;
    for (int run = 0; run < runs; ++run) {
        app.timeToPainted([&] { dirs->SetDirectory(parent); });
        const std::string& target = folders[run % 2];
        int item = 0;
        while (item < dirs->Items().Count() && dirs->ItemPath(item) != target)
            ++item;
        const auto [acted, painted] = app.timeToPainted([&] { dirs->OpenItem(item); });
        if (painted < 0 || dirs->Directory() != target || Form1->QelFileListBox1->Items().Count() != 1000
            || Form1->QelLabel1->Caption() != QStringLiteral("Race00000.csv")
            || Form1->QelRichEdit1->Document().Lines().Count() < 2) {
            std::fprintf(stderr, "run %d: the folder's first file was not shown\n", run);
            return false;
        }
        times.acted.push_back(acted);
        times.painted.push_back(painted);
    }
    times.print("open a folder of 10,000 files (1,000 *.csv) until its first file is shown", "opening", 50);
    return true;
}

bool writeFullFile(PaintClock& app, const QTemporaryDir& dir, int runs, const char* given)
{
    const QString file = given ? QString::fromLocal8Bit(given) : dir.filePath(QStringLiteral("full.csv"));
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_results_display");
    if (!given && QProcess::execute(writer, {QStringLiteral("--write-full-capacity"), file}) != 0) {
        std::fprintf(stderr, "%s could not write the full-capacity file\n", qPrintable(writer));
        return false;
    }
    const std::string path = QFile::encodeName(file).toStdString();
    app.timeToPainted([] { Form1->QelRichEdit1->Clear(); });
    Times times;
    for (int run = 0; run < runs; ++run) {
        const auto [acted, painted] = app.timeToPainted([&] { Form1->WritelnResults(path); });
        if (painted < 0) {
            std::fprintf(stderr, "run %d: the view was not painted\n", run);
            return false;
        }
        times.acted.push_back(acted);
        times.painted.push_back(painted);
    }
    const RichEditDocument& doc = Form1->QelRichEdit1->Document();
    const std::string what = "WritelnResults of a full-capacity file (" + std::to_string(doc.Lines().Count())
        + " lines, " + std::to_string(doc.Length()) + " characters) to the window painted";
    times.print(what.c_str(), "WritelnResults", 16);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 40;
    const char* file = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--file") == 0)
            file = argv[++i];
    }
    QTemporaryDir dir;
    setenv("HOME", qPrintable(dir.path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(dir.path()), 1);
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PaintClock app(argc, argv);

    Application.Initialize();
    Application.SetTitle("Ranqor");
    Application.CreateForm(Form1);
    Form1->show();
    app.watched = Form1->QelRichEdit1->viewport();
    app.processEvents();

    const bool ok = openFolders(app, QFile::encodeName(dir.path()).toStdString() + "/folders", runs)
        && writeFullFile(app, dir, runs, file);
    delete Form1;
    return ok ? 0 : 1;
}
