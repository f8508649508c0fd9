#pragma once

#include <QString>
#include <string>
#include <string_view>

// Text in the Cyrillic code page (Windows-1251), the single-byte text of
// results files and of the settings older versions of the program saved.
// These convert it for Qt, one character per byte; the one byte without a
// character in that code page (0x98) becomes U+0098 so nothing is lost.
QString FromCodePage(std::string_view bytes);
QChar FromCodePage(unsigned char byte);
// Characters without a byte in the code page become "?".
std::string ToCodePage(const QString& text);
