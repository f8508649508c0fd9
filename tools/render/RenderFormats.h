#pragma once

#include <string>
#include <string_view>

class Exception;
class RichEditDocument;

// A results view's document written out for a terminal, a browser or a
// program. The document's bytes are Windows-1251 text; every output is UTF-8.

// The plain lines, each ended by "\n".
std::string RenderText(const RichEditDocument& doc);

// The lines with true-colour escape codes: the colour of each run on the
// view's background, bold, italic, underline and strike-out; text in the
// automatic colour keeps the terminal's own colours. Control characters are
// shown as their pictures, so a file cannot drive the terminal.
std::string RenderAnsi(const RichEditDocument& doc);

// One standalone, fixed-pitch HTML page with a span per run of attributes.
std::string RenderHtml(const RichEditDocument& doc, std::string_view title);

// One JSON object: {"text", "runs": [{"start", "end", "color", "style"}],
// "lineCount", "caret", "error": null or {"class", "message"}}.
std::string RenderJson(const RichEditDocument& doc, const Exception* error);

// A single-byte text (an error message) as UTF-8.
std::string DecodeToUtf8(std::string_view bytes);
