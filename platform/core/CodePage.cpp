/*
 * Builds two lookup tables once, on first use, from CodePageToUnicode: an array from byte to
 * UTF-16 unit and a hash back. FromCodePage reads the array, one character per byte; ToCodePage
 * looks up each unit in the hash.
 */
#include "platform/core/CodePage.h"

#include "platform/core/CodePageTable.h"

#include <QHash>
#include <array>

namespace {

struct Tables {
    std::array<char16_t, 256> toUnicode {};
    QHash<char16_t, unsigned char> fromUnicode;

    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = CodePageToUnicode(static_cast<unsigned char>(b));
            toUnicode[static_cast<std::size_t>(b)] = ch;
            // If two bytes give the same character, QHash::insert keeps the later, higher byte for
            // the reverse lookup.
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
        // Each UTF-16 unit is looked up on its own, so a character outside the BMP yields two
        // output bytes.
        auto it = map.constFind(c.unicode());
        out.push_back(it == map.constEnd() ? '?' : static_cast<char>(*it));
    }
    return out;
}
