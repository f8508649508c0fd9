/*
 * Writes a RichEditDocument out as plain text, ANSI-coloured text, an HTML page or a JSON object.
 * Each renderer walks the document's characters and treats only CR LF as a line break. The
 * coloured formats walk its attribute runs, so each stretch of text takes its run's SGR codes or
 * CSS. For HTML, fieldRoles marks every position as a field start, a position inside a field or a
 * separator, and HtmlFieldWriter turns those roles into <bdi> and <span> tags while balancing
 * isolate controls.
 */
#include "results/RenderFormats.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unicode/uchar.h>
#include <unistd.h>
#include <vector>

namespace {

bool isControl(char32_t c)
{
    // C0 controls, DEL and the C1 range, that is U+0000 to U+001F and U+007F to U+009F.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The view's only line break: CR LF.
bool isLineBreakAt(const std::u32string& text, std::size_t pos)
{
    return text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
}

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(TColor color)
{
    // Unpacks 0x00BBGGRR: 0x0080FF gives r 255, g 128, b 0.
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

std::string sgrOf(const CharAttributes& a)
{
    std::string codes;
    auto add = [&](const std::string& code) {
        if (!codes.empty())
            codes += ';';
        codes += code;
    };
    if (!a.autoColor) {
        const Rgb fg = rgbOf(a.color);
        // Explicit colours were chosen for the view's background; black text
        // must stay readable on a dark terminal too.
        const Rgb bg = rgbOf(ColorToRGB(clWindow));
        // SGR 38;2 and 48;2 set the true-colour foreground and background; for example, red on a
        // white window colour gives 38;2;255;0;0;48;2;255;255;255.
        add("38;2;" + std::to_string(fg.r) + ';' + std::to_string(fg.g) + ';' + std::to_string(fg.b));
        add("48;2;" + std::to_string(bg.r) + ';' + std::to_string(bg.g) + ';' + std::to_string(bg.b));
    }
    if (a.style.Contains(TFontStyle::fsBold))
        add("1");
    if (a.style.Contains(TFontStyle::fsItalic))
        add("3");
    if (a.style.Contains(TFontStyle::fsUnderline))
        add("4");
    if (a.style.Contains(TFontStyle::fsStrikeOut))
        add("9");
    // Empty for the automatic colour with no styles, so such runs emit no escape at all.
    return codes.empty() ? std::string() : "\x1b[" + codes + "m";
}

std::string hexColor(TColor color)
{
    const Rgb c = rgbOf(color);
    // Eight bytes hold '#', six hex digits and the terminating NUL.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// What each position of the text is to the HTML: the start of a field, a
// character inside one, or a separator between fields. A line with fields
// (as its writer marked them) has them apart; a line without is one field,
// laid out left to right.
enum class FieldRole : std::uint8_t { Separator, Start, StartLeftToRight, Inside };

std::vector<FieldRole> fieldRoles(const RichEditDocument& doc)
{
    const std::u32string& text = doc.Text();
    std::vector<FieldRole> roles(text.size(), FieldRole::Separator);
    const std::vector<int> starts = doc.LineStarts();
    for (std::size_t line = 0; line < starts.size(); ++line) {
        const int start = starts[line];
        // Each line's end leaves out its CR LF, hence the minus 2; the last line runs to the end
        // of the document.
        const int end = line + 1 < starts.size() ? starts[line + 1] - 2 : doc.Length();
        // Empty lines get no field, so their positions stay Separator.
        if (start == end)
            continue;
        std::vector<std::pair<int, int>> fields = doc.Fields(start, end);
        const bool plain = fields.empty();
        if (plain)
            fields.emplace_back(start, end);
        for (const auto& [from, to] : fields) {
            // Inside is written first so that the start role overwrites only the first position;
            // characters between fields keep Separator.
            std::fill(roles.begin() + from, roles.begin() + to, FieldRole::Inside);
            roles[static_cast<std::size_t>(from)] = plain ? FieldRole::StartLeftToRight : FieldRole::Start;
        }
    }
    return roles;
}

constexpr char32_t kLri = 0x2066;
constexpr char32_t kPdi = 0x2069;

bool isIsolateInitiator(char32_t c)
{
    // LRI, RLI and FSI (U+2066 to U+2068); PDI at U+2069 closes any of them.
    return c >= 0x2066 && c <= 0x2068;
}

// Writes the lines of an HTML page with every field in an isolate of its own
// (a <bdi>) and the attributes as spans inside it, so no direction control and
// no right-to-left text reaches past the field it stands in. A browser lays an
// isolate out as if its bounds were FSI and PDI characters: a PDI in the text
// that has no opener of its own would end the field's isolate early, and an
// opener without its PDI would swallow the field's end. So a lone PDI gets an
// empty isolate of its own, and what the field leaves open is closed at its
// end; the characters themselves stay.
class HtmlFieldWriter final {
public:
    explicit HtmlFieldWriter(std::string& out)
        : m_out(out)
    {
    }

    void Put(char32_t c, const std::string& css, FieldRole role)
    {
        // Any position that is not Inside ends the current field, so a Separator sits outside
        // every <bdi>; endField returns at once when no field is open.
        if (role != FieldRole::Inside)
            endField();
        if (role == FieldRole::Start || role == FieldRole::StartLeftToRight)
            startField(role == FieldRole::StartLeftToRight);
        // A new span opens only when the CSS changes or no span is open. startField has already
        // closed any span, so a span never crosses a <bdi> boundary.
        if (!m_spanOpen || css != m_css) {
            endRun();
            if (!css.empty()) {
                m_out += "<span style=\"" + css + "\">";
                m_spanOpen = true;
                m_css = css;
            }
        }
        if (m_inField) {
            // Worked example: in a field holding "a", PDI, "b" with no opener, an LRI is written
            // before the PDI so that the two close each other and the field's own isolate
            // survives. After an LRI in the text, the count rises by one and a later PDI brings it
            // back down.
            if (c == kPdi && m_openIsolates == 0)
                AppendUtf8(m_out, kLri);
            else if (c == kPdi)
                --m_openIsolates;
            else if (isIsolateInitiator(c))
                ++m_openIsolates;
        }
        // The character itself is always written, after any LRI inserted above.
        AppendHtmlEscaped(m_out, ControlPicture(c));
    }

    void LineBreak()
    {
        // The field and span are closed before the newline, so no tag spans two lines.
        Finish();
        m_out.push_back('\n');
    }

    void Finish()
    {
        endField();
        endRun();
    }

private:
    void endRun()
    {
        if (m_spanOpen)
            m_out += "</span>";
        m_spanOpen = false;
        m_css.clear();
    }

    void endField()
    {
        if (!m_inField)
            return;
        // One PDI is written for each opener left unclosed inside the field, so the field's end is
        // not swallowed.
        for (; m_openIsolates > 0; --m_openIsolates)
            AppendUtf8(m_out, kPdi);
        endRun();
        m_out += "</bdi>";
        m_inField = false;
    }

    void startField(bool leftToRight)
    {
        endRun();
        m_out += leftToRight ? "<bdi dir=\"ltr\">" : "<bdi>";
        m_inField = true;
    }

    std::string& m_out;
    bool m_inField = false;
    bool m_spanOpen = false;
    std::string m_css;
    std::size_t m_openIsolates = 0;
};

} // namespace

Controls ControlsFor(int fd)
{
    // isatty returns non-zero only for a descriptor open on a terminal.
    return ::isatty(fd) ? Controls::Shown : Controls::Kept;
}

std::string Utf8Text(std::string_view utf8, Controls controls)
{
    // Kept returns the bytes untouched, invalid UTF-8 included; only Shown decodes the text.
    if (controls == Controls::Kept)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : FromUtf8(utf8))
        AppendShown(out, c);
    return out;
}

std::string RenderText(const RichEditDocument& doc, Controls controls)
{
    const std::u32string& text = doc.Text();
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        // CR LF becomes a single "\n" and both characters are consumed; a lone CR or LF is treated
        // as an ordinary character.
        if (isLineBreakAt(text, pos)) {
            out.push_back('\n');
            ++pos;
            continue;
        }
        if (controls == Controls::Shown)
            AppendShown(out, text[pos]);
        else
            AppendUtf8(out, text[pos]);
    }
    // An empty document gives an empty string; any other output ends with "\n".
    if (!out.empty() && out.back() != '\n')
        out.push_back('\n');
    return out;
}

std::string RenderAnsi(const RichEditDocument& doc)
{
    const std::u32string& text = doc.Text();
    std::string out;
    out.reserve(text.size() * 2);
    bool open = false; // an escape sequence is in effect and needs a reset
    for (const RichEditDocument::Run& run : doc.Runs()) {
        const std::string sgr = sgrOf(run.attributes);
        // A run's codes are written lazily, at its first visible character and again after each
        // line break, so every line starts with its own codes and ends reset.
        bool started = false;
        for (std::size_t pos = static_cast<std::size_t>(run.start); pos < static_cast<std::size_t>(run.end);) {
            if (isLineBreakAt(text, pos)) {
                // The reset comes before the newline so that colours do not spill onto the
                // terminal's next line.
                if (open)
                    out += "\x1b[0m";
                open = false;
                started = false;
                out.push_back('\n');
                pos += 2;
                continue;
            }
            if (!started) {
                // The previous run's codes are reset before the new ones are written, so
                // attributes never build up across runs.
                if (open)
                    out += "\x1b[0m";
                out += sgr;
                open = !sgr.empty();
                started = true;
            }
            AppendShown(out, text[pos]);
            ++pos;
        }
    }
    if (open)
        out += "\x1b[0m";
    if (!out.empty() && out.back() != '\n')
        out.push_back('\n');
    return out;
}

std::string RenderHtml(const RichEditDocument& doc, std::string_view title)
{
    const std::u32string& text = doc.Text();
    // The page takes its colours from the current system table entries for clWindow and
    // clWindowText.
    const std::string background = hexColor(ColorToRGB(clWindow));
    const std::string windowText = hexColor(ColorToRGB(clWindowText));

    std::string out = "<!DOCTYPE html>\n<html dir=\"ltr\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    for (char32_t c : FromUtf8(title))
        AppendHtmlEscaped(out, ControlPicture(c));
    out += "</title>\n<style>\n"
           "body { margin: 0; background: "
        + background
        + "; }\n"
          "pre { margin: 8px; color: "
        + windowText
        + "; font-family: \"Liberation Mono\", \"Courier New\", monospace; font-size: 11px; "
          // One height for every line, as in the view, whatever face a
          // name's script is drawn in.
          "line-height: 13px; }\n"
          "</style>\n</head>\n<body>\n<pre dir=\"ltr\">";
    // roles is indexed by text position, so it must cover every position the runs span.
    const std::vector<FieldRole> roles = fieldRoles(doc);
    HtmlFieldWriter writer(out);
    for (const RichEditDocument::Run& run : doc.Runs()) {
        const std::string css = HtmlStyleOf(run.attributes);
        for (std::size_t pos = static_cast<std::size_t>(run.start); pos < static_cast<std::size_t>(run.end);) {
            if (isLineBreakAt(text, pos)) {
                writer.LineBreak();
                pos += 2;
                continue;
            }
            writer.Put(text[pos], css, roles[pos]);
            ++pos;
        }
    }
    // Closes whatever field and span the last line left open, before </pre> is written.
    writer.Finish();
    out += "</pre>\n</body>\n</html>\n";
    return out;
}

std::string RenderJson(const RichEditDocument& doc, const Exception* error)
{
    std::string out = "{\"text\":";
    AppendJsonString(out, doc.Text());
    out += ",\"runs\":[";
    bool first = true;
    for (const RichEditDocument::Run& run : doc.Runs()) {
        if (!first)
            out.push_back(',');
        first = false;
        const CharAttributes& a = run.attributes;
        // start and end count UTF-32 characters, as the view does, not UTF-8 bytes.
        out += "{\"start\":" + std::to_string(run.start) + ",\"end\":" + std::to_string(run.end) + ",\"color\":";
        // null marks the automatic colour; otherwise the raw TColor integer is written.
        out += a.autoColor ? std::string("null") : std::to_string(a.color);
        out += ",\"style\":[";
        // In the order of their names.
        const std::pair<TFontStyle, const char*> names[]
            = {{TFontStyle::fsBold, "bold"}, {TFontStyle::fsItalic, "italic"}, {TFontStyle::fsStrikeOut, "strikeout"},
                {TFontStyle::fsUnderline, "underline"}};
        bool firstStyle = true;
        for (const auto& [flag, name] : names) {
            if (!a.style.Contains(flag))
                continue;
            out += firstStyle ? "\"" : ",\"";
            out += name;
            out += "\"";
            firstStyle = false;
        }
        out += "]}";
    }
    out += "],\"lineCount\":" + std::to_string(doc.Lines().Count());
    out += ",\"caret\":" + std::to_string(doc.SelStart());
    out += ",\"error\":";
    // The error object appears only when an error is passed; its class and message get the same
    // escaping as the text.
    if (error) {
        out += "{\"class\":";
        AppendJsonString(out, error->ClassName());
        out += ",\"message\":";
        AppendJsonString(out, error->Message());
        out += "}";
    } else {
        out += "null";
    }
    out += "}\n";
    return out;
}

void AppendJsonString(std::string& out, std::u32string_view text)
{
    out.push_back('"');
    for (char32_t c : text) {
        switch (c) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\t':
            out += "\\t";
            break;
        default:
            // Invisible format characters too (U+FEFF, U+200B, ...): some
            // parsers drop them from a string, none drops their escape.
            if (isControl(c) || (c >= 0xAD && u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR) || c == 0x2028
                || c == 0x2029) {
                // Sixteen bytes hold the twelve characters of a surrogate-pair escape plus the
                // NUL.
                char buf[16];
                if (c > 0xFFFF)
                    std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xD7C0 + (static_cast<unsigned>(c) >> 10),
                        0xDC00 + (static_cast<unsigned>(c) & 0x3FF));
                else
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                AppendUtf8(out, c);
            }
        }
    }
    out.push_back('"');
}

