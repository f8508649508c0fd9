/*
 * Converts the stored font description into a QFont and measures text heights from it.
 */
#include "platform/widgets/Font.h"

#include <QFontMetrics>
#include <QRawFont>

QFont TFont::ToQFont() const
{
    QFont font(QString::fromStdString(Name));
    // Either sign gives the same pixel size: -11 and 11 both give 11, and 0 is raised to 1.
    font.setPixelSize(std::max(1, Height < 0 ? -Height : Height));
    font.setBold(Style.Contains(TFontStyle::fsBold));
    font.setItalic(Style.Contains(TFontStyle::fsItalic));
    font.setUnderline(Style.Contains(TFontStyle::fsUnderline));
    font.setStrikeOut(Style.Contains(TFontStyle::fsStrikeOut));
    if (Pitch == TFontPitch::fpFixed) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

int TFont::TextHeight() const
{
    return QFontMetrics(ToQFont()).height();
}

int TFont::TextHeightFromFaceOf(const QFont& sameFaceFont) const
{
    QRawFont face = QRawFont::fromFont(sameFaceFont);
    // Without a usable raw face, falls back to loading this font itself.
    if (!face.isValid())
        return TextHeight();
    face.setPixelSize(ToQFont().pixelSize());
    // Rounded as QFontMetrics rounds each.
    return qRound(face.ascent()) + qRound(face.descent());
}
