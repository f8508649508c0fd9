#pragma once

#include "platform/core/TextEncoding.h"

#include <optional>
#include <string>
#include <string_view>

class RichEditDocument;

// The results display: a results file written into the results view's text
// document through its styled text sink. The main window's WritelnResults and
// WritelnNik call these with its view's document.

// The line shown when a file yields no record.
inline constexpr std::string_view kNoRecordsNotice = "Don`t choise file Ranqor BRV...";

// How a results file is read and shown, beyond the fixed layout.
struct ResultsOptions {
    // The file's encoding, or Automatic to decide it from the file.
    EncodingChoice encoding = EncodingChoice::Automatic;
    // A gap column after each race time: how far behind the first timed
    // record the record's time is (FormatGap, GapColumn).
    bool gaps = false;
};

// Clears view, then writes one line per record of the results file fileName:
// place (at least 2 wide), "   ", race time, "   ", the name with its markup,
// "   (", the bracket field, ")", a line break. A record is worked out in full
// before its first write, so it is written whole or not at all. With no record
// written, the notice line. Passes on EInOutError (open, read, close),
// EConvertError (invalid time field) and EOutOfResources (view full); what was
// written stays. The file is closed on every path. Every rule counts
// characters; fileName is the path's bytes. When `used` is given it receives
// the encoding the file was read in, as soon as that is decided (also when
// the reading then fails).
void WritelnResults(RichEditDocument& view, const std::string& fileName, const ResultsOptions& options = {},
    std::optional<TextEncoding>* used = nullptr);

// Appends "   " and then name one character per write, turning its markup
// codes into colour and style changes (WalkNameMarkup). Raises nothing.
void WritelnNik(RichEditDocument& view, std::u32string_view name);
