/*
 * Reads names through the markup walker, either to classify digits or to keep only the characters
 * a name shows.
 */
#include "results/NameMarkup.h"

#include "platform/core/SysUtils.h"

int name_markup::HexDigitValue(char32_t c)
{
    // Only ASCII is narrowed; without the check, U+0141 would narrow to 'A' and count as a hex
    // digit.
    return c < 0x80 ? ::HexDigitValue(static_cast<char>(c)) : -1;
}

namespace {

struct PlainSink {
    std::u32string text;
    void Text(char32_t c) { text.push_back(c); }
    void Color(TColor) { }
    void Style(TFontStyles) { }
};

} // namespace

std::u32string PlainName(std::u32string_view name)
{
    PlainSink sink;
    // The plain text is never longer than the name, because each shown character uses up at least
    // one input character.
    sink.text.reserve(name.size());
    WalkNameMarkup(name, sink);
    return std::move(sink.text);
}
