#pragma once

#include "platform/core/Colors.h"
#include "platform/core/FontTypes.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// The name markup rules, walked once for everyone who needs them: the results
// view shows a name through them, and the season standings key competitors by
// what they show.
//
// Codes: $i italic, $s underline, $g black, $z black and plain, $$ a "$",
// $m $n $w nothing, and $RGB a colour with each hexadecimal digit times 15.
// The codes' letters and digits are ASCII; any other character is none of them.
// A "$" as the last character is a code of its own that does nothing; a "$"
// followed by anything else takes up to three more characters as a colour,
// which changes only when they are three hexadecimal digits, and none of them
// is shown.

namespace name_markup {

// The value of a hexadecimal digit; -1 for any other character, every
// character outside ASCII included.
int HexDigitValue(char32_t c);

} // namespace name_markup

// Calls sink.Text(c) for each shown character, sink.Color(color) and
// sink.Style(styles) for each change, in the name's order.
template <class Sink> void WalkNameMarkup(std::u32string_view name, Sink& sink)
{
    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] != U'$') {
            sink.Text(name[i]);
            ++i;
            continue;
        }
        const bool lastCharacter = i + 1 == name.size();
        std::size_t length = lastCharacter ? 1 : 2;
        switch (lastCharacter ? U'\0' : name[i + 1]) {
        case 'i':
        case 'I':
            sink.Style(TFontStyles {TFontStyle::fsItalic});
            break;
        case 's':
        case 'S':
            sink.Style(TFontStyles {TFontStyle::fsUnderline});
            break;
        case 'g':
        case 'G':
            sink.Color(clBlack);
            break;
        case 'z':
        case 'Z':
            sink.Color(clBlack);
            sink.Style(TFontStyles {});
            break;
        case 'm':
        case 'M':
        case 'n':
        case 'N':
        case 'w':
        case 'W':
            break;
        case '$':
            sink.Text(U'$');
            break;
        default: {
            // "$" and up to three more characters, as far as the name reaches.
            length = std::min<std::size_t>(4, name.size() - i);
            if (length == 4) {
                const int r = name_markup::HexDigitValue(name[i + 1]);
                const int g = name_markup::HexDigitValue(name[i + 2]);
                const int b = name_markup::HexDigitValue(name[i + 3]);
                if (r >= 0 && g >= 0 && b >= 0)
                    sink.Color(r * 15 + 256 * (g * 15) + 65536 * (b * 15));
            }
            break;
        }
        }
        i += length;
    }
}

// The characters a name shows, without its markup.
std::u32string PlainName(std::u32string_view name);
