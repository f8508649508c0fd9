// Finding text in a full results view, and drawing a full view's pages as a
// PDF (what both the export and printing draw).
//
//   bench_gui_find_export [benchmark options]

#include "GuiBenchmarkMain.h"
#include "features/export/ResultsPages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextSearch.h"
#include "platform/widgets/RichEdit.h"

#include <QBuffer>
#include <QPdfWriter>
#include <memory>
#include <string>

namespace {

// Coloured, partly Cyrillic result lines until the view's capacity is reached.
void fill(RichEditDocument& doc)
{
    // Names cycle by place % 5, colours by place % 4 and italic falls on every third place: place
    // 3, say, gets names[3], colours[3] (clMaroon) and italic.
    static const char* const names[] = {"Ann Lee", "\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432",
        "Joanna Berg", "\u0401\u043B\u043A\u0438\u043D", "Mirek Ostravan"};
    static const TColor colours[] = {clRed, clBlue, clGreen, clMaroon};
    doc.Clear();
    try {
        // The loop has no end condition and is left only when the document throws EOutOfResources
        // at its capacity.
        for (int place = 1;; ++place) {
            doc.SelAttributes().SetColor(clBlack);
            doc.SetSelText(std::to_string(place) + "   01:02:" + std::to_string(10 + place % 50) + ".123   ");
            doc.SelAttributes().SetColor(colours[place % 4]);
            doc.SelAttributes().SetStyle(place % 3 ? TFontStyles {} : TFontStyles {TFontStyle::fsItalic});
            doc.SetSelText(names[place % 5]);
            // Colour and style go back to plain before the tail is added, so only the name carries
            // its record's colour and italic.
            doc.SelAttributes().SetColor(clWindowText);
            doc.SelAttributes().SetStyle({});
            doc.Lines().Add("   (RDG)");
        }
    } catch (const EOutOfResources&) {
        // Full.
    }
}

// Kept at namespace scope so that all benchmarks share one filled view; main's cleanUp releases it
// while the QApplication still exists.
std::unique_ptr<TRichEdit> g_view;

TRichEdit& fullView()
{
    // Built and filled on first use, which happens before any timed loop, so the fill is never
    // timed.
    if (!g_view) {
        g_view = std::make_unique<TRichEdit>();
        fill(g_view->Document());
    }
    return *g_view;
}

void BM_FindIgnoringCase(benchmark::State& state, std::u32string needle)
{
    const std::u32string& text = fullView().Document().Text();
    std::size_t found = 0;
    for (auto _ : state) {
        const auto matches = FindIgnoringCase(text, needle);
        // Only the last iteration's count is kept for the counter; DoNotOptimize keeps the matches
        // from being discarded.
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
    state.counters["chars"] = static_cast<double>(text.size());
}
// A single common letter gives many matches; the other needles differ in case from the text, such
// as the lowercase Cyrillic surname.
BENCHMARK_CAPTURE(BM_FindIgnoringCase, one_letter, std::u32string(U"a"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindIgnoringCase, a_name, std::u32string(U"joanna"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindIgnoringCase, cyrillic, std::u32string(U"\u043F\u0435\u0442\u0440\u043E\u0432"))
    ->Unit(benchmark::kMicrosecond);
// The field's longest text, nearly matching everywhere: the search's worst case.
void BM_FindWorstCase(benchmark::State& state)
{
    const std::u32string text(RichEditDocument::kCapacity, U'a');
    // The needle starts with 'b' and the text holds only 'a', so no match is ever found.
    const std::u32string needle = U"b" + std::u32string(255, U'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(FindIgnoringCase(text, needle).size());
}
BENCHMARK(BM_FindWorstCase)->Unit(benchmark::kMillisecond);

void BM_PdfPages(benchmark::State& state)
{
    TRichEdit& view = fullView();
    int pages = 0;
    qsizetype size = 0;
    for (auto _ : state) {
        // A new in-memory buffer and writer for each run, so every iteration draws a complete PDF.
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // The page count from the last run is reported as a counter.
        pages = PaintResultsPages(view, QStringLiteral("full.csv"), writer);
        buffer.close();
        size = pdf.size();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PdfPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv, [] { g_view.reset(); });
}
