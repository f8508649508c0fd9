#include "results/ResultsDisplay.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "results/RaceTime.h"
#include "results/ResultsFile.h"
#include "results/ResultsRecord.h"

#include <algorithm>

namespace {

// A line longer than the view can hold can never be shown whole, so no more of
// it is read: memory and time stay bounded whatever the file holds. What was
// read is shown as far as the view takes it, and reading stops there as it
// stops when the view is full.
constexpr std::size_t kLongestLine = RichEditDocument::kCapacity;

// Shows where a quoted field was cut off.
constexpr std::string_view kEllipsis = "\u2026";

// The race time of a line that was cut off. With one comma in what was read,
// the time field runs on past the cut, longer than any view could show: it is
// quoted as far as it was read.
std::string cutLineRaceTime(const std::u32string& line, const ResultsRecord& record, const std::string& time)
{
    if (std::count(line.begin(), line.end(), U',') == 1)
        throw EConvertError::InvalidInteger(ToUtf8(record.name) + std::string(kEllipsis));
    return FormatRaceTime(time);
}

// Appending is setting the selected text to itself followed by the text;
// with nothing selected that inserts at the caret.
void append(RichEditDocument& view, std::u32string_view text)
{
    std::u32string selText = view.SelText();
    selText.append(text);
    view.SetSelText(selText);
}

// Shows a name's characters one per write in the styles its markup sets.
struct ViewSink {
    RichEditDocument& view;
    TTextAttributes& attributes;
    void Text(char32_t c) { append(view, std::u32string_view(&c, 1)); }
    void Color(TColor color) { attributes.SetColor(color); }
    void Style(TFontStyles style) { attributes.SetStyle(style); }
};

} // namespace

void WritelnNik(RichEditDocument& view, std::u32string_view name)
{
    // The name is a field of its own, spaces and all; so is what follows it.
    view.BreakField(view.SelStart());
    append(view, U"   ");
    ViewSink sink {view, view.SelAttributes()};
    WalkNameMarkup(name, sink);
    view.BreakField(view.SelStart());
}

void WritelnResults(RichEditDocument& view, const std::string& fileName, const ResultsOptions& options,
    std::optional<TextEncoding>* used)
{
    view.Clear();
    ResultsFile file(fileName, options.encoding); // closes itself when an exception leaves
    if (used)
        *used = file.Encoding();
    std::u32string line;
    std::u32string place;
    std::u32string text;
    TTextAttributes& attributes = view.SelAttributes();
    GapColumns gaps;

    while (!file.Eof()) {
        const bool wholeLine = file.ReadLine(line, kLongestLine);
        const ResultsRecord record = ResultsRecord::Split(line);
        place.assign(record.place);
        if (place.size() < 2)
            place.insert(0, 2 - place.size(), U' ');
        // The time is ASCII digits or it is invalid; its text is quoted in
        // the error as the characters it holds.
        const std::string time = ToUtf8(record.time);
        std::string raceTime = wholeLine ? FormatRaceTime(time) : cutLineRaceTime(line, record, time);
        const std::size_t timeLength = raceTime.size();
        if (options.gaps)
            raceTime += gaps.Next(time);

        attributes.SetColor(clBlack);
        attributes.SetPitch(TFontPitch::fpFixed);
        text.assign(place);
        text.append(U"   ");
        text.append(raceTime.begin(), raceTime.end()); // ASCII
        // The place, the time and the gap are fields of their own.
        const int lineStart = view.SelStart();
        view.SetSelText(text);
        view.BreakField(lineStart + static_cast<int>(place.size()));
        if (options.gaps)
            view.BreakField(lineStart + static_cast<int>(place.size() + 3 + timeLength));
        WritelnNik(view, record.name);
        attributes.SetColor(clBlack);
        attributes.SetStyle({});
        text.assign(U"   (");
        text.append(record.bracket);
        text.append(U")");
        append(view, text);
        if (!wholeLine)
            throw EOutOfResources::LineInsertion();
        view.Lines().Add(std::u32string_view());
    }
    file.Close();

    if (view.Lines().Count() == 0)
        view.Lines().Add(kNoRecordsNotice);
}
