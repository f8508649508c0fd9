#include "app/Extensions.h"
#include "window/AppFixture.h"
#include "window/WindowIcon.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIcon>

// Outside any namespace, as the resource macro declares the function it calls.
static void initResources()
{
    Q_INIT_RESOURCE(ranqor);
}

namespace {

class StartupTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        initResources();
    }
};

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

// The window icon is not needed for the first frame: it comes once the
// window has been painted, in all its sizes.
TEST_F(StartupTest, TheWindowIconComesOnceTheWindowHasPainted)
{
    QApplication::setWindowIcon(QIcon());
    SetWindowIconOncePainted();
    CreateWindow();
    AttachExtensions(*Form1);
    struct PaintWatch final : QObject {
        int paints = 0;
        bool iconAtFirstPaint = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && paints++ == 0)
                iconAtFirstPaint = !QApplication::windowIcon().isNull();
            return false;
        }
    } watch;
    Form1->installEventFilter(&watch);
    Form1->show();
    for (int i = 0; i < 200 && QApplication::windowIcon().isNull(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Form1->removeEventFilter(&watch);
    EXPECT_GT(watch.paints, 0);
    EXPECT_FALSE(watch.iconAtFirstPaint);
    const QList<QSize> sizes = Form1->windowIcon().availableSizes();
    EXPECT_EQ(sizes, (QList<QSize> {{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
}

} // namespace
