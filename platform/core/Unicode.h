#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The program's text is Unicode: the results view holds characters (code
// points, one position each, also outside the Basic Multilingual Plane), and
// every other string of the program (messages, captions, settings) is UTF-8
// in a std::string. These convert between the two and Qt's UTF-16.

// UTF-8 of the characters. A surrogate code point, which no decoder of ours
// produces, is written as U+FFFD.
std::string ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);
// The characters of UTF-8 text; each maximal subpart of an invalid sequence
// becomes one U+FFFD, as browsers decode.
std::u32string FromUtf8(std::string_view utf8);

QString ToQString(std::u32string_view text);
// Unpaired surrogates become U+FFFD.
std::u32string FromQString(const QString& text);

// The character folded for matching whatever its letter case (Unicode's
// simple case folding: one character for one, so positions stay).
char32_t FoldCase(char32_t c);

// Whether a search without accents passes over the character: a combining
// mark that accents the letter before it (acute, dot above, Hebrew points,
// Arabic vowel signs, tone marks, nukta) or a variation selector. Marks that
// make another letter or sound stay: viramas, the kana voicing marks and the
// vowel signs of Indic and South-East Asian scripts.
bool IsAccentMark(char32_t c);

// Text from outside (a file name, a field of a file) as a terminal or a
// caption shows it, so that it cannot act on what shows it: a control
// character as its picture (U+2400 onwards, U+2421 for delete; a C1 control
// as U+FFFD; a tab stays), and a direction control or mark (U+202A to
// U+202E, U+2066 to U+2069, U+200E, U+200F, U+061C) as an escape naming it,
// "⟨U+202E⟩", so it cannot make the text read other than it holds.
bool IsDirectionControl(char32_t c);
char32_t ControlPicture(char32_t c); // the character itself when it is no control
void AppendShown(std::string& out, char32_t c); // as UTF-8
QString ShownText(const QString& text);

// Where the text's user-perceived characters (extended grapheme clusters:
// a letter with its accents, an emoji sequence, a flag, CR LF) start, in
// order, and the text's end: 0 and the length are always among them.
std::vector<int> GraphemeBoundaries(std::u32string_view text);

// The characters composed as far as they go (NFC), so a letter written with
// a combining accent takes the one character fonts draw it with.
std::u32string Composed(std::u32string_view text);

// Whether the character shows as an emoji picture by default, or asks the
// character before it to (the emoji variation selector).
bool IsEmojiPresentation(char32_t c);

// How many fixed-pitch cells the character takes: 2 for the wide and
// full-width characters of East Asian scripts and for emoji, 1 otherwise.
int CellWidth(char32_t c);

// How many fixed-pitch cells the text's user-perceived characters take:
// two for one that is wide or shows as an emoji picture (a flag, an emoji
// sequence), one for any other; accents, joiners and skin tones take none
// of their own.
int TextCells(std::u32string_view text);
