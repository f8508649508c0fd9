#pragma once

#include <string>
#include <string_view>

class Exception;
struct CharAttributes;
class RichEditDocument;

// A results view's document written out for a terminal, a browser or a
// program. Every output is UTF-8. Only CR LF separates lines, as in the view.
//
// Text from a file may hold control characters (escape, bell, ...). Where it
// can reach a terminal they are shown as their pictures (U+2400 to U+2421;
// tab stays a tab, a C1 control shows as U+FFFD), so a file cannot recolour,
// retitle or clear the terminal or set its clipboard. The direction controls
// and marks (U+202A to U+202E, U+2066 to U+2069, U+200E, U+200F, U+061C) are
// shown there as an escape naming them ("⟨U+202E⟩"), so a terminal that
// reorders bidirectional text cannot make a line read other than it holds.

// What becomes of control characters in text from outside.
enum class Controls {
    Kept, // as they are: the text is data for another program
    Shown, // as their pictures and escapes: the text goes to a terminal
};

// Shown when the open file `fd` is a terminal, kept otherwise.
Controls ControlsFor(int fd);

// The plain lines, each ended by "\n".
std::string RenderText(const RichEditDocument& doc, Controls controls);

// The lines with true-colour escape codes: the colour of each run on the
// view's background, bold, italic, underline and strike-out; text in the
// automatic colour keeps the terminal's own colours. Control characters are
// always shown: this format is made for a terminal.
std::string RenderAnsi(const RichEditDocument& doc);

// One standalone, fixed-pitch HTML page with a span per run of attributes.
// Control characters, which HTML does not allow, are shown, in the title too.
// Every line is left to right and every field of it (as the document's
// writer marked them; a line without fields is one, left to right) an
// isolate of its own: its direction controls stay but act inside the field
// only. Every line has one height.
std::string RenderHtml(const RichEditDocument& doc, std::string_view title);
// The CSS of a run's colour and styles ("color:#ff0000;font-weight:bold;"),
// empty for the automatic colour without styles; and a character escaped
// for HTML text or an attribute value.
std::string HtmlStyleOf(const CharAttributes& attributes);
void AppendHtmlEscaped(std::string& out, char32_t c);

// One JSON object: {"text", "runs": [{"start", "end", "color", "style"}],
// "lineCount", "caret", "error": null or {"class", "message"}}. Positions
// count characters, as the view does. The text and message are exact; every
// control character in them is written as a \u escape, so the output holds none.
std::string RenderJson(const RichEditDocument& doc, const Exception* error);

// UTF-8 text from outside (a file name, an argument, an error message that
// quotes a file) for a terminal: control characters shown, and bytes that are
// no UTF-8 as U+FFFD. Kept: unchanged.
std::string Utf8Text(std::string_view utf8, Controls controls);

// A JSON string of the text, quoted: exact, with every control character as
// a \u escape. UTF-8 text that is not valid gives U+FFFD for the bad bytes.
void AppendJsonString(std::string& out, std::u32string_view text);
void AppendJsonString(std::string& out, std::string_view utf8);
