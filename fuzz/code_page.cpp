// Arbitrary bytes through the code page conversions. Findings: a byte that
// does not come back as itself; the library-free table and the one Qt uses
// disagreeing; text for a terminal that is no UTF-8 or holds a control
// character other than a tab.

#include "fuzz/support/Require.h"
#include "platform/core/CodePage.h"
#include "platform/core/CodePageTable.h"
#include "results/RenderFormats.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void requireNoControls(const QString& text)
{
    for (QChar c : text)
        require(c == QLatin1Char('\t') || !(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Every byte has a character and comes back as itself.
    const QString text = FromCodePage(bytes);
    require(text.size() == static_cast<qsizetype>(size));
    require(ToCodePage(text) == bytes);
    for (std::size_t i = 0; i < size; ++i)
        require(text[static_cast<qsizetype>(i)].unicode() == CodePageToUnicode(data[i]));

    // The code page's text for a terminal: as many characters, none a control.
    const std::string utf8 = text.toUtf8().toStdString();
    const QString shown = QString::fromUtf8(Utf8Text(utf8, Controls::Shown));
    require(shown.size() == text.size());
    requireNoControls(shown);

    // The same bytes as UTF-8 from outside (a file name): valid and harmless
    // on a terminal, unchanged for a pipe.
    const std::string name = Utf8Text(bytes, Controls::Shown);
    require(QString::fromUtf8(name).toUtf8().toStdString() == name);
    requireNoControls(QString::fromUtf8(name));
    require(Utf8Text(bytes, Controls::Kept) == bytes);

    // Characters without a byte become "?", all others their byte.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    const QString wide = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    const std::string narrowed = ToCodePage(wide);
    require(narrowed.size() == static_cast<std::size_t>(wide.size()));
    const QString back = FromCodePage(narrowed);
    for (qsizetype i = 0; i < wide.size(); ++i)
        require(back[i] == wide[i] || (narrowed[static_cast<std::size_t>(i)] == '?' && wide[i] != QLatin1Char('?')));
    return 0;
}
