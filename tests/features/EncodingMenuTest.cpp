#include "features/encoding/EncodingMenu.h"

#include "features/follow/FileFollower.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/StatusBar.h"
#include "widgets/Keystroke.h"
#include "window/AppFixture.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One record naming Zoë Łódź, in UTF-8 and as the code page and UTF-16 write it.
const std::string kUtf8 = "1,83456,AB,Zo\u00EB \u0141\u00F3d\u017A\r\n";
const std::string kShownUtf8 = " 1    01:23.456   Zo\u00EB \u0141\u00F3d\u017A   (AB)\r\n";
const std::string kCodePage = "1,83456,AB,\xCF\xE5\xF2\xF0\xEE\xE2\r\n"; // Петров
const std::string kShownCodePage = " 1    01:23.456   \u041F\u0435\u0442\u0440\u043E\u0432   (AB)\r\n";
// The UTF-8 record read as the code page: each two-byte letter as two letters.
const std::string kUtf8AsCodePage
    = " 1    01:23.456   " + FromCodePage("Zo\u00EB \u0141\u00F3d\u017A").toStdString() + "   (AB)\r\n";

class EncodingMenuTest : public AppFixture {
protected:
    void StartShowing(const std::string& shown)
    {
        Start();
        follower = new FileFollower(*Form1);
        menu = new EncodingMenu(*Form1, [this] { follower->RereadShown(); });
        ASSERT_TRUE(Input::Activate(Form1));
        QApplication::processEvents();
        ChooseFile(shown);
        QApplication::processEvents();
    }

    static TQelRichEdit& View() { return *Form1->QelRichEdit1; }

    // What the view's context menu offers under Encoding, as the user opens
    // it with the keys; then the entry `downs` below the first is chosen with
    // the keys, or none for -1.
    static QStringList UseEncodingMenu(int downs)
    {
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* context = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(context, nullptr);
            Input::Key(context, Qt::Key_Up); // the last entry
            ASSERT_EQ(context->activeAction()->text(), QStringLiteral("E&ncoding"));
            Input::Key(context, Qt::Key_Right);
            auto* submenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(submenu, context);
            for (QAction* action : submenu->actions()) {
                if (!action->isSeparator())
                    offered << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
            }
            if (downs < 0) {
                Input::Key(submenu, Qt::Key_Escape);
                Input::Key(context, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < downs; ++i)
                Input::Key(submenu, Qt::Key_Down);
            Input::Key(submenu, Qt::Key_Return);
        });
        QContextMenuEvent event(
            QContextMenuEvent::Keyboard, QPoint(5, 5), View().viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(View().viewport(), &event);
        QApplication::processEvents();
        return offered;
    }

    FileFollower* follower = nullptr;
    EncodingMenu* menu = nullptr;
};

TEST_F(EncodingMenuTest, AutomaticSaysWhatItDecided)
{
    folder.MakeFile("a.csv", kUtf8);
    folder.MakeFile("b.csv", kCodePage);
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : QString::fromStdString(kUtf8).toStdU16String()) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    folder.MakeFile("c.csv", utf16);
    StartShowing("a.csv");
    EXPECT_EQ(UseEncodingMenu(-1).join(QLatin1Char('|')).toStdString(),
        "*&Automatic (UTF-8)|UTF-&8|UTF-1&6|UTF-16 &LE|UTF-16 &BE|Windows-125&1 (Cyrillic)|Windows-125&2 "
        "(Western)|&ISO-8859-2 (Central European)|&KOI8-R");
    ChooseFile("b.csv");
    EXPECT_EQ(UseEncodingMenu(-1).front().toStdString(), "*&Automatic (Windows-1251)");
    EXPECT_EQ(ViewText(), kShownCodePage);
    ChooseFile("c.csv");
    EXPECT_EQ(UseEncodingMenu(-1).front().toStdString(), "*&Automatic (UTF-16)");
    EXPECT_EQ(ViewText(), kShownUtf8);
}

