// Checks the application icon the window shows and the PNG sizes that get installed: the icon
// resources must be linked in and render at their sizes, and every PNG must have the size of the
// folder it is installed to (the icon theme trusts the folder name).
#include "window/WindowIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    // Resources of a static library are linked only when something refers to them.
    Q_INIT_RESOURCE(ranqor);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PACKAGING_DIR\n", argv[0]);
        return 2;
    }

    int failures = 0;
    const QIcon icon = WindowIcon();
    for (const int size : {16, 48, 128}) {
        const QImage image = icon.pixmap(size, size).toImage();
        // The tile's centre is opaque: a missing resource or SVG plugin gives a null or empty image.
        if (image.isNull() || image.width() != size || qAlpha(image.pixel(size / 2, size / 2)) != 255) {
            std::fprintf(stderr, "window icon does not render at %d px\n", size);
            ++failures;
        }
    }

    const QDir icons(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/icons"));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = icons.filePath(QStringLiteral("%1x%1/ranqor.png").arg(size));
        const QImage image(path);
        if (image.size() != QSize(size, size)) {
            std::fprintf(stderr, "%s is %dx%d\n", qPrintable(path), image.width(), image.height());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
