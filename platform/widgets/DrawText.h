#pragma once

#include <QRect>
#include <QString>

class QFont;
class QPaintDevice;
class QPainter;

// Text-format flags of DrawText, in the platform's numbering.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_RTLREADING = 0x20000;

// Draws `text` into `rect` with the painter's font and pen colour, characters
// only (never a background box).
//
// - Lines: CR, LF and CR LF break lines unless DT_SINGLELINE; DT_WORDBREAK
//   also breaks at spaces to fit the rectangle's width (a word wider than the
//   rectangle stays whole). Each line is one font height (ascent + descent),
//   its baseline the font's ascent below its top, whatever taller face a
//   character of another script is drawn from.
// - Placement: DT_CENTER / DT_RIGHT per line; DT_VCENTER / DT_BOTTOM only
//   with DT_SINGLELINE.
// - "&" marks the next character as the accelerator (drawn underlined) and
//   is not drawn itself; "&&" draws one "&"; a trailing "&" draws nothing.
//   DT_NOPREFIX shows every "&" as itself.
// - DT_EXPANDTABS expands tabs to every eighth average character width;
//   without it a tab is shown as a space.
// - The drawing is clipped to `rect` unless DT_NOCLIP.
// - DT_CALCRECT draws nothing: it sets rect's width to the widest line and
//   its height to the text's height, keeping its top-left corner. An empty
//   text measures 0 by 0.
//
// Returns the height of the text; when drawing with DT_VCENTER or DT_BOTTOM,
// the distance from rect's top to the bottom of the drawn text.
int DrawText(QPainter& canvas, const QString& text, QRect& rect, unsigned flags);

// How far below the top of the first line the glyphs of `text`, drawn by
// DrawText in `font` on `device`, reach at most: at least the line's height,
// more where a mark below a letter (Devanagari's, Thai's, Arabic dots) goes
// past the font's descent.
int TextInkBottom(const QFont& font, const QString& text, QPaintDevice* device);
