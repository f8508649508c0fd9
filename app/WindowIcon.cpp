/*
 * Builds the window icon from the theme's PNG at each of five sizes, each added as a pixmap of
 * that size.
 */
#include "app/WindowIcon.h"

#include "platform/widgets/IconTheme.h"

#include <QPixmap>
#include <QString>

QIcon WindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addPixmap(IconTheme::Load(QStringLiteral(":/ranqor/%1.png").arg(size)).pixmap(size, size));
    return icon;
}
