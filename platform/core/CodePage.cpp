#include "platform/core/CodePage.h"

#include <QHash>
#include <array>

namespace {

// The upper half of the Cyrillic code page (Windows-1251) up to 0xBF; the
// lower half is ASCII and 0xC0 to 0xFF are U+0410 to U+044F in order. 0x98 has
// no character and maps to U+0098. A table of our own keeps start-up from
// loading a converter library for 128 characters.
constexpr std::array<char16_t, 64> kSpecials = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char16_t decode(int byte)
{
    if (byte < 0x80)
        return static_cast<char16_t>(byte);
    if (byte < 0xC0)
        return kSpecials[static_cast<std::size_t>(byte - 0x80)];
    return static_cast<char16_t>(0x0410 + (byte - 0xC0));
}

struct Tables {
    std::array<char16_t, 256> toUnicode {};
    QHash<char16_t, unsigned char> fromUnicode;

    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = decode(b);
            toUnicode[static_cast<std::size_t>(b)] = ch;
            fromUnicode.insert(ch, static_cast<unsigned char>(b));
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace

QChar FromCodePage(unsigned char byte)
{
    return QChar(tables().toUnicode[byte]);
}

QString FromCodePage(std::string_view bytes)
{
    const auto& table = tables().toUnicode;
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (unsigned char b : bytes)
        *dst++ = QChar(table[b]);
    return out;
}

std::string ToCodePage(const QString& text)
{
    const auto& map = tables().fromUnicode;
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        auto it = map.constFind(c.unicode());
        out.push_back(it == map.constEnd() ? '?' : static_cast<char>(*it));
    }
    return out;
}
