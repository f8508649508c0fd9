#pragma once

// Pixel helpers for the label tests: a fixed font drawn without
// antialiasing, so every drawn pixel has exactly the pen's colour.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

inline QFont pixelTestFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline QImage grabImage(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels of one colour (null when there are none).
inline QRect inkBounds(const QImage& image, QColor color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// One copy of a text: the mask's pixels of `maskColor`, moved to `at`, in `color`.
struct TextCopy {
    QPoint at;
    QColor color;
};

// Checks that `actual` is `background` with `under` drawn first and `over`
// on top of it. Returns an empty text when it is, else where it differs.
inline QString compareCopies(
    const QImage& actual, const QImage& mask, QColor maskColor, TextCopy under, TextCopy over, QColor background)
{
    auto inMask = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.pixelColor(x, y) == maskColor;
    };
    int wrong = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            QColor expected = background;
            if (inMask(x - over.at.x(), y - over.at.y()))
                expected = over.color;
            else if (inMask(x - under.at.x(), y - under.at.y()))
                expected = under.color;
            const QColor got = actual.pixelColor(x, y);
            if (got != expected && wrong++ == 0)
                first = QString("(%1,%2) is %3, expected %4").arg(x).arg(y).arg(got.name(), expected.name());
        }
    }
    return wrong ? QString("%1 pixels differ, first %2").arg(wrong).arg(first) : QString();
}
