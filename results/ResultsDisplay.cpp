#include "results/ResultsDisplay.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/SysUtils.h"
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

// Shows where a quoted field was cut off ("…" in the program's code page).
constexpr char kEllipsis = '\x85';

// The race time of a line that was cut off. With one comma in what was read,
// the time field runs on past the cut, longer than any view could show: it is
// quoted as far as it was read.
std::string cutLineRaceTime(const std::string& line, const ResultsRecord& record, const std::string& time)
{
    if (std::count(line.begin(), line.end(), ',') == 1)
        throw EConvertError::InvalidInteger(std::string(record.name) + kEllipsis);
    return FormatRaceTime(time);
}

// Appending is setting the selected text to itself followed by the text;
// with nothing selected that inserts at the caret.
void append(RichEditDocument& view, std::string_view text)
{
    std::string selText = view.SelText();
    selText.append(text);
    view.SetSelText(selText);
}

// "$RGB": each digit 0..15 times 15, so a component is 0..225.
bool markupColor(char red, char green, char blue, TColor& color)
{
    const int r = HexDigitValue(red);
    const int g = HexDigitValue(green);
    const int b = HexDigitValue(blue);
    if (r < 0 || g < 0 || b < 0)
        return false;
    color = r * 15 + 256 * (g * 15) + 65536 * (b * 15);
    return true;
}

} // namespace

void WritelnNik(RichEditDocument& view, std::string_view name)
{
    TTextAttributes& attributes = view.SelAttributes();
    append(view, "   ");

    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] != '$') {
            append(view, name.substr(i, 1));
            ++i;
            continue;
        }
        // A "$" as the last character is a code of its own that does nothing
        // (it falls to the colour branch below, which finds it cut short).
        const bool lastCharacter = i + 1 == name.size();
        std::size_t length = lastCharacter ? 1 : 2;
        switch (lastCharacter ? '\0' : name[i + 1]) {
        case 'i':
        case 'I':
            attributes.SetStyle({TFontStyle::fsItalic});
            break;
        case 's':
        case 'S':
            attributes.SetStyle({TFontStyle::fsUnderline});
            break;
        case 'g':
        case 'G':
            attributes.SetColor(clBlack);
            break;
        case 'z':
        case 'Z':
            attributes.SetColor(clBlack);
            attributes.SetStyle({});
            break;
        case 'm':
        case 'M':
        case 'n':
        case 'N':
        case 'w':
        case 'W':
            break;
        case '$':
            append(view, "$");
            break;
        default: {
            // A colour code: "$" and up to three more characters, as far as
            // the name reaches. Anything but three hexadecimal digits leaves
            // the colour as it is, and the characters are not shown either.
            length = std::min<std::size_t>(4, name.size() - i);
            TColor color = 0;
            if (length == 4 && markupColor(name[i + 1], name[i + 2], name[i + 3], color))
                attributes.SetColor(color);
            break;
        }
        }
        i += length;
    }
}

void WritelnResults(RichEditDocument& view, const std::string& fileName)
{
    view.Clear();
    ResultsFile file(fileName); // closes itself when an exception leaves
    std::string line;
    std::string place;
    std::string time;
    TTextAttributes& attributes = view.SelAttributes();

    while (!file.Eof()) {
        const bool wholeLine = file.ReadLine(line, kLongestLine);
        const ResultsRecord record = ResultsRecord::Split(line);
        place.assign(record.place);
        if (place.size() < 2)
            place.insert(0, 2 - place.size(), ' ');
        time.assign(record.time);
        const std::string raceTime = wholeLine ? FormatRaceTime(time) : cutLineRaceTime(line, record, time);

        attributes.SetColor(clBlack);
        attributes.SetPitch(TFontPitch::fpFixed);
        view.SetSelText(place + "   " + raceTime);
        WritelnNik(view, record.name);
        attributes.SetColor(clBlack);
        attributes.SetStyle({});
        append(view, "   (" + std::string(record.bracket) + ")");
        if (!wholeLine)
            throw EOutOfResources::LineInsertion();
        view.Lines().Add("");
    }
    file.Close();

    if (view.Lines().Count() == 0)
        view.Lines().Add(kNoRecordsNotice);
}
