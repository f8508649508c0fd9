#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Text encodings of the files the program reads.

enum class TextEncoding {
    Windows1251, // the Cyrillic code page: every file that is not recognised as another
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows1252,
    Iso8859_2,
    Koi8R,
};

// What the user asks a file to be read as: decided from the file itself, or
// one encoding. UTF-16 takes its byte order from the file's mark; UTF-16 LE
// and BE read a file without one in that byte order.
enum class EncodingChoice {
    Automatic,
    Utf8,
    Utf16,
    Utf16LE,
    Utf16BE,
    Windows1251,
    Windows1252,
    Iso8859_2,
    Koi8R,
};

// The user's words for the choices: "UTF-8", "Windows-1251 (Cyrillic)", ...
// and for an encoding: "UTF-8", "UTF-16", "Windows-1251", ...
const char* ChoiceName(EncodingChoice choice);
const char* EncodingName(TextEncoding encoding);
// The short name a command line takes, in any letter case: auto, utf-8,
// utf-16, utf-16le, utf-16be, windows-1251, windows-1252, iso-8859-2, koi8-r;
// or any name ICU knows for one of those encodings (utf8, cp1251, cp1252,
// latin2, koi8r, ...). False for another.
bool ChoiceFromName(std::string_view name, EncodingChoice& choice);
const char* ChoiceShortName(EncodingChoice choice);
// The short names, in order, apart by ", ": what an unknown name's error lists.
std::string ChoiceShortNames();

// UTF-16 without a byte-order mark shows in a file's first 512 bytes as a
// zero byte at every other position (the high bytes of ASCII text) for at
// least half the characters and hardly ever between them. Reading a file
// automatically takes it as UTF-16 when those bytes leave no doubt: eight
// characters at least, and read in that order they are text, without a NUL,
// a control character (but tab, line breaks and Ctrl-Z), a lone surrogate or
// an odd last byte.
// LooksLikeUnmarkedUtf16 tells the doubtful rest: the zeros are there but the
// text is not. `bigEndian` says which order: zeros first.
bool LooksLikeUnmarkedUtf16(std::string_view head, bool& bigEndian);

// How much of a file's start decides between UTF-8 and the code page.
inline constexpr std::size_t kEncodingWindow = 256 * 1024;

struct EncodingDecision {
    TextEncoding encoding = TextEncoding::Windows1251;
    std::size_t markLength = 0; // the byte-order mark, which is not part of the text
};

// Decides how a file is read from its first bytes. `head` holds the file's
// first kEncodingWindow bytes, or all of it when it is shorter; `more` says
// whether the file goes on after them.
// Automatic: a mark names UTF-8 (EF BB BF), UTF-16 little-endian (FF FE) or
// big-endian (FE FF). Without one, UTF-16 whose bytes leave no doubt (above)
// is read in its order. Else the window up to its first Ctrl-Z is UTF-8 when
// it holds a byte of 0x80 or above and is valid UTF-8 throughout (no overlong
// forms, no surrogates, nothing above U+10FFFF; a sequence cut only by the
// window's end counts as valid). Anything else is Windows-1251.
// A chosen encoding is used as it is, skipping a mark that agrees with it;
// UTF-16 follows the mark's byte order and is little-endian without one.
EncodingDecision DecideEncoding(std::string_view head, bool more, EncodingChoice choice);

// Bytes of one encoding into characters, in pieces as they are read. Every
// fault shows as U+FFFD and decoding goes on: each maximal subpart of an
// invalid UTF-8 sequence, an unpaired UTF-16 surrogate, an odd last byte.
class TextDecoder final {
public:
    explicit TextDecoder(TextEncoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    TextEncoding Encoding() const { return m_encoding; }

    // Appends the characters of `bytes` to `out`. A sequence cut by the end
    // of `bytes` is kept for the next call; with `last` it is a fault.
    void Decode(std::string_view bytes, bool last, std::u32string& out);

private:
    struct Converter;

    TextEncoding m_encoding;
    std::unique_ptr<Converter> m_converter; // none for the code page, which has a table of its own
};
