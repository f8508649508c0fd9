#include "controls/QelDriveComboBox.h"
#include "controls/QelLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/SystemPalette.h"
#include "widgets/DarkDesktop.h"
#include "window/AppFixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {

using MainWindowLayoutTest = AppFixture;

struct Geometries {
    QRect label, drive, folders, files, filter, view, status;
    bool operator==(const Geometries&) const = default;
};

Geometries geometries()
{
    return {Form1->QelLabel1->geometry(), Form1->QelDriveComboBox1->geometry(), Form1->QelDirectoryListBox1->geometry(),
        Form1->QelFileListBox1->geometry(), Form1->FilterComboBox1->geometry(), Form1->QelRichEdit1->geometry(),
        Form1->StatusBar1->geometry()};
}

void PrintTo(const Geometries& g, std::ostream* out)
{
    for (const QRect& r : {g.label, g.drive, g.folders, g.files, g.filter, g.view, g.status})
        *out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ") ";
}

} // namespace

TEST_F(MainWindowLayoutTest, TheStoredSizeCaptionAndPositions)
{
    CreateWindow();
    EXPECT_EQ(Form1->windowTitle(), "Race results (Brevanta. Quessel software developer)");
    if (Form1->Scaled(13) != 13)
        GTEST_SKIP() << "the window font's text height is not 13 here, so the layout is scaled";
    EXPECT_EQ(Form1->Width(), 806);
    EXPECT_EQ(Form1->Height(), 320);
    EXPECT_EQ(Form1->ClientWidth(), 798);
    EXPECT_EQ(Form1->ClientHeight(), 286);
    EXPECT_EQ(geometries(),
        (Geometries {QRect(376, 8, 417, 13), QRect(4, 4, 145, 22), QRect(4, 28, 145, 237), QRect(152, 28, 217, 237),
            QRect(152, 4, 217, 21), QRect(373, 28, 421, 237), QRect(0, 267, 798, 19)}));
}

// Dragging the frame: the view grows both ways, the lists in height, the label
// in width; the selectors stay and the status bar keeps to the bottom edge.
TEST_F(MainWindowLayoutTest, ResizingStretchesTheControlsByTheirAnchors)
{
    Start();
    const Geometries before = geometries();
    Form1->resize(Form1->width() + 100, Form1->height() + 50);
    QApplication::processEvents();
    const Geometries after = geometries();
    EXPECT_EQ(after,
        (Geometries {before.label.adjusted(0, 0, 100, 0), before.drive, before.folders.adjusted(0, 0, 0, 50),
            before.files.adjusted(0, 0, 0, 50), before.filter, before.view.adjusted(0, 0, 100, 50),
            QRect(0, before.status.y() + 50, before.status.width() + 100, before.status.height())}));
}

// Start-up as the program runs it, with nothing saved: the current folder's
// results files listed, nothing chosen, and the view as the platform makes it.
TEST_F(MainWindowLayoutTest, FirstStartWithoutSettingsListsTheCurrentFolderAndChoosesNothing)
{
    folder.MakeFile("r2.csv");
    folder.MakeFile("R1.csv");
    folder.MakeFile("notes.txt");
    CreateWindow();

    struct Seen {
        bool running = false;
        std::vector<std::string> files;
        int selected = 0;
        std::string directory, label, view, hint;
        TColor color = 0;
        bool activated = false;
        QWidget* focus = nullptr;
    } seen;
    QTimer::singleShot(0, Form1, [&] {
        seen = {true, Files(), Form1->QelFileListBox1->ItemIndex(), Form1->QelFileListBox1->Directory(), Label(),
            ViewText(), "", Form1->QelRichEdit1->Color()};
        // Run activates the window itself: wait for it, don't ask for it.
        for (int i = 0; i < 100 && !Form1->isActiveWindow(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        seen.activated = Form1->isActiveWindow();
        seen.focus = QApplication::focusWidget();
        seen.hint = Hint();
        Form1->close();
    });
    Application.Run();

    ASSERT_TRUE(seen.running);
    EXPECT_EQ(seen.files, (std::vector<std::string> {"R1.csv", "r2.csv"}));
    EXPECT_EQ(seen.selected, -1);
    EXPECT_EQ(seen.directory, folder.Path());
    EXPECT_EQ(seen.label, "") << "the caption at creation is never seen";
    EXPECT_EQ(seen.view, "");
    EXPECT_EQ(seen.color, clWindow);
    ASSERT_TRUE(seen.activated);
    EXPECT_EQ(seen.focus, Form1->QelFileListBox1);
    EXPECT_EQ(seen.hint, "Choose a file");
    EXPECT_TRUE(reports.empty());
}

// On a dark desktop the lists, selectors and status bar follow the desktop,
// while the view keeps the standard light palette's colours: its file's black
// text stays readable.
TEST_F(MainWindowLayoutTest, OnADarkDesktopTheViewStaysLightAndTheListsFollowTheDesktop)
{
    const DarkDesktop dark;
    folder.MakeFile("r1.csv", "1,61000,A,Ann Ash\r\n");
    Application.Initialize();
    Start();
    ChooseFile("r1.csv");
    QApplication::processEvents();
    auto corner = [](QWidget* widget) {
        const QImage image = widget->grab().toImage();
        return image.pixelColor(image.width() - 3, image.height() - 3);
    };
    const QColor desktopBase = QApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(corner(Form1->QelRichEdit1->viewport()), StandardLightPalette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(corner(Form1->QelFileListBox1->viewport()), desktopBase);
    EXPECT_EQ(corner(Form1->QelDirectoryListBox1->viewport()), desktopBase);
    EXPECT_LT(qGray(corner(Form1->StatusBar1).rgb()), 100);
}

// The caption draws a name whole, the marks below its letters included
// (Devanagari's vowel signs, Thai's), on the window font's baseline: every
// pixel of ink the name has, drawn on its own without a bound, is on the
// label. The label takes what it needs of the room above the view, and is
// back in its place for a Latin name.
TEST_F(MainWindowLayoutTest, TheCaptionDrawsMarksBelowTheLineWhole)
{
    const std::vector<std::string> names {
        "\u0938\u0941\u0928\u0940\u0932 \u0917\u0941\u092A\u094D\u0924\u093E.csv", "\u0E01\u0E39\u0E49_.csv"};
    for (const std::string& name : names)
        folder.MakeFile(name, "1,60000,A,B\r\n");
    folder.MakeFile("plain.csv", "1,60000,A,B\r\n");
    Start();
    const QRect placed = Form1->QelLabel1->geometry();
    // The rows that hold ink: clipped marks or a lowered baseline change them.
    auto inkRows = [](const QImage& image) {
        const int background = qGray(image.pixel(image.width() - 1, 0));
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < background - 40) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    for (const std::string& name : names) {
        ChooseFile(name);
        QApplication::processEvents();
        TQelLabel& label = *Form1->QelLabel1;
        QImage whole(label.width(), 40, QImage::Format_RGB32);
        whole.fill(label.grab().toImage().pixel(label.width() - 1, 0));
        {
            QPainter painter(&whole);
            painter.setFont(label.font());
            painter.setPen(Qt::black);
            painter.drawText(QPointF(0, QFontMetricsF(label.font()).ascent()), QString::fromStdString(name));
        }
        EXPECT_EQ(inkRows(label.grab().toImage()), inkRows(whole)) << name;
        EXPECT_LT(label.geometry().bottom(), Form1->QelRichEdit1->geometry().top()) << name;
    }
    ChooseFile("plain.csv");
    QApplication::processEvents();
    EXPECT_EQ(Form1->QelLabel1->geometry(), placed);
}
