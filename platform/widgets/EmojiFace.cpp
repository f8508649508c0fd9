/*
 * Finds a font family for emoji once, and builds escaped rich text in which runs of emoji grapheme
 * clusters are wrapped in spans naming that family.
 */
#include "platform/widgets/EmojiFace.h"

#include "platform/core/Unicode.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <algorithm>

const QString& EmojiFamily()
{
    // Computed once and cached: the family that the name "emoji" resolves to, kept only if it has
    // a glyph for code point U+1F600. Otherwise it is empty, and no span is written.
    static const QString family = [] {
        const QString found = QFontInfo(QFont(QStringLiteral("emoji"))).family();
        return QRawFont::fromFont(QFont(found)).supportsCharacter(U'\U0001F600') ? found : QString();
    }();
    return family;
}

bool IsEmojiCluster(std::u32string_view cluster)
{
    // A cluster counts as emoji when any of its code points has emoji presentation.
    return std::any_of(cluster.begin(), cluster.end(), IsEmojiPresentation);
}

QString EmojiRichText(std::u32string_view text)
{
    const std::vector<int> bounds = GraphemeBoundaries(text);
    // A family name is a CSS string here: it cannot close the quotes.
    QString family = EmojiFamily();
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
    const QString open = QStringLiteral("<span style=\"font-family:'%1'\">").arg(family.toHtmlEscaped());
    QString rich;
    bool inEmoji = false;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::u32string_view cluster
            = text.substr(static_cast<std::size_t>(bounds[i]), static_cast<std::size_t>(bounds[i + 1] - bounds[i]));
        const bool emoji = !family.isEmpty() && IsEmojiCluster(cluster);
        // Spans open and close only where the emoji state changes, so a run of emoji clusters
        // shares one span.
        if (emoji != inEmoji)
            rich += emoji ? open : QStringLiteral("</span>");
        inEmoji = emoji;
        rich += ToQString(cluster).toHtmlEscaped();
    }
    // Closes a span left open by emoji at the end of the text.
    if (inEmoji)
        rich += QStringLiteral("</span>");
    return rich;
}
