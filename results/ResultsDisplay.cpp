#include "results/ResultsDisplay.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Unicode.h"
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

// The value of a hexadecimal digit; -1 for any other character, every
// character outside ASCII included.
int hexDigitValue(char32_t c)
{
    return c < 0x80 ? HexDigitValue(static_cast<char>(c)) : -1;
}

// "$RGB": each digit 0..15 times 15, so a component is 0..225.
bool markupColor(char32_t red, char32_t green, char32_t blue, TColor& color)
{
    const int r = hexDigitValue(red);
    const int g = hexDigitValue(green);
    const int b = hexDigitValue(blue);
    if (r < 0 || g < 0 || b < 0)
        return false;
    color = r * 15 + 256 * (g * 15) + 65536 * (b * 15);
    return true;
}

} // namespace

void WritelnNik(RichEditDocument& view, std::u32string_view name)
{
    TTextAttributes& attributes = view.SelAttributes();
    append(view, U"   ");

    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] != U'$') {
            append(view, name.substr(i, 1));
            ++i;
            continue;
        }
        // A "$" as the last character is a code of its own that does nothing
        // (it falls to the colour branch below, which finds it cut short).
        const bool lastCharacter = i + 1 == name.size();
        std::size_t length = lastCharacter ? 1 : 2;
        switch (lastCharacter ? U'\0' : name[i + 1]) {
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
            append(view, U"$");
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
        if (options.gaps)
            raceTime += gaps.Next(time);

        attributes.SetColor(clBlack);
        attributes.SetPitch(TFontPitch::fpFixed);
        text.assign(place);
        text.append(U"   ");
        text.append(raceTime.begin(), raceTime.end()); // ASCII
        view.SetSelText(text);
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
