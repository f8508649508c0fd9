#pragma once

#include "platform/widgets/ShellIcons.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

// Replaces the theme lookup while it lives and records every request. Each
// kind of icon gets its own coded picture: red 250, a blue per kind, green
// 15 x the icon's pixel row, so the row an icon was placed at can be read
// back even where the item clips it; its last four columns are transparent
// so the fill below must show through.
class IconSeam final {
public:
    struct Request {
        ShellIcons::TKind kind;
        std::string path;
    };

    IconSeam()
    {
        ShellIcons::SetLookup([this](ShellIcons::TKind kind, const std::string& path) {
            requests.push_back({kind, path});
            return codedIcon(kind);
        });
    }
    ~IconSeam() { ShellIcons::SetLookup({}); }
    IconSeam(const IconSeam&) = delete;
    IconSeam& operator=(const IconSeam&) = delete;

    static constexpr int opaqueColumns = 12;

    static QIcon codedIcon(ShellIcons::TKind kind)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < opaqueColumns; ++x)
                image.setPixelColor(x, y, QColor(250, y * 15, blueOf(kind)));
        return QIcon(QPixmap::fromImage(image));
    }

    static bool isCoded(const QColor& c) { return c.red() == 250 && c.green() % 15 == 0 && c.blue() % 50 == 10; }

    // Where the coded icon of `kind` was drawn inside `area`: its 16 x 16
    // rectangle, or a null rectangle when it is absent or torn.
    static QRect placed(const QImage& image, ShellIcons::TKind kind, const QRect& area)
    {
        int left = INT_MAX;
        int top = INT_MAX;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (!isCoded(c) || c.blue() != blueOf(kind))
                    continue;
                const int iconTop = y - c.green() / 15;
                if (top != INT_MAX && iconTop != top)
                    return {};
                top = iconTop;
                left = std::min(left, x);
            }
        }
        return top == INT_MAX ? QRect() : QRect(left, top, 16, 16);
    }

    // Bounding box of what is neither `background` nor a coded icon: the text.
    static QRect ink(const QImage& image, const QColor& background, const QRect& area)
    {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c != background && !isCoded(c))
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }

    std::vector<Request> requests;

private:
    static int blueOf(ShellIcons::TKind kind) { return 10 + 50 * static_cast<int>(kind); }
};
