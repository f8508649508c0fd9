#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program's text is single-byte, in the Cyrillic code page (Windows-1251).
// These convert it for Qt, one character per byte; the one byte without a
// character in that code page (0x98) becomes U+0098 so nothing is lost.
QString FromCodePage(std::string_view bytes);
QChar FromCodePage(unsigned char byte);
// Characters without a byte in the code page become "?".
std::string ToCodePage(const QString& text);

// The byte of a character's case-folded form, for matching text whatever its
// letter case (Latin and Cyrillic alike): a byte whose character folds to
// another character of the code page maps to that character's byte, every
// other byte to itself.
unsigned char FoldCase(unsigned char byte);