void AppendJsonString(std::string& out, std::string_view utf8)
{
    // Decodes to UTF-32 and escapes through the overload above.
    AppendJsonString(out, FromUtf8(utf8));
}

std::string HtmlStyleOf(const CharAttributes& a)
{
    std::string css;
    if (!a.autoColor)
        css += "color:" + hexColor(a.color) + ";";
    if (a.style.Contains(TFontStyle::fsBold))
        css += "font-weight:bold;";
    if (a.style.Contains(TFontStyle::fsItalic))
        css += "font-style:italic;";
    const bool underline = a.style.Contains(TFontStyle::fsUnderline);
    const bool strikeOut = a.style.Contains(TFontStyle::fsStrikeOut);
    // Underline and strike-out share one property, so both together give
    // "text-decoration:underline line-through;".
    if (underline || strikeOut)
        css += std::string("text-decoration:") + (underline ? "underline" : "") + (underline && strikeOut ? " " : "")
            + (strikeOut ? "line-through" : "") + ";";
    return css;
}

void AppendHtmlEscaped(std::string& out, char32_t c)
{
    // Escaping the double quote makes the result usable inside a double-quoted attribute value as
    // well as in text.
    switch (c) {
    case U'&':
        out += "&amp;";
        break;
    case U'<':
        out += "&lt;";
        break;
    case U'>':
        out += "&gt;";
        break;
    case U'"':
        out += "&quot;";
        break;
    default:
        AppendUtf8(out, c);
    }
}
