#include "platform/core/CodePage.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace {

struct Tables {
    std::array<char16_t, 256> toUnicode {};
    QHash<char16_t, unsigned char> fromUnicode;

    Tables()
    {
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            char16_t ch = static_cast<char16_t>(b);
            if (b >= 0x80 && decoder.isValid()) {
                const char byte = static_cast<char>(b);
                const QString s = decoder.decode(QByteArrayView(&byte, 1));
                decoder.resetState();
                if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                    ch = s.at(0).unicode();
            }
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