// A file without a byte-order mark in either byte order of UTF-16 is read
// as UTF-16 when its bytes leave no doubt. One that looks like it but does
// not read as text (a NUL inside) is read as the code page, which fails, and
// the status bar says which entry reads it; that entry does.
TEST_F(EncodingMenuTest, UnmarkedUtf16IsReadInItsOrderOrNamedInTheStatusBar)
{
    std::string little;
    std::string big;
    for (char16_t unit : QString::fromStdString(kUtf8).toStdU16String()) {
        little += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        big += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    }
    folder.MakeFile("le.csv", little);
    folder.MakeFile("be.csv", big);
    folder.MakeFile("doubt.csv", little + std::string(2, '\0'));
    folder.MakeFile("plain.csv", kCodePage);
    for (const char* name : {"le.csv", "be.csv"}) {
        SCOPED_TRACE(name);
        if (!Form1)
            StartShowing(name);
        else
            ChooseFile(name);
        QApplication::processEvents();
        EXPECT_TRUE(reports.empty()) << reports.front();
        EXPECT_EQ(ViewText(), kShownUtf8);
        EXPECT_EQ(UseEncodingMenu(-1).front().toStdString(), "*&Automatic (UTF-16)");
        EXPECT_EQ(Form1->StatusBar1->SimpleText().find("UTF-16"), std::string::npos);
    }

    ChooseFile("doubt.csv");
    QApplication::processEvents();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(),
        "This file looks like UTF-16 without a byte-order mark: choose Encoding > UTF-16 LE");
    EXPECT_FALSE(reports.empty()) << "the automatic reading fails";
    UseEncodingMenu(3); // UTF-16 LE
    EXPECT_EQ(menu->Choice(), EncodingChoice::Utf16LE);
    EXPECT_EQ(ViewText().substr(0, kShownUtf8.size()), kShownUtf8);

    Form1->StatusBar1->SetSimpleText("");
    ChooseFile("plain.csv");
    QApplication::processEvents();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "");
}

TEST_F(EncodingMenuTest, AChosenEncodingHoldsForTheShownFileOnly)
{
    const std::string a = folder.MakeFile("a.csv", kUtf8);
    folder.MakeFile("b.csv", kUtf8);
    StartShowing("a.csv");
    ASSERT_EQ(ViewText(), kShownUtf8);

    UseEncodingMenu(5); // Windows-1251 (Cyrillic)
    EXPECT_EQ(menu->Choice(), EncodingChoice::Windows1251);
    EXPECT_EQ(ViewText(), kUtf8AsCodePage);
    // Automatic still names what it would decide.
    const QStringList offered = UseEncodingMenu(-1);
    ASSERT_GE(offered.size(), 6);
    EXPECT_EQ(offered[0].toStdString(), "&Automatic (UTF-8)");
    EXPECT_EQ(offered[5].toStdString(), "*Windows-125&1 (Cyrillic)");
    EXPECT_TRUE(reports.empty());

    // F5 and a change on disk read it again as chosen.
    Input::Keystroke(Form1, Qt::Key_F5);
    EXPECT_EQ(ViewText(), kUtf8AsCodePage);
    const int fd = ::open(a.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kUtf8.data(), kUtf8.size()), static_cast<ssize_t>(kUtf8.size()));
    ::close(fd);
    EXPECT_TRUE(WaitFor([] { return ViewText() == kUtf8AsCodePage + kUtf8AsCodePage; })) << ViewText();

    // Another file is read as it decides, and so is the first one again.
    ChooseFile("b.csv");
    EXPECT_EQ(menu->Choice(), EncodingChoice::Automatic);
    EXPECT_EQ(ViewText(), kShownUtf8);
    ChooseFile("a.csv");
    EXPECT_EQ(ViewText(), kShownUtf8 + kShownUtf8);
    EXPECT_EQ(UseEncodingMenu(-1).front().toStdString(), "*&Automatic (UTF-8)");
}

TEST_F(EncodingMenuTest, ChoosingKeepsTheUsersPlace)
{
    std::string records;
    for (int i = 1; i <= 200; ++i)
        records += std::to_string(i) + ",60000,C,Zo\u00EB\r\n";
    folder.MakeFile("r.csv", records);
    StartShowing("r.csv");
    QScrollBar& bar = *View().verticalScrollBar();
    bar.setValue(bar.maximum() / 2);
    const int scrolled = bar.value();
    ASSERT_GT(scrolled, 0);

    UseEncodingMenu(1); // UTF-8, the same text
    EXPECT_EQ(menu->Choice(), EncodingChoice::Utf8);
    EXPECT_EQ(bar.value(), scrolled);
    UseEncodingMenu(0); // back to Automatic
    EXPECT_EQ(menu->Choice(), EncodingChoice::Automatic);
    EXPECT_EQ(bar.value(), scrolled);
}

TEST_F(EncodingMenuTest, UnusableWithoutAShownFile)
{
    folder.MakeFile("a.csv", kUtf8);
    Start();
    follower = new FileFollower(*Form1);
    menu = new EncodingMenu(*Form1, [this] { follower->RereadShown(); });
    QApplication::processEvents();
    EXPECT_FALSE(menu->MenuAction()->isEnabled());
    ChooseFile("a.csv");
    EXPECT_TRUE(menu->MenuAction()->isEnabled());
}

} // namespace
