#include "results/RenderFormats.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"

#include <cstdio>
#include <unistd.h>

namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// What a terminal is given for a character that is not a line break: a
// control as its picture (U+2400 onwards, U+2421 for delete), a C1 control
// (the Cyrillic code page's one undefined byte decodes to one) as the
// replacement character. A tab moves the cursor harmlessly and stays.
char32_t shown(char32_t c)
{
    if (c == U'\t' || !isControl(c))
        return c;
    if (c < 0x20)
        return 0x2400 + c;
    return c == 0x7F ? 0x2421 : 0xFFFD;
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
    return codes.empty() ? std::string() : "\x1b[" + codes + "m";
}

std::string hexColor(TColor color)
{
    const Rgb c = rgbOf(color);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string cssOf(const CharAttributes& a)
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
    if (underline || strikeOut)
        css += std::string("text-decoration:") + (underline ? "underline" : "") + (underline && strikeOut ? " " : "")
            + (strikeOut ? "line-through" : "") + ";";
    return css;
}

void appendHtmlEscaped(std::string& out, char32_t c)
{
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

} // namespace

Controls ControlsFor(int fd)
{
    return ::isatty(fd) ? Controls::Shown : Controls::Kept;
}

std::string Utf8Text(std::string_view utf8, Controls controls)
{
    if (controls == Controls::Kept)
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : FromUtf8(utf8))
        AppendUtf8(out, shown(c));
    return out;
}

std::string RenderText(const RichEditDocument& doc, Controls controls)
{
    const std::u32string& text = doc.Text();
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (isLineBreakAt(text, pos)) {
            out.push_back('\n');
            ++pos;
            continue;
        }
        AppendUtf8(out, controls == Controls::Shown ? shown(text[pos]) : text[pos]);
    }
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
        bool started = false;
        for (std::size_t pos = static_cast<std::size_t>(run.start); pos < static_cast<std::size_t>(run.end);) {
            if (isLineBreakAt(text, pos)) {
                if (open)
                    out += "\x1b[0m";
                open = false;
                started = false;
                out.push_back('\n');
                pos += 2;
                continue;
            }
            if (!started) {
                if (open)
                    out += "\x1b[0m";
                out += sgr;
                open = !sgr.empty();
                started = true;
            }
            AppendUtf8(out, shown(text[pos]));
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
    const std::string background = hexColor(ColorToRGB(clWindow));
    const std::string windowText = hexColor(ColorToRGB(clWindowText));

    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    for (char32_t c : FromUtf8(title))
        appendHtmlEscaped(out, shown(c));
    out += "</title>\n<style>\n"
           "body { margin: 0; background: "
        + background
        + "; }\n"
          "pre { margin: 8px; color: "
        + windowText
        + "; font-family: \"Liberation Mono\", \"Courier New\", monospace; font-size: 11px; }\n"
          "</style>\n</head>\n<body>\n<pre>";
    for (const RichEditDocument::Run& run : doc.Runs()) {
        const std::string css = cssOf(run.attributes);
        if (!css.empty())
            out += "<span style=\"" + css + "\">";
        for (std::size_t pos = static_cast<std::size_t>(run.start); pos < static_cast<std::size_t>(run.end);) {
            if (isLineBreakAt(text, pos)) {
                out.push_back('\n');
                pos += 2;
                continue;
            }
            appendHtmlEscaped(out, shown(text[pos]));
            ++pos;
        }
        if (!css.empty())
            out += "</span>";
    }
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
        out += "{\"start\":" + std::to_string(run.start) + ",\"end\":" + std::to_string(run.end) + ",\"color\":";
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
            if (isControl(c)) {
                char buf[8];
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
    AppendJsonString(out, FromUtf8(utf8));
}
