// The results view from a filled document to its first finished paint, for a
// full-capacity document (~1,300 coloured lines, ~10,000 attribute runs), and
// the heap the view adds over the document.
//
//   bench_gui_view [--runs N] [--show SECONDS] [--arabic]
//
// --arabic writes names in Arabic (right to left, joined letters) instead.
// --show keeps the filled view on screen for a look at it (under Xvfb, say).

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/RichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchView final : public TRichEdit {
public:
    qint64 paintedAt = -1;
    const QElapsedTimer* clock = nullptr;

protected:
    void WMPaint(QPaintEvent* event) override
    {
        TRichEdit::WMPaint(event);
        if (paintedAt < 0 && clock)
            paintedAt = clock->nsecsElapsed();
    }
};

// Result lines as the results display writes them: place and time, a name in
// several colours and styles, the bracket field in plain text; until full.
bool g_arabic = false;

void fill(RichEditDocument& doc)
{
    static const char* const arabic[]
        = {"\u0645\u062D\u0645\u062F", "\u0639\u0644\u064A", "\u0641\u0627\u0637\u0645\u0629", "\u062D\u0633\u0646",
            "\u064A\u0648\u0633\u0641", "\u0645\u0631\u064A\u0645", "\u0639\u0645\u0631", "\u0644\u064A\u0644\u0649"};
    static const TColor colours[] = {clRed, clGreen, clBlue, clNavy, clMaroon, 0x008080, 0x800080, 0x0080FF, clGray};
    static const char* const names[] = {"Ivanov", "Petrova", "Sidorov", "\u041A\u043E\u0437\u043B\u043E\u0432", "Smith",
        "\u0411\u0435\u043B\u043A\u0438\u043D\u0430", "Nakamura", "Lehtonen"};
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    doc.Clear();
    try {
        for (int place = 1;; ++place) {
            char head[40];
            std::snprintf(head, sizeof head, "%4d %2d:%02d.%03d  ", place, 30 + place / 60, place % 60, place % 1000);
            doc.SelAttributes().SetColor(clBlack);
            doc.SelAttributes().SetStyle({});
            doc.SetSelText(head);
            for (int part = 0; part < 5; ++part) {
                doc.SelAttributes().SetColor(colours[next() % std::size(colours)]);
                TFontStyles style;
                const unsigned s = next();
                if (s & 1)
                    style.Include(TFontStyle::fsBold);
                if (s & 2)
                    style.Include(TFontStyle::fsItalic);
                if ((s & 12) == 4)
                    style.Include(TFontStyle::fsUnderline);
                if ((s & 12) == 8)
                    style.Include(TFontStyle::fsStrikeOut);
                doc.SelAttributes().SetStyle(style);
                const std::u32string word = FromUtf8((g_arabic ? arabic : names)[next() % std::size(names)]);
                doc.SetSelText(part % 2 ? word.substr(0, 2) : word.substr(0, 5));
            }
            doc.SelAttributes().SetColor(clWindowText);
            doc.SelAttributes().SetStyle({});
            doc.SetSelText(" [Club " + std::to_string(place % 97) + "]");
            doc.Lines().Add("");
        }
    } catch (const EOutOfResources&) {
        // Full: the results display stops here too.
    }
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

double ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

// Shows a fresh view of a full document and returns the time from show() to
// the end of its first paint, in nanoseconds.
qint64 firstPaint(std::size_t* viewHeap)
{
    const std::size_t before = heapInUse();
    auto view = std::make_unique<BenchView>();
    view->resize(421, 237);
    fill(view->Document());
    QCoreApplication::processEvents(); // the document's change notification
    QElapsedTimer clock;
    view->clock = &clock;
    clock.start();
    view->show();
    while (view->paintedAt < 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 result = view->paintedAt;
    if (viewHeap)
        *viewHeap = heapInUse() - before;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    int runs = 20;
    int showSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--arabic") == 0)
            g_arabic = true;
        else if (i + 1 == argc)
            break;
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--show") == 0)
            showSeconds = std::atoi(argv[++i]);
    }

    {
        RichEditDocument doc;
        fill(doc);
        std::printf("document: %d characters, %d lines, %zu runs (platform %s)\n", doc.Length(), doc.Lines().Count(),
            doc.Runs().size(), qPrintable(QGuiApplication::platformName()));
    }

    if (showSeconds > 0) {
        TRichEdit view;
        view.setWindowTitle(QStringLiteral("view"));
        view.resize(421, 237); // the view's size in the main window
        fill(view.Document());
        // One long line, so the horizontal scroll bar has something to show.
        view.Document().SetSelection(0, 100);
        view.SetSelText(std::string(95, '-') + "|");
        // What the first lines should look like, for comparing with the screen.
        const RichEditDocument& doc = view.Document();
        view.Document().ForEachRun(0, doc.LineStarts()[4], [&](int from, int to, const CharAttributes& a) {
            std::printf("%5d-%-5d %-8s %c%c%c%c \"%s\"\n", from, to,
                a.autoColor ? "auto" : qPrintable(QStringLiteral("%1").arg(a.color, 6, 16, QLatin1Char('0'))),
                a.style.Contains(TFontStyle::fsBold) ? 'B' : '-', a.style.Contains(TFontStyle::fsItalic) ? 'I' : '-',
                a.style.Contains(TFontStyle::fsUnderline) ? 'U' : '-',
                a.style.Contains(TFontStyle::fsStrikeOut) ? 'S' : '-',
                qPrintable(
                    ToQString(doc.Text().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)))));
        });
        view.Document().SetSelection(150, 210);
        view.show();
        view.activateWindow();
        view.setFocus();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < showSeconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return 0;
    }

    // The document alone, for the memory the view adds over it.
    const std::size_t docBefore = heapInUse();
    auto doc = std::make_unique<RichEditDocument>();
    fill(*doc);
    const std::size_t docHeap = heapInUse() - docBefore;
    doc.reset();

    std::vector<qint64> times;
    std::size_t coldHeap = 0;
    std::size_t warmHeap = 0;
    for (int i = 0; i < runs; ++i)
        times.push_back(firstPaint(i == 0 ? &coldHeap : i == 1 ? &warmHeap : nullptr));
    const qint64 cold = times.front();
    std::sort(times.begin() + (runs > 1 ? 1 : 0), times.end());
    const qint64 median = times[static_cast<std::size_t>((runs > 1 ? 1 : 0) + (runs - (runs > 1 ? 1 : 0)) / 2)];
    std::printf("show to first finished paint: first run %.2f ms, median of the others %.2f ms, worst %.2f ms "
                "(target <= 16 ms)\n",
        ms(cold), ms(median), ms(times.back()));

    // Sink writes of a whole full-capacity file into a shown view, to painted.
    BenchView view;
    view.resize(421, 237);
    view.show();
    QCoreApplication::processEvents();
    std::vector<qint64> writes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        view.clock = &clock;
        view.paintedAt = -1;
        clock.start();
        fill(view.Document());
        while (view.paintedAt < 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        writes.push_back(view.paintedAt);
    }
    std::sort(writes.begin(), writes.end());
    // The same writes into a document that no view shows: what the view adds
    // to a rewrite is the difference.
    std::vector<qint64> fills;
    for (int i = 0; i < runs; ++i) {
        RichEditDocument alone;
        QElapsedTimer clock;
        clock.start();
        fill(alone);
        fills.push_back(clock.nsecsElapsed());
    }
    std::sort(fills.begin(), fills.end());
    std::printf("sink writes of a full file to painted: median %.2f ms, worst %.2f ms (the writes alone, no view: "
                "median %.2f ms)\n",
        ms(writes[writes.size() / 2]), ms(writes.back()), ms(fills[fills.size() / 2]));

    const auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    std::printf("heap: document alone %.2f MB; shown view with document %.2f MB on the first run (font caches "
                "included), %.2f MB after; view over document %.2f MB first, %.2f MB after (target <= 10 MB)\n",
        mb(docHeap), mb(coldHeap), mb(warmHeap), mb(coldHeap) - mb(docHeap), mb(warmHeap) - mb(docHeap));
    return 0;
}
