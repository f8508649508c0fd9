// Arbitrary bytes through the decision on a file's encoding and through every
// decoder. Findings: a decoder that gives other characters when the same
// bytes come in other pieces; a character that is no Unicode scalar value;
// text judged valid UTF-8 that does not decode to itself; a marked file whose
// mark is kept as text; line ends and Ctrl-Z that a single-byte decoder moves.

#include "fuzz/support/Require.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/Unicode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::u32string decodeWhole(TextEncoding encoding, std::string_view bytes)
{
    TextDecoder decoder(encoding);
    std::u32string out;
    decoder.Decode(bytes, true, out);
    return out;
}

// The same bytes in pieces of the lengths the input's own bytes give.
std::u32string decodeInPieces(TextEncoding encoding, std::string_view bytes)
{
    TextDecoder decoder(encoding);
    std::u32string out;
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < bytes.size(); ++k) {
        const std::size_t length = 1 + static_cast<unsigned char>(bytes[k % bytes.size()]) % 7;
        decoder.Decode(bytes.substr(pos, length), false, out);
        pos += length;
    }
    decoder.Decode({}, true, out);
    return out;
}

void requireScalarValues(const std::u32string& text)
{
    for (char32_t c : text)
        require(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
}

constexpr EncodingChoice kChoices[] = {EncodingChoice::Automatic, EncodingChoice::Utf8, EncodingChoice::Utf16,
    EncodingChoice::Utf16LE, EncodingChoice::Utf16BE, EncodingChoice::Windows1251, EncodingChoice::Windows1252, EncodingChoice::Iso8859_2, EncodingChoice::Koi8R};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (EncodingChoice choice : kChoices) {
        const EncodingDecision decision = DecideEncoding(bytes, false, choice);
        require(decision.markLength <= 3 && decision.markLength <= size);
        const std::string_view text = bytes.substr(decision.markLength);
        const std::u32string whole = decodeWhole(decision.encoding, text);
        requireScalarValues(whole);
        require(decodeInPieces(decision.encoding, text) == whole);

        switch (decision.encoding) {
        case TextEncoding::Utf8:
            // Judged valid without a mark: the window before a Ctrl-Z decodes to itself.
            if (choice == EncodingChoice::Automatic && decision.markLength == 0) {
                const std::string_view window = text.substr(0, text.find('\x1A'));
                require(ToUtf8(decodeWhole(TextEncoding::Utf8, window)) == window);
            }
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            // One character for each two bytes at most, one for an odd last byte.
            require(whole.size() <= text.size() / 2 + text.size() % 2);
            break;
        default:
            // One character a byte; line ends and Ctrl-Z only from their own bytes.
            require(whole.size() == text.size());
            for (std::size_t i = 0; i < whole.size(); ++i) {
                const char32_t byte = data[decision.markLength + i];
                const auto special = [](char32_t c) { return c == 0x0A || c == 0x0D || c == 0x1A; };
                if (special(byte) || special(whole[i]))
                    require(whole[i] == byte);
            }
            break;
        }
    }
    // A mark decides for itself whatever follows.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        require(DecideEncoding(bytes, false, EncodingChoice::Automatic).encoding == TextEncoding::Utf8);
    return 0;
}
