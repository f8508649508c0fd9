// Arbitrary bytes as a results file, rendered in every output format of
// ranqor-render. Findings: output that is not UTF-8; a control character in
// what goes to a terminal or a browser (ANSI only for its own colour codes);
// HTML whose tags do not nest; JSON that does not parse or says otherwise
// than the document.

#include "fuzz/support/InputFile.h"
#include "fuzz/support/Require.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The next character of UTF-8 text, strictly (no overlong forms, surrogates
// or values past U+10FFFF); nothing at a byte that does not begin one.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + static_cast<std::size_t>(length) > text.size())
        return std::nullopt;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    pos += static_cast<std::size_t>(length);
    return c;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Valid UTF-8 whose only controls are line feeds and tabs; with ansi, also
// the colour codes ESC [ digits and semicolons m.
void requireSafe(std::string_view text, bool ansi)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const auto c = nextUtf8(text, pos);
        require(c.has_value());
        if (!isControl(*c) || *c == U'\n' || *c == U'\t')
            continue;
        require(ansi && *c == 0x1B && at + 1 < text.size() && text[at + 1] == '[');
        pos = at + 2;
        while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == ';'))
            ++pos;
        require(pos < text.size() && text[pos] == 'm');
        ++pos;
    }
}

// The page's body holds text, the four entities, spans that nest and field
// isolates (<bdi>) that hold spans but no other isolate; every direction
// isolate opened inside a field is closed inside it.
void requireWellFormedHtml(std::string_view page)
{
    const std::string_view open = "<pre dir=\"ltr\">";
    const std::string_view close = "</pre>\n</body>\n</html>\n";
    const auto start = page.find(open);
    require(start != std::string_view::npos && page.ends_with(close));
    require(page.substr(0, start).find("</title>") != std::string_view::npos);
    const std::string_view title = page.substr(0, page.find("</title>"));
    require(title.substr(title.find("<title>") + 7).find_first_of("<>") == std::string_view::npos);
    std::string_view body = page.substr(start + open.size(), page.size() - close.size() - start - open.size());
    int depth = 0;
    bool inField = false;
    int isolates = 0; // opened and not yet closed inside the field
    while (!body.empty()) {
        if (body.front() == '<') {
            if (body.starts_with("</span>")) {
                require(--depth >= 0);
                body.remove_prefix(7);
                continue;
            }
            // A line without fields is one, left to right.
            if (body.starts_with("<bdi>") || body.starts_with("<bdi dir=\"ltr\">")) {
                require(!inField && depth == 0);
                inField = true;
                isolates = 0;
                body.remove_prefix(body.find('>') + 1);
                continue;
            }
            if (body.starts_with("</bdi>")) {
                require(inField && depth == 0 && isolates == 0);
                inField = false;
                body.remove_prefix(6);
                continue;
            }
            const std::string_view span = "<span style=\"";
            require(body.starts_with(span));
            const auto end = body.find("\">");
            require(end != std::string_view::npos);
            require(body.substr(span.size(), end - span.size()).find_first_of("<>&\"") == std::string_view::npos);
            body.remove_prefix(end + 2);
            ++depth;
            continue;
        }
        if (body.front() == '&') {
            require(body.starts_with("&amp;") || body.starts_with("&lt;") || body.starts_with("&gt;")
                || body.starts_with("&quot;"));
        }
        require(body.front() != '>');
        // LRI, RLI and FSI open an isolate, PDI closes one (UTF-8 E2 81 A6 to A9).
        if (body.starts_with("\xE2\x81") && body.size() >= 3) {
            const auto third = static_cast<unsigned char>(body[2]);
            if (third >= 0xA6 && third <= 0xA8)
                ++isolates;
            if (third == 0xA9)
                require(--isolates >= 0);
            require(inField || (third < 0xA6 || third > 0xA9));
        }
        body.remove_prefix(1);
    }
    require(depth == 0 && !inField);
}

void requireJsonOfDocument(const std::string& json, const RichEditDocument& doc, const Exception* error)
{
    QJsonParseError parseError {};
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    require(parseError.error == QJsonParseError::NoError && parsed.isObject());
    const QJsonObject object = parsed.object();
    require(object.value(QStringLiteral("text")).toString() == ToQString(doc.Text()));
    require(object.value(QStringLiteral("lineCount")).toInt(-1) == doc.Lines().Count());
    require(object.value(QStringLiteral("caret")).toInt(-1) == doc.SelStart());
    require(object.value(QStringLiteral("runs")).toArray().size() == static_cast<qsizetype>(doc.Runs().size()));
    if (error) {
        const QJsonObject e = object.value(QStringLiteral("error")).toObject();
        require(e.value(QStringLiteral("message")).toString() == QString::fromStdString(error->Message()));
    } else {
        require(object.value(QStringLiteral("error")).isNull());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const InputFile input;
    RichEditDocument doc;
    std::optional<Exception> error;
    try {
        WritelnResults(doc, input.Holding(data, size));
    } catch (const Exception& e) {
        error = e;
    }
    const Exception* raised = error ? &*error : nullptr;

    // The input's first bytes stand in for a file name, which may be no UTF-8.
    const std::string_view title(reinterpret_cast<const char*>(data), size < 40 ? size : 40);

    requireSafe(RenderText(doc, Controls::Shown), false);
    requireSafe(RenderAnsi(doc), true);
    const std::string html = RenderHtml(doc, title);
    requireSafe(html, false);
    requireWellFormedHtml(html);
    const std::string json = RenderJson(doc, raised);
    requireSafe(json, false);
    requireJsonOfDocument(json, doc, raised);
    if (raised)
        requireSafe(Utf8Text(raised->Message(), Controls::Shown), false);
    requireSafe(Utf8Text(title, Controls::Shown), false);

    // Text for a pipe keeps every character; it is still UTF-8.
    const std::string kept = RenderText(doc, Controls::Kept);
    for (std::size_t pos = 0; pos < kept.size();)
        require(nextUtf8(kept, pos).has_value());
    return 0;
}
