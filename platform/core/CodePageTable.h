#pragma once

// The character of one byte of the program's single-byte text (the Cyrillic
// code page, Windows-1251), without any library: the headless renderer uses it
// and so starts without loading Qt.
char16_t CodePageToUnicode(unsigned char byte);
