#include "app/AppFixture.h"
#include "app/Extensions.h"
#include "app/WindowIcon.h"

#include <QApplication>
#include <QFile>

namespace {

class StartupTest : public AppFixture { };

bool imageFormatPluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// Every picture of the window as it first shows (its icon, the drive, folder
// and file icons, what the extensions attach) is read without Qt asking each
// image format plugin whether it reads it: loading them all cost dozens of
// libraries and about a sixth of a start. Each test runs in a process of its
// own, so nothing loaded them before.
TEST_F(StartupTest, TheFirstShownWindowLoadsNoImageFormatPlugin)
{
    folder.MakeFile("r1.csv", "1,61000,A,Ann Ash\r\n");
    folder.MakeDir("season");
    ASSERT_FALSE(imageFormatPluginLoaded());
    QApplication::setWindowIcon(WindowIcon());
    CreateWindow();
    AttachExtensions(*Form1);
    Form1->show();
    const QImage shown = Form1->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(Files().empty());
    EXPECT_FALSE(imageFormatPluginLoaded());
}

} // namespace
