#pragma once

#include <QString>
#include <string_view>

// Emoji drawn whole. Left to the fallback of each character, an emoji and its
// skin tone can land in two faces (an outline thumb and a brown square), and
// a joiner sequence falls apart; every text that may hold names asks the
// emoji face for such clusters instead.

// The face fontconfig gives emoji, when one is installed that draws them;
// empty otherwise.
const QString& EmojiFamily();

// Whether a user-perceived character shows as an emoji picture.
bool IsEmojiCluster(std::u32string_view cluster);

// `text` as rich text that shows the characters it has (escaped), with each
// emoji cluster in the emoji face, for widgets that lay out rich text.
QString EmojiRichText(std::u32string_view text);
